// Terrains: heights, slopes, paint weights, details and trees of the data; the scene-data codecs and
// what bad data does; the heightfield collider under a falling box; the draws the renderer gets.
#include <gtest/gtest.h>

#include <cmath>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Camera.h"
#include "host/render/MeshFilter.h"
#include "host/render/Primitives.h"
#include "host/render/RenderSystem.h"
#include "host/render/Renderer.h"
#include "host/render/Texture2D.h"
#include "host/terrain/Terrain.h"
#include "host/terrain/TerrainDraw.h"

using namespace host;

namespace {

// 5 x 5 samples over 100 x 100 m, height range 100 m, rising along x by 1 m per metre (45 degrees).
std::shared_ptr<TerrainData> slope() {
    auto d = std::make_shared<TerrainData>();
    // The resolution comes before the heights because setHeights checks the count against it: 5 x
    // 5 needs 25 samples.
    d->setHeightmapResolution(5);
    d->setSize({100, 100, 100});
    std::vector<float> h;
    // Row by row, with x running along the columns, so sample (r, c) sits at r * 5 + c. The float
    // divisor matters: 4.0f gives 0, 0.25, 0.5, 0.75, 1, while integer division would give 0 up to
    // the last column.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) h.push_back(c / 4.0f);
    EXPECT_TRUE(d->setHeights(std::move(h)));
    return d;
}

TEST(TerrainData, InterpolatedHeightAndSteepnessOnAKnownSlope) {
    auto d = slope();
    struct Row {
        const char* name;
        // x and z are fractions of the terrain's size, not metres: x = 0.3 is 30 m along and so 30
        // m up, whatever z is. In the last row 1.5 and -1 clamp to 1 and 0, which gives the top
        // edge's 100 m.
        float x, z, height, steep;
    } rows[] = {
        {"foot", 0, 0, 0, 45},         {"between samples", 0.3f, 0.7f, 30, 45},
        {"top edge", 1, 0.5f, 100, 45}, {"outside clamps", 1.5f, -1, 100, 45},
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(d->getInterpolatedHeight(r.x, r.z), r.height, 1e-3f) << r.name;
        EXPECT_NEAR(d->getSteepness(r.x, r.z), r.steep, 1e-2f) << r.name;
    }
    Vector3 n = d->getInterpolatedNormal(0.5f, 0.5f);
    // A rise of 1 per metre along x has the normal (-1, 1, 0), which at unit length gives x =
    // -0.7071.
    EXPECT_NEAR(n.x, -std::sqrt(0.5f), 1e-4f) << "leans away from the rise";
    EXPECT_NEAR(n.z, 0, 1e-5f);

    // Data that never received heights must still answer, and as level ground.
    auto flat = std::make_shared<TerrainData>();
    EXPECT_NEAR(flat->getSteepness(0.5f, 0.5f), 0, 1e-4f);
    Bounds b = d->bounds();
    EXPECT_EQ(b.min(), (Vector3{0, 0, 0}));
    EXPECT_EQ(b.max(), (Vector3{100, 100, 100}));
}

TEST(TerrainData, BadHeightsAreRefusedOrClampedWithAWarning) {
    auto d = slope();
    LogCapture log;
    EXPECT_FALSE(d->setHeights(std::vector<float>(24, 0.5f))) << "a height map of the wrong size";
    // Counted before the next refusal, so the single error belongs to the map of 24 samples.
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_NEAR(d->getInterpolatedHeight(1, 0), 100, 1e-3f) << "left as it was";
    // Two values do fit a 2 x 1 block, so only the position is wrong: starting at column 4, it
    // would reach column 5, and the last one is 4.
    EXPECT_FALSE(d->setHeights(4, 4, 2, 1, {0, 0})) << "a block that overhangs the grid";

    std::vector<float> h(25, 0.5f);
    h[0] = -2;
    h[1] = 3;
    // NaN needs its own care, since comparisons with it are false and a plain range check can let
    // it through; it has to end up as 0.
    h[2] = NAN;
    ASSERT_TRUE(d->setHeights(h));
    EXPECT_TRUE(log.containsPart(LogLevel::Warning, "clamped"));
    EXPECT_EQ(d->height(0, 0), 0.0f);
    // height takes the row first, then the column: h[1] is (0, 1), and its 3 is cut to 1.
    EXPECT_EQ(d->height(0, 1), 1.0f);
    EXPECT_EQ(d->height(0, 2), 0.0f);
    EXPECT_EQ(d->height(3, 3), 0.5f);
}

TEST(TerrainData, SplatWeightsDetailsAndTreesReadBack) {
    TerrainData d;
    d.setAlphamapResolution(4);
    d.setSplatPrototypes({{Texture2D::create(2, 2, "Grass"), {10, 10}}, {Texture2D::create(2, 2, "Dirt"), {5, 5}}});
    ASSERT_EQ(d.alphamapLayers(), 2);
    EXPECT_EQ(d.getAlphamaps(3, 3, 1, 1), (std::vector<float>{1, 0})) << "new maps paint layer 0";
    // The block starts at x = 1, y = 2 and is 3 cells wide and 1 high. The weights of a cell lie
    // side by side, so the six floats are three pairs: cell 1 gets 0.25 and 0.75, cell 2 gets 0.6
    // and 0.4, cell 3 gets 0.1 and 0.9.
    ASSERT_TRUE(d.setAlphamaps(1, 2, 3, 1, {0.25f, 0.75f, 0.6f, 0.4f, 0.1f, 0.9f}));
    EXPECT_EQ(d.getAlphamaps(1, 2, 1, 1), (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(d.getAlphamaps(2, 2, 1, 1), (std::vector<float>{0.6f, 0.4f}));
    EXPECT_EQ(d.getAlphamaps(9, 2, 1, 1), (std::vector<float>{0.1f, 0.9f})) << "outside: the edge cell";
    // Eight floats are the right count for 2 x 2 cells of two layers; the refusal is for reaching
    // cell 4 on a grid that ends at 3.
    EXPECT_FALSE(d.setAlphamaps(3, 3, 2, 2, std::vector<float>(8, 0)));

    d.setDetailResolution(8);
    d.setDetailPrototypes({DetailPrototype{}});
    std::vector<int32_t> dens(64, 0);
    dens[2 * 8 + 5] = 5;  // row 2, column 5
    ASSERT_TRUE(d.setDetailLayer(0, 0, 8, 8, 0, dens));
    // The getter takes x before y, the reverse of the row-first index used to fill dens.
    EXPECT_EQ(d.getDetailLayer(5, 2, 1, 1, 0), (std::vector<int32_t>{5}));
    EXPECT_TRUE(d.getDetailLayer(0, 0, 8, 8, 1).empty()) << "no such layer";

    TreeInstance t;
    t.position = {0.5f, 0, 0.25f};
    t.prototypeIndex = 1;
    // The same instance twice counts as two trees; duplicates are not merged.
    d.setTreeInstances({t, t});
    EXPECT_EQ(d.treeInstanceCount(), 2);
}

TEST(TerrainCodecs, SceneDataRoundTripsAndWrongSizesAreRefused) {
    std::vector<float> h = {0, 0.25f, 0.5f, 1};
    std::vector<float> back;
    ASSERT_TRUE(Terrain::decodeHeights(Terrain::encodeHeights(h), 2, back));
    // The heights may lose a little in the encoding; 1e-4 of a 100 m range is 1 cm.
    for (size_t i = 0; i < h.size(); ++i) EXPECT_NEAR(back[i], h[i], 1e-4f);
    EXPECT_FALSE(Terrain::decodeHeights(Terrain::encodeHeights(h), 3, back)) << "3 x 3 wanted";
    EXPECT_FALSE(Terrain::decodeHeights("not base64!", 2, back));

    TreeInstance t;
    t.position = {0.25f, 0.5f, 0.75f};
    t.widthScale = 1.5f;
    t.heightScale = 0.75f;
    t.rotation = mathf::PI;
    t.prototypeIndex = 2;
    std::vector<TreeInstance> trees;
    ASSERT_TRUE(Terrain::decodeTrees(Terrain::encodeTrees({t}), trees));
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_NEAR(trees[0].position.z, 0.75f, 1e-4f);
    EXPECT_NEAR(trees[0].widthScale, 1.5f, 1e-6f);
    EXPECT_NEAR(trees[0].rotation, mathf::PI, 1e-6f);
    EXPECT_EQ(trees[0].prototypeIndex, 2);
}

// Gives each test its own world. make() puts the terrain's corner at (-50, -10, -50), so a 100 m
// square is centred on x = 0, z = 0 with its base at y = -10.
struct TerrainWorld : ::testing::Test {
    World world;
    Terrain* make() {
        SceneObject* o = world.createObject("Ground");
        o->transform().setPosition({-50, -10, -50});
        return &o->addComponent<Terrain>();
    }
};

TEST_F(TerrainWorld, SceneDataBuildsTheTerrainAndBadDataLeavesItFlat) {
    // The four heights are two rows along z: 0 at z = 0 and 1 at z = 40, which is 20 m up. At z =
    // 10, a quarter of the way, the ground is at 5 m. The bytes 0 and 255 become the weights 0 and
    // 1. The second terrain offers two samples where nine are needed.
    std::string json = R"({"objects": [{"id": 1, "name": "Ground", "position": [0, 0, 0], "components": [
        {"type": "Terrain", "fields": {"size": [40, 20, 40], "heightmapResolution": 2,
         "heightsData": ")" + Terrain::encodeHeights({0, 0, 1, 1}) + R"(",
         "alphamapResolution": 1, "splatLayers": [{"name": "Grass"}, {"name": "Rock"}],
         "splatData": ")" + Terrain::encodeBytes({0, 255}) + R"("}}]},
        {"id": 2, "name": "Broken", "position": [100, 0, 0], "components": [
        {"type": "Terrain", "fields": {"heightmapResolution": 3, "heightsData": ")" + Terrain::encodeHeights({1, 1}) + R"("}}]}]})";
    LogCapture log;
    // A terrain with bad data does not fail the scene: the build succeeds, and the fault is
    // reported only in the log.
    ASSERT_TRUE(world.buildFromSceneText(json, "T"));
    std::vector<Terrain*> all = Terrain::activeTerrains();
    ASSERT_EQ(all.size(), 2u);
    TerrainData& d = *all[0]->terrainData();
    EXPECT_NEAR(d.getInterpolatedHeight(0.5f, 1), 20, 1e-3f) << "the far row is at the top";
    EXPECT_NEAR(all[0]->sampleHeight({20, 50, 10}), 5, 1e-3f);
    ASSERT_EQ(d.alphamapLayers(), 2);
    EXPECT_EQ(d.splatPrototypes()[1].texture->name(), "Rock");
    EXPECT_EQ(d.getAlphamaps(0, 0, 1, 1), (std::vector<float>{0, 1}));
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "Terrain 'Broken': the height map does not hold 3 x 3 samples"));
    EXPECT_NEAR(all[1]->terrainData()->getInterpolatedHeight(0.5f, 0.5f), 0, 1e-6f);
    EXPECT_EQ(Terrain::terrainsUnder(all[0]->sceneObject()).size(), 1u);
}

