// Firing: one operation fires every weapon for the player and for AI soldiers alike, and one
// applies a ray's hit.
#include <cmath>

#include "ai/AI_Base.h"
#include "ai/AI_Soldier.h"
#include "characters/AI_Target.h"
#include "characters/TeamRelations.h"
#include "characters/TestVMAnim.h"
#include "environment/AutoPerchTargetGen.h"
#include "environment/GrassGeneratorForMeshWorld.h"
#include "environment/ZirkBird.h"
#include "host/audio/AudioSource.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Camera.h"
#include "items/AudioRefs.h"
#include "items/DestroyableBase.h"
#include "items/HitEffectsManager.h"
#include "items/Projectile.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"
#include "items/WeaponViewParts.h"

using host::Vector3;

namespace {
constexpr float kBirdsPause = 30.0f;          // [Units: s]
constexpr float kFlashAhead = 0.25f;          // [Units: m] in front of the muzzle
// Spread offsets are drawn on a plane this far along the ray, so a larger value here narrows the
// cone of every weapon that uses spread.
constexpr float kAimDistance = 100.0f;        // [Units: m] spread is drawn at this distance
constexpr float kNoCameraSpread = 5.0f;
constexpr float kShotReach = 4000.0f;         // [Units: m]
constexpr float kMeleeReach = 2.0f;
constexpr float kGunFireRadius = 400.0f;
constexpr float kLauncherSpeed = 50.0f;       // [Units: m/s]
constexpr float kSidePush = 3000.0f;
constexpr float kRayPush = 1000.0f;
constexpr float kBirdLift = 0.2f;
}  // namespace

// Answers true only for two characters who are both present, both not the player and on friendly
// teams. A missing character or the player on either side gives false, so such hits are treated as
// ordinary ones.
bool ViewWeapon::checkForFriendlyFireExceptPlayer(const AI_Target* z, const AI_Target* owner) {
    if (!z || !owner || z->isPlayer() || owner->isPlayer()) return false;
    return TeamRelations::isFriendly(z->team, owner->team);
}

// The player's shots sound from the character's own source, everyone else's from the item's. The
// result can be null, so callers test it before playing.
host::AudioSource* ViewWeapon::getAudioSourceToUse() {
    if (AI_Target* o = owner_ai.get(); o && o->isPlayer())
        if (auto* p = dynamic_cast<TestVMAnim*>(o)) return p->audioSrc.get();
    return myAudioSource.get();
}

// A source already on the object is reused with its settings unchanged; only a newly added one is
// set to full 3D sound.
void ViewWeapon::ensureHasAudioSource() {
    if (myAudioSource) return;
    host::AudioSource* src = getComponent<host::AudioSource>();
    if (!src) {
        src = &sceneObject().addComponent<host::AudioSource>();
        src->setSpatialBlend(1.0f);
    }
    myAudioSource = src;
}

void ViewWeapon::handleDryFire() {
    // With the default delay of 0.2 s, a dry trigger pull at time 10 blocks the next try until
    // 10.4.
    canFireAfterTime = host::Time::time() + 2.0f * delayBetweenShots;
    ensureHasAudioSource();
    if (host::AudioClip* c = AudioRef_DefaultNoAmmo::getClipSafe())
        if (host::AudioSource* src = getAudioSourceToUse()) src->playOneShot(c->sharedSelf());
}

