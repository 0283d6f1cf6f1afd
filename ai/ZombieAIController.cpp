/*
 * Runs a zombie as a state machine. Each frame updateBehaviour lets the body look for an enemy,
 * performs the step of the current state and finally sets the agent's speed from the animation now
 * playing. The setZombieState methods prepare a state's animation, destination or target, and the
 * hooks switch state from outside when the body falls, gets up or loses a limb. States entered
 * through setZombieStateInternal also change the senses, while a plain assignment to zombieState
 * keeps the previous ones. Feeding is a two-sided link between zombie and corpse, made by
 * setZombieState_goToFeedingTarget and undone by abandonFeedingTarget.
 */
#include "ai/ZombieAIController.h"

#include "ai/AI_Soldier.h"
#include "ai/AI_Zombie.h"
#include "ai/NewRagdoll.h"
#include "host/anim/Animator.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/nav/NavMesh.h"
#include "host/nav/NavMeshAgent.h"
#include "host/render/DebugDraw.h"
#include "items/DestroyableBase.h"

using host::Vector3;

namespace {

constexpr float kRagdollWait = 2.0f;       // [Units: s] down before getting up
constexpr float kTurnSpeed = 270.0f;       // [Units: degrees/s] facing the target of an attack
constexpr float kFakeMeleeCooldown = 1.5f; // [Units: s]
constexpr float kMeleeDelay = 0.75f;       // [Units: s] from the start of the attack to the hit
// Squared, so about 1.41 m of enemy movement.
constexpr float kRetargetSq = 2.0f;        // the enemy moved this far (squared) from the last destination
// Squared, so a gap of about 1.1 m.
constexpr float kDetourSkipSq = 1.2f;      // the path ends this close (squared, flat) to the enemy: no detour
constexpr float kWanderRange = 15.0f;      // [Units: m]
constexpr float kWanderDelay = 0.5f;       // [Units: s]

host::NavMeshAgent* agentOf(AI_Zombie* z) { return z ? z->nma.get() : nullptr; }

}  // namespace

ZombieAIController_Simple::ZombieAIController_Simple() = default;
ZombieAIController_Simple::~ZombieAIController_Simple() = default;

// ---- hooks ----

void ZombieAIController_Simple::onRagdollGetUpEntirelyFinished(NewRagdoll*) {
    // Frees the corpse before the pursuit resumes; while it stays claimed, no zombie can start
    // feeding on it.
    abandonFeedingTarget();
    setZombieState_GoingToEnemy();
}

void ZombieAIController_Simple::onAliveRagdollStarted() {
    abandonFeedingTarget();
    setZombieStateInternal(ZombieState::Ragdolled);
    // The two seconds on the ground count from this fall, not from an earlier one.
    ragdollTime = 0;
}

void ZombieAIController_Simple::onLostLimb() { setZombieState_GoingToEnemy(); }

void ZombieAIController_Simple::printDebug() { host::Log::info("state: " + host::enumName(zombieState)); }

void ZombieAIController_Simple::beginFeedingOn(AI_Soldier* sol) {
    if (sol) setZombieState_goToFeedingTarget(sol);
}

// ---- transitions ----

void ZombieAIController_Simple::setZombieStateInternal(ZombieState zs) {
    // BeginFeeding moves on to FeedingLoop by plain assignment and so keeps the feeding senses.
    // Sending FeedingLoop through here would set the alert ones, since setSensesFor doesn't list
    // it.
    setSensesFor(zs);
    zombieState = zs;
}

void ZombieAIController_Simple::setSensesFor(ZombieState zs) {
    // Alert values are the default for every state not named below. Idle zombies change only sight
    // and field of view and keep the default close-range sense.
    float sight = ZOMBIE_SIGHT_ALERT, sense = ZOMBIE_ENEMYSENSE_DEFAULT, fov = ZOMBIE_FOV_ALERT;
    if (zs == ZombieState::GoingToFeedOn || zs == ZombieState::BeginFeeding) {
        sight = ZOMBIE_SIGHT_FEEDING, sense = ZOMBIE_ENEMYSENSE_FEEDING, fov = ZOMBIE_FOV_FEEDING;
    } else if (zs == ZombieState::IdleStanding || zs == ZombieState::IdleLying) {
        sight = ZOMBIE_SIGHT_ASLEEP, fov = ZOMBIE_FOV_ASLEEP;
    }
    zed->sightDistance = sight;
    zed->enemySenseDistanceWithoutFOV = sense;
    zed->setFOV(fov);
}

