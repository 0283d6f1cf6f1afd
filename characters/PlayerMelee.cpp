// Melee swings and grenade throws. A swing is not one ray: after the wind-up, forty short rays from
// the camera towards the tool's melee point follow the swing clip, and one more ray through the
// screen centre closes it. Characters take a hit from every ray that crosses them; breakables, trees
// and surfaces only in the second half, where the first surface effect ends the sweep; birds are
// told of the hit and rocks may give a stone, once per swing.
#include <string_view>

#include "characters/PlayerAudio.h"
#include "characters/TestVMAnim.h"
#include "environment/ZirkBird.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/physics/Physics.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Camera.h"
#include "items/Buildable.h"
#include "items/DestroyableBase.h"
#include "items/HitEffectsManager.h"
#include "items/ViewWeapon.h"
#include "ui/inventory/UICanvasGridInventories.h"

using host::Vector3;

namespace {

constexpr float kPrimaryWindUp = 0.55f;    // [Units: s] before the sweep, scaled by animSpeed
constexpr float kSecondaryWindUp = 0.7f;
constexpr float kClosingCheckAt = 1.1f;    // [Units: s] scaled by animSpeed
constexpr int kSurfaceChecksFrom = 20;     // breakables and surface effects only from this check on
constexpr int kExtraHeadRollAtMost = 74;   // a roll of 0..99 up to this adds the extra head colliders
constexpr float kBirdPushFactor = 0.01f;
constexpr float kSidePush = 3000.0f;       // [Units: N] a secondary swing pushes to the left
constexpr float kRayPush = 1000.0f;
constexpr float kThrowAhead = 0.1f;        // [Units: m] in front of the held grenade
constexpr float kThrowSpeed = 10.0f;       // [Units: m/s]
constexpr std::string_view kRockPrefix = "pfb_lod_rock";

}  // namespace

int TestVMAnim::rockStoneChance(ItemType tool) {
    switch (tool) {
        case ItemType::WP_Ice_Axe:
        case ItemType::WP_Fire_Axe: return 100;
        case ItemType::HeavyWrench: return 55;
        default: return 33;
    }
}

host::Routine TestVMAnim::axeAttackCoro(int type) {
    float windUp;
    if (type == 0) {
        curAtkType = AttackType::Melee;
        windUp = kPrimaryWindUp;
    } else {
        curAtkType = AttackType::Melee_LeftToRight;
        windUp = kSecondaryWindUp;
    }
    host::world().invoke(*this, "doExtraPlayerMeleeCheck", kClosingCheckAt / animSpeed);
    co_await host::seconds(windUp / animSpeed);
    melee_maxDist = kMeleeReach;
    melee_bStop = false;
    melee_bDidHitEffectDuringSwing = false;
    for (int i = 0; i < kMeleeChecks; ++i) {
        if (melee_bStop) co_return;
        doPlayerMelee(i);
        co_await host::seconds(kMeleeCheckDelay);  // the sweep keeps its length in building mode
    }
}

void TestVMAnim::doPlayerMelee(int i) {
    ViewWeapon* w = wpn.get();
    host::Camera* c = cam.get();
    if (!w || !c) return;
    host::Transform* point = w->meleePoint.get();
    if (!point) return;
    Vector3 from = c->transform().position();
    melee_r = host::Ray(from, (point->position() - from).normalized());
    doPlayerMeleeInternal(i, false);
}

void TestVMAnim::doExtraPlayerMeleeCheck() {
    if (melee_bStop || !wpn) return;  // the swing ended early, or the hands were emptied meanwhile
    if (!bBuilding) {
        host::Camera* c = cam.get();
        if (!c) return;
        melee_r = c->viewportPointToRay(halves);
        doPlayerMeleeInternal(kClosingCheck, true);
    } else if (creatingBuildable) {
        // A hammer swing in building mode places the building at the moment of impact.
        tryToPlaceCreatingObjectOnGround();
    }
}

