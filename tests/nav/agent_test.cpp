// Agents: binding, warp, destinations under the shared budget, arrival at the stopping distance,
// stopping, turning, and bad input.
#include <cmath>
#include <vector>

#include "nav/NavFixture.h"

namespace navtest {
namespace {

// Degrees measured from +z towards +x: a forward of (1, 0, 0) gives atan2(1, 0), which is 90. The
// result lies between -180 and 180, so a heading close to a half turn can read with either sign.
float yawOf(const Transform& t) { return std::atan2(t.forward().x, t.forward().z) * 57.29578f; }

// The game's test for "reached": on the mesh, nothing pending, within the stopping distance, and
// either no path or standing still.
bool reached(const NavMeshAgent& a) {
    // An agent without a path reads a remaining distance of 0 and has no path, so without the
    // pending test a destination set a moment ago would already count as reached.
    return a.isOnNavMesh() && !a.pathPending() && a.remainingDistance() <= a.stoppingDistance() &&
           (!a.hasPath() || a.velocity().sqrMagnitude() == 0.0f);
}

// No frame is stepped before the first checks, so binding has to happen when the agent is enabled,
// not in a later navigation step.
TEST_F(NavTest, AgentBindsWhereItIsEnabledAndWarps) {
    walledRoom();
    NavMeshAgent& a = agentAt("Walker", {-5, 0.3f, 5});
    ASSERT_TRUE(a.isOnNavMesh());
    EXPECT_NEAR(a.transform().position().x, -5, 1e-3f);
    EXPECT_NEAR(a.transform().position().y, 0, 0.3f) << "placed on the mesh";
    EXPECT_FALSE(a.hasPath());
    EXPECT_EQ(a.remainingDistance(), 0.0f);
    EXPECT_EQ(a.destination(), a.transform().position()) << "no destination reads as its position";

    // A fresh agent warps at once, to the other room.
    NavMeshAgent& fresh = agentAt("Fresh", {-5, 0, -5});
    EXPECT_TRUE(fresh.warp({5, 0, -5}));
    EXPECT_NEAR(fresh.transform().position().x, 5, 1e-3f);
    EXPECT_TRUE(fresh.isOnNavMesh());
    // A warp that moved only the transform would be undone here, when the navigation step writes
    // the agent's own position back.
    frames(3);
    EXPECT_NEAR(fresh.transform().position().x, 5, 1e-3f) << "it stays where it was warped";

    // A warp drops the path.
    ASSERT_TRUE(a.setDestination({5, 0, 5}));
    // The path has to exist before the warp, or its absence afterwards would prove nothing.
    frames(10);
    EXPECT_TRUE(a.hasPath());
    EXPECT_TRUE(a.warp({-3, 0, -3}));
    EXPECT_FALSE(a.hasPath());
    EXPECT_FALSE(a.pathPending());

    LogCapture log;
    // A failed warp does not leave the agent where it was bound before: it comes off the mesh, and
    // only a later warp onto walkable ground brings it back.
    EXPECT_FALSE(a.warp({50, 0, 50}));
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Walker: the navigation agent is not on the mesh"));
    EXPECT_TRUE(a.warp({-3, 0, -3})) << "back on";
    EXPECT_FALSE(a.warp({NAN, 0, 0}));
}

TEST_F(NavTest, AgentEnabledOffTheMeshSaysSo) {
    walledRoom();
    // Opened before the agent is made, because the warning is logged while the agent is being
    // enabled.
    LogCapture log;
    NavMeshAgent& a = agentAt("Stray", {60, 0, 60});
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Stray: the navigation agent is not on the mesh"));
    EXPECT_FALSE(a.setDestination({0, 0, 0}));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Stray: setDestination refused; the navigation agent is not on the mesh"));
    frames(3);
    // Compared exactly, since any write to the transform, even a small correction, would be wrong
    // for an agent without a place on the mesh.
    EXPECT_EQ(a.transform().position(), Vector3(60, 0, 60)) << "an unbound agent is not moved";
    EXPECT_EQ(a.velocity(), Vector3());
    // Disabled reads off the mesh too, and enabling again binds where it stands.
    NavMeshAgent& b = agentAt("Other", {-5, 0, 5});
    ASSERT_TRUE(b.isOnNavMesh());
    b.setEnabled(false);
    EXPECT_FALSE(b.isOnNavMesh());
    // Moved while unbound, so enabling has to bind at the new position and not at the one
    // remembered from before.
    b.transform().setPosition({-6, 0, -6});
    b.setEnabled(true);
    EXPECT_TRUE(b.isOnNavMesh());
    EXPECT_NEAR(b.transform().position().z, -6, 1e-3f);
}

TEST_F(NavTest, DestinationIsPendingThenWalkedToTheStoppingDistance) {
    walledRoom();
    // With 0 the agent must walk to the very end; the larger values make it stop short. Each round
    // makes its own agent and destroys it, so no earlier one stands in the way.
    for (float stopping : {0.0f, 1.0f, 2.5f}) {
        SCOPED_TRACE(stopping);
        NavMeshAgent& a = agentAt("Walker", {-6, 0, 6});
        a.setStoppingDistance(stopping);
        ASSERT_TRUE(a.setDestination({6, 0, 6}));
        EXPECT_TRUE(a.pathPending()) << "asynchronous: nothing before the navigation step";
        EXPECT_FALSE(a.hasPath());
        frames(1);
        EXPECT_FALSE(a.pathPending());
        ASSERT_TRUE(a.hasPath());
        EXPECT_EQ(a.pathStatus(), NavMeshPathStatus::Complete);
        EXPECT_EQ(a.destination(), Vector3(6, 0, 6));
        // Straight across is 12 m. By the door in the middle of the wall it is about 8.5 m there
        // and 8.5 m on, near 17 m, so more than 14 shows that the detour is measured along the
        // path.
        EXPECT_GT(a.remainingDistance(), 14.0f);
        // A start, an end and at least one bend at the door.
        ASSERT_GE(a.path().corners().size(), 3u);
        EXPECT_EQ(a.path().corners().front(), a.transform().position()) << "corners start at the agent";

        float last = a.remainingDistance();
        int grew = 0;
        int took = framesUntil([&] {
            float r = a.remainingDistance();
            // Compared with the frame before, not with the start; the 0.05 m of slack lets small
            // corrections of the path pass.
            if (r > last + 0.05f) ++grew;
            last = r;
            // framesUntil gives the number of frames it took, or a negative number when the limit
            // passes first, which is why the callers test for 0 or more.
            return reached(a);
        }, 60 * 20);
        ASSERT_GE(took, 0) << "arrives within 20 s";
        EXPECT_EQ(grew, 0) << "the remaining distance only shrinks";
        EXPECT_LE(a.remainingDistance(), stopping);
        // For a stopping distance of 2.5 the agent must rest between 1.3 and 2.5 m from the end.
        EXPECT_GE(a.remainingDistance(), stopping - 1.2f) << "it stops near the stopping distance, not at the end";
        EXPECT_EQ(a.velocity().sqrMagnitude(), 0.0f);
        Vector3 there = a.transform().position();
        frames(30);
        EXPECT_LT(Vector3::distance(there, a.transform().position()), 0.01f) << "and stays";
        // Removed at once, so that the next round's agent, made at the same start, has nobody to
        // avoid.
        destroyNow(&a.sceneObject());
    }
}

TEST_F(NavTest, ManyAgentsShareOneBudgetAndAllGetPaths) {
    walledRoom();
    NavMesh::setPathfindingIterationsPerFrame(20);
    std::vector<NavMeshAgent*> agents;
    // Five rows of eight, 0.9 m apart: agent 39 is in column 7 of row 4 and stands at (-1.7, 0,
    // -4.4). The goals mirror this grid in the other room, so each search has to go through the
    // door.
    for (int i = 0; i < 40; ++i)
        agents.push_back(&agentAt("A" + std::to_string(i), {-8.0f + (i % 8) * 0.9f, 0, -8.0f + (i / 8) * 0.9f}));
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(agents[i]->setDestination({8.0f - (i % 8) * 0.9f, 0, 8.0f - (i / 8) * 0.9f}));
    frames(1);
    int pending = 0;
    // Each bool adds 0 or 1.
    for (auto* a : agents) pending += a->pathPending();
    EXPECT_GT(pending, 30) << "20 iterations a frame serve only a few agents";
    // Counts the frames until no request is waiting; this number is the measure for the larger
    // budget below.
    int took = framesUntil([&] {
        for (auto* a : agents)
            if (a->pathPending()) return false;
        return true;
    }, 400);
    ASSERT_GE(took, 0);
    for (auto* a : agents) {
        EXPECT_TRUE(a->hasPath()) << a->sceneObject().name();
        EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::Complete) << a->sceneObject().name();
    }
    // A larger budget serves the same crowd in fewer frames.
    for (auto* a : agents) a->setDestination({-8, 0, 8});
    // Raised before any frame is stepped, so the whole second batch of requests is served at 25
    // times the budget.
    NavMesh::setPathfindingIterationsPerFrame(500);
    int fast = framesUntil([&] {
        for (auto* a : agents)
            if (a->pathPending()) return false;
        return true;
    }, 400);
    EXPECT_GE(fast, 0);
    EXPECT_LT(fast, took);
}

TEST_F(NavTest, DestinationOffTheMeshIsInvalidOrTheNearestReachablePoint) {
    walledRoom();
    NavMeshAgent& a = agentAt("Walker", {-5, 0, 5});
    struct Case {
        const char* name;
        Vector3 goal;
        NavMeshPathStatus status;
        bool hasPath;
    } cases[] = {
        {"far outside", {200, 0, 200}, NavMeshPathStatus::Invalid, false},
        {"inside the middle wall", {0, 1, 5}, NavMeshPathStatus::Complete, true},
        {"just outside the room", {12, 0, 5}, NavMeshPathStatus::Complete, true},
        {"high above", {-5, 8, -5}, NavMeshPathStatus::Complete, true},
    };
    for (const Case& c : cases) {
        // Even the goal 200 m away is accepted: the return value says only that the request was
        // taken, and the Invalid status appears after the navigation step.
        ASSERT_TRUE(a.setDestination(c.goal)) << c.name;
        frames(1);
        EXPECT_FALSE(a.pathPending()) << c.name;
        EXPECT_EQ(a.pathStatus(), c.status) << c.name;
        EXPECT_EQ(a.hasPath(), c.hasPath) << c.name;
        if (c.hasPath) {
            // Height is left out because the goal high above lies 8 m over the floor; only the
            // distance on the ground is bounded.
            Vector3 end = a.pathEnd();
            EXPECT_LT(Vector3::distance({end.x, 0, end.z}, {c.goal.x, 0, c.goal.z}), 3.0f) << c.name;
        }
    }
    LogCapture log;
    EXPECT_FALSE(a.setDestination({NAN, 0, 0}));
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

TEST_F(NavTest, StoppedAgentHoldsItsPathAndResumes) {
    walledRoom();
    NavMeshAgent& a = agentAt("Walker", {-6, 0, 6});
    ASSERT_TRUE(a.setDestination({6, 0, 6}));
    frames(30);
    a.stop();
    EXPECT_TRUE(a.isStopped());
    // Gives the agent time to brake, so that drift while slowing down is not taken for movement
    // after the stop.
    frames(60);
    Vector3 held = a.transform().position();
    frames(30);
    EXPECT_LT(Vector3::distance(held, a.transform().position()), 1e-3f);
    EXPECT_EQ(a.velocity().sqrMagnitude(), 0.0f);
    EXPECT_TRUE(a.hasPath());
    a.resume();
    frames(30);
    EXPECT_GT(Vector3::distance(held, a.transform().position()), 0.5f);
    a.resetPath();
    EXPECT_FALSE(a.hasPath());
}

TEST_F(NavTest, AgentTurnsOnlyWhileMoving) {
    walledRoom();
    NavMeshAgent& a = agentAt("Walker", {-6, 0, -6});
    a.transform().setRotation(Quaternion::euler(0, 135, 0));
    frames(20);
    // Without a path the navigation step must not write a heading of its own over the rotation set
    // by the scene.
    EXPECT_NEAR(yawOf(a.transform()), 135, 0.01f) << "standing: the rotation set is kept";
    // At 720 degrees a second, 40 frames at 60 a second allow 480 degrees, far more than the 135
    // needed.
    a.setAngularSpeed(720);
    ASSERT_TRUE(a.setDestination({-6, 0, 6}));   // straight along +z: yaw 0
    frames(40);
    EXPECT_NEAR(yawOf(a.transform()), 0, 5.0f);
    EXPECT_GT(a.velocity().z, 0.5f);
    // Slow turning: after a few frames it has turned part of the way only.
    NavMeshAgent& b = agentAt("Slow", {-6, 0, 6});
    b.transform().setRotation(Quaternion::euler(0, 180, 0));
    b.setAngularSpeed(30);
    ASSERT_TRUE(b.setDestination({-6, 0, -6}));   // already facing it
    frames(20);
    // Around a half turn the yaw flips between 180 and -180, so its size is compared.
    EXPECT_NEAR(std::abs(yawOf(b.transform())), 180, 3.0f);
}

TEST_F(NavTest, AgentMovedByOthersIsWarpedThere) {
    walledRoom();
    NavMeshAgent& a = agentAt("Walker", {-6, 0, 6});
    ASSERT_TRUE(a.setDestination({-6, 0, -6}));
    frames(10);
    // Written straight to the transform, without warp; the next navigation step has to notice the
    // difference.
    a.transform().setPosition({5, 0, 5});   // the other room
    frames(1);
    EXPECT_TRUE(a.isOnNavMesh());
    // The slack allows for a first step towards the goal in the same frame.
    EXPECT_NEAR(a.transform().position().x, 5, 0.2f);
    int took = framesUntil([&] { return reached(a); }, 60 * 20);
    ASSERT_GE(took, 0) << "it keeps its destination, now through the door";
    EXPECT_LT(Vector3::distance(a.transform().position(), {-6, 0, -6}), 0.3f);
}

TEST_F(NavTest, SettingsRefuseBadValues) {
    ground();
    NavMeshAgent& a = agentAt("Walker", {0, 0, 0});
    LogCapture log;
    a.setSpeed(-1);
    a.setSpeed(NAN);
    a.setRadius(0);
    a.setHeight(-2);
    a.setStoppingDistance(INFINITY);
    // One warning for each refused call, so none is dropped silently and none is reported twice.
    EXPECT_EQ(log.count(LogLevel::Warning), 5u);
    // Both refused speeds leave the earlier value in place.
    EXPECT_EQ(a.speed(), 3.5f);
    a.setHeight(1.8f);
    EXPECT_EQ(a.height(), 1.8f);
}

}  // namespace
}  // namespace navtest
