/*
 * Runs a zombie's body: its colliders, walking agent, animation, ragdoll and limb loss. update
 * steps the controller held in ai, and most events are passed on to it. Hits enter through
 * applyDamage, which may change the enemy and then calls tryToLoseLimbOnHit. That call cuts a
 * limb, lets the helmet take the hit or changes nothing, and in the last case a zombie with whole
 * legs falls over. Life ends through the loss of the head or through makeZombieDead, and both lead
 * to startRagdollMode. zoneHealth, bs and the marks on the meshes record the damage, and the
 * combined mesh is rebuilt after each cut.
 */
#include "ai/AI_Zombie.h"

#include <cmath>

#include "ai/AI_Soldier.h"
#include "ai/BodyPartRemoveOnDespawn.h"
#include "ai/NewRagdoll.h"
#include "ai/ZombieAIController.h"
#include "ai/ZombieCombiner.h"
#include "ai/ZombieManager.h"
#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"
#include "foundation/Extensions.h"
#include "host/anim/Animator.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/nav/NavMesh.h"
#include "host/nav/NavMeshAgent.h"
#include "host/physics/Collider.h"
#include "host/physics/Joint.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Primitives.h"
#include "host/render/Renderer.h"
#include "items/AudioRefs.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"

using host::Vector3;

HOST_REGISTER(AI_Zombie)

namespace {

// Serves as both linear and angular drag on each rigidbody, so loose limbs slow down instead of
// swinging on.
constexpr float kRagdollDrag = 2.0f;
constexpr float kAgentHeight = 1.8f;           // [Units: m]
constexpr float kOffMeshRetry = 1.0f;          // [Units: s] between tries to bind an agent off the mesh
constexpr float kBindReach = 1.0f;           // [Units: m] an agent this near the mesh can bind
constexpr int32_t kPlayerExtraDamage = 100;    // a player's hit severs any limb at once
// Spikes have no attacker, so a zone loses just this much to them, without the player's extra.
constexpr int32_t kSpikeDamage = 100;

}  // namespace

AI_Zombie::AI_Zombie() {
    bISAiZombie = true;
    uiName = "Zombie";
}

AI_Zombie::~AI_Zombie() = default;

// ---- creation ----

void AI_Zombie::awake() {
    // The controller gets its pointer back to the body at once, before updateBehaviour can run on
    // it.
    ai = std::make_unique<ZombieAIController_Simple>();
    ai->zed = this;
    newRagdoll = getComponent<NewRagdoll>();
    bISAiZombie = true;
    PrefabCachingSystem::makeSurePrefabIsCached_bySceneObject(&sceneObject(), SharedPrefabCode::Zombie);
    uiName = "Zombie";
    meshes.clear();
    for (host::SkinnedMeshRenderer* r : sceneObject().getComponentsInChildren<host::SkinnedMeshRenderer>(true)) {
        meshes.push_back(r);
        const std::string& n = r->sceneObject().name();
        // The suffix is taken to be five characters: "Torso_LOD1" has ten and leaves "Torso".
        // Shorter names are skipped because size() - 5 is unsigned and would wrap round.
        if (n.find("LOD") == std::string::npos || n.size() < 5) continue;
        std::string base = n.substr(0, n.size() - 5);
        if (host::Transform* lod0 = TransformDeepChildExtension::FindDeepChild(transform(), base)) {
            auto* part = r->getComponent<ZombieBodyPartMesh>();
            if (!part) part = &r->sceneObject().addComponent<ZombieBodyPartMesh>();
            part->lod0ref = &lod0->sceneObject();
        }
    }
    awakeBaseAI();
    // The fill comes first, as it would otherwise overwrite the head's own value.
    zoneHealth.fill(kZoneHealth);
    zoneHealth[size_t(HitZone::Head)] = kHeadHealth;
    ZombieCombiner* comb = getComponent<ZombieCombiner>();
    if (!comb) comb = &sceneObject().addComponent<ZombieCombiner>();
    zc = comb;
    // Built after the loop above, so the links from detail meshes to their base objects are
    // already set.
    comb->buildCombinedInstance();
    // Made at most once: a reference already held in this field stops a second sphere from being
    // added.
    if (!extraZombieHeadCollider) {
        host::Transform* head = tag_head.get();
        if (host::SceneObject* s = head ? host::createPrimitive(host::PrimitiveType::Sphere) : nullptr) {
            s->setName("ExtraZombieHeadCollider");
            int layer = host::LayerMask::nameToLayer("ExtraZombieHeadCollider");
            if (layer >= 0) s->setLayer(layer);
            s->transform().setParent(head, false);
            s->transform().setLocalPosition(Vector3::zero());
            s->transform().setLocalRotation(host::Quaternion::identity());
            // Cancels the head's world scale, so that the sphere ends at a scale of 0.5 in the
            // world. With a head scale of 2, k is 0.25, and 2 * 0.25 gives 0.5. Only x is read, so
            // the head is taken to be scaled evenly. A zero scale gives k = 0.5 instead of a
            // division by zero.
            float sx = head->lossyScale().x;
            float k = (sx != 0.0f ? 1.0f / sx : 1.0f) * 0.5f;
            s->transform().setLocalScale({k, k, k});
            // Only the collider is wanted; the sphere must not be seen around the head.
            if (auto* r = s->getComponent<host::Renderer>()) r->setEnabled(false);
            extraZombieHeadCollider = s;
        }
    }
}

