/*
 * Turns experience into a level and the figures for the level bar, and reads and writes the saved
 * record. Gains and the death penalty change the experience and then go through onExpChanged,
 * which finds the level, reports a change, recalculates the derived values and updates the bar, in
 * that order. Loading bypasses that path and sets only the stored fields.
 */
#include "characters/PlayerSkills.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "characters/PlayerAudio.h"
#include "characters/TestVMAnim.h"
#include "host/core/Log.h"
#include "host/math/Color.h"
#include "ui/hud/HUDWidgets.h"
#include "ui/hud/UIGameLog.h"

namespace {

int32_t saturate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Levels 1 to 5 need 0, 100, 200, 400 and 800. From level 508 on the result exceeds the int32
// range, so calcExpForLevel returns the int32 maximum there.
int64_t expForLevel64(int64_t L) {
    return (50 * L * (L * (L - 6) + 17) - 600) / 3;  // C++ division truncates toward zero
}

}  // namespace

// The pointer leads into the player character, so it must not be kept beyond the character's life.
PlayerSkills* PlayerSkills::Singleton() {
    TestVMAnim* player = TestVMAnim::Singleton.get();
    return player ? &player->skills : nullptr;
}

int32_t PlayerSkills::calcExpForLevel(int32_t lvl) {
    return saturate(expForLevel64(lvl));
}

// This is the step leading into lvl: 3 gives 200 - 100 = 100. The step out of level 3 needs lvl 4.
int32_t PlayerSkills::calcExpForLevel_Delta(int32_t lvl) {
    return saturate(int64_t{calcExpForLevel(lvl)} - calcExpForLevel(saturate(int64_t{lvl} - 1)));
}

int32_t PlayerSkills::findLevelForExp(int32_t exp) {
    // Finds the first threshold above exp: 250 is below the 400 of level 4, so the level is 3.
    // Reaching a threshold exactly already counts, and negative experience gives level 1.
    for (int32_t L = 2; L <= kMaxLevel; ++L)
        if (exp < calcExpForLevel(L)) return L - 1;
    return kMaxLevel;
}

void PlayerSkills::addExperience(int32_t v) {
    experience = saturate(int64_t{experience} + v);
    onExpChanged();
}

void PlayerSkills::onExpChanged() {
    int32_t old = level;
    level = findLevelForExp(experience);
    // Passing several levels at once gives one line, with the final level.
    if (level > old) {
        UIGameLog::addLogEntrySafe("<b><color=green>You have advanced to level " + std::to_string(level) +
                                       " </color></b>",
                                   host::Color::white(), host::FontStyle::Normal, nullptr, false);
        PlayerAudio::playLevelUpSafe();
    } else if (level < old) {
        UIGameLog::addLogEntrySafe("<b><color=yellow>You have been downgraded to level " + std::to_string(level) +
                                       " </color></b>",
                                   host::Color::red(), host::FontStyle::Normal, nullptr, false);
    }
    calcDerivedStuff();
    UILevelBar::updateLevelBarSafe();
}

void PlayerSkills::calcDerivedStuff() {
    int64_t next = calcExpForLevel(saturate(int64_t{level} + 1));
    int64_t cur = calcExpForLevel(level);
    expForNext = saturate(next);
    remForNext = saturate(next - experience);
    expForNext_delta = saturate(next - cur);
    // frac is the part still missing, so it falls as experience grows: 250 at level 3 leaves 150
    // of 200, or 0.75. The step is 0 where both thresholds are saturated, hence the test.
    frac = expForNext_delta != 0 ? static_cast<float>(remForNext) / static_cast<float>(expForNext_delta) : 0.0f;
    percent = static_cast<int32_t>(std::nearbyint(frac * 100.0f));
}

void PlayerSkills::takeDeathPenaltyExp() {
    // With 250 at level 3 the step is 400 - 200 = 200, leaving 50 and level 1, so one death can
    // cost more than one level.
    int64_t step = int64_t{calcExpForLevel(saturate(int64_t{level} + 1))} - calcExpForLevel(level);
    experience = saturate(std::max<int64_t>(0, int64_t{experience} - step));
    onExpChanged();
}

void PlayerSkills::writeSkillsTo(host::BinaryWriter& bw) const {
    // The order must match the indexes used in readSkillsFrom.
    for (int32_t v : {experience, level, killed_zombies, killed_wolves, killed_landAnimals, killed_humans,
                      killed_birds, killed_rabbits, killed_tigers, cutDown_trees})
        bw.writeInt32(v);
}

bool PlayerSkills::readSkillsFrom(host::BinaryReader& br) {
    int32_t v[10];
    // Everything is read into a local array first, so a short record leaves the fields untouched.
    for (int32_t& x : v) x = br.readInt32();
    if (br.failed()) {
        host::Log::error("PlayerSkills::readSkillsFrom: skills record cut short");
        return false;
    }
    static const char* const names[10] = {"experience",         "level",         "killed_zombies",
                                          "killed_wolves",      "killed_landAnimals", "killed_humans",
                                          "killed_birds",       "killed_rabbits",     "killed_tigers",
                                          "cutDown_trees"};
    // Index 1 is the level, checked separately below, after a negative experience has become 0.
    for (int i = 0; i < 10; ++i)
        if (i != 1 && v[i] < 0) {
            host::Log::warning(std::string("PlayerSkills::readSkillsFrom: negative ") + names[i] + " " +
                               std::to_string(v[i]) + " read as 0");
            v[i] = 0;
        }
    // The level is taken as stored, except outside the table, where the experience decides.
    if (v[1] < 1 || v[1] > kMaxLevel) {
        int32_t fixed = findLevelForExp(v[0]);
        host::Log::warning("PlayerSkills::readSkillsFrom: level " + std::to_string(v[1]) + " out of range, read as " +
                           std::to_string(fixed));
        v[1] = fixed;
    }
    // The derived values are not recalculated here; calcDerivedStuff or onExpChanged does that.
    experience = v[0];
    level = v[1];
    killed_zombies = v[2];
    killed_wolves = v[3];
    killed_landAnimals = v[4];
    killed_humans = v[5];
    killed_birds = v[6];
    killed_rabbits = v[7];
    killed_tigers = v[8];
    cutDown_trees = v[9];
    return true;
}
