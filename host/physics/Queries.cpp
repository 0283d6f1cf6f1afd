// Casts and overlaps: Bullet's ray, sweep and contact tests with our filters on top (layer mask,
// trigger policy, the start-inside rule, one answer per collider, creation-order ties).
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"
#include "host/physics/LayerTrees.h"
#include "host/physics/PhysicsWorld.h"

namespace host {

namespace {

constexpr float kLongestCast = 1e5f;   // [Units: m] longer casts lose too much precision in the tree walk

// One collider's hit while a cast runs. The fraction goes from 0 at the start to 1 at the far end
// of the cast; point and normal are in world space. The triangle stays -1 unless a mesh collider's
// triangle was hit. The record is borrowed from the world, so a candidate must not outlive the
// cast.
struct Candidate {
    ColliderRecord* rec = nullptr;
    float fraction = 1;
    btVector3 point, normal;
    int triangle = -1;
};

// The exact filter for one collider, run on each reported hit. The collectors' needsCollision
// tests only the filter group of a whole collision object, and a body's object can stand for
// several colliders, so layer and trigger flag are checked again here for the very one that was
// hit.
bool accepts(const ColliderRecord& r, int mask, bool triggers) {
    if (!r.shape) return false;
    if (r.trigger && !triggers) return false;
    int layer = r.collider->sceneObject().layer();
    // The mask is shifted as unsigned, so a mask of -1 (all bits set) brings in zeros from the top
    // and layer 31 reads like any other.
    return ((static_cast<uint32_t>(mask) >> layer) & 1u) != 0;
}

// The pose of the collider's shape in the world. An own object carries it directly; a part of a
// body has no object, so its pose is the body's centre-of-mass transform times the part's place in
// that frame. A record with neither gives identity.
btTransform worldOf(const ColliderRecord& r) {
    if (r.object) return r.object->getWorldTransform();
    if (r.body && r.body->body) return r.body->body->getWorldTransform() * r.inBody;
    return btTransform::getIdentity();
}

// Distance from p to the nearest point of the segment a-b. The projection is clamped to the ends:
// with a = (0,-1,0), b = (0,1,0) and p = (3,5,0), t is 12/4 = 3, clamped to 1, so the nearest
// point is b and the distance is 5. A segment of no length takes t = 0 instead of dividing by
// zero, and the answer is the distance to a.
float segmentDistance(const btVector3& p, const btVector3& a, const btVector3& b) {
    btVector3 ab = b - a;
    float t = ab.length2() > 0 ? std::clamp((p - a).dot(ab) / ab.length2(), 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).length();
}

// Keeps the nearest candidate per collider.
void keepNearest(std::vector<Candidate>& list, const Candidate& c) {
    // A mesh or a compound can report the same collider many times, so the list is searched by
    // record. It stays short enough for a linear search: one entry per collider hit.
    for (Candidate& e : list)
        if (e.rec == c.rec) {
            // Strictly nearer only: of two hits at the same fraction on one collider, the first
            // reported stays.
            if (c.fraction < e.fraction) e = c;
            return;
        }
    list.push_back(c);
}

// The index is meaningful for mesh colliders built as triangles only; heightfields, convex shapes
// and hits without shape info answer -1.
int triangleOf(const ColliderRecord& r, const btCollisionWorld::LocalShapeInfo* info) {
    if (!info || !r.concave || !dynamic_cast<const MeshCollider*>(r.collider)) return -1;
    // A compound reports the child in the triangle slot when the child has no triangles.
    if (info->m_shapePart < 0) return -1;
    return info->m_triangleIndex;
}

// Bullet takes a hit only when it is nearer than the nearest so far: a collider met later at the
// same distance still comes in, so a tie goes to creation order whatever order the trees are walked in.
float justAbove(float fraction) { return std::nextafter(fraction, 2.0f); }

// Bullet's world ray and sweep tests, walking only the layer trees the mask asks for.
struct LayerRay final : btBroadphaseRayCallback {
    // The exact test takes transforms, not points, so the ray's ends are kept as unrotated
    // transforms.
    btTransform from, to;
    btCollisionWorld::RayResultCallback& result;
    LayerRay(const btVector3& a, const btVector3& b, btCollisionWorld::RayResultCallback& r)
        : from(btQuaternion::getIdentity(), a), to(btQuaternion::getIdentity(), b), result(r) {
        directions(*this, b - a);
    }
    // Fills in what the tree walk's ray-versus-box test reads: the inverse of the unit direction,
    // the sign of each axis and the ray's length. For a delta of (0,-10,0) the direction is
    // (0,-1,0), the inverses are (large, -1, large), the signs (0,1,0) and the length 10. The
    // delta must not be zero, since it is normalized.
    static void directions(btBroadphaseRayCallback& cb, const btVector3& delta) {
        const btVector3 dir = delta.normalized();
        for (int i = 0; i < 3; ++i) {
            // An axis the ray does not move along gets a huge inverse rather than a division by
            // zero: an infinity times a zero distance would be NaN and spoil the box test.
            cb.m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
            cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0f;
        }
        cb.m_lambda_max = dir.dot(delta);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == 0.0f) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // The cheap group test comes first; only objects that pass it get the exact test, which
        // reports each hit through result.addSingleResult.
        if (result.needsCollision(o->getBroadphaseHandle()))
            btCollisionWorld::rayTestSingle(from, to, o, o->getCollisionShape(), o->getWorldTransform(), result);
        return true;
    }
};

// The sweep's twin of LayerRay: the walk follows the path of the shape's origin, and the shape's
// own size has to be given to the tree walk separately, as cast does with lo and hi.
struct LayerSweep final : btBroadphaseRayCallback {
    const btConvexShape& shape;
    btTransform from, to;
    btCollisionWorld::ConvexResultCallback& result;
    LayerSweep(const btConvexShape& s, const btTransform& a, const btTransform& b,
               btCollisionWorld::ConvexResultCallback& r)
        : shape(s), from(a), to(b), result(r) {
        LayerRay::directions(*this, b.getOrigin() - a.getOrigin());
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == 0.0f) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // The last argument is the allowed penetration: zero, so the sweep stops at first touch.
        if (result.needsCollision(o->getBroadphaseHandle()))
            btCollisionWorld::objectQuerySingle(&shape, from, to, o, o->getCollisionShape(), o->getWorldTransform(),
                                                result, 0);
        return true;
    }
};

