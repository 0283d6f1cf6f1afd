// Small mesh clean-ups used by the level-of-detail tools: position keys for welding, duplicate vertex
// removal, merging of doubles, empty submesh removal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/math/Math.h"
#include "host/render/Mesh.h"
#include "host/render/Renderer.h"

namespace meshproc {

using host::Mesh;
using host::Vector2;
using host::Vector3;

// A hashable position key: positions that agree to five decimals get equal keys.
struct VertexKey {
    static constexpr float Tolerance = 100000.0f;        // [Units: steps per metre]
    static constexpr int64_t FNV32Init = 2166136261LL;
    static constexpr int64_t FNV32Prime = 16777619LL;

    int64_t _x = 0, _y = 0, _z = 0;  // component x Tolerance, rounded, halves to even

    VertexKey() = default;
    explicit VertexKey(Vector3 position);

    bool Equals(const VertexKey& other) const { return *this == other; }
    bool operator==(const VertexKey&) const = default;
    int32_t GetHashCode() const;  // 64-bit FNV steps folded to 32 bits
};

struct VertexKeyHash {
    size_t operator()(const VertexKey& k) const { return static_cast<uint32_t>(k.GetHashCode()); }
};

class MeshRemoveDuplicatedVertices {
public:
    // Welds corners with equal keys (the first corner seen gives the welded vertex its attributes) and
    // drops triangles that collapse; the mesh ends with one submesh and positions, uv, normals only.
    // Refused with an error, mesh unchanged, without a uv and a normal per vertex or with NaN positions.
    static void removeAllDuplicatedVertices(const std::shared_ptr<Mesh>& m);
};

class MeshRemoveDoubles {
public:
    // Merges later vertices into the first earlier survivor within 1e-5 (squared) in position and in uv;
    // totalFixed gets the merged count. Quadratic: for small editor meshes. Null or without a uv per
    // vertex: refused with an error, totalFixed 0.
    static std::shared_ptr<Mesh> removeDoubles(const std::shared_ptr<Mesh>& mesh, int32_t& totalFixed);
};

class RemoveEmptySubmeshes {
public:
    // Drops submeshes without triangles together with their materials. Refused with an error when the
    // renderer has fewer materials than the mesh has submeshes.
    static void removeEmptySubmeshes(host::MeshRenderer& sm);         // the mesh of the object's filter
    static void removeEmptySubmeshes(host::SkinnedMeshRenderer& sm);  // its own shared mesh
    static void removeEmptySubmeshes(host::Renderer& r, Mesh& m);
};

// A remover that was never finished: it answers an empty mesh and a score of 0.
class UnnecessaryVerticesRemover {
public:
    struct Vertex {
        Vector3 position;
    };
    struct Triangle {
        std::vector<Vertex> verts;
    };
    std::vector<Vertex> verts;
    std::vector<Triangle> tris;

    std::shared_ptr<Mesh> removeUnnecessaryVertices(const std::shared_ptr<Mesh>& m, int32_t& score);
};

}  // namespace meshproc
