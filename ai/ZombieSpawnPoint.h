// The zombie spawn points of a map. So far only the world flavour: what kind of animals the points
// favour in this play, drawn anew at every start of the player.
#pragma once

#include <cstdint>

#include "host/core/Object.h"

#define WORLD_ANIMALS_FLAVOUR_LIST(X) X(DefaultAll, 0) X(OnlyZombies, 1) X(SpidersPlague, 2) X(WolvesPlague, 3) X(TigerPlague, 4)
HOST_ENUM(WorldAnimalsFlavour, int32_t, WORLD_ANIMALS_FLAVOUR_LIST)

class ZombieSpawnPoint : public host::Component {
    HOST_COMPONENT(ZombieSpawnPoint, host::Component)
public:
    static inline WorldAnimalsFlavour currentFlavour = WorldAnimalsFlavour::DefaultAll;
    // r in [0, 100): below 50 DefaultAll, 50-59 OnlyZombies, 60-79 WolvesPlague, 80-89 TigerPlague,
    // 90-99 SpidersPlague.
    static void setupRandomSpawnFlavour();
};
