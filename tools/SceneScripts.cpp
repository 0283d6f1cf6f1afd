/*
 * Holds small scene components that do not depend on each other, and a polygon triangulator. The
 * components turn, move or spawn objects from their update or start methods, reading the input and
 * the frame time and writing straight to transforms. Some keep state between frames, such as the
 * last pointer position, summed angles, the time of a clock or the next node of a path. Targets
 * held by reference are looked up again at each use and skipped when gone. The triangulator works
 * apart from the scene, turning an outline into triangle indices.
 */
#include "tools/SceneScripts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Camera.h"
#include "host/render/DebugDraw.h"
#include "host/render/Material.h"
#include "host/render/Primitives.h"
#include "host/render/RenderTexture.h"
#include "host/render/Renderer.h"
#include "host/ui/Input.h"

HOST_REGISTER(RotateAnimation)
HOST_REGISTER(RotatePitchYaw)
HOST_REGISTER(scr_camera)
HOST_REGISTER(MouseRotationScript)
HOST_REGISTER(RotateCamera)
HOST_REGISTER(CamRotat)
HOST_REGISTER(ExtendedFlycam)
HOST_REGISTER(SimpleControl)
HOST_REGISTER(SpheresSpawn)
HOST_REGISTER(CamBallShoot)
HOST_REGISTER(Clock)
HOST_REGISTER(PathMovement)
HOST_REGISTER(SimpleTextureDrawing)
HOST_REGISTER(Simple2DTerrain)

using host::Input;
using host::KeyCode;
using host::Time;
using host::Vector2;
using host::Vector3;

// ---- spinning and swaying ----

void RotateAnimation::describe(host::TypeBuilder<RotateAnimation>& t) {
    t.field("speedX", &RotateAnimation::speedX, host::MarkScriptVisible)
        .field("speedY", &RotateAnimation::speedY, host::MarkScriptVisible)
        .field("speedZ", &RotateAnimation::speedZ, host::MarkScriptVisible);
}

void RotateAnimation::update() {
    transform().rotate(Vector3(speedX, speedY, speedZ) * Time::deltaTime());
}

void RotatePitchYaw::update() {
    transform().rotate(Vector3(90, 120, 0) * Time::deltaTime());
}

void scr_camera::update() {
    const Vector3 e = transform().eulerAngles();
    // The sine is added to the current yaw, so it sets the speed of the turn and not the angle.
    // With a positive rotate_amount the yaw grows for about 3.14 seconds and then falls for as
    // long.
    transform().setEulerAngles({e.x, e.y + std::sin(Time::realtimeSinceStartup()) * rotate_amount, e.z});
}

void MouseRotationScript::update() {
    const Vector3 e = transform().localEulerAngles();
    // The width of the screen maps to one full turn: the left edge gives 180 degrees, the middle
    // 360, which faces the same way as 0, and the right edge 540, the same as 180.
    transform().setLocalEulerAngles({e.x, Input::mousePosition().x / float(host::Screen::width()) * 360.0f + 180.0f, e.z});
}

// ---- RotateCamera ----

void RotateCamera::describe(host::TypeBuilder<RotateCamera>& t) {
    t.field("MoveSpeed", &RotateCamera::MoveSpeed, host::MarkScriptVisible)
        .field("RotateSpeed", &RotateCamera::RotateSpeed, host::MarkScriptVisible)
        .field("MousePos", &RotateCamera::MousePos, host::MarkScriptVisible);
}

