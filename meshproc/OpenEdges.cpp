/*
 * Finds the open edges of a mesh, those with fewer than two triangles, and closes gaps by adding
 * triangles between them. addMesh welds corners into shared vertices, registers triangles and
 * edges, and then collects the open edges. Each addNextTri call picks the best pair of touching
 * open edges and passes it to connectEdges, which adds one triangle and updates the open list
 * through registerEdge. The lists hold pointers into the stores, so both must be filled and
 * cleared together.
 */
#include "meshproc/OpenEdges.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/core/Log.h"
#include "host/core/Text.h"

namespace meshproc::openedges {

using host::Vector3;

// Every edge listed here already has this vertex at one end, so matching either end with b is
// enough. b must be another vertex, or the first edge would match.
Edge* Vertex::findEdgeTo(const Vertex* b) const {
    for (Edge* e : edges)
        if (e->a == b || e->b == b) return e;
    return nullptr;
}

bool Edge::isConnectedTo(const Edge* je) const {
    return a == je->a || a == je->b || b == je->a || b == je->b;
}

Vertex* Edge::findSharedVerex(const Edge* je) const {
    if (je->a == a || je->a == b) return je->a;
    if (je->b == a || je->b == b) return je->b;
    return nullptr;
}

void Tri::calcNormal() {
    // Follows the winding: corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and the reverse order
    // gives the opposite.
    normal = (a->pos - b->pos).crossProduct(a->pos - c->pos).normalized();
}

Edge* Tri::findCommonEdge(const Tri* t) const {
    for (Edge* e : {eA, eB, eC})
        if (t && t->hasEdge(e)) return e;
    return nullptr;
}

// Tells whether the triangle runs along the edge in its stored direction. An edge stored 1 to 2
// gives true for corners 0, 1, 2 and false for 2, 1, 0. A null or foreign edge logs an error and
// gives false.
bool Tri::isIncreasingOrderEdge(const Edge* e) const {
    const Vertex* pairs[3][2] = {{a, b}, {b, c}, {c, a}};
    if (e)
        for (const auto& p : pairs) {
            if (p[0] == e->a && p[1] == e->b) return true;
            if (p[0] == e->b && p[1] == e->a) return false;
        }
    host::Log::error("isIncreasingOrderEdge: edge not on tri!");
    return false;
}

// Pointers to vertices, edges or triangles obtained earlier are invalid after this.
void WorkingSet::clear() {
    wVerts.clear();
    wEdges.clear();
    oEdges.clear();
    wTris.clear();
    m_vertexStore.clear();
    m_edgeStore.clear();
    m_triStore.clear();
}

// Returns the first vertex within tolerance, not the nearest, so the result depends on insertion
// order. The scan is linear, which makes loading quadratic in the vertex count.
Vertex* WorkingSet::registerVertex(const dVec3& p) {
    for (Vertex* v : wVerts) {
        double d = v->pos.distanceSq(p);
        // The first mode compares the squared distance and so welds up to about 0.032 units; the
        // other welds only below 0.001.
        bool same = m_weld == Weld::SquaredBelow0001 ? d < 0.001 : std::sqrt(d) < 0.001;
        if (same) return v;
    }
    Vertex& v = m_vertexStore.emplace_back();
    v.pos = p;
    v.index = static_cast<int32_t>(wVerts.size());
    wVerts.push_back(&v);
    return &v;
}

// Edges have no direction for the lookup: a to b and b to a give the same one, so neighbouring
// triangles share it.
Edge* WorkingSet::registerEdge(Vertex* a, Vertex* b, Tri* tri) {
    if (Edge* e = a->findEdgeTo(b)) {
        // A third triangle on one edge overwrites the second.
        e->triB = tri;
        // An edge gaining its second triangle is no longer open. During addMesh the list is still
        // empty and the search is skipped.
        if (!oEdges.empty()) {
            auto it = std::find(oEdges.begin(), oEdges.end(), e);
            if (it != oEdges.end()) oEdges.erase(it);
        }
        return e;
    }
    Edge& e = m_edgeStore.emplace_back();
    e.a = a;
    e.b = b;
    e.triA = tri;
    wEdges.push_back(&e);
    a->edges.push_back(&e);
    b->edges.push_back(&e);
    return &e;
}

Tri* WorkingSet::addTri(Vertex* va, Vertex* vb, Vertex* vc) {
    Tri& t = m_triStore.emplace_back();
    t.index = static_cast<int32_t>(wTris.size());
    t.a = va;
    t.b = vb;
    t.c = vc;
    // Registering the edges is what links the triangle to its neighbours and may take edges off
    // the open list.
    t.eA = registerEdge(va, vb, &t);
    t.eB = registerEdge(vb, vc, &t);
    t.eC = registerEdge(vc, va, &t);
    t.calcNormal();
    wTris.push_back(&t);
    if (m_vertsListTris)
        for (Vertex* v : {va, vb, vc}) v->tris.push_back(&t);
    return &t;
}

Tri* WorkingSet::addTri(const dVec3& a, const dVec3& b, const dVec3& c) {
    Vertex* va = registerVertex(a);
    Vertex* vb = registerVertex(b);
    Vertex* vc = registerVertex(c);
    return addTri(va, vb, vc);
}

void WorkingSet::addMesh(const host::Mesh& mesh) {
    clear();
    const auto& pos = mesh.vertices();
    const std::vector<int32_t> tris = mesh.triangles();
    size_t skipped = 0;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const Vector3 &p0 = pos[tris[t]], &p1 = pos[tris[t + 1]], &p2 = pos[tris[t + 2]];
        if (!p0.isFinite() || !p1.isFinite() || !p2.isFinite()) {
            ++skipped;
            continue;
        }
        Vertex* va = registerVertex(dVec3(p0));
        Vertex* vb = registerVertex(dVec3(p1));
        Vertex* vc = registerVertex(dVec3(p2));
        // A triangle whose corners weld together has no edges to speak of and would confuse the edge lists.
        if (va == vb || vb == vc || va == vc) {
            ++skipped;
            continue;
        }
        addTri(va, vb, vc);
    }
    if (skipped)
        host::Log::warning("Mesh " + mesh.name() + ": " + std::to_string(skipped) +
                           " degenerate or non-finite triangles left out of the repair");
    // Must wait until all triangles are in, because the second triangle of an edge can be the last
    // one added.
    for (Edge* e : wEdges)
        if (!e->triA || !e->triB) oEdges.push_back(e);
}

