// A scroll view: content moved inside a viewport by dragging and the wheel. The normalised
// position (0, 0) shows the content's bottom-left, (0, 1) its top.
#pragma once

#include "host/ui/EventSystem.h"
#include "host/ui/RectTransform.h"
#include "host/ui/UiEvent.h"

namespace host {

class ScrollRect : public Component,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
    HOST_COMPONENT(ScrollRect, Component)
public:
    UiEvent<Vector2> onValueChanged;
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // none: the scroll view itself
    bool horizontal = true;
    bool vertical = true;
    float scrollSensitivity = 1.0f;

    Vector2 normalizedPosition();
    void setNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() { return normalizedPosition().x; }
    float verticalNormalizedPosition() { return normalizedPosition().y; }
    void setHorizontalNormalizedPosition(float v) { setAxis(v, 0); }
    void setVerticalNormalizedPosition(float v) { setAxis(v, 1); }

    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData&) override {}
    void onScroll(PointerEventData& e) override;
    static void describe(TypeBuilder<ScrollRect>& t);

private:
    RectTransform& viewRect();
    bool bounds(Bounds& view, Bounds& contentBounds);
    void setAxis(float value, int axis);
    void moveContent(Vector2 delta);  // in content-parent units, kept inside
    Vector2 m_pointerStart, m_contentStart;
};

}  // namespace host
