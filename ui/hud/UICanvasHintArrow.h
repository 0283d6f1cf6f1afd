// The tutorial pointer: an arrow image with a label on its own canvas, which scripts show, hide,
// label and point at an interface element. Starts hidden.
#pragma once

#include <string>

#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"
#include "host/ui/RectTransform.h"

class UICanvasHintArrow : public host::Component {
    HOST_COMPONENT(UICanvasHintArrow, host::Component)
public:
    static inline host::Ref<UICanvasHintArrow> Singleton;
    host::Ref<host::Canvas> canvas;
    host::Ref<host::Image> arrow;
    host::Ref<host::Text> hintText;
    host::Ref<host::RectTransform> arrowParent;     // taken when created
    host::Ref<host::RectTransform> arrowTransform;  // taken when created

    // Act on the published arrow; nothing when there is none.
    static void setVisibleSafe(bool visible);
    static void setTextSafe(const std::string& text);
    static void setPositionSafe(host::SceneObject* target);

    void setVisible(bool visible);
    void setText(const std::string& text);
    void setPosition(host::SceneObject& target);  // at the centre of its rectangle on screen
    void setPosition(float x, float y);           // beside the screen point, leaning inwards
    static host::Rect GetScreenCoordinates(host::RectTransform& rt);
    static host::Vector2 getScreenCenter(host::RectTransform& rt);

    void awake() override;
    void onDestroy() override {
        if (Singleton == this) Singleton.reset();
    }
    static void describe(host::TypeBuilder<UICanvasHintArrow>& t);
};
