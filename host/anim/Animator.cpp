/*
 * Runs an animator controller's layers on a skeleton and writes the blended pose to the bones.
 * ensureBound turns bone names into indexed bindings, records the rest pose and sets parameters
 * and layers to their defaults; entry points that need this call it first. Play and fade requests
 * only change a layer's playback state. Each step, update advances the layers, which may take
 * transitions and use up triggers, then derives root motion from the change in layer 0, and
 * finally writePose blends the layers over the rest pose. Times inside a layer are normalized: 1
 * is one run of the state.
 */
#include "host/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "host/anim/AnimationSystem.h"
#include "host/anim/BoneIndex.h"
#include "host/core/Log.h"

namespace host {

HOST_REGISTER(Animator)

namespace {

constexpr float kEmptyStateLength = 1.0f;  // [Units: s] a state without a clip or length plays as one second

float fractional(float t) { return t - std::floor(t); }

}  // namespace

// ---- state info ----------------------------------------------------------------------------

bool AnimatorStateInfo::isName(std::string_view name) const {
    // A state answers to any of its three names, so callers may pass the short name or either path
    // form.
    int32_t h = animatorHash(name);
    return h == fullPathHash || h == pathHash || h == shortNameHash;
}

bool AnimatorStateInfo::isTag(std::string_view tag) const { return animatorHash(tag) == tagHash; }

// ---- set-up --------------------------------------------------------------------------------

Animator::Animator(const Animator& other)
    : Component(other),
      m_controller(other.m_controller),
      m_speed(other.m_speed),
      m_applyRootMotion(other.m_applyRootMotion),
      m_humanBones(other.m_humanBones) {}

// These are the same four settings that the copy constructor carries over, and a new setting
// belongs in both. Everything else is runtime state that ensureBound or getBoneTransform builds
// again.
void Animator::describe(TypeBuilder<Animator>& t) {
    assetField(t, "controller", &Animator::m_controller);
    t.field("speed", &Animator::m_speed)
        .field("applyRootMotion", &Animator::m_applyRootMotion)
        .field("humanBones", &Animator::m_humanBones);
}

// Binding comes first so that the rest pose is read before this animator writes to the bones. The
// step is a plain function pointer, so the lambda cannot capture, and the cast holds because it is
// registered together with this very object.
void Animator::awake() {
    ensureBound();
    AnimationSystem::add(*this, [](Component& c, float dt) { static_cast<Animator&>(c).update(dt); });
}

// Even the same controller binds anew, which puts parameters back to their defaults and layers
// back to their default states.
void Animator::setController(std::shared_ptr<AnimatorController> c) {
    m_controller = std::move(c);
    m_bound = false;
    ensureBound();
}

// Negative speeds are accepted and play backwards. A non-finite one would turn the layer times
// into NaN, and since update adds to those times they would not recover.
void Animator::setSpeed(float s) {
    if (!std::isfinite(s)) {
        Log::warning("Animator: refusing a non-finite speed");
        return;
    }
    m_speed = s;
}

// Only marks the bindings as stale. The next call that needs them rebuilds them, and that restarts
// the layers and resets the parameters.
void Animator::setHumanBones(std::vector<HumanBone> bones) {
    m_humanBones = std::move(bones);
    m_humanResolved = false;
    m_bound = false;
}

void Animator::rebind() {
    m_bound = false;
    m_humanResolved = false;
    ensureBound();
}

// Keyed by the full text, so a setter called every frame with a bad name logs once per animator,
// while a different name still gets its own warning.
void Animator::warnOnce(const std::string& text) const {
    if (m_warned.insert(text).second) Log::warning(text);
}

// Answers whether there is a controller to play. The work is done once, until something clears
// m_bound, and it restarts playback: layers enter their default states and parameters take their
// default values.
bool Animator::ensureBound() {
    if (m_bound) return m_controller != nullptr;
    // Set before the controller test, so an animator without a controller does not repeat this
    // work on each call. setController clears it again.
    m_bound = true;
    m_layers.clear();
    m_bindings.clear();
    m_stateTracks.clear();
    m_rootBinding = -1;
    if (!m_controller) return false;
    const AnimatorController& ctl = *m_controller;

    std::unordered_map<std::string, Transform*> byName;
    indexBonesByName(transform(), byName);
    std::unordered_map<std::string, int> bindingOf;
    // Gives each bone name one index into m_bindings, shared by all the clips, human bones and
    // root motion that use it. A missing bone is remembered as -1, so it is logged once per
    // binding and its tracks are left out.
    auto bind = [&](const std::string& name) -> int {
        if (auto it = bindingOf.find(name); it != bindingOf.end()) return it->second;
        auto found = byName.find(name);
        if (found == byName.end()) {
            Log::debug("Animator on " + sceneObject().name() + ": no bone named " + name);
            bindingOf.emplace(name, -1);
            return -1;
        }
        Binding b;
        b.bone = found->second;
        b.ref = found->second;
        // The rest pose is whatever local pose the bone has at this moment, so binding again in
        // the middle of playback takes the current pose as the new rest.
        b.restPosition = b.bone->localPosition();
        b.restRotation = b.bone->localRotation();
        m_bindings.push_back(b);
        bindingOf.emplace(name, int(m_bindings.size()) - 1);
        return int(m_bindings.size()) - 1;
    };

    m_stateTracks.resize(ctl.layers().size());
    for (size_t l = 0; l < ctl.layers().size(); ++l) {
        const AnimatorLayer& layer = ctl.layers()[l];
        m_stateTracks[l].resize(layer.states.size());
        for (size_t s = 0; s < layer.states.size(); ++s) {
            if (!layer.states[s].clip) continue;
            for (const BoneTrack& track : layer.states[s].clip->tracks()) {
                int b = bind(track.bone);
                // The track pointer is borrowed from the clip. Adding or replacing tracks on a
                // clip in use can leave it dangling, so call rebind afterwards and before the next
                // step.
                if (b >= 0) m_stateTracks[l][s].push_back({b, &track});
            }
        }
    }
    // Humanoid bones are posed every step even when no clip moves them, so writes made to them in
    // late update never pile up from frame to frame.
    for (const HumanBone& hb : m_humanBones) bind(hb.boneName);
    if (!ctl.rootMotionBone().empty()) m_rootBinding = bind(ctl.rootMotionBone());

    // Masks: a layer poses a bone that is one of its mask roots or lies below one.
    for (Binding& b : m_bindings) {
        // Layer 0 and layers without mask roots pose every bone. For the others the walk goes from
        // the bone up to this object, inclusive, and stops at the first name that is a mask root.
        // The limit of 32 is the number of bits in layerMask.
        for (size_t l = 0; l < ctl.layers().size() && l < 32; ++l) {
            const auto& roots = ctl.layers()[l].maskRoots;
            bool in = l == 0 || roots.empty();
            for (const Transform* t = b.bone; !in && t; t = t == &transform() ? nullptr : t->parent())
                in = std::find(roots.begin(), roots.end(), t->sceneObject().name()) != roots.end();
            if (in) b.layerMask |= 1u << l;
        }
    }

    // The three stores run parallel and are all full size, so one parameter index works in
    // whichever of them the parameter's type uses.
    m_floats.assign(ctl.parameters().size(), 0.0f);
    m_ints.assign(ctl.parameters().size(), 0);
    m_flags.assign(ctl.parameters().size(), 0);
    for (size_t i = 0; i < ctl.parameters().size(); ++i) {
        const AnimatorParameter& p = ctl.parameters()[i];
        m_floats[i] = p.defaultFloat;
        m_ints[i] = p.defaultInt;
        m_flags[i] = p.defaultBool;
    }
    m_layers.resize(ctl.layers().size());
    for (size_t l = 0; l < m_layers.size(); ++l) enterState(m_layers[l], ctl.layers()[l].defaultState, 0);
    return true;
}

// ---- playback ------------------------------------------------------------------------------

float Animator::stateLength(int layer, int state) const {
    // Callers divide by this, so it must not be zero. A state without a length runs through in one
    // second.
    float len = m_controller->layers()[size_t(layer)].states[size_t(state)].length;
    return len > 0 ? len : kEmptyStateLength;
}

float Animator::sampleTime(int layer, int state, float normalizedTime) const {
    const AnimatorState& s = m_controller->layers()[size_t(layer)].states[size_t(state)];
    float n = s.loop ? fractional(normalizedTime) : std::clamp(normalizedTime, 0.0f, 1.0f);
    return n * s.length;
}

// Switches at once and cancels any running fade. A negative state means the layer plays nothing:
// advance and writePose skip it.
void Animator::enterState(Layer& l, int state, float normalizedTime) {
    l.state = state;
    l.time = normalizedTime;
    l.next = -1;
    l.nextTime = 0;
    l.fadeElapsed = l.fadeDuration = 0;
}

// A negative layer searches all layers and takes the first that has the state. A given layer is
// the only one searched. On failure both the answer and outState are -1.
int Animator::resolveLayer(int layer, std::string_view name, int32_t hash, bool byHash, int& outState) const {
    outState = -1;
    if (!m_controller) return -1;
    const auto& layers = m_controller->layers();
    auto find = [&](size_t l) { return byHash ? layers[l].findState(hash) : layers[l].findState(name); };
    if (layer >= 0) {
        if (size_t(layer) >= layers.size()) return -1;
        outState = find(size_t(layer));
        return outState >= 0 ? layer : -1;
    }
    for (size_t l = 0; l < layers.size(); ++l)
        if ((outState = find(l)) >= 0) return int(l);
    return -1;
}

// The shared first step of the play and fade calls. It binds before looking up, because m_layers
// is sized by the binding and the callers index it with outLayer straight away.
bool Animator::locate(int layer, std::string_view name, int32_t hash, bool byHash, int& outLayer, int& outState) {
    if (!ensureBound()) {
        warnOnce("Animator on " + sceneObject().name() + " has no controller");
        return false;
    }
    outLayer = resolveLayer(layer, name, hash, byHash, outState);
    if (outLayer >= 0) return true;
    warnOnce("Animator on " + sceneObject().name() + ": no state " +
             (byHash ? "with hash " + std::to_string(hash) : "'" + std::string(name) + "'"));
    return false;
}

// Restarts the state even if it is already playing, and a non-finite start time counts as 0.
void Animator::playAt(int layer, int state, float normalizedTime) {
    enterState(m_layers[size_t(layer)], state, std::isfinite(normalizedTime) ? normalizedTime : 0.0f);
}

void Animator::play(std::string_view state, int layer, float normalizedTime) {
    int l, s;
    if (locate(layer, state, 0, false, l, s)) playAt(l, s, normalizedTime);
}

void Animator::play(int32_t stateHash, int layer, float normalizedTime) {
    int l, s;
    if (locate(layer, {}, stateHash, true, l, s)) playAt(l, s, normalizedTime);
}

// Takes the fade in seconds and the offset in normalized time; the public calls convert to these.
// With no time to fade over, or nothing to fade from, it enters the state directly.
void Animator::startFade(int layer, int state, float seconds, float normalizedOffset) {
    Layer& l = m_layers[size_t(layer)];
    if (!std::isfinite(seconds) || seconds <= 0 || l.state < 0) {
        enterState(l, state, normalizedOffset);
        return;
    }
    // The running fade keeps its elapsed time and its original duration, so code that asks for the
    // same state every frame does not hold the fade at its beginning.
    if (l.next == state) return;  // already fading there: the fade goes on
    if (l.next >= 0) {
        // Interrupted: the state that weighs more so far becomes the source.
        if (l.fadeElapsed >= 0.5f * l.fadeDuration) {
            // For example, 0.3 s into a 0.4 s fade the target takes over as source, while at 0.1 s
            // the old source stays. Only two states are blended at a time, so the mixed pose
            // itself is not carried into the new fade.
            l.state = l.next;
            l.time = l.nextTime;
        }
    }
    l.next = state;
    l.nextTime = normalizedOffset;
    l.fadeElapsed = 0;
    l.fadeDuration = seconds;
}

// The duration is a fraction of the length of the state being faded to: 0.25 into a 2 s state is a
// fade of 0.5 s.
void Animator::crossFade(std::string_view state, float normalizedDuration, int layer, float normalizedTimeOffset) {
    int l, s;
    if (locate(layer, state, 0, false, l, s))
        startFade(l, s, normalizedDuration * stateLength(l, s), std::isfinite(normalizedTimeOffset) ? normalizedTimeOffset : 0);
}

void Animator::crossFade(int32_t stateHash, float normalizedDuration, int layer, float normalizedTimeOffset) {
    int l, s;
    if (locate(layer, {}, stateHash, true, l, s))
        startFade(l, s, normalizedDuration * stateLength(l, s), std::isfinite(normalizedTimeOffset) ? normalizedTimeOffset : 0);
}

// The fade length is in seconds whatever the state's length. The offset is in seconds too, and is
// divided by the target's length to normalize it: 0.5 s into a 2 s state starts at 0.25.
void Animator::crossFadeInFixedTime(std::string_view state, float seconds, int layer, float fixedTimeOffset) {
    int l, s;
    if (locate(layer, state, 0, false, l, s))
        startFade(l, s, seconds, std::isfinite(fixedTimeOffset) ? fixedTimeOffset / stateLength(l, s) : 0.0f);
}

void Animator::crossFadeInFixedTime(int32_t stateHash, float seconds, int layer, float fixedTimeOffset) {
    int l, s;
    if (locate(layer, {}, stateHash, true, l, s))
        startFade(l, s, seconds, std::isfinite(fixedTimeOffset) ? fixedTimeOffset / stateLength(l, s) : 0.0f);
}

// ---- layers --------------------------------------------------------------------------------

int Animator::layerCount() const { return m_controller ? int(m_controller->layers().size()) : 0; }

std::string Animator::layerName(int layer) const {
    if (layer < 0 || layer >= layerCount()) return "";
    return m_controller->layers()[size_t(layer)].name;
}

int Animator::layerIndex(std::string_view name) const {
    for (int l = 0; l < layerCount(); ++l)
        if (m_controller->layers()[size_t(l)].name == name) return l;
    return -1;
}

// Answers a default info when unbound, when the layer is out of range, or when `next` is asked for
// and no fade is running.
AnimatorStateInfo Animator::stateInfo(int layer, bool next) const {
    AnimatorStateInfo info;
    if (!m_controller || !m_bound || layer < 0 || size_t(layer) >= m_layers.size()) return info;
    const Layer& l = m_layers[size_t(layer)];
    int state = next ? l.next : l.state;
    if (state < 0) return info;
    const AnimatorState& s = m_controller->layers()[size_t(layer)].states[size_t(state)];
    info.shortNameHash = s.shortNameHash;
    info.fullPathHash = s.fullPathHash;
    info.pathHash = s.pathHash;
    // The time is not wrapped, so for a looping state the whole part counts completed runs: 2.25
    // is a quarter into the third.
    info.normalizedTime = next ? l.nextTime : l.time;
    info.length = s.length;
    info.speed = s.speed;
    info.loop = s.loop;
    info.tagHash = animatorHash(s.tag);
    return info;
}

bool Animator::isInTransition(int layer) const {
    return m_bound && layer >= 0 && size_t(layer) < m_layers.size() && m_layers[size_t(layer)].next >= 0;
}

AnimatorTransitionInfo Animator::transitionInfo(int layer) const {
    if (!isInTransition(layer)) return {};
    const Layer& l = m_layers[size_t(layer)];
    // Fades of zero length are entered directly and never set `next`, so a layer in transition has
    // a non-zero duration to divide by.
    return {std::clamp(l.fadeElapsed / l.fadeDuration, 0.0f, 1.0f), l.fadeDuration};
}

// ---- parameters ----------------------------------------------------------------------------

int Animator::parameterIndex(std::string_view name, AnimatorControllerParameterType type) const {
    // Finds a parameter and checks its type in one place. A missing controller, unknown name or
    // wrong type warns once and answers -1, which callers treat as "do nothing" or "answer zero".
    if (!m_controller) {
        warnOnce("Animator on " + sceneObject().name() + " has no controller");
        return -1;
    }
    int i = m_controller->findParameter(name);
    if (i < 0) {
        warnOnce("Animator on " + sceneObject().name() + ": parameter '" + std::string(name) + "' does not exist");
        return -1;
    }
    auto actual = m_controller->parameters()[size_t(i)].type;
    if (actual != type) {
        warnOnce("Animator on " + sceneObject().name() + ": parameter '" + std::string(name) + "' is a " +
                 enumName(actual) + ", not a " + enumName(type));
        return -1;
    }
    return i;
}

// Passes through the name version so that the type check and warnings are shared. An unknown hash
// is looked up as "#<hash>", which puts the number into the warning.
int Animator::parameterIndex(int32_t hash, AnimatorControllerParameterType type) const {
    int i = m_controller ? m_controller->findParameter(hash) : -1;
    if (i < 0) return parameterIndex("#" + std::to_string(hash), type);
    return parameterIndex(m_controller->parameters()[size_t(i)].name, type);
}

// Generates the name and hash versions of a setter and getter over one store. Setters bind first,
// because binding fills in the defaults and would overwrite a value stored earlier. Getters are
// const and cannot bind, so until then they answer zero or false.
#define HOST_ANIMATOR_PARAM_ACCESSORS(Setter, Getter, CType, Kind, Store)                 \
    void Animator::Setter(std::string_view name, CType v) {                               \
        ensureBound();                                                                    \
        int i = parameterIndex(name, AnimatorControllerParameterType::Kind);              \
        if (i >= 0) Store[size_t(i)] = v;                                                 \
    }                                                                                     \
    void Animator::Setter(int32_t hash, CType v) {                                        \
        ensureBound();                                                                    \
        int i = parameterIndex(hash, AnimatorControllerParameterType::Kind);              \
        if (i >= 0) Store[size_t(i)] = v;                                                 \
    }                                                                                     \
    CType Animator::Getter(std::string_view name) const {                                 \
        int i = m_bound ? parameterIndex(name, AnimatorControllerParameterType::Kind) : -1; \
        return i >= 0 ? CType(Store[size_t(i)]) : CType{};                                \
    }                                                                                     \
    CType Animator::Getter(int32_t hash) const {                                          \
        int i = m_bound ? parameterIndex(hash, AnimatorControllerParameterType::Kind) : -1; \
        return i >= 0 ? CType(Store[size_t(i)]) : CType{};                                \
    }

HOST_ANIMATOR_PARAM_ACCESSORS(setFloat, getFloat, float, Float, m_floats)
HOST_ANIMATOR_PARAM_ACCESSORS(setInteger, getInteger, int32_t, Int, m_ints)
HOST_ANIMATOR_PARAM_ACCESSORS(setBool, getBool, bool, Bool, m_flags)
#undef HOST_ANIMATOR_PARAM_ACCESSORS

void Animator::setTrigger(std::string_view name) {
    // The flag stays up until a transition that tests it is taken, resetTrigger clears it, or a
    // new binding resets it. Setting it twice before then counts as once.
    ensureBound();
    int i = parameterIndex(name, AnimatorControllerParameterType::Trigger);
    if (i >= 0) m_flags[size_t(i)] = 1;
}
void Animator::setTrigger(int32_t hash) {
    ensureBound();
    int i = parameterIndex(hash, AnimatorControllerParameterType::Trigger);
    if (i >= 0) m_flags[size_t(i)] = 1;
}
void Animator::resetTrigger(std::string_view name) {
    ensureBound();
    int i = parameterIndex(name, AnimatorControllerParameterType::Trigger);
    if (i >= 0) m_flags[size_t(i)] = 0;
}
void Animator::resetTrigger(int32_t hash) {
    ensureBound();
    int i = parameterIndex(hash, AnimatorControllerParameterType::Trigger);
    if (i >= 0) m_flags[size_t(i)] = 0;
}

// ---- humanoid ------------------------------------------------------------------------------

Transform* Animator::getBoneTransform(HumanBodyBones bone) {
    // Resolved on the first request and kept until rebind or setHumanBones, separately from the
    // pose binding, so it works without a controller. Bones that are not mapped or not found stay
    // null.
    if (!m_humanResolved) {
        m_humanResolved = true;
        std::unordered_map<std::string, Transform*> byName;
        indexBonesByName(transform(), byName);
        m_humanTransforms.assign(enumTable<HumanBodyBones>().entries.size(), {});
        for (const HumanBone& hb : m_humanBones) {
            size_t i = size_t(hb.bone);
            auto it = byName.find(hb.boneName);
            // The range test also covers negative enum values, which become huge as size_t. If a
            // human bone is listed twice, the last entry found on the skeleton wins.
            if (i < m_humanTransforms.size() && it != byName.end()) m_humanTransforms[i] = it->second;
        }
    }
    size_t i = size_t(bone);
    return i < m_humanTransforms.size() ? m_humanTransforms[i].get() : nullptr;
}

// ---- the step ------------------------------------------------------------------------------

bool Animator::conditionsHold(const AnimatorTransition& t) const {
    // All conditions must hold. An empty list holds at once, so such a transition waits only for
    // its exit time, if it has one.
    for (const AnimatorCondition& c : t.conditions) {
        size_t i = size_t(c.parameter);
        switch (m_controller->parameters()[i].type) {
            case AnimatorControllerParameterType::Float: {
                float v = m_floats[i];
                // Written as negated comparisons so that a NaN parameter fails both Greater and
                // Less.
                if (c.mode == ConditionMode::Greater ? !(v > c.threshold) : !(v < c.threshold)) return false;
                break;
            }
            case AnimatorControllerParameterType::Int: {
                int32_t v = m_ints[i];
                // Greater and Less compare with the exact threshold, while the equality tests use
                // it rounded to a whole number. With 2.5, a value of 3 is greater, and it also
                // equals, since 2.5 rounds to 3.
                int32_t th = int32_t(std::lround(c.threshold));
                bool ok = c.mode == ConditionMode::Greater ? v > c.threshold
                        : c.mode == ConditionMode::Less    ? v < c.threshold
                        : c.mode == ConditionMode::Equals  ? v == th
                                                           : v != th;
                if (!ok) return false;
                break;
            }
            // Bools and triggers: If needs the flag set, and any other mode needs it clear.
            default:
                if ((c.mode == ConditionMode::If) != (m_flags[i] != 0)) return false;
        }
    }
    return true;
}

// Called only for the transition being taken, so a trigger tested by a rejected transition stays
// set. Layers advance in order, so one used up here is already clear for the later layers in the
// same step.
void Animator::consumeTriggers(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions)
        if (m_controller->parameters()[size_t(c.parameter)].type == AnimatorControllerParameterType::Trigger)
            m_flags[size_t(c.parameter)] = 0;
}

