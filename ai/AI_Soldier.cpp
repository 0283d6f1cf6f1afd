/*
 * Runs the body of an AI human from creation to death. Creation finds the ragdoll, puts a weapon
 * mount on the hand and sets up the navigation agent, which may sit on a parent wrapper. Each
 * update pins the body to that wrapper and steps the controller; the late update then ends
 * punches, bends the spine by the pitch aimTowards left behind and lifts a fallen body after its
 * time. Damage can knock the body down, turn its team against the player and kill it. The agent
 * goes off with a fall and comes back when getting up has finished.
 */
#include "ai/AI_Soldier.h"

#include <algorithm>
#include <cmath>

#include "ai/AISetupComponents.h"
#include "ai/CampArea.h"
#include "ai/NewRagdoll.h"
#include "ai/PatrolNode.h"
#include "ai/SoldierAIController.h"
#include "characters/DynamicCrosshairController.h"
#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"
#include "foundation/Extensions.h"
#include "host/anim/Animator.h"
#include "host/audio/AudioClip.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/nav/NavMeshAgent.h"
#include "host/physics/Rigidbody.h"
#include "host/render/DebugDraw.h"
#include "items/AudioRefs.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"
#include "ui/inventory/UIGridObject.h"

using host::Vector3;

HOST_REGISTER(AI_Soldier)

namespace {

// Compared with a whole number drawn from 0 to 99, so the draws 0 to 74 knock down and 75 to 99 do
// not.
constexpr float kKnockDownChance = 75.0f;         // percent of hits that knock a soldier down
constexpr float kKnockDownChanceAnimal = 20.0f;   // the same for an animal's bite
// A hit of 12 does 120 to the head, enough to kill at the starting health of 100. The torso takes
// 24, so the fifth such hit kills, and elsewhere the ninth does.
constexpr float kHeadMultiplier = 10.0f;
constexpr float kTorsoMultiplier = 2.0f;
constexpr float kPunchDelay = 0.5f;               // [Units: s] from the punch to its hit
constexpr float kWeaponRetry = 0.25f;             // [Units: s]
constexpr float kResetAimSpeed = 180.0f;          // [Units: degrees/s]
constexpr float kGetUpHipsDrop = 0.12f;           // [Units: m]
// The square of kMovingSpeed: 0.1 m/s squared is 0.01, so lateUpdate and isMoving draw the line at
// the same speed. Change both together.
constexpr float kStandingSpeedSq = 0.01f;         // the agent is standing below this squared speed
constexpr float kMovingSpeed = 0.1f;              // [Units: m/s]
constexpr float kMuzzleLine = 1000.0f;            // [Units: m]
constexpr float kNotArmed = 999.0f;

// Hand bones of the known skeletons, with the weapon mount's local offset under each.
struct HandMount {
    const char* bone;
    Vector3 position, euler;
};
constexpr HandMount kMudeaterHand{"hand_R", {-0.073f, -0.03f, -0.016f}, {171.469f, -1.09198f, -5.144989f}};
// Tried from top to bottom, and the first bone found wins. The offsets belong to their own
// skeleton and cannot be swapped between entries.
constexpr HandMount kHands[] = {
    {"Hand_R", {-0.121f, 0.0058f, -0.0205f}, {-61.236f, -18.478f, 20.413f}},
    {"Bip001_R_Hand", {-0.79f, -4.74f, 0.41f}, {11.757f, -85.879f, 82.728f}},
    {"mixamorig_RightHand", {-7.71f, 3.69f, 1.65f}, {-803.41f, 46.278f, -37.121f}},
};

// Measured from +z towards +x: (0,0,1) gives 0, (1,0,0) gives 90 and (-1,0,0) gives -90. Height is
// ignored.
float yawOf(Vector3 v) { return std::atan2(v.x, v.z) * host::mathf::Rad2Deg; }
// Measured from straight up: 0 is up, 90 level, 180 down. The clamp matters because rounding can
// leave a unit vector's y slightly above 1, where acos answers NaN.
float verticalAngle(Vector3 unit) { return std::acos(std::clamp(unit.y, -1.0f, 1.0f)) * host::mathf::Rad2Deg; }

bool isPunch(TorsoAnim t) { return t == TorsoAnim::TorsoPunchLeft || t == TorsoAnim::TorsoPunchRight; }

}  // namespace

