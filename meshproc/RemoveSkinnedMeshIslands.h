// Cleans reduced character meshes per submesh: removes small disconnected islands, triangles of tiny area
// and triangles with a very short edge. Vertices stay; only the triangle lists change.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/render/Mesh.h"

namespace meshproc {

class RemoveSkinnedMeshIslands {
public:
    struct rTri {
        int32_t a = 0, b = 0, c = 0;
        float len_a = 0, len_b = 0, len_c = 0;  // a-b, b-c, c-a
        float area = 0;
        int32_t floodIndex = 0;
        bool hasEdgeShorterThan(float minEdgeLen) const {
            return len_a < minEdgeLen || len_b < minEdgeLen || len_c < minEdgeLen;
        }
    };
    struct rVert {
        int32_t floodIndex = 0;  // 0: not flooded yet
        std::vector<int32_t> tris;
        std::vector<int32_t> identities;  // other vertices at the same position
        host::Vector3 pos;
    };

    std::vector<rTri> tris;
    std::vector<rVert> verts;
    std::vector<int32_t> floodCounts;  // vertex count per flood, index = flood number - 1

    // A piece counts as an island when it has fewer than maxIslandVerts vertices.
    void removeSkinnedMeshIslands(const std::shared_ptr<host::Mesh>& m, int32_t maxIslandVerts,
                                  float minTriangleArea, float minEdgeLen);
    int32_t floodVertex(int32_t i, int32_t floodIndex);
    void addVertWithIdentities(std::vector<int32_t>& st, int32_t v) const;
    void addTriToVerts(int32_t t);
    void triArea(rTri& tr) const;
    static float triArea(host::Vector3 a, host::Vector3 b, host::Vector3 c);
    static float heron(float a, float b, float c);  // the product is clamped at 0: slivers give 0, not NaN
};

}  // namespace meshproc
