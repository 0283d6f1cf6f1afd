/*
 * Checks the sound path from source components down to mixed samples, then clip decoding, the
 * queue between two threads and start-up without a device. The AudioWorld tests play
 * constant-value clips through sources in a World, pull frames from the null back end with mix and
 * compare them with gains worked out by hand; stepping the world moves playback on and refreshes
 * the gains. The mixer tests skip that layer and hand MixCommands straight to a Mixer. Mixed
 * output is interleaved stereo, left sample first. The content folder and the audio system are
 * shared by the whole process, so tests that depend on them set them first.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "host/audio/AudioSource.h"
#include "host/audio/AudioSystem.h"
#include "host/audio/Mixer.h"
#include "host/audio/SpscQueue.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/Resources.h"
#include "host/core/World.h"
#include "host/EnvOverride.h"
#include "host/TempFolder.h"

using namespace host;

namespace {

// A clip holding one value for `seconds` at 48 kHz, so the output rate needs no resampling.
std::shared_ptr<AudioClip> dcClip(const std::string& name, float value, float seconds = 0.5f, int rate = 48000) {
    // The defaults give 0.5 * 48000 = 24000 samples, far more than the tests mix in one call, so a
    // clip does not run out in the middle of a check.
    return AudioClip::create(name, 1, rate, std::vector<float>(size_t(seconds * float(rate)), value));
}

// A 16-bit PCM WAV file in memory.
std::vector<uint8_t> wavBytes(int channels, int rate, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> b;
    // WAV numbers are little-endian, so the low byte goes first whatever the machine's own order.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    uint32_t data = uint32_t(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 4 bytes of WAVE, 24 of the fmt chunk and 8
    // of the data chunk's header make 36, plus the samples.
    u32(36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    // Bytes per second, then bytes per frame: mono at 22050 Hz gives 44100 and 2. Samples for
    // several channels are expected interleaved.
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(data);
    for (int16_t s : samples) u16(uint16_t(s));
    return b;
}

// Every test starts from a fresh null back end.
class AudioWorld : public ::testing::Test {
protected:
    // Must stay declared before ears, whose initializer already creates an object in it.
    World world;
    NullAudioBackend* out = nullptr;
    SceneObject* ears = world.createObject("camera");

    void SetUp() override {
        AudioSystem::start(AudioOutput::Null);
        out = AudioSystem::nullBackend();
        ASSERT_NE(out, nullptr);
        ears->addComponent<AudioListener>();  // at the origin, facing +z, right is +x
    }
    // The world owns the object, so the reference is good only until that object is destroyed. A
    // blend of 0 plays flat, 1 is fully positional.
    AudioSource& sourceAt(Vector3 p, float blend, const char* name = "src") {
        SceneObject* o = world.createObject(name);
        o->transform().setPosition(p);
        auto& s = o->addComponent<AudioSource>();
        s.setSpatialBlend(blend);
        return s;
    }
};

TEST_F(AudioWorld, OverlappingOneShotsAreSummedAndTheSumIsClamped) {
    struct Case {
        const char* name;
        float a, b, expect;
    } cases[] = {
        {"small ones add", 0.25f, 0.25f, 0.5f},
        {"loud ones clamp high", 0.75f, 0.75f, 1.0f},
        {"loud negative ones clamp low", -0.75f, -0.75f, -1.0f},
        {"opposites cancel", 0.5f, -0.5f, 0.0f},
    };
    AudioSource& src = sourceAt({0, 0, 0}, 0);
    for (const Case& c : cases) {
        // Both shots go through one source, so each needs a voice of its own for the sum to
        // appear: 0.75 + 0.75 = 1.5, clamped to 1.
        src.playOneShot(dcClip("a", c.a));
        src.playOneShot(dcClip("b", c.b));
        EXPECT_TRUE(src.isPlaying()) << c.name;
        // 64 stereo frames are 128 floats: index 0 is the first left sample, 127 the last right
        // one.
        std::vector<float> mixed = out->mix(64);
        EXPECT_NEAR(mixed[0], c.expect, 1e-6) << c.name;
        EXPECT_NEAR(mixed[127], c.expect, 1e-6) << c.name;
        // The clips are much longer than 64 frames, so without this stop their voices would be
        // added to the next case.
        src.stop();
        EXPECT_EQ(out->mixer().voiceCount(), 0u) << c.name;
    }
    // The same in a mixer of its own, as the device's callback runs it.
    Mixer m(48000);
    for (uint32_t id : {1u, 2u}) {
        MixCommand c;
        c.kind = MixCommand::Kind::Play;
        c.voice = id;
        // The clip is a temporary that is gone after this line, so the command's samples have to
        // outlive it.
        c.samples = dcClip("x", 0.6f)->data();
        m.apply(std::move(c));
    }
    float buf[8];
    m.mix(buf, 4);
    // 0.6 + 0.6 = 1.2 is cut to exactly 1, hence the exact comparison.
    EXPECT_EQ(buf[0], 1.0f);
    EXPECT_EQ(buf[7], 1.0f);
}

TEST_F(AudioWorld, PositionalSoundsFallOffWithDistanceAndPanToTheirSide) {
    // Full positional gain is the minimum distance, 1 m, over the real one, held between 1 and 500
    // m: 1/4 at 4 m, 1/500 at 1000 m. A sound straight to one side is silent on the other, while
    // one ahead keeps full gain on both. Blend mixes this with the flat gain of 1: 0.5 * 1 + 0.5 *
    // 0.25 = 0.625.
    struct Case {
        const char* name;
        Vector3 at;
        float blend;
        float left, right;
    } cases[] = {
        {"inside the minimum distance", {0, 0, 0.5f}, 1, 1, 1},
        {"at 2 m ahead", {0, 0, 2}, 1, 0.5f, 0.5f},
        {"at 4 m ahead", {0, 0, 4}, 1, 0.25f, 0.25f},
        {"beyond the maximum distance", {0, 0, 1000}, 1, 1.0f / 500, 1.0f / 500},
        {"4 m to the right", {4, 0, 0}, 1, 0, 0.25f},
        {"2 m to the left", {-2, 0, 0}, 1, 0.5f, 0},
        {"flat sounds ignore distance", {0, 0, 4}, 0, 1, 1},
        {"half positional", {0, 0, 4}, 0.5f, 0.625f, 0.625f},
    };
    int n = 0;
    for (const Case& c : cases) {
        AudioSource& s = sourceAt(c.at, c.blend, c.name);
        s.setClip(dcClip("hum", 0.5f));
        s.play();
        std::vector<float> mixed = out->mix(16);
        // The clip's value scales the gain: at 4 m ahead 0.5 * 0.25 = 0.125 is heard.
        EXPECT_NEAR(mixed[0], 0.5f * c.left, 1e-4) << c.name;
        EXPECT_NEAR(mixed[1], 0.5f * c.right, 1e-4) << c.name;
        // The same numbers straight from the gain function. The default pose stands for the
        // fixture's listener, and 1 and 500 are passed here because the source is left at its own
        // default distances.
        StereoGain g = spatialGain(c.at, ListenerPose{}, 1, c.blend, 1, 500);
        EXPECT_NEAR(g.left, c.left, 1e-4) << c.name;
        EXPECT_NEAR(g.right, c.right, 1e-4) << c.name;
        s.stop();
        ++n;
    }
    // The recorded plays say what was asked: the clip, the volume and where.
    ASSERT_EQ(out->plays().size(), size_t(n));
    // Plays are recorded in order, so index 1 is the second case, 2 m ahead.
    EXPECT_EQ(out->plays()[1].clip, "hum");
    EXPECT_TRUE(Vector3::approximately(out->plays()[1].position, {0, 0, 2}));
    EXPECT_EQ(out->plays()[1].spatialBlend, 1.0f);
    EXPECT_FALSE(out->plays()[1].oneShot);
}

TEST_F(AudioWorld, GainsFollowTheSourceAndTheListenerFrameByFrame) {
    AudioSource& s = sourceAt({0, 0, 1}, 1);
    s.setClip(dcClip("hum", 0.5f, 2));
    s.setLoop(true);
    s.play();
    // At 1 m the gain is 1. Moving the source to 4 m makes it 1/4 (0.5 * 0.25 = 0.125), and
    // bringing the listener to z = 3 makes the distance 1 m again.
    EXPECT_NEAR(out->mix(1)[0], 0.5f, 1e-4);
    s.transform().setPosition({0, 0, 4});
    world.step(0.1f);  // the render step sends the new gains
    EXPECT_NEAR(out->mix(1)[0], 0.125f, 1e-4);
    ears->transform().setPosition({0, 0, 3});
    world.step(0.1f);
    EXPECT_NEAR(out->mix(1)[0], 0.5f, 1e-4);
}

TEST_F(AudioWorld, PlayStopAndPlayingFollowTheClipsLength) {
    AudioSource& s = sourceAt({0, 0, 0}, 0);
    LogCapture log;
    s.play();  // no clip
    EXPECT_TRUE(log.containsPart(LogLevel::Warning, "no clip"));
    EXPECT_FALSE(s.isPlaying());
    s.setClip(dcClip("step", 0.1f, 0.25f));
    s.setVolume(0.5f);
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(out->plays().back().volume, 0.5f);
    // Nothing calls mix here: stepping the world is what uses up the sound. After 0.2 s of the
    // 0.25 s clip it is still playing.
    world.stepFrames(2, 0.1f);
    EXPECT_TRUE(s.isPlaying());
    world.step(0.1f);  // 0.3 s of 0.25
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(out->mixer().voiceCount(), 0u);

    s.setLoop(true);
    s.play();
    // One second is four times the clip's length, so only looping can keep it playing.
    world.stepFrames(10, 0.1f);
    EXPECT_TRUE(s.isPlaying());
    s.play();  // restarts: still one voice
    EXPECT_EQ(out->mixer().voiceCount(), 1u);
    s.playOneShot(dcClip("shot", 0.2f, 0.1f), 0.5f);
    // A shot's own scale multiplies the source's volume: 0.5 * 0.5 = 0.25.
    EXPECT_EQ(out->plays().back().volume, 0.25f);
    EXPECT_TRUE(out->plays().back().oneShot);
    // The shot sounds beside the looping clip instead of replacing it, and the stop below ends
    // both.
    EXPECT_EQ(out->mixer().voiceCount(), 2u);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(out->mixer().voiceCount(), 0u);
}

TEST_F(AudioWorld, SoundsStopWithTheirObject) {
    AudioSource& a = sourceAt({0, 0, 0}, 0, "a");
    AudioSource& b = sourceAt({0, 0, 0}, 0, "b");
    a.setClip(dcClip("loop", 0.1f));
    a.setLoop(true);
    a.play();
    b.playOneShot(dcClip("shot", 0.1f));
    EXPECT_EQ(out->mixer().voiceCount(), 2u);
    // Deactivating takes the voice away at once, with no step in between. The destroyed object
    // below is given a step before its voice is counted.
    a.sceneObject().setActive(false);
    EXPECT_EQ(out->mixer().voiceCount(), 1u);
    world.destroy(&b.sceneObject());
    // A step of 0.01 s is far shorter than the 0.5 s shot, so the voice can't have ended by
    // itself.
    world.step(0.01f);
    EXPECT_EQ(out->mixer().voiceCount(), 0u);
}

TEST_F(AudioWorld, APlayOnAwakeSourcePlaysWhenItsObjectIsActivated) {
    SceneObject* o = world.createObject("underwater");
    // Deactivated before the component is added, so that the clip and loop are in place when
    // activation starts the sound. No play call is made; playing on awake is the source's default.
    o->setActive(false);
    auto& s = o->addComponent<AudioSource>();
    s.setClip(dcClip("bubbles", 0.1f));
    s.setLoop(true);
    EXPECT_FALSE(s.isPlaying());
    o->setActive(true);
    EXPECT_TRUE(s.isPlaying());
    o->setActive(false);
    EXPECT_FALSE(s.isPlaying());
    LogCapture log;
    s.play();  // inactive: refused
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

TEST(AudioMixer, ResamplesLoopsAndEndsVoices) {
    Mixer m(48000);
    auto ramp = AudioClip::create("ramp", 1, 24000, {0.0f, 0.5f, 1.0f, 0.5f});
    MixCommand c;
    c.kind = MixCommand::Kind::Play;
    c.voice = 7;
    c.samples = ramp->data();
    c.gainLeft = 1;
    c.gainRight = 0.5f;
    m.apply(std::move(c));
    float buf[20];
    // Output frame i reads source position i / 2: frame 1 lies between 0 and 0.5 and gives 0.25.
    // Frame 7, at 3.5, has no next sample to blend with and holds the last, 0.5. The four source
    // frames are used up after eight, so frames 8 and 9 are silent.
    m.mix(buf, 10);
    // 24 kHz at 48 kHz: every source frame takes two output frames, halves interpolated.
    float expectLeft[] = {0, 0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.5f, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(buf[2 * i], expectLeft[i], 1e-6) << "frame " << i;
    // Right sample of frame 1: 0.25 times the right gain of 0.5. The mono clip feeds both sides.
    EXPECT_NEAR(buf[3], 0.125f, 1e-6);
    EXPECT_EQ(m.voiceCount(), 0u);  // it ended
    ASSERT_EQ(m.finished().size(), 1u);

    MixCommand loop;
    loop.kind = MixCommand::Kind::Play;
    loop.voice = 8;
    loop.loop = true;
    loop.samples = AudioClip::create("two", 2, 48000, {0.1f, -0.1f, 0.2f, -0.2f})->data();
    m.apply(std::move(loop));
    // Five frames run through the two-frame loop two and a half times. The buffer still holds the
    // ramp's output, so mix has to overwrite it, not add to it.
    m.mix(buf, 5);
    float expectLoop[] = {0.1f, -0.1f, 0.2f, -0.2f, 0.1f, -0.1f, 0.2f, -0.2f, 0.1f, -0.1f};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(buf[i], expectLoop[i], 1e-6) << "sample " << i;
    EXPECT_TRUE(m.hasVoice(8));
    MixCommand gains;
    gains.kind = MixCommand::Kind::SetGains;
    gains.voice = 8;
    gains.gainLeft = 0;
    gains.gainRight = 2;
    m.apply(std::move(gains));
    m.mix(buf, 1);
    EXPECT_NEAR(buf[0], 0, 1e-6);
    // Five frames are done and 5 mod 2 = 1, so the right sample is -0.2, doubled by the gain. A
    // voice restarted by the gain change would give -0.2 instead.
    EXPECT_NEAR(buf[1], -0.4f, 1e-6);  // the loop goes on at its second frame
}

TEST(AudioClipData, DecodesWavAndOggAndRefusesOthers) {
    auto wav = AudioClip::decode("click", wavBytes(1, 22050, {0, 16384, -32768, 32767}));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->channels(), 1);
    EXPECT_EQ(wav->frequency(), 22050);
    ASSERT_EQ(wav->samples(), 4u);
    // 16-bit samples are scaled by 32768: 16384 becomes 0.5 and -32768 becomes -1.
    EXPECT_NEAR(wav->data()->data[1], 0.5f, 1e-4);
    EXPECT_NEAR(wav->data()->data[2], -1.0f, 1e-4);
    EXPECT_NEAR(wav->length(), 4.0f / 22050, 1e-7);

    std::ifstream f(std::string(ASHGROVE_SOURCE_DIR) + "/tests/audio/fixtures/tone_stereo.ogg", std::ios::binary);
    std::vector<uint8_t> ogg{std::istreambuf_iterator<char>(f), {}};
    auto tone = AudioClip::decode("tone", ogg);
    // A fixture that can't be opened leaves the bytes empty and is caught here too.
    ASSERT_TRUE(tone);
    EXPECT_EQ(tone->channels(), 2);
    EXPECT_EQ(tone->frequency(), 22050);
    EXPECT_NEAR(tone->length(), 0.25f, 0.01f);

    std::vector<uint8_t> cut = wavBytes(1, 22050, {1, 2});
    // Keeps the 12-byte RIFF header and the fmt chunk's name and size, but none of the 16 bytes
    // that size promises.
    cut.resize(20);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } bad[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
        {"cut-off wav", cut},
        {"three channels", wavBytes(3, 22050, {1, 2, 3})},
        {"broken ogg", {'O', 'g', 'g', 'S', 0, 0, 0, 0}},
    };
    // Starts after the good clips are decoded, so the count below holds one error for each refused
    // input.
    LogCapture log;
    for (const Case& c : bad) EXPECT_FALSE(AudioClip::decode(c.name, c.bytes)) << c.name;
    EXPECT_EQ(log.count(LogLevel::Error), std::size(bad));
}

TEST(AudioClipData, SoundsByNameComeFromTheContentFolderAndMissingOnesWarnOnce) {
    LogCapture log;
    EXPECT_FALSE(AudioClip::load("no_such_sound"));
    EXPECT_FALSE(AudioClip::load("no_such_sound"));
    // Counted before the next load, which may log a warning of its own.
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_FALSE(AudioClip::load("../scenes/MainMenu"));  // names stay inside the sounds folder
}

// Scene and template files name clips by their sound's name; a name that is missing or reaches
// outside the sounds folder warns and leaves the field empty, and the object still loads.
TEST(AudioClipData, SceneAndTemplateFilesNameClipsFromTheSoundsFolderOnly) {
    const std::string dir = ::testing::TempDir() + "audio_scene_clips";
    const std::vector<uint8_t> wav = wavBytes(1, 22050, {100, -100, 200, -200});
    ASSERT_TRUE(Files::createFolders(Files::join(dir, "sounds")));
    ASSERT_TRUE(Files::createFolders(Files::join(dir, "templates")));
    ASSERT_TRUE(Files::writeBytes(Files::join(dir, "sounds/beep.wav"), wav));
    // A valid WAV, so a row that reached it would load it; the refusal has to come from the name.
    ASSERT_TRUE(Files::writeBytes(Files::join(dir, "outside.wav"), wav));  // in the content folder, not its sounds
    ASSERT_TRUE(Files::writeText(Files::join(dir, "templates/Beeper.json"),
                                 R"({"name": "Beeper", "components": [{"type": "AudioSource", "fields": {"clip": {"asset": "beep"}}}]})"));
    Paths::setStreamingAssetsFolder(dir);
    // Clips loaded by name are shared, so this is done on both changes of folder to keep clips
    // from one from turning up under the other.
    AudioClip::forgetLoaded();
    struct Row {
        const char* name;
        const char* asset;
        bool found;
    } rows[] = {
        {"a sound of the folder", "beep", true},
        {"a missing sound", "no_such_sound", false},
        {"a parent step", "../outside", false},
        {"an encoded parent step", "%2e%2e/outside", false},
        {"an absolute path", "/etc/passwd", false},
        {"a path with the extension", "beep.wav", false},
    };
    {
        // The inner block ends the world, with its objects, before the folder is reset and the
        // loaded clips are forgotten.
        World world;
        for (const Row& r : rows) {
            // A capture for each row keeps one row's warnings out of the next row's checks.
            LogCapture log;
            // The name is pasted into the JSON unescaped, so a new row must not hold quotes or
            // backslashes.
            std::string text = std::string(R"({"objects": [{"name": "src", "components": [{"type": "AudioSource", "fields": {"clip": {"asset": ")") +
                               r.asset + R"("}}}]}]})";
            ASSERT_TRUE(world.buildFromSceneText(text, r.name)) << r.name;
            SceneObject* o = world.find("src");
            ASSERT_NE(o, nullptr) << r.name;
            auto* src = o->getComponent<AudioSource>();
            ASSERT_NE(src, nullptr) << r.name;
            EXPECT_EQ(bool(src->clip()), r.found) << r.name;
            if (r.found) {
                EXPECT_EQ(src->clip()->name(), "beep") << r.name;
                EXPECT_EQ(src->clip()->samples(), 4u) << r.name;
                EXPECT_EQ(log.count(LogLevel::Warning), 0u) << r.name;
            } else {
                EXPECT_TRUE(log.containsPart(LogLevel::Warning, "AudioSource.clip")) << r.name;
            }
            // Removed at once, so that the next row's find("src") can't return this object.
            world.destroyNow(o);
        }
        // A template file names its clip the same way, and shares the clip a scene loaded.
        SceneObject* t = Resources::loadTemplate("Beeper");
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->getComponent<AudioSource>(), nullptr);
        // Compares the clips themselves, not their contents: the template must hold the very clip
        // that loading by name returns.
        EXPECT_EQ(t->getComponent<AudioSource>()->clip(), AudioClip::load("beep"));
    }
    Paths::setStreamingAssetsFolder("");
    AudioClip::forgetLoaded();
}

TEST(AudioQueue, CarriesEveryItemInOrderBetweenTwoThreads) {
    // With 64 slots for 100000 items the queue has to reuse its slots many times over.
    auto q = std::make_unique<SpscQueue<int, 64>>();
    constexpr int kItems = 100000;
    std::thread producer([&] {
        for (int i = 0; i < kItems;) {
            int v = i;
            // The counter moves on only after a successful push; when the queue is full, the same
            // number is tried again.
            if (q->push(std::move(v))) ++i;
            else std::this_thread::yield();
        }
    });
    int expected = 0;
    bool inOrder = true;
    while (expected < kItems) {
        int v;
        if (q->pop(v)) {
            inOrder = inOrder && v == expected;
            // Counts items taken, even after a wrong value, so a mix-up in order ends as a failed
            // check and not as a longer loop.
            ++expected;
        } else std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    int v;
    // An item delivered twice would leave one over after kItems pops, and this last pop would find
    // it.
    EXPECT_FALSE(q->pop(v));
}

TEST(AudioStartUp, NoDeviceFallsBackToTheNullBackEnd) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer getenv returned. The pointer itself is kept
    // only to tell an unset variable from an empty one, so that it can be put back as it was.
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    AudioSystem::start(AudioOutput::Device);
    // A device was asked for, so having a null back end at all shows that start fell back.
    EXPECT_NE(AudioSystem::nullBackend(), nullptr);
    EXPECT_TRUE(log.containsPart(LogLevel::Info, "Audio: no output device"));
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    AudioSystem::shutdown();
}

// ALSA's own complaints (here about a card that is not there) stay off standard error: the log
// says once that the mixer runs silent.
TEST(AudioStartUp, AMissingSoundCardGivesOneLogLineAndNothingOnStandardError) {
    TempFolder tmp;
    const std::string conf = tmp / "asound.conf", err = tmp / "stderr.txt";
    // Makes ALSA's default output a card that does not exist, so opening it fails even on a
    // machine with sound.
    ASSERT_TRUE(Files::writeText(conf, "pcm.!default { type hw card \"NoSuchCard\" }\n"));
    EnvOverride driver("SDL_AUDIODRIVER", "alsa");
    EnvOverride config("ALSA_CONFIG_PATH", conf.c_str());
    LogCapture log;
    std::fflush(stderr);
    // ALSA writes past the game's log, so standard error is swapped at descriptor level: 2 is kept
    // aside, pointed at a file during start, then restored.
    int saved = ::dup(2);
    int file = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    AudioSystem::start(AudioOutput::Device);
    // Flushed before descriptor 2 is restored, so that buffered text lands in the file and is
    // seen.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    EXPECT_NE(AudioSystem::nullBackend(), nullptr);
    // The "?" makes a file that can't be read fail the check instead of passing as empty.
    EXPECT_EQ(Files::readText(err).value_or("?"), "");
    std::vector<std::string> lines;
    for (const LogLine& l : log.lines())
        if (l.level != LogLevel::Debug) lines.push_back(l.text);
    ASSERT_EQ(lines.size(), 1u);
    // rfind from position 0 can match only at the start, so this tests the line's beginning and
    // leaves the reason in brackets open.
    EXPECT_EQ(lines[0].rfind("Audio: no output device (", 0), 0u) << lines[0];
    AudioSystem::shutdown();
}

}  // namespace
