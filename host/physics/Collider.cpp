/*
 * Keeps the settings of each collider shape and tells the physics world when they change. Enabling
 * a collider hands it to the world, and disabling or destroying it takes it out; a set m_record
 * marks the time in between. Shape setters refuse bad input, store the value and end in
 * shapeChanged, which raises the version counters before notifying the world. Materials take a
 * shorter path: setSharedMaterial writes straight into the record and leaves the shape alone.
 * World bounds are worked out from the fields and the transform on each call, so they also work
 * for a collider outside the world.
 */
#include "host/physics/Collider.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "host/core/Log.h"
#include "host/physics/PhysicsWorld.h"

namespace host {

HOST_REGISTER(Collider)
HOST_REGISTER(BoxCollider)
HOST_REGISTER(SphereCollider)
HOST_REGISTER(CapsuleCollider)
HOST_REGISTER(MeshCollider)
HOST_REGISTER(HeightfieldCollider)

namespace {
Vector3 absolute(Vector3 v) {
    return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}
// Takes absolute values first, so a mirrored scale still counts: (-3, 1, 2) gives 3.
float largestAxis(Vector3 v) {
    Vector3 a = absolute(v);
    return std::max(a.x, std::max(a.y, a.z));
}
uint64_t nextCreationOrder() {
    static uint64_t counter = 0;   // main thread only, like every component
    return ++counter;
}
}  // namespace

// ---- physic material -------------------------------------------------------------------------

const TypeInfo& PhysicMaterial::staticType() {
    static const TypeInfo* info = makeAssetType("PhysicMaterial");
    return *info;
}

// Everything goes through the setters, so a refused value leaves the default: friction -1 with
// bounciness 2 gives friction 0.6 for both kinds and bounciness 1.
std::shared_ptr<PhysicMaterial> PhysicMaterial::create(std::string name, float friction, float bounciness) {
    auto m = std::make_shared<PhysicMaterial>();
    m->setName(std::move(name));
    m->setDynamicFriction(friction);
    m->setStaticFriction(friction);
    m->setBounciness(bounciness);
    return m;
}

void PhysicMaterial::setDynamicFriction(float f) {
    if (!std::isfinite(f) || f < 0) {
        Log::warning("PhysicMaterial: friction " + std::to_string(f) + " refused");
        return;
    }
    m_dynamicFriction = f;
}
void PhysicMaterial::setStaticFriction(float f) {
    if (!std::isfinite(f) || f < 0) {
        Log::warning("PhysicMaterial: friction " + std::to_string(f) + " refused");
        return;
    }
    m_staticFriction = f;
}
void PhysicMaterial::setBounciness(float b) {
    // Must come before the clamp, which would let NaN through because its comparisons are all
    // false.
    if (!std::isfinite(b)) {
        Log::warning("PhysicMaterial: non-finite bounciness refused");
        return;
    }
    m_bounciness = std::clamp(b, 0.0f, 1.0f);
}

// ---- collider --------------------------------------------------------------------------------

Collider::Collider() : m_creationOrder(nextCreationOrder()) {}

// Copies the settings but not the record or the shape version: the copy starts outside the world,
// with a creation order of its own.
Collider::Collider(const Collider& other)
    : Component(other),
      m_isTrigger(other.m_isTrigger),
      m_material(other.m_material),
      m_creationOrder(nextCreationOrder()) {}

Collider::~Collider() {
    // Covers a collider destroyed while it still has a record, which would otherwise keep a
    // pointer to freed memory.
    if (m_record)
        if (PhysicsWorld* w = PhysicsWorld::existing()) w->removeCollider(*this);
}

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

void Collider::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::get()) w->addCollider(*this);
}

void Collider::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::existing()) w->removeCollider(*this);
}

// The counters grow even while the collider is outside the world, so an edit made then still shows
// as a newer version later.
void Collider::shapeChanged() {
    ++m_shapeVersion;
    ++s_shapeEdits;
    if (m_record)
        if (PhysicsWorld* w = PhysicsWorld::existing()) w->colliderChanged(*this);
}

void Collider::setTrigger(bool on) {
    // Setting the same value again must not cost a shape rebuild.
    if (m_isTrigger == on) return;
    m_isTrigger = on;
    shapeChanged();
}

void Collider::setSharedMaterial(std::shared_ptr<PhysicMaterial> m) {
    m_material = std::move(m);
    // The record borrows a raw pointer that m_material keeps alive, so it has to be renewed
    // whenever m_material changes.
    if (m_record) m_record->material = m_material.get();
    if (m_record && m_record->object) {
        // Only the dynamic friction is passed on here. Without a material the default surface
        // applies, matching PhysicMaterial's own defaults.
        m_record->object->setFriction(m_material ? m_material->dynamicFriction() : 0.6f);
        m_record->object->setRestitution(m_material ? m_material->bounciness() : 0.0f);
    }
}

