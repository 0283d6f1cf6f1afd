/*
 * Runs an animator over a small skeleton, with states and clips built in code, and checks bone
 * yaws and state times against values worked out by hand; the last two tests parse controllers
 * from JSON without a world. The fixture holds the world, the skeleton and a one-layer controller.
 * A test adds its states first, then attaches the animator, steps the world and reads the bones.
 * The clips turn bones evenly about y, so an expected yaw is the turn multiplied by the clip's
 * time or the fade's weight. Where times must add up exactly, frames of 1/16 s are used.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AnimFixtures.h"
#include "host/anim/Animator.h"
#include "host/core/Log.h"

using namespace host;
using namespace animtest;

namespace {

class AnimatorWorld : public ::testing::Test {
protected:
    // Members are built in the order they are declared: the skeleton needs the world, and the
    // layer index needs the controller. Moving one of them would use an object before it exists.
    World world;
    Rig rig{world};
    std::shared_ptr<AnimatorController> ctl = std::make_shared<AnimatorController>("test");
    int base = ctl->addLayer("Base Layer");

    // The animator is created on the first call and returned as it is by later ones, without
    // setting the controller again. Tests call this after filling the controller, so the animator
    // starts with its states in place.
    Animator& animator() {
        auto* a = rig.root->getComponent<Animator>();
        if (!a) {
            a = &rig.root->addComponent<Animator>();
            a->setController(ctl);
        }
        return *a;
    }
};

TEST_F(AnimatorWorld, CrossFadeBlendsTheTwoStatesOverAFractionOfTheTargetLength) {
    ctl->addState(base, "A", holdClip("A", "Spine", 0), true);
    ctl->addState(base, "B", holdClip("B", "Spine", 80, 2.0f), true);
    Animator& a = animator();
    world.step(0.1f);
    EXPECT_NEAR(yawOf(*rig.spine), 0, 1e-3);

    a.crossFade("B", 0.25f);  // a quarter of B's 2 s: 0.5 s
    EXPECT_TRUE(a.isInTransition(0));
    EXPECT_TRUE(a.nextStateInfo(0).isName("B"));
    EXPECT_TRUE(a.currentStateInfo(0).isName("A"));
    for (int i = 1; i <= 4; ++i) {
        world.step(0.1f);
        // The weight grows by 0.1 / 0.5 = 0.2 a step, so the yaw passes 16, 32, 48 and 64 degrees
        // on its way from 0 to 80.
        float w = 0.1f * float(i) / 0.5f;
        EXPECT_NEAR(a.transitionInfo(0).normalizedTime, w, 1e-4) << "step " << i;
        EXPECT_NEAR(yawOf(*rig.spine), 80 * w, 0.05) << "step " << i;
    }
    world.step(0.1f);
    // The fifth step reaches 0.5 s only up to rounding, since tenths do not add up exactly. The
    // extra 0.05 s puts the end of the fade beyond doubt, and B's clock then stands at 0.55 s of 2
    // s.
    world.step(0.05f);
    EXPECT_FALSE(a.isInTransition(0));
    EXPECT_TRUE(a.currentStateInfo(0).isName("Base Layer.B"));
    // A full path hash of 0 means that no next state exists once the fade is over.
    EXPECT_EQ(a.nextStateInfo(0).fullPathHash, 0);
    EXPECT_NEAR(yawOf(*rig.spine), 80, 1e-3);
    EXPECT_NEAR(a.currentStateInfo(0).normalizedTime, 0.55f / 2.0f, 1e-4);  // B ran through the fade

    // Here the duration is in seconds and not a share of the target's length. Two frames of 1/16 s
    // are half of 0.25 s, so the yaw is halfway back from 80 to 0.
    a.crossFadeInFixedTime("A", 0.25f);
    runFor(world, 0.125f);
    EXPECT_NEAR(a.transitionInfo(0).normalizedTime, 0.5f, 1e-4);
    EXPECT_NEAR(yawOf(*rig.spine), 40, 0.05);
}

TEST_F(AnimatorWorld, AFadeToTheStateBeingFadedToGoesOnAndAFadeToTheCurrentStateRestartsIt) {
    ctl->addState(base, "A", holdClip("A", "Spine", 0), true);
    ctl->addState(base, "B", turnClip("B", "Spine", 0, 90), false);
    Animator& a = animator();
    a.crossFadeInFixedTime("B", 0.5f);
    runFor(world, 0.25f);
    a.crossFadeInFixedTime("B", 0.5f);  // the same target: the fade keeps its progress
    EXPECT_NEAR(a.transitionInfo(0).normalizedTime, 0.5f, 1e-4);
    // The fade ends here only because the repeated call did not restart it: 0.25 s before and 0.25
    // s after make the full 0.5 s. B has run from the first call, so it stands at half of its 1 s
    // clip.
    runFor(world, 0.25f);
    EXPECT_TRUE(a.currentStateInfo(0).isName("B"));
    EXPECT_NEAR(a.currentStateInfo(0).normalizedTime, 0.5f, 1e-4);

    a.crossFade("B", 0.1f);  // B again: a new B fades in from its start under the old one
    EXPECT_TRUE(a.isInTransition(0));
    // No frame has run since the call, so both clocks can be told apart: the incoming B stands at
    // 0 while the outgoing B keeps its 0.5.
    EXPECT_NEAR(a.nextStateInfo(0).normalizedTime, 0, 1e-6);
    EXPECT_NEAR(a.currentStateInfo(0).normalizedTime, 0.5f, 1e-4);
}

TEST_F(AnimatorWorld, NormalizedTimeOfANonLoopingStateGoesPastOneAndTwoHoldingTheLastPose) {
    ctl->addState(base, "Die", turnClip("Die", "Spine", 0, 90, 0.5f), false);
    Animator& a = animator();
    a.play("Die");
    // 0.625 s of a 0.5 s clip give 1.25. The clock is not clamped at the end, only the pose is, so
    // the yaw stays at the last key's 90 degrees.
    runFor(world, 0.625f);  // of 0.5 s
    EXPECT_NEAR(a.currentStateInfo(0).normalizedTime, 1.25f, 1e-4);
    EXPECT_NEAR(yawOf(*rig.spine), 90, 1e-3);
    // The total is now 1.125 s, or 2.25 lengths of the clip.
    runFor(world, 0.5f);
    EXPECT_GT(a.currentStateInfo(0).normalizedTime, 2.0f);
    EXPECT_NEAR(yawOf(*rig.spine), 90, 1e-3);
    EXPECT_FALSE(a.currentStateInfo(0).loop);
}

TEST_F(AnimatorWorld, ALoopingStateWrapsItsPoseWhileItsTimeKeepsCounting) {
    ctl->addState(base, "Walk", turnClip("Walk", "Spine", 0, 80, 1.0f), true);
    Animator& a = animator();
    // No play call is needed: the first state of the layer starts by itself. At 1.25 lengths the
    // pose is taken at 0.25, so the yaw is 80 x 0.25 = 20, while the reported time keeps the whole
    // turn.
    runFor(world, 1.25f);
    EXPECT_NEAR(a.currentStateInfo(0).normalizedTime, 1.25f, 1e-4);
    EXPECT_NEAR(yawOf(*rig.spine), 20, 0.05);
}

TEST_F(AnimatorWorld, SpeedScalesTimeAndZeroFreezes) {
    ctl->addState(base, "Walk", turnClip("Walk", "Spine", 0, 80, 1.0f), true, 2.0f);
    Animator& a = animator();
    // 0.25 s at state speed 2 advance the 1 s clip by 0.5. The animator's own speed, set to 0
    // next, stops the clock even though the state's speed is still 2.
    runFor(world, 0.25f);
    EXPECT_NEAR(a.currentStateInfo(0).normalizedTime, 0.5f, 1e-4);  // state speed 2
    a.setSpeed(0);
    runFor(world, 0.75f);
    EXPECT_NEAR(a.currentStateInfo(0).normalizedTime, 0.5f, 1e-4);
    EXPECT_NEAR(yawOf(*rig.spine), 40, 0.05);
    // A start time can be given even while the speed is 0. The step of zero seconds then writes
    // the pose for 0.25, which is 20 degrees, without moving the clock.
    a.play("Walk", 0, 0.25f);
    world.step(0.0f);
    EXPECT_NEAR(yawOf(*rig.spine), 20, 0.05);
}

TEST_F(AnimatorWorld, StatesAreFoundByShortNamePathFullPathAndTheirHashes) {
    ctl->addState(base, "Idle", holdClip("Idle", "Spine", 0), true);
    // The dotted name gives this state three spellings: the part after the last dot, the whole
    // name, and the name with the layer in front.
    ctl->addState(base, "GetUp.GetUpFromBelly", holdClip("Belly", "Spine", 30), false);
    Animator& a = animator();
    struct Case {
        const char* name;
        std::function<void()> play;
    } cases[] = {
        {"short name", [&] { a.play("GetUpFromBelly"); }},
        {"dotted path", [&] { a.play("GetUp.GetUpFromBelly"); }},
        {"full path", [&] { a.play("Base Layer.GetUp.GetUpFromBelly"); }},
        {"short hash", [&] { a.play(Animator::stringToHash("GetUpFromBelly")); }},
        {"path hash", [&] { a.crossFade(Animator::stringToHash("GetUp.GetUpFromBelly"), 0); }},
        {"full path hash", [&] { a.crossFadeInFixedTime(Animator::stringToHash("Base Layer.GetUp.GetUpFromBelly"), 0); }},
    };
    for (const Case& c : cases) {
        // Going back to Idle first makes each spelling prove itself; otherwise the state left by
        // the case before would let a failed lookup pass. The result is read without a step, so
        // play and fades of length 0 must switch at once.
        a.play("Idle");
        c.play();
        AnimatorStateInfo info = a.currentStateInfo(0);
        EXPECT_EQ(info.shortNameHash, Animator::stringToHash("GetUpFromBelly")) << c.name;
        EXPECT_TRUE(info.isName("Base Layer.GetUp.GetUpFromBelly")) << c.name;
        EXPECT_TRUE(info.isName("GetUp.GetUpFromBelly")) << c.name;
        EXPECT_FALSE(info.isName("Base Layer.Idle")) << c.name;
    }
    LogCapture log;
    a.play("Nope");
    a.play("Nope");
    // Two calls with the same unknown name give one warning, so a caller repeating the mistake
    // each frame does not flood the log. The current state stays as it was.
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_TRUE(a.currentStateInfo(0).isName("GetUpFromBelly"));
}

TEST_F(AnimatorWorld, ATriggerFiresItsTransitionOnceAndIsConsumed) {
    int idle = ctl->addState(base, "Idle", holdClip("Idle", "Spine", 0), true);
    int sing = ctl->addState(base, "Sing", holdClip("Sing", "Spine", 45, 0.5f), false);
    int trig = ctl->addParameter("sing", AnimatorControllerParameterType::Trigger);
    AnimatorTransition& in = ctl->addTransition(base, idle, sing);
    in.conditions.push_back({trig, ConditionMode::If, 0});
    in.duration = 0;
    AnimatorTransition& out = ctl->addTransition(base, sing, idle);
    // Without conditions the way out depends on time alone: exit time 1 is one full length of the
    // clip, here 0.5 s.
    out.hasExitTime = true;
    out.exitTime = 1;
    out.duration = 0;
    Animator& a = animator();

    // The trigger stays set until a frame uses it. Reading it as a bool in between gives false and
    // does not use it up, as the next step still starts the song.
    a.setTrigger("sing");
    EXPECT_TRUE(a.getBool("sing") == false);  // a trigger is not read as a bool (warns)
    world.step(0.1f);
    EXPECT_TRUE(a.currentStateInfo(0).isName("Sing"));
    // Six frames are 0.6 s, enough for the 0.5 s clip to reach its end and return.
    world.stepFrames(6, 0.1f);  // Sing ends and goes back to Idle
    EXPECT_TRUE(a.currentStateInfo(0).isName("Idle"));
    world.stepFrames(5, 0.1f);  // the trigger was used up: no second song
    EXPECT_TRUE(a.currentStateInfo(0).isName("Idle"));

    a.setTrigger(Animator::stringToHash("sing"));
    // Set and reset before any frame runs, the trigger leaves no trace. It was set by hash and
    // reset by name, so both must reach the same parameter.
    a.resetTrigger("sing");
    world.step(0.1f);
    EXPECT_TRUE(a.currentStateInfo(0).isName("Idle"));
}

TEST_F(AnimatorWorld, ConditionsOnBoolIntAndFloatParameters) {
    int idle = ctl->addState(base, "Idle", holdClip("Idle", "Spine", 0), true);
    int go = ctl->addState(base, "Go", holdClip("Go", "Spine", 10), true);
    int flying = ctl->addParameter("flying", AnimatorControllerParameterType::Bool);
    int hop = ctl->addParameter("hop", AnimatorControllerParameterType::Int);
    int dir = ctl->addParameter("dir", AnimatorControllerParameterType::Float);
    struct Case {
        const char* name;
        AnimatorCondition cond;
        std::function<void(Animator&)> set;
        bool fires;
    } cases[] = {
        {"bool If, true", {flying, ConditionMode::If, 0}, [](Animator& a) { a.setBool("flying", true); }, true},
        {"bool If, false", {flying, ConditionMode::If, 0}, [](Animator& a) { a.setBool("flying", false); }, false},
        {"bool IfNot, false", {flying, ConditionMode::IfNot, 0}, [](Animator& a) { a.setBool("flying", false); }, true},
        {"int Equals", {hop, ConditionMode::Equals, 2}, [](Animator& a) { a.setInteger("hop", 2); }, true},
        {"int NotEqual", {hop, ConditionMode::NotEqual, 2}, [](Animator& a) { a.setInteger("hop", 2); }, false},
        {"int Greater", {hop, ConditionMode::Greater, 2}, [](Animator& a) { a.setInteger("hop", 3); }, true},
        {"float Less", {dir, ConditionMode::Less, 0.5f}, [](Animator& a) { a.setFloat("dir", 0.25f); }, true},
        {"float Greater at the threshold", {dir, ConditionMode::Greater, 0.5f},
         [](Animator& a) { a.setFloat(Animator::stringToHash("dir"), 0.5f); }, false},
    };
    for (const Case& c : cases) {
        // Each case works on a copy of the controller holding just its own transition. Adding them
        // all to the shared one would let an earlier case's transition fire in a later case.
        auto local = std::make_shared<AnimatorController>(*ctl);
        AnimatorTransition& t = local->addTransition(base, idle, go);
        t.conditions.push_back(c.cond);
        t.duration = 0;
        Animator& a = animator();
        a.setController(local);
        // The value is set after the controller was swapped, so it applies to the controller under
        // test, and a single frame must decide. Greater is strict: 0.5 against a threshold of 0.5
        // does not fire.
        c.set(a);
        world.step(0.1f);
        EXPECT_EQ(a.currentStateInfo(0).isName("Go"), c.fires) << c.name;
    }
}

TEST_F(AnimatorWorld, UnknownOrMistypedParametersWarnOnceAndReadZero) {
    ctl->addState(base, "Idle", holdClip("Idle", "Spine", 0), true);
    ctl->addParameter("speed", AnimatorControllerParameterType::Float);
    Animator& a = animator();
    LogCapture log;
    // Three writes to the missing name warn once, and the integer write to a float parameter adds
    // one more, which makes the 2 counted below.
    for (int i = 0; i < 3; ++i) a.setFloat("missing", 1);
    a.setInteger("speed", 2);
    // The mistyped write is dropped, not converted: the float still reads its 0 and not 2.
    EXPECT_EQ(a.getFloat("speed"), 0.0f);
    EXPECT_EQ(log.count(LogLevel::Warning), 2u);
}

TEST_F(AnimatorWorld, AnUpperBodyLayerPosesOnlyTheBonesUnderItsMask) {
    auto legsClip = AnimationClip::create("LegsWalk", 1);
    // A track with a single key holds that pose for the whole clip, and its empty position list
    // leaves the bone's position alone.
    BoneTrack spineT{"Spine", {}, {{0, Quaternion::euler(0, 10, 0)}}};
    BoneTrack legT{"LegL", {}, {{0, Quaternion::euler(0, 20, 0)}}};
    legsClip->setTrack(spineT);
    legsClip->setTrack(legT);
    auto torsoClip = AnimationClip::create("TorsoAim", 1);
    torsoClip->setTrack(BoneTrack{"Spine", {}, {{0, Quaternion::euler(0, 60, 0)}}});
    torsoClip->setTrack(BoneTrack{"LegL", {}, {{0, Quaternion::euler(0, 70, 0)}}});
    ctl->addState(base, "Walk", legsClip, true);
    // The mask names the topmost bone, and the layer covers it and what hangs below. The leg hangs
    // on the hips, so it stays with the base layer.
    int torso = ctl->addLayer("Torso", {"Spine"});
    // The state without a clip is added first and so becomes the layer's starting state, which
    // lets the base pose through until something is played.
    ctl->addState(torso, "TorsoNone", nullptr, false);
    ctl->addState(torso, "TorsoAim", torsoClip, true);
    Animator& a = animator();
    world.step(0.1f);
    EXPECT_NEAR(yawOf(*rig.spine), 10, 1e-3);  // an empty torso state leaves the legs' pose
    a.play("TorsoAim", 1);
    world.step(0.1f);
    // The upper layer replaces the base pose instead of adding to it: 60, not 10 + 60. The 70
    // degrees its clip holds for the leg are ignored.
    EXPECT_NEAR(yawOf(*rig.spine), 60, 1e-3);  // the spine is under the mask
    EXPECT_NEAR(yawOf(*rig.leg), 20, 1e-3);    // the leg is not
    EXPECT_EQ(a.layerCount(), 2);
    EXPECT_EQ(a.layerIndex("Torso"), 1);
    EXPECT_EQ(a.layerName(1), "Torso");
}

TEST_F(AnimatorWorld, HumanoidBonesAreFoundByTheirMappedNames) {
    ctl->addState(base, "Idle", holdClip("Idle", "Spine", 0), true);
    Animator& a = animator();
    a.setHumanBones({{HumanBodyBones::Head, "Head"}, {HumanBodyBones::Hips, "Hips"}, {HumanBodyBones::Chest, "Nope"}});
    EXPECT_TRUE(a.isHuman());
    EXPECT_EQ(a.getBoneTransform(HumanBodyBones::Head), rig.head);
    EXPECT_EQ(a.getBoneTransform(HumanBodyBones::Hips), rig.hips);
    // Two ways to get null: the chest is mapped to a name the skeleton does not have, and the left
    // upper leg is not mapped at all.
    EXPECT_EQ(a.getBoneTransform(HumanBodyBones::Chest), nullptr);
    EXPECT_EQ(a.getBoneTransform(HumanBodyBones::LeftUpperLeg), nullptr);
}

// Reads the spine in late update and turns it further, as an aiming pitch does.
class LateSpineTwist : public Component {
    HOST_COMPONENT(LateSpineTwist, Component)
public:
    Transform* spine = nullptr;
    // Starts at a yaw the tested clip does not produce, so a late update that never ran would show
    // up.
    float seenYaw = -1;
    void lateUpdate() override {
        // The yaw is stored before the twist is written, so it shows what the animator left this
        // frame and not this component's own change.
        seenYaw = spine->localRotation().yaw();
        spine->setLocalRotation(spine->localRotation() * Quaternion::euler(0, 5, 0));
    }
};

TEST_F(AnimatorWorld, BonesAreWrittenBeforeLateUpdateAndLateWritesStandForTheFrame) {
    ctl->addState(base, "Turn", turnClip("Turn", "Spine", 0, 100, 1.0f), false);
    Animator& a = animator();
    a.setHumanBones({{HumanBodyBones::Spine, "Spine"}});
    auto& late = rig.root->addComponent<LateSpineTwist>();
    late.spine = rig.spine;
    // Five frames of 0.1 s put the 1 s turn at 50 degrees, and the late twist adds 5 on top.
    world.stepFrames(5, 0.1f);
    EXPECT_NEAR(late.seenYaw, 50, 0.05);  // this frame's pose, before the late write
    EXPECT_NEAR(yawOf(*rig.spine), 55, 0.05);
    world.step(0.1f);
    EXPECT_NEAR(late.seenYaw, 60, 0.05);  // rewritten by the animator, so twists never pile up
    EXPECT_NEAR(yawOf(*rig.spine), 65, 0.05);
    // With the animator off nothing rewrites the bone, but the late twist still runs: the 65 left
    // from the last frame becomes 70.
    a.setEnabled(false);
    world.step(0.1f);
    EXPECT_NEAR(yawOf(*rig.spine), 70, 0.05);  // a disabled animator writes nothing
}

TEST_F(AnimatorWorld, RootMotionMovesTheObjectAndKeepsTheRootBoneOverIt) {
    auto walk = AnimationClip::create("Forward", 1);
    // The hips travel 2 m along z in each 1 s loop at a constant height of 1, so the speed is 2
    // m/s.
    walk->setTrack(BoneTrack{"Hips", {{0, {0, 1, 0}}, {1, {0, 1, 2}}}, {}});
    ctl->addState(base, "Forward", walk, true);
    ctl->setRootMotionBone("Hips");
    Animator& a = animator();
    runFor(world, 0.25f);
    EXPECT_NEAR(rig.hips->localPosition().z, 0.5f, 1e-4);  // off: the bone travels
    EXPECT_NEAR(rig.root->transform().position().z, 0, 1e-6);
    // The travel of the last frame is reported even while it is not applied to the object: 2 m/s
    // over 1/16 s is 0.125 m.
    EXPECT_NEAR(a.deltaPosition().z, 2.0f / 16, 1e-4);  // the last frame's travel

    a.setApplyRootMotion(true);
    // The clip runs from 0.25 s to 1.5 s and wraps once. Taking plain differences of the bone's
    // position would jump back 2 m at the wrap; counted on through it, 1.25 s give 2.5 m. The 0.5
    // m the bone had moved before is not handed to the object.
    runFor(world, 1.25f);  // through the loop's end: the travel stays continuous
    EXPECT_NEAR(rig.root->transform().position().z, 2.5f, 1e-3);
    // The travel now sits on the object, so the bone's z is held at 0. Leaving it there as well
    // would move the body twice.
    EXPECT_NEAR(rig.hips->localPosition().z, 0, 1e-6);
    EXPECT_NEAR(rig.hips->localPosition().y, 1, 1e-6);
}

TEST(AnimatorControllerFile, ReadsLayersStatesTransitionsAndParameters) {
    // The clips are registered before parsing because the reader looks them up by name and refuses
    // a controller whose clip it cannot find.
    AnimationLibrary::add(holdClip("CtlIdle", "Spine", 0));
    AnimationLibrary::add(holdClip("CtlFly", "Spine", 30));
    auto j = nlohmann::json::parse(R"({
      "name": "Bird", "rootMotionBone": "Hips",
      "parameters": [{"name": "flying", "type": "Bool"}, {"name": "hop", "type": "Int", "default": 2},
                     {"name": "sing", "type": "Trigger"}, {"name": "IdleAgitated", "type": "Float", "default": 0.5}],
      "layers": [{"name": "Base Layer", "defaultState": "fly",
                  "states": [{"name": "Idle", "clip": "CtlIdle", "loop": true},
                             {"name": "fly", "clip": "CtlFly", "loop": true, "speed": 1.5}],
                  "transitions": [{"from": "Idle", "to": "fly", "conditions": [{"parameter": "flying"}], "duration": 0.2},
                                  {"from": "*", "to": "Idle", "exitTime": 0.9, "fixed": true, "duration": 0.1}]}]})");
    std::string error;
    auto c = AnimatorController::fromJson(j, error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->rootMotionBone(), "Hips");
    ASSERT_EQ(c->parameters().size(), 4u);
    EXPECT_EQ(c->parameters()[1].defaultInt, 2);
    EXPECT_EQ(c->parameters()[3].hash, animatorHash("IdleAgitated"));
    const AnimatorLayer& l = c->layers()[0];
    // The file names its default state, and the reader turns the name into an index: fly is the
    // second state, hence 1, although Idle comes first.
    EXPECT_EQ(l.defaultState, 1);
    EXPECT_EQ(l.states[1].speed, 1.5f);
    EXPECT_EQ(l.states[1].fullPath, "Base Layer.fly");
    ASSERT_EQ(l.transitions.size(), 2u);
    // A from of "*" stands for any state and is stored as -1, which is not a valid state index.
    EXPECT_EQ(l.transitions[1].from, -1);
    // The file has no flag for this; giving an exit time is what switches it on.
    EXPECT_TRUE(l.transitions[1].hasExitTime);
    EXPECT_TRUE(l.transitions[1].fixedDuration);
    // The condition in the file names only the parameter. For a bool, a missing mode is read as
    // If, so it fires when the value is true.
    EXPECT_EQ(l.transitions[0].conditions[0].mode, ConditionMode::If);
}

TEST(AnimatorControllerFile, RefusesMalformedControllersWithAReason) {
    // Registered here as well, so this test does not depend on the other one having run first.
    AnimationLibrary::add(holdClip("CtlIdle", "Spine", 0));
    struct Case {
        const char* name;
        const char* json;
        // Just a piece of the expected message, so the wording around it may change without
        // breaking the test.
        const char* reason;
    } cases[] = {
        {"no layers", R"({"layers": []})", "no layers"},
        {"missing clip", R"({"layers": [{"name": "L", "states": [{"name": "A", "clip": "NoSuchClip"}]}]})", "NoSuchClip"},
        {"unknown state in a transition",
         R"({"layers": [{"name": "L", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]}]})",
         "unknown state"},
        {"unknown parameter",
         R"({"layers": [{"name": "L", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "x"}]}]}]})",
         "no parameter x"},
        {"mode that does not fit",
         R"({"parameters": [{"name": "f", "type": "Float"}], "layers": [{"name": "L", "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "f", "mode": "If"}]}]}]})",
         "does not fit"},
        {"transition that can never fire",
         R"({"layers": [{"name": "L", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]}]})",
         "neither"},
        {"two states of one name", R"({"layers": [{"name": "L", "states": [{"name": "A"}, {"name": "A"}]}]})", "two states"},
        {"negative length", R"({"layers": [{"name": "L", "states": [{"name": "A", "length": -1}]}]})", "bad length"},
    };
    for (const Case& c : cases) {
        std::string error;
        // Each text is valid JSON, so parsing succeeds and the refusal comes from the controller's
        // own checks: a null result with the reason written to error.
        EXPECT_FALSE(AnimatorController::fromJson(nlohmann::json::parse(c.json), error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
