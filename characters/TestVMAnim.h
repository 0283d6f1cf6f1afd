// The player character: the one registered character of the faction Player, reached through
// `Singleton`. The component sits on the first-person view model (the hands); at start it builds
// the camera rig around the character-motor object that carries the body, then places the player
// for a saved game, a game mode or a new game with the chosen location and role.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "characters/AI_Target.h"
#include "characters/ButtonAction.h"
#include "characters/PlayerHands.h"
#include "characters/PlayerSkills.h"
#include "characters/SpawnRole.h"
#include "foundation/MyAdsLib.h"
#include "ai/SpawnLocation.h"
#include "host/core/BinaryRecord.h"
#include "host/core/Routine.h"
#include "items/ItemType.h"
#include "items/SharedPrefabCode.h"
#include "items/ViewWeapon.h"

namespace host {
class Animation;
class AudioClip;
class AudioSource;
class Camera;
class CharacterController;
}  // namespace host

class AirStrafingController;
class Buildable;
class CharacterMotorC;
class GiveItem;
class InteractionableBase;
class ViewBobbing;
struct Offset;

#define MOVE_TYPE_LIST(X) X(None, 0) X(Noclip, 1) X(Character, 2) X(Skimmer, 3)
HOST_ENUM(MoveType, int32_t, MOVE_TYPE_LIST)

#define MOVE_STANCE_LIST(X) X(Stand, 0) X(Crouch, 1) X(Prone, 2) X(Dead, 3)
HOST_ENUM(MoveStance, int32_t, MOVE_STANCE_LIST)

#define BASE_ATTACK_MODE_LIST(X) X(None, 0) X(Zombies, 1) X(Soldiers, 2)
HOST_ENUM(BaseAttackMode, int32_t, BASE_ATTACK_MODE_LIST)

class TestVMAnim : public AI_Target {
    HOST_COMPONENT(TestVMAnim, AI_Target)
public:
    static inline host::Ref<TestVMAnim> Singleton;  // the one player, set when it starts
    static inline bool bLastInputEnabled = false;   // the input gate as the last late step saw it
    static inline const host::Vector3 halves{0.5f, 0.5f, 0.5f};  // screen centre in viewport terms

    // Camera-rig heights of the stances [Units: m]
    static constexpr float kStandRigHeight = 1.3f;
    static constexpr float kCrouchRigHeight = 0.6f;
    static constexpr float kDeadRigHeight = 0.2f;
    static constexpr float kPitchLimit = 80.0f;  // [Units: degrees]
    static constexpr float kViewModelFov = 60.0f;  // [Units: degrees] the hands' camera, whatever the zoom
    static constexpr int kRollSucceedsFrom = 51;  // a roll of 0..99 succeeds from this on: 49 in 100

