// One look for buttons and on-screen joysticks, applied when the style component starts.
#pragma once

#include "host/ui/Graphic.h"

#define STYLE_NAME_ENUM_(X) X(Default, 0) X(MainMenuButton, 1)
HOST_ENUM(StyleNameEnum, int32_t, STYLE_NAME_ENUM_)

// Marks a button that keeps its own look.
class StyleName : public host::Component {
    HOST_COMPONENT(StyleName, host::Component)
public:
    StyleNameEnum styleName = StyleNameEnum::Default;
    static void describe(host::TypeBuilder<StyleName>& t);
};

class UIStyle : public host::Component {
    HOST_COMPONENT(UIStyle, host::Component)
public:
    host::Ref<host::Sprite> joystick_background;
    host::Ref<host::Sprite> joystick_knob;
    host::Ref<host::Sprite> button_background;
    host::Color button_textColor = host::Color::white();
    host::Color joystick_knobColor = host::Color::white();

    void applyStyle();  // every active button not excluded, then the joysticks
    void applyJoystickSTyle(host::SceneObject* joystick);
    static bool keepsOwnLook(const host::SceneObject& button);  // marked, or under a screen with its own look

    void start() override { applyStyle(); }
    static void describe(host::TypeBuilder<UIStyle>& t);
};
