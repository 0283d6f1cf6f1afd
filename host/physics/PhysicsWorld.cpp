/*
 * Mirrors a world's colliders, rigidbodies and joints in Bullet, steps them and writes the
 * resulting poses back. attach finds the body a collider belongs to: solid ones become parts of
 * that body's shape through rebuildBody, while triggers and colliders without a body get a
 * collision object of their own. simulate pushes moved transforms in, applies drag, joint and
 * wheel forces, lets Bullet step and then copies poses out. Records keep change stamps and shape
 * versions that these passes compare, so code that writes a pose on either side must store the new
 * stamp too.
 */
#include "host/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/physics/LayerTrees.h"

namespace host {

namespace {

// Broadphase pairs: the layer matrix, and only pairs whose contact points could matter: never two
// things that cannot move (static against static), and never two the solver does not push (static
// or kinematic) that nobody hears. The dbvt asks again only when a box leaves its leaf, so the world
// looks again for the pairs of an object that gains a listener (PhysicsWorld::findPairsAgain).
struct LayerFilter final : btOverlapFilterCallback {
    PhysicsWorld& world;
    explicit LayerFilter(PhysicsWorld& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        // Both directions must agree: each side's group has to meet the other's mask. One layer
        // refusing the other is enough to turn the pair down.
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        // User index 2 is 0 only on the static objects addOwnObject makes. Bodies, controllers and
        // triggers riding on a body carry 1, even when they are kinematic.
        if (oa->getUserIndex2() == 0 && ob->getUserIndex2() == 0) return false;
        return world.needsNarrowphase(*oa, *ob);
    }
};

// Bullet's pair cache, with each proxy's pairs known: taking a proxy out (or refiltering it) scans
// every pair in the world otherwise, which made adding a crowd of ragdolls cost its square. The
// pairs go in the order the full scan would take them, so the cache ends the same.
//
// Each proxy lists its pairs by their index in the pair array, and each pair knows where it
// stands in its two proxies' lists, so a pair leaves both in constant time (the ground is in a
// pair with most of a crowd). Bullet appends a new pair and fills a removed one's place with the
// last: the lists follow the same moves.
class LinkedPairCache final : public btHashedOverlappingPairCache {
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override {
        // Bullet returns the existing pair for a duplicate and null for a refused one, so only a
        // grown count tells that a pair was added. With 5 pairs held, the new one has index 5, the
        // old count.
        const int before = getNumOverlappingPairs();
        btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
        if (getNumOverlappingPairs() > before) {
            // The proxies are read from the pair, not from a and b, because Bullet may store them
            // in the other order. The first reference survives the second lookup: an unordered_map
            // does not move its elements when it grows.
            std::vector<int>& l0 = m_links[pair->m_pProxy0];
            std::vector<int>& l1 = m_links[pair->m_pProxy1];
            l0.push_back(before);
            l1.push_back(before);
            m_ends.push_back({static_cast<int>(l0.size()) - 1, static_cast<int>(l1.size()) - 1});
        }
        return pair;
    }
    void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* d) override {
        // The links are mended while the pair array still holds both the leaving pair and the last
        // one; the base class shifts the array only at the end. A pair that is not found changes
        // no links.
        if (const btBroadphasePair* pair = findPair(a, b)) {
            const int i = static_cast<int>(pair - getOverlappingPairArrayPtr());
            const int last = getNumOverlappingPairs() - 1;
            unlink(pair->m_pProxy0, m_ends[i].in0);
            unlink(pair->m_pProxy1, m_ends[i].in1);
            if (i != last) {   // the last pair takes this one's place
                // Removing pair 1 of 5 puts pair 4 in place 1, so both lists that named 4 must now
                // name 1. m_ends[last] is read after the two unlink calls, since they may just
                // have changed the last pair's places.
                const btBroadphasePair& moved = getOverlappingPairArrayPtr()[last];
                m_links[moved.m_pProxy0][m_ends[last].in0] = i;
                m_links[moved.m_pProxy1][m_ends[last].in1] = i;
                m_ends[i] = m_ends[last];
            }
            m_ends.pop_back();
        }
        return btHashedOverlappingPairCache::removeOverlappingPair(a, b, d);
    }
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* d) override {
        // Cleaning frees a pair's algorithm but leaves the pair in the array, so the indices stay
        // good through the loop.
        for (int i : pairsOf(proxy)) cleanOverlappingPair(getOverlappingPairArray()[i], d);
    }
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* d) override {
        // The scan removes the lowest first; the last pair moves into the hole and is looked at next.
        std::vector<int> pending = pairsOf(proxy);
        for (size_t next = 0; next < pending.size();) {
            const int i = pending[next];
            const int last = getNumOverlappingPairs() - 1;
            btBroadphasePair& pair = getOverlappingPairArray()[i];
            removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, d);
            // Say the proxy is in pairs 1 and 5 of 6. Removing 1 moves pair 5 into place 1, so 5
            // is dropped from the end of the list and index 1 is taken again. Otherwise the pair
            // that moved in belongs to others and the next index follows.
            if (i != last && pending.back() == last) pending.pop_back();
            else ++next;
        }
    }

private:
    // in0 is a position in the list of m_pProxy0, in1 in that of m_pProxy1.
    // m_links[proxy][position] must lead back to this pair's index.
    struct Ends {
        int in0, in1;                                  // where the pair stands in its proxies' lists
    };
    // A sorted copy, lowest index first, so callers may remove pairs while they go through it. A
    // proxy without pairs gives an empty list.
    std::vector<int> pairsOf(btBroadphaseProxy* proxy) {
        auto it = m_links.find(proxy);
        if (it == m_links.end()) return {};
        std::vector<int> at = it->second;
        std::sort(at.begin(), at.end());
        return at;
    }
    // Takes the entry at `pos` out of the proxy's list; the list's last entry fills the gap.
    void unlink(btBroadphaseProxy* proxy, int pos) {
        // From the list {4, 7, 9}, taking out position 0 leaves {9, 7}, and pair 9 is told that it
        // now stands at 0. The proxy must have a list, which holds for both proxies of any linked
        // pair.
        auto it = m_links.find(proxy);
        std::vector<int>& list = it->second;
        const int moved = list.back();
        list[pos] = moved;
        list.pop_back();
        if (pos < static_cast<int>(list.size())) {
            // The moved pair may hold this proxy on either side, so the side is looked up before
            // its position is written. When the removed entry was itself the last, nothing moved
            // and this is skipped.
            Ends& e = m_ends[moved];
            (getOverlappingPairArrayPtr()[moved].m_pProxy0 == proxy ? e.in0 : e.in1) = pos;
        }
        // An emptied list is erased, so the map does not keep proxies that have left the
        // broadphase.
        if (list.empty()) m_links.erase(it);
    }
    std::unordered_map<const btBroadphaseProxy*, std::vector<int>> m_links;
    std::vector<Ends> m_ends;                          // one per pair, in pair array order
};

// The dispatcher knows its world, so a pair that no contact point could matter to costs no
// manifold: its algorithm (and with it the manifold) goes as soon as that is so.
struct WorldDispatcher final : btCollisionDispatcher {
    PhysicsWorld& world;
    WorldDispatcher(btCollisionConfiguration* config, PhysicsWorld& w) : btCollisionDispatcher(config), world(w) {
        setNearCallback(nearCallback);
    }
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        // The cast holds because this callback is installed only by this type's own constructor.
        auto& self = static_cast<WorldDispatcher&>(d);
        const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (self.world.needsNarrowphase(*a, *b)) {
            defaultNearCallback(pair, d, info);
            return;
        }
        // The algorithm lives in memory the dispatcher hands out, so it is destroyed by hand and
        // then given back. The null pointer makes the default callback create a new one if the
        // pair matters again.
        if (pair.m_algorithm) {
            pair.m_algorithm->~btCollisionAlgorithm();
            d.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
    }
};

// The step works out the box of everything awake again, though a kinematic or static object
// whose box the sync set since the last step, unmoved since, would get the same one back (and the
// broadphase would keep it where it is): those are marked with the step they are fresh for.
struct StepWorld final : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // Set by simulate just before each step and compared with user index 3, which updateAabb and
    // flushAabbs write when they compute a box.
    int freshMark = 0;
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
            // Dynamic bodies are never skipped, since the step itself moves them. An object whose
            // mark is from another step is worked out again.
            if (o->isStaticOrKinematicObject() && o->getUserIndex3() == freshMark) continue;
            updateSingleAabb(o);
        }
    }
};