AI_Soldier::AI_Soldier() { bISAiSoldier = true; }
// Defined here and not in the header because the unique_ptr in ai needs the full controller type
// to delete it, and the header only declares that type.
AI_Soldier::~AI_Soldier() = default;

// ---- creation ----

void AI_Soldier::awake() {
    newRagdoll = getComponent<NewRagdoll>();
    bISAiSoldier = true;
    awakeBaseAI();
    uiName = RandomNames::getRandomName();
    mountWeaponTag();
    setRBState(true);
    setupNavMeshAgent();
    // Comes after setupNavMeshAgent so that the ragdoll receives the agent as it stands after that
    // setup.
    if (NewRagdoll* rag = newRagdoll.get()) rag->nma = nma;
}

void AI_Soldier::mountWeaponTag() {
    host::SceneObject* o = host::createObject("tag_weapon");
    tag_weapon = &o->transform();
    const HandMount* mount = nullptr;
    host::Transform* bone = nullptr;
    // This kind looks for its own bone first and falls through to the common list when the
    // skeleton lacks it. The search in kHands is case-sensitive in its spelling, "Hand_R" against
    // "hand_R".
    if (soldierType == SharedPrefabCode::Mudeater) {
        bone = TransformDeepChildExtension::FindDeepChild(transform(), kMudeaterHand.bone);
        if (bone) mount = &kMudeaterHand;
    }
    for (const HandMount& h : kHands) {
        if (mount) break;
        bone = TransformDeepChildExtension::FindDeepChild(transform(), h.bone);
        if (bone) mount = &h;
    }
    if (!mount) {
        // No known hand: the mount sits at the soldier's own origin rather than where it was made.
        o->transform().setParent(&transform(), false);
        return;
    }
    // Position and angles are overwritten right after parenting, so only the scale can still carry
    // over from before. The Mudeater mount sets that to one as well and so follows the scale of
    // its bone.
    o->transform().setParent(bone, true);
    o->transform().setLocalPosition(mount->position);
    o->transform().setLocalEulerAngles(mount->euler);
    if (mount == &kMudeaterHand) o->transform().setLocalScale(Vector3::one());
}

void AI_Soldier::start() {
    // Each group is settled on its own: its addons are switched off first, then a draw of 51 to 99
    // switches one back on, which is 49 chances in 100. An empty group is skipped, as there would
    // be no index to draw.
    for (AddonGroup& g : addonGroups) {
        if (g.addons.empty()) continue;
        for (const auto& a : g.addons)
            if (host::SceneObject* o = a.get()) o->setActive(false);
        if (host::Random::range(0, 100) > 50)
            if (host::SceneObject* o = g.addons[size_t(host::Random::range(0, int(g.addons.size())))].get())
                o->setActive(true);
    }
    PrefabCachingSystem::makeSurePrefabIsCached_bySceneObject(&sceneObject(), soldierType);
}

// ---- per frame ----

void AI_Soldier::update() {
    updateAITarget();
    // A dead body still gets the base update above, but its controller and enemy timers stand
    // still.
    if (!bIsAlive) return;
    // The body stays on its navigation wrapper; a body that carries its own agent has none.
    host::NavMeshAgent* agent = nma.get();
    bool onWrapper = agent && &agent->sceneObject() != &sceneObject();
    // Pinning the body to the wrapper's origin makes it travel with the agent. A ragdolled body is
    // left out, since its bones lie where physics took them.
    if (onWrapper && !isAliveRagdolled()) transform().setLocalPosition(Vector3::zero());
    // The controller runs before the timers advance, so it sees their values as of the previous
    // frame.
    if (ai) ai->runUpdate();
    float dt = host::Time::deltaTime();
    timeSinceSetEnemy += dt;
    timeSinceSeenEnemy += dt;
}

