/*
 * Reduces a mesh by redirecting triangle corners from vertices on few planes to neighbours on more
 * planes, without writing to positions or normals. fastFixMesh loads the mesh into the shared
 * working set, copies its index lists, lets fixNextVert choose a vertex and collapseVertex edit
 * the copies, and finally writes the lists back without the collapsed triangles. Choosing uses the
 * working set's welded vertices while editing uses the mesh's own indices, and the two are matched
 * by position. The ray tests, open-edge groups and debug drawing read the same static working set,
 * so addMesh has to run before they have anything to work on.
 */
#include "meshproc/FastMeshFixer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/core/Log.h"
#include "host/render/DebugDraw.h"
#include "host/render/MeshFilter.h"

namespace meshproc {

using host::Log;
using host::Vector3;

namespace {
// For unit normals, a squared difference of 0.001 is an angle of about 1.8 degrees.
constexpr float kSameNormalSq = 0.001f;  // face directions closer than this count as one plane
// Squared, so the reach is 0.1. That is wider than the working set's weld, and one welded vertex
// can match several mesh vertices.
constexpr float kSamePointSq = 0.01f;    // [Units: m^2] positions this close are one point
}  // namespace

// Created on first use and kept until the program ends; the Vertex, Edge and Tri pointers used
// throughout this class refer to this one instance.
openedges::WorkingSet& FastMeshFixer::working() {
    static openedges::WorkingSet set(openedges::WorkingSet::Weld::DistanceBelow0001, true);
    return set;
}

// A vertex shared by two edges is listed once, so an average over the result does not count it
// twice.
std::vector<FastMeshFixer::Vertex*> FastMeshFixer::EdgeGroup::findUniqueVertices() const {
    std::vector<Vertex*> out;
    for (const Edge* e : edges)
        for (Vertex* v : {e->a, e->b})
            if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    return out;
}

void FastMeshFixer::addMesh(const host::Mesh& mesh) {
    working().addMesh(mesh);
}

bool FastMeshFixer::comparePts(Vector3 v, Vector3 b) {
    return (v - b).sqrMagnitude() < kSamePointSq;
}

bool FastMeshFixer::comparePts(Vector3 v, const Vertex* tx) {
    return comparePts(v, tx->pos.toVector3());
}

// Returns the mesh index, not the corner number. When several corners lie within reach of v, the
// first in the order a, b, c wins. workMesh must be set.
int32_t FastMeshFixer::findVertexIndex(int a, int b, int c, const Vertex* v) {
    const auto& pos = workMesh->vertices();
    for (int i : {a, b, c})
        if (comparePts(pos[i], v)) return i;
    return -1;
}

// Compares indices and not positions, so two vertices at the same place with different indices are
// not treated as one.
bool FastMeshFixer::isConnectedInTriangle(int m, int tgi, int vi) {
    if (m < 0 || size_t(m) >= workTris.size()) return false;
    const auto& l = workTris[m];
    for (size_t k = 0; k + 2 < l.size(); k += 3) {
        bool hasT = l[k] == tgi || l[k + 1] == tgi || l[k + 2] == tgi;
        bool hasV = l[k] == vi || l[k + 1] == vi || l[k + 2] == vi;
        if (hasT && hasV) return true;
    }
    return false;
}

// Each normal is compared with the first one kept for its plane. Opposite directions count as two
// planes, and a cube corner gives 3 however many triangles meet there. The buffer is shared
// between calls, and only its first curNorms entries belong to the current vertex.
int32_t FastMeshFixer::countVertexPlanes(const Vertex* v) {
    curNorms = 0;
    for (const Tri* t : v->tris) {
        const Vector3 n = t->normal.toVector3();
        bool known = false;
        for (int32_t i = 0; i < curNorms && !known; ++i) known = (bufNorms[i] - n).sqrMagnitude() < kSameNormalSq;
        if (known) continue;
        // The list grows instead of overflowing at 64 directions.
        if (size_t(curNorms) < bufNorms.size())
            bufNorms[curNorms] = n;
        else
            bufNorms.push_back(n);
        ++curNorms;
    }
    return curNorms;
}

// A triangle with corners at both v and tg ends up with a repeated index: if those are 7 and 9,
// (4, 7, 9) becomes (4, 9, 9), which fastFixMesh drops later. A triangle that has only v is
// stretched instead, so (4, 7, 2) becomes (4, k, 2). The result counts edited triangles, not
// indices.
int32_t FastMeshFixer::collapseVertex(const Vertex* v, const Vertex* tg) {
    const auto& pos = workMesh->vertices();
    const auto& nrm = workMesh->normals();
    int32_t changed = 0;
    // Working through each submesh's own vertex list means a corner is redirected only to a vertex
    // that the same submesh used when the run began. Several vertices with different normals can
    // lie at tg, so each is tried in turn.
    for (size_t i = 0; i < workTris.size(); ++i)
        for (int32_t k : workRefVerts[i]) {
            if (!comparePts(pos[k], tg)) continue;
            auto& l = workTris[i];
            for (size_t t = 0; t + 2 < l.size(); t += 3) {
                int32_t vi = findVertexIndex(l[t], l[t + 1], l[t + 2], v);
                if (vi == -1) continue;
                int32_t ti = findVertexIndex(l[t], l[t + 1], l[t + 2], tg);
                int32_t to = ti;
                if (ti == -1) {
                    // For unit normals 0.5 is 60 degrees, so a corner does not take over a normal
                    // from across a sharp crease. Triangles that already have a corner at tg skip
                    // this test, because they are about to vanish.
                    if (Vector3::dot(nrm[vi], nrm[k]) < 0.5f) continue;  // a corner of another crease
                    to = k;
                }
                for (size_t c = t; c < t + 3; ++c) l[c] = collapseIndex(l[c], vi, to);
                ++changed;
            }
        }
    return changed;
}

bool FastMeshFixer::fixNextVert(int fixLevel) {
    for (const Vertex* v : working().wVerts) {
        // Kept in a local because the calls for the neighbours overwrite curNorms.
        const int32_t a = countVertexPlanes(v);
        if (a > fixLevel) continue;
        const Vertex* target = nullptr;
        double best = 0;
        for (const Edge* e : v->edges) {
            const Vertex* n = e->findOther(v);
            // A flat vertex (1 plane) may go to a crease (2) or a corner (3), and a crease vertex
            // only to a point with 3 or more. This keeps corners from being pulled into faces.
            if (countVertexPlanes(n) <= a) continue;
            // The distance is negated so that the highest score is the nearest neighbour. Scores
            // never exceed the initial best of 0, so the first one gets in through the null
            // target.
            double score = -v->pos.distance(n->pos);
            if (!target || score > best) {
                target = n;
                best = score;
            }
        }
        if (!target) continue;
        int32_t c = collapseVertex(v, target);
        Log::info("[FixLevel:" + std::to_string(fixLevel) + "] Collapsed next " + std::to_string(c) + " indices");
        // True means a target was found, even if collapseVertex edited no triangle; the caller
        // counts it against its limit either way.
        return true;
    }
    return false;
}

std::shared_ptr<host::Mesh> FastMeshFixer::fastFixMesh(const std::shared_ptr<host::Mesh>& mesh, int maxVertsToFix) {
    if (!mesh) return mesh;
    // collapseVertex reads normals by vertex index with no range check of its own, so a shorter
    // list has to be stopped here.
    if (mesh->normals().size() != size_t(mesh->vertexCount())) {
        Log::warning("fastFixMesh: mesh " + mesh->name() + " needs a normal per vertex; left as it is");
        return mesh;
    }
    // Read now, because the mesh is edited in place and the old count is gone after setTriangles.
    const int oldIndices = mesh->indexCount();
    addMesh(*mesh);
    working().logEdgeCounts("[BEFORE]", mesh->name());
    workMesh = mesh;
    workTris.clear();
    workRefVerts.clear();
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        workTris.push_back(mesh->submeshTriangles(s));
        std::vector<int32_t> refs;
        // One flag per mesh vertex. Without it collapseVertex would go through the whole submesh
        // again for each repeated index.
        std::vector<char> seen(size_t(mesh->vertexCount()), 0);
        for (int32_t i : workTris.back())
            if (!seen[i]) {
                seen[i] = 1;
                refs.push_back(i);
            }
        workRefVerts.push_back(std::move(refs));
    }
    // Level 1 takes vertices on a single plane, level 2 also those on a crease between two. The
    // count runs across both levels, so maxVertsToFix limits the whole run; once it is reached,
    // the loop steps to level 2 and ends.
    int fixLevel = 1, count = 0;
    for (;;) {
        if (count < maxVertsToFix && fixNextVert(fixLevel)) {
            ++count;
        } else if (fixLevel == 2) {
            break;
        } else {
            fixLevel = 2;
        }
    }
    working().logEdgeCounts("[AFTER]", mesh->name());
    for (size_t s = 0; s < workTris.size(); ++s) {
        auto& l = workTris[s];
        int removed = 0;
        // After an erase k stays put, because the next triangle has moved into its place.
        for (size_t k = 0; k + 2 < l.size();) {
            if (l[k] == l[k + 1] || l[k + 1] == l[k + 2] || l[k] == l[k + 2]) {
                l.erase(l.begin() + k, l.begin() + k + 3);
                ++removed;
            } else {
                k += 3;
            }
        }
        Log::info("Submesh " + std::to_string(s) + " removed " + std::to_string(removed) + " degs");
        mesh->setTriangles(l, static_cast<int>(s));
    }
    Log::info("Old tris count: " + std::to_string(oldIndices / 3) + " new count " + std::to_string(mesh->indexCount() / 3));
    return mesh;
}

