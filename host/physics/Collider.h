// Colliders: shapes on scene objects. An enabled collider on an active object is in its world's
// physics: part of the nearest ancestor's rigid body when there is one, else static. Sizes follow
// the object's lossy scale. Headers here never include Bullet.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/render/Asset.h"
#include "host/render/Mesh.h"

namespace host {

class Rigidbody;
struct ColliderRecord;
struct KeptMeshShape;                                  // physics-side; defined where Bullet is seen
struct KeptMeshShapeFree {
    void operator()(KeptMeshShape* k) const;
};

// Surface response shared by colliders: friction and bounce. The name tells matter apart.
class PhysicMaterial : public Asset<PhysicMaterial> {
public:
    static std::shared_ptr<PhysicMaterial> create(std::string name = "", float friction = 0.6f,
                                                  float bounciness = 0.0f);
    static const TypeInfo& staticType();
    PhysicMaterial() = default;

    float dynamicFriction() const { return m_dynamicFriction; }   // [Limit: >= 0]
    void setDynamicFriction(float f);                            // negative or non-finite refused
    float staticFriction() const { return m_staticFriction; }     // [Limit: >= 0]
    void setStaticFriction(float f);
    float bounciness() const { return m_bounciness; }             // [Limit: 0..1]
    void setBounciness(float b);                                  // clamped to 0..1

private:
    float m_dynamicFriction = 0.6f;
    float m_staticFriction = 0.6f;
    float m_bounciness = 0.0f;
};

class Collider : public Component {
    HOST_COMPONENT(Collider, Component)
public:
    Collider();
    Collider(const Collider& other);
    ~Collider() override;

    bool isTrigger() const { return m_isTrigger; }
    void setTrigger(bool on);
    virtual Bounds bounds() const = 0;                 // world space, with the transform's scale
    Rigidbody* attachedRigidbody() const;              // the nearest ancestor's enabled body, or null
    // Shared; null means the default surface (friction 0.6, no bounce).
    const std::shared_ptr<PhysicMaterial>& sharedMaterial() const { return m_material; }
    void setSharedMaterial(std::shared_ptr<PhysicMaterial> m);
    uint64_t creationOrder() const { return m_creationOrder; }   // ties in casts and contacts go by it

    static void describe(TypeBuilder<Collider>& t);

    // ---- for the physics world ----
    uint32_t shapeVersion() const { return m_shapeVersion; }    // grows with every shape change
    static uint64_t shapeEditCount() { return s_shapeEdits; }   // grows with every shape change anywhere
    ColliderRecord* record() const { return m_record; }         // owned by the physics world; null outside it
    void setRecord(ColliderRecord* r) { m_record = r; }

protected:
    void onEnable() override;
    void onDisable() override;
    void onValidate() override { shapeChanged(); }
    void shapeChanged();                               // the world rebuilds the shape before its next use
    static bool finiteOrWarn(Vector3 v, const char* what);   // false, with a warning, for NaN or inf
    static bool finiteOrWarn(float v, const char* what);

private:
    bool m_isTrigger = false;
    std::shared_ptr<PhysicMaterial> m_material;
    uint64_t m_creationOrder = 0;
    uint32_t m_shapeVersion = 1;
    ColliderRecord* m_record = nullptr;                // borrowed from the physics world
    static inline uint64_t s_shapeEdits = 0;
};

// A box; a negative size counts as its absolute value.
class BoxCollider : public Collider {
    HOST_COMPONENT(BoxCollider, Collider)
public:
    Vector3 center() const { return m_center; }  // [Units: m] local
    void setCenter(Vector3 c);
    Vector3 size() const { return m_size; }  // as set; the shape uses the absolute values
    void setSize(Vector3 s);
    Bounds bounds() const override;

    static void describe(TypeBuilder<BoxCollider>& t);

private:
    Vector3 m_center;
    Vector3 m_size = Vector3::one();
};

class SphereCollider : public Collider {
    HOST_COMPONENT(SphereCollider, Collider)
public:
    Vector3 center() const { return m_center; }
    void setCenter(Vector3 c);
    float radius() const { return m_radius; }  // [Units: m] scaled by the largest axis of the lossy scale
    void setRadius(float r);
    Bounds bounds() const override;

    static void describe(TypeBuilder<SphereCollider>& t);

private:
    Vector3 m_center;
    float m_radius = 0.5f;
};

class CapsuleCollider : public Collider {
    HOST_COMPONENT(CapsuleCollider, Collider)
public:
    Vector3 center() const { return m_center; }
    void setCenter(Vector3 c);
    float radius() const { return m_radius; }  // [Units: m] scaled by the larger of the two cross axes
    void setRadius(float r);
    float height() const { return m_height; }  // [Units: m] end to end, caps included; scaled along the axis
    void setHeight(float h);
    int direction() const { return m_direction; }  // axis: 0 x, 1 y, 2 z
    void setDirection(int axis);                   // others refused with a warning
    Bounds bounds() const override;

    static void describe(TypeBuilder<CapsuleCollider>& t);

private:
    Vector3 m_center;
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = 1;
};

// Collision against a mesh: convex (its hull) or, for static and kinematic objects, the triangles
// (one-sided: casts pass through back faces). A mesh without triangles, or with indices out of
// range, makes an empty collider and an error.
class MeshCollider : public Collider {
    HOST_COMPONENT(MeshCollider, Collider)
public:
    MeshCollider() = default;
    MeshCollider(const MeshCollider& other);           // the copy builds its own shape
    const std::shared_ptr<Mesh>& sharedMesh() const { return m_sharedMesh; }  // shared; may be null
    void setSharedMesh(std::shared_ptr<Mesh> m);   // the shape is rebuilt from the mesh as it is now
    bool convex() const { return m_convex; }
    void setConvex(bool on);
    Bounds bounds() const override;  // zero size at the object without a mesh

    static void describe(TypeBuilder<MeshCollider>& t);

    // ---- for the physics world ----
    // The triangle tree built while the collider was last in a world, kept for its next time in
    // one: hiding and showing an object must not rebuild it. Freed with the collider or a new mesh.
    std::unique_ptr<KeptMeshShape, KeptMeshShapeFree>& keptShape() { return m_kept; }
    uint32_t treesBuilt() const { return m_treesBuilt; }   // triangle trees built for this collider so far
    void countTreeBuilt() { ++m_treesBuilt; }

protected:
    void onValidate() override;

private:
    std::shared_ptr<Mesh> m_sharedMesh;
    bool m_convex = false;
    std::unique_ptr<KeptMeshShape, KeptMeshShapeFree> m_kept;
    uint32_t m_treesBuilt = 0;
};

// A grid of heights for terrain: rows along z, columns along x, heights 0..1 of size.y, with the
// object's position at the grid's minimum corner. Static only.
class HeightfieldCollider : public Collider {
    HOST_COMPONENT(HeightfieldCollider, Collider)
public:
    // heights[row * columns + column]; false (logged) when the counts do not fit or values are not finite
    bool setHeights(int rows, int columns, std::vector<float> heights, Vector3 size);
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    const std::vector<float>& heights() const { return m_heights; }
    Vector3 size() const { return m_size; }   // [Units: m] x and z span the grid, y the height of 1
    Bounds bounds() const override;

private:
    int m_rows = 0, m_columns = 0;
    std::vector<float> m_heights;
    Vector3 m_size;
};

}  // namespace host