// Readies the body for walking. The rigidbodies get the state opposite to the one startRagdollMode
// gives them, and a missing agent is added before anything uses it.
void AI_Zombie::start() {
    setRBState(true);
    for (host::Rigidbody* rb : sceneObject().getComponentsInChildren<host::Rigidbody>(true)) {
        rb->setDrag(kRagdollDrag);
        rb->setAngularDrag(kRagdollDrag);
    }
    host::NavMeshAgent* agent = getComponent<host::NavMeshAgent>();
    if (!agent) agent = &sceneObject().addComponent<host::NavMeshAgent>();
    agent->setHeight(kAgentHeight);
    nma = agent;
    // The template keeps its agent off, so a copy binds where it was placed, not where it was made.
    agent->setEnabled(true);
    // The ragdoll works with the same agent, so it gets the pointer only after a missing agent has
    // been made.
    if (newRagdoll) newRagdoll->nma = agent;
    bone_head = TransformDeepChildExtension::FindDeepChild(transform(), "Bip01 Head");
    static const ZombieAnim styles[] = {ZombieAnim::WalkHandsForward, ZombieAnim::Walk, ZombieAnim::InjuredWalkDragLeg};
    // The upper bound is exclusive, so the draw is 0, 1 or 2 and stays inside the table.
    chosenWalkStyle = styles[host::Random::range(0, 3)];
}

void AI_Zombie::update() {
    // Target upkeep runs before the controller, so behaviour acts on this frame's result.
    updateAITarget();
    // An agent that could not bind (spawned off the mesh) keeps the zombie standing; it tries again.
    if (host::NavMeshAgent* agent = nma.get(); agent && agent->enabled() && !agent->isOnNavMesh() && bIsAlive &&
                                               !(newRagdoll && newRagdoll->IsRagdolled())) {
        // Runs down only while a living, standing zombie is off the mesh. At 0.02 s a frame, about
        // fifty frames pass between tries, which keeps the mesh search from running every frame.
        m_offMeshRetry -= host::Time::deltaTime();
        host::NavMeshHit near;
        if (m_offMeshRetry <= 0) {
            m_offMeshRetry = kOffMeshRetry;
            // Switching the agent off and on makes it try to bind again. Without a mesh point in
            // reach that would be in vain, so the agent is left alone until the next try.
            if (host::NavMesh::nearestPoint(agent->transform().position(), kBindReach, &near)) {
                agent->setEnabled(false);
                agent->setEnabled(true);
            }
        }
    }
    if (ai) ai->updateBehaviour();
}

void AI_Zombie::onDestroy() {
    AI_Target::onDestroy();
    // The zombie keeps track of its severed parts and removes them with itself. Parts that are
    // already gone read as null and are skipped.
    for (const auto& r : spawnedParts)
        if (host::SceneObject* p = r.get()) host::destroy(p);
    spawnedParts.clear();
}

// ---- virtual operations ----

