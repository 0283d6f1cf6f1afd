// CPU skinning: vertices moved by up to four weighted bone matrices each (linear blend), positions
// and normals, for drawing and for ray tests. This part installs it behind SkinnedMeshRenderer.
#pragma once

#include <cstddef>
#include <vector>

#include "host/math/Math.h"
#include "host/render/Mesh.h"

namespace host {

class SkinnedMeshRenderer;
class Transform;

// An affine 3x4 matrix, rows of (x, y, z, translation).
struct SkinMatrix {
    float m[12];
    static SkinMatrix from(const Matrix4x4& a);
};

// The world matrix of every transform asked for, computed once per ancestor: a skeleton of N bones
// costs N matrix products instead of one per bone and level.
class BoneWorldCache {
public:
    const Matrix4x4& world(const Transform& t);
    void clear() { m_entries.clear(); }

private:
    std::vector<std::pair<const Transform*, Matrix4x4>> m_entries;
};

// outMatrices[i] = worldToSpace * bone_i's world matrix * bind pose i; a missing bone (or bind pose)
// gives worldToSpace * the renderer's world matrix, so its vertices stay in the renderer's space.
void computeSkinMatrices(const SkinnedMeshRenderer& r, const Matrix4x4& worldToSpace, BoneWorldCache& cache,
                         std::vector<SkinMatrix>& outMatrices);

// Blends each vertex's matrices by its weights and moves it. A vertex whose weights add up to 0, or
// whose bone index is out of range, takes `fallback` for that share. outNormals may be null; normals are
// renormalised.
void skinVertices(const Vector3* positions, const Vector3* normals, const BoneWeight* weights, size_t count,
                  const SkinMatrix* matrices, size_t matrixCount, const SkinMatrix& fallback, Vector3* outPositions,
                  Vector3* outNormals);

}  // namespace host
