/*
 * Checks hinge, character and fixed joints by building small rigs, pushing or moving their bodies,
 * stepping the world and measuring where anchors and angles end up. The door tests share a leaf
 * that turns about a line fixed in the world; the others hang a body from a kinematic one, which
 * gravity and joints do not move. The connected body is named after the joint is added, so the
 * joint has to work out its connected anchor afresh, in that body's space.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

namespace {

using namespace physicstest;

// A door leaf: a thin box hinged to the world about +y through its left edge.
struct Door {
    SceneObject* leaf;
    HingeJoint* hinge;
    Rigidbody* body;
};

// The box is shifted by half its width, so it spans x = 0 to 1 in local space and the object's
// origin is the hinged edge. No body is added by hand: the joint brings one, so it can be fetched
// only after the joint is there. The pointers do not own the leaf and are dead once it is
// destroyed.
Door makeDoor(World& w) {
    SceneObject* leaf = w.createObject("Door");
    leaf->transform().setPosition({0, 1, 0});
    leaf->addComponent<BoxCollider>().setSize({1, 2, 0.05f});
    leaf->getComponent<BoxCollider>()->setCenter({0.5f, 0, 0});
    auto& hinge = leaf->addComponent<HingeJoint>();
    hinge.setAxis({0, 1, 0});
    auto* body = leaf->getComponent<Rigidbody>();
    body->setUseGravity(false);
    return {leaf, &hinge, body};
}

TEST_F(PhysicsTest, AJointBringsItsBodyAndHingesHoldTheirAnchor) {
    Door d = makeDoor(world);
    ASSERT_NE(d.body, nullptr) << "the joint added a rigid body";
    for (int i = 0; i < 50; ++i) {
        // The push point is worked out again each step because the free edge moves as the door
        // turns; the force stays along world z.
        d.body->addForceAtPosition({0, 0, 20}, d.leaf->transform().transformPoint({1, 0, 0}));
        steps(1);
    }
    EXPECT_NEAR(d.leaf->transform().position().x, 0, 0.02f) << "the hinge line stays put";
    EXPECT_NEAR(d.leaf->transform().position().z, 0, 0.02f);
    EXPECT_GT(std::abs(d.hinge->angle()), 20.0f) << "it turned";
    Vector3 up = d.leaf->transform().up();
    EXPECT_NEAR(up.y, 1, 1e-3f) << "about its axis only";
}

TEST_F(PhysicsTest, AHingeIsHeldAtItsLimit) {
    struct Case {
        const char* name;
        float push;                                    // along z at the free edge
        float bound;                                   // the limit it must stay within
    };
    const Case cases[] = {{"pushed one way", 10, 30}, {"pushed the other way", -10, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Door d = makeDoor(world);
        d.hinge->setUseLimits(true);
        d.hinge->setLimits({-30, 30, 0});
        // Keeps the largest swing of the whole run, since the last step alone would not show an
        // overshoot. With a limit of 30 the peak must lie between 25 and 32, and the final angle
        // below 31.
        float most = 0;
        for (int i = 0; i < 150; ++i) {
            d.body->addForceAtPosition({0, 0, c.push}, d.leaf->transform().transformPoint({1, 0, 0}));
            steps(1);
            most = std::max(most, std::abs(d.hinge->angle()));
        }
        EXPECT_GT(most, 25.0f) << "it reached the limit";
        EXPECT_LT(most, c.bound + 2.0f) << "and was held there";
        EXPECT_LT(std::abs(d.hinge->angle()), c.bound + 1.0f);
        destroyNow(d.leaf);
    }
}

TEST_F(PhysicsTest, HingeSpringPullsBackAndTheMotorDrives) {
    Door d = makeDoor(world);
    d.hinge->setUseSpring(true);
    d.hinge->setSpring({5, 1, 0});
    for (int i = 0; i < 20; ++i) {
        d.body->addForceAtPosition({0, 0, 10}, d.leaf->transform().transformPoint({1, 0, 0}));
        steps(1);
    }
    // Noted before the free steps: a swing of 40 degrees, for example, must have shrunk below 12
    // by their end.
    float swung = d.hinge->angle();
    steps(250);
    EXPECT_GT(std::abs(swung), 10.0f);
    EXPECT_LT(std::abs(d.hinge->angle()), std::abs(swung) * 0.3f) << "the spring brings it back towards 0";
    // Left on, the spring's pull towards 0 would work against the motor's steady turn.
    d.hinge->setUseSpring(false);
    d.hinge->setUseMotor(true);
    d.hinge->setMotor({90, 100, false});
    steps(50);
    EXPECT_NEAR(d.hinge->velocity(), 90, 5) << "degrees per second";
}

TEST_F(PhysicsTest, JointsConnectBodiesAreFoundInSubtreesAndCanBeDestroyed) {
    ground();
    SceneObject* root = world.createObject("Ragdoll");
    SceneObject* hips = dynamicBox("Hips", {0, 3, 0}, {0.4f, 0.3f, 0.3f});
    hips->getComponent<Rigidbody>()->setKinematic(true);
    hips->transform().setParent(&root->transform());
    SceneObject* leg = dynamicBox("Leg", {0, 2.5f, 0}, {0.2f, 0.6f, 0.2f});
    leg->transform().setParent(&hips->transform());
    auto& knee = leg->addComponent<CharacterJoint>();
    knee.setConnectedBody(hips->getComponent<Rigidbody>());
    // The anchor is the top of the 0.6 m leg, at world y = 2.5 + 0.3 = 2.8. Seen from the hips at
    // y = 3 that is -0.2, the connected anchor expected below.
    knee.setAnchor({0, 0.3f, 0});
    SceneObject* hand = dynamicBox("Hand", {1, 2.5f, 0}, {0.2f, 0.2f, 0.2f});
    hand->transform().setParent(&hips->transform());
    auto& grip = hand->addComponent<FixedJoint>();
    grip.setConnectedBody(hips->getComponent<Rigidbody>());
    steps(50);
    EXPECT_NEAR(leg->transform().position().y, 2.5f, 0.05f) << "the leg hangs from the hips";
    EXPECT_NEAR(hand->transform().position().y, 2.5f, 0.05f) << "the hand is held fast";
    EXPECT_EQ(root->getComponentsInChildren<Joint>().size(), 2u);
    EXPECT_NEAR(knee.connectedAnchor().y, -0.2f, 1e-5f) << "auto-configured in the hips' space";
    destroyNow(&grip);
    EXPECT_EQ(root->getComponentsInChildren<Joint>().size(), 1u);
    steps(50);
    EXPECT_LT(hand->transform().position().y, 1.0f) << "released, it falls";
}

// The joint's own body is looked up once; a body that goes and a new one on the same object are both seen.
TEST_F(PhysicsTest, AJointFormsAgainWithANewBodyOnItsObject) {
    SceneObject* hips = dynamicBox("Hips", {0, 3, 0}, {0.4f, 0.3f, 0.3f});
    hips->getComponent<Rigidbody>()->setKinematic(true);
    SceneObject* leg = dynamicBox("Leg", {0, 2.5f, 0}, {0.2f, 0.6f, 0.2f});
    auto& knee = leg->addComponent<CharacterJoint>();
    knee.setConnectedBody(hips->getComponent<Rigidbody>());
    knee.setAnchor({0, 0.3f, 0});
    steps(20);
    ASSERT_NEAR(leg->transform().position().y, 2.5f, 0.05f) << "the leg hangs from the hips";
    // The joint stays on the leg while the body is gone, and two steps run in that state. There is
    // no ground here, so a new body that was not joined again would just keep falling.
    destroyNow(leg->getComponent<Rigidbody>());
    steps(2);
    leg->addComponent<Rigidbody>();
    steps(50);
    EXPECT_NEAR(leg->transform().position().y, 2.5f, 0.05f) << "held again by its new body";
}

TEST_F(PhysicsTest, AnAutoConfiguredAnchorIsInTheConnectedBodysSpaceBeforeTheJointForms) {
    // A rig adds the joint (it forms at once, on the world), then names the body it hangs on: what
    // a ragdoll reads then as the rest offset must already be in that body's space.
    SceneObject* hips = dynamicBox("Hips", {0, -97, 0}, {0.4f, 0.3f, 0.3f});
    hips->getComponent<Rigidbody>()->setKinematic(true);
    SceneObject* leg = dynamicBox("Leg", {0, -97.5f, 0}, {0.2f, 0.6f, 0.2f});
    leg->transform().setParent(&hips->transform());
    auto& knee = leg->addComponent<CharacterJoint>();
    knee.setConnectedBody(hips->getComponent<Rigidbody>());
    EXPECT_TRUE(Vector3::approximately(knee.connectedAnchor(), {0, -0.5f, 0}, 1e-4f))
        << knee.connectedAnchor().y << " read before any step";

    SceneObject* copy = instantiate(*hips);
    // The copy's leg is now at (3, 0.5, 0). From the original hips that would be (3, 97.5, 0), so
    // (0, -0.5, 0) is right only against the copy's own hips.
    copy->transform().setPosition({3, 1, 0});
    auto* copiedKnee = copy->getComponentInChildren<CharacterJoint>();
    ASSERT_TRUE(copiedKnee);
    EXPECT_TRUE(Vector3::approximately(copiedKnee->connectedAnchor(), {0, -0.5f, 0}, 1e-4f)) << "in a copy";
    steps(1);
    EXPECT_TRUE(Vector3::approximately(copiedKnee->connectedAnchor(), {0, -0.5f, 0}, 1e-4f)) << "once formed";
}

TEST_F(PhysicsTest, ProjectionPullsADriftedBodyBack) {
    SceneObject* anchor = dynamicBox("Anchor", {0, 3, 0}, {0.2f, 0.2f, 0.2f});
    anchor->getComponent<Rigidbody>()->setKinematic(true);
    SceneObject* bob = dynamicBox("Bob", {0, 2, 0}, {0.2f, 0.2f, 0.2f});
    auto& j = bob->addComponent<CharacterJoint>();
    j.setConnectedBody(anchor->getComponent<Rigidbody>());
    j.setAnchor({0, 1, 0});
    j.setEnableProjection(true);
    j.projectionDistance = 0.05f;
    steps(2);
    anchor->transform().setPosition({5, 3, 0});   // far more than the solver fixes in a step
    steps(1);
    // Bob's anchor and the support's centre first coincide at (0, 3, 0), so the hinge point
    // belongs at the support's new centre. The bound is the projection distance of 0.05 plus 0.01
    // of slack.
    Vector3 hinge = bob->transform().transformPoint({0, 1, 0});
    EXPECT_LT(Vector3::distance(hinge, {5, 3, 0}), 0.06f);

    // A kinematic body on the joint (a bone the animation moves) stays where it is put.
    bob->getComponent<Rigidbody>()->setKinematic(true);
    steps(1);
    // This puts the hinge point at y = -3, metres from the support and far over the projection
    // distance, yet the position must come back exactly.
    bob->transform().setPosition({0, -4, 0});
    steps(2);
    EXPECT_EQ(bob->transform().position(), (Vector3{0, -4, 0}));
}

}  // namespace
