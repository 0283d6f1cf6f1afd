/*
 * Supplies what the AI bodies share: senses, the choice of an enemy, movement over the navigation
 * mesh, melee, helmets, ragdoll and sound. awakeBaseAI gathers bones and derived values first, and
 * setupNavMeshAgent then finds or builds the agent that the movement helpers use. In play,
 * doFindEnemyInFOVIfNeeded paces the searches, findEnemyInFOV picks a candidate with canSee, and
 * setMyEnemy decides whether it replaces the current enemy. canSee reads values that
 * setupVariablesForCanSee caches, so that set-up has to run just before a round of checks. Noise
 * takes another path: broadcastSoundEvent hands it to the listeners in reach.
 */
#include "ai/AI_Base.h"

#include <algorithm>
#include <cmath>

#include "ai/AI_Soldier.h"
#include "ai/AI_Zombie.h"
#include "characters/TestVMAnim.h"
#include "host/anim/Animator.h"
#include "host/audio/AudioSource.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/nav/NavMeshAgent.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Camera.h"
#include "items/DestroyableBase.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"

using host::Vector3;

HOST_REGISTER(AI_Base)

const host::Ray AI_Base::tmpRay{};
const host::RaycastHit AI_Base::tmpHit{};
const host::Ray AI_Base::g_ray{};
// The list is drawn from evenly, so an entry that appears twice in the four comes up half of the
// time.
const std::vector<ItemType> AI_Base::g_allHelmets{ItemType::Helmet_GasMaskFin, ItemType::Helmet_Ornamental,
                                                  ItemType::Helmet_GasMaskWW2, ItemType::Helmet_Ornamental};

namespace {

constexpr float kMeleeReach = 1.5f;        // [Units: m] sphere centre ahead of the head
constexpr float kMeleeRadius = 2.0f;       // [Units: m]
constexpr float kMeleeHeight = 4.0f;       // [Units: m] enemies this far above or below are out of reach
constexpr float kMeleeEnemyReach = 2.0f;   // [Units: m] the enemy is hit this close even outside the sphere
constexpr float kMeleeBreakReach = 3.0f;   // [Units: m]
constexpr int32_t kMeleeDamage = 20;
constexpr int32_t kMeleeBreakDamage = 210;
constexpr float kSoldierZombieSightSq = 100.0f;  // soldiers see zombies only within 10 m unless sensed

float yawOf(Vector3 v) { return std::atan2(v.x, v.z) * host::mathf::Rad2Deg; }

}  // namespace

host::Camera* AI_Base::mainCamera() {
    // Looking the main camera up walks the scene; a hundred searching bodies share one look a frame.
    static host::Ref<host::Camera> cached;
    // The highest possible value stands for "not looked up yet", as no real frame count reaches
    // it.
    static uint64_t frame = ~uint64_t(0);
    static const void* world = nullptr;
    uint64_t now = host::Time::frameCount();
    // The world is compared too, since a new world may be at the same frame number as the old one.
    // An empty reference also forces a new look, so a camera that was destroyed is replaced within
    // the frame.
    if (now != frame || world != host::World::current() || !cached) {
        cached = host::Camera::main();
        frame = now;
        world = host::World::current();
    }
    return cached.get();
}

bool AI_Base::isPresent(const AI_Target* t) {
    return t && !t->isPendingDestroy() && t->sceneObject().activeInHierarchy();
}

// ---- virtual operations ----

void AI_Base::setPosition(Vector3 p) {
    // An agent that is off or unbound cannot warp (a killed staged corpse): move the body instead.
    host::NavMeshAgent* agent = nma.get();
    if (agent && agent->isActiveAndEnabled() && agent->isOnNavMesh() && agent->warp(p)) return;
    // When the agent sits on a wrapper, the wrapper is moved and carries the body along. Moving
    // the body alone would pull it away from its agent.
    host::Transform& moved = agent && &agent->sceneObject() != &sceneObject() ? agent->transform() : transform();
    moved.setPosition(p);
    // An enabled agent that could not warp binds again where the body now stands.
    host::NavMeshHit near;
    // Binding again makes sense only with mesh within 1 m of the new place. Without it the agent
    // is left as it is.
    if (agent && agent->isActiveAndEnabled() && host::NavMesh::nearestPoint(p, 1.0f, &near)) {
        agent->setEnabled(false);
        agent->setEnabled(true);
    }
}

