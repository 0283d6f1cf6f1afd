/*
 * Builds animation controllers, meaning layers of states, the transitions between them and the
 * parameters that drive those, from JSON files or from code. load looks a name up in a
 * process-wide cache and, on a miss, reads and parses the file, hands the JSON to fromJson and
 * caches the result. fromJson fills a new controller through addParameter, addLayer and addState,
 * in that order, because transitions and conditions are stored as indexes that the find functions
 * look up in what was added before. The first bad entry drops the whole controller and leaves a
 * message.
 */
#include "host/anim/AnimatorController.h"

#include <array>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"

namespace host {

using nlohmann::json;

// Table-driven CRC-32 with the reflected polynomial 0xEDB88320, initial value and final xor all
// ones, so "123456789" gives 0xCBF43926. The cast keeps the bits, so hashes with the top bit set
// come out negative. Case matters.
int32_t animatorHash(std::string_view name) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Eight shifts take one byte value through the polynomial, so the loop over the name
            // can handle a byte per lookup instead of a bit at a time.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char ch : name) crc = table[(crc ^ ch) & 0xFF] ^ (crc >> 8);
    return static_cast<int32_t>(crc ^ 0xFFFFFFFFu);
}

// Three full passes, so a more exact match wins wherever it stands in the list. With states
// "GetUp.Idle" and "Idle" in that order, "Idle" returns 1, by path; a single pass testing all
// three forms would stop at 0. A short name shared by several states gives the first of them, and
// no match gives -1.
int AnimatorLayer::findState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].fullPath == n) return int(i);
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].path == n) return int(i);
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return int(i);
    return -1;
}

// Same precedence as the lookup by text: full path, then path, then short name, so a name and its
// hash pick the same state unless two different strings collide.
int AnimatorLayer::findState(int32_t hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].fullPathHash == hash) return int(i);
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].pathHash == hash) return int(i);
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].shortNameHash == hash) return int(i);
    return -1;
}

const TypeInfo& AnimatorController::staticType() {
    static const TypeInfo* info = makeAssetType("AnimatorController");
    return *info;
}

AnimatorController::AnimatorController(std::string name) { setName(std::move(name)); }

int AnimatorController::findParameter(std::string_view n) const {
    for (size_t i = 0; i < m_parameters.size(); ++i)
        if (m_parameters[i].name == n) return int(i);
    return -1;
}

// Compares only the stored hash, so on a collision the parameter added first is returned.
int AnimatorController::findParameter(int32_t hash) const {
    for (size_t i = 0; i < m_parameters.size(); ++i)
        if (m_parameters[i].hash == hash) return int(i);
    return -1;
}

// Returns the new index, which conditions store in place of the name; parameters are only appended
// here, so earlier indexes keep their meaning. The hash has to be taken before the name is moved
// away. Uniqueness is up to the caller; fromJson checks it first.
int AnimatorController::addParameter(std::string name, AnimatorControllerParameterType type) {
    AnimatorParameter p;
    p.hash = animatorHash(name);
    p.name = std::move(name);
    p.type = type;
    m_parameters.push_back(std::move(p));
    return int(m_parameters.size()) - 1;
}

// Stores the weight as given; fromJson clamps it before calling. The returned index is what
// addState and addTransition expect.
int AnimatorController::addLayer(std::string name, std::vector<std::string> maskRoots, float weight) {
    AnimatorLayer l;
    l.name = std::move(name);
    l.maskRoots = std::move(maskRoots);
    l.weight = weight;
    m_layers.push_back(std::move(l));
    return int(m_layers.size()) - 1;
}

// Derives the three names a state can be found by. In layer "Base", path "GetUp.GetUpFromBelly"
// gives the short name "GetUpFromBelly" and the full path "Base.GetUp.GetUpFromBelly". The layer
// must be a valid index, as it is not checked.
int AnimatorController::addState(int layer, std::string path, std::shared_ptr<AnimationClip> clip, bool loop,
                                 float speed, float length) {
    AnimatorLayer& l = m_layers[size_t(layer)];
    AnimatorState s;
    size_t dot = path.rfind('.');
    s.name = dot == std::string::npos ? path : path.substr(dot + 1);
    s.path = path;
    s.fullPath = l.name + "." + path;
    s.shortNameHash = animatorHash(s.name);
    s.pathHash = animatorHash(s.path);
    s.fullPathHash = animatorHash(s.fullPath);
    // A negative length means "take the clip's", or 0 without a clip; an explicit 0 is kept. This
    // must come before the clip is moved into the state on the next line.
    s.length = length >= 0 ? length : (clip ? clip->length() : 0.0f);
    s.clip = std::move(clip);
    s.loop = loop;
    s.speed = speed;
    l.states.push_back(std::move(s));
    return int(l.states.size()) - 1;
}