// Also answers for a null record or a collider without a material: friction 0.6 here, bounce 0
// below.
float frictionOf(const ColliderRecord* r) {
    const PhysicMaterial* m = r ? r->material : nullptr;
    return m ? m->dynamicFriction() : 0.6f;
}
float bounceOf(const ColliderRecord* r) {
    const PhysicMaterial* m = r ? r->material : nullptr;
    return m ? m->bounciness() : 0.0f;
}

// Surfaces combine by averaging, per collider, so a compound's parts keep their own materials.
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
    // Bullet calls this for contacts where at least one object has CF_CUSTOM_MATERIAL_CALLBACK,
    // which addOwnObject and rebuildBody both set. Frictions of 0.6 and 0.2 give 0.4, replacing
    // the value Bullet derives from the two whole objects.
    const ColliderRecord* a = PhysicsWorld::recordOfWrapper(w0);
    const ColliderRecord* b = PhysicsWorld::recordOfWrapper(w1);
    cp.m_combinedFriction = 0.5f * (frictionOf(a) + frictionOf(b));
    cp.m_combinedRestitution = 0.5f * (bounceOf(a) + bounceOf(b));
    return true;
}

Vector3 absolute(Vector3 v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }
float largest(Vector3 v) { return std::max(v.x, std::max(v.y, v.z)); }

// Carries no scale, since a Bullet pose has none: buildShape puts the scale into the shape and its
// offset.
btTransform poseOf(const Transform& t) { return btTransform(bt(t.rotation()), bt(t.position())); }

bool nearlyIdentity(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    // The absolute value is needed because q and -q are the same rotation. The squared length
    // limit of 1e-10 means an offset below 0.00001 m.
    return t.getOrigin().length2() < 1e-10f && std::abs(std::abs(q.w()) - 1.0f) < 1e-6f;
}

// Change stamp of `t` and its ancestors below `stop` (exclusive): moves of the part relative to its body.
uint64_t stampBelow(const Transform& t, const Transform& stop) {
    // Stays 0 when t is stop itself, so a part on the body's own object does not count as moved
    // relative to it.
    uint64_t s = 0;
    for (const Transform* p = &t; p && p != &stop; p = p->parent()) s = std::max(s, p->worldChangeStamp());
    return s;
}

// The volume of the bounding box, not of the shape: a sphere of radius 1 counts 8. The floor keeps
// the weight above zero, so that rebuildBody can divide by the total.
float volumeOf(const btCollisionShape& s) {
    btVector3 lo, hi;
    s.getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 d = hi - lo;
    return std::max(1e-9f, d.x() * d.y() * d.z());
}

}  // namespace

btTransform ownObjectPose(const ColliderRecord& r) {
    const Transform& t = *r.transform;
    // A controller stays upright whatever its transform's rotation, and transformPoint already
    // applies the scale to its center. Other colliders take the full pose and then the scaled
    // offset that buildShape stored.
    if (r.controller)
        return btTransform(btQuaternion::getIdentity(), bt(t.transformPoint(r.controller->center())));
    return poseOf(t) * r.offset;
}

// ---- the world ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() {
    // Each part is handed raw pointers to those built before it: the dispatcher needs the
    // configuration, the broadphase the pair cache, and the world needs them all.
    m_config = std::make_unique<btDefaultCollisionConfiguration>();
    m_dispatcher = std::make_unique<WorldDispatcher>(m_config.get(), *this);
    m_pairCache = std::make_unique<LinkedPairCache>();
    m_broadphase = std::make_unique<LayerTreeBroadphase>(m_pairCache.get());
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_world = std::make_unique<StepWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(), m_config.get());
    m_filter = std::make_unique<LayerFilter>(*this);
    m_world->getPairCache()->setOverlapFilterCallback(m_filter.get());
    m_world->setForceUpdateAllAabbs(false);   // static objects are updated when they move
    // Bullet lets a swept body move up to 4 cm into a surface before a sweep stops it: more than
    // the half thickness of a knife or a pack of meat, which then passes through the ground.
    m_world->getDispatchInfo().m_allowedCcdPenetration = 0.001f;
    registerBoxFaceContacts();
    m_emptyShape = std::make_unique<btEmptyShape>();
    // This hook is a Bullet global shared by every world. combineMaterials keeps no state and
    // finds its records through the shapes, so setting it again for another world changes nothing.
    gContactAddedCallback = combineMaterials;
    // Every layer meets every other until the settings say otherwise, so loading must come after
    // this fill.
    for (uint32_t& row : m_matrix) row = 0xffffffffu;
    loadSettings();
    m_world->setGravity(bt(m_gravity));
}

PhysicsWorld::~PhysicsWorld() {
    // Whatever is left (objects destroyed without a disable) is taken out before Bullet goes.
    for (auto& [j, rec] : m_joints)
        if (rec->constraint) m_world->removeConstraint(rec->constraint.get());
    // Constraints have gone first, because taking one out touches the bodies it joins. The records
    // own these objects, so each must leave the world before the maps are destroyed.
    for (ColliderRecord* r : m_ownObjects)
        if (r->object) m_world->removeCollisionObject(r->object.get());
    for (BodyRecord* b : m_bodyList)
        if (b->inWorld) m_world->removeRigidBody(b->body.get());
    // The components may outlive this world; without this they would keep pointers to freed
    // records.
    for (auto& [c, rec] : m_colliders) const_cast<Collider*>(c)->setRecord(nullptr);
    for (auto& [rb, rec] : m_bodies) const_cast<Rigidbody*>(rb)->setRecord(nullptr);
    for (auto& [j, rec] : m_joints) const_cast<Joint*>(j)->setRecord(nullptr);
}

// Never creates the scene, unlike get(). Both answer null when there is no current world, so
// callers must check.
PhysicsWorld* PhysicsWorld::existing() {
    World* w = World::current();
    return w ? static_cast<PhysicsWorld*>(w->physicsScene()) : nullptr;
}

PhysicsWorld* PhysicsWorld::get() {
    World* w = World::current();
    if (!w) return nullptr;
    if (!w->physicsScene()) w->setPhysicsScene(std::make_unique<PhysicsWorld>());
    return static_cast<PhysicsWorld*>(w->physicsScene());
}

void PhysicsWorld::loadSettings() {
    std::string path = Paths::streamingAssetsFolder() + "/physics.json";
    if (!Files::exists(path)) return;
    auto text = Files::readText(path);
    if (!text) return;
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::error("physics.json: not a JSON object; default settings used");
        return;
    }
    // Gravity is taken only when all three values are numbers. It is stored before the matrix is
    // looked at, so a bad matrix does not undo it.
    if (auto g = j.find("gravity"); g != j.end() && g->is_array() && g->size() == 3 && (*g)[0].is_number() &&
                                    (*g)[1].is_number() && (*g)[2].is_number())
        m_gravity = {(*g)[0].get<float>(), (*g)[1].get<float>(), (*g)[2].get<float>()};
    auto m = j.find("collisionMatrix");
    if (m == j.end()) return;
    if (!m->is_array() || m->size() != 32) {
        Log::error("physics.json: collisionMatrix needs 32 rows");
        return;
    }
    // Rows are gathered in a local array first, so a bad row halfway down leaves m_matrix
    // untouched.
    uint32_t rows[32];
    for (int i = 0; i < 32; ++i) {
        const auto& row = (*m)[i];
        if (!row.is_string() || row.get<std::string>().size() != 32) {
            Log::error("physics.json: collisionMatrix row " + std::to_string(i) + " needs 32 characters");
            return;
        }
        const std::string s = row.get<std::string>();
        rows[i] = 0;
        // Character k of row i stands for layer k, and anything but '0' means that the two layers
        // meet.
        for (int k = 0; k < 32; ++k)
            if (s[static_cast<size_t>(k)] != '0') rows[i] |= 1u << k;
    }
    // Symmetric by construction: a pair meets only when both rows say so.
    for (int i = 0; i < 32; ++i) {
        // If row 2 has bit 5 but row 5 lacks bit 2, both results leave the pair out, whichever row
        // is worked out first.
        m_matrix[i] = 0;
        for (int k = 0; k < 32; ++k)
            if (((rows[i] >> k) & 1u) && ((rows[k] >> i) & 1u)) m_matrix[i] |= 1u << k;
    }
}