    // ---- fields, in declaration order ----
    bool DEVELOPER_AimOffsets = false;  // the camera stops following the aim offset
    int32_t layer_buildable = 0;
    PlayerSkills skills;
    host::Ref<host::AudioSource> audioSrc;           // weak: the player's own source
    host::Ref<ViewWeapon> wpn;                       // weak: the item in hand
    host::Ref<host::Transform> wpn_scope;            // weak
    host::Ref<ViewWeapon> nextWeapon;                // weak
    host::Ref<host::SceneObject> handsMeshObject;    // weak: scene
    host::Ref<host::SceneObject> clip;               // weak: the magazine during a reload
    WeaponState wpState = WeaponState::Idle;
    host::Ref<host::Transform> bone_handRight;       // weak: "Bone49"
    host::Ref<host::Transform> bone_handLeft;        // weak: "Bone27"
    host::Ref<host::Transform> bone_eyes;            // weak: "Bone7"
    host::Ref<host::SceneObject> viewmodelContainer;  // weak: made at start
    host::Ref<host::SceneObject> bobbingContainer;    // weak: made at start
    host::Ref<host::SceneObject> cameraContainer;     // weak: made at start
    host::Ref<host::Transform> bone_eyes_fixed;       // weak: "MyEyes" under the eye bone
    host::Ref<host::Camera> cam;                      // weak: scene
    host::Ref<host::Camera> viewModelCam;             // weak: made at start; draws the hands over the world
    float animSpeed = 1.0f;
    float fov_default = 60.0f;  // [Units: degrees]
    float fov_aim = 30.0f;
    float fov_scope = 30.0f;
    float targetFov = 60.0f;
    host::Ref<host::Animation> an;  // weak: the hands' clip player
    bool bAim = false;
    std::string curAnim;
    std::string curSubAnim = "_Idle";
    MoveType moveType = MoveType::None;
    host::Ref<CharacterMotorC> ch;                  // weak: scene; its object is the body
    host::Ref<AirStrafingController> chQ;           // weak: found by setMoveType
    host::Ref<host::CharacterController> cc;        // weak: found by setMoveType
    MoveStance stance = MoveStance::Stand;
    float curMoveSpeed = 0.0f;                      // [Units: m/s]
    host::Vector3 currentCharAttachOfs;             // target height of the camera rig
    host::Ref<ViewBobbing> vb;                      // weak: added at start
    int32_t rayMaskDefaultHitbox = 0;
    int32_t incoming_bandits_count = 0;
    int32_t incoming_bandits_price = 0;
    BaseAttackMode banditsAttackMode = BaseAttackMode::None;
    std::vector<host::Ref<AI_Target>> teamAttackingPlayerBase;  // weak
    std::string delayedMessageToPost;
    std::string delayedMessageToPost2;
    host::Vector3 lastRespawnPos;
    bool bAmmoGuiDirty = false;                 // the ammunition display is redrawn at the next late step
    std::shared_ptr<Offset> curAimOffset;       // shared with the offsets table; none without one
    host::Ray melee_r;
    host::RaycastHit melee_rh;
    bool melee_bStop = false;
    float melee_maxDist = 0.0f;
    bool melee_bDidHitEffectDuringSwing = false;
    AttackType curAtkType = AttackType::Shoot;
    bool bNewAxeFire = true;
    bool bLastFireWasDry = false;
    float viewKickPitchOfsAccum = 0.0f;  // [Units: degrees] recoil still to recover
    float moveSpeed_run = 4.0f;          // [Units: m/s]
    float moveSpeed_crouch = 2.0f;
    float moveSpeed_sprint = 9.0f;
    float moveSpeed_aim = 2.0f;
    float currentPlacingRotation = 0.0f;  // [Units: degrees]
    int32_t curBuildable = 0;
    float timeUntilShowNextMaterialsForAd = 0.0f;
    host::Ref<InteractionableBase> carrying;  // weak
    float camPitch = 0.0f;                    // [Units: degrees]
    float camYaw = 0.0f;
    float timeUntilShowReviveForAd = -1.0f;
    bool bBuilding = false;
    host::Ref<Buildable> creatingBuildable;  // weak
    std::array<host::Collider*, 64> buffer64{};  // overlap query buffer; borrowed for one query
    CanPlaceOnResult lastPlaceResult = CanPlaceOnResult::Not;
    PlaceModeRotExtra placeRotSide = PlaceModeRotExtra::Default;
    float timeUntilAutoAimEnabled = 0.0f;
    float timeSinceLastAutoAimTargetFound = 999.0f;
    float lastAimTowardsOffset = 0.0f;
    bool bPlaceOnGroundOkPos = false;
    bool bBuildingBlockedByEnemyProximity = false;
    float standHeight = 1.6f;  // [Units: m]
    float crouchHeight = 0.8f;
    host::Ref<ViewWeapon> targetActivateWeapon;  // weak: the item the next update takes in hand
    int32_t priSwitch = 0;                       // alternates primary and secondary melee swings
    host::Ref<ViewWeapon> reloadingWeapon;       // weak: the item whose reload stages are pending
    bool bCurAnimMissing = false;                // the last requested clip did not exist
    host::Vector3 lastPlacePoint;                // the surface point of the last valid-looking preview
    host::Ref<host::Collider> lastPlaceSurface;  // weak: the collider it lay on
    host::Vector3 carryPickupPos;                // where the carried object was picked up
    host::Quaternion carryPickupRot;

