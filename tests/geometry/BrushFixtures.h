// Small checks shared by the brush, CSG and BSP tests.
#pragma once

#include <gtest/gtest.h>

#include "geometry/Brush.h"

namespace brushcheck {

inline geom::dVec3 polygonCentroid(const geom::Brush& b) {
    geom::dVec3 c;
    int n = 0;
    for (const auto& s : b.sides)
        if (s->winding)
            for (const auto& v : s->winding->p) {
                c += v;
                ++n;
            }
    return n ? c / n : c;
}

// Every face plane has the brush's inside on its positive side.
inline void expectPlanesFaceInward(const geom::Brush& b) {
    geom::dVec3 c = polygonCentroid(b);
    for (const auto& s : b.sides) {
        EXPECT_GT(s->plane.distanceTo(c), 0.001) << "plane " << s->plane.normal.ToString();
        EXPECT_NEAR(s->plane.normal.len(), 1, 1e-9);
    }
}

// A closed surface: the area vectors of its faces cancel, and every polygon lies on its plane.
inline void expectClosedSurface(const geom::Brush& b) {
    geom::dVec3 sum;
    for (const auto& s : b.sides) {
        ASSERT_TRUE(s->winding);
        sum += s->plane.normal * s->winding->getArea();
        for (const auto& v : s->winding->p) EXPECT_NEAR(s->plane.distanceTo(v), 0, 1e-6);
    }
    EXPECT_NEAR(sum.len(), 0, 1e-6);
}

inline double totalVolume(const geom::BrushList& l) {
    double v = 0;
    for (const auto& b : l) v += b->getVolume();
    return v;
}

}  // namespace brushcheck
