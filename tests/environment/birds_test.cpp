/*
 * Runs a small bird flock and the perch generator in a flat scene, stepping the world by hand and
 * reading their state in between. Birds come from a fixed pool: the controller switches one on, it
 * flies to a perch target, and a finished harvest or Unspawn puts it back. Perch targets are
 * placed by hand through perch() or grown by AutoPerchTargetGen, which can also scare the birds
 * off. TestVMAnim::Singleton and bLastInputEnabled are static, so the fixture sets both for each
 * test; switching the latter off stands for an open menu and pauses the flock.
 */
#include <gtest/gtest.h>

#include "EnvFixture.h"
#include "characters/TestVMAnim.h"
#include "environment/AutoPerchTargetGen.h"
#include "environment/ZirkBird.h"
#include "environment/ZirkBirdController.h"
#include "host/physics/Collider.h"
#include "host/physics/Rigidbody.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"

using namespace host;

namespace {

// A flat static meadow, a camera looking along +z and the flock of the birds module, with sparrows only.
struct BirdsTest : EnvWorld {
    ZirkBirdController* flock = nullptr;
    SceneObject* player = nullptr;

    BirdsTest() {
        SceneObject* ground = world.createObject("Ground");
        ground->setStatic(true);
        ground->transform().setPosition({0, -0.5f, 0});
        // The box is 1 high and centred at -0.5, which puts the ground surface at y = 0, the
        // height the perch tests expect.
        ground->addComponent<BoxCollider>().setSize({200, 1, 200});
        cam->transform().setPosition({0, 1.7f, 0});
        // The player, only as the one the flock and the perches ask about: it never starts.
        player = world.createObject("Player");
        player->setActive(false);
        player->transform().setPosition({0, 1, 0});
        TestVMAnim::Singleton = &player->addComponent<TestVMAnim>();
        TestVMAnim::bLastInputEnabled = true;
    }
    ~BirdsTest() override { TestVMAnim::bLastInputEnabled = false; }

    // The object stays inactive until its numbers and species flags are set, so the flock starts
    // up with them rather than with its defaults. The step at the end lets it build its pool
    // before the caller looks at it.
    ZirkBirdController& makeFlock(int ideal, int maximum) {
        SceneObject* o = world.createObject("Birds");
        o->setActive(false);
        flock = &o->addComponent<ZirkBirdController>();
        flock->idealNumberOfBirds = ideal;
        flock->maximumNumberOfBirds = maximum;
        flock->highQuality = false;
        flock->robin = flock->blueJay = flock->cardinal = flock->chickadee = flock->goldFinch = flock->crow = false;
        o->setActive(true);
        world.step(0.02f);
        return *flock;
    }
    // Perches are placed before makeFlock, so the flock has somewhere to send birds from its first
    // step.
    SceneObject* perch(Vector3 p) {
        SceneObject* o = world.createObject("Perch");
        o->setTag("ZirkperchTarget");
        o->transform().setPosition(p);
        o->addComponent<SphereCollider>().setTrigger(true);
        return o;
    }
    std::vector<ZirkBird*> active() const {
        std::vector<ZirkBird*> out;
        // The result follows pool order and leaves out birds waiting in the pool. It is a
        // snapshot, so a caller that kills or harvests birds should keep the pointers it needs.
        for (const auto& r : flock->myBirds)
            if (r && r->activeSelf()) out.push_back(r->getComponent<ZirkBird>());
        return out;
    }
    // Steps until some active bird satisfies `pred`, at most `seconds`; the bird or none.
    template <typename P>
    ZirkBird* stepUntil(float seconds, P pred) {
        // The birds are checked before the world is stepped, so a condition that already holds
        // costs no time. The list is rebuilt on each turn because a step may bring birds out or
        // put them away.
        for (int i = 0; i < int(seconds / 0.02f); ++i) {
            for (ZirkBird* b : active())
                if (b && pred(*b)) return b;
            world.step(0.02f);
        }
        return nullptr;
    }
};

TEST_F(BirdsTest, PoolIsMadeInactiveAndTheIdealNumberStaysBelowTheMaximum) {
    makeFlock(10, 10);
    // The ideal number must stay under the maximum, so asking for 10 of 10 is cut to 9, while the
    // pool is still made for the full 10.
    EXPECT_EQ(flock->idealNumberOfBirds, 9);
    EXPECT_EQ(flock->myBirdTypes, (std::vector<std::string>{"Zirksparrow"}));
    ASSERT_EQ(flock->myBirds.size(), 10u);
    for (const auto& b : flock->myBirds) {
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->activeSelf());
        EXPECT_EQ(b->transform().parent(), &flock->transform());
        EXPECT_EQ(b->getComponent<ZirkBird>()->controller.get(), flock);
    }
    EXPECT_EQ(flock->featherEmitters.size(), 3u);
    run(3);
    EXPECT_EQ(flock->activeBirds, 0) << "no targets: no birds";
}

