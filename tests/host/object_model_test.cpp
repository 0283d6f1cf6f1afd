/*
 * Drives small worlds frame by frame and checks when objects and components come alive, run and go
 * away. Probes write their hooks into the shared list g_events, so a test can compare the exact
 * order of calls across components; routine tests keep a log in the component instead. Many tests
 * set objects up, clear the list, step the world and then compare. The rest covers copying, scene
 * loading, calls by name, searches, delayed calls, routines and transforms.
 */
#include <gtest/gtest.h>

#include "host/core/Log.h"
#include "host/core/World.h"

using namespace host;

namespace {

// Shared by the probes of a whole test run; the order of entries is the order of the calls.
std::vector<std::string> g_events;

// Records every lifecycle hook as "<name>.<hook>".
class Probe : public Component {
    HOST_COMPONENT(Probe, Component)
public:
    std::string label = "p";
    Ref<Transform> target;
    Ref<SceneObject> other;
    std::vector<Ref<Probe>> friends;
    int counter = 0;

    // Names given here are the ones used from outside: scene files set the fields by them, and
    // invoke and sendMessage find the methods by them. The hooks are plain overrides and need no
    // entry.
    static void describe(TypeBuilder<Probe>& t) {
        t.field("label", &Probe::label)
            .field("target", &Probe::target)
            .field("other", &Probe::other)
            .field("friends", &Probe::friends)
            .field("counter", &Probe::counter)
            .method("tick", &Probe::tick)
            .method("add", &Probe::add);
    }
    void tick() { g_events.push_back(label + ".tick@" + std::to_string(Time::frameCount())); }
    void add(int n) { counter += n; }

    void awake() override { g_events.push_back(label + ".awake"); }
    void onEnable() override { g_events.push_back(label + ".onEnable"); }
    void start() override { g_events.push_back(label + ".start"); }
    // This hook and lateUpdate only count, so they never show up in the event lists compared
    // below.
    void fixedUpdate() override { ++fixedCount; }
    void update() override { g_events.push_back(label + ".update"); }
    void lateUpdate() override { ++lateCount; }
    void onDisable() override { g_events.push_back(label + ".onDisable"); }
    void onDestroy() override { g_events.push_back(label + ".onDestroy"); }
    int fixedCount = 0, lateCount = 0;
};
HOST_REGISTER(Probe)

struct WorldTest : ::testing::Test {
    // The list outlives the world of each test, so it has to be emptied before the next one.
    WorldTest() { g_events.clear(); }
    World world;
    // Adds a probe whose label is already set when awake records it. An object that was inactive
    // stays so, and its probe does not wake yet. Other live components on the object are switched
    // off and on by this as well, which adds events; tests that compare exact lists clear g_events
    // afterwards.
    Probe& probe(SceneObject* o, std::string label) {
        // Adding to an active object runs awake at once, so label it through an inactive step.
        bool was = o->activeSelf();
        o->setActive(false);
        Probe& p = o->addComponent<Probe>();
        p.label = std::move(label);
        o->setActive(was);
        return p;
    }
};

TEST_F(WorldTest, AwakeAndEnableRunInTheCreatingCallStartDoesNot) {
    SceneObject* o = world.createObject("a");
    Probe& p = o->addComponent<Probe>();
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.awake", "p.onEnable"}));
    EXPECT_FALSE(p.hasStarted());
    // One step brings both start and the first update, in that order.
    world.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.awake", "p.onEnable", "p.start", "p.update"}));
}

TEST_F(WorldTest, InactiveObjectRunsNothingUntilActivatedAndNeverAwakesTwice) {
    SceneObject* o = world.createObject("a");
    o->setActive(false);
    Probe& p = o->addComponent<Probe>();
    p.label = "q";
    world.step();
    EXPECT_TRUE(g_events.empty());
    o->setActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"q.awake", "q.onEnable"}));
    world.step();
    o->setActive(false);
    o->setActive(true);
    world.step();
    // The second activation brings onEnable and update again, but neither awake nor start.
    EXPECT_EQ(g_events, (std::vector<std::string>{"q.awake", "q.onEnable", "q.start", "q.update", "q.onDisable",
                                                  "q.onEnable", "q.update"}));
}

