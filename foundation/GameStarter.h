// The boot scene's start-up: brings up the loading screen and the ad wrapper, asks the content
// manager for the world list, mirrors the download progress, and on readiness loads the
// front-end scenes, shows the main menu and hides the loading screen.
#pragma once

#include <string>

#include "foundation/BundlesInitEvents.h"
#include "host/core/World.h"

class GameStarter : public host::Component, public BundlesInitEvents {
    HOST_COMPONENT(GameStarter, host::Component)
public:
    static bool bStartingGame;  // true until the main menu has been shown
    static std::string lastPreparedString;

    void awake() override;
    void start() override;
    void update() override;

    void onFirstRequestFailed(int attempt) override;
    void onFirstRequestGaveUp() override {}
    void onFirstRequestOk(int) override {}
    void onEverythingReady() override;
    void onDownloadProgress(int whichDone, int totalDownloads, std::string currentTargetName) override;

private:
    host::Routine startRoutine();
    host::Routine doScenesLoad();
};
