// Self-contained components for test and demonstration scenes: spinners, cameras that orbit, fly, follow
// the mouse or sway, a keyboard-driven tracked vehicle, sphere spawners, a ball gun, an analogue clock, a
// path follower, an on-screen texture display, and a 2D outline terrain with its triangulator. Angles are in
// degrees, frame time in seconds.
#pragma once

#include <memory>
#include <vector>

#include "host/core/Object.h"
#include "house/Polyline.h"

namespace host {
class Material;
class RenderTexture;
}  // namespace host

class RotateAnimation : public host::Component {
    HOST_COMPONENT(RotateAnimation, host::Component)
public:
    float speedX = 0, speedY = 10, speedZ = 0;  // [Units: degrees/s] about its own axes
    void update() override;
    static void describe(host::TypeBuilder<RotateAnimation>& t);
};

class RotatePitchYaw : public host::Component {  // (90, 120, 0) degrees per second about its own axes
    HOST_COMPONENT(RotatePitchYaw, host::Component)
public:
    void update() override;
    static void describe(host::TypeBuilder<RotatePitchYaw>& t) { t.scriptVisible(); }
};

// Sways its yaw by sin(time) * rotate_amount added every frame (so the swing grows with the frame rate).
class scr_camera : public host::Component {
    HOST_COMPONENT(scr_camera, host::Component)
public:
    float rotate_amount = 0;
    void update() override;
    static void describe(host::TypeBuilder<scr_camera>& t) {
        t.field("rotate_amount", &scr_camera::rotate_amount, host::MarkScriptVisible);
    }
};

class MouseRotationScript : public host::Component {  // yaw follows the mouse across the screen
    HOST_COMPONENT(MouseRotationScript, host::Component)
public:
    void update() override;
    static void describe(host::TypeBuilder<MouseRotationScript>& t) { t.scriptVisible(); }
};

// WASD moves, the left mouse button or a touch turns (pitch kept within 0..80).
class RotateCamera : public host::Component {
    HOST_COMPONENT(RotateCamera, host::Component)
public:
    float MoveSpeed = 0.2f, RotateSpeed = 0.2f;
    host::Vector2 MousePos;

    void update() override;
    void UpdateMouse();
    void Rotate(host::Vector2 delta);
    static void describe(host::TypeBuilder<RotateCamera>& t);

private:
    host::Vector2 m_lastTouch;  // the first touch's position last frame
    bool m_touching = false;
};

class CamRotat : public host::Component {  // orbits the pivot about the world up axis
    HOST_COMPONENT(CamRotat, host::Component)
public:
    float Speed = 7.5f;  // [Units: degrees/s]
    host::Ref<host::SceneObject> TargetPos;
    void update() override;
    static void describe(host::TypeBuilder<CamRotat>& t);
};

// Free flight: the right mouse button looks, the axes move, shift is fast, control slow, Q/E climb.
class ExtendedFlycam : public host::Component {
    HOST_COMPONENT(ExtendedFlycam, host::Component)
public:
    float cameraSensitivity = 90, climbSpeed = 4, normalMoveSpeed = 10, slowMoveFactor = 0.25f,
          fastMoveFactor = 3, rotationX = 0, rotationY = 0;
    void start() override { rotationX = 90; }
    void update() override;
    static void describe(host::TypeBuilder<ExtendedFlycam>& t);
};

// A tracked vehicle on W, S, A, D: wheels turn, track textures scroll, the body moves or turns.
class SimpleControl : public host::Component {
    HOST_COMPONENT(SimpleControl, host::Component)
public:
    std::vector<host::Ref<host::SceneObject>> LeftWheels, RightWheels;
    host::Ref<host::SceneObject> LeftTrack, RightTrack;
    float wheelsSpeed = 2, tracksSpeed = 2, forwardSpeed = 1, rotateSpeed = 1;
    void update() override;
    static void describe(host::TypeBuilder<SimpleControl>& t);
};

class SpheresSpawn : public host::Component {  // 50 x 50 physics spheres at its height
    HOST_COMPONENT(SpheresSpawn, host::Component)
public:
    void start() override;
    static void describe(host::TypeBuilder<SpheresSpawn>& t) { t.scriptVisible(); }
};

class CamBallShoot : public host::Component {  // a click shoots a small ball from the camera
    HOST_COMPONENT(CamBallShoot, host::Component)
public:
    void update() override;
    static void describe(host::TypeBuilder<CamBallShoot>& t) { t.scriptVisible(); }
};

// An analogue clock with three hands, advancing at most one second a frame.
class Clock : public host::Component {
    HOST_COMPONENT(Clock, host::Component)
public:
    int32_t hour = 0, minutes = 0, seconds = 0;
    float msecs = 0;
    float clockSpeed = 1;
    host::Ref<host::SceneObject> pointerSeconds, pointerMinutes, pointerHours;
    void start() override;
    void update() override;
    static void describe(host::TypeBuilder<Clock>& t);
};

// Travels along a polyline (its nodes read as world positions) at a steady speed and stops at the end.
class PathMovement : public host::Component {
    HOST_COMPONENT(PathMovement, host::Component)
public:
    float speed = 1;
    host::Ref<house::Polyline> path;
    int32_t targetIndex = 1;
    host::Vector3 velocity;
    bool pathFinished = false;
    void start() override;
    void update() override;
    static void describe(host::TypeBuilder<PathMovement>& t);

private:
    void aim();  // velocity along the segment ending at targetIndex
};

// Two render textures (what two cameras see) drawn at the screen's top-right in the label pass.
class SimpleTextureDrawing : public host::Component {
    HOST_COMPONENT(SimpleTextureDrawing, host::Component)
public:
    std::shared_ptr<host::Material> aMaterial;                   // its main colour tints them
    std::vector<std::shared_ptr<host::RenderTexture>> aTextures;  // at least two
    void update() override;
    static void describe(host::TypeBuilder<SimpleTextureDrawing>& t);
};

class Simple2DTerrain : public host::Component {  // an outline edited and triangulated in the editor
    HOST_COMPONENT(Simple2DTerrain, host::Component)
public:
    std::vector<host::Vector3> nodes;
    static void describe(host::TypeBuilder<Simple2DTerrain>& t) { t.field("nodes", &Simple2DTerrain::nodes); }
};

namespace Examples_Simple2DTerrainEditor {

// Ear clipping in the xy plane. A self-intersecting or degenerate outline runs out of attempts and is
// reported: the triangles found so far are returned and a warning says why.
class Triangulator {
public:
    std::vector<host::Vector3> m_points;

    explicit Triangulator(const std::vector<host::Vector3>& points) : m_points(points) {}
    std::vector<int32_t> Triangulate();  // three indices per triangle
    float Area() const;                  // positive for counter-clockwise outlines
    bool Snip(int u, int v, int w, int n, const std::vector<int32_t>& V) const;
    static bool InsideTriangle(host::Vector3 A, host::Vector3 B, host::Vector3 C, host::Vector3 P);
};

}  // namespace Examples_Simple2DTerrainEditor
