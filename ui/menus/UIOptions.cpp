/*
 * Runs a main options panel with four sub-panels and ties their controls to stored preferences.
 * Values flow one way when a panel opens, from the store through the clamping read functions into
 * the controls, and the other way when a control changes, through an onChange handler that stores
 * or applies the value and then usually refreshes the PlayerSettings cache. bInitializing
 * separates the two directions, so that filling the controls is not taken for user input. awake
 * wires the listeners, hides the panels and does a first fill.
 */
#include "ui/menus/UIOptions.h"

#include <algorithm>
#include <cmath>

#include "characters/PlayerSettings.h"
#include "environment/FogManager.h"
#include "environment/LightingQualitySwitcher.h"
#include "foundation/CanvasLoadingScreen.h"
#include "host/core/Log.h"
#include "host/core/Prefs.h"
#include "host/core/QualitySettings.h"
#include "ui/UIMainMenu.h"
#include "ui/common/UIScaler.h"

using host::Prefs;

HOST_REGISTER(UIOptions)

namespace {

constexpr float kDefaultDrawDistance = 0.5f;
constexpr float kDefaultSensitivity = 0.5f;
constexpr int32_t kDefaultDifficulty = 1;
// The stored difficulty is an index into this list, so reordering it would change the meaning of
// values already saved.
const std::vector<std::string> kDifficulties{"Easy", "Medium", "Hard"};

// A hand-edited store may hold anything: the slider ranges hold, a non-finite value is the default.
float clampedFloat(const char* key, float missing, float lo, float hi) {
    float v = Prefs::getFloat(key, missing);
    // The finite test comes first because std::clamp hands NaN back unchanged. With a range of 0
    // to 1, a stored 3.5 becomes 1, while infinity or NaN gives the default.
    return std::isfinite(v) ? std::clamp(v, lo, hi) : missing;
}

void showObject(host::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}

bool shown(const host::Ref<host::SceneObject>& o) {
    // Goes by real visibility: a panel that is switched on under a hidden parent counts as not
    // shown.
    return o && o->activeInHierarchy();
}

int32_t toggleState(const host::Toggle* t) {
    return t->isOn() ? 1 : 0;
}

}  // namespace

// ---- stored values ----

float UIOptions::readGuiScale() {
    return UIScaler::readStoredScale();
}

float UIOptions::readDrawDistanceScale() {
    return clampedFloat("drawDistanceScale", kDefaultDrawDistance, 0.0f, 1.0f);
}

float UIOptions::readSensitivity() {
    return clampedFloat("sensivity", kDefaultSensitivity, 0.0f, 1.0f);
}

int32_t UIOptions::readDifficultyIndex() {
    // Keeps the index inside the list: with three entries a stored 7 becomes 2 and -1 becomes 0.
    return std::clamp<int32_t>(Prefs::getInt("difficultyIndex", kDefaultDifficulty), 0,
                               static_cast<int32_t>(kDifficulties.size()) - 1);
}

int32_t UIOptions::readQualityIndex() {
    int32_t levels = static_cast<int32_t>(host::QualitySettings::names().size());
    // With no quality levels the upper bound would be -1, below the lower one, which std::clamp
    // does not allow; the max keeps it at 0.
    return std::clamp<int32_t>(Prefs::getInt("qualityIndex", 0), 0, std::max(levels - 1, 0));
}

bool UIOptions::readToggle(const char* key, int32_t missing) {
    // Only exactly 1 counts as on; a stored 2 reads as off.
    return Prefs::getInt(key, missing) == 1;
}

// ---- showing ----

void UIOptions::showOptionsMenu() {
    UIOptions* s = Singleton.get();
    if (!s) return;
    s->sceneObject().setActive(true);
    // The panel has its own active flag, which awake and openSubMenu clear, so activating the root
    // alone would not bring it back. It must be on before updateCloserVis looks at it.
    showObject(s->menuOptions.get(), true);
    s->initOptionsValues();
    s->updateCloserVis();
}

bool UIOptions::isAnyOptionsMenuVisible() {
    UIOptions* s = Singleton.get();
    if (!s) return false;
    // The panels are tested one by one as well, so one placed outside this object's hierarchy
    // still counts.
    return s->sceneObject().activeInHierarchy() || shown(s->menuOptions) || shown(s->menuGraphics) ||
           shown(s->menuCredits) || shown(s->menuGame) || shown(s->menuControls);
}