// Both layers must lie in 0..31. The two rows change together to keep the matrix symmetric, and
// every collider is filtered again because proxies hold copies of their masks.
void PhysicsWorld::setMatrixPair(int a, int b, bool collide) {
    if (collide) {
        m_matrix[a] |= 1u << b;
        m_matrix[b] |= 1u << a;
    } else {
        m_matrix[a] &= ~(1u << b);
        m_matrix[b] &= ~(1u << a);
    }
    for (auto& [c, r] : m_colliders) setFilters(*r);
}

void PhysicsWorld::setGravity(Vector3 g) {
    m_gravity = g;
    m_world->setGravity(bt(g));
    // Bodies carry BT_DISABLE_WORLD_GRAVITY, so the world's own setting does not reach them and
    // each is told here. Sleeping ones are woken, or they would go on resting under the old
    // gravity.
    for (BodyRecord* b : m_bodyList)
        if (b->body) {
            b->body->setGravity(b->rb->useGravity() ? bt(g) : btVector3(0, 0, 0));
            if (b->inWorld) b->body->activate(true);
        }
}

// ---- records --------------------------------------------------------------------------------

ColliderRecord* PhysicsWorld::makeRecord(Collider& c) {
    // The map owns the record and the component holds a plain pointer, which stays good as the map
    // grows. The casts are done once here, so later passes only test pointers. The creation order
    // in seq is the sort key for parts and for reattaching.
    auto rec = std::make_unique<ColliderRecord>();
    rec->collider = &c;
    rec->controller = dynamic_cast<CharacterController*>(&c);
    rec->wheel = dynamic_cast<WheelCollider*>(&c);
    rec->transform = &c.transform();
    rec->seq = c.creationOrder();
    ColliderRecord* raw = rec.get();
    m_colliders[&c] = std::move(rec);
    c.setRecord(raw);
    return raw;
}

BodyRecord* PhysicsWorld::bodyFor(const Collider& c) const {
    // Relies on makeRecord having set the record before attach asks.
    if (c.record() && c.record()->controller) return nullptr;   // a controller is never part of a body
    // Every collider is asked after any parent change: the type record answers without a cast.
    const TypeInfo& body = Rigidbody::staticType();
    // The nearest body wins, starting with the collider's own object. A Rigidbody without a record
    // is passed over and the search goes on upwards, which is how removeBody hands colliders to
    // the next body up.
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (auto& comp : t->sceneObject().components())
            if (const TypeInfo* type = comp->typeInfo(); type && type->isA(&body))
                if (BodyRecord* r = static_cast<Rigidbody*>(comp.get())->record()) return r;
    return nullptr;
}

void KeptMeshShapeFree::operator()(KeptMeshShape* k) const { delete k; }

void PhysicsWorld::keepMeshShape(ColliderRecord& r) {
    // A collider being destroyed is no longer a MeshCollider here, so nothing is kept for it.
    auto* mc = dynamic_cast<MeshCollider*>(r.collider);
    // Only a triangle mesh shape has meshArrays, so hulls are not kept.
    if (!mc || !r.meshArrays || !r.shape) return;
    std::unique_ptr<KeptMeshShape, KeptMeshShapeFree> k(new KeptMeshShape);
    // The version, revision and scale are those the shape was built with, so this must run before
    // buildShape overwrites them in the record.
    k->shapeVersion = r.shapeVersion;
    k->mesh = mc->sharedMesh().get();
    k->meshRevision = r.meshRevision;
    k->scale = r.scale;
    // The shape may outlive this record, so its way back to it is cut; buildShape sets the pointer
    // again on reuse.
    r.shape->setUserPointer(nullptr);
    // The shape reads the arrays object, which points into the two vectors, so the four must
    // travel together. Moving a vector keeps its buffer where it was, so the addresses inside stay
    // good.
    k->shape = std::move(r.shape);
    k->meshArrays = std::move(r.meshArrays);
    k->vertices = std::move(r.vertices);
    k->indices = std::move(r.indices);
    r.vertices.clear();
    r.indices.clear();
    r.concave = false;
    mc->keptShape() = std::move(k);
}

