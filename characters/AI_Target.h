// The base of every character that can be seen, targeted, damaged, talked to or looted: the player
// and every AI body. It holds what all characters share (faction, alive flag, shown name, sight
// distance, bone tags), the virtual operations through which the game talks to any character, and
// the static registry of every character that exists, living or dead, with its queries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "characters/TeamRelations.h"
#include "host/core/Held.h"
#include "host/core/Object.h"
#include "host/math/Math.h"
#include "host/physics/Physics.h"
#include "items/DamageType.h"

class CoverDetector;
class MiniInventory;
class NewRagdoll;
class TraderSpawn;
class UIGridObject;
class ViewWeapon;

#define HIT_LOCATION_LIST(X) X(Unknown, 0) X(Head, 1) X(Torso, 2)
HOST_ENUM(HitLocation, int32_t, HIT_LOCATION_LIST)

#define SOUND_EVENT_LIST(X) X(None, 0) X(GunFire, 1) X(Explosion, 2)
HOST_ENUM(SoundEvent, int32_t, SOUND_EVENT_LIST)

#define DIALOGUE_TYPE_LIST(X)                                                                               \
    X(None, 0) X(Checkpoint_Neutral, 1) X(Checkpoint_Patroller_Neutral, 2) X(Checkpoint_Friendly, 3)        \
        X(Checkpoint_Patroller_Friendly, 4) X(GoToTheBoss, 5) X(BossDead, 6) X(IdlingInCamp, 7) X(Trader, 8) \
            X(Checkpoint_Patroller_Neutral_Shop, 9) X(Checkpoint_Shop, 10) X(FollowingPlayer, 11)
HOST_ENUM(DialogueType, int32_t, DIALOGUE_TYPE_LIST)

class AI_Target;

// A registry entry: the registry is read for every character many times a frame, so an entry
// keeps the character's pointer beside its handle instead of casting on each look-up.
using AITargetEntry = host::Held<AI_Target>;

class AI_Target : public host::Component {
    HOST_COMPONENT(AI_Target, host::Component)
public:
    // ---- fields, in declaration order ----
    AI_Team team = AI_Team::Player;
    host::Ref<host::Transform> tag_head;   // weak: head bone; the player's camera
    host::Ref<host::Transform> tag_spine;  // weak
    host::Ref<host::Transform> tag_chest;  // weak
    host::Ref<AI_Target> whoIsFeedingOnMe;  // weak: the zombie feeding on this dead body
    float timeSinceSpawn = 0.0f;            // [Units: s]
    float timeSpentDead = 0.0f;             // [Units: s] never advanced for the player
    float sightDistance = 500.0f;           // [Units: m]
    bool bISAiSoldier = false;
    bool bISAiZombie = false;
    int32_t despawnCntr = 0;                 // frames toward the next despawn check
    host::Ref<CoverDetector> coverSample;    // weak: made by setupCoverSample
    std::string uiName = "Unnamed Soldier";  // shown on the crosshair and in dialogue
    bool bIsInCover = false;
    bool bIsAlive = true;

    // ---- the registry ----
    static std::vector<AITargetEntry> ai_targets;  // in registration order; pruned of destroyed entries
    static const host::Ray r_unused;                       // the empty ray of mass damage
    static const host::RaycastHit rh_unused;    // the empty hit of mass damage

    // ---- virtual operations, in their order ----
    virtual DialogueType determineDialogueType();                        // None
    virtual bool isAnimal() const;                                       // false
    virtual ViewWeapon* getCurWeapon();                                  // none
    virtual void setupRandomYaw();                                       // nothing
    virtual host::Vector3 getVelocityForRagdoll();                       // zero
    virtual void setHealth(int32_t newHealth);                           // nothing
    virtual bool isLeaderAlive();                                        // false
    virtual bool hasAILeader();                                          // false
    virtual bool isZombie() const;                                       // false
    virtual void onItemTakenOut(UIGridObject* obj);                      // nothing
    virtual bool wantsAdvertiseShop();                                   // false
    virtual void onPlayerBoughtCheckpointPassFrom(AI_Target* curAI);     // nothing
    virtual bool isLeader(AI_Target* leader);                            // false: whether this follows leader
    virtual void setPosition(host::Vector3 p);                           // the world position
    virtual void notifyMyTeammatesThatIWasShot(AI_Target* atker);        // team alarm
    virtual void notifyTeamThatIAmShootingAtEnemy(AI_Target* enemy);     // team alarm
    virtual void onSoundEvent(AI_Target* src, host::Vector3 position, SoundEvent type);  // ignored
    // The one damage entry of every character; true only when this call killed it. Everything but
    // the type and amount may be empty.
    virtual bool applyDamage(DamageType damageType, AI_Target* attacker, int32_t damage, const host::Ray& r,
                             const host::RaycastHit& h, host::Collider* c, host::SceneObject* go);
    virtual TraderSpawn* getMyTraderSpawn();                             // none
    virtual bool isPlayer() const;                                       // false
    virtual std::string getTopBehName();                                 // "[NoBehsHere]"
    virtual void onRagdollGetUpEntirelyFinished(NewRagdoll* rag);        // nothing
    virtual bool hasMyEnemyInTeam(AI_Team team);                         // false

