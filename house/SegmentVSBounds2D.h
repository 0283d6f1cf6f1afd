// Segment against axis-aligned rectangle in the XZ plane (Cohen-Sutherland region codes).
#pragma once

#include <cstdint>
#include <vector>

#include "host/math/Math.h"

namespace house {

class SegmentVSBounds2D {
public:
    static constexpr int32_t INSIDE = 0;
    static constexpr int32_t LEFT = 1;
    static constexpr int32_t RIGHT = 2;
    static constexpr int32_t BOTTOM = 4;
    static constexpr int32_t TOP = 8;

    // Region of (x, y); a point on the rectangle's edge is inside.
    static int32_t ComputeOutCode(float x, float y, float minX, float minY, float maxX, float maxY);
    // True when the segment touches the rectangle.
    static bool CheckFor2DBoundsVsLineCollision(float x0, float y0, float x1, float y1, float minX,
                                                float minY, float maxX, float maxY);
    // The segment (a.x, a.z)-(b.x, b.z) against bb's XZ rectangle.
    static bool checkFor2DCollisionBoundsVsLineXZ(const host::Bounds& bb, host::Vector3 a, host::Vector3 b);
    // Any edge of the closed polygon.
    static bool checkFor2DCollisionBoundsVsLineLoopXZ(const host::Bounds& bb,
                                                      const std::vector<host::Vector3>& poly);
};

}  // namespace house
