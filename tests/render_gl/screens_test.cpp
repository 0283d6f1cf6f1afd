// Whole screens of the game drawn headless: the main menu after start-up and the demo map. Their
// PNGs are kept under the build folder (artefacts/) for a person to look at.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "foundation/StartupFixture.h"
#include "host/content/ContentBundle.h"
#include "host/core/Files.h"
#include "host/render/Renderer.h"
#include "ui/UIMainMenu.h"

using namespace host;

namespace {

std::string artefact(const std::string& name) {
    std::string dir = ASHGROVE_ARTEFACT_DIR;
    Files::createFolders(dir);
    return Files::join(dir, name);
}

// How many pixels differ clearly from their right neighbour: a picture with content has edges.
int edges(const RgbaImage& img) {
    int n = 0;
    for (int y = 0; y < img.height; y += 2)
        for (int x = 0; x + 1 < img.width; x += 2) {
            Color32 a = img.pixel(x, y), b = img.pixel(x + 1, y);
            if (std::abs(int(a.r) - b.r) + std::abs(int(a.g) - b.g) + std::abs(int(a.b) - b.b) > 60) ++n;
        }
    return n;
}

struct ScreensTest : startuptest::StartupTest {
    ScreensTest() { Screen::setSize(1280, 720); }  // before start-up lays the canvases out
    ~ScreensTest() override {
        if (HasFailure())
            for (const auto& l : log.lines()) std::fprintf(stderr, "%s\n", l.text.c_str());
    }
    // Start-up against a world list of the demo map, until the menu shows and the loading screen is gone.
    bool startToMenu() {
        serveText("ashgrove.xml",
                  "<list><map><sceneName>Ashgrove_Demo</sceneName><displayName>Ashgrove Valley</displayName></map>"
                  "</list>");
        return bootToMenu() && stepUntil([] {
                   CanvasLoadingScreen* s = CanvasLoadingScreen::Singleton();
                   return !s || !s->isShown();
               });
    }
    void attach() {
        RenderSystem::attach(RenderBackends::createHeadless(), false);
        ASSERT_TRUE(RenderSystem::backend() && !RenderSystem::backend()->isNull());
    }
};

TEST_F(ScreensTest, MainMenuAfterStartUp) {
    ASSERT_TRUE(startToMenu());
    attach();
    RgbaImage img;
    ASSERT_TRUE(RenderSystem::capture(img));
    ASSERT_TRUE(writePng(artefact("main_menu.png"), img));
    EXPECT_GT(edges(img), 500);  // a title and buttons, not a flat colour
    // The title's letters are light on the dark background.
    int light = 0;
    for (int x = 380; x < 900; ++x)
        if (Color32 p = img.pixel(x, 560); p.r + p.g + p.b > 500) ++light;
    EXPECT_GT(light, 30);
}

TEST_F(ScreensTest, DemoMapFromItsBundle) {
    ASSERT_TRUE(startToMenu());
    auto bytes = buildBundleFromFolder(std::string(ASHGROVE_SOURCE_DIR) + "/content/world/bundles/demo_map");
    ASSERT_TRUE(bytes);
    auto bundle = ContentBundle::loadFromMemory(*bytes, "demo_map");
    ASSERT_TRUE(bundle);
    world->loadScene("Ashgrove_Demo");
    for (int i = 0; i < 30; ++i) frame();
    // The weather draws the view distance in from nothing over its first seconds.
    frameSeconds = 0.1f;
    for (int i = 0; i < 50; ++i) frame();
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_GT(world->findObjectsOfType<MeshRenderer>().size(), 80u);
    attach();
    RgbaImage img;
    ASSERT_TRUE(RenderSystem::capture(img));
    ASSERT_TRUE(writePng(artefact("demo_map.png"), img));
    EXPECT_GT(RenderSystem::lastStats().triangles, 10000);
    // Sky above, mostly grass below (the ground is painted grass with dirt in patches).
    Color32 sky = img.pixel(640, 700);
    EXPECT_GT(int(sky.b), int(sky.r));
    int green = 0, seen = 0;
    for (int y = 20; y < 200; y += 6)
        for (int x = 340; x < 1280; x += 6, ++seen)
            if (Color32 p = img.pixel(x, y); p.g > p.r && p.g > p.b) ++green;
    EXPECT_GT(green * 2, seen) << green << " of " << seen;
}

}  // namespace
