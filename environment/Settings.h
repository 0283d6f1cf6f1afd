// A small static front of quality settings with fixed answers.
#pragma once

#include <cstdint>

class Settings {
public:
    static void setGrass(int32_t /*level*/) {}
    static int32_t Get_CloudsQuality() { return 1; }
};