TEST_F(WorldTest, ParentDeactivationReachesChildrenButNotInactiveOnes) {
    SceneObject* root = world.createObject("root");
    SceneObject* a = world.createObject("a");
    SceneObject* b = world.createObject("b");
    a->transform().setParent(&root->transform());
    b->transform().setParent(&root->transform());
    probe(a, "a");
    probe(b, "b");
    b->setActive(false);
    g_events.clear();
    // b had its onDisable when it was switched off itself, before the list was cleared, so only a
    // is told now. a keeps its own flag: activeSelf stays true while activeInHierarchy turns
    // false.
    root->setActive(false);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.onDisable"}));
    EXPECT_FALSE(a->activeInHierarchy());
    EXPECT_TRUE(a->activeSelf());
}

TEST_F(WorldTest, DisabledComponentGetsNoFrameCallbacksButDirectCallsWork) {
    SceneObject* o = world.createObject("a");
    Probe& p = probe(o, "p");
    p.setEnabled(false);
    g_events.clear();
    world.stepFrames(3);
    EXPECT_TRUE(g_events.empty());
    // The enabled flag holds back frame callbacks only; an ordinary method call goes through.
    p.tick();
    EXPECT_EQ(g_events.size(), 1u);
}

TEST_F(WorldTest, DeferredDestroyKeepsTargetUntilEndOfFrameThenRefsReadNull) {
    SceneObject* o = world.createObject("a");
    Probe& p = probe(o, "p");
    Ref<Probe> ref(&p);
    Ref<SceneObject> objRef(o);
    world.step();
    g_events.clear();
    // destroy only marks the object. Until the frame ends, references still hold and find still
    // returns it, so code later in the same frame can go on using it.
    destroy(o);
    destroy(o);   // twice does nothing
    EXPECT_TRUE(ref);
    EXPECT_TRUE(o->isPendingDestroy());
    EXPECT_EQ(world.find("a"), o);   // still in queries until the frame ends
    world.step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
    // The raw pointer inside is of no concern to the caller: a reference to something gone
    // compares equal to nullptr.
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.onDisable", "p.onDestroy"}));   // no update after destroy
    EXPECT_EQ(world.find("a"), nullptr);
}

TEST_F(WorldTest, DestroyNowLeavesParentAtOnceAndDelayedDestroyWaits) {
    SceneObject* root = world.createObject("root");
    SceneObject* child = world.createObject("child");
    child->transform().setParent(&root->transform());
    Ref<SceneObject> c(child);
    // Unlike destroy, this takes effect inside the call: no step is needed before the reference
    // reads null and the parent has no child.
    world.destroyNow(child);
    EXPECT_FALSE(c);
    EXPECT_EQ(root->transform().childCount(), 0);

    Ref<SceneObject> r(root);
    destroy(root, 0.5f);
    world.stepFrames(20, 0.02f);   // 0.4 s
    EXPECT_TRUE(r);
    // Six more frames make 26 of 0.02 s, or 0.52 s, just past the delay of 0.5.
    world.stepFrames(6, 0.02f);
    EXPECT_FALSE(r);
}

TEST_F(WorldTest, ComponentDestroyedBeforeStartingNeverStarts) {
    SceneObject* o = world.createObject("a");
    Probe& p = probe(o, "p");
    // awake and onEnable have already run, so their counterparts follow, but the step calls
    // neither start nor update. The object itself stays and merely loses the component.
    destroy(&p);
    world.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.awake", "p.onEnable", "p.onDisable", "p.onDestroy"}));
    EXPECT_EQ(o->getComponent<Probe>(), nullptr);
}