// Gathers a ray's hits. Each one is traced to its collider, filtered, dropped if the ray starts
// inside that collider, and otherwise kept as the collider's nearest. The value returned tells
// Bullet how far along the ray to keep looking, so returning the current fraction ignores a hit
// without shortening the ray.
struct RayCollector final : btCollisionWorld::RayResultCallback {
    PhysicsWorld& world;
    const PhysicsWorld::CastOptions& opts;
    btVector3 from, to;
    std::vector<Candidate> hits;
    // Remembered so that a collider reported again is dropped without repeating the containment
    // test.
    std::vector<ColliderRecord*> inside;   // colliders found to hold the origin

    RayCollector(PhysicsWorld& w, const PhysicsWorld::CastOptions& o, btVector3 a, btVector3 b)
        : world(w), opts(o), from(a), to(b) {}

    // Replaces Bullet's two-way group and mask test: a cast has no group of its own, so just the
    // object's group is held against the layer mask.
    bool needsCollision(btBroadphaseProxy* p) const override {
        return (p->m_collisionFilterGroup & opts.mask) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const auto* info = r.m_localShapeInfo;
        // A plain shape comes without shape info; the -1 pair then stands for "no part, no
        // triangle".
        ColliderRecord* rec = world.recordAt(r.m_collisionObject, info ? info->m_shapePart : -1,
                                             info ? info->m_triangleIndex : -1);
        if (!rec || !accepts(*rec, opts.mask, opts.triggers)) return m_closestHitFraction;
        if (std::find(inside.begin(), inside.end(), rec) != inside.end()) return m_closestHitFraction;
        // A ray that starts inside a solid shape passes out of it without a hit, and can still hit
        // what lies beyond. Triangle shapes have no inside, so they skip the test.
        if (!rec->concave && world.contains(*rec, from, 0)) {
            inside.push_back(rec);
            return m_closestHitFraction;
        }
        Candidate c;
        c.rec = rec;
        c.fraction = r.m_hitFraction;
        c.point = from.lerp(to, r.m_hitFraction);
        // Some of Bullet's tests give the normal in the object's frame and say so with the flag;
        // it is then turned by the object's rotation to match the others.
        c.normal = normalInWorld ? r.m_hitNormalLocal
                                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        c.triangle = triangleOf(*rec, info);
        keepNearest(hits, c);
        m_collisionObject = r.m_collisionObject;
        // When every hit is wanted the limit stays where it is; narrowing it would hide colliders
        // behind this one.
        if (opts.all) return m_closestHitFraction;
        // After a hit at 0.5 the limit becomes about 0.50000006, so another collider at exactly
        // 0.5 is still reported and cast can choose between the two by creation order.
        m_closestHitFraction = justAbove(std::min(m_closestHitFraction, r.m_hitFraction));
        return m_closestHitFraction;
    }
};

