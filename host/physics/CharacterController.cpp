// The capsule controller's collide-and-slide on Bullet convex sweeps. A move runs three passes:
// up (the step offset when walking on ground, plus any upward motion), sideways (sliding along
// walls, climbing walkable slopes, up to four bends), and down (the step offset again plus any
// downward motion), which finds the ground. A step higher than the offset stops the sideways pass,
// so the down pass brings the capsule back to where it stood.
#include "host/physics/CharacterController.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collision.h"
#include "host/physics/PhysicsWorld.h"

namespace host {

HOST_REGISTER(CharacterController)

namespace {

constexpr int kSlideBends = 4;
constexpr float kDeg = 3.14159265358979f / 180.0f;

bool partOf(const Collider& c, const Transform& root) { return c.transform().isChildOf(root); }

struct ControllerSweep final : btCollisionWorld::ConvexResultCallback {
    PhysicsWorld& world;
    const ColliderRecord& self;
    btVector3 dir;
    PhysicsWorld::SweepHit best;

    ControllerSweep(PhysicsWorld& w, const ColliderRecord& s, btVector3 d) : world(w), self(s), dir(d) {}

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const auto* info = r.m_localShapeInfo;
        ColliderRecord* rec = world.recordAt(r.m_hitCollisionObject, info ? info->m_shapePart : -1,
                                             info ? info->m_triangleIndex : -1);
        if (!rec || rec == &self || rec->trigger || !rec->shape) return m_closestHitFraction;
        if (!world.meets(self.collider->sceneObject().layer(), rec->collider->sceneObject().layer()))
            return m_closestHitFraction;
        if (partOf(*rec->collider, self.collider->transform())) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(dir) >= 0) return m_closestHitFraction;   // a surface we are leaving
        if (r.m_hitFraction < best.fraction ||
            (r.m_hitFraction == best.fraction && best.rec && rec->seq < best.rec->seq)) {
            best.rec = rec;
            best.fraction = r.m_hitFraction;
            best.point = r.m_hitPointLocal;
            best.normal = n.normalized();
        }
        m_closestHitFraction = std::min(m_closestHitFraction, r.m_hitFraction);
        return m_closestHitFraction;
    }
};

struct ControllerContacts final : btCollisionWorld::ContactResultCallback {
    PhysicsWorld& world;
    const ColliderRecord& self;
    const btCollisionObject* probe;
    btVector3 push{0, 0, 0};
    ControllerContacts(PhysicsWorld& w, const ColliderRecord& s, const btCollisionObject* p)
        : world(w), self(s), probe(p) {}

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        bool probeIsA = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = probeIsA ? w1 : w0;
        ColliderRecord* rec = PhysicsWorld::recordOfWrapper(other);
        if (!rec || rec == &self || rec->trigger || cp.getDistance() > -1e-4f) return 0;
        if (!world.meets(self.collider->sceneObject().layer(), rec->collider->sceneObject().layer())) return 0;
        if (partOf(*rec->collider, self.collider->transform())) return 0;
        btVector3 n = probeIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;   // towards the capsule
        btVector3 p = n * -cp.getDistance();
        // The deepest push along each axis: several contacts on one wall don't add up.
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[i]) > std::abs(push[i])) push[i] = p[i];
        return 0;
    }
};

}  // namespace

// ---- the world's side --------------------------------------------------------------------------

bool PhysicsWorld::sweepController(const ColliderRecord& self, const btVector3& from, const btVector3& to,
                                   SweepHit& out) {
    btVector3 d = to - from;
    if (d.length2() < 1e-12f) return false;
    ControllerSweep cb(*this, self, d.normalized());
    m_world->convexSweepTest(static_cast<const btConvexShape*>(self.shape.get()),
                             btTransform(btQuaternion::getIdentity(), from),
                             btTransform(btQuaternion::getIdentity(), to), cb, 0);
    if (!cb.best.rec) return false;
    out = cb.best;
    return true;
}

btVector3 PhysicsWorld::recoverController(const ColliderRecord& self, const btVector3& at) {
    btVector3 total(0, 0, 0);
    btCollisionObject probe;
    probe.setCollisionShape(self.shape.get());
    for (int i = 0; i < 4; ++i) {
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), at + total));
        ControllerContacts cb(*this, self, &probe);
        m_world->contactTest(&probe, cb);
        if (cb.push.length2() < 1e-10f) break;
        total += cb.push;
    }
    return total;
}

bool PhysicsWorld::walkableBelow(const ColliderRecord& self, const SweepHit& touch, float cosLimit) {
    if (touch.normal.y() >= cosLimit) return true;
    btVector3 inward(-touch.normal.x(), 0, -touch.normal.z());
    if (inward.length2() > 1e-12f) inward.normalize();
    btVector3 from = touch.point + inward * 0.02f + btVector3(0, 0.05f, 0);
    btVector3 to = from - btVector3(0, 0.1f, 0);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    m_world->rayTest(from, to, cb);
    if (!cb.hasHit() || recordAt(cb.m_collisionObject, -1, -1) == &self) return false;
    return cb.m_hitNormalWorld.normalized().y() >= cosLimit;
}

