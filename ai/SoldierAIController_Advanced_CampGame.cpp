// The camp soldier's controller: the role it was given (patroller, idler, trader, guard) is kept
// while it fights enemies in range; being sent somewhere or told to follow the player changes it.
#include <cmath>

#include "ai/CampArea.h"
#include "ai/PatrolNode.h"
#include "ai/SoldierAIController.h"
#include "characters/FPSInputControllerC.h"
#include "characters/TestVMAnim.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/nav/NavMeshAgent.h"
#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"
#include "items/AudioRefs.h"
#include "ui/dialogue/UIDialogue.h"

using host::Vector3;

namespace {

constexpr float kPatrolStoppingDistance = 0.5f;  // [Units: m]
constexpr float kFollowStoppingDistance = 2.0f;  // [Units: m]
constexpr float kLeaderMovedFar = 5.0f;          // [Units: m] the leader moved this far: a new destination
constexpr float kTraderRangeHostile = 999.0f;    // [Units: m]
constexpr float kTraderRange = 25.0f;            // [Units: m]
// Compared with a squared distance, so the real range is 5 m.
constexpr float kNeutralWatchSq = 25.0f;         // a neutral guard watches a player this near (squared)
constexpr float kAlertSeen = 0.5f;               // [Units: s] an enemy seen this lately starts the attack
constexpr float kAlertRangeSq = 10000.0f;        // within 100 m
constexpr float kStandAndFireRange = 10.0f;      // [Units: m]
constexpr float kSeenToFireAttack = 1.0f;        // [Units: s]
constexpr float kApproachAgainRange = 15.0f;     // [Units: m]
constexpr float kUnseenTooLong = 10.0f;          // [Units: s]
constexpr float kLookAroundTarget = 10.0f;       // [Units: s] after the fight: around the enemy
constexpr float kLookAroundGuard = 20.0f;        // [Units: s] then along the guarding direction
constexpr float kSenseWithoutFov = 2.0f;         // [Units: m]

// The upper end of the range is excluded, as the indexing in setRandomLegs also requires, so 51 to
// 99 pass: 49 draws in 100.
bool roll49() { return host::Random::range(0, 100) > 50; }

}  // namespace

// ---- construction ----

SoldierAIController_Advanced_CampGame::SoldierAIController_Advanced_CampGame(AI_Soldier* soldier) {
    // In state None runUpdate only keeps the enemy timer and the senses going; the body gets no
    // orders until setLeaderToPlayerAndStartFollowing or sendAlertTowards sets a state.
    sol = soldier;
}

// Only a StandCheckpoint position makes a guard. Any other type, or no position at all, makes an
// idler, and runIdling copes with the missing position.
SoldierAIController_Advanced_CampGame::SoldierAIController_Advanced_CampGame(AI_Soldier* soldier,
                                                                             HintCampPosition* camp) {
    sol = soldier;
    myCampNode = camp;
    if (camp) camp->currentUser = soldier;
    state = camp && camp->type == CampPositionType::StandCheckpoint ? CampAIState::Guarding : CampAIState::Idling;
}

// A null route is accepted: the state is still Patrolling, and runPatrolling treats it like a
// route without markers.
SoldierAIController_Advanced_CampGame::SoldierAIController_Advanced_CampGame(AI_Soldier* soldier,
                                                                             std::shared_ptr<PatrolNodesGroup> gr) {
    sol = soldier;
    myPatrolPath = std::move(gr);
    if (myPatrolPath) myPatrolPath->currentUser = soldier;
    state = CampAIState::Patrolling;
}

// The trader place may be null, but the soldier may not, since the icon is attached to its
// transform.
SoldierAIController_Advanced_CampGame::SoldierAIController_Advanced_CampGame(AI_Soldier* soldier, TraderSpawn* ts) {
    sol = soldier;
    myTraderSpawn = ts;
    if (ts) ts->currentUser = soldier;
    state = CampAIState::Trader;
    // The shop marker over the trader's head.
    host::SceneObject* icon = host::createObject("Icon3D");
    icon->addComponent<KeepCameraYaw>();
    icon->addComponent<host::Canvas>().renderMode = host::RenderMode::WorldSpace;
    icon->transform().setParent(&soldier->transform(), false);
    icon->transform().setLocalPosition({0, 2, 0});
    // At this scale 100 canvas units span 0.5 units of the soldier's space.
    icon->transform().setLocalScale(Vector3::one() * 0.005f);
    host::SceneObject* img = host::createObject("Img");
    img->transform().setParent(&icon->transform(), false);
    img->transform().setLocalPosition(Vector3::zero());
    img->addComponent<host::Image>().sprite = AssetRef_Icon_ShoppingCart::getIconSafe();
    img->addComponent<host::Outline>().effectDistance = {2, -2};
}

