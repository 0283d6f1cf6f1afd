// Zombie spawn points: markers with a box trigger on the "SpawnZone" layer. The world population
// asks the points near the camera to spawn; each spawns one character (a zombie or an animal, by the
// world flavour drawn at every start of the player) and then rests until the camera has been more
// than 150 m away. Some zombies are staged feeding on a soldier who has just been killed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"
#include "items/SharedPrefabCode.h"

class AI_Base;

#define WORLD_ANIMALS_FLAVOUR_LIST(X) X(DefaultAll, 0) X(OnlyZombies, 1) X(SpidersPlague, 2) X(WolvesPlague, 3) X(TigerPlague, 4)
HOST_ENUM(WorldAnimalsFlavour, int32_t, WORLD_ANIMALS_FLAVOUR_LIST)

class ZombieSpawnPoint : public host::Component {
    HOST_COMPONENT(ZombieSpawnPoint, host::Component)
public:
    int32_t useCount = 0;                 // spawns since the last re-arm; above 0 it does not spawn
    bool DropTofloor = false;             // editor button
    host::Ref<AI_Base> lastSpawnedByMe;   // weak
    float sortValue = 0.0f;               // [Units: m] written by findSpawnsBetweenRadiuses

    static inline std::vector<host::Ref<ZombieSpawnPoint>> spawns;  // weak: every started point
    static inline WorldAnimalsFlavour currentFlavour = WorldAnimalsFlavour::DefaultAll;
    static inline std::vector<std::string> strSpawnZone{"SpawnZone"};
    static inline int32_t mask_spawnZone = 0;
    static inline int32_t curIndex = 0;
    static inline float resetDist = 150.0f;  // [Units: m]
    static inline float resetDistSq = 22500.0f;

    static void spawnZombiesInArea(host::Vector3 pos, float radius, int spawnChancePercentage);
    static SharedPrefabCode chooseSpawnMonsterType();
    // r in [0, 100): below 50 DefaultAll, 50-59 OnlyZombies, 60-79 WolvesPlague, 80-89 TigerPlague,
    // 90-99 SpidersPlague.
    static void setupRandomSpawnFlavour();
    static void stepFarSpawnsReset(host::Vector3 eye, int maxSteps);
    static std::vector<ZombieSpawnPoint*> findSpawnsBetweenRadiuses(host::Vector3 pos, float minDist, float maxDist);
    void removeLastSpawnedByMe();
    void fDropTofloor();

    void awake() override;
    void start() override;
    static void describe(host::TypeBuilder<ZombieSpawnPoint>& t);

private:
    static bool seenByCamera(host::Vector3 p);
    void stageCorpse(AI_Base* zombie);
};
