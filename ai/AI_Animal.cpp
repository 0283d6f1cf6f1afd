/*
 * Drives a wild animal frame by frame and handles the hits it takes, alive or dead. While it
 * lives, update moves its timers on, searches for an enemy and then roams, chases, bites or flees
 * through the agent. A bite has two halves: the attack pose starts at once and holds the animal in
 * place through bPlayOnce, while doAttackDamage follows through a delayed call and checks the
 * situation afresh. applyDamage feeds back into this by raising hitsTaken, which widens the sight,
 * and by naming the attacker as enemy. After die, update does nothing more and applyDamage turns
 * to harvesting.
 */
#include "ai/AI_Animal.h"

#include <cmath>

#include "characters/DynamicCrosshairController.h"
#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"
#include "host/anim/Animation.h"
#include "host/anim/Animator.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/nav/NavMesh.h"
#include "host/nav/NavMeshAgent.h"
#include "host/physics/Rigidbody.h"
#include "items/AudioRefs.h"

using host::Vector3;


namespace {

constexpr float kSightUnhurt = 2.0f;        // [Units: m] never hit: only what is close
constexpr float kSightHurt = 50.0f;         // [Units: m]
constexpr float kFaceSpeed = 180.0f;        // [Units: degrees/s] facing the enemy while biting
constexpr float kCrossFade = 0.2f;          // of the state's length
// Near the camera the base interval is 0.5 s, so an animal searches about every 0.75 s with an
// enemy and every 1.75 s without one, plus a random part of up to 0.25 s.
constexpr float kLookWithEnemy = 1.5f;      // search interval factors
constexpr float kLookWithoutEnemy = 3.5f;
// Equals a speed of about 0.32 m/s, so slight drifting of the agent still shows the idle pose.
constexpr float kMovingSq = 0.1f;           // [Units: m²/s²] squared speed that counts as running
constexpr float kStopShort = 1.5f;          // [Units: m]
constexpr float kRetargetSq = 1.0f;         // [Units: m²] enemy moved this far: chase anew
constexpr float kFleeDistance = 10.0f;      // [Units: m]
constexpr float kFleeReach = 25.0f;         // [Units: m]
constexpr float kFleeEvery = 1.0f;          // [Units: s]
constexpr float kRoamMin = 2.0f, kRoamMax = 15.0f;          // [Units: m]
constexpr float kRoamReach = 100.0f;                         // [Units: m]
constexpr float kRoamDelayMin = 2.0f, kRoamDelayMax = 10.0f;  // [Units: s]
constexpr float kRoamRetry = 0.2f;                           // [Units: s]
constexpr int32_t kPlayerDamageFactor = 3;

// Measured from the z axis towards x: (0, 0, 1) gives 0 degrees and (1, 0, 0) gives 90.
float yawOf(Vector3 v) { return std::atan2(v.x, v.z) * 180.0f / host::mathf::PI; }

}  // namespace

void AI_Animal::awake() {
    // Has to come first, because it fills the ragdollBodies that the loop below walks.
    awakeBaseAI();
    setupNavMeshAgent();
    for (const auto& rb : ragdollBodies)
        if (host::Rigidbody* b = rb.get()) {
            // Kinematic bones follow the animation. die hands them to physics when the animal has
            // a ragdoll.
            b->setKinematic(true);
            b->sceneObject().setLayer(host::LayerMask::nameToLayer("Human"));
        }
    ani = sceneObject().getComponentInChildren<host::Animation>(true);
}

void AI_Animal::start() {
    if (host::NavMeshAgent* agent = nma.get(); agent && bIsAlive) agent->setEnabled(true);
}

void AI_Animal::update() {
    if (!bIsAlive) return;  // a corpse neither ages nor thinks
    updateAITarget();
    updateAnimalAI_Attack();
}

// ---- animation ----