TEST_F(WorldTest, InstantiateRemapsReferencesInsideTheCopyAndKeepsOutsideOnes) {
    SceneObject* outside = world.createObject("outside");
    SceneObject* tmpl = world.createObject("enemy");
    SceneObject* gun = world.createObject("gun");
    gun->transform().setParent(&tmpl->transform());
    Probe& p = probe(tmpl, "t");
    Probe& q = probe(gun, "g");
    // The references cover the cases a copy must tell apart: a child inside the template, an
    // object outside it, and a list that points to the child's probe and back to this one.
    p.target = &gun->transform();
    p.other = outside;
    p.friends = {Ref<Probe>(&q), Ref<Probe>(&p)};
    p.counter = 7;

    SceneObject* copy = instantiate(*tmpl);
    // Only the copied root gets the suffix; the child is still called gun.
    EXPECT_EQ(copy->name(), "enemy(Clone)");
    ASSERT_EQ(copy->transform().childCount(), 1);
    EXPECT_EQ(copy->transform().child(0)->sceneObject().name(), "gun");
    Probe* cp = copy->getComponent<Probe>();
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->counter, 7);
    // References into the template now lead to the matching parts of the copy. Had they been
    // copied as they were, the new enemy would act on the old one's gun.
    EXPECT_EQ(cp->target.get(), copy->transform().child(0));
    EXPECT_EQ(cp->other.get(), outside);
    ASSERT_EQ(cp->friends.size(), 2u);
    EXPECT_EQ(cp->friends[0].get(), copy->transform().child(0)->sceneObject().getComponent<Probe>());
    EXPECT_EQ(cp->friends[1].get(), cp);
}

TEST_F(WorldTest, InactiveTemplateCopiesRunNoCallbacksAndKeepActiveState) {
    SceneObject* tmpl = world.createObject("zombie");
    probe(tmpl, "z");
    g_events.clear();
    // The copy is inactive although its template is active, so no z.awake is recorded for it.
    SceneObject* copy = instantiateInactive(*tmpl);
    world.step();
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(g_events, (std::vector<std::string>{"z.start", "z.update"}));   // only the template's own

    tmpl->setActive(false);
    g_events.clear();
    // Plain instantiate takes the active flag from the template, so a copy of an inactive one
    // stays asleep too.
    SceneObject* copy2 = instantiate(*tmpl);
    EXPECT_FALSE(copy2->activeSelf());
    EXPECT_TRUE(g_events.empty());
}

TEST_F(WorldTest, DelayedCallsRunOnceInScaledTimeNeverInTheSchedulingFrame) {
    SceneObject* o = world.createObject("a");
    Probe& p = probe(o, "p");
    // Gets start and the first update out of the way before the list is cleared.
    world.step(0.1f);
    g_events.clear();
    // Even with no delay the call waits for the next frame; the frame number in the tick entry
    // proves it.
    EXPECT_TRUE(world.invoke(p, "tick", 0.0f));
    EXPECT_TRUE(world.isInvoking(p, "tick"));
    LogCapture log;
    EXPECT_FALSE(world.invoke(p, "noSuchMethod", 0.0f));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Trying to Invoke method: Probe.noSuchMethod couldn't be called."));
    uint64_t scheduled = Time::frameCount();
    world.step(0.1f);
    // A second step shows that the call does not repeat.
    world.step(0.1f);
    std::vector<std::string> ticks;
    // The probe's own updates are in the list as well, so the ticks are picked out.
    for (auto& e : g_events)
        if (e.find(".tick") != std::string::npos) ticks.push_back(e);
    EXPECT_EQ(ticks, (std::vector<std::string>{"p.tick@" + std::to_string(scheduled + 1)}));
    EXPECT_FALSE(world.isInvoking(p, "tick"));
}

TEST_F(WorldTest, RepeatingCallsStopWithTheirComponentAndRunWhileInactive) {
    SceneObject* o = world.createObject("a");
    Probe& p = probe(o, "p");
    world.invokeRepeating(p, "tick", 0.05f, 0.1f);
    // Going inactive stops the frame callbacks but not calls already scheduled.
    o->setActive(false);
    g_events.clear();
    world.stepFrames(10, 0.05f);   // 0.5 s: due at 0.05, 0.15, 0.25, 0.35, 0.45
    int ticks = 0;
    for (auto& e : g_events) ticks += e.find(".tick") != std::string::npos;
    EXPECT_EQ(ticks, 5);
    world.destroyNow(&p);
    // The repeating call must have gone with its component; otherwise these frames would call into
    // an object that no longer exists.
    world.stepFrames(5, 0.05f);
}

