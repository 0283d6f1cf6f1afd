// The animator: plays the states of a controller on the bones below its object, layer by layer,
// with cross-fades, parameter-driven transitions, humanoid bone lookup and root motion. The
// animation step of the frame (after navigation, before late update) advances every enabled
// animator and writes its bones, so late-update writes stand for the frame.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/anim/AnimatorController.h"
#include "host/core/Object.h"

namespace host {

#define HOST_HUMAN_BODY_BONES(X)                                                                          \
    X(Hips, 0) X(LeftUpperLeg, 1) X(RightUpperLeg, 2) X(LeftLowerLeg, 3) X(RightLowerLeg, 4) X(LeftFoot, 5) \
    X(RightFoot, 6) X(Spine, 7) X(Chest, 8) X(Neck, 9) X(Head, 10) X(LeftShoulder, 11) X(RightShoulder, 12)  \
    X(LeftUpperArm, 13) X(RightUpperArm, 14) X(LeftLowerArm, 15) X(RightLowerArm, 16) X(LeftHand, 17)      \
    X(RightHand, 18)
HOST_ENUM(HumanBodyBones, int32_t, HOST_HUMAN_BODY_BONES)
#undef HOST_HUMAN_BODY_BONES

// One humanoid bone and the name of the skeleton's object that plays it.
struct HumanBone {
    HOST_STRUCT(HumanBone)
    HumanBodyBones bone = HumanBodyBones::Hips;
    std::string boneName;
    static void describe(StructBuilder<HumanBone>& s) { s.field("bone", &HumanBone::bone).field("boneName", &HumanBone::boneName); }
};

// What a layer is playing. All zero when there is nothing (no controller, or no next state).
struct AnimatorStateInfo {
    int32_t shortNameHash = 0;
    int32_t fullPathHash = 0;
    int32_t pathHash = 0;        // the path inside the layer ("GetUp.GetUpFromBelly")
    float normalizedTime = 0;    // 1 per play-through; grows past 1 (looping or not)
    float length = 0;            // [Units: s]
    float speed = 0;             // the state's speed
    bool loop = false;
    int32_t tagHash = 0;

    bool isName(std::string_view name) const;      // full path, path or short name
    bool isTag(std::string_view tag) const;
};

struct AnimatorTransitionInfo {
    float normalizedTime = 0;  // 0..1 through the fade: the weight of the next state
    float duration = 0;        // [Units: s]
};

class Animator : public Component {
    HOST_COMPONENT(Animator, Component)
public:
    static constexpr float kFromStart = -std::numeric_limits<float>::infinity();  // "no start time given"

    Animator() = default;
    Animator(const Animator& other);  // same controller and settings; runtime state starts fresh

    static int32_t stringToHash(std::string_view name) { return animatorHash(name); }

    const std::shared_ptr<AnimatorController>& controller() const { return m_controller; }
    void setController(std::shared_ptr<AnimatorController> c);  // rebinds; every layer enters its default state
    float speed() const { return m_speed; }
    void setSpeed(float s);  // 0 freezes; non-finite refused with a warning
    bool applyRootMotion() const { return m_applyRootMotion; }
    void setApplyRootMotion(bool on) { m_applyRootMotion = on; }

    // ---- playback; layer -1: the first layer that has the state ----
    // Switches at once; normalizedTime kFromStart restarts the state at 0.
    void play(std::string_view state, int layer = -1, float normalizedTime = kFromStart);
    void play(int32_t stateHash, int layer = -1, float normalizedTime = kFromStart);
    // Fades to the state over a fraction of its length (0 plays at once). A fade to the state already
    // being faded to keeps that fade; a fade to the current state restarts it under a fade.
    void crossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedTimeOffset = 0);
    void crossFade(int32_t stateHash, float normalizedDuration, int layer = -1, float normalizedTimeOffset = 0);
    // The same over seconds; the offset is in seconds too.
    void crossFadeInFixedTime(std::string_view state, float seconds, int layer = -1, float fixedTimeOffset = 0);
    void crossFadeInFixedTime(int32_t stateHash, float seconds, int layer = -1, float fixedTimeOffset = 0);

    // ---- layers ----
    int layerCount() const;
    std::string layerName(int layer) const;  // "" when out of range
    int layerIndex(std::string_view name) const;  // -1 when none
    AnimatorStateInfo currentStateInfo(int layer) const { return stateInfo(layer, false); }
    AnimatorStateInfo nextStateInfo(int layer) const { return stateInfo(layer, true); }  // zeros unless a fade runs
    bool isInTransition(int layer) const;
    AnimatorTransitionInfo transitionInfo(int layer) const;

