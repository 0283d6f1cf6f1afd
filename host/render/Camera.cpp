/*
 * Turns points between world, viewport and screen space for a perspective view, and builds the
 * matching matrices and rays. The maths rests on the tangent of half the vertical field of view,
 * with aspect() widening x. Viewport points run 0..1 inside m_rect, while screen points are pixels
 * of the whole target: the texture if one is set, the screen otherwise. The setters refuse
 * non-finite values and keep near below far, which projectionMatrix() needs because it divides by
 * their difference.
 */
#include "host/render/Camera.h"

#include <cmath>

#include "host/core/Log.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/render/RenderTexture.h"

namespace host {

HOST_REGISTER(Camera)

void Camera::describe(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::m_fieldOfView)
        .field("nearClipPlane", &Camera::m_near)
        .field("farClipPlane", &Camera::m_far)
        .field("rect", &Camera::m_rect)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("clearSolid", &Camera::clearSolid)
        .field("clearDepthOnly", &Camera::clearDepthOnly)
        .field("drawOnlyUnder", &Camera::drawOnlyUnder)
        .field("depth", &Camera::depth);
    assetField(t, "targetTexture", &Camera::targetTexture);
}

Camera* Camera::main() {
    World* w = World::current();
    if (!w) return nullptr;
    for (SceneObject* o : w->findWithTag("MainCamera"))
        for (Camera* c : o->getComponents<Camera>())
            if (c->enabled() && !c->isPendingDestroy()) return c;
    return nullptr;
}

void Camera::setFieldOfView(float degrees) {
    if (!std::isfinite(degrees)) {
        Log::warning("Camera: refusing a non-finite field of view");
        return;
    }
    // At 0 degrees the projection's 1 / tan would be infinite, and near 180 the tangent itself
    // runs away, so both ends are kept out.
    m_fieldOfView = mathf::clamp(degrees, 1.0f, 179.0f);
}

void Camera::setNearClipPlane(float n) {
    if (!std::isfinite(n)) {
        Log::warning("Camera: refusing a non-finite near plane");
        return;
    }
    m_near = std::max(0.01f, n);
    // Near wins here: with far at 1000, a near of 2000 moves far to 2000.01.
    if (m_far <= m_near) m_far = m_near + 0.01f;
}

void Camera::setFarClipPlane(float f) {
    if (!std::isfinite(f)) {
        Log::warning("Camera: refusing a non-finite far plane");
        return;
    }
    // Near stays put and far gives way: with near at 0.3, asking for 0.1 gives 0.31.
    m_far = std::max(f, m_near + 0.01f);
}

float Camera::targetWidth() const {
    return targetTexture ? float(targetTexture->width()) : float(Screen::width());
}
float Camera::targetHeight() const {
    return targetTexture ? float(targetTexture->height()) : float(Screen::height());
}
float Camera::pixelWidth() const {
    return targetWidth() * m_rect.width;
}
float Camera::pixelHeight() const {
    return targetHeight() * m_rect.height;
}

float Camera::aspect() const {
    float h = pixelHeight();
    return h > 0 ? pixelWidth() / h : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // The camera is moved to the origin first and its rotation undone after; the transform's scale
    // plays no part.
    return Matrix4x4::rotate(t.rotation().inverse()) * Matrix4x4::translate(-t.position());
}

Matrix4x4 Camera::projectionMatrix() const {
    float f = 1.0f / std::tan(m_fieldOfView * 0.5f * mathf::Deg2Rad);
    float n = m_near, fa = m_far;
    Matrix4x4 p;
    p.at(0, 0) = f / aspect();
    p.at(1, 1) = f;
    // With the next term this gives -w at z = n and +w at z = fa, so the divide by w yields -1 and
    // +1.
    p.at(2, 2) = (fa + n) / (fa - n);
    p.at(2, 3) = -2.0f * fa * n / (fa - n);
    p.at(3, 2) = 1.0f;
    p.at(3, 3) = 0.0f;
    return p;
}

Vector3 Camera::worldToViewportPoint(Vector3 world) const {
    const Transform& t = transform();
    Vector3 v = t.rotation().inverse() * (world - t.position());
    float tanHalf = std::tan(m_fieldOfView * 0.5f * mathf::Deg2Rad);
    // A point level with the camera would divide by zero, so it reports the centre. Behind the
    // camera z is negative and x and y come out mirrored; callers must check z.
    if (std::fabs(v.z) < 1e-7f) return {0.5f, 0.5f, v.z};
    float x = v.x / (v.z * tanHalf * aspect());
    float y = v.y / (v.z * tanHalf);
    return {(x + 1) * 0.5f, (y + 1) * 0.5f, v.z};
}

Vector3 Camera::viewportToWorldPoint(Vector3 vp) const {
    float tanHalf = std::tan(m_fieldOfView * 0.5f * mathf::Deg2Rad);
    Vector3 local{(vp.x * 2 - 1) * tanHalf * aspect() * vp.z, (vp.y * 2 - 1) * tanHalf * vp.z, vp.z};
    return transform().position() + transform().rotation() * local;
}

Vector3 Camera::worldToScreenPoint(Vector3 world) const {
    Vector3 vp = worldToViewportPoint(world);
    // For a right-half viewport (x 0.5, width 0.5) on a 1920 pixel target, vp.x 0.5 lands at 1440.
    return {(m_rect.x + vp.x * m_rect.width) * targetWidth(), (m_rect.y + vp.y * m_rect.height) * targetHeight(),
            vp.z};
}

Vector3 Camera::screenToViewportPoint(Vector3 s) const {
    float w = pixelWidth(), h = pixelHeight();
    return {w > 0 ? (s.x - m_rect.x * targetWidth()) / w : 0, h > 0 ? (s.y - m_rect.y * targetHeight()) / h : 0,
            s.z};
}

Ray Camera::viewportPointToRay(Vector3 vp) const {
    float tanHalf = std::tan(m_fieldOfView * 0.5f * mathf::Deg2Rad);
    Vector3 dir{(vp.x * 2 - 1) * tanHalf * aspect(), (vp.y * 2 - 1) * tanHalf, 1};
    Quaternion r = transform().rotation();
    // dir has depth 1 rather than length 1, so scaling it by near reaches the near plane even at
    // the screen's edges. vp.z is ignored.
    return Ray(transform().position() + r * (dir * m_near), r * dir);
}

Ray Camera::screenPointToRay(Vector3 screen) const {
    return viewportPointToRay(screenToViewportPoint(screen));
}

std::array<Vector3, 4> Camera::frustumCorners(Rect vpRect, float z) const {
    float tanHalf = std::tan(m_fieldOfView * 0.5f * mathf::Deg2Rad);
    auto corner = [&](float vx, float vy) {
        return Vector3{(vx * 2 - 1) * tanHalf * aspect() * z, (vy * 2 - 1) * tanHalf * z, z};
    };
    return {corner(vpRect.xMin(), vpRect.yMin()), corner(vpRect.xMin(), vpRect.yMax()),
            corner(vpRect.xMax(), vpRect.yMax()), corner(vpRect.xMax(), vpRect.yMin())};
}

}  // namespace host