// Flood fill across shared vertices. Numbers start at 1 and -1 means not yet reached, so group n
// is edgeGroups[n - 1]. Matched edges are left out and keep -1.
void FastMeshFixer::assignOpenEdgesGroups() {
    edgeGroups.clear();
    openEdgeGroups = 0;
    auto& ws = working();
    for (Edge* e : ws.oEdges) e->openEdgeGroup = -1;
    for (Edge* start : ws.oEdges) {
        if (start->openEdgeGroup != -1 || start->isMatched()) continue;
        ++openEdgeGroups;
        EdgeGroup group;
        std::vector<Edge*> stack{start};
        start->openEdgeGroup = openEdgeGroups;
        while (!stack.empty()) {
            Edge* e = stack.back();
            stack.pop_back();
            group.edges.push_back(e);
            for (Vertex* v : {e->a, e->b})
                for (Edge* n : v->edges)
                    if (n->openEdgeGroup == -1 && !n->isMatched() &&
                        std::find(ws.oEdges.begin(), ws.oEdges.end(), n) != ws.oEdges.end()) {
                        // Marked when pushed and not when popped, so an edge reachable from both
                        // of its ends is stacked only once.
                        n->openEdgeGroup = openEdgeGroups;
                        stack.push_back(n);
                    }
        }
        edgeGroups.push_back(std::move(group));
    }
    Log::info("There are " + std::to_string(openEdgeGroups) + " open edge groups.");
}

