/*
 * Mixes the active voices into one interleaved stereo buffer, resampling each clip from its own
 * rate to the output rate. apply() changes the voice list between buffers, and mix() sums the
 * voices through mixVoice(), retiring those that have run out. With a device, both run on SDL's
 * callback thread, so ended voices hand their samples to a finished list for the back end to
 * release instead of dropping them here.
 */
#include "host/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {

namespace {
constexpr float kFraction = 1.0f / 4294967296.0f;  // the low 32 bits of a fixed-point position as a fraction
}

Mixer::Mixer(int outputRate) : m_rate(outputRate > 0 ? outputRate : 48000) {
    // Room reserved up front keeps the push_backs in apply() and end() from allocating on the
    // audio thread until that many entries are exceeded.
    m_voices.reserve(kReservedVoices);
    m_finished.reserve(kReservedVoices);
}

bool Mixer::hasVoice(uint32_t id) const {
    for (const Voice& v : m_voices)
        if (v.id == id) return true;
    return false;
}

// The last voice fills the gap, so removal is constant time but changes the order: a caller
// walking the list must look at the same index again.
void Mixer::end(size_t index) {
    m_finished.push_back(std::move(m_voices[index].samples));
    m_voices[index] = std::move(m_voices.back());
    m_voices.pop_back();
}

void Mixer::apply(MixCommand&& c) {
    switch (c.kind) {
        case MixCommand::Kind::Play:
            // An empty clip must never become a voice, because mixVoice() computes total - 1 and
            // divides by total. Its samples still go through the finished list.
            if (!c.samples || c.samples->frames() == 0) {
                if (c.samples) m_finished.push_back(std::move(c.samples));
                return;
            }
            m_voices.push_back({c.voice, std::move(c.samples), 0.0, 0.0, c.loop, c.gainLeft, c.gainRight});
            // Clip frames advanced per output frame: 22050 Hz on a 48000 Hz output gives 0.459375.
            // It is set after the push because the samples have been moved into the voice by then.
            m_voices.back().step = double(m_voices.back().samples->frequency) / double(m_rate);
            return;
        case MixCommand::Kind::Stop:
            // An unknown id is ignored, since the voice may already have run out in mix().
            for (size_t i = 0; i < m_voices.size(); ++i)
                if (m_voices[i].id == c.voice) return end(i);
            return;
        case MixCommand::Kind::SetGains:
            for (Voice& v : m_voices)
                if (v.id == c.voice) {
                    v.gainLeft = c.gainLeft;
                    v.gainRight = c.gainRight;
                }
            return;
        case MixCommand::Kind::StopAll:
            while (!m_voices.empty()) end(m_voices.size() - 1);
            return;
        case MixCommand::Kind::None: return;
    }
}

