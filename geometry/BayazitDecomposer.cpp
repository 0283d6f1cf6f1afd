/*
 * Cuts polygons into convex pieces, in 2D or for 3D points flattened by dropping one axis. Two
 * separate methods do this: ConvexPartition_R splits at the first reflex corner and recurses into
 * both halves, while ConvexPartition2 sweeps the outline and cuts off one piece at a time until no
 * cut is found. Both work on a copy that is first made counterclockwise and then rid of
 * near-duplicate and straight-line vertices, because the side tests that follow take a right turn
 * for a reflex corner. Polygons are open lists whose last point joins back to the first.
 */
#include "geometry/BayazitDecomposer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "host/core/Log.h"

namespace geom {

namespace {

using host::Vector2;
using host::Vector3;

constexpr float kSmallestFloat = 1.4e-45f;  // the smallest positive (denormal) float
constexpr float kLargestFloat = 3.4028235e38f;

// The second remainder is needed because % keeps the sign of i: for i = -1 and n = 5 it gives -1,
// then 4. n must not be zero.
int wrap(int i, int n) {
    return ((i % n) + n) % n;
}

}  // namespace

// Takes any index, negative or past the end, so callers can write i - 1 or j + 1 freely. The
// polygon must not be empty, since its size is the divisor.
const Vector2& BayazitDecomposer::At(int i, const Poly2& poly) {
    const int n = static_cast<int>(poly.size());
    return poly[static_cast<size_t>(wrap(i, n))];
}

// The two kept coordinates stay in x, y, z order: (3, 5, 7) with axis 1 skipped becomes (3, 7). An
// axis outside 0 to 2 gives (0, 0) for every point, so the count still matches.
Poly2 BayazitDecomposer::ConvertListV3ToV2(const Poly3& points, int skipAxis) {
    Poly2 r;
    r.reserve(points.size());
    for (const Vector3& p : points) {
        switch (skipAxis) {
            case 0:
                r.emplace_back(p.y, p.z);
                break;
            case 1:
                r.emplace_back(p.x, p.z);
                break;
            case 2:
                r.emplace_back(p.x, p.y);
                break;
            default:
                r.emplace_back(0.0f, 0.0f);
                break;
        }
    }
    return r;
}

// Puts 0 in the skipped coordinate, so the original offset along that axis is lost: (3, 5, 7)
// flattened on axis 1 comes back as (3, 0, 7). An axis outside 0 to 2 gives an empty list.
Poly3 BayazitDecomposer::ConvertListV2ToV3(const Poly2& points, int skipAxis) {
    Poly3 r;
    if (skipAxis < 0 || skipAxis > 2) return r;
    r.reserve(points.size());
    for (const Vector2& p : points) {
        if (skipAxis == 0)
            r.emplace_back(0.0f, p.x, p.y);
        else if (skipAxis == 1)
            r.emplace_back(p.x, 0.0f, p.y);
        else
            r.emplace_back(p.x, p.y, 0.0f);
    }
    return r;
}

// Flattens, runs the recursive partition from depth 0 and lifts each piece back, with the skipped
// coordinate at 0.
std::vector<Poly3> BayazitDecomposer::ConvexPartition2DSkipAxis(const Poly3& points, int skipAxis) {
    std::vector<Poly3> r;
    for (const Poly2& piece : ConvexPartition_R(ConvertListV3ToV2(points, skipAxis), 0))
        r.push_back(ConvertListV2ToV3(piece, skipAxis));
    return r;
}

// Same flattening and lifting, but with the sweeping partition, which can return different pieces
// for the same outline.
std::vector<Poly3> BayazitDecomposer::ConvexPartition2(const Poly3& points, int skipAxis) {
    std::vector<Poly3> r;
    for (const Poly2& piece : ConvexPartition2(ConvertListV3ToV2(points, skipAxis)))
        r.push_back(ConvertListV2ToV3(piece, skipAxis));
    return r;
}

// The average of the vertices, not the centroid of the area, so closely spaced points pull it
// towards them. Sums run in double to limit rounding.
Vector3 BayazitDecomposer::calcCenter(const Poly3& poly) {
    if (poly.empty()) return Vector3::zero();
    double x = 0, y = 0, z = 0;
    for (const Vector3& p : poly) {
        x += p.x;
        y += p.y;
        z += p.z;
    }
    double n = static_cast<double>(poly.size());
    return {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n)};
}

