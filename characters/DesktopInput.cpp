#include "characters/DesktopInput.h"

#include <cmath>

#include "characters/TestVMAnim.h"
#include "host/core/App.h"
#include "host/core/World.h"
#include "items/WeaponViewParts.h"
#include "ui/UIMainMenu.h"
#include "ui/common/UIEnterTextBox.h"
#include "ui/common/UIMessageBox.h"
#include "ui/dialogue/UIDialogue.h"
#include "ui/inventory/UICanvasGridInventories.h"
#include "ui/level/CanvasLevel.h"
#include "ui/menus/UIHelp.h"
#include "ui/menus/UILevelSelect.h"
#include "ui/menus/UIOptions.h"
#include "ui/menus/UIShop.h"
#include "ui/missions/UICanvasMissions.h"
#include "ui/workbench/UICanvasWorkbench.h"

HOST_REGISTER(DesktopInput)

using host::Input;
using host::KeyCode;

namespace {

bool shown(const host::Component* c) {
    return c && c->sceneObject().activeInHierarchy();
}

bool scopeUp() {
    UIScopesCanvas* scopes = UIScopesCanvas::Singleton.get();
    return scopes && scopes->active;
}

// The screens a key opens close again with the same key, as their close button does.
bool closeScreenOf(ButtonAction a) {
    switch (a) {
        case ButtonAction::Inventory:
            if (!UICanvasGridInventories::isAnyGridInventoryVisible()) return false;
            UICanvasGridInventories::safeClose();
            return true;
        case ButtonAction::Skills:
            if (!CanvasLevel::isLevelMenuVisibleSafe()) return false;
            CanvasLevel::Singleton->onClickedClose();
            return true;
        case ButtonAction::Mission:
            if (!UICanvasMissions::isMissionMenuVisibleSafe()) return false;
            UICanvasMissions::Singleton->onClickedCloseMissions();
            return true;
        default:
            return false;
    }
}

}  // namespace

const std::vector<DesktopInput::Binding>& DesktopInput::bindings() {
    static const std::vector<Binding> table = {
        {ButtonAction::Attack, KeyCode::None, 0},
        {ButtonAction::Aim, KeyCode::None, 1},
        {ButtonAction::Jump, KeyCode::Space},
        {ButtonAction::Reload, KeyCode::R},
        {ButtonAction::WeaponStats, KeyCode::X},
        {ButtonAction::Crouch, KeyCode::C},
        {ButtonAction::Crouch, KeyCode::LeftControl},
        {ButtonAction::Use, KeyCode::E},
        {ButtonAction::Pause, KeyCode::Escape},
        {ButtonAction::Inventory, KeyCode::I},
        {ButtonAction::Inventory, KeyCode::Tab},
        {ButtonAction::Heal, KeyCode::H},
        {ButtonAction::Carry, KeyCode::G},
        {ButtonAction::Rotate, KeyCode::Q},
        {ButtonAction::Skills, KeyCode::K},
        {ButtonAction::Mission, KeyCode::J},
        {ButtonAction::Eat, KeyCode::F},
    };
    return table;
}

bool DesktopInput::closeOpenScreen() {
    // Topmost first: the boxes lie over everything, the pause menu under its own screens.
    if (UIEnterTextBox::isEnterTextBoxVisibleSafe()) {
        UIEnterTextBox::Singleton->onClicked_cancel();
        return true;
    }
    if (UIMessageBox::isMessageBoxVisibleSafe()) {
        // An information box closes with its one button; a question waits for its answer.
        UIMessageBox* box = UIMessageBox::Singleton.get();
        if (box->bt_no && box->bt_no->sceneObject().activeInHierarchy()) return false;
        box->onClicked_yes();
        return true;
    }
    if (UIOptions::isAnyOptionsMenuVisible()) {
        UIOptions* o = UIOptions::Singleton.get();
        if (o->buttonCloser && o->buttonCloser->sceneObject().activeInHierarchy())
            o->closeCurrentMenu();
        else
            o->onClickedOptionsBack();
        return true;
    }
    if (shown(UIHelp::Singleton.get())) {
        UIHelp::Singleton->onClickedClose();
        return true;
    }
    if (UIShop::isShopVisible()) {
        UIShop::Singleton->onClickedCloseButton();
        return true;
    }
    if (UILevelSelect::isLevelSelectVisible()) {
        UILevelSelect::Singleton->onClickedCloseButton();
        return true;
    }
    if (UICanvasWorkbench::isWorkbenchUIVisible()) {
        UICanvasWorkbench::Singleton->onClickedClose();
        return true;
    }
    for (ButtonAction a : {ButtonAction::Inventory, ButtonAction::Skills, ButtonAction::Mission})
        if (closeScreenOf(a)) return true;
    if (UIDialogue::isBlockingCursor()) {
        UIDialogue::Singleton->closeDialogue();
        return true;
    }
    if (UIMainMenu* menu = UIMainMenu::Singleton();
        menu && UIMainMenu::isMainMenuVisible() && menu->isGameActive()) {
        menu->onClickedContinueGame();  // the pause menu's own way back to the game
        return true;
    }
    return false;
}

