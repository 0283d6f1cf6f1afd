/*
 * Runs small scripts through the script manager in a test world and checks what they leave behind:
 * statics, the list of threads, log lines and object properties. A script text is stored under a
 * file name, started by a path of the form file::function, directly or through a listener on an
 * object, and then the manager or the world is stepped. Starting a thread does not run it yet, so
 * a test can look at its first frame and parameters before the step. Statics belong to the cached
 * file, so they can be read after the threads have ended.
 */
#include <gtest/gtest.h>

#include "ScriptFixture.h"
#include "host/physics/Collision.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "host/core/Log.h"
#include "host/physics/Collider.h"
#include "script/bindings/RunScriptOnAwake.h"
#include "script/bindings/ScriptListeners.h"

using scripttest::ScriptWorld;

TEST_F(ScriptWorld, EntryPathsAndTheFileCache) {
    scripts.texts["a.txt"] = "static_var g_n = 0;\nvoid f(){\ng_n += 1;\n}\n";
    host::LogCapture log;
    EXPECT_EQ(manager->runScriptFileOn(nullptr, ""), nullptr);
    EXPECT_TRUE(log.lines().empty()) << "an empty path logs nothing";
    EXPECT_EQ(manager->runScriptFileOn(nullptr, "intro.txt"), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "Malformed name of call - intro.txt"));
    // Running a path splits it at the first \"::\", so the function looked for is \"b::c\".
    // getFileFunction below gives what follows the last one instead, \"c\".
    EXPECT_EQ(manager->runScriptFileOn(nullptr, "a.txt::b::c"), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "No function 'b::c' in file a.txt"));
    EXPECT_EQ(SVM::ScriptManager::getFileName("a::b::c"), "a");
    EXPECT_EQ(SVM::ScriptManager::getFileFunction("a::b::c"), "c");
    // The file name ends at the first colon, even a single one, so a path with a drive letter
    // yields just the letter.
    EXPECT_EQ(SVM::ScriptManager::getFileName("C:/scripts/x.txt::f"), "C");

    ASSERT_NE(manager->runScriptFileOn(nullptr, "a.txt::f"), nullptr);
    ASSERT_NE(manager->runScriptFileOn(nullptr, "a.txt::f"), nullptr);
    // The failed lookup of b::c had already loaded a.txt, so three calls share one read.
    EXPECT_EQ(scripts.reads, 1) << "the file is parsed once";
    step();
    EXPECT_EQ(staticOf("a.txt", "g_n"), 2) << "both threads share the statics";
    EXPECT_TRUE(manager->threads.empty()) << "finished threads are dropped";

    // The closing brace is left out, so the parse fails. The short and the four-argument form both
    // return null, and each logs a message of its own.
    scripts.texts["bad.txt"] = "void f(){\n";
    log.clear();
    EXPECT_EQ(manager->runScriptFileOn(nullptr, "bad.txt::f"), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Failed to parse file bad.txt"));
    EXPECT_EQ(manager->runScriptFileOn(nullptr, "bad.txt", nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "runScriptFileOn: failed to run bad.txt"));
}

TEST_F(ScriptWorld, ThreadsStartedDuringAnUpdateRunInIt) {
    scripts.texts["s.txt"] =
        "static_var g_a = 0;\nstatic_var g_b = 0;\n"
        "void child(var x){\ng_b = x;\n}\n"
        "void main(){\nstartThread(\"child\", 0, 7);\ng_a = 1;\n}\n";
    manager->runScriptFileOn(nullptr, "s.txt::main");
    step();
    EXPECT_EQ(staticOf("s.txt", "g_a"), 1);
    EXPECT_EQ(staticOf("s.txt", "g_b"), 7) << "the started thread ran in the same update";
}

