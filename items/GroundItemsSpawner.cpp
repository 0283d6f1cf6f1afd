/*
 * Two separate loot placers share this code. GroundItemsSpawner runs on its own countdown: update
 * calls step, which removes one item, places one or gives up until the next step.
 * ItemSpawnAreasManager is driven from outside through updateItemAreasSafe: a position wakes
 * nearby areas, and bumpSpawning then handles one area per call, which spreads the creation of
 * bags over several calls.
 */
#include "items/GroundItemsSpawner.h"

#include <algorithm>

#include "characters/TestVMAnim.h"
#include "foundation/SleepingBag.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/Renderer.h"
#include "items/SharedPrefabCode.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"

using host::Vector3;

HOST_REGISTER(GroundItemsSpawner)
HOST_REGISTER(ItemSpawnArea)
HOST_REGISTER(ItemSpawnAreasManager)

namespace {
// Height is left out, so an item on a slope or below a ledge counts by its distance on the map.
float horizontalDistance(Vector3 a, Vector3 b) {
    return Vector3{a.x - b.x, 0, a.z - b.z}.magnitude();
}
}  // namespace

// ---- GroundItemsSpawner ---------------------------------------------------------------------------

void GroundItemsSpawner::detachItem(ViewWeapon* ww) {
    std::erase_if(spawned, [ww](const host::Ref<ViewWeapon>& r) { return !r || r == ww; });
}

// Dead entries are erased first because the count dereferences each one. The call therefore
// changes spawned and must not be made while iterating over it.
int GroundItemsSpawner::countItemsWithingRing(Vector3 center, float r) {
    std::erase_if(spawned, [](const host::Ref<ViewWeapon>& w) { return !w; });
    return static_cast<int>(std::count_if(spawned.begin(), spawned.end(), [&](const host::Ref<ViewWeapon>& w) {
        return horizontalDistance(w->transform().position(), center) <= r;
    }));
}

void GroundItemsSpawner::update() {
    timeUntilNextUpdate -= host::Time::deltaTime();
    TestVMAnim* player = TestVMAnim::Singleton.get();
    // The countdown also runs without a player, so the first step comes at once when one appears.
    if (!player || timeUntilNextUpdate >= 0) return;
    timeUntilNextUpdate = 0.5f;
    step(TestVMAnim::getPositionSafe());
}

void GroundItemsSpawner::step(Vector3 playerPos) {
    std::erase_if(spawned, [](const host::Ref<ViewWeapon>& w) { return !w; });
    for (auto it = spawned.begin(); it != spawned.end(); ++it) {
        if (horizontalDistance((*it)->transform().position(), playerPos) > 2 * maxR) {
            host::destroy(&(*it)->sceneObject());
            // Erasing invalidates the iterator, so the loop has to end here. Further items left
            // behind wait for later steps. With maxR = 20 an item goes once it is more than 40 m
            // away.
            spawned.erase(it);
            return;
        }
    }
    // With a target of 5, a sixth item is still placed, and then placing pauses until one is gone.
    if (static_cast<int32_t>(spawned.size()) > targetItemsCount) return;

    float r = host::Random::range(minR, maxR);
    // Angle 0 points along +z and 90 along +x.
    float a = nextAngleToSpawn * host::mathf::Deg2Rad;
    Vector3 point = playerPos + Vector3{std::sin(a), 0, std::cos(a)} * r;
    if (TestVMAnim::canCameraSeePoint(point)) return;  // the next step tries the same direction

    wi_ray = host::Ray{point + Vector3{0, 2000, 0}, Vector3{0, -1, 0}};
    if (!host::Physics::raycast(wi_ray, &wi_rh, 5000.0f, 1)) return;
    // One neighbour within 4 m is accepted, two are not. The angle stays as it is, but the next
    // step draws a new distance.
    if (countItemsWithingRing(wi_rh.point, 4.0f) > 1) return;

    WeaponManager* wm = WeaponManager::Singleton.get();
    ViewWeapon* item = wm && !toSpawn.empty() ? wm->instantiateWeaponByType(toSpawn[0]) : nullptr;
    if (!item) return;  // no template: try again next step, the angle and timer stay
    // The draw is 1, 2 or 3, so the direction turns by 45, 90 or 135 degrees and successive items
    // land on different sides. The angle is never wrapped, which sine and cosine don't mind.
    nextAngleToSpawn += 45.0f * static_cast<float>(host::Random::range(1, 4));
    item->transform().setPosition(wi_rh.point);
    item->transform().setEulerAngles({-90, 0, 0});
    item->transform().setParent(&transform(), true);
    item->spawner = this;
    item->removeSelfFromInstancesList();
    spawned.push_back(item);
    // Added to the 0.5 s that update has just set, this makes 2 s until the step after a
    // placement.
    timeUntilNextUpdate += 1.5f;
}

