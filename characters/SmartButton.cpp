/*
 * Turns the pointer events of one button into key messages for the player. bDown ties them
 * together: onPointerDown sets it, update repeats the held message while it is set, and
 * onPointerUp or onDisable clears it. Without a player the state is still tracked, but no message
 * goes out.
 */
#include "characters/SmartButton.h"

#include "characters/TestVMAnim.h"

HOST_REGISTER(SmartButton)

namespace {

host::Outline* outlineOn(host::Image* image, host::Ref<host::Outline>& slot, host::Color c, int32_t s) {
    host::Outline* o = slot.get();
    // The slot remembers the outline, so later calls only change its colour and size. With neither
    // a remembered outline nor an image the result is null.
    if (!o) {
        if (!image) return nullptr;
        o = &image->sceneObject().addComponent<host::Outline>();
        slot = o;
    }
    o->effectColor = c;
    o->effectDistance = {float(s), float(s)};
    return o;
}

}  // namespace

void SmartButton::start() {
    img = getComponent<host::Image>();
    if (host::Transform* second = transform().child(1)) icon_img = second->sceneObject().getComponent<host::Image>();
}

void SmartButton::setOutline(host::Color c, int32_t s) {
    outlineOn(img.get(), otl, c, s);
}

void SmartButton::setIconOutline(host::Color c, int32_t s) {
    outlineOn(icon_img.get(), icon_otl, c, s);
}

void SmartButton::onPointerDown(host::PointerEventData&) {
    bDown = true;
    if (TestVMAnim* p = TestVMAnim::Singleton.get()) p->onKeyDown(action);
}

void SmartButton::onPointerUp(host::PointerEventData&) {
    bDown = false;
    if (TestVMAnim* p = TestVMAnim::Singleton.get()) p->onKeyUp(action);
}

void SmartButton::onDisable() {
    // Only a press that is still open gets its key-up here; hiding an idle button sends nothing.
    if (!bDown) return;
    bDown = false;
    if (TestVMAnim* p = TestVMAnim::Singleton.get()) p->onKeyUp(action);
}

void SmartButton::update() {
    if (!bDown) return;
    if (TestVMAnim* p = TestVMAnim::Singleton.get()) p->onKeyHeld(action);
}

void SmartButton::describe(host::TypeBuilder<SmartButton>& t) {
    t.field("action", &SmartButton::action)
        .field("bDown", &SmartButton::bDown)
        .field("img", &SmartButton::img)
        .field("otl", &SmartButton::otl)
        .field("icon_img", &SmartButton::icon_img)
        .field("icon_otl", &SmartButton::icon_otl);
}