// Neither canFireAfterTime nor the clip is tested before firing, so the caller decides whether a
// shot is allowed. Hits on characters and the gunfire alert are credited to `shooter`, while
// projectiles, birds and breakables use the item's own owner fields, so setOwner has to have run
// for the same character.
void ViewWeapon::doFire(AI_Target* shooter, host::Camera* cam, float spreadMult, AttackType atkType) {
    if (AutoPerchTargetGen* birds = AutoPerchTargetGen::Singleton.get()) birds->pauseAllBirdsFor(kBirdsPause);

    if (atkType == AttackType::Shoot) {
        host::Transform* m = muzzle.get();
        // The flash is made once and then replayed. Because the reference is weak, a flash that
        // has been destroyed is simply made again on the next shot.
        if (!muzzleFlash && m)
            if (MuzzleFlashManager* mfm = MuzzleFlashManager::Singleton.get())
                muzzleFlash = mfm->setupMuzzleFlash(m->position() + m->forward() * kFlashAhead, m->right(), m);
        if (host::ParticleSystem* f = muzzleFlash.get()) f->play();
    }

    int mask = mask_shootRay;
    // A shooter on the player's layer doesn't get that layer added, since a ray from his camera
    // could then stop on his own body. The check for a negative layer guards the shift, which is
    // undefined for negative amounts.
    if (shooter && shooter->sceneObject().layer() != layer_player && layer_player >= 0) mask |= 1 << layer_player;

    // Each round draws its own spread and does its own damage, but the clip drops once per call: 8
    // rounds at 10 damage can deal 80 for one shell.
    for (int i = 0; i < bulletCountForSingleAmmoRound; ++i) {
        float k = 1.0f;
        host::Transform* m = muzzle.get();
        // With a camera the ray starts at the view, not at the muzzle; rockets and grenades still
        // leave from the muzzle.
        if (cam) {
            fireRay = cam->viewportPointToRay(TestVMAnim::halves);
        } else {
            host::Transform& from = m ? *m : transform();
            fireRay = host::Ray(from.position(), from.forward());
            k = kNoCameraSpread;
        }
        if (atkType != AttackType::Melee) {
            // With baseShootSpread 1 and spreadMult 1, a camera shot gets a = 1, up to 1 m off per
            // axis at 100 m or about 0.6 degrees. Without a camera a = 5, about 2.9 degrees.
            float a = k * baseShootSpread * spreadMult;
            Vector3 side = Vector3::cross(fireRay.direction, Vector3::up());
            Vector3 up2 = Vector3::cross(side, fireRay.direction);
            float u1 = host::Random::range(-a, a);
            float u2 = host::Random::range(-a, a);
            Vector3 aim = fireRay.origin + fireRay.direction * kAimDistance + side * u1 + up2 * u2;
            fireRay = host::Ray(fireRay.origin, aim - fireRay.origin);
        }

        host::RaycastHit hit;
        switch (itemType) {
            case ItemType::WP_Bazooka:
            case ItemType::WP_Panzerschreck: {
                WeaponManager* wm = WeaponManager::Singleton.get();
                ViewWeapon* rocket = wm ? wm->instantiateWeaponByType(ammoType) : nullptr;
                if (!rocket || !m) break;
                // An owned item is left out of getInstancesWithinRange, so a rocket in flight
                // isn't offered as a loose item.
                rocket->setOwner(owner.get());
                rocket->transform().setPosition(m->position());
                rocket->transform().setRight(-m->forward());
                // Activation comes after owner and pose, so callbacks it triggers already find
                // both.
                rocket->sceneObject().setActive(true);
                auto& p = rocket->sceneObject().addComponent<Projectile>();
                p.projectileType = ItemType::Ammo_Rocket;
                p.bExplodeOnHit = true;
                p.vw = rocket;
                p.pfb_explosion = rocket->pfb_explosion;
                p.owner = owner_ai;
                // The ray may start at the camera while the rocket starts at the muzzle, so the
                // hit point is handed over to bring the two paths together. Without a hit the
                // projectile gets no target point.
                if (host::Physics::raycast(fireRay, &hit, kShotReach, mask)) {
                    p.bHasTowardsTarget = true;
                    p.towardsTarget = hit.point;
                }
                break;
            }
            case ItemType::WP_GrenadeLauncherDIY: {
                WeaponManager* wm = WeaponManager::Singleton.get();
                ViewWeapon* g = wm ? wm->instantiateWeaponByType(ammoType) : nullptr;
                if (!g || !m) break;
                g->setOwner(owner.get());
                g->transform().setPosition(m->position());
                g->sceneObject().setActive(true);
                // The launch follows the muzzle's forward direction at fixed speed; fireRay and
                // its spread play no part here.
                if (host::Rigidbody* body = g->setupGrenade()) body->setVelocity(m->forward() * kLauncherSpeed);
                break;
            }
            case ItemType::WP_Crossbow: {
                ViewWeapon* b = bolt.get();
                if (!b) break;
                // The visible bolt itself becomes the projectile, so it must leave the crossbow's
                // hierarchy or it would keep moving with the weapon.
                b->transform().setParent(nullptr, true);
                auto& p = b->sceneObject().addComponent<Projectile>();
                p.projectileType = ItemType::Ammo_Bolt;
                p.owner = owner_ai;
                p.vw = b;
                if (host::Physics::raycast(fireRay, &hit, kShotReach, mask)) {
                    p.bHasTowardsTarget = true;
                    p.towardsTarget = hit.point;
                }
                // Forgetting the bolt lets crossbow_ensureVisualBoltExist show a new one, and
                // keeps a further round of this loop from launching the same bolt twice.
                bolt.reset();
                break;
            }
            default: {
                float reach = atkType == AttackType::Shoot ? kShotReach : kMeleeReach;
                // Trigger volumes are ignored so that they can't stop a bullet or a blow. Every
                // attack type other than Shoot gets the short reach.
                if (host::Physics::raycast(fireRay, &hit, reach, mask, host::TriggerPolicy::Ignore))
                    applyWeaponHitEffect(shooter, atkType, cam, hit);
                break;
            }
        }
    }

    // The crossbow is the one weapon that raises no alert. The alert is centred on the weapon, not
    // on the point of impact.
    if (itemType != ItemType::WP_Crossbow)
        AI_Base::broadcastSoundEvent(shooter, transform().position(), kGunFireRadius, SoundEvent::GunFire);

    // A melee strike leaves the rounds and canFireAfterTime as they are.
    if (atkType == AttackType::Shoot) {
        if (curClipSize > 0) --curClipSize;  // never below zero
        canFireAfterTime = host::Time::time() + delayBetweenShots;
        refreshLinkedUI();
    }

    ensureHasAudioSource();
    host::AudioClip* clip = customShootSound.get();
    if (!clip)
        clip = itemType == ItemType::WP_Crossbow ? AudioRef_CrossbowShoot::getClipSafe() : AudioRef_DefaultShoot::getClipSafe();
    if (clip)
        if (host::AudioSource* src = getAudioSourceToUse()) src->playOneShot(clip->sharedSelf());
}

