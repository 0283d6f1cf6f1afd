/*
 * Edits the box colliders below an object in place, hands one physic material to many colliders,
 * logs how long a mesh's channels are, and packs a unit normal into two bytes. The scale, swap and
 * negate actions end in scaleBy or apply, which gather the boxes afresh through boxesBelow on each
 * call. Nothing remembers the earlier sizes, so repeated actions add up. The normal codec stands
 * apart and holds no state.
 */
#include "meshproc/ColliderTools.h"

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/Asset.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"

namespace meshproc {

using host::Vector3;

HOST_REGISTER(ToolScaleColliders)
HOST_REGISTER(Tool_SetAllColliderMatsTo)
HOST_REGISTER(MeshInfoTools)

Vector3 swapXY(Vector3 v) { return {v.y, v.x, v.z}; }
Vector3 swapXZ(Vector3 v) { return {v.z, v.y, v.x}; }
Vector3 swapYZ(Vector3 v) { return {v.x, v.z, v.y}; }
Vector3 negateX(Vector3 v) { return {-v.x, v.y, v.z}; }
Vector3 negateY(Vector3 v) { return {v.x, -v.y, v.z}; }
Vector3 negateZ(Vector3 v) { return {v.x, v.y, -v.z}; }

// ---- box colliders ---------------------------------------------------------------------------

static std::vector<host::BoxCollider*> boxesBelow(const host::SceneObject& o) {
    std::vector<host::BoxCollider*> out;
    // The search is for the base class; dynamic_cast yields null for other collider kinds, which
    // drops them.
    for (host::Collider* c : o.getComponentsInChildren<host::Collider>(false))
        if (auto* b = dynamic_cast<host::BoxCollider*>(c)) out.push_back(b);
    return out;
}

// Size and centre take the same factor, so the box grows about the object's origin and not about
// its own middle. With f = 3, a box of size 2 centred at 1 spans 0 to 2 before and 0 to 6 after.
void ToolScaleColliders::scaleBy(float f) {
    for (host::BoxCollider* b : boxesBelow(sceneObject())) {
        b->setSize(b->size() * f);
        b->setCenter(b->center() * f);
    }
}

// op is one of the swap or negate helpers, each its own inverse, so running the same action twice
// restores the box.
void ToolScaleColliders::apply(Vector3 (*op)(Vector3)) {
    for (host::BoxCollider* b : boxesBelow(sceneObject())) {
        b->setSize(op(b->size()));
        b->setCenter(op(b->center()));
    }
}

void ToolScaleColliders::describe(host::TypeBuilder<ToolScaleColliders>& t) {
    t.field("bScaleCollidersBy10", &ToolScaleColliders::bScaleCollidersBy10)
        .field("bScaleCollidersBy5", &ToolScaleColliders::bScaleCollidersBy5)
        .field("bScaleCollidersBy3", &ToolScaleColliders::bScaleCollidersBy3)
        .field("bScaleCollidersByHalf", &ToolScaleColliders::bScaleCollidersByHalf)
        .field("bScaleCollidersByOneThird", &ToolScaleColliders::bScaleCollidersByOneThird)
        .field("bSwapCollidersXY", &ToolScaleColliders::bSwapCollidersXY)
        .field("bSwapCollidersXZ", &ToolScaleColliders::bSwapCollidersXZ)
        .field("bSwapCollidersYZ", &ToolScaleColliders::bSwapCollidersYZ)
        .field("bNegateCollidersX", &ToolScaleColliders::bNegateCollidersX)
        .field("bNegateCollidersY", &ToolScaleColliders::bNegateCollidersY)
        .field("bNegateCollidersZ", &ToolScaleColliders::bNegateCollidersZ);
    t.method("ScaleCollidersBy10", &ToolScaleColliders::ScaleCollidersBy10)
        .method("ScaleCollidersBy5", &ToolScaleColliders::ScaleCollidersBy5)
        .method("ScaleCollidersBy3", &ToolScaleColliders::ScaleCollidersBy3)
        .method("ScaleCollidersByHalf", &ToolScaleColliders::ScaleCollidersByHalf)
        .method("ScaleCollidersByOneThird", &ToolScaleColliders::ScaleCollidersByOneThird)
        .method("SwapCollidersXY", &ToolScaleColliders::SwapCollidersXY)
        .method("SwapCollidersXZ", &ToolScaleColliders::SwapCollidersXZ)
        .method("SwapCollidersYZ", &ToolScaleColliders::SwapCollidersYZ)
        .method("NegateCollidersX", &ToolScaleColliders::NegateCollidersX)
        .method("NegateCollidersY", &ToolScaleColliders::NegateCollidersY)
        .method("NegateCollidersZ", &ToolScaleColliders::NegateCollidersZ);
}

// ---- physic materials ------------------------------------------------------------------------

void Tool_SetAllColliderMatsTo::OnSetAllColliderMatsTo() {
    host::Log::info("OnSetAllColliderMatsTo");
    for (host::Collider* c : host::world().findObjectsOfType<host::Collider>(false)) c->setSharedMaterial(colMat);
}

void Tool_SetAllColliderMatsTo::OnSetChildrenColliderMatsTo() {
    host::Log::info("OnSerChildrenColliderMatsTo");
    for (host::Collider* c : sceneObject().getComponentsInChildren<host::Collider>(false)) c->setSharedMaterial(colMat);
}

void Tool_SetAllColliderMatsTo::describe(host::TypeBuilder<Tool_SetAllColliderMatsTo>& t) {
    host::assetField(t, "colMat", &Tool_SetAllColliderMatsTo::colMat);
    t.field("setAllColliderMatsTo", &Tool_SetAllColliderMatsTo::setAllColliderMatsTo)
        .field("setChildrenColliderMatsTo", &Tool_SetAllColliderMatsTo::setChildrenColliderMatsTo);
    t.method("OnSetAllColliderMatsTo", &Tool_SetAllColliderMatsTo::OnSetAllColliderMatsTo)
        .method("OnSetChildrenColliderMatsTo", &Tool_SetAllColliderMatsTo::OnSetChildrenColliderMatsTo);
}

// ---- mesh information ------------------------------------------------------------------------

void MeshInfoTools::DoPrintMeshInfo() {
    // Each guard logs its own reason and stops. The renderer is only required to exist; nothing is
    // read from it.
    if (!getComponent<host::MeshRenderer>()) {
        host::Log::info("[MeshInfo] No MeshRenderer!");
        return;
    }
    auto* filter = getComponent<host::MeshFilter>();
    if (!filter) {
        host::Log::info("[MeshInfo] No MeshFilter!");
        return;
    }
    const std::shared_ptr<host::Mesh>& mesh = filter->sharedMesh();
    if (!mesh) {
        host::Log::info("[MeshInfo] No Mesh!");
        return;
    }
    // An absent channel prints as NULL, which keeps it apart from a present one of length 0.
    auto line = [](bool present, size_t n, const char* word) {
        host::Log::info("[MeshInfo] Mesh has " + (present ? std::to_string(n) : std::string("NULL")) + " " + word + ".");
    };
    line(true, mesh->vertices().size(), "vertices");
    line(mesh->hasNormals(), mesh->normals().size(), "normals");
    const char* uvWords[] = {"uv", "uv2", "uv3", "uv4"};
    // uvWords has four entries, so MaxUVChannels must not exceed 4 or the index runs past the
    // array.
    for (int i = 0; i < host::Mesh::MaxUVChannels; ++i) line(mesh->hasUV(i), mesh->uv(i).size(), uvWords[i]);
    line(mesh->hasTangents(), mesh->tangents().size(), "tangents");
    host::Log::info("[MeshInfo] Mesh has " + std::to_string(mesh->subMeshCount()) + " submeshes.");
}

void MeshInfoTools::describe(host::TypeBuilder<MeshInfoTools>& t) {
    t.field("bDoPrintMeshInfo", &MeshInfoTools::bDoPrintMeshInfo);
    t.method("DoPrintMeshInfo", &MeshInfoTools::DoPrintMeshInfo);
}

// ---- two-byte normals ------------------------------------------------------------------------

namespace {
constexpr float kDegToByte = 0.7083333f;             // 255 / 360
constexpr float kByteToRad = 0.024543693f;           // 2 pi / 256
constexpr float kRadToDeg = 57.29578f;

// Truncated towards zero, then kept modulo 256 (negative azimuths wrap to 128..255).
uint8_t wrapByte(float v) { return static_cast<uint8_t>(static_cast<int>(v) & 0xff); }
}  // namespace

// Worked example: (0, -1, 0) has a polar angle of 90 degrees, 63.75 in byte steps, so bA is 63.
// Its azimuth of -90 degrees truncates to -63 and wraps to 193. Decode reads the pair as about
// 88.6 and 271.4 degrees.
void Normal2Bytes::Encode(Vector3 normal, uint8_t& bA, uint8_t& bB) {
    if (!normal.isFinite()) {   // nothing sensible to store; keep clear of undefined conversions
        // The pair (0, 0) decodes to (0, 0, 1).
        bA = bB = 0;
        return;
    }
    if (normal.x != 0 || normal.y != 0) {
        // Rounding can leave z a little beyond 1, where acos gives NaN and the conversion to int
        // would be undefined; hence the clamp. The angle spans 0 to 180 degrees, so bA stays
        // within 0..127 here.
        bA = wrapByte(std::acos(std::clamp(normal.z, -1.0f, 1.0f)) * kRadToDeg * kDegToByte);
        bB = wrapByte(std::atan2(normal.y, normal.x) * kRadToDeg * kDegToByte);
        return;
    }
    // On the z axis the azimuth has no meaning, so bB is 0. 128 is exactly half of the 256 steps
    // Decode counts and gives -z, where the formula above would stop at 127. A zero vector also
    // lands on 128.
    bA = normal.z > 0 ? 0 : 128;
    bB = 0;
}

Vector3 Normal2Bytes::Decode(uint8_t a, uint8_t b) {
    // Byte 64 is a quarter turn, so a = 64, b = 0 gives (1, 0, 0) up to rounding. The result has
    // unit length by construction and needs no normalising.
    float theta = a * kByteToRad, phi = b * kByteToRad;
    return {std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta)};
}

}  // namespace meshproc