// The caller fills in the rest through the returned reference, which holds only until another
// transition is added to the layer, since the vector may then reallocate.
AnimatorTransition& AnimatorController::addTransition(int layer, int from, int to) {
    AnimatorLayer& l = m_layers[size_t(layer)];
    AnimatorTransition t;
    t.from = from;
    t.to = to;
    l.transitions.push_back(t);
    return l.transitions.back();
}

// ---- the content form ----------------------------------------------------------------------

namespace {

// The type test comes first because get<double> throws on a string or an object.
bool finiteNumber(const json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

std::optional<ConditionMode> conditionMode(const std::string& s) {
    static const std::pair<const char*, ConditionMode> modes[] = {
        {"If", ConditionMode::If},         {"IfNot", ConditionMode::IfNot},   {"Greater", ConditionMode::Greater},
        {"Less", ConditionMode::Less},     {"Equals", ConditionMode::Equals}, {"NotEqual", ConditionMode::NotEqual}};
    for (const auto& [n, m] : modes)
        if (s == n) return m;
    return std::nullopt;
}

}  // namespace

// Returns null with `error` set at the first entry it refuses. The half-built controller is held
// only by the local pointer, so it goes away with the return.
std::shared_ptr<AnimatorController> AnimatorController::fromJson(const json& j, std::string& error) {
    if (!j.is_object()) {
        error = "a controller is a JSON object";
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>(j.value("name", std::string("Controller")));
    // Prefixes the controller's name and returns a null pointer, so a check can report and leave
    // in one statement.
    auto fail = [&](const std::string& why) {
        error = c->name() + ": " + why;
        return nullptr;
    };
    if (j.contains("rootMotionBone")) {
        if (!j["rootMotionBone"].is_string()) return fail("rootMotionBone must be a bone name");
        c->setRootMotionBone(j["rootMotionBone"].get<std::string>());
    }
    if (j.contains("parameters")) {
        if (!j["parameters"].is_array()) return fail("parameters must be a list");
        for (const json& pj : j["parameters"]) {
            if (!pj.is_object() || !pj.contains("name") || !pj["name"].is_string() || !pj.contains("type") ||
                !pj["type"].is_string())
                return fail("a parameter needs a name and a type");
            std::string name = pj["name"].get<std::string>();
            auto type = enumTable<AnimatorControllerParameterType>().valueOf(pj["type"].get<std::string>(), true);
            if (!type) return fail("parameter " + name + " has an unknown type");
            // With two equal names, findParameter would always return the first, and the second
            // could not be reached by name.
            if (c->findParameter(name) >= 0) return fail("two parameters named " + name);
            // This reference points into the parameter list and is good only until the next
            // addParameter, so it stays within one pass of the loop.
            AnimatorParameter& p = c->editableParameter(c->addParameter(name, AnimatorControllerParameterType(*type)));
            if (pj.contains("default")) {
                const json& d = pj["default"];
                switch (p.type) {
                    case AnimatorControllerParameterType::Float:
                        if (!finiteNumber(d)) return fail("parameter " + name + " needs a number");
                        p.defaultFloat = d.get<float>();
                        break;
                    case AnimatorControllerParameterType::Int:
                        // Tests the JSON type, not the value: 2 is accepted, 2.0 is refused.
                        if (!d.is_number_integer()) return fail("parameter " + name + " needs a whole number");
                        p.defaultInt = d.get<int32_t>();
                        break;
                    // Takes every kind but Float and Int, Bool and Trigger among them, so a
                    // trigger can start out set.
                    default:
                        if (!d.is_boolean()) return fail("parameter " + name + " needs true or false");
                        p.defaultBool = d.get<bool>();
                }
            }
        }
    }
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty()) return fail("no layers");
    for (const json& lj : j["layers"]) {
        if (!lj.is_object() || !lj.contains("name") || !lj["name"].is_string()) return fail("a layer needs a name");
        std::vector<std::string> mask;
        if (lj.contains("mask")) {
            if (!lj["mask"].is_array()) return fail("a layer mask is a list of bone names");
            for (const json& b : lj["mask"]) {
                if (!b.is_string()) return fail("a layer mask is a list of bone names");
                mask.push_back(b.get<std::string>());
            }
        }
        float weight = 1;
        if (lj.contains("weight")) {
            if (!finiteNumber(lj["weight"])) return fail("a layer weight is a number");
            // Out-of-range weights are pulled in instead of refused: 1.5 loads as 1 and -0.2 as 0.
            weight = std::clamp(lj["weight"].get<float>(), 0.0f, 1.0f);
        }
        int li = c->addLayer(lj["name"].get<std::string>(), std::move(mask), weight);
        if (!lj.contains("states") || !lj["states"].is_array() || lj["states"].empty())
            return fail("layer " + lj["name"].get<std::string>() + " has no states");
        for (const json& sj : lj["states"]) {
            if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string()) return fail("a state needs a name");
            std::string path = sj["name"].get<std::string>();
            // A trailing dot would leave the short name empty, since addState takes what follows
            // the last dot.
            if (path.empty() || path.front() == '.' || path.back() == '.') return fail("bad state name '" + path + "'");
            // Only the path has to be unique within the layer. "GetUp.Idle" and "Fall.Idle" may
            // stand together, though looking up plain "Idle" then finds whichever was listed
            // first.
            for (const AnimatorState& other : c->m_layers[size_t(li)].states)
                if (other.path == path) return fail("two states named " + path);
            std::shared_ptr<AnimationClip> clip;
            if (sj.contains("clip")) {
                if (!sj["clip"].is_string()) return fail("state " + path + ": clip is a clip name");
                clip = AnimationLibrary::clip(sj["clip"].get<std::string>());
                // A clip that is named must exist, but a state may leave the clip out; its length
                // is then the one given, or 0.
                if (!clip) return fail("state " + path + ": no clip named " + sj["clip"].get<std::string>());
            }
            // -1 tells addState that no length was given; an explicit negative length is refused
            // below, so the two cannot be confused.
            float length = -1, speed = 1;
            if (sj.contains("length")) {
                if (!finiteNumber(sj["length"]) || sj["length"].get<double>() < 0) return fail("state " + path + ": bad length");
                length = sj["length"].get<float>();
            }
            if (sj.contains("speed")) {
                if (!finiteNumber(sj["speed"])) return fail("state " + path + ": bad speed");
                speed = sj["speed"].get<float>();
            }
            bool loop = sj.value("loop", false);
            int si = c->addState(li, path, std::move(clip), loop, speed, length);
            // A tag that is not a string is skipped without an error, unlike the fields above.
            if (sj.contains("tag") && sj["tag"].is_string()) c->m_layers[size_t(li)].states[size_t(si)].tag = sj["tag"];
        }
        // Safe to hold for the rest of this pass, because the layer list grows only at the next
        // addLayer.
        AnimatorLayer& layer = c->m_layers[size_t(li)];
        // Accepts a full path, a path or a short name, as findState does. Without this entry the
        // layer keeps the default it was created with.
        if (lj.contains("defaultState")) {
            if (!lj["defaultState"].is_string() || layer.findState(lj["defaultState"].get<std::string>()) < 0)
                return fail("layer " + layer.name + ": the default state is not one of its states");
            layer.defaultState = layer.findState(lj["defaultState"].get<std::string>());
        }
        if (!lj.contains("transitions")) continue;
        if (!lj["transitions"].is_array()) return fail("layer " + layer.name + ": transitions must be a list");
        for (const json& tj : lj["transitions"]) {
            if (!tj.is_object() || !tj.contains("from") || !tj["from"].is_string() || !tj.contains("to") ||
                !tj["to"].is_string())
                return fail("layer " + layer.name + ": a transition needs from and to");
            std::string from = tj["from"].get<std::string>(), to = tj["to"].get<std::string>();
            // "*" stands for any state and is stored as -1. As a target it has no such meaning and
            // is looked up like another name.
            int fi = from == "*" ? -1 : layer.findState(from);
            int ti = layer.findState(to);
            // findState also answers -1 for an unknown name, so the text is tested again;
            // otherwise a misspelt "from" would become a transition from any state.
            if ((from != "*" && fi < 0) || ti < 0)
                return fail("layer " + layer.name + ": transition " + from + " -> " + to + " names an unknown state");
            AnimatorTransition t;
            t.from = fi;
            t.to = ti;
            // Presence alone turns the exit time on, so an explicit 0 counts as having one.
            if (tj.contains("exitTime")) {
                if (!finiteNumber(tj["exitTime"])) return fail("transition " + from + " -> " + to + ": bad exitTime");
                t.hasExitTime = true;
                t.exitTime = tj["exitTime"].get<float>();
            }
            if (tj.contains("duration")) {
                if (!finiteNumber(tj["duration"]) || tj["duration"].get<double>() < 0)
                    return fail("transition " + from + " -> " + to + ": bad duration");
                t.duration = tj["duration"].get<float>();
            }
            t.fixedDuration = tj.value("fixed", false);
            if (tj.contains("offset")) {
                if (!finiteNumber(tj["offset"])) return fail("transition " + from + " -> " + to + ": bad offset");
                t.offset = tj["offset"].get<float>();
            }
            t.canTransitionToSelf = tj.value("canTransitionToSelf", false);
            if (tj.contains("conditions")) {
                if (!tj["conditions"].is_array()) return fail("transition " + from + " -> " + to + ": conditions must be a list");
                for (const json& cj : tj["conditions"]) {
                    if (!cj.is_object() || !cj.contains("parameter") || !cj["parameter"].is_string())
                        return fail("transition " + from + " -> " + to + ": a condition needs a parameter");
                    AnimatorCondition cond;
                    cond.parameter = c->findParameter(cj["parameter"].get<std::string>());
                    if (cond.parameter < 0)
                        return fail("transition " + from + " -> " + to + ": no parameter " + cj["parameter"].get<std::string>());
                    auto type = c->m_parameters[size_t(cond.parameter)].type;
                    bool flag = type == AnimatorControllerParameterType::Bool || type == AnimatorControllerParameterType::Trigger;
                    // Bools and triggers may leave the mode out and get If.
                    auto mode = conditionMode(cj.value("mode", std::string(flag ? "If" : "")));
                    if (!mode) return fail("transition " + from + " -> " + to + ": unknown condition mode");
                    bool flagMode = *mode == ConditionMode::If || *mode == ConditionMode::IfNot;
                    // Bools and triggers take If and IfNot; an Int takes Greater, Less, Equals and
                    // NotEqual; a Float takes only Greater and Less, as exact equality is
                    // unreliable on floating-point values.
                    if (flag != flagMode || (type == AnimatorControllerParameterType::Float &&
                                             (*mode == ConditionMode::Equals || *mode == ConditionMode::NotEqual)))
                        return fail("transition " + from + " -> " + to + ": mode does not fit " +
                                    c->m_parameters[size_t(cond.parameter)].name);
                    cond.mode = *mode;
                    if (cj.contains("threshold")) {
                        if (!finiteNumber(cj["threshold"])) return fail("transition " + from + " -> " + to + ": bad threshold");
                        cond.threshold = cj["threshold"].get<float>();
                    }
                    t.conditions.push_back(cond);
                }
            }
            // Such a transition would have nothing to wait for, so a bare from and to is refused.
            if (!t.hasExitTime && t.conditions.empty())
                return fail("transition " + from + " -> " + to + " has neither conditions nor an exit time");
            layer.transitions.push_back(std::move(t));
        }
    }
    return c;
}

