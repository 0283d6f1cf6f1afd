/*
 * Gives a car part a generated mesh and a tinted material on awake, keeping any mesh or renderer
 * already there. Meshes come from one static cache keyed by part, so objects with the same part
 * share geometry, while each new renderer gets its own material and tint. The cache holds weak
 * references, so a mesh that nothing else owns is gone and the next request rebuilds it.
 */
#include "ai/CarStandIn.h"

#include <map>

#include "host/render/Material.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

HOST_REGISTER(CarStandInShape)

using host::Vector3;

void CarStandInShape::describe(host::TypeBuilder<CarStandInShape>& t) {
    t.field("part", &CarStandInShape::part).field("tint", &CarStandInShape::tint);
}

namespace {
// An axis-aligned box between lo and hi, faces outwards.
void addBox(procmesh::MeshData& md, Vector3 lo, Vector3 hi) {
    // Corners 0 to 3 go round the lo.z face and 4 to 7 repeat them at hi.z; the quads below depend
    // on this numbering.
    const Vector3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                          {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    md.addQuad(c[0], c[3], c[2], c[1]);  // back
    md.addQuad(c[5], c[6], c[7], c[4]);  // front
    md.addQuad(c[4], c[7], c[3], c[0]);  // left
    md.addQuad(c[1], c[2], c[6], c[5]);  // right
    md.addQuad(c[3], c[7], c[6], c[2]);  // top
    md.addQuad(c[4], c[0], c[1], c[5]);  // bottom
}
}  // namespace

std::shared_ptr<host::Mesh> CarStandInShape::mesh(CarPart p) {
    static std::map<CarPart, std::weak_ptr<host::Mesh>> made;
    if (auto m = made[p].lock()) return m;
    procmesh::ProceduralGeneratorLibrary b;
    b.mats.resize(1);
    b.curSubmesh = 0;
    if (p == CarPart::Wheel) {
        // Half the width on either side centres the wheel on its origin: 0.25 runs from x = -0.125
        // to 0.125.
        const double h = kWheelWidth * 0.5;
        b.addBeamFromTo({-h, 0, 0}, {h, 0, 0}, 12, kWheelRadius, true);
    } else {
        addBox(b, {-0.9f, -0.4f, -2.0f}, {0.9f, 0.3f, 2.0f});   // the body, 4 m long
        addBox(b, {-0.8f, 0.3f, -1.1f}, {0.8f, 0.95f, 0.7f});   // the cabin
    }
    std::shared_ptr<host::Mesh> m = b.generateVelderMesh(p == CarPart::Wheel ? "CarWheel" : "CarBody");
    made[p] = m;
    return m;
}

void CarStandInShape::awake() {
    host::SceneObject& o = sceneObject();
    auto* filter = o.getComponent<host::MeshFilter>();
    if (!filter) filter = &o.addComponent<host::MeshFilter>();
    if (!filter->sharedMesh()) filter->setSharedMesh(mesh(part));
    if (!o.getComponent<host::MeshRenderer>()) {
        std::shared_ptr<host::Material> m = host::Material::create();
        m->setColor(tint);
        o.addComponent<host::MeshRenderer>().setSharedMaterial(m);
    }
}
