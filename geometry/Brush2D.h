// A convex polygon in the plane with one edge line per edge: the 2D counterpart of a brush, for
// trying out splits before they run in space. Edge normals point out of the polygon.
#pragma once

#include <optional>
#include <vector>

#include "geometry/dPlane.h"
#include "host/math/Color.h"

namespace geom {

struct BrushSide2D {
    dPlane2D plane;  // line of the edge from point i to point i + 1
};

class Brush2D {
public:
    std::vector<dVec2> points;       // corners in order; the last joins the first
    std::vector<BrushSide2D> sides;  // filled by calcPlanes; reused, never shrunk

    static Brush2D createPolygon(int sides, double radius);  // regular, point 0 at (0, radius), clockwise
    void calcPlanes();                                       // logs an edge line that misses its own points
    void translate(const dVec2& delta);
    Brush2D cloneBrush() const;  // points copied, sides recomputed
    // [out] front, back: the parts on each side of line, or none. A polygon on the line goes back.
    // Parts of a real split hold points only; their sides are empty until calcPlanes.
    void splitBrush(const dPlane2D& line, std::optional<Brush2D>& front, std::optional<Brush2D>& back,
                    double epsilon) const;
    void debugDrawVertsLineXZ(const host::Color& color, float time) const;  // edges at (x, y, 0)
};

}  // namespace geom
