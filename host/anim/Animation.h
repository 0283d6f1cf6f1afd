// The legacy clip player: named clips on one object, each with its own playback state (time, speed,
// wrap mode, weight), played at once or cross-faded, posing the bones below the object in the frame's
// animation step. The first-person rig and animals without an animator use it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/anim/AnimationClip.h"
#include "host/core/Object.h"

namespace host {

class Animation;

// The playback state of one clip of an Animation. Owned by it; valid while the clip is on it.
class AnimationState {
public:
    const std::string& name() const { return m_name; }
    const std::shared_ptr<AnimationClip>& clip() const { return m_clip; }
    float length() const { return m_clip ? m_clip->length() : 0.0f; }  // [Units: s]
    float time() const { return m_time; }  // [Units: s] grows past the length unless the clip loops back
    void setTime(float t);
    // time / length: past 1 once a clip has run through (it keeps growing under ClampForever).
    float normalizedTime() const;
    void setNormalizedTime(float n);
    float speed() const { return m_speed; }
    void setSpeed(float s);  // non-finite refused with a warning
    WrapMode wrapMode() const { return m_wrapMode; }
    void setWrapMode(WrapMode m) { m_wrapMode = m; }
    bool enabled() const { return m_enabled; }  // playing
    float weight() const { return m_weight; }

private:
    friend class Animation;
    std::string m_name;
    std::shared_ptr<AnimationClip> m_clip;
    float m_time = 0;
    float m_speed = 1;
    WrapMode m_wrapMode = WrapMode::Default;  // Default: the clip's, else the player's
    bool m_enabled = false;
    float m_weight = 0;
    float m_targetWeight = 0;
    float m_fadeRate = 0;  // weight per second towards the target; 0: no fade running
};

class Animation : public Component {
    HOST_COMPONENT(Animation, Component)
public:
    Animation() = default;
    Animation(const Animation& other);  // same clips and settings; playback starts fresh

    // ---- clips ----
    bool hasClip(std::string_view name) const;
    std::shared_ptr<AnimationClip> getClip(std::string_view name) const;  // none when absent
    AnimationState* state(std::string_view name);  // null when absent
    void addClip(std::shared_ptr<AnimationClip> clip, std::string name);  // replaces a clip of that name
    void addClip(std::shared_ptr<AnimationClip> clip);                    // under the clip's own name
    void removeClip(std::string_view name);
    int clipCount() const { return int(m_states.size()); }
    const std::shared_ptr<AnimationClip>& defaultClip() const { return m_clip; }
    void setDefaultClip(std::shared_ptr<AnimationClip> c) { m_clip = std::move(c); }
    WrapMode wrapMode() const { return m_wrapMode; }  // for clips whose own mode is Default
    void setWrapMode(WrapMode m) { m_wrapMode = m; }

    // ---- playback ----
    bool play();                       // the default clip
    bool play(std::string_view name);  // stops every clip, then plays this one from its start; false when absent
    // Fades this clip in over `seconds` and the others out, stopping each once faded. A clip that is
    // already playing goes on from where it is (it is never restarted); one that is not starts from 0.
    void crossFade(std::string_view name, float seconds = 0.3f);
    void stop(std::string_view name);  // the clip keeps its time
    void stopAll();                    // every clip keeps its time and its last pose stays on the bones
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;

    void update(float dt);  // the frame's animation step calls it
    void rebind();          // finds the bones again

    void awake() override;
    void start() override;
    static void describe(TypeBuilder<Animation>& t);

private:
    struct Binding {
        Transform* bone = nullptr;  // borrowed; checked through `ref` before use
        Ref<Transform> ref;
        Vector3 restPosition;
        Quaternion restRotation;
    };
    void ensureStates();
    void ensureBound();
    float sampleTime(const AnimationState& s) const;
    WrapMode effectiveWrap(const AnimationState& s) const;
    void writePose();

    // settings
    std::shared_ptr<AnimationClip> m_clip;               // the default clip; shared
    std::vector<std::shared_ptr<AnimationClip>> m_clips;  // shared
    bool m_playAutomatically = true;
    WrapMode m_wrapMode = WrapMode::Default;

    // runtime
    bool m_statesBuilt = false;
    std::vector<std::unique_ptr<AnimationState>> m_states;
    bool m_bound = false;
    std::vector<Binding> m_bindings;
    std::vector<std::vector<std::pair<int, const BoneTrack*>>> m_tracks;  // per state
};

}  // namespace host