// ---- hooks ----

TraderSpawn* SoldierAIController_Advanced_CampGame::getMyTraderSpawn() { return myTraderSpawn.get(); }

// Offering the shop takes precedence over friendliness for patrollers and guards. A soldier that
// is attacking, on its way to an alert or without a role has no dialogue, nor has a follower whose
// leader is someone other than the player.
DialogueType SoldierAIController_Advanced_CampGame::determineDialogueType() {
    switch (state) {
        case CampAIState::Patrolling:
            if (sol->wantsAdvertiseShop()) return DialogueType::Checkpoint_Patroller_Neutral_Shop;
            return isFriendlyToPlayer() ? DialogueType::Checkpoint_Patroller_Friendly
                                        : DialogueType::Checkpoint_Patroller_Neutral;
        case CampAIState::Idling: return DialogueType::IdlingInCamp;
        case CampAIState::Trader: return DialogueType::Trader;
        case CampAIState::Guarding:
            if (sol->wantsAdvertiseShop()) return DialogueType::Checkpoint_Shop;
            return isFriendlyToPlayer() ? DialogueType::Checkpoint_Friendly : DialogueType::Checkpoint_Neutral;
        case CampAIState::FollowingLeader:
            return sol->isPlayerMyLeader() ? DialogueType::FollowingPlayer : DialogueType::None;
        default: return DialogueType::None;
    }
}

void SoldierAIController_Advanced_CampGame::printDebug() {
    host::Log::info("[" + sol->sceneObject().name() + "] state " + host::enumName(state) + " , sub " + host::enumName(attackSubstate));
}

// The previous role is overwritten and not remembered, so the soldier does not go back to its post
// or route by itself.
void SoldierAIController_Advanced_CampGame::setLeaderToPlayerAndStartFollowing() {
    state = CampAIState::FollowingLeader;
    sol->setLeader(TestVMAnim::Singleton.get());
    sol->team = AI_Team::Player;
}

// The agent gets its destination only here; the GoingAlertTowards branch of runUpdate does not
// repeat it. As with following, the earlier role is lost.
void SoldierAIController_Advanced_CampGame::sendAlertTowards(Vector3 position) {
    state = CampAIState::GoingAlertTowards;
    bAlert = true;
    towardsTarget = position;
    sol->SetDestinationSafe(position);
}

// Only a trader reacts, by passing itself to the camp that owns it; a trader without an owner area
// does nothing.
void SoldierAIController_Advanced_CampGame::onPlayerBecameEnemy() {
    if (state != CampAIState::Trader) return;
    if (CampArea* camp = sol->ownerArea.get()) camp->sendAllGuardsAndPatrollersToPlayer(sol);
}

// ---- building blocks ----

bool SoldierAIController_Advanced_CampGame::isFriendlyToPlayer() const { return sol->isFriendsWithPlayer(); }

void SoldierAIController_Advanced_CampGame::runSimpleStandAndShootAtEnemy() {
    sol->StopSafe();
    sol->setLegsAnim(LegsAnim::UnarmedIdle);
    runSimpleTorsoAimAndShootAtMyEnemy();
}

// A new path is requested only once the leader is more than 5 m from the point last given, not
// every frame. If that point was at 0 and the leader walks in a straight line, 4 m changes
// nothing, while 6 m gives a new destination and becomes the new reference.
void SoldierAIController_Advanced_CampGame::keepFollowingLeader() {
    AI_Target* l = sol->leader.get();
    if (!l) return;
    Vector3 p = l->transform().position();
    if ((p - lastGoToLeaderPos).magnitude() <= kLeaderMovedFar) return;
    sol->SetDestinationSafe(p);
    lastGoToLeaderPos = p;
}

