/*
 * Keeps one shared list of the spawn points that exist and answers queries over it: by location,
 * at random, or the nearest named one. Points join in awake and leave in onDestroy. The queries go
 * through live(), which first drops references that have gone dead, so they work on plain pointers
 * without null checks.
 */
#include "ai/SpawnPoint.h"

#include <algorithm>
#include <limits>

#include "characters/TestVMAnim.h"
#include "host/core/Random.h"
#include "host/physics/Collider.h"
#include "host/render/Renderer.h"
#include "items/WeaponManager.h"

HOST_REGISTER(SpawnPoint)

std::vector<SpawnPoint*> SpawnPoint::live() {
    std::erase_if(spawns, [](const host::Ref<SpawnPoint>& r) { return !r; });
    std::vector<SpawnPoint*> out;
    for (const auto& r : spawns) out.push_back(r.get());
    return out;
}

void SpawnPoint::awake() {
    spawns.push_back(this);
    if (auto* c = getComponent<host::Collider>()) c->setEnabled(false);
    if (auto* r = getComponent<host::Renderer>()) r->setEnabled(false);
}

void SpawnPoint::onDestroy() {
    std::erase_if(spawns, [this](const host::Ref<SpawnPoint>& r) { return !r || r == this; });
}

void SpawnPoint::executeSpawnCommands(TestVMAnim* player) {
    if (!player) return;
    for (GiveItem* g : sceneObject().getComponentsInChildren<GiveItem>(true)) player->executeGive(g);
}

SpawnPoint* SpawnPoint::findSpawnByLocation(SpawnLocation sl) {
    for (SpawnPoint* p : live())
        if (p->location == sl) return p;
    return nullptr;
}

SpawnPoint* SpawnPoint::getRandomSpawn() {
    std::vector<SpawnPoint*> all = live();
    if (all.empty()) return nullptr;
    // The empty check above has to come first, since an empty list has no valid index to draw.
    return all[size_t(host::Random::range(0, int(all.size())))];
}

SpawnPoint* SpawnPoint::findNearestWithLocation(host::Vector3 position) {
    SpawnPoint* best = nullptr;
    // Starting from infinity lets the first named point win at whatever distance. Squared
    // distances keep the same order without a square root, and the strict comparison keeps the
    // earlier point on a tie.
    float bestSq = std::numeric_limits<float>::infinity();
    for (SpawnPoint* p : live()) {
        if (p->location == SpawnLocation::NotSet) continue;
        float d = (p->transform().position() - position).sqrMagnitude();
        if (d < bestSq) {
            bestSq = d;
            best = p;
        }
    }
    return best;
}

std::vector<SpawnPoint*> SpawnPoint::getSpawnPointsWithLocation() {
    std::vector<SpawnPoint*> out;
    for (SpawnPoint* p : live())
        if (p->location != SpawnLocation::NotSet) out.push_back(p);
    return out;
}

void SpawnPoint::describe(host::TypeBuilder<SpawnPoint>& t) {
    t.field("location", &SpawnPoint::location, host::MarkScriptVisible);
}