void AI_Soldier::lateUpdate() {
    if (!bIsAlive) return;
    // While the body lies on the ground, only the wait for getting up goes on. Pitch and rotation
    // below would disturb the fallen pose, and the same holds for the get-up phase.
    if (NewRagdoll* rag = newRagdoll.get(); rag && rag->IsRagdolled()) {
        if (rag->timeSpentRagdolled > kGetUpAfter) startRagdollGetUp();
        return;
    }
    if (isGettingUp()) return;
    host::Animator* a = an.get();
    if (a && a->enabled()) {
        // A punch ends when its state has played through, or when layer 1 has settled in another
        // state. The transition test is needed because during the fade into the punch the current
        // state is still the old one, which would end the punch at once. Returning to TorsoNone
        // also lets doHandMelee strike again.
        if (isPunch(curTorsoAnim) && (AnimatorIsFinished(curTorsoHash, 1, 1.0f) ||
                                      (a->currentStateInfo(1).shortNameHash != curTorsoHash && !a->isInTransition(1))))
            setTorsoAnim(TorsoAnim::TorsoNone);
        // Added on top of the pose the animator has just written. With the animator off nothing
        // would rewrite the bone, and the same pitch would pile up frame after frame, hence the
        // enabled test above. The axis depends on how the kind's spine bone is oriented.
        if (host::Transform* spine = tag_spine.get()) {
            switch (soldierType) {
                case SharedPrefabCode::SoldierSpecial:
                case SharedPrefabCode::Monk: spine->rotate({0, -pitch, 0}); break;
                case SharedPrefabCode::Mudeater: spine->rotate({0, pitch, 0}); break;
                default: spine->rotate({0, 0, pitch}); break;
            }
        }
    }
    // A standing soldier turns by its own yaw, and the wrapper is brought in line here. Turning
    // the parent turns the child too, so the body's rotation is saved and put back: wrapper at 30
    // and body at 50 degrees would otherwise end at 50 and 70.
    if (host::NavMeshAgent* agent = nma.get(); agent && agent->velocity().sqrMagnitude() < kStandingSpeedSq) {
        host::Quaternion q = transform().rotation();
        agent->transform().setRotation(q);
        transform().setRotation(q);
    }
}

void AI_Soldier::onDestroy() {
    AI_Target::onDestroy();
    // A wrapper left behind would keep an empty object, and a living soldier's agent in the crowd.
    host::NavMeshAgent* agent = nma.get();
    // The wrapper is left alone when it is already on its way out, as when its destruction is what
    // takes the body along.
    if (agent && &agent->sceneObject() != &sceneObject() && !agent->sceneObject().isPendingDestroy())
        host::destroy(&agent->sceneObject());
}

void AI_Soldier::onDrawGizmos() {
    AI_Target* l = leader.get();
    if (!l) return;
    host::DebugDraw::setGizmoColor({1, 0.5f, 0, 1});
    host::DebugDraw::drawLine(l->getSpinePosOrOrigin(), getSpinePosOrOrigin());
}

// ---- replaced virtual operations ----

DialogueType AI_Soldier::determineDialogueType() { return ai ? ai->determineDialogueType() : DialogueType::None; }

ViewWeapon* AI_Soldier::getCurWeapon() { return curWeapon.get(); }

Vector3 AI_Soldier::getVelocityForRagdoll() {
    host::NavMeshAgent* agent = nma.get();
    return agent ? agent->velocity() : Vector3::zero();
}

bool AI_Soldier::isLeaderAlive() {
    AI_Target* l = leader.get();
    return l && l->bIsAlive;
}

bool AI_Soldier::hasAILeader() { return dynamic_cast<AI_Base*>(leader.get()) != nullptr; }

void AI_Soldier::onItemTakenOut(UIGridObject* obj) {
    // Only the reference is dropped. The weapon object lives on with the item, unlike in
    // takeAllWeapons, which destroys it.
    if (obj && curWeapon && obj->weapon.get() == curWeapon.get()) curWeapon = nullptr;
}