bool AI_Base::hasMyEnemyInTeam(AI_Team t) {
    AI_Target* e = myEnemy.get();
    return e && e->team == t;
}

void AI_Base::sendAlertTowards(Vector3) {}
void AI_Base::onEnemyKilledByMelee(AI_Target*) {}

// ---- creation ----

void AI_Base::awakeBaseAI() {
    mask_canSeeRay = host::LayerMask::getMask(maskStrings_canSeeRay);
    // Cleared first, so that a second call does not list the bodies twice.
    ragdollBodies.clear();
    for (host::Rigidbody* rb : sceneObject().getComponentsInChildren<host::Rigidbody>(true)) ragdollBodies.push_back(rb);
    awakeAITarget();
    recalcFovDot();
    an = sceneObject().getComponentInChildren<host::Animator>(true);
    if (host::Animator* a = an.get()) {
        // A tag is replaced only if the rig has that bone, so a tag set by other means survives on
        // rigs without it.
        if (host::Transform* t = a->getBoneTransform(host::HumanBodyBones::Head)) tag_head = t;
        if (host::Transform* t = a->getBoneTransform(host::HumanBodyBones::Chest)) tag_chest = t;
        if (host::Transform* t = a->getBoneTransform(host::HumanBodyBones::Spine)) tag_spine = t;
    }
}

void AI_Base::setupNavMeshAgent() {
    // An agent on the body's own object is taken as it is. Otherwise a wrapper object is made to
    // carry one, and the body becomes its child.
    if (host::NavMeshAgent* own = getComponent<host::NavMeshAgent>()) {
        nma = own;
        return;
    }
    host::SceneObject* wrapper = host::createObject(sceneObject().name() + "_Wrapper");
    // The wrapper takes over the body's place before the agent is added, so the agent starts where
    // the body stands and not at the origin.
    wrapper->transform().setPosition(transform().position());
    wrapper->transform().setRotation(transform().rotation());
    nma = &wrapper->addComponent<host::NavMeshAgent>();
    transform().setParent(&wrapper->transform(), false);
    // The local pose is cleared after parenting, since the body's old world position would
    // otherwise be added to the wrapper's.
    transform().setLocalPosition(Vector3::zero());
    transform().setLocalRotation(host::Quaternion::identity());
}

// ---- senses ----

void AI_Base::recalcFovDot() {
    // Half the angle is used because fov spans both sides of the forward direction: 120 degrees
    // gives cos 60 = 0.5, and a target is in view when its dot product reaches that.
    fieldOfViewDot = std::cos(fov * host::mathf::PI / 180.0f * 0.5f);
}

void AI_Base::setFOV(float nf) {
    // A value that is not a number would make the comparison in canSee false for all directions,
    // so the body would see all round. Such input leaves the old angle in force.
    if (!std::isfinite(nf)) return;
    fov = nf;
    // canSee reads the cosine and not fov, so a change of the angle counts only after this call.
    recalcFovDot();
}

void AI_Base::setupVariablesForCanSee() {
    thisForward = transform().forward();
    thisPosition = transform().position();
    // Without a head bone the eyes are put 0.5 m above the origin.
    Vector3 head = tag_head ? tag_head->position() : thisPosition + Vector3::up() * 0.5f;
    // Starting half a metre ahead keeps the line clear of the body's own head.
    lookRayStartPos = head + thisForward * 0.5f;
    enemySenseDistanceWithoutFOVSquare = enemySenseDistanceWithoutFOV * enemySenseDistanceWithoutFOV;
    float s = sightDistance;
    // The camera's far plane caps the sight, so a body does not notice targets from beyond what
    // the camera draws.
    if (host::Camera* cam = mainCamera()) s = std::min(s, cam->farClipPlane());
    sightSquare = s * s;
    // This is the limit canSee applies, and the added 10 matters for short sights: 2 m gives 4 +
    // 10 = 14, about 3.7 m, while 50 m gives 2510, about 50.1 m.
    bestDistSquare = sightSquare + 10.0f;
}

