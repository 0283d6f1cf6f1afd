/*
 * Walks the active buttons and joysticks of the current world and overwrites their sprites and
 * colours with those set on the style component. applyStyle drives the pass, asking keepsOwnLook
 * about each button and handing each joystick to applyJoystickSTyle. Screens and joysticks are
 * looked up by type name in the registry, so this code needs no headers of theirs.
 */
#include "ui/common/UIStyle.h"

#include "host/core/World.h"
#include "host/ui/Selectable.h"

using namespace host;

HOST_REGISTER(StyleName)
HOST_REGISTER(UIStyle)

void StyleName::describe(TypeBuilder<StyleName>& t) {
    t.field("styleName", &StyleName::styleName);
}

void UIStyle::describe(TypeBuilder<UIStyle>& t) {
    t.field("joystick_background", &UIStyle::joystick_background)
        .field("joystick_knob", &UIStyle::joystick_knob)
        .field("button_background", &UIStyle::button_background)
        .field("button_textColor", &UIStyle::button_textColor)
        .field("joystick_knobColor", &UIStyle::joystick_knobColor)
        .method("applyStyle", &UIStyle::applyStyle);
}

// Screens with a look of their own; named, as some of them live in other parts of the game.
static const char* const kOwnLookScreens[] = {"UICanvasGridInventories",
                                              "UICanvasWorkbench",
                                              "UICanvasMissions",
                                              "CanvasLevel",
                                              "UIHelp",
                                              "UIMessageBox",
                                              "UICanvasMessageBox"};

// Looks first for a StyleName on the button itself, whatever its value, then at the components of
// the button and of each ancestor up to the root. isA makes a type derived from a listed screen
// count too, and a name without a registered type is passed over.
bool UIStyle::keepsOwnLook(const SceneObject& button) {
    if (button.getComponent<StyleName>()) return true;
    for (const Transform* t = &button.transform(); t; t = t->parent())
        for (auto& c : t->sceneObject().components()) {
            const TypeInfo* ti = c->typeInfo();
            if (!ti || c->isDestroyed()) continue;
            for (const char* name : kOwnLookScreens)
                if (const TypeInfo* screen = TypeRegistry::find(name); screen && ti->isA(screen)) return true;
        }
    return false;
}

// Objects that are inactive now keep their look until applyStyle is called again.
void UIStyle::applyStyle() {
    World* w = World::current();
    if (!w) return;
    for (Button* b : w->findObjectsOfType<Button>(false)) {
        SceneObject& obj = b->sceneObject();
        if (keepsOwnLook(obj)) continue;
        if (Image* img = obj.getComponent<Image>()) img->sprite = button_background;
        // The caption is taken to be the text on the first child; a button built otherwise keeps
        // its text colour.
        if (Transform* first = obj.transform().child(0))
            if (Text* t = first->sceneObject().getComponent<Text>()) t->color = button_textColor;
    }
    for (const char* kind : {"LeftJoystick", "RightJoystick"})
        if (const TypeInfo* type = TypeRegistry::find(kind))
            for (Component* j : w->findObjectsOfType(*type, false)) applyJoystickSTyle(&j->sceneObject());
}

void UIStyle::applyJoystickSTyle(SceneObject* joystick) {
    if (!joystick) return;
    if (Image* img = joystick->getComponent<Image>()) img->sprite = joystick_background;
    if (Transform* first = joystick->transform().child(0))
        if (Image* knob = first->sceneObject().getComponent<Image>()) {
            knob->sprite = joystick_knob;
            knob->color = joystick_knobColor;
        }
}
