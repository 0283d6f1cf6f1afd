// The common body of every AI character (soldier, zombie, animal): senses with a field of view and
// a timed search for the nearest visible enemy, the current enemy and breakable object to attack,
// hearing, movement on the navigation mesh, animator helpers, the melee hit, helmets, the ragdoll's
// rigid bodies and a one-shot sound source.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "characters/AI_Target.h"
#include "items/ItemType.h"
#include "items/SharedPrefabCode.h"

namespace host {
class Animator;
class Camera;
class AudioClip;
class AudioSource;
class NavMeshAgent;
class Rigidbody;
}  // namespace host

class DestroyableBase;
class ZombieSpawnPoint;

class AI_Base : public AI_Target {
    HOST_COMPONENT(AI_Base, AI_Target)
public:
    // ---- fields, in declaration order ----
    SharedPrefabCode soldierType = SharedPrefabCode::SoldierMilitary;  // species or look of the body
    float fov = 180.0f;                             // [Units: degrees] full field of view
    float timeSinceSetEnemy = 999.0f;               // [Units: s]
    float timeSinceSeenEnemy = 999.0f;              // [Units: s] zombies never advance it
    float enemySenseDistanceWithoutFOV = 0.0f;      // [Units: m] noticed whatever the view and walls
    host::Vector3 lastSeenEnemyPosition;
    host::Ref<host::NavMeshAgent> nma;              // weak: on the body or its "_Wrapper" parent
    host::Ref<host::Animator> an;                   // weak: none for bodies on legacy clips
    host::Ref<AI_Target> myEnemy;                   // weak: the character it is after
    bool bCanMove = true;
    float fieldOfViewDot = 0.0f;                    // cos(fov / 2)
    host::Ref<host::Transform> tag_helmet;          // weak: helmet mount under the head, made on first use
    host::Ref<host::AudioSource> audioSrc;          // weak
    host::Ref<DestroyableBase> myEnemyDestroyable;  // weak: the breakable object it attacks
    host::Ref<ZombieSpawnPoint> myZombieSpawn;      // weak: the spawn point that made it
    float lastSeeDistSquare = 0.0f;                 // measured by the last canSee
    float sightSquare = 0.0f;
    float enemySenseDistanceWithoutFOVSquare = 0.0f;
    host::Vector3 lookRayStartPos;
    host::Vector3 thisForward;
    host::Vector3 thisPosition;
    float bestDistSquare = 0.0f;                    // shrinks to the nearest candidate during a search
    float timeUntilNextFindEnemy = 0.0f;            // [Units: s]
    bool bHadDeadMyEnemy = false;
    int32_t mask_canSeeRay = 0;
    std::vector<host::Ref<host::Rigidbody>> ragdollBodies;  // weak
    std::vector<std::string> maskStrings_canSeeRay{"Default"};
    host::Ref<ViewWeapon> curHelmet;                // weak
    int32_t helmetHitsTaken = 0;

    static const host::Ray tmpRay;                  // the empty ray and hit of melee damage
    static const host::RaycastHit tmpHit;
    static const host::Ray g_ray;
    static const std::vector<ItemType> g_allHelmets;  // the ornamental helmet twice: half of the picks

    // ---- replaced and added virtual operations ----
    void setPosition(host::Vector3 p) override;      // warps the agent when it can, else moves the body
    bool hasMyEnemyInTeam(AI_Team t) override;
    virtual void sendAlertTowards(host::Vector3 position);  // nothing here
    virtual void onEnemyKilledByMelee(AI_Target* tg);        // nothing here

    // ---- creation steps, called by the kinds ----
    void awakeBaseAI();
    void setupNavMeshAgent();  // the body's own agent, or a "_Wrapper" parent carrying a new one

    // ---- senses and enemy ----
    void recalcFovDot();
    void setFOV(float nf);
    void setupVariablesForCanSee();
    bool canSee(AI_Target* ai);                     // after setupVariablesForCanSee
    void findEnemyInFOV();
    void doFindEnemyInFOVIfNeeded(float refreshDelayMult);
    // Takes newEnemy by the switching rules; none clears the enemy.
    virtual void setMyEnemy(AI_Target* newEnemy, bool bForceAlert);
    bool hasAliveEnemy() const;
    bool isMyEnemyNullOrDead() const;
    bool isMyEnemyNotNullAndDead() const;
    bool canFeedOnMyEnemy() const;
    bool isMyEnemyWithinDistance(float d) const;    // strictly inside d
    std::string getMyEnemyName() const;             // "NULL" without one
    std::string getMyEnemyDestroyableName() const;
    static void broadcastSoundEvent(AI_Target* owner, host::Vector3 position, float maxDist, SoundEvent type);

    // ---- movement and turning ----
    void SetDestinationSafe(host::Vector3 v);       // only while on the mesh
    void StopSafe();
    bool hasAgentReachedTarget() const;
    float rotateTowardsYaw(host::Vector3 p, float speed);   // answers |yaw delta| before the turn, degrees
    float rotateTowardsYaw_Player(float speed);
    static float getSmoothScale(float delta);

    // ---- animation helpers (false without an animator) ----
    bool isAnimPlaying(int32_t layerIndex, float marg) const;
    bool isAnimPlaying(int32_t layerIndex) const;
    bool AnimatorIsFinished(int32_t stateHash, int32_t layerIndex, float reqFrac) const;
    bool AnimatorIsFinished(const std::string& stateName, int32_t layerIndex, float reqFrac) const;

    // ---- combat, equipment, physics ----
    void doMeleeAttack();
    bool hasHelmet() const;
    void setHelmet(ItemType tt);
    void setHelmet(const std::vector<ItemType>& tt);
    void setRandomHelmet();
    void ensureHasTagHelmet();
    bool hasRagdollAvailable() const { return !ragdollBodies.empty(); }
    void setRBState(bool kinematic);
    void resetRagdollForces();
    void ensureHasAudioSource();
    void playSound(const std::shared_ptr<host::AudioClip>& ac);  // once; nothing for none

    // ---- registry counts ----
    static int32_t countAliveAIs();
    static int32_t countDeadAIs();
    static int32_t countHumanAIs();
    static int32_t countZombieAIs();

    void awake() override { awakeBaseAI(); }
    static void describe(host::TypeBuilder<AI_Base>& t);

protected:
    static host::Camera* mainCamera();  // the main camera, looked up once a frame
    // A character whose object is switched off (the player inside a car) is neither sensed, heard
    // nor hit.
    static bool isPresent(const AI_Target* t);
};
