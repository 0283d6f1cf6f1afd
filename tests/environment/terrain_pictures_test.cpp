// The demo valley's terrain drawn headless: close up in the meadow (paint, detail grass and the grass
// generator's tufts) and from the hills (terrain trees, and map trees past the billboard distance as
// billboards). The pictures are kept under the build folder (artefacts/) for a person to look at.
#include <gtest/gtest.h>

#include "EnvFixture.h"
#include "environment/GrassGeneratorForMeshWorld.h"
#include "environment/TreeBillboard.h"
#include "environment/TreeStandIns.h"
#include "host/core/Files.h"
#include "host/core/Screen.h"
#include "host/render/Lighting.h"
#include "host/render/RenderSystem.h"
#include "tools/DemoTerrain.h"

using namespace host;

namespace {

// Builds the whole valley in code: terrain, sun, a ring of trees and a grass generator, drawn
// through a headless backend. The backend, the tree list and the billboard manager's state are
// static, so they are cleared on the way in and, in part, on the way out.
struct TerrainPictures : EnvWorld {
    Terrain* terrain = nullptr;
    GrassGeneratorForMeshWorld* grass = nullptr;
    BillboardManager* billboards = nullptr;

    TerrainPictures() {
        Screen::setSize(480, 270);
        RenderSystem::attach(RenderBackends::createHeadless(), false);
        TreeBillboard::treeBillbs.clear();
        BillboardManager::forceReset();
        Light& sun = world.createObject("Sun")->addComponent<Light>();
        sun.transform().setEulerAngles({40, -30, 0});
        cam->setFarClipPlane(500);
        terrain = &demoterrain::make(world);
        demoterrain::build(*terrain);
        billboards = &world.createObject("BillboardManager")->addComponent<BillboardManager>();
        // A ring of map trees round the meadow.
        for (int i = 0; i < 24; ++i) {
            // 24 trees at 15 degree steps, 95 metres from the origin: tree 0 stands at (95, 0, 0)
            // and tree 6 at (0, 0, 95).
            float a = i * 2 * mathf::PI / 24;
            SceneObject* t = world.createObject("Tree");
            t->transform().setPosition({95 * std::cos(a), 0, 95 * std::sin(a)});
            // Cycles through the enum values 3, 4 and 5. Shape and billboard get the same type so
            // that a tree keeps its look when it changes to a billboard.
            TreeType type = static_cast<TreeType>(3 + i % 3);
            t->addComponent<TreeStandInShape>().treeType = type;
            t->addComponent<TreeBillboard>().treeType = type;
        }
        grass = &world.createObject("GrassGenerator")->addComponent<GrassGeneratorForMeshWorld>();
        grass->bRealtimeGeneration = true;
        grass->grassTypes = {GrassTypeDef{}, GrassTypeDef{}};
        grass->grassTypes[0].scale = 1.1f;
        grass->grassTypes[1].scale = 0.8f;
        grass->uvRects = {UVRect{}, UVRect{}};
        // The two types share one texture, the first taking its left half and the second its right
        // half.
        grass->uvRects[0].uvs = {{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}};
        grass->uvRects[1].uvs = {{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}};
        grass->savedChances = {1, 0.5f};
        world.step(0.02f);
        GrassGeneratorForMeshWorld::onGrassDrawSettingChanged(1);
        grass->onGameReady();
    }
    // This body runs before the base class tears the world down, so the backend is detached while
    // the scene objects still exist.
    ~TerrainPictures() override {
        RenderSystem::attach(nullptr, false);
        BillboardManager::forceReset();
    }

    // Moves the camera, then lets three seconds pass so that grass cells and trees react to the
    // new place, and forces the billboard updates through before the capture. Otherwise the
    // picture could show a half-finished change. A failed capture is reported but does not end the
    // test.
    RgbaImage shoot(Vector3 from, Vector3 at, const std::string& file) {
        cam->transform().setPosition(from);
        cam->transform().lookAt(at);
        run(3);
        BillboardManager::doForcedUpdateFramesSafe(1000);
        RgbaImage img;
        EXPECT_TRUE(RenderSystem::capture(img));
        EXPECT_TRUE(writePng(artefact(file), img));
        return img;
    }
};

// Share of pixels whose green exceeds both red and blue, over rows y0 up to but not including y1.
// Every third column is sampled, 160 a row at a width of 480. Row 0 is the bottom of the picture,
// and an empty range gives 0 instead of dividing by zero.
float greenShare(const RgbaImage& img, int y0, int y1) {
    int green = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img.width; x += 3, ++n)
            if (Color32 p = img.pixel(x, y); p.g > p.r && p.g > p.b) ++green;
    return n ? float(green) / float(n) : 0;
}

TEST_F(TerrainPictures, TheMeadowCloseUpAndTheValleyFromTheHills) {
    ASSERT_FALSE(RenderSystem::backend()->isNull());
    RgbaImage meadow = shoot({-40, 1.7f, 30}, {-20, 0.5f, 55}, "terrain_meadow.png");
    EXPECT_GT(grass->cells.size(), 20u) << "cells round the camera";
    size_t tufts = 0;
    for (const auto& c : grass->cells)
        if (c) tufts += c->grass.size();
    EXPECT_GT(tufts, 500u) << "the meadow is painted grass";
    EXPECT_GT(greenShare(meadow, 0, meadow.height / 3), 0.6f) << "grass below the horizon";
    EXPECT_GT(RenderSystem::lastStats().triangles, 20000) << "detail grass and tufts drawn";

    // From z = -215 the nearest ring trees are about 130 metres away and the farthest over 310, so
    // only part of the ring has to be in billboard mode.
    RgbaImage hills = shoot({0, 45, -215}, {0, 0, 0}, "terrain_valley.png");
    int inBillboard = 0;
    for (const auto& t : TreeBillboard::treeBillbs)
        if (t && t->bBillboardMode) ++inBillboard;
    EXPECT_GT(inBillboard, 10) << "the far side of the ring shows billboards";
    EXPECT_GT(greenShare(hills, 0, hills.height / 2), 0.3f);

    // Zoomed on the ring from the middle: every ring tree is a billboard now.
    cam->setFieldOfView(12);
    // From the middle all ring trees are equally far, so one answer must hold for every one of
    // them. The camera looks along +x, straight at tree 0.
    RgbaImage ring = shoot({0, 4, 0}, {95, 6, 0}, "terrain_billboards.png");
    for (const auto& t : TreeBillboard::treeBillbs) EXPECT_TRUE(t && t->bBillboardMode);
    // Walks up the middle column from half height, where tree 0 stands, and counts pixels that are
    // greener than blue and dark overall.
    int dark = 0;  // the billboard's crown against the sky and hills
    for (int y = ring.height / 2; y < ring.height; ++y)
        if (Color32 p = ring.pixel(ring.width / 2, y); p.g > p.b && p.r + p.g + p.b < 300) ++dark;
    EXPECT_GT(dark, 10);
}

}  // namespace
