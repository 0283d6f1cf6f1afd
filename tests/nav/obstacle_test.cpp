// Obstacles: a carved box closing the only door makes paths partial until it is gone; carving
// follows the box's turn and moves; agents re-plan; uncarved boxes are steered round.
#include <cmath>
#include <vector>

#include "host/core/Text.h"
#include "nav/NavFixture.h"

namespace navtest {
namespace {

TEST_F(NavTest, CarvedBoxClosingTheDoorMakesThePathPartialUntilRemoved) {
    walledRoom();
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::findPath({-5, 0, 5}, {5, 0, 5}, path));
    ASSERT_EQ(path.status(), NavMeshPathStatus::Complete);

    NavMeshObstacle& door = obstacleAt("Plank", {0, 1, 0}, {0.5f, 2, 2.4f});
    // Carving takes effect in the navigation step, so a query straight after the obstacle is made
    // could still see the open door.
    frames(1);
    // A partial path counts as found: the call returns true, and only the status tells that the
    // goal is not reached.
    ASSERT_TRUE(NavMesh::findPath({-5, 0, 5}, {5, 0, 5}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::Partial);
    EXPECT_EQ(enumName(path.status()), "Partial");
    ASSERT_FALSE(path.corners().empty());
    EXPECT_LT(path.corners().back().x, 0) << "the partial path ends on the near side";
    // Together with the check above, the end lies within 2 m of the wall on the near side, not
    // just anywhere in the first room.
    EXPECT_GT(path.corners().back().x, -2.0f) << "at the door";

    // Without carving it no longer cuts the mesh.
    door.setCarving(false);
    frames(1);
    ASSERT_TRUE(NavMesh::findPath({-5, 0, 5}, {5, 0, 5}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::Complete);
    door.setCarving(true);
    // Switching carving back on has to cut the mesh again without the box having moved.
    frames(1);
    ASSERT_TRUE(NavMesh::findPath({-5, 0, 5}, {5, 0, 5}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::Partial);

    destroy(&door.sceneObject());
    // The object has to go first and the mesh be restored after it, hence more than one frame.
    frames(2);
    ASSERT_TRUE(NavMesh::findPath({-5, 0, 5}, {5, 0, 5}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::Complete) << "complete again once the box is gone";
}

TEST_F(NavTest, AgentsRePlanWhenTheDoorClosesAndOpens) {
    walledRoom();
    NavMeshAgent& a = agentAt("Walker", {-6, 0, 6});
    ASSERT_TRUE(a.setDestination({6, 0, 6}));
    frames(1);
    ASSERT_EQ(a.pathStatus(), NavMeshPathStatus::Complete);

    NavMeshObstacle& plank = obstacleAt("Plank", {0, 1, 0}, {0.5f, 2, 2.4f});
    // The pending test keeps the status from being read while a new path is still on its way. No
    // destination is set again; the agent has to notice the change of the mesh by itself.
    int took = framesUntil([&] { return !a.pathPending() && a.pathStatus() == NavMeshPathStatus::Partial; }, 10);
    ASSERT_GE(took, 0) << "the agent's path comes back partial";
    ASSERT_FALSE(a.path().corners().empty());
    EXPECT_LT(a.path().corners().back().x, 0);
    // Eight seconds at 60 frames a second, long enough to walk to the door and try to pass it.
    frames(60 * 8);
    EXPECT_LT(a.transform().position().x, -0.3f) << "it waits at the closed door";

    plank.setEnabled(false);
    // The destination has outlived the partial path, so opening the door is enough to send the
    // agent on to (6, 0, 6).
    took = framesUntil([&] { return !a.pathPending() && a.pathStatus() == NavMeshPathStatus::Complete; }, 10);
    ASSERT_GE(took, 0) << "complete again when the door opens";
    took = framesUntil([&] { return a.remainingDistance() <= 0.0f && !a.pathPending(); }, 60 * 15);
    ASSERT_GE(took, 0);
    EXPECT_GT(a.transform().position().x, 5.5f);
}

TEST_F(NavTest, CarvingFollowsTheBoxTurnAndMove) {
    ground();
    // A long thin box turned 45 degrees: its length runs from (-x, -z) to (+x, +z).
    NavMeshObstacle& bar = obstacleAt("Bar", {0, 0.5f, 0}, {0.3f, 1, 8});
    // The half length of 4 now ends near (2.8, 2.8), so (2, 2) lies on the bar, while (2, -2) is
    // 2.8 m off to its side.
    bar.transform().setRotation(Quaternion::euler(0, 45, 0));
    frames(1);
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::nearestPoint({2, 0, 2}, 0.2f, &hit)) << "carved along its length";
    EXPECT_TRUE(NavMesh::nearestPoint({2, 0, -2}, 0.2f, &hit)) << "free across it";

    // Moved: carved anew where it is now once it has moved past the threshold.
    bar.transform().setPosition({5, 0.5f, 0});
    frames(1);
    // The old cut has to be filled in, not just a new one made: (2, 2) is free again, and (7, 2),
    // the same spot relative to the bar, is cut.
    EXPECT_TRUE(NavMesh::nearestPoint({2, 0, 2}, 0.2f, &hit));
    EXPECT_FALSE(NavMesh::nearestPoint({7, 0, 2}, 0.2f, &hit));
    // A move below the threshold is not carved anew.
    bar.setCarvingMoveThreshold(1.0f);
    // Half a metre, under the threshold of 1 set just before.
    bar.transform().setPosition({5.5f, 0.5f, 0});
    frames(1);
    EXPECT_FALSE(NavMesh::nearestPoint({7, 0, 2}, 0.2f, &hit));
}

// A box far larger than the mesh carves what it covers of it, no more and no less, in the time
// a small one takes (the tile cache would otherwise visit every tile column its bounds span).
TEST_F(NavTest, HugeAndFarCarvedBoxesCarveOnlyWhatTheyCoverOfTheMesh) {
    ground();
    struct Case {
        const char* name;
        Vector3 position, size;
        float yaw;
        // Points on the ground that must be cut and points that must stay walkable. For the box
        // with its middle far off, half the width of 1e6 taken from 500003 puts its near face at x
        // 3, and its z runs from -2 to 2: (6, 0, 0) is cut, while (-6, 0, 0) and (6, 0, 6) are
        // not.
        std::vector<Vector3> carved, free;
    } cases[] = {
        {"a thousand kilometres wide", {0, 0.5f, 0}, {1e6f, 1, 1e6f}, 0, {{0, 0, 0}, {9, 0, 9}, {-9, 0, 9}}, {}},
        {"a thousand kilometres long, turned", {-5, 0.5f, 5}, {0.3f, 1, 1e6f}, 45, {{-3, 0, 7}, {-7, 0, 3}},
         {{-3, 0, 3}, {-7, 0, 7}}},
        {"its middle far off, its end over the mesh", {5e5f + 3, 0.5f, 0}, {1e6f, 1, 4}, 0, {{6, 0, 0}},
         {{-6, 0, 0}, {6, 0, 6}}},
        {"far off, missing the mesh", {1e6f, 0.5f, 1e6f}, {10, 1, 10}, 0, {}, {{0, 0, 0}, {9, 0, 9}}},
        {"absurdly far", {1e30f, 0.5f, 1e30f}, {3e30f, 1, 3e30f}, 30, {}, {{0, 0, 0}}},
        {"high above the mesh", {0, 40, 0}, {1e6f, 1, 1e6f}, 0, {}, {{0, 0, 0}, {9, 0, 9}}},
    };
    for (const Case& c : cases) {
        NavMeshObstacle& o = obstacleAt("Huge", c.position, c.size);
        // Turned before the first frame, so it is carved only in its final position.
        o.transform().setRotation(Quaternion::euler(0, c.yaw, 0));
        frames(1);
        NavMeshHit hit;
        for (Vector3 p : c.carved) EXPECT_FALSE(NavMesh::nearestPoint(p, 0.2f, &hit)) << c.name << " carves " << text::formatVector(p);
        for (Vector3 p : c.free) EXPECT_TRUE(NavMesh::nearestPoint(p, 0.2f, &hit)) << c.name << " leaves " << text::formatVector(p);
        destroyNow(&o.sceneObject());
        // Lets the mesh heal, so that the next case starts from uncut ground.
        frames(1);
        EXPECT_TRUE(NavMesh::nearestPoint({0, 0, 0}, 0.2f, &hit)) << c.name << ": gone with the box";
    }
}

TEST_F(NavTest, ObstaclesSurviveARebuildAndTheirSettingsRefuseBadValues) {
    walledRoom();
    obstacleAt("Plank", {0, 1, 0}, {0.5f, 2, 2.4f});
    // No frame is stepped between making the obstacle and the query, so the rebuild itself has to
    // carve it.
    ASSERT_TRUE(NavMesh::rebuild());
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::findPath({-5, 0, 5}, {5, 0, 5}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::Partial) << "carved into the new mesh";

    NavMeshObstacle& o = obstacleAt("Crate", {5, 0.5f, 5}, {1, 1, 1});
    LogCapture log;
    o.setSize({NAN, 1, 1});
    o.setCenter({0, INFINITY, 0});
    o.setCarvingMoveThreshold(-1);
    EXPECT_EQ(log.count(LogLevel::Warning), 3u);
    // One bad component refuses the whole vector; the earlier size stays.
    EXPECT_EQ(o.size(), Vector3::one());
}

TEST_F(NavTest, ObstaclesPastTheTileCacheCapacityAreRefusedOnce) {
    NavMeshSettings s;
    s.maxObstacles = 1;
    // Set before the ground is made, so the mesh starts out with room for a single obstacle.
    ASSERT_TRUE(NavMesh::setSettings(s));
    ground();
    obstacleAt("First", {3, 0.5f, 3}, {1, 1, 1});
    frames(1);
    LogCapture log;
    NavMeshObstacle& second = obstacleAt("Second", {-3, 0.5f, -3}, {1, 1, 1});
    frames(5);
    // Five frames pass and the obstacle still does not fit, but it is reported only the first
    // time.
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.containsPart(LogLevel::Warning, "Second: the navigation obstacle could not be carved"));
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::nearestPoint({-3, 0, -3}, 0.2f, &hit)) << "not carved";
    EXPECT_FALSE(NavMesh::nearestPoint({3, 0, 3}, 0.2f, &hit));
    destroyNow(world.find("First"));
    frames(2);
    // Nobody touched the second obstacle in between, so it has to be tried again by itself when
    // the place becomes free.
    EXPECT_FALSE(NavMesh::nearestPoint({-3, 0, -3}, 0.2f, &hit)) << "carved once there is room";
    // A new size means a new cut, and with room for one the old cut has to be given up for it.
    second.setSize({1.2f, 1, 1.2f});
    frames(1);
    EXPECT_FALSE(NavMesh::nearestPoint({-3, 0, -3}, 0.2f, &hit));
}

TEST_F(NavTest, UncarvedBoxIsSteeredRound) {
    ground();
    NavMeshAgent& a = agentAt("Walker", {0, 0, -6});
    a.setObstacleAvoidance(NavAvoidanceQuality::High);
    // The last argument turns carving off, so the mesh is whole and the path runs straight through
    // the barrel; only avoidance can lead the agent round it.
    obstacleAt("Barrel", {0, 0.5f, 0}, {1, 1, 1}, false);
    ASSERT_TRUE(a.setDestination({0, 0, 6}));
    float closest = 100;
    int took = framesUntil([&] {
        Vector3 p = a.transform().position();
        // Distance on the ground to the barrel's middle at the origin, the smallest over all
        // frames.
        closest = std::min(closest, std::sqrt(p.x * p.x + p.z * p.z));
        return !a.pathPending() && a.remainingDistance() <= 0.0f;
    }, 60 * 15);
    ASSERT_GE(took, 0);
    // The barrel reaches 0.5 m from its middle; an agent walking the straight path would bring
    // this close to 0.
    EXPECT_GT(closest, 0.6f) << "it went round the barrel, not through it";
}

}  // namespace
}  // namespace navtest