TEST_F(ScriptWorld, ASelfSpawningThreadCannotHoldTheFrame) {
    scripts.texts["s.txt"] = "static_var g_n = 0;\nvoid spawn(){\ng_n += 1;\nstartThread(\"spawn\");\n}\n";
    manager->runScriptFileOn(nullptr, "s.txt::spawn");
    step();
    // The first thread counts once, then the threads started during the update get up to the cap
    // of first steps. The last one started is still waiting, which is why one thread is left.
    EXPECT_EQ(staticOf("s.txt", "g_n"), 1 + SVM::ScriptManager::MAX_FIRST_STEPS_PER_UPDATE);
    EXPECT_EQ(manager->threads.size(), 1u);
    step();
    // The waiting thread takes its ordinary step, then the same number of new ones run: 1 + MAX
    // before, 1 + MAX now.
    EXPECT_EQ(staticOf("s.txt", "g_n"), 2 + 2 * SVM::ScriptManager::MAX_FIRST_STEPS_PER_UPDATE);
}

TEST_F(ScriptWorld, DelaysCountSteppedFrames) {
    // The three functions start together and each reaches its wait in the first step. They go on
    // in different steps: ready in the 2nd, frames in the 3rd and seconds in the 4th.
    scripts.texts["d.txt"] =
        "static_var g_a = 0;\nvoid frames(){\ndelay_frames(2);\ng_a = 1;\n}\n"
        "static_var g_b = 0;\nvoid seconds(){\ndelay_s(0.5);\ng_b = 1;\n}\n"
        "static_var g_c = 0;\nvoid ready(){\nwaitForGameReady();\ng_c = 1;\n}\n";
    manager->runScriptFileOn(nullptr, "d.txt::frames");
    manager->runScriptFileOn(nullptr, "d.txt::seconds");
    manager->runScriptFileOn(nullptr, "d.txt::ready");
    step(1, 0.2f);
    EXPECT_EQ(staticOf("d.txt", "g_a"), 0);
    step(1, 0.2f);
    EXPECT_EQ(staticOf("d.txt", "g_a"), 0) << "one step is skipped";
    EXPECT_EQ(staticOf("d.txt", "g_c"), 1) << "waitForGameReady pauses one step";
    step(1, 0.2f);
    EXPECT_EQ(staticOf("d.txt", "g_a"), 1);
    EXPECT_EQ(staticOf("d.txt", "g_b"), 0);
    // After the step that began the wait, the time adds up as 0.2, 0.4, 0.6, and 0.6 is the first
    // sum to reach 0.5.
    step(1, 0.2f);
    EXPECT_EQ(staticOf("d.txt", "g_b"), 1) << "0.5 s at 0.2 s steps goes on in the third step after";
}

TEST_F(ScriptWorld, TheBlockBudgetPerStep) {
    scripts.texts["loop.txt"] = "static_var g_a = 0;\nvoid spin(){\nwhile(1){\ng_a += 1;\n}\n}\n";
    manager->runScriptFileOn(nullptr, "loop.txt::spin");
    step();
    // A step runs 101 blocks. The header and \"{\" leave 99: 24 turns of while, \"{\", body and
    // \"}\" take 96, and the last three reach the body for the 25th time.
    EXPECT_EQ(staticOf("loop.txt", "g_a"), 25);
    step();
    // The loop resumes where it was cut, at a \"}\", and the other 100 blocks are 25 full turns.
    EXPECT_EQ(staticOf("loop.txt", "g_a"), 50);
}

TEST_F(ScriptWorld, EventsReleaseOnlyWaitsOnTheirSource) {
    host::SceneObject* door = world.createObject("Door");
    host::SceneObject* gate = world.createObject("Gate");
    scripts.texts["w.txt"] = "static_var g_a = 0;\nvoid wait(){\nwaitForMoveDone($Door);\ng_a = 1;\n}\n";
    manager->runScriptFileOn(nullptr, "w.txt::wait");
    step();
    // A wait ends only when both the kind of event and its source match. The first broadcast has
    // the wrong object, the second the wrong kind, and the step after each gives a thread released
    // by mistake the chance to set g_a.
    manager->broadcastScriptEvent_ifThisGameObjectIsScriptObject(SVM::EventForThreadToWait::WaitForMoveDone,
                                                                 gate);
    step();
    EXPECT_EQ(staticOf("w.txt", "g_a"), 0);
    manager->broadcastScriptEvent_ifThisGameObjectIsScriptObject(
        SVM::EventForThreadToWait::WaitForRotationDone, door);
    step();
    EXPECT_EQ(staticOf("w.txt", "g_a"), 0);
    manager->broadcastScriptEvent_ifThisGameObjectIsScriptObject(SVM::EventForThreadToWait::WaitForMoveDone,
                                                                 door);
    step();
    EXPECT_EQ(staticOf("w.txt", "g_a"), 1);
}

