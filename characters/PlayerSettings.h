// The options the game reads often, cached from the preference store, and the player's
// money, which lives in the store itself and so is shared by every saved game.
#pragma once

#include <cstdint>

#include "environment/WaterScreenEffects.h"

class PlayerSettings {
public:
    static inline int32_t cached_autoAim = 1;     // 1 on, 0 off
    static inline int32_t cached_difficulty = 1;  // 0 Easy, 1 Medium, 2 Hard
    static inline int32_t cached_decals = 1;
    static inline int32_t cached_blood = 0;
    static inline float cached_sensivity = 0.5f;  // [Limit: 0..1] look speed factor = value * 3 + 2

    static void cacheSettings();  // writes missing option keys with their defaults, then reads them
    static bool isDifficultyEasy() { return cached_difficulty == 0; }
    static bool isDifficultyMedium() { return cached_difficulty == 1; }
    static int32_t getMoney();             // "score"; missing reads as 0
    static void addMoney(int32_t amount);  // saturates at the int32 limits
    static bool tryBuy(int32_t amount);    // false and nothing changed when the money is below amount
    static UnderwaterQuality Get_UnderwaterQuality() { return UnderwaterQuality::Best; }
};