void ZombieAIController_Simple::setZombieState_Idle_Stand() {
    static const ZombieAnim idles[] = {ZombieAnim::ScratchIdle, ZombieAnim::Idle, ZombieAnim::PainIdle};
    // The integer range leaves out its upper end, so 0 to 3 covers the three entries.
    zed->setAnim(idles[host::Random::range(0, 3)]);
    setZombieStateInternal(ZombieState::IdleStanding);
}

void ZombieAIController_Simple::setZombieState_Idle_Lying() {
    // Getting up later restarts whatever is in curAnim, so the side picked here also decides how
    // the zombie rises.
    zed->setFrame(host::Random::range(0, 2) == 0 ? ZombieAnim::StandUpBack : ZombieAnim::StandUpBelly);
    setZombieStateInternal(ZombieState::IdleLying);
}

void ZombieAIController_Simple::setZombieState_Idle_Any() {
    // Values 51 to 99 stand, so 49 in 100 stand and 51 lie.
    if (host::Random::range(0, 100) >= 51)
        setZombieState_Idle_Stand();
    else
        setZombieState_Idle_Lying();
}

void ZombieAIController_Simple::setZombieState_GettingUpFromIdle() {
    zed->setAnim(zed->curAnim);
    setZombieStateInternal(ZombieState::IdleLying_GettingUp);
}

void ZombieAIController_Simple::setInternalGoToEnemyPos(Vector3 p) {
    // Remembered so that stepGoingAfterEnemy can tell how far the enemy has moved since this path
    // was requested.
    lastGoToEnemyTargetPosition = p;
    // Set again on each pursuit because feeding and furniture use shorter distances, 1.5 and 1 m.
    if (host::NavMeshAgent* a = agentOf(zed)) a->setStoppingDistance(2.0f);
    zed->SetDestinationSafe(p);
}

void ZombieAIController_Simple::setZombieState_GoingToEnemy() {
    AI_Target* e = zed->myEnemy.get();
    // Callers needn't check for an enemy first: without one the zombie roams. A dead enemy is
    // accepted too; the next pursuit step then drops to FreeRoam, where feeding on it is tried.
    if (!e) {
        zombieState = ZombieState::FreeRoam;
        return;
    }
    setInternalGoToEnemyPos(e->transform().position());
    setZombieStateInternal(ZombieState::GoingAfterEnemy);
}

void ZombieAIController_Simple::setZombieState_goToFeedingTarget(AI_Target* tg) {
    if (!tg) return;
    // Both ends of the claim are set together. No destination is given here, since the
    // GoingToFeedOn step sets it every frame.
    tg->whoIsFeedingOnMe = zed;
    feedingTarget = tg;
    setZombieStateInternal(ZombieState::GoingToFeedOn);
}

void ZombieAIController_Simple::abandonFeedingTarget() {
    if (AI_Target* t = feedingTarget.get()) t->whoIsFeedingOnMe = nullptr;
    feedingTarget = nullptr;
}

bool ZombieAIController_Simple::tryToStartFeedingOnMyEnemyIfHeIsDead() {
    AI_Target* e = zed->myEnemy.get();
    // A corpse that already has a feeder is refused, which keeps it to one zombie at a time.
    if (!e || e->bIsAlive || e->whoIsFeedingOnMe) return false;
    setZombieState_goToFeedingTarget(e);
    return true;
}

bool ZombieAIController_Simple::hasAliveEnemy() const { return zed->hasAliveEnemy(); }

void ZombieAIController_Simple::setZombieState_MeleeAttackTowards(host::SceneObject* obj) {
    static const ZombieAnim attacks[] = {ZombieAnim::Punching, ZombieAnim::Punching2, ZombieAnim::Kicking,
                                         ZombieAnim::Kicking2};
    zed->setAnim(attacks[host::Random::range(0, 4)]);
    // Kept apart from myEnemy because the target can be furniture; the attack step turns the
    // zombie towards it.
    meleeTg = obj;
    zombieState = ZombieState::DoingMeleeAttack;
    zed->invokeMeleeWithDelay(kMeleeDelay);
    host::Log::info("[" + zed->sceneObject().name() + "] Doing melee !");
}

void ZombieAIController_Simple::setZombieState_GoingToDestroyable(DestroyableBase* db) {
    zed->myEnemyDestroyable = db;
    if (host::NavMeshAgent* a = agentOf(zed)) a->setStoppingDistance(1.0f);
    // The approach point depends on chosenDestroyableSide, so the side must be chosen before this
    // call. With null the state is still entered, and its step falls back to the enemy or to
    // roaming.
    if (db) zed->SetDestinationSafe(db->getApproachPos(chosenDestroyableSide));
    setZombieStateInternal(ZombieState::GoingToDestroyFurniture);
}

