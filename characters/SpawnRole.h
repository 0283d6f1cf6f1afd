// The role chosen for a new game; it decides the player's starting kit.
#pragma once

#include <cstdint>

#include "host/core/EnumTable.h"

#define SPAWN_ROLE_LIST(X) \
    X(NotSet, 0) X(Civilian, 1) X(Sniper, 2) X(Builder, 3) X(Soldier, 4) X(Medic, 5) X(Cook, 6) X(Hunter, 7) X(Bazooker, 8)
HOST_ENUM(SpawnRole, int32_t, SPAWN_ROLE_LIST)
