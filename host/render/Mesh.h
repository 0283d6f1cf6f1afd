// A triangle mesh: vertex channels, submeshes of 32-bit indices, skinning data and bounds.
// A channel can be absent (never set) or present and empty; readers of optional channels tell the two apart.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/math/Math.h"
#include "host/render/Asset.h"

namespace host {

// Four bone influences of one vertex.
struct BoneWeight {
    std::array<int32_t, 4> boneIndex{0, 0, 0, 0};
    std::array<float, 4> weight{0, 0, 0, 0};
    bool operator==(const BoneWeight&) const = default;
};

class Mesh;

// One piece of a combine: a mesh, one of its submeshes, and the matrix into the combined space.
struct CombineInstance {
    std::shared_ptr<const Mesh> mesh;  // shared; null instances are skipped
    int subMeshIndex = 0;
    Matrix4x4 transform = Matrix4x4::identity();
};

class Mesh : public Asset<Mesh> {
public:
    static constexpr int MaxUVChannels = 4;

    static std::shared_ptr<Mesh> create(std::string name = "");
    static const TypeInfo& staticType();

    Mesh() = default;
    Mesh(const Mesh& other) = default;   // a full copy with a new handle
    std::shared_ptr<Mesh> copy() const;  // shared-owned copy, same name

    int vertexCount() const { return static_cast<int>(m_vertices.size()); }
    uint64_t revision() const { return m_revision; }  // grows with every change; the back end re-uploads
    void clear();  // every channel absent, no submeshes

    // ---- positions ----
    const std::vector<Vector3>& vertices() const { return m_vertices; }
    void setVertices(std::vector<Vector3> v);  // another length drops the other channels; bounds follow

    // ---- optional channels: a non-empty list must have one entry per vertex, else it is refused ----
    bool hasNormals() const { return m_normals.has_value(); }
    const std::vector<Vector3>& normals() const;  // empty when absent
    bool setNormals(std::vector<Vector3> n);
    bool hasTangents() const { return m_tangents.has_value(); }
    const std::vector<Vector4>& tangents() const;
    bool setTangents(std::vector<Vector4> t);
    bool hasColors() const { return m_colors.has_value(); }
    const std::vector<Color>& colors() const;
    bool setColors(std::vector<Color> c);
    bool hasColors32() const { return m_colors32.has_value(); }
    const std::vector<Color32>& colors32() const;
    bool setColors32(std::vector<Color32> c);
    bool hasUV(int channel) const;  // channel 0..3
    const std::vector<Vector2>& uv(int channel) const;
    bool setUV(int channel, std::vector<Vector2> uv);
    bool hasBoneWeights() const { return m_boneWeights.has_value(); }
    const std::vector<BoneWeight>& boneWeights() const;
    bool setBoneWeights(std::vector<BoneWeight> w);
    const std::vector<Matrix4x4>& bindPoses() const { return m_bindPoses; }
    void setBindPoses(std::vector<Matrix4x4> p) {
        m_bindPoses = std::move(p);
        ++m_revision;
    }
    void removeNormals() {
        m_normals.reset();
        ++m_revision;
    }
    void removeTangents() {
        m_tangents.reset();
        ++m_revision;
    }
    void removeUV(int channel);
    void removeColors() {
        m_colors.reset();
        ++m_revision;
    }
    void removeColors32() {
        m_colors32.reset();
        ++m_revision;
    }

    // ---- triangles ----
    int subMeshCount() const { return static_cast<int>(m_submeshes.size()); }
    void setSubMeshCount(int count);  // new submeshes are empty; [Limit: >= 0]
    const std::vector<int32_t>& submeshTriangles(int submesh) const;  // empty when out of range
    std::vector<int32_t> triangles() const;                           // all submeshes concatenated, in order
    int indexCount() const;                                           // over all submeshes
    // Out-of-range or negative indices, a length not a multiple of 3, or a bad submesh are refused with an
    // error.
    bool setTriangles(std::vector<int32_t> indices, int submesh);
    bool setTriangles(std::vector<int32_t> indices);  // one submesh holding the list

    // ---- bounds and derived data ----
    const Bounds& bounds() const { return m_bounds; }
    void setBounds(const Bounds& b) { m_bounds = b; }
    void recalculateBounds();   // box of the vertices; zero box when there are none
    void recalculateNormals();  // per vertex index, no welding by position
    // Smoothing-angle solver: corners are grouped by position (each coordinate x 100000, rounded); a face
    // counts toward a corner when dot(face, corner's face) >= cos(angle). Zero-area faces (slivers whose
    // altitude is below a millionth of their longest edge too) add nothing; their own corners take the sum
    // of every face at their position. Never NaN: a vertex with nothing to take gets the zero vector.
    void recalculateNormals(float angleDegrees);

    // Replaces this mesh by the instances, each transformed into one space. Positions, normals and tangents
    // are transformed, uv0 is copied, triangles keep instance order. A channel is carried when every
    // instance has it. mergeSubmeshes false gives one submesh per instance.
    bool combineMeshes(const std::vector<CombineInstance>& instances, bool mergeSubmeshes = true);

private:
    template <typename C>
    bool setChannel(std::optional<std::vector<C>>& slot, std::vector<C>&& v, const char* what);
    bool indicesFit(const std::vector<int32_t>& indices, const char* what) const;

    std::vector<Vector3> m_vertices;
    std::optional<std::vector<Vector3>> m_normals;
    std::optional<std::vector<Vector4>> m_tangents;
    std::optional<std::vector<Color>> m_colors;
    std::optional<std::vector<Color32>> m_colors32;
    std::array<std::optional<std::vector<Vector2>>, MaxUVChannels> m_uv;
    std::optional<std::vector<BoneWeight>> m_boneWeights;
    std::vector<Matrix4x4> m_bindPoses;
    std::vector<std::vector<int32_t>> m_submeshes;
    Bounds m_bounds;
    uint64_t m_revision = 0;
};

// The axis-aligned box holding a box moved by a matrix (all eight corners transformed).
Bounds transformBounds(const Bounds& local, const Matrix4x4& m);

// The smoothing-angle solver on raw arrays (the mesh form calls it): one normal per position, unit or zero.
std::vector<Vector3> smoothNormals(const std::vector<Vector3>& positions, const std::vector<int32_t>& indices,
                                   float angleDegrees);

}  // namespace host
