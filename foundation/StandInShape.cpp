/*
 * Builds placeholder meshes, models and character physics as their components awake, and moves
 * platforms in the fixed step. The builders fill in what is absent and keep what the object
 * already has, so a copied object or one with real art is not given a second set. The humanoid rig
 * works on bones that must already be below its object, so the model has to be instantiated first;
 * it then adds bodies in one pass and joints in a second.
 */
#include "foundation/StandInShape.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "host/anim/SkinnedModel.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "foundation/Extensions.h"
#include "host/physics/Collider.h"
#include "host/physics/Joint.h"
#include "host/physics/Physics.h"
#include "host/physics/Rigidbody.h"
#include "host/render/LODGroup.h"
#include "host/render/Material.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "procmesh/MeshData.h"

HOST_REGISTER(StandInShape)
HOST_REGISTER(StandInModel)
HOST_REGISTER(StandInPlanks)
HOST_REGISTER(StandInHumanoidRig)
HOST_REGISTER(MovingPlatform)

void StandInShape::awake() {
    host::SceneObject& o = sceneObject();
    auto* filter = o.getComponent<host::MeshFilter>();
    if (!filter) filter = &o.addComponent<host::MeshFilter>();
    if (!filter->sharedMesh()) filter->setSharedMesh(host::primitiveMesh(shape));
    auto* renderer = o.getComponent<host::MeshRenderer>();
    // An object with its own renderer keeps its material, and tint is not applied.
    if (!renderer) {
        renderer = &o.addComponent<host::MeshRenderer>();
        std::shared_ptr<host::Material> m = host::Material::create();
        m->setColor(tint);
        renderer->setSharedMaterial(m);
    }
}

void StandInShape::describe(host::TypeBuilder<StandInShape>& t) {
    t.field("shape", &StandInShape::shape).field("tint", &StandInShape::tint);
}

void StandInPlanks::awake() {
    host::SceneObject& o = sceneObject();
    auto* filter = o.getComponent<host::MeshFilter>();
    if (!filter) filter = &o.addComponent<host::MeshFilter>();
    if (!filter->sharedMesh()) {
        // At least one board, so the divisions below never divide by zero; the upper bound limits
        // the mesh size.
        const int n = std::clamp(planks, 1, 64);
        const float gap = 0.01f;  // [Units: m] between boards, so they read as planks
        procmesh::MeshData md;
        for (int i = 0; i < n; ++i) {
            const size_t first = md.points.size();
            if (stacked) {
                // Each board gets an equal share of the height, less the gap. With a height of 2
                // and 6 boards, h is about 0.333 and a board about 0.323 high; the third one (i =
                // 2) is raised by about 0.667.
                const float h = size.y / static_cast<float>(n);
                md.addRect3D(-size.x * 0.5f, -size.z * 0.5f, size.x, size.z, h - gap);
                // Starting at first moves only the points just added; boards already in the mesh
                // stay at their height.
                for (size_t k = first; k < md.points.size(); ++k) md.points[k].y += h * static_cast<float>(i);
            } else {
                // Boards run from the negative z edge. With a depth of 3 and 6 boards, w is 0.5,
                // each board is 0.49 wide, and they start at -1.5, -1.0, -0.5 and so on up to 1.0.
                const float w = size.z / static_cast<float>(n);
                md.addRect3D(-size.x * 0.5f, -size.z * 0.5f + w * static_cast<float>(i), size.x, w - gap, size.y);
            }
        }
        filter->setSharedMesh(md.generateVelderMesh(o.name() + "_Planks"));
    }
    if (!o.getComponent<host::MeshRenderer>()) {
        std::shared_ptr<host::Material> m = host::Material::create("Mobile/Diffuse");
        m->setColor(tint);
        o.addComponent<host::MeshRenderer>().setSharedMaterial(m);
    }
}

void StandInPlanks::describe(host::TypeBuilder<StandInPlanks>& t) {
    t.field("size", &StandInPlanks::size)
        .field("planks", &StandInPlanks::planks)
        .field("stacked", &StandInPlanks::stacked)
        .field("tint", &StandInPlanks::tint);
}

