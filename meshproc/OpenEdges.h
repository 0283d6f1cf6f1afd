// The welded working set of the mesh repair tools: vertices, edges with up to two triangles, triangles,
// and the open edges (fewer than two triangles), with the step that closes a hole by one triangle
// between two open edges meeting at a vertex, sharpest corner first. Hole filling and the fast mesh fixer
// each keep one; they differ only in the weld rule and in whether vertices list their triangles.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "geometry/dVec.h"
#include "host/render/Mesh.h"

namespace meshproc {

using geom::dVec3;

namespace openedges {

struct Edge;
struct Tri;

struct Vertex {
    dVec3 pos;
    std::vector<Edge*> edges;
    std::vector<Tri*> tris;  // filled only by the fast fixer's working set
    int32_t index = 0;       // position in wVerts

    Edge* findEdgeTo(const Vertex* b) const;  // first edge with b at either end, or null
    bool isConnectedTo(const Vertex* o) const { return findEdgeTo(o) != nullptr; }
};

struct Edge {
    Vertex* a = nullptr;  // in the order of the triangle that made the edge
    Vertex* b = nullptr;
    Tri* triA = nullptr;
    Tri* triB = nullptr;
    int32_t openEdgeGroup = 0;  // fast fixer: group number, -1 unassigned

    bool isMatched() const { return triA && triB; }
    bool isConnectedTo(const Edge* je) const;  // the two share an end
    bool isConnectedTo(const Vertex* ov) const { return a == ov || b == ov; }
    Vertex* findSharedVerex(const Edge* je) const;
    Vertex* findOther(const Vertex* v) const { return v == a ? b : a; }
    Vertex* getVertex(int j) const { return j == 0 ? a : b; }
    dVec3 calcDirection() const { return (a->pos - b->pos).normalized(); }
};

struct Tri {
    int32_t index = 0;
    Vertex* a = nullptr;  // winding order
    Vertex* b = nullptr;
    Vertex* c = nullptr;
    Edge* eA = nullptr;  // a-b
    Edge* eB = nullptr;  // b-c
    Edge* eC = nullptr;  // c-a
    dVec3 normal;        // normalised (a - b) x (a - c)

    void calcNormal();
    bool hasVertex(const Vertex* v) const { return a == v || b == v || c == v; }
    bool hasVertices(const Vertex* x, const Vertex* y, const Vertex* z) const {
        return hasVertex(x) && hasVertex(y) && hasVertex(z);
    }
    bool hasEdge(const Edge* e) const { return eA == e || eB == e || eC == e; }
    Vertex* getVertex(int i) const { return i == 0 ? a : i == 1 ? b : c; }  // other values: c
    Edge* getEdge(int i) const { return i == 0 ? eA : i == 1 ? eB : eC; }     // other values: eC
    Edge* findCommonEdge(const Tri* t) const;     // first of eA, eB, eC that t also has
    bool isIncreasingOrderEdge(const Edge* e) const;  // logs when e is not on the triangle
};

// One working set. Records live in deques so that pointers between them stay valid.
class WorkingSet {
public:
    enum class Weld { SquaredBelow0001, DistanceBelow0001 };
    explicit WorkingSet(Weld weld, bool vertsListTris) : m_weld(weld), m_vertsListTris(vertsListTris) {}

    std::vector<Vertex*> wVerts;
    std::vector<Edge*> wEdges;
    std::vector<Edge*> oEdges;
    std::vector<Tri*> wTris;

    void clear();
    // Every triangle of the mesh (all submeshes) at double precision, then the open edges collected.
    // Triangles whose corners weld together or are not finite are skipped with one warning.
    void addMesh(const host::Mesh& mesh);
    Vertex* registerVertex(const dVec3& p);
    Tri* addTri(Vertex* va, Vertex* vb, Vertex* vc);
    Tri* addTri(const dVec3& a, const dVec3& b, const dVec3& c);
    Edge* registerEdge(Vertex* a, Vertex* b, Tri* tri);
    bool addNextTri();
    bool connectEdges(Edge* ie, Edge* je);
    bool isThereVertexBetween(const Vertex* a, const Vertex* b) const;
    static void swapTri(Tri* tr);
    // "[BEFORE] Mesh <name> has <open> open edges and <all> total edges." and its [AFTER] twin.
    void logEdgeCounts(const char* when, const std::string& meshName) const;

private:
    Weld m_weld;
    bool m_vertsListTris;
    std::deque<Vertex> m_vertexStore;
    std::deque<Edge> m_edgeStore;
    std::deque<Tri> m_triStore;
};

}  // namespace openedges
}  // namespace meshproc