void AI_Zombie::setupRandomYaw() {
    // This may be called before start has set nma, so the agent is looked up when needed. The yaw
    // is a whole number of degrees from 0 to 359.
    if (!nma) nma = getComponent<host::NavMeshAgent>();
    host::NavMeshAgent* agent = nma.get();
    if (!agent) return;
    agent->transform().setEulerAngles({0, float(host::Random::range(0, 360)), 0});
}

void AI_Zombie::onSoundEvent(AI_Target* src, Vector3 position, SoundEvent) {
    // A sound nobody made (an ownerless explosion) must not clear the enemy.
    if (!src) return;
    // Squared lengths spare a square root. A sound exactly at kHearingDistance is not heard.
    if ((position - transform().position()).sqrMagnitude() < kHearingDistance * kHearingDistance) setMyEnemy(src, true);
}

void AI_Zombie::onRagdollGetUpEntirelyFinished(NewRagdoll* rag) {
    if (ai) ai->onRagdollGetUpEntirelyFinished(rag);
}

void AI_Zombie::onEnemyKilledByMelee(AI_Target* tg) {
    if (ai) ai->onEnemyKilledByMelee(tg);
}

// Turns a hit into a pain sound, a choice of enemy, and then a lost limb or a fall. No overall
// health is reduced here: death by a hit comes from losing the head in tryToLoseLimbOnHit. A
// missing collider or negative damage ends the call before any of this.
bool AI_Zombie::applyDamage(DamageType damageType, AI_Target* attacker, int32_t damage, const host::Ray&,
                            const host::RaycastHit&, host::Collider* c, host::SceneObject* go) {
    if (!c || damage < 0) return false;
    if (bIsAlive)
        if (AudioRef_ZombiePain* ref = AudioRef_ZombiePain::Singleton.get()) playSound(ref->clip);
    if (attacker && attacker != this) {
        AI_Target* cur = myEnemy.get();
        // The attacker becomes the enemy when there is none or when the current one has not been
        // seen for over 3 s. Otherwise the nearer of the two wins: with the enemy 10 m away and
        // the attacker 6 m away, 36 < 100 and the zombie turns.
        if (timeSinceSeenEnemy > 3.0f || !cur) {
            setMyEnemy(attacker, true);
        } else {
            Vector3 here = transform().position();
            if ((attacker->transform().position() - here).sqrMagnitude() < (cur->transform().position() - here).sqrMagnitude())
                setMyEnemy(attacker, true);
        }
    }
    bool bHitTakenByHelmet = false;
    if (tryToLoseLimbOnHit(damageType, attacker, damage, go ? go : &c->sceneObject(), bHitTakenByHelmet)) {
        if (ai) ai->onLostLimb();
    } else if (!bHitTakenByHelmet && !bHasLegsDamage) {
        // Reached when no limb came off, the helmet did not take the hit and the legs are whole:
        // the zombie falls but lives. The agent goes off so that it does not steer the body while
        // physics moves it.
        if (NewRagdoll* rag = newRagdoll.get()) {
            rag->setIsRagdolled(true);
            setAgentState(false);
            if (ai) ai->onAliveRagdollStarted();
        }
    }
    return false;
}

// ---- animation ----

void AI_Zombie::setAnim(ZombieAnim newAnim) {
    host::Animator* a = an.get();
    if (!a) return;
    // A request for the running animation is ignored, so callers may repeat it every frame. After
    // setFrame the speed is 0, and then the same animation does have to start again.
    if (a->speed() > 0.1f && newAnim == curAnim) return;
    a->setSpeed(1.0f);
    curAnim = newAnim;
    std::string name = host::enumName(newAnim);
    // The animator is already fading to this state; another call would start the fade afresh.
    if (a->nextStateInfo(0).isName(name)) return;
    a->crossFadeInFixedTime(name, 0.25f, 0);
}

// Freezes the first frame of an animation by playing it from time 0 at speed 0. setAnim or
// crossFadeIfNeeded gets the animator moving again.
void AI_Zombie::setFrame(ZombieAnim newAnim) {
    host::Animator* a = an.get();
    if (!a) return;
    a->setSpeed(0.0f);
    curAnim = newAnim;
    a->play(host::enumName(newAnim), 0, 0.0f);
}

// Leaves curAnim as it was, so hasAnimDone does not ask about a state started here.
void AI_Zombie::crossFadeIfNeeded(const std::string& name, float fadeTime) {
    host::Animator* a = an.get();
    if (!a) return;
    if (a->speed() != 1.0f) a->setSpeed(1.0f);
    a->crossFade(name, fadeTime, 0);
}