Rigidbody* Collider::attachedRigidbody() const {
    // In the world the record decides, and a record without a body means null. The search below
    // serves only colliders outside it.
    if (m_record) return m_record->body ? m_record->body->rb : nullptr;
    // A controller is never matched to a body above it in the hierarchy.
    if (dynamic_cast<const CharacterController*>(this)) return nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        for (auto& c : t->sceneObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::describe(TypeBuilder<Collider>& t) {
    // Bound to the member itself, so a write made this way skips setTrigger and relies on
    // onValidate to mark the shape changed.
    t.field("isTrigger", &Collider::m_isTrigger);
    assetField(t, "sharedMaterial", &Collider::m_material);
}

// ---- shapes ----------------------------------------------------------------------------------

void BoxCollider::setCenter(Vector3 c) {
    if (!finiteOrWarn(c, "center")) return;
    m_center = c;
    shapeChanged();
}
void BoxCollider::setSize(Vector3 s) {
    if (!finiteOrWarn(s, "size")) return;
    m_size = s;
    shapeChanged();
}
Bounds BoxCollider::bounds() const {
    // The absolute size keeps the local box's minimum below its maximum when a size is negative.
    return transformBounds(Bounds(m_center, absolute(m_size)), transform().localToWorldMatrix());
}
void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.field("center", &BoxCollider::m_center).field("size", &BoxCollider::m_size);
}

void SphereCollider::setCenter(Vector3 c) {
    if (!finiteOrWarn(c, "center")) return;
    m_center = c;
    shapeChanged();
}
void SphereCollider::setRadius(float r) {
    if (!finiteOrWarn(r, "radius")) return;
    m_radius = r;
    shapeChanged();
}
Bounds SphereCollider::bounds() const {
    // A sphere ignores rotation, so no matrix is needed. Radius 0.5 under scale (1, -3, 2) gives r
    // = 1.5 and a box 3 wide on every axis.
    float r = std::abs(m_radius) * largestAxis(transform().lossyScale());
    return Bounds(transform().transformPoint(m_center), Vector3::one() * (2.0f * r));
}
void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.field("center", &SphereCollider::m_center).field("radius", &SphereCollider::m_radius);
}

void CapsuleCollider::setCenter(Vector3 c) {
    if (!finiteOrWarn(c, "center")) return;
    m_center = c;
    shapeChanged();
}
void CapsuleCollider::setRadius(float r) {
    if (!finiteOrWarn(r, "radius")) return;
    m_radius = r;
    shapeChanged();
}
void CapsuleCollider::setHeight(float h) {
    if (!finiteOrWarn(h, "height")) return;
    m_height = h;
    shapeChanged();
}
void CapsuleCollider::setDirection(int axis) {
    // bounds() treats whatever is not 0 or 1 as z, so other values are stopped here.
    if (axis < 0 || axis > 2) {
        Log::warning("CapsuleCollider: direction " + std::to_string(axis) + " is not 0, 1 or 2; refused");
        return;
    }
    m_direction = axis;
    shapeChanged();
}
Bounds CapsuleCollider::bounds() const {
    float r = std::abs(m_radius);
    Vector3 size = Vector3::one() * (2.0f * r);
    // The caps alone need twice the radius: with radius 0.5, a height of 0.4 counts as 1, while a
    // height of 2 stays 2.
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

// The kept tree has a single owner and is not copied; the count of trees built starts again at 0.
MeshCollider::MeshCollider(const MeshCollider& other)
    : Collider(other), m_sharedMesh(other.m_sharedMesh), m_convex(other.m_convex) {}

void MeshCollider::setSharedMesh(std::shared_ptr<Mesh> m) {
    // Dropped even when the same mesh is set again, so that edits made to the mesh in place are
    // picked up.
    m_kept.reset();
    m_sharedMesh = std::move(m);
    shapeChanged();
}
void MeshCollider::setConvex(bool on) {
    if (m_convex == on) return;
    m_kept.reset();
    m_convex = on;
    shapeChanged();
}
void MeshCollider::onValidate() {
    // The mesh or the convex flag may have been written without their setters, so a kept tree may
    // no longer match them.
    m_kept.reset();
    Collider::onValidate();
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

bool HeightfieldCollider::setHeights(int rows, int columns, std::vector<float> heights, Vector3 size) {
    // Small and negative counts are ruled out before the casts, and multiplying as size_t avoids
    // int overflow. A 3 x 4 grid needs exactly 12 heights. Both checks run before any field is
    // written, so a refused call leaves the old grid whole.
    if (rows < 2 || columns < 2 || heights.size() != static_cast<size_t>(rows) * static_cast<size_t>(columns)) {
        Log::error("HeightfieldCollider: " + std::to_string(heights.size()) + " heights do not fill " +
                   std::to_string(rows) + " x " + std::to_string(columns) + " (at least 2 x 2)");
        return false;
    }
    if (!size.isFinite() || std::any_of(heights.begin(), heights.end(), [](float h) { return !std::isfinite(h); })) {
        Log::error("HeightfieldCollider: non-finite heights or size refused");
        return false;
    }
    m_rows = rows;
    m_columns = columns;
    m_heights = std::move(heights);
    m_size = size;
    shapeChanged();
    return true;
}

Bounds HeightfieldCollider::bounds() const {
    float lo = 0, hi = 0;
    // An empty grid has no elements to dereference and stays flat at 0. Otherwise each call scans
    // all heights: values from 0.25 to 0.75 with size.y 40 span 10 to 30.
    if (!m_heights.empty()) {
        auto [mn, mx] = std::minmax_element(m_heights.begin(), m_heights.end());
        lo = *mn * m_size.y;
        hi = *mx * m_size.y;
    }
    Bounds local;
    local.setMinMax({0, lo, 0}, {m_size.x, hi, m_size.z});
    return transformBounds(local, transform().localToWorldMatrix());
}

}  // namespace host