void RotateCamera::update() {
    host::Transform& tr = transform();
    const float step = MoveSpeed * Time::deltaTime();
    // Aims at a point one local unit away and never goes past it, so that point limits the move
    // however large the step is. Since each call reads the position anew, W and A held together
    // give two moves in one frame.
    auto toward = [&](Vector3 local) { tr.setPosition(Vector3::moveTowards(tr.position(), tr.transformPoint(local), step)); };
    if (Input::getKey(KeyCode::W))
        toward({0, 0, 1});
    else if (Input::getKey(KeyCode::S))
        toward({0, 0, -1});
    if (Input::getKey(KeyCode::A))
        toward({-1, 0, 0});
    else if (Input::getKey(KeyCode::D))
        toward({1, 0, 0});
    // Zero in MousePos marks that no drag is running. Clearing it on release keeps the next press
    // from turning the camera by the distance between the two presses.
    if (Input::getMouseButton(0))
        UpdateMouse();
    else
        MousePos = Vector2();
    if (Input::touchCount() > 0) {
        const host::Touch t = Input::getTouch(0);
        // A new touch counts as no movement, because m_lastTouch may still hold where an earlier
        // finger left the screen.
        const bool fresh = !m_touching || t.phase == host::TouchPhase::Began;
        Rotate(fresh ? Vector2() : t.position - m_lastTouch);
        m_lastTouch = t.position;
        // An ended touch clears the flag at once, so a touch that follows without an empty frame
        // between them is still taken as new.
        m_touching = t.phase != host::TouchPhase::Ended && t.phase != host::TouchPhase::Canceled;
    } else {
        m_touching = false;
    }
}

void RotateCamera::UpdateMouse() {
    const Vector2 mouse(Input::mousePosition());
    // The first frame of a drag starts from the pointer itself and gives a delta of zero. A press
    // at (300, 200) turns nothing; (310, 200) in the next frame gives (10, 0).
    if (MousePos.x == 0 && MousePos.y == 0) MousePos = mouse;
    const Vector2 delta = mouse - MousePos;
    MousePos = mouse;
    Rotate(delta);
}

void RotateCamera::Rotate(Vector2 delta) {
    const Vector3 e = transform().eulerAngles();
    // Roll is forced to 0 and pitch is kept within 0 to 80 degrees. With a pitch of 30, a delta of
    // (10, -5) and a RotateSpeed of 2, pitch becomes 40 and yaw grows by 20.
    transform().setEulerAngles({std::clamp(e.x - delta.y * RotateSpeed, 0.0f, 80.0f), e.y + delta.x * RotateSpeed, 0});
}

// ---- CamRotat, ExtendedFlycam ----

void CamRotat::describe(host::TypeBuilder<CamRotat>& t) {
    t.field("Speed", &CamRotat::Speed, host::MarkScriptVisible)
        .field("TargetPos", &CamRotat::TargetPos, host::MarkScriptVisible);
}

void CamRotat::update() {
    if (host::SceneObject* pivot = TargetPos.get())
        transform().rotateAround(pivot->transform().position(), Vector3::up(), Speed * Time::deltaTime());
}

void ExtendedFlycam::describe(host::TypeBuilder<ExtendedFlycam>& t) {
    using F = ExtendedFlycam;
    t.field("cameraSensitivity", &F::cameraSensitivity, host::MarkScriptVisible)
        .field("climbSpeed", &F::climbSpeed, host::MarkScriptVisible)
        .field("normalMoveSpeed", &F::normalMoveSpeed, host::MarkScriptVisible)
        .field("slowMoveFactor", &F::slowMoveFactor, host::MarkScriptVisible)
        .field("fastMoveFactor", &F::fastMoveFactor, host::MarkScriptVisible)
        .field("rotationX", &F::rotationX, host::MarkScriptVisible)
        .field("rotationY", &F::rotationY, host::MarkScriptVisible);
}

