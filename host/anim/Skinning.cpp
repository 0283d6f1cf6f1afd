/*
 * Moves mesh vertices by weighted bone matrices on the CPU. The kernel's skin method is the entry:
 * it computes one matrix per bone plus a fallback from the renderer's own transform, and builds a
 * key from the mesh and those matrices. If the key equals the one from the previous call, the old
 * pose stays; otherwise the vertices are blended again. For this the caller has to pass the same
 * pose and key together each time. Matrices are taken as affine throughout, so their last row is
 * never read.
 */
#include "host/anim/Skinning.h"

#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <immintrin.h>
#endif

#include "host/core/Object.h"
#include "host/render/Renderer.h"

namespace host {

// Stored row by row, which puts the translation at m[3], m[7] and m[11].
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
    // Scale is applied before rotation, so it multiplies the columns of the rotation matrix: x
    // scales column 0, y column 1 and z column 2. The translation comes last and can simply be
    // written into column 3.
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
            // b's last row is 0 0 0 1, so a's translation enters only the last column.
            if (c == 3) v += a.at(row, 3);
            r.at(row, c) = v;
        }
    return r;
}

}  // namespace

// Recurses up to the root and stores each ancestor on the way back. The reference points into a
// vector that may reallocate, so use it before the next call that could add an entry. Stored
// matrices do not follow later movement of a transform; clear the cache or take a new one.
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
    // Without a mesh the list is empty, so each bone below takes the renderer's own matrix.
    const auto& binds = r.sharedMesh() ? r.sharedMesh()->bindPoses() : std::vector<Matrix4x4>{};
    Matrix4x4 own = affineProduct(worldToSpace, cache.world(r.transform()));
    out.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const Transform* b = bones[i].get();
        // With 5 bones and 3 bind poses, for example, entries 3 and 4 get the renderer's matrix.
        // Otherwise the product reads from right to left: the bind pose takes a vertex into bone
        // space, the bone into the world, and worldToSpace into the target space.
        if (!b || i >= binds.size()) out[i] = SkinMatrix::from(own);
        else out[i] = SkinMatrix::from(affineProduct(affineProduct(worldToSpace, cache.world(*b)), binds[i]));
    }
}

namespace {

// Four floats in one SSE register (GCC and Clang vector extensions): a matrix column (x, y, z, 0).
typedef float Float4 __attribute__((vector_size(16)));

// Kept by columns so that a point is transformed by scaling and adding whole registers, with no
// sums across lanes.
struct alignas(16) Columns {
    Float4 c[4];  // the three axes and the translation
};

Columns columnsOf(const SkinMatrix& s) {
    const float* m = s.m;
    Columns c;
    // The source is stored by rows, so column k sits 4 floats apart: k = 3 picks m[3], m[7] and
    // m[11], the translation.
    for (int k = 0; k < 4; ++k) c.c[k] = Float4{m[k], m[4 + k], m[8 + k], 0};
    return c;
}

constexpr size_t kNormalBlock = 256;  // vertices whose normals are made unit together

float lengthSq(const Vector3& n) { return n.x * n.x + n.y * n.y + n.z * n.z; }

// Unit length for every vector, zero ones left zero; square roots four at a time where SSE is there,
// as one per vertex would cost more than the blending.
void normalizeAll(Vector3* n, size_t count) {
    size_t v = 0;
#if defined(__SSE__)
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    for (; v + 4 <= count; v += 4) {
        // _mm_set_ps takes the highest lane first, so the arguments run backwards and f[0] below
        // belongs to n[v].
        __m128 l = _mm_set_ps(lengthSq(n[v + 3]), lengthSq(n[v + 2]), lengthSq(n[v + 1]), lengthSq(n[v]));
        // For a zero vector the division gives infinity; the comparison mask turns that into 0, so
        // the vector stays zero instead of becoming NaN.
        __m128 inv = _mm_and_ps(_mm_div_ps(one, _mm_sqrt_ps(l)), _mm_cmpgt_ps(l, zero));
        alignas(16) float f[4];
        _mm_store_ps(f, inv);
        for (int k = 0; k < 4; ++k) n[v + k] = {n[v + k].x * f[k], n[v + k].y * f[k], n[v + k].z * f[k]};
    }
#endif
    // Takes what the groups of four left over, or all vectors without SSE. Of 10 vectors, the last
    // 2 come here.
    for (; v < count; ++v) {
        float l = lengthSq(n[v]);
        float inv = l > 0 ? 1.0f / std::sqrt(l) : 0.0f;
        n[v] = {n[v].x * inv, n[v].y * inv, n[v].z * inv};
    }
}

}  // namespace