struct RoutineProbe : Component {
    HOST_COMPONENT(RoutineProbe, Component)
public:
    std::vector<std::string> log;
    // Waits n times: count(2) started in frame 0 logs step0@0, step1@1 and done@2.
    Routine count(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("step" + std::to_string(i) + "@" + std::to_string(Time::frameCount()));
            co_await nextFrame();
        }
        log.push_back("done@" + std::to_string(Time::frameCount()));
    }
    Routine waitSeconds(float s) {
        co_await seconds(s);
        log.push_back("waited@" + std::to_string(Time::frameCount()));
    }
    // Awaiting another routine holds this one back until the inner one has finished.
    Routine outer() {
        log.push_back("outer-begin");
        co_await count(2);
        log.push_back("outer-end@" + std::to_string(Time::frameCount()));
    }
    // Only count is registered, so it is the one that can be started by name.
    static void describe(TypeBuilder<RoutineProbe>& t) { t.routine("count", &RoutineProbe::count); }
};
HOST_REGISTER(RoutineProbe)

TEST_F(WorldTest, RoutineRunsAtOnceToItsFirstWaitThenOncePerFrame) {
    SceneObject* o = world.createObject("r");
    auto& r = o->addComponent<RoutineProbe>();
    RoutineId id = world.startRoutine(r, r.count(2));
    // Frame 0 in the entry shows that the body ran inside startRoutine, before any step.
    EXPECT_EQ(r.log, (std::vector<std::string>{"step0@0"}));
    world.stepFrames(3);
    EXPECT_EQ(r.log, (std::vector<std::string>{"step0@0", "step1@1", "done@2"}));
    EXPECT_FALSE(world.isRoutineRunning(id));
}

TEST_F(WorldTest, SecondsWaitEndsAtTheFirstFrameBoundaryAfterIt) {
    SceneObject* o = world.createObject("r");
    auto& r = o->addComponent<RoutineProbe>();
    world.startRoutine(r, r.waitSeconds(1.0f));   // 40 frames of 0.025 s
    // 39 frames make 0.975 s, still short of the second; two more make 1.025.
    world.stepFrames(39, 0.025f);
    EXPECT_TRUE(r.log.empty());
    world.stepFrames(2, 0.025f);
    ASSERT_EQ(r.log.size(), 1u);
    // This compares text, which works because the frame numbers possible here all have two digits.
    EXPECT_GE(r.log[0], "waited@39");
}

TEST_F(WorldTest, NestedRoutineAndStartByName) {
    SceneObject* o = world.createObject("r");
    auto& r = o->addComponent<RoutineProbe>();
    world.startRoutine(r, r.outer());
    // The exact frame of outer-end is left open; it only has to be the last entry. The inner
    // routine began in the starting call itself, hence step0@0.
    world.stepFrames(4);
    ASSERT_GE(r.log.size(), 4u);
    EXPECT_EQ(r.log[0], "outer-begin");
    EXPECT_EQ(r.log[1], "step0@0");
    EXPECT_EQ(r.log.back().rfind("outer-end", 0), 0u);

    auto& r2 = o->addComponent<RoutineProbe>();
    // Starting by name passes the argument along and answers a non-zero id; the body has already
    // logged one step when the call returns.
    EXPECT_NE(world.startRoutine(r2, "count", 1), 0u);
    EXPECT_EQ(r2.log.size(), 1u);
}

TEST_F(WorldTest, RoutinesEndWhenTheirObjectGoesInactiveButNotWhenTheComponentIsDisabled) {
    SceneObject* o = world.createObject("r");
    auto& r = o->addComponent<RoutineProbe>();
    // A count of 100 outlasts the test, so the routine can stop only because something ended it.
    RoutineId a = world.startRoutine(r, r.count(100));
    r.setEnabled(false);
    world.step();
    EXPECT_TRUE(world.isRoutineRunning(a));
    // The routine ends within this call, without waiting for a step.
    o->setActive(false);
    EXPECT_FALSE(world.isRoutineRunning(a));
    o->setActive(true);
    RoutineId b = world.startRoutine(r, r.count(100));
    // destroy waits for the end of the frame, so the check on b comes after a step.
    destroy(o);
    world.step();
    EXPECT_FALSE(world.isRoutineRunning(b));
}

