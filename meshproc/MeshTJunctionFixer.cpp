#include "meshproc/MeshTJunctionFixer.h"

#include <string>

#include "geometry/dVec.h"
#include "host/core/Log.h"
#include "host/render/MeshFilter.h"

namespace meshproc {

using host::Vector2;
using host::Vector3;

HOST_REGISTER(FixMyTJunctionsOnStart)
HOST_REGISTER(RemoveUnnecessaryVerticesOnStart)

namespace {

bool candidateOnEdge(const Vector3& p0, const Vector3& p1, const Vector3& c) {
    Vector3 d0 = p0 - c, d1 = p1 - c;
    if (d0.sqrMagnitude() < MeshTJunctionFixer::EndPointSq || d1.sqrMagnitude() < MeshTJunctionFixer::EndPointSq)
        return false;
    return Vector3::dot(d0.normalized(), d1.normalized()) < MeshTJunctionFixer::OppositeDot;
}

bool nearlyDegenerate(const Vector3& pa, const Vector3& pb, const Vector3& pc) {
    geom::dVec3 a(pa), b(pb), c(pc);
    return (a - b).crossProduct(a - c).lenSq() < MeshTJunctionFixer::DegenerateCrossSq;
}

// The triangles of every submesh, scanned in order; a split triangle leaves its place to the next
// one and its two halves go to the end of its submesh.
struct Scan {
    std::vector<std::vector<int32_t>>& lists;
    std::vector<Vector2>& uvs;

    // Splits triangle t of submesh s along edge `e` (0: a-b, 1: b-c, 2: c-a) at vertex k.
    void split(size_t s, size_t t, int e, int32_t k) {
        std::vector<int32_t>& ids = lists[s];
        const int32_t v[3] = {ids[t], ids[t + 1], ids[t + 2]};
        const int32_t a = v[e], b = v[(e + 1) % 3], c = v[(e + 2) % 3];
        auto& pos = MeshTJunctionFixer::pos;
        const int32_t n = static_cast<int32_t>(pos.size());
        const Vector3 pk = pos[k];
        pos.push_back(pk);
        const float len = Vector3::distance(pos[a], pos[b]);
        const float fr = len > 0 ? Vector3::distance(pos[a], pk) / len : 0.0f;
        uvs.push_back(Vector2::lerp(uvs[a], uvs[b], fr));
        ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(t), ids.begin() + static_cast<std::ptrdiff_t>(t) + 3);
        ids.insert(ids.end(), {a, n, c, n, b, c});
    }

    // The first edge of triangle t of submesh s holding a vertex, with that vertex; false when none.
    // With `only` set, just that vertex is looked for.
    bool findJunction(size_t s, size_t t, int32_t only, int& edge, int32_t& k) const {
        const std::vector<int32_t>& ids = lists[s];
        const auto& pos = MeshTJunctionFixer::pos;
        for (int e = 0; e < 3; ++e) {
            const int32_t a = ids[t + e], b = ids[t + (e + 1) % 3], c = ids[t + (e + 2) % 3];
            if (nearlyDegenerate(pos[a], pos[b], pos[c])) continue;
            if (only >= 0) {
                if (only != a && only != b && only != c && candidateOnEdge(pos[a], pos[b], pos[only])) {
                    edge = e;
                    k = only;
                    return true;
                }
                continue;
            }
            k = MeshTJunctionFixer::findVertexOnEdge(a, b, c);
            if (k >= 0) {
                edge = e;
                return true;
            }
        }
        return false;
    }
};

}  // namespace

int32_t MeshTJunctionFixer::findVertexOnEdge(int32_t v0, int32_t v1, int32_t extraSkip) {
    const int32_t n = static_cast<int32_t>(pos.size());
    for (int32_t i = 0; i < n; ++i) {
        if (i == extraSkip || i == v0 || i == v1) continue;
        if (candidateOnEdge(pos[v0], pos[v1], pos[i])) return i;
    }
    return -1;
}

Vector2 MeshTJunctionFixer::calcUV(Vector3 f, Vector3 p1, Vector3 p2, Vector3 p3, Vector2 uv1, Vector2 uv2,
                                   Vector2 uv3) {
    const Vector3 f1 = p1 - f, f2 = p2 - f, f3 = p3 - f;
    const Vector3 a = Vector3::cross(p1 - p2, p1 - p3);
    const Vector3 a1 = Vector3::cross(f2, f3), a2 = Vector3::cross(f3, f1), a3 = Vector3::cross(f1, f2);
    const float area = a.magnitude();
    if (area == 0) return uv1;  // no triangle to weigh by
    auto weight = [&](const Vector3& ai) {
        const float sign = Vector3::dot(a, ai) < 0 ? -1.0f : 1.0f;
        return ai.magnitude() / area * sign;
    };
    return uv1 * weight(a1) + uv2 * weight(a2) + uv3 * weight(a3);
}

