// Simplifies a mesh by collapsing vertices of flat or creased areas into a neighbour that lies on more
// distinct planes (a corner), then drops the triangles that lost their area. Works in place on the mesh's
// index lists, one call at a time from the editor; also open-edge grouping, ray tests and debug drawing
// used while developing mesh repair. All working state is static: one run at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/Object.h"
#include "host/math/Shapes.h"
#include "host/render/Mesh.h"
#include "host/render/Renderer.h"
#include "meshproc/OpenEdges.h"

namespace meshproc {

class FastMeshFixer {
public:
    using Vertex = openedges::Vertex;
    using Edge = openedges::Edge;
    using Tri = openedges::Tri;
    struct EdgeGroup {
        std::vector<Edge*> edges;
        host::Vector3 center;
        std::vector<Vertex*> findUniqueVertices() const;  // in order of first use
    };

    static openedges::WorkingSet& working();  // wVerts, wEdges, oEdges, wTris; welds below 0.001 apart
    static inline std::shared_ptr<host::Mesh> workMesh;
    static inline std::vector<std::vector<int32_t>> workTris;     // per submesh, being edited
    static inline std::vector<std::vector<int32_t>> workRefVerts;  // per submesh, distinct in first use
    static inline std::vector<EdgeGroup> edgeGroups;
    static inline int32_t openEdgeGroups = 0;
    static inline bool bExtraPrecise = false;
    static inline int32_t MIN_REQUIRED_RAYCASTS_HITTING_OUTSIDE = 1;
    static constexpr double Epsilon = 1e-8;
    static inline std::vector<host::Vector3> bufNorms;  // distinct normals; grows past 64 as needed
    static inline int32_t curNorms = 0;

    // Refused with a warning, mesh unchanged, without a normal per vertex.
    static std::shared_ptr<host::Mesh> fastFixMesh(const std::shared_ptr<host::Mesh>& mesh, int maxVertsToFix);
    static void addMesh(const host::Mesh& mesh);
    static bool fixNextVert(int fixLevel);
    static int32_t countVertexPlanes(const Vertex* v);
    static int32_t collapseVertex(const Vertex* v, const Vertex* tg);
    static int32_t findVertexIndex(int a, int b, int c, const Vertex* v);
    static bool comparePts(host::Vector3 v, const Vertex* tx);
    static bool comparePts(host::Vector3 v, host::Vector3 b);  // squared distance below 0.01
    static int32_t collapseIndex(int32_t v, int32_t vi, int32_t tgi) { return v == vi ? tgi : v; }
    static bool isConnectedInTriangle(int m, int tgi, int vi);

    static Edge* registerEdge(Vertex* a, Vertex* b, Tri* tri) { return working().registerEdge(a, b, tri); }
    static bool addNextTri() { return working().addNextTri(); }
    static bool connectEdges(Edge* ie, Edge* je) { return working().connectEdges(ie, je); }
    static bool isThereVertexBetween(const Vertex* a, const Vertex* b) { return working().isThereVertexBetween(a, b); }
    static void swapTri(Tri* tr) { openedges::WorkingSet::swapTri(tr); }

    static void assignOpenEdgesGroups();
    static bool simpleRaycast(const host::Ray& r);
    static bool Intersect(host::Vector3 p1, host::Vector3 p2, host::Vector3 p3, const host::Ray& ray);
    static bool isPointInside(host::Vector3 p);
    static void setMinRequiredRaycastsHittingOutsideFromTargetMeshRenderer(const host::Renderer& mr);
    static std::shared_ptr<host::Mesh> removeMeshIslands(const std::shared_ptr<host::Mesh>& mesh, int maxIslandTris);
    static void debugDrawOpenEdgeLoops(const std::shared_ptr<host::Mesh>& mesh, const host::Transform* t, bool bAddTris);
    static void debugDrawEdge(const Edge* ed, const host::Transform* t);
    static void debugDrawLine(host::Vector3 ea, host::Vector3 eb, const host::Transform* t);
};

class FastFixMeshOnStart : public host::Component {
    HOST_COMPONENT(FastFixMeshOnStart, host::Component)
public:
    bool bFixNextVertex = false;
    bool bFixNextVertices10 = false;

    void fixVertices(int maxCnt);  // every mesh filter below it (active objects)
    void FixNextVertex() { fixVertices(1); }
    void FixNextVertices10() { fixVertices(10); }
    static void describe(host::TypeBuilder<FastFixMeshOnStart>& t);
};

}  // namespace meshproc
