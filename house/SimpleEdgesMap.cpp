#include "house/SimpleEdgesMap.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/core/Log.h"
#include "host/render/DebugDraw.h"

namespace house {

using geom::dVec3;

const host::Color SimpleEdgesMap::colorTable[11] = {
    host::Color::black(), host::Color::blue(),  host::Color::cyan(),    host::Color::gray(),
    host::Color::green(), host::Color::gray(),  host::Color::magenta(), host::Color::red(),
    host::Color::white(), host::Color::yellow(), host::Color::red()};  // "grey" is "gray"

namespace {

constexpr double kJunctionEndSq = 1e-5;  // [Units: m^2] a vertex this close to an end is that end
constexpr double kOnSegmentDot = -0.99;  // directions to both ends at least this opposed
constexpr double kOnSegmentDist = 1e-3;  // [Units: m] and this close to the line: on a long edge the
                                         // angle alone lets a corner a cell away pass as lying on it
constexpr double kFarCoordinate = 1000;  // [Units: m] vertices beyond it are the base winding's corners
constexpr double kStraightDot = -0.99;   // a vertex between two edges this straight is dissolved

// v lies inside the segment a-b (and is neither end).
bool isBetween(const dVec3& a, const dVec3& b, const dVec3& v) {
    const dVec3 da = a - v, db = b - v;
    if (da.lenSq() < kJunctionEndSq || db.lenSq() < kJunctionEndSq) return false;
    if (da.normalized().dotProduct(db.normalized()) > kOnSegmentDot) return false;
    const dVec3 ab = b - a;
    return ab.crossProduct(v - a).len() <= kOnSegmentDist * ab.len();
}

}  // namespace

SEdge* SVertex::getOtherEdge(const SEdge* e) const {
    for (SEdge* x : edges)
        if (x != e) return x;
    return nullptr;
}

bool SVertex::isConnectedTo(const SVertex* v) const {
    for (const SEdge* e : edges)
        if (e->a == v || e->b == v) return true;
    return false;
}

SVertex* SEdge::getOtherVertex(const SVertex* v) const {
    if (v == a) return b;
    if (v == b) return a;
    return nullptr;
}

SVertex* SimpleEdgesMap::registerVertex(const dVec3& p) {
    for (const auto& v : points)
        if (v->point.distanceSq(p) <= SameVertexSq) return v.get();
    points.push_back(std::make_unique<SVertex>());
    points.back()->point = p;
    return points.back().get();
}

void SimpleEdgesMap::connectVertices(SVertex* va, SVertex* vb) {
    if (va->isConnectedTo(vb)) return;
    auto e = std::make_unique<SEdge>();
    e->a = va;
    e->b = vb;
    va->edges.push_back(e.get());
    vb->edges.push_back(e.get());
    edges.push_back(std::move(e));
}

void SimpleEdgesMap::addWinding(const geom::dWinding* w) {
    if (!w) return;
    const size_t n = w->size();
    for (size_t i = 0; i < n; ++i) addEdge(w->p[i], w->p[(i + 1) % n]);
}

void SimpleEdgesMap::addPointsFrom(const geom::SideList& sides) {
    for (const auto& s : sides) addWinding(s->winding ? &*s->winding : nullptr);
}

void SimpleEdgesMap::removeEdge(SEdge* e) {
    for (SVertex* v : {e->a, e->b}) std::erase(v->edges, e);
    std::erase_if(edges, [e](const std::unique_ptr<SEdge>& x) { return x.get() == e; });
}

void SimpleEdgesMap::removeVertex(size_t vi) {
    if (vi >= points.size()) return;
    std::unique_ptr<SVertex> v = std::move(points[vi]);
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(vi));
    while (!v->edges.empty()) removeEdge(v->edges.front());
}

void SimpleEdgesMap::removePointsFartherFromThan(const dVec3& p, double dist) {
    for (size_t i = points.size(); i-- > 0;)
        if (points[i]->point.distance(p) > dist) removeVertex(i);
}

namespace {

// The first (edge, vertex) pair in list order with the vertex inside the edge, scanning edges
// from `from`. Vertices are searched through an x-sorted index: one inside a segment lies within
// its x range widened by a few percent of its length.
struct JunctionFinder {
    const std::vector<std::unique_ptr<SVertex>>& points;
    std::vector<size_t> byX;  // vertex indices sorted by x

    explicit JunctionFinder(const std::vector<std::unique_ptr<SVertex>>& pts) : points(pts), byX(pts.size()) {
        for (size_t i = 0; i < byX.size(); ++i) byX[i] = i;
        std::sort(byX.begin(), byX.end(), [&](size_t l, size_t r) { return points[l]->point.x < points[r]->point.x; });
    }