    // ---- character base ----
    bool isPlayer() const override { return true; }
    void setPosition(host::Vector3 p) override;  // moves the motor's object
    // Forwards to the player's health unless dead; never reports a kill.
    bool applyDamage(DamageType damageType, AI_Target* attacker, int32_t damage, const host::Ray& r,
                     const host::RaycastHit& h, host::Collider* c, host::SceneObject* go) override;
    void onItemTakenOut(UIGridObject* obj) override;  // an item left the player's inventory

    // ---- life cycle and items ----
    void giveWeapon(ItemType t, int32_t count);  // grenades one item per unit
    void giveWeapon(const std::string& itemName, int32_t count);
    void giveAmmoFor(ItemType t, int32_t count);
    void executeGive(GiveItem* giveItem);
    void giveInternal(ViewWeapon* inst, int32_t count);  // into the inventory, else dropped beside
    static void playSoundSafe(const std::shared_ptr<host::AudioClip>& clip);
    void playOnce2D(const std::shared_ptr<host::AudioClip>& clip);
    static bool canCameraSeePoint(host::Vector3 p);
    static host::Vector3 getPositionSafe();
    float getLevel() const { return static_cast<float>(skills.level); }
    PlayerSkills& getSkills() { return skills; }
    void addExp(int32_t v);  // the pickup feed, then the skills record
    void refreshAmmoCountsGUI() { bAmmoGuiDirty = true; }
    void warpTo(SpawnLocation lc, AI_Target* togetherWith);  // fast travel
    void onGameLoadedSuccess();
    void writeToFile(host::BinaryWriter& bw) const;
    // The player record; false with an error when it is cut short or broken, and then nothing of
    // it is applied.
    bool readFromFile(host::BinaryReader& br);
    // Walks past a player record without applying it: false with the reason when it is cut short,
    // holds more tiles than fit or a pose that is not a number.
    static bool skipRecord(host::BinaryReader& br, std::string& why);
    void onReviveShowCurrentInventoryWeapon() { wpn.reset(); }
    void delayedPostMessage(const std::string& s) { delayedMessageToPost = s; }
    void delayedPostMessage2(const std::string& s) { delayedMessageToPost2 = s; }
    void giveMeleeWeapons();
    void giveCustomizableWeapons();
    void giveItemSMG1();
    void giveItemIceAxe();
    static std::string transformToString(const host::Transform& t);
    // The new-game start: spawn point, kit and welcome text (start step 13).
    void startNewGame();
    static std::string welcomeText(SpawnRole role, const std::string& locationText);

    // ---- movement and camera ----
    void buildViewModelCamera();  // the camera that draws the hands and the held item over the world
    void refreshViewModelCamera();  // on while the player's own camera is the one looked through
    void setMoveType(MoveType nmt);
    void setMoveStance(MoveStance ns);
    void updateCameraLerps(float dt);
    void updateViewHeightLerp(float dt);
    float speedLimit() const;  // this frame's curMoveSpeed

    // ---- input actions ----
    virtual void onKeyDown(ButtonAction action);
    virtual void onKeyHeld(ButtonAction action);
    virtual void onKeyUp(ButtonAction) {}  // does nothing
    static bool isInputEnabled();  // false while a modal screen is shown
    void processCursorVisiblity();
    void onUseButton();
    void onEatButton();
    void onHealButton();
    void onPauseButton();
    void showInventory();
    void showSkillsWindow();
    void selectNextBuildable() { scrollBuilds(+1); }
    void selectPrevBuildable() { scrollBuilds(-1); }