bool AI_Zombie::hasAnimDone() const { return AnimatorIsFinished(host::enumName(curAnim), 0, 1.0f); }

// Meant for repeated calls. The first starts a short fade, while the old state is still current;
// the freeze comes on a later call, once the wanted state has become current.
void AI_Zombie::playSingleFrame(const std::string& s) {
    host::Animator* a = an.get();
    if (!a) return;
    a->crossFade(s, 0.05f, 0);
    if (a->currentStateInfo(0).isName(s)) a->setSpeed(0.0f);
}

// Starts a random state from the list when ani has just changed or when one of the listed states
// has played to its end. False means that nothing was started, either because one is still running
// or because there is no animator or state.
bool AI_Zombie::playRandomSingleAnim(const std::vector<int32_t>& states) {
    host::Animator* a = an.get();
    if (!a || states.empty()) return false;
    bool go = ani != prevAnim;
    for (int32_t h : states) go = go || AnimatorIsFinished(h, 0, 1.0f);
    if (!go) return false;
    a->crossFade(states[size_t(host::Random::range(0, int(states.size())))], 0.05f, 0);
    return true;
}

// ---- actions ----

void AI_Zombie::invokeMeleeWithDelay(float v) { host::world().invoke(*this, "doZombieMeleeAttack", v); }

// True when the enemy is dead and lies ahead. The limit of 0.9 is a cosine, about 26 degrees to
// each side: a body at 20 degrees gives 0.94 and passes, one at 30 gives 0.87 and fails.
bool AI_Zombie::canBitEnemyDeadBody() const {
    AI_Target* e = myEnemy.get();
    if (!e || e->bIsAlive) return false;
    Vector3 d = e->transform().position() - transform().position();
    // Height is dropped so that a body lying lower than the zombie does not spoil the angle.
    d.y = 0;
    return Vector3::dot(d.normalized(), transform().forward()) >= 0.9f;
}

bool AI_Zombie::isMyEnemyAnimal() const {
    AI_Target* e = myEnemy.get();
    return e && e->isAnimal();
}

void AI_Zombie::beginFeedingOn(AI_Soldier* sol) {
    if (ai) ai->beginFeedingOn(sol);
}

void AI_Zombie::onAliveRagdollStarted() {
    if (ai) ai->onAliveRagdollStarted();
}

void AI_Zombie::onLostLimb() {
    if (ai) ai->onLostLimb();
}

// Kills without looking at zone health. Credit and the death notice are given only on the change
// from alive to dead, so a second call just puts the body into ragdoll mode again.
void AI_Zombie::makeZombieDead(AI_Target* atker, DamageType dt) {
    if (bIsAlive) {
        TestVMAnim* player = TestVMAnim::Singleton.get();
        if (player && atker == player) PlayerExpSkillsEvents::onPlayerKilledZombie(player, this, dt);
        if (player) player->onAIZombieDeath(this, atker);
        bIsAlive = false;
    }
    startRagdollMode();
}

// Hands the body over from animation to physics. Agent and animator are switched off because they
// would go on driving the same body. It may run on a zombie that is already down, as when a corpse
// loses its head.
void AI_Zombie::startRagdollMode() {
    setRBState(false);
    resetRagdollForces();
    setAgentState(false);
    if (host::Animator* a = an.get()) a->setEnabled(false);
    ani = ZombieAnim::Ragdoll;
    if (NewRagdoll* rag = newRagdoll.get()) rag->setIsRagdolled(true);
}

void AI_Zombie::startRagdollGetUp() {
    if (bLostHead)
        host::Log::error("startRagdollGetUp: [" + sceneObject().name() + "] Zombie can't get up with lost head!!!");
    if (NewRagdoll* rag = newRagdoll.get()) rag->setIsRagdolled(false);
}

void AI_Zombie::correctNMAPositionForRagdollGetUp() {
    host::NavMeshAgent* agent = nma.get();
    NewRagdoll* rag = newRagdoll.get();
    host::Transform* hips = rag ? rag->_hipsTransform.get() : nullptr;
    if (!agent || !hips) return;
    // The hips' position is saved first, because moving the agent's object would carry along hips
    // that hang below it. Writing it back keeps the body where it lies while the root catches up.
    Vector3 p = hips->position();
    agent->transform().setPosition(p);
    hips->setPosition(p);
}

