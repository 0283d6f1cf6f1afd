// The one component of every item: weapons, tools, grenades, ammunition, food, medicine, materials,
// helmets, traps and the sleeping bag. The same component serves an item lying loose in the world,
// held in a hand, inside a container's list (its object inactive) or in the player's inventory.
// Its kind is `itemType`; `curClipSize` holds a weapon's loaded rounds or any other item's stack
// size. Items are clones of templates registered with WeaponManager, so the template's values are
// the item's data.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/BinaryRecord.h"
#include "host/core/Object.h"
#include "host/math/Math.h"
#include "host/physics/Physics.h"
#include "host/ui/Sprite.h"
#include "items/InteractionableBase.h"
#include "items/DamageType.h"
#include "items/ItemType.h"

namespace host {
class AudioClip;
class AudioSource;
class Camera;
class Collider;
class ParticleSystem;
class Rigidbody;
}  // namespace host
class AI_Target;
class BodyPartRemoveOnDespawn;
class GroundItemsSpawner;
class UIGridObject;
class WeaponAttachment;

#define SCOPE_MODE_LIST(X) X(IronSight, 0) X(SniperScopeBasic, 1)
HOST_ENUM(ScopeMode, int32_t, SCOPE_MODE_LIST)

#define ATTACHMENT_SLOT_TYPE_LIST(X) X(Silencer, 0) X(Scope, 1)
HOST_ENUM(AttachmentSlotType, int32_t, ATTACHMENT_SLOT_TYPE_LIST)

class ViewWeapon : public InteractionableBase {
    HOST_COMPONENT(ViewWeapon, InteractionableBase)
public:
    static constexpr size_t RecordBytes = 34;  // the item record: type, position, rotation, count

    static std::vector<host::Ref<ViewWeapon>> instances;  // every registered live item

    ItemType itemType = ItemType::None;
    WPAnimGroup animGroup = WPAnimGroup::SMG;
    int32_t curClipSize = 15;  // loaded rounds, or the stack size
    int32_t maxClipSize = 30;  // clip capacity, or the largest stack
    ItemType ammoType = ItemType::Ammo_Pistol_9mm;  // what reloads it; what launchers fire
    int32_t bulletCountForSingleAmmoRound = 1;      // rays or projectiles per shot
    int32_t bulletDamage = 10;                      // of one ray hit
    float baseShootSpread = 1.0f;
    float delayBetweenShots = 0.2f;  // [Units: s]
    float canFireAfterTime = 0.0f;   // [Units: s] game time of the next allowed shot
    bool bSemiAuto = false;          // one shot per press
    float viewKickPitch = -5.0f;     // [Units: degrees] of one shot
    float time_reloadDetachClip = 0.25f;  // [Units: s]
    float time_reloadAttachClip = 2.05f;  // [Units: s]
    bool bReloadHandLeft = false;
    bool bLeftHanded = false;
    ScopeMode scopeMode = ScopeMode::IronSight;
    int32_t price = 15;  // of one unit
    int32_t gridW = 2;   // [Units: grid cells]
    int32_t gridH = 1;
    host::Ref<host::Sprite> icon;                  // inventory and shop picture; none until content sets it
    int32_t param_addFood = 0;                     // food one unit gives when consumed
    int32_t param_addHealth = 0;                   // health one unit gives when consumed
    std::shared_ptr<host::AudioClip> customShootSound;  // shared; replaces the default shot sound
    host::Ref<host::SceneObject> pfb_explosion;    // weak: template of the explosion or smoke
    host::Ref<host::SceneObject> owner;            // weak: the holder, none while it lies loose
    host::Ref<AI_Target> owner_ai;                 // weak: the owner's character, cached by setOwner
    host::Ref<GroundItemsSpawner> spawner;         // weak: the ground spawner that made it
    host::Ref<BodyPartRemoveOnDespawn> nullThisRefWhenPickedUp;  // weak: the body part wearing it
    host::Ref<UIGridObject> linkedUISlot;          // weak: the inventory tile showing it (set by the tile)
    host::Ref<ViewWeapon> bolt;                    // weak: the crossbow's visible bolt
    host::Ref<host::Transform> tag_arrow;          // weak: where the crossbow's visible bolt sits
    host::Ref<host::Transform> tag_silencer;       // weak: found at wake among the descendants
    host::Ref<host::Transform> tag_scope;          // weak: found at wake among the descendants
    host::Ref<host::Transform> muzzle;             // weak: forward is the firing direction
    host::Ref<host::Transform> meleePoint;         // weak: the direct child "MeleePoint"
    host::Ref<host::Rigidbody> rb;                 // weak: added by ensureHasRigidBody
    host::Ref<host::Collider> col;                 // weak: the collider on the item's own object
    host::Ref<host::AudioSource> myAudioSource;    // weak
    host::Ref<host::ParticleSystem> muzzleFlash;   // weak: made on the first shot, a child of the muzzle
    host::Vector3 startScale = host::Vector3::one();  // local scale at wake
    host::Ray fireRay;                             // the last shot's ray

    // Shared by all items, computed when an item starts.
    static inline const std::vector<std::string> maskString_shootRay = {
        "Default", "Zombie", "Human", "Vehicle", "Water", "Buildable", "BirdCol", "Bird"};
    static inline int32_t mask_shootRay = 0;
    static inline const std::vector<std::string> maskString_onlyZombieHeadExtra = {"ExtraZombieHeadCollider"};
    static inline int32_t mask_onlyZombieHeadExtra = 0;
    static inline int32_t layer_player = 0;
    // Fills the three above; also run by the player's start, whose building and carrying rays use
    // them before any item may have started.
    static void computeLayerMasks();