TEST_F(WorldTest, SceneLoadRequestedInFrameNIsAwakeBeforeFrameNPlusOneCallbacks) {
    // The builder is only stored here; it runs when the scene is loaded.
    world.registerSceneBuilder("Level", [](World& w) {
        SceneObject* o = w.createObject("levelRoot");
        o->addComponent<Probe>();
    });
    SceneObject* keep = world.createObject("keeper");
    world.keepAcrossLoads(keep);
    SceneObject* gone = world.createObject("old");
    Ref<SceneObject> goneRef(gone);
    // This only asks for the load. The old scene stays until the next step, which is why levelRoot
    // cannot be found yet.
    world.loadScene("Level");
    EXPECT_EQ(world.find("levelRoot"), nullptr);
    world.step();
    EXPECT_NE(world.find("levelRoot"), nullptr);
    // Index 1 is onEnable. All three entries come from one step, so the loaded object is awake
    // before that frame's callbacks begin.
    EXPECT_EQ(g_events[0], "p.awake");
    EXPECT_EQ(g_events[2], "p.start");
    EXPECT_FALSE(goneRef);
    EXPECT_NE(world.find("keeper"), nullptr);
    EXPECT_EQ(world.activeScene()->name(), "Level");

    LogCapture log;
    // An unknown scene costs one error line and leaves the current scene active.
    world.loadScene("NoSuchScene");
    world.step();
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_EQ(world.activeScene()->name(), "Level");
}

TEST_F(WorldTest, SceneFileBuildsObjectsFieldsAndReferencesById) {
    // Ids tie the parts together. The target names id 3, an object that appears later in the text,
    // so references can be filled in only once the things they name exist. As the field wants a
    // Transform, the object's id has to lead to its transform. The friends entry names the probe
    // itself, and the unknown field bogus brings a warning but does not fail the build.
    const char* scene = R"({
      "objects": [
        {"id": 1, "name": "Root", "position": [1, 2, 3], "components": [
          {"id": 2, "type": "Probe", "fields": {"label": "root", "counter": 4, "target": {"ref": 3},
                                                 "friends": [{"ref": 2}], "bogus": 1}}],
         "children": [ {"id": 3, "name": "Child", "active": false} ]}
      ]})";
    LogCapture log;
    ASSERT_TRUE(world.buildFromSceneText(scene, "Test"));
    SceneObject* root = world.find("Root");
    ASSERT_NE(root, nullptr);
    Probe* p = root->getComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->label, "root");
    EXPECT_EQ(p->counter, 4);
    EXPECT_EQ(p->target.get(), root->transform().child(0));
    EXPECT_EQ(p->friends[0].get(), p);
    EXPECT_FALSE(root->transform().child(0)->sceneObject().activeSelf());
    EXPECT_EQ(root->transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(g_events[0], "root.awake");   // awake sees the fields already set
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Scene 'Test': Probe has no field bogus"));
    // Text that does not parse answers false.
    EXPECT_FALSE(world.buildFromSceneText("{not json", "Broken"));
}

TEST_F(WorldTest, MessagesByNameReachRegisteredMethodsOnly) {
    SceneObject* o = world.createObject("a");
    Probe& p = probe(o, "p");
    // The argument travels as a Value, and the registered method receives it as an int.
    Value five(5);
    EXPECT_TRUE(o->sendMessage("add", &five));
    EXPECT_EQ(p.counter, 5);
    LogCapture log;
    // No method is registered under this name; with the last argument true that is reported as a
    // warning.
    EXPECT_FALSE(o->sendMessage("secret", nullptr, true));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "SendMessage secret has no receiver!"));
}