void skinVertices(const Vector3* pos, const Vector3* nrm, const BoneWeight* weights, size_t count,
                  const SkinMatrix* mats, size_t matCount, const SkinMatrix& fallback, Vector3* outPos,
                  Vector3* outNrm) {
    // The extra last entry holds the fallback, so a bad bone index only selects another table
    // entry. With matCount 0 the table is the fallback alone.
    std::vector<Columns> cols(matCount + 1);
    for (size_t i = 0; i < matCount; ++i) cols[i] = columnsOf(mats[i]);
    cols[matCount] = columnsOf(fallback);
    const Columns* table = cols.data();
    for (size_t v = 0; v < count; ++v) {
        const BoneWeight& bw = weights[v];
        if (v + 8 < count) __builtin_prefetch(&weights[v + 8]);
        Float4 c0{}, c1{}, c2{}, c3{};
        float total = 0;
        if (bw.weight[2] == 0 && bw.weight[3] == 0) {
            // One or two influences, by far the most common: no test per influence.
            const float w0 = bw.weight[0], w1 = bw.weight[1];
            // The unsigned cast makes a negative index huge (-1 becomes 4294967295), so one
            // comparison catches both ends of the range.
            uint32_t b0 = uint32_t(bw.boneIndex[0]), b1 = uint32_t(bw.boneIndex[1]);
            const Columns& a = table[b0 < matCount ? b0 : matCount];
            const Columns& b = table[b1 < matCount ? b1 : matCount];
            c0 = a.c[0] * w0 + b.c[0] * w1;
            c1 = a.c[1] * w0 + b.c[1] * w1;
            c2 = a.c[2] * w0 + b.c[2] * w1;
            c3 = a.c[3] * w0 + b.c[3] * w1;
            total = w0 + w1;
        } else {
            for (int k = 0; k < 4; ++k) {
                float w = bw.weight[k];
                if (w == 0) continue;
                uint32_t bi = uint32_t(bw.boneIndex[k]);
                const Columns& a = table[bi < matCount ? bi : matCount];
                c0 += a.c[0] * w;
                c1 += a.c[1] * w;
                c2 += a.c[2] * w;
                c3 += a.c[3] * w;
                total += w;
            }
        }
        if (total == 0) {
            const Columns& f = table[matCount];
            c0 = f.c[0], c1 = f.c[1], c2 = f.c[2], c3 = f.c[3];
        } else if (std::fabs(total - 1.0f) > 1e-4f) {
            // Weights of 0.5 and 0.3 add up to 0.8, so the blended columns are multiplied by 1.25.
            // Without this the vertex would be pulled towards the origin of the target space.
            float inv = 1.0f / total;
            c0 *= inv, c1 *= inv, c2 *= inv, c3 *= inv;
        }
        // Position and normal are copied before anything is written, so an output array may be the
        // same as its input array.
        const Vector3 p = pos[v];
        Float4 o = c0 * p.x + c1 * p.y + c2 * p.z + c3;
        outPos[v] = {o[0], o[1], o[2]};
        if (outNrm) {
            const Vector3 n = nrm[v];
            // A normal is a direction, so the translation column c3 is left out.
            Float4 q = c0 * n.x + c1 * n.y + c2 * n.z;
            outNrm[v] = {q[0], q[1], q[2]};
            // Normalised a block at a time while the block is still in the cache.
            if ((v + 1) % kNormalBlock == 0 || v + 1 == count) {
                // The last block may be short: 600 vertices are normalised as 0 to 255, 256 to 511
                // and 512 to 599.
                size_t first = v - v % kNormalBlock;
                normalizeAll(outNrm + first, v + 1 - first);
            }
        }
    }
}

namespace {

// The kernel behind SkinnedMeshRenderer, installed when this part is linked in.
class CpuSkinning : public SkinningKernel {
public:
    CpuSkinning() { SkinningKernel::install(this); }

    // Returns false, leaving out and key alone, when there is no mesh or it has no vertices. True
    // covers both a new pose and a reused one; only a new one raises the revision.
    bool skin(const SkinnedMeshRenderer& r, const Matrix4x4& worldToSpace, SkinnedPose& out,
              std::vector<float>& key) const override {
        const Mesh* mesh = r.sharedMesh().get();
        if (!mesh || mesh->vertexCount() == 0) return false;
        // A fresh cache for each call, so transforms moved since the last one are seen.
        BoneWorldCache cache;
        std::vector<SkinMatrix> mats;
        computeSkinMatrices(r, worldToSpace, cache, mats);
        SkinMatrix fallback = SkinMatrix::from(affineProduct(worldToSpace, cache.world(r.transform())));

        // What this pose is made of: the mesh, its size and every matrix, compared bit for bit.
        std::vector<float> now;
        // With 20 bones the key takes 2 + 1 + 12 + 240 = 255 floats, which fits the 256 reserved.
        now.reserve(4 + 12 * (mats.size() + 1));
        uintptr_t id = reinterpret_cast<uintptr_t>(mesh);
        float idBits[2];
        // The address is kept as raw bits in two floats. Converting its value to float would round
        // it and could make two meshes look alike.
        uint32_t halves[2] = {uint32_t(id), uint32_t(uint64_t(id) >> 32)};
        std::memcpy(idBits, halves, sizeof idBits);
        now.insert(now.end(), idBits, idBits + 2);
        float countBits;
        uint32_t vc = uint32_t(mesh->vertexCount());
        std::memcpy(&countBits, &vc, sizeof countBits);
        now.push_back(countBits);
        now.insert(now.end(), fallback.m, fallback.m + 12);
        for (const SkinMatrix& m : mats) now.insert(now.end(), m.m, m.m + 12);
        // Empty positions mean nothing has been computed yet. Comparing bits lets a NaN equal
        // itself, while 0 and -0 differ, which merely costs one more computation.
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
            // With no matrices passed, any bone index resolves to the fallback, which is the
            // renderer's own matrix.
            skinVertices(mesh->vertices().data(), normals ? mesh->normals().data() : nullptr, rigid.data(), n,
                         nullptr, 0, fallback, out.positions.data(), normals ? out.normals.data() : nullptr);
        }
        ++out.revision;
        return true;
    }
};

// Its constructor runs during static initialisation and installs the kernel. The object has static
// storage, so the installed pointer does not depend on any caller keeping it alive.
const CpuSkinning g_cpuSkinning;

}  // namespace

}  // namespace host
