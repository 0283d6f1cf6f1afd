// The CPU half of drawing the 3D scene through one camera: LOD selection by projected relative
// height, frustum culling, sorting (opaque by state then front to back, transparent back to front)
// and batching of draws that share mesh, submesh and material.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "host/math/Math.h"
#include "host/render/RenderFrame.h"

namespace host {

class Camera;
class Renderer;
class World;

// Six planes (n, d) of a clip-space frustum; a point p is inside when n.p + d >= 0 for all.
struct Frustum {
    std::array<Vector4, 6> planes;
    static Frustum fromViewProjection(const Matrix4x4& m);
    bool intersects(const Bounds& b) const;  // false only when the box lies wholly outside one plane
};

// The camera's matrices, viewport, clear and lighting, without any draws.
void setupCameraFrame(const Camera& camera, int width, int height, CameraFrame& out);

// Drawing beyond renderers (a terrain's patches, its trees and detail grass): a source adds items for
// each camera through the sink, which culls them by the frustum and sorts them with the rest.
struct DrawFlags {
    bool castShadows = true;
    bool receiveShadows = true;
};
class DrawSink {
public:
    DrawSink(const Frustum& frustum, Vector3 eye, Vector3 forward, CameraFrame& out, const Frustum* shadow = nullptr)
        : m_frustum(frustum), m_shadow(shadow), m_eye(eye), m_forward(forward), m_out(out) {}
    Vector3 eye() const { return m_eye; }
    const Frustum& frustum() const { return m_frustum; }
    // One submesh with one material at `model`; worldBounds decides the culling (and whether it
    // casts into the sun's map). False when culled from the view.
    bool add(const Mesh* mesh, int submesh, const Material* material, const Matrix4x4& model,
             const Bounds& worldBounds, DrawFlags flags = {});

private:
    const Frustum& m_frustum;
    const Frustum* m_shadow;  // borrowed; null: no shadow this frame
    Vector3 m_eye, m_forward;
    CameraFrame& m_out;
};
using DrawSource = std::function<void(const Camera&, DrawSink&)>;
// Registers a source by name (again: replaces it; an empty function removes it). Sources run in the
// order they were first set, after the renderers.
void setDrawSource(const std::string& name, DrawSource source);

class SceneCollector {
public:
    // The enabled renderers on active objects of the current world, in creation order.
    void gather(World& world);
    const std::vector<Renderer*>& renderers() const { return m_renderers; }
    // LOD selection for the camera, then culling, sorting and batching into out's lists.
    // `stamp` marks LOD-hidden renderers for this pass; use a new one per camera.
    void collect(const Camera& camera, uint64_t stamp, CameraFrame& out);

private:
    void collectParticles(class ParticleSystemRenderer& r, const Frustum& frustum, Vector3 eye, Vector3 forward,
                          CameraFrame& out);
    std::vector<Renderer*> m_renderers;
    uint64_t m_frameStamp = 0;  // one per gather: particle quads are built once a frame
    std::vector<class LODGroup*> m_lodGroups;
};

}  // namespace host
