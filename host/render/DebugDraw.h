// Debug-draw recorder: lines, rays, gizmos, labels and label-pass textures kept in memory for tests
// and the overlay.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/math/Math.h"

namespace host {

class Material;
class Texture2D;

// Expiry is judged on read against the current world's clocks: a line with duration 0 lives only
// in the frame it was drawn in; a longer one until scaled time passes start + duration. Gizmos and
// labels are redrawn every frame by their owners, so they too live only in their own frame.
// Stale lines are also dropped when the first line of a new frame is drawn, so an unread
// recorder holds at most the live lines.

struct DebugLine {
    Vector3 start;  // world space
    Vector3 end;    // world space
    Color color;
    float duration = 0;  // seconds of scaled time; 0 = this frame
    bool depthTest = true;
    uint64_t frame = 0;    // frame it was drawn in
    double startTime = 0;  // scaled time it was drawn at
};

enum class GizmoKind { Cube, WireCube, Line, Sphere, WireSphere, Icon };

struct DebugGizmo {
    GizmoKind kind = GizmoKind::Line;
    Vector3 a;         // centre, or a line's start
    Vector3 b;         // size, or a line's end; sphere: (r, r, r)
    Color color;       // the gizmo colour when drawn
    Matrix4x4 matrix;  // the gizmo matrix when drawn
    std::string icon;  // icon name (Icon only)
    uint64_t frame = 0;
};

struct DebugLabel {
    Rect rect;  // GUI rect: from the screen's top-left, y down
    std::string text;
    uint64_t frame = 0;
};

struct DebugTexture {
    Rect rect;  // GUI rect, like a label's
    std::shared_ptr<Texture2D> texture;
    std::shared_ptr<Material> material;  // may be null; its main colour tints the texture
    uint64_t frame = 0;
};

class DebugDraw {
public:
    // ---- lines (always recorded) ----
    static void line(Vector3 start, Vector3 end, Color color = Color::white(), float duration = 0.0f,
                     bool depthTest = true);  // a negative or non-finite duration counts as 0
    static void ray(Vector3 origin, Vector3 dir, Color color = Color::white(), float duration = 0.0f,
                    bool depthTest = true);  // a line from origin to origin + dir
    static std::vector<DebugLine> lines();   // live lines, oldest first; prunes expired ones
    static size_t lineCount();               // lines().size()
    static size_t storedLineCount();         // lines held, stale ones included; no pruning

    // ---- gizmos (recorded only in gizmo mode) ----
    static void setGizmoMode(bool on);
    static bool gizmoMode();
    static void setGizmoColor(Color c);  // white by default
    static Color gizmoColor();
    static void setGizmoMatrix(const Matrix4x4& m);  // identity by default
    static Matrix4x4 gizmoMatrix();
    static void drawCube(Vector3 center, Vector3 size);
    static void drawWireCube(Vector3 center, Vector3 size);
    static void drawLine(Vector3 from, Vector3 to);
    static void drawSphere(Vector3 center, float radius);
    static void drawWireSphere(Vector3 center, float radius);
    static void drawIcon(Vector3 center, std::string name);
    static std::vector<DebugGizmo> gizmos();  // this frame's gizmos in order drawn

    // ---- labels ----
    static void label(Rect rect, std::string text);
    static std::vector<DebugLabel> labels();  // this frame's labels in order drawn
    static void texture(Rect rect, std::shared_ptr<Texture2D> texture, std::shared_ptr<Material> material = nullptr);
    static std::vector<DebugTexture> textures();  // this frame's, in order drawn; labels go over them

    static void clear();  // drops everything; resets colour, matrix, mode
};

}  // namespace host
