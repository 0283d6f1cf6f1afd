// A start-up bench: a headless world with the built-in scenes, a scratch data folder and the
// real HTTPS content host serving a world list and packages made for the test.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/BundlesManager.h"
#include "foundation/CanvasLoadingScreen.h"
#include "foundation/GameStarter.h"
#include "foundation/ProjectConfig.h"
#include "foundation/UICanvasAssetDownload.h"
#include "host/content/AdsSdk.h"
#include "host/content/ContentBundle.h"
#include "host/content/Digest.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/Prefs.h"
#include "host/net/Http.h"
#include "host/net/LocalContentHost.h"
#include "ui/UIMainMenu.h"

namespace startuptest {

inline std::filesystem::path scratchPath() {
    static std::atomic<int> n{0};
    return std::filesystem::temp_directory_path() /
           ("ashgrove_startup_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
}

inline std::vector<uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

// A package holding a bundle with the given files.
inline std::vector<uint8_t> makePackage(
    const std::string& bundleName, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    auto bundle = host::buildBundle(files);
    EXPECT_TRUE(bundle);
    auto package = host::buildPackage(bundleName, bundle ? *bundle : std::vector<uint8_t>{});
    EXPECT_TRUE(package);
    return package ? *package : std::vector<uint8_t>{};
}

struct StartupTest : ::testing::Test {
    std::filesystem::path root = scratchPath();
    std::string served = (root / "served").string();
    std::string data = (root / "data").string();
    host::LocalContentHost server;
    host::LogCapture log;
    std::unique_ptr<host::World> world;
    std::vector<std::string> texts;  // status lines of the loading screen, as they changed
    float frameSeconds = 1.0f / 60.0f;  // larger in tests that sit through retry delays

    StartupTest() {
        std::filesystem::create_directories(served);
        std::filesystem::create_directories(data);
        EXPECT_TRUE(server.start(served, (root / "certs").string()));
        host::Http::setSettings(server.clientSettings());
        host::Paths::setDataFolder(data);
        host::Prefs::useMemoryOnly();
        // A returning player who has answered the consent notice, so it does not cover the menu;
        // the notice's own tests ask the question.
        host::Prefs::setInt("AgreedGDPR", 1);
        host::AdsSdk::reset();
        host::AdsBehaviour b;
        b.videoSeconds = 0;
        host::AdsSdk::setBehaviour(b);
        Constants::contentHost = server.hostName();
        GameStarter::bStartingGame = true;
        GameStarter::lastPreparedString.clear();
        BundlesManager::bDontCallTryToGetMapsList = false;
        BundlesManager::setOfflineMode(false);
        world = std::make_unique<host::World>();
        world->addSceneFolder(std::string(ASHGROVE_SOURCE_DIR) + "/content/scenes");
    }
    ~StartupTest() override {
        world.reset();
        server.stop();
        host::Http::setSettings({});
        host::Paths::setDataFolder("");
        host::AdsSdk::reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    void serve(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = host::Files::join(served, name);
        ASSERT_TRUE(host::Files::createFolders(host::Files::folder(path)));
        ASSERT_TRUE(host::Files::writeBytes(path, bytes));
    }
    void serveText(const std::string& name, std::string_view text) { serve(name, bytesOf(text)); }
    std::string url(const std::string& name) const { return server.baseUrl() + "/" + name; }
    std::string bundlesFile(const std::string& name) const {
        return host::Files::join(data, "Bundles/" + name);
    }

    // One frame; the loading screen's text is recorded when it changes.
    virtual void frame() {
        host::Http::waitForActivity(5);
        world->step(frameSeconds);
        if (CanvasLoadingScreen* s = CanvasLoadingScreen::Singleton())
            if (texts.empty() || texts.back() != s->statusText()) texts.push_back(s->statusText());
    }
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    void boot() { world->loadScene("MainMenu"); }
    bool bootToMenu() {
        boot();
        return stepUntil([] { return !GameStarter::bStartingGame && UIMainMenu::isMainMenuVisible(); });
    }
};

}  // namespace startuptest
