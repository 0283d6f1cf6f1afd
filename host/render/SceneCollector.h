// The CPU half of drawing the 3D scene through one camera: LOD selection by projected relative
// height, frustum culling, sorting (opaque by state then front to back, transparent back to front)
// and batching of draws that share mesh, submesh and material.
#pragma once

#include <array>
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

class SceneCollector {
public:
    // The enabled renderers on active objects of the current world, in creation order.
    void gather(World& world);
    const std::vector<Renderer*>& renderers() const { return m_renderers; }
    // LOD selection for the camera, then culling, sorting and batching into out's lists.
    // `stamp` marks LOD-hidden renderers for this pass; use a new one per camera.
    void collect(const Camera& camera, uint64_t stamp, CameraFrame& out);

private:
    std::vector<Renderer*> m_renderers;
    std::vector<class LODGroup*> m_lodGroups;
};

}  // namespace host