// The sweep's version of RayCollector, with the same limit handling. The start-inside rule uses
// the whole sphere, and it covers triangle shapes too, because a sphere can straddle a surface
// that a point cannot.
struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
    PhysicsWorld& world;
    const PhysicsWorld::CastOptions& opts;
    btVector3 from;
    std::vector<Candidate> hits;
    std::vector<ColliderRecord*> overlapping;

    SweepCollector(PhysicsWorld& w, const PhysicsWorld::CastOptions& o, btVector3 a) : world(w), opts(o), from(a) {}

    bool needsCollision(btBroadphaseProxy* p) const override {
        return (p->m_collisionFilterGroup & opts.mask) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const auto* info = r.m_localShapeInfo;
        ColliderRecord* rec = world.recordAt(r.m_hitCollisionObject, info ? info->m_shapePart : -1,
                                             info ? info->m_triangleIndex : -1);
        if (!rec || !accepts(*rec, opts.mask, opts.triggers)) return m_closestHitFraction;
        if (std::find(overlapping.begin(), overlapping.end(), rec) != overlapping.end()) return m_closestHitFraction;
        // A collider the sphere already overlaps at the start gives no hit at all, rather than one
        // at distance zero.
        if (world.contains(*rec, from, opts.radius)) {
            overlapping.push_back(rec);
            hits.erase(std::remove_if(hits.begin(), hits.end(), [&](const Candidate& c) { return c.rec == rec; }),
                       hits.end());
            return m_closestHitFraction;
        }
        Candidate c;
        c.rec = rec;
        c.fraction = r.m_hitFraction;
        // Despite its name, this point is in world space in Bullet's sweep results, so it needs no
        // transform.
        c.point = r.m_hitPointLocal;
        c.normal = normalInWorld ? r.m_hitNormalLocal
                                 : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        c.triangle = triangleOf(*rec, info);
        keepNearest(hits, c);
        if (opts.all) return m_closestHitFraction;
        m_closestHitFraction = justAbove(std::min(m_closestHitFraction, r.m_hitFraction));
        return m_closestHitFraction;
    }
};

// Collects the colliders touching a probe, each once however many contact points it has. Bullet
// does not use the value addSingleResult returns here, so the zeros carry no meaning.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    int mask;
    bool triggers;
    std::vector<ColliderRecord*> found;

    bool needsCollision(btBroadphaseProxy* p) const override { return (p->m_collisionFilterGroup & mask) != 0; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Distance is negative when the shapes overlap and positive across a gap. A gap of up to a
        // millimetre still counts as touching: 0.0005 passes, 0.002 does not.
        if (cp.getDistance() > 1e-3f) return 0;
        // Bullet may hand over the two objects in either order, so the one that is not the probe
        // is picked.
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
        ColliderRecord* rec = PhysicsWorld::recordOfWrapper(other);
        if (rec && accepts(*rec, mask, triggers) && std::find(found.begin(), found.end(), rec) == found.end())
            found.push_back(rec);
        return 0;
    }
};

// Answers whether the probe penetrates one given collider. The tested object may be a whole body
// with many parts, so contacts with its other colliders are passed over. Only real penetration
// counts, unlike the overlap queries' millimetre of slack.
struct PairOverlap final : btCollisionWorld::ContactResultCallback {
    const ColliderRecord* target;
    const btCollisionObject* probe;
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
        if (cp.getDistance() < 0 && PhysicsWorld::recordOfWrapper(other) == target) hit = true;
        return 0;
    }
};

}  // namespace

