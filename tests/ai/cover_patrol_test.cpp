// Patrol routes gathered from their markers, cover volumes that hide a character, and the search
// for a crouch cover point away from a threat.
#include <gtest/gtest.h>

#include "SoldierFixture.h"
#include "ai/CoverDetector.h"

using host::Vector3;

namespace {

// Both helpers place a real object in the world: a point whose yaw sets the way it faces, and a
// box that CoverDetector counts because of its layer.
struct CoverPatrol : SoldierWorld {
    CoverNode_Crouch* coverPoint(Vector3 at, float yaw) {
        host::SceneObject* o = world.createObject("CoverPoint");
        o->transform().setPosition(at);
        o->transform().setEulerAngles({0, yaw, 0});
        return &o->addComponent<CoverNode_Crouch>();
    }
    host::BoxCollider* coverVolume(Vector3 at) {
        host::SceneObject* o = box("CoverVolume", at, {2, 2, 2}, true);
        // The layer is what counts. The NotCover box further down is built with the same size and
        // flag but stays on another layer, and the detector ignores it.
        o->setLayer(CoverDetector::kCoverLayer);
        return o->getComponent<host::BoxCollider>();
    }
};

std::vector<int> sortIndexes(const PatrolNodesGroup& g) {
    std::vector<int> out;
    // An expired node becomes -99, an index no sorted route holds, so a lost node shows up as a
    // mismatch instead of a null dereference.
    for (const auto& n : g.nodes) out.push_back(n ? n->sortIndex : -99);
    return out;
}

}  // namespace

