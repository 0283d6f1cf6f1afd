// The surface matter of a hit, which picks its particles, decal and sound.
#pragma once

#include <cstdint>

#include "host/core/EnumTable.h"

#define MATTER_TYPE_LIST(X)                                                                                 \
    X(Default, 0) X(Metal, 1) X(Wood, 2) X(Glass, 3) X(Stone, 4) X(Flesh, 5) X(Soap, 6) X(CuttingWire, 7) \
        X(Fire, 8) X(Water, 9) X(Sand, 10) X(WaterFilled, 11)
HOST_ENUM(MatterType, int32_t, MATTER_TYPE_LIST)
