// Explosions. An Explodable is a breakable whose death is an explosion: the sound and the effect at
// once, then over four frames damage to glass, to other breakables, to characters, and pushes on
// bodies, and finally an alert to AI before it removes itself. Thrown grenades, launcher grenades
// and rockets carry a GrenadePhysics (an Explodable) that runs a fuse, clicks on bounces and kills
// itself to explode; smoke grenades release their smoke instead and stay.
#pragma once

#include "host/core/Object.h"
#include "host/core/Routine.h"
#include "host/physics/Physics.h"
#include "items/DestroyableBase.h"

namespace host {
class Rigidbody;
}
class AI_Target;
class ViewWeapon;

class Explodable : public DestroyableBase {
    HOST_COMPONENT(Explodable, DestroyableBase)
public:
    static constexpr float kRadius = 8.0f;           // [Units: m]
    static constexpr float kFullDamageZone = 2.0f;   // [Units: m]
    static constexpr int32_t kBreakableDamage = 20;  // the most a breakable takes per stage
    static constexpr int32_t kCharacterDamage = 150;
    static constexpr int kZombieDamageChance = 65;   // a draw of 0..99 below this also damages a zombie
    static constexpr float kPushForce = 2000.0f;
    static constexpr int32_t kHalfPushLayer = 9;     // bodies on this layer are pushed with half the force
    static constexpr float kUpwardsModifier = 3.0f;
    static constexpr float kEffectScale = 0.25f;
    static constexpr float kAlertRadius = 100.0f;    // [Units: m]
    static constexpr float kRemoveDelay = 0.2f;      // [Units: s] after the alert

    host::Ref<host::SceneObject> pfb_explosion;  // weak: the effect template
    host::Ref<AI_Target> owner;                  // weak: credited with the damage to characters
    float radius = kRadius;                      // [Units: m] [Limit: > 0] a non-positive one explodes nothing
    static const host::Ray rDummy;
    static const host::RaycastHit rhDummy;

    // Damage of one stage to a breakable at distance d: 20 within 2 m, falling to 0 near 6.66 m.
    static int32_t breakableDamageAt(float d);

    void onDestroyableKilled() override;
    host::Routine doExplosionAnim();
    void start() override;  // health 20
    static void describe(host::TypeBuilder<Explodable>& t);

private:
    void damageBreakable(host::Collider& c, host::Vector3 p, bool glass);
};

class GrenadePhysics : public Explodable {
    HOST_COMPONENT(GrenadePhysics, Explodable)
public:
    static constexpr float kFuseTime = 3.0f;           // [Units: s]
    static constexpr float kSpinDownFrom = 0.5f;       // [Units: s]
    static constexpr float kBounceSoundInterval = 0.25f;

    host::Ref<ViewWeapon> vw;        // weak: the grenade's item
    float elapsedTime = 0.0f;        // [Units: s] of the fuse
    host::Ref<host::Rigidbody> rb;   // weak: found at start
    float lastColTime = 0.0f;        // game time of the last bounce sound

    bool isSmokeGrenade() const;
    void doGrenadeExplosion();

    void awake() override;
    void start() override;  // health 10000, unless it already exploded
    void update() override;
    void onCollisionEnter(const host::Collision& c) override;
    static void describe(host::TypeBuilder<GrenadePhysics>& t);
};