bool AI_Soldier::wantsAdvertiseShop() {
    CampArea* camp = ownerArea.get();
    return camp && camp->areaType == CampAreaType::Shop;
}

TraderSpawn* AI_Soldier::getMyTraderSpawn() { return ai ? ai->getMyTraderSpawn() : nullptr; }

void AI_Soldier::onRagdollGetUpEntirelyFinished(NewRagdoll*) { setAgentEnabled(true); }

void AI_Soldier::sendAlertTowards(Vector3 position) {
    // Other requests to the controller are dropped when there is none, but an alert creates one,
    // so ai is set when it is used below.
    if (!ai) setController(std::make_unique<SoldierAIController_Advanced_CampGame>(this));
    ai->sendAlertTowards(position);
}

bool AI_Soldier::applyDamage(DamageType, AI_Target* attacker, int32_t damageIn, const host::Ray&,
                             const host::RaycastHit&, host::Collider*, host::SceneObject* go) {
    // Answers true only for the hit that kills. A dead body refuses further hits, so the death
    // steps below run once per life.
    if (!bIsAlive) return false;
    // Hits between friendly soldiers are dropped before the knock-down draw, so they have no
    // effect at all.
    if (attacker && dynamic_cast<AI_Soldier*>(attacker) && TeamRelations::isFriendly(attacker->team, team))
        return false;
    if (NewRagdoll* rag = newRagdoll.get()) {
        float chance = attacker && attacker->isAnimal() ? kKnockDownChanceAnimal : kKnockDownChance;
        // Drawn for each accepted hit, whatever its damage. The agent goes off with the fall so
        // that it does not steer the body while physics moves it; onRagdollGetUpEntirelyFinished
        // turns it on again.
        if (float(host::Random::range(0, 100)) < chance) {
            rag->setIsRagdolled(true);
            setAgentEnabled(false);
        }
    }
    float damage = float(damageIn);
    switch (determineLocation(go)) {
        case HitLocation::Head: damage *= kHeadMultiplier; break;
        case HitLocation::Torso: damage *= kTorsoMultiplier; break;
        default: break;
    }
    TestVMAnim* player = TestVMAnim::Singleton.get();
    // Members of the player's own team never turn on him here. A team that is not friendly reacts
    // to the first hit, a friendly one to the third this soldier has taken; the count is per
    // soldier and is not reset here.
    if (attacker && attacker->isPlayer() && team != AI_Team::Player) {
        if (!TeamRelations::isFriendly(team, AI_Team::Player)) {
            turnHostileToPlayer();
        } else if (++friendlyFireHitsTaken >= kFriendlyHitsToTurnHostile) {
            turnHostileToPlayer();
        }
    }
    // An enemy the soldier already has is kept. The position is read through myEnemy, not the
    // attacker, so it belongs to whoever setMyEnemy settled on.
    if (!myEnemy && attacker && attacker->team != team) {
        setMyEnemy(attacker, true);
        if (AI_Target* e = myEnemy.get()) lastSeenEnemyPosition = e->transform().position();
    }
    health -= damage;
    if (health > 0) return false;

    // Last chance to find the agent, on the body or on its parent, because setAgentEnabled below
    // does nothing without one.
    if (!nma) {
        host::NavMeshAgent* agent = getComponent<host::NavMeshAgent>();
        if (!agent)
            if (host::Transform* p = transform().parent()) agent = p->sceneObject().getComponent<host::NavMeshAgent>();
        nma = agent;
    }
    if (host::AudioClip* clip = AudioRef_SoldierDeath::getClipSafe()) playSound(clip->sharedSelf());
    // The player and the death callback are told before bIsAlive is cleared below. Experience is
    // given only when the player himself made the kill.
    if (player) player->onAISoldierDeath(this, attacker);
    onDeathCallback();
    if (player && attacker == player) PlayerExpSkillsEvents::onPlayerKilledHuman(player, this);
    bIsAlive = false;
    setRBState(false);
    // Undoes the collider part of setupWeaponForPrefab, so the weapon can touch the world along
    // with the body. A layer name the project lacks gives a negative index, and the old layer
    // stays.
    if (ViewWeapon* w = curWeapon.get()) {
        w->enableAllColliders();
        int layer = host::LayerMask::nameToLayer("WeaponAttachedToRagdoll");
        if (layer >= 0) w->sceneObject().setLayer(layer);
    }
    resetRagdollForces();
    // Agent and animator must both stop, or they would go on moving and posing the body against
    // the ragdoll.
    setAgentEnabled(false);
    if (host::Animator* a = an.get()) a->setEnabled(false);
    DynamicCrosshairController::forceRefreshSafe();
    return true;
}

