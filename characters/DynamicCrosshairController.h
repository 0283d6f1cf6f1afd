// The crosshair and the one place that knows what the player looks at: four times a second a 10 m
// ray through the screen centre finds the character, car, usable object and saved world object
// under it; the name display and the bar colours follow, the experience events hear of it, and the
// use and carry buttons ask it. The bars spread with speed, jumps, standing, look input and recoil.
#pragma once

#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"
#include "host/physics/Physics.h"
#include "host/ui/RectTransform.h"

class AI_Target;
class InteractionableBase;
class LoadableObject;
class StorageInventory;
class VehicleCar;
class ViewWeapon;

class DynamicCrosshair : public host::Component {
    HOST_COMPONENT(DynamicCrosshair, host::Component)
public:
    host::Ref<host::RectTransform> Top, Bot, Right, Left;  // weak: the children of those names
    float curFrac = 0.0f;  // spread; not limited to 0..1

    void setCrosshairFrac(float f);  // offset 10..50 and length 15..50 by f clamped to 0..1
    void setOffsets(float f);
    void setLenghts(float f);
    void moveCrosshairFracTowards(float finalVal);  // at most 1 unit per second
    void setCrosshairLinesVisible(bool v);
    void setColor(host::Color c);
    static void setColor(host::RectTransform* bar, host::Color c);

    void start() override;
    static void describe(host::TypeBuilder<DynamicCrosshair>& t);
};

class DynamicCrosshairController : public host::Component {
    HOST_COMPONENT(DynamicCrosshairController, host::Component)
public:
    static constexpr float kRayLength = 10.0f;           // [Units: m]
    static constexpr float kInteractionDistance = 2.5f;  // [Units: m]
    static constexpr float kCarryDistance = 1.5f;        // [Units: m]
    static constexpr float kRayPeriod = 0.25f;           // [Units: s]

    static inline host::Ref<DynamicCrosshairController> Singleton;  // set when it starts
    static inline host::RaycastHit lastRayHit;
    static inline float lastHitDist = kRayLength;  // [Units: m] 10 after a miss
    static inline float lastStanceMult_ExceptViewKick = 0.0f;
    static inline int32_t shootMask = 0;

    host::Ref<DynamicCrosshair> dc;              // weak: the bars on the same object
    host::Ref<AI_Target> lastTarget;             // weak
    host::Ref<host::Collider> lastHit;           // weak: none after a miss
    host::Ref<VehicleCar> lastVehicle;           // weak
    host::Ref<InteractionableBase> lastInt;      // weak
    host::Ref<LoadableObject> lastLo;            // weak
    bool bDirty = true;
    std::vector<std::string> shootMaskStr = {"Default", "Vehicle", "Zombie", "Human", "Weapon", "WeaponAttachedToRagdoll"};
    host::Vector3 halves{0.5f, 0.5f, 0.5f};
    float timeUntilNextCrosshairUpdate = 0.0f;  // [Units: s]

    // The static ones answer none, false or nothing without a controller.
    static AI_Target* getLastCrosshairTarget();
    static VehicleCar* getLastCrosshairVehicle();
    static InteractionableBase* getLastCrosshairInteractionable();
    static InteractionableBase* getLastInteractionable() { return getLastCrosshairInteractionable(); }
    static StorageInventory* getLastCrosshairStorageInventory();
    static ViewWeapon* getLastCrosshairWeapon();
    bool hasInteractionAvailable() const;  // something usable under it, closer than 2.5 m
    bool hasCarryAvailable() const;        // something carryable under it, closer than 1.5 m
    static bool hasInteractionAvailableSafe();
    static bool hasCarryAvailableSafe();
    void forceRefresh();
    static void forceRefreshSafe();
    void setCrosshairLinesVisible(bool v);

    void processCrosshairOnTarget(host::Collider* col, float dist);  // the display step
    void updateCrosshairScale();                                    // the spread step
    // The spread of the player's stance alone, before look input and recoil. [Units: m/s] speed
    static float stanceSpread(float speed, bool onGround, bool crouching, bool aiming);

    void start() override;
    void update() override;
    static void describe(host::TypeBuilder<DynamicCrosshairController>& t);
};
