/*
 * Checks which camera counts as the main one, that world and viewport points convert both ways,
 * and that out-of-range lens settings are pulled back to usable values.
 */
#include "host/render/Camera.h"

#include <gtest/gtest.h>

#include "host/core/Log.h"
#include "host/core/Screen.h"
#include "host/core/World.h"

using namespace host;

TEST(Camera, ViewportMathsRoundTripAndMainCameraNeedsTheTag) {
    World world;
    SceneObject* o = world.createObject("cam");
    Camera& c = o->addComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);
    o->setTag("MainCamera");
    EXPECT_EQ(Camera::main(), &c);
    c.setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    c.setEnabled(true);

    o->transform().setPosition({1, 2, 3});
    o->transform().setRotation(Quaternion::euler(10, 30, 0));
    Vector3 world_{4, 1, 12};
    Vector3 vp = c.worldToViewportPoint(world_);
    // The way back also recovers z, so vp has to carry depth besides the position on screen.
    Vector3 back = c.viewportToWorldPoint(vp);
    EXPECT_NEAR(back.x, world_.x, 1e-3);
    EXPECT_NEAR(back.y, world_.y, 1e-3);
    EXPECT_NEAR(back.z, world_.z, 1e-3);
    Ray r = c.viewportPointToRay({0.5f, 0.5f, 0});
    // This distance equals the near plane only at the centre of the viewport; a ray nearer the
    // edge starts farther from the camera.
    EXPECT_NEAR(Vector3::distance(r.origin, o->transform().position()), c.nearClipPlane(), 1e-4);
    auto corners = c.frustumCorners({0, 0, 1, 1}, 1);
    EXPECT_LT(corners[0].x, 0);  // BL
    EXPECT_GT(corners[1].y, 0);  // TL
    EXPECT_GT(corners[2].x, 0);  // TR
    EXPECT_LT(corners[3].y, 0);  // BR

    c.setFieldOfView(500);
    EXPECT_EQ(c.fieldOfView(), 179);
    c.setNearClipPlane(0);
    EXPECT_FLOAT_EQ(c.nearClipPlane(), 0.01f);
    c.setFarClipPlane(-5);
    EXPECT_GT(c.farClipPlane(), c.nearClipPlane());
}