// Touches the agent only on a real change, since enabling it makes it bind to the mesh.
void AI_Zombie::setAgentState(bool b) {
    if (!nma) nma = getComponent<host::NavMeshAgent>();
    host::NavMeshAgent* agent = nma.get();
    if (agent && agent->enabled() != b) agent->setEnabled(b);
}

// ---- limbs ----

HitZone AI_Zombie::hitZoneForName(const std::string& s) {
    // The words are tested in order and are case-sensitive. A name with none of them counts as
    // Torso, which is never cut off.
    auto has = [&](const char* w) { return s.find(w) != std::string::npos; };
    if (has("Head")) return HitZone::Head;
    HitZone left = HitZone::Torso;
    if (has("Calf"))
        left = HitZone::Calf_L;
    else if (has("Hand"))
        left = HitZone::Hand_L;
    else if (has("Thigh"))
        left = HitZone::Thigh_L;
    else if (has("Forearm"))
        left = HitZone::ForeArm_L;
    else if (has("UpperArm"))
        left = HitZone::UpperArm_L;
    if (left == HitZone::Torso) return left;
    // Each right-hand zone must stand exactly five below its left-hand twin in HitZone. "Bip01 R
    // Thigh" first gives Thigh_L and then, five lower, Thigh_R.
    return isRight(s) ? static_cast<HitZone>(static_cast<int32_t>(left) - 5) : left;
}

// Finds the mesh a bone moves by searching the bone lists. Meshes whose names begin with "LOD" are
// passed over, so a cut does not land on a detail copy.
host::SkinnedMeshRenderer* AI_Zombie::findSMRForBone(host::SceneObject* b) const {
    if (!b) return nullptr;
    for (const auto& r : meshes) {
        host::SkinnedMeshRenderer* m = r.get();
        if (!m || m->sceneObject().name().rfind("LOD", 0) == 0) continue;
        for (const auto& bone : m->bones())
            if (bone.get() == &b->transform()) return m;
    }
    return nullptr;
}

// Strips physics from a bone and everything below it. The joint goes before the rigidbody it is
// attached to, and the child list is taken before the recursion.
void AI_Zombie::disableBodyPart_r(host::Transform* t) {
    if (!t) return;
    host::SceneObject& o = t->sceneObject();
    if (auto* j = o.getComponent<host::CharacterJoint>()) host::destroyNow(j);
    if (auto* rb = o.getComponent<host::Rigidbody>()) {
        rb->setKinematic(true);
        host::destroyNow(rb);
    }
    for (host::Collider* c : o.getComponents<host::Collider>()) {
        c->setEnabled(false);
        host::destroyNow(c);
    }
    std::vector<host::Transform*> kids = t->children();
    for (host::Transform* k : kids) disableBodyPart_r(k);
}

// Poses the tree under tg like src, matching bones by name. A parent is placed before its
// children, because moving it later would shift those already placed. Bones without a match keep
// their pose.
void AI_Zombie::copyTransforms(host::Transform* src, host::Transform* tg) {
    if (!src || !tg) return;
    if (host::Transform* s = TransformDeepChildExtension::FindDeepChild(*src, tg->sceneObject().name())) {
        tg->setPositionAndRotation(s->position(), s->rotation());
        auto* js = s->sceneObject().getComponent<host::CharacterJoint>();
        auto* jt = tg->sceneObject().getComponent<host::CharacterJoint>();
        if (js && jt) jt->setAnchor(js->anchor());
    }
    std::vector<host::Transform*> kids = tg->children();
    for (host::Transform* k : kids) copyTransforms(src, k);
}

// bRemoved outlasts the call, so later code can tell a removed part from one that is merely
// switched off.
void AI_Zombie::markASHidden(host::Transform* tr) {
    if (!tr) return;
    auto* part = tr->sceneObject().getComponent<ZombieBodyPartMesh>();
    if (!part) part = &tr->sceneObject().addComponent<ZombieBodyPartMesh>();
    part->bRemoved = true;
}