bool PhysicsWorld::buildShape(ColliderRecord& r) {
    Collider& c = *r.collider;
    const Transform& t = c.transform();
    const Vector3 s = t.lossyScale();
    const Vector3 as = absolute(s);
    // Nothing in the world may be using the old shape by now, as it is handed over or destroyed
    // here: detach and removeBodyFromWorld come first. A return of false further down leaves
    // r.shape null, which callers read as an empty collider.
    keepMeshShape(r);
    r.scale = s;
    r.shapeVersion = c.shapeVersion();
    r.shape.reset();
    r.meshArrays.reset();
    r.vertices.clear();
    r.indices.clear();
    r.heights.clear();
    r.concave = false;
    r.thinBox = false;
    r.faced.reset();
    r.offset.setIdentity();

    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        // A size of 2 under a scale of -3 gives a half extent of 3: the sign does not matter to
        // the extents, but the center below uses the signed scale and so lands on the mirrored
        // side. The floor keeps a flat box from having no thickness.
        Vector3 half = Vector3::scale(absolute(box->size()), as) * 0.5f;
        half = Vector3::max(half, Vector3::one() * 1e-4f);
        auto shape = std::make_unique<btBoxShape>(bt(half));
        const float thinnest = std::min(half.x, std::min(half.y, half.z));
        // A half thickness of 0.01 gets a margin of 0.002; from 0.2 upwards it is the full 0.04.
        // Bullet keeps a box's outer size when its margin changes.
        shape->setMargin(std::min(0.04f, 0.2f * thinnest));
        r.thinBox = thinnest < kThinBoxHalf;
        r.shape = std::move(shape);
        r.offset.setOrigin(bt(Vector3::scale(box->center(), s)));
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
        // The largest axis scales the radius, so under uneven scale the collider stays a sphere
        // and does not become an ellipsoid.
        r.shape = std::make_unique<btSphereShape>(std::max(1e-4f, std::abs(sphere->radius()) * largest(as)));
        r.offset.setOrigin(bt(Vector3::scale(sphere->center(), s)));
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
        int d = cap->direction();
        float along = d == 0 ? as.x : d == 1 ? as.y : as.z;
        float across = d == 0 ? std::max(as.y, as.z) : d == 1 ? std::max(as.x, as.z) : std::max(as.x, as.y);
        float radius = std::max(1e-4f, std::abs(cap->radius()) * across);
        // The collider's height includes both caps, Bullet's does not: height 2 and radius 0.5
        // leave a cylinder of 1. When the caps alone reach the height, the cylinder is 0 and the
        // shape is in effect a sphere, with the radius unchanged.
        float cylinder = std::max(0.0f, std::abs(cap->height()) * along - 2.0f * radius);
        if (d == 0) r.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
        else if (d == 1) r.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
        else r.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        r.offset.setOrigin(bt(Vector3::scale(cap->center(), s)));
    } else if (r.controller) {
        float radius = std::max(1e-4f, r.controller->radius() * std::max(as.x, as.z));
        float cylinder = std::max(0.0f, r.controller->height() * as.y - 2.0f * radius);
        r.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
        r.offset.setOrigin(bt(Vector3::scale(r.controller->center(), s)));
    } else if (auto* mc = dynamic_cast<MeshCollider*>(&c)) {
        const auto& mesh = mc->sharedMesh();
        if (!mesh) return false;
        // Depends on r.body, so attach looks for the body before it builds the shape. Bullet's
        // triangle mesh shape is for objects the solver does not move, so a dynamic body takes the
        // hull branch.
        bool dynamicBody = r.body && !r.body->rb->isKinematic();
        r.meshRevision = mesh->revision();
        // The same mesh, unchanged, at the same scale: the tree built last time still fits (and
        // the mesh passed its checks then).
        if (auto& kept = mc->keptShape(); kept && !mc->convex() && !dynamicBody) {
            if (kept->shapeVersion == r.shapeVersion && kept->mesh == mesh.get() &&
                kept->meshRevision == r.meshRevision && kept->scale == s) {
                r.shape = std::move(kept->shape);
                r.meshArrays = std::move(kept->meshArrays);
                r.vertices = std::move(kept->vertices);
                r.indices = std::move(kept->indices);
                r.concave = true;
                kept.reset();
                r.shape->setUserPointer(&r);
                return true;
            }
            // The kept tree did not match the present mesh, version or scale, so it is freed
            // before a new one is built.
            kept.reset();
        }
        const auto& verts = mesh->vertices();
        std::vector<int32_t> tris = mesh->triangles();
        const std::string name = "MeshCollider on " + c.sceneObject().name() + ": mesh \"" + mesh->name() + "\"";
        // Bullet reads these arrays through raw pointers without checks of its own, so counts,
        // indices and coordinates are all checked before a shape sees them.
        if (verts.empty() || tris.size() < 3 || tris.size() % 3 != 0) {
            Log::error(name + " has no triangles; the collider is empty");
            return false;
        }
        for (int32_t i : tris)
            if (i < 0 || static_cast<size_t>(i) >= verts.size()) {
                Log::error(name + " has an index out of range (" + std::to_string(i) + "); the collider is empty");
                return false;
            }
        for (const Vector3& v : verts)
            if (!v.isFinite()) {
                Log::error(name + " has a non-finite vertex; the collider is empty");
                return false;
            }
        if (!mc->convex() && dynamicBody && !r.trigger)
            Log::warning(name + " is not convex on a moving body; its convex hull is used");
        if (mc->convex() || dynamicBody) {
            // The hull is shrunk by Bullet's margin, which grows it back: the surface stays the mesh's.
            std::vector<float> points;
            points.reserve(verts.size() * 3);
            for (const Vector3& v : verts) {
                Vector3 w = Vector3::scale(v, s);
                points.insert(points.end(), {w.x, w.y, w.z});
            }
            btConvexHullComputer hc;
            float margin = 0.01f;
            // The last argument limits the shrinking to a quarter of the hull's inner radius. With
            // an inner radius of 0.02 the faces move in by at most 0.005, not 0.01, so the
            // returned amount has to become the margin.
            float shrunk = hc.compute(points.data(), 3 * static_cast<int>(sizeof(float)),
                                      static_cast<int>(verts.size()), margin, 0.25f);
            auto hull = std::make_unique<btConvexHullShape>();
            if (shrunk > 0 && hc.vertices.size() >= 4) {
                for (int i = 0; i < hc.vertices.size(); ++i) hull->addPoint(hc.vertices[i], false);
                margin = shrunk;
            } else {   // flat or tiny: the points as they are, with a thin margin
                for (const Vector3& v : verts) hull->addPoint(bt(Vector3::scale(v, s)), false);
                margin = 0.001f;
            }
            // The points were added without updating the bounds each time, so the bounds are
            // worked out once here.
            hull->recalcLocalAabb();
            hull->setMargin(margin);
            r.shape = std::move(hull);
        } else {
            // The shape keeps pointers into r.vertices and r.indices, so neither may be resized
            // while it lives.
            r.vertices.reserve(verts.size() * 3);
            for (const Vector3& v : verts) {
                Vector3 w = Vector3::scale(v, s);
                r.vertices.insert(r.vertices.end(), {w.x, w.y, w.z});
            }
            r.indices.assign(tris.begin(), tris.end());
            // The product is negative for an odd number of mirrored axes: (1, -1, 1) swaps the
            // winding, while (-1, -1, 1) is only a rotation and keeps it.
            if (s.x * s.y * s.z < 0)   // a mirrored object keeps its front faces in front
                for (size_t i = 0; i + 2 < r.indices.size(); i += 3) std::swap(r.indices[i + 1], r.indices[i + 2]);
            r.meshArrays = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(r.indices.size() / 3), r.indices.data(), 3 * static_cast<int>(sizeof(int)),
                static_cast<int>(verts.size()), r.vertices.data(), 3 * static_cast<int>(sizeof(float)));
            r.shape = std::make_unique<btBvhTriangleMeshShape>(r.meshArrays.get(), true);
            r.concave = true;
            mc->countTreeBuilt();
        }
    } else if (auto* hf = dynamic_cast<HeightfieldCollider*>(&c)) {
        // Fewer than two samples along a side make no cell, and the scaling below divides by the
        // count less one.
        if (hf->rows() < 2 || hf->columns() < 2) return false;
        Vector3 size = Vector3::scale(absolute(hf->size()), as);
        r.heights.reserve(hf->heights().size());
        float lo = INFINITY, hi = -INFINITY;
        // Heights are stored already scaled, which is why the shape's vertical scaling stays 1.
        // The shape reads r.heights in place, so the vector must live as long as the shape does.
        for (float h : hf->heights()) {
            float m = h * size.y;
            r.heights.push_back(m);
            lo = std::min(lo, m);
            hi = std::max(hi, m);
        }
        // A flat field has equal bounds; a field at height 3 gets 3 to 3.0001, so its box has some
        // thickness.
        if (hi - lo < 1e-4f) hi = lo + 1e-4f;
        auto shape = std::make_unique<btHeightfieldTerrainShape>(hf->columns(), hf->rows(), r.heights.data(), lo, hi,
                                                                 1, false);
        // 65 columns over 128 m make 64 cells of 2 m each.
        shape->setLocalScaling(btVector3(size.x / static_cast<float>(hf->columns() - 1), 1.0f,
                                         size.z / static_cast<float>(hf->rows() - 1)));
        r.shape = std::move(shape);
        r.concave = true;
        // Bullet centres the grid on its box; our origin is the grid's minimum corner.
        r.offset.setOrigin(btVector3(size.x * 0.5f, 0.5f * (lo + hi), size.z * 0.5f));
    } else {
        return false;   // wheels and unknown kinds have no shape of their own
    }
    // This pointer lets recordOfWrapper get from a contact's shape to its collider, also inside a
    // compound.
    r.shape->setUserPointer(&r);
    return true;
}

// A compound's broadphase filter: what any of its parts is and meets (the body's own layer without parts).
std::pair<uint32_t, uint32_t> PhysicsWorld::bodyFilter(BodyRecord& b) {
    // Parts on layers 0 and 3 give group 0b1001 and the union of both rows. The union can let
    // through a pair that a single part's layer would not. Each part's stored layer is brought up
    // to date on the way, which syncPoses compares against.
    uint32_t group = 0, mask = 0;
    for (ColliderRecord* p : b.parts) {
        p->layer = p->collider->sceneObject().layer();
        group |= 1u << p->layer;
        mask |= m_matrix[p->layer];
    }
    if (b.parts.empty()) {
        int l = b.rb->sceneObject().layer();
        group = 1u << l;
        mask = m_matrix[l];
    }
    return {group, mask};
}

void PhysicsWorld::setFilters(ColliderRecord& r) {
    r.layer = r.collider->sceneObject().layer();
    if (r.object && r.object->getBroadphaseHandle()) {
        btBroadphaseProxy* p = r.object->getBroadphaseHandle();
        p->m_collisionFilterGroup = static_cast<int>(1u << r.layer);
        p->m_collisionFilterMask = static_cast<int>(m_matrix[r.layer]);
        // refile reads the new group from the proxy, so it follows the writes. Cleaning the pairs
        // then drops the algorithms made under the old filter.
        layerTrees().refile(p);
        m_world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(p, m_dispatcher.get());
        unpaired(r.object.get());
    }
    // A solid part has no proxy of its own, so its layer change is written to the body's proxy as
    // the union over all parts. A trigger on a body was dealt with above through its own object.
    if (r.body && !r.trigger && r.body->inWorld) {
        BodyRecord& b = *r.body;
        auto [group, mask] = bodyFilter(b);
        if (btBroadphaseProxy* p = b.body->getBroadphaseHandle()) {
            p->m_collisionFilterGroup = static_cast<int>(group);
            p->m_collisionFilterMask = static_cast<int>(mask);
            layerTrees().refile(p);
            m_world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(p, m_dispatcher.get());
            unpaired(b.body.get());
        }
    }
}

