// Every brush and polygon test scene opened from its scene file and drawn headless with the debug overlay
// (its lines and labels). The PNGs are kept under the build folder (artefacts/) for a person to look at.
#include <gtest/gtest.h>

#include "Artefacts.h"
#include "RenderFixture.h"
#include "host/core/Random.h"
#include "host/render/DebugDraw.h"
#include "host/ui/Input.h"

using namespace host;

namespace {

struct TestScenePictures : RenderFixture {
    TestScenePictures() : RenderFixture(320, 180) {
        Random::seed(7);
        Input::reset();
        DebugDraw::clear();
        RenderSettings::setAmbientMode(AmbientMode::Flat);
        RenderSettings::setAmbientSkyColor({0.4f, 0.4f, 0.4f, 1});
        RenderSystem::setDebugOverlay(true);
        world.addSceneFolder(ASHGROVE_SOURCE_DIR "/content/scenes");
    }
    ~TestScenePictures() override {
        RenderSystem::setDebugOverlay(false);
        RenderSystem::attach(nullptr, false);
        Input::reset();
    }
};

TEST_F(TestScenePictures, EverySceneShowsItsBrushesOrPolygons) {
    ASSERT_TRUE(expectGl()) << "headless GL is installed here";
    const char* scenes[] = {"Test_SimpleCSG",       "Test_CSGRoomSimple", "Test_SimpleBSP",  "Test_TexturedCSG",
                            "Test_TexturedBrush",   "Test_BrushFromBounds", "Test_BrushPyramid", "Test_BrushSphere",
                            "Test_PolylineHouseSimplest", "Test_2D_Brush", "Test_2D_CSG", "Test_2D_Plane", "Test_SceneScripts"};
    for (const char* name : scenes) {
        ASSERT_TRUE(world.loadSceneNow(name)) << name;
        DebugDraw::clear();  // long-lived lines of the scene before
        RenderSystem::setDebugOverlay(true);
        world.stepFrames(3);
        const bool flat = std::string(name).rfind("Test_2D_", 0) == 0;
        if (flat) {  // one drag: a polygon drawn, a polygon split, a crossing marked
            Input::injectMouseMove({140, 60});
            Input::injectMouseButton(0, true);
            world.step();
            Input::injectMouseMove({190, 120});
            world.step();
            if (std::string(name) != "Test_2D_Plane") {
                Input::injectMouseButton(0, false);
                world.step();
            }
        }
        // Drawn inside a frame's render pass, so this frame's labels are on it.
        RgbaImage img;
        const int hook = world.addHook(Phase::Render, [&img] { RenderSystem::capture(img); });
        world.step();
        world.removeHook(hook);
        Input::injectMouseButton(0, false);
        EXPECT_TRUE(writePng(artefact(std::string("scene_") + name + ".png"), img)) << name;
        EXPECT_GT(edges(img), flat ? 2 : 20) << name << " shows something";  // thin lines on the flat ones
    }
}

}  // namespace