// Adds the voice onto `out`, which must hold valid values already, and returns false once a clip
// that does not loop is used up. A short loop may go round the outer while several times in one
// buffer.
bool Mixer::mixVoice(Voice& v, float* out, size_t frames) {
    const AudioSamples& s = *v.samples;
    const float* d = s.data.data();
    const size_t total = s.frames();
    const bool stereo = s.channels == 2;
    const float gl = v.gainLeft, gr = v.gainRight;
    size_t i = 0;
    while (i < frames) {
        // Frames until the clip's end at this step; the inner loops need no end test.
        double left = double(total) - v.position;
        // Example: 100 frames, position 98.5 and step 0.5 leave 1.5 frames, so run is 3, reading
        // at 98.5, 99 and 99.5.
        size_t run = left <= 0 ? 0 : size_t(std::ceil(left / v.step));
        run = std::min(run, frames - i);
        float* o = out + 2 * i;
        // With equal rates and a whole position each output frame is exactly one clip frame, so no
        // interpolation is needed.
        if (v.step == 1.0 && v.position == std::floor(v.position)) {
            size_t p = size_t(v.position);
            if (stereo)
                for (size_t k = 0; k < run; ++k) {
                    o[2 * k] += d[2 * (p + k)] * gl;
                    o[2 * k + 1] += d[2 * (p + k) + 1] * gr;
                }
            else
                for (size_t k = 0; k < run; ++k) {
                    float x = d[p + k];
                    o[2 * k] += x * gl;
                    o[2 * k + 1] += x * gr;
                }
            v.position += double(run);
        } else {
            // Linear interpolation between neighbouring frames; past the last frame the loop's first
            // frame follows, or the last frame is held.
            double pos = v.position;
            const double step = v.step;
            const size_t last = total - 1;
            // Frames whose right neighbour is inside the clip need no wrap test.
            double inner = (double(last) - pos) / step - 1e-6;  // a margin for the summed steps
            // These frames read i0 + 1 unchecked. If rounding made the count one too high, the
            // last of them would read beyond the data, which the margin prevents; a frame left out
            // is simply handled by the slower loop below.
            size_t easy = inner <= 0 ? 0 : std::min(run, size_t(std::ceil(inner)));
            size_t k = 0;
            // 32.32 fixed point: an integer add per frame instead of a chain of double adds.
            uint64_t fixed = uint64_t(pos * 4294967296.0), fixedStep = uint64_t(step * 4294967296.0);
            if (stereo)
                for (; k < easy; ++k) {
                    size_t i0 = size_t(fixed >> 32);
                    float f = float(uint32_t(fixed)) * kFraction;
                    const float* a = d + 2 * i0;
                    o[2 * k] += (a[0] + (a[2] - a[0]) * f) * gl;
                    o[2 * k + 1] += (a[1] + (a[3] - a[1]) * f) * gr;
                    fixed += fixedStep;
                }
            else
                for (; k < easy; ++k) {
                    size_t i0 = size_t(fixed >> 32);
                    float f = float(uint32_t(fixed)) * kFraction;
                    float x = d[i0] + (d[i0 + 1] - d[i0]) * f;
                    o[2 * k] += x * gl;
                    o[2 * k + 1] += x * gr;
                    fixed += fixedStep;
                }
            // The position is recomputed in double from the frame count, so the truncation in
            // fixedStep does not build up from buffer to buffer.
            pos += double(easy) * step;
            for (; k < run; ++k) {
                size_t i0 = std::min(size_t(pos), last);  // rounding may land a hair past the end
                size_t i1 = i0 < last ? i0 + 1 : (v.loop ? 0 : last);
                float f = float(pos - double(i0));
                if (stereo) {
                    float l = d[2 * i0] + (d[2 * i1] - d[2 * i0]) * f;
                    float r = d[2 * i0 + 1] + (d[2 * i1 + 1] - d[2 * i0 + 1]) * f;
                    o[2 * k] += l * gl;
                    o[2 * k + 1] += r * gr;
                } else {
                    float x = d[i0] + (d[i1] - d[i0]) * f;
                    o[2 * k] += x * gl;
                    o[2 * k + 1] += x * gr;
                }
                pos += step;
            }
            v.position = pos;
        }
        i += run;
        if (v.position >= double(total)) {
            if (!v.loop) return false;
            // Keeps the fraction so that the loop stays in time: 100.3 in a 100-frame clip becomes
            // 0.3. The floor removes several rounds at once when the step is longer than the clip.
            v.position -= double(total) * std::floor(v.position / double(total));
        }
        if (run == 0 && !v.loop) return false;
    }
    return true;
}

void Mixer::mix(float* out, size_t frames) {
    // The voices only add to the buffer, so it has to start from silence.
    std::memset(out, 0, frames * 2 * sizeof(float));
    for (size_t i = 0; i < m_voices.size();) {
        if (mixVoice(m_voices[i], out, frames)) ++i;
        else end(i);
    }
    // Clamping waits until the full sum is known: 0.8 + 0.7 - 0.6 comes out as 0.9, whereas
    // limiting after each voice would give 0.4.
    for (size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace host
