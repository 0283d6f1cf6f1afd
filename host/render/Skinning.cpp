/*
 * Deforms skinned meshes on the CPU and hands the resulting vertices to drawing. Skinning::skinner
 * picks the skinner that was set, or else a built-in one created on first use; BlendSkinner mixes
 * bone matrices for each vertex. It keeps one pose per renderer handle, so the returned pointer
 * refers to storage the skinner owns, which the next call for the same renderer overwrites.
 */
#include "host/render/Skinning.h"

#include <cmath>

#include "host/render/Renderer.h"

namespace host {

namespace {

std::shared_ptr<Skinner>& installed() {
    static std::shared_ptr<Skinner> s;
    return s;
}

}  // namespace

void Skinning::setSkinner(std::shared_ptr<Skinner> s) {
    installed() = std::move(s);
}

Skinner& Skinning::skinner() {
    static BlendSkinner builtIn;
    return installed() ? *installed() : builtIn;
}

const SkinnedPose* BlendSkinner::pose(const SkinnedMeshRenderer& r) {
    const Mesh* mesh = r.sharedMesh().get();
    if (!mesh || r.bones().empty() || mesh->bindPoses().empty() || !mesh->hasBoneWeights()) return nullptr;
    const auto& weights = mesh->boneWeights();
    const auto& verts = mesh->vertices();
    if (weights.size() != verts.size()) return nullptr;

    if (++m_callsSincePrune > 1024) {  // drop the poses of renderers that are gone
        m_callsSincePrune = 0;
        for (auto it = m_poses.begin(); it != m_poses.end();)
            it = ObjectTable::resolve(it->first) ? std::next(it) : m_poses.erase(it);
    }

    const auto& bindPoses = mesh->bindPoses();
    size_t boneCount = std::min(r.bones().size(), bindPoses.size());
    Matrix4x4 own = r.transform().localToWorldMatrix();
    std::vector<Matrix4x4> skin(boneCount);
    for (size_t i = 0; i < boneCount; ++i) {
        const Transform* bone = r.bones()[i].get();
        skin[i] = bone ? bone->localToWorldMatrix() * bindPoses[i] : own;
    }

    // References to unordered_map elements survive a rehash, so poses handed out for other
    // renderers stay valid when this inserts a new one.
    SkinnedPose& out = m_poses[r.handle()];
    const auto& normals = mesh->normals();
    bool withNormals = normals.size() == verts.size();
    out.positions.resize(verts.size());
    out.normals.resize(withNormals ? verts.size() : 0);
    for (size_t v = 0; v < verts.size(); ++v) {
        const BoneWeight& w = weights[v];
        Vector3 p, n;
        float total = 0;
        for (int k = 0; k < 4; ++k) {
            float wk = w.weight[k];
            int32_t b = w.boneIndex[k];
            if (!(wk > 0.0f) || b < 0 || size_t(b) >= boneCount) continue;
            p += skin[b].multiplyPoint3x4(verts[v]) * wk;
            if (withNormals) n += skin[b].multiplyVector(normals[v]) * wk;
            total += wk;
        }
        // Dividing by the weight really used makes up for skipped bones: weights 0.5 and 0.3 with
        // a third bone out of range give total 0.8, and p / 0.8 is a full average again.
        if (total > 0.0f) {
            out.positions[v] = p / total;
            if (withNormals) out.normals[v] = n.normalized();
        } else {
            out.positions[v] = own.multiplyPoint3x4(verts[v]);
            if (withNormals) out.normals[v] = own.multiplyVector(normals[v]).normalized();
        }
    }
    ++out.revision;
    return &out;
}

}  // namespace host
