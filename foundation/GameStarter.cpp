/*
 * Carries start-up from the boot scene to the main menu. awake queues the loading screen scenes,
 * and startRoutine then asks BundlesManager for the list of maps with this object as the listener.
 * From there the callbacks lead: they update the status text, start a retry wait that update
 * counts down, or launch doScenesLoad when everything is ready.
 */
#include "foundation/GameStarter.h"

#include "characters/PlayerSettings.h"
#include "foundation/BundlesManager.h"
#include "foundation/CanvasLoadingScreen.h"
#include "foundation/MyAdsLib.h"
#include "foundation/UICanvasAssetDownload.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/ui/Input.h"
#include "ui/UIMainMenu.h"

using host::Log;

bool GameStarter::bStartingGame = true;
std::string GameStarter::lastPreparedString;

// The clean-up comes first, before this run begins any download of its own whose temporary file
// could be swept away.
void GameStarter::awake() {
    host::Files::removeStaleTemporaries(
        host::Paths::dataFolder());  // half downloads and saves of a killed run
    PlayerSettings::cacheSettings();
    host::world().loadScene("Module_LoadingScreen", host::LoadSceneMode::Additive);
    host::world().loadScene("Module_Download_Caution", host::LoadSceneMode::Additive);
}

void GameStarter::start() {
    host::world().startRoutine(*this, startRoutine());
}

// The status text is dropped while no loading screen exists, so the frame waits come first and
// give the scenes queued in awake time to load.
host::Routine GameStarter::startRoutine() {
    Log::info("Persistent data path: " + host::Paths::dataFolder());
    co_await host::nextFrame();
    MyAdsLib::ensureExistsAds();
    co_await host::nextFrame();
    CanvasLoadingScreen::setDownloadTextSafe("Preparing game...");
    co_await host::nextFrame();
    BundlesManager::bDontCallTryToGetMapsList = true;
    BundlesManager::Singleton()->tryToGetMapsListAgain(this);
}

// The countdown uses unscaled time, so a paused or slowed game clock does not hold up the retry.
// With kRetrySeconds at 10, the request is repeated after about ten real seconds, or at the first
// key, click or pointer press.
void GameStarter::update() {
    if (UICanvasAssetDownload::isBusy())
        CanvasLoadingScreen::setProgressSafe(UICanvasAssetDownload::getDownloadProgressSafe());
    if (!isWaitingForRetry()) return;
    m_retryIn -= host::Time::unscaledDeltaTime();
    bool tapped = host::Input::anyKeyDown() || host::Input::getMouseButtonDown(0);
    for (const host::PointerInput& p : host::Input::pointerEvents())
        tapped = tapped || p.kind == host::PointerInput::Kind::Down;
    if (tapped || m_retryIn < 0) retryNow();
}

// Start-up never ends on the loading screen: with no list at all the player is told so, and
// the list is asked for again on a tap, a key or the timer.
void GameStarter::onFirstRequestGaveUp() {
    Log::warning("GameStarter: no world list; waiting for a retry");
    CanvasLoadingScreen::setDownloadTextSafe(kNoListText);
    m_retryIn = kRetrySeconds;
}

// The timer is cleared before the request, which ends the wait so that update does not retry again
// on the next frame. Clearing it afterwards could wipe out a new wait set by onFirstRequestGaveUp
// during the call.
void GameStarter::retryNow() {
    m_retryIn = -1;
    CanvasLoadingScreen::setDownloadTextSafe("Preparing game...");
    BundlesManager::Singleton()->tryToGetMapsListAgain(this);
}

void GameStarter::onFirstRequestFailed(int attempt) {
    CanvasLoadingScreen::setDownloadTextSafe("Please ensure you have internet connection... " +
                                             std::to_string(attempt));
}

// With 3 of 12 done the line reads "Preparing... 3/12"; the text also stays in lastPreparedString.
void GameStarter::onDownloadProgress(int whichDone, int totalDownloads, std::string) {
    lastPreparedString = "Preparing... " + std::to_string(whichDone) + "/" + std::to_string(totalDownloads);
    CanvasLoadingScreen::setDownloadTextSafe(lastPreparedString);
}

void GameStarter::onEverythingReady() {
    CanvasLoadingScreen::setDownloadTextSafe("Ready.");
    host::world().startRoutine(*this, doScenesLoad());
}

// The scenes are queued together and given a frame to load before showMainMenu needs the menu. Two
// more frames pass before the loading screen goes, so the menu has time to come up behind it.
host::Routine GameStarter::doScenesLoad() {
    UICanvasAssetDownload::hideNowSafe();
    Log::info("doScenesLoad called!");
    for (const char* scene : {"Module_GDPR_Caution", "Module_Menu", "Module_Shop", "Module_LevelSelect",
                              "Module_Options", "Module_MessageBox", "Module_UI_Help", "Module_EnterTextBox"})
        host::world().loadScene(scene, host::LoadSceneMode::Additive);
    co_await host::nextFrame();
    UIMainMenu::showMainMenu();
    co_await host::nextFrame();
    co_await host::nextFrame();
    bStartingGame = false;
    CanvasLoadingScreen::hideLoadingScreen();
}

HOST_REGISTER(GameStarter)
