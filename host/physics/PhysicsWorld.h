// The Bullet side of one world's physics: the records behind colliders, bodies and joints, the
// dynamics world, and the passes of a fixed step. Internal to host/physics: only its sources
// include this header (and through it Bullet).
//
// A step (World calls simulate, then dispatchContacts):
//   1. sync: colliders and bodies whose transforms moved are pushed in (dynamic bodies teleport),
//      kinematic bodies follow theirs, dirty shapes and compounds are rebuilt;
//   2. our own drag, hinge springs and wheels add their forces;
//   3. one btDiscreteDynamicsWorld step of the fixed step;
//   4. dynamic bodies are written back to their transforms, joints project;
//   5. contacts: the manifolds' collider pairs are compared with the last step's: enter, stay, exit.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/core/World.h"
#include "host/physics/CharacterController.h"
#include "host/physics/Collision.h"
#include "host/physics/Collider.h"
#include "host/physics/Joint.h"
#include "host/physics/Physics.h"
#include "host/physics/Rigidbody.h"
#include "host/physics/WheelCollider.h"

namespace host {

struct BodyRecord;
class LayerTreeBroadphase;

// Tags in btCollisionObject::getUserIndex(): what the user pointer holds.
enum : int { kObjectCollider = 1, kObjectBody = 2 };

inline btVector3 bt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 hv(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion hq(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// A collider in the world. Solid colliders under a body are parts of the body's shape; static,
// trigger and controller colliders have their own collision object.
struct ColliderRecord {
    Collider* collider = nullptr;                      // borrowed: it removes itself before it goes
    Transform* transform = nullptr;                    // the collider's, kept: every sync reads it
    CharacterController* controller = nullptr;         // the collider itself, when it is one
    WheelCollider* wheel = nullptr;                    // likewise
    uint64_t seq = 0;                                  // collider creation order
    std::unique_ptr<btCollisionShape> shape;           // scaled; null for an empty collider
    std::unique_ptr<btTriangleIndexVertexArray> meshArrays;   // mesh colliders: views of the arrays below
    std::vector<float> vertices;                       // scaled, x y z per vertex
    std::vector<int> indices;                          // the mesh's concatenated list
    std::vector<float> heights;                        // heightfield copy, in metres
    bool concave = false;                              // a triangle mesh or heightfield
    btTransform offset = btTransform::getIdentity();   // shape frame in its object's unscaled frame
    std::unique_ptr<btCollisionObject> object;         // own object, when not a part of a body
    BodyRecord* body = nullptr;                        // the attached body, or null
    int childIndex = -1;                               // in the body's compound; -1 when the body uses the shape as is
    btTransform inBody = btTransform::getIdentity();   // shape frame in the body's centre-of-mass frame
    uint32_t shapeVersion = 0;
    uint64_t meshRevision = 0;                         // mesh colliders: the mesh's revision the shape was built from
    Vector3 scale{1, 1, 1};                            // lossy scale the shape was built for
    int layer = 0;
    bool trigger = false;
    uint64_t stamp = 0;                                // transform change stamp last seen
    const PhysicMaterial* material = nullptr;          // the collider's shared one, read by every new contact point
    // Contact hooks that a component on its object or its body's object may override, as worked
    // out at `listenersAt` (bits as in Contacts.cpp); 0 once a component joins or leaves either
    // object, and stale once the world learns a type is quiet.
    uint8_t listeners = 0;
    uint64_t listenersAt = 0;
    bool thinBox = false;                              // a box under kThinBoxHalf (BoxFaceContacts.cpp)
    std::unique_ptr<btCollisionShape> faced;           // its twin with faces, made at its first clipped contact
    bool ownObject() const { return object != nullptr; }
};

// [Units: m] a box whose smallest half extent is below this is thin: loose, it is held on
// triangles by its whole face (BoxFaceContacts.cpp).
constexpr float kThinBoxHalf = 0.1f;

// A mesh collider's triangle tree while no record holds it, with what it was built from.
struct KeptMeshShape {
    uint32_t shapeVersion = 0;
    const Mesh* mesh = nullptr;
    uint64_t meshRevision = 0;
    Vector3 scale;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArrays;   // views of the arrays below
    std::vector<float> vertices;
    std::vector<int> indices;
};

struct BodyRecord {
    Rigidbody* rb = nullptr;                           // borrowed
    Transform* transform = nullptr;                    // the body's, kept: every sync reads it
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRecord*> parts;                // solid colliders, in creation order
    std::vector<ColliderRecord*> triggers;             // trigger colliders that follow the body
    std::vector<ColliderRecord*> children;             // compound child index -> collider
    ColliderRecord* solo = nullptr;                    // the solid part whose shape the body uses as is
    Vector3 com;                                       // object-local, unscaled
    bool inWorld = false;
    bool dirty = true;                                 // parts, masses or modes changed: rebuild before use
    bool kinematic = false;
    uint32_t version = 0;                              // grows when the centre-of-mass frame is rebuilt
    uint64_t stamp = 0;
    Vector3 preStepVelocity;                           // for the contacts' relative velocity
    bool listens = false;                              // a part listens for collisions, as of `listensAt`
    uint64_t listensAt = 0;                            // 0 once a part or a listener may have changed
};

// Where a collider's own object goes: its object's pose with the shape's offset; the capsule
// controller stays upright whatever its object's rotation.
btTransform ownObjectPose(const ColliderRecord& r);

struct JointRecord {
    Joint* joint = nullptr;                            // borrowed
    // The joint's kind, known when it joins: the step reads it for every joint.
    FixedJoint* fixed = nullptr;
    HingeJoint* hinge = nullptr;
    CharacterJoint* character = nullptr;
    ConfigurableJoint* configurable = nullptr;
    Rigidbody* own = nullptr;                          // the body on the joint's object, as last looked up
    bool ownKnown = false;                             // false once a component joined or left that object
    btVector3 angularLo, angularHi;                    // a character joint's limits as last set, in radians
    std::unique_ptr<btTypedConstraint> constraint;
    BodyRecord* a = nullptr;                           // the joint's own body
    BodyRecord* b = nullptr;                           // the connected one, or null for the world
    uint32_t versionA = 0, versionB = 0, jointVersion = 0;
    btTransform frameA, frameB;                        // anchor frames in the bodies' centre-of-mass frames
};

class PhysicsWorld final : public PhysicsScene {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    static PhysicsWorld* get();                        // the current world's, made on first use; null without a world
    static PhysicsWorld* existing();                   // the current world's when it has one

    // ---- PhysicsScene ----
    void simulate(float dt) override;
    void dispatchContacts() override;
    void componentsChanged(SceneObject& o) override;   // its records' listeners, its joints' bodies

    // ---- membership (components call these from onEnable / onDisable) ----
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);                 // trigger flag or shape
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void bodyChanged(Rigidbody& rb);                   // mass, kinematic, mode, centre of mass
    void addJoint(Joint& j);
    void removeJoint(Joint& j);

    // ---- sync ----
    void syncIfMoved();                                // before a query: push what moved since the last sync
    void rebuildBody(BodyRecord& b);
    btTransform bodyFrame(const BodyRecord& b) const;  // centre-of-mass frame from the transform

    // ---- queries (Queries.cpp) ----
    struct CastOptions {
        int mask = Physics::kAllLayers;
        bool triggers = false;
        float radius = 0;                              // 0: a ray
        bool all = false;
    };
    std::vector<RaycastHit> cast(Vector3 origin, Vector3 dir, float maxDistance, const CastOptions& o);
    std::vector<Collider*> overlap(btCollisionShape& shape, const btTransform& at, int mask, bool triggers);
    bool contains(const ColliderRecord& r, const btVector3& point, float radius);   // overlaps a small sphere there

    // ---- character controller (CharacterController.cpp) ----
    struct SweepHit {
        ColliderRecord* rec = nullptr;
        float fraction = 1;
        btVector3 point, normal;
    };
    // The nearest solid hit of the controller's capsule swept from `from` to `to`.
    bool sweepController(const ColliderRecord& self, const btVector3& from, const btVector3& to, SweepHit& out);
    // Pushes the controller out of what it starts inside; answers the correction.
    btVector3 recoverController(const ColliderRecord& self, const btVector3& at);
    void placeController(ColliderRecord& self);        // after a move: the collision object follows
    // Whether the face under a touch is flat enough to stand on: the capsule's round bottom meets a
    // step's edge at a slant, so the face itself is probed just inside the touch.
    bool walkableBelow(const ColliderRecord& self, const SweepHit& touch, float cosLimit);

    // ---- lookups ----
    ColliderRecord* recordAt(const btCollisionObject* o, int partId, int index) const;
    static ColliderRecord* recordOfWrapper(const btCollisionObjectWrapper* w);
    bool meets(int layerA, int layerB) const { return (m_matrix[layerA] >> layerB) & 1u; }
    uint32_t matrixRow(int layer) const { return m_matrix[layer]; }
    void setMatrixPair(int a, int b, bool collide);
    Vector3 gravity() const { return m_gravity; }
    void setGravity(Vector3 g);
    btDiscreteDynamicsWorld& dynamics() { return *m_world; }
    LayerTreeBroadphase& layerTrees();                 // the broadphase, with its trees for casts
    uint64_t stepCount() const { return m_steps; }
    // Whether Bullet should find the contact points of a pair of its objects (Contacts.cpp).
    bool needsNarrowphase(const btCollisionObject& a, const btCollisionObject& b);

    // ---- thin boxes on triangles (BoxFaceContacts.cpp) ----
    bool clipsFaces(const ColliderRecord& r, const btCollisionObject& o) const;   // a thin box on a loose body
    static btCollisionShape* facedBox(ColliderRecord& r);                         // its twin with faces

private:
    friend struct PhysicsAccess;

    void loadSettings();                               // content/physics.json
    void registerBoxFaceContacts();
    void noteJointedBodies();                          // before a step: the bodies any joint holds
    ColliderRecord* makeRecord(Collider& c);
    bool buildShape(ColliderRecord& r);                // false (and a null shape) for an empty collider
    void keepMeshShape(ColliderRecord& r);             // a triangle tree goes back to its collider
    void attach(ColliderRecord& r);                    // joins its body or gets its own object
    void detach(ColliderRecord& r);
    void addOwnObject(ColliderRecord& r);
    void wakeBodiesTouching(btCollisionObject& trigger);  // sleeping bodies whose boxes meet it
    void removeOwnObject(ColliderRecord& r);
    BodyRecord* bodyFor(const Collider& c) const;
    void reattachAll();                                // after parenting changes
    void setFilters(ColliderRecord& r);
    std::pair<uint32_t, uint32_t> bodyFilter(BodyRecord& b);   // broadphase group and mask
    void addBodyToWorld(BodyRecord& b);
    void removeBodyFromWorld(BodyRecord& b);
    void syncPoses(bool stepping);
    void updateAabb(btCollisionObject& o, bool stepping);   // now, or by the step when it is awake
    int freshMark() const { return static_cast<int>(m_steps & 0x3fffffff) + 1; }   // a box set now is the next step's
    void flushAabbs();
    void findPairsAgain();                             // for m_pairsAgain, against every box its leaf meets
    void writeBack();
    void applyDrag(float dt);
    void syncJoints();
    void buildJoint(JointRecord& j);
    void applyJointForces(float dt);
    void projectJoints();

    std::unique_ptr<btDefaultCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionAlgorithmCreateFunc> m_boxFaceFunc;   // outlives the dispatcher's use of it
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btOverlappingPairCache> m_pairCache;   // outlives the broadphase that uses it
    std::unique_ptr<btBroadphaseInterface> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    std::unique_ptr<btOverlapFilterCallback> m_filter;
    std::unique_ptr<btEmptyShape> m_emptyShape;

    std::unordered_map<const Collider*, std::unique_ptr<ColliderRecord>> m_colliders;
    std::unordered_map<const Rigidbody*, std::unique_ptr<BodyRecord>> m_bodies;
    std::unordered_map<const Joint*, std::unique_ptr<JointRecord>> m_joints;
    std::vector<BodyRecord*> m_bodyList;               // in the order they joined
    std::vector<ColliderRecord*> m_ownObjects;         // colliders with their own object
    std::vector<WheelCollider*> m_wheels;
    std::vector<JointRecord*> m_jointList;
    std::unordered_set<const btCollisionObject*> m_jointed;   // bodies a joint held at the step's start
    uint64_t m_jointEdits = 0, m_jointedAt = UINT64_MAX;      // constraints made or dropped; as m_jointed saw them
    std::vector<btCollisionObject*> m_staleAabbs;      // moved by the stepping sync; the step updates them
    std::vector<btCollisionObject*> m_pairsAgain;      // may have gained a listener: pairs looked for before the step
    bool m_sweeping = false;                           // a continuous body is in this step

    uint32_t m_matrix[32];                             // bit j of row i: layers i and j meet
    Vector3 m_gravity{0, -9.81f, 0};
    uint64_t m_syncedClock = UINT64_MAX;               // Transform::changeClock() at the last sync
    uint64_t m_parentChanges = 0;
    uint64_t m_layerChanges = 0;
    uint64_t m_shapeEdits = UINT64_MAX;                // Collider::shapeEditCount() at the last stepping sync
    uint64_t m_steps = 0;
    float m_dt = 0.02f;

    // contacts (Contacts.cpp)
    enum class Event { Enter = 0, Stay = 1, Exit = 2 };
    struct Side {
        Collider* collider = nullptr;                  // checked against `handle` before each use
        Handle handle;
        Rigidbody* body = nullptr;
        Handle bodyHandle;
        Vector3 velocity;                              // before the step
    };
    struct Source {                                    // where a pair's contact points are
        uint64_t key;
        btPersistentManifold* manifold;                // valid until the next step or one of its objects leaves
        const btCollisionObject* body0;
        const btCollisionObject* body1;
        int point;                                     // -1: every point of the manifold
        bool zeroIsA;                                  // the manifold's body0 is side a
    };
    struct Touch {
        uint64_t key = 0;                              // (low seq << 32) | high seq
        bool trigger = false;
        uint8_t listenA = 0, listenB = 0;              // hooks either side may listen to; 0: sides left empty
        Side a, b;                                     // a has the lower creation order
        size_t firstSource = 0, sourceCount = 0;       // in m_sources
    };
    struct PendingEvent {
        uint64_t key;
        size_t touch;
        Event event;
    };
    struct PairState {
        uint64_t key;
        bool trigger;
    };
    Side sideOf(const ColliderRecord* r) const;
    uint8_t listenersOf(ColliderRecord& r);
    bool bodyListens(BodyRecord& b);                   // for collisions, on any of its parts
    uint8_t hooksOf(const Component& c) const;         // the hooks a component's type may override
    bool listensForCollisions(const btCollisionObject& o);
    void setSides(Touch& t, ColliderRecord* a, ColliderRecord* b);
    void gatherTouches();
    void fillRecord(const Touch& t);
    void deliver(const Touch& t, Event e);

    std::vector<PairState> m_pairs;                    // touching after the last step, in key order
    std::unordered_set<uint64_t> m_gone;               // seqs removed since the last dispatch
    std::vector<Touch> m_touches;                      // this step's, reused
    std::vector<Source> m_sources;
    std::vector<PendingEvent> m_events;
    std::vector<std::pair<Component*, Handle>> m_receivers;
    std::unordered_map<const std::type_info*, uint8_t> m_quiet;   // hooks a type leaves to the default
    uint64_t m_listenEpoch = 1;                        // grows when m_quiet learns a hook: every answer is stale
    Collision m_recordA;                               // this pair's contacts as seen from side a
    // Objects taken out of the world (or refiltered) while callbacks run: Bullet frees their
    // manifolds, so their contact points are no longer read.
    bool m_dispatching = false;
    std::unordered_set<const btCollisionObject*> m_unpaired;
    void unpaired(const btCollisionObject* o) {
        if (m_dispatching) m_unpaired.insert(o);
    }
    Collision m_scratch;                               // reused for each delivery
};

}  // namespace host
