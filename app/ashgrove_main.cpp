// The game executable: runs the frame loop, windowed or headless.
#include <chrono>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <string>

#include "app/GameOptions.h"
#include "host/audio/AudioSystem.h"
#include "host/core/App.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/Prefs.h"
#include "host/core/World.h"
#include "host/platform/Window.h"

#ifndef ASHGROVE_CONTENT_DIR
#define ASHGROVE_CONTENT_DIR "content"
#endif

namespace {

struct Options {
    bool headless = false;
    int frames = -1;  // -1: until quit
    std::string dataDir;
    std::string scene;
};

bool parseArgs(int argc, char** argv, Options& out) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string& v) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "ashgrove: %s needs a value\n", a.c_str());
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            out.headless = true;
        else if (a == "--frames") {
            if (!next(v)) return false;
            out.frames = std::atoi(v.c_str());
        } else if (a == "--data-dir") {
            if (!next(out.dataDir)) return false;
        } else if (a == "--scene") {
            if (!next(out.scene)) return false;
        } else if (int used = gameoptions::parse(argc, argv, i); used > 0) {
            i += used - 1;
        } else if (used < 0) {
            return false;
        } else {
            std::fprintf(stderr, "ashgrove: unknown option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parseArgs(argc, argv, opt)) {
        std::fprintf(stderr, "usage: ashgrove [--headless] [--frames N] [--data-dir DIR] [--scene NAME] %s\n",
                     gameoptions::usage());
        return 2;
    }
    std::unique_ptr<host::Window> window;
    if (!opt.headless) window = host::Window::open("Ashgrove", 1280, 720);
    if (!window) opt.headless = true;
    if (opt.frames < 0 && opt.headless) opt.frames = 600;   // a window runs until it is closed
    // Headless runs stay silent; a missing sound device falls back to silence too.
    host::AudioSystem::start(opt.headless ? host::AudioOutput::Null : host::AudioOutput::Device);

    if (!opt.dataDir.empty()) host::Paths::setDataFolder(opt.dataDir);
    if (!host::Paths::ensureDataFolder()) return 1;
    host::Prefs::useFolder(host::Paths::dataFolder());

    host::World world;
    world.addSceneFolder(std::string(ASHGROVE_CONTENT_DIR) + "/scenes");
    world.addHook(host::Phase::EndOfFrame, [] { host::Prefs::saveIfDirty(); });
    world.loadScene(opt.scene.empty() ? gameoptions::bootScene() : opt.scene);
    int ran = 0;
    auto last = std::chrono::steady_clock::now();
    for (; (opt.frames < 0 || ran < opt.frames) && !host::App::quitRequested(); ++ran) {
        float dt = 1.0f / 60.0f;   // headless runs use a fixed frame time
        if (window) {
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
            window->pumpEvents();
        }
        if (!window) gameoptions::waitForNetwork(16);   // headless frames are fast: give transfers their time
        world.step(dt);
        if (window) window->present();
    }
    host::Prefs::save();
    host::AudioSystem::shutdown();
    host::Log::info("ashgrove: ran " + std::to_string(ran) + " frames");
    return 0;
}