void PhysicsWorld::addOwnObject(ColliderRecord& r) {
    if (!r.shape) return;   // an empty collider is never in the world
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(r.shape.get());
    obj->setUserPointer(&r);
    obj->setUserIndex(kObjectCollider);
    // A trigger riding on a body and a controller are moved by code, so they are kinematic and
    // never sleep. The rest are static and start asleep, which is why the step's box pass skips
    // them and updateAabb refreshes their boxes at once.
    bool moving = r.controller || r.body;
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (r.controller) flags |= btCollisionObject::CF_CHARACTER_OBJECT;
    obj->setCollisionFlags(flags);
    obj->setUserIndex2(moving ? 1 : 0);
    obj->setActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    obj->setFriction(frictionOf(&r));
    obj->setRestitution(bounceOf(&r));
    const Transform& t = *r.transform;
    // Pose, flags and user indices are set before the object is added, because adding it computes
    // its box and may already ask LayerFilter about pairs. Storing the stamp keeps the next sync
    // from pushing the same pose again.
    obj->setWorldTransform(ownObjectPose(r));
    r.stamp = t.worldChangeStamp();
    r.layer = r.collider->sceneObject().layer();
    // A trigger riding on a body never tests against that body.
    if (r.body && r.body->body) obj->setIgnoreCollisionCheck(r.body->body.get(), true);
    m_world->addCollisionObject(obj.get(), static_cast<int>(1u << r.layer), static_cast<int>(m_matrix[r.layer]));
    // Bullet never tests a sleeping body against something that does not move: a trigger made or
    // switched on around a resting body would tell of it only once the body moved.
    if (r.trigger && !moving) wakeBodiesTouching(*obj);
    r.object = std::move(obj);
    m_ownObjects.push_back(&r);
}

void PhysicsWorld::wakeBodiesTouching(btCollisionObject& trigger) {
    struct Waker final : btBroadphaseAabbCallback {
        const btBroadphaseProxy* self;
        bool process(const btBroadphaseProxy* p) override {
            auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
            // The same two-way layer test as LayerFilter. Only boxes are compared, so a sleeping
            // body that is near but not touching may be woken too.
            const bool meet = (p->m_collisionFilterGroup & self->m_collisionFilterMask) &&
                              (self->m_collisionFilterGroup & p->m_collisionFilterMask);
            if (o && meet && o->getUserIndex() == kObjectBody && !o->isStaticOrKinematicObject() && !o->isActive())
                o->activate(true);
            return true;
        }
    } waker;
    waker.self = trigger.getBroadphaseHandle();
    if (!waker.self) return;
    m_world->getBroadphase()->aabbTest(waker.self->m_aabbMin, waker.self->m_aabbMax, waker);
}

void PhysicsWorld::removeOwnObject(ColliderRecord& r) {
    if (!r.object) return;
    m_world->removeCollisionObject(r.object.get());
    // These lists hold plain pointers, so the object is taken out of them before it is freed.
    std::erase(m_staleAabbs, r.object.get());
    std::erase(m_pairsAgain, r.object.get());
    unpaired(r.object.get());
    r.object.reset();
    m_ownObjects.erase(std::remove(m_ownObjects.begin(), m_ownObjects.end(), &r), m_ownObjects.end());
}

// Keeps parts and triggers in creation order however they were attached. That fixes the order of
// compound children and which part comes first to give the body its friction.
static void insertBySeq(std::vector<ColliderRecord*>& list, ColliderRecord* r) {
    auto it = std::lower_bound(list.begin(), list.end(), r,
                               [](const ColliderRecord* a, const ColliderRecord* b) { return a->seq < b->seq; });
    list.insert(it, r);
}

void PhysicsWorld::attach(ColliderRecord& r) {
    r.trigger = r.collider->isTrigger();
    r.material = r.collider->sharedMaterial().get();
    r.listenersAt = 0;   // the body's object may be another one now
    // The body must be known before buildShape, since it decides between triangle mesh and hull.
    r.body = bodyFor(*r.collider);
    if (r.body) r.body->listensAt = 0;
    r.layer = r.collider->sceneObject().layer();
    buildShape(r);
    // A wheel has no shape and no object; simulate casts for it from this list.
    if (r.wheel) {
        m_wheels.push_back(r.wheel);
        return;
    }
    if (r.body && !r.trigger) {
        // rebuildBody gathers all parts into one shape, so a solid part never gets an object of
        // its own. A trigger takes the other way below and only rides along.
        insertBySeq(r.body->parts, &r);
        r.body->dirty = true;
        rebuildBody(*r.body);
        return;
    }
    if (r.body) insertBySeq(r.body->triggers, &r);
    addOwnObject(r);
}

void PhysicsWorld::detach(ColliderRecord& r) {
    if (r.wheel) m_wheels.erase(std::remove(m_wheels.begin(), m_wheels.end(), r.wheel), m_wheels.end());
    removeOwnObject(r);
    if (BodyRecord* b = r.body) {
        auto drop = [&](std::vector<ColliderRecord*>& list) {
            list.erase(std::remove(list.begin(), list.end(), &r), list.end());
        };
        // The body is rebuilt without the part at once, so its compound lets go of the shape
        // before buildShape may free it. Wheels and triggers are not in parts and cause no
        // rebuild.
        if (std::find(b->parts.begin(), b->parts.end(), &r) != b->parts.end()) {
            drop(b->parts);
            b->dirty = true;
            b->listensAt = 0;
            rebuildBody(*b);
        }
        drop(b->triggers);
    }
    r.body = nullptr;
    r.childIndex = -1;
}

void PhysicsWorld::addCollider(Collider& c) {
    if (c.record()) return;
    ColliderRecord* r = makeRecord(c);
    attach(*r);
}

void PhysicsWorld::removeCollider(Collider& c) {
    ColliderRecord* r = c.record();
    if (!r) return;
    detach(*r);
    // After detach nothing in the world uses the shape, so the component can take it for a later
    // enable. The record is freed by the erase below, so its seq is noted before that.
    keepMeshShape(*r);
    m_gone.insert(r->seq);
    c.setRecord(nullptr);
    m_colliders.erase(&c);
}

void PhysicsWorld::colliderChanged(Collider& c) {
    ColliderRecord* r = c.record();
    if (!r) return;
    // The record itself stays, so pointers to it hold; body, shape and object are all worked out
    // afresh.
    detach(*r);
    m_gone.insert(r->seq);   // a trigger that became solid (or back) starts its contacts afresh
    attach(*r);
}

// Only the subtrees whose parent changed can have another body above them; every collider is
// asked only when the log of changes does not reach back to the last look.
void PhysicsWorld::reattachAll() {
    std::vector<Handle> reparented;
    const bool logged = Transform::reparentedSince(m_parentChanges, reparented);
    m_parentChanges = Transform::parentChangeCount();
    std::vector<ColliderRecord*> moved;
    if (logged) {
        for (Handle h : reparented) {
            auto* o = static_cast<SceneObject*>(ObjectTable::resolve(h));
            if (!o) continue;
            for (Collider* c : o->getComponentsInChildren<Collider>(true)) {
                ColliderRecord* r = c->record();
                // The map lookup keeps out colliders that are not in this world. A collider whose
                // nearest body is unchanged stays as it is, whatever was reparented above it.
                if (r && m_colliders.count(c) && bodyFor(*c) != r->body) moved.push_back(r);
            }
        }
    } else {
        for (auto& [c, r] : m_colliders)
            if (bodyFor(*c) != r->body) moved.push_back(r.get());
    }
    // Creation order keeps the result independent of the order in the log. A collider below two
    // reparented objects is listed twice; sorting puts the two side by side for unique to drop.
    std::sort(moved.begin(), moved.end(), [](auto* a, auto* b) { return a->seq < b->seq; });
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    for (ColliderRecord* r : moved) {
        detach(*r);
        attach(*r);
    }
}

// ---- bodies ---------------------------------------------------------------------------------

btTransform PhysicsWorld::bodyFrame(const BodyRecord& b) const {
    // Bullet places a body by its center of mass. With the object at (2, 0, 0), unrotated, and com
    // (0, 1, 0), the frame sits at (2, 1, 0); writeBack takes the same offset off again.
    const Transform& t = *b.transform;
    Quaternion q = t.rotation();
    return btTransform(bt(q), bt(t.position() + q * b.com));
}