TEST_F(ScriptWorld, SelfAndTheObjectsLife) {
    host::SceneObject* crate = world.createObject("Crate");
    scripts.texts["o.txt"] = "void mark(){\nself.hits = 3;\ndelay_frames(5);\nself.hits = 4;\n}\n";
    // The test holds its own reference to the thread, so isFinished can still be asked after the
    // manager has dropped it.
    auto t = manager->runScriptFileOn(crate, "o.txt::mark");
    ASSERT_NE(t, nullptr);
    step();
    SVM::SVMObject* so = crate->getComponent<SVM::SVMObject>();
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->getPropertyValue("hits")->valueFloat, 3);
    // The object goes while the script waits in delay_frames(5). The next step ends the thread
    // instead of letting the wait run out.
    world.destroyNow(crate);
    step();
    EXPECT_TRUE(t->isFinished()) << "a thread whose object is destroyed ends";
    EXPECT_TRUE(manager->threads.empty());
}

TEST_F(ScriptWorld, RegisteredObjectsAreFoundFirst) {
    host::SceneObject* a = world.createObject("Lamp");
    SVM::SVMObject* so = SVM::getSVMObject(a);
    // Creating the component is not enough to be found: the object enters the manager's list when
    // the world starts it, and leaves it again on destruction.
    world.step();  // start registers it
    ASSERT_EQ(manager->findFirstObject("Lamp"), so);
    world.destroyNow(a);
    EXPECT_EQ(manager->findFirstObject("Lamp"), nullptr);
    EXPECT_TRUE(manager->gameObjects.empty());
}

TEST_F(ScriptWorld, ClickAndTriggerCallbacks) {
    host::SceneObject* button = world.createObject("Button");
    host::SceneObject* zone = world.createObject("Zone");
    host::SceneObject* visitor = world.createObject("Visitor");
    scripts.texts["cb.txt"] =
        "static_var g_clicks = 0;\nstatic_var g_who;\n"
        "void onClick(){\ng_clicks += 1;\n}\n"
        "void onEnter(var other, var second){\ng_who = other.name;\n}\n";
    SVM::SVMObject* b = SVM::getSVMObject(button);
    b->setOnClick("cb.txt::onClick");
    b->setOnClick("cb.txt::onClick");
    b->buttonClickHandler();
    step();
    EXPECT_EQ(staticOf("cb.txt", "g_clicks"), 1) << "the list holds one path however often it is set";

    SVM::SVMObject* z = SVM::getSVMObject(zone);
    z->setOnTriggerEnter("cb.txt::nothing");
    // Setting a trigger path again replaces the old one on the same component. The first path
    // names no function in the file, so the thread started below can only come from the second.
    z->setOnTriggerEnter("cb.txt::onEnter");
    EXPECT_EQ(zone->getComponents<SVM::SVMObject_OnTriggerEnter>().size(), 1u);
    host::BoxCollider& collider = visitor->addComponent<host::BoxCollider>();
    zone->getComponent<SVM::SVMObject_OnTriggerEnter>()->onTriggerEnter(collider);
    // The click thread finished in the earlier step, so this is the trigger's thread, not yet
    // stepped. Its first parameter holds the object that owns the collider, not the collider.
    ASSERT_EQ(manager->threads.size(), 1u);
    auto* frame = manager->threads[0]->getTopCall();
    EXPECT_EQ(frame->vars.findVariable("other")->value->getGameObject(), visitor);
    ASSERT_NE(frame->vars.findVariable("second"), nullptr);
    EXPECT_EQ(frame->vars.findVariable("second")->value, nullptr)
        << "the second parameter exists without value";
}