TEST_F(BirdsTest, ABirdPerchesThenFleesAShotAndFallsDeadWhenHit) {
    SceneObject* target = perch({0, 0.3f, 6});
    makeFlock(1, 2);
    // Being on the ground and no longer flying together mean that the landing is over. The long
    // limit leaves time for the spawn, the approach and the descent.
    ZirkBird* bird = stepUntil(40, [&](ZirkBird& b) { return b.isOnGround() && !b.flying; });
    ASSERT_NE(bird, nullptr) << "a bird spawns out of sight and lands on the perch";
    // Compared exactly, because the bird ends on the target's own position and not merely near it.
    EXPECT_EQ(bird->transform().position(), target->transform().position());
    EXPECT_FALSE(bird->landing);
    // The body becomes kinematic only after another step, so that is checked separately from the
    // landing.
    world.step(0.02f);
    EXPECT_TRUE(bird->getComponent<Rigidbody>()->isKinematic()) << "at rest on the ground";

    AutoPerchTargetGen& gen = world.createObject("Perches")->addComponent<AutoPerchTargetGen>();
    gen.pauseAllBirdsFor(30);  // a shot
    world.step(0.02f);
    EXPECT_TRUE(bird->flying) << "fleeing";
    EXPECT_FALSE(bird->isOnGround());

    // The checks that follow run without a step between, so the kill must do its whole switch at
    // once: the body gets gravity and stops being kinematic, and its collider turns solid so that
    // it can come to rest on the ground.
    bird->KillBirdWithForce({0, 1, 1}, nullptr);
    EXPECT_TRUE(bird->dead);
    EXPECT_FALSE(bird->isAlive());
    EXPECT_FALSE(bird->flying);
    EXPECT_FALSE(bird->extraColGo->activeSelf()) << "weapon rays no longer find it";
    Rigidbody* rb = bird->getComponent<Rigidbody>();
    EXPECT_TRUE(rb->useGravity());
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_FALSE(bird->birdCollider->isTrigger());
    const float y0 = bird->transform().position().y;
    run(0.5f, 0.02f);
    EXPECT_LT(bird->transform().position().y, y0) << "it falls";
    bird->KillBirdWithForce({0, 1, 0}, nullptr);  // a second hit changes nothing
    EXPECT_TRUE(bird->dead);

    // Unspawn only switches the object off. The reset happens when it is activated again, which is
    // why the dead flag and the collider are read after setActive(true).
    flock->Unspawn(&bird->sceneObject());
    EXPECT_FALSE(bird->sceneObject().activeSelf());
    bird->sceneObject().setActive(true);
    EXPECT_FALSE(bird->dead) << "a bird back from the pool is revived";
    EXPECT_TRUE(bird->birdCollider->isTrigger());
    EXPECT_EQ(bird->birdCollider->size(), bird->bColSize) << "with its own box, not the flattened one";
}

