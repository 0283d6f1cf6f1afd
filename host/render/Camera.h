// A perspective camera: the screen maths (world <-> viewport, rays, frustum corners) without drawing.
#pragma once

#include <array>
#include <memory>

#include "host/core/Object.h"
#include "host/math/Math.h"

namespace host {

class RenderTexture;

class Camera : public Component {
    HOST_COMPONENT(Camera, Component)
public:
    static void describe(TypeBuilder<Camera>& t);

    // The first enabled camera on an active object tagged "MainCamera", or null.
    static Camera* main();
    static Camera* current() { return s_current.get(); }  // the one rendering now, or null
    static void setCurrent(Camera* c) { s_current = c; }

    float fieldOfView() const { return m_fieldOfView; }  // vertical, degrees
    void setFieldOfView(float degrees);                  // clamped to 1..179
    float nearClipPlane() const { return m_near; }
    void setNearClipPlane(float n);  // at least 0.01, below far
    float farClipPlane() const { return m_far; }
    void setFarClipPlane(float f);        // above near
    Rect rect() const { return m_rect; }  // viewport part, 0..1 from the bottom left
    void setRect(Rect r) { m_rect = r; }
    float aspect() const;  // pixel width / height of its viewport
    Color backgroundColor = {0.19f, 0.3f, 0.47f, 1};
    bool clearSolid = false;  // false: the sky is drawn behind everything
    // Draws over what the cameras before it drew: only the depth is cleared, no sky (a view model's
    // camera). Takes precedence over clearSolid.
    bool clearDepthOnly = false;
    float depth = 0;          // cameras draw in rising depth order, ties in creation order
    // When set, only the renderers at or below this transform are drawn, and no world canvases:
    // the camera that draws the hands over the world sees nothing else.
    Ref<Transform> drawOnlyUnder;  // weak
    // Shared; set: the camera draws into this texture instead of the screen (before the screen's
    // cameras), and its viewport and screen maths are in the texture's pixels.
    std::shared_ptr<RenderTexture> targetTexture;

    Vector3 worldToViewportPoint(Vector3 world) const;  // z: depth in front, world units
    Vector3 viewportToWorldPoint(Vector3 viewport) const;
    Vector3 worldToScreenPoint(Vector3 world) const;  // pixels from the bottom left
    Vector3 screenToViewportPoint(Vector3 screen) const;
    Ray viewportPointToRay(Vector3 viewport) const;  // origin on the near plane
    Ray screenPointToRay(Vector3 screen) const;
    // Corners of the frustum cross-section at distance z, camera space: BL, TL, TR, BR.
    std::array<Vector3, 4> frustumCorners(Rect viewport, float z) const;
    float pixelWidth() const;
    float pixelHeight() const;
    // World to camera space (left-handed, looking along +z) and camera space to GL clip space
    // (depth -1 at the near plane, +1 at the far one; w is the camera-space z).
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

private:
    float targetWidth() const;  // [Units: px] of the screen or the target texture
    float targetHeight() const;
    static inline Ref<Camera> s_current;
    float m_fieldOfView = 60.0f;
    float m_near = 0.3f;
    float m_far = 1000.0f;
    Rect m_rect{0, 0, 1, 1};
};

}  // namespace host