void AI_Soldier::turnHostileToPlayer() {
    CampArea* camp = ownerArea.get();
    // The camp and the controller hear of the new enmity only when setRelation answers true, while
    // the damage notice below goes out on each call. ownerArea is read again there because the
    // handlers run in between may have changed it.
    if (TeamRelations::setRelation(team, AI_Team::Player, TeamRelation::Enemy, false)) {
        if (camp) camp->onPlayerBecameEnemy(this);
        if (ai) ai->onPlayerBecameEnemy();
    }
    if (CampArea* c = ownerArea.get()) c->onSoldierDamagedByPlayer(this);
}

// ---- controllers ----

void AI_Soldier::setController(std::unique_ptr<SoldierAIController_Base> c) { ai = std::move(c); }

// This and the next two build the same controller class; the argument's type picks the constructor
// and with it the task. The old controller is destroyed when the new one is stored.
void AI_Soldier::setAI_Advanced_Camp(HintCampPosition* camp) {
    setController(std::make_unique<SoldierAIController_Advanced_CampGame>(this, camp));
}

void AI_Soldier::setAI_Advanced_Patrol(std::shared_ptr<PatrolNodesGroup> gr) {
    setController(std::make_unique<SoldierAIController_Advanced_CampGame>(this, std::move(gr)));
}

void AI_Soldier::setAI_Advanced_Trader(TraderSpawn* ts) {
    setController(std::make_unique<SoldierAIController_Advanced_CampGame>(this, ts));
}

void AI_Soldier::setAI_Simple_AimAt(host::SceneObject* target) {
    setController(std::make_unique<SoldierAIController_Simple_AimAt>(this, target));
}

// ---- leader ----

void AI_Soldier::setLeader(AI_Target* newLeader) {
    // A refused call keeps the previous leader. Passing none is allowed and clears it.
    if (newLeader == this) {
        host::Log::info("AI_Soldier: setLeader: can't set leader to self!");
        return;
    }
    leader = newLeader;
}

bool AI_Soldier::isPlayerMyLeader() const {
    AI_Target* l = leader.get();
    // The first test is needed because with no leader and no player both sides would be null and
    // compare equal.
    return l && l == TestVMAnim::Singleton.get();
}

void AI_Soldier::setLeaderToPlayerAndStartFollowing() {
    if (ai) ai->setLeaderToPlayerAndStartFollowing();
}

// ---- weapon ----

void AI_Soldier::setWeapon(ItemType wp) {
    if (wp == ItemType::None) {
        setupWeaponForPrefab(nullptr);
        return;
    }
    WeaponManager* wm = WeaponManager::Singleton.get();
    ViewWeapon* pfb = wm ? wm->getWeaponPrefabByType(wp) : nullptr;
    // Stops here because setupWeaponForPrefab takes a null template as an order to disarm, and an
    // unknown type is meant to leave the weapon in hand.
    if (!pfb) return;
    setupWeaponForPrefab(pfb);
}

void AI_Soldier::setWeapon(const std::vector<ItemType>& wp) {
    if (wp.empty()) return;
    // The upper bound is exclusive: three entries draw index 0, 1 or 2. An entry of None disarms
    // the soldier.
    setWeapon(wp[size_t(host::Random::range(0, int(wp.size())))]);
}

