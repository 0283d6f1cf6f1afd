/*
 * Converts what DebugDraw has recorded into vertex lists and a 2D draw list. buildDebugGeometry()
 * sorts world lines and gizmos into depth-tested lines, lines on top and triangles, passing each
 * gizmo's points through its own matrix. The shape helpers append plain vertices, two to a line
 * and three to a triangle, with no index list. buildDebugLabels() adds textures before labels and
 * turns top-down GUI rects into bottom-up screen rects. Both builders empty their output first, so
 * a caller can reuse the same object each frame.
 */
#include "host/render/DebugOverlay.h"

#include <cmath>

#include "host/render/DebugDraw.h"
#include "host/render/Material.h"
#include "host/render/UiDrawBuilder.h"

namespace host {

namespace {

constexpr int kCircleSegments = 24;
constexpr float kIconSize = 0.25f;  // [Units: m] half the arm of an icon's cross
constexpr float kLabelTextSize = 13.0f;

void line(std::vector<DebugVertex>& out, const Matrix4x4& m, Vector3 a, Vector3 b, Color32 c) {
    out.push_back({m.multiplyPoint3x4(a), c});
    out.push_back({m.multiplyPoint3x4(b), c});
}

// The corners of a box: bit 0 x, bit 1 y, bit 2 z.
Vector3 corner(Vector3 centre, Vector3 half, int i) {
    // Corner 5 is binary 101, so it lies at +x, -y, +z.
    return {centre.x + (i & 1 ? half.x : -half.x), centre.y + (i & 2 ? half.y : -half.y),
            centre.z + (i & 4 ? half.z : -half.z)};
}

void wireBox(std::vector<DebugVertex>& out, const Matrix4x4& m, Vector3 centre, Vector3 half, Color32 c) {
    // An edge joins two corners that differ in one bit. Starting only from the corner where that
    // bit is clear gives each of the 12 edges once: corner 0 starts three, corner 7 none.
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit)) line(out, m, corner(centre, half, i), corner(centre, half, i | bit), c);
}

void solidBox(std::vector<DebugVertex>& out, const Matrix4x4& m, Vector3 centre, Vector3 half, Color32 c) {
    // Each face as two triangles; the overlay draws both sides, so the winding does not matter.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // The corners are listed in order round each face, so 0-1-2 and 0-2-3 share a diagonal and
    // cover it. A box takes 36 vertices.
    for (const auto& f : faces)
        for (int k : {0, 1, 2, 0, 2, 3}) out.push_back({m.multiplyPoint3x4(corner(centre, half, f[k])), c});
}

Vector3 onSphere(float theta, float phi) {  // theta round the y axis, phi from the top
    return {std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
}

void wireSphere(std::vector<DebugVertex>& out, const Matrix4x4& m, Vector3 c, float r, Color32 col) {
    // 24 segments make steps of 15 degrees; each turn below adds one segment to a circle in the
    // xy, xz and yz planes.
    const float step = 2.0f * 3.14159265f / kCircleSegments;
    for (int i = 0; i < kCircleSegments; ++i) {
        float a = i * step, b = (i + 1) * step;
        line(out, m, c + Vector3{std::cos(a), std::sin(a), 0} * r, c + Vector3{std::cos(b), std::sin(b), 0} * r, col);
        line(out, m, c + Vector3{std::cos(a), 0, std::sin(a)} * r, c + Vector3{std::cos(b), 0, std::sin(b)} * r, col);
        line(out, m, c + Vector3{0, std::cos(a), std::sin(a)} * r, c + Vector3{0, std::cos(b), std::sin(b)} * r, col);
    }
}

// Splits the sphere into 8 by 12 patches of two triangles, 576 vertices in all. At the poles two
// corners of a patch meet, so one of its triangles has no area and the other closes the cap.
void solidSphere(std::vector<DebugVertex>& out, const Matrix4x4& m, Vector3 c, float r, Color32 col) {
    const int rings = 8, sectors = 12;
    const float pi = 3.14159265f;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sectors; ++j) {
            float p0 = pi * i / rings, p1 = pi * (i + 1) / rings;
            float t0 = 2 * pi * j / sectors, t1 = 2 * pi * (j + 1) / sectors;
            Vector3 q[4] = {onSphere(t0, p0), onSphere(t1, p0), onSphere(t1, p1), onSphere(t0, p1)};
            for (int k : {0, 1, 2, 0, 2, 3}) out.push_back({m.multiplyPoint3x4(c + q[k] * r), col});
        }
}

}  // namespace

void buildDebugGeometry(DebugGeometry& out) {
    out = {};
    for (const DebugLine& l : DebugDraw::lines()) {
        // Recorded lines are already in world space, so no matrix is applied, unlike for gizmos.
        auto& dst = l.depthTest ? out.lines : out.linesOnTop;
        Color32 c = Color32::fromColor(l.color);
        dst.push_back({l.start, c});
        dst.push_back({l.end, c});
    }
    for (const DebugGizmo& g : DebugDraw::gizmos()) {
        Color32 c = Color32::fromColor(g.color);
        const Matrix4x4& m = g.matrix;
        switch (g.kind) {
            // Gizmos store the full size but the box helpers take half of it: a size of (2, 4, 6)
            // reaches 1, 2 and 3 from the centre.
            case GizmoKind::Cube: solidBox(out.triangles, m, g.a, g.b * 0.5f, c); break;
            case GizmoKind::WireCube: wireBox(out.lines, m, g.a, g.b * 0.5f, c); break;
            case GizmoKind::Line: line(out.lines, m, g.a, g.b, c); break;
            case GizmoKind::Sphere: solidSphere(out.triangles, m, g.a, g.b.x, c); break;
            case GizmoKind::WireSphere: wireSphere(out.lines, m, g.a, g.b.x, c); break;
            case GizmoKind::Icon:  // a small cross drawn over everything, so the marker is found
                for (Vector3 axis : {Vector3::right(), Vector3::up(), Vector3::forward()})
                    line(out.linesOnTop, m, g.a - axis * kIconSize, g.a + axis * kIconSize, c);
                break;
        }
    }
}

void buildDebugLabels(int screenHeight, UiDrawList& out) {
    out.clear();
    for (const DebugTexture& t : DebugDraw::textures()) {
        // On a screen 1080 high, a rect at y 10 with height 20 gets its bottom edge at 1050.
        Rect r(t.rect.x, float(screenHeight) - t.rect.y - t.rect.height, t.rect.width, t.rect.height);
        UiDrawBuilder::plainImage(t.texture.get(), r, t.material ? t.material->color() : Color::white(), out);
    }
    for (const DebugLabel& l : DebugDraw::labels()) {
        // GUI rects run down from the top; the screen up from the bottom.
        Rect r(l.rect.x, float(screenHeight) - l.rect.y - l.rect.height, l.rect.width, l.rect.height);
        // With y up, +1 and -1 shift the shadow one pixel right and down. It must be added before
        // the white text, which would otherwise be darkened by it.
        Rect shadow(r.x + 1, r.y - 1, r.width, r.height);
        UiDrawBuilder::plainText(l.text, shadow, kLabelTextSize, {0, 0, 0, 0.75f}, out);
        UiDrawBuilder::plainText(l.text, r, kLabelTextSize, Color::white(), out);
    }
}

}  // namespace host
