// The main menu (in a map, the pause menu): new game, load game, continue, settings, help and the
// in-game shop, and the chain of a new game: its name, then the level select, start location and
// role. On its own canvas in the scene "Module_Menu".
#pragma once

#include <string>

#include "host/core/World.h"
#include "host/ui/Selectable.h"

class UIMainMenu : public host::Component {
    HOST_COMPONENT(UIMainMenu, host::Component)
public:
    host::Ref<host::SceneObject> panel;  // what shows; its own object when unset
    host::Ref<host::Button> btContinue;  // weak: shown while a game runs
    host::Ref<host::Button> btShop;      // weak: shown while a game runs and the shop exists
    host::Ref<host::Button> btSave;      // weak: always hidden

    static constexpr const char* kEnterNameText =
        "Please enter your game name. This will be used to create new game profile. You can later load saved game "
        "profile and continue your game.";

    static UIMainMenu* Singleton() { return s_singleton.get(); }
    static bool isMainMenuVisible();
    static void showMainMenu();  // nothing without a menu
    void hideMainMenu() { shown().setActive(false); }
    bool isGameActive() const;  // the player character exists

    void onClickedStartGame();
    void onClickedLoadGame();
    void onClickedContinueGame();
    void onClickedSettings();
    void onClickedHelp();
    void onClickedShop();
    void onClickedSaveGame() {}  // the button is hidden

    void showAgainEnterText();  // the name box, empty
    void handler_newGame_proceed(const std::string& name);
    void handler_newGame_closed();
    void updateButtonsVisibility();
    // A name the game takes for a new profile: letters and digits, 2 to 15 of them.
    static bool isAcceptableGameName(const std::string& name);

    static void describe(host::TypeBuilder<UIMainMenu>& t);
    void awake() override;  // publishes itself and hides
    void onDestroy() override;

private:
    host::SceneObject& shown() const { return panel ? *panel.get() : sceneObject(); }
    void refuseName(const std::string& title, const std::string& text);
    static inline host::Ref<UIMainMenu> s_singleton;
    bool m_everShown = false;
};

// The menu's canvas: takes the interface scale, brings up the ad wrapper and, a moment after it
// starts, the consent notice when it is needed.
class UICanvasMainMenu : public host::Component {
    HOST_COMPONENT(UICanvasMainMenu, host::Component)
public:
    static constexpr float kConsentDelay = 0.25f;  // [Units: s] after start

    void showGDPR();
    void awake() override;
    void start() override;
    static void describe(host::TypeBuilder<UICanvasMainMenu>& t);
};
