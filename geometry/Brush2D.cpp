/*
 * Builds, moves and splits flat polygons whose edge lines are derived from the corner list.
 * Building, moving and cloning each finish with calcPlanes, so the lines match the points.
 * Splitting sorts corners by signed distance to a line, then gives back one whole copy or walks
 * the edges once to fill two corner lists.
 */
#include "geometry/Brush2D.h"

#include <cmath>

#include "geometry/dWinding.h"
#include "host/core/Log.h"
#include "host/core/Text.h"

namespace geom {

Brush2D Brush2D::createPolygon(int sides, double radius) {
    // The degree factor is the single-precision pi/180 the test scenes were tuned with.
    constexpr double kDegToRadF = 0.01745329238474369;
    Brush2D b;
    for (int i = 0; i < sides; ++i) {
        // With 4 sides and radius 2, i = 1 gives about 1.5708 radians and the point (2, 0). For
        // sides of zero or less the loop never runs, so nothing is divided by zero.
        double a = (360.0 / sides) * i * kDegToRadF;
        b.points.emplace_back(std::sin(a) * radius, std::cos(a) * radius);
    }
    b.calcPlanes();
    return b;
}

void Brush2D::calcPlanes() {
    const size_t n = points.size();
    // Entries past points.size() keep old lines, so loop over edges by the point count.
    if (sides.size() < n) sides.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const dVec2& a = points[i];
        const dVec2& b = points[(i + 1) % n];
        sides[i].plane = dPlane2D::fromTwoPoints(a, b);
        for (const dVec2* p : {&a, &b}) {
            double d = std::abs(sides[i].plane.distanceTo(*p));
            if (d > 0.001)
                host::Log::error("Brush2D::calcPlanes: plane calculation went wrong? D " +
                                 host::text::formatFloat(d));
        }
    }
}

void Brush2D::translate(const dVec2& delta) {
    for (dVec2& p : points) p += delta;
    calcPlanes();
}

Brush2D Brush2D::cloneBrush() const {
    Brush2D b;
    b.points = points;
    b.calcPlanes();
    return b;
}

void Brush2D::splitBrush(const dPlane2D& line, std::optional<Brush2D>& front, std::optional<Brush2D>& back,
                         double epsilon) const {
    front.reset();
    back.reset();
    const size_t n = points.size();
    // The extra entry repeats corner 0, so the closing edge can read i + 1 without wrapping.
    std::vector<double> dists(n + 1);
    std::vector<int> sideOf(n + 1);
    int counts[3] = {0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        double d = line.distanceTo(points[i]);
        int s = d > epsilon ? dWinding::SIDE_FRONT : d < -epsilon ? dWinding::SIDE_BACK : dWinding::SIDE_ON;
        dists[i] = d;
        sideOf[i] = s;
        // The SIDE_ values serve as indexes here and must stay within 0 to 2.
        ++counts[s];
    }
    if (n > 0) {
        dists[n] = dists[0];
        sideOf[n] = sideOf[0];
    }
    // A polygon without points also ends here and yields an empty back part.
    if (counts[dWinding::SIDE_FRONT] == 0) {
        back = cloneBrush();
        return;
    }
    if (counts[dWinding::SIDE_BACK] == 0) {
        front = cloneBrush();
        return;
    }
    front.emplace();
    back.emplace();
    for (size_t i = 0; i < n; ++i) {
        const dVec2& p = points[i];
        int s = sideOf[i];
        if (s == dWinding::SIDE_ON) {
            front->points.push_back(p);
            back->points.push_back(p);
            continue;
        }
        (s == dWinding::SIDE_FRONT ? front : back)->points.push_back(p);
        // Only an edge from front to back crosses; one leaving an on-line point would repeat it.
        int next = sideOf[i + 1];
        if (next == dWinding::SIDE_ON || next == s) continue;
        const dVec2& q = points[(i + 1) % n];
        // The distances have opposite signs, so the divisor is not zero: 3 and -1 give t = 3 / 4 =
        // 0.75.
        double t = dists[i] / (dists[i] - dists[i + 1]);
        dVec2 mid;
        for (int j = 0; j < 2; ++j) {
            double c = line.normal[j];
            // On an axis-aligned line this coordinate is exact, free of interpolation rounding:
            // normal -1 with dist -5 gives 5.
            mid.set(j, c == 1 ? line.dist : c == -1 ? -line.dist : p[j] + t * (q[j] - p[j]));
        }
        front->points.push_back(mid);
        back->points.push_back(mid);
    }
}

}  // namespace geom
