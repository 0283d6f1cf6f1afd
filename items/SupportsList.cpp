/*
 * Finds out whether a part of a structure still has a path to the ground, and drives a gate, a
 * sweeping camera, a fan and a damaging rotor. Support links are held at both ends: awake derives
 * each support's back links from the supports list, and onDestroy follows them to drop the part
 * from whatever rested on it. Searches share one static counter for their visit marks. The gate's
 * triggers set a timer and a state, and its update does the turning.
 */
#include "items/SupportsList.h"

#include <algorithm>
#include <cmath>

#include "characters/AI_Target.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Rigidbody.h"

HOST_REGISTER(SupportsList)
HOST_REGISTER(GateController)
HOST_REGISTER(BaseDestroyableAnimation)
HOST_REGISTER(SecurityCameraAnim)
HOST_REGISTER(FanRotateAnimation)
HOST_REGISTER(MotorRotorTrap)
HOST_REGISTER(MotorRotorCollider)

using host::Vector3;

// Passed to applyDamage in place of a shot's ray and hit, as a trigger touch has neither.
const host::Ray MotorRotorCollider::emptyRay{};
const host::RaycastHit MotorRotorCollider::emptyHit{};

// ---------------------------------------------------------------------------------------------
// Support graph

bool SupportsList::hasWorldSupport() {
    // A new number outdates the marks of earlier searches at once, so no part has to be reset. If
    // A rests on B and C, and both rest on D, then D is pushed once. When D is no ground part, the
    // stack runs empty and the answer is false.
    ++visitGlobal;
    std::vector<SupportsList*> stack{this};
    while (!stack.empty()) {
        SupportsList* p = stack.back();
        stack.pop_back();
        if (p->bBaseSupport) return true;
        for (const auto& ref : p->supports) {
            SupportsList* s = ref.get();
            // A destroyed support is never pushed, so its ground flag is not read and it cuts the
            // path. The mark also ends the search when supports form a ring.
            if (!s || s->bDestroyed || s->visitCount == visitGlobal) continue;
            s->visitCount = visitGlobal;
            stack.push_back(s);
        }
    }
    return false;
}

int32_t SupportsList::aliveSupportsCount() const {
    // Looks one level down and stops at the first live support, so three live supports still give
    // 1. It does not tell whether that support reaches the ground; hasWorldSupport does.
    for (const auto& ref : supports)
        if (SupportsList* s = ref.get(); s && !s->bDestroyed) return 1;
    return 0;
}

void SupportsList::fCacheSupports() {
    constexpr int kStaleCopies = 6;
    for (const auto& ref : supports) {
        SupportsList* s = ref.get();
        if (!s) continue;
        if (!s->supportedOthers) s->supportedOthers.emplace();
        auto& list = *s->supportedOthers;
        // Earlier entries of this part, up to six, are taken out before the new one goes in, so
        // caching again leaves a single entry.
        for (int i = 0; i < kStaleCopies; ++i) {
            auto it = std::find_if(list.begin(), list.end(), [this](const auto& r) { return r.get() == this; });
            if (it == list.end()) break;
            list.erase(it);
        }
        list.emplace_back(this);
    }
}

void SupportsList::awake() { fCacheSupports(); }

void SupportsList::onDestroy() {
    // Without a list nothing has registered as resting on this part, so there is nothing to
    // unlink.
    if (!supportedOthers) return;
    for (const auto& ref : *supportedOthers)
        if (SupportsList* o = ref.get())
            std::erase_if(o->supports, [this](const host::Ref<SupportsList>& r) { return r.get() == this; });
}

void SupportsList::describe(host::TypeBuilder<SupportsList>& t) {
    t.field("supports", &SupportsList::supports)
        .field("bDestroyed", &SupportsList::bDestroyed)
        .field("bBaseSupport", &SupportsList::bBaseSupport)
        .field("CacheSupports", &SupportsList::CacheSupports);
    t.method("fCacheSupports", &SupportsList::fCacheSupports);
}

// ---------------------------------------------------------------------------------------------
// Gate

void GateController::openAndCloseAfterDelay() {
    // Each call restarts the full time, so an opener staying in the trigger keeps the gate from
    // closing. Turning starts only from Closed: a closing gate finishes first, and the next
    // trigger call opens it.
    openTimeLeft = DEFAULT_OPEN_TIME;
    if (state == GateState::Closed) state = GateState::Opening;
}

bool GateController::rotateTowards(host::Transform& t, float a) {
    constexpr float kTurnSpeed = 30.0f;   // [Units: degrees/s]
    constexpr float kArrived = 0.5f;      // [Units: degrees]
    Vector3 e = t.eulerAngles();
    // The step scales with frame time: a frame of 0.02 s turns the leaf by at most 0.6 degrees.
    e.y = host::mathf::moveTowardsAngle(e.y, a, kTurnSpeed * host::Time::deltaTime());
    t.setEulerAngles(e);
    // The size of the remaining turn: a turn left of the target arrives no sooner than one right of it.
    return std::fabs(host::mathf::deltaAngle(e.y, a)) < kArrived;
}

