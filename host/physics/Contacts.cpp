// Contact and trigger callbacks after each step, from Bullet's manifolds: the collider pairs
// touching now are compared with the last step's, giving enter, stay and exit in pair order.
//
// This runs every step over every touching pair, so it does little per pair: the pairs are found
// from the manifolds' headers, compared with the last step's as sorted lists, and the contact
// points are read only for a pair whose objects have a component that listens. Whether a type
// listens is learnt from the first call: the host's default hooks note that they ran.
#include <algorithm>
#include <typeinfo>

#include "host/physics/PhysicsWorld.h"

namespace host {

namespace {

uint64_t pairKey(uint64_t a, uint64_t b) {
    return a < b ? (a << 32) | (b & 0xffffffffu) : (b << 32) | (a & 0xffffffffu);
}

bool isCompound(const btCollisionObject* o) {
    return o->getUserIndex() == kObjectBody && static_cast<const BodyRecord*>(o->getUserPointer())->compound;
}

// A collider still in the world and not on its way out; `h` is its handle when the step ended.
bool present(const Collider* c, Handle h) {
    return ObjectTable::resolve(h) == c && c->record() && !c->isPendingDestroy();
}

int hookBit(bool trigger, int event) { return 1 << ((trigger ? 3 : 0) + event); }
constexpr uint8_t kAllHooks = 0x3f;
constexpr uint8_t kCollisionHooks = 0x07;

}  // namespace

// Worked out again only once a component joined or left one of the two objects, or a type was
// learnt quiet: most pairs in a big scene have nobody listening, and then neither side is read.
uint8_t PhysicsWorld::listenersOf(ColliderRecord& r) {
    if (r.listenersAt == m_listenEpoch) return r.listeners;
    uint8_t bits = 0;
    auto add = [&](const SceneObject& o) {
        for (auto& c : o.components()) bits |= hooksOf(*c);
    };
    add(r.collider->sceneObject());
    if (r.body && &r.body->rb->sceneObject() != &r.collider->sceneObject()) add(r.body->rb->sceneObject());
    r.listeners = bits;
    r.listenersAt = m_listenEpoch;
    return bits;
}

bool PhysicsWorld::bodyListens(BodyRecord& b) {
    if (b.listensAt == m_listenEpoch) return b.listens;
    b.listens = std::any_of(b.parts.begin(), b.parts.end(),
                            [&](ColliderRecord* p) { return listenersOf(*p) & kCollisionHooks; });
    b.listensAt = m_listenEpoch;
    return b.listens;
}

void PhysicsWorld::componentsChanged(SceneObject& o) {
    // A listener may have joined: the broadphase may have turned down pairs of these objects.
    auto again = [&](btCollisionObject* obj) {
        if (obj && obj->isStaticOrKinematicObject()) m_pairsAgain.push_back(obj);
    };
    for (auto& c : o.components()) {
        if (auto* col = dynamic_cast<Collider*>(c.get())) {
            if (ColliderRecord* r = col->record()) {
                r->listenersAt = 0;
                again(r->object.get());
                if (r->body) {
                    r->body->listensAt = 0;
                    if (r->body->inWorld) again(r->body->body.get());
                }
            }
        } else if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) {
            // Its parts and triggers hear for the body's object too.
            if (BodyRecord* b = rb->record()) {
                b->listensAt = 0;
                if (b->inWorld) again(b->body.get());
                for (ColliderRecord* p : b->parts) p->listenersAt = 0;
                for (ColliderRecord* t : b->triggers) t->listenersAt = 0;
            }
        } else if (auto* joint = dynamic_cast<Joint*>(c.get())) {
            if (JointRecord* j = joint->record()) j->ownKnown = false;   // its own body may be another one now
        }
    }
}

// A described class says which hooks it overrides; any other is learnt quiet hook by hook.
uint8_t PhysicsWorld::hooksOf(const Component& c) const {
    const std::type_info& type = typeid(c);
    if (const TypeInfo* info = c.typeInfo(); info && info->cppType && *info->cppType == type)
        return info->contactHooks;
    auto q = m_quiet.find(&type);
    return q == m_quiet.end() ? kAllHooks : static_cast<uint8_t>(~q->second & kAllHooks);
}

bool PhysicsWorld::listensForCollisions(const btCollisionObject& o) {
    if (o.getUserIndex() == kObjectCollider)
        return listenersOf(*static_cast<ColliderRecord*>(o.getUserPointer())) & kCollisionHooks;
    if (o.getUserIndex() != kObjectBody) return true;
    return bodyListens(*static_cast<BodyRecord*>(o.getUserPointer()));
}

// Two things that do not move under the solver push neither: their contact points matter only to
// a listener, and a pair without a body on either side tells nobody (triggers always count).
bool PhysicsWorld::needsNarrowphase(const btCollisionObject& a, const btCollisionObject& b) {
    if (!a.isStaticOrKinematicObject() || !b.isStaticOrKinematicObject()) return true;
    if (!a.hasContactResponse() || !b.hasContactResponse()) return true;
    if (a.getUserIndex() != kObjectBody && b.getUserIndex() != kObjectBody) return false;
    return listensForCollisions(a) || listensForCollisions(b);
}