TEST_F(BirdsTest, PlayerKillsCountAndADeadBirdStruckTwiceGivesTwoWings) {
    WeaponManager& wm = world.createObject("WeaponManager")->addComponent<WeaponManager>();
    SceneObject* templates = world.createObject("Templates");
    // The wing template hangs under an inactive parent, so it takes no part in the scene while
    // still being available to copy.
    templates->setActive(false);
    SceneObject* wing = world.createObject("pfb_Wing_Raw");
    wing->transform().setParent(&templates->transform(), false);
    ViewWeapon& vw = wing->addComponent<ViewWeapon>();
    vw.itemType = ItemType::Wing_Raw;
    vw.maxClipSize = 10;
    wm.cacheWeapon(&vw);
    // Inactive objects are searched too, so a wing is counted whatever its state; the template
    // itself is left out.
    auto wings = [&] {
        int n = 0;
        for (ViewWeapon* w : world.findObjectsOfType<ViewWeapon>(true))
            if (w->itemType == ItemType::Wing_Raw && &w->sceneObject() != wing) ++n;
        return n;
    };

    perch({0, 0.3f, 6});
    makeFlock(2, 3);
    flock->SpawnAmount(2);
    ASSERT_EQ(active().size(), 2u);
    // Both pointers are taken now, because a harvested bird drops out of active() and the indices
    // would shift.
    ZirkBird* shotByOther = active()[0];
    ZirkBird* struck = active()[1];
    TestVMAnim* p = TestVMAnim::Singleton.get();

    shotByOther->KillBirdWithForce({0, 1, 0}, nullptr);
    EXPECT_EQ(p->skills.killed_birds, 0) << "no experience for a kill by someone else";
    EXPECT_EQ(p->skills.experience, 0);

    // The first strike kills and gives the player one kill and one point of experience. The next
    // two each give a wing, and the second of those also returns the bird to the pool and clears
    // its strike count.
    struck->onPlayerMeleeHit(p, nullptr);
    EXPECT_TRUE(struck->dead) << "one strike on a living bird only kills it";
    EXPECT_EQ(wings(), 0);
    EXPECT_EQ(p->skills.killed_birds, 1);
    EXPECT_EQ(p->skills.experience, 1);
    struck->onPlayerMeleeHit(p, nullptr);
    EXPECT_EQ(wings(), 1);
    EXPECT_TRUE(struck->sceneObject().activeSelf());
    struck->onPlayerMeleeHit(p, nullptr);
    EXPECT_EQ(wings(), 2);
    EXPECT_FALSE(struck->sceneObject().activeSelf()) << "harvested: back to the pool";
    EXPECT_EQ(struck->deadHarvestHits, 0) << "a bird from the pool starts its harvest afresh";
    // Of the two birds spawned, the harvested one is gone, but the one shot by someone else still
    // counts: a dead bird stays active until it is put back.
    EXPECT_EQ(flock->activeBirds, 1);
}

TEST_F(BirdsTest, MenusFreezeTheFlockWithinOnePhysicsStep) {
    perch({0, 0.3f, 6});
    makeFlock(1, 2);
    ZirkBird* bird = stepUntil(10, [](ZirkBird& b) { return b.flying; });
    ASSERT_NE(bird, nullptr);
    // Stands for a menu opening. A single step has to carry the pause from the flock to the bird
    // in the air.
    TestVMAnim::bLastInputEnabled = false;
    world.step(0.02f);
    EXPECT_TRUE(flock->pause);
    EXPECT_TRUE(bird->isPaused());
    Vector3 at = bird->transform().position();
    run(1);
    EXPECT_LT(Vector3::distance(bird->transform().position(), at), 0.05f) << "frozen in the air";
    // Called directly, so it is the pause that stops the spawn and not the flock's own timing; the
    // count of 1 is the bird already flying.
    flock->SpawnBird();
    EXPECT_EQ(flock->activeBirds, 1) << "no spawn while paused";
    TestVMAnim::bLastInputEnabled = true;
    world.step(0.02f);
    EXPECT_FALSE(flock->pause);
    EXPECT_FALSE(bird->isPaused());
}

TEST_F(BirdsTest, WithoutTargetsABirdFliesOffOutOfSight) {
    SceneObject* target = perch({0, 0.3f, 6});
    makeFlock(1, 2);
    ZirkBird* bird = stepUntil(10, [](ZirkBird& b) { return b.flying; });
    ASSERT_NE(bird, nullptr);
    // The flock is told while the target still exists, then the object is destroyed; the list must
    // be empty before the bird looks for somewhere else to go.
    flock->onTargetRemoved(target);
    world.destroyNow(target);
    EXPECT_TRUE(flock->birdPerchTargets.empty());
    // Only destroyed ground targets left: they count as none.
    SceneObject* gone = world.createObject("Ground target");
    // The entry stays in the list after its object is destroyed, so the list is not empty although
    // it holds nothing usable. FlyAway has to drop such entries before it chooses where to go.
    flock->birdGroundTargets.emplace_back(gone);
    world.destroyNow(gone);
    bird->FlyAway();
    EXPECT_TRUE(flock->birdGroundTargets.empty());
    run(3);
    EXPECT_TRUE(bird->flying) << "off and away, without an error";
    EXPECT_GT(bird->transform().position().y, 1.7f) << "climbing above the camera";
}