// Sweeps the aim from side to side around a point 5 m behind the target. With the target 15 m away
// that point is 20 m off, so the sideways swing reaches 20 * 0.25 = 5 m. Because the swing grows
// with the distance, its angle stays near 14 degrees to either side. One full sweep takes about
// 6.3 s, the period of the sine.
void SoldierAIController_Advanced_CampGame::runLookAround_Target(Vector3 target) {
    Vector3 here = sol->transform().position();
    Vector3 d = (here - target).normalized();
    Vector3 p = target - d * 5.0f;
    float D = (p - here).magnitude();
    sol->aimTowards(p + sol->transform().right() * std::sin(host::Time::time()) * D * 0.25f, kAimSpeed);
}

// The axes are those of the camp position and not of the soldier, so the centre of the sweep stays
// put while the body turns. The sideways part reaches the same 100 as the forward part, which
// gives up to 45 degrees to either side. Without a camp position it only logs.
void SoldierAIController_Advanced_CampGame::runLookAround_GuardingDirection() {
    if (!sol) {
        host::Log::warning("SoldierAIController_Advanced_CampGame::runLookAround_GuardingDirection: NULL sol");
        return;
    }
    HintCampPosition* node = myCampNode.get();
    if (!node) {
        host::Log::warning("SoldierAIController_Advanced_CampGame::runLookAround_GuardingDirection: NULL myCampNode");
        return;
    }
    const host::Transform& t = node->transform();
    sol->aimTowards(sol->getChestPosOrSpineOrOrigin() + t.forward() * 100.0f + t.right() * std::sin(host::Time::time()) * 100.0f,
                    kAimSpeed);
}

void SoldierAIController_Advanced_CampGame::runLookAround_Auto() {
    // The enemy may be dead here: as long as the reference holds, the soldier watches the place
    // where it lies.
    if (AI_Target* e = sol->myEnemy.get())
        runLookAround_Target(e->transform().position());
    else
        runLookAround_GuardingDirection();
}

// At 4 s without a living enemy the soldier searches around the last one, at 12 s it looks along
// the guarding direction, and from 20 s on the aim is left alone. The timer starts at 999, so a
// soldier that has not yet met an enemy does not look around.
void SoldierAIController_Advanced_CampGame::runLookAroundAfterFight() {
    if (timeSpentWithoutAliveEnemy < kLookAroundTarget)
        runLookAround_Auto();
    else if (timeSpentWithoutAliveEnemy < kLookAroundGuard)
        runLookAround_GuardingDirection();
}

// ---- the frame ----

void SoldierAIController_Advanced_CampGame::runUpdate() {
    // Leaving this early also halts the timer, so time spent as a ragdoll does not count towards
    // looking around.
    if (sol->isBusyWithRagdollStuff()) return;
    if (sol->hasAliveEnemy())
        timeSpentWithoutAliveEnemy = 0;
    else
        timeSpentWithoutAliveEnemy += host::Time::deltaTime();
    // Set before the search below and on every update, so the search always runs with this
    // controller's value.
    sol->enemySenseDistanceWithoutFOV = kSenseWithoutFov;
    sol->doFindEnemyInFOVIfNeeded(1.0f);
    host::NavMeshAgent* agent = sol->nma.get();
    switch (state) {
        case CampAIState::Patrolling: runPatrolling(); break;
        case CampAIState::Idling: runIdling(); break;
        case CampAIState::Trader: runTrader(); break;
        case CampAIState::Guarding: runGuarding(); break;
        case CampAIState::FollowingLeader:
            if (agent) agent->setStoppingDistance(kFollowStoppingDistance);
            keepFollowingLeader();
            runLegsMovement(MoveStyle::Run);
            runSimpleTorsoAimAndShootAtMyEnemy();
            break;
        case CampAIState::GoingAlertTowards: {
            if (agent) agent->setStoppingDistance(kFollowStoppingDistance);
            AI_Target* e = sol->myEnemy.get();
            // Both conditions must hold: an enemy seen 0.2 s ago at 80 m (6400 against 10000)
            // starts the attack, one at 120 m does not. The attack handler takes over on the next
            // update, and this frame still ends as a run.
            if (e && sol->timeSinceSeenEnemy < kAlertSeen &&
                (e->transform().position() - sol->transform().position()).sqrMagnitude() < kAlertRangeSq) {
                state = CampAIState::GenericAttack;
                // A soldier sent out again may still carry the substate of an earlier attack, so
                // the approach has to start over.
                attackSubstate = AttackSubstate::None_StartApproaching;
            }
            runSimpleTorsoAimAndShootAtMyEnemy();
            runLegsMovement(MoveStyle::Run);
            break;
        }
        case CampAIState::GenericAttack: runGenericAttack(); break;
        default: break;
    }
}