// Whether a sphere of `radius` at `point` overlaps the collider (radius 0: the point is inside).
bool PhysicsWorld::contains(const ColliderRecord& r, const btVector3& point, float radius) {
    if (!r.shape) return false;
    const btTransform tr = worldOf(r);
    // The point is taken into the shape's frame, where the box, sphere and capsule tests below are
    // axis-aligned and centred on the origin.
    const btVector3 p = tr.invXform(point);
    const btCollisionShape& s = *r.shape;
    switch (s.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            // The extents with margin are the box's full outer size; Bullet keeps the core smaller
            // by the margin.
            btVector3 h = static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin();
            // The comparisons are strict, so a point exactly on a face is outside and a ray
            // starting there can still hit the box.
            if (radius <= 0) return std::abs(p.x()) < h.x() && std::abs(p.y()) < h.y() && std::abs(p.z()) < h.z();
            // How far the centre lies beyond the faces on each axis, zero within them. For half
            // extents of 1 and a centre at (1.3, 1.4, 0) that is (0.3, 0.4, 0), a distance of 0.5:
            // a radius of 0.6 overlaps, 0.4 does not.
            btVector3 d(std::max(0.0f, std::abs(p.x()) - h.x()), std::max(0.0f, std::abs(p.y()) - h.y()),
                        std::max(0.0f, std::abs(p.z()) - h.z()));
            return d.length() < radius;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return p.length() < static_cast<const btSphereShape&>(s).getRadius() + radius;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(s);
            int up = c.getUpAxis();
            btVector3 a(0, 0, 0), b(0, 0, 0);
            // The half height leaves out the round caps, so a and b are the centres of the caps
            // and the capsule is everything within its radius of that segment.
            a[up] = -c.getHalfHeight();
            b[up] = c.getHalfHeight();
            return segmentDistance(p, a, b) < c.getRadius() + radius;
        }
        default:
            break;
    }
    if (s.isConvex()) {
        btGjkEpaSolver2::sResults res;
        // For the remaining convex shapes, such as hulls, the solver gives the distance between
        // the sphere and the shape, negative once they overlap. It takes the world-space point
        // along with the shape's world transform, not the local p.
        btScalar d = btGjkEpaSolver2::SignedDistance(point, radius, static_cast<const btConvexShape*>(&s), tr, res);
        return d < 0;
    }
    if (radius <= 0) return false;   // one-sided meshes: their back faces already let the ray out
    // A part of a body has no object to test, so the whole body is tested and PairOverlap picks
    // out this collider's contacts.
    const btCollisionObject* target = r.object ? r.object.get() : (r.body ? r.body->body.get() : nullptr);
    if (!target) return false;
    // The probe lives on the stack and is never added to the world; contactPairTest needs just its
    // shape and pose. The shape is declared first so that it outlives the object pointing to it.
    btSphereShape probeShape(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&probeShape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), point));
    PairOverlap cb;
    cb.target = &r;
    cb.probe = &probe;
    m_world->contactPairTest(&probe, const_cast<btCollisionObject*>(target), cb);
    return cb.hit;
}

