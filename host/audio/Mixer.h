// The mixer: voices (a clip's samples, a read position, a loop flag and left/right gains) summed into
// stereo float frames and clamped to -1..1. It runs wherever its owner calls it: in SDL's audio
// callback for the device, on demand for the null back end and the tests. Not thread-safe itself: its
// owner feeds it commands from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/audio/AudioClip.h"

namespace host {

struct MixCommand {
    enum class Kind : uint8_t { None, Play, Stop, SetGains, StopAll };
    Kind kind = Kind::None;
    uint32_t voice = 0;                          // the voice's id, chosen by the main thread
    std::shared_ptr<const AudioSamples> samples; // Play
    bool loop = false;                           // Play
    float gainLeft = 1, gainRight = 1;           // Play, SetGains
};

class Mixer {
public:
    static constexpr size_t kReservedVoices = 256;  // more voices than this allocate in the callback

    explicit Mixer(int outputRate = 48000);

    int outputRate() const { return m_rate; }
    void apply(MixCommand&& c);
    // Writes `frames` stereo frames (left, right interleaved) into out: the sum of every voice times its
    // gains, clamped to -1..1. Voices that reach their end are removed; their samples go to finished().
    void mix(float* out, size_t frames);
    size_t voiceCount() const { return m_voices.size(); }
    bool hasVoice(uint32_t id) const;
    // Samples of voices that ended, for the owner to release away from the audio thread.
    std::vector<std::shared_ptr<const AudioSamples>>& finished() { return m_finished; }

private:
    struct Voice {
        uint32_t id;
        std::shared_ptr<const AudioSamples> samples;
        double position;  // in the clip's frames
        double step;      // clip frames per output frame
        bool loop;
        float gainLeft, gainRight;
    };
    // Adds the voice into out; false once it has ended.
    bool mixVoice(Voice& v, float* out, size_t frames);
    void end(size_t index);

    int m_rate;
    std::vector<Voice> m_voices;
    std::vector<std::shared_ptr<const AudioSamples>> m_finished;
};

}  // namespace host