void PhysicsWorld::placeController(ColliderRecord& self) {
    if (!self.object) return;
    self.object->setWorldTransform(ownObjectPose(self));
    m_world->updateSingleAabb(self.object.get());
    self.stamp = self.collider->transform().worldChangeStamp();
}

// ---- the component -----------------------------------------------------------------------------

void CharacterController::setHeight(float h) {
    if (!finiteOrWarn(h, "height")) return;
    if (h < 0) {
        Log::warning("CharacterController: negative height refused");
        return;
    }
    m_height = h;
    shapeChanged();
}
void CharacterController::setRadius(float r) {
    if (!finiteOrWarn(r, "radius")) return;
    if (r < 0) {
        Log::warning("CharacterController: negative radius refused");
        return;
    }
    m_radius = r;
    shapeChanged();
}
void CharacterController::setCenter(Vector3 c) {
    if (!finiteOrWarn(c, "center")) return;
    m_center = c;
    shapeChanged();
}
void CharacterController::setStepOffset(float s) {
    if (finiteOrWarn(s, "step offset")) m_stepOffset = std::max(0.0f, s);
}
void CharacterController::setSlopeLimit(float d) {
    if (finiteOrWarn(d, "slope limit")) m_slopeLimit = std::clamp(d, 0.0f, 180.0f);
}
void CharacterController::setSkinWidth(float s) {
    if (finiteOrWarn(s, "skin width")) m_skinWidth = std::max(0.0001f, s);
}
void CharacterController::setMinMoveDistance(float d) {
    if (finiteOrWarn(d, "min move distance")) m_minMoveDistance = std::max(0.0f, d);
}

Bounds CharacterController::bounds() const {
    Vector3 s = transform().lossyScale();
    float r = m_radius * std::max(std::abs(s.x), std::abs(s.z));
    float h = std::max(m_height * std::abs(s.y), 2 * r);
    return Bounds(transform().transformPoint(m_center), {2 * r, h, 2 * r});
}

namespace {

struct Touch {
    PhysicsWorld::SweepHit hit;
    btVector3 dir;
    float length = 0;
};

// One try at a move: where the capsule ends, the sides touched and the surfaces met, in order.
struct Attempt {
    btVector3 pos;
    uint32_t flags = CollisionNone;
    std::vector<Touch> touches;
    bool badStep = false;                              // the step-up ended too high or on too steep ground
};

}  // namespace

