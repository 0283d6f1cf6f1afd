// The headless context, clearing by camera, screenshots and the null-renderer fallback.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "host/EnvOverride.h"
#include "host/TempFolder.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/render/Texture2D.h"

using namespace host;

namespace {

// Keeps the base's default 64 by 64 screen, which the picture sizes and probe coordinates below
// depend on.
struct ContextTest : RenderFixture {};

TEST_F(ContextTest, RunsOnTheContextItWasAskedFor) {
    ASSERT_TRUE(expectGl());
    std::string d = RenderSystem::backend()->description();
    // The expected name follows the same ASHGROVE_GL variable: "osmesa" asks for OSMesa, anything
    // else or nothing for EGL.
    EXPECT_NE(d.find(onOsMesa() ? "OSMesa" : "EGL"), std::string::npos) << d;
    EXPECT_NE(d.find("OpenGL"), std::string::npos) << d;
}

TEST_F(ContextTest, CamerasClearTheirViewportsInDepthOrderAndTheScreenshotKeepsThem) {
    ASSERT_TRUE(expectGl());
    Camera& top = camera({0, 0, -5});
    top.clearSolid = true;
    top.backgroundColor = Color::green();
    // On the 64 by 64 screen this covers pixels 32 to 63 both ways, with y counted upwards: probe
    // (56, 56) falls inside, (8, 56) and (56, 8) outside.
    top.setRect({0.5f, 0.5f, 0.5f, 0.5f});  // the top-right quarter
    top.depth = 1;
    Camera& back = camera({0, 0, -5});
    back.clearSolid = true;
    back.backgroundColor = Color::red();
    // Drawn in order of creation, this full-screen red clear would come last and wipe out the
    // green quarter, failing the top-right probe.
    back.depth = 0;  // made later, drawn first

    TempFolder tmp;
    std::string path = tmp / "shots/frame.png";
    LogCapture log;
    // The request only waits here; the step below draws the frame, writes the file and clears the
    // pending state. The log capture has to exist before that step to see the message.
    RenderSystem::requestScreenshot(path);
    world.step();
    EXPECT_FALSE(RenderSystem::screenshotPending());
    EXPECT_TRUE(log.containsPart(LogLevel::Info, "Screenshot: wrote " + path));

    auto bytes = Files::readBytes(path);
    ASSERT_TRUE(bytes);
    auto png = Texture2D::decode(*bytes);
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width(), 64);
    ASSERT_EQ(png->height(), 64);
    struct Probe {
        const char* name;
        int x, y;
        Color want;
    } probes[] = {{"bottom-left", 8, 8, Color::red()},
                  {"top-left", 8, 56, Color::red()},
                  {"bottom-right", 56, 8, Color::red()},
                  {"top-right", 56, 56, Color::green()}};
    // The same probes check a direct capture and the decoded file, so a mistake in writing the
    // PNG, such as a flipped row order, shows up apart from one in drawing.
    RgbaImage live = draw();
    for (const Probe& p : probes) {
        EXPECT_TRUE(near(Color32::fromColor(png->getPixel(p.x, p.y)), p.want)) << p.name << " in the file";
        EXPECT_TRUE(near(live.pixel(p.x, p.y), p.want)) << p.name << " read back";
    }
}

TEST_F(ContextTest, HeadlessFramesAreDrawnOnlyForScreenshots) {
    ASSERT_TRUE(expectGl());
    camera({0, 0, -5}).clearSolid = true;
    world.stepFrames(3);
    // No camera was drawn in three frames without a request. The one requested below raises the
    // count to 1.
    EXPECT_EQ(RenderSystem::lastStats().cameras, 0);
    TempFolder tmp;
    RenderSystem::requestScreenshot(tmp / "a.png");
    world.step();
    EXPECT_EQ(RenderSystem::lastStats().cameras, 1);
    EXPECT_TRUE(Files::isFile(tmp / "a.png"));
}

TEST_F(ContextTest, NoCameraShowsBlack) {
    ASSERT_TRUE(expectGl());
    RgbaImage img = draw();
    EXPECT_TRUE(near(img.pixel(32, 32), Color::black(), 0));
}

// A plain TEST, because RenderFixture's constructor would attach a back end before the variable
// could be overridden. The world and screen size are therefore set up by hand.
TEST(ContextFallback, NoContextGivesTheNullRendererWithOneLogLine) {
    EnvOverride noGl("ASHGROVE_GL", "none");
    World world;
    Screen::setSize(32, 32);
    LogCapture log;
    std::unique_ptr<RenderBackend> b = RenderBackends::createHeadless();
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->isNull());
    // Counts lines of every level, so an extra message beside the warning fails too.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.containsPart(LogLevel::Warning, "drawing with the null renderer"));

    // Frames and screenshots still work: the picture is the clear colour.
    RenderSystem::attach(std::move(b), false);
    SceneObject* cam = world.createObject("Camera");
    Camera& c = cam->addComponent<Camera>();
    c.clearSolid = true;
    c.backgroundColor = Color::blue();
    RgbaImage img;
    ASSERT_TRUE(RenderSystem::capture(img));
    // Zero tolerance: the clear colour must come back exactly.
    EXPECT_TRUE(near(img.pixel(3, 3), Color::blue(), 0));
}

}  // namespace