// Moller-Trumbore test. For the triangle (0,0,0), (1,0,0), (0,1,0) and a ray from (0.25, 0.25, -1)
// along +z, det is -1, u and w are both 0.25 and the distance is 1, so it hits. The final
// comparison rejects triangles behind the origin.
bool FastMeshFixer::Intersect(Vector3 p1, Vector3 p2, Vector3 p3, const host::Ray& ray) {
    const float eps = static_cast<float>(Epsilon);
    Vector3 e1 = p2 - p1, e2 = p3 - p1;
    Vector3 h = Vector3::cross(ray.direction, e2);
    float det = Vector3::dot(e1, h);
    // Near zero the ray is parallel to the triangle or the triangle has no area, and the divisions
    // below would blow up. Taking the absolute value lets hits from both sides count.
    if (std::fabs(det) < eps) return false;
    Vector3 s = ray.origin - p1;
    float u = Vector3::dot(s, h) / det;
    if (u < 0 || u > 1) return false;
    Vector3 q = Vector3::cross(s, e1);
    float w = Vector3::dot(ray.direction, q) / det;
    if (w < 0 || u + w > 1) return false;
    return Vector3::dot(e2, q) / det > eps;
}

// Answers only whether something is hit, so it stops at the first triangle in list order, which
// need not be the nearest.
bool FastMeshFixer::simpleRaycast(const host::Ray& r) {
    for (const Tri* t : working().wTris) {
        Vector3 a = t->a->pos.toVector3(), b = t->b->pos.toVector3(), c = t->c->pos.toVector3();
        if (Intersect(a, b, c, r) || Intersect(c, b, a, r)) return true;
    }
    return false;
}