void ZombieAIController_Simple::setAnimForMovement() {
    host::NavMeshAgent* a = agentOf(zed);
    // Leg damage comes first: such a zombie shows the crawl even when it isn't moving.
    if (zed->bHasLegsDamage)
        zed->setAnim(ZombieAnim::Crawl);
    else if (a && a->velocity().magnitude() > 0.1f)
        zed->setAnim(zed->chosenWalkStyle);
    else
        zed->setAnim(ZombieAnim::Idle);
}

void ZombieAIController_Simple::doFakeMeleeIfPossible() {
    // Used by zombies with leg damage, which strike without an attack animation or a change of
    // state. The timer, counted down in updateBehaviour, is then the only limit on how often they
    // hit.
    if (timeUntilNextFakeMelee > 0) return;
    timeUntilNextFakeMelee = kFakeMeleeCooldown;
    zed->doMeleeAttack();
}

bool ZombieAIController_Simple::isReachable(DestroyableBase* db, int checkSide) {
    if (!db) return false;
    if (!testPath) testPath = std::make_unique<host::NavMeshPath>();
    Vector3 from = zed->transform().position(), to = db->getApproachPos(checkSide);
    host::NavMesh::findPath(from, to, *testPath);
    bool ok = false;
    switch (testPath->status()) {
        case host::NavMeshPathStatus::Complete: ok = true; break;
        case host::NavMeshPathStatus::Invalid: ok = false; break;
        case host::NavMeshPathStatus::Partial:
            // A partial path is good enough when it ends within 0.5 m of the approach point. The
            // empty test has to come first, as back() needs at least one corner.
            ok = testPath->corners().empty() || (testPath->corners().back() - to).magnitude() < 0.5f;
            break;
    }
    host::DebugDraw::line(from, to, ok ? host::Color::green() : host::Color::red());
    return ok;
}

// ---- the per-frame step ----

