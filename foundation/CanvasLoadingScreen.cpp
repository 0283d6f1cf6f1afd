#include "foundation/CanvasLoadingScreen.h"

#include "characters/PlayerSettings.h"
#include "environment/GrassGeneratorForMeshWorld.h"
#include "foundation/BundlesManager.h"
#include "foundation/MyAdsLib.h"
#include "foundation/ProjectConfig.h"
#include "host/core/Prefs.h"
#include "host/core/Random.h"
#include "ui/common/UIScaler.h"

const std::array<const char*, 6> CanvasLoadingScreen::loadingHints = {
    "always remember to reload your weapon before combat, but never reload without taking cover first. ",
    "Never enter bases of other factions - they might attack you if you raid them",
    "Killed enemies might carry useful items, weapons and ammo. Always loot their bodies.",
    "Adjust game quality and draw distance in Options Menu for the best perfomance",
    "Try to use melee weapons instead of guns because they don't alarm nearby zombies.",
    "Using scope allows you to be more accurate from a distance.",
};
SpawnLocation CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Debug_TestLocation;
SpawnRole CanvasLoadingScreen::chosenSpawnRole = SpawnRole::NotSet;
host::Ref<CanvasLoadingScreen> CanvasLoadingScreen::s_singleton;
int32_t GameMapDef::layer_decals = 0;

void CanvasLoadingScreen::describe(host::TypeBuilder<CanvasLoadingScreen>& t) {
    t.field("myCanvas", &CanvasLoadingScreen::myCanvas);
}

CanvasLoadingScreen* CanvasLoadingScreen::Singleton() {
    return s_singleton.get();
}

void CanvasLoadingScreen::setShown(bool on) {
    m_shown = on;
    if (host::SceneObject* c = myCanvas.get()) c->setActive(on);
}

void CanvasLoadingScreen::awake() {
    // Map scenes load the module again: the copy goes away at once.
    if (s_singleton && s_singleton.get() != this) {
        setShown(false);
        host::world().destroy(&sceneObject());
        return;
    }
    UIScaler::applyUIScale(&sceneObject());
    host::SceneObject* root = &transform().root()->sceneObject();
    host::world().keepAcrossLoads(root);
    s_singleton = this;
    setShown(true);
    imgBar = 0;
    showRandomHint();
}

void CanvasLoadingScreen::onDestroy() {
    if (s_singleton.get() == this) s_singleton.reset();
}

void CanvasLoadingScreen::setProgressSafe(float p) {
    if (CanvasLoadingScreen* s = Singleton()) s->imgBar = p;
}

void CanvasLoadingScreen::setDownloadTextSafe(const std::string& text) {
    if (CanvasLoadingScreen* s = Singleton()) s->txtExtra = text;
}

void CanvasLoadingScreen::showLoadingScreen() {
    if (CanvasLoadingScreen* s = Singleton()) {
        UIScaler::applyUIScale(s->myCanvas.get());
        s->setShown(true);
    }
}

void CanvasLoadingScreen::hideLoadingScreen() {
    if (CanvasLoadingScreen* s = Singleton()) s->setShown(false);
}

bool CanvasLoadingScreen::isLoadingMap() {
    CanvasLoadingScreen* s = Singleton();
    return s && s->bLoadingMap;
}

void CanvasLoadingScreen::showRandomHint() {
    txtLoadingHint =
        loadingHints[static_cast<size_t>(host::Random::range(0, static_cast<int>(loadingHints.size())))];
}

void CanvasLoadingScreen::loadMap(const std::string& sceneName, SpawnLocation location, SpawnRole role) {
    if (bLoadingMap) return;
    showLoadingScreen();
    txtExtra = "";
    imgBar = 0;
    chosenSpawnPoint = location;
    chosenSpawnRole = role;
    requestesdMapName = sceneName;
    bLoadingMap = true;
    showRandomHint();
    host::world().startRoutine(*this, loadingRoutine());
}

host::Routine CanvasLoadingScreen::loadingRoutine() {
    co_await host::nextFrame();
    imgBar = 0.1f;
    co_await host::nextFrame();
    if (BundlesManager* m = BundlesManager::existing()) m->precacheMap(requestesdMapName);
    co_await host::nextFrame();
    imgBar = 0.4f;
    co_await host::nextFrame();
    host::world().loadScene(requestesdMapName);
    co_await host::nextFrame();
    imgBar = 0.7f;
    for (int k = 1; k <= 5; ++k) {
        co_await host::seconds(0.1f);
        imgBar = 0.7f + 0.3f * (static_cast<float>(k) / 5.0f);
    }
    bLoadingMap = false;
    hideLoadingScreen();
}

// ---- GameMapDef ----------------------------------------------------------------------------

void GameMapDef::describe(host::TypeBuilder<GameMapDef>& t) {
    t.method("hideLoadingScreenIfIdle", &GameMapDef::hideLoadingScreenIfIdle);
}

void GameMapDef::awake() {
    MyAdsLib::allocIfNeeded();
    layer_decals = 0;  // the layer table names "Decals" when it comes
    UIScaler::resetUIScale();
}

void GameMapDef::start() {
    for (const char* scene : CurrentProjectModules::requiredModules)
        host::world().loadScene(scene, host::LoadSceneMode::Additive);
    MyAdsLib::ensureExistsAds();
    UIScaler::resetUIScale();
    PlayerSettings::cacheSettings();
    updateTerrainGrassDrawingSetting();
    host::world().invoke(*this, "hideLoadingScreenIfIdle", 0.5f);
}

void GameMapDef::hideLoadingScreenIfIdle() {
    if (!CanvasLoadingScreen::isLoadingMap()) CanvasLoadingScreen::hideLoadingScreen();
}

void GameMapDef::updateTerrainGrassDrawingSetting() {
    int32_t value = host::Prefs::getInt("grass", 0);
    GrassGeneratorForMeshWorld::onGrassDrawSettingChanged(value);
}

HOST_REGISTER(CanvasLoadingScreen)
HOST_REGISTER(GameMapDef)
