/*
 * Three drag-driven scenes built on the same polygon and line types: one cuts polygons along
 * dragged lines, one draws polygons and subtracts them from each other, one marks where a drag
 * crosses a random line. Each update polls the mouse and keys, changes the scene's own lists or
 * line, and issues debug lines that last only a moment, so the whole picture has to be submitted
 * again every frame. Drag points keep their depth for drawing, while the geometry works on x and y
 * alone. All polygon cutting goes through splitBrush with one shared tolerance.
 */
#include "tools/Test2DScenes.h"

#include <cmath>

#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "host/render/DebugDraw.h"
#include "host/ui/Input.h"

HOST_REGISTER(Test_2D_Brush)
HOST_REGISTER(Test_2D_CSG)
HOST_REGISTER(Test_2D_Plane)
HOST_REGISTER(Test_2D_BSP)

using geom::Brush2D;
using geom::dVec2;
using host::Color;
using host::Input;
using host::KeyCode;
using host::Vector3;

namespace {

constexpr float kLineSeconds = 0.1f;    // everything is drawn again next frame
constexpr double kSplitEpsilon = 0.001;

// The point the user drags: where the camera's ray under the mouse starts.
Vector3 rayOrigin() {
    // Without a main camera the raw mouse position stands in, so dragging still yields points,
    // though in the mouse's own coordinates.
    host::Camera* cam = host::Camera::main();
    return cam ? cam->screenPointToRay(Input::mousePosition()).origin : Input::mousePosition();
}

dVec2 xy(Vector3 v) { return dVec2(v.x, v.y); }

void dragLine(Vector3 a, Vector3 b) {
    host::DebugDraw::line(a, b, Color::red(), kLineSeconds);
}

// The front part then the back part of the split, each when it exists.
void appendSplit(const Brush2D& b, const geom::dPlane2D& line, Brush2DList& out) {
    // Each part that exists becomes a new object, so even a polygon the line misses loses its
    // identity here, unlike in subtractBrush. One call adds at most two entries.
    std::optional<Brush2D> front, back;
    b.splitBrush(line, front, back, kSplitEpsilon);
    if (front) out.push_back(std::make_shared<Brush2D>(std::move(*front)));
    if (back) out.push_back(std::make_shared<Brush2D>(std::move(*back)));
}

// R resets, C and V change the side count by +1 and -1, B and N the radius by +0.5 and -0.5; answers how
// many of them went down this frame (each resets the scene once).
int shapeKeys(int32_t& sides, double& radius) {
    // Every row is tested, so several keys can count in one frame: C and B together from 4 sides
    // and radius 1 give 5 sides, radius 1.5 and an answer of 2.
    const struct {
        KeyCode key;
        int dSides;
        double dRadius;
    } changes[] = {{KeyCode::R, 0, 0}, {KeyCode::C, 1, 0}, {KeyCode::V, -1, 0}, {KeyCode::B, 0, 0.5}, {KeyCode::N, 0, -0.5}};
    int n = 0;
    for (const auto& c : changes)
        if (Input::getKeyDown(c.key)) {
            sides += c.dSides;
            radius += c.dRadius;
            ++n;
        }
    return n;
}

}  // namespace

// ---- Test_2D_Brush ----

void Test_2D_Brush::describe(host::TypeBuilder<Test_2D_Brush>& t) {
    t.field("sides", &Test_2D_Brush::sides).field("radius", &Test_2D_Brush::radius);
    t.method("resetScene", &Test_2D_Brush::resetScene);
}

void Test_2D_Brush::start() {
    dVec2::testPerpendiculars();
    sides = host::Random::range(3, 7);
    resetScene();
}

void Test_2D_Brush::resetScene() {
    // The list is replaced by one fresh polygon, so every key that shapeKeys counts also discards
    // the cuts made so far.
    brushes = {std::make_shared<Brush2D>(Brush2D::createPolygon(sides, radius))};
}

// The drag only gives the line its direction and place: the line has no ends, so polygons beyond
// the drag are cut as well. One polygon can become two after the first cut and at most four after
// the second.
void Test_2D_Brush::cutCurrentBrushes(Vector3 a, Vector3 b) {
    const geom::dPlane2D line = geom::dPlane2D::fromTwoPoints(xy(a), xy(b));
    Brush2DList out;
    for (const Brush2DPtr& p : brushes) appendSplit(*p, line, out);
    brushes = std::move(out);
}

