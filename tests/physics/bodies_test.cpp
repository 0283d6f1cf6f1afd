/*
 * Builds small scenes, steps them 0.02 s at a time and compares positions, velocities, raycast
 * hits, tree counts and log entries with values worked out by hand. Many tests loop over a table
 * of cases. Where the rows share the fixture's world, each row destroys its body before the next
 * starts in the same area; the reshown mesh floor is different, since each of its rows builds on
 * the state the last one left. Raycasts often follow a change with no step in between, so they
 * also check that the change reaches the world at once. Fifty steps make one second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "PhysicsFixture.h"
#include "host/render/Primitives.h"

namespace {

using namespace physicstest;

TEST_F(PhysicsTest, BodiesFallAndRestOnTheGroundAtTheirHeight) {
    struct Case {
        const char* name;
        float restY;                                   // of the object's origin
        // A plain function pointer, so the lambdas below cannot capture anything; the fixture
        // comes in as the argument instead.
        SceneObject* (*make)(PhysicsTest&);
    };
    const Case cases[] = {
        {"unit box on a box", 0.5f, [](PhysicsTest& t) { return t.dynamicBox("Body", {0, 3, 0}); }},
        {"box scaled 2", 1.0f,
         [](PhysicsTest& t) {
             // The scale doubles the unit box to a half height of 1, so its origin rests 1 above
             // the ground instead of 0.5.
             SceneObject* o = t.dynamicBox("Body", {0, 3, 0});
             o->transform().setLocalScale({2, 2, 2});
             return o;
         }},
        {"sphere", 0.5f,
         [](PhysicsTest& t) {
             SceneObject* o = t.world.createObject("Body");
             o->transform().setPosition({0, 3, 0});
             o->addComponent<SphereCollider>();
             o->addComponent<Rigidbody>();
             return o;
         }},
        {"upright capsule", 1.0f,
         [](PhysicsTest& t) {
             SceneObject* o = t.world.createObject("Body");
             o->transform().setPosition({0, 3, 0});
             o->addComponent<CapsuleCollider>();
             // A capsule on its round end balances on a point. The strong angular drag slows any
             // tipping, so it is still upright when the height is read.
             o->addComponent<Rigidbody>().setAngularDrag(5);
             return o;
         }},
        {"box with its collider raised 1", -0.5f,
         [](PhysicsTest& t) {
             SceneObject* o = t.dynamicBox("Body", {0, 3, 0});
             // The box now spans 0.5 to 1.5 above the origin. When its bottom face reaches y = 0
             // the origin is at -0.5, below the ground's top.
             o->getComponent<BoxCollider>()->setCenter({0, 1, 0});
             return o;
         }},
        {"child collider under the body", 0.5f,
         [](PhysicsTest& t) {
             SceneObject* o = t.world.createObject("Body");
             o->transform().setPosition({0, 3, 0});
             SceneObject* c = t.world.createObject("Part");
             // With false the part keeps its local position of zero and so moves to the body's
             // place at y = 3, rather than staying at the world origin.
             c->transform().setParent(&o->transform(), false);
             c->addComponent<BoxCollider>();
             // The body is added after the child's collider, so it has to pick up a shape that
             // already exists below it.
             o->addComponent<Rigidbody>();
             return o;
         }},
        {"cube primitive", 0.5f,
         [](PhysicsTest&) {
             // No world is passed here, so this row also relies on the primitive landing in the
             // fixture's world; otherwise the steps would not move it.
             SceneObject* o = createPrimitive(PrimitiveType::Cube);
             o->transform().setPosition({0, 3, 0});
             o->addComponent<Rigidbody>();
             return o;
         }},
    };
    ground();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* body = c.make(*this);
        // 150 steps are 3 s. The longest drop, from 3 to -0.5, takes about 0.85 s, which leaves
        // the rest for bounces and rocking to die out.
        steps(150);
        EXPECT_NEAR(body->transform().position().y, c.restY, 0.03f);
        EXPECT_LT(body->getComponent<Rigidbody>()->velocity().magnitude(), 0.05f);
        // All the cases drop at the same x and z, so a body left behind would catch the next one
        // above its expected height.
        destroyNow(body);
    }
}

TEST_F(PhysicsTest, TheMeshFloorHoldsBodiesAndTheTopIsItsFrontFace) {
    SceneObject* floor = world.createObject("Floor");
    floor->addComponent<MeshCollider>().setSharedMesh(quadMesh(10));
    SceneObject* box = dynamicBox("Box", {0, 2, 0});
    steps(120);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
    RaycastHit hit;
    // The ray goes down at x = z = 3, clear of the box that rests at the origin, so the floor is
    // the first thing it can meet.
    EXPECT_TRUE(Physics::raycast({3, 5, 3}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.gameObject(), floor);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4);
    // Nine units up from y = -5 reach y = 4, well past the floor at 0, so a miss comes from the
    // facing and not from a ray that is too short.
    EXPECT_FALSE(Physics::raycast({3, -5, 3}, {0, 1, 0}, &hit, 9)) << "the back face lets rays through";
}

// Hiding an object takes its mesh out of the world; showing it again reuses the triangle tree
// unless the mesh, its scale or the collider's shape changed meanwhile.
TEST_F(PhysicsTest, AReshownMeshFloorKeepsItsTreeUntilTheMeshChanges) {
    SceneObject* floor = world.createObject("Floor");
    auto mesh = quadMesh(10);
    auto& mc = floor->addComponent<MeshCollider>();
    mc.setSharedMesh(mesh);
    // Gives the floor's height under x = z = 3. It returns false on a miss, leaving the output
    // untouched, and also when the surface hit does not face straight up.
    auto floorHitY = [](float* y) {
        RaycastHit hit;
        if (!Physics::raycast({3, 5, 3}, {0, -1, 0}, &hit, 20)) return false;
        *y = hit.point.y;
        return hit.normal.y > 0.999f;
    };
    // Runs the change while the floor is hidden, after checking that rays no longer find it. A
    // change to the mesh, scale or collider must therefore be noticed when the floor is shown
    // again.
    auto hideAndShow = [&](auto&& meanwhile) {
        floor->setActive(false);
        float y;
        EXPECT_FALSE(floorHitY(&y)) << "a hidden floor is out of the world";
        meanwhile();
        floor->setActive(true);
    };
    float y = -1;
    ASSERT_TRUE(floorHitY(&y));
    EXPECT_EQ(mc.treesBuilt(), 1u);

    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        // A running total over the collider's life, not a count for one row. Adding or moving a
        // row shifts the totals of those after it.
        uint32_t treesAfter;
        float floorY;
    };
    const Case cases[] = {
        {"unchanged", [] {}, 1, 0},
        {"shown twice more", [&] { floor->setActive(true); floor->setActive(false); }, 1, 0},
        {"mesh moved up", [&] {
             // The mesh is edited in place and the collider still holds the same object, so
             // comparing mesh pointers alone would miss this change and leave the floor at 0.
             mesh->setVertices({{-10, 1, -10}, {-10, 1, 10}, {10, 1, 10}, {10, 1, -10}});
         }, 2, 1},
        {"object scaled", [&] { floor->transform().setLocalScale({1, 2, 1}); }, 3, 2},
        {"another mesh", [&] { mc.setSharedMesh(quadMesh(10)); }, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hideAndShow(c.meanwhile);
        ASSERT_TRUE(floorHitY(&y));
        EXPECT_NEAR(y, c.floorY, 1e-4f);
        EXPECT_EQ(mc.treesBuilt(), c.treesAfter);
    }

    // Contacts work on the reused tree: a box comes to rest on it, and falls once it is hidden again.
    floor->setActive(false);
    floor->setActive(true);
    EXPECT_EQ(mc.treesBuilt(), 4u);
    SceneObject* box = dynamicBox("Box", {0, 2, 0});
    std::vector<std::string> lines;
    // Added before the first step so that the landing itself is recorded, not just the contact
    // that follows.
    box->addComponent<ContactLog>().lines = &lines;
    steps(120);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Box enter Floor");
    floor->setActive(false);
    // 30 steps are 0.6 s, enough to fall about 1.8 m from 0.5. A box that had gone to sleep must
    // be woken when its floor goes, or it would hang in the air.
    steps(30);
    EXPECT_LT(box->transform().position().y, 0.0f);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsTheyShould) {
    struct Case {
        ForceMode mode;
        float expected;                                // velocity x after one step, mass 2
    };
    // Force is scaled by the step and divided by the mass: 10 * 0.02 / 2 = 0.1. Acceleration
    // ignores the mass (0.2), Impulse ignores the step (5) and VelocityChange ignores both (10).
    const Case cases[] = {
        {ForceMode::Force, 10 * 0.02f / 2},
        {ForceMode::Acceleration, 10 * 0.02f},
        {ForceMode::Impulse, 10 / 2.0f},
        {ForceMode::VelocityChange, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(enumName(c.mode));
        SceneObject* o = dynamicBox("Box", {0, 10, 0});
        auto* rb = o->getComponent<Rigidbody>();
        rb->setMass(2);
        // Gravity is off and nothing is within reach of the box, so the force is the only thing
        // that changes its velocity during the step.
        rb->setUseGravity(false);
        rb->addForce({10, 0, 0}, c.mode);
        steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
        destroyNow(o);
    }
}

TEST_F(PhysicsTest, DragIsOurOwnPerStepFactor) {
    SceneObject* o = dynamicBox("Box", {0, 10, 0});
    auto* rb = o->getComponent<Rigidbody>();
    rb->setUseGravity(false);
    rb->setDrag(5);
    rb->setAngularDrag(10);
    rb->setVelocity({10, 0, 0});
    rb->setAngularVelocity({0, 2, 0});
    steps(1);
    // Each step multiplies the velocity by 1 - drag * dt: 10 * (1 - 0.1) = 9 here, and 2 * (1 -
    // 0.2) = 1.6 for the spin below.
    EXPECT_NEAR(rb->velocity().x, 10 * (1 - 5 * 0.02f), 1e-4f);
    EXPECT_NEAR(rb->angularVelocity().y, 2 * (1 - 10 * 0.02f), 1e-4f);
    rb->setDrag(100);   // more than a step can take: stops, never reverses
    steps(1);
    // Without a lower limit the factor would be 1 - 100 * 0.02 = -1 and send the box back at -9.
    // The factor stops at zero, which is why an exact comparison works.
    EXPECT_EQ(rb->velocity().x, 0);
    EXPECT_NEAR(rb->velocity().x + o->transform().position().x, o->transform().position().x, 1e-6);
}

TEST_F(PhysicsTest, ExplosionPushesAwayFromTheLoweredCentreAndFallsOffLinearly) {
    struct Case {
        const char* name;
        Vector3 at;                                    // body position; blast at the origin, radius 8
        // How far the blast's centre is lowered. It turns the direction of the push but leaves the
        // falloff alone.
        float up;
        Vector3 expectedVelocity;                      // after one step, mass 1, force 1000
    };
    const float dt = 0.02f;
    // The push weakens by distance over radius, measured to the body's centre and not to its
    // nearest face. At 2 m that gives 1000 * 0.75 * 0.02 = 15. In the last row the distance is
    // still 4, not the 5 to the lowered centre, so the speed is 1000 * 0.5 * 0.02 = 10 along (0.8,
    // 0.6), or (8, 6).
    const Case cases[] = {
        {"at 2 m on x", {2, 0, 0}, 0, Vector3(1, 0, 0) * (1000 * (1 - 2 / 8.0f) * dt)},
        {"at 6 m on x", {6, 0, 0}, 0, Vector3(1, 0, 0) * (1000 * (1 - 6 / 8.0f) * dt)},
        {"beyond the radius", {9, 0, 0}, 0, {}},
        {"lowered by 3: lifts", {4, 0, 0}, 3, Vector3(4, 3, 0).normalized() * (1000 * (1 - 4 / 8.0f) * dt)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = dynamicBox("Box", c.at);
        auto* rb = o->getComponent<Rigidbody>();
        // One step of gravity would add about -0.196 to y, far more than the tolerance below.
        rb->setUseGravity(false);
        rb->addExplosionForce(1000, {0, 0, 0}, 8, c.up);
        steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expectedVelocity.x, 1e-3f);
        EXPECT_NEAR(rb->velocity().y, c.expectedVelocity.y, 1e-3f);
        EXPECT_NEAR(rb->velocity().z, c.expectedVelocity.z, 1e-3f);
        destroyNow(o);
    }
}

TEST_F(PhysicsTest, KinematicBodiesFollowTheirTransformAndPushOthers) {
    ground();
    SceneObject* pusher = dynamicBox("Pusher", {-2, 0.5f, 0});
    pusher->getComponent<Rigidbody>()->setKinematic(true);
    SceneObject* box = dynamicBox("Box", {0, 0.5f, 0});
    // Lets the box settle first, with a gap of 1 m between the facing sides, so that the sideways
    // motion measured later comes from the push.
    steps(10);
    // Fifty moves of 0.04 cover 2 m, at 2 m/s with one step each. The pusher ends at x = 0 with
    // its front face at 0.5, so the box it drove ahead has its centre near 1.
    for (int i = 0; i < 50; ++i) {
        pusher->transform().setPosition(pusher->transform().position() + Vector3(0.04f, 0, 0));
        steps(1);
    }
    EXPECT_NEAR(pusher->transform().position().x, 0, 1e-4f) << "nothing moves a kinematic body";
    EXPECT_GT(box->transform().position().x, 0.5f) << "it pushed the dynamic one";
}

// A body made kinematic as it is added (a house carrying its door hinges) never counts its mesh
// colliders as parts of a moving body; made kinematic a moment later, it did for that moment.
TEST_F(PhysicsTest, ABodySetUpKinematicBeforeItStartsTakesItsMeshCollidersAsTheyAre) {
    // The mesh sits on a child and is there before the body is added, so adding the body is the
    // moment when the mesh is judged as part of it.
    auto house = [&](const char* name) {
        SceneObject* o = world.createObject(name);
        SceneObject* floor = world.createObject("Floor");
        floor->transform().setParent(&o->transform(), false);
        floor->addComponent<MeshCollider>().setSharedMesh(quadMesh(5));
        return o;
    };
    LogCapture log;
    // The callback sets the body up before it starts, so the floor under it does not count as
    // moving.
    house("SetUp")->addComponent<Rigidbody>([](Rigidbody& b) { b.setKinematic(true); });
    steps(2);
    EXPECT_EQ(log.count(LogLevel::Warning), 0u);
    // Here the body has already started as a moving one when setKinematic runs. The warning is
    // therefore expected straight away, with no step in between.
    house("Later")->addComponent<Rigidbody>().setKinematic(true);
    EXPECT_TRUE(log.contains(LogLevel::Warning,
                             "MeshCollider on Floor: mesh \"quad\" is not convex on a moving body; its convex hull is used"));
}

TEST_F(PhysicsTest, SettingTheTransformTeleportsADynamicBody) {
    SceneObject* box = dynamicBox("Box", {0, 10, 0});
    steps(5);
    box->transform().setPosition({50, 20, 0});
    // Read after the teleport, so it is the speed of about -0.98 kept from five steps of falling,
    // which the next step carries on from.
    float vy = box->getComponent<Rigidbody>()->velocity().y;
    steps(1);
    EXPECT_NEAR(box->transform().position().x, 50, 1e-4f);
    // The step updates the velocity first and then moves by the new one: 20 + (-0.981 - 0.196) *
    // 0.02 = 19.9765. Moving by the old velocity would give 19.9804, outside the tolerance.
    EXPECT_NEAR(box->transform().position().y, 20 + (vy - 9.81f * 0.02f) * 0.02f, 1e-3f);
}

TEST_F(PhysicsTest, DisabledCollidersAndInactiveObjectsLeaveTheWorldAndComeBack) {
    ground();
    // The wall spans y from -2 to 2 and the ray runs level at y = 1, above the ground, so the wall
    // is the only thing it can hit.
    SceneObject* wall = staticBox("Wall", {0, 0, 5}, {4, 4, 1});
    EXPECT_TRUE(Physics::raycast({0, 1, 0}, {0, 0, 1}));
    wall->getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_FALSE(Physics::raycast({0, 1, 0}, {0, 0, 1}));
    wall->getComponent<BoxCollider>()->setEnabled(true);
    EXPECT_TRUE(Physics::raycast({0, 1, 0}, {0, 0, 1}));
    wall->setActive(false);
    EXPECT_FALSE(Physics::raycast({0, 1, 0}, {0, 0, 1}));
    wall->setActive(true);
    EXPECT_TRUE(Physics::raycast({0, 1, 0}, {0, 0, 1}));

    SceneObject* box = dynamicBox("Box", {0, 5, 0});
    box->setActive(false);
    steps(20);
    // The exact comparison holds because an inactive body is not stepped at all; even a single
    // step of gravity would show.
    EXPECT_EQ(box->transform().position().y, 5) << "an inactive body does not fall";
    box->setActive(true);
    steps(20);
    EXPECT_LT(box->transform().position().y, 5);
}

TEST_F(PhysicsTest, DetectCollisionsOffTakesTheBodyOutAndSleepStopsIt) {
    SceneObject* box = dynamicBox("Box", {0, 5, 0});
    auto* rb = box->getComponent<Rigidbody>();
    rb->setDetectCollisions(false);
    // Turning collisions off takes the body out of the simulation altogether, so it also stops
    // falling instead of dropping through things.
    steps(10);
    EXPECT_EQ(box->transform().position().y, 5);
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}));
    rb->setDetectCollisions(true);
    steps(1);
    EXPECT_LT(box->transform().position().y, 5);
    rb->sleep();
    EXPECT_TRUE(rb->isSleeping());
    EXPECT_FALSE(rb->isMoving());
    float y = box->transform().position().y;
    // Nothing holds the box up, so an unchanged height means that gravity alone neither moves nor
    // wakes a sleeping body.
    steps(10);
    EXPECT_EQ(box->transform().position().y, y);
    rb->wakeUp();
    steps(1);
    EXPECT_LT(box->transform().position().y, y);
}

TEST_F(PhysicsTest, CentreOfMassComesFromTheCollidersUntilSet) {
    SceneObject* o = world.createObject("Body");
    o->transform().setPosition({0, 10, 0});
    auto& a = o->addComponent<BoxCollider>();
    a.setCenter({2, 0, 0});
    auto* rb = &o->addComponent<Rigidbody>();
    // The single collider is centred at x = 2, so the centre of mass is there too. It is asked for
    // before any step, so it must be up to date by then.
    EXPECT_NEAR(rb->centerOfMass().x, 2, 1e-5f);
    EXPECT_NEAR(rb->worldCenterOfMass().x, 2, 1e-5f);
    rb->setCenterOfMass({0, -0.1f, 0});
    EXPECT_NEAR(rb->centerOfMass().y, -0.1f, 1e-6f);
    // The object is unrotated at y = 10, so the local offset simply adds: 10 - 0.1 = 9.9.
    EXPECT_NEAR(rb->worldCenterOfMass().y, 9.9f, 1e-5f);
    // Drops the value set by hand and goes back to the one from the collider, so x is 2 again.
    rb->resetCenterOfMass();
    EXPECT_NEAR(rb->centerOfMass().x, 2, 1e-5f);
}

TEST_F(PhysicsTest, BadInputIsRefusedAndNeverBreaksTheStep) {
    ground();
    SceneObject* box = dynamicBox("Box", {0, 2, 0});
    auto* rb = box->getComponent<Rigidbody>();
    LogCapture log;
    const float nan = std::nanf(""), inf = INFINITY;
    rb->addForce({nan, 0, 0});
    rb->addForceAtPosition({1, 0, 0}, {0, inf, 0});
    rb->addTorque({0, inf, 0});
    rb->setVelocity({0, nan, 0});
    rb->setAngularVelocity({inf, 0, 0});
    rb->addExplosionForce(nan, {0, 0, 0}, 5);
    // The check on bad numbers covers collider sizes as well as the body's own setters.
    box->getComponent<BoxCollider>()->setSize({nan, 1, 1});
    rb->setMass(nan);
    // One warning for each of the eight calls above. It is counted before the negative and zero
    // masses, which are limited rather than refused.
    EXPECT_EQ(log.count(LogLevel::Warning), 8u);
    EXPECT_EQ(rb->mass(), 1);
    // No step has run and each bad value was dropped whole, so the body still has its starting
    // velocity.
    EXPECT_EQ(rb->velocity(), Vector3());
    // Unlike NaN, which leaves the mass as it was, a finite mass that is too small is raised to
    // the minimum.
    rb->setMass(-3);
    EXPECT_EQ(rb->mass(), Rigidbody::kMinMass);
    rb->setMass(0);
    EXPECT_EQ(rb->mass(), Rigidbody::kMinMass);
    // Gives the box its normal mass back before it has to settle on the ground below.
    rb->setMass(1);

    // Meshes without triangles make empty colliders, with an error, and the step goes on.
    SceneObject* empty = world.createObject("Empty");
    auto mesh = Mesh::create("nothing");
    mesh->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    empty->addComponent<MeshCollider>().setSharedMesh(mesh);
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "has no triangles"));
    SceneObject* hull = dynamicBox("Hull", {5, 2, 0});
    // With its box collider off, the empty mesh is the only shape this dynamic body has left.
    hull->getComponent<BoxCollider>()->setEnabled(false);
    hull->addComponent<MeshCollider>().setSharedMesh(Mesh::create("bare"));
    hull->getComponent<MeshCollider>()->setConvex(true);
    steps(100);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
    // A body without a usable shape may end up anywhere; what counts is that its position has not
    // turned into NaN or infinity.
    EXPECT_TRUE(hull->transform().position().isFinite());
}

TEST_F(PhysicsTest, ABodyDestroyedInItsOwnCallbackIsSafe) {
    ground();
    std::vector<std::string> lines;
    SceneObject* box = dynamicBox("Box", {0, 1, 0});
    auto& log = box->addComponent<ContactLog>();
    log.lines = &lines;
    // The box goes away in the middle of the step's callbacks. The line is written before that,
    // into a list that belongs to the test, so it can still be read when the component is gone.
    log.destroySelfOnEnter = true;
    // Starts at the same height as the box and so lands at about the same time; it must still come
    // to rest normally.
    SceneObject* other = dynamicBox("Other", {3, 1, 0});
    steps(60);
    EXPECT_EQ(world.find("Box"), nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Box enter Ground");
    EXPECT_NEAR(other->transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, MassSpeedAndScriptVisibleFieldsReflect) {
    SceneObject* box = dynamicBox("Box", {0, 5, 0});
    auto* rb = box->getComponent<Rigidbody>();
    rb->setVelocity({3, 4, 0});
    EXPECT_NEAR(rb->speed(), 5, 1e-5f);
    EXPECT_TRUE(rb->isMoving());
    const TypeInfo* t = TypeRegistry::find("Rigidbody");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->findField("collisionDetectionMode"), nullptr);
    // Compares the whole list, so the order of the names counts as well as their spelling.
    EXPECT_EQ(enumTable<CollisionDetectionMode>().names(),
              (std::vector<std::string>{"Discrete", "Continuous", "ContinuousDynamic"}));
    rb->setCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
    steps(1);
    // Only x is checked because gravity bends y. Changing the detection mode must not cost the
    // body its speed: 3 * 0.02 = 0.06.
    EXPECT_NEAR(box->transform().position().x, 3 * 0.02f, 1e-4f);
}

}  // namespace

namespace {

TEST_F(PhysicsTest, AHeightfieldCarriesBodiesAndAnswersCastsAtItsHeight) {
    // 3 x 3 samples over 10 x 10 m, rising along x from 0 to 2 m (heights 0..1 of size.y 4).
    SceneObject* terrain = world.createObject("Terrain");
    // The field grows from its object's position towards +x and +z, so this offset centres the 10
    // x 10 area on the origin.
    terrain->transform().setPosition({-5, 0, -5});
    auto& hf = terrain->addComponent<HeightfieldCollider>();
    // Heights run along x first, then row by row along z. They are fractions of size.y: the middle
    // sample is 0.25 * 4 = 1 and the last 0.5 * 4 = 2.
    ASSERT_TRUE(hf.setHeights(3, 3, {0, 0.25f, 0.5f, 0, 0.25f, 0.5f, 0, 0.25f, 0.5f}, {10, 4, 10}));
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, &hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f) << "half way up the slope";
    EXPECT_EQ(hit.gameObject(), terrain);
    ASSERT_TRUE(Physics::raycast({4, 10, 2}, {0, -1, 0}, &hit));
    // x = 4 is 9 m along the slope of 2 m over 10, so the height there is 0.9 * 2 = 1.8.
    EXPECT_NEAR(hit.point.y, 1.8f, 1e-3f);
    // The ray climbs from -3 to 7 and so crosses the surface at y = 1; a miss can only come from
    // its facing.
    EXPECT_FALSE(Physics::raycast({0, -3, 0}, {0, 1, 0}, &hit, 10)) << "one-sided from below";
    SceneObject* ball = world.createObject("Ball");
    ball->transform().setPosition({-4, 3, 0});
    ball->addComponent<SphereCollider>();
    ball->addComponent<Rigidbody>();
    steps(30);
    EXPECT_GT(ball->transform().position().y, 0.3f) << "it did not fall through";
    LogCapture log;
    // A 2 x 2 field needs four heights and gets three, so the call is refused and logs one error.
    EXPECT_FALSE(hf.setHeights(2, 2, {0, 0, 0}, {1, 1, 1}));
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

TEST_F(PhysicsTest, PhysicMaterialsSetFrictionAndBounce) {
    SceneObject* g = ground();
    auto bouncy = PhysicMaterial::create("Rubber", 0.6f, 1.0f);
    g->getComponent<BoxCollider>()->setSharedMaterial(bouncy);
    SceneObject* ball = world.createObject("Ball");
    ball->transform().setPosition({0, 3, 0});
    // Ball and ground share the material, so the bounce comes out as 1 whether the two values are
    // averaged, multiplied or the larger one is taken.
    ball->addComponent<SphereCollider>().setSharedMaterial(bouncy);
    ball->addComponent<Rigidbody>();
    float highestAfterBounce = 0;
    bool bounced = false;
    for (int i = 0; i < 100; ++i) {
        steps(1);
        float vy = ball->getComponent<Rigidbody>()->velocity().y;
        // The ball starts from rest, so an upward speed above 1 can only come from the ground.
        // Heights count from then on; otherwise the starting height of 3 would pass the check by
        // itself.
        if (vy > 1) bounced = true;
        if (bounced) highestAfterBounce = std::max(highestAfterBounce, ball->transform().position().y);
    }
    EXPECT_TRUE(bounced);
    EXPECT_GT(highestAfterBounce, 2.0f) << "a bounciness of 1 gives most of the height back";
    EXPECT_EQ(bouncy->name(), "Rubber");
    LogCapture log;
    bouncy->setDynamicFriction(-1);
    // The refused value leaves the old friction of 0.6 in place.
    EXPECT_EQ(bouncy->dynamicFriction(), 0.6f);
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

}  // namespace

namespace {

TEST_F(PhysicsTest, SmallBodiesComeToRestAnywhereOnAHeightfield) {
    // A terrain's grid: 3.75 m cells with a ridge along one edge, the ground at y 0. Thin items
    // used to pass through the middle of a cell, then near its far corner; they rest where they land.
    SceneObject* terrain = world.createObject("Terrain");
    // The flat part is 0.05 * 60 = 3 high in the field, so lowering the object by 3 brings it to y
    // = 0.
    terrain->transform().setPosition({-240, -3, -240});
    const int n = 129;
    std::vector<float> h(n * n, 0.05f);
    // The first n samples are the row along the field's low z edge. They stand 0.5 * 60 - 3 = 27 m
    // high, far away from the items.
    for (int i = 0; i < n; ++i) h[i] = 0.5f;
    ASSERT_TRUE(terrain->addComponent<HeightfieldCollider>().setHeights(n, n, h, {480, 60, 480}));
    struct Case {
        const char* name;
        Vector3 at;       // where it is let go
        Vector3 size;     // [Units: m] the item's box
    };
    // 128 cells over 480 m are 3.75 m each and the origin is a grid point, so the far corner of
    // the first cell is at x = z = 3.75.
    const Case cases[] = {
        {"meat on a grid point", {0, 0.1f, 0}, {0.15f, 0.05f, 0.1f}},
        {"meat on a cell edge", {0, 0.1f, 1.5f}, {0.15f, 0.05f, 0.1f}},
        {"meat inside a cell", {1, 0.1f, 1}, {0.15f, 0.05f, 0.1f}},
        {"meat dropped from 1 m", {2, 1, 2}, {0.15f, 0.05f, 0.1f}},
        {"a knife dropped from 1 m", {2.5f, 1, -1}, {0.02f, 0.03f, 0.3f}},
        {"a hammer dropped from 1 m", {-2, 1, -2}, {0.05f, 0.3f, 0.1f}},
        {"meat near a cell's far corner", {3.6f, 0.1f, 3.6f}, {0.15f, 0.05f, 0.1f}},
        {"meat just inside the far corner", {3.525f, 0.1f, 3.5625f}, {0.15f, 0.05f, 0.1f}},
        {"meat in a cell's far half", {2.0625f, 0.1f, 2.4375f}, {0.15f, 0.05f, 0.1f}},
        {"a knife near the far corner", {3.5625f, 0.1f, 3.4125f}, {0.02f, 0.03f, 0.3f}},
        {"a knife on the cell's diagonal", {1.6875f, 0.1f, 1.6875f}, {0.02f, 0.03f, 0.3f}},
        {"meat dropped from 1 m in a far half", {2.4375f, 1, 1.6875f}, {0.15f, 0.05f, 0.1f}},
    };
    // One at a time, so each case shows how that item settles on its own.
    for (const Case& c : cases) {
        SceneObject* o = world.createObject(c.name);
        o->transform().setPosition(c.at);
        o->transform().setLocalScale(c.size);
        o->addComponent<BoxCollider>();
        // After a fall of 1 m an item moves about 0.09 m in a step, more than the thickness of the
        // meat or the knife, so it could skip past the surface between two steps.
        o->addComponent<Rigidbody>().setCollisionDetectionMode(CollisionDetectionMode::Continuous);
        steps(150);
        Vector3 p = o->transform().position();
        // The thinnest side is 0.02, so a knife lying on its side has its centre at 0.01; half of
        // that is allowed for sinking in.
        EXPECT_GT(p.y, 0.005f) << c.name << " sank into the ground";
        // The tallest item, the hammer, has its centre at 0.15 when it stands upright, so this
        // bound accepts whichever side an item lands on.
        EXPECT_LT(p.y, 0.2f) << c.name << " did not come down";
        world.destroyNow(o);
    }
}

}  // namespace

namespace {

// A collider belongs to the nearest body above it once its own object or an ancestor of it moves
// under another parent, however many other objects changed parents since the last step.
TEST_F(PhysicsTest, CollidersFollowTheirSubtreeIntoAndOutOfBodies) {
    struct Case {
        const char* name;
        bool underBody;                                // the holder starts under the body
        int otherMoves;                                // parent changes elsewhere before the step
        bool moveHolder;                               // the holder moves (else the collider itself)
    };
    const Case cases[] = {
        {"the collider's own object goes under a body", false, 0, false},
        {"its parent's object goes under a body", false, 0, true},
        {"its parent's object leaves the body", true, 0, true},
        {"after more parent changes than are kept", false, 1200, true},
        {"out of the body after many changes", true, 1200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own world, so the parent changes made in one do not add to those of
        // the next.
        World local;
        SceneObject* body = local.createObject("Body");
        body->addComponent<Rigidbody>().setKinematic(true);
        SceneObject* holder = local.createObject("Holder");
        SceneObject* part = local.createObject("Part");
        part->transform().setParent(&holder->transform(), false);
        if (c.underBody) holder->transform().setParent(&body->transform(), false);
        BoxCollider& box = part->addComponent<BoxCollider>();
        SceneObject* other = local.createObject("Other");
        local.step(0.02f);
        // Confirms the starting owner after a first step, so that the check at the end shows a
        // real change.
        ASSERT_EQ(box.attachedRigidbody(), c.underBody ? body->getComponent<Rigidbody>() : nullptr);

        // Alternates between the holder and the root, so each pass is a real change of parent. The
        // count of 1200 is even, which leaves the object at the root.
        for (int i = 0; i < c.otherMoves; ++i) other->transform().setParent(i % 2 ? nullptr : &holder->transform(), false);
        // The move goes to the opposite side: to the root if the holder began under the body,
        // otherwise under the body.
        Transform* target = c.underBody ? nullptr : &body->transform();
        // Moving the holder changes nothing on the collider's own object, whose parent stays the
        // same, so the change has to be found through an ancestor.
        if (c.moveHolder) holder->transform().setParent(target, false);
        else part->transform().setParent(target, false);
        local.step(0.02f);
        EXPECT_EQ(box.attachedRigidbody(), c.underBody ? nullptr : body->getComponent<Rigidbody>());
    }
}

}  // namespace
