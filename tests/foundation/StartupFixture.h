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
#include "host/ui/Canvas.h"
#include "host/ui/RectTransform.h"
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
    // The demo map and its lighting as the content host serves them, two packages named by the
    // world list; false when one cannot be built. autoUpdate: the list asks start-up to update them.
    bool serveDemoWorld(bool autoUpdate) {
        std::string entries;
        for (const char* part : {"map", "lighting"}) {
            const std::string name = std::string("demo_") + part;
            auto bundle = host::buildBundleFromFolder(std::string(ASHGROVE_SOURCE_DIR) + "/content/world/bundles/" + name);
            auto package = bundle ? host::buildPackage(name, *bundle) : std::nullopt;
            if (!package) return false;
            serve("andr_" + name + ".zip", *package);
            entries += std::string("<package_") + part + ">" + url(name + ".zip") + "</package_" + part + "><package_" + part +
                       "_checksum>" + host::md5OfBytes(*package) + "</package_" + part + "_checksum>";
        }
        serveText("ashgrove.xml", "<worldList><map><sceneName>Ashgrove_Demo</sceneName><displayName>Ashgrove Valley</displayName>"
                                  "<isForFree>1</isForFree><bAutoDownloadOnStart>1</bAutoDownloadOnStart>" +
                                      std::string(autoUpdate ? "<bAutoUpdateOnStart>1</bAutoUpdateOnStart>" : "") + entries +
                                      "</map></worldList>");
        return true;
    }
    // Where a tap on an interface element lands: the centre of its rect.
    static host::Vector2 centreOf(host::RectTransform& rt) {
        host::Canvas::forceUpdateCanvases();
        auto c = rt.worldCorners();
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
    static host::Vector2 centreOf(host::SceneObject& o) { return centreOf(host::RectTransform::of(o)); }

    void boot() { world->loadScene("MainMenu"); }
    bool bootToMenu() {
        boot();
        return stepUntil([] { return !GameStarter::bStartingGame && UIMainMenu::isMainMenuVisible(); });
    }
};

}  // namespace startuptest