void TestVMAnim::doPlayerMeleeInternal(int i, bool bApplyForce) {
    int mask = ViewWeapon::mask_shootRay;
    if (host::Random::range(0, 100) <= kExtraHeadRollAtMost) mask |= ViewWeapon::mask_onlyZombieHeadExtra;
    melee_rh = host::RaycastHit{};
    if (!host::Physics::raycast(melee_r, &melee_rh, melee_maxDist, mask, host::TriggerPolicy::Ignore)) return;
    host::Collider* col = melee_rh.collider.get();
    if (!col) return;
    host::Ref<host::SceneObject> hitObject = &col->sceneObject();

    host::Ref<ZirkBird> bird = col->sceneObject().getComponentInParent<ZirkBird>();
    const float pushFactor = bird ? kBirdPushFactor : 1.0f;

    if (bApplyForce)
        if (host::Rigidbody* body = col->attachedRigidbody()) {
            host::Camera* c = cam.get();
            Vector3 force = curAtkType == AttackType::Melee_LeftToRight && c ? -c->transform().right() * kSidePush
                                                                            : melee_r.direction * kRayPush;
            body->addForceAtPosition(force * pushFactor, melee_rh.point);
        }

    bool damaged = false;
    if (AI_Target* target = col->sceneObject().getComponentInParent<AI_Target>()) {
        if (HitEffectsManager* fx = HitEffectsManager::Singleton.get()) fx->HandleHit(melee_r, melee_rh);
        host::Collider* reported = col;
        const int extraHeadLayer = host::LayerMask::nameToLayer("ExtraZombieHeadCollider");
        if (col->sceneObject().layer() == extraHeadLayer)
            if (host::Transform* parent = col->transform().parent())
                reported = parent->getComponent<host::Collider>();
        target->applyDamage(DamageType::Melee, this, kMeleeDamage, melee_r, melee_rh, reported,
                            reported ? &reported->sceneObject() : nullptr);
        damaged = true;
    }

    if (i >= kSurfaceChecksFrom && !melee_bDidHitEffectDuringSwing) {
        if (host::SceneObject* o = hitObject.get())
            if (DestroyableBase* breakable = o->getComponent<DestroyableBase>()) {
                breakable->applyDamage(getItemType(), this, kMeleeDamage, DamageType::Melee);
                damaged = true;
            }
        HitEffectsManager* fx = HitEffectsManager::Singleton.get();
        if (fx && fx->HandleHit(melee_r, melee_rh)) {
            melee_bDidHitEffectDuringSwing = true;
            melee_bStop = true;
        }
    }

    if (ZirkBird* b = bird.get()) {
        b->onPlayerMeleeHit(this, wpn.get());
        return;
    }
    if (damaged) return;

    host::SceneObject* o = hitObject.get();
    if (o && o->name().starts_with(kRockPrefix)) {
        if (rockGivesStone(getItemType(), host::Random::range(0, 100))) giveWeapon(ItemType::Stone, 1);
        // One rock check per swing.
        melee_bStop = true;
        melee_bDidHitEffectDuringSwing = true;
    }
}

void TestVMAnim::doAxeMeleePrimary() {
    if (ViewWeapon* w = wpn.get()) w->doFire(this, cam.get(), 1.0f, AttackType::Melee);
}

void TestVMAnim::doAxeMeleeSecondary() {
    if (ViewWeapon* w = wpn.get()) w->doFire(this, cam.get(), 1.0f, AttackType::Melee_LeftToRight);
}

void TestVMAnim::playSwingSound() {
    PlayerAudio::playSwingSafe();
}

void TestVMAnim::doGrenadeThrow() {
    ViewWeapon* w = wpn.get();
    if (!w) return;
    host::Camera* c = cam.get();
    Vector3 forward = c ? c->transform().forward() : transform().forward();
    host::SceneObject* copyObject = host::instantiate(w->sceneObject());
    ViewWeapon* g = copyObject ? copyObject->getComponent<ViewWeapon>() : nullptr;
    if (!g) return;
    g->linkedUISlot.reset();
    copyObject->setActive(true);
    g->transform().setPosition(w->transform().position() + forward * kThrowAhead);
    if (host::Rigidbody* body = g->setupGrenade()) body->setVelocity(forward * kThrowSpeed);
    takeCurHandItemCharge(1);
}

void TestVMAnim::takeCurHandItemCharge(int cnt) {
    ViewWeapon* w = wpn.get();
    if (!w) return;
    UICanvasGridInventories::safeTakeAmmo(w->itemType, cnt);
    bAmmoGuiDirty = true;
}
