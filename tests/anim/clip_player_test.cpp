/*
 * Plays clips on a small rig by stepping a world, then compares the animation state (time, weight,
 * playing flag) with the yaw the spine bone ends up at. The clips differ in direction and angle,
 * so the yaw shows how far a clip has run and how two of them are mixed. The last two tests use no
 * world: they sample a hand-built track and read clips from JSON.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AnimFixtures.h"
#include "host/anim/Animation.h"
#include "host/core/Log.h"

using namespace host;
using namespace animtest;

namespace {

// Members are initialised in declaration order: the rig needs the world, and anim refers to a
// component on the rig's root. GoogleTest builds a new fixture for each test, so speeds and wrap
// modes set in one don't reach another.
class ClipPlayer : public ::testing::Test {
protected:
    World world;
    Rig rig{world};
    Animation& anim = rig.root->addComponent<Animation>();

    void SetUp() override {
        anim.addClip(turnClip("SMG_Stop", "Spine", 0, 90, 0.5f));
        anim.addClip(holdClip("SMG_Idle", "Spine", -40, 1.0f));
        anim.addClip(turnClip("SMG_Start", "Spine", 90, 0, 0.5f));
        // ClampForever keeps a clip playing past its end, which the tests that run Stop for 0.6 s
        // of its 0.5 s rely on.
        for (const char* n : {"SMG_Stop", "SMG_Idle", "SMG_Start"})
            anim.state(n)->setWrapMode(WrapMode::ClampForever);
    }
};

TEST_F(ClipPlayer, ClampForeverHoldsTheLastFrameWhileNormalizedTimePassesOneAndTwo) {
    ASSERT_TRUE(anim.play("SMG_Stop"));
    world.stepFrames(6, 0.1f);  // 0.6 s of 0.5
    AnimationState* s = anim.state("SMG_Stop");
    // Normalized time is not clamped with the pose: 0.6 / 0.5 = 1.2 here, and 2.4 after six more
    // steps.
    EXPECT_NEAR(s->normalizedTime(), 1.2f, 1e-4);
    EXPECT_NEAR(yawOf(*rig.spine), 90, 1e-3);
    EXPECT_TRUE(anim.isPlaying("SMG_Stop"));
    world.stepFrames(6, 0.1f);
    EXPECT_GT(s->normalizedTime(), 2.0f);
    EXPECT_NEAR(yawOf(*rig.spine), 90, 1e-3);
    EXPECT_FLOAT_EQ(s->length(), 0.5f);
}

TEST_F(ClipPlayer, ACrossFadeToThePlayingClipDoesNotRestartIt) {
    anim.play("SMG_Stop");
    world.stepFrames(2, 0.1f);
    for (int i = 0; i < 3; ++i) {
        anim.crossFade("SMG_Stop", 0.25f);  // asked again every frame while lowering
        world.step(0.1f);
    }
    // Two steps before the loop and three inside it make 0.5 s; a restart on each request would
    // leave the time at 0.1.
    EXPECT_NEAR(anim.state("SMG_Stop")->time(), 0.5f, 1e-4);
    EXPECT_NEAR(yawOf(*rig.spine), 90, 1e-3);
}

TEST_F(ClipPlayer, ACrossFadeStartsTheNewClipFromZeroAndStopsTheOthersOnceFaded) {
    anim.play("SMG_Stop");
    world.stepFrames(6, 0.1f);  // Stop ran past its end and holds 90
    anim.crossFade("SMG_Idle", 0.25f);
    AnimationState* idle = anim.state("SMG_Idle");
    EXPECT_EQ(idle->time(), 0.0f);
    // Half of the 0.25 s fade has passed, so the yaw is 0.5 * 90 + 0.5 * -40 = 25.
    runFor(world, 0.125f);
    EXPECT_NEAR(idle->weight(), 0.5f, 1e-4);
    EXPECT_NEAR(anim.state("SMG_Stop")->weight(), 0.5f, 1e-4);
    EXPECT_NEAR(yawOf(*rig.spine), 25, 0.05);  // halfway between 90 and -40
    // The fade reaches 0.325 s, past its 0.25 s, so Stop is stopped. It still advances for the
    // whole step in which the fade ends, which gives 0.925 / 0.5 = 1.85.
    world.stepFrames(2, 0.1f);
    EXPECT_FALSE(anim.isPlaying("SMG_Stop"));
    EXPECT_TRUE(anim.isPlaying("SMG_Idle"));
    EXPECT_NEAR(yawOf(*rig.spine), -40, 1e-3);
    EXPECT_NEAR(anim.state("SMG_Stop")->normalizedTime(), (0.6f + 0.325f) / 0.5f, 1e-3);  // it kept its time
}

TEST_F(ClipPlayer, PlayStopsEveryClipAndStartsFromZero) {
    anim.play("SMG_Stop");
    world.stepFrames(3, 0.1f);
    ASSERT_TRUE(anim.play("SMG_Stop"));  // a second shot restarts the clip
    EXPECT_EQ(anim.state("SMG_Stop")->time(), 0.0f);
    anim.crossFade("SMG_Idle", 0.5f);
    world.step(0.1f);
    anim.play("SMG_Start");
    EXPECT_FALSE(anim.isPlaying("SMG_Idle"));
    EXPECT_FALSE(anim.isPlaying("SMG_Stop"));
    EXPECT_TRUE(anim.isPlaying());
}

TEST_F(ClipPlayer, StoppedClipsKeepTheirTimeAndThePoseStays) {
    anim.play("SMG_Stop");
    world.stepFrames(6, 0.1f);
    anim.stopAll();
    world.stepFrames(2, 0.1f);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_NEAR(anim.state("SMG_Stop")->normalizedTime(), 1.2f, 1e-4);
    EXPECT_NEAR(yawOf(*rig.spine), 90, 1e-3);
}

TEST_F(ClipPlayer, PerClipSpeedScalesItsTime) {
    anim.state("SMG_Start")->setSpeed(2);
    anim.play("SMG_Start");
    // At speed 2, 0.125 s covers 0.25 s of the clip, half of its turn from 90 to 0.
    runFor(world, 0.125f);
    EXPECT_NEAR(anim.state("SMG_Start")->time(), 0.25f, 1e-5);
    EXPECT_NEAR(anim.state("SMG_Start")->normalizedTime(), 0.5f, 1e-4);
    EXPECT_NEAR(yawOf(*rig.spine), 45, 0.05);
}

TEST_F(ClipPlayer, WrapModesShapeTheSampledTime) {
    struct Case {
        const char* name;
        WrapMode mode;
        float at;          // seconds played of a 0.5 s clip turning 0 -> 90
        float yaw;
        bool stillPlaying;
    } cases[] = {
        {"loop wraps", WrapMode::Loop, 0.625f, 22.5f, true},
        {"ping-pong comes back", WrapMode::PingPong, 0.625f, 67.5f, true},
        {"once stops at the end", WrapMode::Once, 0.75f, 90, false},
        {"clamp forever holds", WrapMode::ClampForever, 0.75f, 90, true},
    };
    // At 0.625 s Loop samples 0.125 s, a quarter of the turn (22.5), while PingPong runs back from
    // the end to 0.375 s (67.5). The cases share one state, so play has to rewind it each time.
    for (const Case& c : cases) {
        anim.state("SMG_Stop")->setWrapMode(c.mode);
        anim.play("SMG_Stop");
        runFor(world, c.at);
        EXPECT_NEAR(yawOf(*rig.spine), c.yaw, 0.05) << c.name;
        EXPECT_EQ(anim.isPlaying("SMG_Stop"), c.stillPlaying) << c.name;
    }
}

TEST_F(ClipPlayer, MissingClipsAreReportedAndChangeNothing) {
    anim.play("SMG_Idle");
    LogCapture log;
    EXPECT_FALSE(anim.hasClip("MG_Show"));
    EXPECT_FALSE(anim.play("MG_Show"));
    anim.crossFade("MG_Show", 0.25f);
    EXPECT_EQ(anim.state("MG_Show"), nullptr);
    // The total covers all four calls made with the unknown name: hasClip, play, crossFade and
    // state.
    EXPECT_EQ(log.count(LogLevel::Warning), 2u);
    EXPECT_TRUE(anim.isPlaying("SMG_Idle"));
    EXPECT_TRUE(anim.hasClip("SMG_Idle"));
    EXPECT_EQ(anim.clipCount(), 3);
}

TEST_F(ClipPlayer, TheDefaultClipPlaysAutomaticallyAndCopiesKeepTheClips) {
    SceneObject* other = world.createObject("other");
    Transform* spine = &world.createObject("Spine")->transform();
    spine->setParent(&other->transform(), false);
    // While the object is inactive the default clip can be set before the component first becomes
    // active; activation then starts it without a play call.
    other->setActive(false);
    auto& a = other->addComponent<Animation>();
    a.setDefaultClip(holdClip("Pose", "Spine", 30));
    other->setActive(true);
    world.step(0.1f);
    EXPECT_TRUE(a.isPlaying("Pose"));
    EXPECT_NEAR(yawOf(*spine), 30, 1e-3);
    SceneObject* copy = world.instantiate(*other);
    auto* ca = copy->getComponent<Animation>();
    ASSERT_NE(ca, nullptr);
    EXPECT_TRUE(ca->hasClip("Pose"));
}

TEST(AnimationClipData, SamplesPositionsLinearlyAndRotationsSpherically) {
    BoneTrack t;
    t.bone = "b";
    t.positions = {{0, {0, 0, 0}}, {1, {2, 0, 0}}, {2, {2, 4, 0}}};
    // Rotation keys end at 1 s, so later samples hold 90 while the position still moves, reaching
    // y 2 halfway to the last key.
    t.rotations = {{0, Quaternion::identity()}, {1, Quaternion::euler(0, 90, 0)}};
    struct Case {
        const char* name;
        float at;
        Vector3 pos;
        float yaw;
    } cases[] = {
        {"before the first key", -1, {0, 0, 0}, 0},
        {"a quarter", 0.25f, {0.5f, 0, 0}, 22.5f},
        {"on a key", 1, {2, 0, 0}, 90},
        {"second segment", 1.5f, {2, 2, 0}, 90},
        {"after the last key", 3, {2, 4, 0}, 90},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Vector3::approximately(t.samplePosition(c.at), c.pos)) << c.name;
        EXPECT_NEAR(t.sampleRotation(c.at).yaw(), c.yaw, 1e-3) << c.name;
    }
}

TEST(AnimationClipData, ReadsItsContentFormAndRefusesMalformedKeys) {
    std::string error;
    // A key is its time followed by its values, with euler angles in degrees. The position keys
    // are listed out of order on purpose.
    auto clip = AnimationClip::fromJson(nlohmann::json::parse(R"({
        "name": "Wave", "length": 0.5, "wrapMode": "Loop",
        "tracks": [{"bone": "Bip01 R Hand", "positions": [[0.5, 0, 1, 0], [0, 0, 0, 0]], "euler": [[0, 0, 90, 0]]}]})"),
                                        error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->wrapMode(), WrapMode::Loop);
    const BoneTrack* t = clip->track("Bip01 R Hand");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->positions.front().time, 0.0f);  // keys come sorted
    EXPECT_NEAR(t->sampleRotation(0).yaw(), 90, 1e-3);
    auto again = AnimationClip::fromJson(clip->toJson(), error);
    ASSERT_TRUE(again);
    EXPECT_TRUE(Vector3::approximately(again->track("Bip01 R Hand")->samplePosition(0.25f), {0, 0.5f, 0}));

    struct Case {
        const char* name;
        const char* json;
    } bad[] = {
        {"no name", R"({"length": 1})"},
        {"negative length", R"({"name": "a", "length": -1})"},
        {"short key", R"({"name": "a", "tracks": [{"bone": "b", "positions": [[0, 1, 2]]}]})"},
        {"zero rotation", R"({"name": "a", "tracks": [{"bone": "b", "rotations": [[0, 0, 0, 0, 0]]}]})"},
        {"both rotation forms", R"({"name": "a", "tracks": [{"bone": "b", "rotations": [], "euler": []}]})"},
        {"two tracks of a bone", R"({"name": "a", "tracks": [{"bone": "b"}, {"bone": "b"}]})"},
        {"unknown wrap mode", R"({"name": "a", "wrapMode": "Bounce"})"},
    };
    // Each text is valid JSON, so the refusal comes from fromJson itself. Two rotation forms are
    // refused even when both arrays are empty.
    for (const Case& c : bad) EXPECT_FALSE(AnimationClip::fromJson(nlohmann::json::parse(c.json), error)) << c.name;
}

}  // namespace