TEST_F(WorldTest, MainThreadQueueRunsNextFrameAndSkipsGoneTargets) {
    SceneObject* o = world.createObject("a");
    Probe& p = probe(o, "p");
    int ran = 0;
    World::enqueue([&] { ++ran; });
    // This job is tied to the probe, which is destroyed before the queue runs, so it is dropped.
    // The free job above it still runs, giving 1 and not 2.
    World::enqueue(Ref<Component>(&p), [&] { ++ran; });
    world.destroyNow(o);
    EXPECT_EQ(ran, 0);
    world.step();
    EXPECT_EQ(ran, 1);
}

// Searches by tag and by type answer in hierarchy order (scene, root, then pre-order below it),
// whatever order the objects were made or tagged in, and stay right as objects are re-tagged,
// destroyed and compacted away over frames.
TEST_F(WorldTest, TagAndTypeSearchesKeepHierarchyOrderThroughChanges) {
    for (int i = 0; i < 60; ++i) world.createObject("filler");   // searches for few among many
    SceneObject* second = world.createObject("second");
    SceneObject* first = world.createObject("first");
    SceneObject* child = world.createObject("child");
    child->transform().setParent(&second->transform());
    SceneObject* third = world.createObject("third");
    // Tagged and given probes in an order that matches neither creation nor hierarchy, so an
    // answer in either of those wrong orders would fail the test.
    for (SceneObject* o : {third, child, first, second}) {
        o->setTag("Enemy");
        probe(o, o->name());
    }
    // Puts first ahead of the fillers and of second, although it was made after them. child
    // follows second because it sits below it.
    first->transform().setSiblingIndex(0);
    auto names = [](const auto& list) {
        std::vector<std::string> out;
        for (const auto* x : list) out.push_back(x->name());
        return out;
    };
    auto probes = [&] {
        std::vector<std::string> out;
        for (Probe* p : world.findObjectsOfType<Probe>()) out.push_back(p->label);
        return out;
    };
    EXPECT_EQ(names(world.findWithTag("Enemy")), (std::vector<std::string>{"first", "second", "child", "third"}));
    EXPECT_EQ(probes(), (std::vector<std::string>{"first", "second", "child", "third"}));

    second->setTag("Player");
    // Inactive objects are left out of tag searches, and out of type searches unless asked for.
    // second has only changed its tag, so its probe is still found.
    child->setActive(false);
    EXPECT_EQ(names(world.findWithTag("Enemy")), (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(names(world.findWithTag("Player")), (std::vector<std::string>{"second"}));
    EXPECT_EQ(probes(), (std::vector<std::string>{"first", "second", "third"}));

    world.destroy(first);
    world.step();   // gone at the end of the frame, and the creation-order list compacted
    SceneObject* late = world.createObject("late");
    late->setTag("Enemy");
    probe(late, "late");
    world.step();
    // child still has the tag Enemy but is inactive, so it is missing here.
    EXPECT_EQ(names(world.findWithTag("Enemy")), (std::vector<std::string>{"third", "late"}));
    EXPECT_EQ(probes(), (std::vector<std::string>{"second", "third", "late"}));
    child->setActive(true);
    // second, child, third and late hold a probe now; first is gone.
    EXPECT_EQ(world.findObjectsOfType<Probe>(true).size(), 4u);
    EXPECT_TRUE(world.findWithTag("Nobody").empty());
}

// What waits to start (disabled, or under an inactive parent) starts in the first frame after it
// becomes active and enabled, however it does.
TEST_F(WorldTest, WaitingComponentsStartOnceActiveAndEnabled) {
    SceneObject* off = world.createObject("off");
    off->setActive(false);
    SceneObject* moved = world.createObject("moved");
    moved->transform().setParent(&off->transform());
    // The object's own flag is on, but its parent is inactive, so this probe cannot start.
    Probe& m = probe(moved, "m");
    SceneObject* plain = world.createObject("plain");
    Probe& d = probe(plain, "d");
    // This one has an active object and waits only because it is disabled.
    d.setEnabled(false);
    for (int i = 0; i < 3; ++i) world.step();
    EXPECT_FALSE(m.hasStarted());
    EXPECT_FALSE(d.hasStarted());
    d.setEnabled(true);
    world.step();
    EXPECT_TRUE(d.hasStarted());
    EXPECT_FALSE(m.hasStarted());
    // Leaving the inactive parent is enough to make the object active; nobody calls setActive on
    // it.
    moved->transform().setParent(nullptr);
    world.step();
    EXPECT_TRUE(m.hasStarted());
}

// Frame messages reach every component whose class has them, in creation order, whatever the
// type it reports; classes without them are not listed.
struct LateOnly : Component {
    HOST_COMPONENT(LateOnly, Component)
public:
    void lateUpdate() override { g_events.push_back("late"); }
};
struct InheritsProbe : Probe {   // reports Probe's type and keeps its hooks
    HOST_COMPONENT(InheritsProbe, Probe)
};
struct Unregistered : LateOnly {   // no type of its own: it reports LateOnly's
    void update() override { g_events.push_back(name() + ".update"); }
};

TEST_F(WorldTest, FrameMessagesReachTheClassesThatHaveThemInCreationOrder) {
    SceneObject* o = world.createObject("o");
    probe(o, "a");
    o->addComponent<LateOnly>();
    Unregistered& u = o->addComponent<Unregistered>();
    u.setName("u");
    SceneObject* other = world.createObject("other");
    other->setActive(false);
    // Labelled while the object is inactive, as probe() does, so that its awake already carries
    // the name.
    other->addComponent<InheritsProbe>().label = "i";
    other->setActive(true);
    Probe& b = probe(o, "b");
    // Takes the start calls out of the way, so the next frame holds frame messages alone.
    world.step();
    g_events.clear();
    world.step();
    // The order is by component, not by object: i sits on another object but was made before b, so
    // it comes between u and b. The two late entries are from LateOnly and from u, which inherits
    // the hook; lateUpdate of a Probe only counts.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.update", "u.update", "i.update", "b.update", "late", "late"}));
    EXPECT_GT(b.fixedCount, 0);

    // A component gone between frames leaves the lists.
    destroyNow(&u);
    g_events.clear();
    world.step();
    world.step();
    // Without u one late entry is left per frame, and two equal frames show that the lists stay
    // settled.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.update", "i.update", "b.update", "late",
                                                  "a.update", "i.update", "b.update", "late"}));
}