void PhysicsWorld::addBody(Rigidbody& rb) {
    if (rb.record()) return;
    auto rec = std::make_unique<BodyRecord>();
    rec->rb = &rb;
    rec->transform = &rb.transform();
    BodyRecord* b = rec.get();
    m_bodies[&rb] = std::move(rec);
    m_bodyList.push_back(b);
    rb.setRecord(b);
    // Colliders at and below the body that now resolve to it leave their old place (only the
    // subtree is walked: a scene loading many bodies would otherwise ask every collider each time).
    std::vector<ColliderRecord*> mine;
    for (Collider* c : rb.sceneObject().getComponentsInChildren<Collider>(true))
        if (ColliderRecord* r = c->record(); r && r->body != b && bodyFor(*c) == b) mine.push_back(r);
    std::sort(mine.begin(), mine.end(), [](auto* x, auto* y) { return x->seq < y->seq; });
    // All colliders leave their old bodies first. The new body is then built without parts, so
    // that its Bullet body exists when a trigger attaches and asks to ignore it.
    for (ColliderRecord* r : mine) detach(*r);
    b->dirty = true;
    rebuildBody(*b);
    for (ColliderRecord* r : mine) attach(*r);
    // Each solid collider attached above rebuilt the body, so the velocities the component stored
    // are laid down last.
    if (b->body) {
        b->body->setLinearVelocity(bt(rb.storedVelocity()));
        b->body->setAngularVelocity(bt(rb.storedAngularVelocity()));
    }
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    BodyRecord* b = rb.record();
    if (!b) return;
    // Kept on the component before the Bullet body goes, so that a later addBody can start from
    // them.
    if (b->body) rb.storeVelocities(hv(b->body->getLinearVelocity()), hv(b->body->getAngularVelocity()));
    // Joints on either side let go first.
    for (JointRecord* j : m_jointList)
        if ((j->a == b || j->b == b) && j->constraint) {
            // A constraint refers to both bodies, so it has to leave the world before either of
            // them does.
            m_world->removeConstraint(j->constraint.get());
            j->constraint.reset();
            ++m_jointEdits;
            j->a = j->b = nullptr;
        }
    std::vector<ColliderRecord*> mine(b->parts);
    mine.insert(mine.end(), b->triggers.begin(), b->triggers.end());
    // Wheels are in neither parts nor triggers, so they are found by looking through all
    // colliders.
    for (auto& [c, r] : m_colliders)
        if (r->wheel && r->body == b) mine.push_back(r.get());
    for (ColliderRecord* r : mine) {
        // The body is on its way out, so its colliders are cut loose by hand; detach would rebuild
        // it once for each part.
        removeOwnObject(*r);
        if (r->wheel) m_wheels.erase(std::remove(m_wheels.begin(), m_wheels.end(), r->wheel), m_wheels.end());
        r->body = nullptr;
    }
    removeBodyFromWorld(*b);
    // Cleared before the colliders attach again, so that bodyFor passes this body over.
    rb.setRecord(nullptr);
    m_bodyList.erase(std::remove(m_bodyList.begin(), m_bodyList.end(), b), m_bodyList.end());
    for (ColliderRecord* r : b->parts) m_gone.insert(r->seq);
    // Holds the record, with its compound and Bullet body, until the function returns, while its
    // colliders move to their new places.
    std::unique_ptr<BodyRecord> hold = std::move(m_bodies[&rb]);
    m_bodies.erase(&rb);
    std::sort(mine.begin(), mine.end(), [](auto* x, auto* y) { return x->seq < y->seq; });
    for (ColliderRecord* r : mine) attach(*r);   // to the next body up, or static
}

void PhysicsWorld::bodyChanged(Rigidbody& rb) {
    BodyRecord* b = rb.record();
    if (!b) return;
    b->dirty = true;
    rebuildBody(*b);
}

void PhysicsWorld::addBodyToWorld(BodyRecord& b) {
    // A body with detectCollisions off stays out of the world altogether, so it is not simulated
    // either; the sync passes test inWorld before they touch its pose.
    if (b.inWorld || !b.rb->detectCollisions()) return;
    auto [group, mask] = bodyFilter(b);
    m_world->addRigidBody(b.body.get(), static_cast<int>(group), static_cast<int>(mask));
    b.body->setGravity(b.rb->useGravity() ? bt(m_gravity) : btVector3(0, 0, 0));
    b.inWorld = true;
    // Triggers that have no object yet get theirs now that the body is in the world.
    for (ColliderRecord* t : b.triggers)
        if (!t->object) addOwnObject(*t);
}

void PhysicsWorld::removeBodyFromWorld(BodyRecord& b) {
    if (!b.inWorld) return;
    // The Bullet body is kept with its velocities; only its place in the world and the lists that
    // point at it are cleared.
    m_world->removeRigidBody(b.body.get());
    std::erase(m_staleAabbs, b.body.get());
    std::erase(m_pairsAgain, b.body.get());
    unpaired(b.body.get());
    b.inWorld = false;
}

void PhysicsWorld::rebuildBody(BodyRecord& b) {
    if (!b.dirty) return;
    b.dirty = false;
    Rigidbody& rb = *b.rb;
    Vector3 v, w;
    // Velocity carries over a rebuild; on the first build it comes from what the component stored.
    if (b.body) {
        v = hv(b.body->getLinearVelocity());
        w = hv(b.body->getAngularVelocity());
    } else {
        v = rb.storedVelocity();
        w = rb.storedAngularVelocity();
    }
    // Shape, mass and the kinematic flag may all change below, so the body is out of the world
    // until addBodyToWorld puts it back under its new filter.
    removeBodyFromWorld(b);

    // Each part's frame in the body object's unscaled frame.
    const Transform& bt_ = rb.transform();
    const Vector3 bp = bt_.position();
    const Quaternion inv = bt_.rotation().inverse();
    std::vector<btTransform> frames;
    Vector3 weighted;
    float total = 0;
    for (ColliderRecord* p : b.parts) {
        // Unchanged shapes are reused. A triangle mesh on a body that is not kinematic must be
        // built again, as a hull.
        if (p->shapeVersion != p->collider->shapeVersion() ||
            !Vector3::approximately(p->scale, p->collider->transform().lossyScale()) ||
            (p->concave && !rb.isKinematic()))
            buildShape(*p);
        const Transform& pt = p->collider->transform();
        // With the body at (1, 0, 0) and the part at (1, 2, 0), both unrotated, the part's frame
        // is at (0, 2, 0). Scale is left out, as it is already in the shape.
        btTransform rel(bt(inv * pt.rotation()), bt(inv * (pt.position() - bp)));
        frames.push_back(rel * p->offset);
        p->stamp = stampBelow(pt, bt_);
        if (p->shape) {
            float vol = volumeOf(*p->shape);
            weighted += hv(frames.back().getOrigin()) * vol;
            total += vol;
        }
    }
    // The mean of the part centers weighted by box volume: volume 1 at x = 0 and volume 3 at x = 4
    // give x = 3. A custom center wins, and a body without shapes takes its own origin.
    b.com = rb.hasCustomCenterOfMass() ? rb.customCenterOfMass() : (total > 0 ? weighted / total : Vector3());
    btTransform toCom(btQuaternion::getIdentity(), bt(-b.com));

    b.compound.reset();
    b.children.clear();
    btCollisionShape* shape = m_emptyShape.get();
    std::vector<ColliderRecord*> solid;
    for (size_t i = 0; i < b.parts.size(); ++i) {
        b.parts[i]->inBody = toCom * frames[i];
        b.parts[i]->childIndex = -1;
        if (b.parts[i]->shape) solid.push_back(b.parts[i]);
    }
    b.solo = nullptr;
    // A body can carry a shape directly only if the shape sits at the center of mass unrotated. A
    // lone sphere centered at (0, 1, 0) qualifies: the center of mass is then also (0, 1, 0) and
    // the two cancel. Anything else, even a single rotated part, goes into a compound.
    if (solid.size() == 1 && nearlyIdentity(solid[0]->inBody)) {
        shape = solid[0]->shape.get();
        b.solo = solid[0];
    } else if (!solid.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(solid.size()));
        for (ColliderRecord* p : solid) {
            // The index must be the same in the compound and in b.children: recordAt turns a hit
            // child into its record by it, and syncPoses moves children by it. Parts without a
            // shape keep -1.
            p->childIndex = b.compound->getNumChildShapes();
            b.compound->addChildShape(p->inBody, p->shape.get());
            b.children.push_back(p);
        }
        shape = b.compound.get();
    }

    b.kinematic = rb.isKinematic();
    float mass = b.kinematic ? 0.0f : rb.mass();
    btVector3 inertia(0, 0, 0);
    if (!b.kinematic) {
        // With no shape to measure, a body of mass 5 gets 0.5 about each axis, so that it can
        // still be turned.
        if (shape == m_emptyShape.get()) inertia = btVector3(1, 1, 1) * (0.1f * mass);
        else shape->calculateLocalInertia(mass, inertia);
    }
    if (!b.body) {
        // There is no motion state, so poses go in and out through the world transform, in
        // syncPoses and writeBack.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_linearDamping = 0;    // drag is ours
        info.m_angularDamping = 0;
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(kObjectBody);
        b.body->setUserIndex2(1);
        b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.body->setSleepingThresholds(0.1f, 0.1f);
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(mass, inertia);
    }
    b.body->updateInertiaTensor();
    // Read after the mass is set, because setMassProps itself turns the static flag on for zero
    // mass and off otherwise.
    int flags = b.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    // Forced, because the ordinary setter does not leave DISABLE_DEACTIVATION, which a body that
    // was kinematic until now still has.
    b.body->forceActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.body->setDeactivationTime(0);
    if (!b.parts.empty()) {
        b.body->setFriction(frictionOf(b.parts[0]));
        b.body->setRestitution(bounceOf(b.parts[0]));
    }
    // Continuous modes sweep a sphere inside the shape once a step moves it more than half its size.
    if (rb.collisionDetectionMode() != CollisionDetectionMode::Discrete && shape != m_emptyShape.get()) {
        btVector3 lo, hi;
        shape->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 d = (hi - lo) * 0.5f;
        // Half extents of (0.1, 0.5, 0.5) give r = 0.1: the sweep starts above 0.05 m in a step
        // and uses a sphere of radius 0.08. The zeros in the other branch turn sweeping off, and
        // applyDrag reads the threshold to learn whether any body sweeps.
        float r = std::max(1e-3f, std::min(d.x(), std::min(d.y(), d.z())));
        b.body->setCcdMotionThreshold(r * 0.5f);
        b.body->setCcdSweptSphereRadius(r * 0.8f);
    } else {
        b.body->setCcdMotionThreshold(0);
        b.body->setCcdSweptSphereRadius(0);
    }
    // Needs the new center of mass, so it comes after the parts are weighed. Both transforms are
    // set alike so that no motion from the old place remains, and the stamp marks this pose as
    // already taken.
    btTransform frame = bodyFrame(b);
    b.body->setWorldTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
    b.stamp = bt_.worldChangeStamp();
    if (b.kinematic) {
        v = w = Vector3();
    }
    b.body->setLinearVelocity(bt(v));
    b.body->setAngularVelocity(bt(w));
    b.body->setInterpolationLinearVelocity(bt(v));
    b.body->setInterpolationAngularVelocity(bt(w));
    ++b.version;
    addBodyToWorld(b);
    if (b.inWorld) m_world->updateSingleAabb(b.body.get());
}

