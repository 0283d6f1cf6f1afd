// The on-screen texture display of the test scenes: two cameras draw into two render textures,
// which the display puts at the screen's top-right through its material in the label pass.
#include <gtest/gtest.h>

#include "Artefacts.h"
#include "RenderFixture.h"
#include "host/render/RenderTexture.h"
#include "tools/SceneScripts.h"

using namespace host;

namespace {

struct TextureDrawing : RenderFixture {
    TextureDrawing() : RenderFixture(400, 620) { RenderSystem::setDebugOverlay(true); }
    ~TextureDrawing() override { RenderSystem::setDebugOverlay(false); }

    // A camera far off to the side that sees one coloured quad on its clear colour.
    std::shared_ptr<RenderTexture> watch(float x, Color quad, Color clear) {
        auto t = RenderTexture::create(128, 128);
        SceneObject* o = world.createObject("Watcher");
        o->transform().setPosition({x, 0, -3});
        Camera& c = o->addComponent<Camera>();
        c.targetTexture = t;
        c.clearSolid = true;
        c.backgroundColor = clear;
        meshObject(world, facingQuad(1), colored(quad), {x, 0, 0}, "Watched");
        return t;
    }
};

TEST_F(TextureDrawing, TwoRenderTexturesShowAtTheTopRightThroughTheMaterial) {
    ASSERT_TRUE(expectGl());
    Camera& main = camera({0, 0, -3});
    main.clearSolid = true;
    main.backgroundColor = Color::black();
    sunAlongZ(world);
    auto& d = world.createObject("Display")->addComponent<SimpleTextureDrawing>();
    d.aTextures = {watch(100, Color::red(), Color::white()), watch(200, Color::green(), Color::blue())};
    d.aMaterial = colored({1, 1, 1, 1});
    // The label pass is drawn in the frame that records it: the frame's own picture.
    auto frame = [&](const std::string& file) {
        RenderSystem::requestScreenshot(artefact(file));
        world.step();
        RgbaImage out;
        EXPECT_TRUE(RenderSystem::backend()->readPixels(out));
        return out;
    };
    RgbaImage img = frame("texture_drawing.png");
    // Label rects run down from the top: x = 400 - 300; the first from y = -2, the second from 302.
    auto at = [&](float x, float yFromTop) { return img.pixel(int(x), int(620 - 1 - yFromTop)); };
    EXPECT_TRUE(near(at(250, 148), Color::red(), 12)) << "the first camera's red quad";
    EXPECT_TRUE(near(at(110, 10), Color::white(), 8)) << "round it, its clear colour";
    EXPECT_TRUE(near(at(250, 452), Color::green(), 12)) << "the second camera's green quad";
    EXPECT_TRUE(near(at(110, 320), Color::blue(), 8));
    EXPECT_TRUE(near(at(40, 300), Color::black(), 4)) << "the main camera's picture beside them";

    // The material's colour tints both.
    d.aMaterial->setColor({0.5f, 0.5f, 0.5f, 1});
    img = frame("texture_drawing_tinted.png");
    EXPECT_TRUE(near(at(110, 10), {0.5f, 0.5f, 0.5f, 1}, 8));
}

}  // namespace