TEST_F(TerrainWorld, TheHeightfieldColliderFollowsTheHeightsAndCarriesAFallingBox) {
    Terrain* t = make();
    t->setTerrainData(slope());  // 100 m square from (-50, -10, -50), rising 1 m per metre along x
    // The test adds no collider itself; one must come with the terrain.
    ASSERT_NE(t->sceneObject().getComponent<HeightfieldCollider>(), nullptr);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 200, 0}, Vector3::down(), &hit));
    EXPECT_NEAR(hit.point.y, 40, 0.05f) << "half way up: 50 m above the base at -10";

    // 0.2 of the 100 m range is 20 m, which is world height 10 on a base at -10. The heights go
    // straight into the shared data, not through the terrain, so the collider has to notice the
    // change.
    std::vector<float> flat(25, 0.2f);
    t->terrainData()->setHeights(flat);
    world.step(0.02f);  // the collider takes the new heights in the frame
    SceneObject* box = world.createObject("Box");
    box->transform().setPosition({10, 30, 10});
    box->addComponent<BoxCollider>();
    box->addComponent<Rigidbody>();
    // Three seconds of simulated time, enough to fall about 20 m under ordinary gravity and come
    // to rest. The centre then lies half a box above the ground: 10 + 0.5.
    world.stepFrames(150, 0.02f);
    EXPECT_NEAR(box->transform().position().y, 10.5f, 0.1f) << "rests on the ground at 20 - 10 m";
    // sampleHeight includes the object's own y, unlike the heights read from the data: 20 - 10 =
    // 10.
    EXPECT_NEAR(t->sampleHeight({0, 0, 0}), 10, 1e-3f);
}

