// The player's discrete actions: the buttons and the shoot stick send a ButtonAction down, held and
// up; one input gate blocks them (and movement) and frees the cursor while a modal screen is open.
#include "ai/VehicleCar.h"
#include "characters/DynamicCrosshairController.h"
#include "characters/PlayerVehicleInput.h"
#include "characters/TestVMAnim.h"
#include "characters/TouchInputCanvas.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/ui/Input.h"
#include "items/InteractionableBase.h"
#include "items/StorageInventory.h"
#include "items/ViewWeapon.h"
#include "ui/UIMainMenu.h"
#include "ui/common/UIEnterTextBox.h"
#include "ui/common/UIMessageBox.h"
#include "ui/dialogue/DialogueManager.h"
#include "ui/dialogue/UIDialogue.h"
#include "ui/hud/UIGameLog.h"
#include "ui/inventory/UICanvasGridInventories.h"
#include "ui/level/CanvasLevel.h"
#include "ui/menus/CanvasGDPR.h"
#include "ui/menus/UIOptions.h"
#include "ui/missions/UICanvasMissions.h"
#include "ui/workbench/UICanvasWorkbench.h"

namespace {

void logStackable(const std::string& text, host::Color color) {
    UIGameLog::addLogEntrySafe(text, color, host::FontStyle::Normal, nullptr, true);
}

}  // namespace

// True only while none of these screens is open. A new modal screen must be added here, or the
// cursor stays locked and the player can act behind it.
bool TestVMAnim::isInputEnabled() {
    return !UIDialogue::isBlockingCursor() && !UIMainMenu::isMainMenuVisible() && !UIOptions::isAnyOptionsMenuVisible() &&
           !UICanvasGridInventories::isAnyGridInventoryVisible() && !UICanvasWorkbench::isWorkbenchUIVisible() &&
           !UIMessageBox::isMessageBoxVisibleSafe() && !CanvasLevel::isLevelMenuVisibleSafe() &&
           !UICanvasMissions::isMissionMenuVisibleSafe() && !UIEnterTextBox::isEnterTextBoxVisibleSafe() &&
           // Modal as well: shown over a game started past the menus, it must get the free cursor.
           !CanvasGDPR::isVisibleSafe();
}

// lateUpdate calls this each frame and then reads bLastInputEnabled to decide whether the look may
// move. The timer is set again on every frame with a screen open, so it can only run down after
// closing.
void TestVMAnim::processCursorVisiblity() {
    bLastInputEnabled = isInputEnabled();
    host::Input::setCursorLocked(bLastInputEnabled);
    host::Input::setCursorVisible(!bLastInputEnabled);
    // Auto-aim rests for 2 s after the last screen closes.
    if (!bLastInputEnabled) timeUntilAutoAimEnabled = 2.0f;
}

// The order of the tests is the rule: pause, the gate, the level window, the vehicle, and only
// what is left reaches the player on foot.
void TestVMAnim::onKeyDown(ButtonAction action) {
    if (host::Log::enabled(host::LogLevel::Debug)) host::Log::debug("Input: " + host::enumName(action) + " down");
    if (action == ButtonAction::Pause) {
        // Before the gate: pausing works while another screen is open.
        onPauseButton();
        return;
    }
    if (!isInputEnabled()) return;
    // Works on foot and while driving; in a vehicle the action is also passed on to the vehicle
    // input.
    if (action == ButtonAction::Skills) {
        CanvasLevel::showSafe();
        if (!PlayerVehicleInput::isActiveVehicleInput()) return;
    }
    if (PlayerVehicleInput::isActiveVehicleInput()) {
        // While driving, nothing falls through to the actions on foot; without a vehicle input
        // object the press is dropped.
        if (PlayerVehicleInput* v = PlayerVehicleInput::Singleton.get()) v->onKeyDown(action);
        return;
    }
    switch (action) {
        case ButtonAction::Attack: requestFire(false); break;
        case ButtonAction::Aim: toggleAim(); break;
        case ButtonAction::Reload: requestReload(); break;
        case ButtonAction::Crouch: setMoveStance(stance != MoveStance::Crouch ? MoveStance::Crouch : MoveStance::Stand); break;
        case ButtonAction::NextWeapon:
            if (bBuilding) scrollBuilds(+1);
            break;
        case ButtonAction::PrevWeapon:
            if (bBuilding) scrollBuilds(-1);
            break;
        case ButtonAction::Use: onUseButton(); break;
        case ButtonAction::Inventory: UICanvasGridInventories::showSafe_PlayerInventory(); break;
        case ButtonAction::Heal: onHealButton(); break;
        case ButtonAction::Carry: onCarryButton(); break;
        case ButtonAction::Rotate:
            // Each press steps through Default, OnSide, OppositeSide and back to Default, which
            // placeAt uses when a wall meets a wall. Holding the same button turns
            // currentPlacingRotation instead, which counts on plain ground only.
            placeRotSide = placeRotSide == PlaceModeRotExtra::Default  ? PlaceModeRotExtra::OnSide
                           : placeRotSide == PlaceModeRotExtra::OnSide ? PlaceModeRotExtra::OppositeSide
                                                                       : PlaceModeRotExtra::Default;
            break;
        case ButtonAction::Mission: UICanvasMissions::showMissionsSafe(); break;
        case ButtonAction::Eat: onEatButton(); break;
        default: break;  // None, Jump, WeaponStats, ZoomPlus, ZoomMinus; Skills was shown above
    }
}

