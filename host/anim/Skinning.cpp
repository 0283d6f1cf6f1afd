#include "host/anim/Skinning.h"

#include <cmath>
#include <cstring>

#include "host/core/Object.h"
#include "host/render/Renderer.h"

namespace host {

SkinMatrix SkinMatrix::from(const Matrix4x4& a) {
    SkinMatrix s;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) s.m[r * 4 + c] = a.at(r, c);
    return s;
}

namespace {

// translate * rotate * scale without the two general products.
Matrix4x4 localMatrix(const Transform& t) {
    Matrix4x4 r = Matrix4x4::rotate(t.localRotation());
    Vector3 s = t.localScale(), p = t.localPosition();
    for (int row = 0; row < 3; ++row) {
        r.at(row, 0) *= s.x;
        r.at(row, 1) *= s.y;
        r.at(row, 2) *= s.z;
    }
    r.at(0, 3) = p.x;
    r.at(1, 3) = p.y;
    r.at(2, 3) = p.z;
    return r;
}

// a * b for affine matrices (last rows 0 0 0 1).
Matrix4x4 affineProduct(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 3; ++row) {
            float v = a.at(row, 0) * b.at(0, c) + a.at(row, 1) * b.at(1, c) + a.at(row, 2) * b.at(2, c);
            if (c == 3) v += a.at(row, 3);
            r.at(row, c) = v;
        }
    return r;
}

}  // namespace

const Matrix4x4& BoneWorldCache::world(const Transform& t) {
    for (const auto& [tr, m] : m_entries)
        if (tr == &t) return m;
    Matrix4x4 w = t.parent() ? affineProduct(world(*t.parent()), localMatrix(t)) : localMatrix(t);
    m_entries.emplace_back(&t, w);
    return m_entries.back().second;
}

void computeSkinMatrices(const SkinnedMeshRenderer& r, const Matrix4x4& worldToSpace, BoneWorldCache& cache,
                         std::vector<SkinMatrix>& out) {
    const auto& bones = r.bones();
    const auto& binds = r.sharedMesh() ? r.sharedMesh()->bindPoses() : std::vector<Matrix4x4>{};
    Matrix4x4 own = affineProduct(worldToSpace, cache.world(r.transform()));
    out.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const Transform* b = bones[i].get();
        if (!b || i >= binds.size()) out[i] = SkinMatrix::from(own);
        else out[i] = SkinMatrix::from(affineProduct(affineProduct(worldToSpace, cache.world(*b)), binds[i]));
    }
}

void skinVertices(const Vector3* pos, const Vector3* nrm, const BoneWeight* weights, size_t count,
                  const SkinMatrix* mats, size_t matCount, const SkinMatrix& fallback, Vector3* outPos,
                  Vector3* outNrm) {
    for (size_t v = 0; v < count; ++v) {
        const BoneWeight& bw = weights[v];
        float m[12];
        float total = 0;
        bool first = true;
        for (int k = 0; k < 4; ++k) {
            float w = bw.weight[k];
            if (w == 0) continue;
            uint32_t bi = uint32_t(bw.boneIndex[k]);
            const float* a = bi < matCount ? mats[bi].m : fallback.m;
            if (first) {
                for (int e = 0; e < 12; ++e) m[e] = a[e] * w;
                first = false;
            } else {
                for (int e = 0; e < 12; ++e) m[e] += a[e] * w;
            }
            total += w;
        }
        if (first) std::memcpy(m, fallback.m, sizeof m);
        else if (std::fabs(total - 1.0f) > 1e-4f) {
            float inv = 1.0f / total;
            for (float& e : m) e *= inv;
        }
        const Vector3 p = pos[v];
        outPos[v] = {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                     m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
        if (outNrm) {
            const Vector3 n = nrm[v];
            Vector3 o{m[0] * n.x + m[1] * n.y + m[2] * n.z, m[4] * n.x + m[5] * n.y + m[6] * n.z,
                      m[8] * n.x + m[9] * n.y + m[10] * n.z};
            float len2 = o.x * o.x + o.y * o.y + o.z * o.z;
            float inv = len2 > 0 ? 1.0f / std::sqrt(len2) : 0.0f;
            outNrm[v] = {o.x * inv, o.y * inv, o.z * inv};
        }
    }
}

namespace {

// The kernel behind SkinnedMeshRenderer, installed when this part is linked in.
class CpuSkinning : public SkinningKernel {
public:
    CpuSkinning() { SkinningKernel::install(this); }

    bool skin(const SkinnedMeshRenderer& r, const Matrix4x4& worldToSpace, SkinnedPose& out,
              std::vector<float>& key) const override {
        const Mesh* mesh = r.sharedMesh().get();
        if (!mesh || mesh->vertexCount() == 0) return false;
        BoneWorldCache cache;
        std::vector<SkinMatrix> mats;
        computeSkinMatrices(r, worldToSpace, cache, mats);
        SkinMatrix fallback = SkinMatrix::from(affineProduct(worldToSpace, cache.world(r.transform())));

        // What this pose is made of: the mesh, its size and every matrix, compared bit for bit.
        std::vector<float> now;
        now.reserve(4 + 12 * (mats.size() + 1));
        uintptr_t id = reinterpret_cast<uintptr_t>(mesh);
        float idBits[2];
        uint32_t halves[2] = {uint32_t(id), uint32_t(uint64_t(id) >> 32)};
        std::memcpy(idBits, halves, sizeof idBits);
        now.insert(now.end(), idBits, idBits + 2);
        float countBits;
        uint32_t vc = uint32_t(mesh->vertexCount());
        std::memcpy(&countBits, &vc, sizeof countBits);
        now.push_back(countBits);
        now.insert(now.end(), fallback.m, fallback.m + 12);
        for (const SkinMatrix& m : mats) now.insert(now.end(), m.m, m.m + 12);
        if (!out.positions.empty() && now.size() == key.size() &&
            std::memcmp(now.data(), key.data(), now.size() * sizeof(float)) == 0)
            return true;
        key = std::move(now);

        size_t n = size_t(mesh->vertexCount());
        out.positions.resize(n);
        bool normals = mesh->hasNormals() && !mesh->normals().empty();
        out.normals.resize(normals ? n : 0);
        if (mesh->hasBoneWeights() && mesh->boneWeights().size() == n) {
            skinVertices(mesh->vertices().data(), normals ? mesh->normals().data() : nullptr,
                         mesh->boneWeights().data(), n, mats.data(), mats.size(), fallback, out.positions.data(),
                         normals ? out.normals.data() : nullptr);
        } else {
            // Unweighted: the whole mesh rides on the renderer.
            std::vector<BoneWeight> rigid(n);
            skinVertices(mesh->vertices().data(), normals ? mesh->normals().data() : nullptr, rigid.data(), n,
                         nullptr, 0, fallback, out.positions.data(), normals ? out.normals.data() : nullptr);
        }
        ++out.revision;
        return true;
    }
};

const CpuSkinning g_cpuSkinning;

}  // namespace

}  // namespace host
