/*
 * Simplifies meshes in place by welding vertices and dropping empty submeshes. One weld goes by a
 * rounded position key and hash lookup, keeps the first texture coordinate and normal it meets,
 * and leaves one triangle list. The other compares positions and texture coordinates pair by pair
 * and keeps the submeshes. Both renumber the triangles to match the shortened vertex arrays. The
 * submesh removal edits a renderer's materials together with its mesh, since the two are matched
 * by position.
 */
#include "meshproc/MeshCleanup.h"

#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include "host/core/Log.h"
#include "host/render/MeshFilter.h"

namespace meshproc {

namespace {

// Rounds half to even, as the key wants; values past the 64-bit range (or NaN) get fixed sentinels
// instead of an unspecified conversion.
int64_t keyComponent(float v) {
    float scaled = v * VertexKey::Tolerance;
    if (std::isnan(scaled)) return std::numeric_limits<int64_t>::min();
    // The bound lies just under the 64-bit limit of about 9.223e18, so whatever passes both tests
    // can be converted.
    if (scaled >= 9.2e18f) return std::numeric_limits<int64_t>::max();
    // One above the minimum, so that a large negative value does not share the key of NaN.
    if (scaled <= -9.2e18f) return std::numeric_limits<int64_t>::min() + 1;
    return static_cast<int64_t>(std::nearbyint(scaled));
}

bool allFinite(const std::vector<Vector3>& v) {
    for (const Vector3& p : v)
        if (!p.isFinite()) return false;
    return true;
}

}  // namespace

VertexKey::VertexKey(Vector3 position)
    : _x(keyComponent(position.x)), _y(keyComponent(position.y)), _z(keyComponent(position.z)) {}

int32_t VertexKey::GetHashCode() const {
    // Wrapping signed arithmetic is the same bit pattern as unsigned.
    uint64_t h = uint64_t(FNV32Init) ^ uint64_t(_x);
    h *= uint64_t(FNV32Prime);
    h ^= uint64_t(_y);
    h *= uint64_t(FNV32Prime);
    h ^= uint64_t(_z);
    h *= uint64_t(FNV32Prime);
    // Folding the upper half in lets the bits that the multiplications carried upwards still
    // affect the 32-bit result.
    return static_cast<int32_t>(static_cast<uint32_t>(h) ^ static_cast<uint32_t>(h >> 32));
}

void MeshRemoveDuplicatedVertices::removeAllDuplicatedVertices(const std::shared_ptr<Mesh>& m) {
    if (!m) {
        host::Log::error("MakeVerticesUnique: no mesh");
        return;
    }
    const auto& pos = m->vertices();
    const auto& uv = m->uv(0);
    const auto& nrm = m->normals();
    const size_t n = pos.size();
    // Both arrays are read with the same index as the positions below, so each needs an entry for
    // every vertex.
    if (uv.size() != n || nrm.size() != n) {
        host::Log::error("MakeVerticesUnique: mesh " + m->name() + " lacks a texture coordinate or a normal per vertex");
        return;
    }
    // Such positions would all fall on the few sentinel keys and be welded together, however
    // unrelated they are.
    if (!allFinite(pos)) {
        host::Log::error("MakeVerticesUnique: mesh " + m->name() + " has non-finite positions; left as it is");
        return;
    }
    const std::vector<int32_t> tris = m->triangles();
    std::unordered_map<VertexKey, int32_t, VertexKeyHash> index;
    index.reserve(n);
    std::vector<Vector3> newPos, newNrm;
    std::vector<Vector2> newUV;
    std::vector<int32_t> out;
    out.reserve(tris.size());
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        int32_t c[3];
        for (int k = 0; k < 3; ++k) {
            int32_t src = tris[t + k];
            // New numbers are given in the order corners are met: a first triangle of 5, 2, 7 at
            // distinct positions becomes 0, 1, 2. A later corner with a known key takes over that
            // vertex's texture coordinate and normal, so seams at that position disappear.
            // Vertices that no triangle uses are never added.
            auto [it, added] = index.try_emplace(VertexKey(pos[src]), static_cast<int32_t>(newPos.size()));
            if (added) {
                newPos.push_back(pos[src]);
                newUV.push_back(uv[src]);
                newNrm.push_back(nrm[src]);
            }
            c[k] = it->second;
        }
        // A triangle with two corners welded together, such as 3, 3, 8, has no area left and is
        // dropped.
        if (c[0] != c[1] && c[1] != c[2] && c[0] != c[2]) out.insert(out.end(), {c[0], c[1], c[2]});
    }
    host::Log::info("MakeVerticesUnique: reduced " + std::to_string(n) + " to " + std::to_string(newPos.size()) + "!");
    // The new indices fit the old vertex count as well, so the triangles can go first.
    m->setTriangles(std::move(out));
    m->setVertices(std::move(newPos));
    m->setUV(0, std::move(newUV));
    m->setNormals(std::move(newNrm));
}

