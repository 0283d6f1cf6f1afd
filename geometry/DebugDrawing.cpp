// Debug lines and gizmo lines of windings, faces, brushes, 2D brushes and polylines.
#include "geometry/Brush.h"
#include "geometry/Brush2D.h"
#include "geometry/Polyline.h"
#include "geometry/dWinding.h"
#include "host/render/DebugDraw.h"

namespace geom {

using host::DebugDraw;

void dWinding::debugDrawEdges(const host::Color& color, float time) const {
    for (size_t i = 0; i < p.size(); ++i)
        DebugDraw::line(p[i].toVector3(), p[(i + 1) % p.size()].toVector3(), color, time);
}

void dWinding::drawGizmoLines() const {
    for (size_t i = 0; i < p.size(); ++i)
        DebugDraw::drawLine(p[i].toVector3(), p[(i + 1) % p.size()].toVector3());
}

void dWinding::drawFilledTransformed(const host::Transform& t, const host::Color& color, float time) const {
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = 0; j < p.size(); ++j)
            if (i != j)
                DebugDraw::line(t.transformPoint(p[i].toVector3()), t.transformPoint(p[j].toVector3()), color,
                                time);
}

void BrushSide::debugDrawEdges(const host::Color& color, float time) const {
    if (winding) winding->debugDrawEdges(color, time);
}

void BrushSide::debugDrawEdges(const host::Transform& t, const host::Color& color, float time) const {
    if (winding) winding->drawFilledTransformed(t, color, time);
}

void BrushSide::drawWindingsGizmos() const {
    if (winding) winding->drawGizmoLines();
}

void Brush::debugDrawEdges(const host::Color& color, float time) const {
    for (const auto& s : sides)
        if (s) s->debugDrawEdges(color, time);
}

void Brush::drawWindingsGizmos() const {
    for (const auto& s : sides)
        if (s) s->drawWindingsGizmos();
}

void Brush2D::debugDrawVertsLineXZ(const host::Color& color, float time) const {
    for (size_t i = 0; i < points.size(); ++i)
        DebugDraw::line(points[i].toVector3XY(), points[(i + 1) % points.size()].toVector3XY(), color, time);
}

void Polyline::drawEditorOutline() const {
    std::vector<host::Vector3> w = getWorldNodes();
    if (w.size() < 2) return;
    host::Color old = DebugDraw::gizmoColor();
    DebugDraw::setGizmoColor(host::Color::gray());
    for (size_t i = 0; i + 1 < w.size(); ++i) DebugDraw::drawLine(w[i], w[i + 1]);
    if (bCloseLoop) DebugDraw::drawLine(w.back(), w.front());
    DebugDraw::setGizmoColor(old);
}

}  // namespace geom