    // ---- the held item (PlayerHands.cpp) ----
    void activateWeapon(ViewWeapon* weapon);  // the item the next update takes in hand
    void setupWeapon(ViewWeapon* newW, bool immediateRaiseNew);  // lowers the held item first
    void setupRaiseWeapon(ViewWeapon* newWeapon);                // puts it in hand and raises it
    void updateWeaponLogic();  // the hands' state machine, once per late step
    void setSubAnim(const std::string& name, float crossFade);  // a sub-animation of the held item
    void myPlay(const std::string& s, float crossFade);          // a first-person clip by its full name
    std::string getWPAnimGroup() const;       // the group part of the held item's clip names
    bool hasSubAnim(const std::string& name) const;
    void refreshCurrentWeaponCamOffset();     // the target field of view and aim pose
    void disableAimIfNeeded();
    void disableScopeIfNeeded();
    void showGUISniperScope();
    ScopeMode getScopeMode() const;
    void toggleShow();
    std::string getCurrentWeaponName() const;  // "Unarmed" with empty hands
    ItemType getItemType() const;
    ItemType getCurrentWeaponType() const { return getItemType(); }
    bool hasInHand(ItemType tt) const;
    void refreshWeaponAttachment();  // the held item under its hand with its kind's pose

    // ---- firing, reloading, aiming and zoom (PlayerHands.cpp) ----
    void requestFire(bool bHeld);
    void doFire();
    void startMeleeAttack(bool primary);  // the sweep, or the older single attack when bNewAxeFire is off
    void doViewKick(float pitchOfs, float yawOfs);  // yawOfs has no effect
    bool requestReload();
    void ReloadStage1();  // the magazine comes out; called by name after a delay
    void ReloadStage2();  // the magazine goes back and is filled
    void weaponFillClip();
    void destroyClipIfPresent();
    void toggleAim();
    void onAimOffsetReached();
    void changeZoom(float d);  // the scope's field of view, kept within 5..30 degrees

    // ---- building with the hammer (TestVMAnimBuilding.cpp) ----
    void updateBuildingLogic(bool nb);  // per frame; nb: the hammer is in hand
    void scrollBuilds(int32_t ofs);     // wraps both ways; nothing without templates
    void refreshBuildableSelection();   // a new preview of the selected template
    void ensureHasCreatingBuildable();
    void refreshBuildableRequirementsAndCounts();  // the building panel for the preview
    // The preview of any object: on the aimed surface, snapped to buildings, tinted green where
    // it may be placed and red elsewhere. Sizes are zero for carried objects and items.
    void runPlaceOnGroundFor(host::SceneObject* place_go, float ofsY, host::Vector3 originalSize);
    CanPlaceOnResult canPlaceOn(host::Collider* col) const;
    bool canPlaceOnLayer(int layer) const;
    bool canPlaceOnObject(host::Collider* col) const;  // false on a workbench
    void tryToPlaceCreatingObjectOnGround();  // the hammer swing's closing check
    bool isBuildingNow(SharedPrefabCode c) const;
    static void setCollidersState(host::SceneObject* go, bool b);  // go and all its descendants
    void trySpawnTree(SharedPrefabCode cd);

    // ---- carrying and putting items down (TestVMAnimBuilding.cpp) ----
    void onCarryButton();
    void tryToPlaceCarryingObjectOnGround();  // only on a valid spot
    void setDefaultCarryObjectOffset();       // 1.5 m ahead of and 1 m below the camera
    bool isCarryingNow() const;
    void updateCarryingPreview();             // each late step while carrying
    void placeCurrentItemOnGround();
    void placeCurrentItemOnGround_singleCharge();  // one unit of the held item
    void placeCurrentItemOnGround_wholeWeaponWithClip();

    // ---- auto-aim (PlayerAutoAim.cpp) ----
    static constexpr float kAutoAimZombieReach = 10.0f;  // [Units: m]
    static constexpr float kAutoAimOtherReach = 50.0f;   // [Units: m]
    static constexpr float kAutoAimMinCos = 0.8f;        // about 36.9 degrees off the view
    static constexpr float kAutoAimSpeed = 100.0f;       // [Units: degrees/s] while far off
    void updateAutoAim();  // turns towards the best enemy near the view centre
    // Towards the better visible of head and chest (a tie goes to the chest); 9999 without a camera.
    float aimTowardsSmart(AI_Target* tg, float speed);
    // One easing step of the camera angles towards p; answers |yaw error| + |pitch error| in degrees
    // before the step, the yaw error taken the short way round; 9999 without a camera.
    float aimTowards(host::Vector3 p, float speed);
    // How clear the line from r's origin to p is: 1 clear, 10 when it meets tg itself, else the
    // clear fraction of the way.
    float myCheckRay(host::Ray r, host::Vector3 p, AI_Target* tg);
    static float calcMult(float a);  // |a| / 15 below 15 degrees, else 1

