/*
 * Works on convex polygons held as ordered point lists: finds their plane and cuts, merges,
 * measures and moves them. Cutting takes two steps: classify writes the distance and side of each
 * point into one shared scratch area, then splitWinding or chopWindingInPlace reads it back while
 * walking the edges, with crossingPoint supplying the new points. The scratch holds only the
 * latest classification, so its results must be used up before another winding is classified.
 * tryToMergeWith goes the other way, joining two polygons along a shared edge and leaving texture
 * coordinates in the static nTexCoords.
 */
#include "geometry/dWinding.h"

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"

namespace geom {

namespace {

// Shared by every split and chop; grown, never shrunk.
struct Scratch {
    std::vector<double> dists = std::vector<double>(256);
    std::vector<int> sides = std::vector<int>(256);
    // Indexed by SIDE_FRONT, SIDE_BACK and SIDE_ON, so those constants must stay within 0 to 2.
    // SIDE_CROSS has no slot here.
    int counts[3] = {0, 0, 0};
};

// Built on first use; one instance for the whole program, not one per thread.
Scratch& scratch() {
    static Scratch s;
    return s;
}

// Crossing point of the edge p1-p2 with the plane. Axial planes snap to their exact distance so
// that points cut by them stay exactly on them.
dVec3 crossingPoint(const dPlane& pl, const dVec3& p1, const dVec3& p2, double d1, double d2) {
    // Callers pass only edges whose ends lie on opposite sides, so d1 and d2 differ in sign and
    // the divisor is not zero. With d1 = -1 and d2 = 3, t = -1 / -4 = 0.25, a quarter of the way
    // from p1 to p2.
    double t = d1 / (d1 - d2);
    dVec3 mid;
    for (int j = 0; j < 3; ++j) {
        double n = pl.normal[j];
        if (n == 1)
            mid.set(j, pl.dist);
        else if (n == -1)
            mid.set(j, -pl.dist);
        else
            mid.set(j, p1[j] + t * (p2[j] - p1[j]));
    }
    return mid;
}

// An edge with an end on the plane is no crossing: that end already is the cut point.
bool crosses(int a, int b) {
    return (a == dWinding::SIDE_FRONT && b == dWinding::SIDE_BACK) ||
           (a == dWinding::SIDE_BACK && b == dWinding::SIDE_FRONT);
}

bool nearlySame(const dVec3& a, const dVec3& b) {
    return std::abs(a.x - b.x) <= 0.001 && std::abs(a.y - b.y) <= 0.001 && std::abs(a.z - b.z) <= 0.001;
}

}  // namespace

std::unique_ptr<TexCoords> dWinding::nTexCoords;

// Growing wipes both arrays, so this must not run between a classify and the code that reads its
// results. Testing dists alone is enough because both arrays are given the same length.
void dWinding::ensureAllocatedBuffers(size_t count) {
    Scratch& s = scratch();
    if (s.dists.size() < count) {
        s.dists.assign(count, 0.0);
        s.sides.assign(count, 0);
    }
}

size_t dWinding::scratchSize() {
    return scratch().dists.size();
}

dWinding::dWinding() {
    p.reserve(32);
}

dWinding::dWinding(int emptySize) : p(static_cast<size_t>(std::max(emptySize, 0))) {}

dWinding::dWinding(const std::vector<host::Vector3>& points) {
    p.reserve(points.size());
    for (const host::Vector3& v : points) p.emplace_back(v);
}

dWinding::dWinding(std::vector<dVec3> points) : p(std::move(points)) {}

dWinding::dWinding(const dVec3& a, const dVec3& b, const dVec3& c, const dVec3& d) : p{a, b, c, d} {}

void dWinding::allocPoints(int count) {
    p.clear();
    p.resize(static_cast<size_t>(std::max(count, 0)));
}

void dWinding::reverse() {
    std::reverse(p.begin(), p.end());
}

// Tries each run of three neighbours first, then the fan of triangles from point 0. The fan helps
// when points repeat: in A, A, B, B, C, C each run of three holds a duplicate, but the fan reaches
// A, B, C. An empty winding enters neither loop, so n is not used as a zero divisor.
std::optional<dPlane> dWinding::tryGetPlane() const {
    const size_t n = p.size();
    dPlane pl;
    for (size_t i = 0; i < n; ++i)
        if (pl.fromThreePoints(p[i], p[(i + 1) % n], p[(i + 2) % n])) return pl;
    for (size_t i = 0; i < n; ++i)
        if (pl.fromThreePoints(p[0], p[i], p[(i + 1) % n])) return pl;
    return std::nullopt;
}

dPlane dWinding::getPlane() const {
    if (auto pl = tryGetPlane()) return *pl;
    host::Log::error("failed to make plane for winding");
    return dPlane::zero;
}

// Gives up at the first point that contradicts an earlier one. Points within eps, eps itself
// included, favour neither side, so a polygon that touches the plane with one edge still answers
// front or back. An empty winding answers SIDE_ON.
int dWinding::onPlaneSide(const dPlane& pl, double eps) const {
    bool front = false, back = false;
    for (const dVec3& v : p) {
        double d = pl.distanceTo(v);
        if (d < -eps) {
            if (front) return SIDE_CROSS;
            back = true;
        } else if (d > eps) {
            if (back) return SIDE_CROSS;
            front = true;
        }
    }
    if (back) return SIDE_BACK;
    if (front) return SIDE_FRONT;
    return SIDE_ON;
}

dVec3 dWinding::getCenter() const {
    return dVec3::pointCenter(p);
}

bool dWinding::isHuge() const {
    for (const dVec3& v : p)
        for (int j = 0; j < 3; ++j)
            if (v[j] >= MAX_WORLD_COORD || v[j] <= -MAX_WORLD_COORD) return true;
    return false;
}

// The cross product's length is twice the area of the triangle of three successive points. Small
// corners therefore count as colinear too: legs of 0.1 at a right angle give 0.01, squared 0.0001,
// which is below 0.001.
bool dWinding::hasColinearVertex() const {
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        dVec3 c = (p[i] - p[(i + 1) % n]).crossProduct(p[i] - p[(i + 2) % n]);
        if (c.lenSq() < 0.001) return true;
    }
    return false;
}

