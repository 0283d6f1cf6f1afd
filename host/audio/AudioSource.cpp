/*
 * Turns play requests on scene objects into commands for the audio back end and keeps a
 * main-thread clock for each voice it starts. Sources and listeners enlist on awake in a per-world
 * state, whose render step pumps the back end, finds the listener once and ticks the sources still
 * alive. start() creates a voice and submits its Play command; tick() then ages it, sends new
 * gains when they have moved and drops it at the clip's end. The mixer reports nothing back to a
 * source, so isPlaying() rests on these clocks alone.
 */
#include "host/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "host/audio/AudioSystem.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/core/WorldState.h"
#include "host/render/Camera.h"

namespace host {

HOST_REGISTER(AudioSource)
HOST_REGISTER(AudioListener)

StereoGain spatialGain(Vector3 source, const ListenerPose& l, float volume, float blend, float minDistance,
                       float maxDistance) {
    Vector3 d = source - l.position;
    float dist = d.magnitude();
    // The floor keeps a minimum distance of 0 from giving 0 / 0 at the listener. With distances 1
    // and 500, a source 4 m away gets 1 / 4 = 0.25 and one 1000 m away gets 1 / 500 = 0.002. A
    // maximum below the minimum is raised to it, which leaves the attenuation at 1.
    float minD = std::max(minDistance, 1e-3f);
    float att = minD / std::clamp(dist, minD, std::max(maxDistance, minD));
    // At the listener there is no direction to normalize, so the sound counts as centred. The
    // clamp absorbs rounding that could push the dot product just outside -1..1.
    float side = dist > 1e-6f ? std::clamp(Vector3::dot(d / dist, l.right), -1.0f, 1.0f) : 0.0f;
    // Equal power from hard left (theta 0) to hard right (pi / 2); times sqrt 2 the middle keeps 1.
    float theta = (side + 1.0f) * 0.78539816f;
    float panL = std::min(1.0f, 1.41421356f * std::cos(theta));
    float panR = std::min(1.0f, 1.41421356f * std::sin(theta));
    blend = std::clamp(blend, 0.0f, 1.0f);
    // Example: volume 1, blend 0.5, attenuation 0.25 and a sound straight to the right give left
    // 0.5 and right 0.5 + 0.125 = 0.625.
    return {volume * ((1 - blend) + blend * att * panL), volume * ((1 - blend) + blend * att * panR)};
}

// ---- the frame's audio step ---------------------------------------------------------------

namespace {

struct State {
    World* world = nullptr;
    std::vector<Ref<AudioSource>> sources;
    std::vector<Ref<AudioListener>> listeners;
};
// Weak, so it does not keep the state alive: currentListener() must lock it and compare its world
// before use.
std::weak_ptr<State> g_state;

void tickAll(State& s) {
    AudioSystem::backend().pump();
    ListenerPose l = AudioSource::currentListener();
    float dt = Time::unscaledDeltaTime();
    size_t kept = 0;
    for (size_t i = 0; i < s.sources.size(); ++i) {
        AudioSource* a = s.sources[i].get();
        if (!a) continue;
        a->tick(dt, l);
        // Compacts in place while walking: kept never exceeds i, so only slots already visited are
        // overwritten, and entries of vanished sources fall off in the resize.
        s.sources[kept++] = s.sources[i];
    }
    s.sources.resize(kept);
}

std::shared_ptr<State> ensure() {
    return worldState(g_state, Phase::Render, [](State& st) { tickAll(st); });
}

}  // namespace

// Listeners are tried in the order they awoke, and disabled ones are passed over. Locking the
// state instead of calling ensure() means that asking for the pose never creates it.
ListenerPose AudioSource::currentListener() {
    ListenerPose pose;
    if (auto s = g_state.lock(); s && s->world == World::current())
        for (const auto& r : s->listeners)
            if (AudioListener* l = r.get(); l && l->isActiveAndEnabled()) {
                pose.position = l->transform().position();
                pose.right = l->transform().right();
                return pose;
            }
    // Finding the main camera walks the scene; a gunfight starts dozens of sounds a frame, so the
    // camera found is kept for the rest of the frame while it stays the main camera.
    static Ref<Camera> s_camera;
    static uint64_t s_frame = ~uint64_t(0);
    static const World* s_world = nullptr;
    Camera* c = s_camera.get();
    bool fresh = c && s_frame == Time::frameCount() && s_world == World::current() && c->enabled() &&
                 !c->isPendingDestroy() && c->sceneObject().activeInHierarchy() && c->sceneObject().tag() == "MainCamera";
    // A null camera is never fresh, so while there is no main camera each call searches again.
    if (!fresh) {
        c = Camera::main();
        s_camera = c;
        s_frame = Time::frameCount();
        s_world = World::current();
    }
    if (c) {
        pose.position = c->transform().position();
        pose.right = c->transform().right();
    }
    return pose;
}

void AudioListener::awake() {
    if (auto s = ensure()) s->listeners.emplace_back(this);
}

// ---- AudioSource ---------------------------------------------------------------------------

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      m_clip(other.m_clip),
      m_volume(other.m_volume),
      m_loop(other.m_loop),
      m_spatialBlend(other.m_spatialBlend),
      m_playOnAwake(other.m_playOnAwake),
      m_minDistance(other.m_minDistance),
      m_maxDistance(other.m_maxDistance) {}

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    assetField(t, "clip", &AudioSource::m_clip);
    t.field("volume", &AudioSource::m_volume)
        .field("loop", &AudioSource::m_loop)
        .field("spatialBlend", &AudioSource::m_spatialBlend)
        .field("playOnAwake", &AudioSource::m_playOnAwake)
        .field("minDistance", &AudioSource::m_minDistance)
        .field("maxDistance", &AudioSource::m_maxDistance);
}

