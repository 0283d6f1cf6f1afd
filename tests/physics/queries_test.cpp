/*
 * Checks ray casts, sphere sweeps, line casts and overlaps against small scenes whose answers
 * follow from simple geometry: a 1 m box centred at z = 5 is met at 4.5 by a ray from the origin,
 * and a sphere of radius 0.25 stops 0.25 earlier. Beyond distances, the tests fix the order of
 * results, the filtering by trigger and layer, and the answer to bad input. Queries are often made
 * with no step after a change, so they must themselves take up colliders that were moved, resized,
 * put on another layer or destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

namespace {

using namespace physicstest;

// One collider of each kind in front of the origin along +z, centre at z = 5.
struct ShapeCase {
    const char* name;
    float rayDistance;                                 // from the origin along +z
    float sphereDistance;                              // a 0.25 sphere swept the same way
    void (*make)(SceneObject&);
};

// The expected numbers are the centre distance less the half length along z, and for the sweep
// less its radius too: the capsule reaches 1 m from its centre, giving 5 - 1 = 4 and 4 - 0.25 =
// 3.75. Each object is destroyed before the next is made, so nothing else can answer the cast.
TEST_F(PhysicsTest, CastsMeetEveryShapeAtItsSurface) {
    const ShapeCase cases[] = {
        {"box", 4.5f, 4.25f, [](SceneObject& o) { o.addComponent<BoxCollider>(); }},
        {"sphere", 4.5f, 4.25f, [](SceneObject& o) { o.addComponent<SphereCollider>(); }},
        {"capsule along z", 4.0f, 3.75f,
         [](SceneObject& o) { o.addComponent<CapsuleCollider>().setDirection(2); }},
        {"convex mesh", 4.5f, 4.25f,
         [](SceneObject& o) {
             auto& m = o.addComponent<MeshCollider>();
             m.setSharedMesh(PhysicsTest::cubeMesh());
             m.setConvex(true);
         }},
        {"triangle mesh", 4.5f, 4.25f,
         [](SceneObject& o) { o.addComponent<MeshCollider>().setSharedMesh(PhysicsTest::cubeMesh()); }},
        {"box scaled 2 in z", 4.0f, 3.75f,
         [](SceneObject& o) {
             o.transform().setLocalScale({1, 1, 2});
             o.addComponent<BoxCollider>();
         }},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = world.createObject(c.name);
        o->transform().setPosition({0, 0, 5});
        c.make(*o);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit));
        EXPECT_NEAR(hit.distance, c.rayDistance, 0.01f);
        EXPECT_NEAR(hit.point.z, c.rayDistance, 0.01f);
        EXPECT_NEAR(hit.normal.z, -1, 0.01f);
        EXPECT_EQ(hit.gameObject(), o);
        EXPECT_EQ(hit.transform(), &o->transform());
        EXPECT_EQ(hit.rigidbody(), nullptr);
        ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.25f, {0, 0, 1}, &hit));
        EXPECT_NEAR(hit.distance, c.sphereDistance, 0.02f);
        // For the plain box this is a reach of 4.4 against a face at 4.5.
        EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, c.rayDistance - 0.1f)) << "beyond the reach";
        // Starting inside: a ray from the centre sees nothing of it.
        EXPECT_FALSE(Physics::raycast({0, 0, 5}, {0, 0, 1}, &hit, 10));
        EXPECT_FALSE(Physics::sphereCast({0, 0, 4.5f}, 0.25f, {0, 0, 1}, &hit, 10)) << "overlapping at the start";
        destroyNow(o);
    }
}

// A wide floor slab: short rays from just above it must land on its top exactly, wherever they
// start over it (wheels and feet probe this way every step).
TEST_F(PhysicsTest, ShortRaysMeetAWideSlabExactly) {
    // The slab's top is at y = -0.5 + 0.5 = 0, so each distance must equal the start height, to 1
    // mm on a shape 2000 m wide. The start at (400, 1, -250) is far from the centre but well
    // inside the edge at 1000.
    staticBox("Floor", {0, -0.5f, 0}, {2000, 1, 2000});
    const Vector3 starts[] = {{0, 1.3f, 0}, {0.8f, 0.7f, -1.3f}, {-0.8f, 0.25f, 1.3f}, {400, 1, -250}};
    for (Vector3 p : starts) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(p, {0, -1, 0}, &hit, 5)) << p.x << " " << p.y << " " << p.z;
        EXPECT_NEAR(hit.distance, p.y, 1e-3f) << p.x << " " << p.y << " " << p.z;
        EXPECT_NEAR(hit.point.y, 0, 1e-3f);
    }
}

TEST_F(PhysicsTest, MeshHitsNameTheirTriangle) {
    SceneObject* floor = world.createObject("Floor");
    floor->addComponent<MeshCollider>().setSharedMesh(quadMesh(1));
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({-0.5f, 2, 0.6f}, {0, -1, 0}, &hit));   // the first triangle (x < z side)
    EXPECT_EQ(hit.triangleIndex, 0);
    // Both rays keep off the diagonal x = z, because on the shared edge either triangle could be
    // the answer.
    ASSERT_TRUE(Physics::raycast({0.5f, 2, -0.6f}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.triangleIndex, 1);
    SceneObject* box = staticBox("Box", {5, 0, 0}, {1, 1, 1});
    ASSERT_TRUE(Physics::raycast({5, 2, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.gameObject(), box);
    // The same hit object held 1 from an earlier ray, so a shape without triangles has to write -1
    // and not leave the field alone.
    EXPECT_EQ(hit.triangleIndex, -1);
}

// The trigger is in front of the wall, so the name of the hit tells whether the cast passed
// through it. Under the default policy casts skip triggers but overlaps list them; Ignore and
// Collide treat both kinds of query alike.
TEST_F(PhysicsTest, TriggerPolicyPerCallWithCastsIgnoringAndOverlapsIncluding) {
    SceneObject* trig = staticBox("Trigger", {0, 0, 5}, {1, 1, 1});
    trig->getComponent<BoxCollider>()->setTrigger(true);
    SceneObject* wall = staticBox("Wall", {0, 0, 10}, {1, 1, 1});
    RaycastHit hit;
    struct Case {
        TriggerPolicy policy;
        const char* castHits;                          // object name
        size_t overlapCount;
    };
    const Case cases[] = {
        {TriggerPolicy::UseDefault, "Wall", 1},
        {TriggerPolicy::Ignore, "Wall", 0},
        {TriggerPolicy::Collide, "Trigger", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(enumName(c.policy));
        ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, Physics::kInfinity, Physics::kAllLayers, c.policy));
        EXPECT_EQ(hit.gameObject()->name(), c.castHits);
        ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.2f, {0, 0, 1}, &hit, 100, Physics::kAllLayers, c.policy));
        EXPECT_EQ(hit.gameObject()->name(), c.castHits);
        // The sphere reaches from z = 4 to 6, short of the wall's face at 9.5, so the trigger
        // alone can be counted.
        EXPECT_EQ(Physics::overlapSphere({0, 0, 5}, 1, Physics::kAllLayers, c.policy).size(), c.overlapCount);
    }
    (void)wall;
}

// Creation runs against distance: Far is made first and Near last, so a list in plain creation
// order would fail. Only the twins, both met at 3.5, leave a tie for the creation order to settle.
TEST_F(PhysicsTest, RaycastAllSortsByDistanceWithTiesInCreationOrder) {
    SceneObject* far = staticBox("Far", {0, 0, 9}, {1, 1, 1});
    SceneObject* twinA = staticBox("TwinA", {0, 0, 4}, {1, 1, 1});
    SceneObject* twinB = staticBox("TwinB", {0, 0, 4}, {1, 1, 1});
    SceneObject* near = staticBox("Near", {0, 0, 2}, {1, 1, 1});
    std::vector<RaycastHit> hits = Physics::raycastAll({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].gameObject(), near);
    EXPECT_EQ(hits[1].gameObject(), twinA);
    EXPECT_EQ(hits[2].gameObject(), twinB);
    EXPECT_EQ(hits[3].gameObject(), far);
    // Four colliders are on the ray but two fit, and they must be the nearest two, not the first
    // two created.
    RaycastHit buffer[2];
    EXPECT_EQ(Physics::raycastNonAlloc({0, 0, 0}, {0, 0, 1}, buffer, 100), 2);
    EXPECT_EQ(buffer[0].gameObject(), near);
    EXPECT_EQ(buffer[1].gameObject(), twinA);
    RaycastHit hit;
    EXPECT_TRUE(Physics::linecast({0, 0, 0}, {0, 0, 3}, &hit));
    EXPECT_EQ(hit.gameObject(), near);
    EXPECT_FALSE(Physics::linecast({0, 0, 0}, {0, 0, 1}));
    // A ray from inside the near box starts past it.
    hits = Physics::raycastAll({0, 0, 2}, {0, 0, 1}, 100);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject(), twinA);
    // The nearest of two at one distance is the one made first, for rays and sweeps alike.
    ASSERT_TRUE(Physics::raycast({0, 0, 3}, {0, 0, 1}, &hit, 100));
    EXPECT_EQ(hit.gameObject(), twinA);
    // The sphere's rear is at 2.8 - 0.2 = 2.6, just past Near's back face at 2.5, so the sweep
    // starts clear of it.
    ASSERT_TRUE(Physics::sphereCast({0, 0, 2.8f}, 0.2f, {0, 0, 1}, &hit, 100));
    EXPECT_EQ(hit.gameObject(), twinA);
}

TEST_F(PhysicsTest, OverlapsListCollidersInCreationOrderAndSkipTheAbsent) {
    SceneObject* a = staticBox("A", {1, 0, 0}, {1, 1, 1});
    SceneObject* b = world.createObject("B");
    b->addComponent<SphereCollider>();
    SceneObject* c = staticBox("C", {-1, 0, 0}, {1, 1, 1});
    // Off and the inactive box below both come within 0.5 of the sphere's centre, so they would be
    // found if they still counted.
    SceneObject* off = staticBox("Off", {0, 1, 0}, {1, 1, 1});
    off->getComponent<BoxCollider>()->setEnabled(false);
    SceneObject* asleep = staticBox("Inactive", {0, -1, 0}, {1, 1, 1});
    asleep->setActive(false);
    staticBox("Far", {10, 0, 0}, {1, 1, 1});
    std::vector<Collider*> found = Physics::overlapSphere({0, 0, 0}, 1.2f);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(&found[0]->sceneObject(), a);
    EXPECT_EQ(&found[1]->sceneObject(), b);
    EXPECT_EQ(&found[2]->sceneObject(), c);
    Collider* buffer[2];
    EXPECT_EQ(Physics::overlapSphereNonAlloc({0, 0, 0}, 1.2f, buffer), 2);
    // A thin box turned 90 degrees about y reaches along z only.
    found = Physics::overlapBox({0, 0, 0}, {0.1f, 0.1f, 3}, Quaternion::euler(0, 90, 0));
    // The half extent of 3 is on the box's own z axis, which the turn lays along world x, so the
    // box covers x = -3 to 3 and meets A, B and C.
    ASSERT_EQ(found.size(), 3u);
    // Without the turn this box would cover z = 0 to 6 and touch B; turned, it is only 0.1 deep to
    // each side of z = 3.
    found = Physics::overlapBox({0, 0, 3}, {0.1f, 0.1f, 3}, Quaternion::euler(0, 90, 0));
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(Physics::overlapBoxNonAlloc({0, 0, 0}, {3, 0.2f, 0.2f}, buffer), 2);
}

TEST_F(PhysicsTest, MasksAndTheLayerMatrixFilter) {
    EXPECT_EQ(LayerMask::nameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::nameToLayer("Water"), 4);
    EXPECT_EQ(LayerMask::nameToLayer("OnlyCollideWithPlayer"), 25);
    EXPECT_EQ(LayerMask::nameToLayer("NoSuchLayer"), -1);
    EXPECT_EQ(LayerMask::layerToName(11), "Player");
    // A name with no layer adds no bit, so the result is 1 + 16 = 17.
    EXPECT_EQ(LayerMask::getMask({"Default", "Water", "NoSuchLayer"}), (1 << 0) | (1 << 4));
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(25, 0));
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(25, 11));
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(14, 0));
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(14, 13));
    EXPECT_EQ(Physics::layerCollisionMask(14), 1 << 13);

    SceneObject* water = staticBox("Water", {0, 0, 5}, {1, 1, 1});
    water->setLayer(4);
    staticBox("Wall", {0, 0, 8}, {1, 1, 1});
    RaycastHit hit;
    // A mask of 1 is the bit of layer 0, so the ray goes through Water, whose face is at 4.5, and
    // stops at Wall.
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, 1));
    EXPECT_EQ(hit.gameObject()->name(), "Wall");
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, LayerMask::getMask({"Water"})));
    EXPECT_EQ(hit.gameObject()->name(), "Water");
    EXPECT_EQ(Physics::overlapSphere({0, 0, 5}, 1, 1).size(), 0u);
}

TEST_F(PhysicsTest, TheLayerMatrixLetsABodyFallThroughWhatItDoesNotMeet) {
    struct Case {
        const char* name;
        int bodyLayer;
        bool ignoreAtRunTime;
        bool restsOnGround;
    };
    const Case cases[] = {
        {"default on default", 0, false, true},
        {"only-with-player on default", 25, false, false},
        {"player on default", 11, false, true},
        {"pair switched off at run time", 3, true, false},
    };
    ground();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pair is switched off before the box appears and on again after it is destroyed,
        // since the setting belongs to the layers and not to the box.
        if (c.ignoreAtRunTime) Physics::ignoreLayerCollision(c.bodyLayer, 0);
        SceneObject* box = dynamicBox("Box", {0, 1, 0});
        box->setLayer(c.bodyLayer);
        steps(60);
        float y = box->transform().position().y;
        if (c.restsOnGround) EXPECT_NEAR(y, 0.5f, 0.03f);
        else EXPECT_LT(y, -1);
        destroyNow(box);
        if (c.ignoreAtRunTime) Physics::ignoreLayerCollision(c.bodyLayer, 0, false);
    }
}

// No step runs in this test, so each query has to pick up the change itself. The distances are 8 -
// 0.5 = 7.5 after the move and 8 - 1.5 = 6.5 once the box is 3 m deep.
TEST_F(PhysicsTest, QueriesSeeMovesMadeSinceTheLastStep) {
    SceneObject* wall = staticBox("Wall", {0, 0, 5}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit));
    wall->transform().setPosition({0, 0, 8});
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 7.5f, 0.01f);
    wall->transform().setLocalScale({1, 1, 3});
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 6.5f, 0.01f) << "a new scale resizes the shape";
}

TEST_F(PhysicsTest, BadCastArgumentsAnswerNothing) {
    staticBox("Wall", {0, 0, 5}, {1, 1, 1});
    LogCapture log;
    RaycastHit hit;
    EXPECT_FALSE(Physics::raycast({NAN, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, -1, {0, 0, 1}, &hit));
    EXPECT_TRUE(Physics::overlapSphere({INFINITY, 0, 0}, 1).empty());
    // The NaN origin, the negative radius and the infinite centre account for the three warnings.
    // The count is read before the zero direction and the zero reach, for which only the empty
    // answer is checked.
    EXPECT_EQ(log.count(LogLevel::Warning), 3u);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 0}, &hit)) << "no direction";
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, 0));
}

}  // namespace

// Casts walk only the layer trees their mask names, or Bullet's own trees when a crowd moved too
// much since the last cast to catch up: either way they find what every layer would have found.
TEST_F(PhysicsTest, MasksFindTheSameHitsWhicheverTreesTheCastWalks) {
    const int zombie = LayerMask::nameToLayer("Zombie");
    const int head = LayerMask::nameToLayer("ExtraZombieHeadCollider");
    // A missing name gives -1, and shifting 1 by a negative count is undefined, so the test must
    // stop here before the masks are made.
    ASSERT_GE(zombie, 0);
    ASSERT_GE(head, 0);
    // Along +z from the origin: a kinematic "bone" at z = 3 (on the crowd's layer), a body whose
    // parts span the crowd's two layers at z = 5, and a default wall at z = 8.
    SceneObject* bone = staticBox("Bone", {0, 0, 3}, {1, 1, 1});
    bone->setLayer(zombie);
    bone->addComponent<Rigidbody>().setKinematic(true);
    SceneObject* ragdoll = staticBox("Ragdoll", {0, 0, 5}, {1, 1, 1});
    ragdoll->setLayer(zombie);
    SceneObject* skull = staticBox("Skull", {0, 0, 6}, {1, 1, 1});
    skull->setLayer(head);
    // Parented before the ragdoll gets its rigid body, so that body finds both boxes in place
    // although they are on different layers.
    skull->transform().setParent(&ragdoll->transform());
    ragdoll->addComponent<Rigidbody>().setKinematic(true);
    staticBox("Wall", {0, 0, 8}, {1, 1, 1});
    // A crowd off to the side, more than a cast would catch up with, moved every frame.
    std::vector<SceneObject*> crowd;
    // The boxes stand at x = 20 to 29 and are moved in y alone, so no ray or sweep along z from
    // the origin can meet them: they change the work, not the answers. Half of them get a
    // kinematic body, 200 with and 200 without.
    for (int i = 0; i < 400; ++i) {
        SceneObject* o = staticBox("Crowd", {20.0f + float(i % 10), 0, float(i / 10)}, {0.3f, 0.3f, 0.3f});
        o->setLayer(zombie);
        if (i % 2) o->addComponent<Rigidbody>().setKinematic(true);
        crowd.push_back(o);
    }
    auto moveCrowd = [&](float by) {
        for (SceneObject* o : crowd) o->transform().setPosition(o->transform().position() + Vector3(0, by, 0));
    };

    struct Case {
        const char* name;
        int mask;
        const char* nearest;                           // null: no hit
        float distance;
        size_t all;                                    // colliders along the whole ray (a part on a layer outside the mask is not one)
    };
    const int z = 1 << zombie, h = 1 << head;
    // Each case asks by ray, by full list and by sweep, and the sweep must agree with the ray on
    // whether there is a hit. A failed ASSERT leaves this lambda only, so the remaining cases are
    // skipped while the test goes on to its next check.
    auto check = [](const char* when, const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(when) + ": " + c.name);
            RaycastHit hit;
            const bool got = Physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, c.mask);
            ASSERT_EQ(got, c.nearest != nullptr);
            EXPECT_EQ(Physics::raycastAll({0, 0, 0}, {0, 0, 1}, 100, c.mask).size(), c.all);
            RaycastHit swept;
            ASSERT_EQ(Physics::sphereCast({0, 0, 0}, 0.25f, {0, 0, 1}, &swept, 100, c.mask), got);
            if (!got) continue;
            EXPECT_EQ(hit.gameObject()->name(), c.nearest);
            EXPECT_NEAR(hit.distance, c.distance, 0.01f);
            EXPECT_EQ(swept.gameObject()->name(), c.nearest);
            EXPECT_NEAR(swept.distance, c.distance - 0.25f, 0.02f);
        }
    };
    // The counts follow the layer of each collider, not of its body: the crowd mask finds Bone and
    // Ragdoll, Skull needs the head mask, and all layers together give Bone, Ragdoll, Skull and
    // Wall.
    const std::vector<Case> start = {
        {"default only", 1, "Wall", 7.5f, 1},
        {"crowd only", z, "Bone", 2.5f, 2},
        {"head only", h, "Skull", 5.5f, 1},
        {"default and crowd", 1 | z, "Bone", 2.5f, 3},
        {"every layer", Physics::kAllLayers, "Bone", 2.5f, 4},
        {"water only", 1 << 4, nullptr, 0, 0},
    };
    check("at rest", start);
    steps(2);
    moveCrowd(0.5f);
    check("the crowd moved", start);

    // The bone steps back, then joins the default layer; the crowd moves again, by more than its padding.
    bone->transform().setPosition({0, 0, 4});
    moveCrowd(1);
    check("the bone stepped back", {
        {"default only", 1, "Wall", 7.5f, 1},
        {"crowd only", z, "Bone", 3.5f, 2},
        {"default and crowd", 1 | z, "Bone", 3.5f, 3},
    });
    // On layer 0 the bone raises the default count to two, with Wall, and leaves the crowd mask
    // with Ragdoll at 5 - 0.5 = 4.5.
    bone->setLayer(0);
    steps(1);
    check("the bone on the default layer", {
        {"default only", 1, "Bone", 3.5f, 2},
        {"crowd only", z, "Ragdoll", 4.5f, 1},
        {"head only", h, "Skull", 5.5f, 1},
        {"every layer", Physics::kAllLayers, "Bone", 3.5f, 4},
    });
    // A static collider of its own changes layers too.
    SceneObject* wall = staticBox("Gate", {0, 0, 2}, {1, 1, 1});
    // No step runs between making the gate, changing its layer, destroying it and the check after
    // each, so casts must follow these changes at once. While it is on layer 0, the default mask
    // finds Gate, Bone and Wall.
    check("a gate", {{"default only", 1, "Gate", 1.5f, 3}});
    wall->setLayer(head);
    check("the gate on the head layer", {
        {"default only", 1, "Bone", 3.5f, 2},
        {"head only", h, "Gate", 1.5f, 2},
    });
    destroyNow(wall);
    check("the gate gone", {{"head only", h, "Skull", 5.5f, 1}});
    // The crowd stands still, its bodies leave: its tree settles and casts walk it again.
    for (SceneObject* o : crowd)
        if (Rigidbody* rb = o->getComponent<Rigidbody>()) destroyNow(rb);
    // Only the rigid bodies were removed: the colliders are still on the crowd's layer, and these
    // steps pass without a move.
    steps(3);
    check("the crowd settled", {
        {"crowd only", z, "Ragdoll", 4.5f, 1},
        {"every layer", Physics::kAllLayers, "Bone", 3.5f, 4},
    });
    // Undoes the moves of 0.5 and 1, bringing the crowd back to y = 0. The bone then rejoins the
    // crowd's layer with no step before the check, its near face still at 4 - 0.5 = 3.5.
    moveCrowd(-1.5f);
    bone->setLayer(zombie);
    check("the bone back in the crowd", {
        {"default only", 1, "Wall", 7.5f, 1},
        {"crowd only", z, "Bone", 3.5f, 2},
    });
}
