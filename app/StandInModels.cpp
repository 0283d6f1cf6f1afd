// Stand-in skinned models: a humanoid with the bone and mesh names the characters look up, the
// first-person hands and a four-legged animal, each limb a box from the mesh builder, rigidly on its
// bone except at the few joints that blend (hips, spine, elbows, knees).
#include <cmath>

#include "app/StandIns.h"
#include "procmesh/MeshData.h"

namespace standins {

using namespace host;

namespace {

struct BoneDef {
    const char* name;
    const char* parent;  // null: on the model's root
    Vector3 position;    // relative to the parent
    Quaternion rotation = Quaternion::identity();  // at rest, relative to the parent
};

// One box of a piece: from `from` to `to` (world space at rest), `width` across (x, or z for limbs along
// x) and `depth`, on `bone`; the corners at the `from` end share `blend` of their weight with `blendBone`.
struct Box {
    Vector3 from, to;
    float width, depth;
    std::string bone;
    std::string blendBone = "";  // empty: rigid on `bone`
    float blend = 0.5f;
};

struct PieceDef {
    std::string name;
    std::vector<Box> boxes;
};

SkinnedModel build(const std::string& name, const std::vector<BoneDef>& defs, const std::vector<PieceDef>& pieces) {
    SkinnedModel m;
    m.name = name;
    for (const BoneDef& d : defs) {
        SkinnedModel::Bone b;
        b.name = d.name;
        b.parent = d.parent ? m.findBone(d.parent) : -1;
        b.position = d.position;
        b.rotation = d.rotation;
        m.bones.push_back(b);
    }
    for (const PieceDef& pd : pieces) {
        procmesh::MeshData md;
        std::vector<std::string> bones;
        auto boneSlot = [&](const std::string& n) {
            for (size_t i = 0; i < bones.size(); ++i)
                if (bones[i] == n) return int(i);
            bones.push_back(n);
            return int(bones.size()) - 1;
        };
        std::vector<BoneWeight> weights;
        for (const Box& box : pd.boxes) {
            size_t first = md.points.size();
            Vector3 axis = box.to - box.from;
            float length = axis.magnitude();
            md.addRect3D(-box.width * 0.5f, -box.depth * 0.5f, box.width, box.depth, length);
            // Built standing on +y at the origin, then turned onto the limb's axis and moved into place.
            Quaternion turn = Quaternion::fromToRotation(Vector3::up(), axis);
            int own = boneSlot(box.bone);
            int other = box.blendBone.empty() ? -1 : boneSlot(box.blendBone);
            for (size_t i = first; i < md.points.size(); ++i) {
                bool atStart = md.points[i].y < length * 0.5f;
                BoneWeight w;
                w.boneIndex = {own, 0, 0, 0};
                w.weight = {1, 0, 0, 0};
                if (atStart && other >= 0) {
                    w.boneIndex = {own, other, 0, 0};
                    w.weight = {1 - box.blend, box.blend, 0, 0};
                }
                weights.push_back(w);
                md.points[i] = box.from + turn * md.points[i];
            }
        }
        SkinnedModel::Piece p;
        p.name = pd.name;
        p.bones = bones;
        p.rootBone = bones.front();
        p.mesh = md.generateVelderMesh(pd.name);
        p.mesh->setBoneWeights(weights);
        std::vector<Matrix4x4> binds;
        for (const std::string& b : bones) binds.push_back(m.restMatrix(m.findBone(b)).inverse());
        p.mesh->setBindPoses(binds);
        m.pieces.push_back(std::move(p));
    }
    return m;
}

// World positions at rest of the humanoid's joints (the skeleton below repeats them as offsets).
constexpr float kPelvisY = 0.95f, kShoulderY = 1.47f, kHipY = 0.91f, kKneeY = 0.49f, kAnkleY = 0.07f;

std::vector<BoneDef> humanoidBones() {
    return {
        {"Bip01", nullptr, {0, 0, 0}},
        {"Bip01 Pelvis", "Bip01", {0, kPelvisY, 0}},
        {"Bip01 Spine", "Bip01 Pelvis", {0, 0.08f, 0}},
        {"Bip01 Spine1", "Bip01 Spine", {0, 0.16f, 0}},
        {"Bip01 Spine2", "Bip01 Spine1", {0, 0.16f, 0}},
        {"Bip01 Neck", "Bip01 Spine2", {0, 0.16f, 0}},
        {"Bip01 Head", "Bip01 Neck", {0, 0.08f, 0}},
        {"Bip01 L Clavicle", "Bip01 Spine2", {-0.04f, 0.12f, 0}},
        {"Bip01 L UpperArm", "Bip01 L Clavicle", {-0.14f, 0, 0}},
        {"Bip01 L Forearm", "Bip01 L UpperArm", {-0.28f, 0, 0}},
        {"Bip01 L Hand", "Bip01 L Forearm", {-0.25f, 0, 0}},
        {"Bip01 R Clavicle", "Bip01 Spine2", {0.04f, 0.12f, 0}},
        {"Bip01 R UpperArm", "Bip01 R Clavicle", {0.14f, 0, 0}},
        {"Bip01 R Forearm", "Bip01 R UpperArm", {0.28f, 0, 0}},
        {"Bip01 R Hand", "Bip01 R Forearm", {0.25f, 0, 0}},
        {"Bip01 L Thigh", "Bip01 Pelvis", {-0.1f, kHipY - kPelvisY, 0}},
        {"Bip01 L Calf", "Bip01 L Thigh", {0, kKneeY - kHipY, 0}},
        {"Bip01 L Foot", "Bip01 L Calf", {0, kAnkleY - kKneeY, 0}},
        {"Bip01 R Thigh", "Bip01 Pelvis", {0.1f, kHipY - kPelvisY, 0}},
        {"Bip01 R Calf", "Bip01 R Thigh", {0, kKneeY - kHipY, 0}},
        {"Bip01 R Foot", "Bip01 R Calf", {0, kAnkleY - kKneeY, 0}},
    };
}

std::vector<PieceDef> humanoidPieces() {
    std::vector<PieceDef> p;
    p.push_back({"mesh_Torso",
                 {{{0, 0.86f, 0}, {0, 1.03f, 0}, 0.34f, 0.2f, "Bip01 Pelvis"},
                  {{0, 1.03f, 0}, {0, 1.19f, 0}, 0.3f, 0.18f, "Bip01 Spine", "Bip01 Pelvis"},
                  {{0, 1.19f, 0}, {0, 1.51f, 0}, 0.36f, 0.2f, "Bip01 Spine2", "Bip01 Spine1"}}});
    p.push_back({"mesh_Head",
                 {{{0, 1.51f, 0}, {0, 1.59f, 0}, 0.09f, 0.09f, "Bip01 Neck", "Bip01 Spine2"},
                  {{0, 1.59f, 0.01f}, {0, 1.82f, 0.01f}, 0.2f, 0.22f, "Bip01 Head"}}});
    for (int side = 0; side < 2; ++side) {
        float s = side == 0 ? -1.0f : 1.0f;
        std::string L = side == 0 ? "L" : "R";
        auto bone = [&](const char* part) { return std::string("Bip01 ") + L + " " + part; };
        p.push_back({"mesh_" + L + "_UpperArm",
                     {{{s * 0.18f, kShoulderY, 0}, {s * 0.46f, kShoulderY, 0}, 0.1f, 0.1f, bone("UpperArm")}}});
        p.push_back({"mesh_" + L + "_Forearm",
                     {{{s * 0.46f, kShoulderY, 0}, {s * 0.71f, kShoulderY, 0}, 0.08f, 0.08f, bone("Forearm"),
                       bone("UpperArm")}}});
        p.push_back({"mesh_" + L + "_Hand",
                     {{{s * 0.71f, kShoulderY, 0}, {s * 0.86f, kShoulderY, 0}, 0.04f, 0.09f, bone("Hand")}}});
        p.push_back({"mesh_" + L + "_Thigh",
                     {{{s * 0.1f, kHipY, 0}, {s * 0.1f, kKneeY, 0}, 0.14f, 0.14f, bone("Thigh"), "Bip01 Pelvis"}}});
        p.push_back({"mesh_" + L + "_Calf",
                     {{{s * 0.1f, kKneeY, 0}, {s * 0.1f, kAnkleY, 0}, 0.11f, 0.11f, bone("Calf"), bone("Thigh")},
                      {{s * 0.1f, 0.0f, 0.05f}, {s * 0.1f, kAnkleY, 0.05f}, 0.1f, 0.24f, bone("Foot")}}});
    }
    return p;
}

}  // namespace

namespace {

// The first key of a bone's rotation in a clip; identity when the clip leaves the bone at rest.
Quaternion firstRotation(const AnimationClip* clip, const std::string& bone) {
    const BoneTrack* t = clip ? clip->track(bone) : nullptr;
    return t && !t->rotations.empty() ? t->rotations.front().value : Quaternion::identity();
}

const AnimationClip* findClip(const std::vector<std::shared_ptr<AnimationClip>>& clips, const std::string& name) {
    for (const auto& c : clips)
        if (c->name() == name) return c.get();
    return nullptr;
}

// The soldier's skeleton: the humanoid's, with two more things the soldier body looks for.
// - The aiming pitch turns the spine bone about its own z axis. "Bip01 SpineAim" is turned so
//   that its z axis points to the body's left, and "Bip01 SpineAimInv" turns back, so at rest
//   nothing changes and the clips (which never key these two) bend the spine as before.
// - "Hand_R" under the right hand is turned so that the weapon mount the body puts under it
//   (at its fixed offset) points the weapon's front (its -x, where the muzzle is) straight ahead in
//   the rifle aiming pose.
std::vector<BoneDef> soldierBones(const Vector3& mountPos, const Vector3& mountEuler) {
    std::vector<BoneDef> bones;
    const Quaternion aim = Quaternion::euler(0, -90, 0);
    for (BoneDef b : humanoidBones()) {
        if (std::string(b.name) == "Bip01 Spine") {
            bones.push_back({"Bip01 SpineAim", "Bip01 Pelvis", b.position, aim});
            bones.push_back({"Bip01 SpineAimInv", "Bip01 SpineAim", {0, 0, 0}, aim.inverse()});
            b.parent = "Bip01 SpineAimInv";
            b.position = {0, 0, 0};
        }
        bones.push_back(b);
    }
    // The hand's world rotation in the aiming pose: legs layer (standing idle) up to the spine,
    // torso layer above it.
    const auto clips = humanoidClips();
    const AnimationClip* legs = findClip(clips, "Human_Idle");
    const AnimationClip* torso = findClip(clips, "Torso_RifleAim");
    Quaternion hand = Quaternion::identity();
    for (const char* b : {"Bip01 Pelvis", "Bip01 Spine"}) hand = hand * firstRotation(legs, b);
    for (const char* b : {"Bip01 Spine1", "Bip01 Spine2", "Bip01 R Clavicle", "Bip01 R UpperArm", "Bip01 R Forearm",
                          "Bip01 R Hand"})
        hand = hand * firstRotation(torso, b);
    const Quaternion mount = Quaternion::euler(mountEuler);
    const Quaternion q = hand.inverse() * itemAhead() * mount.inverse();
    const Vector3 palm{0.075f, 0, 0};  // the middle of the hand box
    bones.push_back({"Hand_R", "Bip01 R Hand", palm - q * mountPos, q});
    return bones;
}

}  // namespace

SkinnedModel soldierHumanoid(const std::string& name, const std::string& controller, Color color,
                             const Vector3& mountPos, const Vector3& mountEuler) {
    SkinnedModel m = humanoid(name, controller, color);
    SkinnedModel rig = build(name, soldierBones(mountPos, mountEuler), humanoidPieces());
    rig.controller = m.controller;
    rig.color = m.color;
    rig.humanoid = m.humanoid;
    for (auto& h : rig.humanoid)
        if (h.bone == HumanBodyBones::Spine) h.boneName = "Bip01 SpineAim";
    return rig;
}

SkinnedModel humanoid(const std::string& name, const std::string& controller, Color color) {
    SkinnedModel m = build(name, humanoidBones(), humanoidPieces());
    m.controller = controller;
    m.color = color;
    const std::pair<HumanBodyBones, const char*> map[] = {
        {HumanBodyBones::Hips, "Bip01 Pelvis"},          {HumanBodyBones::Spine, "Bip01 Spine"},
        {HumanBodyBones::Chest, "Bip01 Spine2"},         {HumanBodyBones::Neck, "Bip01 Neck"},
        {HumanBodyBones::Head, "Bip01 Head"},            {HumanBodyBones::LeftShoulder, "Bip01 L Clavicle"},
        {HumanBodyBones::RightShoulder, "Bip01 R Clavicle"}, {HumanBodyBones::LeftUpperArm, "Bip01 L UpperArm"},
        {HumanBodyBones::RightUpperArm, "Bip01 R UpperArm"}, {HumanBodyBones::LeftLowerArm, "Bip01 L Forearm"},
        {HumanBodyBones::RightLowerArm, "Bip01 R Forearm"},  {HumanBodyBones::LeftHand, "Bip01 L Hand"},
        {HumanBodyBones::RightHand, "Bip01 R Hand"},     {HumanBodyBones::LeftUpperLeg, "Bip01 L Thigh"},
        {HumanBodyBones::RightUpperLeg, "Bip01 R Thigh"}, {HumanBodyBones::LeftLowerLeg, "Bip01 L Calf"},
        {HumanBodyBones::RightLowerLeg, "Bip01 R Calf"}, {HumanBodyBones::LeftFoot, "Bip01 L Foot"},
        {HumanBodyBones::RightFoot, "Bip01 R Foot"},
    };
    for (const auto& [kind, bone] : map) m.humanoid.push_back({kind, bone});
    return m;
}

Quaternion viewModelFrame() {
    // The rig turns the hands' object a quarter turn (the hands face their -x); this bone turns them
    // back, so everything under it is laid out as the camera sees it: x right, y up, z forward.
    return Quaternion::euler({0, -90, 0});
}

Quaternion itemAhead() {
    return Quaternion::euler({0, 90, 0});
}

Quaternion viewModelGrip() {
    // The default pose of an item in the hand is Euler (0, 90, 90): the hand bones undo it and turn
    // the item's front, its -x (where a gun's muzzle is), ahead with its +y up.
    return itemAhead() * Quaternion::euler({0, 90, 90}).inverse();
}

SkinnedModel viewModel() {
    // Arms reaching forward from below and behind the eyes, so only the forearms and the hands come
    // into view; the held item goes on "Bone49" (the right hand) or "Bone27" (the left).
    const Quaternion grip = viewModelGrip();
    std::vector<BoneDef> bones = {
        {"Bone0", nullptr, {0, 0, 0}, viewModelFrame()},
        {"Bone1", "Bone0", {0, 0, 0}},
        {"Bone7", "Bone1", {0, 0, 0}},
        {"Bone20", "Bone1", {-0.2f, -0.32f, -0.05f}},
        {"Bone24", "Bone20", {0, 0.09f, 0.23f}},
        {"Bone27", "Bone24", {0.06f, 0.06f, 0.22f}, grip},
        {"Bone42", "Bone1", {0.2f, -0.32f, -0.05f}},
        {"Bone46", "Bone42", {0, 0.09f, 0.23f}},
        {"Bone49", "Bone46", {-0.06f, 0.06f, 0.22f}, grip},
    };
    std::vector<Box> boxes;
    for (float side : {-1.0f, 1.0f}) {
        const std::string upper = side < 0 ? "Bone20" : "Bone42", fore = side < 0 ? "Bone24" : "Bone46",
                          hand = side < 0 ? "Bone27" : "Bone49";
        const Vector3 shoulder{0.2f * side, -0.32f, -0.05f}, elbow{0.2f * side, -0.23f, 0.18f},
            wrist{0.14f * side, -0.17f, 0.4f};
        boxes.push_back({shoulder, elbow, 0.09f, 0.09f, upper});
        boxes.push_back({elbow, wrist - Vector3{0, 0, 0.04f}, 0.07f, 0.07f, fore, upper});
        boxes.push_back({wrist - Vector3{0, 0, 0.04f}, wrist + Vector3{0, 0, 0.05f}, 0.08f, 0.05f, hand});
    }
    // The boxes above are in the camera's frame; the mesh is in the model's own.
    for (Box& b : boxes) {
        b.from = viewModelFrame() * b.from;
        b.to = viewModelFrame() * b.to;
    }
    SkinnedModel m = build("ViewModel", bones, {{"mesh_Hands", boxes}});
    m.color = {0.42f, 0.38f, 0.3f, 1};  // sleeves and gloves
    m.legacyClips = viewModelClipNames();
    m.legacyDefault = "No_Weapon";
    return m;
}

namespace {

std::vector<BoneDef> quadrupedBones() {
    return {
        {"Root", nullptr, {0, 0, 0}},
        {"Body", "Root", {0, 0.5f, 0}},
        {"Neck", "Body", {0, 0.05f, 0.35f}},
        {"Head", "Neck", {0, 0.05f, 0.15f}},
        {"Tail", "Body", {0, 0.05f, -0.35f}},
        {"Leg_FL", "Body", {-0.12f, -0.05f, 0.28f}},
        {"Leg_FR", "Body", {0.12f, -0.05f, 0.28f}},
        {"Leg_BL", "Body", {-0.12f, -0.05f, -0.28f}},
        {"Leg_BR", "Body", {0.12f, -0.05f, -0.28f}},
    };
}

// The four legs straight down from the body, `w` thick.
std::vector<Box> straightLegs(float w) {
    return {{{-0.12f, 0.45f, 0.28f}, {-0.12f, 0.0f, 0.28f}, w, w, "Leg_FL", "Body"},
            {{0.12f, 0.45f, 0.28f}, {0.12f, 0.0f, 0.28f}, w, w, "Leg_FR", "Body"},
            {{-0.12f, 0.45f, -0.28f}, {-0.12f, 0.0f, -0.28f}, w, w, "Leg_BL", "Body"},
            {{0.12f, 0.45f, -0.28f}, {0.12f, 0.0f, -0.28f}, w, w, "Leg_BR", "Body"}};
}

SkinnedModel species(const std::string& name, std::vector<Box> boxes, Color color) {
    SkinnedModel m = build(name, quadrupedBones(), {{"mesh_Animal", std::move(boxes)}});
    m.color = color;
    m.controller = "animal";
    return m;
}

}  // namespace

SkinnedModel quadruped() {
    std::vector<Box> boxes = {{{0, 0.5f, -0.38f}, {0, 0.5f, 0.38f}, 0.3f, 0.26f, "Body"},
                              {{0, 0.55f, 0.35f}, {0, 0.6f, 0.5f}, 0.14f, 0.14f, "Neck", "Body"},
                              {{0, 0.6f, 0.5f}, {0, 0.62f, 0.72f}, 0.16f, 0.16f, "Head"},
                              {{0, 0.55f, -0.35f}, {0, 0.62f, -0.65f}, 0.05f, 0.05f, "Tail", "Body"}};
    for (const Box& b : straightLegs(0.07f)) boxes.push_back(b);
    SkinnedModel m = build("Animal", quadrupedBones(), {{"mesh_Animal", boxes}});
    m.color = {0.45f, 0.38f, 0.3f, 1};
    return m;
}

// The wild animals share the four-legged skeleton, so the animal clips drive them all; their
// shapes tell them apart, and their templates scale them to size.
SkinnedModel animalSpecies(const std::string& kind) {
    if (kind == "wolf") {
        std::vector<Box> b = {{{0, 0.5f, -0.36f}, {0, 0.52f, 0.36f}, 0.26f, 0.26f, "Body"},
                              {{0, 0.56f, 0.34f}, {0, 0.64f, 0.5f}, 0.13f, 0.13f, "Neck", "Body"},
                              {{0, 0.64f, 0.5f}, {0, 0.6f, 0.8f}, 0.13f, 0.12f, "Head"},
                              {{-0.05f, 0.7f, 0.55f}, {-0.05f, 0.8f, 0.55f}, 0.04f, 0.03f, "Head"},
                              {{0.05f, 0.7f, 0.55f}, {0.05f, 0.8f, 0.55f}, 0.04f, 0.03f, "Head"},
                              {{0, 0.52f, -0.35f}, {0, 0.4f, -0.7f}, 0.07f, 0.07f, "Tail", "Body"}};
        for (const Box& l : straightLegs(0.06f)) b.push_back(l);
        return species("Wolf", b, {0.42f, 0.42f, 0.44f, 1});
    }
    if (kind == "rabbit") {
        std::vector<Box> b = {{{0, 0.42f, -0.3f}, {0, 0.48f, 0.25f}, 0.3f, 0.32f, "Body"},
                              {{0, 0.55f, 0.3f}, {0, 0.6f, 0.5f}, 0.2f, 0.2f, "Head"},
                              {{-0.05f, 0.65f, 0.38f}, {-0.06f, 0.95f, 0.32f}, 0.06f, 0.03f, "Head"},
                              {{0.05f, 0.65f, 0.38f}, {0.06f, 0.95f, 0.32f}, 0.06f, 0.03f, "Head"},
                              {{0, 0.5f, -0.32f}, {0, 0.52f, -0.42f}, 0.1f, 0.1f, "Tail", "Body"}};
        for (const Box& l : straightLegs(0.08f)) b.push_back(l);
        return species("Rabbit", b, {0.62f, 0.52f, 0.4f, 1});
    }
    if (kind == "spider") {
        std::vector<Box> b = {{{0, 0.4f, -0.45f}, {0, 0.42f, 0.1f}, 0.45f, 0.3f, "Body"},
                              {{0, 0.42f, 0.1f}, {0, 0.42f, 0.4f}, 0.25f, 0.18f, "Head"},
                              {{0, 0.45f, -0.35f}, {0, 0.45f, -0.5f}, 0.1f, 0.1f, "Tail", "Body"}};
        // Eight legs, two on each leg bone, splayed out and down.
        const struct {
            const char* bone;
            float side, z;
        } legs[] = {{"Leg_FL", -1, 0.28f}, {"Leg_FR", 1, 0.28f}, {"Leg_BL", -1, -0.28f}, {"Leg_BR", 1, -0.28f}};
        for (const auto& l : legs)
            for (float dz : {-0.08f, 0.08f}) {
                Vector3 hip{0.12f * l.side, 0.42f, l.z + dz}, knee{0.4f * l.side, 0.55f, l.z + dz * 3},
                    foot{0.6f * l.side, 0.0f, l.z + dz * 4};
                b.push_back({hip, knee, 0.04f, 0.04f, l.bone, "Body"});
                b.push_back({knee, foot, 0.035f, 0.035f, l.bone});
            }
        return species("Spider", b, {0.12f, 0.1f, 0.1f, 1});
    }
    std::vector<Box> b = {{{0, 0.5f, -0.42f}, {0, 0.5f, 0.42f}, 0.34f, 0.3f, "Body"},
                          {{0, 0.55f, 0.38f}, {0, 0.6f, 0.5f}, 0.2f, 0.2f, "Neck", "Body"},
                          {{0, 0.62f, 0.5f}, {0, 0.6f, 0.75f}, 0.24f, 0.2f, "Head"},
                          {{0, 0.52f, -0.4f}, {0, 0.45f, -0.85f}, 0.06f, 0.06f, "Tail", "Body"}};
    // Dark bands across the back.
    for (float z : {-0.3f, -0.1f, 0.1f, 0.3f}) b.push_back({{0, 0.655f, z - 0.03f}, {0, 0.655f, z + 0.03f}, 0.35f, 0.01f, "Body"});
    for (const Box& l : straightLegs(0.1f)) b.push_back(l);
    return species("Tiger", b, {0.85f, 0.5f, 0.15f, 1});
}

}  // namespace standins