// Enlists the source whether or not it is enabled; a source without voices costs tick() only an
// early return.
void AudioSource::awake() {
    if (auto s = ensure()) s->sources.emplace_back(this);
}

void AudioSource::onEnable() {
    // The clip is tested here so that a source without one stays quiet instead of logging play()'s
    // warning.
    if (m_playOnAwake && m_clip) play();
}

void AudioSource::setVolume(float v) {
    // std::clamp would let a NaN through, and it would then spread into the gains.
    if (!std::isfinite(v)) return Log::warning("AudioSource: refusing a non-finite volume");
    m_volume = std::clamp(v, 0.0f, 1.0f);
}

// A running voice holds its own copy of the flag, so changing this does not affect it.
void AudioSource::setLoop(bool on) { m_loop = on; }

void AudioSource::setSpatialBlend(float b) {
    if (!std::isfinite(b)) return Log::warning("AudioSource: refusing a non-finite spatial blend");
    m_spatialBlend = std::clamp(b, 0.0f, 1.0f);
}

void AudioSource::setMinDistance(float d) {
    if (!std::isfinite(d) || d < 0) return Log::warning("AudioSource: refusing the minimum distance " + std::to_string(d));
    m_minDistance = d;
}

void AudioSource::setMaxDistance(float d) {
    if (!std::isfinite(d) || d < 0) return Log::warning("AudioSource: refusing the maximum distance " + std::to_string(d));
    m_maxDistance = d;
}

// Reads the current volume, blend and distances each time, which is how a setter reaches voices
// already playing: the next tick() sees different gains.
StereoGain AudioSource::gainFor(const ListenerPose& l, float scale) const {
    return spatialGain(transform().position(), l, m_volume * scale, m_spatialBlend, m_minDistance, m_maxDistance);
}

// The clip must not be null; both callers check that first.
void AudioSource::start(const std::shared_ptr<AudioClip>& clip, bool loop, bool main, float scale) {
    if (!isActiveAndEnabled()) {
        Log::warning("AudioSource on " + sceneObject().name() + ": cannot play while inactive or disabled");
        return;
    }
    AudioBackend& be = AudioSystem::backend();
    // The gains are worked out now so that the voice's first buffer is already placed correctly.
    // They are also kept as `sent`, the baseline tick() compares with.
    Voice v{AudioSystem::newVoiceId(), 0, clip->length(), loop, main, scale, gainFor(currentListener(), scale)};
    MixCommand c;
    c.kind = MixCommand::Kind::Play;
    c.voice = v.id;
    c.samples = clip->data();
    c.loop = loop;
    c.gainLeft = v.sent.left;
    c.gainRight = v.sent.right;
    be.submit(std::move(c));
    be.recordPlay({clip->name(), m_volume * scale, transform().position(), m_spatialBlend, loop, !main,
                   sceneObject().name(), Time::frameCount()});
    m_voices.push_back(v);
}

void AudioSource::play() {
    if (!m_clip) {
        Log::warning("AudioSource on " + sceneObject().name() + ": no clip to play");
        return;
    }
    AudioBackend& be = AudioSystem::backend();
    // Removing every main voice before starting the new one keeps at most one per source. After an
    // erase the next voice slides into slot i, so i stays.
    for (size_t i = 0; i < m_voices.size();)
        if (m_voices[i].main) {
            MixCommand c;
            c.kind = MixCommand::Kind::Stop;
            c.voice = m_voices[i].id;
            be.submit(std::move(c));
            m_voices.erase(m_voices.begin() + long(i));
        } else ++i;
    start(m_clip, m_loop, true, 1.0f);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) return;
    if (!std::isfinite(volumeScale)) volumeScale = 1.0f;
    // A negative scale becomes silence, while a scale above 1 is kept and may amplify the sound.
    start(clip, false, false, std::max(0.0f, volumeScale));
}

void AudioSource::stop() {
    if (m_voices.empty()) return;
    AudioBackend& be = AudioSystem::backend();
    for (const Voice& v : m_voices) {
        MixCommand c;
        c.kind = MixCommand::Kind::Stop;
        c.voice = v.id;
        be.submit(std::move(c));
    }
    m_voices.clear();
}

// A looping voice counts until it is stopped, any other until the tick in which its clock reaches
// the clip's length.
bool AudioSource::isPlaying() const { return !m_voices.empty(); }

void AudioSource::tick(float dt, const ListenerPose& l) {
    if (m_voices.empty()) return;
    AudioBackend& be = AudioSystem::backend();
    for (size_t i = 0; i < m_voices.size();) {
        Voice& v = m_voices[i];
        v.elapsed += dt;
        if (!v.loop && v.elapsed >= v.length) {
            // No Stop is submitted: the device's mixer ends the voice itself when the samples run
            // out, while the null back end, which mixes only on demand, removes it here. The call
            // must precede the erase, which invalidates v.
            be.voiceEnded(v.id);
            m_voices.erase(m_voices.begin() + long(i));
            continue;
        }
        StereoGain g = gainFor(l, v.scale);
        // Comparing with the gains last sent, not last frame's, lets slow drift add up: at 0.00006
        // a frame the first change is held back and the second, 0.00012 in total, is sent. Voices
        // that stand still put nothing in the queue.
        if (std::fabs(g.left - v.sent.left) > 1e-4f || std::fabs(g.right - v.sent.right) > 1e-4f) {
            MixCommand c;
            c.kind = MixCommand::Kind::SetGains;
            c.voice = v.id;
            c.gainLeft = g.left;
            c.gainRight = g.right;
            be.submit(std::move(c));
            v.sent = g;
        }
        ++i;
    }
}

}  // namespace host