bool WorkingSet::isThereVertexBetween(const Vertex* a, const Vertex* b) const {
    for (const Vertex* w : wVerts) {
        if (w == a || w == b) continue;
        // The two directions agree only when w lies between the ends with a bend under about 8
        // degrees. For ends 0 and 2 on the x axis, (1, 0.05) gives 0.995 and counts, (1, 0.1)
        // gives 0.98 and does not; a point beyond an end gives a negative value.
        if ((w->pos - a->pos).normalized().dotProduct((b->pos - w->pos).normalized()) > 0.99) return true;
    }
    return false;
}

// Adds at most one triangle and returns false when no pair qualifies, so a caller can repeat it
// until then. Cost grows with the open edges squared times the vertices.
bool WorkingSet::addNextTri() {
    double bestScore = -99999;
    Edge* bestI = nullptr;
    Edge* bestJ = nullptr;
    for (size_t i = 0; i < oEdges.size(); ++i) {
        Edge* ie = oEdges[i];
        if (ie->isMatched()) host::Log::error("Edge " + std::to_string(i) + " already has two tris.");
        for (Edge* je : oEdges) {
            if (je == ie || !ie->isConnectedTo(je)) continue;
            Vertex* s = ie->findSharedVerex(je);
            Vertex* p = ie->findOther(s);
            Vertex* r = je->findOther(s);
            // A triangle spanning p to r would pass over that vertex and leave its edges unjoined.
            if (isThereVertexBetween(p, r)) continue;
            Edge* e = p->findEdgeTo(r);
            if (e && e->triA && e->triA->hasVertices(s, r, p)) continue;  // that triangle is there already
            double d = (p->pos - s->pos).normalized().dotProduct((s->pos - r->pos).normalized());
            if (std::fabs(d) > 0.99) continue;  // nearly in line
            // -d is the cosine of the angle at s, so sharp corners win: 60 degrees scores 0.5, 90
            // degrees 0. The 10 taken off when p and r are already joined puts those pairs behind
            // all that need a new edge.
            double score = -d - (e ? 10.0 : 0.0);
            if (score > bestScore) {
                bestScore = score;
                bestI = ie;
                bestJ = je;
            }
        }
    }
    if (!bestI) return false;
    host::Log::info("Merging, best score " + host::text::formatDouble(bestScore));
    return connectEdges(bestI, bestJ);
}

// Closing a square gap takes two calls: the first removes two open edges and adds the diagonal,
// leaving three; the second finds its third side present and removes all three.
bool WorkingSet::connectEdges(Edge* ie, Edge* je) {
    Vertex* va = ie->findSharedVerex(je);
    if (!va) return false;
    if (ie->isMatched()) host::Log::error("ConnectEdges: edge already has two tris.");
    if (je->isMatched()) host::Log::error("ConnectEdges: edge already has two tris.");
    Vertex* vb = ie->findOther(va);
    Vertex* vc = je->findOther(va);
    // Has to be asked before addTri, which creates the missing edge.
    const bool existed = vb->findEdgeTo(vc) != nullptr;
    Tri* tr = addTri(va, vb, vc);
    // The new triangle must run through the edge it shares with ie's triangle the other way round.
    Edge* common = tr->findCommonEdge(ie->triA);
    // Neighbours with matching orientation run along their shared edge in opposite directions;
    // equal answers mean the new triangle faces the wrong way. triA is still the older triangle,
    // since registerEdge puts the new one in triB.
    if (ie->triA && ie->triA->isIncreasingOrderEdge(common) == tr->isIncreasingOrderEdge(common)) swapTri(tr);
    if (!existed) {
        if (Edge* fresh = vb->findEdgeTo(vc)) {
            // registerEdge lists a new edge only in wEdges, so without this the rest of the gap
            // would lose its border.
            oEdges.push_back(fresh);
            if (fresh->triB) host::Log::error("Newly created edge should not have second triangle");
        }
    }
    return true;
}

void WorkingSet::swapTri(Tri* tr) {
    // Exchanging two corners reverses the winding: a, b, c becomes c, b, a.
    std::swap(tr->a, tr->c);
}

// The open count means something only once addMesh has finished, as it fills that list last.
void WorkingSet::logEdgeCounts(const char* when, const std::string& meshName) const {
    host::Log::info(std::string(when) + " Mesh " + meshName + " has " + std::to_string(oEdges.size()) +
                    " open edges and " + std::to_string(wEdges.size()) + " total edges.");
}

}  // namespace meshproc::openedges