host::Bounds BayazitDecomposer::calcPolyBounds(const Poly3& poly) {
    host::Bounds b;
    if (poly.empty()) return b;
    // Starting from the first point keeps the origin out of the box unless the polygon reaches it.
    b.setMinMax(poly[0], poly[0]);
    for (size_t i = 1; i < poly.size(); ++i) b.encapsulate(poly[i]);
    return b;
}

// Copies vertices i to j, both included, going round the end when j lies before i. With six
// vertices, Copy(5, 1) raises j to 7 and takes 5, 0 and 1.
Poly2 BayazitDecomposer::Copy(int i, int j, const Poly2& poly) {
    Poly2 r;
    const int n = static_cast<int>(poly.size());
    if (n == 0) return r;
    while (j < i) j += n;
    for (int k = i; k <= j; ++k) r.push_back(At(k, poly));
    return r;
}

void BayazitDecomposer::ForceCounterClockWise(Poly2& poly) {
    if (!IsCounterClockWise(poly)) std::reverse(poly.begin(), poly.end());
}

// Fewer than three points count as counterclockwise, so they are left in their order. An area of
// exactly zero does not count, and such a polygon gets reversed.
bool BayazitDecomposer::IsCounterClockWise(const Poly2& poly) {
    return poly.size() < 3 || GetSignedArea(poly) > 0;
}

// Shoelace formula, positive for counterclockwise order. The unit square (0,0), (1,0), (1,1),
// (0,1) sums to 2 and gives 1.
float BayazitDecomposer::GetSignedArea(const Poly2& poly) {
    float area = 0;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector2& a = poly[i];
        const Vector2& b = poly[(i + 1) % n];
        area += a.x * b.y - a.y * b.x;
    }
    return area / 2;
}

// Drops the middle vertex b of three neighbours when it lies within about 0.03 units of either one
// (squared distance under 0.001) or when the outline turns by less than about 0.8 degrees there. A
// spike that doubles back has a negative dot product and is not caught by the angle test.
void BayazitDecomposer::ClearBadVertices(Poly2& poly) {
    bool removed = true;
    // Below three points there is no polygon left to clean (and no vertex to drop safely).
    while (removed && poly.size() >= 3) {
        removed = false;
        const size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            const Vector2& a = poly[i];
            const Vector2& b = poly[(i + 1) % n];
            const Vector2& c = poly[(i + 2) % n];
            bool bad = (a - b).sqrMagnitude() < 0.001f || (b - c).sqrMagnitude() < 0.001f ||
                       Vector2::dot((a - b).normalized(), (b - c).normalized()) > 0.9999f;
            if (bad) {
                poly.erase(poly.begin() + static_cast<std::ptrdiff_t>((i + 1) % n));
                removed = true;
                // Erasing shifts the indices and gives the neighbours new partners, so the scan
                // starts over.
                break;
            }
        }
    }
}

// Twice the signed area of the triangle, positive when a, b, c run counterclockwise: (0,0), (1,0),
// (0,1) gives 1. Unlike GetSignedArea it is not halved.
float BayazitDecomposer::Area(const Vector2& a, const Vector2& b, const Vector2& c) {
    return a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y);
}

// Meaningful only for counterclockwise polygons, where a right turn marks an inward corner; hence
// both partitions fix the order first.
bool BayazitDecomposer::Reflex(int i, const Poly2& poly) {
    return Right(At(i - 1, poly), At(i, poly), At(i + 1, poly));
}