void AI_Soldier::setupWeaponForPrefab(ViewWeapon* pfb) {
    if (ViewWeapon* old = curWeapon.get()) host::destroy(&old->sceneObject());
    curWeapon = nullptr;  // unarmed until a copy is made
    if (!pfb) return;
    host::SceneObject* copy = host::instantiate(pfb->sceneObject());
    ViewWeapon* w = copy ? copy->getComponent<ViewWeapon>() : nullptr;
    if (!w) {
        // A copy without a ViewWeapon would otherwise stay in the scene with nothing holding it.
        if (copy) host::destroy(copy);
        return;
    }
    copy->setActive(true);
    // A held weapon has to follow the hand, so its colliders are off and its bodies, inactive
    // children included, are kinematic and do not fall or push.
    w->disableAllColliders();
    for (host::Rigidbody* rb : copy->getComponentsInChildren<host::Rigidbody>(true)) {
        rb->setKinematic(true);
        rb->setDetectCollisions(false);
    }
    w->setOwner(&sceneObject());
    // With local position and rotation zeroed, the grip comes entirely from the mount's offset.
    // Without a mount the weapon hangs at the soldier's origin.
    copy->transform().setParent(tag_weapon ? tag_weapon.get() : &transform(), false);
    copy->transform().setLocalPosition(Vector3::zero());
    copy->transform().setLocalRotation(host::Quaternion::identity());
    curWeapon = w;
}

void AI_Soldier::setRandomWeapon() {
    WeaponManager* wm = WeaponManager::Singleton.get();
    ViewWeapon* pfb = wm ? wm->getWeaponPrefabByName("wp_stg44") : nullptr;
    if (!pfb) {
        // Repeats until both the manager and the template exist, and the current weapon stays
        // meanwhile. The call goes by name, so it depends on the registration in describe.
        host::world().invoke(*this, "setRandomWeapon", kWeaponRetry);
        return;
    }
    setupWeaponForPrefab(pfb);
}

void AI_Soldier::takeAllWeapons() {
    if (ViewWeapon* w = curWeapon.get()) host::destroy(&w->sceneObject());
    curWeapon = nullptr;
}

bool AI_Soldier::hasGun() const {
    ViewWeapon* w = curWeapon.get();
    return w && w->isGun();
}

bool AI_Soldier::hasWeaponOfClass(WPAnimGroup c) const {
    ViewWeapon* w = curWeapon.get();
    return w && w->animGroup == c;
}

// ---- aiming and animation ----

float AI_Soldier::aimTowards(Vector3 p, float speed) {
    ViewWeapon* w = curWeapon.get();
    // Aims the muzzle when there is one, which corrects for the weapon's offset from the body;
    // otherwise the body's own forward is used.
    host::Transform* ref = w && w->muzzle ? w->muzzle.get() : &transform();
    Vector3 to = p - ref->position();
    // A target exactly at the reference point has no direction to turn to and counts as reached.
    if (to.sqrMagnitude() == 0.0f) return 0.0f;
    Vector3 dir = to.normalized();
    Vector3 fwd = ref->forward();
    float dt = host::Time::deltaTime();
    float delta = yawOf(dir) - yawOf(fwd);
    Vector3 e = transform().eulerAngles();
    // The whole body yaws, slowed by getSmoothScale. At speed 90 and a frame of 0.02 s the step is
    // 1.8 degrees times that scale.
    e.y = host::mathf::moveTowardsAngle(e.y, e.y + delta, dt * speed * getSmoothScale(delta));
    transform().setEulerAngles(e);
    // Angles run downwards from the vertical, so the sign flips: a target at 80 with the muzzle at
    // 90 gives -10, and a pitch of 5 heads for 15. The step here is not smoothed, so 90 degrees/s
    // over 0.02 s brings it to 6.8.
    float pd = verticalAngle(dir) - verticalAngle(fwd);
    pitch = host::mathf::moveTowardsAngle(pitch, pitch - pd, dt * speed);
    float lim = pitchLimit();
    pitch = std::clamp(pitch, -lim, lim);
    // Both errors were measured before this frame's turn.
    return std::fabs(delta) + std::fabs(pd);
}