TEST_F(ScriptWorld, CollisionCallbacksGetTheRecordInTheFirstParameter) {
    host::SceneObject* crate = world.createObject("Crate");
    host::SceneObject* ball = world.createObject("Ball");
    scripts.texts["hit.txt"] = "void onHit(var c, var second){\n}\n";
    SVM::SVMObject* so = SVM::getSVMObject(crate);
    so->setOnCollisionEnter("hit.txt::onHit");
    so->setOnCollisionEnter("hit.txt::onHit");
    EXPECT_EQ(crate->getComponents<SVM::SVMObject_OnCollisionEnter>().size(), 1u);
    host::Collision c;
    c.gameObject = ball;
    c.relativeVelocity = {0, -3, 0};
    // The callback is called directly, without physics, so the record's contents are known. One
    // thread although the path was set twice.
    crate->getComponent<SVM::SVMObject_OnCollisionEnter>()->onCollisionEnter(c);
    c.relativeVelocity = {};   // the host's record is gone after the callback; the handle keeps its own
    ASSERT_EQ(manager->threads.size(), 1u);
    auto* frame = manager->threads[0]->getTopCall();
    auto first = frame->vars.findVariable("c")->value;
    ASSERT_NE(first, nullptr);
    auto handle = first->valueGo;
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(handle->col, nullptr);
    EXPECT_EQ(handle->col->gameObject.get(), ball);
    EXPECT_EQ(handle->col->relativeVelocity.y, -3);
    EXPECT_EQ(frame->vars.findVariable("second")->value, nullptr);
}

TEST_F(ScriptWorld, DeathCallbacksGetTheAttacker) {
    scripts.texts["d.txt"] = "static_var g_by;\nvoid died(var who){\ng_by = who;\n}\n";
    host::SceneObject* victim = world.createObject("Victim");
    host::SceneObject* shooter = world.createObject("Shooter");
    SVM::OnDeathListener::callForIfRequired(victim, shooter);
    // A victim without a listener is no error: the call returns without starting anything.
    EXPECT_TRUE(manager->threads.empty()) << "no listener, nothing runs";
    victim->addComponent<SVM::OnDeathListener>().setOnDeath("d.txt::died");
    SVM::OnDeathListener::callForIfRequired(victim, shooter);
    SVM::OnDeathListener::callForIfRequired(victim, nullptr);
    ASSERT_EQ(manager->threads.size(), 2u);
    // The two threads are stepped by hand, one at a time, because both write g_by: the first
    // result has to be read before the second overwrites it.
    manager->threads[0]->updateThread(0.1f);
    EXPECT_EQ(manager->registerFile("d.txt")->staticVars.findVariable("g_by")->value->getGameObject(),
              shooter);
    manager->threads[1]->updateThread(0.1f);
    EXPECT_EQ(manager->registerFile("d.txt")->staticVars.findVariable("g_by")->value->type,
              SVM::ValueType::Null)
        << "no attacker gives a Null value";
}

TEST_F(ScriptWorld, CallbackPathsTakeTheCallersFile) {
    scripts.texts["level1"] = "static_var g_path;\nvoid f(){\ng_path = 1;\n}\n";
    auto t = manager->runScriptFileOn(nullptr, "level1::f");
    ASSERT_NE(t, nullptr);
    // A bare name gets the file of the function now running in the thread, so t must not be
    // stepped to its end before this. A name that already has \"::\" and an empty text stay
    // unchanged.
    EXPECT_EQ(SVM::ScriptValue::makeString("onHit")->getFullFunctionName(t.get()), "level1::onHit");
    EXPECT_EQ(SVM::ScriptValue::makeString("a::b")->getFullFunctionName(t.get()), "a::b");
    EXPECT_EQ(SVM::ScriptValue::makeString("")->getFullFunctionName(t.get()), "");
    // Capturing starts only here, so the single warning counted belongs to the call without a
    // thread.
    host::LogCapture log;
    EXPECT_EQ(SVM::ScriptValue::makeString("onHit")->getFullFunctionName(nullptr), "onHit")
        << "without a running function the text stays as it is";
    EXPECT_EQ(log.count(host::LogLevel::Warning), 1u);
}

