/*
 * Turns a mesh into a graph of welded points, texture-coordinate corners, shared edges and
 * triangles, then shortens the lines where submeshes meet by merging one point into its neighbour
 * at a time. BuildBaseData has to run first, because collapseSingle picks its edge from the graph
 * and does nothing while the graph is empty. Each collapse is written twice, to the mesh and to
 * the graph, and the two stay linked by the vertex indices stored in each triangle.
 * ExtraCollaperTest copies its settings into the collapser before each command and draws the
 * candidate edges.
 */
#include "meshproc/ExtraCollaper.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/core/Log.h"
#include "host/render/Camera.h"
#include "host/render/DebugDraw.h"
#include "host/render/MeshFilter.h"

namespace meshproc {

using host::Log;
using host::Vector2;
using host::Vector3;

namespace {
// Both limits are squared lengths: sides below 0.01 (the root of 0.0001) are tiny, and points
// closer than about 0.032 (the root of 0.001) are welded.
constexpr float kTinySideSq = 0.0001f;   // [Units: m^2] shorter triangle sides are degenerate
constexpr float kWeldSq = 0.001f;        // [Units: m^2] points and texture coordinates this close are one
}  // namespace

// ---- records ----

bool ExtraCollaper::Point::hasDanglingEdge() const {
    for (const Edge* e : edges)
        if (e->isDanglingEdge()) return true;
    return false;
}

int ExtraCollaper::Point::countBorderEdges() const {
    int n = 0;
    for (const Edge* e : edges) n += e->isBorderEdge();
    return n;
}

// The directions run outward from this point, so a straight seam gives opposite vectors and -1,
// and a right-angle bend gives 0. The 9999 for fewer or more than two seam edges lies far above
// any real dot, so isCandidate rejects it without a separate check.
float ExtraCollaper::Point::calcTwoBorderEdgesDotFactor() const {
    const Edge* first = nullptr;
    const Edge* second = nullptr;
    for (const Edge* e : edges) {
        if (!e->isBorderEdge()) continue;
        if (!first)
            first = e;
        else if (!second)
            second = e;
        else
            return 9999;
    }
    if (!second) return 9999;  // asked only of points with two seam edges
    const Point* o1 = first->getOtherPoint(this);
    const Point* o2 = second->getOtherPoint(this);
    if (!o1 || !o2) return 9999;
    return Vector3::dot((o1->pos - pos).normalized(), (o2->pos - pos).normalized());
}

ExtraCollaper::Edge* ExtraCollaper::Point::findEdgeTo(const Point* b) const {
    for (Edge* e : edges)
        if (e->hasPoint(b)) return e;
    return nullptr;
}

// An edge with a single triangle is not a seam here, even at the rim of the mesh; isDanglingEdge
// covers that case. Passing this test also guarantees that ta and tb are set, which collapseSingle
// relies on.
bool ExtraCollaper::Edge::isBorderEdge() const {
    return ta && tb && ta->submesh != tb->submesh;
}

void ExtraCollaper::Edge::replacePoint(Point* pp, Point* np) {
    if (pa == pp) pa = np;
    if (pb == pp) pb = np;
}

void ExtraCollaper::Edge::detachTriangle(const Tri* tri) {
    if (ta == tri) ta = nullptr;
    if (tb == tri) tb = nullptr;
}

// Corners count as merged when they refer to the same Point record, so the test works right after
// replacePoint without comparing positions.
bool ExtraCollaper::Tri::isDegenerate() const {
    if (verts[0]->p == verts[1]->p || verts[1]->p == verts[2]->p || verts[0]->p == verts[2]->p) return true;
    for (const Edge* e : edges)
        if (e && e->isDegenerate()) return true;
    return false;
}

int32_t ExtraCollaper::Tri::findOriginalIndex(const Point* p) const {
    for (int i = 0; i < 3; ++i)
        if (verts[i]->p == p) return originalIndices[i];
    return -1;
}

void ExtraCollaper::Tri::replacePoint(Point* pp, Point* np) {
    for (Vert* v : verts) v->replacePoint(pp, np);
}

// ---- topology ----

void ExtraCollaper::DoClear() {
    // The lists hold plain pointers into the deques that own the records, so both are emptied
    // together; a record pointer kept from before is invalid afterwards.
    tris.clear();
    edges.clear();
    verts.clear();
    points.clear();
    m_points.clear();
    m_verts.clear();
    m_edges.clear();
    m_tris.clear();
}

// The first point in range wins and keeps its own position, so the welding depends on the order in
// which triangles are added.
ExtraCollaper::Point* ExtraCollaper::registerPoint(Vector3 p) {
    for (Point* q : points)
        if ((q->pos - p).sqrMagnitude() < kWeldSq) return q;
    // A deque leaves existing elements where they are when it grows at the end; with a vector the
    // raw pointers between records would break.
    Point& q = m_points.emplace_back();
    q.pos = p;
    points.push_back(&q);
    return &q;
}

ExtraCollaper::Vert* ExtraCollaper::registerVert(Vector3 p, Vector2 u) {
    Point* q = registerPoint(p);
    // Only the corners of this one point are compared, so a position can carry several Verts, one
    // for each distinct texture coordinate.
    for (Vert* v : q->verts)
        if ((v->uv - u).sqrMagnitude() < kWeldSq) return v;
    Vert& v = m_verts.emplace_back();
    v.uv = u;
    v.p = q;
    q->verts.push_back(&v);
    verts.push_back(&v);
    return &v;
}

ExtraCollaper::Edge* ExtraCollaper::registerEdge(Point* a, Point* b) {
    // The lookup ignores direction: neighbours that walk their shared side as 3-5 and 5-3 get the
    // same record, which is how an edge comes to know both triangles.
    if (Edge* e = a->findEdgeTo(b)) return e;
    Edge& e = m_edges.emplace_back();
    e.pa = a;
    e.pb = b;
    edges.push_back(&e);
    a->edges.push_back(&e);
    b->edges.push_back(&e);
    return &e;
}

void ExtraCollaper::registerTriEdges(Tri* t) {
    for (int i = 0; i < 3; ++i) {
        Edge* e = registerEdge(t->verts[i], t->verts[(i + 1) % 3]);
        // A triangle already in the first slot stays there when the method runs again, rather than
        // taking the second slot as well.
        if (!e->ta || e->ta == t) {
            e->ta = t;
        } else if (!e->tb || e->tb == t) {
            e->tb = t;
        } else {
            Log::info("TA: " + std::to_string(e->ta->index) + " TB: " + std::to_string(e->tb->index) + " cur " +
                      std::to_string(t->index) + "!");
            Log::error("ERROR - EDGE SHARED BY ORE THAN TWO TRIS");
        }
        t->edges[i] = e;
    }
}

void ExtraCollaper::addTriangle(int si, const Vector3 p[3], const Vector2 u[3], const Vector3*,
                                const int32_t originalIndices[3]) {
    // All three sides are tested before anything is registered, so a rejected triangle leaves no
    // points or edges behind.
    for (int i = 0; i < 3; ++i)
        if (!((p[(i + 1) % 3] - p[i]).sqrMagnitude() >= kTinySideSq)) {  // NaN sides count as tiny too
            Log::info("Dedgenerate tri!");
            return;
        }
    Tri& t = m_tris.emplace_back();
    // This is the position at insertion. removeDegenerates shifts the list later, so treat the
    // number as a label and not as a subscript.
    t.index = static_cast<int32_t>(tris.size());
    t.submesh = si;
    for (int i = 0; i < 3; ++i) {
        t.originalIndices[i] = originalIndices[i];
        t.verts[i] = registerVert(p[i], u[i]);
    }
    registerTriEdges(&t);
    tris.push_back(&t);
}

void ExtraCollaper::BuildBaseData() {
    DoClear();
    if (!meshToUse) return;
    const auto& pos = meshToUse->vertices();
    const auto& uv = meshToUse->uv(0);
    // Without one texture coordinate per vertex, every corner gets the same default value and each
    // point ends up with a single Vert.
    const bool hasUV = uv.size() == pos.size();
    for (int s = 0; s < meshToUse->subMeshCount(); ++s) {
        const auto& list = meshToUse->submeshTriangles(s);
        for (size_t k = 0; k + 2 < list.size(); k += 3) {
            Vector3 p[3];
            Vector2 u[3];
            int32_t idx[3];
            for (int c = 0; c < 3; ++c) {
                idx[c] = list[k + c];
                p[c] = pos[idx[c]];
                u[c] = hasUV ? uv[idx[c]] : Vector2();
            }
            addTriangle(s, p, u, nullptr, idx);
        }
    }
}

// Requiring exactly two seam edges at both ends rules out junctions and places where a seam stops.
// With minDot at 0.8 both dots must be -0.8 or less, which means an angle of at least about 143
// degrees between the two seam edges.
bool ExtraCollaper::isCandidate(const Edge* e) const {
    if (!e->isBorderEdge()) return false;
    if (e->pa->hasDanglingEdge() || e->pb->hasDanglingEdge()) return false;
    if (e->pa->countBorderEdges() != 2 || e->pb->countBorderEdges() != 2) return false;
    return e->pa->calcTwoBorderEdgesDotFactor() <= -minDot && e->pb->calcTwoBorderEdgesDotFactor() <= -minDot;
}

ExtraCollaper::Edge* ExtraCollaper::findBestCollapseEdge() const {
    Edge* best = nullptr;
    // The sum of both dots ranks the candidates: -1.0 and -0.9 give -1.9, which beats -0.95 and
    // -0.85 at -1.8. The strict comparison keeps the earliest edge on a tie.
    float bestScore = 9999;
    for (Edge* e : edges) {
        if (!isCandidate(e)) continue;
        float score = e->pa->calcTwoBorderEdgesDotFactor() + e->pb->calcTwoBorderEdgesDotFactor();
        if (score < bestScore) {
            bestScore = score;
            best = e;
        }
    }
    return best;
}

bool ExtraCollaper::collapseSingle() {
    Edge* e = findBestCollapseEdge();
    if (!e || !meshToUse) return false;
    // Each submesh can have its own mesh vertex at the same point, so the indices are looked up
    // once per side. All four are checked before the first write, so a failure leaves mesh and
    // graph as they were.
    int32_t a0 = e->ta->findOriginalIndex(e->pa), b0 = e->ta->findOriginalIndex(e->pb);
    int32_t a1 = e->tb->findOriginalIndex(e->pa), b1 = e->tb->findOriginalIndex(e->pb);
    if (a0 < 0 || b0 < 0 || a1 < 0 || b1 < 0) return false;  // a corner that cannot be found is no collapse
    collapseVertexPos(*meshToUse, e->ta->submesh, a0, b0);
    // The first call may already have moved this side's vertex. The second is still needed to
    // filter the other submesh's triangles, and to move copies that were welded into the point but
    // lie 0.01 or more from a0.
    collapseVertexPos(*meshToUse, e->tb->submesh, a1, b1);
    replacePoint(e->pa, e->pb);
    // The triangles beside e now have two corners on one point and are dropped. Their other sides
    // lose a triangle and count as dangling, so the points around a collapse do not qualify again
    // until BuildBaseData rebuilds the graph.
    removeDegenerates();
    return true;
}

void ExtraCollaper::doCollapse(int repeats) {
    for (int i = 0; i < repeats; ++i) collapseSingle();
}

void ExtraCollaper::collapseVertexPos(host::Mesh& m, int submesh, int a, int b) {
    std::vector<Vector3> pos = m.vertices();
    if (a < 0 || b < 0 || size_t(a) >= pos.size() || size_t(b) >= pos.size()) return;
    // These must be copies: the loop overwrites pos[a] itself, and a changed start value would
    // keep later duplicates from matching. Vertices within 0.01 of the start move whatever submesh
    // uses them, which keeps the seam closed.
    const Vector3 from = pos[a], to = pos[b];
    for (Vector3& p : pos)
        if ((p - from).sqrMagnitude() < kTinySideSq) p = to;
    m.setVertices(pos);
    // Only this submesh's list is filtered. Vertices of dropped triangles stay in the mesh, so the
    // numbers in Tri::originalIndices remain valid.
    const auto& list = m.submeshTriangles(submesh);
    std::vector<int32_t> kept;
    kept.reserve(list.size());
    for (size_t k = 0; k + 2 < list.size(); k += 3) {
        const Vector3 &p0 = pos[list[k]], &p1 = pos[list[k + 1]], &p2 = pos[list[k + 2]];
        if ((p1 - p0).sqrMagnitude() < kTinySideSq || (p2 - p1).sqrMagnitude() < kTinySideSq ||
            (p0 - p2).sqrMagnitude() < kTinySideSq)
            continue;
        kept.insert(kept.end(), {list[k], list[k + 1], list[k + 2]});
    }
    if (submesh >= 0 && submesh < m.subMeshCount()) m.setTriangles(std::move(kept), submesh);
}

// Redirects indices and leaves positions alone, so other submeshes go on using vertex a where it
// was. With a = 7 and b = 9, triangle (7, 4, 5) becomes (9, 4, 5), while (7, 9, 4) becomes (9, 9,
// 4) and is dropped for its repeated index.
void ExtraCollaper::collapseVertexSmart(host::Mesh& m, int submesh, int a, int b) {
    if (submesh < 0 || submesh >= m.subMeshCount()) return;
    std::vector<int32_t> list = m.submeshTriangles(submesh);
    for (int32_t& i : list)
        if (i == a) i = b;
    std::vector<int32_t> kept;
    for (size_t k = 0; k + 2 < list.size(); k += 3)
        if (list[k] != list[k + 1] && list[k + 1] != list[k + 2] && list[k] != list[k + 2])
            kept.insert(kept.end(), {list[k], list[k + 1], list[k + 2]});
    m.setTriangles(std::move(kept), submesh);
}

void ExtraCollaper::collapseVertexSingle(host::Mesh& m, int submesh, int a, int b) {
    collapseVertexSmart(m, submesh, a, b);
}

void ExtraCollaper::replacePoint(Point* a, Point* b) {
    for (Edge* e : edges) e->replacePoint(a, b);
    for (Tri* t : tris) t->replacePoint(a, b);
}

void ExtraCollaper::detachTri(Tri* tri) {
    for (Edge* e : tri->edges)
        if (e) e->detachTriangle(tri);
}

void ExtraCollaper::detachEdge(Edge* e, Tri* t) {
    if (t && std::find(t->edges.begin(), t->edges.end(), e) != t->edges.end()) registerTriEdges(t);
}

void ExtraCollaper::detachEdge(Edge* e) {
    detachEdge(e, e->ta);
    detachEdge(e, e->tb);
}

// Triangles go first, so that edges have let go of them by the time the collapsed edges are
// removed. Erased records stay in their deques until DoClear, because points can still list them.
void ExtraCollaper::removeDegenerates() {
    for (size_t i = 0; i < tris.size();) {
        if (tris[i]->isDegenerate()) {
            detachTri(tris[i]);
            // The next element slides into slot i, so i advances only when nothing was erased.
            tris.erase(tris.begin() + i);
        } else {
            ++i;
        }
    }
    for (size_t i = 0; i < edges.size();) {
        if (edges[i]->isDegenerate()) {
            detachEdge(edges[i]);
            edges.erase(edges.begin() + i);
        } else {
            ++i;
        }
    }
}

int ExtraCollaper::getMeshFilterTrisCount(const host::SceneObject& go) {
    auto* mf = go.getComponent<host::MeshFilter>();
    if (!mf || !mf->sharedMesh()) return 0;
    return mf->sharedMesh()->indexCount() / 3;
}

// Marks all edges that pass isCandidate, not just the one the next collapse would take.
void ExtraCollaper::myDrawGizmos() const {
    host::DebugDraw::setGizmoColor(host::Color::red());
    for (const Edge* e : edges) {
        if (!isCandidate(e)) continue;
        host::DebugDraw::drawLine(e->pa->pos, e->pb->pos);
        host::DebugDraw::drawSphere(e->pa->pos, 1);
        host::DebugDraw::drawSphere(e->pb->pos, 1);
    }
}

void ExtraCollaper::DrawLine(Vector3 p1, Vector3 p2, float width) {
    const int n = static_cast<int>(std::ceil(width));
    // Handled apart because a single line would divide by n - 1 = 0 below.
    if (n == 1) {
        host::DebugDraw::drawLine(p1, p2);
        return;
    }
    host::Camera* cam = host::Camera::current();
    if (!cam) {
        Log::error("DrawLine: there is no current camera!");
        return;
    }
    // Perpendicular to both the line and the view direction, so the strands spread sideways as
    // seen from the camera.
    Vector3 d = Vector3::cross((p2 - p1).normalized(), (cam->transform().position() - p1).normalized());
    // The strands cover the full width evenly: width 3 gives n = 3 and offsets of -1.5, 0 and 1.5
    // times d.
    for (int i = 0; i < n; ++i) {
        Vector3 o = d * (width * (static_cast<float>(i) / static_cast<float>(n - 1) - 0.5f));
        host::DebugDraw::drawLine(p1 + o, p2 + o);
    }
}

// ---- ExtraCollaperTest ----

void ExtraCollaperTest::presetData() {
    // Picks up changes to minDot and to the filter's mesh, but does not rebuild the graph:
    // collapses choose from what BuildBaseData last read. Without a filter the mesh is null and
    // collapses do nothing.
    clp.minDot = minDot;
    auto* mf = getComponent<host::MeshFilter>();
    clp.meshToUse = mf ? mf->sharedMesh() : nullptr;
}

void ExtraCollaperTest::DoCollapse1x() {
    presetData();
    clp.DoCollapse1x();
}
void ExtraCollaperTest::DoCollapse5x() {
    presetData();
    clp.DoCollapse5x();
}
void ExtraCollaperTest::DoCollapse15x() {
    presetData();
    clp.DoCollapse15x();
}
void ExtraCollaperTest::BuildBaseData() {
    presetData();
    clp.BuildBaseData();
}
void ExtraCollaperTest::DoClear() {
    presetData();
    clp.DoClear();
}

void ExtraCollaperTest::onDrawGizmos() {
    // Graph positions are in mesh space, so the matrix places them at the object. The minDot in
    // effect is the one from the last command, since presetData is not called here.
    host::DebugDraw::setGizmoMatrix(transform().localToWorldMatrix());
    clp.myDrawGizmos();
}

void ExtraCollaperTest::describe(host::TypeBuilder<ExtraCollaperTest>& t) {
    using C = ExtraCollaperTest;
    t.field("minDot", &C::minDot)
        .field("bDoCollapse1x", &C::bDoCollapse1x)
        .field("bDoCollapse5x", &C::bDoCollapse5x)
        .field("bDoCollapse15x", &C::bDoCollapse15x)
        .field("bDoClear", &C::bDoClear)
        .field("bDoTestBasic", &C::bDoTestBasic);
    // DoTestBasic is a second name for BuildBaseData.
    t.method("DoCollapse1x", &C::DoCollapse1x)
        .method("DoCollapse5x", &C::DoCollapse5x)
        .method("DoCollapse15x", &C::DoCollapse15x)
        .method("DoClear", &C::DoClear)
        .method("DoTestBasic", &C::BuildBaseData)
        .method("BuildBaseData", &C::BuildBaseData);
}

}  // namespace meshproc