void ExtendedFlycam::update() {
    const float dt = Time::deltaTime();
    const bool looking = Input::getMouseButton(1);
    if (looking) {
        rotationX += Input::getAxis("Mouse X") * cameraSensitivity * dt;
        rotationY += Input::getAxis("Mouse Y") * cameraSensitivity * dt;
        rotationY = std::clamp(rotationY, -90.0f, 90.0f);
    }
    // The rotation is rebuilt from the two summed angles instead of being turned further, so no
    // roll builds up. It is written even when the button is up, which overwrites a rotation set
    // from elsewhere. It must come before the moves below, which use the new forward and right
    // directions.
    transform().setLocalRotation(host::Quaternion::angleAxis(rotationX, Vector3::up()) *
                                 host::Quaternion::angleAxis(rotationY, Vector3::left()));
    float speed = normalMoveSpeed;
    // Shift is tested first and wins when Control is held as well.
    if (Input::getKey(KeyCode::LeftShift) || Input::getKey(KeyCode::RightShift))
        speed = normalMoveSpeed * fastMoveFactor;
    else if (Input::getKey(KeyCode::LeftControl) || Input::getKey(KeyCode::RightControl))
        speed = normalMoveSpeed * slowMoveFactor;
    host::Transform& tr = transform();
    tr.setPosition(tr.position() + tr.forward() * speed * Input::getAxis("Vertical") * dt);
    tr.setPosition(tr.position() + tr.right() * speed * Input::getAxis("Horizontal") * dt);
    if (Input::getKey(KeyCode::Q)) tr.setPosition(tr.position() + tr.up() * climbSpeed * dt);
    if (Input::getKey(KeyCode::E)) tr.setPosition(tr.position() - tr.up() * climbSpeed * dt);
    Input::setCursorLocked(looking);
}

// ---- SimpleControl ----

void SimpleControl::describe(host::TypeBuilder<SimpleControl>& t) {
    using S = SimpleControl;
    t.field("LeftWheels", &S::LeftWheels)
        .field("RightWheels", &S::RightWheels)
        .field("LeftTrack", &S::LeftTrack, host::MarkScriptVisible)
        .field("RightTrack", &S::RightTrack, host::MarkScriptVisible)
        .field("wheelsSpeed", &S::wheelsSpeed, host::MarkScriptVisible)
        .field("tracksSpeed", &S::tracksSpeed, host::MarkScriptVisible)
        .field("forwardSpeed", &S::forwardSpeed, host::MarkScriptVisible)
        .field("rotateSpeed", &S::rotateSpeed, host::MarkScriptVisible);
}

namespace {

void turnWheels(const std::vector<host::Ref<host::SceneObject>>& wheels, float degrees) {
    for (const auto& w : wheels)
        if (host::SceneObject* o = w.get()) o->transform().rotate({degrees, 0, 0});
}

void scrollTrack(const host::Ref<host::SceneObject>& track, float dv) {
    host::SceneObject* o = track.get();
    host::MeshRenderer* r = o ? o->getComponent<host::MeshRenderer>() : nullptr;
    if (!r) return;
    // Changing the offset on this instance leaves other objects that share the material alone.
    auto mat = r->material();  // the track's own instance
    host::Vector2 off = mat->mainTextureOffset();
    mat->setMainTextureOffset({off.x, off.y + dv});
}

}  // namespace

void SimpleControl::update() {
    const float dv = tracksSpeed * Time::deltaTime();
    // One row per key, and the row of every held key is applied, so W with A drives and turns in
    // the same frame, while W with S cancels out. Driving gives both tracks the same sign; turning
    // gives them opposite signs.
    const struct {
        KeyCode key;
        float left, right, leftTrack, rightTrack;
        Vector3 move;
        float turn;
    } keys[] = {
        {KeyCode::W, wheelsSpeed, -wheelsSpeed, dv, dv, {0, 0, forwardSpeed}, 0},
        {KeyCode::S, -wheelsSpeed, wheelsSpeed, -dv, -dv, {0, 0, -forwardSpeed}, 0},
        {KeyCode::A, wheelsSpeed, wheelsSpeed, dv, -dv, {}, -rotateSpeed},
        {KeyCode::D, -wheelsSpeed, -wheelsSpeed, -dv, dv, {}, rotateSpeed},
    };
    for (const auto& k : keys) {
        if (!Input::getKey(k.key)) continue;
        turnWheels(LeftWheels, k.left);
        turnWheels(RightWheels, k.right);
        scrollTrack(LeftTrack, k.leftTrack);
        scrollTrack(RightTrack, k.rightTrack);
        // The turn value picks the kind of motion: the W and S rows hold 0 and move, the others
        // rotate. If rotateSpeed is 0, A and D end in the second branch with an empty move.
        if (k.turn != 0)
            transform().rotate({0, k.turn, 0});
        else
            transform().translate(k.move);
    }
}

