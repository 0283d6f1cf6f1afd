/*
 * Runs the team match. start gathers the spawn zones and fills both teams; after that each death
 * raises a team's pendingRespawns, and update works the counts off one member at a time. Members
 * and the player all go through respawnObject, which has pickZone choose a zone for their side and
 * moves them to a clear spot in it.
 */
#include "foundation/GameMode_TeamMatch.h"

#include "ai/AI_Base.h"
#include "ai/SpawnPlacement.h"
#include "ai/SpawnScene.h"
#include "characters/TestVMAnim.h"
#include "host/core/Random.h"
#include "host/core/World.h"

HOST_REGISTER(GameMode_TeamMatch)

void GameMode_TeamMatch::start() {
    spawns.clear();
    for (SpawnZone* z : host::world().findObjectsOfType<SpawnZone>()) spawns.push_back(z);
    spawnTeam(team1);
    spawnTeam(team2);
}

// The turn passes even when the served team has nobody pending, and only a team with someone
// pending restarts the delay. If team1 waits for two and team2 for none, team1 is served, 0.15 s
// later team2's empty turn takes one frame, and team1 follows on the next.
void GameMode_TeamMatch::update() {
    delayUntilNextSpawn -= host::Time::deltaTime();
    if (delayUntilNextSpawn > 0) return;
    TeamDef& t = pong ? team2 : team1;
    pong = !pong;
    doPendingSpawns(t);
}

void GameMode_TeamMatch::spawnTeam(TeamDef& td) {
    if (!spawner) return;
    for (int32_t i = 0; i < td.count; ++i) instantiateAIAndRespawnForTeam(td);
}

void GameMode_TeamMatch::doPendingSpawns(TeamDef& t) {
    if (t.pendingRespawns <= 0) return;
    delayUntilNextSpawn = kRespawnGap;
    instantiateAIAndRespawnForTeam(t);
    t.pendingRespawns -= 1;
}

// td must be the team1 or team2 member itself: the alias is found by comparing addresses, so a
// copy of team1 would be sent to AutoTeam2's zones.
AI_Base* GameMode_TeamMatch::instantiateAIAndRespawnForTeam(TeamDef& td) {
    AISpawner_Base* sp = spawner.get();
    AI_Base* member = sp ? sp->spawnAIForTeam(td.team) : nullptr;
    if (!member) return nullptr;
    respawnObject(member, getTeamAliasForTeamDef(td));
    return member;
}

void GameMode_TeamMatch::respawnObject(AI_Target* t, AI_Team ta) {
    SpawnZone* zone = getRandomZoneForTeam(ta);
    if (!t || !zone) return;
    host::Vector3 at = zone->getRandomSpawnPosFarFromAIs(), clear;
    // A spot in a wall is retried close by; with none clear the character stays where it was made.
    if (SpawnPlacement::findClearSpot(at, clear, "GameMode_TeamMatch::respawnObject")) t->setPosition(clear);
}

// One random draw picks where to start, then the list is walked once with wrap-around: with n = 4
// and s = 3 the order is 3, 0, 1, 2. A matching zone is therefore found whenever one exists. Dead
// references are erased first, so z can be used without a check.
SpawnZone* GameMode_TeamMatch::pickZone(AI_Team t, bool same) {
    std::erase_if(spawns, [](const host::Ref<SpawnZone>& r) { return !r; });
    if (spawns.empty()) return nullptr;  // no draw over an empty range
    int n = int(spawns.size()), s = host::Random::range(0, n);
    for (int i = 0; i < n; ++i) {
        SpawnZone* z = spawns[size_t((s + i) % n)].get();
        if ((z->team == t) == same) return z;
    }
    return nullptr;
}

SpawnZone* GameMode_TeamMatch::getRandomZoneForTeam(AI_Team t) { return pickZone(t, true); }
SpawnZone* GameMode_TeamMatch::getRandomZoneForOtherTeam(AI_Team t) { return pickZone(t, false); }

void GameMode_TeamMatch::handlePlayerSpawn(TestVMAnim* pl) {
    if (!pl) return;
    respawnObject(pl, getTeamAliasForTeam(pl->team));
}

void GameMode_TeamMatch::onAITargetDeath(AI_Target* tg) {
    if (!tg) return;
    TeamDef& td = findTeamDefFor(tg->team);
    // The removal is delayed by kCorpseTime, while the replacement is counted at once and can
    // appear long before the body goes.
    host::destroy(&tg->sceneObject(), kCorpseTime);
    td.pendingRespawns += 1;
}

void GameMode_TeamMatch::describe(host::TypeBuilder<GameMode_TeamMatch>& t) {
    t.field("spawner", &GameMode_TeamMatch::spawner)
        .field("team1", &GameMode_TeamMatch::team1)
        .field("team2", &GameMode_TeamMatch::team2)
        .field("delayUntilNextSpawn", &GameMode_TeamMatch::delayUntilNextSpawn)
        .field("pong", &GameMode_TeamMatch::pong);
}
