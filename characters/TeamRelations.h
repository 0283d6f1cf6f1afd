// Factions and what each thinks of the others: one global table of enemies, neutrals and friends,
// rebuilt with its defaults at every player start and changed when the player provokes a faction.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/core/Reflection.h"

// A character's faction. MaxNormalTeams counts the factions; SpecialTeamSkip is the "no team"
// filter value of registry queries. Neither is ever a character's team.
#define AI_TEAM_LIST(X)                                                                              \
    X(Player, 0) X(Zombies, 1) X(Reds, 2) X(AutoTeam1, 3) X(AutoTeam2, 4) X(Military, 5) X(Survivors, 6) \
        X(Monks, 7) X(Mudeaters, 8) X(Animals, 9) X(CampAttackers, 10) X(MaxNormalTeams, 11)          \
            X(SpecialTeamSkip, 8192)
HOST_ENUM(AI_Team, int32_t, AI_TEAM_LIST)

#define TEAM_RELATION_LIST(X) X(Enemy, 0) X(Neutral, 1) X(Friend, 2)
HOST_ENUM(TeamRelation, int32_t, TEAM_RELATION_LIST)

class TeamRelations {
public:
    static constexpr int kTeams = 11;  // Player .. CampAttackers

    static bool isEnemy(AI_Team a, AI_Team b);     // false for a value that is not a faction
    static bool isNeutral(AI_Team a, AI_Team b);
    static bool isFriendly(AI_Team a, AI_Team b);
    // Both directions at once. False when both already were `r` (nothing logged); a new enmity
    // with the player is announced on the game log unless silent.
    static bool setRelation(AI_Team a, AI_Team b, TeamRelation r, bool bSilent);
    static void setDefaultTeamRelations();  // a fresh table with the defaults; logs nothing
    static void setAllRelationsTo(TeamRelation tr);
    static void setSelfRelationsTo(TeamRelation r);
    static void setAnyRelationTo(AI_Team tg, TeamRelation r);  // tg against every other faction
    static void ensurePrepared();                              // the defaults when there is no table
    static std::string getTeamNameStr(AI_Team team);           // "Special Forces" for Military, ...
    static std::optional<TeamRelation> relation(AI_Team a, AI_Team b);  // none for a non-faction

    static bool isFaction(AI_Team t) { return int32_t(t) >= 0 && int32_t(t) < kTeams; }

private:
    using Matrix = std::array<std::array<TeamRelation, kTeams>, kTeams>;
    static inline std::optional<Matrix> matrix;  // absent until first needed
};

// One team of the team-match game mode: its faction, how many it spawns at the start and how many
// wait to be spawned again. Data only.
struct TeamDef {
    HOST_STRUCT(TeamDef)
    AI_Team team = AI_Team::Player;
    int32_t count = 0;
    int32_t pendingRespawns = 0;
    static void describe(host::StructBuilder<TeamDef>& b) {
        b.field("team", &TeamDef::team).field("count", &TeamDef::count).field("pendingRespawns", &TeamDef::pendingRespawns);
    }
};
