/*
 * Tests segments and closed outlines against a box seen from above. The XZ calls pass z as the 2D
 * y and hand the outline over one edge at a time. The 2D test codes both ends, then moves an
 * outside end onto a side of the box and codes it again, until both are inside or share an outer
 * side.
 */
#include "house/SegmentVSBounds2D.h"

namespace house {

// Sets at most one bit per axis: for a box 0..10 both ways, (12, -3) gives RIGHT | BOTTOM = 6.
int32_t SegmentVSBounds2D::ComputeOutCode(float x, float y, float minX, float minY, float maxX, float maxY) {
    int32_t code = INSIDE;
    if (x < minX)
        code |= LEFT;
    else if (x > maxX)
        code |= RIGHT;
    if (y < minY)
        code |= BOTTOM;
    else if (y > maxY)
        code |= TOP;
    return code;
}

bool SegmentVSBounds2D::CheckFor2DBoundsVsLineCollision(float x0, float y0, float x1, float y1, float minX,
                                                        float minY, float maxX, float maxY) {
    int32_t code0 = ComputeOutCode(x0, y0, minX, minY, maxX, maxY);
    int32_t code1 = ComputeOutCode(x1, y1, minX, minY, maxX, maxY);
    // Each move puts an end on a boundary line and clears that code bit for good, so the loop
    // ends within four moves per end; the bound guards against rounding keeping a bit set.
    for (int guard = 0; guard < 16; ++guard) {
        if ((code0 | code1) == 0) return true;
        // Both ends lie beyond one side, so nothing between them reaches the box. Past this line
        // no bit of out is set in both codes, which keeps the divisors below from being zero.
        if ((code0 & code1) != 0) return false;
        int32_t out = code0 != 0 ? code0 : code1;
        float x = 0, y = 0;
        if (out & TOP) {
            x = x0 + (x1 - x0) * (maxY - y0) / (y1 - y0);
            y = maxY;
        } else if (out & BOTTOM) {
            x = x0 + (x1 - x0) * (minY - y0) / (y1 - y0);
            y = minY;
        } else if (out & RIGHT) {
            y = y0 + (y1 - y0) * (maxX - x0) / (x1 - x0);
            x = maxX;
        } else {
            y = y0 + (y1 - y0) * (minX - x0) / (x1 - x0);
            x = minX;
        }
        // Equal nonzero codes were rejected above, so this comparison identifies the moved end.
        if (out == code0) {
            x0 = x;
            y0 = y;
            code0 = ComputeOutCode(x0, y0, minX, minY, maxX, maxY);
        } else {
            x1 = x;
            y1 = y;
            code1 = ComputeOutCode(x1, y1, minX, minY, maxX, maxY);
        }
    }
    return false;
}

bool SegmentVSBounds2D::checkFor2DCollisionBoundsVsLineXZ(const host::Bounds& bb, host::Vector3 a,
                                                          host::Vector3 b) {
    host::Vector3 lo = bb.min(), hi = bb.max();
    return CheckFor2DBoundsVsLineCollision(a.x, a.z, b.x, b.z, lo.x, lo.z, hi.x, hi.z);
}

bool SegmentVSBounds2D::checkFor2DCollisionBoundsVsLineLoopXZ(const host::Bounds& bb,
                                                              const std::vector<host::Vector3>& poly) {
    const size_t n = poly.size();
    // The modulo closes the outline. No points give false, as does a box wholly inside it,
    // touching no edge.
    for (size_t i = 0; i < n; ++i)
        if (checkFor2DCollisionBoundsVsLineXZ(bb, poly[i], poly[(i + 1) % n])) return true;
    return false;
}

}  // namespace house
