// Shared fixtures of the content tests: a scratch folder and the real HTTPS content host.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "host/core/Files.h"
#include "host/core/World.h"
#include "host/net/Http.h"
#include "host/net/LocalContentHost.h"

namespace contenttest {

// A fresh folder under the system's temporary folder, removed afterwards.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        static std::atomic<int> n{0};
        path = std::filesystem::temp_directory_path() /
               ("ashgrove_content_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    void write(const std::string& rel, std::string_view bytes) const {
        auto p = path / rel;
        ASSERT_TRUE(host::Files::createFolders(p.parent_path().string()));
        ASSERT_TRUE(host::Files::writeText(p.string(), bytes));
    }
};

// Serves `served` over HTTPS on 127.0.0.1 and trusts the run's certificate.
struct ServedFolder {
    ScratchDir served, certs;
    host::LocalContentHost server;
    ServedFolder() {
        EXPECT_TRUE(server.start(served.path.string(), certs.path.string()));
        host::Http::setSettings(server.clientSettings());
    }
    ~ServedFolder() {
        server.stop();
        host::Http::setSettings({});
    }
    std::string url(const std::string& path) const { return server.baseUrl() + "/" + path; }
};

// Steps the world until `done` holds, waiting on the network between frames; bounded.
inline bool stepUntil(host::World& world, const std::function<bool()>& done, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        host::Http::waitForActivity(20);
        world.step(1.0f / 60.0f);
    }
    return done();
}

}  // namespace contenttest