float AI_Soldier::aimTowards(AI_Target* tg, float speed) {
    // The large answer keeps a caller that waits for a small error from taking an unarmed soldier,
    // or a missing target, as aimed.
    if (!curWeapon || !tg) return kNotArmed;
    return aimTowards(tg->tag_head ? tg->tag_head->position() : tg->transform().position(), speed);
}

float AI_Soldier::pitchLimit() const { return soldierType == SharedPrefabCode::Monk ? 190.0f : 70.0f; }

void AI_Soldier::resetAimAngles() {
    // Works on the local yaw, so the body swings back in line with its wrapper. From 90 degrees
    // this takes half a second.
    float step = host::Time::deltaTime() * kResetAimSpeed;
    pitch = host::mathf::moveTowardsAngle(pitch, 0.0f, step);
    Vector3 e = transform().localEulerAngles();
    e.y = host::mathf::moveTowardsAngle(e.y, 0.0f, step);
    transform().setLocalEulerAngles(e);
}

void AI_Soldier::setLegsAnim(LegsAnim wantedLegsAnim) {
    // Asking again for the running animation must do nothing, or a caller that asks each frame
    // would keep restarting the fade.
    if (wantedLegsAnim == curLegsAnim) return;
    curLegsAnim = wantedLegsAnim;
    if (host::Animator* a = an.get()) a->crossFade(host::enumName(wantedLegsAnim), 0.1f, 0);
}

void AI_Soldier::setTorsoAnim(TorsoAnim wantedTorsoAnim) {
    if (wantedTorsoAnim == curTorsoAnim) return;
    curTorsoAnim = wantedTorsoAnim;
    std::string name = host::enumName(wantedTorsoAnim);
    // Kept so that lateUpdate can compare it with the animator's current state without hashing the
    // name each frame.
    curTorsoHash = host::Animator::stringToHash(name);
    if (host::Animator* a = an.get()) a->crossFade(name, 0.2f, 1);
}

bool AI_Soldier::hasAnimDone_Legs() const { return AnimatorIsFinished(host::enumName(curLegsAnim), 0, 1.0f); }
bool AI_Soldier::hasAnimDone_Torso() const { return AnimatorIsFinished(host::enumName(curTorsoAnim), 1, 1.0f); }

bool AI_Soldier::IsNotReadyYet(int32_t stateHash, int32_t layerIndex) const {
    host::Animator* a = an.get();
    if (!a) return false;
    // True during a transition on the layer or while it is still in the given state. Without an
    // animator the answer is false, so nobody waits for it.
    return a->isInTransition(layerIndex) || a->currentStateInfo(layerIndex).shortNameHash == stateHash;
}

bool AI_Soldier::isLegsAnimWithinSet(const std::vector<RandomAnimDef>& d) const {
    return std::any_of(d.begin(), d.end(), [&](const RandomAnimDef& r) { return r.type == curLegsAnim; });
}

void AI_Soldier::doHandMelee() {
    // A running punch blocks the next one until lateUpdate has reset the torso. The hit is
    // scheduled by name, which needs doMeleeAttack registered in describe.
    if (isPunch(curTorsoAnim)) return;
    host::world().invoke(*this, "doMeleeAttack", kPunchDelay);
    setTorsoAnim(host::Random::range(0, 100) < 50 ? TorsoAnim::TorsoPunchLeft : TorsoAnim::TorsoPunchRight);
}

void AI_Soldier::debugDrawMuzzleLine() {
    ViewWeapon* w = curWeapon.get();
    host::Transform* m = w ? w->muzzle.get() : nullptr;
    if (!m) return;
    host::DebugDraw::line(m->position(), m->position() + m->forward() * kMuzzleLine, host::Color::red(), 0.25f);
}

// ---- queries ----

bool AI_Soldier::isAliveRagdolled() const {
    NewRagdoll* rag = newRagdoll.get();
    return bIsAlive && rag && rag->IsRagdolled();
}

