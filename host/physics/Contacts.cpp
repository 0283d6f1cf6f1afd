// Contact and trigger callbacks after each step, from Bullet's manifolds: the collider pairs
// touching now are compared with the last step's, giving enter, stay and exit in pair order.
#include <algorithm>

#include "host/physics/PhysicsWorld.h"

namespace host {

namespace {

uint64_t pairKey(uint64_t a, uint64_t b) {
    return a < b ? (a << 32) | (b & 0xffffffffu) : (b << 32) | (a & 0xffffffffu);
}

enum class Event { Enter, Stay, Exit };

struct Side {
    Ref<Collider> collider;
    Ref<Rigidbody> body;
    Vector3 velocity;                                  // before the step
};

struct Touch {
    uint64_t key = 0;
    bool trigger = false;
    Event event = Event::Stay;
    Side a, b;                                         // a has the lower creation order
    std::vector<ContactPoint> contacts;                // as seen from a: normals point from b to a
    Vector3 impulseOnA;
};

Vector3 velocityOf(const ColliderRecord* r) {
    if (!r || !r->body || r->body->kinematic || !r->body->body) return Vector3();
    return r->body->preStepVelocity;
}

// Every component of the collider's object, then of its body's object when that differs.
std::vector<Ref<Component>> receivers(Collider& c, Rigidbody* body) {
    std::vector<Ref<Component>> out;
    for (auto& comp : c.sceneObject().components()) out.emplace_back(comp.get());
    if (body && &body->sceneObject() != &c.sceneObject())
        for (auto& comp : body->sceneObject().components()) out.emplace_back(comp.get());
    return out;
}

bool stillThere(const Ref<Collider>& c) {
    Collider* p = c.get();
    return p && p->record() && !p->isPendingDestroy();
}

}  // namespace

void PhysicsWorld::forgetPairsOf(uint64_t seq) {
    for (auto it = m_pairs.begin(); it != m_pairs.end();)
        if ((it->first >> 32) == seq || (it->first & 0xffffffffu) == seq) it = m_pairs.erase(it);
        else ++it;
}

void PhysicsWorld::dispatchContacts() {
    // Colliders that left the world since the last dispatch send no exit.
    if (!m_gone.empty()) {
        for (auto it = m_pairs.begin(); it != m_pairs.end();)
            if (m_gone.count(it->first >> 32) || m_gone.count(it->first & 0xffffffffu)) it = m_pairs.erase(it);
            else ++it;
        m_gone.clear();
    }

    // Gather the touching collider pairs of this step.
    std::vector<Touch> touches;
    std::unordered_map<uint64_t, size_t> index;
    btDispatcher& d = *m_world->getDispatcher();
    const int manifolds = d.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* mf = d.getManifoldByIndexInternal(m);
        const int n = mf->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = mf->getBody0();
        const btCollisionObject* o1 = mf->getBody1();
        for (int i = 0; i < n; ++i) {
            const btManifoldPoint& pt = mf->getContactPoint(i);
            ColliderRecord* r0 = recordAt(o0, pt.m_partId0, pt.m_index0);
            ColliderRecord* r1 = recordAt(o1, pt.m_partId1, pt.m_index1);
            if (!r0 || !r1 || r0 == r1) continue;
            bool trigger = r0->trigger || r1->trigger;
            bool moving0 = r0->body != nullptr, moving1 = r1->body != nullptr;
            // Collisions need a body on one side; triggers a body or a controller.
            if (trigger) {
                if (!moving0 && !moving1 && !r0->controller && !r1->controller) continue;
            } else if (!moving0 && !moving1) {
                continue;
            }
            if (r0->body && r0->body == r1->body) continue;   // parts of one body
            uint64_t key = pairKey(r0->seq, r1->seq);
            auto [it, fresh] = index.try_emplace(key, touches.size());
            bool zeroIsA = r0->seq < r1->seq;
            ColliderRecord* ra = zeroIsA ? r0 : r1;
            ColliderRecord* rb = zeroIsA ? r1 : r0;
            if (fresh) {
                Touch t;
                t.key = key;
                t.trigger = trigger;
                t.a = {ra->collider, ra->body ? ra->body->rb : nullptr, velocityOf(ra)};
                t.b = {rb->collider, rb->body ? rb->body->rb : nullptr, velocityOf(rb)};
                touches.push_back(std::move(t));
            }
            Touch& t = touches[it->second];
            if (t.trigger) continue;
            // Bullet's normal points from body1 towards body0.
            btVector3 n01 = pt.m_normalWorldOnB;
            btVector3 towardA = zeroIsA ? n01 : -n01;
            ContactPoint cp;
            cp.point = hv((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
            cp.normal = hv(towardA);
            cp.separation = pt.getDistance();
            cp.thisCollider = ra->collider;
            cp.otherCollider = rb->collider;
            t.contacts.push_back(cp);
            t.impulseOnA += hv(towardA * pt.getAppliedImpulse());
        }
    }
    std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });

