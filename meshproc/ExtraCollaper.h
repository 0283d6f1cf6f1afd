// Thins the seams of a mesh, where a triangle of one submesh meets one of another: picks the seam edge
// whose two ends lie on the straightest seam stretches, moves the mesh vertices at one end onto the other
// and drops the triangles that lose their area. Works on one mesh in place; the vertex count never changes.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "host/core/Object.h"
#include "host/render/Mesh.h"

namespace meshproc {

class ExtraCollaper {
public:
    struct Edge;
    struct Tri;
    struct Vert;
    struct Point {
        host::Vector3 pos;
        std::vector<Vert*> verts;
        std::vector<Edge*> edges;  // in registration order; never merged by collapses

        bool hasDanglingEdge() const;
        int countBorderEdges() const;
        float calcTwoBorderEdgesDotFactor() const;  // -1 straight, +1 turning back, 9999 at a junction
        Edge* findEdgeTo(const Point* b) const;
    };
    struct Vert {
        host::Vector2 uv;
        Point* p = nullptr;
        void replacePoint(Point* pp, Point* np) {
            if (p == pp) p = np;
        }
        void detachTriangle(Tri*) {}
    };
    struct Edge {
        Point* pa = nullptr;
        Point* pb = nullptr;
        Tri* ta = nullptr;
        Tri* tb = nullptr;

        bool isBorderEdge() const;  // a seam: two triangles of different submeshes
        bool isDanglingEdge() const { return !ta || !tb; }
        bool isDegenerate() const { return pa == pb; }
        bool hasPoint(const Point* p) const { return pa == p || pb == p; }
        Point* getOtherPoint(const Point* p) const { return p == pa ? pb : p == pb ? pa : nullptr; }
        void replacePoint(Point* pp, Point* np);
        void detachTriangle(const Tri* tri);
    };
    struct Tri {
        std::array<Vert*, 3> verts{};
        std::array<Edge*, 3> edges{};  // corner 0-1, 1-2, 2-0
        std::array<int32_t, 3> originalIndices{};
        int32_t submesh = 0;
        int32_t index = 0;

        bool isDegenerate() const;
        int32_t findOriginalIndex(const Point* p) const;  // mesh index of the corner at p, or -1
        void replacePoint(Point* pp, Point* np);
    };

    float minDot = 0.8f;  // a seam point qualifies when its two seam edges' dot is at most -minDot
    std::vector<Tri*> tris;
    std::vector<Edge*> edges;
    std::vector<Vert*> verts;
    std::vector<Point*> points;
    std::shared_ptr<host::Mesh> meshToUse;

    void BuildBaseData();
    bool collapseSingle();  // false when no edge qualifies (or its corners cannot be found)
    void doCollapse(int repeats);
    void DoCollapse1x() { doCollapse(1); }
    void DoCollapse5x() { doCollapse(5); }
    void DoCollapse15x() { doCollapse(15); }
    void DoClear();
    Edge* findBestCollapseEdge() const;
    static void collapseVertexPos(host::Mesh& m, int submesh, int a, int b);
    static void collapseVertexSmart(host::Mesh& m, int submesh, int a, int b);
    static void collapseVertexSingle(host::Mesh& m, int submesh, int a, int b);
    void replacePoint(Point* a, Point* b);
    void removeDegenerates();
    void detachTri(Tri* tri);
    void detachEdge(Edge* e);
    void detachEdge(Edge* e, Tri* t);
    void registerTriEdges(Tri* t);
    Edge* registerEdge(Point* a, Point* b);
    Edge* registerEdge(Vert* a, Vert* b) { return registerEdge(a->p, b->p); }
    Point* registerPoint(host::Vector3 p);
    Vert* registerVert(host::Vector3 p, host::Vector2 u);
    void addTriangle(int si, const host::Vector3 p[3], const host::Vector2 u[3], const host::Vector3* n,
                     const int32_t originalIndices[3]);
    static int getMeshFilterTrisCount(const host::SceneObject& go);  // all submeshes' indices / 3
    void myDrawGizmos() const;
    static void DrawLine(host::Vector3 p1, host::Vector3 p2, float width);

private:
    bool isCandidate(const Edge* e) const;
    std::deque<Point> m_points;
    std::deque<Vert> m_verts;
    std::deque<Edge> m_edges;
    std::deque<Tri> m_tris;
};

class ExtraCollaperTest : public host::Component {
    HOST_COMPONENT(ExtraCollaperTest, host::Component)
public:
    float minDot = 0.8f;
    bool bDoCollapse1x = false, bDoCollapse5x = false, bDoCollapse15x = false, bDoClear = false,
         bDoTestBasic = false;
    ExtraCollaper clp;

    void presetData();
    void DoCollapse1x();
    void DoCollapse5x();
    void DoCollapse15x();
    void BuildBaseData();
    void DoClear();
    void onDrawGizmos() override;
    static void describe(host::TypeBuilder<ExtraCollaperTest>& t);
};

}  // namespace meshproc
