/*
 * Builds simple trees from a few measurements per kind, both as a mesh and as a painted billboard.
 * TreeStandIns::shape supplies the measurements to mesh and billboardMaterial, so the two outlines
 * agree and a change there alters both. Results are cached by weak pointer: users share one copy
 * while somebody holds it, and it is built again after the last owner lets go.
 * TreeStandInShape::awake puts the mesh and its materials on an object.
 */
#include "environment/TreeStandIns.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "host/render/Asset.h"
#include "host/render/BuiltinAssets.h"
#include "host/render/Material.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "host/render/Texture2D.h"
#include "host/terrain/Terrain.h"
#include "procmesh/MeshData.h"

using namespace host;

HOST_REGISTER(TreeStandInShape)

namespace {

constexpr int kSides = 8;
// Must match the size and placement of the quad in TreeBillboard::setBillboardState. A shape has
// to stay below 20 m in height and within 10 m of its axis, or the painting is cut off.
constexpr float kFrame = 20.0f;  // [Units: m] side of the billboard square

std::shared_ptr<Material> builtinMaterial(const char* name) {
    return assetFromHandle<Material>(builtinAsset(&Material::staticType(), name));
}

// Point i of a circle around the trunk axis. Callers pass i + 1 up to kSides, which is a full turn
// and closes the ring on point 0.
Vector3 ring(float r, float y, int i) {
    float a = static_cast<float>(i) / kSides * 2.0f * mathf::PI;
    return {r * std::cos(a), y, r * std::sin(a)};
}

}  // namespace

const TreeShape& TreeStandIns::shape(TreeType t) {
    static const TreeShape pine{3.0f, 0.25f, 1.5f, 11.0f, 2.6f, true};
    static const TreeShape broadleaf{4.0f, 0.3f, 3.0f, 9.0f, 3.0f, false};
    static const TreeShape spruce{5.0f, 0.3f, 3.0f, 14.0f, 2.0f, true};
    switch (t) {
        case TreeType::BaumLD1: return broadleaf;
        case TreeType::BaumLD2: return spruce;
        default: return pine;
    }
}

std::shared_ptr<Mesh> TreeStandIns::mesh(TreeType t) {
    static std::map<TreeType, std::weak_ptr<Mesh>> made;
    if (auto m = made[t].lock()) return m;
    const TreeShape& s = shape(t);
    procmesh::MeshData md;
    md.mats.resize(2);
    md.curSubmesh = 0;
    for (int i = 0; i < kSides; ++i)
        md.addQuad(ring(s.trunkRadius, 0, i), ring(s.trunkRadius * 0.7f, s.trunkHeight, i),
                   ring(s.trunkRadius * 0.7f, s.trunkHeight, i + 1), ring(s.trunkRadius, 0, i + 1));
    md.curSubmesh = 1;
    Vector3 top{0, s.crownTop, 0}, bottom{0, s.crownBottom, 0};
    if (s.cone) {
        for (int i = 0; i < kSides; ++i) {
            md.addTriangle(ring(s.crownRadius, s.crownBottom, i), top, ring(s.crownRadius, s.crownBottom, i + 1));
            // The base runs round the ring in the opposite order to the sides, so that it faces
            // down instead of up.
            md.addTriangle(ring(s.crownRadius, s.crownBottom, i + 1), bottom, ring(s.crownRadius, s.crownBottom, i));
        }
    } else {
        // The rounded crown is a band with a point above and below. For the broadleaf, mid is 6
        // and half is 3, so the band runs from 4.5 to 7.5 at radius 2.55, with points at 3 and 9.
        float mid = 0.5f * (s.crownBottom + s.crownTop), half = 0.5f * (s.crownTop - s.crownBottom);
        float lo = mid - half * 0.5f, hi = mid + half * 0.5f, r2 = s.crownRadius * 0.85f;
        for (int i = 0; i < kSides; ++i) {
            md.addTriangle(ring(r2, hi, i), top, ring(r2, hi, i + 1));
            md.addQuad(ring(r2, lo, i), ring(r2, hi, i), ring(r2, hi, i + 1), ring(r2, lo, i + 1));
            md.addTriangle(ring(r2, lo, i + 1), bottom, ring(r2, lo, i));
        }
    }
    std::shared_ptr<Mesh> m = md.generateVelderMesh("Tree_" + enumName(t));
    made[t] = m;
    return m;
}

