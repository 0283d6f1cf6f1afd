// Breakable objects: doors, planks, windows, crates, glass panes, wrecks and trees. DestroyableBase
// holds integer health, takes damage from weapons, melee, explosions and zombies through one
// operation, shows a crack overlay as health falls, yields wood or glass to the player's melee
// hits on harvestable kinds, and on death runs a kill that each kind replaces. The base kill
// shatters the object, removes it, opens a door it kept shut and collapses what it held up.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/BinaryRecord.h"
#include "host/core/Object.h"
#include "host/math/Math.h"
#include "host/render/Material.h"
#include "host/render/Mesh.h"
#include "items/DamageType.h"
#include "items/ItemType.h"
#include "items/MatterType.h"

namespace host {
class Collider;
class HingeJoint;
class FixedJoint;
class Rigidbody;
}  // namespace host
class AI_Target;
class BaseDestroyableAnimation;
class DestroyableOpenableDoor;
class UniversalCrack;

#define HARVESTABLE_TYPE_LIST(X) X(None, 0) X(WoodOnly, 1) X(Glass, 2) X(Car, 3)
HOST_ENUM(HarvestableType, int32_t, HARVESTABLE_TYPE_LIST)

#define JOINT_BREAKER_MODE_LIST(X) X(OnlyJointsInChildren, 0) X(JointsInChildrenAndJointsReferencingThisRB, 1) X(OnlyThisObjectJoints, 2)
HOST_ENUM(JointBreakerMode, int32_t, JOINT_BREAKER_MODE_LIST)

#define DESTROYABLE_WALL_TYPE_LIST(X) X(Default, 0) X(Glass, 1) X(GlassWithMatChange, 2)
HOST_ENUM(DestroyableWallType, int32_t, DESTROYABLE_WALL_TYPE_LIST)

// A marker around a breakable from which attackers approach it (scene data); the editor shows it as a
// small yellow cube.
class ApproachPos : public host::Component {
    HOST_COMPONENT(ApproachPos, host::Component)
public:
    void onDrawGizmos() override;  // a yellow cube with edges of 0.25 at the object
    static void describe(host::TypeBuilder<ApproachPos>&) {}
};

class DestroyableBase : public host::Component {
    HOST_COMPONENT(DestroyableBase, host::Component)
public:
    static constexpr size_t RecordBytes = 8;  // startHealth, health

    int32_t health = 1;        // -1 once killed
    int32_t startHealth = 0;   // full health; the crack and the fraction are relative to it
    bool bMustHaveNoneChildrenToTakeDamage = false;  // damage ignored while it has children off "Decals"
    host::Ref<DestroyableOpenableDoor> blockedDoor;   // weak: the door this object keeps shut
    HarvestableType harvestableType = HarvestableType::None;
    host::Ref<host::Collider> col;                    // weak: its own collider, found when created
    host::Ref<UniversalCrack> crack;                  // weak: the crack overlay, once made
    std::vector<host::Ref<ApproachPos>> approachPositions;  // weak: scene data

    static std::vector<host::Ref<DestroyableBase>> destroyables;  // every live breakable, creation order

    // ---- virtual operations, in slot order ----
    virtual void onDestroyableKilled();  // shatter, remove, open the door, collapse what it held
    // True when this call killed it.
    virtual bool applyDamage(ItemType atkItem, AI_Target* attacker, int32_t dmg, DamageType dmgType);

    void onHealthChange();           // the crack overlay follows the health fraction
    float getHealthFrac() const;     // 1 while startHealth is 0 or less
    void setHealth(int32_t nh) { health = nh; }
    void setStartHealth(int32_t nh) { startHealth = nh; }
    void setupDestroyable() { health = startHealth; }
    static void setHealthSafe(host::SceneObject* go, int32_t h);
    bool hasAnyChildExceptDecals() const;
    MatterType tryToDetermineMatterTypeProcedurally() const;
    host::Vector3 getPosOrCenter() const;
    host::Vector3 getApproachPos(int32_t index) const;
    float getApprochDistSq(host::Vector3 t, int32_t i) const;
    int32_t findNearest(host::Vector3 to) const;  // 0..3, the lower index on a tie
    static DestroyableBase* findNearest(host::Vector3 lastPoint, const std::vector<DestroyableBase*>* ignoreList);
    void notifyBlockedDoorAboutMyDeath();

    void writeTo(host::BinaryWriter& bw) const;
    // False when cut short; a start health of 0 or less, or a health above it, is kept as read.
    bool readFrom(host::BinaryReader& br);

    void awake() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<DestroyableBase>& t);

protected:
    void baseKill();  // the base kill, for kinds that extend it
};

// Scrap: only the player's melee harvests metal from it, one health per hit.
class DestroyableScrapSource : public DestroyableBase {
    HOST_COMPONENT(DestroyableScrapSource, DestroyableBase)
public:
    DestroyableScrapSource() { health = startHealth = 5; }
    bool applyDamage(ItemType atkItem, AI_Target* attacker, int32_t dmg, DamageType dmgType) override;
    static void describe(host::TypeBuilder<DestroyableScrapSource>&) {}
};

