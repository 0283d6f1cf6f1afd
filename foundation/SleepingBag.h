// The player's base: the sphere around a placed sleeping bag. Only what lies inside it is saved,
// the player revives at the bag after death, and spawners keep out of it. The bag puts up a
// spinning save icon when placed; the tracker answers where the saved area is and how big it is;
// the area sphere shows it in the world.
#pragma once

#include "items/ViewWeapon.h"

class SleepingBag : public ViewWeapon {
    HOST_COMPONENT(SleepingBag, ViewWeapon)
public:
    host::Ref<host::SceneObject> icon3dFloppy;  // the save icon's template
    host::Ref<host::SceneObject> inst_floppy;   // weak: the icon put up for this bag

    void onPickedUp() override;        // takes the icon down; a registered bag leaves the tracker
    void onPlacedOnGround() override;  // puts the icon up and becomes the tracker's bag

    static void describe(host::TypeBuilder<SleepingBag>& t);
};

// One per map, made on demand as "SleepingBedTracker"; it ends with its map.
class SleepingBedAreaTracker : public host::Component {
    HOST_COMPONENT(SleepingBedAreaTracker, host::Component)
public:
    static inline host::Ref<SleepingBedAreaTracker> Singleton;
    host::Ref<SleepingBag> curBed;  // weak: a destroyed bag counts as none

    // The player's level + 20 [Units: m]; level 1 without a player.
    static float getSleepingSaveRadius();
    // The bag's position when one is registered, else the player's.
    static host::Vector3 getSleepingPos();
    // Strictly inside radius + extraMargin of the sleeping position; false with neither a bag nor
    // a player, when there is no area at all.
    static bool isWithinBedArea(host::Vector3 p, float extraMargin);
    static SleepingBag* getCurBagSafe();
    static bool hasSleepingBagPlacedSafe();
    static void onSleepingBedPlaced(SleepingBag* bag);
    static SleepingBedAreaTracker* ensureExists();

    void awake() override { Singleton = this; }
};

// The area shown as a sphere; hidden until a bag is placed.
class SafeAreaSphere : public host::Component {
    HOST_COMPONENT(SafeAreaSphere, host::Component)
public:
    static inline host::Ref<SafeAreaSphere> Singleton;
    host::Ref<host::Transform> sphere;  // the visual, scaled to the radius

    void showAt(host::Vector3 p, float r);

    void awake() override;
    static void describe(host::TypeBuilder<SafeAreaSphere>& t) { t.field("sphere", &SafeAreaSphere::sphere); }
};