void Test_2D_Brush::update() {
    // Drawing comes before the input is handled, so a cut or a reset made in this frame first
    // shows in the next one.
    for (const Brush2DPtr& p : brushes) p->debugDrawVertsLineXZ(Color::yellow(), kLineSeconds);
    for (int n = shapeKeys(sides, radius); n > 0; --n) resetScene();
    if (Input::getMouseButtonDown(0)) mouseDragStart = rayOrigin();
    if (Input::getMouseButtonUp(0)) {
        // The end point is read afresh, so the cut follows the place of release and not the last
        // held position.
        mouseDragCur = rayOrigin();
        dragLine(mouseDragStart, mouseDragCur);
        cutCurrentBrushes(mouseDragStart, mouseDragCur);
    }
    if (Input::getMouseButton(0)) {
        mouseDragCur = rayOrigin();
        dragLine(mouseDragStart, mouseDragCur);
    }
}

// ---- Test_2D_CSG ----

void Test_2D_CSG::describe(host::TypeBuilder<Test_2D_CSG>& t) {
    t.field("wantedSideCount", &Test_2D_CSG::wantedSideCount).field("mode", &Test_2D_CSG::mode);
    t.method("changeMode", &Test_2D_CSG::changeMode);
}

// Peels the polygon side by side. What lies in front of a cutter side is outside the cutter and is
// final; what lies behind goes on to the next side, and what is still left after the last side is
// the overlap, which is dropped. A square from -2 to 2 cut by one from -1 to 1 leaves four pieces
// around the hole. This relies on the cutter being convex with its sides facing outwards.
Brush2DList Test_2D_CSG::subtractBrush(const Brush2DPtr& polygon, const Brush2D& cutter) {
    Brush2DList outside, inside = {polygon};
    for (const geom::BrushSide2D& side : cutter.sides) {
        Brush2DList next;
        for (const Brush2DPtr& p : inside) {
            std::optional<Brush2D> front, back;
            p->splitBrush(side.plane, front, back, kSplitEpsilon);
            if (front) outside.push_back(std::make_shared<Brush2D>(std::move(*front)));
            if (back) next.push_back(std::make_shared<Brush2D>(std::move(*back)));
        }
        inside = std::move(next);
    }
    // The side lines run past the cutter's corners and may have split a polygon that the cutter
    // never touches; giving back the original avoids those needless seams. A polygon wholly inside
    // the cutter yields an empty list instead.
    if (inside.empty()) return {polygon};  // wholly outside: the polygon itself, not its pieces
    return outside;
}

// Covered polygons vanish, untouched ones keep their pointer, and the pieces take the place of
// their source in the order.
Brush2DList Test_2D_CSG::cutBrushFromList(const Brush2DList& brushes, const Brush2D& cutter) {
    Brush2DList out;
    for (const Brush2DPtr& b : brushes)
        for (Brush2DPtr& piece : subtractBrush(b, cutter)) out.push_back(std::move(piece));
    return out;
}

Brush2DList Test_2D_CSG::cutBrushListFromBrushList(const Brush2DList& walls, const Brush2DList& cutters) {
    Brush2DList running = walls;
    // Each cutter works on what the previous ones left, so with no cutters the walls come back as
    // they were.
    for (const Brush2DPtr& c : cutters) running = cutBrushFromList(running, *c);
    return running;
}

// The drag is the polygon's diameter: from (0,0) to (4,0) gives centre (2,0) and radius 2. The
// polygon is rebuilt on each call, so a new side count shows during the drag.
void Test_2D_CSG::updateCreatingBrush() {
    const Vector3 centre = (mouseDragStart + mouseDragCur) * 0.5f;
    const float r = Vector3::distance(mouseDragStart, mouseDragCur) * 0.5f;
    creatingBrush = std::make_shared<Brush2D>(Brush2D::createPolygon(wantedSideCount, r));
    creatingBrush->translate(dVec2(centre.x, centre.y));
}

void Test_2D_CSG::onCreatingBrushFinished() {
    if (!creatingBrush) return;
    switch (mode) {
        case Test2DCSGMode::AddBrush: brushes.push_back(creatingBrush); break;
        case Test2DCSGMode::CutFromWorld: brushes = cutBrushFromList(brushes, *creatingBrush); break;
        case Test2DCSGMode::CutAndAdd:
            // Cutting has to come before adding, or the new polygon would be cut by itself and
            // disappear.
            brushes = cutBrushFromList(brushes, *creatingBrush);
            brushes.push_back(creatingBrush);
            break;
        default: break;
    }
    // Only this handle is dropped; a polygon that was added lives on through the list.
    creatingBrush.reset();
}