void DesktopInput::update() {
    const std::vector<Binding>& table = bindings();
    m_down.resize(table.size(), false);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    // In phone mode the mouse is finger 0 of the touch controls.
    const bool mouse = !host::App::isPhone();
    for (size_t i = 0; i < table.size(); ++i) {
        const Binding& b = table[i];
        const bool isKey = b.key != KeyCode::None;
        if (!isKey && !mouse) continue;
        const bool wentDown = isKey ? Input::getKeyDown(b.key) : Input::getMouseButtonDown(b.mouseButton);
        const bool held = isKey ? Input::getKey(b.key) : Input::getMouseButton(b.mouseButton);
        if (wentDown && !m_down[i]) {
            // Escape closes what is open and pauses only with nothing open; a question that waits
            // for its answer keeps it from doing either.
            if (b.action == ButtonAction::Pause && closeOpenScreen()) continue;
            if (closeScreenOf(b.action)) continue;
            // A press that began on a screen is the screen's, also when its click closed the
            // screen within this frame: the game had the input at the last frame's end too.
            if (!TestVMAnim::bLastInputEnabled || !TestVMAnim::isInputEnabled()) continue;
            if (!player) continue;
            m_down[i] = true;
            player->onKeyDown(b.action);
        }
        if (!m_down[i] || !player) {
            m_down[i] = false;
            continue;
        }
        if (held) {
            player->onKeyHeld(b.action);
        } else {
            m_down[i] = false;
            player->onKeyUp(b.action);
        }
    }

    // The wheel: whole notches, one action each; a zoom notch holds its button for a moment.
    if (mouse) m_wheel += Input::mouseScrollDelta().y;
    const int notches = static_cast<int>(std::trunc(m_wheel));
    m_wheel -= float(notches);
    if (notches != 0 && player && TestVMAnim::bLastInputEnabled && TestVMAnim::isInputEnabled()) {
        if (scopeUp()) {
            const ButtonAction zoom = notches > 0 ? ButtonAction::ZoomPlus : ButtonAction::ZoomMinus;
            if (m_zoom != zoom) {
                if (m_zoom != ButtonAction::None) player->onKeyUp(m_zoom);
                m_zoom = zoom;
                m_zoomLeft = 0;
                player->onKeyDown(zoom);
            }
            m_zoomLeft += kWheelZoomSeconds * float(std::abs(notches));
        } else {
            // Towards you is the next one, away the previous one.
            const ButtonAction pick = notches > 0 ? ButtonAction::PrevWeapon : ButtonAction::NextWeapon;
            for (int n = 0; n < std::abs(notches); ++n) {
                player->onKeyDown(pick);
                player->onKeyUp(pick);
            }
        }
    }
    if (m_zoom != ButtonAction::None) {
        if (player && m_zoomLeft > 0 && scopeUp()) {
            player->onKeyHeld(m_zoom);
            m_zoomLeft -= host::Time::deltaTime();
        } else {
            m_zoomLeft = 0;
        }
        if (m_zoomLeft <= 0) {
            if (player) player->onKeyUp(m_zoom);
            m_zoom = ButtonAction::None;
        }
    }
}

void DesktopInput::release(TestVMAnim* player) {
    const std::vector<Binding>& table = bindings();
    for (size_t i = 0; i < m_down.size() && i < table.size(); ++i)
        if (m_down[i] && player) player->onKeyUp(table[i].action);
    m_down.assign(m_down.size(), false);
    if (m_zoom != ButtonAction::None && player) player->onKeyUp(m_zoom);
    m_zoom = ButtonAction::None;
    m_zoomLeft = 0;
    m_wheel = 0;
}

void DesktopInput::onDisable() {
    release(TestVMAnim::Singleton.get());
}
