// Small skeletons and clips built in code for the animation suites.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "host/anim/AnimationClip.h"
#include "host/core/World.h"

namespace animtest {

using namespace host;

// rig -> Hips -> Spine -> Head, Hips -> LegL; bones start at identity rotation.
struct Rig {
    SceneObject* root = nullptr;
    Transform* hips = nullptr;
    Transform* spine = nullptr;
    Transform* head = nullptr;
    Transform* leg = nullptr;

    explicit Rig(World& w, const std::string& name = "rig") {
        root = w.createObject(name);
        hips = &w.createObject("Hips")->transform();
        spine = &w.createObject("Spine")->transform();
        head = &w.createObject("Head")->transform();
        leg = &w.createObject("LegL")->transform();
        hips->setParent(&root->transform(), false);
        spine->setParent(hips, false);
        head->setParent(spine, false);
        leg->setParent(hips, false);
        hips->setLocalPosition({0, 1, 0});
        spine->setLocalPosition({0, 0.3f, 0});
        head->setLocalPosition({0, 0.4f, 0});
        leg->setLocalPosition({0.1f, 0, 0});
    }
};

// A clip of `length` seconds turning `bone` about y from `fromDeg` to `toDeg`.
inline std::shared_ptr<AnimationClip> turnClip(const std::string& name, const std::string& bone, float fromDeg,
                                               float toDeg, float length = 1.0f) {
    auto c = AnimationClip::create(name, length);
    BoneTrack t;
    t.bone = bone;
    t.rotations = {{0, Quaternion::euler(0, fromDeg, 0)}, {length, Quaternion::euler(0, toDeg, 0)}};
    c->setTrack(t);
    return c;
}

// A clip holding `bone` at a yaw of `deg` for `length` seconds.
inline std::shared_ptr<AnimationClip> holdClip(const std::string& name, const std::string& bone, float deg,
                                               float length = 1.0f) {
    return turnClip(name, bone, deg, deg, length);
}

// Steps the world through `seconds` in frames of 1/16 s (frames are capped at 0.1 s; sixteenths add exactly).
inline void runFor(World& w, float seconds) {
    int n = int(std::lround(seconds * 16));
    for (int i = 0; i < n; ++i) w.step(1.0f / 16);
}

// Signed yaw of a local rotation in degrees (-180..180].
inline float yawOf(const Transform& t) {
    float y = t.localRotation().yaw();
    return y;
}

}  // namespace animtest