void StandInModel::awake() {
    std::shared_ptr<const host::SkinnedModel> m = host::SkinnedModel::load(model);
    if (!m) {
        host::Log::error("StandInModel: no model named " + model);
        return;
    }
    if (transform().find(m->name)) return;  // a copy of a built object has its model already
    host::SceneObject* root = m->instantiate(*host::World::current());
    if (!root) return;
    root->transform().setParent(&transform(), false);
    // Clearing the local pose after parenting puts the model's root exactly on this object,
    // whatever pose it was instantiated with. Its local scale is not changed here.
    root->transform().setLocalPosition(host::Vector3::zero());
    root->transform().setLocalRotation(host::Quaternion::identity());
}

void StandInModel::describe(host::TypeBuilder<StandInModel>& t) {
    t.field("model", &StandInModel::model);
}

namespace {

// One physical bone of the stand-in humanoid: its box in the bone's space and the bone it hangs on.
struct RigBone {
    // Must match the model's bone name exactly, since bones are looked up by it; a bone that is
    // not found is skipped.
    const char* name;
    const char* parent;  // null for the hips
    host::Vector3 center, size;
    float mass;
};

// Limb boxes start at or near the joint and reach along the bone: the left upper arm is 0.28 long
// with its centre at -0.14, so it spans x from 0 to -0.28, and the right arm mirrors it with
// positive x. Each parent must itself be an entry here, or already have a body, for the joint to
// be made. The masses add up to 46.
constexpr RigBone kRig[] = {
    {"Bip01 Pelvis", nullptr, {0, 0.0f, 0}, {0.34f, 0.2f, 0.2f}, 10},
    {"Bip01 Spine2", "Bip01 Pelvis", {0, 0.08f, 0}, {0.36f, 0.32f, 0.2f}, 10},
    {"Bip01 Head", "Bip01 Spine2", {0, 0.11f, 0.01f}, {0.2f, 0.23f, 0.22f}, 4},
    {"Bip01 L UpperArm", "Bip01 Spine2", {-0.14f, 0, 0}, {0.28f, 0.1f, 0.1f}, 2},
    {"Bip01 L Forearm", "Bip01 L UpperArm", {-0.125f, 0, 0}, {0.25f, 0.08f, 0.08f}, 1.5f},
    {"Bip01 L Hand", "Bip01 L Forearm", {-0.075f, 0, 0}, {0.15f, 0.06f, 0.09f}, 0.5f},
    {"Bip01 R UpperArm", "Bip01 Spine2", {0.14f, 0, 0}, {0.28f, 0.1f, 0.1f}, 2},
    {"Bip01 R Forearm", "Bip01 R UpperArm", {0.125f, 0, 0}, {0.25f, 0.08f, 0.08f}, 1.5f},
    {"Bip01 R Hand", "Bip01 R Forearm", {0.075f, 0, 0}, {0.15f, 0.06f, 0.09f}, 0.5f},
    {"Bip01 L Thigh", "Bip01 Pelvis", {0, -0.21f, 0}, {0.14f, 0.42f, 0.14f}, 4},
    {"Bip01 L Calf", "Bip01 L Thigh", {0, -0.21f, 0.02f}, {0.11f, 0.46f, 0.14f}, 3},
    {"Bip01 R Thigh", "Bip01 Pelvis", {0, -0.21f, 0}, {0.14f, 0.42f, 0.14f}, 4},
    {"Bip01 R Calf", "Bip01 R Thigh", {0, -0.21f, 0.02f}, {0.11f, 0.46f, 0.14f}, 3},
};

// A model with an aiming bone (the soldier) hangs its torso box on the aiming bone's child, so a
// hit on the torso finds the spine tag (the aiming bone) as its bone's parent; the box stays where
// the chest bone puts it at rest.
constexpr const char* kChest = "Bip01 Spine2";
constexpr const char* kAimChild = "Bip01 SpineAimInv";

// Both passes of the rig must look bones up through this function, so that the chest's body and
// the joints of head and arms end up on the same object. Without the aiming child the chest bone
// itself is used.
host::Transform* rigBone(host::Transform& root, const char* name) {
    if (std::string_view(name) == kChest)
        if (host::Transform* aim = TransformDeepChildExtension::FindDeepChild(root, kAimChild)) return aim;
    return TransformDeepChildExtension::FindDeepChild(root, name);
}

}  // namespace