// Talking to the player comes before fighting, and fighting before walking. Both interruptions
// return early and leave curNode untouched, so the patroller keeps its place on the route.
void SoldierAIController_Advanced_CampGame::runPatrolling() {
    if (host::NavMeshAgent* agent = sol->nma.get()) agent->setStoppingDistance(kPatrolStoppingDistance);
    if (UIDialogue::isPlayerTalkingTo(sol)) {
        sol->StopSafe();
        sol->rotateTowardsYaw_Player(kAimSpeed);
        return;
    }
    if (sol->hasAliveMyEnemyInDistance(kEngageRange)) {
        runSimpleStandAndShootAtEnemy();
        return;
    }
    PatrolNodesGroup* route = myPatrolPath.get();
    // Built anew on each update from the markers that still exist, so curNode counts living
    // markers only. The order is that of the route's own list.
    std::vector<PatrolNode*> nodes;
    if (route)
        for (const auto& n : route->nodes)
            if (PatrolNode* p = n.get()) nodes.push_back(p);
    if (nodes.empty()) {
        // A route without markers cannot be walked: the patroller idles where it stands.
        if (!m_warnedEmptyRoute) {
            host::Log::warning("SoldierAIController_Advanced_CampGame::runUpdate: [" + sol->sceneObject().name() +
                               "] patrol route has no nodes");
            m_warnedEmptyRoute = true;
        }
        sol->StopSafe();
        sol->setLegsAnim(LegsAnim::UnarmedIdle);
        return;
    }
    int count = int(nodes.size());
    // Covers the first step and a route that has shrunk: with curNode 3 and only three markers
    // left, the walk restarts at marker 0.
    if (curNode < 0 || curNode >= count) {
        curNode = 0;
        sol->SetDestinationSafe(nodes[0]->transform().position());
    } else if (sol->hasAgentReachedTarget() || sol->hasAgentStopped()) {
        // A stopped agent counts as having arrived, so a patroller halted short of its marker goes
        // on to the next one. On four markers 3 is followed by 0, so an open route also leads from
        // its last marker straight back to the first.
        curNode = (curNode + 1) % count;
        sol->SetDestinationSafe(nodes[size_t(curNode)]->transform().position());
    }
    runLegsMovement(MoveStyle::Walk);
}

void SoldierAIController_Advanced_CampGame::runIdling() {
    sol->StopSafe();
    if (sol->hasAliveMyEnemyInDistance(kEngageRange)) {
        runSimpleStandAndShootAtEnemy();
        runLegsMovement(MoveStyle::Walk);
        return;
    }
    HintCampPosition* node = myCampNode.get();
    // Without a position there is no pose to choose from, so the legs keep their current
    // animation. The same holds for a position that is neither Sit nor Stand.
    if (!node) return;
    if (node->type == CampPositionType::Sit)
        setRandomLegs(sitting2Anims);
    else if (node->type == CampPositionType::Stand)
        setRandomLegs(allStandingAnims);
}

void SoldierAIController_Advanced_CampGame::runTrader() {
    if (sol->hasGun()) {
        // A trader hostile to the player engages at practically any distance; otherwise enemies
        // beyond 25 m are ignored.
        float range = sol->isEnemyToPlayer() ? kTraderRangeHostile : kTraderRange;
        if (sol->hasAliveMyEnemyInDistance(range)) {
            runSimpleStandAndShootAtEnemy();
            bAlert = true;
        }
        setRandomLegs(standingCalm1Anims);
        return;
    }
    // Without a gun the trader runs up to its enemy. The destination is renewed on each update
    // because the enemy moves.
    if (AI_Target* e = sol->myEnemy.get(); e && e->bIsAlive) {
        runSimpleTorsoAimAndShootAtMyEnemy();
        sol->SetDestinationSafe(e->transform().position());
    }
    runLegsMovement(bPreferCrouchNow ? MoveStyle::CrouchRun : MoveStyle::Run);
}

