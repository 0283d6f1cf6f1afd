// An undirected graph of points in double precision: the outline of a cross-section through a
// house, built from polygon edges, cleaned of T-junctions and needless vertices, then walked into
// closed polygons.
#pragma once

#include <memory>
#include <vector>

#include "geometry/Brush.h"
#include "host/math/Color.h"
#include "host/math/Matrix4x4.h"

namespace house {

class SEdge;

class SVertex {
public:
    geom::dVec3 point;
    std::vector<SEdge*> edges;  // borrowed from the map: the edges that touch it
    int floodCount = 0;         // visit mark of the polygon walk; 0 when new

    SEdge* getOtherEdge(const SEdge* e) const;  // first edge that is not e; null if none
    bool isConnectedTo(const SVertex* v) const;
};

class SEdge {
public:
    SVertex* a = nullptr;  // borrowed from the map
    SVertex* b = nullptr;

    bool hasVertex(const SVertex* v) const { return v == a || v == b; }
    SVertex* getOtherVertex(const SVertex* v) const;  // null when v is neither end
    geom::dVec3 getDirection() const { return (b->point - a->point).normalized(); }
    geom::dVec3 sampleEdge(double fr) const { return geom::dVec3::lerp(a->point, b->point, fr); }
};

class SimpleEdgesMap {
public:
    static constexpr double SameVertexSq = 1e-8;  // [Units: m^2] registerVertex merges closer points

    std::vector<std::unique_ptr<SVertex>> points;  // in insertion order
    std::vector<std::unique_ptr<SEdge>> edges;     // in insertion order
    int floodCount = 0;
    static const host::Color colorTable[11];
    int curCo = 0;

    SVertex* registerVertex(const geom::dVec3& p);  // the first vertex within 1e-4, else a new one
    void addEdge(const geom::dVec3& a, const geom::dVec3& b) {
        SVertex* va = registerVertex(a);  // a first: the vertex order decides the polygon walk
        connectVertices(va, registerVertex(b));
    }
    void connectVertices(SVertex* va, SVertex* vb);  // nothing when already connected
    bool areConnected(const SVertex* va, const SVertex* vb) const { return va->isConnectedTo(vb); }
    void addWinding(const geom::dWinding* w);
    void addPointsFrom(const geom::SideList& sides);
    void removeEdge(SEdge* e);
    void removeVertex(size_t vi);  // with every edge it had
    void removePointsFartherFromThan(const geom::dVec3& p, double dist);
    bool removeNextJunction();
    void removeTJunctions(int maxTries);  // <= 0: 20 x the vertex count
    void removeNotNeededVertices();
    std::vector<std::vector<geom::dVec3>> getPolys();
    std::vector<geom::dVec3> getPoly(size_t start);  // empty for none
    host::Color getNextColor();
    void debugDrawUpLines(double d, const host::Color& col, float time, const host::Matrix4x4& t) const;
    void debugDrawUpEdges(double d, const host::Color& col, float time, const host::Matrix4x4& t);

private:
    bool getPolyInternal(size_t start, std::vector<geom::dVec3>& out);
    size_t m_junctionScanFrom = 0;  // edges before it hold no junction (vertices only go away)
};

}  // namespace house
