// Scene queries and world settings of the current world's physics: ray, line and sphere casts,
// sphere and box overlaps, gravity and the layer collision matrix.
//
// Rules every query keeps:
// - only enabled colliders on active objects take part, filtered by the layer mask;
// - a cast never reports a collider that contains its origin (a sphere cast: one it overlaps at
//   the start), and mesh colliders are one-sided;
// - triggers: casts ignore them and overlaps include them unless the call says otherwise;
// - ties go by collider creation order, so answers are reproducible.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "host/math/Math.h"
#include "host/physics/Collider.h"

namespace host {

class Rigidbody;

// Per-call trigger handling: UseDefault is Ignore for casts and Collide for overlaps.
#define HOST_TRIGGER_POLICY(X) X(UseDefault, 0) X(Ignore, 1) X(Collide, 2)
HOST_ENUM(TriggerPolicy, int32_t, HOST_TRIGGER_POLICY)

struct RaycastHit {
    Vector3 point;
    Vector3 normal;                                    // of the surface, towards the cast
    float distance = 0;                                // [Units: m] from the origin along the cast
    int triangleIndex = -1;                            // mesh colliders: index into the concatenated list / 3
    Ref<Collider> collider;

    SceneObject* gameObject() const;                   // null once the collider is gone
    Transform* transform() const;
    Rigidbody* rigidbody() const;                      // the collider's attached body, or null
};

class Physics {
public:
    static constexpr int kAllLayers = -1;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static Vector3 gravity();                          // (0, -9.81, 0) unless content/physics.json says otherwise
    static void setGravity(Vector3 g);                 // non-finite refused

    // The nearest hit along the ray within maxDistance; out may be null.
    static bool raycast(Vector3 origin, Vector3 direction, RaycastHit* out = nullptr,
                        float maxDistance = kInfinity, int layerMask = kAllLayers,
                        TriggerPolicy triggers = TriggerPolicy::UseDefault);
    static bool raycast(const Ray& ray, RaycastHit* out = nullptr, float maxDistance = kInfinity,
                        int layerMask = kAllLayers, TriggerPolicy triggers = TriggerPolicy::UseDefault);
    static bool linecast(Vector3 start, Vector3 end, RaycastHit* out = nullptr, int layerMask = kAllLayers,
                         TriggerPolicy triggers = TriggerPolicy::UseDefault);
    // Every collider the ray meets (its nearest point each), nearest first.
    static std::vector<RaycastHit> raycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                              int layerMask = kAllLayers,
                                              TriggerPolicy triggers = TriggerPolicy::UseDefault);
    // The same into a caller's buffer: the nearest hits that fit; answers how many were written.
    static int raycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results,
                               float maxDistance = kInfinity, int layerMask = kAllLayers,
                               TriggerPolicy triggers = TriggerPolicy::UseDefault);
    // A sphere swept along the ray; the hit point is where it first touches.
    static bool sphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* out = nullptr,
                           float maxDistance = kInfinity, int layerMask = kAllLayers,
                           TriggerPolicy triggers = TriggerPolicy::UseDefault);
    static std::vector<RaycastHit> sphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                                 float maxDistance = kInfinity, int layerMask = kAllLayers,
                                                 TriggerPolicy triggers = TriggerPolicy::UseDefault);

    // Colliders touching the volume, in creation order.
    static std::vector<Collider*> overlapSphere(Vector3 center, float radius, int layerMask = kAllLayers,
                                                TriggerPolicy triggers = TriggerPolicy::UseDefault);
    static int overlapSphereNonAlloc(Vector3 center, float radius, std::span<Collider*> results,
                                     int layerMask = kAllLayers, TriggerPolicy triggers = TriggerPolicy::UseDefault);
    static std::vector<Collider*> overlapBox(Vector3 center, Vector3 halfExtents,
                                             Quaternion orientation = Quaternion::identity(),
                                             int layerMask = kAllLayers,
                                             TriggerPolicy triggers = TriggerPolicy::UseDefault);
    static int overlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<Collider*> results,
                                  Quaternion orientation = Quaternion::identity(), int layerMask = kAllLayers,
                                  TriggerPolicy triggers = TriggerPolicy::UseDefault);

    // The layer collision matrix: symmetric, from content/physics.json, changeable at run time.
    static bool getIgnoreLayerCollision(int layerA, int layerB);
    static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);   // out of 0..31 refused
    static int layerCollisionMask(int layer);          // the layers that `layer` meets

    // Pushes moved colliders and kinematic bodies into the world now (queries do it themselves).
    static void syncTransforms();
    // Contact manifolds the last step kept: what the narrowphase is spending on.
    static int contactManifoldCount();
    // Pairs the broadphase holds: what the narrowphase may be asked about.
    static int broadphasePairCount();
};

// Layer names from content/layers.json.
class LayerMask {
public:
    static int nameToLayer(std::string_view name);     // -1 for an unknown name
    static std::string layerToName(int layer);         // "" for an unnamed or out-of-range layer
    static int getMask(std::initializer_list<std::string_view> names);   // unknown names add nothing
    static int getMask(const std::vector<std::string>& names);
};

}  // namespace host