// A door kept shut by breakables; swings free on a hinge once every blocker is gone.
class DestroyableOpenableDoor : public DestroyableBase {
    HOST_COMPONENT(DestroyableOpenableDoor, DestroyableBase)
public:
    std::vector<host::Ref<DestroyableBase>> mustBeDestroyedBeforeOpen;  // weak: the blockers
    host::Ref<host::HingeJoint> hj;  // weak
    host::Ref<host::Rigidbody> rb;   // weak
    void onBlockerKilled(DestroyableBase* d);
    void startPhysicsDoor();
    void start() override;  // every blocker names this door
    static void describe(host::TypeBuilder<DestroyableOpenableDoor>& t);
};

// Breaks joints and lets bodies fall; the object stays.
class DestroyableJointsBreaker : public DestroyableBase {
    HOST_COMPONENT(DestroyableJointsBreaker, DestroyableBase)
public:
    JointBreakerMode mode = JointBreakerMode::OnlyJointsInChildren;
    host::Ref<BaseDestroyableAnimation> animToDestroyOnDeath;  // weak
    bool clearParentOnDeath = false;
    void onDestroyableKilled() override;
    static void describe(host::TypeBuilder<DestroyableJointsBreaker>& t);
};

// A pane that turns into its fragments, each breakable again by its wall type.
class DestroyableGlass : public DestroyableBase {
    HOST_COMPONENT(DestroyableGlass, DestroyableBase)
public:
    host::Ref<host::SceneObject> fragments;  // weak: hidden until the pane breaks
    DestroyableWallType wallType = DestroyableWallType::Default;
    std::shared_ptr<host::Material> damagedMat;  // shared
    void start() override;
    void onDestroyableKilled() override;
    static void describe(host::TypeBuilder<DestroyableGlass>& t);
};

// Destroys the listed joints when it dies; the object stays.
class DestroyableDestroyTarget : public DestroyableBase {
    HOST_COMPONENT(DestroyableDestroyTarget, DestroyableBase)
public:
    std::vector<host::Ref<host::FixedJoint>> destroyOnDeath;  // weak
    void onDestroyableKilled() override;
    static void describe(host::TypeBuilder<DestroyableDestroyTarget>& t);
};

// Replaced by a broken copy when it dies.
class ChangeToPrefabOnDestroyed : public DestroyableBase {
    HOST_COMPONENT(ChangeToPrefabOnDestroyed, DestroyableBase)
public:
    host::Ref<host::SceneObject> pfb_destroyed;  // weak: template
    std::shared_ptr<host::Mesh> effectMesh;      // shared: glass debris leave from it
    void start() override { health = startHealth; }
    void onDestroyableKilled() override;
    static void describe(host::TypeBuilder<ChangeToPrefabOnDestroyed>& t);
};

// Takes a damaged look when it dies and becomes an ordinary breakable of health 50.
class ChangeMatOnDamage : public DestroyableBase {
    HOST_COMPONENT(ChangeMatOnDamage, DestroyableBase)
public:
    std::shared_ptr<host::Material> newMat;  // shared
    void onDestroyableKilled() override;
    static void describe(host::TypeBuilder<ChangeMatOnDamage>& t);
};

// Falls as a body when it dies; the object stays.
class EnableRigidbodyOnDamage : public DestroyableBase {
    HOST_COMPONENT(EnableRigidbodyOnDamage, DestroyableBase)
public:
    void onDestroyableKilled() override;
    static void describe(host::TypeBuilder<EnableRigidbodyOnDamage>&) {}
};

// The crack overlay of a damaged breakable: a child object drawing the object's mesh again with
// its own copy of the crack material, whose "_AlphaShift" follows the health fraction.
class UniversalCrack : public host::Component {
    HOST_COMPONENT(UniversalCrack, host::Component)
public:
    std::shared_ptr<host::Material> mat;  // owned: this object's own copy of the crack material
    float minLevel = -0.8f;               // shader value at full health
    float maxLevel = 0.2f;                // shader value at zero health
    host::Ref<host::SceneObject> overlay;  // weak: the "_crack" object; rebuilt when it is gone

    // "_AlphaShift" from maxLevel (f = 0) to minLevel (f = 1), f clamped; nothing without mat.
    void updateAlphaVal_Frac(float f);
    static void describe(host::TypeBuilder<UniversalCrack>& t);
};

// Makes crack overlays; none while no maker is in the scene.
class UniversalCracksMaker : public host::Component {
    HOST_COMPONENT(UniversalCracksMaker, host::Component)
public:
    static inline host::Ref<UniversalCracksMaker> Singleton;
    std::shared_ptr<host::Material> mat;  // shared: the crack material template (scene data)

    static UniversalCrack* setupObjectSafe(host::SceneObject& go);  // none without a maker
    // The object's crack, made with its overlay on first use; an existing one is the answer (its
    // overlay made anew when gone). None, and nothing made, when no mesh to draw is found.
    UniversalCrack* setupObject(host::SceneObject& go);
    void awake() override { Singleton = this; }
    static void describe(host::TypeBuilder<UniversalCracksMaker>& t);
};
