/*
 * Samples keyframed bone tracks, converts clips to and from JSON, and keeps a process-wide store
 * of clips by name. Tracks enter a clip through setTrack, which sorts the keys and makes the
 * rotations unit length, and the sampling code relies on both. Lookups in the store first scan the
 * content folder once. Each file found goes through loadFile and fromJson, and its clips are
 * stored only if the whole file is well formed. The store hands out shared pointers, so a clip in
 * use outlives its replacement or a reset.
 */
#include "host/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"

namespace host {

using nlohmann::json;

namespace {

// Index of the last key at or before t, given at least two keys and t inside them.
template <typename K>
size_t segmentAt(const std::vector<K>& keys, float t) {
    // upper_bound finds the first key later than t, so the key before it starts the segment. With
    // keys at 0, 1 and 2 and t = 1 it stops at the key at 2, and the answer is 1. Callers return
    // early at both ends, which is why index + 1 is a valid key.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const K& k) { return v < k.time; });
    return static_cast<size_t>(it - keys.begin()) - 1;
}

// How far t lies from a to b: keys at 1.0 and 1.5 with t = 1.2 give 0.2 / 0.5 = 0.4. Two keys at
// the same time would divide by zero, so they answer 1, the later key.
template <typename K>
float fractionIn(const K& a, const K& b, float t) {
    float span = b.time - a.time;
    return span > 0 ? (t - a.time) / span : 1.0f;
}

// Demands exactly `count` finite numbers. Once it has passed, the callers can index the row and
// convert its entries without a type error being thrown.
bool finiteNumbers(const json& row, size_t count) {
    if (!row.is_array() || row.size() != count) return false;
    for (const json& v : row)
        if (!v.is_number() || !std::isfinite(v.get<double>())) return false;
    return true;
}

}  // namespace

// The early returns do more than hold the end poses: they establish what segmentAt needs, at least
// two keys and t strictly between the first and the last. An empty track answers zero, which is
// not "leave alone", so test hasPosition before using the result.
Vector3 BoneTrack::samplePosition(float t) const {
    if (positions.empty()) return Vector3::zero();
    if (t <= positions.front().time || positions.size() == 1) return positions.front().value;
    if (t >= positions.back().time) return positions.back().value;
    size_t i = segmentAt(positions, t);
    const PositionKey& a = positions[i];
    const PositionKey& b = positions[i + 1];
    return Vector3::lerp(a.value, b.value, fractionIn(a, b, t));
}

// Follows samplePosition step for step, but blends with slerp, which expects the unit quaternions
// that setTrack stores. Without keys it answers the identity, so test hasRotation first.
Quaternion BoneTrack::sampleRotation(float t) const {
    if (rotations.empty()) return Quaternion::identity();
    if (t <= rotations.front().time || rotations.size() == 1) return rotations.front().value;
    if (t >= rotations.back().time) return rotations.back().value;
    size_t i = segmentAt(rotations, t);
    const RotationKey& a = rotations[i];
    const RotationKey& b = rotations[i + 1];
    return Quaternion::slerp(a.value, b.value, fractionIn(a, b, t));
}

const TypeInfo& AnimationClip::staticType() {
    static const TypeInfo* info = makeAssetType("AnimationClip");
    return *info;
}

// The name is set first because setLength prints it when it refuses a value. A refused length
// leaves the clip at 0 seconds.
AnimationClip::AnimationClip(std::string name, float length) {
    setName(std::move(name));
    setLength(length);
}

std::shared_ptr<AnimationClip> AnimationClip::create(std::string name, float length) {
    return std::make_shared<AnimationClip>(std::move(name), length);
}

void AnimationClip::setLength(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        Log::warning("AnimationClip: refusing the length " + std::to_string(seconds) + " of " + name());
        return;
    }
    m_length = seconds;
}

const BoneTrack* AnimationClip::track(std::string_view bone) const {
    for (const BoneTrack& t : m_tracks)
        if (t.bone == bone) return &t;
    return nullptr;
}