    // ---- registry and queries ----
    // Registered items that are active, have no owner and lie strictly closer than rad.
    static std::vector<ViewWeapon*> getInstancesWithinRange(host::Vector3 pos, float rad);
    void addSelfToInstancesList();  // once
    void removeSelfFromInstancesList();

    // ---- owner and links ----
    void setOwner(host::SceneObject* no);  // nothing when already the owner
    bool hasAliveOwner() const;
    void disconnectFromGroundItemSpawner();
    void disconnectFromWielderBody();  // the body wearing it as a helmet forgets it
    void refreshLinkedUI();            // the tile refreshes its text

    // ---- physics and display ----
    void ensureHasRigidBody();  // continuous detection, drag 0.5, angular drag 1
    void disableRigidBody();    // kinematic
    void enableAllColliders();
    void disableAllColliders();
    void restoreStartScale();
    host::Rigidbody* setupGrenade();  // a thrown grenade: collider, simulated body, GrenadePhysics

    // ---- count ----
    int32_t getCurClipSize() const { return curClipSize; }
    int32_t getMaxClipSize() const { return maxClipSize; }
    void setCount(int32_t count) { curClipSize = count; }  // nothing else
    bool hasEmptyClip() const { return curClipSize == 0; }
    bool hasFullClip() const { return curClipSize == maxClipSize; }
    bool canFireAgain() const;       // the game time has passed canFireAfterTime
    void addToClip(int32_t toFill);  // then bolt and tile refresh
    void fillClip();                 // to maxClipSize, then bolt and tile refresh
    void fillClip(int32_t toFill);   // to toFill, then bolt and tile refresh

    // ---- labels ----
    std::string getLabel() const override;      // "Rifle(12/30)" for a weapon with a clip
    std::string getLabelNoMaxClipSize() const;  // "Bandage (3)"; the plain name below 2
    std::string getHint() const override;       // "Press USE to pick up"
    virtual void onPickedUp() {}                // the sleeping bag and the motor trap act on these
    virtual void onPlacedOnGround() {}

    // ---- category tests on itemType and animGroup ----
    bool isWeapon() const { return ItemCategory::isWeapon(itemType); }
    bool isHelmet() const { return ItemCategory::isHelmet(itemType); }
    bool isWeaponWithClip() const { return ItemCategory::isWeaponWithClip(itemType, animGroup); }
    bool isAmmo() const { return ItemCategory::isAmmo(itemType); }
    bool isFood() const { return ItemCategory::isFood(itemType); }
    bool isMedical() const { return ItemCategory::isMedical(itemType); }
    bool canBeUsedToHealPlayer() const { return ItemCategory::canBeUsedToHealPlayer(itemType); }
    bool hasAttackCapability() const { return ItemCategory::hasAttackCapability(itemType); }
    bool hasAutoFastReload() const { return ItemCategory::hasAutoFastReload(itemType); }
    bool isNonStackableItem() const { return ItemCategory::isNonStackableItem(itemType, animGroup); }
    bool isGun() const { return ItemCategory::isGun(animGroup); }
    bool isMelee() const { return ItemCategory::isMelee(animGroup); }
    bool isGrenade() const { return ItemCategory::isGrenade(animGroup); }
    int32_t getPrice() const;  // per unit times the count for stacks and grenades

    // ---- firing (ViewWeaponFire.cpp) ----
    // Fires once for `owner` (required): muzzle flash, one spread ray per pellet, a projectile or
    // the ray's hit, the gunfire alert, the count and the sound. Without a camera the ray leaves
    // the muzzle with five times the spread.
    void doFire(AI_Target* owner, host::Camera* cam, float spreadMult, AttackType atkType);
    // One ray hit: grass, birds, pushes, breakables, the character, effects and team alarms.
    void applyWeaponHitEffect(AI_Target* owner, AttackType atkType, host::Camera* cam, const host::RaycastHit& rh);
    void handleDryFire();  // the click of an empty weapon; the next try waits twice the delay
    static bool checkForFriendlyFireExceptPlayer(const AI_Target* z, const AI_Target* owner_ai);
    host::AudioSource* getAudioSourceToUse();
    void ensureHasAudioSource();

    // ---- crossbow: shows a bolt on a crossbow holding exactly one and showing none ----
    void crossbow_ensureVisualBoltExist();

    // ---- attachments ----
    host::Transform* selectParentForAttachment(AttachmentSlotType t) const;
    bool hasAttachmentOfType(AttachmentSlotType t) const;
    void deleteAttachmentOfType(AttachmentSlotType t);
    void setRandomAttachmentOfType(AttachmentSlotType t);
    void attachAttachment(WeaponAttachment* a);
    void toggleRandomAttachmentOfType(AttachmentSlotType t);
    WeaponAttachment* getScopeAttachment() const;
    host::Transform* findScope() const;  // first direct child whose name contains "Scope"

    // ---- the item record ----
    void writeTo(host::BinaryWriter& bw) const;
    // Position, rotation and count; the type has been read by the caller. Non-finite values are
    // refused with a warning (the pose stays, the count becomes 0), and false is answered when the
    // record is cut short.
    bool readFrom(host::BinaryReader& br);
    // A new item from a record, without owner; none when the type has no template (the rest of the
    // record is skipped so the reader stays aligned) or the record is cut short or broken.
    static ViewWeapon* readAndInstantiateFrom(host::BinaryReader& br);

    void awake() override;
    void start() override;
    void update() override;     // the muzzle's debug line in development builds
    void onDestroy() override;  // leaves the registry and the inventory tile

    static void describe(host::TypeBuilder<ViewWeapon>& t);

private:
    void makeMuzzle();
};