// Shared by rays and sphere sweeps: syncs moved transforms, walks the layer trees with a
// collector, then sorts and converts its candidates. The answer is ordered nearest first, with at
// most one entry per collider, and at most one entry in total unless o.all is set.
std::vector<RaycastHit> PhysicsWorld::cast(Vector3 origin, Vector3 dir, float maxDistance, const CastOptions& o) {
    std::vector<RaycastHit> out;
    syncIfMoved();
    Vector3 d = dir.normalized();
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // distances.
    if (d == Vector3() || !(maxDistance > 0)) return out;
    // An infinite distance is allowed and ends up as the longest cast. All fractions below are
    // parts of this clamped length, not of maxDistance.
    float length = std::min(maxDistance, kLongestCast);
    btVector3 from = bt(origin), to = bt(origin + d * length);
    std::vector<Candidate> hits;
    if (o.radius <= 0) {
        RayCollector cb(*this, o, from, to);
        // The default ray-versus-convex test drifts by a good part of a metre on wide boxes.
        cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        LayerRay walk(from, to, cb);
        layerTrees().rayTestLayers(from, to, walk, o.mask);
        hits = std::move(cb.hits);
    } else {
        btSphereShape sphere(o.radius);
        SweepCollector cb(*this, o, from);
        const btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
        // The sphere's box, as Bullet's sweep works it out (it does not turn, so no more than that).
        btVector3 lo, hi;
        // With no velocity the time step has no effect, and the result is the sphere's box around
        // the origin: a radius of 0.5 gives -0.5 to 0.5 on each axis. Without it the walk would
        // pass by objects that the sphere's side touches but its centre line misses.
        sphere.calculateTemporalAabb(btTransform::getIdentity(), btVector3(0, 0, 0), btVector3(0, 0, 0), 1.0f, lo, hi);
        LayerSweep walk(sphere, a, b, cb);
        layerTrees().rayTestLayers(from, to, walk, o.mask, lo, hi);
        hits = std::move(cb.hits);
    }
    // Makes the order independent of how the trees were walked: 0.25 comes before 0.5 whatever the
    // creation order, and of two colliders at 0.5 the one created first leads.
    std::sort(hits.begin(), hits.end(), [](const Candidate& a, const Candidate& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.rec->seq < b.rec->seq;
    });
    // Even a single-hit cast can collect several candidates, since a farther collider may be met
    // before a nearer one; the sort has put the wanted one first.
    if (!o.all && hits.size() > 1) hits.resize(1);
    out.reserve(hits.size());
    for (const Candidate& c : hits) {
        RaycastHit h;
        h.point = hv(c.point);
        h.normal = hv(c.normal).normalized();
        // For a length of 20 and a fraction of 0.25 this is 5. In a sphere sweep it is how far the
        // centre travels until the touch, not the distance from the origin to the contact point.
        h.distance = c.fraction * length;
        h.triangleIndex = c.triangle;
        h.collider = c.rec->collider;
        out.push_back(h);
    }
    return out;
}

// Tests a temporary object against the world; the caller's shape has to live only until this
// returns. The answer is in creation order, so it does not depend on the order in which the
// broadphase finds things.
std::vector<Collider*> PhysicsWorld::overlap(btCollisionShape& shape, const btTransform& at, int mask, bool triggers) {
    syncIfMoved();
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(at);
    OverlapCollector cb;
    cb.self = &probe;
    cb.mask = mask;
    cb.triggers = triggers;
    m_world->contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->seq < b->seq; });
    std::vector<Collider*> out;
    out.reserve(cb.found.size());
    for (ColliderRecord* r : cb.found) out.push_back(r->collider);
    return out;
}

// ---- the public face ---------------------------------------------------------------------------

namespace {

// Lets an infinite distance through, as cast clamps it, but not NaN. The name in `what` is that of
// the public method, for the log.
bool castArgsOk(Vector3 origin, Vector3 dir, float maxDistance, const char* what) {
    if (origin.isFinite() && dir.isFinite() && !std::isnan(maxDistance)) return true;
    Log::warning(std::string("Physics.") + what + ": non-finite origin, direction or distance refused");
    return false;
}

std::vector<RaycastHit> castWith(Vector3 origin, Vector3 dir, float maxDistance, int mask, TriggerPolicy t,
                                 float radius, bool all) {
    PhysicsWorld* w = PhysicsWorld::get();
    if (!w) return {};
    PhysicsWorld::CastOptions o;
    o.mask = mask;
    // Casts take triggers only under Collide; the overlap queries below take them under anything
    // but Ignore.
    o.triggers = t == TriggerPolicy::Collide;
    o.radius = radius;
    o.all = all;
    return w->cast(origin, dir, maxDistance, o);
}

// Copies what fits and returns the number written; slots beyond it are left as they were. Hits
// arrive nearest first, so with five hits and three slots the three nearest are kept.
int fill(const std::vector<RaycastHit>& hits, std::span<RaycastHit> results) {
    size_t n = std::min(hits.size(), results.size());
    std::copy_n(hits.begin(), n, results.begin());
    return static_cast<int>(n);
}

// The same for overlaps, whose order is creation order: when space runs out, the colliders created
// last are the ones dropped.
int fill(const std::vector<Collider*>& found, std::span<Collider*> results) {
    size_t n = std::min(found.size(), results.size());
    std::copy_n(found.begin(), n, results.begin());
    return static_cast<int>(n);
}

}  // namespace

