// A zombie's body. It has no overall health: each of thirteen hit zones has its own, a zone that
// runs out is severed (its mesh hidden, a loose copy thrown by the zombie manager, its colliders and
// joints removed), and losing the head kills it. A hit that severs nothing knocks it over into its
// ragdoll. The behaviour controller it owns decides what it does and calls back in here.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ai/AI_Base.h"
#include "ai/ZombieBodyParts.h"

namespace host {
class SkinnedMeshRenderer;
}
class AI_Soldier;
class TriggerHurt;
class NewRagdoll;
class ZombieAIController_Base;
class ZombieCombiner;

// Each name is also a state of the zombie's animator, layer 0.
#define ZOMBIE_ANIM_LIST(X)                                                                                  \
    X(NotSet, 0) X(Idle, 1) X(ScratchIdle, 2) X(PainIdle, 3) X(InjuredWalkDragLeg, 4) X(WalkHandsForward, 5)  \
        X(Crawl, 6) X(Walk, 7) X(StandToBitAndStand, 8) X(FeedingStart, 9) X(FeedingLoop, 10)                 \
            X(FeedingStop, 11) X(Punching, 12) X(Punching2, 13) X(Kicking, 14) X(Kicking2, 15)                \
                X(StandUpBack, 16) X(StandUpBelly, 17) X(Ragdoll, 18)
HOST_ENUM(ZombieAnim, int32_t, ZOMBIE_ANIM_LIST)

class AI_Zombie : public AI_Base {
    HOST_COMPONENT(AI_Zombie, AI_Base)
public:
    AI_Zombie();
    ~AI_Zombie() override;

    // ---- fields, in declaration order ----
    host::Ref<DestroyableBase> debugDB;                        // weak; unused
    std::vector<host::Ref<host::SkinnedMeshRenderer>> meshes;  // weak: the pieces, found at creation
    bool bHasLegsDamage = false;                                // crawls, never knocked over again
    bool bLostHead = false;
    BodyState bs;
    float proximityTrigger = 0.0f;                              // written by spawn points; unread
    ZombieAnim chosenWalkStyle = ZombieAnim::Walk;
    host::Ref<host::Transform> bone_head;                       // weak: "Bip01 Head"
    std::array<float, 13> zoneHealth{};                         // by HitZone
    host::Ref<ZombieCombiner> zc;                               // weak: on this object
    host::Ref<NewRagdoll> newRagdoll;                           // weak: on this object
    std::unique_ptr<ZombieAIController_Base> ai;                // owned: the behaviour controller
    bool printZombieAI = false;                                 // editor button
    host::Ref<host::SceneObject> extraZombieHeadCollider;       // weak: the enlarged head sphere
    ZombieAnim prevAnim = ZombieAnim::NotSet;
    ZombieAnim ani = ZombieAnim::NotSet;
    ZombieAnim curAnim = ZombieAnim::NotSet;
    std::vector<host::Ref<host::SceneObject>> spawnedParts;     // weak: severed limbs thrown by it

    static constexpr float kZoneHealth = 30.0f;
    static constexpr float kHeadHealth = 20.0f;
    static constexpr float kHearingDistance = 20.0f;  // [Units: m]
    static constexpr int32_t kHelmetHits = 4;          // head hits a helmet absorbs

    // ---- replaced virtual operations ----
    void setupRandomYaw() override;
    bool isZombie() const override { return true; }
    void onSoundEvent(AI_Target* src, host::Vector3 position, SoundEvent type) override;
    // Always false: a zombie's death is reported through its death path, not this answer.
    bool applyDamage(DamageType damageType, AI_Target* attacker, int32_t damage, const host::Ray& r,
                     const host::RaycastHit& h, host::Collider* c, host::SceneObject* go) override;
    std::string getTopBehName() override { return bIsAlive ? "[IDLE_ZOMBIE]" : "[DEAD_ZOMBIE]"; }
    void onRagdollGetUpEntirelyFinished(NewRagdoll* rag) override;
    void onEnemyKilledByMelee(AI_Target* tg) override;

    // ---- animation ----
    void setAnim(ZombieAnim newAnim);
    void setFrame(ZombieAnim newAnim);                     // frozen on the state's first frame
    void crossFadeIfNeeded(const std::string& name, float fadeTime);
    bool hasAnimDone() const;
    void playSingleFrame(const std::string& a);
    bool playRandomSingleAnim(const std::vector<int32_t>& a);

    // ---- actions the controller asks for ----
    void doZombieMeleeAttack() { doMeleeAttack(); }
    void invokeMeleeWithDelay(float v);
    bool canBitEnemyDeadBody() const;
    bool isMyEnemyAnimal() const;
    void beginFeedingOn(AI_Soldier* sol);
    void onAliveRagdollStarted();
    void onLostLimb();
    virtual void makeZombieDead(AI_Target* atker, DamageType dt);  // explosions: dead whatever the zones
    void startRagdollMode();
    void startRagdollGetUp();
    void correctNMAPositionForRagdollGetUp();
    void setAgentState(bool b);

    // ---- limbs ----
    // True when a limb (or the head) was severed.
    bool tryToLoseLimbOnHit(DamageType damageType, AI_Target* attacker, int32_t damage, host::SceneObject* go,
                            bool& bHitTakenByHelmet);
    bool tryToLoseLimbOnHit(DamageType damageType, AI_Target* attacker, int32_t damage, const std::string& goName,
                            bool& bHitTakenByHelmet);
    void handleTriggerHurtSpikesHit(TriggerHurt* triggerHurt, host::Collider* c);
    static HitZone hitZoneForName(const std::string& s);
    static bool isRight(const std::string& s) { return s.find(" R ") != std::string::npos; }
    host::SkinnedMeshRenderer* findSMRForBone(host::SceneObject* b) const;
    static void disableBodyPart_r(host::Transform* t);
    static void copyTransforms(host::Transform* src, host::Transform* tg);
    static void markASHidden(host::Transform* tr);
    void hidePart(const std::string& s);
    void forceDamageAllParts(int32_t dmg);
    void setupRandomZombieIdle() {}
    void alertZombie() {}
    void fPrintZombieAI();
    std::string getAgentPathStateStr() const;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<AI_Zombie>& t);

private:
    float m_offMeshRetry = 0.0f;  // [Units: s] until the next try to bind an agent that is off the mesh
};
