// Loose loot that keeps turning up around the player. GroundItemsSpawner keeps a few items (stones
// by default) lying in a ring around the player, out of the camera's view, and removes those left
// far behind. ItemSpawnAreasManager owns marker boxes (its children, ItemSpawnArea): the first time
// the player comes within 40 m of a box, a random bag drops at the bottom of it, unless the box lies
// in the saved area around the sleeping bag.
#pragma once

#include <vector>

#include "host/core/Object.h"
#include "host/physics/Physics.h"
#include "items/ItemType.h"

class ViewWeapon;

class GroundItemsSpawner : public host::Component {
    HOST_COMPONENT(GroundItemsSpawner, host::Component)
public:
    std::vector<ItemType> toSpawn{ItemType::Stone};  // only the first is ever spawned
    std::vector<host::Ref<ViewWeapon>> spawned;      // weak: the items it made that still lie there
    int32_t targetItemsCount = 5;                    // a new item comes while at most this many are tracked
    float minR = 10.0f;                              // [Units: m] the ring around the player
    float maxR = 20.0f;
    float nextAngleToSpawn = 0.0f;                   // [Units: degrees] direction of the next attempt
    float timeUntilNextUpdate = 0.0f;                // [Units: s]
    static inline host::Ray wi_ray{};                // scratch of the ground ray
    static inline host::RaycastHit wi_rh{};

    void detachItem(ViewWeapon* ww);  // forgets ww
    // Tracked items within maxR of center, y ignored; entries whose item is gone are dropped.
    int countItemsWithingRing(host::Vector3 center, float maxR);

    void update() override;
    static void describe(host::TypeBuilder<GroundItemsSpawner>& t);

private:
    void step(host::Vector3 playerPos);  // one 0.5 s step: despawn one, or try to place one
};

#define ITEM_SPAWN_AREA_STATE_LIST(X) X(Inactive, 0) X(WantsToSpawn, 1) X(Spawned, 2) X(Ignored, 3)
HOST_ENUM(ItemSpawnAreaState, int32_t, ITEM_SPAWN_AREA_STATE_LIST)

// A marker box; its transform is the box (position, axes, local scale).
class ItemSpawnArea : public host::Component {
    HOST_COMPONENT(ItemSpawnArea, host::Component)
public:
    ItemSpawnAreaState state = ItemSpawnAreaState::Inactive;
    bool bOutside = false;  // scene data only

    static void describe(host::TypeBuilder<ItemSpawnArea>& t);
};

class ItemSpawnAreasManager : public host::Component {
    HOST_COMPONENT(ItemSpawnAreasManager, host::Component)
public:
    static inline host::Ref<ItemSpawnAreasManager> Singleton;
    std::vector<host::Ref<ItemSpawnArea>> areas;  // weak: the children's areas, in child order
    host::Vector3 lastPos;                        // camera position at the last area check
    int32_t spawnIndex = 0;                       // the area handled next, cyclic

    // Every frame with the camera position: one area handled, and after a move of about 3.16 m
    // the areas within 40 m are woken.
    void updateItemAreas(host::Vector3 pos);
    void bumpSpawning();  // the next area in turn drops its bag if it wants to
    static void updateItemAreasSafe(host::Vector3 pos);

    void awake() override;  // collects the children's areas and hides their boxes
    void onDestroy() override;
    static void describe(host::TypeBuilder<ItemSpawnAreasManager>& t);
};
