/*
 * Places a labelled arrow beside an interface element on screen. The static calls forward to the
 * published instance; pointing at an object finds its screen rectangle, takes the centre and hands
 * it to the coordinate version, which turns, measures and moves the arrow. Showing and hiding act
 * on the canvas object, apart from text and position, so these can be set in any order.
 */
#include "ui/hud/UICanvasHintArrow.h"

#include "host/core/Log.h"
#include "host/ui/Input.h"
#include "ui/common/UIExtensions.h"

using namespace host;

HOST_REGISTER(UICanvasHintArrow)

void UICanvasHintArrow::describe(TypeBuilder<UICanvasHintArrow>& t) {
    t.field("canvas", &UICanvasHintArrow::canvas)
        .field("arrow", &UICanvasHintArrow::arrow)
        .field("hintText", &UICanvasHintArrow::hintText);
}

// Without an arrow image both transforms stay empty, and setPosition then does nothing.
void UICanvasHintArrow::awake() {
    if (Image* a = arrow.get()) {
        arrowTransform = RectTransform::find(a->sceneObject());
        if (arrowTransform) arrowParent = arrowTransform->parentRect();
    }
    Singleton = this;
    setVisible(false);
}

void UICanvasHintArrow::setVisibleSafe(bool visible) {
    if (UICanvasHintArrow* h = Singleton.get()) h->setVisible(visible);
}

void UICanvasHintArrow::setTextSafe(const std::string& text) {
    if (UICanvasHintArrow* h = Singleton.get()) h->setText(text);
}

void UICanvasHintArrow::setPositionSafe(SceneObject* target) {
    if (UICanvasHintArrow* h = Singleton.get(); h && target) h->setPosition(*target);
}

void UICanvasHintArrow::setVisible(bool visible) {
    if (Canvas* c = canvas.get()) c->sceneObject().setActive(visible);
}

void UICanvasHintArrow::setText(const std::string& text) {
    if (Text* t = hintText.get()) t->setText(text);
}

Rect UICanvasHintArrow::GetScreenCoordinates(RectTransform& rt) {
    // Corners in world space are screen pixels on a screen-space canvas.
    std::array<Vector3, 4> c = rt.worldCorners();
    // Starts as an empty rectangle on the first corner, not at the origin, which would otherwise
    // be drawn into the bounds.
    Rect r(c[0].x, c[0].y, 0, 0);
    for (int i = 1; i < 4; ++i) r = RectExtensions::GetExtended(r, {c[i].x, c[i].y});
    return r;
}

Vector2 UICanvasHintArrow::getScreenCenter(RectTransform& rt) { return GetScreenCoordinates(rt).center(); }

static std::string point(Vector2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", p.x, p.y);
    return buf;
}

void UICanvasHintArrow::setPosition(SceneObject& target) {
    RectTransform* rt = RectTransform::find(target);
    // A target without a rectangle leaves the arrow where it was.
    if (!rt) return;
    Vector2 centre = getScreenCenter(*rt);
    Log::info("Mouse pos " + point(Input::mousePosition()) + " Obj pos " + point(centre));
    setPosition(centre.x, centre.y);
}

void UICanvasHintArrow::setPosition(float x, float y) {
    RectTransform* at = arrowTransform.get();
    RectTransform* parent = arrowParent.get();
    if (!at || !parent) return;
    // Near the left edge the arrow points from the right, elsewhere from the left.
    const bool nearLeft = x < 200.0f;
    const float side = nearLeft ? 1.0f : -1.0f;
    at->transform().setLocalEulerAngles({0, 0, nearLeft ? -135.0f : -45.0f});
    // The label gets the opposite angle, which cancels the arrow's turn when the label is its
    // child.
    if (Text* t = hintText.get()) t->transform().setLocalEulerAngles({0, 0, nearLeft ? 135.0f : 45.0f});
    // Measured after the turn, because the bounds depend on it: an 80 by 80 image turned by 45
    // degrees spans about 113 pixels.
    Rect r = GetScreenCoordinates(*at);
    Vector2 local;
    if (!parent->screenPointToLocal({x, y}, local)) return;
    // A quarter of the measured width moves the arrow right of the point near the left edge and
    // left of it elsewhere; the lift below is the same for both.
    local.x += side * r.width * 0.25f;
    local.y += r.height * 0.25f;
    at->setAnchoredPosition(local);
}