// The hit refers to its collider through a handle, looked up anew on each call. These three
// accessors answer null when the handle no longer gives a collider.
SceneObject* RaycastHit::gameObject() const {
    Collider* c = collider.get();
    return c ? &c->sceneObject() : nullptr;
}
Transform* RaycastHit::transform() const {
    Collider* c = collider.get();
    return c ? &c->transform() : nullptr;
}
Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

bool Physics::raycast(Vector3 origin, Vector3 direction, RaycastHit* out, float maxDistance, int layerMask,
                      TriggerPolicy triggers) {
    if (!castArgsOk(origin, direction, maxDistance, "raycast")) return false;
    auto hits = castWith(origin, direction, maxDistance, layerMask, triggers, 0, false);
    if (hits.empty()) return false;
    // The caller's hit is written on success only; after a miss it still holds what it held
    // before.
    if (out) *out = hits[0];
    return true;
}

bool Physics::raycast(const Ray& ray, RaycastHit* out, float maxDistance, int layerMask, TriggerPolicy triggers) {
    return raycast(ray.origin, ray.direction, out, maxDistance, layerMask, triggers);
}

bool Physics::linecast(Vector3 start, Vector3 end, RaycastHit* out, int layerMask, TriggerPolicy triggers) {
    // There is no distance argument to check, so a harmless 0 is passed for it.
    if (!castArgsOk(start, end, 0, "linecast")) return false;
    Vector3 d = end - start;
    float len = d.magnitude();
    // Start and end in the same place give no direction to divide out, so that counts as no hit.
    if (len <= 0) return false;
    // The distance limit is the segment's own length, so nothing past `end` is hit. The clamp in
    // cast applies here as well: a longer segment is followed only for its first 1e5 metres.
    return raycast(start, d / len, out, len, layerMask, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            TriggerPolicy triggers) {
    if (!castArgsOk(origin, direction, maxDistance, "raycastAll")) return {};
    return castWith(origin, direction, maxDistance, layerMask, triggers, 0, true);
}

int Physics::raycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results, float maxDistance,
                             int layerMask, TriggerPolicy triggers) {
    // The full list is gathered and sorted first; the span limits only what is copied out, which
    // is why the nearest hits are the ones that survive.
    return fill(raycastAll(origin, direction, maxDistance, layerMask, triggers), results);
}

bool Physics::sphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* out, float maxDistance,
                         int layerMask, TriggerPolicy triggers) {
    if (!castArgsOk(origin, direction, maxDistance, "sphereCast")) return false;
    // A radius of zero is allowed and makes cast take its ray path, with the ray's rules on back
    // faces and starting inside.
    if (!std::isfinite(radius) || radius < 0) {
        Log::warning("Physics.sphereCast: radius " + std::to_string(radius) + " refused");
        return false;
    }
    auto hits = castWith(origin, direction, maxDistance, layerMask, triggers, radius, false);
    if (hits.empty()) return false;
    if (out) *out = hits[0];
    return true;
}

std::vector<RaycastHit> Physics::sphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                               int layerMask, TriggerPolicy triggers) {
    if (!castArgsOk(origin, direction, maxDistance, "sphereCastAll")) return {};
    if (!std::isfinite(radius) || radius < 0) {
        Log::warning("Physics.sphereCastAll: radius " + std::to_string(radius) + " refused");
        return {};
    }
    return castWith(origin, direction, maxDistance, layerMask, triggers, radius, true);
}

std::vector<Collider*> Physics::overlapSphere(Vector3 center, float radius, int layerMask, TriggerPolicy triggers) {
    if (!center.isFinite() || !std::isfinite(radius) || radius < 0) {
        Log::warning("Physics.overlapSphere: non-finite centre or bad radius refused");
        return {};
    }
    PhysicsWorld* w = PhysicsWorld::get();
    if (!w) return {};
    // The floor turns a zero radius into a tiny sphere, so it works as a point query.
    btSphereShape sphere(std::max(radius, 1e-4f));
    return w->overlap(sphere, btTransform(btQuaternion::getIdentity(), bt(center)), layerMask,
                      triggers != TriggerPolicy::Ignore);
}

