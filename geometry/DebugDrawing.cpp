// Debug lines and gizmo lines of windings, faces, brushes and 2D brushes.
#include "geometry/Brush.h"
#include "geometry/Brush2D.h"
#include "geometry/dWinding.h"
#include "host/render/DebugDraw.h"

namespace geom {

using host::DebugDraw;

void dWinding::debugDrawEdges(const host::Color& color, float time) const {
    // The modulo closes the outline: with four points the last line runs from p[3] to p[0]. With
    // no points the loop body, and so the modulo by zero, is never reached.
    for (size_t i = 0; i < p.size(); ++i)
        DebugDraw::line(p[i].toVector3(), p[(i + 1) % p.size()].toVector3(), color, time);
}

void dWinding::drawGizmoLines() const {
    for (size_t i = 0; i < p.size(); ++i)
        DebugDraw::drawLine(p[i].toVector3(), p[(i + 1) % p.size()].toVector3());
}

// Joins each point to every other one, so the diagonals make the face look filled. Four points
// give 12 lines: four edges and two diagonals, each drawn in both directions. The cost grows with
// the square of the point count.
void dWinding::drawFilledTransformed(const host::Matrix4x4& localToWorld, const host::Color& color,
                                     float time) const {
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = 0; j < p.size(); ++j)
            if (i != j)
                DebugDraw::line(localToWorld.multiplyPoint3x4(p[i].toVector3()),
                                localToWorld.multiplyPoint3x4(p[j].toVector3()), color, time);
}

void BrushSide::debugDrawEdges(const host::Color& color, float time) const {
    if (winding) winding->debugDrawEdges(color, time);
}

// Unlike the overload without a matrix, this one draws the diagonals as well as the edges.
void BrushSide::debugDrawEdges(const host::Matrix4x4& localToWorld, const host::Color& color, float time) const {
    if (winding) winding->drawFilledTransformed(localToWorld, color, time);
}

void BrushSide::drawWindingsGizmos() const {
    if (winding) winding->drawGizmoLines();
}

void Brush::debugDrawEdges(const host::Color& color, float time) const {
    // Null entries in the list are skipped, and a side without a winding draws nothing.
    for (const auto& s : sides)
        if (s) s->debugDrawEdges(color, time);
}

void Brush::drawWindingsGizmos() const {
    for (const auto& s : sides)
        if (s) s->drawWindingsGizmos();
}

void Brush2D::debugDrawVertsLineXZ(const host::Color& color, float time) const {
    // Closes the outline as the winding loops do.
    for (size_t i = 0; i < points.size(); ++i)
        DebugDraw::line(points[i].toVector3XY(), points[(i + 1) % points.size()].toVector3XY(), color, time);
}

}  // namespace geom
