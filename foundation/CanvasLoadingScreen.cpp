/*
 * Drives the single loading screen and the start-up of each map scene. loadMap stores the request,
 * and loadingRoutine then precaches the map, loads its scene and fills the bar, with frame waits
 * between the steps. Static callers reach the screen through the singleton and do nothing while
 * there is none. In the map, GameMapDef loads the module scenes additively, applies the grass
 * setting and half a second later hides the screen, unless loadingRoutine is still at work and
 * will hide it itself.
 */
#include "foundation/CanvasLoadingScreen.h"

#include "characters/PlayerSettings.h"
#include "environment/GrassGeneratorForMeshWorld.h"
#include "host/terrain/Terrain.h"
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
    t.field("txtLoadingHint", &CanvasLoadingScreen::txtLoadingHint)
        .field("txtExtra", &CanvasLoadingScreen::txtExtra)
        .field("imgBar", &CanvasLoadingScreen::imgBar)
        .field("myCanvas", &CanvasLoadingScreen::myCanvas);
}

CanvasLoadingScreen* CanvasLoadingScreen::Singleton() {
    return s_singleton.get();
}

// The flag is stored even without a canvas, so isShown() answers what was last asked for, not what
// is drawn.
void CanvasLoadingScreen::setShown(bool on) {
    m_shown = on;
    if (host::Canvas* c = myCanvas.get()) c->setEnabled(on);
}

void CanvasLoadingScreen::setProgress(float p) {
    if (host::Image* bar = imgBar.get()) bar->setFillAmount(p);
}

void CanvasLoadingScreen::setStatus(const std::string& text) {
    if (host::Text* t = txtExtra.get()) t->setText(text);
}

std::string CanvasLoadingScreen::statusText() const {
    host::Text* t = txtExtra.get();
    return t ? t->text() : std::string();
}

float CanvasLoadingScreen::progress() const {
    host::Image* bar = imgBar.get();
    return bar ? bar->fillAmount() : 0.0f;
}

// The first screen to wake registers itself; a later one leaves before it touches s_singleton, the
// bar or the hint, so a load in progress is not disturbed.
void CanvasLoadingScreen::awake() {
    // Map scenes load the module again: the copy goes away at once.
    if (s_singleton && s_singleton.get() != this) {
        setShown(false);
        host::world().destroy(&sceneObject());
        return;
    }
    UIScaler::applyUIScale(&sceneObject());
    if (host::Canvas* c = myCanvas.get()) UIScaler::applyUIScale(c);
    // The root is kept rather than this object alone. The component has to outlive the scene load
    // in loadingRoutine, because that routine runs on it.
    host::SceneObject* root = &transform().root()->sceneObject();
    host::world().keepAcrossLoads(root);
    s_singleton = this;
    setShown(true);
    setProgress(0);
    showRandomHint();
}

// A duplicate destroyed from awake also ends here; the comparison keeps it from clearing the
// reference to the real screen.
void CanvasLoadingScreen::onDestroy() {
    if (s_singleton.get() == this) s_singleton.reset();
}

void CanvasLoadingScreen::setProgressSafe(float p) {
    if (CanvasLoadingScreen* s = Singleton()) s->setProgress(p);
}

void CanvasLoadingScreen::setDownloadTextSafe(const std::string& text) {
    if (CanvasLoadingScreen* s = Singleton()) s->setStatus(text);
}