// Wraps at both ends, with ModeTypes serving as the count of 3: a step of 1 from CutAndAdd (2)
// gives 3 and so 0, and a step of -1 from AddBrush (0) gives -1 and so 2.
void Test_2D_CSG::changeMode(int d) {
    int m = int(mode) + d;
    const int count = int(Test2DCSGMode::ModeTypes);
    if (m < 0) m = count - 1;
    if (m >= count) m = 0;
    mode = Test2DCSGMode(m);
}

void Test_2D_CSG::update() {
    if (Input::getMouseButtonDown(0)) mouseDragStart = rayOrigin();
    if (Input::getMouseButton(0)) {
        mouseDragCur = rayOrigin();
        updateCreatingBrush();
        dragLine(mouseDragStart, mouseDragCur);
    }
    if (Input::getMouseButtonUp(0)) {
        mouseDragCur = rayOrigin();
        updateCreatingBrush();
        dragLine(mouseDragStart, mouseDragCur);
        onCreatingBrushFinished();
    }
    if (Input::getKeyDown(KeyCode::Q)) wantedSideCount += 1;
    if (Input::getKeyDown(KeyCode::W)) wantedSideCount -= 1;
    if (Input::getKeyDown(KeyCode::A)) changeMode(1);
    if (Input::getKeyDown(KeyCode::S)) changeMode(-1);
    if (creatingBrush) creatingBrush->debugDrawVertsLineXZ(Color::red(), kLineSeconds);
    for (const Brush2DPtr& b : brushes) b->debugDrawVertsLineXZ(Color::green(), kLineSeconds);
    host::DebugDraw::label({0, 0, 256, 24}, "Sides: " + std::to_string(wantedSideCount) + " (change Q/W)");
    host::DebugDraw::label({0, 24, 256, 24}, "Mode: " + host::enumName(mode) + " (change A/S)");
}

// ---- Test_2D_Plane ----

void Test_2D_Plane::describe(host::TypeBuilder<Test_2D_Plane>& t) {
    t.field("sides", &Test_2D_Plane::sides).field("radius", &Test_2D_Plane::radius);
    t.method("resetScene", &Test_2D_Plane::resetScene);
}

void Test_2D_Plane::start() {
    dVec2::testPerpendiculars();
    sides = host::Random::range(3, 7);
    resetScene();
}

// The right end is fixed at (10,0) and only the height of the left end varies, so every line
// passes through that point; k = 10 gives a slope of -0.5.
void Test_2D_Plane::resetScene() {
    const int k = host::Random::range(-10, 10);
    plane = geom::dPlane2D::fromTwoPoints(dVec2(-10, k), dVec2(10, 0));
}

void Test_2D_Plane::drawDebugStar(const dVec2& a, const Color& col, float tt) {
    const double pi = 3.1415927f;  // the single-precision pi, widened
    // Each line joins two opposite points of the circle, so half a turn of t fills the whole star.
    for (double t = 0; t < pi; t += 0.1) {
        const dVec2 p = a + dVec2::polar(t, 0.25), q = a + dVec2::polar(t + pi, 0.25);
        host::DebugDraw::line(Vector3(float(p.x), float(p.y), 0), Vector3(float(q.x), float(q.y), 0), col, tt);
    }
}

void Test_2D_Plane::update() {
    for (int n = shapeKeys(sides, radius); n > 0; --n) resetScene();
    if (Input::getMouseButtonDown(0)) mouseDragStart = rayOrigin();
    if (Input::getMouseButton(0)) {
        mouseDragCur = rayOrigin();
        dragLine(mouseDragStart, mouseDragCur);
        dVec2 hit;
        // Only the dragged segment counts, not its extension, and hit is read only when a crossing
        // is reported.
        if (plane.intersectLineSegment(xy(mouseDragStart), xy(mouseDragCur), hit))
            drawDebugStar(hit, Color::yellow(), kLineSeconds);
    }
    dVec2 a, b;
    plane.getLineOnPlane(a, b, 100);
    host::DebugDraw::line(Vector3(float(a.x), float(a.y), 0), Vector3(float(b.x), float(b.y), 0), Color::green(),
                          kLineSeconds);
}
