/*
 * Turns a controller's intent into leg and torso animations, aiming and shots on the body it
 * steers. Each call handles one frame: the aiming methods turn the body and decide whether the
 * trigger is held, then pass that to runSimpleTorso, which chooses between punching, reloading,
 * holding the weapon and firing. A reload spans frames through bDoingTorsoReload. The constructor
 * of the simple layer leaves sol null, so a derived controller must set it before any of these
 * methods run.
 */
#include "ai/SoldierAIController.h"

#include "host/core/Random.h"
#include "host/nav/NavMeshAgent.h"
#include "items/ViewWeapon.h"

using host::Vector3;

namespace {

// As a plain speed this is about 0.32 m/s.
constexpr float kMovingSpeedSq = 0.1f;     // the agent counts as moving above this squared speed
constexpr float kSeenForAim = 4.0f;        // [Units: s] an enemy seen this lately is aimed at and fired on
constexpr float kSeenToFire = 1.0f;        // [Units: s]
constexpr float kAimedWithin = 10.0f;      // [Units: degrees] of aim error left
constexpr float kPointBlank = 2.0f;        // [Units: m] fired at whatever the aim

}  // namespace

SoldierAIController_Simple::SoldierAIController_Simple() {
    using L = LegsAnim;
    sitting2Anims = {{L::SittingStyle2Idle, 2}, {L::SittingStyle2GestureLookAround, 1}, {L::SittingStyle2GestureHead, 1}};
    drunkAnims = {{L::DrunkIdle, 1}, {L::DrunkIdleTripped, 1}};
    allStandingAnims = {{L::UnarmedIdleLookingVer1, 1}, {L::UnarmedIdleLookingVer2, 1}, {L::StandingIdle6, 1},
                        {L::StandingIdle8, 1},          {L::StandingIdle9, 1},          {L::DrunkIdle, 1},
                        {L::DrunkIdleTripped, 1}};
    standingCalm1Anims = {{L::UnarmedIdleLookingVer1, 1}, {L::UnarmedIdleLookingVer2, 1}, {L::StandingIdle6, 1},
                          {L::StandingIdle8, 1},          {L::StandingIdle9, 1}};
}

float SoldierAIController_Simple::getSpeedForMoveStyle(MoveStyle ms) {
    switch (ms) {
        case MoveStyle::Walk: return 1.0f;
        case MoveStyle::Run: return 4.0f;
        case MoveStyle::CrouchRun: return 3.0f;
        case MoveStyle::CrouchWalk: return 0.7f;
        default: return 4.0f;
    }
}

void SoldierAIController_Simple::runLegsMovement(MoveStyle style) {
    host::NavMeshAgent* agent = sol->nma.get();
    // The speed is set before the movement check, so an agent still at rest starts off at the
    // right pace.
    if (agent) agent->setSpeed(getSpeedForMoveStyle(style));
    if (!agent || agent->velocity().sqrMagnitude() <= kMovingSpeedSq) {
        sol->setLegsAnim(LegsAnim::UnarmedIdle);
        return;
    }
    switch (style) {
        case MoveStyle::Run: sol->setLegsAnim(LegsAnim::RunForward); break;
        case MoveStyle::CrouchRun: sol->setLegsAnim(LegsAnim::CrouchRunRifle); break;
        case MoveStyle::CrouchWalk: sol->setLegsAnim(LegsAnim::CrouchWalkUnarmed); break;
        default: sol->setLegsAnim(LegsAnim::WalkForward); break;
    }
}

void SoldierAIController_Simple::setRandomLegs(const std::vector<RandomAnimDef>& set) {
    if (set.empty()) return;
    // An animation from outside the set is replaced at once, even halfway through; one from the
    // set plays to its end before the next pick, which may be the same again.
    if (!sol->hasAnimDone_Legs() && sol->isLegsAnimWithinSet(set)) return;
    sol->setLegsAnim(set[size_t(host::Random::range(0, int(set.size())))].type);
}

// The clip is filled only when the animation ends, so a reload cut short by onRagdolStart adds no
// rounds. Returning true on the filling frame puts the next shot off to a later frame.
bool SoldierAIController_Simple::runTorsoReloadIfNeeded() {
    if (!bDoingTorsoReload) return false;
    if (sol->hasAnimDone_Torso()) {
        if (ViewWeapon* w = sol->curWeapon.get()) w->fillClip();
        bDoingTorsoReload = false;
    }
    return true;
}

void SoldierAIController_Simple::runSimpleTorso(bool bFireHeld) {
    ViewWeapon* w = sol->curWeapon.get();
    if (!w) {
        // An unarmed soldier punches only while it means to fire: a neutral player is not hit.
        if (bFireHeld) sol->doHandMelee();
        return;
    }
    if (runTorsoReloadIfNeeded()) return;
    bool pistol = w->animGroup == WPAnimGroup::Pistol;
    // An empty clip starts the reload whether or not the trigger is held, so a soldier also
    // reloads after the fight.
    if (w->curClipSize <= 0) {
        sol->setTorsoAnim(pistol ? TorsoAnim::TorsoPistolReload : TorsoAnim::TorsoRifleReload);
        bDoingTorsoReload = true;
        return;
    }
    sol->setTorsoAnim(pistol ? TorsoAnim::TorsoPistolIdle : TorsoAnim::TorsoRifleAim);
    if (bFireHeld && w->canFireAgain()) w->doFire(sol, nullptr, 1.0f, AttackType::Shoot);
}

void SoldierAIController_Simple::runSimpleTorsoAimAndShoot(Vector3 pos, bool bFireHeld, float aimSpeed) {
    sol->aimTowards(pos, aimSpeed);
    runSimpleTorso(bFireHeld);
}

// With a gun, sight and aim both count. An enemy seen 0.5 s ago is fired on with 6 degrees of
// error left, or with 25 degrees if it is within 2 m. Seen 2 s ago, it is aimed at but not fired
// on. After 4 s only a player is still tracked, without fire. Turning comes before runSimpleTorso,
// so it goes on during a reload.
void SoldierAIController_Simple::runSimpleTorsoAimAndShootAtMyEnemy() {
    bool fire = false;
    AI_Target* e = sol->myEnemy.get();
    if (e && e->bIsAlive) {
        if (!sol->hasGun()) {
            sol->rotateTowardsYaw(e->getHeadPosOrOrigin(), kAimSpeed);
            fire = true;
        } else if (sol->timeSinceSeenEnemy < kSeenForAim) {
            float err = sol->aimTowards(e->getHeadPosOrOrigin(), kAimSpeed);
            if (err < kAimedWithin || sol->hasAliveMyEnemyInDistance(kPointBlank))
                fire = sol->timeSinceSeenEnemy < kSeenToFire;
        } else if (e->isPlayer()) {
            sol->aimTowards(e->getHeadPosOrOrigin(), kAimSpeed);
        }
    }
    runSimpleTorso(fire);
}

SoldierAIController_Simple_AimAt::SoldierAIController_Simple_AimAt(AI_Soldier* soldier, host::SceneObject* target)
    : tg(target) {
    sol = soldier;
}

// Fires at the object's origin for as long as the object exists; sight, distance and aim error are
// not checked.
void SoldierAIController_Simple_AimAt::runUpdate() {
    sol->setLegsAnim(LegsAnim::UnarmedIdle);
    host::SceneObject* t = tg.get();
    if (!t) {
        runSimpleTorso(false);  // the target is gone: nothing left to fire at
        return;
    }
    runSimpleTorsoAimAndShoot(t->transform().position(), true, kAimSpeed);
}