// An enemy in range comes first, then a neutral player nearby, then the look around after a fight.
// Nothing in this controller clears bAlert, so once alerted a guard does not return to the relaxed
// torso of the last branch.
void SoldierAIController_Advanced_CampGame::runGuarding() {
    if (sol->hasAliveMyEnemyInDistance(kEngageRange)) {
        runSimpleStandAndShootAtEnemy();
        bAlert = true;
        return;
    }
    sol->setLegsAnim(LegsAnim::UnarmedIdle);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    if (player && sol->isNeutralToPlayer() &&
        (player->transform().position() - sol->transform().position()).sqrMagnitude() < kNeutralWatchSq) {
        // The guard follows the player's head with the trigger released. A player 4 m away (16
        // against 25) is watched, one 6 m away (36) is not.
        runSimpleTorsoAimAndShoot(player->getHeadPosOrOrigin(), false, kAimSpeed);
    } else if (bAlert) {
        runLookAroundAfterFight();
        // The trigger is released, but the call is still needed to finish a running reload or to
        // refill a clip emptied in the fight.
        runSimpleTorso(false);
    } else {
        sol->setTorsoAnim(TorsoAnim::TorsoNone);
    }
}

// With a gun the attack cycles through approaching, running in, and standing to fire. Without one
// the substates are skipped and the soldier keeps running at the enemy. No branch restores the
// earlier role: when the enemy is dead or gone, the soldier looks around and stays in this state.
void SoldierAIController_Advanced_CampGame::runGenericAttack() {
    AI_Target* e = sol->myEnemy.get();
    if (!e || !e->bIsAlive) {
        runLookAroundAfterFight();
        runSimpleTorso(false);
        return;
    }
    bool gun = sol->hasGun();
    // Runs ahead of the substates, so the soldier aims and fires while running in as well as when
    // standing.
    runSimpleTorsoAimAndShootAtMyEnemy();
    MoveStyle run = bPreferCrouchNow ? MoveStyle::CrouchRun : MoveStyle::Run;
    if (!gun) {
        sol->SetDestinationSafe(e->transform().position());
        runLegsMovement(run);
        return;
    }
    switch (attackSubstate) {
        case AttackSubstate::None_StartApproaching:
            attackSubstate = AttackSubstate::GointToNenemy;
            sol->SetDestinationSafe(e->transform().position());
            // The stance is rolled once per approach and again on stopping; a roll on every update
            // would make the soldier flicker between upright and crouched.
            bPreferCrouchNow = roll49();
            break;
        case AttackSubstate::GointToNenemy:
            // Standing starts within 10 m but ends only beyond 15 m. The gap keeps an enemy moving
            // around 12 m from switching the soldier back and forth.
            if (sol->isMyEnemyWithinDistance(kStandAndFireRange) && sol->timeSinceSeenEnemy < kSeenToFireAttack) {
                bPreferCrouchNow = roll49();
                attackSubstate = AttackSubstate::StandAndFire;
                sol->StopSafe();
            }
            // The preference is read again here instead of using run, because the roll above may
            // just have changed it.
            runLegsMovement(bPreferCrouchNow ? MoveStyle::CrouchRun : MoveStyle::Run);
            break;
        case AttackSubstate::StandAndFire:
            // Losing sight for a moment is tolerated: only after more than 10 s unseen does the
            // soldier move in again, against the 1 s needed to start standing.
            if (!sol->hasAliveMyEnemyInDistance(kApproachAgainRange) || sol->timeSinceSeenEnemy > kUnseenTooLong) {
                attackSubstate = AttackSubstate::None_StartApproaching;
                break;
            }
            sol->setLegsAnim(bPreferCrouchNow ? LegsAnim::CrouchIdleUnarmed : LegsAnim::UnarmedIdle);
            break;
    }
}
