// Animator controller data: parameters, layers (an optional bone mask each) and their states and
// transitions. Controllers are content files under "anim/controllers" (one JSON file per
// controller, named by its file stem) and are shared by every animator that uses them.
//
// A state is named three ways: its short name ("GetUpFromBelly"), its path inside the layer with
// the sub-state machines it sits in ("GetUp.GetUpFromBelly"), and its full path with the layer's
// name ("Base Layer.GetUp.GetUpFromBelly"); each has a hash (Animator::stringToHash).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/anim/AnimationClip.h"
#include "host/core/Reflection.h"
#include "host/render/Asset.h"

namespace host {

// 32-bit hash of a state, path or parameter name (CRC-32 of the UTF-8 bytes, as a signed int).
int32_t animatorHash(std::string_view name);

#define HOST_ANIMATOR_PARAMETER_TYPE(X) X(Float, 1) X(Int, 3) X(Bool, 4) X(Trigger, 9)
HOST_ENUM(AnimatorControllerParameterType, int32_t, HOST_ANIMATOR_PARAMETER_TYPE)
#undef HOST_ANIMATOR_PARAMETER_TYPE

struct AnimatorParameter {
    std::string name;
    int32_t hash = 0;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    int32_t defaultInt = 0;
    bool defaultBool = false;  // also a trigger's start state
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1;  // state index in the layer; -1: from any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;  // all must hold; triggers among them are consumed
    bool hasExitTime = false;
    float exitTime = 1;            // normalized time of the source at which it may fire
    float duration = 0.1f;         // fraction of the source state's length, or seconds when fixed
    bool fixedDuration = false;
    float offset = 0;              // normalized start time of the destination
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
    std::string name;      // short name
    std::string path;      // inside the layer, sub-state machines first: "GetUp.GetUpFromBelly"
    std::string fullPath;  // layer name + "." + path
    int32_t shortNameHash = 0, pathHash = 0, fullPathHash = 0;
    std::shared_ptr<AnimationClip> clip;  // may be null: the state poses nothing
    float length = 0;      // [Units: s] the clip's length unless the file sets one
    bool loop = false;
    float speed = 1;
    std::string tag;
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;                   // layer 0 always counts as 1
    std::vector<std::string> maskRoots; // bones that, with their descendants, the layer may pose; empty: all
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // in file order; any-state ones are tried first

    int findState(std::string_view nameOrPath) const;  // full path, path or short name; -1 when none
    int findState(int32_t hash) const;                 // full-path, path or short-name hash; -1 when none
};

class AnimatorController : public Asset<AnimatorController> {
public:
    static const TypeInfo& staticType();

    const std::vector<AnimatorParameter>& parameters() const { return m_parameters; }
    const std::vector<AnimatorLayer>& layers() const { return m_layers; }
    int findParameter(std::string_view name) const;  // -1 when none
    int findParameter(int32_t hash) const;
    const std::string& rootMotionBone() const { return m_rootMotionBone; }  // "" when the clips move no root

    // A controller from its content form (see content/anim/README.md); clips are looked up in the
    // animation library by name. None, with the reason in `error`, when malformed or a clip is missing.
    static std::shared_ptr<AnimatorController> fromJson(const nlohmann::json& j, std::string& error);
    // The controller "anim/controllers/<name>.json" of the content folder, read once and shared;
    // none, logged, when there is none or it is malformed.
    static std::shared_ptr<AnimatorController> load(std::string_view name);
    static void forgetLoaded();  // tests: the next load reads the file again

    // Building in code (tests and tools).
    explicit AnimatorController(std::string name);
    int addParameter(std::string name, AnimatorControllerParameterType type);
    int addLayer(std::string name, std::vector<std::string> maskRoots = {}, float weight = 1);
    // `path` may hold sub-state machines ("GetUp.GetUpFromBelly"); length < 0 takes the clip's.
    int addState(int layer, std::string path, std::shared_ptr<AnimationClip> clip, bool loop, float speed = 1,
                 float length = -1);
    AnimatorTransition& addTransition(int layer, int from, int to);
    void setRootMotionBone(std::string bone) { m_rootMotionBone = std::move(bone); }
    AnimatorParameter& editableParameter(int index) { return m_parameters[size_t(index)]; }

private:
    std::vector<AnimatorParameter> m_parameters;
    std::vector<AnimatorLayer> m_layers;
    std::string m_rootMotionBone;
};

}  // namespace host