TEST(TerrainDraw, PatchesCoverTheGridAndDetailChunksGrowTheirDensity) {
    auto d = slope();
    auto patch = buildTerrainPatch(*d, 0, 0, 4, 4);
    // Four cells a side need five vertices a side, and each cell is two triangles of three
    // indices: 16 * 6 = 96.
    EXPECT_EQ(patch->vertexCount(), 25);
    EXPECT_EQ(patch->triangles().size(), 4u * 4 * 6);
    EXPECT_EQ(patch->bounds().max(), (Vector3{100, 100, 100}));
    // The first triangle faces up (clockwise seen from above).
    const auto& v = patch->vertices();
    auto tri = patch->triangles();
    Vector3 n = Vector3::cross(v[tri[1]] - v[tri[0]], v[tri[2]] - v[tri[0]]);
    EXPECT_GT(n.y, 0);

    d->setDetailResolution(32);
    d->setDetailPrototypes({DetailPrototype{}});
    EXPECT_EQ(buildDetailChunk(*d, 0, 0), nullptr) << "nothing grows";
    std::vector<int32_t> dens(32 * 32, 0);
    // Index 3 is row 0, column 3, and index 40 is row 1, column 8. Both fall in chunk (0, 0), so
    // it grows 2 + 3 = 5 tufts of eight vertices, while chunk (1, 1) has none and stays null.
    dens[3] = 2;
    dens[40] = 3;
    d->setDetailLayer(0, 0, 32, 32, 0, dens);
    auto chunk = buildDetailChunk(*d, 0, 0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->vertexCount(), 5 * 8) << "two crossed quads per tuft";
    EXPECT_EQ(buildDetailChunk(*d, 1, 1), nullptr);
}

