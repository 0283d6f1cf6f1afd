#include "foundation/GameStarter.h"

#include "characters/PlayerSettings.h"
#include "foundation/BundlesManager.h"
#include "foundation/CanvasLoadingScreen.h"
#include "foundation/MyAdsLib.h"
#include "foundation/UICanvasAssetDownload.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "ui/UIMainMenu.h"

using host::Log;

bool GameStarter::bStartingGame = true;
std::string GameStarter::lastPreparedString;

void GameStarter::awake() {
    PlayerSettings::cacheSettings();
    host::world().loadScene("Module_LoadingScreen", host::LoadSceneMode::Additive);
    host::world().loadScene("Module_Download_Caution", host::LoadSceneMode::Additive);
}

void GameStarter::start() {
    host::world().startRoutine(*this, startRoutine());
}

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

void GameStarter::update() {
    if (UICanvasAssetDownload::isBusy())
        CanvasLoadingScreen::setProgressSafe(UICanvasAssetDownload::getDownloadProgressSafe());
}

void GameStarter::onFirstRequestFailed(int attempt) {
    CanvasLoadingScreen::setDownloadTextSafe("Please ensure you have internet connection... " +
                                             std::to_string(attempt));
}

void GameStarter::onDownloadProgress(int whichDone, int totalDownloads, std::string) {
    lastPreparedString = "Preparing... " + std::to_string(whichDone) + "/" + std::to_string(totalDownloads);
    CanvasLoadingScreen::setDownloadTextSafe(lastPreparedString);
}

void GameStarter::onEverythingReady() {
    CanvasLoadingScreen::setDownloadTextSafe("Ready.");
    host::world().startRoutine(*this, doScenesLoad());
}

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