bool AI_Base::canSee(AI_Target* ai) {
    if (!isPresent(ai)) return false;
    Vector3 head = ai->getHeadPosOrOrigin();
    float d2 = (head - thisPosition).sqrMagnitude();
    // Stored before the distance test, because findEnemyInFOV reads it to compare candidates.
    lastSeeDistSquare = d2;
    if (d2 > bestDistSquare) return false;
    // Comes before the close-range test, so a target in cover goes unseen even right beside the
    // body.
    if (ai->bIsInCover) return false;
    // This close the target is sensed without regard to the view angle or to walls in between.
    if (d2 <= enemySenseDistanceWithoutFOVSquare) return true;
    Vector3 dir = head - thisPosition;
    // The angle is judged on the flat, so a target on a roof or in a pit is not lost through its
    // height alone.
    dir.y = 0;
    dir = dir.normalized();
    if (Vector3::dot(dir, thisForward) < fieldOfViewDot) return false;
    if (bISAiSoldier && ai->bISAiZombie && d2 > kSoldierZombieSightSq) return false;
    host::RaycastHit hit;
    // The line test comes last, after the cheaper tests have ruled out what they can.
    if (host::Physics::linecast(lookRayStartPos, head, &hit, mask_canSeeRay)) {
        // A hit on the target's own bones is the target itself.
        host::Transform* ht = hit.transform();
        if (ht && !ht->isChildOf(ai->transform())) return false;
    }
    return true;
}

void AI_Base::findEnemyInFOV() {
    setupVariablesForCanSee();
    AI_Target* result = nullptr;
    AI_Target* cur = myEnemy.get();
    // An enemy seen within the last second is usually kept without a scan. The roll runs from 0 to
    // 99, so in 10 of 100 cases the full scan runs anyway and can notice someone nearer.
    if (cur && timeSinceSeenEnemy < 1.0f && cur->bIsAlive && host::Random::range(0, 100) <= 89 && canSee(cur)) {
        result = cur;
    } else {
        Vector3 here = transform().position();
        // The radius is infinite because canSee does the distance test, with limits that depend on
        // the target.
        for (AI_Target* t : AI_Target::getAllWithinSphere(here, host::mathf::Infinity, AI_Team::SpecialTeamSkip,
                                                          AI_Team::SpecialTeamSkip)) {
            if (t == this || !TeamRelations::isEnemy(team, t->team)) continue;
            if (bISAiSoldier && t->isAnimal()) {
                float d2 = (t->transform().position() - here).sqrMagnitude();
                // A soldier ignores animals beyond 5 m, unless the animal is after someone of the
                // soldier's team, in which case the limit is 50 m.
                float limit = t->hasMyEnemyInTeam(team) ? 50.0f * 50.0f : 5.0f * 5.0f;
                if (d2 > limit) continue;
            }
            if (!t->bIsAlive) continue;
            if (canSee(t) && lastSeeDistSquare < bestDistSquare) {
                result = t;
                // Lowering the limit lets canSee turn down farther candidates at its first
                // distance test, before it casts a line.
                bestDistSquare = lastSeeDistSquare;
            }
        }
    }
    // Finding no one does not clear the enemy. It stays, and timeSinceSeenEnemy is not reset.
    if (!result) return;
    timeSinceSeenEnemy = 0;
    setMyEnemy(result, false);
    // Read again from myEnemy, because setMyEnemy may have kept the current enemy instead of the
    // result.
    if (AI_Target* e = myEnemy.get()) lastSeenEnemyPosition = e->transform().position();
}

