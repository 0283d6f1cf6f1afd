// Stand-ins for content that has no art yet: StandInShape gives its object a built-in shape's mesh
// and a tinted renderer; StandInModel puts an instance of a stand-in skinned model under its
// object; StandInHumanoidRig gives a stand-in humanoid colliders, bodies and joints; MovingPlatform carries a kinematic body back and forth between its start and an offset.
#pragma once

#include <string>

#include "host/core/Object.h"
#include "host/math/Color.h"
#include "host/math/Math.h"
#include "host/render/Primitives.h"

class StandInShape : public host::Component {
    HOST_COMPONENT(StandInShape, host::Component)
public:
    host::PrimitiveType shape = host::PrimitiveType::Cube;
    host::Color tint = host::Color::white();

    void awake() override;  // adds the mesh filter and renderer when the object has none
    static void describe(host::TypeBuilder<StandInShape>& t);
};

// Planks for buildings without art: `planks` boards built with the mesh builder, filling a box of
// `size` whose origin is the bottom centre; stacked upwards (walls, ladders) or laid side by side
// along z (floors). The renderer uses the mobile diffuse shader with the tint.
class StandInPlanks : public host::Component {
    HOST_COMPONENT(StandInPlanks, host::Component)
public:
    host::Vector3 size{2, 2, 0.2f};  // [Units: m]
    int32_t planks = 6;              // [Limit: 1..64]
    bool stacked = true;             // false: side by side along z
    host::Color tint{0.55f, 0.4f, 0.25f, 1};

    void awake() override;  // adds the mesh filter and renderer when the object has none
    static void describe(host::TypeBuilder<StandInPlanks>& t);
};

class StandInModel : public host::Component {
    HOST_COMPONENT(StandInModel, host::Component)
public:
    std::string model;  // a name under anim/models, e.g. "viewmodel"

    // The model's bones and meshes become children of this object, and its clip player this
    // object's own, so the object acts as the model's root.
    void awake() override;
    static void describe(host::TypeBuilder<StandInModel>& t);
};

// Makes a stand-in humanoid (a StandInModel before it on the object) a physical character: a box
// collider and a kinematic rigid body on each main bone, character joints between them, and a LOD
// group of the model's pieces. Bones that already carry a collider are left as they are.
class StandInHumanoidRig : public host::Component {
    HOST_COMPONENT(StandInHumanoidRig, host::Component)
public:
    std::string boneLayer = "Zombie";  // the layer of the bones' colliders

    void awake() override;
    static void describe(host::TypeBuilder<StandInHumanoidRig>& t);
};

class MovingPlatform : public host::Component {
    HOST_COMPONENT(MovingPlatform, host::Component)
public:
    host::Vector3 offset{0, 0, 4};  // [Units: m] the far end, from the start position
    float period = 8.0f;            // [Units: s] there and back

    void start() override;
    void fixedUpdate() override;
    static void describe(host::TypeBuilder<MovingPlatform>& t);

private:
    host::Vector3 m_start;
    float m_time = 0.0f;
};