TEST_F(ScriptWorld, AManagerEndsWithItsScene) {
    scripts.texts["w.txt"] = "void f(){\ndelay_frames(100);\n}\n";
    manager->runScriptFileOn(nullptr, "w.txt::f");
    world.registerSceneBuilder("Other", [](host::World&) {});
    ASSERT_TRUE(world.loadSceneNow("Other"));
    world.step();
    // existing() has to be asked first: Singleton() makes a new manager when there is none and
    // would hide whether the old one had gone. The fixture's manager pointer must not be used from
    // here on.
    EXPECT_EQ(SVM::ScriptManager::existing(), nullptr);
    SVM::ScriptManager* fresh = SVM::ScriptManager::Singleton();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->threads.empty());
    EXPECT_TRUE(fresh->cachedFiles.empty());
}

TEST_F(ScriptWorld, CollisionCallbacksRunFromThePhysicsStepWithTheRealRecord) {
    host::SceneObject* ground = world.createObject("Ground");
    // The box is 1 high around -0.5, which puts its top at y = 0, below the crate.
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<host::BoxCollider>().setSize({20, 1, 20});
    host::SceneObject* crate = world.createObject("Crate");
    crate->transform().setPosition({0, 1, 0});
    crate->addComponent<host::BoxCollider>();
    crate->addComponent<host::Rigidbody>();
    scripts.texts["hit.txt"] = "static_var g_hit;\nvoid onHit(var c){\ng_hit = c;\n}\n";
    SVM::getSVMObject(crate)->setOnCollisionEnter("hit.txt::onHit");
    // Looks the value up afresh on each call, because the callback's assignment may replace it.
    // registerFile returns the cached file, so no second copy with its own statics appears.
    auto hit = [&] { return manager->registerFile("hit.txt")->staticVars.findVariable("g_hit")->value; };
    // Up to 60 steps of 0.02 s give the crate 1.2 s to land and the callback's thread a step to
    // store its record. The loop stops at the first handle.
    for (int i = 0; i < 60 && !(hit() && hit()->valueGo); ++i) world.step(0.02f);
    ASSERT_TRUE(hit() && hit()->valueGo) << "the crate landed";
    auto handle = hit()->valueGo;
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(handle->col, nullptr);
    EXPECT_EQ(handle->col->gameObject.get(), ground);
    EXPECT_EQ(handle->col->collider.get(), ground->getComponent<host::BoxCollider>());
    // The crate falls, yet y is positive: the velocity is that of the other body as seen from the
    // crate.
    EXPECT_GT(handle->col->relativeVelocity.y, 1);
}

TEST_F(ScriptWorld, ScriptObjectMembersReachedAgainFollowTheirObject) {
    // One member node of a called function reaches the variables of two objects in turn, a common
    // property never lands among the variables, and an object destroyed between two reads is
    // read as gone, not through what the earlier reads found.
    scripts.texts["m.txt"] =
        "static_var g_a = 0;\nstatic_var g_b = 0;\nstatic_var g_after = -1;\nstatic_var g_x = 0;\n"
        "void bump(var o){\no.hits = o.hits + 1;\n}\nvoid main(){\na = createGameObject(\"A\");\n"
        "b = createGameObject(\"B\");\na.hits = 0;\nb.hits = 10;\nfor(i = 0; i < 20; i += 1){\nbump(a);\n"
        "bump(b);\n}\ng_a = a.hits;\ng_b = b.hits;\na.position = makeVec3(4, 5, 6);\ng_x = a.position.x;\n"
        "destroyGameObject(a);\ndelay_frames(2);\ng_after = a.hits;\n}\n";
    host::LogCapture log;
    ASSERT_NE(manager->runScriptFileOn(nullptr, "m.txt::main"), nullptr);
    // The loop alone is more blocks than one step runs, and delay_frames adds more steps after it,
    // so 20 steps leave room for both.
    for (int i = 0; i < 20; ++i) world.step(0.1f);
    // Each object is bumped 20 times in alternation: a goes from 0 to 20 and b from 10 to 30. A
    // lookup kept from the previous owner would mix the two counts.
    EXPECT_EQ(staticOf("m.txt", "g_a"), 20);
    EXPECT_EQ(staticOf("m.txt", "g_b"), 30);
    EXPECT_EQ(staticOf("m.txt", "g_x"), 4) << "the transform's position, not a variable named position";
    // g_after starts at -1, so 0 proves that the read after the destruction took place and gave
    // nothing.
    EXPECT_EQ(staticOf("m.txt", "g_after"), 0);
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "getPropertyValue: not supported case hits!"));
}
