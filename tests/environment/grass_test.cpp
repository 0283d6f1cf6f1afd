// Grass around the camera: which surfaces take tufts, how many cells a check makes and shows, the
// tuft geometry and its cut, the grass setting, bad settings, and the cells a far jump leaves behind.
#include <gtest/gtest.h>

#include <cmath>

#include "EnvFixture.h"
#include "environment/GrassGeneratorForMeshWorld.h"
#include "environment/GrassableMesh.h"
#include "host/core/Log.h"
#include "host/physics/Collider.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "host/render/Texture2D.h"
#include "host/terrain/Terrain.h"

using namespace host;

namespace {

// Fixture with a ready-made generator that has one tuft type. The type, texture and chance lists
// each hold a single entry, so a cut tuft can be expected to report type 0.
struct Grass : EnvWorld {
    GrassGeneratorForMeshWorld* gen = nullptr;

    Grass() {
        gen = &world.createObject("GrassGen")->addComponent<GrassGeneratorForMeshWorld>();
        gen->grassTypes = {GrassTypeDef{}};
        gen->uvRects = {UVRect{}};
        gen->savedChances = {1};
        gen->bRealtimeGeneration = true;
    }
    // The draw setting and the fast-load flag are static and outlive the world, so a test that
    // changes them would alter the next one without this reset.
    ~Grass() override {
        GrassGeneratorForMeshWorld::settings_drawGrass = 1;
        GrassCell::bFastLoad = false;
    }