// ---- spawners ----

void SpheresSpawn::start() {
    const float y = transform().position().y;
    // A grid of 50 by 50, so 2500 bodies, at world x and z from -25 to 24; only the height comes
    // from this object. The scales stay below the spacing of 1, so spheres of unit size or less
    // start apart.
    for (int x = -25; x < 25; ++x)
        for (int z = -25; z < 25; ++z) {
            host::SceneObject* s = host::createPrimitive(host::PrimitiveType::Sphere);
            const float k = host::Random::range(0.1f, 0.8f);
            s->transform().setLocalScale({k, k, k});
            s->addComponent<host::Rigidbody>();
            s->transform().setPosition({float(x), y, float(z)});
        }
}

void CamBallShoot::update() {
    if (!Input::getMouseButtonDown(0)) return;
    host::Camera* cam = host::Camera::main();
    if (!cam) return;
    // Half of the width and height is the middle of the view, so the ball flies where the camera
    // looks and not where the pointer is.
    const host::Ray ray = cam->viewportPointToRay({0.5f, 0.5f, 0.5f});
    host::SceneObject* ball = host::createPrimitive(host::PrimitiveType::Sphere);
    ball->transform().setPosition(ray.origin);
    ball->transform().setLocalScale({0.1f, 0.1f, 0.1f});
    auto& rb = ball->addComponent<host::Rigidbody>();
    // A small, fast ball could otherwise pass through a thin collider between two physics steps.
    rb.setCollisionDetectionMode(host::CollisionDetectionMode::ContinuousDynamic);
    rb.addForce(ray.direction * 500.0f);
}

// ---- Clock ----

void Clock::describe(host::TypeBuilder<Clock>& t) {
    t.field("hour", &Clock::hour, host::MarkScriptVisible)
        .field("minutes", &Clock::minutes, host::MarkScriptVisible)
        .field("seconds", &Clock::seconds, host::MarkScriptVisible)
        .field("msecs", &Clock::msecs, host::MarkScriptVisible)
        .field("clockSpeed", &Clock::clockSpeed, host::MarkScriptVisible);
}

void Clock::start() {
    // A hand that is not found stays null and is passed over in update, so a clock may lack one.
    auto hand = [&](const char* name) -> host::SceneObject* {
        host::Transform* t = transform().find(name);
        return t ? &t->sceneObject() : nullptr;
    };
    pointerSeconds = hand("rotation_axis_pointer_seconds");
    pointerMinutes = hand("rotation_axis_pointer_minutes");
    pointerHours = hand("rotation_axis_pointer_hour");
    // Only the seconds start from zero; hour and minutes keep the values set on the component.
    seconds = 0;
    msecs = 0;
}

void Clock::update() {
    // Holds a fraction of a second and not milliseconds. From 0.9, a frame of 0.02 s at clockSpeed
    // 10 gives 1.1: one second is counted and 0.1 is carried on, so no time is lost.
    msecs += Time::deltaTime() * clockSpeed;
    if (msecs >= 1) {
        msecs -= 1;
        // Each overflow carries into the next unit, so 23:59:59 becomes 0:00:00.
        if (++seconds >= 60) {
            seconds = 0;
            if (++minutes >= 60) {
                minutes = 0;
                if (++hour >= 24) hour = 0;
            }
        }
    }
    // Seconds and minutes turn 360 / 60 = 6 degrees each and an hour 360 / 12 = 30, plus half a
    // degree per minute so that the hour hand creeps. 15:30 gives 450 + 15 = 465 degrees, which
    // shows as 105, halfway between 3 and 4.
    auto set = [](const host::Ref<host::SceneObject>& h, float angle) {
        if (host::SceneObject* o = h.get()) o->transform().setLocalEulerAngles({0, 0, angle});
    };
    set(pointerSeconds, seconds * 6.0f);
    set(pointerMinutes, minutes * 6.0f);
    set(pointerHours, hour * 30.0f + minutes * 0.5f);
}