void GroundItemsSpawner::describe(host::TypeBuilder<GroundItemsSpawner>& t) {
    t.field("toSpawn", &GroundItemsSpawner::toSpawn)
        .field("spawned", &GroundItemsSpawner::spawned)
        .field("targetItemsCount", &GroundItemsSpawner::targetItemsCount, host::MarkScriptVisible)
        .field("minR", &GroundItemsSpawner::minR, host::MarkScriptVisible)
        .field("maxR", &GroundItemsSpawner::maxR, host::MarkScriptVisible)
        .field("nextAngleToSpawn", &GroundItemsSpawner::nextAngleToSpawn)
        .field("timeUntilNextUpdate", &GroundItemsSpawner::timeUntilNextUpdate);
}

// ---- ItemSpawnArea, ItemSpawnAreasManager -----------------------------------------------------------

void ItemSpawnArea::describe(host::TypeBuilder<ItemSpawnArea>& t) {
    t.field("state", &ItemSpawnArea::state, host::MarkScriptVisible)
        .field("bOutside", &ItemSpawnArea::bOutside);
}

void ItemSpawnAreasManager::awake() {
    Singleton = this;
    host::Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        host::SceneObject& child = t.child(i)->sceneObject();
        ItemSpawnArea* area = child.getComponent<ItemSpawnArea>();
        // A child without the component gets one, so a plain box is enough to mark an area.
        if (!area) area = &child.addComponent<ItemSpawnArea>();
        areas.push_back(area);
        // The boxes are only markers: they must neither block nor be seen. Their transforms are
        // still read when a bag is placed.
        if (host::Collider* c = child.getComponent<host::Collider>()) c->setEnabled(false);
        if (host::MeshRenderer* mr = child.getComponent<host::MeshRenderer>()) mr->setEnabled(false);
    }
}

void ItemSpawnAreasManager::onDestroy() {
    // The test keeps a manager that registered later from being cleared by the end of an older
    // one.
    if (Singleton == this) Singleton.reset();
}

void ItemSpawnAreasManager::updateItemAreasSafe(Vector3 pos) {
    if (ItemSpawnAreasManager* m = Singleton.get()) m->updateItemAreas(pos);
}

void ItemSpawnAreasManager::updateItemAreas(Vector3 pos) {
    // Comes before the distance test so that waiting areas get their turn while the player stands
    // still.
    bumpSpawning();
    // lastPos changes only when the test passes, so slow movement adds up. Steps of 3 m give 9 and
    // then 36, and the second one triggers the check.
    if ((pos - lastPos).sqrMagnitude() < 10.0f) return;
    lastPos = pos;
    for (const host::Ref<ItemSpawnArea>& r : areas)
        if (ItemSpawnArea* a = r.get();
            a && a->state == ItemSpawnAreaState::Inactive && (a->transform().position() - pos).sqrMagnitude() < 1600.0f)
            a->state = ItemSpawnAreaState::WantsToSpawn;
}

void ItemSpawnAreasManager::bumpSpawning() {
    if (areas.empty()) return;
    // The index moves first and wraps: with three areas and a start at 0 the order is 1, 2, 0. A
    // waiting area gets its turn within as many calls as there are areas.
    spawnIndex = (spawnIndex + 1) % static_cast<int32_t>(areas.size());
    ItemSpawnArea* a = areas[static_cast<size_t>(spawnIndex)].get();
    if (!a || a->state != ItemSpawnAreaState::WantsToSpawn) return;
    host::Transform& box = a->transform();
    Vector3 scale = box.localScale();
    // The second argument is half the box's diagonal, the distance from centre to corner. A scale
    // of (4, 2, 4) gives the length of (2, 1, 2), which is 3. Ignored is final, since only
    // Inactive areas are woken.
    if (SleepingBedAreaTracker::isWithinBedArea(box.position(), (scale * 0.5f).magnitude())) {
        a->state = ItemSpawnAreaState::Ignored;
        return;
    }
    a->state = ItemSpawnAreaState::Spawned;
    static constexpr SharedPrefabCode kBags[] = {SharedPrefabCode::Backpack, SharedPrefabCode::Backpack_Traveler,
                                                 SharedPrefabCode::Backpack_Medical, SharedPrefabCode::Trashbag};
    // The upper bound is exclusive and must match the number of entries in kBags.
    SharedPrefabCode bag = kBags[host::Random::range(0, 4)];
    // The offset follows the box's own up axis, so a tilted box drops its bag at the middle of its
    // own lower face.
    PrefabCachingSystem::instantiateStorageWithRandomItems(bag, box.position() - box.up() * (scale.y * 0.5f));
}

void ItemSpawnAreasManager::describe(host::TypeBuilder<ItemSpawnAreasManager>& t) {
    t.field("areas", &ItemSpawnAreasManager::areas)
        .field("lastPos", &ItemSpawnAreasManager::lastPos)
        .field("spawnIndex", &ItemSpawnAreasManager::spawnIndex);
}
