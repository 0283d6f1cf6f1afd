/*
 * Scrolls a content rect behind a view rect by changing the content's anchored position. Drag and
 * wheel input both end in moveContent, which applies the move, then measures the normalized
 * position and pulls it back into 0 to 1 through setAxis. Both rects are compared in the view's
 * local space.
 */
#include "host/ui/ScrollRect.h"

#include <cmath>

namespace host {

HOST_REGISTER(ScrollRect)

void ScrollRect::describe(TypeBuilder<ScrollRect>& t) {
    t.field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("scrollSensitivity", &ScrollRect::scrollSensitivity);
}

RectTransform& ScrollRect::viewRect() {
    if (RectTransform* v = viewport.get()) return *v;
    return RectTransform::of(sceneObject());
}

bool ScrollRect::bounds(Bounds& view, Bounds& contentBounds) {
    RectTransform* c = content.get();
    if (!c) return false;
    RectTransform& v = viewRect();
    Rect vr = v.rect();
    view = Bounds({vr.center().x, vr.center().y, 0}, {vr.width, vr.height, 0});
    contentBounds = relativeBounds(v.transform(), *c);
    return true;
}

// 0 means the lower or left edges meet, 1 the upper or right ones. A view from -50 to 50 over
// content from -250 to 50 hides 200, so y is (-50 + 250) / 200 = 1, the top. Content that fits has
// nothing to divide by and answers 0 or 1.
Vector2 ScrollRect::normalizedPosition() {
    Bounds view, cb;
    if (!bounds(view, cb)) return Vector2::zero();
    Vector2 out;
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = cb.size()[axis] - view.size()[axis];
        if (hidden <= 1e-4f)
            out[axis] = view.min()[axis] > cb.min()[axis] + 1e-4f ? 1.0f : 0.0f;
        else
            out[axis] = (view.min()[axis] - cb.min()[axis]) / hidden;
    }
    return out;
}

void ScrollRect::setNormalizedPosition(Vector2 p) {
    setAxis(p.x, 0);
    setAxis(p.y, 1);
}

// Inverts normalizedPosition: in that example 0.5 wants the content's minimum at -50 - 100 = -150,
// a move of +100. Listeners are not called when the move is negligible.
void ScrollRect::setAxis(float value, int axis) {
    if (!std::isfinite(value)) return;
    Bounds view, cb;
    if (!bounds(view, cb)) return;
    float hidden = cb.size()[axis] - view.size()[axis];
    float wantMin = view.min()[axis] - value * hidden;
    float delta = wantMin - cb.min()[axis];
    if (std::fabs(delta) < 1e-5f) return;
    RectTransform* c = content.get();
    Vector2 ap = c->anchoredPosition();
    ap[axis] += delta;  // viewport and content's parent share units in the usual set-up
    c->setAnchoredPosition(ap);
    c->sync();
    onValueChanged.invoke(normalizedPosition());
}

void ScrollRect::moveContent(Vector2 delta) {
    RectTransform* c = content.get();
    if (!c) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    c->setAnchoredPosition(c->anchoredPosition() + delta);
    c->sync();
    // Clamp: the content never leaves the viewport's edges.
    Vector2 n = normalizedPosition();
    Vector2 clamped{mathf::clamp01(n.x), mathf::clamp01(n.y)};
    if (clamped.x != n.x) setAxis(clamped.x, 0);
    if (clamped.y != n.y) setAxis(clamped.y, 1);
    onValueChanged.invoke(normalizedPosition());
}

void ScrollRect::onBeginDrag(PointerEventData& e) {
    RectTransform* c = content.get();
    if (!c) return;
    viewRect().screenPointToLocal(e.pressPosition, m_pointerStart);  // the content follows from the press
    m_contentStart = c->anchoredPosition();
}

void ScrollRect::onDrag(PointerEventData& e) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 local;
    if (!viewRect().screenPointToLocal(e.position, local)) return;
    // Measured from the press and not from the last event, so movement lost to clamping does not
    // add up: after overshooting an edge, the content waits until the pointer comes back.
    Vector2 target = m_contentStart + (local - m_pointerStart);
    moveContent(target - c->anchoredPosition());
}

void ScrollRect::onScroll(PointerEventData& e) {
    Vector2 d = e.scrollDelta;
    // A mainly sideways scroll still moves a list that is vertical only.
    if (vertical && !horizontal && std::fabs(d.x) > std::fabs(d.y)) d = {0, d.x};
    moveContent(Vector2{d.x, -d.y} * scrollSensitivity);  // wheel up moves the content down
}

}  // namespace host