// Crosses the infinite lines through the two pairs, not the segments. The lines (0,0)-(2,2) and
// (0,2)-(2,0) have det -8 and meet at (1, 1). Parallel lines give (0, 0).
Vector2 BayazitDecomposer::LineIntersect(const Vector2& p1, const Vector2& p2, const Vector2& q1,
                                         const Vector2& q2) {
    float a1 = p2.y - p1.y, b1 = p1.x - p2.x, c1 = a1 * p1.x + b1 * p1.y;
    float a2 = q2.y - q1.y, b2 = q1.x - q2.x, c2 = a2 * q1.x + b2 * q1.y;
    float det = a1 * b2 - a2 * b1;
    if (FloatEquals(det, 0)) return {0, 0};
    return {(b2 * c1 - b1 * c2) / det, (a1 * c2 - a2 * c1) / det};
}

// Crosses two segments and accepts interior crossings only: a shared end point, or a touch at an
// end, returns false with point at (0, 0). The bounding box tests reject distant pairs before any
// division.
bool BayazitDecomposer::LineIntersect2(const Vector2& a0, const Vector2& a1, const Vector2& b0,
                                       const Vector2& b1, Vector2& point) {
    point = {0, 0};
    auto same = [](const Vector2& p, const Vector2& q) { return (p - q).sqrMagnitude() < 1e-10f; };
    if (same(a0, b0) || same(a0, b1) || same(a1, b0) || same(a1, b1)) return false;
    if (std::max(a0.x, a1.x) < std::min(b0.x, b1.x) || std::max(b0.x, b1.x) < std::min(a0.x, a1.x))
        return false;
    if (std::max(a0.y, a1.y) < std::min(b0.y, b1.y) || std::max(b0.y, b1.y) < std::min(a0.y, a1.y))
        return false;
    float denom = (b1.y - b0.y) * (a1.x - a0.x) - (b1.x - b0.x) * (a1.y - a0.y);
    if (std::abs(denom) < kSmallestFloat) return false;
    float ua = ((b1.x - b0.x) * (a0.y - b0.y) - (b1.y - b0.y) * (a0.x - b0.x)) / denom;
    float ub = ((a1.x - a0.x) * (a0.y - b0.y) - (a1.y - a0.y) * (a0.x - b0.x)) / denom;
    if (!(ua > 0 && ua < 1 && ub > 0 && ub < 1)) return false;
    point = a0 + (a1 - a0) * ua;
    return true;
}

// Tells whether the diagonal from i to j stays inside: it must leave both corners on the inner
// side and cross no other edge. Indices are wrapped first, as the caller passes j beyond n.
bool BayazitDecomposer::CanSee(int i, int j, const Poly2& poly) {
    const int n = static_cast<int>(poly.size());
    i = wrap(i, n);
    j = wrap(j, n);
    auto blocked = [&](int a, int b) {
        // At a reflex corner the outside is a narrow wedge, so b has to fail both edge tests to be
        // blocked; at a convex corner failing one is enough.
        if (Reflex(a, poly))
            return LeftOn(At(a, poly), At(a - 1, poly), At(b, poly)) &&
                   RightOn(At(a, poly), At(a + 1, poly), At(b, poly));
        return RightOn(At(a, poly), At(a + 1, poly), At(b, poly)) ||
               LeftOn(At(a, poly), At(a - 1, poly), At(b, poly));
    };
    if (blocked(i, j) || blocked(j, i)) return false;
    for (int k = 0; k < n; ++k) {
        int k1 = (k + 1) % n;
        // Edges that touch i or j meet the diagonal at its ends and are no obstacle.
        if (k == i || k1 == i || k == j || k1 == j) continue;
        Vector2 hit;
        if (LineIntersect2(At(i, poly), At(j, poly), At(k, poly), At(k1, poly), hit)) return false;
    }
    return true;
}