int Physics::overlapSphereNonAlloc(Vector3 center, float radius, std::span<Collider*> results, int layerMask,
                                   TriggerPolicy triggers) {
    return fill(overlapSphere(center, radius, layerMask, triggers), results);
}

std::vector<Collider*> Physics::overlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                           int layerMask, TriggerPolicy triggers) {
    if (!center.isFinite() || !halfExtents.isFinite() ||
        !(std::isfinite(orientation.x) && std::isfinite(orientation.y) && std::isfinite(orientation.z) &&
          std::isfinite(orientation.w))) {
        Log::warning("Physics.overlapBox: non-finite centre, size or rotation refused");
        return {};
    }
    PhysicsWorld* w = PhysicsWorld::get();
    if (!w) return {};
    // Negative half extents are read by their size, and a flat or empty box is given a minimal
    // thickness of 1e-4 on the axes that lack it.
    Vector3 half = Vector3::max(Vector3(std::abs(halfExtents.x), std::abs(halfExtents.y), std::abs(halfExtents.z)),
                                Vector3::one() * 1e-4f);
    btBoxShape box(bt(half));
    // The margin is part of the box's size, so it has to stay well below the smallest half extent.
    // Half extents of (0.05, 1, 1) give 0.2 * 0.05 = 0.01; a box of half extent 1 gets the upper
    // limit of 0.04.
    box.setMargin(std::min(0.04f, 0.2f * std::min(half.x, std::min(half.y, half.z))));
    return w->overlap(box, btTransform(bt(orientation.normalized()), bt(center)), layerMask,
                      triggers != TriggerPolicy::Ignore);
}

int Physics::overlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<Collider*> results,
                                Quaternion orientation, int layerMask, TriggerPolicy triggers) {
    return fill(overlapBox(center, halfExtents, orientation, layerMask, triggers), results);
}

Vector3 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::get();
    // Without a world this is the same value a new PhysicsWorld starts with.
    return w ? w->gravity() : Vector3(0, -9.81f, 0);
}

void Physics::setGravity(Vector3 g) {
    if (!g.isFinite()) {
        Log::warning("Physics.setGravity: non-finite gravity refused");
        return;
    }
    if (PhysicsWorld* w = PhysicsWorld::get()) w->setGravity(g);
}

// True means the layers pass through each other, the opposite sense of meets(). Bad layers and a
// missing world answer false.
bool Physics::getIgnoreLayerCollision(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    PhysicsWorld* w = PhysicsWorld::get();
    return w && !w->meets(a, b);
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::warning("Physics.ignoreLayerCollision: layers must be 0..31 (" + std::to_string(a) + ", " +
                     std::to_string(b) + ")");
        return;
    }
    // The matrix stores which layers collide, so the flag is inverted on its way in.
    if (PhysicsWorld* w = PhysicsWorld::get()) w->setMatrixPair(a, b, !ignore);
}

int Physics::layerCollisionMask(int layer) {
    if (layer < 0 || layer > 31) return 0;
    PhysicsWorld* w = PhysicsWorld::get();
    // Bit j of the row says whether `layer` meets layer j. Without a world every layer is reported
    // as colliding; a layer out of range gets an empty mask.
    return w ? static_cast<int>(w->matrixRow(layer)) : kAllLayers;
}

void Physics::syncTransforms() {
    // Uses existing() rather than get(), so asking for a sync does not create a physics world that
    // nothing has needed yet. The two counters below do the same and answer 0.
    if (PhysicsWorld* w = PhysicsWorld::existing()) w->syncIfMoved();
}

int Physics::contactManifoldCount() {
    PhysicsWorld* w = PhysicsWorld::existing();
    // Counts manifolds, not touching pairs: a manifold can exist with no contact points in it
    // while two objects are merely close.
    return w ? w->dynamics().getDispatcher()->getNumManifolds() : 0;
}

int Physics::broadphasePairCount() {
    PhysicsWorld* w = PhysicsWorld::existing();
    // Counts pairs whose bounding boxes overlap, before any exact shape test.
    return w ? w->dynamics().getPairCache()->getNumOverlappingPairs() : 0;
}

}  // namespace host