bool dWinding::findFirstCommonVertex(const dWinding& b, dVec3& commonVert, double epsilon) const {
    for (const dVec3& a : p)
        for (const dVec3& q : b.p)
            if (a.distance(q) < epsilon) {
                // The answer is b's point, which may lie up to epsilon away from the matching
                // point of this winding.
                commonVert = q;
                return true;
            }
    commonVert = dVec3::zero;
    return false;
}

// Finds the vertex above, below or at pos (height is ignored, within about 0.03 in x/z) and
// follows an edge from it along dir. With a horizontal unit dir, 0.98 accepts edges within about
// 11 degrees. The previous neighbour is tried before the next one, and a vertex with no fitting
// edge does not end the search.
bool dWinding::findVertexAndMove(const dVec3& pos, const dVec3& dir, dVec3& res) const {
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        if (p[i].distanceXZSq(pos) > 0.001) continue;
        const dVec3& prev = p[(i + n - 1) % n];
        const dVec3& next = p[(i + 1) % n];
        if ((prev - p[i]).setYTo0AndGetNormalized().dotProduct(dir) > 0.98) {
            res = prev;
            return true;
        }
        if ((next - p[i]).setYTo0AndGetNormalized().dotProduct(dir) > 0.98) {
            res = next;
            return true;
        }
    }
    res = dVec3::zero;
    return false;
}

// Sums the cross products of the triangle fan from point 0 as vectors and halves the length once
// at the end. Fewer than three points give 0.
double dWinding::getArea() const {
    dVec3 sum;
    for (size_t i = 2; i < p.size(); ++i) sum += (p[i - 1] - p[0]).crossProduct(p[i] - p[0]);
    return sum.len() * 0.5;
}

