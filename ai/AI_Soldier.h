// The body of every human AI character: soldiers, bandits, monks, camp guards, patrollers, traders
// and the player's followers. It holds one weapon in the right hand, a float health, a two-layer
// animator (legs on layer 0, torso on layer 1) with an aiming pitch put on the spine after the
// animation, a ragdoll that knocks it down and gets it up, a leader it may follow and its camp.
// What it does is decided by the behaviour controller in `ai`, stepped once per frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ai/AI_Base.h"
#include "ai/CampPlaces.h"
#include "items/ItemType.h"

class CampArea;
class HintCampPosition;
class NewRagdoll;
class PatrolNodesGroup;
class SoldierAIController_Base;
struct RandomAnimDef;

// Names are the states of animator layer 0.
#define LEGS_ANIM_LIST(X)                                                                                       \
    X(None, 0) X(UnarmedIdle, 1) X(RunForward, 2) X(WalkForward, 3) X(SittingOnGroundIdle, 4)                  \
        X(SittingStyle1Idle, 5) X(SittingStyle2Idle, 6) X(SittingStyle2GestureLookAround, 7)                  \
            X(SittingStyle2GestureHead, 8) X(SittingOnGroundDazed, 9) X(DrunkIdle, 10) X(DrunkIdleTripped, 11) \
                X(UnarmedIdleLookingVer2, 12) X(UnarmedIdleLookingVer1, 13) X(StandingIdle6, 14)               \
                    X(StandingIdle8, 15) X(StandingIdle9, 16) X(SittingTalkingToHisRight, 17)                  \
                        X(SittingTalkingToHisLeft, 18) X(CrouchWalkRifle, 19) X(CrouchRunRifle, 20)            \
                            X(CrouchIdleAimRifle, 21) X(CrouchWalkUnarmed, 22) X(CrouchIdleUnarmed, 23)        \
                                X(ProneToCrouchRifle, 24) X(CrouchToProneRifle, 25) X(ProneRifleIdle, 26)      \
                                    X(HostageSitationIdleHostage, 27) X(HostageSitationIdleVillain, 28)
HOST_ENUM(LegsAnim, int32_t, LEGS_ANIM_LIST)

// Names are the states of animator layer 1.
#define TORSO_ANIM_LIST(X)                                                                                      \
    X(TorsoNone, 0) X(TorsoRifleIdle, 1) X(TorsoPistolIdle, 2) X(TorsoRifleReload, 3) X(TorsoPistolReload, 4) \
        X(TorsoRifleAim, 5) X(TorsoRifleBlock, 6) X(TorsoPunchLeft, 7) X(TorsoPunchRight, 8)
HOST_ENUM(TorsoAnim, int32_t, TORSO_ANIM_LIST)

class AI_Soldier : public AI_Base {
    HOST_COMPONENT(AI_Soldier, AI_Base)
public:
    AI_Soldier();
    ~AI_Soldier() override;

    // ---- fields, in declaration order ----
    std::vector<AddonGroup> addonGroups;         // optional attachments; at most one addon of a group shows
    host::Ref<host::Transform> tag_weapon;       // weak: the weapon mount under the right hand, made at creation
    host::Ref<ViewWeapon> curWeapon;             // weak: the held weapon, a private copy of a template
    host::Ref<CampArea> ownerArea;               // weak: set by the camp that spawned the soldier
    host::Ref<NewRagdoll> newRagdoll;            // weak: found at creation
    std::unique_ptr<SoldierAIController_Base> ai;  // owned: the behaviour controller, none until given
    host::Ref<AI_Target> leader;                 // weak: the character it follows; none once it is destroyed
    LegsAnim curLegsAnim = LegsAnim::None;
    TorsoAnim curTorsoAnim = TorsoAnim::TorsoNone;
    int32_t curTorsoHash = 0;                    // hash of curTorsoAnim's name
    float health = 100.0f;                       // death at 0 or below
    float pitch = 0.0f;                          // [Units: degrees] aiming pitch, put on the spine every late frame
    host::Ref<AI_Target> prevEnemy;              // weak; nothing uses it
    bool printTopBehaviour = false;              // editor button: fPrintTopBehaviour
    int32_t friendlyFireHitsTaken = 0;           // player hits while the faction is the player's friend
    float sortValue = 0.0f;                      // written by camps ordering their soldiers

    static constexpr int32_t kFriendlyHitsToTurnHostile = 3;
    static constexpr float kGetUpAfter = 4.0f;   // [Units: s] ragdolled before getting up