void AI_Animal::setAnim(GenericAnim ga) {
    // A pose that is already set is not started again, so callers may ask for it each frame
    // without resetting it.
    if (ga == curAnim) return;
    curAnim = ga;
    // The enumerator's name doubles as the animator state or clip name, so renaming one means
    // renaming the other.
    std::string name = host::enumName(ga);
    if (host::Animator* a = an.get())
        a->crossFade(name, kCrossFade);
    else if (host::Animation* l = ani.get())
        l->play(name);
}

void AI_Animal::startPlayOnce(GenericAnim ga) {
    bPlayOnce = true;
    setAnim(ga);
}

bool AI_Animal::hasFinishedAttackAnim() {
    std::string name = host::enumName(curAnim);
    if (an) return AnimatorIsFinished(name, 0, 1.0f);
    if (host::Animation* l = ani.get()) {
        host::AnimationState* s = l->state(name);
        // A clip player without a state of this name reports false, and the attack then does not
        // end by itself.
        return s && s->time() >= s->length();
    }
    return false;  // nothing plays: the attack pose holds
}

void AI_Animal::rotateYawTowards(Vector3 p, float speed) {
    host::Transform& tr = transform();
    Vector3 to = p - tr.position();
    // A point straight above or below gives no direction to turn to, so the yaw is kept.
    if (to.x == 0 && to.z == 0) return;
    Vector3 e = tr.eulerAngles();
    // At 180 degrees/s a frame of 0.02 s turns the body by up to 3.6 degrees, the shorter way
    // round.
    e.y = host::mathf::moveTowardsAngle(e.y, yawOf(to), host::Time::deltaTime() * speed);
    tr.setEulerAngles(e);
}

// ---- species ----

float AI_Animal::getAttackRange() const { return soldierType == SharedPrefabCode::Animal_Tiger ? 4.0f : 3.0f; }

bool AI_Animal::isEnemyWithinLooseAttackRange() const { return isMyEnemyWithinDistance(getAttackRange()); }

int32_t AI_Animal::getTotalHarvestHitsPossible() const {
    return soldierType == SharedPrefabCode::Animal_Tiger ? 8 : 3;
}

void AI_Animal::giveHarvestedItemInternal(ItemType tt) {
    TestVMAnim* player = TestVMAnim::Singleton.get();
    PlayerExpSkillsEvents::onItemHarvestedFromAnimal(player, this, tt);
    if (player) player->giveWeapon(tt, 1);
}

// ---- behaviour ----

void AI_Animal::updateAnimalLook() { doFindEnemyInFOVIfNeeded(myEnemy ? kLookWithEnemy : kLookWithoutEnemy); }

void AI_Animal::updateRandomRoam() {
    randomRoamDelay -= host::Time::deltaTime();
    if (randomRoamDelay > 0) return;
    host::Vector2 d = host::Random::insideUnitCircle();
    // Normalized so that the distance drawn below alone decides how far the animal goes.
    Vector3 dir = Vector3(d.x, 0, d.y).normalized();
    float dist = host::Random::range(kRoamMin, kRoamMax);
    host::NavMeshHit hit;
    if (host::NavMesh::nearestPoint(transform().position() + dir * dist, kRoamReach, &hit)) {
        randomRoamDelay = host::Random::range(kRoamDelayMin, kRoamDelayMax);
        SetDestinationSafe(hit.position);
    } else {
        // No mesh near the chosen point: a short wait before the next draw instead of a search in
        // each frame.
        randomRoamDelay = kRoamRetry;
    }
}

