// Stand-in clips and controllers: each clip is a pose function sampled into keyframes (rotations as
// Euler angles relative to the stand-ins' T-pose, a few positions), short and plain but moving the
// bones the way the state's name says.
#include <cmath>
#include <functional>

#include "app/StandIns.h"

namespace standins {

using namespace host;
using nlohmann::json;

namespace {

// One full turn in radians. Sine and cosine of kTau * u are the same at u = 0 and u = 1, which is
// what closes the looping clips.
constexpr float kTau = 6.2831853f;

// Bone rotations in degrees (applied z, then x, then y) and position offsets from the rest position.
struct Pose {
    // Being listed matters as much as the angle: sampled() makes tracks just for listed bones, so
    // a zero entry is a key at the T-pose and a missing one is no key.
    std::map<std::string, Vector3> euler;
    std::map<std::string, Vector3> offset;
    // Replaces the bone's earlier angles rather than adding to them, so a later call must repeat
    // any part it wants to keep. Returns the pose itself for chaining.
    Pose& rot(const std::string& b, float x, float y, float z) {
        euler[b] = {x, y, z};
        return *this;
    }
    Pose& move(const std::string& b, float x, float y, float z) {
        offset[b] = {x, y, z};
        return *this;
    }
};

using PoseFn = std::function<Pose(float u)>;  // u runs 0..1 through the clip

// Linear blend of two poses; a bone missing on one side blends from its rest (zero).
Pose mix(const Pose& a, const Pose& b, float t) {
    // The result lists the bones of both poses. Angles are blended number by number, not as
    // quaternions, so 0 to -150 passes through -75 and a turn keeps the direction its sign gives
    // it.
    Pose out;
    auto blend = [&](const auto& A, const auto& B, auto& O) {
        // An angle of 75 against a bone missing from the other pose gives 75 + (0 - 75) * 0.25 =
        // 56.25 at t = 0.25.
        for (const auto& [k, v] : A) O[k] = v + ((B.count(k) ? B.at(k) : Vector3::zero()) - v) * t;
        for (const auto& [k, v] : B)
            if (!A.count(k)) O[k] = v * t;
    };
    blend(a.euler, b.euler, out.euler);
    blend(a.offset, b.offset, out.offset);
    return out;
}

// Through the poses at the given fractions, smoothed.
PoseFn through(std::vector<std::pair<float, Pose>> keys) {
    // The keys are copied into the function, as it outlives the caller's poses. They must be
    // non-empty and in ascending order of fraction; two neighbouring keys with the same pose hold
    // it.
    return [keys](float u) {
        if (u <= keys.front().first) return keys.front().second;
        for (size_t i = 1; i < keys.size(); ++i)
            if (u <= keys[i].first) {
                // An earlier pass would have returned for u at or below the previous key, so the
                // divisor is above zero. With keys at 0, 0.4 and 1, u = 0.7 gives t = 0.3 / 0.6 =
                // 0.5.
                float t = (u - keys[i - 1].first) / (keys[i].first - keys[i - 1].first);
                // Smoothstep: t = 0.25 becomes 0.0625 * 2.5 = 0.156. Its slope is zero at both
                // ends, so the motion comes to rest at every key instead of turning sharply.
                t = t * t * (3 - 2 * t);
                return mix(keys[i - 1].second, keys[i].second, t);
            }
        return keys.back().second;
    };
}

// Bones listed in `top` replace those of `base` outright, zero entries included; just the bones it
// does not list come through from `base`.
Pose overlay(Pose base, const Pose& top) {
    for (const auto& [k, v] : top.euler) base.euler[k] = v;
    for (const auto& [k, v] : top.offset) base.offset[k] = v;
    return base;
}

using Rest = std::map<std::string, Vector3>;  // rest positions of a skeleton's bones

// Bones are matched by name from here on. sampled() looks the moved ones up with at(), which
// throws for a name the skeleton lacks.
Rest restOf(const SkinnedModel& m) {
    Rest r;
    for (const auto& b : m.bones) r[b.name] = b.position;
    return r;
}

// What a sampled clip keeps of tracks that never move: the animator poses unkeyed bones at rest anyway,
// the clip player leaves them as they were, so its clips keep every track.
enum class Unmoved { Drop, Keep };

using RestTurns = std::map<std::string, Quaternion>;  // rest rotations of the bones that have one

// A pose's rotations are taken from the T-pose; a bone with a rest rotation in `turns` keeps it under them.
std::shared_ptr<AnimationClip> sampled(const std::string& name, float length, WrapMode wrap, const PoseFn& f,
                                       const Rest& rest, Unmoved unmoved = Unmoved::Drop, const RestTurns& turns = {}) {
    // Eight keys a second plus one for the end, and at least three: 2 s gives 17 keys 0.125 s
    // apart, 0.2 s gives 2 + 1 = 3. The first sample is at u = 0 and the last at u = 1, so both
    // end poses are met exactly.
    int keys = std::max(3, int(std::ceil(length * 8)) + 1);
    std::map<std::string, BoneTrack> tracks;
    for (int k = 0; k < keys; ++k) {
        float u = float(k) / float(keys - 1);
        Pose p = f(u);
        // A bone gets a key at the samples whose pose lists it, so a pose function should list the
        // same bones for every u. Building on a full base pose sees to that.
        for (const auto& [bone, e] : p.euler) {
            BoneTrack& t = tracks[bone];
            t.bone = bone;
            auto turn = turns.find(bone);
            Quaternion q = Quaternion::euler(e);
            // The pose's rotation is multiplied onto the rest turn, so a zero rotation yields the
            // rest turn itself and not the identity.
            t.rotations.push_back({u * length, turn == turns.end() ? q : turn->second * q});
        }
        for (const auto& [bone, o] : p.offset) {
            BoneTrack& t = tracks[bone];
            t.bone = bone;
            // Keys hold full positions, so the pose's offset is added to where the bone rests.
            t.positions.push_back({u * length, rest.at(bone) + o});
        }
    }
    auto clip = AnimationClip::create(name, length);
    clip->setWrapMode(wrap);
    for (auto& [b, t] : tracks) {
        // A track holding one value needs one key; one holding the rest pose needs none here.
        auto same = [](const auto& keys, auto eq) {
            // An empty list counts as all the same, since front() is reached only inside the loop.
            for (const auto& k : keys)
                if (!eq(k.value, keys.front().value)) return false;
            return true;
        };
        // q and -q are the same rotation, hence the absolute value. The dot product is the cosine
        // of half the angle between the two, so the limit forgives a few hundredths of a degree of
        // float rounding.
        auto nearQ = [](Quaternion a, Quaternion b) { return std::fabs(Quaternion::dot(a, b)) > 1 - 1e-7f; };
        auto nearV = [](Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-6f; };
        if (same(t.rotations, nearQ)) t.rotations.resize(1);
        // A bone that is only turned has no position keys; the min keeps that list empty, where
        // growing it to one would add a default key.
        if (same(t.positions, nearV)) t.positions.resize(std::min<size_t>(1, t.positions.size()));
        // In Human_IdleLooking this leaves the moving head and one key for each upper arm and
        // forearm; legs, pelvis, spine and neck sit at rest and get no track. A constant away from
        // rest, such as the lowered pelvis of sitting(), stays as one key.
        if (unmoved == Unmoved::Drop) {
            if (!t.rotations.empty() && t.rotations.size() == 1 && nearQ(t.rotations[0].value, Quaternion::identity()))
                t.rotations.clear();
            if (t.positions.size() == 1 && nearV(t.positions[0].value, rest.at(b))) t.positions.clear();
            if (t.rotations.empty() && t.positions.empty()) continue;
        }
        clip->setTrack(std::move(t));
    }
    return clip;
}

// ---- the humanoid ---------------------------------------------------------------------------

const char* LT = "Bip01 L Thigh";
const char* RT = "Bip01 R Thigh";
const char* LC = "Bip01 L Calf";
const char* RC = "Bip01 R Calf";
const char* LU = "Bip01 L UpperArm";
const char* RU = "Bip01 R UpperArm";
const char* LF = "Bip01 L Forearm";
const char* RF = "Bip01 R Forearm";
// The one humanoid bone whose position these poses change, so the skeleton must have it under this
// name.
const char* PELVIS = "Bip01 Pelvis";
const char* SPINE = "Bip01 Spine";
const char* SPINE1 = "Bip01 Spine1";
const char* SPINE2 = "Bip01 Spine2";
const char* NECK = "Bip01 Neck";
const char* HEAD = "Bip01 Head";

// Standing, arms down at the sides, elbows a little bent. Every humanoid pose starts from it, so every
// clip poses the same bones and fades between clips stay clean.
Pose stand() {
    Pose p;
    // The T-pose holds the arms straight out; 75 about z brings them down, with opposite signs for
    // the two sides. As z is applied before x, a pose can swing the hanging arm with x alone,
    // provided it repeats the 75.
    p.rot(LU, 0, 0, 75).rot(RU, 0, 0, -75).rot(LF, 0, 10, 0).rot(RF, 0, -10, 0);
    // The zeros are there to list the bones, so that mixing and sampling find them in every pose
    // built on this one.
    for (const char* b : {LT, RT, LC, RC, PELVIS, SPINE, SPINE1, SPINE2, NECK, HEAD}) p.rot(b, 0, 0, 0);
    p.move(PELVIS, 0, 0, 0);
    return p;
}

// One stride cycle with u as its phase. In Walk (legs 25, arms 15, bob 0.02) at u = 0.25 the left
// thigh is at -25 and the right at 25, the left arm is at 15 against its leg, both knees are
// straight and the pelvis is 0.02 low. Half a cycle later the sides have swapped.
Pose walkPose(float u, float legs, float knees, float arms, float bob) {
    float s = std::sin(kTau * u), c = std::cos(kTau * u);
    Pose p = stand();
    p.rot(LT, -legs * s, 0, 0).rot(RT, legs * s, 0, 0);
    // Clamping at zero stops a knee from bending the wrong way. Each calf folds in the half cycle
    // in which its own thigh swings forward, towards negative x, and is straight in the other.
    p.rot(LC, knees * std::max(0.0f, c), 0, 0).rot(RC, knees * std::max(0.0f, -c), 0, 0);
    p.rot(LU, arms * s, 0, 75).rot(RU, -arms * s, 0, -75);
    p.rot(SPINE, 0, 4 * s, 0);
    // Runs at twice the stride's rate, because a cycle holds two steps and each lifts and lowers
    // the body once.
    p.move(PELVIS, 0, bob * std::cos(2 * kTau * u), 0);
    return p;
}

// The calves fold back further than the thighs swing forward, and the pelvis sinks in proportion,
// as folded legs stand shorter. A depth of 0.8 gives thighs -60, calves 96, spine 20 and a drop of
// 0.336.
Pose crouched(float depth) {  // 0 standing .. 1 squatting
    Pose p = stand();
    p.rot(LT, -75 * depth, 0, 0).rot(RT, -75 * depth, 0, 0).rot(LC, 120 * depth, 0, 0).rot(RC, 120 * depth, 0, 0);
    p.rot(SPINE, 25 * depth, 0, 0);
    p.move(PELVIS, 0, -0.42f * depth, 0);
    return p;
}

Pose kneeling() {
    // The legs and pelvis stay as the crouch leaves them (thighs -67.5, calves 108, drop 0.378);
    // the spine's 22.5 is replaced by 45, not added to it.
    Pose p = crouched(0.9f);
    p.rot(SPINE, 45, 0, 0).rot(SPINE1, 15, 0, 0).rot(LU, -50, 0, 60).rot(RU, -50, 0, -60);
    return p;
}

// One turn of the pelvis lays the figure down, and its sign picks the side: -90 for the back here,
// 90 in lyingOnBelly(). Death ends on this pose and GetUpFromBack starts from it, so a change here
// moves both.
Pose lyingOnBack() {
    Pose p = stand();
    p.rot(PELVIS, -90, 0, 0).move(PELVIS, 0, -0.82f, 0);
    p.rot(LU, 0, 0, 40).rot(RU, 0, 0, -40);
    return p;
}

Pose lyingOnBelly() {
    Pose p = stand();
    p.rot(PELVIS, 90, 0, 0).move(PELVIS, 0, -0.82f, 0);
    p.rot(LU, 0, 0, 20).rot(RU, 0, 0, -20);
    return p;
}

// With the pelvis lowered by 0.78 the thighs point straight ahead and the calves bend by just 20,
// so the legs lie stretched out in front instead of hanging as from a chair.
Pose sitting() {
    Pose p = stand();
    p.move(PELVIS, 0, -0.78f, 0).rot(LT, -90, 0, 0).rot(RT, -90, 0, 0).rot(LC, 20, 0, 0).rot(RC, 20, 0, 0);
    p.rot(SPINE, -10, 0, 0).rot(LU, 20, 0, 80).rot(RU, 20, 0, -80);
    return p;
}

// The belly pose with the arms reaching forward and the head tipped back by 40 to look ahead.
Pose prone() {
    Pose p = lyingOnBelly();
    p.rot(LU, -150, 0, 20).rot(RU, -150, 0, -20).rot(HEAD, -40, 0, 0);
    return p;
}

// `vary` gets a fresh copy of the base for each sample, so nothing builds up from one to the next.
// It sees just the sine and cosine of the phase, which agree at both ends, so the last key matches
// the first. As rot() replaces, it must write full angles: Idle gives 75 + 2 * s, not 2 * s.
PoseFn loopAround(const Pose& base, std::function<void(Pose&, float s, float c)> vary) {
    return [base, vary](float u) {
        Pose p = base;
        vary(p, std::sin(kTau * u), std::cos(kTau * u));
        return p;
    };
}

// Torso poses: only bones from the chest up (the torso layer's mask).
Pose rifleHold() {
    // Starts empty and not from stand(): the legs and pelvis go unlisted, so the torso clips carry
    // no tracks for them and leave them to the base layer.
    Pose p;
    p.rot(SPINE1, 0, -10, 0).rot(SPINE2, 0, -5, 0).rot(HEAD, 0, 12, 0);
    p.rot(RU, -35, 0, -55).rot(RF, 0, -95, 0).rot(LU, -60, 0, 35).rot(LF, 0, 55, 0);
    return p;
}
Pose pistolHold() {
    Pose p;
    // The zeros keep the listed bones the same as in rifleHold(); sampled() drops those that stay
    // at rest through a whole clip.
    p.rot(SPINE1, 0, 0, 0).rot(SPINE2, 0, 0, 0).rot(HEAD, 0, 0, 0);
    p.rot(RU, -55, 0, -70).rot(RF, 0, -30, 0).rot(LU, -50, 0, 60).rot(LF, 0, 40, 0);
    return p;
}

}  // namespace

std::vector<std::shared_ptr<AnimationClip>> humanoidClips() {
    // The model is built here just to read its bones' rest positions.
    const Rest rest = restOf(humanoid("h", "", {}));
    std::vector<std::shared_ptr<AnimationClip>> c;
    auto add = [&](const std::string& name, float len, WrapMode w, PoseFn f) {
        // The state tables further down name these clips, prefix included, as plain strings, so a
        // clip renamed here has to be renamed there too.
        c.push_back(sampled("Human_" + name, len, w, f, rest));
    };
    const Pose st = stand();
    add("Idle", 2.0f, WrapMode::Loop, loopAround(st, [](Pose& p, float s, float) {
            p.rot(SPINE1, 2 * s, 0, 0).rot(LU, 0, 0, 75 + 2 * s).rot(RU, 0, 0, -75 - 2 * s);
        }));
    add("IdleLooking", 3.0f, WrapMode::Loop, loopAround(st, [](Pose& p, float s, float) { p.rot(HEAD, 0, 50 * s, 0); }));
    // The spine turns back by as much as the pelvis tilts, so the hips shift while the chest stays
    // upright.
    add("IdleShift", 2.5f, WrapMode::Loop, loopAround(st, [](Pose& p, float s, float) {
            p.rot(PELVIS, 0, 0, 4 * s).rot(SPINE, 0, 0, -4 * s);
        }));
    add("Walk", 1.0f, WrapMode::Loop, [](float u) { return walkPose(u, 25, 35, 15, 0.02f); });
    add("Run", 0.6f, WrapMode::Loop, [](float u) {
        Pose p = walkPose(u, 45, 70, 35, 0.04f);
        // The lean of 12 replaces the spine twist from walkPose(), while its thighs, calves and
        // swinging upper arms are kept.
        return p.rot(SPINE, 12, 0, 0).rot(LF, 0, 80, 0).rot(RF, 0, -80, 0);
    });
    add("WalkHandsForward", 1.2f, WrapMode::Loop, [](float u) {
        // The arm swing is passed as 0 because both upper arms are set anew below, 5 degrees
        // either side of -80.
        Pose p = walkPose(u, 20, 30, 0, 0.02f);
        float s = std::sin(kTau * u);
        return p.rot(LU, -80 + 5 * s, 0, 75).rot(RU, -80 - 5 * s, 0, -75).rot(LF, 0, 0, 0).rot(RF, 0, 0, 0);
    });
    add("InjuredWalkDragLeg", 1.4f, WrapMode::Loop, [](float u) {
        Pose p = walkPose(u, 20, 30, 10, 0.03f);
        float s = std::sin(kTau * u);
        // The right thigh moves just between 0 and 10, never ahead of the hip, and its calf stays
        // straight, so that leg trails while the left one swings its full 20 each way.
        return p.rot(RT, 5 + 5 * s, 0, 0).rot(RC, 0, 0, 0).rot(SPINE, 10, 0, 6);
    });
    add("Crawl", 1.6f, WrapMode::Loop, [](float u) {
        float s = std::sin(kTau * u);
        Pose p = stand();
        p.rot(PELVIS, 80, 0, 0).move(PELVIS, 0, -0.65f, 0);
        // The arms pull in turn, 25 either side of -80, and the head tips back by 50 to face ahead
        // although the body is almost level.
        p.rot(LU, -80 - 25 * s, 0, 60).rot(RU, -80 + 25 * s, 0, -60).rot(HEAD, -50, 0, 0);
        p.rot(LT, 10 * s, 0, 0).rot(RT, -10 * s, 0, 0);
        return p;
    });
    // `side` is 1 for the left arm and -1 for the right: it keeps that arm's own sign on the 75
    // and turns the chest by 20 with the blow. The hit pose falls at 0.35 * 0.9 s = 0.315 s, and
    // the longer rest of the clip goes back to standing.
    auto punch = [&](const char* upper, const char* fore, float side) {
        Pose hit = st;
        hit.rot(upper, -85, 0, side * 75).rot(fore, 0, 0, 0).rot(SPINE1, 0, side * 20, 0);
        return through({{0, st}, {0.35f, hit}, {1, st}});
    };
    add("Punch", 0.9f, WrapMode::Once, punch(RU, RF, -1));
    add("Punch2", 0.9f, WrapMode::Once, punch(LU, LF, 1));
    auto kick = [&](const char* thigh, const char* calf) {
        Pose hit = st;
        hit.rot(thigh, -70, 0, 0).rot(calf, 10, 0, 0).rot(SPINE, -10, 0, 0);
        return through({{0, st}, {0.4f, hit}, {1, st}});
    };
    add("Kick", 1.0f, WrapMode::Once, kick(RT, RC));
    add("Kick2", 1.0f, WrapMode::Once, kick(LT, LC));
    add("ScratchIdle", 2.5f, WrapMode::Loop, loopAround(st, [](Pose& p, float s, float) {
            p.rot(HEAD, 0, 0, 12).rot(RU, -30, 0, -20).rot(RF, 0, -120 + 10 * s, 0);
        }));
    add("PainIdle", 2.0f, WrapMode::Loop, loopAround(st, [](Pose& p, float s, float) {
            p.rot(SPINE, 25, 0, 0).rot(SPINE1, 10 + 3 * s, 0, 0).rot(HEAD, -10, 0, 0).rot(LU, -20, 0, 60).rot(RU, -20, 0, -60);
        }));
    // The same pose at 0.4 and 0.6 holds the crouch from 0.8 s to 1.2 s.
    add("StandToBitAndStand", 2.0f, WrapMode::Once, through({{0, st}, {0.4f, crouched(0.8f)}, {0.6f, crouched(0.8f)}, {1, st}}));
    // FeedingStart ends on the kneeling pose, FeedingLoop moves around it and FeedingStop leaves
    // from it, so the three have to change together.
    add("FeedingStart", 1.2f, WrapMode::Once, through({{0, st}, {1, kneeling()}}));
    add("FeedingLoop", 1.5f, WrapMode::Loop, loopAround(kneeling(), [](Pose& p, float s, float) {
            p.rot(HEAD, 20 + 15 * s, 0, 0).rot(RF, 0, -30 - 20 * s, 0);
        }));
    add("FeedingStop", 1.2f, WrapMode::Once, through({{0, kneeling()}, {1, st}}));
    // A bridge between lying and crouching: the pelvis has come up from -90 to -35 but is still
    // low, while the crouch's small spine bend of 5 and the standing arms remain.
    Pose sitUp = crouched(0.2f);
    sitUp.rot(PELVIS, -35, 0, 0).move(PELVIS, 0, -0.7f, 0).rot(LT, -80, 0, 0).rot(RT, -80, 0, 0).rot(LC, 80, 0, 0).rot(RC, 80, 0, 0);
    add("GetUpFromBack", 2.2f, WrapMode::Once, through({{0, lyingOnBack()}, {0.4f, sitUp}, {0.7f, crouched(0.8f)}, {1, st}}));
    // The same kind of bridge from the belly: the pelvis is halfway up at 45, the arms prop the
    // body, and the legs keep the crouch's -45 and 72.
    Pose allFours = crouched(0.6f);
    allFours.rot(PELVIS, 45, 0, 0).move(PELVIS, 0, -0.4f, 0).rot(LU, -90, 0, 70).rot(RU, -90, 0, -70);
    add("GetUpFromBelly", 2.2f, WrapMode::Once, through({{0, lyingOnBelly()}, {0.4f, allFours}, {0.7f, crouched(0.8f)}, {1, st}}));
    // ClampForever keeps the last key, so the body stays down once the clip is over.
    add("Death", 1.2f, WrapMode::ClampForever, through({{0, st}, {0.3f, crouched(0.4f)}, {1, lyingOnBack()}}));
    const Pose sit = sitting();
    add("SitIdle", 2.5f, WrapMode::Loop, loopAround(sit, [](Pose& p, float s, float) { p.rot(SPINE1, 2 * s, 0, 0); }));
    add("SitCrossed", 2.5f, WrapMode::Loop, loopAround(sit, [](Pose& p, float s, float) {
            // The thighs turn outwards by 25 in opposite directions and the calves fold to 110,
            // which brings the feet in under the body.
            p.rot(LC, 110, 0, 0).rot(RC, 110, 0, 0).rot(LT, -90, 25, 0).rot(RT, -90, -25, 0).rot(SPINE1, 2 * s, 0, 0);
        }));
    add("SitLookAround", 3.0f, WrapMode::Loop, loopAround(sit, [](Pose& p, float s, float) { p.rot(HEAD, 0, 40 * s, 0); }));
    add("SitHandToHead", 2.0f, WrapMode::Loop, loopAround(sit, [](Pose& p, float s, float) {
            p.rot(RU, -40, 0, -30).rot(RF, 0, -110 + 10 * s, 0).rot(HEAD, 10, 0, 8);
        }));
    add("SitDazed", 3.0f, WrapMode::Loop, loopAround(sit, [](Pose& p, float s, float c) {
            // Cosine on one axis and sine on the other make the torso circle instead of rocking to
            // and fro.
            p.rot(SPINE, 10 * c, 0, 8 * s).rot(HEAD, 15, 0, -10 * s);
        }));
    add("SitTalkRight", 2.0f, WrapMode::Loop, loopAround(sit, [](Pose& p, float s, float) {
            p.rot(HEAD, 0, 30, 0).rot(RU, -30 - 15 * s, 0, -60).rot(RF, 0, -50, 0);
        }));
    add("SitTalkLeft", 2.0f, WrapMode::Loop, loopAround(sit, [](Pose& p, float s, float) {
            p.rot(HEAD, 0, -30, 0).rot(LU, -30 - 15 * s, 0, 60).rot(LF, 0, 50, 0);
        }));
    add("DrunkIdle", 3.0f, WrapMode::Loop, loopAround(st, [](Pose& p, float s, float c) {
            p.rot(PELVIS, 0, 0, 6 * s).rot(SPINE, 5 * c, 0, -4 * s).rot(HEAD, 10, 0, 8 * s);
        }));
    Pose trip = st;
    trip.rot(SPINE, 35, 0, 10).rot(RT, -40, 0, 0).rot(LU, -70, 0, 40).rot(RU, -70, 0, -40);
    add("DrunkTrip", 1.5f, WrapMode::Once, through({{0, st}, {0.4f, trip}, {1, st}}));
    add("CrouchIdle", 2.0f, WrapMode::Loop, loopAround(crouched(0.6f), [](Pose& p, float s, float) { p.rot(SPINE1, 2 * s, 0, 0); }));
    add("CrouchWalk", 1.2f, WrapMode::Loop, [](float u) {
        Pose p = overlay(walkPose(u, 20, 30, 8, 0.01f), crouched(0.5f));
        float s = std::sin(kTau * u);
        return p.rot(LT, -40 - 20 * s, 0, 0).rot(RT, -40 + 20 * s, 0, 0);
    });
    add("CrouchRun", 0.8f, WrapMode::Loop, [](float u) {
        Pose p = overlay(walkPose(u, 35, 50, 20, 0.02f), crouched(0.45f));
        float s = std::sin(kTau * u);
        return p.rot(LT, -35 - 35 * s, 0, 0).rot(RT, -35 + 35 * s, 0, 0).rot(SPINE, 25, 0, 0);
    });
    add("ProneIdle", 2.0f, WrapMode::Loop, loopAround(prone(), [](Pose& p, float s, float) { p.rot(SPINE1, 2 * s, 0, 0); }));
    // This clip and the next are each other's reverse. Their ends are the very poses that
    // ProneIdle and CrouchIdle begin with, so going from a change of stance into its idle shows no
    // jump.
    add("ProneToCrouch", 1.5f, WrapMode::Once, through({{0, prone()}, {1, crouched(0.6f)}}));
    add("CrouchToProne", 1.5f, WrapMode::Once, through({{0, crouched(0.6f)}, {1, prone()}}));
    Pose hands = kneeling();
    // Kneeling bends the spine by 45 and the chest by 15; both are set back here to bring the
    // torso upright before the arms go up.
    hands.rot(SPINE, 5, 0, 0).rot(SPINE1, 0, 0, 0).rot(LU, -150, 0, 30).rot(RU, -150, 0, -30).rot(LF, 0, 120, 0).rot(RF, 0, -120, 0);
    add("HostageIdle", 2.0f, WrapMode::Loop, loopAround(hands, [](Pose& p, float s, float) { p.rot(HEAD, 10 + 5 * s, 0, 0); }));
    Pose villain = st;
    villain.rot(RU, -85, 0, -75).rot(RF, 0, 0, 0).rot(HEAD, 0, 10, 0);
    add("VillainIdle", 2.0f, WrapMode::Loop, loopAround(villain, [](Pose& p, float s, float) { p.rot(RU, -85 + 3 * s, 0, -75); }));

    // Torso layer: chest, head and arms only.
    auto torso = [&](const std::string& name, float len, WrapMode w, PoseFn f) {
        // Uses the same rest positions as the full-body clips; only the prefix differs, and
        // soldierTorsoRows() refers to it.
        c.push_back(sampled("Torso_" + name, len, w, f, rest));
    };
    // The -5 repeats the turn that rifleHold() gives this bone; without it the idle would
    // straighten the chest.
    torso("RifleIdle", 2.0f, WrapMode::Loop, loopAround(rifleHold(), [](Pose& p, float s, float) { p.rot(SPINE2, 1.5f * s, -5, 0); }));
    torso("PistolIdle", 2.0f, WrapMode::Loop, loopAround(pistolHold(), [](Pose& p, float s, float) { p.rot(SPINE2, 1.5f * s, 0, 0); }));
    Pose rifleMag = rifleHold();
    // Just the left arm and the head change, so the right hand keeps its grip. The pose is held
    // from 0.6 s to 1.4 s of the 2 s clip.
    rifleMag.rot(LU, 10, 0, 60).rot(LF, 0, 90, 0).rot(HEAD, 20, 12, 0);
    torso("RifleReload", 2.0f, WrapMode::Once, through({{0, rifleHold()}, {0.3f, rifleMag}, {0.7f, rifleMag}, {1, rifleHold()}}));
    Pose pistolMag = pistolHold();
    pistolMag.rot(LU, 10, 0, 70).rot(LF, 0, 70, 0).rot(HEAD, 20, 0, 0);
    torso("PistolReload", 1.5f, WrapMode::Once, through({{0, pistolHold()}, {0.35f, pistolMag}, {0.65f, pistolMag}, {1, pistolHold()}}));
    Pose aim = rifleHold();
    aim.rot(RU, -75, 0, -40).rot(RF, 0, -100, 0).rot(LU, -85, 0, 20).rot(LF, 0, 30, 0).rot(HEAD, 5, 20, 0);
    torso("RifleAim", 2.0f, WrapMode::Loop, loopAround(aim, [](Pose& p, float s, float) { p.rot(SPINE2, 0.5f * s, -5, 0); }));
    Pose block = rifleHold();
    block.rot(RU, -100, 0, -30).rot(LU, -100, 0, 30).rot(SPINE1, -10, 0, 0);
    torso("RifleBlock", 0.6f, WrapMode::Once, through({{0, rifleHold()}, {0.4f, block}, {1, rifleHold()}}));
    Pose guard;
    // Both jabs are copies of this pose with one arm stretched and the chest turned, so the other
    // fist stays up. Each punch starts and ends here, and one can follow the other without a jump.
    guard.rot(SPINE1, 0, 0, 0).rot(SPINE2, 0, 0, 0).rot(HEAD, 0, 0, 0).rot(LU, -40, 0, 50).rot(LF, 0, 100, 0).rot(RU, -40, 0, -50).rot(RF, 0, -100, 0);
    Pose jabL = guard;
    jabL.rot(LU, -85, 0, 75).rot(LF, 0, 0, 0).rot(SPINE1, 0, 20, 0);
    Pose jabR = guard;
    jabR.rot(RU, -85, 0, -75).rot(RF, 0, 0, 0).rot(SPINE1, 0, -20, 0);
    torso("PunchLeft", 0.7f, WrapMode::Once, through({{0, guard}, {0.35f, jabL}, {1, guard}}));
    torso("PunchRight", 0.7f, WrapMode::Once, through({{0, guard}, {0.35f, jabR}, {1, guard}}));
    return c;
}

// ---- the first-person hands -----------------------------------------------------------------

namespace {

// Prefixes of the view-model clip names. A group added here gets the long guns' hold and the
// recoil clip unless holdFor() and the branches in viewModelClips() single it out.
const char* kGroups[] = {"SMG", "MG", "Pistol", "Rifle", "MGShort", "Grenade", "Axe", "Flash"};

// How each group holds its item: the right hand grips, the left supports guns further forward.
Pose holdFor(const std::string& g) {
    Pose p;
    // Each branch below adds Bone20 and Bone42, so every hold lists the same seven bones. Bone27
    // and Bone49 must be listed even at zero, since sampled() applies the grip's turn just to
    // bones found in the pose.
    p.move("Bone1", 0, 0, 0).rot("Bone1", 0, 0, 0).rot("Bone24", 0, 0, 0).rot("Bone46", 0, 0, 0).rot("Bone27", 0, 0, 0).rot("Bone49", 0, 0, 0);
    // Guns: the right upper arm lifts and the forearm bends back as much, so the fist comes up into
    // the lower edge of the view with the gun still level.
    if (g == "Pistol") p.rot("Bone20", 0, 18, 0).rot("Bone42", -14, -14, 0).rot("Bone46", 14, 0, 0).rot("Bone24", 0, 10, 0);
    else if (g == "Grenade") p.rot("Bone20", 20, 0, 0).rot("Bone42", -10, 0, 0).rot("Bone49", 0, 0, -30);
    // Tools stand up out of the fist; the hand leans them ahead, so the head is out in front.
    else if (g == "Axe") p.rot("Bone20", 25, 0, 0).rot("Bone42", -8, -5, 0).rot("Bone49", 35, 0, 0);
    else if (g == "Flash") p.rot("Bone20", 25, 0, 0).rot("Bone42", -5, -8, 0).rot("Bone49", 35, 0, 0);
    else p.rot("Bone20", -5, 25, 0).rot("Bone42", -13, -10, 0).rot("Bone46", 18, 0, 0).rot("Bone24", 0, 15, 0);  // long guns
    return p;
}

}  // namespace

// Reads the names off freshly built clips, so the list follows whatever viewModelClips() makes.
// Both halves of a pair are the clip's own name.
std::vector<std::pair<std::string, std::string>> viewModelClipNames() {
    std::vector<std::pair<std::string, std::string>> names;
    for (const auto& c : viewModelClips()) names.emplace_back(c->name(), c->name());
    return names;
}

std::vector<std::shared_ptr<AnimationClip>> viewModelClips() {
    Rest rest;
    // With every rest position at zero, the offsets in the poses become the key positions
    // themselves.
    for (const char* b : {"Bone1", "Bone7", "Bone20", "Bone24", "Bone27", "Bone42", "Bone46", "Bone49"}) rest[b] = Vector3::zero();
    // The two hand bones rest in the grip's rotation, and pose angles for them count from there:
    // the Axe hold's 35 on Bone49 leans the tool from the grip.
    const RestTurns turns = {{"Bone27", viewModelGrip()}, {"Bone49", viewModelGrip()}};
    std::vector<std::shared_ptr<AnimationClip>> c;
    for (const char* group : kGroups) {
        const std::string g = group;
        const Pose hold = holdFor(g);
        Pose low = hold;
        // The whole view model sunk by 0.35 and tipped by 30 through Bone1. _Start rises from this
        // pose, and _Stop and the grenade's _Throw sink into it.
        low.move("Bone1", 0, -0.35f, -0.05f).rot("Bone1", 30, 0, 0);
        auto add = [&](const std::string& sub, float len, PoseFn f) {
            // Holding the last frame keeps _Aim aimed and _Stop lowered. Tracks that stand still
            // are kept because the clip player leaves unkeyed bones as they were, and a bone
            // turned by the clip before would stay turned.
            c.push_back(sampled(g + sub, len, WrapMode::ClampForever, f, rest, Unmoved::Keep, turns));
        };
        add("_Start", 0.5f, through({{0, low}, {1, hold}}));
        add("_Stop", 0.4f, through({{0, hold}, {1, low}}));
        // Sine and cosine on two axes give a small ellipse, 0.002 sideways and 0.004 up and down,
        // instead of a straight bob.
        add("_Idle", 2.0f, loopAround(hold, [](Pose& p, float s, float c2) { p.move("Bone1", 0.002f * c2, 0.004f * s, 0); }));
        Pose aimed = hold;
        aimed.move("Bone1", -0.1f, 0.05f, 0.02f);
        add("_Aim", 0.3f, through({{0, hold}, {1, aimed}}));
        Pose mag = hold;
        mag.rot("Bone20", 45, 20, 0).rot("Bone24", 0, 30, 0).rot("Bone1", 0, 0, 15);
        // The reload pose is held from 0.48 s to 1.04 s. Its Bone20 and Bone24 angles replace
        // those of the hold, whichever group it is.
        add("_Reload", 1.6f, through({{0, hold}, {0.3f, mag}, {0.65f, mag}, {1, hold}}));
        bool melee = g == "Axe" || g == "Flash";
        if (melee) {
            Pose windUp = hold, struck = hold;
            windUp.rot("Bone42", -70, 30, 0).rot("Bone46", 0, -20, 0);
            struck.rot("Bone42", 25, -35, 0).rot("Bone46", 0, 10, 0);
            // Bone42 goes from -70 at 0.27 s to 25 at 0.495 s, so the blow itself takes under a
            // quarter of a second and the return nearly twice that.
            add("_Primary", 0.9f, through({{0, hold}, {0.3f, windUp}, {0.55f, struck}, {1, hold}}));
            if (g == "Axe") {
                Pose right = hold, left = hold;
                right.rot("Bone42", -20, 55, 0);
                left.rot("Bone42", -20, -55, 0);
                // A level sweep: Bone42 passes from 55 on one side to -55 on the other, tilted by
                // the same -20 at both ends.
                add("_Secondary", 0.9f, through({{0, hold}, {0.3f, right}, {0.6f, left}, {1, hold}}));
            }
        } else if (g == "Grenade") {
            Pose kick = hold;
            kick.rot("Bone42", -40, 0, 0);
            add("_Primary", 0.4f, through({{0, hold}, {0.4f, kick}, {1, hold}}));
        } else {
            Pose recoil = hold;
            recoil.move("Bone1", 0, 0.01f, -0.04f).rot("Bone1", -6, 0, 0);
            // Both lengths give three keys, at u = 0, 0.5 and 1. At 0.5, t = 0.3 / 0.8 = 0.375
            // smooths to 0.316, so the middle key carries about 68 percent of the recoil: Bone1
            // tips by -4.1 of its -6 degrees.
            add("_Primary", g == "Pistol" ? 0.25f : 0.2f, through({{0, hold}, {0.2f, recoil}, {1, hold}}));
        }
        if (g == "Grenade") {
            Pose back = hold, thrown = hold;
            back.rot("Bone42", -120, 10, 0).rot("Bone46", 0, -60, 0);
            thrown.rot("Bone42", 40, -10, 0).rot("Bone46", 0, 0, 0);
            // _Prethrow ends on the drawn-back pose and holds it, and _Throw begins there, so the
            // arm can stay back for as long as needed between the two.
            add("_Prethrow", 0.6f, through({{0, hold}, {1, back}}));
            add("_Throw", 0.5f, through({{0, back}, {0.5f, thrown}, {1, low}}));
        }
        if (g == "MG") {
            Pose shown = hold;
            shown.rot("Bone42", 0, -10, 45).rot("Bone20", 10, 0, 0).move("Bone1", 0.05f, 0.05f, 0);
            add("_Show", 1.0f, through({{0, hold}, {1, shown}}));
        }
    }
    Pose empty = holdFor("SMG");
    empty.move("Bone1", 0, -0.5f, 0).rot("Bone1", 40, 0, 0);
    // The pose ignores the time, so the nine samples shrink to one key per track. The tracks are
    // still kept, or the arms would stay where the clip before left them.
    c.push_back(sampled("No_Weapon", 1.0f, WrapMode::ClampForever, [empty](float) { return empty; }, rest, Unmoved::Keep, turns));
    return c;
}

// ---- the animal -----------------------------------------------------------------------------

std::vector<std::shared_ptr<AnimationClip>> quadrupedClips() {
    const Rest rest = restOf(quadruped());
    Pose base;
    // As in stand(), the zeros list the bones so that all four animal clips are built on the same
    // set.
    for (const char* b : {"Body", "Neck", "Head", "Tail", "Leg_FL", "Leg_FR", "Leg_BL", "Leg_BR"}) base.rot(b, 0, 0, 0);
    base.move("Body", 0, 0, 0);
    std::vector<std::shared_ptr<AnimationClip>> c;
    c.push_back(sampled("Animal_Idle", 2.0f, WrapMode::Loop, loopAround(base, [](Pose& p, float s, float) {
                            p.rot("Head", 5 * s, 10 * s, 0).rot("Tail", 0, 20 * s, 0).move("Body", 0, 0.005f * s, 0);
                        }), rest));
    c.push_back(sampled("Animal_Run", 0.5f, WrapMode::Loop, loopAround(base, [](Pose& p, float s, float co) {
                            // Front and back legs swing against each other as pairs, 40 each way.
                            // The absolute sine below lifts the body twice per cycle, once for
                            // each reach of the legs, and never below its rest height.
                            p.rot("Leg_FL", 40 * s, 0, 0).rot("Leg_FR", 40 * s, 0, 0).rot("Leg_BL", -40 * s, 0, 0).rot("Leg_BR", -40 * s, 0, 0);
                            p.rot("Body", 5 * co, 0, 0).move("Body", 0, 0.04f * std::fabs(s), 0).rot("Tail", -20, 0, 0);
                        }), rest));
    Pose lunge = base;
    // The neck goes down by 25 and the head back up by 20, so the muzzle stays nearly level while
    // the body moves 0.1 ahead; this is reached at 0.28 s.
    lunge.rot("Neck", 25, 0, 0).rot("Head", -20, 0, 0).move("Body", 0, -0.05f, 0.1f).rot("Leg_BL", 20, 0, 0).rot("Leg_BR", 20, 0, 0);
    auto attack = sampled("Animal_Attack", 0.8f, WrapMode::Once, through({{0, base}, {0.35f, lunge}, {1, base}}), rest);
    c.push_back(attack);
    Pose fallen = base;
    // The body rolls onto its side by 85 and sinks, and the clip holds this last pose.
    fallen.rot("Body", 0, 0, 85).move("Body", 0, -0.35f, 0).rot("Head", 10, 0, 20).rot("Leg_FL", 0, 0, -20).rot("Leg_BL", 0, 0, -20);
    c.push_back(sampled("Animal_Die", 1.0f, WrapMode::ClampForever, through({{0, base}, {1, fallen}}), rest));
    return c;
}

std::vector<std::pair<std::string, std::string>> animalClipNames() {
    // Pairs of a state's name and the clip it plays; they repeat what animalRows() says and have
    // to stay in step with it.
    return {{"Idle", "Animal_Idle"}, {"Run", "Animal_Run"}, {"Attack", "Animal_Attack"}, {"Die", "Animal_Die"}};
}

// ---- controllers ----------------------------------------------------------------------------

namespace {

// One row feeds two readers: layer() turns it into a controller state, and controllerEntries()
// into a line of text.
struct StateRow {
    const char* state;
    const char* clip;  // null: an empty state
    bool loop;
    // Just for the text of controllerEntries(); layer() does not write it into the controller.
    const char* use;
};

json layer(const std::string& name, const std::vector<StateRow>& rows, const char* defaultState,
           std::vector<std::string> mask = {}) {
    json l;
    l["name"] = name;
    // A layer without a mask gets no "mask" member at all, rather than an empty list.
    if (!mask.empty()) l["mask"] = mask;
    // Has to be the name of one of the rows; nothing here checks it.
    l["defaultState"] = defaultState;
    json states = json::array();
    for (const StateRow& r : rows) {
        json s;
        s["name"] = r.state;
        // An empty state has no "clip" member. The test is needed as well because a JSON string
        // cannot be made from a null pointer.
        if (r.clip) s["clip"] = r.clip;
        s["loop"] = r.loop;
        states.push_back(std::move(s));
    }
    l["states"] = std::move(states);
    return l;
}

const std::vector<StateRow>& zombieRows() {
    // Built on the first call and shared from then on, so callers may keep the reference.
    static const std::vector<StateRow> rows = {
        {"NotSet", nullptr, false, "before the first animation"},
        {"Idle", "Human_Idle", true, "standing idle"},
        {"ScratchIdle", "Human_ScratchIdle", true, "standing idle, scratching"},
        {"PainIdle", "Human_PainIdle", true, "standing idle, bent over; the animation test plays it"},
        {"InjuredWalkDragLeg", "Human_InjuredWalkDragLeg", true, "walk style"},
        {"WalkHandsForward", "Human_WalkHandsForward", true, "walk style"},
        {"Crawl", "Human_Crawl", true, "moving with damaged legs"},
        {"Walk", "Human_Walk", true, "walk style"},
        {"StandToBitAndStand", "Human_StandToBitAndStand", false, "crouch and rise"},
        {"FeedingStart", "Human_FeedingStart", false, "kneeling down to feed"},
        {"FeedingLoop", "Human_FeedingLoop", true, "feeding"},
        {"FeedingStop", "Human_FeedingStop", false, "rising from feeding"},
        {"Punching", "Human_Punch", false, "melee attack"},
        {"Punching2", "Human_Punch2", false, "melee attack"},
        {"Kicking", "Human_Kick", false, "melee attack"},
        {"Kicking2", "Human_Kick2", false, "melee attack"},
        {"StandUpBack", "Human_GetUpFromBack", false, "lying on the back (first frame), then standing up"},
        {"StandUpBelly", "Human_GetUpFromBelly", false, "lying on the belly (first frame), then standing up"},
        {"Ragdoll", nullptr, false, "while the ragdoll has the body"},
        {"GetUp.GetUpFromBelly", "Human_GetUpFromBelly", false, "the ragdoll's get-up face down"},
        {"GetUp.GetUpFromBack", "Human_GetUpFromBack", false, "the ragdoll's get-up on the back"},
    };
    return rows;
}

// Several states may play one clip: both looking-around idles share Human_IdleLooking, for
// example. The state names are what tells them apart, so a row is not spare because its clip
// appears twice.
const std::vector<StateRow>& soldierLegRows() {
    static const std::vector<StateRow> rows = {
        {"None", nullptr, false, "nothing"},
        {"UnarmedIdle", "Human_Idle", true, "standing"},
        {"RunForward", "Human_Run", true, "running"},
        {"WalkForward", "Human_Walk", true, "walking"},
        {"SittingOnGroundIdle", "Human_SitIdle", true, "sitting"},
        {"SittingStyle1Idle", "Human_SitCrossed", true, "sitting"},
        {"SittingStyle2Idle", "Human_SitIdle", true, "sitting"},
        {"SittingStyle2GestureLookAround", "Human_SitLookAround", true, "sitting"},
        {"SittingStyle2GestureHead", "Human_SitHandToHead", true, "sitting"},
        {"SittingOnGroundDazed", "Human_SitDazed", true, "sitting"},
        {"DrunkIdle", "Human_DrunkIdle", true, "standing"},
        {"DrunkIdleTripped", "Human_DrunkTrip", false, "stumbling"},
        {"UnarmedIdleLookingVer2", "Human_IdleLooking", true, "standing"},
        {"UnarmedIdleLookingVer1", "Human_IdleLooking", true, "standing"},
        {"StandingIdle6", "Human_IdleShift", true, "standing"},
        {"StandingIdle8", "Human_Idle", true, "standing"},
        {"StandingIdle9", "Human_IdleShift", true, "standing"},
        {"SittingTalkingToHisRight", "Human_SitTalkRight", true, "sitting"},
        {"SittingTalkingToHisLeft", "Human_SitTalkLeft", true, "sitting"},
        {"CrouchWalkRifle", "Human_CrouchWalk", true, "crouching"},
        {"CrouchRunRifle", "Human_CrouchRun", true, "crouching"},
        {"CrouchIdleAimRifle", "Human_CrouchIdle", true, "crouching"},
        {"CrouchWalkUnarmed", "Human_CrouchWalk", true, "crouching"},
        {"CrouchIdleUnarmed", "Human_CrouchIdle", true, "crouching"},
        {"ProneToCrouchRifle", "Human_ProneToCrouch", false, "rising from prone"},
        {"CrouchToProneRifle", "Human_CrouchToProne", false, "going prone"},
        {"ProneRifleIdle", "Human_ProneIdle", true, "prone"},
        {"HostageSitationIdleHostage", "Human_HostageIdle", true, "kneeling, hands up"},
        {"HostageSitationIdleVillain", "Human_VillainIdle", true, "standing, aiming"},
        {"GetUp.GetUpFromBelly", "Human_GetUpFromBelly", false, "the ragdoll's get-up face down"},
        {"GetUp.GetUpFromBack", "Human_GetUpFromBack", false, "the ragdoll's get-up on the back"},
    };
    return rows;
}

// TorsoNone has no clip and is the layer's default state, so a soldier without an item in hand is
// posed by the base layer alone.
const std::vector<StateRow>& soldierTorsoRows() {
    static const std::vector<StateRow> rows = {
        {"TorsoNone", nullptr, false, "the legs' pose shows through"},
        {"TorsoRifleIdle", "Torso_RifleIdle", true, "holding a rifle"},
        {"TorsoPistolIdle", "Torso_PistolIdle", true, "holding a pistol"},
        {"TorsoRifleReload", "Torso_RifleReload", false, "reloading a rifle"},
        {"TorsoPistolReload", "Torso_PistolReload", false, "reloading a pistol"},
        {"TorsoRifleAim", "Torso_RifleAim", true, "aiming a rifle"},
        {"TorsoRifleBlock", "Torso_RifleBlock", false, "blocking"},
        {"TorsoPunchLeft", "Torso_PunchLeft", false, "punching"},
        {"TorsoPunchRight", "Torso_PunchRight", false, "punching"},
    };
    return rows;
}

const std::vector<StateRow>& animalRows() {
    static const std::vector<StateRow> rows = {
        {"None", nullptr, false, "nothing"},
        {"Idle", "Animal_Idle", true, "standing"},
        {"Run", "Animal_Run", true, "running"},
        {"Attack", "Animal_Attack", false, "biting"},
        {"Die", "Animal_Die", false, "falling dead"},
    };
    return rows;
}

}  // namespace

std::map<std::string, json> controllers() {
    std::map<std::string, json> out;
    json z;
    z["name"] = "zombie";
    z["layers"] = json::array({layer("Base Layer", zombieRows(), "Idle")});
    out["zombie"] = z;
    json s;
    s["name"] = "soldier";
    // The soldier alone has two layers, base first. The torso's mask names the lowest bone that
    // the torso poses turn, and has to match SPINE1.
    s["layers"] = json::array({layer("Base Layer", soldierLegRows(), "UnarmedIdle"),
                               layer("Torso", soldierTorsoRows(), "TorsoNone", {"Bip01 Spine1"})});
    out["soldier"] = s;
    json a;
    a["name"] = "animal";
    a["layers"] = json::array({layer("Base Layer", animalRows(), "Idle")});
    out["animal"] = a;
    return out;
}

// Lists the same row tables that controllers() uses, so a new state shows up in both. The
// controller and layer names are typed again in the calls below and have to be kept the same by
// hand.
std::vector<Entry> controllerEntries() {
    std::vector<Entry> e;
    auto rows = [&](const std::string& ctl, const std::string& layerName, const std::vector<StateRow>& r) {
        // Zombie's Idle becomes "zombie / Base Layer / Idle" with "Human_Idle, loops: standing
        // idle"; a state without a clip shows "(empty)" in the clip's place.
        for (const StateRow& row : r)
            e.push_back({ctl + " / " + layerName + " / " + row.state,
                         std::string(row.clip ? row.clip : "(empty)") + (row.loop ? ", loops" : "") + ": " + row.use});
    };
    rows("zombie", "Base Layer", zombieRows());
    rows("soldier", "Base Layer", soldierLegRows());
    rows("soldier", "Torso", soldierTorsoRows());
    rows("animal", "Base Layer", animalRows());
    return e;
}

}  // namespace standins