// ---- PathMovement ----

void PathMovement::describe(host::TypeBuilder<PathMovement>& t) {
    t.field("speed", &PathMovement::speed, host::MarkScriptVisible)
        .field("path", &PathMovement::path)
        .field("targetIndex", &PathMovement::targetIndex, host::MarkScriptVisible)
        .field("pathFinished", &PathMovement::pathFinished, host::MarkScriptVisible);
}

// Needs a live path and a targetIndex from 1 to the last node; both callers check this first. The
// direction runs from the previous node, on which update has just placed the object.
void PathMovement::aim() {
    const auto& n = path->nodes;
    velocity = (n[targetIndex] - n[targetIndex - 1]).normalized() * speed;
}

void PathMovement::start() {
    house::Polyline* p = path.get();
    // targetIndex must be at least 1 because aim reads the node before it. A path that fails here
    // leaves the object where it stands.
    if (!p || p->nodes.size() < 2 || targetIndex < 1 || size_t(targetIndex) >= p->nodes.size()) {
        pathFinished = true;  // nothing to follow
        return;
    }
    transform().setPosition(p->nodes[0]);
    aim();
}

void PathMovement::update() {
    if (pathFinished) return;
    house::Polyline* p = path.get();
    // Checked again in each frame, since the path may be gone or have fewer nodes than at the
    // start.
    if (!p || size_t(targetIndex) >= p->nodes.size()) {
        pathFinished = true;
        return;
    }
    const Vector3 target = p->nodes[targetIndex];
    const Vector3 step = velocity * Time::deltaTime();
    // With a step of 0.5, a distance of 0.5 still takes the full step and lands on the node; the
    // next frame sees a distance of 0 and moves on to the next node. A distance of 0.3 snaps to it
    // at once, so the object never overshoots.
    if (Vector3::distance(transform().position(), target) >= step.magnitude()) {
        transform().setPosition(transform().position() + step);
        return;
    }
    transform().setPosition(target);  // the rest of the step is dropped
    ++targetIndex;
    if (size_t(targetIndex) == p->nodes.size())
        pathFinished = true;
    else
        aim();
}

// ---- SimpleTextureDrawing ----

void SimpleTextureDrawing::describe(host::TypeBuilder<SimpleTextureDrawing>& t) {
    host::assetField(t, "aMaterial", &SimpleTextureDrawing::aMaterial);
    host::assetListField(t, "aTextures", &SimpleTextureDrawing::aTextures);
}

void SimpleTextureDrawing::update() {
    if (aTextures.size() < 2) return;
    // Two squares of 300 at the right edge, at x = 1620 on a screen 1920 wide. The upper one ends
    // at 298 and the lower one starts at 302.
    const float x = float(host::Screen::width()) - 300;
    host::DebugDraw::texture({x, -2, 300, 300}, aTextures[0], aMaterial);
    host::DebugDraw::texture({x, 302, 300, 300}, aTextures[1], aMaterial);
}

// ---- Triangulator ----

