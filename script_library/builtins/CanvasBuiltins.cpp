// Built-ins that build screen interfaces at run time: canvases, images, texts, buttons, layouts
// and the rectangles of elements.
#include <memory>
#include <string>

#include "host/core/World.h"
#include "host/ui/Canvas.h"
#include "host/ui/Font.h"
#include "host/ui/Graphic.h"
#include "host/ui/Layout.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Selectable.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script_library/builtins/FunctionAccessors_local.h"

namespace SVM {

using namespace builtins;

namespace {

std::shared_ptr<host::Font> elementFont() { return host::Font::builtinResource("Arial.ttf"); }

// A new object named by the second argument (else `fallback`) under the canvas behind the first,
// taking the canvas's local space; none, logged, without a canvas.
host::SceneObject* newElement(ScriptThread* call, const ValueList* args, const char* fallback,
                              const char* builtin) {
    // A missing handle and a handle without a canvas end the same way, with one warning that names
    // the built-in.
    SVMObjectAccessor* h = handleArg(args, 0);
    host::Canvas* canvas = h ? h->getCanvas() : nullptr;
    if (!canvas) {
        host::Log::warning(std::string("Function_") + builtin + ": requires a canvas");
        return nullptr;
    }
    // Taken only after the canvas is known to exist, so a call without a canvas uses none of the
    // budget.
    if (!ScriptObjectBudget::take(call, builtin)) return nullptr;
    // The fallback depends on the argument count alone: a second argument, whatever its value,
    // goes through text().
    const std::string name = FA::argCount(args) >= 2 ? text(args, 1) : std::string(fallback);
    host::SceneObject* o = host::createObject(name);
    host::RectTransform::of(*o);
    o->transform().setParent(&canvas->transform(), false);
    return o;
}

// The caller supplies the whole message, so a missing handle and an object without a rectangle log
// the same error. Callers only need to test for null.
host::RectTransform* rectArg(const ValueList* args, const char* error) {
    SVMObjectAccessor* h = handleArg(args, 0);
    host::RectTransform* rt = h ? h->getRectTransform() : nullptr;
    if (!rt) host::Log::error(error);
    return rt;
}

// The label of a button: the text element of its object's first child.
host::Text* buttonLabel(host::Button* b) {
    // Accepts null, so callers can pass the result of buttonArg straight in.
    if (!b || b->transform().childCount() == 0) return nullptr;
    host::Transform* first = b->transform().child(0);
    return first ? first->sceneObject().getComponent<host::Text>() : nullptr;
}

// Logs nothing itself, unlike rectArg; the button built-ins simply return when they get no button.
host::Button* buttonArg(const ValueList* args) {
    SVMObjectAccessor* h = handleArg(args, 0);
    return h ? h->getButton() : nullptr;
}

// The object behind a value, for the layout built-ins: nothing without a transform.
host::SceneObject* layoutTarget(const ValueList* args) {
    SVMObjectAccessor* h = handleArg(args, 0);
    host::Transform* t = h ? h->getTransform() : nullptr;
    return t ? &t->sceneObject() : nullptr;
}

}  // namespace

// The budget is asked before anything is made, so a refused call leaves no object behind. The
// returned handle carries the canvas, ready to be the first argument of the built-ins that create
// elements.
ValuePtr FA::Function_createCanvas(ScriptThread* call, const ValueList* args) {
    if (!ScriptObjectBudget::take(call, "createCanvas")) return nullptr;
    host::SceneObject* o = host::createObject(text(args, 0));
    host::RectTransform::of(*o);
    auto& canvas = o->addComponent<host::Canvas>();
    canvas.renderMode = host::RenderMode::ScreenSpaceOverlay;
    o->addComponent<host::CanvasScaler>().uiScaleMode = host::ScaleMode::ScaleWithScreenSize;
    // The host's event system hits the graphics of every enabled canvas: no raycaster to add.
    auto h = std::make_shared<SVMObjectAccessor>();
    h->canvas = &canvas;
    return ScriptValue::makeObject(std::move(h));
}

ValuePtr FA::Function_createImageInCanvas(ScriptThread* call, const ValueList* args) {
    host::SceneObject* o = newElement(call, args, "Image", "createImageInCanvas");
    if (!o) return nullptr;
    auto h = std::make_shared<SVMObjectAccessor>();
    h->img = &o->addComponent<host::Image>();
    return ScriptValue::makeObject(std::move(h));
}

ValuePtr FA::Function_createTextInCanvas(ScriptThread* call, const ValueList* args) {
    host::SceneObject* o = newElement(call, args, "Image", "createTextInCanvas");
    if (!o) return nullptr;
    auto h = std::make_shared<SVMObjectAccessor>();
    host::Text& t = o->addComponent<host::Text>();
    // Only the font is set here; wording, size and colour keep the component's defaults.
    t.font = elementFont();
    h->txt = &t;
    return ScriptValue::makeObject(std::move(h));
}

// Adds just the Button component; setupButtonImageAndText supplies the picture and the label.
ValuePtr FA::Function_createButtonInCanvas(ScriptThread* call, const ValueList* args) {
    host::SceneObject* o = newElement(call, args, "Button", "createButtonInCanvas");
    if (!o) return nullptr;
    auto h = std::make_shared<SVMObjectAccessor>();
    h->bt = &o->addComponent<host::Button>();
    return ScriptValue::makeObject(std::move(h));
}

// Takes the button, its face and its label text. It can be called again on the same button: an
// image or first child that is already there is reused, not added a second time.
ValuePtr FA::Function_setupButtonImageAndText(ScriptThread*, const ValueList* args) {
    host::Button* b = buttonArg(args);
    if (!b) return nullptr;
    host::SceneObject& o = b->sceneObject();
    host::Image* img = o.getComponent<host::Image>();
    if (!img) {
        img = &o.addComponent<host::Image>();
        // Only an image added here becomes the button's target graphic; with an image already
        // present, the button's own setting is left alone.
        b->targetGraphic = img;
    }
    // The face decides between picture and tint: a value with an accessor gives its sprite, any
    // other value its colour, and a missing one white. Setting a sprite leaves the colour as it
    // was, so an earlier tint stays on the new picture.
    ValuePtr face = arg(args, 1);
    if (face && face->getAccessor())
        img->sprite = face->getAccessor()->getSprite();
    else
        img->color = face ? face->getColor() : host::Color::white();

    host::Text* label = nullptr;
    // Any child at all stops a label from being made. If the first child has no text element,
    // label stays null and the text argument is dropped.
    if (o.transform().childCount() > 0) {
        label = buttonLabel(b);
    } else {
        host::SceneObject* l = host::createObject("ButtonText");
        host::RectTransform& rt = host::RectTransform::of(*l);
        l->transform().setParent(&o.transform());
        label = &l->addComponent<host::Text>();
        label->font = elementFont();
        // Anchors at the parent's opposite corners with zero offsets stretch the label over the
        // whole button: on a button of 160 by 30 the label is 160 by 30 too, and it follows later
        // size changes. Offsets are measured from the anchors, so the anchors are set first.
        rt.setAnchorMin({0, 0});
        rt.setAnchorMax({1, 1});
        rt.setOffsetMin({0, 0});
        rt.setOffsetMax({0, 0});
    }
    if (label) label->setText(text(args, 2));
    return nullptr;
}

// A button without a label returns before the name is looked at, so a wrong name is then not
// reported. With a label, an unknown name warns and keeps the present alignment.
ValuePtr FA::Function_setButtonTextAlign(ScriptThread*, const ValueList* args) {
    host::Text* label = buttonLabel(buttonArg(args));
    if (!label) return nullptr;
    const std::string name = text(args, 1);
    if (auto a = host::Text::parseAlignment(name))
        label->alignment = *a;
    else
        host::Log::warning("Function_setButtonTextAlign: no text anchor called " + name);
    return nullptr;
}

ValuePtr FA::Function_setButtonTextSize(ScriptThread*, const ValueList* args) {
    if (host::Text* label = buttonLabel(buttonArg(args)))
        label->fontSize = arg(args, 1) ? arg(args, 1)->getIntValue() : 0;
    return nullptr;
}

ValuePtr FA::Function_addVerticalLayout(ScriptThread*, const ValueList* args) {
    // A value without a transform is passed over with no message from here.
    if (host::SceneObject* o = layoutTarget(args)) o->addComponent<host::VerticalLayoutGroup>();
    return nullptr;
}

ValuePtr FA::Function_addLayoutElement(ScriptThread*, const ValueList* args) {
    if (host::SceneObject* o = layoutTarget(args)) o->addComponent<host::LayoutElement>();
    return nullptr;
}

// The size delta is added to the span between the anchors. With both anchors at one point it is
// the size itself; with anchors stretched over the parent, (-20, 0) makes the element 20 narrower
// than the parent.
ValuePtr FA::Function_setRectTransformSize(ScriptThread*, const ValueList* args) {
    if (host::RectTransform* rt = rectArg(args, "Function_setRectTransformSize requires RectTransform "))
        rt->setSizeDelta({number(args, 1), number(args, 2)});
    return nullptr;
}

ValuePtr FA::Function_setRectTransformPivot(ScriptThread*, const ValueList* args) {
    if (host::RectTransform* rt = rectArg(args, "Function_setRectTransformPivot requires RectTransform"))
        rt->setPivot({number(args, 1), number(args, 2)});
    return nullptr;
}

// The four numbers are min x, min y, max x and max y, as fractions of the parent: 0, 0, 1, 1 spans
// it all, and 0.5 four times pins the element to its centre.
ValuePtr FA::Function_setRectTransformAnchors(ScriptThread*, const ValueList* args) {
    if (host::RectTransform* rt = rectArg(args, "Function_setRectTransformAnchors requires RectTransform")) {
        rt->setAnchorMin({number(args, 1), number(args, 2)});
        rt->setAnchorMax({number(args, 3), number(args, 4)});
    }
    return nullptr;
}

ValuePtr FA::Function_setRectTransformXY(ScriptThread*, const ValueList* args) {
    host::RectTransform* rt = rectArg(args, "Function_setRectTransformXY requires RectTransform");
    if (!rt) return nullptr;
    ValuePtr v = arg(args, 1);
    // Takes one vector or two numbers. A vector (10, 20, 5) gives the same place as the numbers 10
    // and 20; its z is dropped.
    if (v && v->isVec3())
        rt->setAnchoredPosition({v->getVec3().x, v->getVec3().y});
    else
        rt->setAnchoredPosition({number(args, 1), number(args, 2)});
    return nullptr;
}

ValuePtr FA::Function_setRectTransformLeftTopRightBottom(ScriptThread*, const ValueList* args) {
    if (host::RectTransform* rt =
            rectArg(args, "Function_setRectTransformLeftTopRightBottom requires RectTransform")) {
        // The numbers are passed on unchanged as x and y of each corner. With anchors stretched
        // over the parent, 10, 20, -30, -40 moves the min corner in by 10 and 20 and the max
        // corner in by 30 and 40.
        rt->setOffsetMin({number(args, 1), number(args, 2)});
        rt->setOffsetMax({number(args, 3), number(args, 4)});
    }
    return nullptr;
}

ValuePtr FA::Function_screenPointToLocalPointInRectangle(ScriptThread*, const ValueList* args) {
    host::RectTransform* rt = rectArg(args, "screenPointToLocalPointInRectangle requires RectTransform");
    if (!rt) return nullptr;
    // Looked up only to refuse an element outside any canvas; the canvas takes no part in the
    // conversion below.
    host::Canvas* canvas = rt->sceneObject().getComponentInParent<host::Canvas>();
    if (!canvas) {
        host::Log::warning("Function_screenPointToLocalPointInRectangle: the element lies in no canvas");
        return nullptr;
    }
    // Overlay canvases take no camera; the host's canvases have no camera of their own either.
    ValuePtr p = arg(args, 1);
    // A missing point is read as the screen's origin, and only x and y are used. The result is a
    // vector too, with z set to 0.
    const host::Vector3 screen = p ? p->getVec3() : host::Vector3::zero();
    host::Vector2 local;
    rt->screenPointToLocal({screen.x, screen.y}, local, nullptr);
    return ScriptValue::makeVector({local.x, local.y, 0});
}

}  // namespace SVM