float BayazitDecomposer::SquareDist(const Vector2& a, const Vector2& b) {
    return (a - b).sqrMagnitude();
}

bool BayazitDecomposer::RayToLineSegment(const Vector2& o, const Vector2& d, const Vector2& a,
                                         const Vector2& b, Vector2& hit) {
    return RayToLineSegment(o.x, o.y, d.x, d.y, a.x, a.y, b.x, b.y, hit);
}

// Solves for s, the position along the segment from 0 to 1, and r, the distance along the ray in
// lengths of its direction. From (0,0) towards (1,0), the segment (2,-1)-(2,1) gives d = 2, s =
// 0.5, r = 2 and the hit (2, 0). Segment ends count as hits; points behind the origin do not.
bool BayazitDecomposer::RayToLineSegment(float x, float y, float dx, float dy, float x1, float y1, float x2,
                                         float y2, Vector2& hit) {
    hit = {0, 0};
    // Parallel directions (equal slopes, infinite ones included) leave d at 0.
    float d = (y2 - y1) * dx - (x2 - x1) * dy;
    if (d == 0) return false;
    float s = ((y - y1) * dx - (x - x1) * dy) / d;
    if (s < 0 || s > 1) return false;
    float r = ((y - y1) * (x2 - x1) - (x - x1) * (y2 - y1)) / d;
    if (r < 0) return false;
    hit = {x + r * dx, y + r * dy};
    return true;
}

// A loose test by angle: the directions a to p and p to b may differ by about 11 degrees, so
// rounding in p is tolerated.
bool BayazitDecomposer::IsOnLine(const Vector2& a, const Vector2& b, const Vector2& p) {
    return Vector2::dot((p - a).normalized(), (b - p).normalized()) >= 0.98f;
}

// Finds the nearest edge the ray meets and returns the index of its first vertex. Edges touching
// either skipped vertex are left out, since the ray starts on the polygon and would hit them at
// once. On equal distances the lower index wins.
bool BayazitDecomposer::RayPolygon(const Poly2& poly, const Vector2& origin, const Vector2& dir, int skipVert,
                                   int skipVert2, Vector2& hitPoint, int& hitIndex) {
    hitIndex = -1;
    hitPoint = {0, 0};
    float best = kLargestFloat;
    const int n = static_cast<int>(poly.size());
    for (int i = 0; i < n; ++i) {
        int i1 = (i + 1) % n;
        if (i == skipVert || i == skipVert2 || i1 == skipVert || i1 == skipVert2) continue;
        Vector2 hit;
        if (!RayToLineSegment(origin, dir, poly[i], poly[i1], hit)) continue;
        // A failed check is only logged; the hit still takes part in the search.
        if (!IsOnLine(poly[i], poly[i1], hit)) host::Log::info("RayToLineSEgment bug?");
        float dist = SquareDist(origin, hit);
        if (dist < best) {
            best = dist;
            hitPoint = hit;
            hitIndex = i;
        }
    }
    return hitIndex >= 0;
}

// Practically exact equality, as the tolerance is the smallest step a float can take.
bool BayazitDecomposer::FloatEquals(float a, float b) {
    return std::abs(a - b) <= kSmallestFloat;
}

int BayazitDecomposer::PreviousIndex(const Poly2& poly, int index) {
    return index == 0 ? static_cast<int>(poly.size()) - 1 : index - 1;
}

int BayazitDecomposer::NextIndex(const Poly2& poly, int index) {
    return index + 1 >= static_cast<int>(poly.size()) ? 0 : index + 1;
}

// The tolerance is compared with twice the triangle's area, so the same bend passes or fails
// depending on the scale of the polygon.
bool BayazitDecomposer::Collinear(const Vector2& a, const Vector2& b, const Vector2& c, float tolerance) {
    float area = Area(a, b, c);
    return -tolerance <= area && area <= tolerance;
}

