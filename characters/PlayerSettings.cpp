/*
 * Fills the cached options from the preference store and keeps the money there. Options are read
 * from the store only in cacheSettings, so a later change to a stored option shows after the next
 * call, whereas money is read afresh each time.
 */
#include "characters/PlayerSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/core/Prefs.h"

using host::Prefs;

namespace {

// These equal the initial values of the cached fields, so reads before cacheSettings see the same
// defaults; change both together.
constexpr int32_t kDefaultAutoAim = 1;
constexpr int32_t kDefaultDifficulty = 1;
constexpr int32_t kDefaultDecals = 1;
constexpr int32_t kDefaultBlood = 0;
constexpr float kDefaultSensitivity = 0.5f;

int32_t saturate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The stored value may be edited by hand; the look speed must stay sane.
float saneSensitivity(float v) {
    // The finite test comes first because clamp would let NaN through.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : kDefaultSensitivity;
}

void setIntIfMissing(const char* key, int32_t value) {
    if (!Prefs::hasKey(key)) Prefs::setInt(key, value);
}

}  // namespace

void PlayerSettings::cacheSettings() {
    setIntIfMissing("autoAim", kDefaultAutoAim);
    setIntIfMissing("difficultyIndex", kDefaultDifficulty);
    setIntIfMissing("decals", kDefaultDecals);
    setIntIfMissing("blood", kDefaultBlood);
    if (!Prefs::hasKey("sensivity")) Prefs::setFloat("sensivity", kDefaultSensitivity);

    cached_autoAim = Prefs::getInt("autoAim", kDefaultAutoAim);
    // A stored 7 is read as 2, Hard.
    cached_difficulty = std::clamp<int32_t>(Prefs::getInt("difficultyIndex", kDefaultDifficulty), 0, 2);
    cached_decals = Prefs::getInt("decals", kDefaultDecals);
    cached_blood = Prefs::getInt("blood", kDefaultBlood);
    cached_sensivity = saneSensitivity(Prefs::getFloat("sensivity", kDefaultSensitivity));
}

int32_t PlayerSettings::getMoney() {
    return Prefs::getInt("score", 0);
}

void PlayerSettings::addMoney(int32_t amount) {
    Prefs::setInt("score", saturate(int64_t{getMoney()} + amount));
}

bool PlayerSettings::tryBuy(int32_t amount) {
    int32_t money = getMoney();
    // Having exactly the amount is enough and leaves 0.
    if (money < amount) return false;
    Prefs::setInt("score", saturate(int64_t{money} - amount));
    return true;
}