void UIOptions::updateCloserVis() {
    // The closer is the counterpart of the main panel: it is on exactly when that panel is not
    // visible, as while a sub-panel is open.
    if (host::Button* b = buttonCloser.get()) b->sceneObject().setActive(!shown(menuOptions));
}

void UIOptions::openSubMenu(host::SceneObject* menu, bool fill) {
    // A panel that is not assigned leaves the main one open, so the user is not left with nothing
    // on screen.
    if (!menu) return;
    if (fill) initOptionsValues();
    menu->setActive(true);
    // Hidden before updateCloserVis, which derives the closer from this panel's visibility.
    showObject(menuOptions.get(), false);
    updateCloserVis();
}

void UIOptions::onClickedOptionsGraphics() {
    openSubMenu(menuGraphics.get(), true);
}

void UIOptions::onClickedOptionsControls() {
    openSubMenu(menuControls.get(), true);
}

void UIOptions::onClickedOptionsGame() {
    openSubMenu(menuGame.get(), true);
}

void UIOptions::onClickedOptionsCredit() {
    // No fill, since the credits need no stored values.
    openSubMenu(menuCredits.get(), false);
}

void UIOptions::onClickedOptionsBack() {
    sceneObject().setActive(false);
    UIMainMenu::showMainMenu();
    updateCloserVis();
}

void UIOptions::closeCurrentMenu() {
    // Looks at each panel's own flag, so one that is on under a hidden parent is switched off too
    // and does not reappear later.
    for (host::SceneObject* m : {menuGraphics.get(), menuControls.get(), menuGame.get(), menuCredits.get()})
        if (m && m->activeSelf()) m->setActive(false);
    showOptionsMenu();
}

// ---- filling the controls ----

void UIOptions::initOptionsValues() {
    // Setting a value below may raise the control's change event; the handlers return early while
    // this is true, so a clamped or default value is not written back to the store.
    bInitializing = true;
    if (host::Slider* s = sliderGUIScale.get()) {
        // The limits go in before the value, so that the value is set against the new range and
        // not the one from the scene.
        s->setMinValue(UIScaler::kMinScale);
        s->setMaxValue(UIScaler::kMaxScale);
        s->setValue(readGuiScale());
    }
    if (host::Slider* s = sliderDrawDistance.get()) {
        s->setMinValue(0.0f);
        s->setMaxValue(1.0f);
        s->setValue(readDrawDistanceScale());
    }
    if (host::Slider* s = sliderSensivity.get()) {
        s->setMinValue(0.0f);
        s->setMaxValue(1.0f);
        s->setValue(readSensitivity());
    }
    if (host::Dropdown* d = dropDownDifficulty.get()) {
        // This fill runs on every opening, so without clearing the entries would pile up.
        d->clearOptions();
        d->addOptions(kDifficulties);
        d->setValue(readDifficultyIndex());
    }
    if (host::Dropdown* d = dropDownQuality.get()) {
        d->clearOptions();
        d->addOptions(host::QualitySettings::names());
        d->setValue(readQualityIndex());
    }
    // The fallback given for each key must match the one in its onChange handler; otherwise a
    // toggle could show one state while the handler compares against another.
    if (host::Toggle* t = chDecals.get()) t->setIsOn(readToggle("decals", 1));
    if (host::Toggle* t = chGrass.get()) t->setIsOn(readToggle("grass", 0));
    if (host::Toggle* t = chBlood.get()) t->setIsOn(readToggle("blood", 0));
    if (host::Toggle* t = chAutoAim.get()) t->setIsOn(readToggle("autoAim", 1));
    if (host::Toggle* t = chDayNightCycle.get()) t->setIsOn(LightingQualitySwitcher::isDayNightEnabled());
    bInitializing = false;
}

// ---- control events ----

void UIOptions::onChange_guiScale() {
    host::Slider* s = sliderGUIScale.get();
    if (bInitializing || !s) return;
    // Stored, then applied at once, then cached.
    Prefs::setFloat("guiScale", s->value());
    UIScaler::setUIScale(s->value());
    PlayerSettings::cacheSettings();
}

void UIOptions::onChange_drawDistance() {
    host::Slider* s = sliderDrawDistance.get();
    if (bInitializing || !s) return;
    // Writes no preference itself, unlike the other two sliders; the value is handed to
    // FogManager.
    FogManager::setDrawDistanceScale(s->value());
}