void AI_Animal::updateAnimalAI_Attack() {
    float dt = host::Time::deltaTime();
    timeSinceSetEnemy += dt;
    timeSinceSeenEnemy += dt;
    // Set anew each frame, because the first hit, which can come at any time, changes it from 2 m
    // to 50 m.
    setSightDistance(hitsTaken == 0 ? kSightUnhurt : kSightHurt);
    // Dropped before the search, so that the animal looks for someone else or roams rather than
    // standing by a corpse.
    if (isMyEnemyNotNullAndDead()) myEnemy.reset();
    // While the attack plays the animal neither searches nor picks a new destination. It stops and
    // turns towards its enemy until the pose has ended.
    if (bPlayOnce) {
        StopSafe();
        if (AI_Target* e = myEnemy.get()) rotateYawTowards(e->transform().position(), kFaceSpeed);
        if (hasFinishedAttackAnim()) {
            // Needed for the next bite: setAnim ignores a pose that is already set, so with Attack
            // left in curAnim the attack would not start again.
            setAnim(GenericAnim::Idle);
            bPlayOnce = false;
        }
        return;
    }
    updateAnimalLook();
    // Read after the search, which may have just found or replaced the enemy.
    AI_Target* e = myEnemy.get();
    if (!e) updateRandomRoam();
    host::NavMeshAgent* agent = nma.get();
    if (bCanAttack && hasAliveEnemy() && hasAgentReachedTarget() && isEnemyWithinLooseAttackRange()) {
        // The damage falls kBiteDelay after the pose begins. The name must stay the one listed in
        // describe.
        host::world().invoke(*this, "doAttackDamage", kBiteDelay);
        startPlayOnce(GenericAnim::Attack);
    } else {
        bool moving = agent && agent->velocity().sqrMagnitude() > kMovingSq;
        setAnim(moving ? GenericAnim::Run : GenericAnim::Idle);
    }
    // A destination set while a path is still being computed would start that work over, so
    // movement waits.
    if (!e || !agent || agent->pathPending()) return;
    agent->setStoppingDistance(kStopShort);
    Vector3 enemyPos = e->transform().position();
    if (bCanAttack) {
        // The chase aims at a remembered point: an enemy that has shifted 0.5 m since then causes
        // no new path, one that has moved 1.5 m does.
        if ((enemyPos - lastGotoPos).sqrMagnitude() > kRetargetSq) {
            SetDestinationSafe(enemyPos);
            lastGotoPos = enemyPos;
        }
        return;
    }
    // Counts down only in frames that get this far, with an enemy and an agent whose path is
    // ready. It starts at 0, so the first flight begins at once.
    nextRunAwayDelay -= dt;
    if (nextRunAwayDelay >= 0) return;
    Vector3 here = transform().position();
    // With the animal at x = 0 and the enemy at x = 4, the point lies at x = -10, directly away
    // from the enemy.
    Vector3 away = here - (enemyPos - here).normalized() * kFleeDistance;
    host::NavMeshHit hit;
    // If no mesh is near, the delay stays negative and the next frame tries again.
    if (host::NavMesh::nearestPoint(away, kFleeReach, &hit)) {
        SetDestinationSafe(hit.position);
        nextRunAwayDelay = kFleeEvery;
    }
}

void AI_Animal::doAttackDamage() {
    // Between the pose and this call the animal may have died or the enemy may have got away. The
    // range test also fails when there is no enemy.
    if (!bIsAlive || !isEnemyWithinLooseAttackRange()) return;
    broadcastSoundEvent(this, transform().position(), kBiteNoise, SoundEvent::GunFire);
    if (AI_Target* e = myEnemy.get()) e->applyDamage(DamageType::Melee, this, kBiteDamage, r, rh, nullptr, nullptr);
}

// ---- damage and harvest ----