// Replaces in place, so a bone keeps its position in the track list. The returned reference and
// other pointers to tracks last only until a track is added, since growing the vector may move
// them.
BoneTrack& AnimationClip::setTrack(BoneTrack track) {
    auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    // A stable sort keeps keys that share a time in the order they were given, so a deliberate
    // jump between two values at one instant survives.
    std::stable_sort(track.positions.begin(), track.positions.end(), byTime);
    std::stable_sort(track.rotations.begin(), track.rotations.end(), byTime);
    for (RotationKey& k : track.rotations) k.value = k.value.normalized();
    for (BoneTrack& t : m_tracks)
        if (t.bone == track.bone) {
            t = std::move(track);
            return t;
        }
    m_tracks.push_back(std::move(track));
    return m_tracks.back();
}

// Stops at the first malformed field and drops the half-built clip. Only the name is required: a
// missing length means 0 and is not worked out from the keys. Fields it does not know are ignored.
std::shared_ptr<AnimationClip> AnimationClip::fromJson(const json& j, std::string& error) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
        error = "a clip needs a name";
        return nullptr;
    }
    std::string name = j["name"].get<std::string>();
    auto fail = [&](const std::string& why) {
        error = "clip '" + name + "': " + why;
        return nullptr;
    };
    float length = 0;
    if (j.contains("length")) {
        if (!j["length"].is_number() || !std::isfinite(j["length"].get<double>()) || j["length"].get<double>() < 0)
            return fail("the length must be a number of seconds, 0 or more");
        length = j["length"].get<float>();
    }
    auto clip = create(name, length);
    if (j.contains("wrapMode")) {
        if (!j["wrapMode"].is_string()) return fail("wrapMode must be a name");
        auto mode = enumTable<WrapMode>().valueOf(j["wrapMode"].get<std::string>(), true);
        if (!mode) return fail("unknown wrapMode " + j["wrapMode"].get<std::string>());
        clip->setWrapMode(static_cast<WrapMode>(*mode));
    }
    if (!j.contains("tracks")) return clip;
    if (!j["tracks"].is_array()) return fail("tracks must be a list");
    std::set<std::string> seen;
    for (const json& tj : j["tracks"]) {
        if (!tj.is_object() || !tj.contains("bone") || !tj["bone"].is_string())
            return fail("every track needs a bone name");
        BoneTrack track;
        track.bone = tj["bone"].get<std::string>();
        // setTrack would let the second track silently replace the first, so a repeated bone is
        // refused here.
        if (!seen.insert(track.bone).second) return fail("two tracks for " + track.bone);
        if (tj.contains("positions")) {
            if (!tj["positions"].is_array()) return fail(track.bone + ": positions must be a list");
            for (const json& row : tj["positions"]) {
                if (!finiteNumbers(row, 4)) return fail(track.bone + ": a position key is [t, x, y, z]");
                track.positions.push_back({row[0].get<float>(), {row[1].get<float>(), row[2].get<float>(), row[3].get<float>()}});
            }
        }
        // Both forms fill the same rotation list, so accepting the two together would mix their
        // keys.
        if (tj.contains("rotations") && tj.contains("euler")) return fail(track.bone + ": rotations or euler, not both");
        if (tj.contains("rotations")) {
            if (!tj["rotations"].is_array()) return fail(track.bone + ": rotations must be a list");
            for (const json& row : tj["rotations"]) {
                if (!finiteNumbers(row, 5)) return fail(track.bone + ": a rotation key is [t, x, y, z, w]");
                Quaternion q{row[1].get<float>(), row[2].get<float>(), row[3].get<float>(), row[4].get<float>()};
                // The dot product is the squared length, so this refuses quaternions shorter than
                // about 0.0001. They have no usable direction, and setTrack is about to normalize
                // them.
                if (Quaternion::dot(q, q) < 1e-8f) return fail(track.bone + ": a zero rotation");
                track.rotations.push_back({row[0].get<float>(), q});
            }
        }
        if (tj.contains("euler")) {
            if (!tj["euler"].is_array()) return fail(track.bone + ": euler must be a list");
            for (const json& row : tj["euler"]) {
                if (!finiteNumbers(row, 4)) return fail(track.bone + ": an euler key is [t, x, y, z] in degrees");
                // Euler angles become quaternions on reading and are not kept, so toJson writes
                // such a track back under "rotations".
                track.rotations.push_back(
                    {row[0].get<float>(), Quaternion::euler(row[1].get<float>(), row[2].get<float>(), row[3].get<float>())});
            }
        }
        // The rows may come in any time order, because setTrack sorts them.
        clip->setTrack(std::move(track));
    }
    return clip;
}