TEST_F(BirdsTest, PerchTargetsGrowToThirtyAndAShotClearsThemForThirtySeconds) {
    SceneObject* pfb = world.createObject("PerchTemplate");
    pfb->setTag("ZirkperchTarget");
    pfb->addComponent<SphereCollider>().setTrigger(true);
    pfb->setActive(false);
    AutoPerchTargetGen& gen = world.createObject("Perches")->addComponent<AutoPerchTargetGen>();
    gen.pfb_perch = pfb;
    EXPECT_EQ(AutoPerchTargetGen::Singleton.get(), &gen);
    // At 0.05 per frame this is nine frames, 0.45 seconds. The two frames after it reach 0.55 and
    // so pass the half-second mark once.
    run(0.45f);
    EXPECT_TRUE(gen.targets.empty()) << "the first one after half a second";
    run(0.1f);
    EXPECT_EQ(gen.targets.size(), 1u);
    // One every 0.25 seconds on the static meadow, counted in whole frames.
    run(7);
    EXPECT_GT(gen.targets.size(), 20u);
    // About ten seconds at one per 0.25 would make some 40 targets, so exactly 30 shows the cap at
    // work.
    run(3);
    EXPECT_EQ(gen.targets.size(), 30u);
    for (const auto& t : gen.targets) {
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->transform().position().y, 0, 1e-3f) << "on the ground";
        EXPECT_EQ(t->transform().parent(), &gen.transform());
    }

    gen.pauseAllBirdsFor(30);
    world.step(0.02f);
    EXPECT_TRUE(gen.targets.empty());
    // Stops just short of the 30 seconds. The following 10.5 seconds leave about ten after the
    // pause ends, enough for 40 turns and so for all 30 targets.
    run(29.5f);
    EXPECT_TRUE(gen.targets.empty()) << "none for 30 seconds";
    run(10.5f);
    EXPECT_EQ(gen.targets.size(), 30u) << "then built up again";

    // The farthest one moves close once it is more than 50 away.
    cam->transform().setPosition({0, 1.7f, 52});
    player->transform().setPosition({0, 1, 52});
    float far = 0;
    gen.findFarthestTarget(cam->transform().position(), far);
    ASSERT_GT(far, 50);
    // Six frames of 0.05 are just over the 0.25 between turns, so the generator gets to act once
    // after the camera has moved.
    run(0.3f);
    float after = 0;
    SceneObject* moved = gen.findNearestTarget(cam->transform().position(), after);
    ASSERT_NE(moved, nullptr);
    EXPECT_LT(after, 26) << "a target moved near the camera";
}

TEST_F(BirdsTest, UnderARoofNoPerchesAccumulate) {
    SceneObject* roof = world.createObject("Roof");
    // The roof covers 3 units to each side of the camera, which stands beneath it at 1.7. With one
    // target every 0.25 seconds and a clearing every second, no more than four can gather.
    roof->transform().setPosition({0, 4, 0});
    roof->addComponent<BoxCollider>().setSize({6, 0.2f, 6});
    SceneObject* pfb = world.createObject("PerchTemplate");
    pfb->addComponent<SphereCollider>().setTrigger(true);
    pfb->setActive(false);
    AutoPerchTargetGen& gen = world.createObject("Perches")->addComponent<AutoPerchTargetGen>();
    gen.pfb_perch = pfb;
    for (int i = 0; i < 10; ++i) {
        run(1);
        EXPECT_LE(gen.targets.size(), 4u) << "cleared every second";
    }
    world.destroyNow(roof);
    gen.callBirds();
    run(2);
    // Five is more than the limit of four seen under the roof, so reaching it shows that the
    // clearing has stopped.
    EXPECT_GE(gen.targets.size(), 5u) << "out in the open they come back";
}

TEST(PerchTargets, NearestAndFarthestBreakTiesByOrder) {
    World world;
    AutoPerchTargetGen& gen = world.createObject("Perches")->addComponent<AutoPerchTargetGen>();
    float d = -1;
    EXPECT_EQ(gen.findNearestTarget({}, d), nullptr);
    // With no targets the distance is left untouched, so a caller must check the returned pointer
    // before using it.
    EXPECT_EQ(d, -1);
    SceneObject* a = world.createObject("A");
    SceneObject* b = world.createObject("B");
    SceneObject* c = world.createObject("C");
    a->transform().setPosition({3, 0, 0});
    b->transform().setPosition({0, 0, 3});
    c->transform().setPosition({0, 50, 0});
    gen.targets = {a, b, c};
    // A and B are both exactly 3 from the origin; the one earlier in the list wins.
    EXPECT_EQ(gen.findNearestTarget({}, d), a);
    EXPECT_FLOAT_EQ(d, 3);
    EXPECT_EQ(gen.findFarthestTarget({}, d), c);
    EXPECT_FLOAT_EQ(d, 50);
    EXPECT_EQ(AutoPerchTargetGen::getRaycastFlagsForPerchGen(), 262145);
}

}  // namespace