bool AI_Animal::applyDamage(DamageType damageType, AI_Target* attacker, int32_t damage, const host::Ray&,
                            const host::RaycastHit&, host::Collider*, host::SceneObject*) {
    TestVMAnim* player = TestVMAnim::Singleton.get();
    bool byPlayer = attacker && attacker->isPlayer();
    if (bIsAlive) {
        if (attacker) {
            if (byPlayer) {
                PlayerExpSkillsEvents::onPlayerDamagedAliveAnimal(player, this);
                // Only the living take the tripled damage: a player's hit of 10 counts as 30 and
                // kills an animal with the default health of 25.
                damage *= kPlayerDamageFactor;
            }
            // The first attacker becomes the enemy. Later ones do not displace it here, though a
            // search may.
            if (!myEnemy) setMyEnemy(attacker, true);
        }
        ++hitsTaken;
        health -= damage;
        if (health > 0) {
            if (AudioRef_WolfPain* ref = AudioRef_WolfPain::Singleton.get()) playSound(ref->clip);
            return false;
        }
        die(byPlayer ? attacker : nullptr);
        // True is returned for the killing hit alone, which lets doMeleeAttack report a kill once.
        return true;
    }
    // From here on the animal is a corpse, and what does not come from the player's melee leaves
    // it unchanged.
    if (damageType != DamageType::Melee || !byPlayer) return false;
    ++harvestHitsTaken;
    if (soldierType == SharedPrefabCode::Animal_SpiderPB) {
        if (harvestHitsTaken == 1 || harvestHitsTaken == 3) giveHarvestedItemInternal(ItemType::SpiderFang);
    } else {
        // The roll runs from 0 to 99: a wolf gives a bone on 0 to 49, the other species on 0 to
        // 24, and meat otherwise.
        int boneBelow = soldierType == SharedPrefabCode::Animal_Wolf ? 50 : 25;
        giveHarvestedItemInternal(host::Random::range(0, 100) < boneBelow ? ItemType::Bone : ItemType::Meat_Raw);
    }
    // The comparison comes after the item is given: with 3 possible hits, the fourth still yields
    // meat or a bone from a wolf and then removes the corpse.
    if (harvestHitsTaken > getTotalHarvestHitsPossible()) host::destroy(&sceneObject());
    return false;
}

void AI_Animal::die(AI_Target* playerAttacker) {
    if (playerAttacker) PlayerExpSkillsEvents::onPlayerKilledAnimal(TestVMAnim::Singleton.get(), this);
    onDeathCallback();
    bIsAlive = false;
    if (hasRagdollAvailable()) {
        // Frees the bones for physics and then clears leftover speed, so that the body drops where
        // it stands instead of being flung.
        setRBState(false);
        resetRagdollForces();
    } else {
        setAnim(GenericAnim::Die);
    }
    if (host::NavMeshAgent* agent = nma.get()) {
        // Comes before the agent is switched off, because StopSafe acts only on an agent that is
        // on the mesh.
        StopSafe();
        agent->setEnabled(false);
    }
    if (host::Animator* a = an.get()) a->setEnabled(false);
    if (soldierType != SharedPrefabCode::Animal_Rabbit)
        if (AudioRef_WolfDeath* ref = AudioRef_WolfDeath::Singleton.get()) playSound(ref->clip);
    DynamicCrosshairController::forceRefreshSafe();
}

void AI_Animal::describe(host::TypeBuilder<AI_Animal>& t) {
    // The clip player is not listed, as awake looks it up again. doAttackDamage is listed for the
    // delayed call.
    t.field("hitsTaken", &AI_Animal::hitsTaken)
        .field("curAnim", &AI_Animal::curAnim)
        .field("bPlayOnce", &AI_Animal::bPlayOnce)
        .field("health", &AI_Animal::health, host::MarkScriptVisible)
        .field("harvestHitsTaken", &AI_Animal::harvestHitsTaken)
        .field("friendlyFireHitsTaken", &AI_Animal::friendlyFireHitsTaken)
        .field("bCanAttack", &AI_Animal::bCanAttack, host::MarkScriptVisible)
        .field("lastGotoPos", &AI_Animal::lastGotoPos)
        .field("randomRoamDelay", &AI_Animal::randomRoamDelay, host::MarkScriptVisible)
        .field("nextRunAwayDelay", &AI_Animal::nextRunAwayDelay)
        .method("doAttackDamage", &AI_Animal::doAttackDamage);
}
