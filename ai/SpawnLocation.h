// The named start locations of the maps; spawn points carry one (NotSet for anonymous points).
#pragma once

#include <cstdint>

#include "host/core/EnumTable.h"

#define SPAWN_LOCATION_LIST(X)                                                                              \
    X(NotSet, 0) X(PavlovTunnelEntrance, 1) X(Lighthouse, 2) X(Farmhouse, 3) X(TrainBridge, 4)              \
        X(EarthCracks, 5) X(ArmyTunnelOutpost, 6) X(FactoryEntrance, 7) X(Church, 8) X(OldCoalMine, 9)      \
            X(Debug_TestLocation, 10) X(MonksSanctuaryBase, 11) X(TrainStation, 12)
HOST_ENUM(SpawnLocation, int32_t, SPAWN_LOCATION_LIST)
