// Stand-in sounds, synthesized: noise bursts through a one-pole low-pass for shots, hits and steps,
// damped sines for pings and knocks, sweeps for whooshes and animal cries, little tunes for the
// interface. Mono, 22050 Hz, a fraction of a second each; the same every run.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/StandIns.h"

namespace standins {

namespace {

// Builds each sound as an array of floats and can pack such an array into the bytes of a WAV file.
// A Synth starts as silence, its layer calls mix noise or sines into the same buffer, and done()
// hands back the clamped result. sounds() runs one such chain per name and gathers the results in
// a list; wavFile() works separately on whatever samples it is given. Layers add up, so their
// order hardly matters, but a fade touches only what is already mixed and has to come last.
constexpr float kPi = 3.14159265f;

// The buffer's length is fixed at construction and no layer extends it: whatever would ring past
// the end is cut off. Layer calls return the object itself so that they chain.
class Synth {
public:
    // The sample count is rounded down: 0.25 s gives 5512 samples, not 5512.5.
    explicit Synth(float seconds) : m_samples(size_t(seconds * kSoundRate), 0.0f) {}

    // Noise at `gain` decaying by e every `decay` seconds, low-passed at about `cutoff` Hz, from `at`.
    Synth& noise(float gain, float decay, float cutoff, float at = 0) {
        // Share of the gap to the new noise value closed per sample. A cutoff of 3500 gives about
        // 0.63, one of 600 about 0.16, so low cutoffs sound duller and also come out quieter for
        // the same gain.
        float a = 1 - std::exp(-2 * kPi * cutoff / kSoundRate);
        float y = 0;
        for (size_t i = index(at); i < m_samples.size(); ++i) {
            // Time counts from the layer's own start. As index() rounds down, the first value can
            // lie a fraction of a sample below zero.
            float t = float(i) / kSoundRate - at;
            y += a * (white() - y);
            m_samples[i] += gain * std::exp(-t / decay) * y;
        }
        return *this;
    }
    // A sine gliding from f0 to f1 Hz, decaying by e every `decay` seconds, from `at` for `length` seconds.
    Synth& tone(float gain, float f0, float f1, float decay, float at = 0, float length = 1e9f) {
        float phase = 0;
        for (size_t i = index(at); i < m_samples.size(); ++i) {
            float t = float(i) / kSoundRate - at;
            if (t > length) break;
            // Progress of the glide from 0 to 1; the lower bound on length keeps a zero length
            // from dividing by zero.
            float k = std::min(1.0f, t / std::max(length, 1e-3f));
            // With the default, endless length the glide takes 0.3 s and then holds f1: from 160
            // to 60 Hz it passes 110 Hz at 0.15 s. With a real length it reaches f1 just as the
            // tone stops.
            float f = f0 + (f1 - f0) * (length < 1e8f ? k : std::min(1.0f, t / 0.3f));
            // The phase is summed sample by sample because the pitch changes; computing it as f *
            // t would bend the glide.
            phase += 2 * kPi * f / kSoundRate;
            float attack = std::min(1.0f, t * 400);  // 2.5 ms, so nothing clicks
            m_samples[i] += gain * attack * std::exp(-t / decay) * std::sin(phase);
        }
        return *this;
    }
    // A buzzing voice: odd harmonics of f wobbling by `vibrato`.
    Synth& voice(float gain, float f0, float f1, float decay, float vibrato, float at = 0) {
        float phase = 0;
        // The glide spans the rest of the buffer, so f1 is reached at the very end of the sound.
        float length = float(m_samples.size()) / kSoundRate - at;
        for (size_t i = index(at); i < m_samples.size(); ++i) {
            float t = float(i) / kSoundRate - at;
            // The wobble runs at 6 Hz and is relative to the pitch: 0.06 around 85 Hz swings
            // between about 80 and 90 Hz.
            float f = (f0 + (f1 - f0) * t / length) * (1 + vibrato * std::sin(2 * kPi * 6 * t));
            phase += 2 * kPi * f / kSoundRate;
            float v = std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5;
            // A 25 ms rise, ten times slower than in tone(), gives the voice a soft start.
            float env = std::min(1.0f, t * 40) * std::exp(-t / decay);
            m_samples[i] += gain * env * v;
        }
        return *this;
    }
    // Fades the last `seconds` out, so a loop or a cut never ends on a jump.
    Synth& fadeOut(float seconds) {
        // A fade longer than the sound covers all of it; with n at 0 the loop never runs, so
        // nothing divides by zero.
        size_t n = std::min(m_samples.size(), size_t(seconds * kSoundRate));
        // Counts back from the end: the last sample is multiplied by 0, and in a 0.1 s fade (2205
        // samples) the one 1102 steps earlier by about a half.
        for (size_t k = 0; k < n; ++k) m_samples[m_samples.size() - 1 - k] *= float(k) / float(n);
        return *this;
    }
    // Layers may sum beyond full scale, so the peaks are cut here. The buffer itself is clamped
    // and a copy returned.
    std::vector<float> done() {
        for (float& s : m_samples) s = std::clamp(s, -1.0f, 1.0f);
        return m_samples;
    }

private:
    // A negative start counts as 0 and one past the end becomes the buffer's size, which leaves
    // the layer loops nothing to do.
    size_t index(float at) const { return std::min(m_samples.size(), size_t(std::max(0.0f, at) * kSoundRate)); }
    float white() {  // a fixed generator: the files come out the same every run
        m_seed = m_seed * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly; dividing by 2^23 gives 0 up to 2, shifted to -1
        // up to just under 1.
        return float(m_seed >> 8) / float(1u << 23) - 1.0f;
    }
    std::vector<float> m_samples;
    // Each Synth starts from this seed, so adding or reordering sounds leaves the others
    // unchanged. A second noise layer in one Synth continues the sequence.
    uint32_t m_seed = 12345;
};

}  // namespace

std::vector<Sound> sounds() {
    std::vector<Sound> s;
    auto add = [&](std::string name, std::string use, std::vector<float> samples) {
        s.push_back({std::move(name), std::move(use), std::move(samples)});
    };
    // Shots and weapons.
    add("shot_default", "any shot or swing without its own sound", Synth(0.3f).noise(0.9f, 0.06f, 3500).tone(0.4f, 160, 60, 0.05f).done());
    add("shot_pistol", "a pistol's own shot", Synth(0.25f).noise(0.9f, 0.04f, 4500).tone(0.3f, 220, 90, 0.04f).done());
    add("shot_rifle", "a rifle's own shot", Synth(0.4f).noise(1.0f, 0.09f, 3000).tone(0.5f, 120, 50, 0.08f).done());
    add("shot_smg", "a submachine gun's own shot", Synth(0.2f).noise(0.8f, 0.035f, 5000).tone(0.3f, 200, 90, 0.03f).done());
    add("shot_mg", "a machine gun's own shot", Synth(0.3f).noise(0.95f, 0.06f, 2500).tone(0.5f, 110, 45, 0.06f).done());
    add("no_ammo", "the trigger pulled on an empty weapon", Synth(0.08f).noise(0.6f, 0.004f, 8000).tone(0.3f, 2200, 1800, 0.01f).done());
    add("reload_default", "a reload (no game code asks for it yet)",
        Synth(0.35f).noise(0.5f, 0.005f, 7000).noise(0.6f, 0.006f, 6000, 0.2f).done());
    add("crossbow_shoot", "a crossbow shot", Synth(0.35f).tone(0.6f, 180, 140, 0.08f).noise(0.3f, 0.02f, 3000).done());
    add("crossbow_reload", "the player's crossbow reload",
        Synth(0.5f).tone(0.3f, 300, 700, 0.4f, 0, 0.35f).noise(0.5f, 0.005f, 7000, 0.4f).done());
    add("swing", "a melee swing", Synth(0.3f).noise(0.6f, 0.12f, 900).fadeOut(0.1f).done());
    // Explosions and impacts.
    add("explosion", "explosions", Synth(0.9f).noise(1.0f, 0.3f, 600).tone(0.6f, 70, 35, 0.25f).fadeOut(0.2f).done());
    add("grenade_bounce", "a grenade bouncing", Synth(0.15f).tone(0.5f, 1400, 1300, 0.03f).noise(0.3f, 0.01f, 4000).done());
    add("hit_flesh", "impacts on flesh", Synth(0.2f).noise(0.8f, 0.03f, 700).tone(0.4f, 90, 60, 0.04f).done());
    add("hit_glass", "impacts on glass",
        Synth(0.4f).tone(0.3f, 3100, 3100, 0.08f).tone(0.25f, 4200, 4200, 0.06f, 0.03f).noise(0.4f, 0.02f, 9000).done());
    add("hit_metal", "impacts on metal", Synth(0.35f).tone(0.5f, 1250, 1240, 0.1f).tone(0.2f, 2750, 2740, 0.06f).noise(0.3f, 0.01f, 6000).done());
    add("hit_rock", "impacts on stone", Synth(0.2f).noise(0.9f, 0.025f, 2500).done());
    add("hit_wood", "impacts on wood", Synth(0.2f).tone(0.6f, 420, 380, 0.04f).noise(0.3f, 0.015f, 2000).done());
    // The player.
    add("jump", "the player's jump", Synth(0.2f).noise(0.4f, 0.08f, 1200).fadeOut(0.05f).done());
    add("land", "landing (no game code asks for it yet)", Synth(0.2f).noise(0.7f, 0.04f, 500).tone(0.4f, 80, 50, 0.05f).done());
    add("landing", "the player landing after a fall", Synth(0.2f).noise(0.7f, 0.05f, 450).tone(0.5f, 70, 45, 0.06f).done());
    // Brighter with each step: the cutoff runs from 750 to 1200 Hz and the thump starts at 100 to
    // 130 Hz.
    for (int i = 1; i <= 4; ++i) {
        Synth step(0.15f);
        step.noise(0.6f, 0.025f, 600.0f + 150.0f * float(i)).tone(0.2f, 90.0f + 10.0f * float(i), 70, 0.03f);
        add("footstep_" + std::to_string(i), "the player's footsteps (one of four)", step.done());
    }
    add("pickup_item", "an item picked up", Synth(0.2f).tone(0.4f, 880, 880, 0.05f, 0, 0.08f).tone(0.4f, 1320, 1320, 0.06f, 0.08f).done());
    add("pickup_weapon", "a weapon picked up", Synth(0.25f).noise(0.5f, 0.01f, 5000).tone(0.4f, 660, 990, 0.08f, 0.05f, 0.15f).done());
    add("pickup_health", "health picked up", Synth(0.3f).tone(0.4f, 523, 523, 0.06f, 0, 0.1f).tone(0.4f, 784, 784, 0.1f, 0.1f).done());
    add("pickup_coin", "a coin picked up", Synth(0.25f).tone(0.4f, 1568, 1568, 0.04f, 0, 0.07f).tone(0.4f, 2093, 2093, 0.08f, 0.07f).done());
    add("coin_click", "trading clicks", Synth(0.06f).tone(0.5f, 2600, 2400, 0.008f).noise(0.3f, 0.003f, 9000).done());
    // Three rising notes, each starting as the one before stops; the last has no length and rings
    // out.
    add("level_up", "the player's level rising",
        Synth(0.6f).tone(0.35f, 523, 523, 0.1f, 0, 0.15f).tone(0.35f, 659, 659, 0.1f, 0.15f, 0.15f).tone(0.35f, 784, 784, 0.2f, 0.3f).done());
    add("build_success", "a buildable placed", Synth(0.3f).tone(0.4f, 440, 440, 0.05f, 0, 0.1f).tone(0.4f, 660, 660, 0.1f, 0.1f).done());
    add("build_failed", "a placement refused", Synth(0.35f).tone(0.4f, 330, 330, 0.06f, 0, 0.12f).tone(0.4f, 220, 220, 0.1f, 0.12f).done());
    add("consume_bandage", "a bandage or medkit used", Synth(0.35f).noise(0.5f, 0.15f, 5000).fadeOut(0.1f).done());
    add("consume_drink", "pills taken",
        Synth(0.4f).tone(0.4f, 220, 160, 0.05f, 0, 0.1f).tone(0.4f, 220, 160, 0.05f, 0.18f, 0.1f).done());
    add("consume_food", "food eaten",
        Synth(0.4f).noise(0.5f, 0.02f, 3000).noise(0.5f, 0.02f, 2500, 0.13f).noise(0.5f, 0.02f, 2800, 0.26f).done());
    // Water.
    add("water_splash", "the player entering water", Synth(0.5f).noise(0.8f, 0.15f, 1500).fadeOut(0.15f).done());
    add("water_enter", "the camera going under water", Synth(0.4f).noise(0.7f, 0.12f, 900).tone(0.3f, 300, 120, 0.15f).fadeOut(0.1f).done());
    add("water_exit", "the camera coming out of water", Synth(0.4f).noise(0.6f, 0.1f, 2500).tone(0.2f, 150, 350, 0.15f).fadeOut(0.1f).done());
    {
        Synth loop(1.0f);
        // A decay of 100 s loses only about 1% over this one second, which makes a steady rumble.
        loop.noise(0.3f, 100.0f, 250);
        // Four short rising blips at 0.05, 0.25, 0.45 and 0.65 s, the first from 500 to 900 Hz.
        for (int b = 0; b < 4; ++b) loop.tone(0.15f, 500.0f + 120.0f * float(b), 900.0f + 100.0f * float(b), 0.05f, 0.2f * float(b) + 0.05f, 0.06f);
        add("underwater_loop", "the underwater loop", loop.done());
    }
    // Characters.
    add("zombie_pain", "a zombie hurt", Synth(0.5f).voice(0.4f, 95, 75, 0.3f, 0.06f).noise(0.2f, 0.3f, 700).fadeOut(0.1f).done());
    for (int i = 1; i <= 3; ++i) {
        Synth cry(0.5f);
        cry.voice(0.4f, 150.0f + 20.0f * float(i), 100.0f, 0.25f, 0.03f).noise(0.1f, 0.2f, 1500);
        add("soldier_death_" + std::to_string(i), "a soldier's death (one of three)", cry.fadeOut(0.1f).done());
    }
    add("wolf_pain", "an animal hurt", Synth(0.3f).tone(0.5f, 950, 600, 0.12f, 0, 0.25f).fadeOut(0.05f).done());
    add("wolf_death", "an animal's death", Synth(0.8f).tone(0.5f, 650, 220, 0.5f, 0, 0.75f).fadeOut(0.15f).done());
    // Birds.
    add("bird_song_1", "a bird singing",
        Synth(0.5f).tone(0.3f, 3200, 4200, 0.08f, 0, 0.1f).tone(0.3f, 3600, 4600, 0.08f, 0.18f, 0.1f).tone(0.3f, 3000, 4000, 0.08f, 0.34f, 0.1f).done());
    add("bird_song_2", "a bird singing", Synth(0.4f).tone(0.3f, 4500, 2800, 0.1f, 0, 0.15f).tone(0.3f, 4500, 2800, 0.1f, 0.2f, 0.15f).done());
    add("bird_fly_1", "a bird flying off", Synth(0.4f).noise(0.4f, 0.03f, 1800).noise(0.4f, 0.03f, 1800, 0.1f).noise(0.4f, 0.03f, 1800, 0.2f).done());
    add("bird_fly_2", "a bird flying off", Synth(0.35f).noise(0.4f, 0.025f, 2200).noise(0.4f, 0.025f, 2200, 0.08f).noise(0.4f, 0.025f, 2200, 0.16f).done());
    return s;
}

std::vector<uint8_t> wavFile(const std::vector<float>& samples, int rate) {
    std::vector<uint8_t> b;
    // Shifting writes the low byte first, as WAV requires, whatever the machine's own byte order.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    uint32_t data = uint32_t(samples.size() * 2);
    for (char c : std::string("RIFF")) b.push_back(uint8_t(c));
    // The RIFF size leaves out its own first 8 bytes: 5512 samples make 11024 data bytes, 11060
    // here and a file of 11068.
    u32(36 + data);
    for (char c : std::string("WAVEfmt ")) b.push_back(uint8_t(c));
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(uint32_t(rate));
    // Bytes per second, then bytes per sample frame and bits per sample; all three follow from
    // 16-bit mono and must change together.
    u32(uint32_t(rate * 2));
    u16(2);
    u16(16);
    for (char c : std::string("data")) b.push_back(uint8_t(c));
    u32(data);
    // Clamped again since the samples need not come from done(); beyond full scale the 16-bit
    // value would wrap. 0.5 becomes 16384 and -1 becomes -32767.
    for (float s : samples) u16(uint16_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    return b;
}

}  // namespace standins
