// The small birds around the camera. A ZirkBird idles on a ground or perch target with little
// behaviours, flies to another target from time to time, flees from crows and danger, and falls when
// shot; struck again with a melee weapon while dead it gives raw wings. The controller of the flock
// owns a fixed pool of birds and sends them their targets. BirdColliderExtra is the small sphere that
// weapon rays find; ZirkCrowProximity is a crow's trigger that warns the other birds.
#pragma once

#include <cstdint>
#include <memory>

#include "host/core/Object.h"
#include "host/core/Routine.h"
#include "host/math/Math.h"

namespace host {
class Animator;
class AudioClip;
class AudioSource;
class BoxCollider;
class Collider;
class Rigidbody;
class SphereCollider;
}  // namespace host

class AI_Target;
class TestVMAnim;
class ViewWeapon;
class ZirkBirdController;
class ZirkCrowProximity;

class ZirkBird : public host::Component {
    HOST_COMPONENT(ZirkBird, host::Component)
public:
    enum class birdBehaviors { sing = 0, preen = 1, ruffle = 2, peck = 3, hopForward = 4, hopBackward = 5, hopLeft = 6, hopRight = 7 };

    // ---- settings ----
    std::shared_ptr<host::AudioClip> song1, song2, flyAway1, flyAway2;
    bool fleeCrows = true;

    // ---- parts, found when the bird is enabled ----
    host::Ref<host::Animator> anim;
    host::Ref<ZirkBirdController> controller;
    host::Ref<host::BoxCollider> birdCollider;  // the trigger box around the bird
    host::Vector3 bColCenter, bColSize;         // its set-up centre and size
    host::Ref<host::SphereCollider> solidCollider;
    host::Ref<ZirkCrowProximity> crowProximity;  // crows only
    host::Ref<host::SphereCollider> extraCol;    // what weapon rays find
    host::Ref<host::SceneObject> extraColGo;

    // ---- state ----
    bool paused = false, idle = true, flying = false, landing = false, onGround = true, dead = false;
    float distanceToTarget = 0;        // [Units: m]
    float agitationLevel = 0.5f;
    float originalAnimSpeed = 1.0f;
    host::Vector3 originalVelocity;
    int32_t harvestHitsTaken = 0;  // reset when the bird goes back to the pool
    int32_t deadHarvestHits = 0;   // melee hits taken while dead

    // Animator keys, computed when the bird is enabled.
    int32_t idleAnimationHash = 0, flyAnimationHash = 0;
    int32_t hopIntHash = 0, flyingBoolHash = 0, peckBoolHash = 0, ruffleBoolHash = 0, preenBoolHash = 0,
            landingBoolHash = 0, singTriggerHash = 0, flyingDirectionHash = 0, dieTriggerHash = 0;

    // ---- called from other parts ----
    void KillBirdWithForce(host::Vector3 force, AI_Target* attacker);  // a weapon ray hit it
    void onPlayerMeleeHit(TestVMAnim* p, ViewWeapon* wpn);

    // ---- messages by name ----
    void SetController(host::Ref<ZirkBirdController> cont);
    void FlyToTarget(host::Vector3 target);  // starts the flight, ending any other
    void Flee();
    void PauseBird();
    void UnPauseBird();
    void CrowIsClose();
    void Revive();

    bool isAlive() const { return !dead; }
    bool isOnGround() const { return onGround; }
    bool isPaused() const { return paused; }
    void KillBird();
    void FlyAway();
    void AbortFlyToTarget();
    void PlaySong();
    void ResetHopInt();
    void DisplayBehavior(birdBehaviors behavior);
    void setCrowTriggerState(bool bEnabled);
    void onTargetRemoved(host::Ref<host::SceneObject> g) { (void)g; }  // birds keep flying where they were sent

    void awake() override;
    void onEnable() override;
    void update() override;
    void onTriggerEnter(host::Component& other) override;
    void onTriggerExit(host::Component& other) override;

    static void describe(host::TypeBuilder<ZirkBird>& t);

private:
    host::Routine flyToTarget(host::Vector3 target);
    void OnGroundBehaviors();
    void dieCommon();
    bool rayChecks(bool flightPhase);  // false: the flight was aborted
    float FindBankingAngle(host::Vector3 dir) const;
    float scale() const;
    host::Rigidbody* body() const;
    void setUpright();

    host::RoutineId m_flight = 0;
};

// The small sphere added to every bird so that weapon rays find it.
class BirdColliderExtra : public host::Component {
    HOST_COMPONENT(BirdColliderExtra, host::Component)
public:
    host::Ref<ZirkBird> bird;
    static void describe(host::TypeBuilder<BirdColliderExtra>& t);
};

// A crow's trigger: a bird entering it is told that a crow is close.
class ZirkCrowProximity : public host::Component {
    HOST_COMPONENT(ZirkCrowProximity, host::Component)
public:
    host::Ref<host::Collider> col;
    void awake() override;
    void onTriggerEnter(host::Component& other) override;
    static void describe(host::TypeBuilder<ZirkCrowProximity>& t);
};