void AI_Zombie::hidePart(const std::string& s) {
    host::Transform* t = TransformDeepChildExtension::FindDeepChild(transform(), s);
    if (!t) return;
    t->sceneObject().setActive(false);
    markASHidden(t);
}

// Looks up the part by name and passes it on. An unknown name counts as no limb lost.
bool AI_Zombie::tryToLoseLimbOnHit(DamageType damageType, AI_Target* attacker, int32_t damage,
                                   const std::string& goName, bool& bHitTakenByHelmet) {
    bHitTakenByHelmet = false;
    host::Transform* t = TransformDeepChildExtension::FindDeepChild(transform(), goName);
    if (!t) return false;
    return tryToLoseLimbOnHit(damageType, attacker, damage, &t->sceneObject(), bHitTakenByHelmet);
}

// Takes the damage from one zone and cuts the limb off once its health is used up. True means a
// limb came off. On false, bHitTakenByHelmet tells whether the helmet stopped the hit. Nothing is
// reduced without a ZombieManager, since it supplies the loose parts.
bool AI_Zombie::tryToLoseLimbOnHit(DamageType damageType, AI_Target* attacker, int32_t damage, host::SceneObject* go,
                                   bool& bHitTakenByHelmet) {
    bHitTakenByHelmet = false;
    ZombieManager* zm = ZombieManager::Singleton.get();
    if (!zm) {
        host::Log::info("Zombie manager is null, can't do zombie gibs effect");
        return false;
    }
    if (!go || damage < 0) return false;
    host::SkinnedMeshRenderer* smr = nullptr;
    // A collider may name its mesh directly through ZombieMeshRef; otherwise the mesh is found
    // through the bone.
    if (auto* ref = go->getComponent<ZombieMeshRef>()) {
        if (host::SceneObject* m = ref->skinMeshObj.get()) smr = m->getComponent<host::SkinnedMeshRenderer>();
    } else {
        smr = findSMRForBone(go);
    }
    // The mesh is disabled when its limb is cut, so the same limb cannot come off twice.
    if (!smr || !smr->enabled()) return false;
    HitZone hz = hitZoneForName(go->name());
    if (hz == HitZone::Torso) return false;
    float& health = zoneHealth[size_t(hz)];
    TestVMAnim* player = TestVMAnim::Singleton.get();
    if (attacker && attacker->isPlayer()) health -= kPlayerExtraDamage;
    health -= float(damage);
    if (health > 0) return false;
    // Meshes further out than the cut go as well, or they would be left hanging in the air: losing
    // UpperArm_L also hides the left hand and forearm.
    switch (hz) {
        case HitZone::ForeArm_R: hidePart("mesh_R_Hand"); break;
        case HitZone::UpperArm_R: hidePart("mesh_R_Hand"); hidePart("mesh_R_Forearm"); break;
        case HitZone::Thigh_R: hidePart("mesh_R_Calf"); hidePart("mesh_R _Calf"); break;
        case HitZone::ForeArm_L: hidePart("mesh_L_Hand"); break;
        case HitZone::UpperArm_L: hidePart("mesh_L_Hand"); hidePart("mesh_L_Forearm"); break;
        case HitZone::Thigh_L: hidePart("mesh_L_Calf"); break;
        case HitZone::Head:
            if (hasHelmet()) {
                // Counts only hits that arrive once the head's health is used up. The health stays
                // at or below zero, so each later hit on the head comes here again. Were
                // kHelmetHits 2, two such hits would be stopped and the third would take the head.
                ++helmetHitsTaken;
                if (helmetHitsTaken <= kHelmetHits) {
                    bHitTakenByHelmet = true;
                    return false;
                }
            }
            bLostHead = true;
            // A corpse can still lose its head, but its death is not reported or credited a second
            // time.
            if (bIsAlive) {
                bIsAlive = false;
                if (player) player->onAIZombieDeath(this, attacker);
                if (player && attacker == player) PlayerExpSkillsEvents::onPlayerKilledZombie(player, this, damageType);
            }
            startRagdollMode();
            break;
        default: break;
    }
    // bs is passed on before onCutOff records this cut, so the part is requested for the body as
    // it was until now.
    if (host::SceneObject* part = zm->instantiatePart(hz, bs)) {
        for (host::Collider* c : part->getComponentsInChildren<host::Collider>(true)) c->setSharedMaterial(zm->materialFlesh);
        part->setActive(true);
        copyTransforms(&transform(), &part->transform());
        spawnedParts.push_back(part);
        if (hz == HitZone::Head)
            if (ViewWeapon* helmet = curHelmet.get()) {
                if (host::Rigidbody* rb = part->getComponentInChildren<host::Rigidbody>())
                    helmet->transform().setParent(&rb->transform(), true);
                auto* marker = part->getComponent<BodyPartRemoveOnDespawn>();
                if (!marker) marker = &part->addComponent<BodyPartRemoveOnDespawn>();
                // The link runs both ways: the marker holds the helmet and the helmet holds the
                // marker. The zombie then drops its own reference, as the helmet now belongs to
                // the severed head.
                marker->helmetToRemove = helmet;
                helmet->nullThisRefWhenPickedUp = marker;
                curHelmet = nullptr;
            }
    }
    // Must follow copyTransforms, which still reads the joint anchors from these bones.
    disableBodyPart_r(&go->transform());
    const std::string& rn = smr->sceneObject().name();
    if (rn.find("Calf") != std::string::npos || rn.find("Thigh") != std::string::npos) bHasLegsDamage = true;
    smr->setEnabled(false);
    markASHidden(&smr->transform());
    bs.onCutOff(hz);
    // Comes last, when the mesh is disabled and marked, so that the rebuilt mesh leaves the limb
    // out.
    if (ZombieCombiner* comb = zc.get()) comb->buildCombinedInstance();
    return true;
}

