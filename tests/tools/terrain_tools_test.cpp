// The terrain tools: the dominant paint layer, noise heights, tree removal on layer 1 and the
// filling of the grass detail layer with its ray, sphere and five-ray checks.
#include <gtest/gtest.h>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/Texture2D.h"
#include "host/terrain/Terrain.h"
#include "tools/TerrainInspectorTools.h"

using namespace host;

namespace {

// Ground shared by the tests. A position picks its paint cell by x for the column and z for the
// row, 5 m to a cell: x = 7, z = 2 gives column 1, row 0, the rock cell.
struct TerrainTools : ::testing::Test {
    World world;
    Terrain* ter = nullptr;
    TerrainInspectorTools* tools = nullptr;

    // 10 x 10 m at the origin, 2 x 2 paint cells of two layers "Grass" and "Rock".
    TerrainTools() {
        SceneObject* o = world.createObject("Terrain");
        ter = &o->addComponent<Terrain>();
        auto d = std::make_shared<TerrainData>();
        // Eleven samples span ten gaps, so heights lie 1 m apart, matching the 1 m detail cells
        // set below. Heights are stored as fractions of the 10 m size: 0.2 stands for 2 m.
        d->setHeightmapResolution(11);
        d->setSize({10, 10, 10});
        d->setAlphamapResolution(2);
        d->setSplatPrototypes({{Texture2D::create(1, 1, "Grass"), {1, 1}}, {Texture2D::create(1, 1, "Rock"), {1, 1}}});
        // Cells [row][column]: (0,0) grass, (0,1) rock, (1,0) a tie, (1,1) nothing.
        d->setAlphamaps(0, 0, 2, 2, {1, 0, 0.2f, 0.8f, 0.5f, 0.5f, 0, 0});
        d->setDetailResolution(10);
        d->setDetailPrototypes({DetailPrototype{}});
        ter->setTerrainData(d);
        tools = &o->addComponent<TerrainInspectorTools>();
    }
    TerrainData& data() { return *ter->terrainData(); }
};

// The edge rows guard the index range: x = 10 scales to 10 / 10 * 2 = 2, one past the last column,
// so the lookup has to fall back to column 1.
TEST_F(TerrainTools, TheDominantLayerTakesTiesToTheLowerIndex) {
    struct Row {
        const char* name;
        Vector3 at;
        int layer;
        const char* texture;
    } rows[] = {
        {"grass cell", {2, 0, 2}, 0, "Grass"},
        {"rock cell", {7, 0, 2}, 1, "Rock"},
        {"a tie", {2, 0, 7}, 0, "Grass"},
        {"all weights 0", {7, 0, 7}, 0, "Grass"},
        {"the far edge reads the edge cell", {10, 0, 10}, 0, "Grass"},
        {"far edge of the rock cell", {10, 0, 0}, 1, "Rock"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(tools->GetMainTexture(r.at), r.layer) << r.name;
        auto tex = TerrainInspectorTools::GetMainTextureTex(*ter, r.at);
        ASSERT_NE(tex, nullptr) << r.name;
        EXPECT_EQ(tex->name(), r.texture) << r.name;
    }
    EXPECT_EQ(TerrainInspectorTools::GetTextureMix(*ter, {7, 0, 2}), (std::vector<float>{0.2f, 0.8f}));
    TerrainInspectorTools& lone = world.createObject("NoTerrain")->addComponent<TerrainInspectorTools>();
    // Without a Terrain on its object the tool answers -1, which cannot be mistaken for a layer
    // index.
    EXPECT_EQ(lone.GetMainTexture({0, 0, 0}), -1);
    data().setSplatPrototypes({});
    EXPECT_EQ(TerrainInspectorTools::GetMainTextureTex(*ter, {2, 0, 2}), nullptr) << "no prototypes";
}

TEST_F(TerrainTools, ZeroThenAddNoiseEqualsSetNoise) {
    tools->noise1_perPreScale = 0.37f;
    tools->noise1_perPostScale = 0.6f;
    tools->SetNoise1();
    std::vector<float> set = data().getHeights();
    tools->ZeroHeight();
    for (float h : data().getHeights()) EXPECT_EQ(h, 0.0f);
    tools->AddNoise1();
    // Exact comparison of floats works here because adding to a height of 0 does not round.
    EXPECT_EQ(data().getHeights(), set);
    // Two flat results would also be equal, so the spread between highest and lowest sample shows
    // that the noise did something.
    float spread = *std::max_element(set.begin(), set.end()) - *std::min_element(set.begin(), set.end());
    EXPECT_GT(spread, 0.05f) << "the noise shapes the ground";
}

// Tree positions are fractions of the terrain size: 0.7 and 0.2 mean x = 7, z = 2, the rock cell.
// The tree on the tie stays, since a tie counts as layer 0. The rock tree is listed twice, at both
// ends, so two go and the kept ones close up in their old order, with prototype 3 at index 1.
TEST_F(TerrainTools, TreesWhereLayerOneDominatesAreRemoved) {
    TreeInstance onRock, onGrass, onTie;
    onRock.position = {0.7f, 0, 0.2f};
    onGrass.position = {0.2f, 0, 0.2f};
    onTie.position = {0.2f, 0, 0.7f};
    onTie.prototypeIndex = 3;
    data().setTreeInstances({onRock, onGrass, onTie, onRock});
    LogCapture log;
    tools->RemoveVegetationFromSplat1();
    EXPECT_TRUE(log.contains(LogLevel::Info, "Removed count: 2, now trees 2"));
    ASSERT_EQ(data().treeInstanceCount(), 2);
    EXPECT_EQ(data().treeInstances()[1].prototypeIndex, 3) << "kept unchanged";
}

TEST_F(TerrainTools, GrassFillsFlatCellsUnlessSomethingStandsAbove) {
    AutoTerrainGrass& grass = ter->sceneObject().addComponent<AutoTerrainGrass>();
    // Steep on the right half: columns from 5 on rise 2 m per metre.
    std::vector<float> h(121, 0);
    for (int r = 0; r < 11; ++r)
        for (int c = 6; c < 11; ++c) h[r * 11 + c] = (c - 5) * 0.2f;
    data().setHeights(h);
    grass.PlaceGrass_NoRays();
    // The column comes first in these calls, then the row: (8, 1) is column 8 in row 1, on the
    // slope.
    EXPECT_EQ(data().getDetailLayer(1, 1, 1, 1, 0)[0], 5) << "flat";
    EXPECT_EQ(data().getDetailLayer(8, 1, 1, 1, 0)[0], 0) << "steep";
    grass.ClearDetailMaps();
    EXPECT_EQ(data().getDetailLayer(1, 1, 1, 1, 0)[0], 0);

    // A slab 30 m above cell (row 2, column 2): its top at 30.5 m lies above 35 - 10, below 35 - 0.5.
    SceneObject* slab = world.createObject("Slab");
    slab->transform().setPosition({2, 30, 2});
    slab->transform().setLocalScale({0.4f, 1, 0.4f});
    slab->addComponent<BoxCollider>();
    world.step(0.02f);
    struct Row {
        const char* name;
        void (AutoTerrainGrass::*op)();
        int density;
    } rows[] = {
        {"a ray is blocked", &AutoTerrainGrass::PlaceGrass_Rays, 0},
        {"a sphere of 10 reaches it", &AutoTerrainGrass::PlaceGrass_SphereCastR10, 0},
        {"a sphere of 0.5 stops above it", &AutoTerrainGrass::PlaceGrass_SphereCastR05, 5},
    };
    // The operations run one after another on the same layer without a clear between them, so the
    // last row also shows that a pass turns an earlier 0 back into 5.
    for (const Row& r : rows) {
        (grass.*r.op)();
        EXPECT_EQ(data().getDetailLayer(2, 2, 1, 1, 0)[0], r.density) << r.name;
    }
    grass.PlaceGrass_Rays();
    EXPECT_EQ(data().getDetailLayer(0, 0, 1, 1, 0)[0], 5) << "the terrain itself blocks nothing";

    // Only under the +z ray of cell (row 6, column 1): p = (1, 0, 6), that ray at (1, 0, 7).
    slab->transform().setPosition({1, 5, 7});
    world.step(0.02f);
    // The slab is 0.4 m wide, so it covers z from 6.8 to 7.2: the ray 1 m along +z hits it, while
    // the one at z = 6 passes by. One blocked ray of the five is enough to keep the cell empty.
    grass.PlaceGrass_MultiRayR1();
    EXPECT_EQ(data().getDetailLayer(1, 6, 1, 1, 0)[0], 0);
    grass.PlaceGrass_Rays();
    EXPECT_EQ(data().getDetailLayer(1, 6, 1, 1, 0)[0], 5) << "a single ray misses it";
}

}  // namespace
