// The grid behind the target registry's sphere queries answers exactly what a walk over every
// character answers: at cell borders, for targets that moved since the last query and for
// targets that were removed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "characters/AI_Target.h"
#include "characters/TargetGrid.h"
#include "host/core/Random.h"
#include "host/core/World.h"

using host::Vector3;

namespace {

// The reference answer: tests every point and keeps indices in ascending order, so comparing
// vectors also pins the order of the grid's results. It compares squares, which sets the edge
// cases: radius -5 acts as 5, a not-a-number distance or radius matches nothing, and an infinite
// radius also takes the point at infinity.
std::vector<uint32_t> walk(const std::vector<Vector3>& points, Vector3 c, float r) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < points.size(); ++i)
        if ((points[i] - c).sqrMagnitude() <= r * r) out.push_back(i);
    return out;
}

// The same walk over the live registry, in registry order, reading positions at the time of the
// call. Entries whose reference has gone null are skipped.
std::vector<AI_Target*> walkRegistry(Vector3 c, float r) {
    std::vector<AI_Target*> out;
    for (const auto& ref : AI_Target::ai_targets)
        if (AI_Target* t = ref.get(); t && (t->transform().position() - c).sqrMagnitude() <= r * r) out.push_back(t);
    return out;
}

TEST(TargetGrid, AnswersTheWalkOnATableOfQueries) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Points on and around the borders of 8 m cells, far away, high up and not finite.
    const std::vector<Vector3> points = {
        {0, 0, 0},       {8, 0, 0},       {-8, 0, 0},     {7.9999f, 0, 0}, {8.0001f, 0, 8}, {-0.0001f, 0, -0.0001f},
        {16, 0, 16},     {4, 30, 4},      {1e9f, 0, 1e9f}, {-1e9f, 0, 0},  {nan, 0, 0},     {inf, 0, 0},
        {3, 0, 4},       {-3, 0, -4},     {5, 0, 0},       {0, 0, 5},      {0, 5, 0},       {12, 0, -12},
    };
    struct Case {
        const char* name;
        Vector3 center;
        float radius;
    };
    // Worked numbers: {3, 0, 4} has squared distance 25 from the origin, so radius 5 takes it and
    // 4.9999 does not. {4, 30, 4} is 30 above {4, 0, 4}, so radius 29 leaves it out. Around {8, 0,
    // 0}, radius 0.0002 must also find 7.9999, which lies across the cell border.
    const Case cases[] = {
        {"exactly on a point's distance", {0, 0, 0}, 5.0f},
        {"just short of it", {0, 0, 0}, 4.9999f},
        {"centre on a cell border", {8, 0, 0}, 0.0002f},
        {"radius zero on a point", {16, 0, 16}, 0.0f},
        {"sphere reaching across cells", {4, 0, 4}, 9.0f},
        {"height counts", {4, 0, 4}, 29.0f},
        {"negative radius as its square", {0, 0, 0}, -5.0f},
        {"far away", {1e9f, 0, 1e9f}, 1.0f},
        {"huge radius", {0, 0, 0}, 1e10f},
        {"infinite radius", {0, 0, 0}, inf},
        {"not-a-number radius", {0, 0, 0}, nan},
        {"not-finite centre", {nan, 0, 0}, 10.0f},
        {"empty region", {-100, 0, 100}, 3.0f},
    };
    TargetGrid grid;
    grid.build(points);
    // Reused without clearing, so a query has to replace what the previous case left in it.
    std::vector<uint32_t> got;
    for (const Case& c : cases) {
        grid.query(c.center, c.radius, got);
        EXPECT_EQ(got, walk(points, c.center, c.radius)) << c.name;
    }
}

TEST(TargetGrid, AnswersTheWalkOnRandomCrowds) {
    // A fixed seed, so a failing round and query number can be reproduced.
    host::Random::seed(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<Vector3> points;
        // Ten dense rounds within 20 m, then ten sparse ones within 400 m; odd rounds use 2 m
        // cells and even ones 8 m, so each spread meets both sizes.
        const float spread = round < 10 ? 20.0f : 400.0f;
        for (int i = 0; i < 300; ++i)
            points.push_back({host::Random::range(-spread, spread), host::Random::range(-2.0f, 2.0f),
                              host::Random::range(-spread, spread)});
        TargetGrid grid(round % 2 ? 2.0f : 8.0f);
        grid.build(points);
        std::vector<uint32_t> got;
        for (int q = 0; q < 30; ++q) {
            Vector3 c{host::Random::range(-spread, spread), 0, host::Random::range(-spread, spread)};
            float r = host::Random::range(0.0f, spread / 2);
            grid.query(c, r, got);
            ASSERT_EQ(got, walk(points, c, r)) << "round " << round << " query " << q;
        }
    }
}

TEST(TargetGrid, RegistryQueriesFollowMovedAndRemovedTargets) {
    host::World world;
    std::vector<AI_Target*> targets;
    // Rows of eight, 3 m apart: target 18 stands at x = 18 % 8 * 3 = 6, z = 18 / 8 * 3 = 6,
    // exactly on the query centre below, so even radius 0 has an answer.
    for (int i = 0; i < 40; ++i) {
        host::SceneObject* o = world.createObject("Target" + std::to_string(i));
        o->transform().setPosition({float(i % 8) * 3.0f, 0, float(i / 8) * 3.0f});
        AI_Target& t = o->addComponent<AI_Target>();
        t.team = i % 2 ? AI_Team::Zombies : AI_Team::Player;
        t.awakeAITarget();
        targets.push_back(&t);
    }
    const Vector3 c{6, 0, 6};
    // Both team arguments are the skip value, so the result must match a walk that ignores teams.
    // No world step runs between a change and its check, so the query has to notice changes by
    // itself.
    auto check = [&](const char* when) {
        for (float r : {0.0f, 3.0f, 4.5f, 9.0f, 30.0f})
            EXPECT_EQ(AI_Target::getAllWithinSphere(c, r, AI_Team::SpecialTeamSkip, AI_Team::SpecialTeamSkip),
                      walkRegistry(c, r))
                << when << ", radius " << r;
    };
    check("at the start");
    targets[0]->transform().setPosition({6, 0, 6.5f});   // from a far cell into the sphere
    targets[20]->transform().setPosition({100, 0, 100});  // out of it
    check("after moving");
    // Removes the target on the centre and the one just moved beside it. Their pointers in targets
    // dangle from here on and must not be used.
    world.destroyNow(&targets[18]->sceneObject());
    world.destroyNow(&targets[0]->sceneObject());
    check("after removing");
    // With 18 and 0 gone, the nearest others stand 3 m away, so target 3 alone decides the next
    // two answers. Its index is odd, so it is a zombie.
    targets[3]->transform().setPosition({6, 0, 6});
    EXPECT_TRUE(AI_Target::isAnyAliveAIWithinRange(c, 0.5f));
    EXPECT_TRUE(AI_Target::isAnyAlivePlayerEnemyWithinRange({6, 0, 6.5f}, 1.0f) ==
                (targets[3]->team == AI_Team::Zombies));
    targets[3]->transform().setPosition({200, 0, 200});
    EXPECT_FALSE(AI_Target::isAnyAliveAIWithinRange({-50, 0, -50}, 10.0f));
}

}  // namespace