TEST_F(TerrainWorld, TheRendererGetsPatchesTreesAndGrassOnlyWhileTheFlagIsOn) {
    SceneObject* camObj = world.createObject("Main Camera");
    camObj->setTag("MainCamera");
    Camera& cam = camObj->addComponent<Camera>();
    camObj->transform().setPosition({0, 60, -60});
    camObj->transform().lookAt({0, 0, 0});

    SceneObject* prefab = createPrimitive(PrimitiveType::Cube);
    // The prefab is an object in the scene too, and its own draw would add one to both counts.
    // Trees must be drawn even though this renderer is off.
    prefab->getComponent<MeshRenderer>()->setEnabled(false);  // drawn only through the terrain
    Terrain* t = make();
    auto d = slope();
    d->setTreePrototypes({{Ref<SceneObject>(prefab)}});
    TreeInstance tree;
    // Halfway along each axis is the middle of the slope, world (0, 40, 0), in front of the
    // camera. Both trees share the spot and must still give two draws.
    tree.position = {0.5f, 0.5f, 0.5f};
    d->setTreeInstances({tree, tree});
    d->setDetailResolution(16);
    d->setDetailPrototypes({DetailPrototype{}});
    d->setDetailLayer(0, 0, 16, 16, 0, std::vector<int32_t>(256, 1));
    t->setTerrainData(d);
    (void)cam;

    FrameData frame;
    RenderSystem::buildFrame(frame, 64, 64);
    ASSERT_EQ(frame.cameras.size(), 1u);
    // The count is taken now because the same frame is filled again below; the second build must
    // replace the draws, not add to them, for the count to drop to 1.
    size_t withFlag = frame.cameras[0].opaque.size();
    t->drawTreesAndFoliage = false;
    RenderSystem::buildFrame(frame, 64, 64);
    size_t without = frame.cameras[0].opaque.size();
    EXPECT_EQ(without, 1u) << "one patch on a 5 x 5 grid";
    // A lower bound, as the number of grass chunks drawn is left open: 1 patch + 2 trees + 1 chunk
    // makes at least 4.
    EXPECT_GE(withFlag, without + 2 + 1) << "two trees and at least one grass chunk";
}

}  // namespace
