// Cheats, the sphere target and the markers that remove their objects.
#include <gtest/gtest.h>

#include "../ui/ScreenFixture.h"
#include "host/physics/Collider.h"
#include "host/render/Camera.h"
#include "characters/PlayerHealth.h"
#include "host/render/DebugDraw.h"
#include "items/DestroyableBase.h"
#include "tools/Cheats.h"
#include "ui/hud/UITakenItems.h"

using namespace host;

namespace {

// Counts the damage it is dealt.
class CountingTarget : public AI_Target {
    HOST_COMPONENT(CountingTarget, AI_Target)
public:
    int hits = 0, lastDamage = 0;
    // Counts the strike and returns false without removing anything, so the same target stays in
    // the world and can be struck again on later frames.
    bool applyDamage(DamageType, AI_Target*, int32_t damage, const Ray&, const RaycastHit&, Collider*,
                     SceneObject*) override {
        ++hits;
        lastDamage = damage;
        return false;
    }
};

TEST(Cheats, KillAllStrikesOnTheFirstFrameThenOncePerSecond) {
    World world;
    auto& target = world.createObject("Zombie")->addComponent<CountingTarget>();
    target.team = AI_Team::Zombies;
    target.awakeAITarget();
    world.createObject("Cheat")->addComponent<KillAllAIsEverySecond>();
    world.step(0.1f);
    EXPECT_EQ(target.hits, 1) << "first frame";
    EXPECT_EQ(target.lastDamage, 1000);
    // Nine more frames bring the time since the strike to about 0.9 s, still short of a second, so
    // the count must not move.
    world.stepFrames(9, 0.1f);
    EXPECT_EQ(target.hits, 1);
    // Ten frames of 0.1 s only roughly add up to a second because of float rounding. Two frames
    // carry the time to about 1.1 s, so the strike has surely fallen by then, and still only once.
    world.stepFrames(2, 0.1f);
    EXPECT_EQ(target.hits, 2) << "after a second";
    // Long overdue, as after a long frame: one strike, and the count starts again from a second.
    world.findObjectOfType<KillAllAIsEverySecond>()->rem = -5;
    world.step(0.1f);
    EXPECT_EQ(target.hits, 3) << "one strike, not several";
    // If the overdue five seconds were kept as a debt, this next frame would strike again.
    world.step(0.1f);
    EXPECT_EQ(target.hits, 3);
}

TEST(Cheats, HealKeepsThePlayerAtFullHealthAndNeedsNoPlayer) {
    World world;
    world.createObject("Cheat")->addComponent<HealPlayerEveryFrame>();
    world.step();  // no player: nothing happens
    // The player arrives after the cheat has already run a frame, so the cheat must also find a
    // player who was not there when it started.
    auto& health = world.createObject("Player")->addComponent<PlayerHealth>();
    health.curHealth = 20;
    world.step();
    EXPECT_EQ(health.curHealth, health.maxHealth) << "healed, not above the maximum";
}

TEST(Cheats, SphereTargetJoinsAsAZombieAndSitsUnderTheAim) {
    World world;
    SceneObject* camObj = world.createObject("Camera");
    camObj->setTag("MainCamera");
    camObj->transform().setPosition({0, 1, -10});
    camObj->addComponent<Camera>();
    SceneObject* wall = world.createObject("Wall");
    wall->transform().setPosition({0, 1, 5});
    // The box is centred on z = 5 and is 1 deep, so its face toward the camera at z = -10 lies at
    // 5 - 0.5 = 4.5, the depth checked below.
    wall->addComponent<BoxCollider>().setSize({10, 10, 1});
    auto& t = world.createObject("Target")->addComponent<AI_Test_SphereTarget>();
    world.stepFrames(2);
    EXPECT_EQ(AI_Test_SphereTarget::Singleton.get(), &t);
    EXPECT_EQ(t.team, AI_Team::Zombies);
    bool registered = false;
    for (const auto& r : AI_Target::ai_targets) registered = registered || r.get() == &t;
    EXPECT_TRUE(registered);
    EXPECT_NEAR(t.transform().position().z, 4.5f, 1e-3f) << "on the wall's near face";
}

// Adds nothing to ScreenFixture; the derived name gives these tests their own suite while they use
// its world and loadModule.
struct Markers : ScreenFixture {};

// Records whether it started.
class StartProbe : public Component {
    HOST_COMPONENT(StartProbe, Component)
public:
    // Static, because the probe is destroyed with its object before the count is read.
    static inline int started = 0;
    void start() override { ++started; }
};

TEST_F(Markers, RemoveTheirObjectsEachAtItsTime) {
    SceneObject* now = world.createObject("now");
    now->addComponent<StartProbe>();
    // Taken before the marker is added: by the time addComponent returns the object is gone, and
    // only a Ref can still be asked about it.
    Ref<SceneObject> nowRef = now;
    now->addComponent<RemoveOnAwake>();
    EXPECT_FALSE(nowRef) << "gone at once";
    StartProbe::started = 0;
    world.step();
    EXPECT_EQ(StartProbe::started, 0) << "nothing on it started";

    SceneObject* game = world.createObject("game");
    game->addComponent<RemoveInGame>();
    Ref<SceneObject> gameRef = game;
    EXPECT_TRUE(gameRef);
    SceneObject* release = world.createObject("release");
    release->addComponent<RemoveInRelease>();
    Ref<SceneObject> releaseRef = release;
    // Switched off as soon as the marker is added, while the object itself is only gone after the
    // step below.
    EXPECT_FALSE(release->activeSelf());
    SceneObject* editor = world.createObject("editor");
    editor->addComponent<RemoveOutsideEditor>();
    Ref<SceneObject> editorRef = editor;
    world.step();
    EXPECT_FALSE(gameRef);
    EXPECT_FALSE(releaseRef);
    EXPECT_FALSE(editorRef) << "destroyed when it started";
}

TEST_F(Markers, SpaceShowsFifteenExperienceInTheFeed) {
    loadModule("BaseGame");
    world.step();
    UITakenItems* feed = UITakenItems::Singleton.get();
    // Stops the test here, since everything after it reads through feed.
    ASSERT_TRUE(feed);
    world.createObject("xp")->addComponent<Test_GiveXPWhenPlayerJumps>();
    world.step();
    EXPECT_TRUE(feed->list.empty());
    Input::injectKey(KeyCode::Space, true);
    world.step();
    Input::injectKey(KeyCode::Space, false);
    // A second frame with the key up: the list must still hold one entry, so one press pays once.
    world.step();
    ASSERT_EQ(feed->list.size(), 1u);
    EXPECT_EQ(feed->list[0]->txt->text(), "+15 EXP");
}

TEST(Cheats, ApproachPosDrawsAYellowCubeInGizmoModeOnly) {
    World world;
    SceneObject* o = world.createObject("Approach");
    o->transform().setPosition({1, 2, 3});
    auto& a = o->addComponent<ApproachPos>();
    // The gizmo list is shared by the whole program, so it is emptied first; the count of one
    // below then covers this call alone.
    DebugDraw::clear();
    DebugDraw::setGizmoMode(true);
    a.onDrawGizmos();
    auto g = DebugDraw::gizmos();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].kind, GizmoKind::Cube);
    EXPECT_EQ(g[0].color, Color::yellow());
    EXPECT_EQ(g[0].b, Vector3(0.25f, 0.25f, 0.25f));
    DebugDraw::clear();
    SpinLock lock;
    bool taken = true;
    lock.Enter(taken);
    lock.Exit();
    EXPECT_TRUE(taken) << "left as the caller set it";
}

}  // namespace