void ZombieAIController_Simple::updateBehaviour() {
    if (!zed || !zed->an) return;
    float dt = host::Time::deltaTime();
    if (timeUntilNextFakeMelee >= 0) timeUntilNextFakeMelee -= dt;
    // Set only by the pursuit step, to skip the speed update at the bottom.
    bool endFrame = false;
    if (zed->bIsAlive) {
        // A new zombie searches with the idle senses it is about to take, not the body's far-seeing
        // defaults: it would otherwise take an enemy from hundreds of metres on its first frame.
        if (zombieState == ZombieState::NotSet) setSensesFor(ZombieState::IdleStanding);
        NewRagdoll* rag = zed->newRagdoll.get();
        // Catches a fall that didn't come through the hook. Both ragdoll states are excluded, or a
        // body still reported as ragdolled would be thrown from getting up back into waiting.
        if (rag && rag->IsRagdolled() && zombieState != ZombieState::Ragdolled &&
            zombieState != ZombieState::Ragdolled_GettingUp)
            zombieState = ZombieState::Ragdolled;
        // Searched before the switch, so every state acts on this frame's enemy.
        zed->findEnemyInFOV();
        AI_Target* e = zed->myEnemy.get();
        switch (zombieState) {
            case ZombieState::NotSet: setZombieState_Idle_Any(); break;
            case ZombieState::IdleStanding:
                if (e)
                    setZombieState_GoingToEnemy();
                else if (zed->hasAnimDone())
                    setZombieState_Idle_Stand();
                break;
            case ZombieState::IdleLying:
                if (e) setZombieState_GettingUpFromIdle();
                break;
            case ZombieState::IdleLying_GettingUp:
                // The enemy may have gone during the animation; the transition then ends in
                // FreeRoam.
                if (zed->hasAnimDone()) setZombieState_GoingToEnemy();
                break;
            case ZombieState::GoingAfterEnemy: endFrame = !stepGoingAfterEnemy(); break;
            case ZombieState::Ragdolled:
                ragdollTime += dt;
                if (ragdollTime > kRagdollWait) {
                    if (rag) rag->setIsRagdolled(false);
                    zombieState = ZombieState::Ragdolled_GettingUp;
                }
                break;
            // Nothing to do per frame: onRagdollGetUpEntirelyFinished leads out once the body is
            // up.
            case ZombieState::Ragdolled_GettingUp: break;
            case ZombieState::DoingMeleeAttack: {
                bool feeding = false;
                if (zed->hasAnimDone()) {
                    // The order matters: an enemy killed by the blow is eaten first, then
                    // furniture under attack is approached again, and only then does the pursuit
                    // go on.
                    if (tryToStartFeedingOnMyEnemyIfHeIsDead())
                        feeding = true;
                    else if (DestroyableBase* db = zed->myEnemyDestroyable.get())
                        setZombieState_GoingToDestroyable(db);
                    else
                        setZombieState_GoingToEnemy();
                }
                // The zombie keeps turning during the blow, so a target that sidesteps is still
                // faced. This is skipped once feeding has begun.
                if (!feeding)
                    if (host::SceneObject* tg = meleeTg.get()) zed->rotateTowardsYaw(tg->transform().position(), kTurnSpeed);
                break;
            }
            case ZombieState::FreeRoam:
                // A dead enemy is tried before a living one, and wandering is what remains when
                // neither applies.
                if (tryToStartFeedingOnMyEnemyIfHeIsDead()) break;
                if (hasAliveEnemy()) {
                    setZombieState_GoingToEnemy();
                    break;
                }
                wander();
                setAnimForMovement();
                break;
            case ZombieState::GoingToFeedOn: {
                AI_Target* ft = feedingTarget.get();
                // A living enemy interrupts the walk to the corpse.
                if (hasAliveEnemy()) {
                    setZombieState_GoingToEnemy();
                } else if (!ft) {
                    zombieState = ZombieState::FreeRoam;
                } else {
                    if (host::NavMeshAgent* a = agentOf(zed)) a->setStoppingDistance(1.5f);
                    // Renewed every frame, so the zombie follows a corpse that is still moving.
                    zed->SetDestinationSafe(ft->getSpinePosOrOrigin());
                    setAnimForMovement();
                    if (zed->hasAgentReachedTarget()) {
                        zed->setAnim(ZombieAnim::FeedingStart);
                        zombieState = ZombieState::BeginFeeding;
                    }
                }
                break;
            }
            case ZombieState::BeginFeeding:
                if (zed->hasAnimDone()) zombieState = ZombieState::FeedingLoop;
                break;
            case ZombieState::FeedingLoop:
                // Either a living enemy or a vanished corpse ends the meal, but only by way of the
                // stop animation.
                if (hasAliveEnemy() || !feedingTarget) {
                    zombieState = ZombieState::FeedingStop;
                    zed->setAnim(ZombieAnim::FeedingStop);
                } else {
                    zed->setAnim(ZombieAnim::FeedingLoop);
                }
                break;
            case ZombieState::FeedingStop:
                if (zed->hasAnimDone()) {
                    // The claim lasts until the stop animation is over, so no other zombie starts
                    // on the corpse before this one has risen.
                    abandonFeedingTarget();
                    if (hasAliveEnemy())
                        setZombieState_GoingToEnemy();
                    else
                        zombieState = ZombieState::FreeRoam;
                }
                break;
            case ZombieState::GoingToDestroyFurniture: {
                setAnimForMovement();
                DestroyableBase* db = zed->myEnemyDestroyable.get();
                // The furniture is gone, for instance destroyed by the last blow, so the zombie
                // returns to its enemy or roams.
                if (!db) {
                    if (hasAliveEnemy())
                        setZombieState_GoingToEnemy();
                    else
                        zombieState = ZombieState::FreeRoam;
                } else if (zed->hasAgentReachedTarget()) {
                    if (zed->bHasLegsDamage)
                        doFakeMeleeIfPossible();
                    else
                        setZombieState_MeleeAttackTowards(&db->sceneObject());
                } else {
                    host::DebugDraw::line(db->getApproachPos(chosenDestroyableSide), zed->transform().position(),
                                          host::Color::yellow());
                }
                break;
            }
        }
    }
    if (endFrame) return;
    host::NavMeshAgent* a = agentOf(zed);
    if (!a) return;
    // Read after the switch so that an animation chosen this frame already counts. Attack
    // animations stop the agent and outrank leg damage; without that the zombie would slide while
    // striking.
    ZombieAnim c = zed->curAnim;
    if (c == ZombieAnim::Kicking || c == ZombieAnim::Kicking2 || c == ZombieAnim::Punching || c == ZombieAnim::Punching2)
        a->setSpeed(0.0f);
    else if (zed->bHasLegsDamage)
        a->setSpeed(0.25f);
    else if (c == ZombieAnim::WalkHandsForward)
        a->setSpeed(0.4f);
    else
        a->setSpeed(0.5f);
}