bool AI_Soldier::isGettingUp() const {
    NewRagdoll* rag = newRagdoll.get();
    return rag && rag->isGettingUpNow();
}

bool AI_Soldier::isMoving() const {
    host::NavMeshAgent* agent = nma.get();
    return agent && agent->velocity().magnitude() > kMovingSpeed;
}

bool AI_Soldier::hasAgentStopped() const {
    host::NavMeshAgent* agent = nma.get();
    return agent && agent->isStopped();
}

bool AI_Soldier::hasAliveMyEnemyInDistance(float v) const {
    AI_Target* e = myEnemy.get();
    // Compares squares to spare the root: an enemy 6 m aside and 8 m ahead gives 100, which is
    // within v = 10.
    return e && e->bIsAlive && (e->transform().position() - transform().position()).sqrMagnitude() <= v * v;
}

bool AI_Soldier::isMyEnemyPlayer() const {
    AI_Target* e = myEnemy.get();
    return e && e->isPlayer();
}

bool AI_Soldier::isEnemyHuman() const {
    AI_Target* e = myEnemy.get();
    return e && (dynamic_cast<AI_Soldier*>(e) || e->isPlayer());
}

// ---- alerts and ragdoll ----

void AI_Soldier::alertAboutPlayer() {
    if (TestVMAnim* player = TestVMAnim::Singleton.get()) sendAlertTowards(player->transform().position());
}

void AI_Soldier::startRagdollGetUp() {
    // The wrapper has to be moved before update runs again, because once the ragdoll state ends
    // update pins the body to it and would pull the soldier back to where he fell.
    correctNMAPositionForRagdollGetUp();
    if (NewRagdoll* rag = newRagdoll.get()) rag->setIsRagdolled(false);
}

void AI_Soldier::correctNMAPositionForRagdollGetUp() {
    host::NavMeshAgent* agent = nma.get();
    NewRagdoll* rag = newRagdoll.get();
    host::Transform* hips = rag ? rag->_hipsTransform.get() : nullptr;
    if (!agent || !hips) return;
    // Moving the agent drags the body and its hips along, so the hips' place is saved and
    // restored. Hips at height 0.30 put the agent at 0.18 and then return to 0.30.
    Vector3 p = hips->position();
    agent->transform().setPosition(p - Vector3::up() * kGetUpHipsDrop);
    hips->setPosition(p);
}

void AI_Soldier::fPrintTopBehaviour() {
    if (ai) ai->printDebug();
}

void AI_Soldier::setAgentEnabled(bool on) {
    if (host::NavMeshAgent* agent = nma.get(); agent && agent->enabled() != on) agent->setEnabled(on);
}

void AI_Soldier::describe(host::TypeBuilder<AI_Soldier>& t) {
    // The names of setRandomWeapon and doMeleeAttack must match the strings given to invoke above.
    // The ragdoll and the controller are not listed: one is looked up in awake, the other is set
    // at run time.
    t.field("addonGroups", &AI_Soldier::addonGroups)
        .field("tag_weapon", &AI_Soldier::tag_weapon)
        .field("curWeapon", &AI_Soldier::curWeapon)
        .field("ownerArea", &AI_Soldier::ownerArea)
        .field("leader", &AI_Soldier::leader, host::MarkScriptVisible)
        .field("curLegsAnim", &AI_Soldier::curLegsAnim)
        .field("curTorsoAnim", &AI_Soldier::curTorsoAnim)
        .field("health", &AI_Soldier::health, host::MarkScriptVisible)
        .field("pitch", &AI_Soldier::pitch)
        .field("printTopBehaviour", &AI_Soldier::printTopBehaviour)
        .field("friendlyFireHitsTaken", &AI_Soldier::friendlyFireHitsTaken)
        .field("sortValue", &AI_Soldier::sortValue)
        .method("setRandomWeapon", &AI_Soldier::setRandomWeapon, host::MarkScriptVisible)
        .method("doMeleeAttack", &AI_Soldier::doMeleeAttack)
        .method("fPrintTopBehaviour", &AI_Soldier::fPrintTopBehaviour);
}