void AI_Base::doFindEnemyInFOVIfNeeded(float refreshDelayMult) {
    timeUntilNextFindEnemy -= host::Time::deltaTime();
    bool searchNow = false;
    if (AI_Target* e = myEnemy.get()) {
        bool dead = !e->bIsAlive;
        // Acts on the change only: the moment the enemy dies starts one search out of turn, while
        // a corpse that remains the enemy waits for the normal interval.
        if (dead != bHadDeadMyEnemy) {
            bHadDeadMyEnemy = dead;
            searchNow = dead;
        }
    } else {
        bHadDeadMyEnemy = false;
    }
    if (!searchNow && timeUntilNextFindEnemy > 0) return;
    // Used without a camera, and then without the caller's factor.
    float interval = 0.5f;
    if (host::Camera* cam = mainCamera()) {
        float d2 = (cam->transform().position() - transform().position()).sqrMagnitude();
        // The steps lie at 20, 50 and 100 m from the camera. A body 30 m away (900) has a base of
        // 1.0, and a factor of 1.5 makes it search every 1.5 to 1.75 s.
        float base = d2 < 400.0f ? 0.5f : d2 < 2500.0f ? 1.0f : d2 < 10000.0f ? 1.5f : 3.0f;
        // The random part spreads the searches of bodies created together over different frames.
        interval = base * refreshDelayMult + host::Random::range(0.0f, 0.25f);
    }
    timeUntilNextFindEnemy = interval;
    findEnemyInFOV();
}

void AI_Base::setMyEnemy(AI_Target* newEnemy, bool bForceAlert) {
    // Null passes this test on purpose: it skips the distance rule below and clears the enemy.
    if (newEnemy == this || (newEnemy && !newEnemy->bIsAlive)) return;
    AI_Target* cur = myEnemy.get();
    // A dead enemy never holds against a living one, however near it lies: every search resets
    // timeSinceSeenEnemy, so it would lock the body for good.
    if (cur && cur->bIsAlive && newEnemy && timeSinceSeenEnemy < 5.0f) {
        Vector3 here = transform().position();
        // With the current enemy at 8 m, a newcomer at 12 m is turned down and one at 6 m
        // accepted. Once the current enemy has gone unseen for 5 s, distance no longer protects
        // it.
        if ((cur->transform().position() - here).sqrMagnitude() < (newEnemy->transform().position() - here).sqrMagnitude())
            return;
    }
    myEnemy = newEnemy;
    timeSinceSetEnemy = 0;
    if (!newEnemy) return;
    lastSeenEnemyPosition = newEnemy->transform().position();
    if (bForceAlert) {
        setupVariablesForCanSee();
        // An alert about someone unseen gives 2 s: over the 1 s in findEnemyInFOV, so the next
        // search scans in full, but under the 5 s here, so a farther newcomer does not take the
        // place.
        timeSinceSeenEnemy = canSee(newEnemy) ? 0.0f : 2.0f;
    }
}

bool AI_Base::hasAliveEnemy() const {
    AI_Target* e = myEnemy.get();
    return e && e->bIsAlive;
}

bool AI_Base::isMyEnemyNullOrDead() const {
    // The exact opposite of hasAliveEnemy: a reference that has gone empty counts the same as a
    // dead enemy.
    AI_Target* e = myEnemy.get();
    return !e || !e->bIsAlive;
}

bool AI_Base::isMyEnemyNotNullAndDead() const {
    AI_Target* e = myEnemy.get();
    return e && !e->bIsAlive;
}

bool AI_Base::canFeedOnMyEnemy() const {
    AI_Target* e = myEnemy.get();
    if (!e || e->bIsAlive) return false;
    AI_Target* feeder = e->whoIsFeedingOnMe.get();
    // One feeder to a corpse. The body itself passes, so that it can go on with a meal it has
    // begun.
    return !feeder || feeder == this;
}

bool AI_Base::isMyEnemyWithinDistance(float d) const {
    AI_Target* e = myEnemy.get();
    return e && (e->transform().position() - transform().position()).sqrMagnitude() < d * d;
}

std::string AI_Base::getMyEnemyName() const {
    AI_Target* e = myEnemy.get();
    return e ? e->sceneObject().name() : "NULL";
}

std::string AI_Base::getMyEnemyDestroyableName() const {
    DestroyableBase* d = myEnemyDestroyable.get();
    return d ? d->sceneObject().name() : "NULL";
}

