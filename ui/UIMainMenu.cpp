#include "ui/UIMainMenu.h"

bool UIMainMenu::isMainMenuVisible() {
    UIMainMenu* m = Singleton();
    return m && m->shown().activeInHierarchy();
}

void UIMainMenu::showMainMenu() {
    if (UIMainMenu* m = Singleton()) m->shown().setActive(true);
}

HOST_REGISTER(UIMainMenu)