std::shared_ptr<Material> TreeStandIns::billboardMaterial(TreeType t) {
    static std::map<TreeType, std::weak_ptr<Material>> made;
    if (auto m = made[t].lock()) return m;
    const TreeShape& s = shape(t);
    constexpr int n = 64;
    auto tex = Texture2D::create(n, n, "Billboard_" + enumName(t));
    std::vector<Color> px(static_cast<size_t>(n) * n, Color{0.3f, 0.4f, 0.2f, 0});
    const Color bark{0.36f, 0.25f, 0.16f, 1}, leaves{0.16f, 0.34f, 0.14f, 1};
    for (int py = 0; py < n; ++py)
        for (int pxi = 0; pxi < n; ++pxi) {
            // Pixel centres in metres, x from the trunk axis and y from the ground. One pixel is
            // 20 / 64 = 0.3125 m, so the first centre is at x = -9.84, y = 0.16.
            float x = (pxi + 0.5f) / n * kFrame - kFrame * 0.5f, y = (py + 0.5f) / n * kFrame;
            bool crown;
            if (s.cone) {
                // k falls from 1 at the crown's bottom to 0 at its top. For the pine at y = 6.25
                // it is 4.75 / 9.5 = 0.5, a half width of 1.3 m.
                float k = (s.crownTop - y) / (s.crownTop - s.crownBottom);
                crown = y >= s.crownBottom && y <= s.crownTop && std::fabs(x) <= s.crownRadius * k;
            } else {
                float mid = 0.5f * (s.crownBottom + s.crownTop), half = 0.5f * (s.crownTop - s.crownBottom);
                float u = x / s.crownRadius, v = (y - mid) / half;
                crown = u * u + v * v <= 1.0f;
            }
            // Darkens the crown from full brightness at its right edge to 0.6 at its left. The
            // lower bound on the radius avoids a division by zero.
            float shade = 0.8f + 0.2f * std::clamp(x / std::max(s.crownRadius, 0.1f), -1.0f, 1.0f);
            Color& c = px[static_cast<size_t>(py) * n + pxi];
            if (crown)
                c = Color{leaves.r * shade, leaves.g * shade, leaves.b * shade, 1};
            else if (y <= s.trunkHeight && std::fabs(x) <= std::max(s.trunkRadius, kFrame / n))
                c = bark;
        }
    tex->setPixels(std::move(px));
    tex->apply();
    auto mat = Material::create(Terrain::cutoutShader());
    mat->setName("Billboard_" + enumName(t));
    mat->setMainTexture(tex);
    made[t] = mat;
    return mat;
}

void TreeStandInShape::describe(TypeBuilder<TreeStandInShape>& t) {
    t.field("treeType", &TreeStandInShape::treeType).field("prototypeOnly", &TreeStandInShape::prototypeOnly);
}

void TreeStandInShape::awake() {
    auto* mf = getComponent<MeshFilter>();
    if (!mf) mf = &sceneObject().addComponent<MeshFilter>();
    mf->setSharedMesh(TreeStandIns::mesh(treeType));
    auto* mr = getComponent<MeshRenderer>();
    if (!mr) mr = &sceneObject().addComponent<MeshRenderer>();
    // The order follows the submeshes made in TreeStandIns::mesh, trunk first and crown second;
    // swapping them would put bark on the crown.
    mr->setSharedMaterials({builtinMaterial("Bark"), builtinMaterial(treeType == TreeType::BaumLD1 ? "Leaves" : "Pine")});
    if (prototypeOnly) mr->setEnabled(false);
}