void PhysicsWorld::setSides(Touch& t, ColliderRecord* a, ColliderRecord* b) {
    t.listenA = listenersOf(*a);
    t.listenB = listenersOf(*b);
    if (!t.listenA && !t.listenB) return;
    t.a = sideOf(a);
    t.b = sideOf(b);
}

PhysicsWorld::Side PhysicsWorld::sideOf(const ColliderRecord* r) const {
    Side s;
    s.collider = r->collider;
    s.handle = r->collider->handle();
    if (r->body) {
        s.body = r->body->rb;
        s.bodyHandle = r->body->rb->handle();
        if (!r->body->kinematic) s.velocity = r->body->preStepVelocity;
    }
    return s;
}

// The touching pairs of this step, each with the manifolds (or, for compounds, the points) behind it.
void PhysicsWorld::gatherTouches() {
    m_touches.clear();
    m_sources.clear();
    btDispatcher& d = *m_world->getDispatcher();
    const int manifolds = d.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* mf = d.getManifoldByIndexInternal(m);
        const int n = mf->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = mf->getBody0();
        const btCollisionObject* o1 = mf->getBody1();
        const bool split = isCompound(o0) || isCompound(o1);
        // A plain manifold is one collider pair; a compound's names the part in each point.
        for (int i = 0; i < (split ? n : 1); ++i) {
            const btManifoldPoint& pt = mf->getContactPoint(i);
            ColliderRecord* r0 = recordAt(o0, pt.m_partId0, pt.m_index0);
            ColliderRecord* r1 = recordAt(o1, pt.m_partId1, pt.m_index1);
            if (!r0 || !r1 || r0 == r1) continue;
            const bool trigger = r0->trigger || r1->trigger;
            // Collisions need a body on one side; triggers a body or a controller.
            if (!r0->body && !r1->body && !(trigger && (r0->controller || r1->controller))) continue;
            if (r0->body && r0->body == r1->body) continue;   // parts of one body
            const uint64_t key = pairKey(r0->seq, r1->seq);
            const bool zeroIsA = r0->seq < r1->seq;
            m_sources.push_back({key, mf, o0, o1, split ? i : -1, zeroIsA});
            if (!m_touches.empty() && m_touches.back().key == key) continue;
            Touch t;
            t.key = key;
            t.trigger = trigger;
            setSides(t, zeroIsA ? r0 : r1, zeroIsA ? r1 : r0);
            m_touches.push_back(t);
        }
    }
    // One touch per pair, in pair order, with its sources beside it.
    std::sort(m_touches.begin(), m_touches.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
    m_touches.erase(std::unique(m_touches.begin(), m_touches.end(),
                                [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                    m_touches.end());
    std::stable_sort(m_sources.begin(), m_sources.end(),
                     [](const Source& x, const Source& y) { return x.key < y.key; });
    size_t s = 0;
    for (Touch& t : m_touches) {
        while (s < m_sources.size() && m_sources[s].key < t.key) ++s;
        t.firstSource = s;
        while (s < m_sources.size() && m_sources[s].key == t.key) ++s;
        t.sourceCount = s - t.firstSource;
    }
}

// The record as seen from side a: contact normals point from b towards a.
void PhysicsWorld::fillRecord(const Touch& t) {
    m_recordA.contacts.clear();
    m_recordA.impulse = Vector3();
    for (size_t i = 0; i < t.sourceCount; ++i) {
        const Source& src = m_sources[t.firstSource + i];
        if (m_unpaired.count(src.body0) || m_unpaired.count(src.body1)) continue;   // its manifold is gone
        const int first = src.point < 0 ? 0 : src.point;
        const int last = src.point < 0 ? src.manifold->getNumContacts() : src.point + 1;
        for (int p = first; p < last; ++p) {
            const btManifoldPoint& pt = src.manifold->getContactPoint(p);
            // Bullet's normal points from body1 towards body0.
            const btVector3 towardA = src.zeroIsA ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
            ContactPoint cp;
            cp.point = hv((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
            cp.normal = hv(towardA);
            cp.separation = pt.getDistance();
            cp.thisCollider = Ref<Collider>::fromHandle(t.a.handle);
            cp.otherCollider = Ref<Collider>::fromHandle(t.b.handle);
            m_recordA.contacts.push_back(cp);
            m_recordA.impulse += hv(towardA * pt.getAppliedImpulse());
        }
    }
}

void PhysicsWorld::deliver(const Touch& t, Event e) {
    const int bit = hookBit(t.trigger, static_cast<int>(e));
    bool filled = false;
    for (int side = 0; side < 2; ++side) {
        if (!((side == 0 ? t.listenA : t.listenB) & bit)) continue;
        const Side& self = side == 0 ? t.a : t.b;
        const Side& other = side == 0 ? t.b : t.a;
        if (!present(self.collider, self.handle) || !present(other.collider, other.handle)) return;
        // Every component of the collider's object, then of its body's object when that differs,
        // unless its type is known not to listen.
        m_receivers.clear();
        auto gather = [&](const SceneObject& o) {
            for (auto& c : o.components())
                if (hooksOf(*c) & bit) m_receivers.push_back({c.get(), c->handle()});
        };
        gather(self.collider->sceneObject());
        if (self.body && ObjectTable::resolve(self.bodyHandle) == self.body &&
            &self.body->sceneObject() != &self.collider->sceneObject())
            gather(self.body->sceneObject());
        if (m_receivers.empty()) continue;
        Collider& them = *other.collider;
        if (!t.trigger) {
            if (!filled) {
                fillRecord(t);
                filled = true;
            }
            Collision& rec = m_scratch;
            rec.collider = Ref<Collider>::fromHandle(other.handle);
            rec.rigidbody = other.body && ObjectTable::resolve(other.bodyHandle) == other.body
                                ? Ref<Component>::fromHandle(other.bodyHandle)
                                : Ref<Component>();
            rec.gameObject = Ref<SceneObject>::fromHandle(them.sceneObject().handle());
            rec.relativeVelocity = other.velocity - self.velocity;
            rec.impulse = side == 0 ? m_recordA.impulse : -m_recordA.impulse;
            rec.contacts = m_recordA.contacts;
            if (side == 1)
                for (ContactPoint& cp : rec.contacts) {
                    cp.normal = -cp.normal;
                    std::swap(cp.thisCollider, cp.otherCollider);
                }
        }
        for (auto [c, h] : m_receivers) {
            if (ObjectTable::resolve(h) != c || c->isPendingDestroy() || !c->hasAwoken()) continue;
            if (!present(other.collider, other.handle)) break;
            const std::type_info* type = &typeid(*c);
            Component::s_defaultContactHookRan = false;
            if (t.trigger) {
                if (e == Event::Enter) c->onTriggerEnter(them);
                else if (e == Event::Stay) c->onTriggerStay(them);
                else c->onTriggerExit(them);
            } else if (e == Event::Enter) {
                c->onCollisionEnter(m_scratch);
            } else if (e == Event::Stay) {
                c->onCollisionStay(m_scratch);
            } else {
                c->onCollisionExit(m_scratch);
            }
            if (Component::s_defaultContactHookRan) {
                uint8_t& quiet = m_quiet[type];
                if (!(quiet & bit)) ++m_listenEpoch;
                quiet |= static_cast<uint8_t>(bit);
            }
        }
    }
}

void PhysicsWorld::dispatchContacts() {
    gatherTouches();

    // Colliders that left the world since the last dispatch send no exit; the others' pairs are
    // merged with this step's: both lists are in pair order.
    std::vector<PairState> next;
    next.reserve(m_touches.size());
    m_events.clear();
    size_t i = 0, k = 0;
    std::vector<Touch> exits;
    while (i < m_touches.size() || k < m_pairs.size()) {
        if (k < m_pairs.size() && (i == m_touches.size() || m_pairs[k].key < m_touches[i].key)) {
            const PairState& old = m_pairs[k++];
            if (m_gone.count(old.key >> 32) || m_gone.count(old.key & 0xffffffffu)) continue;
            Touch t;
            t.key = old.key;
            t.trigger = old.trigger;
            exits.push_back(t);
            continue;
        }
        const Touch& t = m_touches[i];
        bool stays = k < m_pairs.size() && m_pairs[k].key == t.key && !m_gone.count(t.key >> 32) &&
                     !m_gone.count(t.key & 0xffffffffu);
        if (k < m_pairs.size() && m_pairs[k].key == t.key) ++k;
        m_events.push_back({t.key, i, stays ? Event::Stay : Event::Enter});
        next.push_back({t.key, t.trigger});
        ++i;
    }
    m_pairs = std::move(next);
    m_gone.clear();

    // Exits name their colliders through the records still in the world.
    if (!exits.empty()) {
        std::unordered_map<uint64_t, ColliderRecord*> bySeq;
        for (auto& [c, r] : m_colliders) bySeq[r->seq] = r.get();
        for (Touch& t : exits) {
            auto fa = bySeq.find(t.key >> 32), fb = bySeq.find(t.key & 0xffffffffu);
            if (fa == bySeq.end() || fb == bySeq.end()) continue;
            setSides(t, fa->second, fb->second);
            m_events.push_back({t.key, m_touches.size(), Event::Exit});
            m_touches.push_back(t);
        }
        std::stable_sort(m_events.begin(), m_events.end(),
                         [](const PendingEvent& x, const PendingEvent& y) { return x.key < y.key; });
    }
    // Callbacks may destroy anything; the buffers are only refilled by the next step's dispatch.
    m_dispatching = true;
    m_unpaired.clear();
    for (const PendingEvent& ev : m_events) deliver(m_touches[ev.touch], ev.event);
    m_dispatching = false;
    m_unpaired.clear();
}

}  // namespace host