void AI_Base::broadcastSoundEvent(AI_Target* owner, Vector3 position, float maxDist, SoundEvent type) {
    // With a distance that is not a number the comparisons below would be false, and the sound
    // would reach listeners however far away.
    if (!std::isfinite(maxDist) || !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    for (AI_Target* t : AI_Target::getAllWithinSphere(position, host::mathf::Infinity, AI_Team::SpecialTeamSkip,
                                                      AI_Team::SpecialTeamSkip)) {
        if (!isPresent(t) || t == owner) continue;
        // A sound with an owner reaches only those hostile to it. Without an owner the team does
        // not matter.
        if (owner && !TeamRelations::isEnemy(t->team, owner->team)) continue;
        float d2 = (t->transform().position() - position).sqrMagnitude();
        if (d2 > maxDist * maxDist) continue;
        // Except for zombies, hearing is capped by sight: a bite heard up to 20 m does not rouse
        // an animal 5 m away whose sight is still 2 m.
        if (!t->isZombie() && d2 > t->sightDistance * t->sightDistance) continue;
        t->onSoundEvent(owner, position, type);
    }
}

// ---- movement ----

void AI_Base::SetDestinationSafe(Vector3 v) {
    host::NavMeshAgent* agent = nma.get();
    if (!agent || !agent->isOnNavMesh()) return;
    // Undoes an earlier StopSafe, and has to happen even when the destination below turns out to
    // be the same.
    agent->resume();
    // A point within 1 cm of the present destination is not set again, which lets callers repeat
    // the request each frame without a new path being computed.
    if ((agent->destination() - v).sqrMagnitude() > 0.01f * 0.01f || !agent->hasDestination()) agent->setDestination(v);
}

void AI_Base::StopSafe() {
    host::NavMeshAgent* agent = nma.get();
    if (agent && agent->isOnNavMesh()) agent->stop();
}

bool AI_Base::hasAgentReachedTarget() const {
    host::NavMeshAgent* agent = nma.get();
    // While a path is pending the remaining distance does not yet describe the new destination, so
    // the answer is no.
    if (!agent || !agent->isOnNavMesh() || agent->pathPending()) return false;
    if (agent->remainingDistance() > agent->stoppingDistance()) return false;
    // Being near is not enough: the agent must also have no path left or have come to a
    // standstill.
    return !agent->hasPath() || agent->velocity().sqrMagnitude() == 0.0f;
}

float AI_Base::getSmoothScale(float delta) {
    if (delta > 8.0f) return 1.0f;
    return host::mathf::clamp01(1.0f - delta * 0.125f);
}

float AI_Base::rotateTowardsYaw(Vector3 p, float speed) {
    host::Transform& tr = transform();
    float h = yawOf(tr.forward());
    Vector3 to = p - tr.position();
    if (to.sqrMagnitude() == 0.0f) return 0.0f;
    float w = yawOf(to.normalized());
    float delta = w - h;
    Vector3 e = tr.eulerAngles();
    float step = host::Time::deltaTime() * speed * getSmoothScale(delta);
    e.y = host::mathf::moveTowardsAngle(e.y, e.y + delta, step);
    tr.setEulerAngles(e);
    return std::fabs(delta);
}

float AI_Base::rotateTowardsYaw_Player(float speed) {
    TestVMAnim* player = TestVMAnim::Singleton.get();
    if (!player) return 0.0f;
    return rotateTowardsYaw(player->transform().position(), speed);
}

// ---- animation helpers ----

bool AI_Base::isAnimPlaying(int32_t layerIndex, float marg) const {
    host::Animator* a = an.get();
    // Looks at whatever state the layer is in. A caller that means a certain state has to use
    // AnimatorIsFinished.
    return a && a->currentStateInfo(layerIndex).normalizedTime < marg;
}

bool AI_Base::isAnimPlaying(int32_t layerIndex) const { return isAnimPlaying(layerIndex, 1.0f); }

bool AI_Base::AnimatorIsFinished(int32_t stateHash, int32_t layerIndex, float reqFrac) const {
    host::Animator* a = an.get();
    if (!a) return false;
    host::AnimatorStateInfo s = a->currentStateInfo(layerIndex);
    // The state is compared because during a cross-fade the layer still reports the previous one,
    // whose time may already be past the end.
    return s.shortNameHash == stateHash && s.normalizedTime >= reqFrac && !a->isInTransition(layerIndex);
}

bool AI_Base::AnimatorIsFinished(const std::string& stateName, int32_t layerIndex, float reqFrac) const {
    return AnimatorIsFinished(host::Animator::stringToHash(stateName), layerIndex, reqFrac);
}

// ---- combat ----

void AI_Base::doMeleeAttack() {
    if (!bIsAlive) return;
    Vector3 here = transform().position();
    // The sphere lies ahead of the head, so with its 2 m radius it reaches about 3.5 m forward but
    // only 0.5 m back.
    Vector3 c = getHeadPosOrOrigin() + transform().forward() * kMeleeReach;
    std::vector<AI_Target*> targets = AI_Target::getAllWithinSphere(c, kMeleeRadius, team, AI_Team::SpecialTeamSkip);
    std::erase_if(targets, [](AI_Target* t) { return !isPresent(t); });
    // The current enemy is struck at close quarters even when it stands behind the sphere. The
    // search through the list prevents a second hit in the same blow.
    if (AI_Target* e = myEnemy.get(); isPresent(e)) {
        Vector3 ep = e->transform().position();
        if (std::fabs(ep.y - here.y) < kMeleeHeight && (ep - here).magnitude() < kMeleeEnemyReach &&
            std::find(targets.begin(), targets.end(), e) == targets.end())
            targets.push_back(e);
    }
    if (DestroyableBase* d = myEnemyDestroyable.get()) {
        Vector3 dp = d->transform().position();
        if (std::fabs(dp.y - here.y) < kMeleeHeight && (dp - here).magnitude() < kMeleeBreakReach)
            d->applyDamage(ItemType::None, this, kMeleeBreakDamage, DamageType::Melee);
    }
    std::vector<host::Ref<AI_Target>> held(targets.begin(), targets.end());  // a hit may destroy others
    for (const host::Ref<AI_Target>& r : held) {
        AI_Target* t = r.get();
        if (!t) continue;
        // A true result means this blow killed the target, and only then is the kill hook called.
        if (t->applyDamage(DamageType::Melee, this, kMeleeDamage, tmpRay, tmpHit, nullptr, nullptr))
            onEnemyKilledByMelee(t);
    }
}

bool AI_Base::hasHelmet() const { return static_cast<bool>(curHelmet); }

void AI_Base::ensureHasTagHelmet() {
    if (tag_helmet) return;
    host::Transform* head = tag_head.get();
    // Without a head bone there is nowhere to put a mount, and setHelmet then changes nothing.
    if (!head) return;
    host::SceneObject* o = host::createObject("tag_helmet");
    o->transform().setParent(head, false);
    o->transform().setLocalEulerAngles({-101.447f, -90.23599f, 0.2949982f});
    o->transform().setLocalPosition({-0.052f, 0.078f, 0.001f});
    o->transform().setLocalScale(Vector3::one());
    tag_helmet = &o->transform();
}

void AI_Base::setHelmet(ItemType tt) {
    ensureHasTagHelmet();
    host::Transform* mount = tag_helmet.get();
    if (!mount) return;
    // The old helmet goes before the new one is made, so a missing registry or a type that yields
    // no object leaves the head bare.
    if (ViewWeapon* old = curHelmet.get()) host::destroy(&old->sceneObject());
    curHelmet = nullptr;
    WeaponManager* wm = WeaponManager::Singleton.get();
    ViewWeapon* h = wm ? wm->instantiateWeaponByType(tt) : nullptr;
    if (!h) return;
    h->setOwner(&sceneObject());
    curHelmet = h;
    // Parented without keeping the world pose and then set to the neutral local one, so the mount
    // alone decides how the helmet sits.
    h->transform().setParent(mount, false);
    h->transform().setLocalPosition(Vector3::zero());
    h->transform().setLocalRotation(host::Quaternion::identity());
    h->transform().setLocalScale(Vector3::one());
}

void AI_Base::setHelmet(const std::vector<ItemType>& tt) {
    // An empty list keeps the present helmet and also avoids a draw from an empty range.
    if (tt.empty()) return;
    setHelmet(tt[size_t(host::Random::range(0, int(tt.size())))]);
}

void AI_Base::setRandomHelmet() { setHelmet(g_allHelmets); }

void AI_Base::setRBState(bool kinematic) {
    // True lets the animation lead the bones, false hands them to physics.
    for (const auto& r : ragdollBodies)
        if (host::Rigidbody* rb = r.get()) rb->setKinematic(kinematic);
}

void AI_Base::resetRagdollForces() {
    for (const auto& r : ragdollBodies)
        if (host::Rigidbody* rb = r.get()) {
            rb->setVelocity(Vector3::zero());
            rb->setAngularVelocity(Vector3::zero());
        }
}

void AI_Base::ensureHasAudioSource() {
    // Made on first use, so a body that stays silent needs no source.
    if (audioSrc) return;
    host::AudioSource* s = getComponent<host::AudioSource>();
    if (!s) s = &sceneObject().addComponent<host::AudioSource>();
    // 1 makes the sound fully positional, so it fades with distance from the listener.
    s->setSpatialBlend(1.0f);
    audioSrc = s;
}

void AI_Base::playSound(const std::shared_ptr<host::AudioClip>& ac) {
    if (!ac) return;
    ensureHasAudioSource();
    if (host::AudioSource* s = audioSrc.get()) s->playOneShot(ac);
}

// ---- registry counts ----

int32_t AI_Base::countAliveAIs() {
    int32_t n = 0;
    // The radius is infinite, so the centre does not matter. What is counted are targets of any
    // kind, not just those derived from AI_Base.
    for (AI_Target* t : getAllWithinSphere({}, host::mathf::Infinity, AI_Team::SpecialTeamSkip, AI_Team::SpecialTeamSkip))
        n += t->bIsAlive ? 1 : 0;
    return n;
}

int32_t AI_Base::countDeadAIs() {
    int32_t n = 0;
    for (AI_Target* t : getAllWithinSphere({}, host::mathf::Infinity, AI_Team::SpecialTeamSkip, AI_Team::SpecialTeamSkip))
        n += t->bIsAlive ? 0 : 1;
    return n;
}

int32_t AI_Base::countHumanAIs() {
    int32_t n = 0;
    // The cast also accepts classes derived from the soldier, and the dead are counted with the
    // living.
    for (AI_Target* t : getAllWithinSphere({}, host::mathf::Infinity, AI_Team::SpecialTeamSkip, AI_Team::SpecialTeamSkip))
        n += dynamic_cast<AI_Soldier*>(t) ? 1 : 0;
    return n;
}

int32_t AI_Base::countZombieAIs() {
    int32_t n = 0;
    for (AI_Target* t : getAllWithinSphere({}, host::mathf::Infinity, AI_Team::SpecialTeamSkip, AI_Team::SpecialTeamSkip))
        n += dynamic_cast<AI_Zombie*>(t) ? 1 : 0;
    return n;
}

void AI_Base::describe(host::TypeBuilder<AI_Base>& t) {
    // The sight mask and the cosine of the view angle are not listed, since awakeBaseAI derives
    // them from maskStrings_canSeeRay and fov.
    t.field("soldierType", &AI_Base::soldierType)
        .field("fov", &AI_Base::fov, host::MarkScriptVisible)
        .field("timeSinceSetEnemy", &AI_Base::timeSinceSetEnemy)
        .field("timeSinceSeenEnemy", &AI_Base::timeSinceSeenEnemy)
        .field("enemySenseDistanceWithoutFOV", &AI_Base::enemySenseDistanceWithoutFOV,
               host::MarkScriptVisible)
        .field("myEnemy", &AI_Base::myEnemy)
        .field("maskStrings_canSeeRay", &AI_Base::maskStrings_canSeeRay)
        .field("helmetHitsTaken", &AI_Base::helmetHitsTaken);
}