    // ---- melee and throwing (PlayerMelee.cpp) ----
    static constexpr int kMeleeChecks = 40;
    static constexpr float kMeleeCheckDelay = 0.025f;  // [Units: s] not scaled by animSpeed
    static constexpr float kMeleeReach = 3.0f;         // [Units: m]
    static constexpr int32_t kMeleeDamage = 10;
    static constexpr int kClosingCheck = 10000;        // the index of the check through the screen centre
    host::Routine axeAttackCoro(int type);  // one swing's sweep: 0 primary, 1 secondary
    void doPlayerMelee(int i);
    void doPlayerMeleeInternal(int i, bool bApplyForce);
    void doExtraPlayerMeleeCheck();  // the closing check; in building mode it places the building
    void doAxeMeleePrimary();
    void doAxeMeleeSecondary();
    void playSwingSound();
    void doGrenadeThrow();
    void takeCurHandItemCharge(int cnt);
    // The chance in 100 that a rock gives a stone to a swing with `tool`, and the roll of 0..99 that
    // decides it.
    static int rockStoneChance(ItemType tool);
    static bool rockGivesStone(ItemType tool, int roll) { return roll < rockStoneChance(tool); }

    // ---- death, revival and base attacks (PlayerDeath.cpp) ----
    void onPlayerDead(DamageType damageType, AI_Target* attacker);
    // While dead: counts down to the revival offer; without a message box revives at once.
    void updateRevivalCountdown(float dt);
    void revoke_death_yes();
    void revoke_death_no();
    // Finished revives in place with three times the health; any other outcome the plain way.
    void rewardedVideo_revokeDeath(MyAdResult message);
    void respawnPoorVersionOnSleepingBag();  // the penalty, then at the bag or the last start
    void takeDeathPenaltyExp();
    void setPositionToLastRespawnPos() { setPosition(lastRespawnPos); }
    void announceBaseAttack();     // a loaded game: "Zombies approaching!"
    void handler_bandits_pay();    // pays, or without the money fights
    void handler_bandits_fight();
    void spawnBaseAttackSquad();   // the squad at the zombie spawn points around the base
    // The spawn point of each attacker: the points nearest first, the first `count` of them, from a
    // random start index in turn. Empty without points.
    static std::vector<size_t> baseAttackOrder(std::vector<float> pointDistances, int32_t count);
    void onAIZombieDeath(AI_Target* z, AI_Target* attacker);
    void onAISoldierDeath(AI_Target* s, AI_Target* attacker);
    void extraMaterials_yes();
    void extraMaterials_no();
    void rewardedVideo_extraMaterials(MyAdResult message);

    // ---- frame callbacks ----
    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    static void describe(host::TypeBuilder<TestVMAnim>& t);

private:
    void giveRoleKit(SpawnRole role);
    void giveWithAmmo(ItemType t, int32_t count, int32_t ammo);
    void buildRig();
    void finishStart();                          // the rest of the start: a save, a game mode or a new game
    host::Routine finishStartOnceModulesAreIn();  // the same, once the map's module scenes are loaded
    void refreshAmmoDisplay();
    void flushDelayedMessages();
    void onAttackerDeath(AI_Target* dead, AI_Target* attacker);
    void placeAt(host::SceneObject& place_go, float ofsY, const host::RaycastHit& hit, host::Collider& hitCol);
    bool isFreeSpace(host::SceneObject& place_go, host::Vector3 originalSize, host::Collider* hitCol);
    bool isPlaceHiddenFromCamera() const;  // something stands between the camera and the spot
};