// Passes the same gate and vehicle test as a press. The rates are per second and scaled by the
// frame time: half a second of Rotate adds 45 degrees at any frame rate.
void TestVMAnim::onKeyHeld(ButtonAction action) {
    if (!isInputEnabled()) return;
    if (PlayerVehicleInput::isActiveVehicleInput()) {
        if (PlayerVehicleInput* v = PlayerVehicleInput::Singleton.get()) v->onKeyHeld(action);
        return;
    }
    float dt = host::Time::deltaTime();
    switch (action) {
        case ButtonAction::Attack: requestFire(true); break;
        case ButtonAction::ZoomPlus: changeZoom(-16.0f * dt); break;
        case ButtonAction::ZoomMinus: changeZoom(+16.0f * dt); break;
        case ButtonAction::Rotate: currentPlacingRotation += 90.0f * dt; break;
        default: break;
    }
}

// The first match wins, so one press does one thing even when several targets are remembered.
// Loose items come first and general interactionables last; a living character is talked to, a
// dead one is searched.
void TestVMAnim::onUseButton() {
    if (ViewWeapon* item = DynamicCrosshairController::getLastCrosshairWeapon()) {
        UICanvasGridInventories::tryToPickupWeaponSafe(item);
    } else if (StorageInventory* box = DynamicCrosshairController::getLastCrosshairStorageInventory()) {
        UICanvasGridInventories::beginExamineSafe(box);
    } else if (AI_Target* who = DynamicCrosshairController::getLastCrosshairTarget()) {
        if (who->bIsAlive)
            DialogueManager::beginDialogue(who);
        else
            UICanvasGridInventories::beginExamineSafe(who);
    } else if (VehicleCar* car = DynamicCrosshairController::getLastCrosshairVehicle()) {
        car->attachPlayer();
    } else if (InteractionableBase* thing = DynamicCrosshairController::getLastInteractionable()) {
        thing->onPlayerInteraction(this);
    }
}

// The dead are turned away before an item could be used up. A missing inventory gives the same
// message as one without food, since nothing was eaten either way.
void TestVMAnim::onEatButton() {
    if (!bIsAlive) {
        logStackable("You cannot eat things while being dead.", host::Color::yellow());
        return;
    }
    UICanvasGridInventories* inv = UICanvasGridInventories::Singleton.get();
    if (inv && inv->useEatableItem())
        logStackable("You have eaten something.", host::Color::green());
    else
        logStackable("No items to eat.", host::Color::yellow());
}

// Same pattern as eating: useHealableItem both uses the item and reports success, so its result
// alone picks the message.
void TestVMAnim::onHealButton() {
    if (!bIsAlive) {
        logStackable("You cannot heal yourself while being dead.", host::Color::yellow());
        return;
    }
    UICanvasGridInventories* inv = UICanvasGridInventories::Singleton.get();
    if (inv && inv->useHealableItem())
        logStackable("You have healed yourself.", host::Color::green());
    else
        logStackable("No items to heal.", host::Color::yellow());
}

// Has no gate of its own, so it also runs with another screen open. Once visible, the menu closes
// the gate for the other actions.
void TestVMAnim::onPauseButton() {
    UIMainMenu::showMainMenu();
    TouchInputCanvas::hideTouchInput();
}

// Opens the inventory directly, without the gate that the button passes through.
void TestVMAnim::showInventory() {
    UICanvasGridInventories::showSafe_PlayerInventory();
}

// Also skips the gate and the vehicle test.
void TestVMAnim::showSkillsWindow() {
    CanvasLevel::showSafe();
}