void CanvasLoadingScreen::showLoadingScreen() {
    if (CanvasLoadingScreen* s = Singleton()) {
        if (host::Canvas* c = s->myCanvas.get()) UIScaler::applyUIScale(c);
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

// The upper end of the integer range is exclusive: six hints give indexes 0 to 5, so the draw
// stays inside the array.
void CanvasLoadingScreen::showRandomHint() {
    const char* hint =
        loadingHints[static_cast<size_t>(host::Random::range(0, static_cast<int>(loadingHints.size())))];
    if (host::Text* t = txtLoadingHint.get()) t->setText(hint);
}

// A call made during a load is dropped whole, so the first request keeps its map, location and
// role. All of these are set before the routine starts, because it reads requestesdMapName frames
// later and the new map checks bLoadingMap.
void CanvasLoadingScreen::loadMap(const std::string& sceneName, SpawnLocation location, SpawnRole role) {
    if (bLoadingMap) return;
    showLoadingScreen();
    setStatus("");
    setProgress(0);
    chosenSpawnPoint = location;
    chosenSpawnRole = role;
    requestesdMapName = sceneName;
    bLoadingMap = true;
    showRandomHint();
    host::world().startRoutine(*this, loadingRoutine());
}

// Each wait hands a frame back, so a new bar value can be drawn before the next heavy step holds
// up the thread. The map name is read from the member, which loadMap's guard keeps unchanged until
// bLoadingMap is cleared.
host::Routine CanvasLoadingScreen::loadingRoutine() {
    co_await host::nextFrame();
    setProgress(0.1f);
    co_await host::nextFrame();
    // Precaching is optional: without a manager the scene is loaded directly.
    if (BundlesManager* m = BundlesManager::existing()) m->precacheMap(requestesdMapName);
    co_await host::nextFrame();
    setProgress(0.4f);
    co_await host::nextFrame();
    host::world().loadScene(requestesdMapName);
    co_await host::nextFrame();
    setProgress(0.7f);
    // Fills the last 30 percent over about half a second: k = 1 gives 0.7 + 0.3 * 0.2 = 0.76, and
    // k = 5 gives 1.0.
    for (int k = 1; k <= 5; ++k) {
        co_await host::seconds(0.1f);
        setProgress(0.7f + 0.3f * (static_cast<float>(k) / 5.0f));
    }
    bLoadingMap = false;
    hideLoadingScreen();
}

// ---- GameMapDef ----------------------------------------------------------------------------

void GameMapDef::describe(host::TypeBuilder<GameMapDef>& t) {
    // start passes this name to invoke as a string, so the two must stay equal.
    t.method("hideLoadingScreenIfIdle", &GameMapDef::hideLoadingScreenIfIdle);
}

void GameMapDef::awake() {
    s_current = this;
    MyAdsLib::allocIfNeeded();
    layer_decals = 0;  // the layer table names "Decals" when it comes
    UIScaler::resetUIScale();
}

// The modules are loaded additively; a plain load would replace the map that is asking for them.
void GameMapDef::start() {
    for (const char* scene : CurrentProjectModules::requiredModules)
        host::world().loadScene(scene, host::LoadSceneMode::Additive);
    MyAdsLib::ensureExistsAds();
    UIScaler::resetUIScale();
    PlayerSettings::cacheSettings();
    updateTerrainGrassDrawingSetting();
    host::world().invoke(*this, "hideLoadingScreenIfIdle", 0.5f);
}

// A required scene that does not exist is passed over; waiting for it would keep the answer true
// for as long as the map lives.
bool GameMapDef::modulesLoading() {
    if (!s_current) return false;
    host::World& w = host::world();
    for (const char* scene : CurrentProjectModules::requiredModules)
        if (w.sceneExists(scene) && !w.findScene(scene)) return true;
    return false;
}

// Serves maps that were opened without loadMap. During a loadMap load it does nothing, and
// loadingRoutine hides the screen at its end.
void GameMapDef::hideLoadingScreenIfIdle() {
    if (!CanvasLoadingScreen::isLoadingMap()) CanvasLoadingScreen::hideLoadingScreen();
}

// An unset preference reads as 0, which turns trees and foliage off. Terrains only learn whether
// the value is above 0, while the mesh grass generator gets the number itself.
void GameMapDef::updateTerrainGrassDrawingSetting() {
    int32_t value = host::Prefs::getInt("grass", 0);
    for (host::Terrain* t : host::Terrain::activeTerrains()) t->drawTreesAndFoliage = value > 0;
    GrassGeneratorForMeshWorld::onGrassDrawSettingChanged(value);
}

HOST_REGISTER(CanvasLoadingScreen)
HOST_REGISTER(GameMapDef)
