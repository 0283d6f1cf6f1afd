// The shown names of the start locations.
#pragma once

#include <string>

#include "ai/SpawnLocation.h"

class LocationNames {
public:
    // "Pavlov Tunnel", "Lighthouse", ...; any other location gives the value's name.
    static std::string toName(SpawnLocation l);
};
