// Tolerances shared by planes, windings, brushes and the BSP.
#pragma once

namespace geom {

constexpr double CLIP_EPSILON = 0.01;         // metres: closer than this to a cutting plane is on it
constexpr double PLANE_EQUAL_EPSILON = 0.01;  // planes this close in dist and normal are one plane
constexpr double MAX_WORLD_COORD = 65536;     // world limit; polygons reaching it are open (huge)
constexpr double VEC_SMALLEST_EPSILON_AROUND_ONE = 1.1921e-7;  // the decimal, not the float epsilon
constexpr double smallestEpsilonAllowed = VEC_SMALLEST_EPSILON_AROUND_ONE * 0.5;  // clipping floor

}  // namespace geom
