// The debug overlay: recorder lines, gizmos from gizmo callbacks, labels and label-pass textures,
// shown only when on.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "host/core/App.h"
#include "host/render/DebugDraw.h"
#include "host/render/Material.h"
#include "host/render/Texture2D.h"

using namespace host;

namespace {

// Draws a green wire cube round its object in gizmo mode.
struct GizmoProbe : Component {
    HOST_COMPONENT(GizmoProbe, Component)
public:
    void onDrawGizmos() override {
        DebugDraw::setGizmoColor(Color::green());
        // A size of 2 puts the faces 1 unit from the centre. The colour comes from the call above,
        // as this one takes none.
        DebugDraw::drawWireCube(transform().position(), {2, 2, 2});
    }
};
HOST_REGISTER(GizmoProbe)

struct OverlayTest : RenderFixture {
    OverlayTest() : RenderFixture(96, 64) {
        // The recorder is reached through static calls and shared by the tests, so it is emptied
        // here and again in the destructor.
        DebugDraw::clear();
        Camera& cam = camera({0, 0, -5});
        cam.clearSolid = true;
        cam.backgroundColor = Color::black();
    }
    // One white texel, so the red seen in the corner can only come from the material.
    std::shared_ptr<Texture2D> white = [] {
        auto t = Texture2D::create(1, 1, "white");
        t->setPixels({Color::white()});
        t->apply();
        return t;
    }();
    std::shared_ptr<Material> redMaterial = [] {
        auto m = Material::create("Standard");
        m->setColor(Color::red());
        return m;
    }();
    ~OverlayTest() override {
        DebugDraw::clear();
        // The test changes this global flag for each row, so it is put back for the tests that
        // follow.
        App::setDevelopmentBuild(false);
    }
    // Lines, gizmos and labels of this frame, drawn.
    RgbaImage frameWithDebug() {
        world.step();
        DebugDraw::line({-10, 0, 0}, {10, 0, 0}, Color::red());  // across the middle, at the origin
        DebugDraw::label({2, 2, 60, 20}, "Ag");                   // top-left corner, GUI rects run down
        DebugDraw::texture({80, 2, 14, 14}, white, redMaterial);   // top-right corner, tinted
        return draw();
    }
};

int count(const RgbaImage& img, Rect area, bool (*want)(Color32)) {
    int n = 0;
    for (int y = int(area.yMin()); y < int(area.yMax()); ++y)
        for (int x = int(area.xMin()); x < int(area.xMax()); ++x) n += want(img.pixel(x, y)) ? 1 : 0;
    return n;
}
// The gap between the limits leaves weakly blended pixels out: (120, 0, 0) counts as neither red
// nor light.
bool isRed(Color32 c) { return c.r > 150 && c.g < 60 && c.b < 60; }
bool isGreen(Color32 c) { return c.g > 150 && c.r < 60 && c.b < 60; }
bool isLight(Color32 c) { return c.r > 150 && c.g > 150 && c.b > 150; }

TEST_F(OverlayTest, ShowsLinesGizmosLabelsAndTexturesOnlyWhenOn) {
    ASSERT_TRUE(expectGl());
    world.createObject("Probe")->addComponent<GizmoProbe>();
    struct Row {
        const char* name;
        bool development, switched, expectShown;
    } rows[] = {{"release build", false, false, false},
                {"development build", true, false, true},
                {"switched on in a release build", false, true, true}};
    for (const Row& r : rows) {
        App::setDevelopmentBuild(r.development);
        // No row turns the switch off again, so the row that uses it stands last.
        if (r.switched) RenderSystem::setDebugOverlay(true);
        RgbaImage img = frameWithDebug();
        // Four pixel rows about the middle of the 64, where the line through the origin falls.
        int red = count(img, {0, 30, 96, 4}, isRed);
        int green = count(img, {0, 0, 96, 64}, isGreen);
        // Picture rows count upwards while GUI rects run down: the label's 2 to 22 from the top
        // are rows 42 to 62, inside this area.
        int label = count(img, {0, 40, 30, 24}, isLight);
        int texture = count(img, {80, 48, 14, 14}, isRed);
        EXPECT_EQ(red > 50, r.expectShown) << r.name << ": " << red;
        EXPECT_EQ(green > 20, r.expectShown) << r.name << ": " << green;
        EXPECT_EQ(label > 5, r.expectShown) << r.name << ": " << label;
        // The texture's rect lies on whole pixels, so its count is exact: 14 * 14 = 196, at rows
        // 64 - 16 = 48 and up. The other checks use loose limits.
        EXPECT_EQ(texture, r.expectShown ? 14 * 14 : 0) << r.name;
    }
}

}  // namespace