// Effects on the surroundings come first and the character last, because each damage call may
// destroy what was hit. The weak references are therefore tested again after such calls before raw
// pointers are used.
void ViewWeapon::applyWeaponHitEffect(AI_Target* shooter, AttackType atkType, host::Camera* cam,
                                      const host::RaycastHit& rh) {
    host::Collider* c = rh.collider.get();
    // Gone, or going at the end of this frame: nothing left to hit.
    if (!c || c->isPendingDestroy() || c->sceneObject().isPendingDestroy()) return;
    host::SceneObject& o = c->sceneObject();
    const int32_t d = bulletDamage;
    const DamageType t = atkType == AttackType::Shoot ? DamageType::Bullet : DamageType::Melee;

    if (GrassGeneratorForMeshWorld* grass = GrassGeneratorForMeshWorld::Singleton.get()) {
        int32_t cutIndex = -1;
        grass->cutNearestGrass(rh.point, cutIndex);
    }

    // An AI shot that lands on a soldier of the same team ends here, before any push, damage,
    // effect or alarm.
    if (auto* soldier = o.getComponent<AI_Soldier>(); soldier && shooter && !shooter->isPlayer() && soldier->team == shooter->team)
        return;

    ZirkBird* bird = o.getComponent<ZirkBird>();
    if (!bird)
        if (auto* extra = o.getComponent<BirdColliderExtra>()) bird = extra->bird.get();
    if (bird) {
        bird->transform().setPosition(bird->transform().position() + Vector3::up() * kBirdLift);
        // Adding up to the direction throws the bird upward too: a level shot along (1,0,0) gives
        // (1,1,0), 45 degrees above the horizon.
        bird->KillBirdWithForce(fireRay.direction + Vector3::up(), owner_ai.get());
    }

    if (host::Rigidbody* body = c->attachedRigidbody()) {
        // A sideways swing pushes towards the camera's left. Without a camera there is no such
        // direction, so the weaker push along the ray is used.
        if (atkType == AttackType::Melee_LeftToRight && cam)
            body->addForceAtPosition(-cam->transform().right() * kSidePush, rh.point);
        else
            body->addForceAtPosition(fireRay.direction * kRayPush, rh.point);
    }

    if (auto* breakable = o.getComponent<DestroyableBase>()) breakable->applyDamage(itemType, owner_ai.get(), d, t);
    if (!rh.collider) return;  // the damage removed it at once

    AI_Target* target = AI_Target::targetForCollider(c);
    // This test holds back only the hit effect; the damage call further down doesn't depend on it.
    if (!checkForFriendlyFireExceptPlayer(target, owner_ai.get()))
        if (HitEffectsManager* fx = HitEffectsManager::Singleton.get()) fx->HandleHit(fireRay, rh);

    if (!target) return;
    // The damage may destroy the character, so a weak reference is kept and read again afterwards.
    host::Ref<AI_Target> targetRef = target;
    target->applyDamage(t, shooter, d, fireRay, rh, c, &o);
    target = targetRef.get();
    if (!target || !shooter) return;  // a shooter that is gone has no team to tell

    // Hitting a neutral AI character raises the alarm, but a neutral shooter hitting the player
    // doesn't; for the player only an enemy counts.
    bool notify = target->isPlayer() ? TeamRelations::isEnemy(target->team, shooter->team)
                                     : TeamRelations::isEnemy(target->team, shooter->team) ||
                                           TeamRelations::isNeutral(target->team, shooter->team);
    if (notify) {
        shooter->notifyTeamThatIAmShootingAtEnemy(target);
        target->notifyMyTeammatesThatIWasShot(shooter);
    }
}
