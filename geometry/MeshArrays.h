// Plain mesh data handed from the kernel to whoever makes a host mesh of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/math/Vector.h"

namespace host {
class Mesh;
}

namespace geom {

struct MeshArrays {
    std::string name;  // "BrushMesh" for brush and winding meshes
    std::vector<host::Vector3> positions;
    std::vector<host::Vector3> normals;           // one per position
    std::vector<host::Vector2> uv;                // one per position; empty when the mesh has none
    std::vector<std::vector<int32_t>> submeshes;  // triangle index lists, three per triangle

    bool empty() const { return positions.empty(); }
    size_t triangleCount() const;  // over all submeshes
};

inline size_t MeshArrays::triangleCount() const {
    size_t n = 0;
    for (const auto& s : submeshes) n += s.size() / 3;
    return n;
}

// A host mesh of the arrays: positions, normals, one texture set, one index list per submesh.
std::shared_ptr<host::Mesh> toHostMesh(const MeshArrays& arrays);

}  // namespace geom