    // ---- parameters, by name or hash; unknown names and wrong kinds warn once and read 0 ----
    void setFloat(std::string_view name, float v);
    void setFloat(int32_t hash, float v);
    float getFloat(std::string_view name) const;
    float getFloat(int32_t hash) const;
    void setInteger(std::string_view name, int32_t v);
    void setInteger(int32_t hash, int32_t v);
    int32_t getInteger(std::string_view name) const;
    int32_t getInteger(int32_t hash) const;
    void setBool(std::string_view name, bool v);
    void setBool(int32_t hash, bool v);
    bool getBool(std::string_view name) const;
    bool getBool(int32_t hash) const;
    void setTrigger(std::string_view name);   // stays set until a transition consumes it
    void setTrigger(int32_t hash);
    void resetTrigger(std::string_view name);
    void resetTrigger(int32_t hash);

    // ---- humanoid ----
    const std::vector<HumanBone>& humanBones() const { return m_humanBones; }
    void setHumanBones(std::vector<HumanBone> bones);
    bool isHuman() const { return !m_humanBones.empty(); }
    Transform* getBoneTransform(HumanBodyBones bone);  // the mapped bone below this object, or null

    // ---- root motion ----
    // The controller's root bone's travel in the last step, in the space of that bone's parent. With
    // applyRootMotion the object moves by its horizontal part and the bone keeps its rest x and z.
    Vector3 deltaPosition() const { return m_deltaPosition; }

    // Advances by dt seconds (times speed) and writes the bones; the frame's animation step calls it.
    void update(float dt);
    void rebind();  // finds the bones again (after the skeleton changed)

    void awake() override;
    static void describe(TypeBuilder<Animator>& t);

private:
    struct Layer {
        int state = -1;
        float time = 0;  // normalized
        int next = -1;
        float nextTime = 0;
        float fadeElapsed = 0;   // [Units: s]
        float fadeDuration = 0;  // [Units: s]
    };
    struct Binding {
        Transform* bone = nullptr;  // borrowed; checked through `ref` before use
        Ref<Transform> ref;
        Vector3 restPosition;
        Quaternion restRotation;
        uint32_t layerMask = 0;  // bit l: layer l may pose this bone
    };
    struct TrackRef {
        int binding;
        const BoneTrack* track;
    };

    bool ensureBound();
    AnimatorStateInfo stateInfo(int layer, bool next) const;
    // The layer and state named; false, warned once, without a controller or such a state.
    bool locate(int layer, std::string_view name, int32_t hash, bool byHash, int& outLayer, int& outState);
    void playAt(int layer, int state, float normalizedTime);
    int resolveLayer(int layer, std::string_view state, int32_t hash, bool byHash, int& outState) const;
    void startFade(int layer, int state, float seconds, float normalizedOffset);
    void enterState(Layer& l, int state, float normalizedTime);
    void advance(int layer, float dt);
    bool conditionsHold(const AnimatorTransition& t) const;
    void consumeTriggers(const AnimatorTransition& t);
    void writePose();
    void rootMotion(float dt);
    float stateLength(int layer, int state) const;
    float sampleTime(int layer, int state, float normalizedTime) const;
    int parameterIndex(std::string_view name, AnimatorControllerParameterType type) const;
    int parameterIndex(int32_t hash, AnimatorControllerParameterType type) const;
    void warnOnce(const std::string& text) const;

    // settings
    std::shared_ptr<AnimatorController> m_controller;  // shared
    float m_speed = 1;
    bool m_applyRootMotion = false;
    std::vector<HumanBone> m_humanBones;

    // runtime
    bool m_bound = false;
    std::vector<Layer> m_layers;
    std::vector<Binding> m_bindings;
    std::vector<std::vector<std::vector<TrackRef>>> m_stateTracks;  // [layer][state] -> tracks
    std::vector<float> m_floats;
    std::vector<int32_t> m_ints;
    std::vector<char> m_flags;  // bools and triggers
    int m_rootBinding = -1;
    Vector3 m_deltaPosition;
    struct Scratch {  // per-step working arrays, kept to spare allocations
        std::vector<Vector3> pos, curP, nextP;
        std::vector<Quaternion> rot, curR, nextR;
        std::vector<uint8_t> has;
    } m_scratch;
    mutable std::set<std::string> m_warned;
    std::vector<Ref<Transform>> m_humanTransforms;  // by HumanBodyBones value, found on first use
    bool m_humanResolved = false;
};

}  // namespace host
