// Thin loose boxes on triangles (terrain cells, triangle meshes) are held by their whole face.
//
// Bullet finds one closest point between a box and a triangle each step and keeps up to four in
// the pair's manifold. A box lying flat has no single closest point, so the points it keeps can all
// end up on one side of its centre of mass: a thin item then tips over them, its corner digs in
// and it falls through the ground. Clipping the box's face against the triangle gives the whole
// contact patch in one step instead.
//
// Only for what needs it and takes it well: a dynamic body that hangs on no joint (a ragdoll's
// limbs keep the one-point contact, which holds them) and a box under kThinBoxHalf. Everything else
// (other shapes, jointed and kinematic bodies, casts and sweeps) never sees the clipped contact, so
// how characters move and are hit stays as it was.
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <algorithm>

#include "host/physics/PhysicsWorld.h"

namespace host {

namespace {

// The library's own box-triangle algorithm run on a twin of the box that carries its faces, with
// face clipping switched on.
class BoxFaceAlgorithm final : public btCollisionAlgorithm {
public:
    BoxFaceAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, btCollisionAlgorithm* inner)
        : btCollisionAlgorithm(ci), m_inner(inner) {}
    ~BoxFaceAlgorithm() override {
        m_inner->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(m_inner);
    }

    void processCollision(const btCollisionObjectWrapper* box, const btCollisionObjectWrapper* tri,
                          const btDispatcherInfo& info, btManifoldResult* out) override {
        auto* rec = static_cast<ColliderRecord*>(box->getCollisionShape()->getUserPointer());
        btCollisionObjectWrapper faced(box->m_parent, PhysicsWorld::facedBox(*rec), box->getCollisionObject(),
                                       box->getWorldTransform(), box->m_partId, box->m_index);
        btDispatcherInfo clipped = info;
        clipped.m_enableSatConvex = true;
        m_inner->processCollision(&faced, tri, clipped, out);
    }
    btScalar calculateTimeOfImpact(btCollisionObject* a, btCollisionObject* b, const btDispatcherInfo& info,
                                   btManifoldResult* out) override {
        return m_inner->calculateTimeOfImpact(a, b, info, out);
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override { m_inner->getAllContactManifolds(manifolds); }

private:
    btCollisionAlgorithm* m_inner;   // owned, from the dispatcher's pool
};

// A triangle meets the box of a triangle mesh or terrain cell by cell, each step anew, so whether
// the box takes its faces is settled as each pair's algorithm is made.
struct BoxFaceCreateFunc final : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithmCreateFunc* plain;   // the configuration's: borrowed
    const PhysicsWorld* world;
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* box,
                                                   const btCollisionObjectWrapper* tri) override {
        btCollisionAlgorithm* inner = plain->CreateCollisionAlgorithm(ci, box, tri);
        auto* rec = static_cast<const ColliderRecord*>(box->getCollisionShape()->getUserPointer());
        if (!rec || !world->clipsFaces(*rec, *box->getCollisionObject())) return inner;
        void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxFaceAlgorithm));
        return new (mem) BoxFaceAlgorithm(ci, inner);
    }
};

}  // namespace

void PhysicsWorld::registerBoxFaceContacts() {
    auto f = std::make_unique<BoxFaceCreateFunc>();
    f->plain = m_config->getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE);
    f->world = this;
    m_dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, f.get());
    m_boxFaceFunc = std::move(f);
}

bool PhysicsWorld::clipsFaces(const ColliderRecord& r, const btCollisionObject& o) const {
    if (!r.thinBox || o.getUserIndex() != kObjectBody || o.isStaticOrKinematicObject()) return false;
    return !m_jointed.count(&o);
}

btCollisionShape* PhysicsWorld::facedBox(ColliderRecord& r) {
    if (!r.faced) {
        const auto& box = static_cast<const btBoxShape&>(*r.shape);
        auto twin = std::make_unique<btBoxShape>(box.getHalfExtentsWithMargin());
        twin->setMargin(box.getMargin());
        twin->initializePolyhedralFeatures();
        twin->setUserPointer(&r);   // contact callbacks find the collider through it
        r.faced = std::move(twin);
    }
    return r.faced.get();
}

void PhysicsWorld::noteJointedBodies() {
    if (m_jointedAt == m_jointEdits) return;
    m_jointedAt = m_jointEdits;
    m_jointed.clear();
    for (const JointRecord* j : m_jointList)
        if (j->constraint) {
            m_jointed.insert(&j->constraint->getRigidBodyA());
            m_jointed.insert(&j->constraint->getRigidBodyB());
        }
}

}  // namespace host