// ---- joints (building is in Joints.cpp) -----------------------------------------------------

void PhysicsWorld::addJoint(Joint& j) {
    if (j.record()) return;
    auto rec = std::make_unique<JointRecord>();
    rec->joint = &j;
    rec->fixed = dynamic_cast<FixedJoint*>(&j);
    rec->hinge = dynamic_cast<HingeJoint*>(&j);
    rec->character = dynamic_cast<CharacterJoint*>(&j);
    rec->configurable = dynamic_cast<ConfigurableJoint*>(&j);
    JointRecord* raw = rec.get();
    m_joints[&j] = std::move(rec);
    m_jointList.push_back(raw);
    j.setRecord(raw);
    buildJoint(*raw);
}

void PhysicsWorld::removeJoint(Joint& j) {
    JointRecord* r = j.record();
    if (!r) return;
    // The constraint must be out of the world before the record that owns it is erased, and the
    // list entry has to go before the record it points to.
    if (r->constraint) m_world->removeConstraint(r->constraint.get());
    ++m_jointEdits;
    m_jointList.erase(std::remove(m_jointList.begin(), m_jointList.end(), r), m_jointList.end());
    j.setRecord(nullptr);
    m_joints.erase(&j);
}

// ---- the step -------------------------------------------------------------------------------

void PhysicsWorld::syncIfMoved() {
    // The cheap way out when nothing moved, was reparented or changed layer since the last sync.
    // Changed shapes are not looked for here; that is left to the step.
    if (m_syncedClock == Transform::changeClock() && m_parentChanges == Transform::parentChangeCount() &&
        m_layerChanges == SceneObject::layerChangeCount())
        return;
    syncPoses(false);
}

void PhysicsWorld::syncPoses(bool stepping) {
    // Must run first: it may move colliders between bodies and rebuild them, which changes the
    // lists walked below.
    if (m_parentChanges != Transform::parentChangeCount()) reattachAll();
    const bool layers = m_layerChanges != SceneObject::layerChangeCount();
    m_layerChanges = SceneObject::layerChangeCount();
    // Each step looks for shapes and layers that changed without a word, unless none changed at all.
    const bool shapes = stepping && m_shapeEdits != Collider::shapeEditCount();
    // Only a step takes note of the count, so a sync for a query does not use up shape edits the
    // next step has to see.
    if (stepping) m_shapeEdits = Collider::shapeEditCount();

    for (BodyRecord* b : m_bodyList) {
        Transform& t = *b->transform;
        uint64_t stamp = t.worldChangeStamp();
        // Scale is part of the shapes, so a change of scale needs a rebuild where a plain move
        // does not.
        if (!b->dirty && stamp != b->stamp)
            for (ColliderRecord* p : b->parts)
                if (!Vector3::approximately(p->scale, p->transform->lossyScale())) b->dirty = true;
        if (shapes || layers)
            for (ColliderRecord* p : b->parts)
                if (p->shapeVersion != p->collider->shapeVersion() ||
                    p->layer != p->collider->sceneObject().layer())
                    b->dirty = true;
        if (b->dirty) {
            // The rebuild also takes over the current pose and stamps, so nothing below is left to
            // do for this body.
            rebuildBody(*b);
            continue;
        }
        if (!b->inWorld) continue;
        if (stamp != b->stamp) {
            b->stamp = stamp;
            const btTransform frame = bodyFrame(*b);
            const btTransform& was = b->body->getWorldTransform();
            // A transform may be written without moving. A kinematic body in the same place is
            // left alone, so its box stays fresh for the step.
            const bool same = frame.getOrigin() == was.getOrigin() && frame.getBasis() == was.getBasis();
            if (!same || !b->kinematic) {
                b->body->setWorldTransform(frame);
                // writeBack stores the stamp of its own writes, so a new stamp on a dynamic body
                // means that something else moved it.
                if (!b->kinematic) {
                    b->body->setInterpolationWorldTransform(frame);   // a teleport: no sweep from the old place
                    b->body->activate(true);
                }
                updateAabb(*b->body, stepping);
            }
        }
        // Parts on child objects that moved relative to the body.
        if (b->compound)
            for (ColliderRecord* p : b->children) {
                const Transform& pt = *p->transform;
                if (&pt == &t) continue;
                uint64_t s = stampBelow(pt, t);
                if (s == p->stamp) continue;
                p->stamp = s;
                const Quaternion inv = t.rotation().inverse();
                btTransform rel(bt(inv * pt.rotation()), bt(inv * (pt.position() - t.position())));
                // The same product as in rebuildBody. The center of mass is not worked out again,
                // so it stays where the last rebuild put it.
                p->inBody = btTransform(btQuaternion::getIdentity(), bt(-b->com)) * rel * p->offset;
                b->compound->updateChildTransform(p->childIndex, p->inBody, true);
                updateAabb(*b->body, stepping);
            }
    }

    // Collected first, because colliderChanged takes objects out of m_ownObjects and adds them
    // again, which would upset the loop.
    std::vector<ColliderRecord*> rebuild;
    for (ColliderRecord* r : m_ownObjects) {
        const Transform& t = *r->transform;
        if (layers && r->layer != r->collider->sceneObject().layer()) setFilters(*r);
        if (shapes && r->shapeVersion != r->collider->shapeVersion()) {
            rebuild.push_back(r);
            continue;
        }
        uint64_t stamp = t.worldChangeStamp();
        if (stamp == r->stamp) continue;
        r->stamp = stamp;
        if (!Vector3::approximately(r->scale, t.lossyScale())) {
            rebuild.push_back(r);
            continue;
        }
        r->object->setWorldTransform(ownObjectPose(*r));
        updateAabb(*r->object, stepping);
    }
    for (ColliderRecord* r : rebuild) colliderChanged(*r->collider);
    m_syncedClock = Transform::changeClock();
}

