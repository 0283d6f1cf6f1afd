// Where sounds go: the output device through SDL (mixed in SDL's audio callback, fed through a
// lock-free queue), or the null back end, which plays nothing audible, records every play for tests and
// mixes on demand. Start-up never fails for want of a device: it falls back to the null back end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/Mixer.h"
#include "host/math/Math.h"

namespace host {

// One play as the game asked for it.
struct AudioPlayRecord {
    std::string clip;        // the clip's name
    float volume = 1;        // the source's volume times the one-shot's scale
    Vector3 position;        // the source's world position when it started
    float spatialBlend = 0;  // 0: flat, 1: fully positional
    bool loop = false;
    bool oneShot = false;
    std::string source;      // the source's object name
    uint64_t frame = 0;      // the frame count when it started
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string description() const = 0;
    virtual bool isNull() const { return false; }
    virtual int outputRate() const = 0;
    // Main thread: hands a command to the mixer. A full queue drops it with a warning.
    virtual void submit(MixCommand&& c) = 0;
    virtual void pump() {}                      // main thread, once a frame: releases finished clips
    virtual void voiceEnded(uint32_t /*voice*/) {}  // main thread: a voice's clock ran out
    virtual void recordPlay(const AudioPlayRecord& /*r*/) {}
};

class NullAudioBackend : public AudioBackend {
public:
    explicit NullAudioBackend(int rate = 48000) : m_mixer(rate) {}
    std::string description() const override { return "null"; }
    bool isNull() const override { return true; }
    int outputRate() const override { return m_mixer.outputRate(); }
    void submit(MixCommand&& c) override { m_mixer.apply(std::move(c)); }
    void pump() override { m_mixer.finished().clear(); }
    void voiceEnded(uint32_t voice) override;
    void recordPlay(const AudioPlayRecord& r) override { m_plays.push_back(r); }

    const std::vector<AudioPlayRecord>& plays() const { return m_plays; }
    void clearPlays() { m_plays.clear(); }
    // The next `frames` stereo frames of everything playing, as the device would get them.
    std::vector<float> mix(size_t frames);
    const Mixer& mixer() const { return m_mixer; }

private:
    Mixer m_mixer;
    std::vector<AudioPlayRecord> m_plays;
};

enum class AudioOutput { Null, Device };

class AudioSystem {
public:
    static constexpr int kOutputRate = 48000;  // [Units: Hz] asked of the device

    // Opens the output. Device: the default output through SDL; when none can be opened, one info line
    // and the null back end. Replaces what was open before.
    static void start(AudioOutput output);
    static void shutdown();                    // closes the device; the null back end takes over
    static AudioBackend& backend();            // the null back end until something else is started
    static NullAudioBackend* nullBackend();    // the null back end when it is the one in use
    static uint32_t newVoiceId();              // never 0
};

}  // namespace host