// Each vertex is judged against its neighbours in the input, not against those already kept, so
// the result does not depend on where the list starts.
Poly2 BayazitDecomposer::CollinearSimplify(const Poly2& poly, float tolerance) {
    if (poly.size() < 3) return poly;
    Poly2 r;
    const int n = static_cast<int>(poly.size());
    for (int i = 0; i < n; ++i)
        if (!Collinear(poly[PreviousIndex(poly, i)], poly[i], poly[NextIndex(poly, i)], tolerance))
            r.push_back(poly[i]);
    return r;
}

std::vector<Poly2> BayazitDecomposer::ConvexPartition_R(const Poly2& input, int depth) {
    std::vector<Poly2> list;
    // Bounds the recursion; a branch that goes too deep adds no pieces to the result.
    if (depth > kMaxDepth) {
        host::Log::warning("BayazitDecomposer::ConvexPartition: depth is " + std::to_string(depth) +
                           ", suspecting stack overflow!");
        return list;
    }
    if (input.size() <= 2) return list;
    Poly2 poly = input;
    ForceCounterClockWise(poly);
    ClearBadVertices(poly);
    const int n = static_cast<int>(poly.size());

    for (int i = 0; i < n; ++i) {
        if (!Reflex(i, poly)) continue;
        float lowerDist = kLargestFloat, upperDist = kLargestFloat;
        int lowerIndex = 0, upperIndex = 0;
        Vector2 lowerInt(0, 0), upperInt(0, 0);
        for (int j = 0; j < n; ++j) {
            // Extends the edge arriving at i beyond i and looks for the nearest edge j - 1 to j
            // that it crosses on the way into the polygon. lowerIndex is the vertex just after the
            // hit.
            if (Left(At(i - 1, poly), At(i, poly), At(j, poly)) &&
                RightOn(At(i - 1, poly), At(i, poly), At(j - 1, poly))) {
                Vector2 p = LineIntersect(At(i - 1, poly), At(i, poly), At(j, poly), At(j - 1, poly));
                if (Right(At(i + 1, poly), At(i, poly), p)) {
                    float d = SquareDist(At(i, poly), p);
                    if (d < lowerDist) {
                        lowerDist = d;
                        lowerInt = p;
                        lowerIndex = j;
                    }
                }
            }
            // The mirror image: extends the edge from i + 1 through i. upperIndex is the vertex
            // just before the hit, so the vertices from lowerIndex to upperIndex are the ones
            // lying between the two rays.
            if (Left(At(i + 1, poly), At(i, poly), At(j + 1, poly)) &&
                RightOn(At(i + 1, poly), At(i, poly), At(j, poly))) {
                Vector2 p = LineIntersect(At(i + 1, poly), At(i, poly), At(j, poly), At(j + 1, poly));
                if (Left(At(i - 1, poly), At(i, poly), p)) {
                    float d = SquareDist(At(i, poly), p);
                    if (d < upperDist) {
                        upperDist = d;
                        upperInt = p;
                        upperIndex = j;
                    }
                }
            }
        }
        Poly2 lower, upper;
        if (lowerIndex == (upperIndex + 1) % n) {
            // No vertex to connect to: cut at the midpoint of the two ray hits.
            Vector2 m = (lowerInt + upperInt) * 0.5f;
            // Both halves receive i and the midpoint, so they share the cut as a common edge.
            lower = Copy(i, upperIndex, poly);
            lower.push_back(m);
            upper = Copy(lowerIndex, i, poly);
            upper.push_back(m);
        } else {
            while (upperIndex < lowerIndex) upperIndex += n;
            double bestScore = 0;
            // Stays the choice when no candidate in the range is visible from i.
            int best = lowerIndex;
            for (int j = lowerIndex; j <= upperIndex; ++j) {
                if (!CanSee(i, j, poly)) continue;
                // The distance part is at most 1, so the kind of vertex weighs more than nearness:
                // a convex one at squared distance 1 scores 0.5 + 1 = 1.5, a reflex one at 9
                // scores 0.1 + 2 = 2.1. The full 3 goes to a reflex vertex whose own notch this
                // cut resolves as well.
                double score = 1.0 / (SquareDist(At(i, poly), At(j, poly)) + 1);
                if (Reflex(j, poly)) {
                    if (RightOn(At(j - 1, poly), At(j, poly), At(i, poly)) &&
                        LeftOn(At(j + 1, poly), At(j, poly), At(i, poly)))
                        score += 3;
                    else
                        score += 2;
                } else {
                    score += 1;
                }
                if (score > bestScore) {
                    best = j;
                    bestScore = score;
                }
            }
            lower = Copy(i, best, poly);
            upper = Copy(best, i, poly);
        }
        // One cut per call is enough, because any reflex corners left over are found again in the
        // halves.
        for (Poly2& piece : ConvexPartition_R(lower, depth + 1)) list.push_back(std::move(piece));
        for (Poly2& piece : ConvexPartition_R(upper, depth + 1)) list.push_back(std::move(piece));
        return list;
    }

    list.push_back(std::move(poly));
    std::erase_if(list, [](const Poly2& p) { return p.empty(); });
    return list;
}