// The step itself updates the box of everything awake before it looks for pairs; until then only
// a query would see the old box.
void PhysicsWorld::updateAabb(btCollisionObject& o, bool stepping) {
    // For an active object in a step the box is only noted as stale, and the 0 takes away its
    // fresh mark so that StepWorld works it out. A sleeping or static object is skipped by the
    // step, so its box is set now.
    if (stepping && o.isActive()) {
        m_staleAabbs.push_back(&o);
        o.setUserIndex3(0);
    } else {
        m_world->updateSingleAabb(&o);
        o.setUserIndex3(freshMark());
    }
}

void PhysicsWorld::flushAabbs() {
    // An object may be listed more than once; it then merely gets the same box again. simulate
    // calls this only when something looks at boxes before the step renews them.
    for (btCollisionObject* o : m_staleAabbs) {
        m_world->updateSingleAabb(o);
        o->setUserIndex3(freshMark());
    }
    m_staleAabbs.clear();
}

// A pair the filter turned down is not asked about again until a box leaves its leaf, which a
// resting object's never does: an object that may listen now looks for its pairs as the dbvt
// would, leaf against leaf, before the step finds their contacts.
void PhysicsWorld::findPairsAgain() {
    if (m_pairsAgain.empty()) return;
    struct Finder final : btBroadphaseAabbCallback {
        btOverlappingPairCache* cache = nullptr;
        btBroadphaseProxy* self = nullptr;
        bool process(const btBroadphaseProxy* p) override {
            if (p != self) cache->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(p));
            return true;
        }
    } finder;
    finder.cache = m_pairCache.get();
    std::unordered_set<const btCollisionObject*> seen;
    for (btCollisionObject* o : m_pairsAgain) {
        // The box searched is the padded leaf, not the object's exact box, as the broadphase
        // itself pairs leaves. addOverlappingPair still asks the filter and returns a pair already
        // held, so nothing is doubled.
        auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
        // An object without a proxy is not in the world, and one listed twice is searched once.
        if (!proxy || !seen.insert(o).second) continue;
        finder.self = proxy;
        m_broadphase->aabbTest(proxy->leaf->volume.Mins(), proxy->leaf->volume.Maxs(), finder);
    }
    m_pairsAgain.clear();
}

void PhysicsWorld::applyDrag(float dt) {
    m_sweeping = false;
    for (BodyRecord* b : m_bodyList) {
        if (!b->inWorld || b->kinematic) continue;
        btRigidBody& body = *b->body;
        // simulate reads m_sweeping to decide on flushing boxes, so this pass must come before
        // that test.
        if (body.getCcdMotionThreshold() > 0) m_sweeping = true;
        // Noted before drag is applied, and for sleeping bodies too.
        b->preStepVelocity = hv(body.getLinearVelocity());
        if (!body.isActive()) continue;
        // Drag 0.5 with a step of 0.02 s keeps 0.99 of the velocity. The floor of zero stops a
        // large drag from turning the motion round.
        float lin = std::max(0.0f, 1.0f - b->rb->drag() * dt);
        float ang = std::max(0.0f, 1.0f - b->rb->angularDrag() * dt);
        if (lin != 1.0f) body.setLinearVelocity(body.getLinearVelocity() * lin);
        if (ang != 1.0f) body.setAngularVelocity(body.getAngularVelocity() * ang);
    }
}

void PhysicsWorld::writeBack() {
    for (BodyRecord* b : m_bodyList) {
        if (!b->inWorld || b->kinematic || !b->body->isActive()) continue;
        const btTransform& tr = b->body->getWorldTransform();
        Quaternion q = hq(tr.getRotation());
        Transform& t = b->rb->transform();
        // Undoes bodyFrame: a center of mass at (2, 1, 0) with com (0, 1, 0), unrotated, puts the
        // object at (2, 0, 0).
        t.setPositionAndRotation(hv(tr.getOrigin()) - q * b->com, q);
        // Without the new stamp the next sync would take this write for a teleport and wake the
        // body.
        b->stamp = t.worldChangeStamp();
        // Triggers are objects of their own, so Bullet does not carry them along with the body;
        // their poses are written here and stamped as taken.
        for (ColliderRecord* r : b->triggers)
            if (r->object) {
                const Transform& rt = r->collider->transform();
                r->object->setWorldTransform(ownObjectPose(*r));
                r->stamp = rt.worldChangeStamp();
            }
    }
}

void PhysicsWorld::simulate(float dt) {
    m_dt = dt;
    syncPoses(true);
    applyDrag(dt);
    syncJoints();
    applyJointForces(dt);
    // Wheels cast their rays before the step, and swept bodies look ahead before it updates the boxes.
    if (!m_wheels.empty() || m_sweeping) flushAabbs();
    // The loop runs over a copy, so it does not depend on m_wheels staying the same while a wheel
    // simulates. Wheels are counted per body first, because each is told how many share its body.
    std::vector<WheelCollider*> wheels(m_wheels);
    std::unordered_map<const BodyRecord*, int> wheelsOn;
    for (WheelCollider* w : wheels)
        if (ColliderRecord* r = w->record(); r && r->body) ++wheelsOn[r->body];
    for (WheelCollider* w : wheels) {
        ColliderRecord* r = w->record();
        if (r && r->body && r->body->inWorld && !r->body->kinematic) w->simulate(*r->body->rb, dt, wheelsOn[r->body]);
    }
    noteJointedBodies();
    findPairsAgain();
    static_cast<StepWorld&>(*m_world).freshMark = freshMark();
    // With zero substeps Bullet takes a single step of exactly dt and keeps no remainder, so the
    // caller alone decides the step length.
    m_world->stepSimulation(dt, 0, dt);
    // The step has just worked out the boxes these entries were waiting for.
    m_staleAabbs.clear();
    writeBack();
    projectJoints();
    // Read after writeBack and projectJoints, so that transforms the step wrote do not set off a
    // sync at the next query.
    m_syncedClock = Transform::changeClock();
    ++m_steps;
}

// ---- lookups --------------------------------------------------------------------------------

LayerTreeBroadphase& PhysicsWorld::layerTrees() { return static_cast<LayerTreeBroadphase&>(*m_broadphase); }

ColliderRecord* PhysicsWorld::recordOfWrapper(const btCollisionObjectWrapper* w) {
    // A contact's innermost shape may be a single triangle with no pointer of its own, so the
    // search climbs to the first shape buildShape marked.
    for (; w; w = w->m_parent)
        if (w->m_shape && w->m_shape->getUserPointer())
            return static_cast<ColliderRecord*>(w->m_shape->getUserPointer());
    return nullptr;
}

ColliderRecord* PhysicsWorld::recordAt(const btCollisionObject* o, int partId, int index) const {
    if (!o) return nullptr;
    // User index 1 tells which kind of record the user pointer holds, so it is tested before each
    // cast.
    if (o->getUserIndex() == kObjectCollider) return static_cast<ColliderRecord*>(o->getUserPointer());
    if (o->getUserIndex() != kObjectBody) return nullptr;
    auto* b = static_cast<BodyRecord*>(o->getUserPointer());
    // Without a compound the single part answers, or null when the body has no shape at all.
    if (!b->compound) return b->solo;
    // A negative partId means that the index names a compound child: index 2 is children[2], in
    // the order rebuildBody added them.
    if (partId < 0 && index >= 0 && index < static_cast<int>(b->children.size())) return b->children[index];
    // A triangle of a mesh part: the first mesh part answers for it.
    for (ColliderRecord* p : b->children)
        if (p->concave) return p;
    return b->children.empty() ? nullptr : b->children[0];
}

}  // namespace host