// Moves one layer on by dt, which already includes the animator's speed, and takes at most one
// transition. The time before the move is kept because a looping exit time is detected by crossing
// it.
void Animator::advance(int layerIndex, float dt) {
    const AnimatorLayer& def = m_controller->layers()[size_t(layerIndex)];
    Layer& l = m_layers[size_t(layerIndex)];
    if (l.state < 0) return;
    float before = l.time;
    // Converts seconds into runs of the state: 0.1 s at speed 2 on a 0.5 s state adds 0.4.
    l.time += dt * def.states[size_t(l.state)].speed / stateLength(layerIndex, l.state);
    if (l.next >= 0) {
        l.nextTime += dt * def.states[size_t(l.next)].speed / stateLength(layerIndex, l.next);
        // The absolute value lets a fade finish during backward playback too. At animator speed 0
        // the fade stands still along with the states.
        l.fadeElapsed += std::fabs(dt);
        if (l.fadeElapsed >= l.fadeDuration) {
            // The target becomes the current state and keeps the time it reached during the fade,
            // so its motion continues without a jump.
            l.state = l.next;
            l.time = l.nextTime;
            l.next = -1;
            l.fadeElapsed = l.fadeDuration = 0;
        }
        return;  // transitions are looked at once the fade is over
    }
    const AnimatorState& cur = def.states[size_t(l.state)];
    // The first pass tries transitions from any state (from == -1), the second those of the
    // current state. The former therefore win wherever they stand in the list; within a pass the
    // first match is taken.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : def.transitions) {
            if (pass == 0 ? t.from != -1 : t.from != l.state) continue;
            if (t.from == -1 && t.to == l.state && !t.canTransitionToSelf) continue;
            if (t.hasExitTime) {
                // A looping state fires when it passes the exit point, once per loop. With exit
                // time 0.9, a step from 1.85 to 1.95 takes the floor from 0 to 1 and fires; a step
                // from 2.0 to 2.1 stays at 1 and does not. A state that does not loop stays
                // eligible once past the point.
                bool reached = cur.loop ? std::floor(l.time - t.exitTime) > std::floor(before - t.exitTime)
                                        : l.time >= t.exitTime;
                if (!reached) continue;
            }
            if (!conditionsHold(t)) continue;
            consumeTriggers(t);
            // Unlike in crossFade, a relative duration here is a fraction of the state being left.
            float seconds = t.fixedDuration ? t.duration : t.duration * stateLength(layerIndex, l.state);
            if (seconds <= 0) enterState(l, t.to, t.offset);
            else {
                l.next = t.to;
                l.nextTime = t.offset;
                l.fadeElapsed = 0;
                l.fadeDuration = seconds;
            }
            return;
        }
    }
}