// Shoots 6 rays, or 14 with bExtraPrecise, and counts those that hit nothing. With the limit at 1
// a single miss puts the point outside; with 2 one miss is tolerated, for instance through a hole
// in the surface.
bool FastMeshFixer::isPointInside(Vector3 p) {
    std::vector<Vector3> dirs = {Vector3::up(),    Vector3::down(),    Vector3::right(),
                                 Vector3::left(),  Vector3::forward(), Vector3::back()};
    if (bExtraPrecise) {
        const Vector3 f = Vector3::forward(), b = Vector3::back(), u = Vector3::up(), r = Vector3::right(),
                      l = Vector3::left();
        for (Vector3 d : {f + u, b + u, r + u, l + u, f + u + r, b + u + r, f + u - r, b + u - r})
            dirs.push_back(d.normalized());
    }
    int outside = 0;
    for (const Vector3& d : dirs)
        if (!simpleRaycast(host::Ray(p, d))) ++outside;
    return outside < MIN_REQUIRED_RAYCASTS_HITTING_OUTSIDE;
}

void FastMeshFixer::setMinRequiredRaycastsHittingOutsideFromTargetMeshRenderer(const host::Renderer& mr) {
    // With 0 the comparison in isPointInside cannot succeed, so every point is reported as
    // outside.
    MIN_REQUIRED_RAYCASTS_HITTING_OUTSIDE = mr.sceneObject().name() == "colors_top_LOD0" ? 0 : 2;
    bExtraPrecise = false;
}

std::shared_ptr<host::Mesh> FastMeshFixer::removeMeshIslands(const std::shared_ptr<host::Mesh>& mesh, int) {
    if (mesh) addMesh(*mesh);
    return mesh;
}

// Pass a transform for points in mesh space; with null the coordinates are drawn as given.
void FastMeshFixer::debugDrawLine(Vector3 ea, Vector3 eb, const host::Transform* t) {
    if (t) {
        ea = t->transformPoint(ea);
        eb = t->transformPoint(eb);
    }
    host::DebugDraw::line(ea, eb, host::Color::red(), 1000.0f);
}

void FastMeshFixer::debugDrawEdge(const Edge* ed, const host::Transform* t) {
    debugDrawLine(ed->a->pos.toVector3(), ed->b->pos.toVector3(), t);
}

void FastMeshFixer::debugDrawOpenEdgeLoops(const std::shared_ptr<host::Mesh>& mesh, const host::Transform* t,
                                           bool bAddTris) {
    if (!mesh) return;
    addMesh(*mesh);
    for (const Edge* e : working().oEdges) debugDrawEdge(e, t);
    assignOpenEdgesGroups();
    for (EdgeGroup& g : edgeGroups) {
        const auto unique = g.findUniqueVertices();
        if (unique.empty()) continue;
        Vector3 sum;
        for (const Vertex* v : unique) sum += v->pos.toVector3();
        // The mean of the group's vertices, lowered by 0.01 so that the fan over a level opening
        // does not lie exactly in its plane.
        g.center = sum / static_cast<float>(unique.size()) - Vector3(0, 0.01f, 0);
        // The modulo joins the last vertex to the first: four vertices give the pairs 0-1, 1-2,
        // 2-3 and 3-0. The pairs follow the order in which the flood fill reached the vertices.
        // Added triangles go into the working set, and the mesh itself is not written.
        for (size_t j = 0; j < unique.size(); ++j) {
            debugDrawLine(g.center, unique[j]->pos.toVector3(), t);
            if (bAddTris)
                working().addTri(dVec3(g.center), unique[j]->pos, unique[(j + 1) % unique.size()]->pos);
        }
    }
}

// Meshes are edited in place, so other filters that share one show the change too. A mesh used by
// two filters below this object is processed twice, with the full maxCnt each time.
void FastFixMeshOnStart::fixVertices(int maxCnt) {
    for (host::MeshFilter* mf : sceneObject().getComponentsInChildren<host::MeshFilter>())
        if (mf->sharedMesh()) mf->setSharedMesh(FastMeshFixer::fastFixMesh(mf->sharedMesh(), maxCnt));
}

void FastFixMeshOnStart::describe(host::TypeBuilder<FastFixMeshOnStart>& t) {
    t.field("bFixNextVertex", &FastFixMeshOnStart::bFixNextVertex)
        .field("bFixNextVertices10", &FastFixMeshOnStart::bFixNextVertices10);
    t.method("FixNextVertex", &FastFixMeshOnStart::FixNextVertex)
        .method("FixNextVertices10", &FastFixMeshOnStart::FixNextVertices10);
}

}  // namespace meshproc
