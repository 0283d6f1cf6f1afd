// The team match: two AI teams fight on the map. Each team is filled to its size at the start,
// every member who dies is replaced after a short pause (the two teams served in turn), members
// and the player appear in the spawn zones of their side, and the dead are removed after a minute.
#pragma once

#include <vector>

#include "characters/TeamRelations.h"
#include "foundation/GameMode_Base.h"

class AISpawner_Base;
class AI_Base;
class SpawnZone;

class GameMode_TeamMatch : public GameMode_Base {
    HOST_COMPONENT(GameMode_TeamMatch, GameMode_Base)
public:
    host::Ref<AISpawner_Base> spawner;        // weak: makes the members of both teams
    std::vector<host::Ref<SpawnZone>> spawns;  // weak: every spawn zone of the scene, found at start
    TeamDef team1, team2;
    float delayUntilNextSpawn = 0.0f;          // [Units: s]
    bool pong = false;                         // false: team1's respawns are served next

    static constexpr float kRespawnGap = 0.15f;   // [Units: s]
    static constexpr float kCorpseTime = 60.0f;   // [Units: s]

    void handlePlayerSpawn(TestVMAnim* pl) override;
    void onAITargetDeath(AI_Target* tg) override;

    void spawnTeam(TeamDef& td);
    void doPendingSpawns(TeamDef& t);
    AI_Base* instantiateAIAndRespawnForTeam(TeamDef& td);
    void respawnObject(AI_Target* t, AI_Team ta);
    SpawnZone* getRandomZoneForTeam(AI_Team t);
    SpawnZone* getRandomZoneForOtherTeam(AI_Team t);
    AI_Team getTeamAliasForTeamDef(const TeamDef& td) const { return &td == &team1 ? AI_Team::AutoTeam1 : AI_Team::AutoTeam2; }
    AI_Team getTeamAliasForTeam(AI_Team t) const { return t == team1.team ? AI_Team::AutoTeam1 : AI_Team::AutoTeam2; }
    TeamDef& findTeamDefFor(AI_Team t) { return t == team1.team ? team1 : team2; }

    void start() override;
    void update() override;
    static void describe(host::TypeBuilder<GameMode_TeamMatch>& t);

private:
    SpawnZone* pickZone(AI_Team t, bool same);
};
