// Keyframed bone animation: per bone, position keys (linearly interpolated) and rotation keys
// (spherically interpolated) over a clip of fixed length. Clips are content data: JSON files under
// the content folder's "anim/clips", read once into a library and shared by name.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/core/Reflection.h"
#include "host/math/Math.h"
#include "host/render/Asset.h"

namespace host {

// How a clip continues past its end (the legacy player reads it; animator states use their loop flag).
#define HOST_WRAP_MODE(X) X(Default, 0) X(Once, 1) X(Loop, 2) X(PingPong, 4) X(ClampForever, 8)
HOST_ENUM(WrapMode, int32_t, HOST_WRAP_MODE)
#undef HOST_WRAP_MODE

struct PositionKey {
    float time = 0;  // [Units: s]
    Vector3 value;   // local position
};
struct RotationKey {
    float time = 0;  // [Units: s]
    Quaternion value;  // local rotation, unit
};

// The keys of one bone, found on the skeleton by its object name. Keys are sorted by time.
struct BoneTrack {
    std::string bone;
    std::vector<PositionKey> positions;  // empty: the clip leaves the position alone
    std::vector<RotationKey> rotations;  // empty: the clip leaves the rotation alone

    bool hasPosition() const { return !positions.empty(); }
    bool hasRotation() const { return !rotations.empty(); }
    Vector3 samplePosition(float t) const;    // held before the first key and after the last
    Quaternion sampleRotation(float t) const;
};

class AnimationClip : public Asset<AnimationClip> {
public:
    static const TypeInfo& staticType();
    static std::shared_ptr<AnimationClip> create(std::string name, float length);

    float length() const { return m_length; }   // [Units: s] [Limit: >= 0]
    void setLength(float seconds);              // negative or non-finite refused with a warning
    WrapMode wrapMode() const { return m_wrapMode; }
    void setWrapMode(WrapMode m) { m_wrapMode = m; }

    const std::vector<BoneTrack>& tracks() const { return m_tracks; }
    const BoneTrack* track(std::string_view bone) const;  // null when the clip has none for it
    // Adds or replaces the bone's track; keys are sorted by time. Answers the stored track.
    BoneTrack& setTrack(BoneTrack track);

    // A clip from its content form:
    //   {"name": "Walk", "length": 1.0, "wrapMode": "Loop",
    //    "tracks": [{"bone": "Bip01 L Thigh", "positions": [[t, x, y, z], ...],
    //                "rotations": [[t, x, y, z, w], ...] or "euler": [[t, ex, ey, ez], ...]}]}
    // none, with the reason in `error`, when a field is malformed.
    static std::shared_ptr<AnimationClip> fromJson(const nlohmann::json& j, std::string& error);
    nlohmann::json toJson() const;

    AnimationClip(std::string name, float length);

private:
    float m_length = 0;
    WrapMode m_wrapMode = WrapMode::Default;
    std::vector<BoneTrack> m_tracks;
};

// Every clip of the content folder's "anim/clips/*.json" files (each {"clips": [...]}), read on first
// use, plus clips that code adds. Main thread only.
class AnimationLibrary {
public:
    // The clip of that name; none, with one warning per name, when there is no such clip.
    static std::shared_ptr<AnimationClip> clip(std::string_view name);
    static bool has(std::string_view name);
    static void add(std::shared_ptr<AnimationClip> clip);  // replaces a clip of the same name
    static std::vector<std::string> names();               // sorted
    // Reads one file of clips into the library; false (logged) when it is unreadable or malformed.
    static bool loadFile(const std::string& path);
    static void reset();                                    // forgets everything; the next use reads again
};

}  // namespace host
