// The player's progress record: experience, the level derived from it, and kill and cut-down
// counters. It belongs to the player character, is written into the save file as the skills
// record, and drives the level bar and the level window.
#pragma once

#include <cstdint>

#include "host/core/BinaryRecord.h"

class PlayerSkills {
public:
    static constexpr int32_t kMaxLevel = 1000;
    static constexpr size_t RecordBytes = 40;  // ten int32

    int32_t experience = 0;
    int32_t level = 1;  // recomputed from experience at every change
    int32_t killed_wolves = 0;
    int32_t killed_zombies = 0;
    int32_t killed_landAnimals = 0;
    int32_t killed_humans = 0;
    int32_t killed_birds = 0;
    int32_t killed_rabbits = 0;
    int32_t killed_tigers = 0;
    int32_t cutDown_trees = 0;
    int32_t expForNext = 0;        // derived: experience of the next level
    int32_t remForNext = 0;        // derived: experience still missing to it
    int32_t expForNext_delta = 0;  // derived: size of the current level's step
    float frac = 0.0f;             // derived: remForNext / expForNext_delta
    int32_t percent = 0;           // derived: frac × 100, halves to even

    static PlayerSkills* Singleton();  // the player's record; none without a player

    void addExperience(int32_t v);  // saturating, then onExpChanged
    void onExpChanged();            // level, the level-up or downgrade line, derived values, level bar
    void calcDerivedStuff();
    // E(L) = (50 L (L (L - 6) + 17) - 600) / 3, truncated toward zero. Computed in 64 bits, since the
    // product leaves the 32-bit range from level 353 on, and saturated to the 32-bit range.
    static int32_t calcExpForLevel(int32_t lvl);
    static int32_t calcExpForLevel_Delta(int32_t lvl);  // E(lvl) - E(lvl - 1)
    static int32_t findLevelForExp(int32_t exp);        // 1..1000
    void takeDeathPenaltyExp();  // loses the current level's step, never below 0

    void writeSkillsTo(host::BinaryWriter& bw) const;  // 40 bytes; zombies before wolves
    // Reads the 40-byte record; false (nothing changed) when it is cut short. A level outside
    // 1..1000 is recomputed from the experience, negative values become 0, each with a warning.
    bool readSkillsFrom(host::BinaryReader& br);
};