TEST_F(CoverPatrol, RoutesAreGatheredFromChains) {
    // A closed loop listed out of order, an open chain, and a chain that loops back into itself.
    PatrolNode* a = patrolNode({0, 0, 0});
    PatrolNode* b = patrolNode({1, 0, 0}, a);
    PatrolNode* c = patrolNode({2, 0, 0}, b);
    PatrolNode* d = patrolNode({3, 0, 0}, c);
    // Closes the ring by hand, since patrolNode links a new node only behind an existing one.
    // Without this the chain would end at d, as e -> f ends at f.
    d->nextNode = a;
    PatrolNode* e = patrolNode({0, 0, 10});
    PatrolNode* f = patrolNode({1, 0, 10}, e);
    PatrolNode* x = patrolNode({0, 0, 20});
    PatrolNode* y = patrolNode({1, 0, 20}, x);
    PatrolNode* z = patrolNode({2, 0, 20}, y);
    z->nextNode = y;  // x -> y -> z -> y
    PatrolNode::reassignPatrolGroups();
    ASSERT_EQ(PatrolNode::patrolGroups.size(), 3u);
    // Group numbers count from 1 while the vector counts from 0, so the nodes numbered 3 belong to
    // patrolGroups[2].
    EXPECT_EQ(PatrolNode::nextPatrolGroup, 3);
    EXPECT_EQ(a->patrolGroupIndex, 1);
    EXPECT_EQ(d->patrolGroupIndex, 1);
    EXPECT_EQ(e->patrolGroupIndex, 2);
    EXPECT_EQ(f->patrolGroupIndex, 2);
    EXPECT_EQ(z->patrolGroupIndex, 3);
    EXPECT_EQ(b->prevNode.get(), a);
    // The test wrote d->nextNode alone, so this back link comes from reassignPatrolGroups, which
    // derives prevNode from the forward links.
    EXPECT_EQ(a->prevNode.get(), d);

    PatrolNodesGroup& loop = *PatrolNode::patrolGroups[0];
    ASSERT_EQ(loop.nodes.size(), 4u);
    EXPECT_EQ(loop.nodes[0]->patrolGroup.lock().get(), &loop);
    // Sorting follows the links from a and numbers the nodes 0 to 3 on the way. nodesGO must keep
    // the same order as nodes, which is why d's object is expected at index 3.
    loop.sortNodes();
    EXPECT_EQ(sortIndexes(loop), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(loop.nodes[1].get(), b);
    EXPECT_EQ(loop.nodesGO[3].get(), &d->sceneObject());

    PatrolNodesGroup& knot = *PatrolNode::patrolGroups[2];
    knot.sortNodes();  // ends: the walk stops at a node it met before
    // The walk goes x, y, z and then meets y again. The size stays 3, so the repeated node is
    // neither listed twice nor dropped.
    EXPECT_EQ(knot.nodes.size(), 3u);

    // This copy shares ownership of the group. Nodes refer to their group weakly, through lock(),
    // so they would not keep the old route alive after the rebuild.
    auto old = PatrolNode::patrolGroups[0];
    PatrolNode::reassignPatrolGroups();
    EXPECT_NE(PatrolNode::patrolGroups[0], old) << "every call builds new routes";
    EXPECT_EQ(old->nodes.size(), 4u) << "an earlier route keeps its nodes";
}

TEST_F(CoverPatrol, RoutesOfAnUnloadedSceneArePruned) {
    PatrolNode* a = patrolNode({0, 0, 0});
    patrolNode({1, 0, 0}, a);
    PatrolNode::reassignPatrolGroups();
    ASSERT_EQ(PatrolNode::patrolGroups.size(), 1u);
    for (PatrolNode* n : world.findObjectsOfType<PatrolNode>()) host::destroy(&n->sceneObject());
    // host::destroy takes effect with the frame. reassignPatrolGroups is not called again, so the
    // list has to empty through the removal of the nodes themselves.
    frames(1);
    EXPECT_TRUE(PatrolNode::patrolGroups.empty());
}

TEST_F(CoverPatrol, MarkersAreInvisibleAndNotSolid) {
    host::SceneObject* o = box("Marker", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    o->addComponent<PatrolNode>();
    frames(1);
    EXPECT_FALSE(o->getComponent<host::Collider>());
}

TEST_F(CoverPatrol, CoverNodeSearch) {
    // The threat lies along +z from the seeker at the origin; a good point faces -z.
    struct Row {
        const char* name;
        Vector3 at;
        // Yaw 180 turns a point's forward from +z to -z, against the threat direction. At 90 it
        // stands square to that direction, which is not enough to count as facing away.
        float yaw;
        bool held;
        bool found;
    } rows[] = {
        {"near, facing away", {0, 0, 3}, 180, false, true},
        {"beyond 10 m", {0, 0, 11}, 180, false, false},
        {"facing the threat", {0, 0, 3}, 0, false, false},
        {"facing sideways", {0, 0, 3}, 90, false, false},
        {"held by another", {0, 0, 3}, 180, true, false},
    };
    for (const Row& r : rows) {
        CoverNode_Crouch* n = coverPoint(r.at, r.yaw);
        // The search is not told who is asking, so a point with a living user is passed over for
        // whoever calls.
        if (r.held) n->user = bare({0, 0, 20}, AI_Team::Military);
        EXPECT_EQ(CoverNode_Crouch::findCoverNodeNearInternal({0, 0, 0}, {0, 0, 1}, false) == n, r.found) << r.name;
        host::destroy(&n->sceneObject());
        // The frame completes the removal, so the next row searches a world holding its own point
        // and no leftovers.
        frames(1);
    }
    EXPECT_TRUE(CoverNode_Crouch::nodes.empty()) << "destroyed points leave the registry";

    CoverNode_Crouch* ahead = coverPoint({0, 0, 2}, 180);   // between the seeker and the threat
    // This point is about 4.1 m away against 2 m for the other, so it wins only when the flag
    // rules out points on the threat's side: its z of -4 lies against the direction, the other's
    // +2 along it.
    CoverNode_Crouch* behind = coverPoint({1, 0, -4}, 180); // the seeker's side
    EXPECT_EQ(CoverNode_Crouch::findCoverNodeNearInternal({0, 0, 0}, {0, 0, 1}, false), ahead) << "nearest";
    EXPECT_EQ(CoverNode_Crouch::findCoverNodeNearInternal({0, 0, 0}, {0, 0, 1}, true), behind)
        << "not on the threat's side";
    EXPECT_EQ(CoverNode_Crouch::findCoverNodeNearInternal({0, 0, 0}, {0, 0, -1}, false), nullptr)
        << "threat behind: both face it";
    // Given the same two vectors that yield a point above, findCoverNode returns null here, so the
    // two searches are not interchangeable.
    EXPECT_EQ(CoverNode_Crouch::findCoverNode({0, 0, 0}, {0, 0, 1}), nullptr);
}

TEST_F(CoverPatrol, CoverVolumesHideUntilAllAreLeft) {
    makePlayer({0, 0, -20});
    frames(2);
    ASSERT_TRUE(player->coverSample);
    CoverDetector* det = player->coverSample.get();
    host::BoxCollider* v1 = coverVolume({0, 1, 0});
    host::BoxCollider* v2 = coverVolume({0, 1, 1.5f});
    host::SceneObject* other = box("NotCover", {0, 1, 3}, {2, 2, 2}, true);
    // The trigger events are called by hand while the player stands 20 m away, so the physics step
    // has no part in these counts.
    det->onTriggerEnter(*other->getComponent<host::BoxCollider>());
    EXPECT_FALSE(player->bIsInCover) << "another layer is ignored";
    det->onTriggerEnter(*v1);
    det->onTriggerEnter(*v2);
    EXPECT_TRUE(player->bIsInCover);
    // Cover lasts until the list of entered volumes is empty; a plain flag cleared on exit would
    // fail here, where the two boxes overlap.
    det->onTriggerExit(*v1);
    EXPECT_TRUE(player->bIsInCover) << "still inside the second";
    det->onTriggerExit(*v2);
    EXPECT_FALSE(player->bIsInCover);

    // A volume that goes away while the character stands in it never reports the exit.
    det->onTriggerEnter(*v1);
    det->onTriggerEnter(*v2);
    // Two ways to vanish are tried together, a collider switched off and an object destroyed.
    // Neither is followed by an exit call, so the detector has to drop them during the frames.
    v2->setEnabled(false);
    host::destroy(&v1->sceneObject());
    frames(2);
    EXPECT_FALSE(player->bIsInCover);
    EXPECT_TRUE(det->currentCovers.empty());
}

TEST_F(CoverPatrol, WalkingIntoACoverVolumeHidesThePlayerFromSoldiers) {
    makePlayer({0, 0, 10});
    frames(2);
    AI_Soldier* s = bare({0, 0, -5}, AI_Team::Reds);
    s->setupVariablesForCanSee();
    EXPECT_TRUE(s->canSee(player));
    // The box reaches 1 m to either side of its centre, so its near face starts 2 m ahead of the
    // sampler and the player is still outside.
    coverVolume(player->coverSample->transform().position() + Vector3(0, 0, 3));
    frames(3);
    EXPECT_FALSE(player->bIsInCover);
    holdKey(host::KeyCode::W, true);  // walk into it
    // Stops at the first step in cover, at most 150 steps on. W is released right after, so he
    // does not walk out at the far side.
    bool hidden = stepUntil([&] { return player->bIsInCover; }, 150);
    holdKey(host::KeyCode::W, false);
    ASSERT_TRUE(hidden);
    s->setupVariablesForCanSee();
    EXPECT_FALSE(s->canSee(player));
}
