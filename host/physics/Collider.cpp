#include "host/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"

namespace host {

HOST_REGISTER(Collider)
HOST_REGISTER(BoxCollider)
HOST_REGISTER(SphereCollider)
HOST_REGISTER(CapsuleCollider)
HOST_REGISTER(MeshCollider)

namespace {
Vector3 absolute(Vector3 v) {
    return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}
float largestAxis(Vector3 v) {
    Vector3 a = absolute(v);
    return std::max(a.x, std::max(a.y, a.z));
}
}  // namespace

bool Collider::finiteOrWarn(Vector3 v, const char* what) {
    if (v.isFinite()) return true;
    Log::warning(std::string("Collider: non-finite ") + what + " refused");
    return false;
}

bool Collider::finiteOrWarn(float v, const char* what) {
    if (std::isfinite(v)) return true;
    Log::warning(std::string("Collider: non-finite ") + what + " refused");
    return false;
}

void Collider::describe(TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::m_isTrigger);
}

void BoxCollider::setCenter(Vector3 c) {
    if (finiteOrWarn(c, "center")) m_center = c;
}
void BoxCollider::setSize(Vector3 s) {
    if (finiteOrWarn(s, "size")) m_size = s;
}
Bounds BoxCollider::bounds() const {
    return transformBounds(Bounds(m_center, absolute(m_size)), transform().localToWorldMatrix());
}
void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.field("center", &BoxCollider::m_center).field("size", &BoxCollider::m_size);
}

void SphereCollider::setCenter(Vector3 c) {
    if (finiteOrWarn(c, "center")) m_center = c;
}
void SphereCollider::setRadius(float r) {
    if (finiteOrWarn(r, "radius")) m_radius = r;
}
Bounds SphereCollider::bounds() const {
    float r = std::abs(m_radius) * largestAxis(transform().lossyScale());
    return Bounds(transform().transformPoint(m_center), Vector3::one() * (2.0f * r));
}
void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.field("center", &SphereCollider::m_center).field("radius", &SphereCollider::m_radius);
}

void CapsuleCollider::setCenter(Vector3 c) {
    if (finiteOrWarn(c, "center")) m_center = c;
}
void CapsuleCollider::setRadius(float r) {
    if (finiteOrWarn(r, "radius")) m_radius = r;
}
void CapsuleCollider::setHeight(float h) {
    if (finiteOrWarn(h, "height")) m_height = h;
}
void CapsuleCollider::setDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::warning("CapsuleCollider: direction " + std::to_string(axis) + " is not 0, 1 or 2; refused");
        return;
    }
    m_direction = axis;
}
Bounds CapsuleCollider::bounds() const {
    float r = std::abs(m_radius);
    Vector3 size = Vector3::one() * (2.0f * r);
    float along = std::max(std::abs(m_height), 2.0f * r);
    (m_direction == 0 ? size.x : m_direction == 1 ? size.y : size.z) = along;
    return transformBounds(Bounds(m_center, size), transform().localToWorldMatrix());
}
void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    t.field("center", &CapsuleCollider::m_center)
        .field("radius", &CapsuleCollider::m_radius)
        .field("height", &CapsuleCollider::m_height)
        .field("direction", &CapsuleCollider::m_direction);
}

Bounds MeshCollider::bounds() const {
    if (!m_sharedMesh) {
        Bounds b;
        b.center = transform().position();
        return b;
    }
    return transformBounds(m_sharedMesh->bounds(), transform().localToWorldMatrix());
}
void MeshCollider::describe(TypeBuilder<MeshCollider>& t) {
    assetField(t, "sharedMesh", &MeshCollider::m_sharedMesh);
    t.field("convex", &MeshCollider::m_convex);
}

}  // namespace host
