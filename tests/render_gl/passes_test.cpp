// Passes over a camera's picture, as image effects supply them: run in order on that camera's
// viewport only, before the interface, with their parameters, textures and the scene's depth.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "host/core/Log.h"
#include "host/render/Texture2D.h"
#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"

using namespace host;

namespace {

// Runs fragment shaders as passes over one camera's picture and compares single pixels with
// colours worked out by hand. The fixture registers a source that hands its `passes` list to the
// camera named "Camera", so a test fills the list and then calls draw(). The shaders use uSource,
// uDepth, uTexelSize, vUV and fragColor without declaring them, and so rely on the renderer to
// supply them. The source's callback holds the fixture's address, which is why the destructor
// replaces it under the same key.
const char* kInvert = "void main() { fragColor = vec4(1.0 - texture(uSource, vUV).rgb, 1.0); }";
// With uSwap set, the channels move round by one: (0.4, 0.8, 0.8) comes out as (0.8, 0.8, 0.4).
const char* kTint = R"(uniform vec4 uTint;
uniform float uGain;
uniform int uSwap;
void main() {
    vec4 c = texture(uSource, vUV) * uTint * uGain;
    fragColor = uSwap != 0 ? c.gbra : c;
})";
const char* kDepth = "void main() { fragColor = vec4(vec3(texture(uDepth, vUV).r), 1.0); }";
// The factor is 1 only when uTexelSize.z is 64, the picture's width, so a wrong size shows up as a
// wrong brightness.
const char* kOverlay = R"(uniform sampler2D uOverlay;
void main() { fragColor = texture(uOverlay, vUV) * uTexelSize.z / 64.0; })";

struct PassesTest : RenderFixture {
    std::vector<ScreenPass> passes;  // what the source gives the camera named "Camera"

    PassesTest() {
        RenderSystem::setScreenPassSource("test", [this](const Camera& c, std::vector<ScreenPass>& out) {
            // The list is read at each call, so a test may change it between draws. The passes are
            // appended, which keeps what `out` already holds.
            if (c.sceneObject().name() == "Camera") out.insert(out.end(), passes.begin(), passes.end());
        });
    }
    ~PassesTest() override { RenderSystem::setScreenPassSource("test", {}); }

    static ScreenPass pass(const char* name, const char* fragment, int repeat = 1) {
        ScreenPass p;
        p.name = name;
        p.fragment = fragment;
        p.repeat = repeat;
        return p;
    }
    Camera& grey() {
        Camera& cam = camera({0, 0, -3});
        cam.clearSolid = true;
        // 0.8 is well away from its inverse 0.2; a middle grey would look the same after an
        // inversion.
        cam.backgroundColor = {0.8f, 0.8f, 0.8f, 1};
        return cam;
    }
};

TEST_F(PassesTest, PassesRunInOrderWithTheirParametersAndRepeats) {
    ASSERT_TRUE(expectGl());
    grey();
    // All colours start at 0.8. Tinting twice halves red each time: 0.8, 0.4, 0.2. With the swap,
    // the tint gives (0.4, 0.8, 0.8), the swap (0.8, 0.8, 0.4) and the inversion (0.2, 0.2, 0.6).
    // Inverting first gives 0.2, which a gain of 2 raises to 0.4, with red halved back to 0.2.
    struct Row {
        const char* name;
        std::vector<ScreenPass> passes;
        Color seen;
    } rows[] = {
        {"none", {}, {0.8f, 0.8f, 0.8f, 1}},
        {"invert", {pass("invert", kInvert)}, {0.2f, 0.2f, 0.2f, 1}},
        {"tint twice", {pass("tint", kTint, 2).set("uTint", Color{0.5f, 1, 1, 1}).set("uGain", 1.0f)},
         {0.2f, 0.8f, 0.8f, 1}},
        {"tint with an int, then invert",
         {pass("tint", kTint).set("uTint", Color{0.5f, 1, 1, 1}).set("uGain", 1.0f).set("uSwap", 1.0f),
          pass("invert", kInvert)},
         {0.2f, 0.2f, 0.6f, 1}},
        {"invert then tint",
         {pass("invert", kInvert), pass("tint", kTint).set("uTint", Color{0.5f, 1, 1, 1}).set("uGain", 2.0f)},
         {0.2f, 0.4f, 0.4f, 1}},
        // A parameter left out reads its declared value, not the one an earlier frame set.
        {"an unknown parameter is ignored", {pass("invert", kInvert).set("uNothing", 3.0f)}, {0.2f, 0.2f, 0.2f, 1}},
        {"a repeat of zero runs nothing", {pass("invert", kInvert, 0)}, {0.8f, 0.8f, 0.8f, 1}},
    };
    for (const Row& r : rows) {
        passes = r.passes;
        RgbaImage img = draw();
        EXPECT_TRUE(near(img.pixel(32, 32), r.seen, 4)) << r.name;
        // The second pixel, near a corner, shows that the passes cover the whole picture and not
        // just its middle.
        EXPECT_TRUE(near(img.pixel(1, 62), r.seen, 4)) << r.name << ": the corner";
    }
}

