/*
 * Finds connected pieces by flood fill over triangles and then filters each submesh's triangle
 * list. For one submesh at a time, removeSkinnedMeshIslands fills verts and tris, links vertices
 * that lie at almost the same place, and lets floodVertex number the pieces from 1. floodCounts
 * then gives the size of the piece a triangle belongs to. The helpers share these work arrays and
 * expect them to be filled for the current submesh, so the order of steps inside the loop matters.
 */
#include "meshproc/RemoveSkinnedMeshIslands.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "host/core/Log.h"

namespace meshproc {

using host::Log;
using host::Vector3;

float RemoveSkinnedMeshIslands::heron(float a, float b, float c) {
    float s = (a + b + c) / 2;
    // Sides 3, 4 and 5 give s = 6 and 6 * 3 * 2 * 1 = 36, so the area is 6.
    float product = s * (s - a) * (s - b) * (s - c);
    return std::sqrt(std::max(product, 0.0f));
}

float RemoveSkinnedMeshIslands::triArea(Vector3 a, Vector3 b, Vector3 c) {
    return heron(Vector3::distance(a, b), Vector3::distance(b, c), Vector3::distance(c, a));
}

void RemoveSkinnedMeshIslands::triArea(rTri& tr) const {
    tr.len_a = Vector3::distance(verts[tr.a].pos, verts[tr.b].pos);
    tr.len_b = Vector3::distance(verts[tr.b].pos, verts[tr.c].pos);
    tr.len_c = Vector3::distance(verts[tr.c].pos, verts[tr.a].pos);
    tr.area = heron(tr.len_a, tr.len_b, tr.len_c);
}

void RemoveSkinnedMeshIslands::addTriToVerts(int32_t t) {
    for (int32_t v : {tris[t].a, tris[t].b, tris[t].c}) verts[v].tris.push_back(t);
}

void RemoveSkinnedMeshIslands::addVertWithIdentities(std::vector<int32_t>& st, int32_t v) const {
    if (verts[v].floodIndex == 0) st.push_back(v);
    // Runs even when v itself is flooded: that is how the copies of floodVertex's start vertex get
    // reached, since the start is a corner of its own triangles.
    for (int32_t o : verts[v].identities)
        if (verts[o].floodIndex == 0) st.push_back(o);
}

int32_t RemoveSkinnedMeshIslands::floodVertex(int32_t i, int32_t floodIndex) {
    int32_t count = 0;
    std::vector<int32_t> st{i};
    while (!st.empty()) {
        int32_t v = st.back();
        st.pop_back();
        // A vertex is marked when popped, not when pushed, so it can wait on the stack several
        // times; this skip keeps it from being counted twice.
        if (verts[v].floodIndex != 0) continue;
        verts[v].floodIndex = floodIndex;
        ++count;
        for (int32_t t : verts[v].tris) {
            tris[t].floodIndex = floodIndex;
            addVertWithIdentities(st, tris[t].a);
            addVertWithIdentities(st, tris[t].b);
            addVertWithIdentities(st, tris[t].c);
        }
    }
    return count;
}

void RemoveSkinnedMeshIslands::removeSkinnedMeshIslands(const std::shared_ptr<host::Mesh>& m, int32_t maxIslandVerts,
                                                        float minTriangleArea, float minEdgeLen) {
    if (!m) return;
    const std::string name = m->name();
    Log::info("removeSkinnedMeshIslands called for " + name);
    const auto& pos = m->vertices();
    for (int s = 0; s < m->subMeshCount(); ++s) {
        const std::string sm = "[" + name + "] SM " + std::to_string(s) + " ";
        tris.clear();
        floodCounts.clear();
        // Fresh entries reset flood marks, triangle lists and identities, so pieces are judged
        // within one submesh: parts joined only through another submesh count as separate.
        verts.assign(pos.size(), rVert{});
        for (size_t i = 0; i < pos.size(); ++i) verts[i].pos = pos[i];
        const auto& list = m->submeshTriangles(s);
        for (size_t k = 0; k + 2 < list.size(); k += 3) {
            rTri t;
            t.a = list[k];
            t.b = list[k + 1];
            t.c = list[k + 2];
            triArea(t);
            tris.push_back(t);
            addTriToVerts(static_cast<int32_t>(tris.size()) - 1);
        }
        // Split copies of one position (seams of normals or uv) join: sorted by x, only near neighbours
        // in x are compared, which finds the same pairs as comparing all of them.
        std::vector<int32_t> used;
        // A NaN position would break the ordering std::sort needs, and an unused vertex has no
        // triangle to flood through.
        for (size_t i = 0; i < verts.size(); ++i)
            if (!verts[i].tris.empty() && verts[i].pos.isFinite()) used.push_back(static_cast<int32_t>(i));
        std::sort(used.begin(), used.end(), [&](int32_t p, int32_t q) { return verts[p].pos.x < verts[q].pos.x; });
        // A squared distance, so 1e-4 means closer than 0.01. Links chain: if A is near B and B
        // near C, all three end in one flood.
        constexpr float kSameSq = 1e-4f;
        for (size_t p = 0; p < used.size(); ++p)
            for (size_t q = p + 1; q < used.size(); ++q) {
                const Vector3 d = verts[used[q]].pos - verts[used[p]].pos;
                if (d.x * d.x >= kSameSq) break;
                if (d.sqrMagnitude() >= kSameSq) continue;
                auto& ip = verts[used[p]].identities;
                auto& iq = verts[used[q]].identities;
                if (std::find(ip.begin(), ip.end(), used[q]) == ip.end()) ip.push_back(used[q]);
                if (std::find(iq.begin(), iq.end(), used[p]) == iq.end()) iq.push_back(used[p]);
            }
        int32_t floods = 0;
        for (size_t i = 0; i < verts.size(); ++i) {
            if (verts[i].floodIndex != 0 || verts[i].tris.empty()) continue;
            ++floods;
            int32_t count = floodVertex(static_cast<int32_t>(i), floods);
            floodCounts.push_back(count);
            Log::info(sm + "Flood " + std::to_string(floods) + " has " + std::to_string(count) + " verts");
        }
        int byIsland = 0, byArea = 0, byEdge = 0;
        std::vector<int32_t> kept;
        for (const rTri& t : tris) {
            const int32_t floodSize = t.floodIndex > 0 ? floodCounts[t.floodIndex - 1] : 0;
            // A triangle is counted under the first test that matches. With maxIslandVerts 10 and
            // floodCounts {4, 200}, a triangle of flood 1 goes, as 4 < 10. The comparisons are
            // strict, so a limit of 0 turns its test off.
            if (floodSize < maxIslandVerts)
                ++byIsland;
            else if (t.area < minTriangleArea)
                ++byArea;
            else if (t.hasEdgeShorterThan(minEdgeLen))
                ++byEdge;
            else
                kept.insert(kept.end(), {t.a, t.b, t.c});
        }
        // Taken before kept is moved away by the next call.
        const size_t newCount = kept.size() / 3;
        m->setTriangles(std::move(kept), s);
        Log::info(sm + "TRIS REMOVED BY AREA " + std::to_string(byArea));
        Log::info(sm + "TRIS REMOVED BY ISLAND COUNT " + std::to_string(byIsland));
        Log::info(sm + "TRIS REMOVED BY MIN EDGE LEN " + std::to_string(byEdge));
        Log::info(sm + "Old tris count " + std::to_string(tris.size()) + ", new " + std::to_string(newCount));
        Log::info(sm + "There was " + std::to_string(floods) + " floods");
    }
}

}  // namespace meshproc
