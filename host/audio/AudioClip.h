// A sound: mono or stereo samples as 32-bit floats at the clip's own rate. WAV is decoded through
// SDL, OGG Vorbis through stb_vorbis. Clips by name come from the content folder's "sounds".
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/render/Asset.h"

namespace host {

// The decoded samples, shared between the clip and the voices playing it (the mixer may outlive a clip).
struct AudioSamples {
    int channels = 1;        // 1 or 2
    int frequency = 22050;   // [Units: Hz]
    std::vector<float> data; // interleaved, -1..1
    size_t frames() const { return channels > 0 ? data.size() / size_t(channels) : 0; }
};

class AudioClip : public Asset<AudioClip> {
public:
    static constexpr size_t kMaxFileBytes = size_t(64) << 20;  // [Limit] larger files are refused
    static constexpr int kMaxSeconds = 600;                    // [Limit] longer clips are refused

    static const TypeInfo& staticType();
    // A clip from samples; none (logged) for a channel count other than 1 or 2, a rate outside
    // 8000..192000 Hz or a sample count that is no whole number of frames.
    static std::shared_ptr<AudioClip> create(std::string name, int channels, int frequency, std::vector<float> data);
    // Decodes WAV ("RIFF") or OGG Vorbis ("OggS") bytes; none, with the reason logged, when they are neither,
    // broken, too large or not mono or stereo.
    static std::shared_ptr<AudioClip> decode(std::string name, std::span<const uint8_t> bytes);
    // "sounds/<name>.wav" (else ".ogg") of the content folder, decoded once and shared; none, with one
    // warning per name, when there is no such sound.
    static std::shared_ptr<AudioClip> load(std::string_view name);
    static void forgetLoaded();  // tests

    AudioClip(std::string name, std::shared_ptr<const AudioSamples> samples);

    int channels() const { return m_samples->channels; }
    int frequency() const { return m_samples->frequency; }
    size_t samples() const { return m_samples->frames(); }  // per channel
    float length() const { return float(double(samples()) / double(frequency())); }  // [Units: s]
    const std::shared_ptr<const AudioSamples>& data() const { return m_samples; }

private:
    std::shared_ptr<const AudioSamples> m_samples;
};

}  // namespace host
