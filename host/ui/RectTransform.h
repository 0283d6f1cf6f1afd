// A rectangle laid out inside its parent's rectangle: anchors, pivot, anchored position and
// size delta. It drives the object's Transform: local x and y are written from the rectangle
// maths whenever it is synced, and a move made through the Transform meanwhile is taken into
// the anchored position. Screen space has its origin at the bottom left, y up.
#pragma once

#include <array>

#include "host/core/Object.h"

namespace host {

class Camera;

class RectTransform : public Component {
    HOST_COMPONENT(RectTransform, Component)
public:
    enum class Edge { Left, Right, Top, Bottom };
    enum class Axis { Horizontal, Vertical };

    static RectTransform& of(SceneObject& obj);          // the object's rect, added when missing
    static RectTransform* find(const SceneObject& obj);  // null when the object has none

    Vector2 anchorMin() const { return m_anchorMin; }
    Vector2 anchorMax() const { return m_anchorMax; }
    Vector2 pivot() const { return m_pivot; }
    Vector2 anchoredPosition() const { return m_anchoredPosition; }
    Vector2 sizeDelta() const { return m_sizeDelta; }
    void setAnchorMin(Vector2 v) { m_anchorMin = v; }
    void setAnchorMax(Vector2 v) { m_anchorMax = v; }
    void setPivot(Vector2 v) { m_pivot = v; }
    void setAnchoredPosition(Vector2 v) { m_anchoredPosition = v; }
    void setSizeDelta(Vector2 v) { m_sizeDelta = v; }
    Vector2 offsetMin() const { return m_anchoredPosition - Vector2::scale(m_sizeDelta, m_pivot); }
    Vector2 offsetMax() const {
        return m_anchoredPosition + Vector2::scale(m_sizeDelta, Vector2::one() - m_pivot);
    }
    void setOffsetMin(Vector2 v);  // moves the lower-left corner only
    void setOffsetMax(Vector2 v);  // moves the upper-right corner only

    RectTransform* parentRect() const;   // the parent's rect, or null
    Rect rect() const;                   // in local space: (-pivot * size, size)
    Vector2 localPivotPosition() const;  // where the pivot sits in the parent's space
    void setSizeWithCurrentAnchors(Axis axis, float size);
    void setInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    void setAnchorsFromParentEdge(Edge edge, float inset);  // the same without changing the size

    void sync();                            // writes the Transform; ancestors first
    void syncLocal();                       // this one only, for walks that go top-down
    std::array<Vector3, 4> worldCorners();  // BL, TL, TR, BR
    std::array<Vector3, 4> localCorners() const;
    // The screen point on the rectangle's plane in local space, seen through `camera` (world-space
    // canvases) or straight on (screen-space ones, camera null); false when the plane is edge-on
    // or behind the camera.
    bool screenPointToLocal(Vector2 screen, Vector2& outLocal, const Camera* camera = nullptr);
    bool containsScreenPoint(Vector2 screen, const Camera* camera = nullptr);

    static void describe(TypeBuilder<RectTransform>& t);

private:
    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_anchoredPosition;
    Vector2 m_sizeDelta{100.0f, 100.0f};
    Vector2 m_written;  // local x, y last written to the Transform
    bool m_hasWritten = false;
};

// Bounds of a rect's corners in another transform's local space.
Bounds relativeBounds(Transform& relativeTo, RectTransform& target);

}  // namespace host