// Each cut removes at least two vertices and adds one, so the polygon shrinks and the loop ends.
// What remains is always appended, so an empty input yields one empty piece.
std::vector<Poly2> BayazitDecomposer::ConvexPartition2(const Poly2& input) {
    std::vector<Poly2> result;
    Poly2 poly = input;
    ForceCounterClockWise(poly);
    ClearBadVertices(poly);
    size_t i = 0;
    while (i < poly.size()) {
        const int n = static_cast<int>(poly.size());
        std::vector<bool> visited(poly.size(), false);  // swept since the last cut; sized per call
        bool cut = false;
        for (int j = 0; j < n && !cut; ++j) {
            int v = (static_cast<int>(i) + j) % n;
            int nx = (v + 1) % n;
            visited[static_cast<size_t>(v)] = true;
            // Only a reflex corner's backward edge runs into the polygon; from a convex one it
            // would leave it and cut off a piece outside.
            if (!Reflex(v, poly)) continue;
            // Points from the next vertex back through v, prolonging that edge into the polygon.
            Vector2 dir = (poly[static_cast<size_t>(v)] - poly[static_cast<size_t>(nx)]).normalized();
            Vector2 hit;
            int h = -1;
            if (!RayPolygon(poly, poly[static_cast<size_t>(v)], dir, v, nx, hit, h)) continue;
            // The hit edge has to start at a vertex this sweep has passed; then h+1 to v were all
            // passed too, and the piece consists of swept vertices.
            if (!visited[static_cast<size_t>(h)]) continue;
            // The piece is the hit point and h+1 .. v; the rest keeps v+1 .. h and the hit point.
            Poly2 piece{hit};
            for (int k = (h + 1) % n;; k = (k + 1) % n) {
                piece.push_back(poly[static_cast<size_t>(k)]);
                if (k == v) break;
            }
            result.push_back(piece);
            std::vector<bool> removed(poly.size(), false);
            for (int k = (h + 1) % n;; k = (k + 1) % n) {
                removed[static_cast<size_t>(k)] = true;
                if (k == v) break;
            }
            Poly2 rest;
            for (int k = 0; k < n; ++k) {
                if (!removed[static_cast<size_t>(k)])
                    rest.push_back(poly[static_cast<size_t>(k)]);
                else if (k == (h + 1) % n)
                    rest.push_back(hit);
            }
            poly = std::move(rest);
            // Indices have changed, so the sweep begins again from the first vertex.
            i = 0;
            cut = true;
        }
        if (!cut) ++i;
    }
    result.push_back(std::move(poly));
    return result;
}

}  // namespace geom