    // ---- replaced virtual operations ----
    DialogueType determineDialogueType() override;  // the controller's; None without one
    ViewWeapon* getCurWeapon() override;
    host::Vector3 getVelocityForRagdoll() override;
    void setHealth(int32_t newHealth) override { health = float(newHealth); }
    bool isLeaderAlive() override;
    bool hasAILeader() override;                  // the leader is an AI body, not the player
    void onItemTakenOut(UIGridObject* obj) override;
    bool wantsAdvertiseShop() override;           // its camp is a shop
    void onPlayerBoughtCheckpointPassFrom(AI_Target*) override {}
    bool isLeader(AI_Target* ch) override { return ch == leader.get(); }  // both may be none
    void onSoundEvent(AI_Target*, host::Vector3, SoundEvent) override {}  // soldiers do not react to sounds
    bool applyDamage(DamageType damageType, AI_Target* attacker, int32_t damage, const host::Ray& r,
                     const host::RaycastHit& h, host::Collider* c, host::SceneObject* go) override;
    TraderSpawn* getMyTraderSpawn() override;
    void onRagdollGetUpEntirelyFinished(NewRagdoll* rag) override;  // the agent back on
    void sendAlertTowards(host::Vector3 position) override;  // a camp controller first when it has none

    // ---- controllers: each replaces the one before ----
    void setAI_Advanced_Camp(HintCampPosition* camp);
    void setAI_Advanced_Patrol(std::shared_ptr<PatrolNodesGroup> gr);
    void setAI_Advanced_Trader(TraderSpawn* ts);
    void setAI_Simple_AimAt(host::SceneObject* target);

    // ---- leader ----
    void setLeader(AI_Target* newLeader);         // refuses the soldier itself, with a log line
    bool isPlayerMyLeader() const;
    void setLeaderToPlayerAndStartFollowing();    // through the controller; nothing without one
    void setLeaderAndStartFollowing(AI_Target*) {}  // wandering groups call it; nothing happens

    // ---- weapon ----
    void setWeapon(ItemType wp);                  // None: unarmed; a type without a template: no change
    void setWeapon(const std::vector<ItemType>& wp);  // a uniformly drawn entry
    void setupWeaponForPrefab(ViewWeapon* pfb);   // none: unarmed
    void setRandomWeapon();                       // "wp_stg44", retried 0.25 s later while missing
    void takeAllWeapons();
    bool hasGun() const;
    bool hasWeaponOfClass(WPAnimGroup c) const;
    void forceReload() {}
    void forceBlock() {}

    // ---- aiming and animation ----
    // Turns yaw and pitch towards p at most `speed` degrees a second; answers |yaw| + |pitch| left.
    float aimTowards(host::Vector3 p, float speed);
    float aimTowards(AI_Target* tg, float speed);  // 999 while unarmed
    void resetAimAngles();
    void setLegsAnim(LegsAnim wantedLegsAnim);
    void setTorsoAnim(TorsoAnim wantedTorsoAnim);
    bool hasAnimDone_Legs() const;
    bool hasAnimDone_Torso() const;
    bool IsNotReadyYet(int32_t stateHash, int32_t layerIndex) const;
    bool isLegsAnimWithinSet(const std::vector<RandomAnimDef>& d) const;
    void doHandMelee();                           // a punch; the hit lands 0.5 s later
    void debugDrawMuzzleLine();

    // ---- queries ----
    bool isAliveRagdolled() const;
    bool isGettingUp() const;
    bool isBusyWithRagdollStuff() const { return isAliveRagdolled() || isGettingUp(); }
    bool isMoving() const;
    bool hasAgentStopped() const;
    bool hasAliveMyEnemyInDistance(float v) const;  // within v, inclusive
    bool isMyEnemyPlayer() const;
    bool isEnemyHuman() const;                    // a soldier body or the player

    // ---- alerts and ragdoll ----
    void alertAboutPlayer();
    void startRagdollGetUp();
    void correctNMAPositionForRagdollGetUp();
    void fPrintTopBehaviour();
    void tryToAddSomeSuitableBehaviour() {}
    // The pitch limit and the spine axis of the soldier's kind.
    float pitchLimit() const;

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDrawGizmos() override;
    void onDestroy() override;  // its navigation wrapper goes with it
    static void describe(host::TypeBuilder<AI_Soldier>& t);

private:
    void mountWeaponTag();
    void turnHostileToPlayer();
    void setAgentEnabled(bool on);
    void setController(std::unique_ptr<SoldierAIController_Base> c);
};
