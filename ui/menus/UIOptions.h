// The options screen: a root with the main options menu and four sub-menus (graphics, controls,
// game, credits) and one back button for the sub-menus. Every control writes its stored setting
// as soon as it changes and refreshes the player's cached settings; each opening fills the
// controls again from the store.
#pragma once

#include <string>

#include "host/core/Object.h"
#include "host/ui/Selectable.h"

class UIOptions : public host::Component {
    HOST_COMPONENT(UIOptions, host::Component)
public:
    static inline host::Ref<UIOptions> Singleton;

    // ---- menus (weak) ----
    host::Ref<host::SceneObject> menuOptions;  // the main options menu
    host::Ref<host::SceneObject> menuGraphics;
    host::Ref<host::SceneObject> menuControls;
    host::Ref<host::SceneObject> menuGame;
    host::Ref<host::SceneObject> menuCredits;
    host::Ref<host::Button> buttonCloser;  // the back button of the sub-menus

    // ---- controls (weak) ----
    host::Ref<host::Slider> sliderGUIScale;
    host::Ref<host::Slider> sliderDrawDistance;
    host::Ref<host::Slider> sliderSensivity;
    host::Ref<host::Dropdown> dropDownQuality;
    host::Ref<host::Dropdown> dropDownDifficulty;
    host::Ref<host::Toggle> chDecals;
    host::Ref<host::Toggle> chGrass;
    host::Ref<host::Toggle> chBlood;
    host::Ref<host::Toggle> chAutoAim;
    host::Ref<host::Toggle> chDayNightCycle;
    host::Ref<host::SceneObject> wrapperBlood;  // holds the blood toggle; never shown

    bool bInitializing = false;  // the controls are being filled: change events are ignored
    bool bPrintSetting_AutoAim = false;  // set in the scene; nothing reads them
    bool bPrintSetting_Decals = false;
    bool bPrintSetting_Blood = false;

    // ---- stored values as the controls show them: out-of-range values are clamped ----
    static float readGuiScale();           // 1..1.75, missing 1
    static float readDrawDistanceScale();  // 0..1, missing 0.5
    static float readSensitivity();        // 0..1, missing 0.5
    static int32_t readDifficultyIndex();  // 0..2, missing 1
    static int32_t readQualityIndex();     // a platform level, missing 0
    static bool readToggle(const char* key, int32_t missing);  // on exactly when the value is 1

    static void showOptionsMenu();          // nothing when the screen does not exist
    static bool isAnyOptionsMenuVisible();  // false when the screen does not exist

    // ---- menu buttons ----
    void onClickedOptionsGraphics();
    void onClickedOptionsControls();
    void onClickedOptionsGame();
    void onClickedOptionsCredit();
    void onClickedOptionsBack();  // back to the main menu
    void closeCurrentMenu();      // back from a sub-menu to the main options menu

    // ---- control events ----
    void onChange_guiScale();
    void onChange_drawDistance();
    void onChange_sensivity();
    void onChange_difficulty();
    void onChange_quality();
    void onChange_decals();
    void onChange_grass();
    void onChange_blood();
    void onChange_autoAim();
    void onChange_DayNightCycle();

    void initOptionsValues();  // fills the controls from the store; writes nothing
    void updateCloserVis();    // the back button shows exactly when the main options menu is hidden

    // ---- diagnostics: "Cached is <cached>, real <stored>" ----
    void PrintSetting_AutoAim();
    void PrintSetting_Decals();
    void PrintSetting_Blood();

    void awake() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<UIOptions>& t);

private:
    void listenToControls();
    void openSubMenu(host::SceneObject* menu, bool fill);
    // Stores a toggle's state (1 or 0) when it differs from the stored value; true when it stored.
    bool storeToggleIfChanged(host::Toggle* t, const char* key, int32_t missing);
};
