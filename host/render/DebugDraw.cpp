/*
 * Keeps debug drawings in one process-wide Recorder until a reader asks for them. Lines expire by
 * frame or by scaled time, while gizmos, labels and textures count only in the frame that added
 * them. Both adding and reading drop stale entries, so no separate clean-up call is needed.
 * Readers get copies, which stay valid while more is drawn. Gizmos also depend on state set
 * beforehand: the mode decides whether they are kept, and the current colour and matrix are stored
 * with each one.
 */
#include "host/render/DebugDraw.h"

#include <algorithm>
#include <cmath>

#include "host/core/World.h"

namespace host {
namespace {

struct Recorder {
    std::vector<DebugLine> lines;
    std::vector<DebugGizmo> gizmos;
    std::vector<DebugLabel> labels;
    std::vector<DebugTexture> textures;
    bool gizmoMode = false;
    Color gizmoColor = Color::white();
    Matrix4x4 gizmoMatrix = Matrix4x4::identity();
    uint64_t prunedFrame = 0;  // lines were last pruned in this frame
};

// Never destroyed: it may hold textures, which are objects the object table must outlive.
Recorder& rec() {
    static Recorder* r = new Recorder;
    return *r;
}

// The end time is exclusive: a line drawn at 10.0 for 2 seconds is alive at 11.9 and gone at 12.0.
bool lineAlive(const DebugLine& l, uint64_t frame, double now) {
    if (l.duration <= 0.0f) return l.frame == frame;
    return now < l.startTime + static_cast<double>(l.duration);
}

void pruneLines(Recorder& r) {
    uint64_t frame = Time::frameCount();
    double now = Time::timeAsDouble();
    std::erase_if(r.lines, [&](const DebugLine& l) { return !lineAlive(l, frame, now); });
    r.prunedFrame = frame;
}

// Tests for a different frame rather than an older one, so entries also go if the frame count
// starts again from a lower number.
template <class T>
void dropOldFrames(std::vector<T>& items, uint64_t frame) {
    std::erase_if(items, [frame](const T& it) { return it.frame != frame; });
}

// Colour and matrix are copied in at the call, so changing them later leaves gizmos already
// recorded as they were.
void addGizmo(GizmoKind kind, Vector3 a, Vector3 b, std::string icon = {}) {
    Recorder& r = rec();
    if (!r.gizmoMode) return;
    uint64_t frame = Time::frameCount();
    dropOldFrames(r.gizmos, frame);
    r.gizmos.push_back({kind, a, b, r.gizmoColor, r.gizmoMatrix, std::move(icon), frame});
}

}  // namespace

void DebugDraw::line(Vector3 start, Vector3 end, Color color, float duration, bool depthTest) {
    // An infinite duration would keep the line for good and a NaN would fail each time comparison,
    // so both become a one-frame line.
    if (!std::isfinite(duration) || duration < 0.0f) duration = 0.0f;
    // Nothing may read the lines for a long time; prune once a frame so they cannot pile up.
    if (rec().prunedFrame != Time::frameCount()) pruneLines(rec());
    rec().lines.push_back({start, end, color, duration, depthTest, Time::frameCount(), Time::timeAsDouble()});
}

void DebugDraw::ray(Vector3 origin, Vector3 dir, Color color, float duration, bool depthTest) {
    line(origin, origin + dir, color, duration, depthTest);
}

std::vector<DebugLine> DebugDraw::lines() {
    pruneLines(rec());
    return rec().lines;
}

// Goes through lines(), so asking for the count also prunes, and copies the list.
size_t DebugDraw::lineCount() {
    return lines().size();
}
size_t DebugDraw::storedLineCount() {
    return rec().lines.size();
}

void DebugDraw::setGizmoMode(bool on) {
    rec().gizmoMode = on;
}
bool DebugDraw::gizmoMode() {
    return rec().gizmoMode;
}
void DebugDraw::setGizmoColor(Color c) {
    rec().gizmoColor = c;
}
Color DebugDraw::gizmoColor() {
    return rec().gizmoColor;
}
void DebugDraw::setGizmoMatrix(const Matrix4x4& m) {
    rec().gizmoMatrix = m;
}
Matrix4x4 DebugDraw::gizmoMatrix() {
    return rec().gizmoMatrix;
}

void DebugDraw::drawCube(Vector3 center, Vector3 size) {
    addGizmo(GizmoKind::Cube, center, size);
}
void DebugDraw::drawWireCube(Vector3 center, Vector3 size) {
    addGizmo(GizmoKind::WireCube, center, size);
}
void DebugDraw::drawLine(Vector3 from, Vector3 to) {
    addGizmo(GizmoKind::Line, from, to);
}
void DebugDraw::drawSphere(Vector3 center, float radius) {
    // The radius fills all three parts of b; buildDebugGeometry() reads it back from x.
    addGizmo(GizmoKind::Sphere, center, {radius, radius, radius});
}
void DebugDraw::drawWireSphere(Vector3 center, float radius) {
    addGizmo(GizmoKind::WireSphere, center, {radius, radius, radius});
}
void DebugDraw::drawIcon(Vector3 center, std::string name) {
    addGizmo(GizmoKind::Icon, center, {}, std::move(name));
}

std::vector<DebugGizmo> DebugDraw::gizmos() {
    dropOldFrames(rec().gizmos, Time::frameCount());
    return rec().gizmos;
}

void DebugDraw::label(Rect rect, std::string text) {
    uint64_t frame = Time::frameCount();
    dropOldFrames(rec().labels, frame);
    rec().labels.push_back({rect, std::move(text), frame});
}

std::vector<DebugLabel> DebugDraw::labels() {
    dropOldFrames(rec().labels, Time::frameCount());
    return rec().labels;
}

void DebugDraw::texture(Rect rect, std::shared_ptr<Texture2D> texture, std::shared_ptr<Material> material) {
    uint64_t frame = Time::frameCount();
    // Dropping old entries here also lets go of their shared textures and materials, even if
    // textures() is not called.
    dropOldFrames(rec().textures, frame);
    rec().textures.push_back({rect, std::move(texture), std::move(material), frame});
}

std::vector<DebugTexture> DebugDraw::textures() {
    dropOldFrames(rec().textures, Time::frameCount());
    return rec().textures;
}

void DebugDraw::clear() {
    // Assigning a fresh Recorder releases the held textures and materials and turns gizmo mode
    // off, so gizmos are ignored until it is set again.
    rec() = Recorder{};
}

}  // namespace host
