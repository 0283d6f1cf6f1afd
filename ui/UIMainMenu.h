// The main menu (in a map, the pause menu). For now only showing it and asking whether it shows.
#pragma once

#include "host/core/World.h"

class UIMainMenu : public host::Component {
    HOST_COMPONENT(UIMainMenu, host::Component)
public:
    host::Ref<host::SceneObject> panel;  // what shows; its own object when unset

    static UIMainMenu* Singleton() { return s_singleton.get(); }
    static bool isMainMenuVisible();
    static void showMainMenu();  // activates the panel; nothing without a menu
    void hideMainMenu() { shown().setActive(false); }

    static void describe(host::TypeBuilder<UIMainMenu>& t) { t.field("panel", &UIMainMenu::panel); }
    void awake() override { s_singleton = this; }

private:
    host::SceneObject& shown() const { return panel ? *panel.get() : sceneObject(); }
    static inline host::Ref<UIMainMenu> s_singleton;
};
