/*
 * Shows and hides the buttons of the phone's touch canvas. Two paths drive them: update() polls
 * the crosshair and the player for use and carry, while refreshPlayerButtons() and the setters act
 * when other code calls them. The setters pass through two small helpers that accept an unassigned
 * button or text, so a canvas may lack some of its parts. Singleton, set in awake(), is how the
 * static show and hide calls reach the canvas.
 */
#include "characters/TouchInputCanvas.h"

#include <string>

#include "characters/DynamicCrosshairController.h"
#include "characters/PlayerVehicleInput.h"
#include "characters/TestVMAnim.h"
#include "host/core/App.h"
#include "items/ViewWeapon.h"

HOST_REGISTER(TouchInputCanvas)

host::Ref<TouchInputCanvas> TouchInputCanvas::Singleton;

namespace {

// Switches the button's whole scene object, not just the component; an empty reference is skipped.
void setButtonVisible(SmartButton* bt, bool v) {
    if (bt) bt->sceneObject().setActive(v);
}

void setCount(host::Text* txt, int32_t i) {
    if (txt) txt->setText(std::to_string(i));
}

}  // namespace

// Hides the buttons that depend on the moment, so none shows before the first refresh. Heal, eat
// and their counters are left as the scene has them. Singleton is set before the desktop check, so
// it points at the canvas even where the canvas is switched off.
void TouchInputCanvas::awake() {
    setZoomGuiVisible(false);
    setNextPrevButtonsVisible(false);
    setCarryButtonVisible(false);
    setUseButtonVisible(false);
    setRotateButtonVisible(false);
    setWeaponShowButtonVisible(false);
    Singleton = this;
    // The on-screen controls are the phones' way in; keyboard and mouse need none of them.
    if (!host::App::isPhone()) sceneObject().setActive(false);
}

void TouchInputCanvas::onDestroy() {
    // Clears the reference only if it is still this canvas, so destroying an old one after a new
    // one has woken does not lose the new one.
    if (Singleton == this) Singleton.reset();
}

void TouchInputCanvas::update() {
    TestVMAnim* player = TestVMAnim::Singleton.get();
    // Without a player the use and carry buttons keep their last state.
    if (!player) return;
    // A car under the crosshair, or the car being driven, must be usable too: that is the only
    // way in and out of it on a phone.
    bool car = DynamicCrosshairController::getLastCrosshairVehicle() && DynamicCrosshairController::lastHitDist < 2.5f;
    // The distance test is strict: a car hit at 2.4 shows the button, one at 2.5 does not. Active
    // vehicle input is enough by itself, whatever the crosshair finds.
    setUseButtonVisible(DynamicCrosshairController::hasInteractionAvailableSafe() || car ||
                        PlayerVehicleInput::isActiveVehicleInput());
    // Carrying keeps the button up even when the crosshair finds nothing more to carry.
    setCarryButtonVisible(DynamicCrosshairController::hasCarryAvailableSafe() || player->isCarryingNow());
}

// Carrying outranks the item in hand. With an item and bBuilding set, next, previous and rotate
// show; with bBuilding off, weapon-show takes rotate's place; while carrying, only rotate remains
// of these. Empty hands hide all four.
void TouchInputCanvas::refreshPlayerButtons(const TestVMAnim& player) {
    bool carrying = player.isCarryingNow();
    bool inHand = player.wpn.get() != nullptr;
    setNextPrevButtonsVisible(!carrying && inHand);
    setWeaponShowButtonVisible(!carrying && inHand && !player.bBuilding);
    setRotateButtonVisible(carrying || (inHand && player.bBuilding));
}

void TouchInputCanvas::setZoomGuiVisible(bool v) {
    if (host::Text* t = txt_zoom_amount.get()) t->sceneObject().setActive(v);
    setButtonVisible(bt_zoom_plus.get(), v);
    setButtonVisible(bt_zoom_minus.get(), v);
}

void TouchInputCanvas::setNextPrevButtonsVisible(bool v) {
    setButtonVisible(bt_wp_next.get(), v);
    setButtonVisible(bt_wp_prev.get(), v);
}

void TouchInputCanvas::setWeaponShowButtonVisible(bool v) { setButtonVisible(bt_wpn_show.get(), v); }
void TouchInputCanvas::setRotateButtonVisible(bool v) { setButtonVisible(bt_rotate.get(), v); }
void TouchInputCanvas::setCarryButtonVisible(bool v) { setButtonVisible(bt_carry.get(), v); }
void TouchInputCanvas::setUseButtonVisible(bool v) { setButtonVisible(bt_use.get(), v); }
void TouchInputCanvas::setHealButtonVisible(bool v) { setButtonVisible(bt_heal.get(), v); }
void TouchInputCanvas::setEatButtonVisible(bool v) { setButtonVisible(bt_eat.get(), v); }
void TouchInputCanvas::setEatablesCount(int32_t i) { setCount(txt_eatables_amount.get(), i); }
void TouchInputCanvas::setHealablesCount(int32_t i) { setCount(txt_healables_amount.get(), i); }

void TouchInputCanvas::showTouchInput() {
    // The desktop keeps them hidden, as at creation: continuing from the pause menu must not bring
    // a phone's buttons onto the screen.
    if (!host::App::isPhone()) return;
    if (TouchInputCanvas* c = Singleton.get()) c->sceneObject().setActive(true);
}

// Needs no platform check, since on the desktop awake() has already switched the canvas off.
void TouchInputCanvas::hideTouchInput() {
    if (TouchInputCanvas* c = Singleton.get()) c->sceneObject().setActive(false);
}

void TouchInputCanvas::describe(host::TypeBuilder<TouchInputCanvas>& t) {
    t.field("bt_zoom_plus", &TouchInputCanvas::bt_zoom_plus)
        .field("bt_zoom_minus", &TouchInputCanvas::bt_zoom_minus)
        .field("txt_zoom_amount", &TouchInputCanvas::txt_zoom_amount)
        .field("bt_wp_next", &TouchInputCanvas::bt_wp_next)
        .field("bt_wp_prev", &TouchInputCanvas::bt_wp_prev)
        .field("bt_heal", &TouchInputCanvas::bt_heal)
        .field("bt_use", &TouchInputCanvas::bt_use)
        .field("bt_eat", &TouchInputCanvas::bt_eat)
        .field("bt_carry", &TouchInputCanvas::bt_carry)
        .field("bt_wpn_show", &TouchInputCanvas::bt_wpn_show)
        .field("bt_rotate", &TouchInputCanvas::bt_rotate)
        .field("txt_eatables_amount", &TouchInputCanvas::txt_eatables_amount)
        .field("txt_healables_amount", &TouchInputCanvas::txt_healables_amount);
}