uint32_t CharacterController::move(Vector3 motion) {
    if (!motion.isFinite()) {
        Log::warning("CharacterController.move: non-finite motion refused");
        return m_flags;
    }
    PhysicsWorld* w = PhysicsWorld::existing();
    ColliderRecord* self = record();
    if (!w || !self || !self->object) {
        Log::warning("CharacterController.move called on an inactive controller");
        return CollisionNone;
    }
    w->syncIfMoved();   // a position set since the last move is a teleport
    Transform& t = transform();
    const Vector3 startPos = t.position();
    const btVector3 start = ownObjectPose(*self).getOrigin();
    const float dt = Time::deltaTime();
    if (motion.magnitude() < m_minMoveDistance) {
        m_velocity = Vector3();
        return m_flags;
    }

    const btVector3 from = start + w->recoverController(*self, start);
    const float skin = m_skinWidth;
    const float cosLimit = std::cos(m_slopeLimit * kDeg);
    const btVector3 up(0, 1, 0);
    const float vertical = motion.y;
    const btVector3 horizontal(motion.x, 0, motion.z);
    const auto& capsule = static_cast<const btCapsuleShape&>(*self->shape);
    const float feet = from.y() - capsule.getHalfHeight() - capsule.getRadius();

    auto run = [&](bool stepping) {
        Attempt at;
        at.pos = from;
        // Moves along `delta` until something is hit; answers how far it went. The sweep reaches a
        // skin further, and the capsule stops a skin off the surface, measured along its normal.
        auto advance = [&](const btVector3& delta, PhysicsWorld::SweepHit& hit, bool& touched) {
            float len = delta.length();
            touched = false;
            if (len < 1e-7f) return 0.0f;
            btVector3 dir = delta / len;
            if (!w->sweepController(*self, at.pos, at.pos + dir * (len + skin), hit)) {
                at.pos += delta;
                return len;
            }
            float facing = std::max(0.5f, -dir.dot(hit.normal));
            float go = hit.fraction * (len + skin) - skin / facing;
            if (go >= len) {   // the surface lies beyond this move
                at.pos += delta;
                return len;
            }
            touched = true;
            go = std::max(0.0f, go);
            at.pos += dir * go;
            return go;
        };
        const float stepUp = stepping ? m_stepOffset : 0.0f;

        // 1. up
        float lifted = 0;
        if (float want = stepUp + std::max(vertical, 0.0f); want > 0) {
            PhysicsWorld::SweepHit hit;
            bool touched = false;
            lifted = advance(up * want, hit, touched);
            if (touched) {
                if (vertical > 0) at.flags |= CollisionAbove;
                at.touches.push_back({hit, up, want - lifted});
            }
        }
        const float stepLifted = std::min(lifted, stepUp);

        // 2. sideways
        btVector3 remaining = horizontal;
        for (int bend = 0; bend < kSlideBends && remaining.length2() > 1e-12f; ++bend) {
            PhysicsWorld::SweepHit hit;
            bool touched = false;
            float want = remaining.length();
            btVector3 dir = remaining / want;
            float went = advance(remaining, hit, touched);
            if (!touched) break;
            const btVector3 n = hit.normal;
            // Above the step offset nothing is climbed, whatever the slant where the round bottom touches.
            const bool walkable = n.y() >= cosLimit && n.y() > 0.01f && hit.point.y() <= feet + m_stepOffset + 1e-3f;
            if (!walkable) at.flags |= CollisionSides;
            at.touches.push_back({hit, dir, want - went});
            btVector3 left = dir * (want - went);
            if (walkable) {
                left -= n * left.dot(n);   // up the slope
            } else {
                btVector3 wall(n.x(), 0, n.z());
                if (wall.length2() > 1e-12f) {
                    wall.normalize();
                    left -= wall * left.dot(wall);   // along the wall, never up it
                } else {
                    left.setZero();
                }
            }
            remaining = left;
        }

        // 3. down
        if (float drop = stepLifted + std::max(-vertical, 0.0f); drop > 0) {
            PhysicsWorld::SweepHit hit;
            bool touched = false;
            float went = advance(-up * drop, hit, touched);
            if (touched) {
                if (hit.normal.y() > 0.01f) at.flags |= CollisionBelow;
                else at.flags |= CollisionSides;
                at.touches.push_back({hit, -up, drop - went});
                // A step lands no higher than the offset, on ground it can stand on.
                if (stepping && at.pos.y() > from.y() + 1e-4f &&
                    (hit.point.y() > feet + m_stepOffset + 1e-3f || !w->walkableBelow(*self, hit, cosLimit)))
                    at.badStep = true;
            }
        }
        return at;
    };

    // Steps are taken only walking on ground, and a step that ends too high or on a too-steep slope
    // is undone: the same move again without it, so neither can be climbed a step at a time.
    const bool canStep = (m_flags & CollisionBelow) && horizontal.length2() > 1e-12f && m_stepOffset > 0;
    Attempt result = run(canStep);
    if (canStep && result.badStep) result = run(false);

    Vector3 moved = hv(result.pos - start);
    t.setPosition(startPos + moved);
    w->placeController(*self);
    m_velocity = dt > 0 ? moved / dt : Vector3();
    m_flags = result.flags;

    // The touched surfaces, in the order met, while the move is still the caller's. Callbacks may
    // destroy things: the surfaces are held by handle from here on.
    Ref<CharacterController> alive(this);
    std::vector<Ref<Collider>> surfaces;
    for (const Touch& touch : result.touches) surfaces.emplace_back(touch.hit.rec->collider);
    for (size_t i = 0; i < result.touches.size(); ++i) {
        const Touch& touch = result.touches[i];
        Ref<Collider> surface = surfaces[i];
        if (!surface) continue;
        ControllerColliderHit hit;
        hit.controller = this;
        hit.collider = surface.get();
        hit.point = hv(touch.hit.point);
        hit.normal = hv(touch.hit.normal);
        hit.moveDirection = hv(touch.dir);
        hit.moveLength = touch.length;
        std::vector<Ref<Component>> comps;
        for (auto& c : sceneObject().components()) comps.emplace_back(c.get());
        for (auto& r : comps) {
            if (!alive || !surface) break;
            Component* c = r.get();
            if (c && !c->isPendingDestroy() && c->hasAwoken()) c->onControllerColliderHit(hit);
        }
        if (!alive) return result.flags;
    }
    return result.flags;
}

void CharacterController::describe(TypeBuilder<CharacterController>& t) {
    t.field("height", &CharacterController::m_height)
        .field("radius", &CharacterController::m_radius)
        .field("center", &CharacterController::m_center)
        .field("stepOffset", &CharacterController::m_stepOffset)
        .field("slopeLimit", &CharacterController::m_slopeLimit)
        .field("skinWidth", &CharacterController::m_skinWidth)
        .field("minMoveDistance", &CharacterController::m_minMoveDistance);
}

SceneObject* ControllerColliderHit::gameObject() const { return collider ? &collider->sceneObject() : nullptr; }
Rigidbody* ControllerColliderHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

}  // namespace host