void UIOptions::onChange_sensivity() {
    host::Slider* s = sliderSensivity.get();
    if (bInitializing || !s) return;
    Prefs::setFloat("sensivity", s->value());
    PlayerSettings::cacheSettings();
}

void UIOptions::onChange_difficulty() {
    host::Dropdown* d = dropDownDifficulty.get();
    if (bInitializing || !d) return;
    // Compares with the raw stored number, not the clamped one: a stored 7 shows as 2, and
    // choosing 2 still writes it.
    if (d->value() == Prefs::getInt("difficultyIndex", kDefaultDifficulty)) return;
    Prefs::setInt("difficultyIndex", d->value());
    PlayerSettings::cacheSettings();
}

void UIOptions::onChange_quality() {
    host::Dropdown* d = dropDownQuality.get();
    if (bInitializing || !d) return;
    // Choosing the level already stored skips both the switch and the write.
    if (d->value() == Prefs::getInt("qualityIndex", 0)) return;
    host::QualitySettings::setQualityLevel(d->value(), true);
    Prefs::setInt("qualityIndex", d->value());
    PlayerSettings::cacheSettings();
}

// Shared by four toggles; returns true only if a new value was written, so a caller can attach
// follow-up work to a real change.
bool UIOptions::storeToggleIfChanged(host::Toggle* t, const char* key, int32_t missing) {
    if (bInitializing || !t) return false;
    int32_t v = toggleState(t);
    // A missing key counts as its default: with nothing stored for "decals", switching it on
    // compares 1 with 1 and writes nothing.
    if (v == Prefs::getInt(key, missing)) return false;
    Prefs::setInt(key, v);
    PlayerSettings::cacheSettings();
    return true;
}

void UIOptions::onChange_decals() {
    storeToggleIfChanged(chDecals.get(), "decals", 1);
}

void UIOptions::onChange_grass() {
    // The terrain grass is updated only after a real change, and after the new value has been
    // stored.
    if (storeToggleIfChanged(chGrass.get(), "grass", 0)) GameMapDef::updateTerrainGrassDrawingSetting();
}

void UIOptions::onChange_blood() {
    storeToggleIfChanged(chBlood.get(), "blood", 0);
}

void UIOptions::onChange_autoAim() {
    storeToggleIfChanged(chAutoAim.get(), "autoAim", 1);
}

void UIOptions::onChange_DayNightCycle() {
    host::Toggle* t = chDayNightCycle.get();
    if (bInitializing || !t) return;
    // Passed on without comparing it with the earlier state, unlike the toggles that go through
    // storeToggleIfChanged.
    LightingQualitySwitcher::setDayNightEnabled(toggleState(t));
    PlayerSettings::cacheSettings();
}

// ---- diagnostics ----

void UIOptions::PrintSetting_AutoAim() {
    // Puts the cached value beside the stored one; they differ if the store was changed without a
    // cacheSettings call after it.
    host::Log::info("Cached is " + std::to_string(PlayerSettings::cached_autoAim) + ", real " +
                    std::to_string(Prefs::getInt("autoAim", 1)));
}

void UIOptions::PrintSetting_Decals() {
    host::Log::info("Cached is " + std::to_string(PlayerSettings::cached_decals) + ", real " +
                    std::to_string(Prefs::getInt("decals", 1)));
}

void UIOptions::PrintSetting_Blood() {
    host::Log::info("Cached is " + std::to_string(PlayerSettings::cached_blood) + ", real " +
                    std::to_string(Prefs::getInt("blood", 0)));
}

// ---- life ----

