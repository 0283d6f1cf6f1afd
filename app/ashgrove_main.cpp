// The game executable: runs the frame loop, windowed or headless, and ends with one line on how
// the run went (exit 1 when it did not get where it was going).
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/GameOptions.h"
#include "foundation/GameWorld.h"
#include "host/core/App.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/platform/Window.h"
#include "host/render/RenderBackend.h"
#include "host/render/RenderSystem.h"

#ifndef ASHGROVE_CONTENT_DIR
#define ASHGROVE_CONTENT_DIR "content"
#endif

namespace {

constexpr const char* kLogFileName = "ashgrove.log";  // the run before is kept as ashgrove.log.1

std::string plural(size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

int main(int argc, char** argv) {
    gameoptions::Options opt;
    if (cli::Result r = gameoptions::parse(argc, argv, opt); r != cli::Result::Run)
        return cli::CommandLine::exitCode(r);

    if (!opt.dataDir.empty()) host::Paths::setDataFolder(opt.dataDir);
    if (!host::Paths::ensureDataFolder()) {
        std::fprintf(stderr, "ashgrove: could not make the data folder %s\n",
                     host::Paths::dataFolder().c_str());
        return 1;
    }
    // The whole log goes to the data folder from the first line on; the console shows only what
    // --log-level asks for.
    const std::string logFile = host::Files::join(host::Paths::dataFolder(), kLogFileName);
    if (host::Log::openFile(logFile))
        host::Log::noteCrashSignals();
    else
        std::fprintf(stderr, "ashgrove: could not write the log file %s\n", logFile.c_str());

    std::unique_ptr<host::Window> window;
    std::string mode = "headless (--headless)";
    if (!opt.headless) {
        window = host::Window::open("Ashgrove", 1280, 720);
        mode = window ? "windowed" : "headless (no window)";
    }
    if (opt.frames < 0 && !window) opt.frames = gameoptions::kHeadlessFrames;  // a window runs until closed
    if (opt.phoneMode) host::App::setPhone(true);

    int ran = 0;
    gameoptions::Outcome outcome;
    {
        // Headless runs stay silent.
        GameWorld game({.contentFolder = ASHGROVE_CONTENT_DIR,
                        .sound = window != nullptr,
                        .settingsFolder = host::Paths::dataFolder()});
        host::World& world = game.world();
        world.addHook(host::Phase::EndOfFrame, [&opt] {
            gameoptions::noteProgress();
            gameoptions::stepNewGame(opt);
        });
        // Headless frames are drawn only when a screenshot wants them, so only then is a context made.
        if (window)
            host::RenderSystem::attach(window->createRenderBackend(), true);
        else if (!opt.screenshot.empty())
            host::RenderSystem::attach(host::RenderBackends::createHeadless(), false);
        if (opt.debugOverlay) host::RenderSystem::setDebugOverlay(true);
        world.loadScene(opt.scene.empty() ? gameoptions::bootScene() : opt.scene);
        auto last = std::chrono::steady_clock::now();
        for (; (opt.frames < 0 || ran < opt.frames) && !host::App::quitRequested(); ++ran) {
            float dt = 1.0f / 60.0f;  // headless runs use a fixed frame time
            if (window) {
                auto now = std::chrono::steady_clock::now();
                dt = std::chrono::duration<float>(now - last).count();
                last = now;
                window->pumpEvents();
            }
            if (!window) gameoptions::waitForNetwork(16);  // headless frames are fast: give transfers their time
            if (!opt.screenshot.empty() && opt.frames >= 0 && ran == opt.frames - 1)
                host::RenderSystem::requestScreenshot(opt.screenshot);
            world.step(dt);
            if (window) window->present();
        }
        if (!opt.screenshot.empty() && (opt.frames < 0 || ran < opt.frames)) {
            // Closed or quit before the last frame: the picture as the world stands now.
            host::RgbaImage image;
            if (host::RenderSystem::capture(image) && host::writePng(opt.screenshot, image))
                host::Log::info("Screenshot: wrote " + opt.screenshot);
        }
        outcome = gameoptions::outcome(opt, world);
    }  // the settings are saved and the sound device closed while the log file is still open

    std::string log = host::Log::filePath();
    host::Log::closeFile();
    std::printf("ashgrove: %s; %s, %s; %s, %s%s\n", outcome.where.c_str(), plural(ran, "frame").c_str(),
                mode.c_str(), plural(host::Log::linesWritten(host::LogLevel::Error), "error").c_str(),
                plural(host::Log::linesWritten(host::LogLevel::Warning), "warning").c_str(),
                log.empty() ? "" : ("; the log is in " + log).c_str());
    return outcome.reached ? 0 : 1;
}
