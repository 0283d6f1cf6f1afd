/*
 * Holds one table of how the factions regard each other and supplies their display names. Queries
 * and setters call ensurePrepared first, so the table appears with its defaults on first use. The
 * setters for pairs write both directions and the others fill evenly, which keeps the table
 * symmetric.
 */
#include "characters/TeamRelations.h"

#include "host/math/Color.h"
#include "ui/hud/UIGameLog.h"

namespace {

constexpr host::Color kWhite{1, 1, 1, 1};

}  // namespace

void TeamRelations::ensurePrepared() {
    if (!matrix) setDefaultTeamRelations();
}

std::optional<TeamRelation> TeamRelations::relation(AI_Team a, AI_Team b) {
    ensurePrepared();
    // The enum also has values outside the table: MaxNormalTeams is 11 and SpecialTeamSkip 8192,
    // while the indices end at 10.
    if (!isFaction(a) || !isFaction(b)) return std::nullopt;
    return (*matrix)[size_t(a)][size_t(b)];
}

bool TeamRelations::isEnemy(AI_Team a, AI_Team b) {
    // An empty optional equals no relation, so a non-faction is not an enemy, not neutral and not
    // a friend.
    return relation(a, b) == TeamRelation::Enemy;
}

bool TeamRelations::isNeutral(AI_Team a, AI_Team b) {
    return relation(a, b) == TeamRelation::Neutral;
}

bool TeamRelations::isFriendly(AI_Team a, AI_Team b) {
    return relation(a, b) == TeamRelation::Friend;
}

bool TeamRelations::setRelation(AI_Team a, AI_Team b, TeamRelation r, bool bSilent) {
    ensurePrepared();
    if (!isFaction(a) || !isFaction(b)) return false;
    Matrix& m = *matrix;
    if (m[size_t(a)][size_t(b)] == r && m[size_t(b)][size_t(a)] == r) return false;
    // Only a real change gets past the return above, so provoking a faction that is already
    // hostile is not announced again.
    if (!bSilent && r == TeamRelation::Enemy && (a == AI_Team::Player || b == AI_Team::Player)) {
        AI_Team other = a == AI_Team::Player ? b : a;
        UIGameLog::addLogEntrySafe("<color=red>Team " + getTeamNameStr(other) + " is now your ENEMY!!!</color>",
                                   kWhite, host::FontStyle::Normal, nullptr, false);
    }
    m[size_t(a)][size_t(b)] = r;
    m[size_t(b)][size_t(a)] = r;
    return true;
}

void TeamRelations::setDefaultTeamRelations() {
    // Has to come first: the setters below call ensurePrepared, which would call back into this
    // method without end while there is no table.
    matrix.emplace();
    // Goes from broad to narrow, each step overwriting the one before. Player and Monks become
    // Enemy here and Neutral further down, so the single pairs must stay after the fills.
    setAllRelationsTo(TeamRelation::Enemy);
    setSelfRelationsTo(TeamRelation::Friend);
    setAnyRelationTo(AI_Team::Animals, TeamRelation::Enemy);
    setAnyRelationTo(AI_Team::Zombies, TeamRelation::Enemy);
    // None of these makes the player an enemy, so building the defaults logs nothing.
    setRelation(AI_Team::Player, AI_Team::Survivors, TeamRelation::Friend, false);
    setRelation(AI_Team::Player, AI_Team::Monks, TeamRelation::Neutral, false);
    setRelation(AI_Team::Player, AI_Team::Military, TeamRelation::Neutral, false);
    setRelation(AI_Team::Player, AI_Team::Mudeaters, TeamRelation::Neutral, false);
    setRelation(AI_Team::Survivors, AI_Team::Military, TeamRelation::Neutral, false);
    // Already Enemy from the fill, so setRelation returns before its announcement.
    setRelation(AI_Team::CampAttackers, AI_Team::Player, TeamRelation::Enemy, false);
    setRelation(AI_Team::CampAttackers, AI_Team::Military, TeamRelation::Neutral, false);
    setRelation(AI_Team::CampAttackers, AI_Team::Mudeaters, TeamRelation::Neutral, false);
    setRelation(AI_Team::CampAttackers, AI_Team::Monks, TeamRelation::Neutral, false);
    setRelation(AI_Team::CampAttackers, AI_Team::Survivors, TeamRelation::Neutral, false);
}

void TeamRelations::setAllRelationsTo(TeamRelation tr) {
    ensurePrepared();
    for (auto& row : *matrix) row.fill(tr);
}

void TeamRelations::setSelfRelationsTo(TeamRelation r) {
    ensurePrepared();
    for (int i = 0; i < kTeams; ++i) (*matrix)[i][i] = r;
}

void TeamRelations::setAnyRelationTo(AI_Team tg, TeamRelation r) {
    ensurePrepared();
    if (!isFaction(tg)) return;
    for (int i = 0; i < kTeams; ++i) {
        // Leaves the diagonal alone: Zombies remain Friend to Zombies, as setSelfRelationsTo made
        // them.
        if (i == int(tg)) continue;
        (*matrix)[size_t(tg)][i] = r;
        (*matrix)[i][size_t(tg)] = r;
    }
}

std::string TeamRelations::getTeamNameStr(AI_Team team) {
    // Display names differ from the enum names: Survivors is shown as "Military", the name of
    // another enum value, so this text must not be used to find a team again.
    switch (team) {
        case AI_Team::Military: return "Special Forces";
        case AI_Team::Survivors: return "Military";
        case AI_Team::Mudeaters: return "Peasants";
        default: return host::enumName(team);
    }
}
