// An on-screen action button of the touch controls: sends its ButtonAction to the player when it
// goes down, in every frame while it is held, and when it is released.
#pragma once

#include "characters/ButtonAction.h"
#include "host/core/Object.h"
#include "host/ui/EventSystem.h"
#include "host/ui/Graphic.h"

class SmartButton : public host::Component, public host::PointerDownHandler, public host::PointerUpHandler {
    HOST_COMPONENT(SmartButton, host::Component)
public:
    ButtonAction action = ButtonAction::None;  // set per button in the scene
    bool bDown = false;
    host::Ref<host::Image> img;        // weak: its own image, found at start
    host::Ref<host::Outline> otl;      // weak: made by the first setOutline
    host::Ref<host::Image> icon_img;   // weak: the image on its second child, found at start
    host::Ref<host::Outline> icon_otl;  // weak: made by the first setIconOutline

    void setOutline(host::Color c, int32_t s);      // outline of the button's image
    void setIconOutline(host::Color c, int32_t s);  // outline of the icon

    void start() override;
    void update() override;     // the held message while down
    void onDisable() override;  // hidden while down: released, so it is not held when shown again
    void onPointerDown(host::PointerEventData& e) override;
    void onPointerUp(host::PointerEventData& e) override;
    static void describe(host::TypeBuilder<SmartButton>& t);
};