void GateController::onTriggerEnter(host::Component& other) {
    if (other.sceneObject().layer() == kOpenerLayer) openAndCloseAfterDelay();
}

void GateController::onTriggerStay(host::Component& other) {
    if (other.sceneObject().layer() == kOpenerLayer) openAndCloseAfterDelay();
}

void GateController::update() {
    if (openTimeLeft >= 0) {
        openTimeLeft -= host::Time::deltaTime();
        if (openTimeLeft <= 0) {
            // Back to the negative value that means no timer, so this block is skipped until the
            // next trigger.
            openTimeLeft = -1;
            if (state == GateState::Open) state = GateState::Closing;
        }
    }
    host::SceneObject* l = doorLeft.get();
    host::SceneObject* r = doorRight.get();
    if (state == GateState::Opening) {
        // A missing leaf counts as arrived, so a gate with one door still changes state. Both
        // results are stored before they are combined; calling inside the && would hold the second
        // leaf still until the first arrived.
        bool a = !r || rotateTowards(r->transform(), 90);
        bool b = !l || rotateTowards(l->transform(), -90);
        if (a && b) state = GateState::Open;
    } else if (state == GateState::Closing) {
        bool a = !r || rotateTowards(r->transform(), 0);
        bool b = !l || rotateTowards(l->transform(), 0);
        if (a && b) state = GateState::Closed;
    }
}

void GateController::describe(host::TypeBuilder<GateController>& t) {
    t.field("doorLeft", &GateController::doorLeft)
        .field("doorRight", &GateController::doorRight)
        .field("state", &GateController::state, host::MarkScriptVisible)
        .field("openTimeLeft", &GateController::openTimeLeft, host::MarkScriptVisible);
    t.method("openAndCloseAfterDelay", &GateController::openAndCloseAfterDelay, host::MarkScriptVisible);
}

// ---------------------------------------------------------------------------------------------
// Looping animations and the rotor trap

void SecurityCameraAnim::update() {
    constexpr float kSweep = 90.0f;  // [Units: degrees] to either side
    // Computed from the clock rather than added up, so the angle cannot drift: about 1.57 s gives
    // 90 degrees, and a full sweep takes about 6.28 s. The pivot's other local angles are held at
    // 0.
    if (host::Transform* p = pivotYaw.get()) p->setLocalEulerAngles({0, kSweep * std::sin(host::Time::time()), 0});
}

void SecurityCameraAnim::describe(host::TypeBuilder<SecurityCameraAnim>& t) {
    t.field("pivotYaw", &SecurityCameraAnim::pivotYaw);
}

void FanRotateAnimation::update() {
    constexpr float kSpeed = 90.0f;  // [Units: degrees/s]
    transform().rotate(Vector3{0, 0, kSpeed * host::Time::deltaTime()});
}

void MotorRotorTrap::update() {
    ViewWeapon::update();
    constexpr float kSpin = 720.0f;  // [Units: degrees/s]
    // The rotor stands still while the trap has an owner; otherwise it makes two turns per second.
    if (!owner)
        if (host::SceneObject* r = rotor.get()) r->transform().rotate(Vector3{0, kSpin * host::Time::deltaTime(), 0});
}

void MotorRotorTrap::describe(host::TypeBuilder<MotorRotorTrap>& t) { t.field("rotor", &MotorRotorTrap::rotor); }

void MotorRotorCollider::awake() { rb = getComponent<host::Rigidbody>(); }

void MotorRotorCollider::onTriggerEnter(host::Component& other) {
    constexpr float kPush = 10.0f;
    host::SceneObject& o = other.sceneObject();
    host::Log::info("MotorRotorCollider::onTriggerEnter: " + o.name());
    auto* c = dynamic_cast<host::Collider*>(&other);
    // The callback may pass a component other than the collider, so the object is searched too. If
    // none is found, the push is skipped and damage is still dealt with a null collider.
    if (!c) c = o.getComponent<host::Collider>();
    // The push follows this object's right axis at the moment of contact, so its direction changes
    // as the object turns.
    if (c)
        if (host::Rigidbody* b = c->attachedRigidbody()) b->addForce(transform().right() * kPush);
    // Searched upwards, so touching a limb's collider finds the character above it.
    AI_Target* t = o.getComponentInParent<AI_Target>();
    if (!t) return;
    // Stays 0 for targets outside the cases below, such as a soldier who is no enemy: pushed if it
    // has a body, but not hurt. Damage comes per trigger entry, not per second.
    int32_t dmg = 0;
    if (t->isZombie()) dmg = 10;
    else if (t->isAnimal()) dmg = 1;
    else if (t->bISAiSoldier && t->isEnemyToPlayer()) dmg = 1;
    if (dmg > 0) t->applyDamage(DamageType::Melee, nullptr, dmg, emptyRay, emptyHit, c, &o);
}

void MotorRotorCollider::describe(host::TypeBuilder<MotorRotorCollider>& t) { t.field("rb", &MotorRotorCollider::rb); }
