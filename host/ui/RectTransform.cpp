/*
 * Turns anchors, pivot, anchored position and size delta into a rectangle and into the Transform's
 * local x and y. Sizes are worked out on demand by recursing up the parent rects, with nothing
 * cached, while positions reach the Transform only through a sync. The setters change just the
 * stored fields, so the world-corner and screen-point queries sync first.
 */
#include "host/ui/RectTransform.h"

#include <cmath>

#include "host/render/Camera.h"
#include "host/ui/UiLookup.h"

namespace host {

HOST_REGISTER(RectTransform)

void RectTransform::describe(TypeBuilder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::m_anchorMin)
        .field("anchorMax", &RectTransform::m_anchorMax)
        .field("pivot", &RectTransform::m_pivot)
        .field("anchoredPosition", &RectTransform::m_anchoredPosition)
        .field("sizeDelta", &RectTransform::m_sizeDelta);
}

RectTransform& RectTransform::of(SceneObject& obj) {
    if (RectTransform* r = uiComponent<RectTransform>(obj)) return *r;
    return obj.addComponent<RectTransform>();
}

RectTransform* RectTransform::find(const SceneObject& obj) {
    return uiComponent<RectTransform>(obj);
}

// The size shrinks by the offset and the position shifts by the share beyond the pivot, which
// cancels out at the upper-right corner. With pivot 0.5 and size 100, moving by 10 gives size 90
// and position +5, so offsetMax stays put.
void RectTransform::setOffsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    m_sizeDelta -= offset;
    m_anchoredPosition += Vector2::scale(offset, Vector2::one() - m_pivot);
}

void RectTransform::setOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    m_sizeDelta += offset;
    m_anchoredPosition += Vector2::scale(offset, m_pivot);
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? uiComponent<RectTransform>(p->sceneObject()) : nullptr;
}

// The anchors claim a share of the parent and the size delta is added to it: parent width 800,
// anchors 0 to 1 and delta -20 give 780. Without a parent rect the delta is the whole size.
Rect RectTransform::rect() const {
    Vector2 parentSize = Vector2::zero();
    if (RectTransform* p = parentRect()) parentSize = p->rect().size();
    Vector2 size = Vector2::scale(parentSize, m_anchorMax - m_anchorMin) + m_sizeDelta;
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::localPivotPosition() const {
    Rect parent;
    if (RectTransform* p = parentRect()) parent = p->rect();
    // The reference point lies between the anchors at the pivot's fraction, so stretched anchors
    // and a single point need no separate cases.
    Vector2 anchor = m_anchorMin + Vector2::scale(m_anchorMax - m_anchorMin, m_pivot);
    return parent.position() + Vector2::scale(parent.size(), anchor) + m_anchoredPosition;
}

// Solves rect() for the size delta: for 300 in a parent of 800 with anchors 0.25 and 0.5, the
// stretch gives 200 and the delta becomes 100.
void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    int i = axis == Axis::Horizontal ? 0 : 1;
    float parentSize = 0.0f;
    if (RectTransform* p = parentRect()) parentSize = p->rect().size()[i];
    m_sizeDelta[i] = size - parentSize * (m_anchorMax[i] - m_anchorMin[i]);
}

void RectTransform::setInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchor = end ? 1.0f : 0.0f;
    m_anchorMin[i] = anchor;
    m_anchorMax[i] = anchor;
    m_sizeDelta[i] = size;
    // Runs from the anchored edge to the pivot: at the right edge, inset 10, size 100 and pivot
    // 0.5 give -60, which leaves the right side at -10.
    m_anchoredPosition[i] = end ? -inset - size * (1.0f - m_pivot[i]) : inset + size * m_pivot[i];
}

void RectTransform::setAnchorsFromParentEdge(Edge edge, float inset) {
    int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    setInsetAndSizeFromParentEdge(edge, inset, m_sizeDelta[i]);
}

void RectTransform::syncLocal() {
    Vector3 lp = transform().localPosition();
    if (m_hasWritten && (lp.x != m_written.x || lp.y != m_written.y)) {
        // Someone moved the Transform directly: keep that move.
        m_anchoredPosition += Vector2{lp.x - m_written.x, lp.y - m_written.y};
    }
    // Must follow the step above, or the write would undo the outside move. On the first sync
    // there is nothing to compare with, so the anchors win over the Transform's x and y.
    Vector2 p = localPivotPosition();
    if (lp.x != p.x || lp.y != p.y) transform().setLocalPosition({p.x, p.y, lp.z});
    m_written = p;
    m_hasWritten = true;
}

void RectTransform::sync() {
    if (RectTransform* p = parentRect()) p->sync();
    syncLocal();
}

std::array<Vector3, 4> RectTransform::localCorners() const {
    Rect r = rect();
    return {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
            Vector3{r.xMax(), r.yMin(), 0}};
}

std::array<Vector3, 4> RectTransform::worldCorners() {
    sync();
    std::array<Vector3, 4> c = localCorners();
    for (Vector3& v : c) v = transform().transformPoint(v);
    return c;
}

bool RectTransform::screenPointToLocal(Vector2 screen, Vector2& outLocal, const Camera* camera) {
    sync();
    // Screen space: the ray runs along +z through the screen point.
    Vector3 origin{screen.x, screen.y, -1.0e5f};
    Vector3 dir{0, 0, 1};
    if (camera) {
        Ray ray = camera->screenPointToRay({screen.x, screen.y, 0});
        origin = ray.origin;
        dir = ray.direction;
    }
    Vector3 normal = transform().forward();
    float denom = Vector3::dot(normal, dir);
    if (std::fabs(denom) < 1e-6f) return false;
    float t = Vector3::dot(transform().position() - origin, normal) / denom;
    // A negative t means the plane is behind the ray's origin, which rules out a hit only when
    // there is a camera.
    if (camera && t < 0.0f) return false;
    Vector3 hit = origin + dir * t;
    Vector3 local = transform().inverseTransformPoint(hit);
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
    outLocal = {local.x, local.y};
    return true;
}

bool RectTransform::containsScreenPoint(Vector2 screen, const Camera* camera) {
    Vector2 local;
    if (!screenPointToLocal(screen, local, camera)) return false;
    Rect r = rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Bounds relativeBounds(Transform& relativeTo, RectTransform& target) {
    std::array<Vector3, 4> c = target.worldCorners();
    // Starting from a corner keeps relativeTo's origin from being counted as part of the box.
    Vector3 lo = relativeTo.inverseTransformPoint(c[0]);
    Bounds b(lo, Vector3::zero());
    for (int i = 1; i < 4; ++i) b.encapsulate(relativeTo.inverseTransformPoint(c[i]));
    return b;
}

}  // namespace host