    // ---- registry queries and mass operations (registry order) ----
    // Dead characters and the player included; a filter set to SpecialTeamSkip is off.
    static std::vector<AI_Target*> getAllWithinSphere(host::Vector3 center, float radius, AI_Team skipTeam,
                                                      AI_Team requireTeam);
    // Those of getAllWithinSphere(from, infinity, SpecialTeamSkip, SpecialTeamSkip) whose team is an
    // enemy of `side`; the team is looked at first, so friends cost no position.
    static std::vector<AI_Target*> getEnemiesOf(AI_Team side, host::Vector3 from);
    static float calcDistanceToNearestAliveAI(host::Vector3 p);  // sqrt(FLT_MAX) when nobody lives
    static bool isAnyAliveAIWithinRange(host::Vector3 point, float d);           // the player excluded
    static bool isAnyAlivePlayerEnemyWithinRange(host::Vector3 point, float d);  // the player excluded
    static std::vector<AI_Target*> findAITargetsFollowing(AI_Target* leader);
    static int32_t getZombiesCount();
    static int32_t countAlive();  // among active characters
    static int32_t countDead();
    static int32_t countTeam(AI_Team t);
    static int32_t countTeamAlive(AI_Team t);
    static int32_t countTeamDead(AI_Team t);
    static int32_t countNotTeamAlive(AI_Team t);
    static int32_t countNotTeamDead(AI_Team t);
    // The character a collider belongs to: the AI_Target on its object or nearest ancestor, else,
    // for an object on the "Player" layer, the first one among its descendants (the player's
    // body carries its character below it).
    static AI_Target* targetForCollider(const host::Collider* c);
    static void damageAllAIs(int32_t dmg);  // never the player; no attacker
    static void damageAll_AI_Soldiers(int32_t dmg);
    static void removeAllAIsExceptPlayer();
    static void removeAllAIsOfType(bool bAnimals, bool bZombies);
    static void changeAllTeamsTo(AI_Team t);
    static void sendAllZombiesTowardsPlayer();
    static void event_onPlayerBoughtCheckpointPassFrom(AI_Target* curAI);

    // ---- instance operations ----
    void awakeAITarget();     // joins the registry; every character calls it once when created
    void onDeathCallback();   // tells the game mode, when there is one
    void setSightDistance(float v) { sightDistance = v; }
    host::Vector3 getHeadPosOrOrigin() const;
    host::Vector3 getSpinePosOrOrigin() const;
    host::Vector3 getChestPosOrSpineOrOrigin() const;
    HitLocation determineLocation(host::SceneObject* go) const;
    bool isEnemyToPlayer() const;
    bool isNeutralToPlayer() const;
    bool isFriendsWithPlayer() const;
    bool isPlayerWithinDistanceXZ(float d) const;  // d is a squared distance
    MiniInventory* registerInventory();            // adds one when the character has none
    void setupCoverSample();                       // the invisible cover-detecting sphere

    // The per-frame step every character runs (the kinds call it from their own update): age,
    // and the despawn of a dead body the camera does not look at.
    void updateAITarget();
    void update() override { updateAITarget(); }
    void onDestroy() override;

    static void describe(host::TypeBuilder<AI_Target>& t);

private:
    // Snapshot of the live registry: walks are never disturbed by characters registering or
    // leaving meanwhile.
    static std::vector<AI_Target*> liveTargets();
    // Registered characters at most `radius` from `center`, in registry order, found through a grid
    // of their positions that is rebuilt only when something moved or the registry changed.
    static std::vector<AI_Target*> targetsNear(host::Vector3 center, float radius);
    void alarmTeammatesAbout(AI_Target* other);
};