TEST_F(PassesTest, OnlyTheirCameraIsTouchedAndTheInterfaceIsDrawnAfter) {
    ASSERT_TRUE(expectGl());
    grey().setRect(Rect(0, 0, 0.5f, 1));
    // The name differs from "Camera", so the pass source gives this camera nothing.
    SceneObject* o = world.createObject("Other");
    o->transform().setPosition({0, 0, -3});
    Camera& other = o->addComponent<Camera>();
    other.clearSolid = true;
    other.backgroundColor = {0.8f, 0.8f, 0.8f, 1};
    other.setRect(Rect(0.5f, 0, 0.5f, 1));
    // A red square of the interface across both halves.
    SceneObject* canvas = world.createObject("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* box = world.createObject("Box");
    box->transform().setParent(&canvas->transform(), false);
    RectTransform& rt = RectTransform::of(*box);
    rt.setAnchorMin({0, 0});
    rt.setAnchorMax({0, 0});
    // With its pivot in the centre, the box covers x from 0 to 64 and y from 4 to 12, so both
    // pixels read at height 8 lie on it.
    rt.setAnchoredPosition({32, 8});
    rt.setSizeDelta({64, 8});
    box->addComponent<Image>().color = Color::red();
    passes = {pass("invert", kInvert)};
    world.step();
    RgbaImage img = draw();
    EXPECT_TRUE(near(img.pixel(16, 32), {0.2f, 0.2f, 0.2f, 1}, 4));  // left: its camera's
    EXPECT_TRUE(near(img.pixel(48, 32), {0.8f, 0.8f, 0.8f, 1}, 4));  // right: the other camera
    // Had the pass run after the interface, the red would have turned to cyan.
    EXPECT_TRUE(near(img.pixel(16, 8), Color::red(), 4));          // the interface, not inverted
    EXPECT_TRUE(near(img.pixel(48, 8), Color::red(), 4));
}

TEST_F(PassesTest, DepthAndTexturesReachThePass) {
    ASSERT_TRUE(expectGl());
    grey();
    meshObject(world, facingQuad(1), colored(Color::red()), {0, 0, 0});
    auto green = Texture2D::create(1, 1, "green");
    green->setPixels({Color::green()});
    green->apply();

    passes = {pass("depth", kDepth)};
    RgbaImage img = draw();
    Color32 nearPx = img.pixel(32, 32), clearPx = img.pixel(2, 2);
    EXPECT_GT(int(clearPx.r), 250);  // nothing drawn: the far end
    // Perspective depth is not linear: a surface a few units away is already close to the far
    // value, so only a small gap is asked for.
    EXPECT_LT(int(nearPx.r), int(clearPx.r) - 2);

    ScreenPass overlay = pass("overlay", kOverlay);
    // The pass is given the bare pointer, so `green` has to stay alive until the draw is done.
    overlay.textures = {{"uOverlay", green.get()}};
    passes = {overlay};
    EXPECT_TRUE(near(draw().pixel(32, 32), Color::green(), 4));  // and the texel size: 64 px across
}

TEST_F(PassesTest, ShaderThatFailsIsLoggedOnceAndSkipped) {
    ASSERT_TRUE(expectGl());
    grey();
    // The broken pass comes first, so the inverted grey at the end shows that it left the picture
    // unchanged for the next one.
    passes = {pass("broken", "void main() { nonsense; }"), pass("invert", kInvert)};
    LogCapture log;
    // Drawn twice on purpose: the single error expected below shows that the second frame does not
    // report the failure again. The capture starts before the first draw so as not to miss it.
    draw();
    RgbaImage img = draw();
    ASSERT_EQ(log.texts(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "shader program 'screen pass broken' failed to compile"));
    EXPECT_TRUE(near(img.pixel(32, 32), {0.2f, 0.2f, 0.2f, 1}, 4));  // the pass after it still runs
}

}  // namespace