    const uint64_t step = m_steps;
    for (Touch& t : touches) {
        auto [it, fresh] = m_pairs.try_emplace(t.key);
        t.event = fresh ? Event::Enter : Event::Stay;
        it->second.lastStep = step;
        it->second.trigger = t.trigger;
    }
    std::vector<Touch> exits;
    for (auto it = m_pairs.begin(); it != m_pairs.end();) {
        if (it->second.lastStep == step) {
            ++it;
            continue;
        }
        Touch t;
        t.key = it->first;
        t.trigger = it->second.trigger;
        t.event = Event::Exit;
        exits.push_back(std::move(t));
        it = m_pairs.erase(it);
    }
    if (touches.empty() && exits.empty()) return;

    // Exits name their colliders through the records still in the world.
    std::unordered_map<uint64_t, ColliderRecord*> bySeq;
    if (!exits.empty())
        for (auto& [c, r] : m_colliders) bySeq[r->seq] = r.get();
    std::vector<Touch> ready;
    ready.reserve(touches.size() + exits.size());
    for (Touch& t : touches) ready.push_back(std::move(t));
    for (Touch& t : exits) {
        auto fa = bySeq.find(t.key >> 32), fb = bySeq.find(t.key & 0xffffffffu);
        if (fa == bySeq.end() || fb == bySeq.end()) continue;
        ColliderRecord* ra = fa->second;
        ColliderRecord* rb = fb->second;
        t.a = {ra->collider, ra->body ? ra->body->rb : nullptr, velocityOf(ra)};
        t.b = {rb->collider, rb->body ? rb->body->rb : nullptr, velocityOf(rb)};
        ready.push_back(std::move(t));
    }
    std::stable_sort(ready.begin(), ready.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });

    for (Touch& t : ready) {
        for (int side = 0; side < 2; ++side) {
            const Side& self = side == 0 ? t.a : t.b;
            const Side& other = side == 0 ? t.b : t.a;
            if (!stillThere(self.collider) || !stillThere(other.collider)) break;   // gone: no more calls
            Collider& me = *self.collider.get();
            Collider& them = *other.collider.get();
            std::vector<Ref<Component>> comps = receivers(me, self.body.get());
            if (t.trigger) {
                for (auto& r : comps) {
                    Component* c = r.get();
                    if (!c || c->isPendingDestroy() || !c->hasAwoken()) continue;
                    if (!stillThere(other.collider)) break;
                    if (t.event == Event::Enter) c->onTriggerEnter(them);
                    else if (t.event == Event::Stay) c->onTriggerStay(them);
                    else c->onTriggerExit(them);
                }
                continue;
            }
            Collision& rec = m_scratch;
            rec.collider = other.collider;
            rec.rigidbody = Ref<Component>(other.body.get());
            rec.gameObject = Ref<SceneObject>(&them.sceneObject());
            rec.relativeVelocity = other.velocity - self.velocity;
            rec.contacts = t.contacts;
            rec.impulse = t.impulseOnA;
            if (side == 1) {
                rec.impulse = -rec.impulse;
                for (ContactPoint& cp : rec.contacts) {
                    cp.normal = -cp.normal;
                    std::swap(cp.thisCollider, cp.otherCollider);
                }
            }
            for (auto& r : comps) {
                Component* c = r.get();
                if (!c || c->isPendingDestroy() || !c->hasAwoken()) continue;
                if (!stillThere(other.collider)) break;
                if (t.event == Event::Enter) c->onCollisionEnter(rec);
                else if (t.event == Event::Stay) c->onCollisionStay(rec);
                else c->onCollisionExit(rec);
            }
        }
    }
}

}  // namespace host