// The order matters: dead bones are dropped, the layers advance, root motion compares layer 0
// before and after, and the pose is written last. A non-finite dt skips the whole step, since it
// would spoil the layer times for good.
void Animator::update(float dt) {
    if (!ensureBound() || !std::isfinite(dt)) return;
    // Bones destroyed since binding (a severed limb) are dropped from the pose.
    // The handle still naming the same object is the test: no cast per bone per frame.
    for (Binding& b : m_bindings)
        if (b.bone && ObjectTable::resolve(b.ref.handle()) != static_cast<Object*>(b.bone)) b.bone = nullptr;

    float sdt = dt * m_speed;
    // A copy, because advance overwrites the times and states that the root motion below has to
    // compare with.
    Layer before = m_layers.empty() ? Layer{} : m_layers[0];
    for (size_t l = 0; l < m_layers.size(); ++l) advance(int(l), sdt);

    // Root motion from layer 0: the root bone's travel between the two sample times, weighted by the fade.
    m_deltaPosition = Vector3::zero();
    if (m_rootBinding >= 0 && !m_layers.empty()) {
        const Layer& after = m_layers[0];
        auto travel = [&](int state, float t0, float t1) -> Vector3 {
            const AnimatorState& s = m_controller->layers()[0].states[size_t(state)];
            const BoneTrack* track = nullptr;
            for (const TrackRef& tr : m_stateTracks[0][size_t(state)])
                if (tr.binding == m_rootBinding) track = tr.track;
            if (!track || !track->hasPosition()) return Vector3::zero();
            auto along = [&](float t) {  // continuous travel: whole loops add the clip's full run
                if (!s.loop) return track->samplePosition(std::clamp(t, 0.0f, 1.0f) * s.length);
                // Take a looping clip whose root runs steadily from 0 to 1.5. A step from 1.9 to
                // 2.2 gives 3.3 - 2.85 = 0.45 forward. Comparing the wrapped samples at 0.9 and
                // 0.2 would instead throw the object back by 1.05.
                Vector3 lap = track->samplePosition(s.length) - track->samplePosition(0);
                return lap * std::floor(t) + track->samplePosition(fractional(t) * s.length);
            };
            return along(t1) - along(t0);
        };
        // Each instance that played through the step adds its travel.
        float w = after.next >= 0 ? std::clamp(after.fadeElapsed / after.fadeDuration, 0.0f, 1.0f) : 0.0f;
        // The first branch is a state that stayed current. The second is a fade that ended in this
        // step, so the start time is the one the state had as the fade target. Switching directly
        // to a different state matches neither and adds no travel.
        if (after.state == before.state && before.state >= 0)
            m_deltaPosition += travel(after.state, before.time, after.time) * (1 - w);
        else if (after.state == before.next && before.next >= 0)
            m_deltaPosition += travel(after.state, before.nextTime, after.time) * (1 - w);
        // The target counts only if it was already fading in before the step. A fade that began
        // during this step has no earlier time to measure from.
        if (after.next >= 0 && after.next == before.next)
            m_deltaPosition += travel(after.next, before.nextTime, after.nextTime) * w;
        if (m_applyRootMotion) {
            const Binding& root = m_bindings[size_t(m_rootBinding)];
            if (root.bone) {
                // The travel comes from local positions, so it is in the space of the root bone's
                // parent and must be turned to world space before it is added to the object's
                // world position.
                const Transform* space = root.bone->parent();
                Vector3 flat{m_deltaPosition.x, 0, m_deltaPosition.z};  // the root bone keeps its height
                Vector3 world = space ? space->transformVector(flat) : flat;
                transform().setPosition(transform().position() + world);
            }
        }
    }
    writePose();
}