    // A flat marked ground of `half` metres each way from the origin.
    SceneObject* ground(float half, bool grassy = true) {
        // The box is one unit high, so a centre at -0.5 puts its top face at y = 0, the height the
        // tests use for tufts and cuts.
        SceneObject* g = world.createObject("Ground");
        g->transform().setPosition({0, -0.5f, 0});
        g->transform().setLocalScale({2 * half, 1, 2 * half});
        g->addComponent<BoxCollider>();
        if (grassy) g->addComponent<GrassableMesh>().bAlwaysIsGrass = true;
        return g;
    }
    // Brings the generator to the state most tests start from: one step with the new objects,
    // grass switched on, the game reported ready, and no wait before the next check. The cells
    // themselves appear only in the steps that follow.
    void ready() {
        world.step(0.02f);
        GrassGeneratorForMeshWorld::settings_drawGrass = 1;
        gen->onGameReady();
        gen->updateDelay = 0;
    }
    // Counts the entries that hold a cell, hidden cells included, so it tells what was generated
    // and not what is on show.
    size_t liveCells() const {
        size_t n = 0;
        for (const auto& c : gen->cells) n += c ? 1 : 0;
        return n;
    }
};

TEST_F(Grass, CellCoordinatesRoundHalvesToEven) {
    struct Row {
        float v;
        int cell;
    } rows[] = {{16, 0}, {48, 2}, {-16, 0}, {-48, -2}, {47.9f, 1}, {80, 2}};
    for (const Row& r : rows) EXPECT_EQ(gen->cellCoord(r.v), r.cell) << r.v;
}

// A disc of radius 3 holds 29 whole-number cells (x * x + z * z <= 9) and a disc of radius 6 holds
// 113. The first check takes all 29, then adds cells while at most 36 are pending; the one added
// at exactly 36 makes 37.
TEST_F(Grass, TheFirstCheckMakesTheShownDiscAndCachesUpToTheBudget) {
    ground(400);
    ready();
    world.step(0.02f);
    // 29 cells in the shown disc, then the disc of 6 takes cells while pending stays within 36.
    EXPECT_EQ(liveCells(), 37u);
    EXPECT_NE(world.find("Cell_0_0"), nullptr);
    EXPECT_NE(world.find("Cell_-3_0"), nullptr);
    run(40, 0.05f);  // every cell finishes; later checks generate the rest of the wider disc
    EXPECT_EQ(liveCells(), 113u) << "the generated-ahead disc of radius 6";
    GrassCell* c = gen->findCell(1, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->bRuntimeGenerationInProgress);
    EXPECT_TRUE(c->bMeshInstantiated);
    EXPECT_EQ(c->grass.size(), 49u) << "7 x 7 samples, all over grass";
    MeshFilter* mf = c->sceneObject().getComponent<MeshFilter>();
    ASSERT_NE(mf, nullptr);
    // Each tuft has 12 vertices, three blades of four corners, so 49 tufts give 588.
    EXPECT_EQ(mf->sharedMesh()->vertexCount(), 49 * 12);
    EXPECT_TRUE(c->sceneObject().activeSelf()) << "shown";
    // Cell (5, 0) is five cells from the camera's: inside the generated radius of 6 but outside
    // the shown radius of 3.
    EXPECT_FALSE(gen->findCell(5, 0)->sceneObject().activeSelf()) << "generated ahead, hidden";
}

// Each row probes the same spot on a fresh slope. The tilt limit is inclusive at 45 degrees, and a
// mark on a parent overrules the GrassableMesh on the child.
TEST_F(Grass, OnlyMarkedFlatEnoughSurfacesTakeTufts) {
    ready();
    GrassCell* cell = gen->registerCell(0, 0);
    struct Row {
        const char* name;
        float tilt;
        bool marked;
        bool below;
        size_t tufts;
    } rows[] = {
        {"45 degrees", 45, true, false, 1},
        {"46 degrees", 46, true, false, 0},
        {"unmarked", 0, false, false, 0},
        {"under a no-grass mark", 0, true, true, 0},
    };
    for (const Row& r : rows) {
        // The cell is shared by the rows, so its tufts are dropped first; otherwise the count
        // would include those of earlier rows.
        cell->grass.clear();
        SceneObject* parent = world.createObject("Parent");
        if (r.below) parent->addComponent<DontPlaceGrassOnMyChildren>();
        SceneObject* g = world.createObject("Slope");
        g->transform().setParent(&parent->transform());
        g->transform().setLocalScale({20, 1, 20});
        g->transform().setEulerAngles({0, 0, r.tilt});
        g->addComponent<BoxCollider>();
        if (r.marked) g->addComponent<GrassableMesh>().bAlwaysIsGrass = true;
        world.step(0.02f);
        gen->tryToPlaceGrass2(0, 0, *cell);
        EXPECT_EQ(cell->grass.size(), r.tufts) << r.name;
        // Destroying the parent takes the slope with it, and the step after it lets the next row
        // be probed against its own collider alone.
        world.destroyNow(parent);
        world.step(0.02f);
    }
}

// The terrain has no GrassableMesh; its paint alone decides. It covers -10 to 10 on both axes with
// 2 x 2 alphamap cells, so (-5, -5) falls in the first cell, painted MeadowGrass, and (5, -5) in
// the second, painted Rock.
TEST_F(Grass, TerrainsTakeGrassWhereTheGrassLayerDominates) {
    SceneObject* o = world.createObject("Terrain");
    o->transform().setPosition({-10, 0, -10});
    Terrain& ter = o->addComponent<Terrain>();
    auto d = std::make_shared<TerrainData>();
    d->setSize({20, 10, 20});
    d->setAlphamapResolution(2);
    d->setSplatPrototypes({{Texture2D::create(1, 1, "MeadowGrass"), {1, 1}}, {Texture2D::create(1, 1, "Rock"), {1, 1}}});
    // Values run layer by layer within a cell, then along x, then along z: the second pair {0, 1}
    // is the cell at high x and low z.
    d->setAlphamaps(0, 0, 2, 2, {1, 0, 0, 1, 1, 0, 1, 0});  // the cell at x > 0, z < 0 is rock
    ter.setTerrainData(d);
    ready();
    GrassCell* cell = gen->registerCell(0, 0);
    gen->tryToPlaceGrass2(-5, -5, *cell);
    gen->tryToPlaceGrass2(5, -5, *cell);
    ASSERT_EQ(cell->grass.size(), 1u);
    EXPECT_NEAR(cell->grass[0].center.x, -5, 1e-3f);
}

TEST_F(Grass, TuftGeometryCutsAndTheWrittenRecord) {
    ready();
    // With scale 2 a blade is 2 wide at the ground, 1 wide at the top and 1 high, which the checks
    // below measure on the first blade.
    gen->grassTypes[0].scale = 2;
    GrassCell* cell = gen->registerCell(0, 0);
    cell->addSimpleGrass({1, 0, 1});
    cell->addSimpleGrass({3, 0, 1});
    cell->buildMeshNow();
    const auto& v = cell->sceneObject().getComponent<MeshFilter>()->sharedMesh()->vertices();
    ASSERT_EQ(v.size(), 24u);
    EXPECT_NEAR(v[2].y, 1.0f, 1e-5f) << "top corners 1.0 above the centre";
    EXPECT_NEAR((v[1] - v[0]).magnitude(), 2.0f, 1e-5f) << "ground corners of a blade";
    EXPECT_NEAR((v[3] - v[2]).magnitude(), 1.0f, 1e-5f) << "top corners of a blade";
    // Every tuft remembers its own range in the cell's shared mesh, so a cut can change vertices 0
    // to 11 and leave 12 to 23 alone.
    EXPECT_EQ(cell->grass[1].vertexFirst, 12);
    EXPECT_EQ(cell->grass[1].vertexCount, 12);

    std::vector<uint8_t> bytes;
    cell->WriteGrassTo(bytes);
    EXPECT_EQ(bytes.size(), 30u);

    // Starts at a value no tuft here has, so the -1 below proves that a miss overwrites the
    // caller's variable. The reach lies between 0.69 and 0.71; the second tuft, 1.29 or more away,
    // cannot be the one found.
    int32_t type = 7;
    EXPECT_FALSE(gen->cutNearestGrass({1.71f, 0, 1}, type)) << "0.71 away";
    EXPECT_EQ(type, -1);
    EXPECT_TRUE(gen->cutNearestGrass({1.69f, 0, 1}, type)) << "0.69 away";
    EXPECT_EQ(type, 0);
    const auto& cut = cell->sceneObject().getComponent<MeshFilter>()->sharedMesh()->vertices();
    // A cut collapses the tuft's vertices onto one point instead of removing them, so the ranges
    // of the other tufts stay valid.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(cut[i], cut[0]) << i;
    EXPECT_NE(cut[13], cut[12]) << "the other tuft is untouched";
    EXPECT_TRUE(gen->cutNearestGrass({1, 0, 1}, type)) << "a cut tuft is found again";

    // Of two tufts at equal distance, the first found (earlier cell, then list order) is cut.
    GrassCell* other = gen->registerCell(-1, 0);
    // A filler tuft, so that the contested one becomes this cell's second and owns vertices 12 to
    // 23. Both contested tufts lie 0.5 from the query point, well within reach.
    other->addSimpleGrass({-20, 0, 0});
    cell->addSimpleGrass({-12, 0, 0.5f});
    cell->buildMeshNow();
    other->addSimpleGrass({-12, 0, -0.5f});
    other->buildMeshNow();
    EXPECT_TRUE(gen->cutNearestGrass({-12, 0, 0}, type));
    const auto& ov = other->sceneObject().getComponent<MeshFilter>()->sharedMesh()->vertices();
    EXPECT_EQ(ov[13], ov[12]) << "cell (-1, 0) is searched before (0, 0)";
}

TEST_F(Grass, TheGrassSettingHoldsCellsHiddenUntilItTurnsOn) {
    ground(100);
    ready();
    GrassGeneratorForMeshWorld::settings_drawGrass = 0;
    world.step(0.02f);
    EXPECT_EQ(liveCells(), 0u);
    // 100 metres is about three cells, enough to bring new cells into range if the setting did not
    // hold them back.
    cam->transform().setPosition({100, 0, 0});
    run(1);
    EXPECT_EQ(liveCells(), 0u) << "however the camera moves";
    GrassGeneratorForMeshWorld::onGrassDrawSettingChanged(1);
    run(0.5f);
    EXPECT_GE(liveCells(), 29u);
}

// ready() is left out on purpose: the ground and the camera are there, but onGameReady was not
// called.
TEST_F(Grass, NothingShowsBeforeTheGameIsReady) {
    ground(100);
    run(1);
    EXPECT_EQ(liveCells(), 0u);
}

TEST_F(Grass, BadSettingsAreRefusedWithALog) {
    ground(100);
    LogCapture log;
    // Sampling a cell in steps of 0 could never advance, so the generator must refuse the setting.
    // With no delay between checks, the single log entry also shows that the error is not repeated
    // at each one.
    gen->step = 0;
    ready();
    run(0.5f);
    EXPECT_EQ(liveCells(), 0u);
    EXPECT_EQ(log.count(LogLevel::Error), 1u) << "logged once";
    int32_t type = 0;
    EXPECT_FALSE(gen->cutNearestGrass({0, 0, 0}, type));

    gen->step = 5;
    gen->savedChances = {};
    gen->uvRects = {};
    EXPECT_EQ(gen->getRandomAtlasUVIndex(), 0) << "empty lists give type 0";
    GrassCell* c = gen->registerCell(9, 9);
    c->addSimpleGrass({0, 0, 0});
    c->buildMeshNow();
    // The tuft stays in the list but gets no vertices, so an unusable type costs its picture and
    // not the cell.
    EXPECT_EQ(c->grass[0].vertexCount, 0) << "a type without texture corners is left out";
    gen->grassTypes = {};
    gen->genereteGrass();
    EXPECT_TRUE(log.contains(LogLevel::Info, "No grass types set!"));
}

TEST_F(Grass, CellsLeftBehindAreHiddenNeverDestroyedSoCutGrassStaysCut) {
    ground(3000);
    GrassCell::bFastLoad = true;
    ready();
    run(10);
    const size_t around = liveCells();
    ASSERT_GE(around, 100u);
    // Held as a Ref and not as a plain pointer, so the test can ask after the trip whether the
    // cell still exists.
    const Ref<GrassCell> home(gen->findCell(0, 0));
    ASSERT_TRUE(home && home->bMeshInstantiated && !home->grass.empty());
    int32_t type = -1;
    ASSERT_TRUE(gen->cutNearestGrass(home->grass[0].center, type));
    // Copied by value: the comparison at the end needs the vertices as they were right after the
    // cut.
    const std::vector<Vector3> cut = home->sceneObject().getComponent<MeshFilter>()->sharedMesh()->vertices();

    cam->transform().setPosition({2000, 0, 0});
    run(10);
    EXPECT_GT(liveCells(), around) << "the cells behind are kept beside the new ones";
    ASSERT_TRUE(home) << "the cell the camera left is still there";
    EXPECT_EQ(gen->findCell(0, 0), home.get());
    for (const auto& r : gen->cells) {
        ASSERT_TRUE(r);
        if (r->sceneObject().activeSelf()) {
            // At x = 2000 the camera's cell is 62 (62.5 rounds to the even number), so the shown
            // disc spans cells 59 to 65 and a limit of 50 leaves room.
            EXPECT_GT(r->cellX, 50) << "only cells near the camera show: " << r->cellX << ", " << r->cellZ;
        }
    }

    cam->transform().setPosition({0, 0, 0});
    run(2);
    EXPECT_TRUE(home->sceneObject().activeSelf());
    EXPECT_EQ(home->sceneObject().getComponent<MeshFilter>()->sharedMesh()->vertices(), cut)
        << "the tuft cut before the trip is still cut";
}

// The first rows put red and green exactly on 0.5 to show that both comparisons are strict: red
// must exceed it and green must stay below it.
TEST(GrassableMeshes, TrianglesAreJudgedByColourOrSubmesh) {
    World world;
    struct Row {
        const char* name;
        Color c;
        bool grass;
    } colours[] = {{"red enough", {0.6f, 0.4f, 0.4f, 1}, true},
                   {"red at 0.5", {0.5f, 0.4f, 0.4f, 1}, false},
                   {"green at 0.5", {0.6f, 0.5f, 0.4f, 1}, false}};
    for (const Row& r : colours) EXPECT_EQ(GrassableMesh::isGrassColor(r.c), r.grass) << r.name;

    auto mesh = Mesh::create("m");
    mesh->setVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {2, 0, 0}});
    Color g{0.9f, 0.1f, 0.1f, 1}, w{1, 1, 1, 1};
    mesh->setColors({g, g, g, g, w});
    mesh->setSubMeshCount(2);
    mesh->setTriangles({0, 1, 2}, 0);
    // Triangle numbers run on across submeshes: 0 is the one in submesh 0, 1 and 2 are these two.
    // Only triangle 2 uses corner 4, the white one, whose green is too high.
    mesh->setTriangles({2, 3, 0, 2, 4, 3}, 1);
    SceneObject* o = world.createObject("Field");
    o->addComponent<MeshFilter>().setSharedMesh(mesh);
    GrassableMesh& byColour = o->addComponent<GrassableMesh>();
    byColour.bUseMeshColors = true;
    EXPECT_TRUE(byColour.isTriangleGrass(0));
    EXPECT_TRUE(byColour.isTriangleGrass(1));
    EXPECT_FALSE(byColour.isTriangleGrass(2)) << "two grass corners and one other";
    EXPECT_FALSE(byColour.isTriangleGrass(-1));
    EXPECT_FALSE(byColour.isTriangleGrass(3)) << "past the mesh";

    SceneObject* o2 = world.createObject("Field2");
    o2->addComponent<MeshFilter>().setSharedMesh(mesh);
    GrassableMesh& bySub = o2->addComponent<GrassableMesh>();
    // Here the submesh decides and the colours are not consulted, so triangle 2 counts as grass
    // although one of its corners is white.
    bySub.grassMatIndex = 1;
    EXPECT_FALSE(bySub.isTriangleGrass(0));
    EXPECT_TRUE(bySub.isTriangleGrass(2));

    LogCapture log;
    // Without a MeshFilter there is nothing to judge; the answer is no, with an Info entry naming
    // the object instead of a failure.
    GrassableMesh& bare = world.createObject("Bare")->addComponent<GrassableMesh>();
    EXPECT_FALSE(bare.isTriangleGrass(0));
    EXPECT_TRUE(log.containsPart(LogLevel::Info, "GrassableMesh::setupGrassable: Bare"));
    EXPECT_TRUE(GrassGenPlugin::canPlaceGrassSafe({0, 0, 0})) << "no plug-in: every tuft passes";
}

}  // namespace