// Writes the form that fromJson reads. A Default wrap mode and empty key lists are left out, since
// reading takes their absence to mean the same.
json AnimationClip::toJson() const {
    json j;
    j["name"] = name();
    j["length"] = m_length;
    if (m_wrapMode != WrapMode::Default) j["wrapMode"] = enumName(m_wrapMode);
    json tracks = json::array();
    for (const BoneTrack& t : m_tracks) {
        json tj;
        tj["bone"] = t.bone;
        if (!t.positions.empty()) {
            json rows = json::array();
            for (const PositionKey& k : t.positions) rows.push_back({k.time, k.value.x, k.value.y, k.value.z});
            tj["positions"] = rows;
        }
        if (!t.rotations.empty()) {
            json rows = json::array();
            for (const RotationKey& k : t.rotations)
                rows.push_back({k.time, k.value.x, k.value.y, k.value.z, k.value.w});
            tj["rotations"] = rows;
        }
        tracks.push_back(std::move(tj));
    }
    j["tracks"] = std::move(tracks);
    return j;
}

// ---- the library ---------------------------------------------------------------------------

namespace {

// Both containers use std::less<> so that they can be searched with a string_view without building
// a string. `warned` holds the missing names already reported.
struct Library {
    bool scanned = false;
    std::map<std::string, std::shared_ptr<AnimationClip>, std::less<>> clips;
    std::set<std::string, std::less<>> warned;
};

Library& library() {
    // A local static is built on first use, so code running during static initialization can reach
    // it too.
    static Library lib;
    return lib;
}

void scanContent() {
    Library& lib = library();
    if (lib.scanned) return;
    // Set before the files are read, so a folder with missing or broken files is not scanned again
    // on each lookup. Only reset() allows another scan.
    lib.scanned = true;
    std::string folder = Files::join(Paths::streamingAssetsFolder(), "anim/clips");
    for (const std::string& file : Files::listFiles(folder, ".json")) AnimationLibrary::loadFile(Files::join(folder, file));
}

}  // namespace

// Does not trigger the folder scan itself. If it is called before the first lookup, the later scan
// can replace its clips with content clips of the same name.
bool AnimationLibrary::loadFile(const std::string& path) {
    auto text = Files::readText(path, size_t(64) << 20);
    if (!text) return false;
    // With exceptions turned off, a syntax error gives a discarded value, which the next test
    // catches.
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("clips") || !j["clips"].is_array()) {
        Log::error("AnimationLibrary: " + path + " is not a clip file");
        return false;
    }
    // Clips are gathered here first, so one bad clip rejects the file and leaves the library as it
    // was. If a file repeats a name, the later clip wins.
    std::vector<std::shared_ptr<AnimationClip>> read;
    for (const json& cj : j["clips"]) {
        std::string error;
        auto clip = AnimationClip::fromJson(cj, error);
        if (!clip) {
            Log::error("AnimationLibrary: " + path + ": " + error);
            return false;
        }
        read.push_back(std::move(clip));
    }
    for (auto& c : read) library().clips[c->name()] = std::move(c);
    return true;
}

std::shared_ptr<AnimationClip> AnimationLibrary::clip(std::string_view name) {
    scanContent();
    Library& lib = library();
    auto it = lib.clips.find(name);
    if (it != lib.clips.end()) return it->second;
    // insert reports true only for a name not seen before, which limits the warning to one per
    // name. The miss itself is not remembered, so a clip added later under that name is found.
    if (lib.warned.insert(std::string(name)).second)
        Log::warning("AnimationLibrary: no clip named '" + std::string(name) + "'");
    return nullptr;
}

bool AnimationLibrary::has(std::string_view name) {
    scanContent();
    return library().clips.count(name) > 0;
}

void AnimationLibrary::add(std::shared_ptr<AnimationClip> clip) {
    if (!clip) return;
    // The scan has to come first. Otherwise the first lookup would run it later and could
    // overwrite this clip with a content clip of the same name.
    scanContent();
    library().clips[clip->name()] = std::move(clip);
}

std::vector<std::string> AnimationLibrary::names() {
    scanContent();
    std::vector<std::string> out;
    for (const auto& [n, c] : library().clips) out.push_back(n);
    return out;
}

// Clips added by code are lost as well, and missing names will be warned about again.
void AnimationLibrary::reset() { library() = Library{}; }

}  // namespace host
