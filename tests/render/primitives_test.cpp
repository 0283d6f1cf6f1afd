/*
 * Checks the shapes that createPrimitive makes for size, facing and the components they come with.
 * The solids are measured by summing signed tetrahedra over their triangles, so a flipped or
 * absent face changes the volume. The flat plane encloses nothing and is measured by its bounds
 * instead. A World must exist first, since the new objects go into it.
 */
#include "host/render/Primitives.h"

#include <gtest/gtest.h>

#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"

using namespace host;

namespace {

// Signed volume by the divergence theorem: positive when every front face points outward.
float signedVolume(const Mesh& m) {
    const auto& v = m.vertices();
    auto t = m.triangles();
    double vol = 0;
    // Each triangle forms a tetrahedron with the origin; parts outside the solid cancel out. The
    // sum is a double to limit rounding over many small terms.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
        // Clockwise front faces: the outward normal is (b - a) x (c - a).
        vol += Vector3::dot(a, Vector3::cross(b - a, c - a)) / 6.0;
    }
    return static_cast<float>(vol);
}

TEST(Primitives, SolidsAreClosedOutwardAndOfTheirSize) {
    struct Case {
        PrimitiveType type;
        const char* name;
        float volume, tolerance;
    };
    const float pi = mathf::PI;
    // Tolerances are fractions of the volume: flat facets cut into round shapes, so a sphere of
    // radius 0.5 may miss 0.5236 by 3 percent.
    const Case cases[] = {
        {PrimitiveType::Cube, "Cube", 1.0f, 1e-4f},
        {PrimitiveType::Sphere, "Sphere", 4.0f / 3.0f * pi * 0.125f, 0.03f},
        {PrimitiveType::Cylinder, "Cylinder", pi * 0.25f * 2.0f, 0.02f},
        {PrimitiveType::Capsule, "Capsule", pi * 0.25f * 1.0f + 4.0f / 3.0f * pi * 0.125f, 0.03f},
    };
    World world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = createPrimitive(c.type);
        EXPECT_EQ(o->name(), c.name);
        auto* filter = o->getComponent<MeshFilter>();
        ASSERT_NE(filter, nullptr);
        ASSERT_NE(filter->sharedMesh(), nullptr);
        EXPECT_NEAR(signedVolume(*filter->sharedMesh()), c.volume, c.volume * c.tolerance + 1e-4f);
        auto* renderer = o->getComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_NE(renderer->sharedMaterial(), nullptr);
        EXPECT_NE(o->getComponent<Collider>(), nullptr);
    }
    SceneObject* plane = createPrimitive(PrimitiveType::Plane);
    EXPECT_NE(plane->getComponent<MeshCollider>(), nullptr);
    Bounds b = plane->getComponent<MeshFilter>()->sharedMesh()->bounds();
    EXPECT_NEAR(b.size().x, 10, 1e-5);
    EXPECT_NEAR(b.size().z, 10, 1e-5);
    // The sphere was never handed to this world, yet it is found there by name.
    EXPECT_NE(world.find("Sphere"), nullptr);
}

}  // namespace