bool ZombieAIController_Simple::stepGoingAfterEnemy() {
    AI_Target* e = zed->myEnemy.get();
    // False means the state was left for roaming or a detour, and the caller skips the speed
    // update. Starting a blow still returns true, so the agent stops in the same frame.
    if (!e || !e->bIsAlive) {
        zombieState = ZombieState::FreeRoam;
        return false;
    }
    host::NavMeshAgent* a = agentOf(zed);
    // While a path is being computed its status says nothing about the new destination, so both
    // the detour and the retargeting wait.
    if (a && !a->pathPending()) {
        if (tryDestroyableDetour()) return false;
        // A new path is requested only after a real move: 1 m gives 1 and keeps the old path, 1.5
        // m gives 2.25 and replaces it.
        if ((lastGoToEnemyTargetPosition - e->transform().position()).sqrMagnitude() > kRetargetSq)
            setInternalGoToEnemyPos(e->transform().position());
    }
    setAnimForMovement();
    if (zed->hasAgentReachedTarget()) {
        if (zed->bHasLegsDamage) {
            zed->rotateTowardsYaw(e->transform().position(), kTurnSpeed);
            doFakeMeleeIfPossible();
        } else {
            setZombieState_MeleeAttackTowards(&e->sceneObject());
        }
    }
    return true;
}

bool ZombieAIController_Simple::tryDestroyableDetour() {
    host::NavMeshAgent* a = agentOf(zed);
    AI_Target* e = zed->myEnemy.get();
    // Only a partial path calls for a detour: the way to the enemy is cut off, and breaking
    // furniture may open it.
    if (!a || !e || a->pathStatus() != host::NavMeshPathStatus::Partial || a->path().corners().empty()) return false;
    Vector3 c = a->path().corners().back();
    Vector3 d = c - e->transform().position();
    // Height is dropped, so an enemy on a step above the path's end doesn't count as out of reach.
    // A flat gap of 1 m gives 1 and no detour; 1.5 m gives 2.25 and the search goes on.
    d.y = 0;
    if (d.sqrMagnitude() <= kDetourSkipSq) return false;
    Vector3 search = c;
    // The search starts at random from the path's end (0), the zombie (1) or the enemy (2), so
    // zombies stuck at the same place can choose different furniture.
    int pick = host::Random::range(0, 3);
    if (pick == 1) search = zed->transform().position();
    if (pick == 2) search = e->transform().position();
    std::vector<DestroyableBase*> ignored;
    // Entries whose object no longer exists are left out of the list handed to the search.
    for (const auto& r : ignoreList)
        if (DestroyableBase* d = r.get()) ignored.push_back(d);
    DestroyableBase* db = DestroyableBase::findNearest(search, &ignored);
    if (!db) return false;
    // The first side with a usable path wins, so side 0 is preferred.
    for (int side = 0; side < 2; ++side) {
        if (!isReachable(db, side)) continue;
        // In 49 of 100 cases earlier rejects are forgotten, which gives them another chance once
        // the surroundings have changed.
        if (host::Random::range(0, 100) >= 51) ignoreList.clear();
        // Must be stored before the transition, which reads it to work out the destination.
        chosenDestroyableSide = side;
        setZombieState_GoingToDestroyable(db);
        return true;
    }
    // Neither side can be reached. Remembering the piece makes the next call look at another one,
    // so candidates are tried one per call while the pursuit continues.
    ignoreList.push_back(db);
    return false;
}

void ZombieAIController_Simple::wander() {
    // The pause runs only while the zombie stands at its destination, so it rests about half a
    // second between walks.
    if (!zed->hasAgentReachedTarget()) return;
    freeRoamDelayUntilNextPathfind -= host::Time::deltaTime();
    if (freeRoamDelayUntilNextPathfind >= 0) return;
    float x = host::Random::range(-kWanderRange, kWanderRange);
    float z = host::Random::range(-kWanderRange, kWanderRange);
    host::Transform& t = zed->transform();
    // The offset is up to 15 m along each of the zombie's own axes, so a corner of the square lies
    // about 21 m away.
    Vector3 p = t.position() + t.right() * x + t.forward() * z;
    host::NavMeshHit hit;
    if (host::NavMesh::nearestPoint(p, kWanderRange, &hit)) zed->SetDestinationSafe(hit.position);
    // Restarted even when no mesh was found near the point, so a failed pick waits before the next
    // one.
    freeRoamDelayUntilNextPathfind = kWanderDelay;
}
