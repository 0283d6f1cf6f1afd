// Convex decomposition of simple polygons in single precision: Bayazit's recursive split at reflex
// vertices, and a ray-cut partition that cuts off what each reflex corner's backward edge sweeps.
// Both work on counter-clockwise copies; the caller's list is never changed.
#pragma once

#include <vector>

#include "host/math/Shapes.h"
#include "host/math/Vector.h"

namespace geom {

using Poly2 = std::vector<host::Vector2>;  // closed implicitly: the last point joins the first
using Poly3 = std::vector<host::Vector3>;

class BayazitDecomposer {
public:
    static constexpr int kMaxDepth = 100;  // deeper sub-polygons give no pieces (and a warning)

    // skipAxis 0 keeps (y, z), 1 keeps (x, z), 2 keeps (x, y); pieces come back with 0 on that axis.
    static std::vector<Poly3> ConvexPartition2DSkipAxis(const Poly3& points, int skipAxis);
    static std::vector<Poly2> ConvexPartition_R(const Poly2& points, int depth);
    static std::vector<Poly3> ConvexPartition2(const Poly3& points, int skipAxis);
    static std::vector<Poly2> ConvexPartition2(const Poly2& points);
    static Poly3 ConvertListV2ToV3(const Poly2& points, int skipAxis);  // empty for another axis
    static Poly2 ConvertListV3ToV2(const Poly3& points, int skipAxis);  // (0, 0) for another axis

    static host::Vector3 calcCenter(const Poly3& poly);     // summed in doubles
    static host::Bounds calcPolyBounds(const Poly3& poly);  // empty box at 0 for none
    static Poly2 Copy(int i, int j, const Poly2& poly);     // At(i) .. At(j) inclusive
    static void ForceCounterClockWise(Poly2& poly);
    static bool IsCounterClockWise(const Poly2& poly);  // true below 3 points
    static float GetSignedArea(const Poly2& poly);
    static void ClearBadVertices(Poly2& poly);  // stops at 3 points
    static float Area(const host::Vector2& a, const host::Vector2& b,
                      const host::Vector2& c);  // twice signed
    static bool Left(const host::Vector2& a, const host::Vector2& b, const host::Vector2& c) {
        return Area(a, b, c) > 0;
    }
    static bool LeftOn(const host::Vector2& a, const host::Vector2& b, const host::Vector2& c) {
        return Area(a, b, c) >= 0;
    }
    static bool Right(const host::Vector2& a, const host::Vector2& b, const host::Vector2& c) {
        return Area(a, b, c) < 0;
    }
    static bool RightOn(const host::Vector2& a, const host::Vector2& b, const host::Vector2& c) {
        return Area(a, b, c) <= 0;
    }
    static bool Reflex(int i, const Poly2& poly);
    static host::Vector2 LineIntersect(const host::Vector2& p1, const host::Vector2& p2,
                                       const host::Vector2& q1,
                                       const host::Vector2& q2);  // (0, 0) for parallel lines
    static bool LineIntersect2(const host::Vector2& a0, const host::Vector2& a1, const host::Vector2& b0,
                               const host::Vector2& b1, host::Vector2& point);  // proper crossing only
    static bool CanSee(int i, int j, const Poly2& poly);                        // diagonal i-j inside
    static float SquareDist(const host::Vector2& a, const host::Vector2& b);
    static bool RayToLineSegment(const host::Vector2& origin, const host::Vector2& dir,
                                 const host::Vector2& a, const host::Vector2& b, host::Vector2& hit);
    static bool RayToLineSegment(float x, float y, float dx, float dy, float x1, float y1, float x2, float y2,
                                 host::Vector2& hit);
    static bool IsOnLine(const host::Vector2& a, const host::Vector2& b, const host::Vector2& p);
    static bool RayPolygon(const Poly2& poly, const host::Vector2& origin, const host::Vector2& dir,
                           int skipVert, int skipVert2, host::Vector2& hitPoint,
                           int& hitIndex);      // nearest edge hit
    static bool FloatEquals(float a, float b);  // within the smallest float
    static bool FloatInRange(float v, float min, float max) { return min <= v && v <= max; }
    static int PreviousIndex(const Poly2& poly, int index);
    static int NextIndex(const Poly2& poly, int index);
    static bool Collinear(const host::Vector2& a, const host::Vector2& b, const host::Vector2& c,
                          float tolerance);
    static Poly2 CollinearSimplify(const Poly2& poly, float tolerance);
    static const host::Vector2& At(int i, const Poly2& poly);
};

}  // namespace geom