// The returned pointer is the one passed in, changed in place, or left unchanged when a check
// fails; totalFixed is 0 in that case.
std::shared_ptr<Mesh> MeshRemoveDoubles::removeDoubles(const std::shared_ptr<Mesh>& mesh, int32_t& totalFixed) {
    totalFixed = 0;
    if (!mesh) {
        host::Log::error("removeDoubles: no mesh");
        return mesh;
    }
    const auto& pos = mesh->vertices();
    const auto& uv = mesh->uv(0);
    const size_t n = pos.size();
    if (uv.size() != n) {
        host::Log::error("removeDoubles: mesh " + mesh->name() + " lacks a texture coordinate per vertex");
        return mesh;
    }
    // A squared distance, so about 0.00316 in length, applied to the position and the texture
    // coordinate separately.
    constexpr float kTolSq = 1e-5f;
    std::vector<int32_t> remap(n, -1);
    int32_t dups = 0;
    for (size_t i = 0; i < n; ++i) {
        // A vertex already merged never becomes a target, so remap leads straight to a kept vertex
        // and has no chains. With points at 0, 0.003 and 0.006 on a line, the second joins the
        // first, but the third is too far from the first and stays.
        if (remap[i] != -1) continue;
        for (size_t j = i + 1; j < n; ++j) {
            if (remap[j] != -1) continue;
            if ((pos[j] - pos[i]).sqrMagnitude() <= kTolSq && (uv[j] - uv[i]).sqrMagnitude() <= kTolSq) {
                remap[j] = static_cast<int32_t>(i);
                ++dups;
            }
        }
    }
    std::vector<int32_t> newIndex(n, -1);
    std::vector<Vector3> newPos;
    std::vector<Vector2> newUV;
    for (size_t i = 0; i < n; ++i)
        if (remap[i] == -1) {
            newIndex[i] = static_cast<int32_t>(newPos.size());
            newPos.push_back(pos[i]);
            newUV.push_back(uv[i]);
        }
    // Needs the kept vertices numbered first. If vertex 2 of four duplicates vertex 0, the result
    // is 0, 1, 0, 2.
    for (size_t i = 0; i < n; ++i)
        if (remap[i] != -1) newIndex[i] = newIndex[remap[i]];
    totalFixed = dups;
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        std::vector<int32_t> list = mesh->submeshTriangles(s);
        // A new index is at most the old one, so the lists fit the old vertex array until it is
        // replaced below.
        for (int32_t& i : list) i = newIndex[i];
        mesh->setTriangles(std::move(list), s);
    }
    host::Log::info("Total " + std::to_string(dups) + " dups found!");
    host::Log::info("Verts coumt changed from " + std::to_string(n) + " to " + std::to_string(newPos.size()) + "!");
    mesh->setVertices(std::move(newPos));
    mesh->setUV(0, std::move(newUV));
    // Normals are not carried through the merge, so they are rebuilt for the new vertices.
    mesh->recalculateNormals(60.0f);
    return mesh;
}

void RemoveEmptySubmeshes::removeEmptySubmeshes(host::Renderer& r, Mesh& m) {
    const auto& mats = r.sharedMaterials();
    // mats is indexed by submesh below. Surplus materials are accepted, but they are not kept.
    if (mats.size() < size_t(m.subMeshCount())) {
        host::Log::error("removeEmptySubmeshes: renderer of " + m.name() + " has " + std::to_string(mats.size()) +
                         " materials for " + std::to_string(m.subMeshCount()) + " submeshes");
        return;
    }
    std::vector<std::shared_ptr<host::Material>> keptMats;
    std::vector<std::vector<int32_t>> keptTris;
    for (int s = 0; s < m.subMeshCount(); ++s) {
        if (m.submeshTriangles(s).empty()) continue;
        keptMats.push_back(mats[s]);
        keptTris.push_back(m.submeshTriangles(s));
    }
    // Lists and materials are collected before this changes the mesh. Submeshes of 12, 0 and 6
    // indices become two, with the first and third materials.
    m.setSubMeshCount(static_cast<int>(keptTris.size()));
    for (size_t s = 0; s < keptTris.size(); ++s) m.setTriangles(std::move(keptTris[s]), static_cast<int>(s));
    r.setSharedMaterials(std::move(keptMats));
}

void RemoveEmptySubmeshes::removeEmptySubmeshes(host::MeshRenderer& sm) {
    auto* mf = sm.getComponent<host::MeshFilter>();
    if (!mf || !mf->sharedMesh()) {
        host::Log::error("removeEmptySubmeshes: no mesh filter with a mesh beside the renderer");
        return;
    }
    // The shared mesh itself is edited, while only this renderer's materials are adjusted to it.
    removeEmptySubmeshes(sm, *mf->sharedMesh());
}

void RemoveEmptySubmeshes::removeEmptySubmeshes(host::SkinnedMeshRenderer& sm) {
    if (!sm.sharedMesh()) {
        host::Log::error("removeEmptySubmeshes: skinned renderer without a mesh");
        return;
    }
    removeEmptySubmeshes(sm, *sm.sharedMesh());
}

std::shared_ptr<Mesh> UnnecessaryVerticesRemover::removeUnnecessaryVertices(const std::shared_ptr<Mesh>&,
                                                                            int32_t& score) {
    score = 0;
    return Mesh::create();
}

}  // namespace meshproc
