/*
 * Plays animation clips on a transform hierarchy by blending the enabled states and writing the
 * result to the bones. ensureStates makes the named states from the configured clips, and
 * ensureBound maps their tracks to bones by name; both work on first need, guarded by a flag.
 * Play, stop and fade calls only change time, weights and flags on the states. update then
 * advances time and fades, lets writePose sample and blend, and stops finished clips. m_tracks
 * runs parallel to m_states, so a change to the list or its clips must clear m_bound before the
 * next pose.
 */
#include "host/anim/Animation.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "host/anim/AnimationSystem.h"
#include "host/anim/BoneIndex.h"
#include "host/core/Log.h"

namespace host {

HOST_REGISTER(Animation)

namespace {

constexpr float kMinLength = 1e-4f;  // [Units: s] a zero-length clip counts as this long for normalized time

}  // namespace

// ---- AnimationState ------------------------------------------------------------------------

void AnimationState::setTime(float t) {
    // update keeps adding to m_time, so a NaN let in here would stay there and reach the bones
    // through sampleTime.
    if (std::isfinite(t)) m_time = t;
    else Log::warning("AnimationState: refusing a non-finite time");
}

// Not wrapped: a looping 2 s clip at time 5 reads 2.5.
float AnimationState::normalizedTime() const { return m_time / std::max(length(), kMinLength); }

void AnimationState::setNormalizedTime(float n) { setTime(n * std::max(length(), kMinLength)); }

void AnimationState::setSpeed(float s) {
    if (std::isfinite(s)) m_speed = s;
    else Log::warning("AnimationState: refusing a non-finite speed");
}

// ---- Animation -----------------------------------------------------------------------------

Animation::Animation(const Animation& other)
    : Component(other),
      m_clip(other.m_clip),
      m_clips(other.m_clips),
      m_playAutomatically(other.m_playAutomatically),
      m_wrapMode(other.m_wrapMode) {}

void Animation::describe(TypeBuilder<Animation>& t) {
    assetField(t, "clip", &Animation::m_clip);
    assetListField(t, "clips", &Animation::m_clips);
    t.field("playAutomatically", &Animation::m_playAutomatically).field("wrapMode", &Animation::m_wrapMode);
}

void Animation::awake() {
    ensureStates();
    AnimationSystem::add(*this, [](Component& c, float dt) { static_cast<Animation&>(c).update(dt); });
}

void Animation::start() {
    // A clip already started by a call made before this point is not restarted.
    if (m_playAutomatically && m_clip && !isPlaying()) play();
}

void Animation::ensureStates() {
    if (m_statesBuilt) return;
    m_statesBuilt = true;
    // Iterates over a copy because addClip may append to m_clips, which would invalidate iterators
    // into it.
    auto clips = m_clips;
    if (m_clip && std::find(clips.begin(), clips.end(), m_clip) == clips.end()) clips.push_back(m_clip);
    for (auto& c : clips)
        if (c) addClip(c, c->name());
}

void Animation::addClip(std::shared_ptr<AnimationClip> clip, std::string name) {
    if (!clip) {
        Log::warning("Animation.addClip: no clip given for '" + name + "'");
        return;
    }
    m_statesBuilt = true;
    if (std::find(m_clips.begin(), m_clips.end(), clip) == m_clips.end()) m_clips.push_back(clip);
    // Names are unique among states. A clip added under a known name replaces that state's clip,
    // while its time, weight and enabled flag carry on.
    for (auto& s : m_states)
        if (s->m_name == name) {
            s->m_clip = std::move(clip);
            m_bound = false;
            return;
        }
    auto s = std::make_unique<AnimationState>();
    s->m_name = std::move(name);
    s->m_clip = std::move(clip);
    m_states.push_back(std::move(s));
    m_bound = false;
}

void Animation::addClip(std::shared_ptr<AnimationClip> clip) {
    if (!clip) return addClip(nullptr, std::string());
    std::string n = clip->name();
    addClip(std::move(clip), std::move(n));
}

void Animation::removeClip(std::string_view name) {
    ensureStates();
    auto it = std::find_if(m_states.begin(), m_states.end(), [&](auto& s) { return s->m_name == name; });
    if (it == m_states.end()) return;
    m_states.erase(it);
    // Erasing moves later states down one index, while m_tracks still follows the old order and
    // may point into the removed clip. Rebinding puts both right before the next pose.
    m_bound = false;
}

bool Animation::hasClip(std::string_view name) const {
    // Builds the states on demand behind a const interface, so a query made before awake already
    // sees the configured clips.
    const_cast<Animation*>(this)->ensureStates();
    for (auto& s : m_states)
        if (s->m_name == name) return true;
    return false;
}

std::shared_ptr<AnimationClip> Animation::getClip(std::string_view name) const {
    const_cast<Animation*>(this)->ensureStates();
    for (auto& s : m_states)
        if (s->m_name == name) return s->m_clip;
    return nullptr;
}

// The pointer is borrowed. States sit behind unique_ptr, so adding clips does not move them, but
// removeClip destroys the one it names.
AnimationState* Animation::state(std::string_view name) {
    ensureStates();
    for (auto& s : m_states)
        if (s->m_name == name) return s.get();
    return nullptr;
}

bool Animation::play() {
    if (!m_clip) {
        Log::warning("Animation on " + sceneObject().name() + " has no default clip to play");
        return false;
    }
    ensureStates();
    // Matches by clip, not by name, because a clip can be registered under a name other than its
    // own. The first state that holds it wins.
    for (auto& s : m_states)
        if (s->m_clip == m_clip) return play(s->m_name);
    return false;
}

bool Animation::play(std::string_view name) {
    AnimationState* s = state(name);
    if (!s) {
        Log::warning("Animation on " + sceneObject().name() + ": no clip '" + std::string(name) + "'");
        return false;
    }
    // A hard cut: all states are disabled, then this one restarts from time 0 at full weight, even
    // if it was already playing.
    stopAll();
    s->m_enabled = true;
    s->m_time = 0;
    s->m_weight = s->m_targetWeight = 1;
    s->m_fadeRate = 0;
    return true;
}

// Fades this state in and the other enabled ones out, all at one rate in weight per second. With
// 0.5 s the rate is 2, so a dt of 0.1 moves a weight by 0.2. The rate assumes a full 0 to 1
// change, so a state at weight 0.4 is gone after 0.2 s. A zero, negative or non-finite duration
// switches at once.
void Animation::crossFade(std::string_view name, float seconds) {
    AnimationState* s = state(name);
    if (!s) {
        Log::warning("Animation on " + sceneObject().name() + ": no clip '" + std::string(name) + "'");
        return;
    }
    bool fade = std::isfinite(seconds) && seconds > 0;
    float rate = fade ? 1.0f / seconds : 0.0f;
    for (auto& o : m_states) {
        if (o.get() == s || !o->m_enabled) continue;
        if (fade) {
            o->m_targetWeight = 0;
            o->m_fadeRate = rate;
        } else o->m_enabled = false;
    }
    // A state that is still enabled, perhaps halfway through fading out, keeps its time and weight
    // and turns back from there without a jump.
    if (!s->m_enabled) {
        s->m_enabled = true;
        s->m_time = 0;
        s->m_weight = fade ? 0.0f : 1.0f;
    }
    s->m_targetWeight = 1;
    s->m_fadeRate = fade ? rate : 0.0f;
    if (!fade) s->m_weight = 1;
}

void Animation::stop(std::string_view name) {
    if (AnimationState* s = state(name)) s->m_enabled = false;
}

// Only clears flags; the bones stay in the pose last written to them.
void Animation::stopAll() {
    ensureStates();
    for (auto& s : m_states) s->m_enabled = false;
}

// Does not build the states: before they exist nothing can be enabled, and the empty list gives
// false.
bool Animation::isPlaying() const {
    for (auto& s : m_states)
        if (s->m_enabled) return true;
    return false;
}

bool Animation::isPlaying(std::string_view name) const {
    for (auto& s : m_states)
        if (s->m_name == name) return s->m_enabled;
    return false;
}

// The first setting that is not Default wins: the state's, then the clip's, then the component's.
// Once is the last resort.
WrapMode Animation::effectiveWrap(const AnimationState& s) const {
    WrapMode m = s.m_wrapMode;
    if (m == WrapMode::Default && s.m_clip) m = s.m_clip->wrapMode();
    if (m == WrapMode::Default) m = m_wrapMode;
    return m == WrapMode::Default ? WrapMode::Once : m;
}

float Animation::sampleTime(const AnimationState& s) const {
    float len = s.length();
    if (len <= 0) return 0;
    switch (effectiveWrap(s)) {
        // Using floor keeps negative times in range as well: with a length of 2, time 5 gives 1
        // and time -0.5 gives 1.5.
        case WrapMode::Loop: return s.m_time - std::floor(s.m_time / len) * len;
        case WrapMode::PingPong: {
            // One full cycle is there and back, 2 * len. With a length of 2, time 3 stays 3 within
            // the cycle and is mirrored to 4 - 3 = 1.
            float c = s.m_time - std::floor(s.m_time / (2 * len)) * 2 * len;
            return c <= len ? c : 2 * len - c;
        }
        default: return std::clamp(s.m_time, 0.0f, len);
    }
}

// States that animate the same bone share one binding, so their weights add up in one place. The
// rest pose is the local pose a bone has at the moment of binding.
void Animation::ensureBound() {
    ensureStates();
    if (m_bound) return;
    m_bound = true;
    m_bindings.clear();
    m_tracks.assign(m_states.size(), {});
    std::unordered_map<std::string, Transform*> byName;
    indexBonesByName(transform(), byName);
    std::unordered_map<std::string, int> bindingOf;
    for (size_t i = 0; i < m_states.size(); ++i) {
        if (!m_states[i]->m_clip) continue;
        for (const BoneTrack& track : m_states[i]->m_clip->tracks()) {
            int b;
            if (auto it = bindingOf.find(track.bone); it != bindingOf.end()) b = it->second;
            else {
                auto found = byName.find(track.bone);
                b = -1;
                if (found != byName.end()) {
                    m_bindings.push_back({found->second, found->second, found->second->localPosition(),
                                          found->second->localRotation()});
                    b = int(m_bindings.size()) - 1;
                }
                // Misses are stored as -1 too, so a bone that was not found is looked up once. Its
                // tracks are then left out.
                bindingOf.emplace(track.bone, b);
            }
            if (b >= 0) m_tracks[i].push_back({b, &track});
        }
    }
}

void Animation::rebind() {
    m_bound = false;
    ensureBound();
}

void Animation::update(float dt) {
    if (!std::isfinite(dt)) return;
    ensureBound();
    for (auto& sp : m_states) {
        AnimationState& s = *sp;
        if (!s.m_enabled) continue;
        s.m_time += dt * s.m_speed;
        if (s.m_fadeRate > 0) {
            // Fades follow the size of dt and ignore the state's speed, so a reversed or paused
            // clip still fades.
            float step = s.m_fadeRate * std::fabs(dt);
            if (s.m_weight < s.m_targetWeight) s.m_weight = std::min(s.m_targetWeight, s.m_weight + step);
            else s.m_weight = std::max(s.m_targetWeight, s.m_weight - step);
            // Exact comparison works here because min and max return the target itself once the
            // step reaches it.
            if (s.m_weight == s.m_targetWeight) s.m_fadeRate = 0;
        }
        if (s.m_targetWeight == 0 && s.m_weight == 0) s.m_enabled = false;  // faded out
    }
    // Comes after the fades, so a state that has just faded out adds nothing, and before the end
    // check below, so a finished clip still shows its last frame.
    writePose();
    // A clip played once stops after its last frame has been shown.
    for (auto& sp : m_states)
        if (sp->m_enabled && effectiveWrap(*sp) == WrapMode::Once && sp->m_time >= sp->length()) sp->m_enabled = false;
}

void Animation::writePose() {
    // Drops bones whose transform no longer exists, before anything is written through the raw
    // pointer. The entry stays in place because m_tracks refers to bindings by index.
    for (Binding& b : m_bindings)
        if (b.bone && !b.ref.get()) b.bone = nullptr;
    const size_t n = m_bindings.size();
    std::vector<Vector3> pos(n);
    std::vector<Vector4> rot(n);  // weighted quaternion sums
    std::vector<float> wPos(n, 0.0f), wRot(n, 0.0f);
    for (size_t i = 0; i < m_states.size(); ++i) {
        const AnimationState& s = *m_states[i];
        if (!s.m_enabled || s.m_weight <= 0) continue;
        float t = sampleTime(s);
        for (const auto& [b, track] : m_tracks[i]) {
            if (track->hasPosition()) {
                pos[size_t(b)] += track->samplePosition(t) * s.m_weight;
                wPos[size_t(b)] += s.m_weight;
            }
            if (track->hasRotation()) {
                Quaternion q = track->sampleRotation(t);
                Vector4& acc = rot[size_t(b)];
                // Sum on one hemisphere so opposite signs of one rotation do not cancel.
                float sign = wRot[size_t(b)] > 0 && acc.x * q.x + acc.y * q.y + acc.z * q.z + acc.w * q.w < 0 ? -1.0f : 1.0f;
                float w = s.m_weight * sign;
                acc = Vector4(acc.x + q.x * w, acc.y + q.y * w, acc.z + q.z * w, acc.w + q.w * w);
                // Adds the plain weight, not the signed one: this total decides below how much of
                // the rest rotation is mixed in.
                wRot[size_t(b)] += s.m_weight;
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        Binding& b = m_bindings[i];
        if (!b.bone) continue;
        // Below a total weight of 1 (a fade in from nothing) the rest pose makes up the remainder.
        if (wPos[i] > 0) {
            // Dividing by the total gives the weighted mean. Positions 0 and 4 at weight 0.25 each
            // sum to 1, and 1 / 0.5 = 2; the lerp then goes halfway from the rest position to 2.
            Vector3 avg = pos[i] / wPos[i];
            b.bone->setLocalPosition(Vector3::lerp(b.restPosition, avg, wPos[i]));
        }
        // A bone that got no rotation weight is left alone, so a clip with position tracks only
        // does not disturb its rotation.
        if (wRot[i] > 0) {
            Quaternion avg = Quaternion(rot[i].x, rot[i].y, rot[i].z, rot[i].w).normalized();
            b.bone->setLocalRotation(wRot[i] >= 1 ? avg : Quaternion::slerp(b.restRotation, avg, wRot[i]));
        }
    }
}

}  // namespace host