// An object's activity follows its own flag and every parent's, through deactivation up the
// chain, moves under other parents, copies and destruction of a parent.
TEST_F(WorldTest, ActivityFollowsEveryChangeUpTheChain) {
    SceneObject* top = world.createObject("top");
    SceneObject* mid = world.createObject("mid");
    SceneObject* leaf = world.createObject("leaf");
    mid->transform().setParent(&top->transform());
    leaf->transform().setParent(&mid->transform());
    Probe& p = probe(leaf, "p");
    EXPECT_TRUE(p.isActiveAndEnabled());
    // Switched off two levels above the leaf, with no flag of mid or leaf touched.
    top->setActive(false);
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_FALSE(p.isActiveAndEnabled());
    leaf->transform().setParent(nullptr);
    EXPECT_TRUE(leaf->activeInHierarchy());
    leaf->transform().setParent(&mid->transform());
    EXPECT_FALSE(leaf->activeInHierarchy());
    // top is inactive, so its copy starts inactive, and the copied leaf two levels down follows
    // it.
    SceneObject* copy = instantiate(*top);
    EXPECT_FALSE(copy->activeInHierarchy());
    EXPECT_FALSE(copy->transform().child(0)->child(0)->sceneObject().activeInHierarchy());
    // Only the copy's root needs switching on; the original top is still off at this point.
    copy->setActive(true);
    EXPECT_TRUE(copy->transform().child(0)->child(0)->sceneObject().activeInHierarchy());
    top->setActive(true);
    // Disabling a component says nothing about its object, which stays active.
    p.setEnabled(false);
    EXPECT_TRUE(leaf->activeInHierarchy());
    EXPECT_FALSE(p.isActiveAndEnabled());
}