namespace {
// Owns a share of each loaded controller, keeping it alive until forgetLoaded. The transparent
// comparator lets load search with a string_view without building a string.
std::map<std::string, std::shared_ptr<AnimatorController>, std::less<>>& loadedControllers() {
    static std::map<std::string, std::shared_ptr<AnimatorController>, std::less<>> m;
    return m;
}
}  // namespace

// Repeated calls with one name return the same shared object, so a change made through one holder
// is seen by the others. Failures are not cached: a later call tries the file again.
std::shared_ptr<AnimatorController> AnimatorController::load(std::string_view name) {
    auto& loaded = loadedControllers();
    if (auto it = loaded.find(name); it != loaded.end()) return it->second;
    auto path = Paths::resolveUnder(Files::join(Paths::streamingAssetsFolder(), "anim/controllers"),
                                    std::string(name) + ".json");
    if (!path || !Files::isFile(*path)) {
        Log::error("AnimatorController: no controller named '" + std::string(name) + "'");
        return nullptr;
    }
    auto text = Files::readText(*path, size_t(16) << 20);
    if (!text) return nullptr;
    // The false turns parse exceptions off; bad text yields a discarded value, which has to be
    // tested before use.
    json j = json::parse(*text, nullptr, false);
    std::string error;
    std::shared_ptr<AnimatorController> c;
    if (j.is_discarded()) error = "not JSON";
    else {
        // Fills in the requested name so that error messages carry it instead of "Controller". The
        // object test matters because indexing an array by key throws, and other non-objects are
        // left for fromJson to refuse.
        if (j.is_object() && !j.contains("name")) j["name"] = std::string(name);
        c = fromJson(j, error);
    }
    if (!c) {
        Log::error("AnimatorController: " + *path + ": " + error);
        return nullptr;
    }
    // The key is the name asked for, even when the JSON gives the controller a different one.
    loaded.emplace(std::string(name), c);
    return c;
}

// Drops only the cache's shares: controllers still held elsewhere live on, and the next load of
// the same name reads the file again and returns a separate object.
void AnimatorController::forgetLoaded() { loadedControllers().clear(); }

}  // namespace host
