/*
 * Flies a projectile one physics step at a time and resolves what it runs into. Each step may turn
 * it, stores the direction in d and the ray in the static r, casts ahead, and moves only if
 * nothing was found. A hit goes to handleProjectileHit, which ends the flight, places the item and
 * branches on whether a character was struck. Because r is shared by all projectiles, it is right
 * for a hit only within the step that set it.
 */
#include "items/Projectile.h"

#include "characters/AI_Target.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "items/GrenadePhysics.h"
#include "items/HitEffectsManager.h"
#include "items/ViewWeapon.h"

HOST_REGISTER(Projectile)

using host::Vector3;

namespace {
constexpr float kSteerUntil = 2.0f;      // [Units: m] closer than this it flies straight
constexpr float kSphereRadius = 0.1f;    // [Units: m] characters and birds are easier to hit
constexpr float kReachExtra = 0.25f;     // [Units: m]
constexpr int32_t kRocketDamage = 1000;
}  // namespace

// The masks are static, so each projectile that starts writes the same values again.
void Projectile::start() {
    if (!vw) vw = getComponent<ViewWeapon>();
    arrowsLayerMask = host::LayerMask::getMask(arrowsLayerMaskStr);
    arrowsLayerMask_easyToHit = host::LayerMask::getMask(arrowsLayerMaskStr_easyToHit);
    arrowsLayerMask_player = host::LayerMask::getMask(arrowsLayerMaskStr_Player);
}

void Projectile::fixedUpdate() {
    if (state != ProjectileState::Flying) return;
    float dt = host::Time::fixedDeltaTime();
    flightTime += dt;
    if (flightTime > kMaxFlightTime) {
        // Set before the destroy call so that a further step on this object returns at once.
        state = ProjectileState::Hit;
        host::destroy(&sceneObject());
        return;
    }
    host::Transform& t = transform();
    if (bHasTowardsTarget && (towardsTarget - t.position()).magnitude() > kSteerUntil) {
        Vector3 want = (towardsTarget - t.position()).normalized();
        // The blend factor is dt, so a step of 0.02 s turns the direction 2% of the way to the
        // target. Signs flip because flight runs along negative right.
        Vector3 nd = Vector3::lerp(-t.right(), want, dt);
        t.setRight(-nd);
    }
    d = -t.right();
    Vector3 next = t.position() + d * dt * speed;
    r = host::Ray(t.position(), d);
    // Reaches past this step's travel to cover the item's length. With the default speed and
    // length and a step of 0.02 s it is 0.4 + 0.25 + 0.5 = 1.15 m.
    float reach = dt * speed + kReachExtra + arrowLen;
    host::RaycastHit hit;
    // Goes first and leaves out the Default layer, so the wider test cannot catch on walls and a
    // character in reach is taken before the thin ray is tried.
    if (host::Physics::sphereCast(r.origin, kSphereRadius, r.direction, &hit, reach, arrowsLayerMask_easyToHit,
                                  host::TriggerPolicy::Ignore)) {
        handleProjectileHit(hit);
        return;
    }
    int mask = arrowsLayerMask;
    // The Player layer is added only for a living owner that is not the player. Shots by the
    // player, or whose shooter is gone, ignore that layer.
    if (AI_Target* o = owner.get(); o && !o->isPlayer()) mask |= arrowsLayerMask_player;
    if (host::Physics::raycast(r, &hit, reach, mask, host::TriggerPolicy::Ignore)) {
        handleProjectileHit(hit);
        return;
    }
    t.setPosition(next);
}

void Projectile::handleProjectileHit(const host::RaycastHit& rh) {
    state = ProjectileState::Hit;
    // Backs the item off along its flight so that its origin lies arrowLen short of the surface;
    // the tip then meets the hit point.
    transform().setPosition(rh.point - d * arrowLen);
    host::Collider* c = rh.collider.get();
    if (AI_Target* tg = AI_Target::targetForCollider(c))
        handleProjectileHit_AI_Target(rh, tg);
    else
        handleProjectileHit_Generic(rh, c);
    // Comes after the damage and destroy calls of a character hit, so it relies on the object
    // remaining usable until the end of this method. The fields are copied first because the
    // explosion starts at once.
    if (bExplodeOnHit) {
        auto& g = sceneObject().addComponent<GrenadePhysics>();
        g.vw = vw;
        g.owner = owner;
        g.pfb_explosion = pfb_explosion;
        g.doGrenadeExplosion();
    }
}

void Projectile::handleProjectileHit_AI_Target(const host::RaycastHit& rh, AI_Target* tg) {
    // These defaults serve everything that is not a bolt; isArrow replaces both.
    DamageType type = DamageType::Explosion;
    int32_t dmg = kRocketDamage;
    if (isArrow()) {
        type = DamageType::Arrow;
        dmg = host::Random::range(25, 50);
    }
    if (HitEffectsManager* fx = HitEffectsManager::Singleton.get()) fx->HandleHit(r, rh);
    host::Collider* c = rh.collider.get();
    tg->applyDamage(type, owner.get(), dmg, r, rh, c, c ? &c->sceneObject() : nullptr);
    host::destroy(&sceneObject());
}

void Projectile::handleProjectileHit_Generic(const host::RaycastHit&, host::Collider*) {
    // The item stays where the hit placed it and becomes an ordinary item in the world again. No
    // destroy follows here, unlike after a character hit.
    if (ViewWeapon* w = vw.get()) {
        w->enableAllColliders();
        w->addSelfToInstancesList();
    }
}

void Projectile::describe(host::TypeBuilder<Projectile>& t) {
    t.field("owner", &Projectile::owner)
        .field("projectileType", &Projectile::projectileType)
        .field("vw", &Projectile::vw)
        .field("speed", &Projectile::speed)
        .field("arrowLen", &Projectile::arrowLen)
        .field("state", &Projectile::state)
        .field("bHasTowardsTarget", &Projectile::bHasTowardsTarget)
        .field("towardsTarget", &Projectile::towardsTarget)
        .field("bExplodeOnHit", &Projectile::bExplodeOnHit)
        .field("pfb_explosion", &Projectile::pfb_explosion);
}