namespace Examples_Simple2DTerrainEditor {

// Signed area from x and y alone: positive when the points run counterclockwise with y up,
// negative the other way round. The square (0, 0), (1, 0), (1, 1), (0, 1) sums to 2 and gives 1.
// Triangulate uses only the sign.
float Triangulator::Area() const {
    const int n = int(m_points.size());
    float a = 0;
    for (int p = n - 1, q = 0; q < n; p = q++) a += m_points[p].x * m_points[q].y - m_points[q].x * m_points[p].y;
    return a * 0.5f;
}

// P is inside when it lies on the left of all three edges, so the corners must run
// counterclockwise. The comparisons include 0, so a point on an edge or a corner counts as inside;
// z is ignored.
bool Triangulator::InsideTriangle(Vector3 A, Vector3 B, Vector3 C, Vector3 P) {
    const float ax = C.x - B.x, ay = C.y - B.y, bx = A.x - C.x, by = A.y - C.y, cx = B.x - A.x, cy = B.y - A.y;
    const float apx = P.x - A.x, apy = P.y - A.y, bpx = P.x - B.x, bpy = P.y - B.y, cpx = P.x - C.x, cpy = P.y - C.y;
    const float aCROSSbp = ax * bpy - ay * bpx;
    const float cCROSSap = cx * apy - cy * apx;
    const float bCROSScp = bx * cpy - by * cpx;
    return aCROSSbp >= 0.0f && bCROSScp >= 0.0f && cCROSSap >= 0.0f;
}

// Tells whether the corner at v can be cut off. u, v and w are positions in V, not point numbers,
// and n is how many points are left in it. A corner that bends inwards or is flat fails the first
// test; after that no other remaining point may lie in the triangle.
bool Triangulator::Snip(int u, int v, int w, int n, const std::vector<int32_t>& V) const {
    const Vector3 A = m_points[V[u]], B = m_points[V[v]], C = m_points[V[w]];
    if ((B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x) < FLT_MIN) return false;
    for (int p = 0; p < n; ++p) {
        if (p == u || p == v || p == w) continue;
        if (InsideTriangle(A, B, C, m_points[V[p]])) return false;
    }
    return true;
}

// Cuts one corner after another until two points are left, so a simple outline of n points gives n
// - 2 triangles, as indices into m_points. Fewer than three points give an empty list.
std::vector<int32_t> Triangulator::Triangulate() {
    std::vector<int32_t> indices;
    const int n = int(m_points.size());
    if (n < 3) return indices;
    std::vector<int32_t> V(n);
    // Snip accepts counterclockwise corners only, so an outline that runs the other way is walked
    // backwards.
    if (Area() > 0)
        for (int v = 0; v < n; ++v) V[v] = v;
    else
        for (int v = 0; v < n; ++v) V[v] = (n - 1) - v;
    int nv = n;
    // Allows two rounds over the remaining corners without a cut, and starts afresh after each
    // cut. With 4 points left, the ninth try in a row gives up; without this limit an outline that
    // crosses itself could loop forever.
    int count = 2 * nv;
    for (int v = nv - 1; nv > 2;) {
        if (count-- <= 0) {
            host::Log::warning("Triangulator: the outline of " + std::to_string(n) +
                               " points crosses itself or is degenerate; " + std::to_string(indices.size() / 3) +
                               " triangles made");
            return indices;
        }
        // Three neighbours in V, wrapping at its end. The first pass with 4 points takes positions
        // 3, 0 and 1.
        int u = v;
        if (nv <= u) u = 0;
        v = u + 1;
        if (nv <= v) v = 0;
        int w = v + 1;
        if (nv <= w) w = 0;
        if (Snip(u, v, w, nv, V)) {
            indices.insert(indices.end(), {V[u], V[v], V[w]});
            // The next point slides into position v, so the next pass starts there. For the square
            // above, the first cut gives 3, 0, 1 and leaves 1, 2, 3 as the second triangle.
            V.erase(V.begin() + v);
            --nv;
            count = 2 * nv;
        }
    }
    // Reversing the whole list also reverses each triangle, so they come out clockwise: 3, 0, 1,
    // 1, 2, 3 becomes 3, 2, 1, 1, 0, 3.
    std::reverse(indices.begin(), indices.end());
    return indices;
}

}  // namespace Examples_Simple2DTerrainEditor