std::shared_ptr<host::Mesh> MeshTJunctionFixer::fixTJunctions(const std::shared_ptr<host::Mesh>& m,
                                                              int maxToRemove, int32_t& totalFixed) {
    totalFixed = 0;
    if (!m) {
        host::Log::error("MeshTJunctionFixer: no mesh");
        return nullptr;
    }
    const std::vector<Vector2>& srcUV = m->uv(0);
    if (srcUV.size() < m->vertices().size()) {
        host::Log::error("MeshTJunctionFixer: mesh " + m->name() + " has fewer texture coordinates than vertices");
        return nullptr;
    }
    pos = m->vertices();
    std::vector<Vector2> uvs(srcUV.begin(), srcUV.begin() + static_cast<std::ptrdiff_t>(pos.size()));
    std::vector<std::vector<int32_t>> lists;
    for (int s = 0; s < m->subMeshCount(); ++s) lists.push_back(m->submeshTriangles(s));
    if (maxToRemove == -1) maxToRemove = 4 * static_cast<int>(pos.size());

    // Each fix restarts the scan from the first triangle. The triangles before the split one were
    // clean, and stay clean unless the new vertex (a copy of one at an old position) lies on one
    // of their edges, which happens only where that old vertex was the triangle's own corner. So
    // only the new vertex is looked for there, and the full scan resumes at the split triangle's
    // place: the same fixes in the same order, without rescanning everything.
    Scan scan{lists, uvs};
    size_t s = 0, t = 0;
    while (s < lists.size() && totalFixed < maxToRemove) {
        if (t + 2 >= lists[s].size()) {
            ++s;
            t = 0;
            continue;
        }
        int edge = 0;
        int32_t k = -1;
        if (!scan.findJunction(s, t, -1, edge, k)) {
            t += 3;
            continue;
        }
        scan.split(s, t, edge, k);
        ++totalFixed;
        const int32_t added = static_cast<int32_t>(pos.size()) - 1;
        // Earlier triangles that now see the new vertex come first, in scan order.
        bool earlier = false;
        for (size_t es = 0; es <= s && !earlier; ++es)
            for (size_t et = 0; (es < s ? et + 2 < lists[es].size() : et < t) && !earlier; et += 3) {
                int e2 = 0;
                int32_t k2 = -1;
                if (scan.findJunction(es, et, added, e2, k2)) {
                    s = es;
                    t = et;
                    earlier = true;
                }
            }
    }
    host::Log::info("MeshTJunctionFixer: removed " + std::to_string(totalFixed) + " tjunctions.");

    auto out = host::Mesh::create(m->name() + "_fixed");
    out->setVertices(pos);
    out->setUV(0, uvs);
    out->setSubMeshCount(static_cast<int>(lists.size()));
    for (size_t i = 0; i < lists.size(); ++i) out->setTriangles(std::move(lists[i]), static_cast<int>(i));
    out->recalculateNormals(60.0f);
    return out;
}

void FixMyTJunctionsOnStart::doTheTJunctionsRemoval(int maxToRemove) {
    totalTJunctionsFixed = 0;
    for (host::MeshFilter* mf : sceneObject().getComponentsInChildren<host::MeshFilter>()) {
        if (!mf->sharedMesh()) continue;
        int32_t fixed = 0;
        if (auto mesh = MeshTJunctionFixer::fixTJunctions(mf->sharedMesh(), maxToRemove, fixed))
            mf->setSharedMesh(mesh);
        totalTJunctionsFixed += fixed;
    }
}

void FixMyTJunctionsOnStart::describe(host::TypeBuilder<FixMyTJunctionsOnStart>& t) {
    t.field("totalTJunctionsFixed", &FixMyTJunctionsOnStart::totalTJunctionsFixed)
        .field("bRemoveTJunctionsNow", &FixMyTJunctionsOnStart::bRemoveTJunctionsNow)
        .field("bRemoveTJunctionsNowSingle", &FixMyTJunctionsOnStart::bRemoveTJunctionsNowSingle)
        .field("bRemoveTJunctionsNowX5", &FixMyTJunctionsOnStart::bRemoveTJunctionsNowX5);
    t.method("RemoveTJunctionsNow", &FixMyTJunctionsOnStart::RemoveTJunctionsNow)
        .method("RemoveTJunctionsNowSingle", &FixMyTJunctionsOnStart::RemoveTJunctionsNowSingle)
        .method("RemoveTJunctionsNowX5", &FixMyTJunctionsOnStart::RemoveTJunctionsNowX5);
}

void RemoveUnnecessaryVerticesOnStart::describe(host::TypeBuilder<RemoveUnnecessaryVerticesOnStart>& t) {
    t.field("totalVerticesRemoved", &RemoveUnnecessaryVerticesOnStart::totalVerticesRemoved);
}

}  // namespace meshproc