host::Bounds dWinding::calcBounds() const {
    host::Bounds box;
    if (p.empty()) return box;
    host::Vector3 first = static_cast<host::Vector3>(p[0]);
    // Starts the box at the first point, so that it encloses the points and nothing else.
    box.setMinMax(first, first);
    addPointsTo(box);
    return box;
}

void dWinding::addPointsTo(host::Bounds& box) const {
    for (const dVec3& v : p) box.encapsulate(static_cast<host::Vector3>(v));
}

void dWinding::addPointsTo(dBounds& bb) const {
    for (const dVec3& v : p) bb.addPoint(v);
}

std::vector<host::Vector3> dWinding::getPointsAsVector3() const {
    std::vector<host::Vector3> r;
    r.reserve(p.size());
    for (const dVec3& v : p) r.push_back(static_cast<host::Vector3>(v));
    return r;
}

void dWinding::translate(const dVec3& v) {
    for (dVec3& q : p) q += v;
}

void dWinding::rotateAround(const dVec3& r, const dVec3& center) {
    for (dVec3& q : p) q = q.rotateAround(center, r);
}

void dWinding::transformWinding(const host::Matrix4x4& localToWorld) {
    for (dVec3& q : p) q = dVec3(localToWorld.multiplyPoint3x4(static_cast<host::Vector3>(q)));
}

// Each transform rounds the points to float, so applying a matrix and then its inverse need not
// restore the exact doubles.
void dWinding::transformWindingInverse(const host::Matrix4x4& localToWorld) {
    transformWinding(localToWorld.inverse());
}

// The limit is a squared distance: a point moves when it lies within 0.01 of an entry in toMove.
void dWinding::moveVertices(const std::vector<dVec3>& toMove, const dVec3& delta) {
    for (dVec3& q : p)
        for (const dVec3& m : toMove)
            if (q.distanceSq(m) < 1e-4) {
                q += delta;
                // One move per point, even if several entries match; going on would test the point
                // at its moved position.
                break;
            }
}

