// The surface matter of a hit read from the render geometry under it: physics colliders are coarse
// and carry few physic materials, so a short ray is cast back into the surface against the
// triangles of the renderers below the hit collider, and the material of the nearest triangle's
// submesh is classified by its name. Skinned renderers are tested in their current pose.
#pragma once

#include <limits>
#include <memory>

#include "host/math/Math.h"
#include "host/physics/Collision.h"
#include "host/physics/Physics.h"
#include "host/render/Material.h"
#include "items/MatterType.h"

namespace host {
class MeshRenderer;
class PhysicMaterial;
class Renderer;
class Transform;
}  // namespace host

// The Moller-Trumbore ray-triangle test; both faces of a triangle are hit.
class RayTriFast {
public:
    static inline float Epsilon = 1e-6f;
    static constexpr float kEpsilon = 1e-6f;
    // Distance along the ray to the triangle, NaN for a miss.
    static float IntersectRayTriangle(const host::Ray& r, host::Vector3 a, host::Vector3 b, host::Vector3 c);
    static bool Intersect(host::Vector3 a, host::Vector3 b, host::Vector3 c, const host::Ray& r);
};

class RayMeshFast {
public:
    static MatterType getMatterTypeForRaycastHit(const host::RaycastHit& rh);
    static std::shared_ptr<host::Material> getMaterialForRaycastHit(const host::RaycastHit& rh);
    static std::shared_ptr<host::Material> getMaterialForContact(const host::ContactPoint& c);
    static MatterType getMatterTypeForContact(const host::ContactPoint& c);
    static MatterType getMatterTypeForCollision(const host::Collision& collision);
    static MatterType getMatterTypeForMaterial(const host::PhysicMaterial* mat);
    static MatterType getMatterTypeForMaterial(const host::Material* mat);
    // The material of the nearest triangle hit by `nr` among the renderers at and below `tra`.
    static std::shared_ptr<host::Material> getMaterialForWorldRay(const host::Ray& nr, host::Transform& tra);
    // `r` in the renderer's local space; bd and best carry the nearest hit across renderers.
    static bool collideRayMeshRenderer(const host::Ray& r, const host::Renderer* mr, float& bd,
                                       std::shared_ptr<host::Material>& best);
    // Whether an object between t and stop (neither stop nor its direct child) is a lower level
    // of detail ("...LOD1" to "...LOD3").
    static bool belongsToNon0Lod(const host::Transform* t, const host::Transform* stop);
};