void StandInHumanoidRig::awake() {
    host::Transform& root = transform();
    int layer = host::LayerMask::nameToLayer(boneLayer);
    for (const RigBone& b : kRig) {
        host::Transform* t = rigBone(root, b.name);
        // A bone with its own collider is skipped whole: its layer, body and mass are not touched
        // either.
        if (!t || t->sceneObject().getComponent<host::Collider>()) continue;
        host::SceneObject& o = t->sceneObject();
        if (layer >= 0) o.setLayer(layer);
        host::Vector3 center = b.center;
        // True only when the chest was redirected to the aiming child. The centre goes from the
        // chest bone's space to world space and back into the child's space, using the pose the
        // bones have at this moment.
        if (host::Transform* own = TransformDeepChildExtension::FindDeepChild(root, b.name); own && own != t)
            center = t->inverseTransformPoint(own->transformPoint(b.center));
        auto& box = o.addComponent<host::BoxCollider>();
        box.setCenter(center);
        box.setSize(b.size);
        auto& rb = o.addComponent<host::Rigidbody>();
        rb.setMass(b.mass);
        // Kinematic bodies follow their transforms, so the bones stay under the animation's
        // control instead of falling.
        rb.setKinematic(true);
    }
    // Joints wait for a second pass because each one connects to its parent's body, which has to
    // exist by then.
    for (const RigBone& b : kRig) {
        if (!b.parent) continue;
        host::Transform* t = rigBone(root, b.name);
        host::Transform* p = rigBone(root, b.parent);
        if (!t || !p || t->sceneObject().getComponent<host::CharacterJoint>()) continue;
        auto* parentBody = p->sceneObject().getComponent<host::Rigidbody>();
        // A parent that was skipped above for its own collider may have no body; its children then
        // get no joint.
        if (!parentBody) continue;
        auto& j = t->sceneObject().addComponent<host::CharacterJoint>();
        j.setConnectedBody(parentBody);
    }
    // An existing LOD group is kept. Otherwise a single level takes the skinned renderers found
    // below this object, which is another reason the model must come first.
    if (!getComponent<host::LODGroup>()) {
        std::vector<host::Ref<host::Renderer>> pieces;
        for (host::SkinnedMeshRenderer* r : sceneObject().getComponentsInChildren<host::SkinnedMeshRenderer>(true))
            pieces.push_back(r);
        auto& lg = sceneObject().addComponent<host::LODGroup>();
        lg.setLODs({host::LOD(0.01f, pieces)});
        lg.setSize(2.0f);
    }
}

void StandInHumanoidRig::describe(host::TypeBuilder<StandInHumanoidRig>& t) {
    t.field("boneLayer", &StandInHumanoidRig::boneLayer);
}

void MovingPlatform::start() {
    // World position, so offset is applied along the world axes, not the platform's own.
    m_start = transform().position();
}

void MovingPlatform::fixedUpdate() {
    // A zero or negative period leaves the platform where it stands and keeps the division below
    // valid.
    if (period <= 0) return;
    m_time += host::Time::deltaTime();
    // 0 at the start, 1 at the far end, eased at both ends.
    float s = 0.5f - 0.5f * std::cos(m_time / period * 2.0f * host::mathf::PI);
    // Computed from the fixed start, so no error builds up over many trips. With period 8 and an
    // offset of 4 along z, s is 0.5 after 2 s (2 m out), 1 after 4 s (4 m out) and 0 again after 8
    // s.
    host::Vector3 p = m_start + offset * s;
    transform().setPosition(p);  // a kinematic body follows its transform
}

void MovingPlatform::describe(host::TypeBuilder<MovingPlatform>& t) {
    t.field("offset", &MovingPlatform::offset, host::MarkScriptVisible)
        .field("period", &MovingPlatform::period, host::MarkScriptVisible);
}
