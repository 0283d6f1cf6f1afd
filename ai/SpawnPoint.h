// The named places of a map where the player can start or be taken to by fast travel, each with
// its location and the start kit given there (GiveItem components below it).
#pragma once

#include <vector>

#include "ai/SpawnLocation.h"
#include "host/core/Object.h"
#include "host/math/Math.h"

class TestVMAnim;

class SpawnPoint : public host::Component {
    HOST_COMPONENT(SpawnPoint, host::Component)
public:
    static inline std::vector<host::Ref<SpawnPoint>> spawns;  // every existing point, in creation order

    SpawnLocation location = SpawnLocation::NotSet;  // NotSet for anonymous start points

    void executeSpawnCommands(TestVMAnim* player);  // the player's executeGive for every GiveItem below
    static SpawnPoint* findSpawnByLocation(SpawnLocation sl);  // the first with that location
    static SpawnPoint* getRandomSpawn();                       // any point, named or not
    static SpawnPoint* findNearestWithLocation(host::Vector3 position);  // named points only
    static std::vector<SpawnPoint*> getSpawnPointsWithLocation();

    void awake() override;  // joins `spawns`; its collider off and its marker hidden
    void onDestroy() override;
    static void describe(host::TypeBuilder<SpawnPoint>& t);

private:
    static std::vector<SpawnPoint*> live();
};