void UIOptions::listenToControls() {
    // The listeners look the object up through this reference on each event, so one that fires
    // after the screen is destroyed does nothing.
    host::Ref<UIOptions> self(this);
    auto on = [self](void (UIOptions::*handler)()) {
        // The variadic parameters swallow whatever the event passes, so one wrapper fits sliders,
        // drop-downs and toggles; the handlers read the new value from the control itself.
        return [self, handler](auto&&...) {
            if (UIOptions* o = self.get()) (o->*handler)();
        };
    };
    const std::string key = "UIOptions";
    if (host::Slider* s = sliderGUIScale.get()) s->onValueChanged.addListener(key, on(&UIOptions::onChange_guiScale));
    if (host::Slider* s = sliderDrawDistance.get())
        s->onValueChanged.addListener(key, on(&UIOptions::onChange_drawDistance));
    if (host::Slider* s = sliderSensivity.get())
        s->onValueChanged.addListener(key, on(&UIOptions::onChange_sensivity));
    if (host::Dropdown* d = dropDownDifficulty.get())
        d->onValueChanged.addListener(key, on(&UIOptions::onChange_difficulty));
    if (host::Dropdown* d = dropDownQuality.get())
        d->onValueChanged.addListener(key, on(&UIOptions::onChange_quality));
    if (host::Toggle* t = chDecals.get()) t->onValueChanged.addListener(key, on(&UIOptions::onChange_decals));
    if (host::Toggle* t = chGrass.get()) t->onValueChanged.addListener(key, on(&UIOptions::onChange_grass));
    if (host::Toggle* t = chBlood.get()) t->onValueChanged.addListener(key, on(&UIOptions::onChange_blood));
    if (host::Toggle* t = chAutoAim.get()) t->onValueChanged.addListener(key, on(&UIOptions::onChange_autoAim));
    if (host::Toggle* t = chDayNightCycle.get())
        t->onValueChanged.addListener(key, on(&UIOptions::onChange_DayNightCycle));
}

void UIOptions::awake() {
    UIScaler::applyUIScale(&sceneObject());
    PlayerSettings::cacheSettings();
    Singleton = this;
    // Wired before the first fill below, which is why that fill depends on bInitializing.
    listenToControls();
    sceneObject().setActive(false);
    // The panels are hidden individually as well as the root, so that showOptionsMenu later brings
    // up the main one alone.
    for (host::SceneObject* m :
         {menuOptions.get(), menuGraphics.get(), menuControls.get(), menuGame.get(), menuCredits.get()})
        showObject(m, false);
    initOptionsValues();
    // Hides only the wrapper; the blood toggle is still filled and listened to like the others.
    showObject(wrapperBlood.get(), false);
}

void UIOptions::onDestroy() {
    // Leaves the pointer alone if another instance has taken over.
    if (Singleton == this) Singleton.reset();
}

void UIOptions::describe(host::TypeBuilder<UIOptions>& t) {
    using host::MarkBindable;
    t.field("menuOptions", &UIOptions::menuOptions)
        .field("menuGraphics", &UIOptions::menuGraphics)
        .field("menuControls", &UIOptions::menuControls)
        .field("menuGame", &UIOptions::menuGame)
        .field("menuCredits", &UIOptions::menuCredits)
        .field("buttonCloser", &UIOptions::buttonCloser)
        .field("sliderGUIScale", &UIOptions::sliderGUIScale)
        .field("sliderDrawDistance", &UIOptions::sliderDrawDistance)
        .field("sliderSensivity", &UIOptions::sliderSensivity)
        .field("dropDownQuality", &UIOptions::dropDownQuality)
        .field("dropDownDifficulty", &UIOptions::dropDownDifficulty)
        .field("chDecals", &UIOptions::chDecals)
        .field("chGrass", &UIOptions::chGrass)
        .field("chBlood", &UIOptions::chBlood)
        .field("chAutoAim", &UIOptions::chAutoAim)
        .field("chDayNightCycle", &UIOptions::chDayNightCycle)
        .field("wrapperBlood", &UIOptions::wrapperBlood)
        .field("bPrintSetting_AutoAim", &UIOptions::bPrintSetting_AutoAim)
        .field("bPrintSetting_Decals", &UIOptions::bPrintSetting_Decals)
        .field("bPrintSetting_Blood", &UIOptions::bPrintSetting_Blood)
        .method("onClickedOptionsGraphics", &UIOptions::onClickedOptionsGraphics, MarkBindable)
        .method("onClickedOptionsControls", &UIOptions::onClickedOptionsControls, MarkBindable)
        .method("onClickedOptionsGame", &UIOptions::onClickedOptionsGame, MarkBindable)
        .method("onClickedOptionsCredit", &UIOptions::onClickedOptionsCredit, MarkBindable)
        .method("onClickedOptionsBack", &UIOptions::onClickedOptionsBack, MarkBindable)
        .method("closeCurrentMenu", &UIOptions::closeCurrentMenu, MarkBindable)
        .method("PrintSetting_AutoAim", &UIOptions::PrintSetting_AutoAim, MarkBindable)
        .method("PrintSetting_Decals", &UIOptions::PrintSetting_Decals, MarkBindable)
        .method("PrintSetting_Blood", &UIOptions::PrintSetting_Blood, MarkBindable);
}