// Builds the pose in arrays indexed like m_bindings and touches the bones only at the end. It
// starts from the rest pose every step, so a bone that no clip moves returns to rest rather than
// keeping an old value.
void Animator::writePose() {
    const size_t n = m_bindings.size();
    // The buffers are members so that their memory is reused from step to step.
    Scratch& sc = m_scratch;
    sc.pos.resize(n);
    sc.rot.resize(n);
    sc.curP.resize(n);
    sc.nextP.resize(n);
    sc.curR.resize(n);
    sc.nextR.resize(n);
    sc.has.resize(n);
    auto& pos = sc.pos;
    auto& rot = sc.rot;
    auto& curP = sc.curP;
    auto& nextP = sc.nextP;
    auto& curR = sc.curR;
    auto& nextR = sc.nextR;
    auto& has = sc.has;  // bits: 1 current position, 2 current rotation, 4 next position, 8 next rotation
    for (size_t i = 0; i < n; ++i) {
        pos[i] = m_bindings[i].restPosition;
        rot[i] = m_bindings[i].restRotation;
    }
    // Layers are applied in order, each blended over the result of those below it. Layer 0 is the
    // base and counts fully whatever weight it is given.
    for (size_t li = 0; li < m_layers.size(); ++li) {
        const Layer& l = m_layers[li];
        if (l.state < 0) continue;
        float layerWeight = li == 0 ? 1.0f : m_controller->layers()[li].weight;
        if (layerWeight <= 0) continue;
        // The sample buffers still hold values from earlier layers or steps, so an entry may be
        // read only where its bit is set. Clearing the bits for each layer is what makes the old
        // values harmless.
        std::fill(has.begin(), has.end(), 0);
        // Layers past index 31 share the last bit, because shifting a 32-bit value any further is
        // undefined.
        uint32_t bit = 1u << std::min<size_t>(li, 31);
        // Samples one state's clip into the given buffers and marks which bones received a
        // position or rotation. The source and target of a fade use separate buffers and bits, so
        // a bone keyed in only one of them can be told apart.
        auto sample = [&](int state, float time, std::vector<Vector3>& p, std::vector<Quaternion>& r, uint8_t posBit,
                          uint8_t rotBit) {
            float t = sampleTime(int(li), state, time);
            for (const TrackRef& tr : m_stateTracks[li][size_t(state)]) {
                if (!(m_bindings[size_t(tr.binding)].layerMask & bit)) continue;
                if (tr.track->hasPosition()) {
                    p[size_t(tr.binding)] = tr.track->samplePosition(t);
                    has[size_t(tr.binding)] |= posBit;
                }
                if (tr.track->hasRotation()) {
                    r[size_t(tr.binding)] = tr.track->sampleRotation(t);
                    has[size_t(tr.binding)] |= rotBit;
                }
            }
        };
        sample(l.state, l.time, curP, curR, 1, 2);
        float w = 0;
        if (l.next >= 0) {
            sample(l.next, l.nextTime, nextP, nextR, 4, 8);
            w = std::clamp(l.fadeElapsed / l.fadeDuration, 0.0f, 1.0f);
        }
        for (size_t i = 0; i < n; ++i) {
            uint8_t h = has[i];
            if (!h) continue;
            // 5 is bits 1 and 4: a position from either side of the fade. A side without a key
            // stands in with the pose so far, so a bone keyed only in the target eases in from the
            // lower layers. From 0 towards 2 at w = 0.25 it gives 0.5.
            if (h & 5) {
                Vector3 a = (h & 1) ? curP[i] : pos[i];
                Vector3 b = (h & 4) ? nextP[i] : pos[i];
                Vector3 v = l.next >= 0 ? Vector3::lerp(a, b, w) : a;
                pos[i] = Vector3::lerp(pos[i], v, layerWeight);
            }
            // 10 is bits 2 and 8, the same rule for rotations. At full weight the result is taken
            // as it is, which saves a slerp.
            if (h & 10) {
                Quaternion a = (h & 2) ? curR[i] : rot[i];
                Quaternion b = (h & 8) ? nextR[i] : rot[i];
                Quaternion v = l.next >= 0 ? Quaternion::slerp(a, b, w) : a;
                rot[i] = layerWeight >= 1 ? v : Quaternion::slerp(rot[i], v, layerWeight);
            }
        }
    }
    // Leaving the clip's x and z on the bone would show the travel twice, once on the object and
    // once on the bone. The height still comes from the clip.
    if (m_applyRootMotion && m_rootBinding >= 0) {
        // The object carries the horizontal travel; the root bone stays over it.
        pos[size_t(m_rootBinding)].x = m_bindings[size_t(m_rootBinding)].restPosition.x;
        pos[size_t(m_rootBinding)].z = m_bindings[size_t(m_rootBinding)].restPosition.z;
    }
    for (size_t i = 0; i < n; ++i) {
        Transform* bone = m_bindings[i].bone;
        // A destroyed bone keeps its slot with a null pointer, because tracks and m_rootBinding
        // refer to bindings by index and removing one would shift the rest.
        if (!bone) continue;
        bone->setLocalPosition(pos[i]);
        bone->setLocalRotation(rot[i]);
    }
}

}  // namespace host
