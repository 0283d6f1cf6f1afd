// A camera that draws over the one before it (depth cleared, nothing else) and sees only what is
// under one transform, as the hands' camera does; and the icon renderer, which draws one object alone
// onto a see-through background.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "host/render/SceneCollector.h"
#include "tools/MyScreenshotMaker.h"

using namespace host;

namespace {

struct CameraLayers : RenderFixture {};

TEST_F(CameraLayers, ACameraOverAnotherDrawsOnlyItsOwnObjectsInFrontOfEverything) {
    ASSERT_TRUE(expectGl());
    Camera& first = camera({0, 0, -3});
    first.clearSolid = true;
    first.backgroundColor = Color::blue();
    sunAlongZ(world);
    meshObject(world, facingQuad(3), colored(Color::red()), {0, 0, 0}, "Wall");
    // Behind the wall: only the second camera can show it.
    SceneObject* hands = world.createObject("Hands");
    SceneObject* cube = meshObject(world, facingQuad(0.5f), colored(Color::green()), {0, 0, 1}, "Held");
    cube->transform().setParent(&hands->transform(), true);
    SceneObject* o = world.createObject("Over");
    o->transform().setPosition({0, 0, -3});
    Camera& over = o->addComponent<Camera>();
    over.depth = 1;
    over.clearDepthOnly = true;
    over.drawOnlyUnder = &hands->transform();

    // Ground drawn beyond the renderers (as a terrain is), between the wall and the held cube: the
    // first camera draws it, the one over it must not draw it again over the cube.
    std::shared_ptr<Mesh> groundMesh = facingQuad(3);
    std::shared_ptr<Material> groundLook = colored(Color::yellow());
    setDrawSource("test ground", [&](const Camera&, DrawSink& sink) {
        Matrix4x4 at = Matrix4x4::translate({0, 0, 0.5f});
        sink.add(groundMesh.get(), 0, groundLook.get(), at, transformBounds(groundMesh->bounds(), at));
    });
    RgbaImage img = draw();
    setDrawSource("test ground", nullptr);
    EXPECT_TRUE(near(img.pixel(32, 32), Color::green(), 8));  // over the wall and the ground
    EXPECT_TRUE(near(img.pixel(6, 32), Color::red(), 8));     // the wall the first camera drew is kept
    EXPECT_TRUE(near(img.pixel(1, 1), Color::blue(), 8));     // and its background: no sky over it

    over.drawOnlyUnder.reset();  // seeing everything, the wall hides the cube again
    img = draw();
    EXPECT_TRUE(near(img.pixel(32, 32), Color::red(), 8));
}

TEST_F(CameraLayers, AnIconShowsItsObjectAloneOnASeeThroughBackground) {
    ASSERT_TRUE(expectGl());
    Camera& main = camera({0, 0, -6});
    sunAlongZ(world);
    SceneObject* subject = world.createObject("Subject");
    SceneObject* body = createPrimitive(PrimitiveType::Cube);
    body->getComponent<MeshRenderer>()->material()->setColor(Color::red());
    body->transform().setParent(&subject->transform(), false);
    SceneObject* other = createPrimitive(PrimitiveType::Cube);  // beside it, in the way of the view
    other->getComponent<MeshRenderer>()->material()->setColor(Color::blue());
    other->transform().setPosition({0, 0, -2});

    RgbaImage icon;
    ASSERT_TRUE(NewIconRenderer::renderIcon(*subject, {0, 0, 1}, 48, icon));
    ASSERT_EQ(icon.width, 48);
    ASSERT_EQ(icon.height, 48);
    Color32 centre = icon.pixel(24, 24);
    EXPECT_EQ(centre.a, 255);
    EXPECT_GT(int(centre.r), int(centre.b) + 100);  // the red cube, not the blue one in front
    for (auto [x, y] : {std::pair{0, 0}, {47, 0}, {0, 47}, {47, 47}}) EXPECT_EQ(icon.pixel(x, y).a, 0) << x << "," << y;
    int covered = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) covered += icon.pixel(x, y).a > 128;
    EXPECT_GT(covered, 48 * 48 / 6);  // framed to fill a good part of the square
    EXPECT_LT(covered, 48 * 48);

    // The world's own camera and screen are as they were.
    EXPECT_TRUE(main.enabled());
    EXPECT_EQ(Screen::width(), 64);
    RgbaImage img = draw();
    EXPECT_TRUE(near(img.pixel(32, 32), Color::blue(), 8));
}

}  // namespace
