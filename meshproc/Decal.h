// A decal: a small box in the world (its object's position, rotation and scale) whose material is
// projected onto the meshes the box overlaps. The triangles facing the box are clipped against its
// six faces, given texture coordinates from their place inside it and merged into "DecalMesh".
// Bullet holes and blood are made this way at run time; everything happens inside CalculateDecal.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"
#include "host/render/Material.h"
#include "host/render/Mesh.h"

#define DECAL_MODE_LIST(X) X(MESH_COLLIDER, 0) X(MESH_FILTER, 1)
HOST_ENUM(DecalMode, int32_t, DECAL_MODE_LIST)

// A convex polygon with a normal and a tangent per corner. A triangle clipped by six planes has at
// most nine corners.
struct DecalPolygon {
    static constexpr int kMaxVertices = 9;
    int32_t verticeCount = 0;
    std::array<host::Vector3, kMaxVertices> vertice{};
    std::array<host::Vector3, kMaxVertices> normal{};
    std::array<host::Vector4, kMaxVertices> tangent{};

    static inline std::array<bool, 10> neg{};  // scratch: corner outside the current plane

    // The part of `polygon` on the inside of `plane` (normal . p + w >= 0): `polygon` itself when no
    // corner is outside, `scratch` filled with the clipped polygon when some are, null when all are.
    static const DecalPolygon* ClipPolygonAgainstPlane(const DecalPolygon* polygon, host::Vector4 plane,
                                                       DecalPolygon& scratch);
};

// The mesh pieces made for one object (or for all static objects) that become one decal mesh.
struct DecalBatch {
    host::Ref<host::Transform> baseTransform;      // weak: the object the pieces were made for
    std::vector<host::CombineInstance> instancesList;  // meshes in the decal's local space
    bool isStatic() const;                         // true once the object is gone
};

class Decal : public host::Component {
    HOST_COMPONENT(Decal, host::Component)
public:
    static inline int32_t maxDecals = 100;         // the oldest started decal goes beyond this
    static inline std::vector<host::Ref<Decal>> decals;  // every started decal, oldest first

    // ---- settings ----
    float maxAngle = 90.0f;          // [Units: degrees] [Limit: 0..180] steeper faces get nothing
    float pushDistance = 0.009f;     // [Units: m] off the surface along the averaged normal; 0: none
    host::Vector2 tiling{1, 1};
    host::Vector2 offset{0, 0};
    float uvAngle = 0.0f;            // [Units: degrees] [Limit: 0..360]
    std::shared_ptr<host::Material> decalMaterial;  // shared
    DecalMode decalMode = DecalMode::MESH_COLLIDER;
    std::vector<host::Ref<host::SceneObject>> affectedObjects;  // weak
    bool updateDecal = false;        // HasChanged reports a change
    bool useMeshCollider = false, checkAutomatically = false, affectOtherDecals = false,
         affectInactiveRenderers = false, showAffectedObjectsOptions = false, showObjects = false;

    // ---- working state, valid during CalculateDecal ----
    float angleCosine = 0.0f, uCos = 1.0f, vSin = 0.0f;
    host::Bounds bounds;             // world box holding the decal box in any rotation
    host::Vector4 bottomPlane, topPlane, leftPlane, rightPlane, frontPlane, backPlane;
    host::Vector3 decalNormal, decalCenter, decalTangent, decalBinormal, decalSize;  // object space
    std::vector<DecalPolygon> startPolygons;
    std::vector<DecalPolygon> clippedPolygons;
    std::vector<DecalBatch> batches;  // never shortened

    // Layers skipped by the projection, looked up by name ("Decals", "Zombie").
    static int32_t layerDecals();
    static int32_t layerZombie();

    // Collects every object with a collider overlapping the box (layers 0..7), and `extraGo` once.
    int32_t RecalcInteractions(host::SceneObject* extraGo);
    // Rebuilds the decal's meshes from affectedObjects; the number of batches, 0 when nothing was made.
    int32_t CalculateDecal();
    bool HasChanged();  // since the last call, or updateDecal

    void CalculateBounds();
    void ClearDecals();
    void CalculateObjectDecal(host::SceneObject* obj, const host::Matrix4x4& cTransform);
    int32_t ClipMesh();  // total corners of the surviving polygons
    std::shared_ptr<host::Mesh> CreateMesh(int32_t totalVertices, const host::Transform& to);
    DecalBatch& registerBatch(host::SceneObject* obj);

    void awake() override;
    void start() override;
    void onDestroy() override;
    void onDrawGizmos() override;
    static void describe(host::TypeBuilder<Decal>& t);

private:
    host::Vector3 previousPosition, previousScale;
    host::Quaternion previousRotation;
    float previousMaxAngle = 0.0f, previousPushDistance = 0.009f, previousUVAngle = 0.0f;
    host::Vector2 previousTiling, previousOffset;
    host::Matrix4x4 worldToDecal_;  // of the current CalculateDecal
    void moveToDecalLayer();
};

// A marker for scenes that hold decals; no data, no behaviour.
class DecalManager : public host::Component {
    HOST_COMPONENT(DecalManager, host::Component)
public:
    static void describe(host::TypeBuilder<DecalManager>&) {}
};

// Destroys its object lifeTime seconds after it starts.
class DecalDestroyer : public host::Component {
    HOST_COMPONENT(DecalDestroyer, host::Component)
public:
    float lifeTime = 5.0f;  // [Units: s]
    void start() override;
    static void describe(host::TypeBuilder<DecalDestroyer>& t);
};