    // Index of the first vertex inside edge e, or npos.
    size_t firstOn(const SEdge& e) const {
        const dVec3& a = e.a->point;
        const dVec3& b = e.b->point;
        const double tol = 0.05 * a.distance(b) + 1e-6;
        const double lo = std::min(a.x, b.x) - tol, hi = std::max(a.x, b.x) + tol;
        auto it = std::lower_bound(byX.begin(), byX.end(), lo,
                                   [&](size_t i, double x) { return points[i]->point.x < x; });
        size_t best = std::string::npos;
        for (; it != byX.end() && points[*it]->point.x <= hi; ++it) {
            const SVertex* v = points[*it].get();
            if (*it >= best || v == e.a || v == e.b) continue;
            if (isBetween(a, b, v->point)) best = *it;
        }
        return best;
    }
};

bool fixFirstJunction(SimpleEdgesMap& map, const JunctionFinder& finder, size_t& from) {
    for (size_t i = from; i < map.edges.size(); ++i) {
        SEdge* e = map.edges[i].get();
        const size_t v = finder.firstOn(*e);
        if (v == std::string::npos) continue;
        SVertex* a = e->a;
        SVertex* b = e->b;
        SVertex* mid = map.points[v].get();
        map.connectVertices(a, mid);
        map.connectVertices(mid, b);
        map.removeEdge(e);
        // Earlier edges had no junction and the vertices are the same; the new edges came last.
        from = i;
        return true;
    }
    from = map.edges.size();
    return false;
}

}  // namespace

bool SimpleEdgesMap::removeNextJunction() {
    JunctionFinder finder(points);
    size_t from = 0;
    return fixFirstJunction(*this, finder, from);
}

void SimpleEdgesMap::removeTJunctions(int maxTries) {
    if (maxTries <= 0) maxTries = 20 * static_cast<int>(points.size());
    int fixed = 0;
    JunctionFinder finder(points);
    size_t from = 0;
    while (fixed < maxTries && fixFirstJunction(*this, finder, from)) ++fixed;
    host::Log::info("SimpleEdgesMap: Fixed " + std::to_string(fixed) + " tjunctions!");
}

void SimpleEdgesMap::removeNotNeededVertices() {
    for (size_t i = points.size(); i-- > 0;) {
        const dVec3& p = points[i]->point;
        if (std::abs(p.x) > kFarCoordinate || std::abs(p.y) > kFarCoordinate || std::abs(p.z) > kFarCoordinate)
            removeVertex(i);
    }
    int dissolved = 0;
    for (size_t i = points.size(); i-- > 0;) {
        SVertex* v = points[i].get();
        if (v->edges.size() != 2) continue;
        SVertex* va = v->edges[0]->getOtherVertex(v);
        SVertex* vb = v->edges[1]->getOtherVertex(v);
        if ((va->point - v->point).normalized().dotProduct((vb->point - v->point).normalized()) > kStraightDot)
            continue;
        removeEdge(v->edges[1]);
        removeEdge(v->edges[0]);
        connectVertices(va, vb);
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
        ++dissolved;
    }
    host::Log::info("Removed " + std::to_string(dissolved) + " vertices, left " + std::to_string(points.size()));
}

bool SimpleEdgesMap::getPolyInternal(size_t start, std::vector<dVec3>& out) {
    out.clear();
    if (start >= points.size() || points[start]->edges.empty()) return false;
    SVertex* v = points[start].get();
    SEdge* e = v->edges.front();
    std::vector<SVertex*> chain;
    for (;;) {
        chain.push_back(v);
        v->floodCount = floodCount;
        SVertex* next = e->getOtherVertex(v);
        if (!next) return false;
        if (next->floodCount == floodCount) {
            // Closed only when the walk meets itself: the loop starts where it did, and a tail
            // leading there (or a chain ending on an earlier walk) is no polygon.
            const auto loop = std::find(chain.begin(), chain.end(), next);
            if (loop == chain.end()) return false;
            host::Log::info("Edges map: found poly, vertex count: " + std::to_string(chain.end() - loop));
            for (auto c = loop; c != chain.end(); ++c) out.push_back((*c)->point);
            return true;
        }
        e = next->getOtherEdge(e);
        if (!e) return false;
        v = next;
    }
}

std::vector<std::vector<dVec3>> SimpleEdgesMap::getPolys() {
    ++floodCount;
    std::vector<std::vector<dVec3>> polys;
    std::vector<dVec3> poly;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i]->floodCount != floodCount && getPolyInternal(i, poly)) polys.push_back(poly);
    return polys;
}

std::vector<dVec3> SimpleEdgesMap::getPoly(size_t start) {
    ++floodCount;
    std::vector<dVec3> poly;
    getPolyInternal(start, poly);
    return poly;
}

host::Color SimpleEdgesMap::getNextColor() {
    curCo = (curCo + 1) % 11;
    return colorTable[curCo];
}

void SimpleEdgesMap::debugDrawUpLines(double d, const host::Color& col, float time, const host::Matrix4x4& t) const {
    for (const auto& v : points) {
        const dVec3 top = v->point + dVec3(0, d, 0);
        host::DebugDraw::line(t.multiplyPoint3x4(v->point.toVector3()), t.multiplyPoint3x4(top.toVector3()), col, time);
    }
}

void SimpleEdgesMap::debugDrawUpEdges(double d, const host::Color& /*col*/, float time, const host::Matrix4x4& t) {
    const dVec3 up(0, d, 0);
    for (const auto& e : edges)
        host::DebugDraw::line(t.multiplyPoint3x4((e->a->point + up).toVector3()),
                              t.multiplyPoint3x4((e->b->point + up).toVector3()), getNextColor(), time);
}

}  // namespace house
