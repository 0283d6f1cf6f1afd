// Colliders as plain data: shapes on scene objects that the physics world turns into bodies later.
// Every collider has an enabled flag (the component's), a trigger flag and a world-space bounding box.
#pragma once

#include <memory>

#include "host/core/Object.h"
#include "host/render/Mesh.h"

namespace host {

class Collider : public Component {
    HOST_COMPONENT(Collider, Component)
public:
    bool isTrigger() const { return m_isTrigger; }
    void setTrigger(bool on) { m_isTrigger = on; }
    virtual Bounds bounds() const = 0;  // world space, with the transform's scale

    static void describe(TypeBuilder<Collider>& t);

protected:
    static bool finiteOrWarn(Vector3 v, const char* what);  // false, with a warning, for NaN or inf
    static bool finiteOrWarn(float v, const char* what);

private:
    bool m_isTrigger = false;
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
    float radius() const { return m_radius; }
    void setRadius(float r);
    float height() const { return m_height; }  // [Units: m] end to end, caps included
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

// Collision against a mesh: convex (its hull) or, for static and kinematic objects, the triangles.
class MeshCollider : public Collider {
    HOST_COMPONENT(MeshCollider, Collider)
public:
    MeshCollider() = default;
    const std::shared_ptr<Mesh>& sharedMesh() const { return m_sharedMesh; }  // shared; may be null
    void setSharedMesh(std::shared_ptr<Mesh> m) { m_sharedMesh = std::move(m); }
    bool convex() const { return m_convex; }
    void setConvex(bool on) { m_convex = on; }
    Bounds bounds() const override;  // zero size at the object without a mesh

    static void describe(TypeBuilder<MeshCollider>& t);

private:
    std::shared_ptr<Mesh> m_sharedMesh;
    bool m_convex = false;
};

}  // namespace host
