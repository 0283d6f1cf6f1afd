// The team match: both teams filled at the start in the zones of their side, deaths replaced one
// at a time 0.15 s apart with the teams in turn, the player placed on his side, bodies removed a
// minute after death.
#include <map>

#include "ZombieFixture.h"
#include "ai/AI_Animal.h"
#include "ai/SpawnScene.h"
#include "foundation/GameMode_TeamMatch.h"

using host::Vector3;

namespace {

// Runs a match in a small world. The mode starts with the first frame after makeMode, so zones,
// team sizes and the spawner must be in place before that frame.
struct TeamMatch : ZombieWorld {
    GameMode_TeamMatch* mode = nullptr;
    std::vector<SpawnZone*> zones;

    // A zone reaches 3 m from its centre along x and z. Its team names a side, AutoTeam1 or
    // AutoTeam2, and not the faction that fights there; the mode matches team1 and team2 to those
    // sides.
    SpawnZone* zone(AI_Team side, Vector3 at) {
        host::SceneObject* o = world.createObject("Zone");
        o->transform().setPosition(at);
        auto& b = o->addComponent<host::BoxCollider>();
        b.setSize({6, 2, 6});
        b.setTrigger(true);
        auto& z = o->addComponent<SpawnZone>();
        z.team = side;
        zones.push_back(&z);
        return &z;
    }
    // The mode with a spawner of the loaded zombie template (any body will do), not yet started.
    void makeMode(int count1, int count2, bool withSpawner = true) {
        host::SceneObject* o = world.createObject("Mode");
        if (withSpawner) {
            auto& sp = o->addComponent<AISpawner_Simple>();
            sp.pfb = PrefabCachingSystem::findPrefabForCode(SharedPrefabCode::Zombie);
            mode = &o->addComponent<GameMode_TeamMatch>();
            mode->spawner = &sp;
        } else {
            mode = &o->addComponent<GameMode_TeamMatch>();
        }
        mode->team1 = {AI_Team::Reds, count1, 0};
        mode->team2 = {AI_Team::Survivors, count2, 0};
    }
    // Finds the zone that holds the target by x and z alone, since height may change as a body
    // settles. The limit of 3.1 m is the half width of 3 plus a little slack. The first match
    // wins, so zones must stand further apart than 6.2 m; a target in no zone gives null.
    SpawnZone* zoneOf(const AI_Target* t) const {
        for (SpawnZone* z : zones) {
            Vector3 d = t->transform().position() - z->transform().position();
            if (std::abs(d.x) <= 3.1f && std::abs(d.z) <= 3.1f) return z;
        }
        return nullptr;
    }
    // Leaves out the player, the dead and references whose object is gone, so a body still lying
    // on the ground doesn't count as a member.
    static std::vector<AI_Target*> members(AI_Team t) {
        std::vector<AI_Target*> out;
        for (const auto& r : AI_Target::ai_targets)
            if (AI_Target* a = r.get(); a && !a->isPlayer() && a->team == t && a->bIsAlive) out.push_back(a);
        return out;
    }
    // Death without damage: the flag is cleared first, so whatever the callback looks at already
    // sees the target as dead.
    void kill(AI_Target* t) {
        t->bIsAlive = false;
        t->onDeathCallback();
    }
};

TEST_F(TeamMatch, BothTeamsAppearInTheirSidesZonesOnTheFirstFrame) {
    SpawnZone* a1 = zone(AI_Team::AutoTeam1, {-20, 0, 0});
    SpawnZone* a2 = zone(AI_Team::AutoTeam1, {-20, 0, 20});
    SpawnZone* b1 = zone(AI_Team::AutoTeam2, {20, 0, 0});
    makeMode(5, 3);
    frames(1);
    auto reds = members(AI_Team::Reds), survivors = members(AI_Team::Survivors);
    ASSERT_EQ(reds.size(), 5u);
    ASSERT_EQ(survivors.size(), 3u);
    std::set<SpawnZone*> used;
    for (AI_Target* t : reds) {
        SpawnZone* z = zoneOf(t);
        EXPECT_TRUE(z == a1 || z == a2);
        used.insert(z);
    }
    for (AI_Target* t : survivors) EXPECT_EQ(zoneOf(t), b1);
    // With the five from the start this makes fifteen placements, so a random choice between two
    // zones will hardly miss one. A body outside both zones would put another entry in the set and
    // fail the comparison.
    for (int i = 0; i < 10; ++i) used.insert(zoneOf(mode->instantiateAIAndRespawnForTeam(mode->team1)));
    EXPECT_EQ(used, (std::set<SpawnZone*>{a1, a2})) << "repeated respawns use both zones of the side";
}

TEST_F(TeamMatch, DeathsAreReplacedInTurnAPauseApart) {
    zone(AI_Team::AutoTeam1, {-20, 0, 0});
    zone(AI_Team::AutoTeam2, {20, 0, 0});
    makeMode(4, 2);
    frames(1);
    auto reds = members(AI_Team::Reds);
    auto survivors = members(AI_Team::Survivors);
    mode->pong = false;  // team 1's turn comes first
    for (int i = 0; i < 3; ++i) kill(reds[size_t(i)]);
    kill(survivors[0]);
    EXPECT_EQ(mode->team1.pendingRespawns, 3);
    EXPECT_EQ(mode->team2.pendingRespawns, 1);
    // Each frame, the team whose turn it was and how many of each are alive.
    std::vector<std::pair<float, AI_Team>> made;
    float t = 0;
    // A count that grew since the frame before marks a replacement. Both counts are renewed every
    // frame, and 60 frames cover 1.2 s, more than the four replacements need.
    size_t r0 = members(AI_Team::Reds).size(), s0 = members(AI_Team::Survivors).size();
    for (int f = 0; f < 60; ++f) {
        frames(1);
        t += kDt;
        size_t r = members(AI_Team::Reds).size(), s = members(AI_Team::Survivors).size();
        if (r > r0) made.emplace_back(t, AI_Team::Reds);
        if (s > s0) made.emplace_back(t, AI_Team::Survivors);
        r0 = r;
        s0 = s;
    }
    ASSERT_EQ(made.size(), 4u);
    // Three Reds and one Survivor are pending. The turns go Reds, Survivors, Reds, then a
    // Survivors turn with nothing to do, then Reds.
    const AI_Team order[] = {AI_Team::Reds, AI_Team::Survivors, AI_Team::Reds, AI_Team::Reds};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(made[i].second, order[i]) << i;
    // At 0.02 s a frame, 0.15 s is reached on the eighth frame, at 0.16 s. The tolerance is just
    // over half a frame, so being one frame out fails.
    EXPECT_NEAR(made[1].first - made[0].first, 0.16f, 0.011f) << "0.15 s, to the next whole frame";
    EXPECT_NEAR(made[2].first - made[1].first, 0.16f, 0.011f);
    // The empty turn costs one frame more: nine frames, 0.18 s.
    EXPECT_NEAR(made[3].first - made[2].first, 0.18f, 0.011f) << "the turn of a team with nothing pending only passes";
    EXPECT_EQ(mode->team1.pendingRespawns, 0);
}

TEST_F(TeamMatch, TheDeadGoAfterAMinuteAndOtherDeathsCountForTheSecondTeam) {
    zone(AI_Team::AutoTeam1, {-20, 0, 0});
    makeMode(1, 0);
    frames(1);
    AI_Target* red = members(AI_Team::Reds).at(0);
    host::Ref<AI_Target> ref = red;
    // Set to zero so that the time lived before death can't count towards the minute measured
    // below.
    red->timeSinceSpawn = 0;
    kill(red);
    frames(int(59.0f / kDt));
    EXPECT_TRUE(ref) << "still there before a minute";
    frames(int(2.0f / kDt));
    EXPECT_FALSE(ref);
    auto& wolf = world.createObject("Wolf")->addComponent<AI_Animal>();
    wolf.team = AI_Team::Animals;
    kill(&wolf);
    // Checked straight after the death, with no frame between, so no replacement can have lowered
    // the count yet.
    EXPECT_EQ(mode->team2.pendingRespawns, 1) << "any faction but team 1's counts for team 2";
}

TEST_F(TeamMatch, ThePlayerStartsOnHisSide) {
    SpawnZone* b = zone(AI_Team::AutoTeam2, {20, 0, 0});
    zone(AI_Team::AutoTeam1, {-20, 0, 0});
    // No fighters are wanted here, only the placing of the player. He starts at the origin, 20 m
    // from either zone's centre, so finding him in one proves that he was moved.
    makeMode(0, 0);
    makePlayer({0, 0, 0});
    player->team = AI_Team::Survivors;
    frames(2);
    Vector3 d = body->transform().position() - b->transform().position();
    EXPECT_LT(std::abs(d.x), 3.1f) << "in the zone of team 2's side";
    EXPECT_LT(std::abs(d.z), 3.1f);
}

TEST_F(TeamMatch, NoZonesOrNoSpawnerMakeNobodyAndMoveNobody) {
    makeMode(3, 3, false);
    frames(1);
    EXPECT_TRUE(members(AI_Team::Reds).empty());
    EXPECT_EQ(mode->getRandomZoneForTeam(AI_Team::AutoTeam1), nullptr);
    EXPECT_EQ(mode->getRandomZoneForOtherTeam(AI_Team::AutoTeam1), nullptr);
    // Put away from the origin, so that a move to a default position would show as well.
    AI_Zombie* z = spawn({5, 0, 5});
    Vector3 before = z->transform().position();
    mode->respawnObject(z, AI_Team::AutoTeam1);
    EXPECT_EQ(z->transform().position(), before);
}

}  // namespace