// While the legs are whole, spikes strike both of them, wherever they touched. Once a leg is
// damaged, only the touched part is struck.
void AI_Zombie::handleTriggerHurtSpikesHit(TriggerHurt*, host::Collider* c) {
    bool helmet = false;
    if (bHasLegsDamage) {
        if (c) tryToLoseLimbOnHit(DamageType::Unknown, nullptr, kSpikeDamage, &c->sceneObject(), helmet);
        return;
    }
    // Of the draws 0 to 99, the 49 above 50 pick the thigh and the other 51 the calf. Each side
    // draws for itself.
    tryToLoseLimbOnHit(DamageType::Unknown, nullptr, kSpikeDamage,
                       host::Random::range(0, 100) > 50 ? "Bip01 R Thigh" : "Bip01 R Calf", helmet);
    tryToLoseLimbOnHit(DamageType::Unknown, nullptr, kSpikeDamage,
                       host::Random::range(0, 100) > 50 ? "Bip01 L Thigh" : "Bip01 L Calf", helmet);
}

// Strikes each part through applyDamage with no attacker, so the enemy stays the same. The
// collider is fetched anew for each part, because cutting one limb destroys the colliders further
// down it.
void AI_Zombie::forceDamageAllParts(int32_t dmg) {
    for (ZombieMeshRef* ref : sceneObject().getComponentsInChildren<ZombieMeshRef>(true))
        if (host::Collider* c = ref->getComponent<host::Collider>())
            applyDamage(DamageType::Unknown, nullptr, dmg, tmpRay, tmpHit, c, &c->sceneObject());
}

void AI_Zombie::fPrintZombieAI() {
    if (ai) ai->printDebug();
}

std::string AI_Zombie::getAgentPathStateStr() const {
    host::NavMeshAgent* agent = nma.get();
    return agent ? host::enumName(agent->pathStatus()) : "NULL";
}

// The engine finds members by these names. invokeMeleeWithDelay passes "doZombieMeleeAttack" as
// text, so the two spellings must stay the same.
void AI_Zombie::describe(host::TypeBuilder<AI_Zombie>& t) {
    t.field("proximityTrigger", &AI_Zombie::proximityTrigger)
        .field("bHasLegsDamage", &AI_Zombie::bHasLegsDamage)
        .field("bLostHead", &AI_Zombie::bLostHead)
        .field("chosenWalkStyle", &AI_Zombie::chosenWalkStyle)
        .field("printZombieAI", &AI_Zombie::printZombieAI)
        .field("extraZombieHeadCollider", &AI_Zombie::extraZombieHeadCollider)
        .method("doZombieMeleeAttack", &AI_Zombie::doZombieMeleeAttack)
        .method("fPrintZombieAI", &AI_Zombie::fPrintZombieAI);
}
