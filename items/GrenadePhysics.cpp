/*
 * An explosion here is a breakable's death. onDestroyableKilled starts doExplosionAnim, which
 * spreads its work over four frames and asks the physics world again in each one. A grenade gets
 * there through its fuse: update counts the time, doGrenadeExplosion copies the effect template
 * from the item, and a huge self-inflicted damage does the killing. A smoke grenade leaves that
 * path and only attaches its smoke. The references held across calls are weak, so they are tested
 * again before use.
 */
#include "items/GrenadePhysics.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "ai/AI_Base.h"
#include "ai/AI_Zombie.h"
#include "characters/AI_Target.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Rigidbody.h"
#include "items/AudioRefs.h"
#include "items/ViewWeapon.h"

HOST_REGISTER(Explodable)
HOST_REGISTER(GrenadePhysics)

using host::Vector3;

const host::Ray Explodable::rDummy{};
const host::RaycastHit Explodable::rhDummy{};

namespace {
constexpr int32_t kExplodableHealth = 20;
// Far above the 20 that one explosion stage can deal, so a neighbouring blast doesn't set a
// grenade off, while kSelfDestructDamage still exceeds it a thousandfold.
constexpr int32_t kGrenadeHealth = 10000;
constexpr int32_t kSelfDestructDamage = 10000000;

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void Explodable::start() { health = kExplodableHealth; }

int32_t Explodable::breakableDamageAt(float d) {
    float f = 1.0f;
    if (d >= kFullDamageZone) {
        float k = 1.0f - host::mathf::clamp01((d - kFullDamageZone) / (kRadius - kFullDamageZone));
        f = k * k;
    }
    return static_cast<int32_t>(f * static_cast<float>(kBreakableDamage));
}

// Without a template the whole explosion is skipped, sound and damage included, so pfb_explosion
// must be set before the killing damage arrives.
void Explodable::onDestroyableKilled() {
    if (!pfb_explosion) {
        host::Log::warning("Explodable has no explosion prefab set!");
        return;
    }
    host::world().startRoutine(*this, doExplosionAnim());
    TempSoundObjects::playSoundOnceSafe(transform(), AudioRef_Explosion::getClipSafe());
}

// The distance runs to the breakable's origin, not to the collider's surface, so a large object
// that the sphere touches can still get 0.
void Explodable::damageBreakable(host::Collider& c, Vector3 p, bool glass) {
    DestroyableBase* d = c.sceneObject().getComponent<DestroyableBase>();
    if (!d || d->isPendingDestroy()) return;
    if ((dynamic_cast<DestroyableGlass*>(d) != nullptr) != glass) return;
    float dist = (p - d->transform().position()).magnitude();
    d->applyDamage(ItemType::None, nullptr, breakableDamageAt(dist), DamageType::Explosion);
}

host::Routine Explodable::doExplosionAnim() {
    const Vector3 p = transform().position();
    // The negated comparison also rejects a radius that is NaN, which radius <= 0 would let
    // through.
    if (!finite(p) || !(radius > 0)) {
        host::Log::warning("Explodable::doExplosionAnim: no explosion at a position that is not a number or with a radius of 0 or less");
        co_return;
    }
    if (host::SceneObject* tpl = pfb_explosion.get()) {
        host::SceneObject* fx = host::instantiate(*tpl, p, host::Quaternion::identity());
        fx->transform().setLocalScale(Vector3::one() * kEffectScale);
        fx->setActive(true);
    }
    for (int stage = 0; stage < 4; ++stage) {
        // The query is repeated in each stage, so pieces that appear when something breaks in one
        // frame can be damaged or pushed in a later one. The centre p stays the one read at the
        // start.
        std::vector<host::Collider*> cols = host::Physics::overlapSphere(p, radius);
        // Damage to one object may destroy others in the list, so the raw pointers are turned into
        // weak references and each is tested when its turn comes.
        std::vector<host::Ref<host::Collider>> refs(cols.begin(), cols.end());
        for (const auto& ref : refs) {
            host::Collider* c = ref.get();
            if (!c || &c->sceneObject() == &sceneObject()) continue;
            switch (stage) {
                case 0: damageBreakable(*c, p, true); break;
                case 1: damageBreakable(*c, p, false); break;
                case 2: {
                    if (AI_Target* t = c->sceneObject().getComponentInParent<AI_Target>()) {
                        auto* z = dynamic_cast<AI_Zombie*>(t);
                        if (z) z->makeZombieDead(owner.get(), DamageType::Explosion);
                        int draw = host::Random::range(0, 100);
                        // A zombie takes the extra damage on draws 0 to 64, other targets on every
                        // draw.
                        if (draw < kZombieDamageChance || !z)
                            t->applyDamage(DamageType::Explosion, owner.get(), kCharacterDamage, rDummy, rhDummy, c,
                                           &c->sceneObject());
                    }
                    // The damage above may have destroyed the collider, so the reference is read
                    // again.
                    if ((c = ref.get())) damageBreakable(*c, p, false);
                    break;
                }
                default:
                    if (auto* b = c->sceneObject().getComponent<host::Rigidbody>()) {
                        float force = c->sceneObject().layer() == kHalfPushLayer ? kPushForce * 0.5f : kPushForce;
                        b->addExplosionForce(force, p, radius, kUpwardsModifier);
                    }
                    break;
            }
        }
        co_await host::nextFrame();
    }
    AI_Base::broadcastSoundEvent(owner.get(), transform().position(), kAlertRadius, SoundEvent::Explosion);
    host::destroy(&sceneObject(), kRemoveDelay);
}

void Explodable::describe(host::TypeBuilder<Explodable>& t) {
    t.field("pfb_explosion", &Explodable::pfb_explosion)
        .field("owner", &Explodable::owner)
        .field("radius", &Explodable::radius, host::MarkScriptVisible);
}

// ---------------------------------------------------------------------------------------------

void GrenadePhysics::awake() {
    DestroyableBase::awake();
    if (!vw) vw = getComponent<ViewWeapon>();
}

// Replaces the 20 health of Explodable::start. A health of -1 marks a grenade that is already
// dead, and overwriting it would revive it.
void GrenadePhysics::start() {
    // A rocket may already have exploded before its first frame.
    if (health != -1) health = kGrenadeHealth;
    rb = getComponent<host::Rigidbody>();
}

bool GrenadePhysics::isSmokeGrenade() const {
    ViewWeapon* w = vw.get();
    if (!w || !w->pfb_explosion) return false;
    std::string n = w->pfb_explosion->name();
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
    // first. A name such as "BigSmoke" becomes "bigsmoke" and matches.
    for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return n.find("smoke") != std::string::npos;
}

void GrenadePhysics::doGrenadeExplosion() {
    if (isSmokeGrenade()) {
        // isSmokeGrenade returned true only after finding a live vw, so vw is read here without
        // another test.
        if (host::SceneObject* tpl = vw->pfb_explosion.get()) {
            host::SceneObject* smoke = host::instantiate(*tpl);
            smoke->transform().setParent(&transform(), false);
            smoke->transform().setLocalPosition(Vector3::zero());
            smoke->transform().setLocalRotation(host::Quaternion::identity());
            smoke->setActive(true);
        }
    } else {
        if (ViewWeapon* w = vw.get()) pfb_explosion = w->pfb_explosion;
        applyDamage(ItemType::None, owner.get(), kSelfDestructDamage, DamageType::Unknown);
    }
    // elapsedTime stays above kFuseTime, so an update that kept running would explode the grenade
    // again each frame.
    setEnabled(false);
}

void GrenadePhysics::update() {
    if (!rb) return;
    elapsedTime += host::Time::deltaTime();
    // The drag grows by 1 per second from 0.5 s on: 0.5 at 1 s and about 2.5 when the fuse ends.
    if (elapsedTime > kSpinDownFrom)
        if (host::Rigidbody* b = rb.get()) b->setAngularDrag(elapsedTime - kSpinDownFrom);
    if (elapsedTime > kFuseTime) doGrenadeExplosion();
}

void GrenadePhysics::onCollisionEnter(const host::Collision&) {
    float now = host::Time::time();
    // The interval counts from the last bounce that was heard. With bounces at 10.0, 10.2 and 10.3
    // s, the first and third sound and the second is silent.
    if (now - lastColTime > kBounceSoundInterval) {
        TempSoundObjects::playSoundOnceSafe(transform().position(), AudioRef_GrenadeBounce::getClipSafe());
        lastColTime = now;
    }
}

void GrenadePhysics::describe(host::TypeBuilder<GrenadePhysics>& t) {
    t.field("vw", &GrenadePhysics::vw).field("elapsedTime", &GrenadePhysics::elapsedTime).field("rb", &GrenadePhysics::rb);
}