TEST(Transform, NonUniformScaleUnderRotatedParent) {
    World world;
    SceneObject* parent = world.createObject("parent");
    SceneObject* child = world.createObject("child");
    parent->transform().setLocalPosition({10, 0, 0});
    parent->transform().setLocalRotation(Quaternion::euler(0, 90, 0));
    parent->transform().setLocalScale({2, 1, 3});
    // With false the child keeps its local values instead of its place in the world.
    child->transform().setParent(&parent->transform(), false);
    child->transform().setLocalPosition({1, 1, 1});
    // scale (2, 1, 3), then +90 about y: (x, y, z) -> (z, y, -x)
    Vector3 p = child->transform().position();
    // (1,1,1) scaled is (2,1,3), turned it is (3,1,-2), and moved by 10 along x it is (13,1,-2).
    EXPECT_NEAR(p.x, 13, 1e-4);
    EXPECT_NEAR(p.y, 1, 1e-4);
    EXPECT_NEAR(p.z, -2, 1e-4);
    Vector3 back = parent->transform().inverseTransformPoint(p);
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_NEAR(back.z, 1, 1e-4);
    // Re-parenting with keepWorld keeps the world position.
    child->transform().setParent(nullptr, true);
    EXPECT_NEAR(child->transform().position().x, 13, 1e-4);
    // Cycles are refused.
    child->transform().setParent(&parent->transform());
    LogCapture log;
    // child already hangs below parent, so this would close a loop; the call answers false and
    // logs one warning.
    EXPECT_FALSE(parent->transform().setParent(&child->transform()));
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

}  // namespace

namespace {

struct UntilProbe : Component {
    HOST_COMPONENT(UntilProbe, Component)
public:
    int counter = 0;
    std::vector<std::string> log;
    Routine child() {
        // The predicate below holds a copy of this string and is asked again over several frames.
        // Testing that it is not empty makes a copy that was lost in between show up as a wait
        // that never ends.
        std::string tag = "child";
        // g++ 12 mishandles a capturing lambda made inside the co_await operand: name the wait first.
        Wait ready = until([this, tag] { return counter > 5 && !tag.empty(); });
        co_await ready;
        log.push_back(tag);
    }
    Routine waitThenNest() {
        int threshold = 2;
        co_await until([this, threshold] { return counter > threshold; });
        // Notes the counter at which the wait ended: with a threshold of 2, the first passing
        // value is 3.
        log.push_back("until@" + std::to_string(counter));
        co_await child();
        log.push_back("after");
    }
    void update() override { ++counter; }
};
HOST_REGISTER(UntilProbe)

TEST(Routines, PredicateWaitWithCapturesThenANestedRoutine) {
    World world;
    SceneObject* o = world.createObject("u");
    auto& u = o->addComponent<UntilProbe>();
    world.startRoutine(u, u.waitThenNest());
    // Ten updates bring the counter to 10, past both the threshold of 2 and the child's limit of
    // 5.
    world.stepFrames(10);
    EXPECT_EQ(u.log, (std::vector<std::string>{"until@3", "child", "after"}));
    world.startRoutine(u, u.waitThenNest());   // the predicates are already true: no frame waits long
    world.stepFrames(4);
    // Three lines from each run.
    EXPECT_EQ(u.log.size(), 6u);
}

}  // namespace

namespace {

struct FocusProbe : Component {
    HOST_COMPONENT(FocusProbe, Component)
public:
    std::vector<bool> seen;
    void onApplicationFocus(bool focused) override { seen.push_back(focused); }
};
HOST_REGISTER(FocusProbe)

TEST(ApplicationEvents, FocusReachesEveryLiveComponent) {
    World world;
    auto& a = world.createObject("a")->addComponent<FocusProbe>();
    SceneObject* gone = world.createObject("b");
    auto& b = gone->addComponent<FocusProbe>();
    // Only marked, since no step follows: b still exists and can be read below, yet it must no
    // longer receive the broadcast.
    world.destroy(gone);
    world.broadcastApplicationFocus(false);
    world.broadcastApplicationFocus(true);
    EXPECT_EQ(a.seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(b.seen.empty());
}

}  // namespace
