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
    // Shown when there is no usable world list, neither fetched nor cached.
    static constexpr const char* kNoListText =
        "Could not load the list of maps. Check your internet connection.\nTap or press any key to try "
        "again.";
    static constexpr float kRetrySeconds = 10;  // [Units: s of real time] until the list is fetched again

    bool isWaitingForRetry() const { return m_retryIn >= 0; }

    void awake() override;
    void start() override;
    void update() override;

    void onFirstRequestFailed(int attempt) override;
    void onFirstRequestGaveUp() override;
    void onFirstRequestOk(int) override {}
    void onEverythingReady() override;
    void onDownloadProgress(int whichDone, int totalDownloads, std::string currentTargetName) override;

private:
    void retryNow();
    host::Routine startRoutine();
    host::Routine doScenesLoad();
    float m_retryIn = -1;  // [Units: s] the retry timer; below 0 while no retry waits
};