// Compares each point with its successor, the last with the first, and erases the earlier of a
// close pair. The index stays put after an erase so the point that slides in is tested as well. A
// lone point is its own successor at distance 0, so with a positive limit a full collapse leaves
// nothing.
int dWinding::removeDoubles(double maxSqrDist) {
    int removed = 0;
    size_t i = 0;
    while (i < p.size()) {
        const dVec3& next = p[(i + 1) % p.size()];
        if (p[i].distanceSq(next) < maxSqrDist) {
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

// Fills the scratch for this winding and plane, overwriting the previous classification. The
// comparisons are strict, so a distance of exactly epsilon counts as on the plane.
int dWinding::classify(const dPlane& pl, double epsilon) const {
    const int n = static_cast<int>(p.size());
    Scratch& s = scratch();
    if (const size_t need = 2 * p.size() + 1; s.dists.size() < need) {  // +1: the closing entry of a one-point winding
        s.dists.assign(need, 0.0);
        s.sides.assign(need, 0);
    }
    s.counts[0] = s.counts[1] = s.counts[2] = 0;
    for (int i = 0; i < n; ++i) {
        double d = pl.distanceTo(p[i]);
        int side = d > epsilon ? SIDE_FRONT : d < -epsilon ? SIDE_BACK : SIDE_ON;
        s.dists[i] = d;
        s.sides[i] = side;
        ++s.counts[side];
    }
    if (n > 0) {
        // Repeats the first entry at the end so that callers can read i + 1 for the closing edge
        // without a modulo.
        s.sides[n] = s.sides[0];
        s.dists[n] = s.dists[0];
    }
    return n;
}

// Points on the plane go to both parts, and each crossing point is added to both, so the parts
// share the cut edge exactly. Neither output may hold this winding, because both are emptied
// before the points are read.
void dWinding::splitWinding(const dPlane& pl, double epsilon, std::optional<dWinding>& wf,
                            std::optional<dWinding>& wb) const {
    wf.reset();
    wb.reset();
    const int n = classify(pl, epsilon);
    const Scratch& s = scratch();
    // This test comes first, so a winding with no point in front, one lying wholly on the plane
    // included, goes to the back.
    if (s.counts[SIDE_FRONT] == 0) {
        wb = *this;
        return;
    }
    if (s.counts[SIDE_BACK] == 0) {
        wf = *this;
        return;
    }
    wf.emplace();
    wb.emplace();
    for (int i = 0; i < n; ++i) {
        const dVec3& p1 = p[i];
        int side = s.sides[i];
        if (side == SIDE_ON) {
            wf->p.push_back(p1);
            wb->p.push_back(p1);
            continue;
        }
        (side == SIDE_FRONT ? wf : wb)->p.push_back(p1);
        // Only a front-to-back edge crosses; an edge leaving an on-plane point would only
        // repeat that point.
        if (!crosses(side, s.sides[i + 1])) continue;
        dVec3 mid = crossingPoint(pl, p1, p[(i + 1) % n], s.dists[i], s.dists[i + 1]);
        wf->p.push_back(mid);
        wb->p.push_back(mid);
    }
}

// Keeps front and on-plane points and adds a crossing point where an edge changes sides. A winding
// with no point in front ends up empty, even when it lies on the plane; one with no point behind
// is left untouched. An epsilon below smallestEpsilonAllowed is raised to it.
void dWinding::chopWindingInPlace(const dPlane& plane, double crudeEpsilon) {
    double epsilon = std::max(crudeEpsilon, smallestEpsilonAllowed);
    const int n = classify(plane, epsilon);
    const Scratch& s = scratch();
    if (s.counts[SIDE_FRONT] == 0) {
        p.clear();
        return;
    }
    if (s.counts[SIDE_BACK] == 0) return;
    // The points are gathered in a spare array that then trades places with this one, so chopping
    // a winding again and again reuses two arrays instead of making one each time.
    static thread_local std::vector<dVec3> out;
    out.clear();
    for (int i = 0; i < n; ++i) {
        int side = s.sides[i];
        if (side != SIDE_BACK) out.push_back(p[i]);
        if (side == SIDE_ON || !crosses(side, s.sides[i + 1])) continue;
        out.push_back(crossingPoint(plane, p[i], p[(i + 1) % n], s.dists[i], s.dists[i + 1]));
    }
    p.swap(out);
}

// Looks for an edge p1-p2 of this polygon that b runs through in the opposite direction, then
// tests whether the outline stays convex at both ends. Both polygons must be ordered so that
// pl.normal x edge points outward; with the plane turned around, convex joins would be refused.
std::optional<dWinding> dWinding::tryToMergeWith(const dWinding& b, const dPlane& pl,
                                                 const TexCoords* texThis, const TexCoords* texB) const {
    const int na = static_cast<int>(p.size()), nb = static_cast<int>(b.p.size());
    if (na < 3 || nb < 3) return std::nullopt;
    int i = 0, j = 0;
    bool found = false;
    for (i = 0; i < na && !found; ++i) {
        const dVec3& p1 = p[i];
        const dVec3& p2 = p[(i + 1) % na];
        for (j = 0; j < nb; ++j) {
            if (nearlySame(p1, b.p[(j + 1) % nb]) && nearlySame(p2, b.p[j])) {
                found = true;
                break;
            }
        }
        if (found) break;
    }
    if (!found) return std::nullopt;
    const dVec3& p1 = p[i];
    const dVec3& p2 = p[(i + 1) % na];

    // Convexity at both ends of the shared edge; a straight seam point is dropped.
    const dVec3& back = p[(i + na - 1) % na];
    // e points out of this polygon at its edge into p1. If b's next point lies more than 0.001
    // along e, the joint bends inward and the union is not convex. Within 0.001 either way the
    // outline runs straight on and p1 is not needed.
    dVec3 e = pl.normal.crossProduct(p1 - back).normalized();
    double d1 = (b.p[(j + 2) % nb] - p1).dotProduct(e);
    if (d1 > 0.001) return std::nullopt;
    bool keep1 = d1 < -0.001;

    e = pl.normal.crossProduct(p[(i + 2) % na] - p2).normalized();
    double d2 = (b.p[(j + nb - 1) % nb] - p2).dotProduct(e);
    if (d2 > 0.001) return std::nullopt;
    bool keep2 = d2 < -0.001;

    const bool withCoords = texThis && texB;
    TexCoords coords;
    // A coordinate array shorter than its polygon gives (0, 0) for the points it lacks.
    auto texAt = [](const TexCoords* t, int k) {
        return k < static_cast<int>(t->size()) ? (*t)[k] : host::Vector2(0, 0);
    };

    dWinding out;
    // Takes this polygon from p2 round to the point before p1; the loop over b then goes from p1
    // to the point before p2, so each seam point appears at most once. Two equal squares side by
    // side drop both seam points and give 2 + 2 = 4 points.
    for (int k = (i + 1) % na; k != i; k = (k + 1) % na) {
        if (k == (i + 1) % na && !keep2) continue;
        out.p.push_back(p[k]);
        if (withCoords) coords.push_back(texAt(texThis, k));
    }
    for (int k = (j + 1) % nb; k != j; k = (k + 1) % nb) {
        if (k == (j + 1) % nb && !keep1) continue;
        out.p.push_back(b.p[k]);
        if (withCoords) coords.push_back(texAt(texB, k));
    }
    // Reached only by a successful merge: the early returns above leave the coordinates of an
    // earlier merge in place.
    nTexCoords = withCoords ? std::make_unique<TexCoords>(std::move(coords)) : nullptr;
    return out;
}

dWinding dWinding::baseWindingForPlane(const dPlane& plane) {
    const dVec3& n = plane.normal;
    int axis = -1;
    // The largest component of a unit normal is at least 1/sqrt(3), about 0.577, so a unit normal
    // passes this threshold.
    double best = 0.56;
    for (int i = 0; i < 3; ++i) {
        double a = std::abs(n[i]);
        if (a > best) {
            best = a;
            axis = i;
        }
    }
    // Chosen perpendicular to n: (-n.y, n.x, 0) dotted with n is -n.x * n.y + n.x * n.y = 0. If no
    // axis was found it stays zero and all four corners fall on org.
    dVec3 up;
    if (axis == 0 || axis == 1)
        up = {-n.y, n.x, 0};
    else if (axis == 2)
        up = {0, -n.z, n.y};
    else
        host::Log::error("BaseWindingForPlaneAccu: no dominant axis found because normal is too short");
    up = up * (4 * MAX_WORLD_COORD);
    dVec3 right = n.crossProduct(up);
    dVec3 org = n * plane.dist;
    // This order makes n x edge point outward, as tryToMergeWith expects. For n = (0, 0, 1), up
    // points to -y and right to +x; the first edge runs toward -y, and n x edge gives +x.
    return dWinding(org - up + right, org + up + right, org + up - right, org - up - right);
}

MeshArrays dWinding::getMesh() const {
    MeshArrays m;
    m.name = "BrushMesh";
    host::Vector3 normal = static_cast<host::Vector3>(getPlane().normal);
    for (const dVec3& v : p) {
        m.positions.push_back(static_cast<host::Vector3>(v));
        m.normals.push_back(normal);
    }
    std::vector<int32_t> ids;
    for (int32_t i = 0; i + 2 < static_cast<int32_t>(p.size()); ++i) {
        // Fan triangle, then the same one reversed for the other face. Both use the same vertices
        // and so the same normal. Four points give two fan steps and 12 indices.
        ids.insert(ids.end(), {0, i + 1, i + 2});
        ids.insert(ids.end(), {i + 2, i + 1, 0});
    }
    m.submeshes.push_back(std::move(ids));
    return m;
}

}  // namespace geom
