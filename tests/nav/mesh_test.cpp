// The mesh: building from static sources, nearest points and paths, bakes, empty scenes and the
// build at scene load.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "host/core/BuildContext.h"
#include "host/core/Random.h"
#include "host/render/DebugDraw.h"
#include "nav/NavFixture.h"

namespace navtest {

// Counts the recorder's lines late in each frame, after the navigation step drew.
class LineProbe : public Component {
    HOST_COMPONENT(LineProbe, Component)
public:
    // Overwritten every frame, so after frames() returns it holds the count of the last frame
    // only.
    size_t seen = 0;
    void lateUpdate() override { seen = DebugDraw::lineCount(); }
};

namespace {

// Looks at corners, not at the lines between them: a path that crosses this x without bending
// there does not count. With x 0 and a span of 1 it asks for a bend within a metre of the door in
// the middle wall.
bool nearX(const NavMeshPath& p, float x, float zSpan) {
    for (Vector3 c : p.corners())
        if (std::abs(c.x - x) < 1.0f && std::abs(c.z) < zSpan) return true;
    return false;
}

TEST_F(NavTest, PathGoesRoundTheWallThroughTheDoor) {
    walledRoom();
    NavMeshPath path;
    // Answered within the call, unlike an agent's destination, which waits for the navigation
    // step.
    ASSERT_TRUE(NavMesh::findPath({-5, 0, 6}, {5, 0, 6}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::Complete);
    ASSERT_GE(path.corners().size(), 3u);
    EXPECT_NEAR(path.corners().front().x, -5, 0.3f);
    EXPECT_NEAR(path.corners().back().x, 5, 0.3f);
    EXPECT_TRUE(nearX(path, 0, 1.0f)) << "the path passes the door";
    // By the middle of the door it is about 7.8 m each way, 15.6 m in all; cutting close to the
    // door's near side is a little shorter, hence a bound of 14.
    EXPECT_GT(path.length(), 14.0f) << "a detour, longer than the straight 10 m";
    EXPECT_EQ(enumName(path.status()), "Complete");

    // The same side: straight.
    ASSERT_TRUE(NavMesh::findPath({-5, 0, 6}, {-5, 0, -6}, path));
    // The same path object is filled again, so corners left from the detour would show here.
    EXPECT_EQ(path.corners().size(), 2u);
    EXPECT_NEAR(path.length(), 12, 0.3f);

    NavMeshBuildStats stats = NavMesh::lastBuildStats();
    EXPECT_GT(stats.polygons, 0);
    EXPECT_GT(stats.layers, 0);
    // The scene holds no baked data at this point, so the build has to come from the sources.
    EXPECT_FALSE(stats.fromBake);
}

TEST_F(NavTest, NonStaticAndTriggerCollidersAreNoSources) {
    ground();
    SceneObject* moving = world.createObject("Crate");
    moving->transform().setPosition({3, 1, 0});
    moving->addComponent<BoxCollider>().setSize({2, 2, 2});   // not static: walked through
    SceneObject* trigger = staticBox("Zone", {-3, 1, 0}, {2, 2, 2});
    trigger->getComponent<BoxCollider>()->setTrigger(true);
    NavMeshHit hit;
    // The crate's footprint reaches 1 m from its middle, so if it had cut the floor the nearest
    // walkable point would be well outside this reach of 0.2.
    EXPECT_TRUE(NavMesh::nearestPoint({3, 0, 0}, 0.2f, &hit));
    EXPECT_TRUE(NavMesh::nearestPoint({-3, 0, 0}, 0.2f, &hit));
    // Stands from y 0 to 2 and covers z 4 to 6, so the query below, half a metre round its middle,
    // stays inside the footprint and also well below its top.
    staticBox("Block", {0, 1, 5}, {2, 2, 2});
    NavMesh::rebuild();
    EXPECT_FALSE(NavMesh::nearestPoint({0, 0, 5}, 0.5f, &hit)) << "a static box's footprint is not walkable at floor level";
}

TEST_F(NavTest, NearestPointAnswersWithinTheDistanceOnly) {
    ground();
    struct Case {
        const char* name;
        Vector3 p;
        float max;
        bool found;
    } cases[] = {
        {"above the floor", {2, 1, 3}, 2.0f, true},
        {"on the floor", {2, 0, 3}, 0.5f, true},
        {"beside the ground, in reach", {12, 0, 0}, 5.0f, true},
        {"beside the ground, out of reach", {30, 0, 0}, 5.0f, false},
        {"far above, out of reach", {0, 50, 0}, 10.0f, false},
        {"a huge reach", {500, 0, 0}, 1e9f, true},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        bool found = NavMesh::nearestPoint(c.p, c.max, &hit);
        EXPECT_EQ(found, c.found) << c.name;
        // The flag in the hit has to agree with the return value on a miss as well, for callers
        // that keep only the hit.
        EXPECT_EQ(hit.hit, c.found) << c.name;
        if (found) {
            EXPECT_NEAR(hit.position.y, 0, 0.3f) << c.name;
            EXPECT_LE(hit.distance, c.max) << c.name;
            // The distance includes height: from (2, 1, 3) to the floor beneath it is about 1, not
            // 0.
            EXPECT_NEAR(hit.distance, Vector3::distance(hit.position, c.p), 1e-3f) << c.name;
        }
    }
    LogCapture log;
    // The hit may be null when only the answer matters. Bad input is refused with a warning, one
    // for each call.
    EXPECT_FALSE(NavMesh::nearestPoint({NAN, 0, 0}, 1, nullptr));
    EXPECT_FALSE(NavMesh::nearestPoint({0, 0, 0}, -1, nullptr));
    EXPECT_EQ(log.count(LogLevel::Warning), 2u);
}

TEST_F(NavTest, FindPathFromOrToNowhereIsInvalid) {
    walledRoom();
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::findPath({-5, 0, 0}, {5, 0, 0}, path));
    // Makes sure there is something to empty, or the check after the failed query would pass by
    // itself.
    ASSERT_FALSE(path.corners().empty());
    // The path object is reused: a failed query empties it.
    EXPECT_FALSE(NavMesh::findPath({-5, 0, 0}, {200, 0, 0}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::Invalid);
    EXPECT_TRUE(path.corners().empty());
    // Here the start is off the mesh and the goal is on it; either end alone is enough to make the
    // path invalid.
    EXPECT_FALSE(NavMesh::findPath({200, 0, 0}, {5, 0, 0}, path));
    EXPECT_EQ(enumName(path.status()), "Invalid");
}

TEST_F(NavTest, EmptySceneBuildsAnEmptyMeshWithAWarning) {
    LogCapture log;
    // The result tells whether anything walkable came out, not whether the build ran: isBuilt is
    // true afterwards, and queries simply find nothing.
    EXPECT_FALSE(NavMesh::rebuild());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Navigation: no walkable geometry; the navigation mesh is empty"));
    EXPECT_TRUE(NavMesh::isBuilt());
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::findPath({0, 0, 0}, {1, 0, 1}, path));
    EXPECT_FALSE(NavMesh::nearestPoint({0, 0, 0}, 100, nullptr));
    NavMeshAgent& a = agentAt("Lost", {0, 0, 0});
    EXPECT_FALSE(a.isOnNavMesh());
    frames(3);   // the crowd steps over an empty mesh
    EXPECT_EQ(NavMesh::lastBuildStats().polygons, 0);

    // Walls alone, and a slope too steep to walk, are geometry but nothing walkable.
    staticBox("Wall", {0, 1, 0}, {0.2f, 2, 6});
    // Tilted by 60 degrees, so that its large faces are there as triangles but none of them is
    // level enough to walk on.
    SceneObject* ramp = staticBox("Ramp", {5, 1, 0}, {4, 0.2f, 4});
    ramp->transform().setRotation(Quaternion::euler(0, 0, 60));
    // The same warning was captured above and would satisfy the next check without being logged
    // again.
    log.clear();
    EXPECT_FALSE(NavMesh::rebuild());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Navigation: no walkable geometry; the navigation mesh is empty"));
    // Tells this apart from the empty scene above: triangles were gathered, and then all were
    // rejected as ground.
    EXPECT_GT(NavMesh::lastBuildStats().sourceTriangles, 0);
}

TEST_F(NavTest, CarvingAWholeTileLeavesNothingThere) {
    // The top face lies at y 0 and reaches 1.5 m from the middle; the cover reaches 2 m, past
    // every edge of it.
    staticBox("Patch", {0, -0.5f, 0}, {3, 1, 3});
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::nearestPoint({0, 0, 0}, 0.3f, &hit));
    obstacleAt("Cover", {0, 0.5f, 0}, {4, 1, 4});
    frames(1);
    // The reach of 2 goes beyond the patch's sides, so a strip left over along an edge would be
    // found.
    EXPECT_FALSE(NavMesh::nearestPoint({0, 0, 0}, 2.0f, &hit));
}

TEST_F(NavTest, StagesLogAndTimeThroughTheBuildContext) {
    walledRoom();
    BuildContext ctx;
    ASSERT_TRUE(NavMesh::rebuild(&ctx));
    auto stages = ctx.timedStages();
    // The names are looked up one by one, so their order and any further stages do not matter.
    for (const char* s : {"navigation: sources", "navigation: layers", "navigation: tiles"})
        EXPECT_NE(std::find(stages.begin(), stages.end(), s), stages.end()) << s;
}

// A spoiled bake sealed again, so that only the checks past the checksum can catch it. The blob
// ends in FNV-1a of what comes before; its first layer's size is at byte 80, the layer after it,
// which begins with its 56-byte header.
constexpr size_t kFirstLayerSize = 80, kFirstLayer = 84, kLayerHeader = 56;

// Has to arrive at the same sum as the loader does; otherwise every resealed case would be turned
// away at the checksum and never get to the check it is meant for. The blob must be at least 8
// bytes long, as the sum is written over its last 8.
void reseal(std::vector<uint8_t>& b) {
    uint64_t h = 1469598103934665603ull;
    // Written as i + 8 < size so that nothing is subtracted from an unsigned size; the old sum at
    // the end is left out.
    for (size_t i = 0; i + 8 < b.size(); ++i) h = (h ^ b[i]) * 1099511628211ull;
    // Lowest byte first: k 0 goes to the eighth byte from the end, k 7 to the last.
    for (int k = 0; k < 8; ++k) b[b.size() - 8 + k] = static_cast<uint8_t>(h >> (8 * k));
}

TEST_F(NavTest, BakedMeshIsLoadedWhenItMatchesAndRebuiltOtherwise) {
    walledRoom();
    // Taken from the scene as it stands, which is what lets the first rebuild below accept it.
    std::vector<uint8_t> blob = NavMesh::bake();
    ASSERT_FALSE(blob.empty());
    SceneObject* holder = world.createObject("NavData");
    auto& data = holder->addComponent<NavMeshData>();
    data.setBlob(blob);
    EXPECT_EQ(data.blob(), blob);

    ASSERT_TRUE(NavMesh::rebuild());
    // The scene has not changed since the bake, so the blob is used and nothing is built from the
    // sources.
    EXPECT_TRUE(NavMesh::lastBuildStats().fromBake);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::findPath({-5, 0, 6}, {5, 0, 6}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::Complete);

    struct Case {
        const char* name;
        std::function<void()> spoil;
        LogLevel level;
        const char* text;
    } cases[] = {
        {"a flipped byte", [&] { auto b = blob; b[b.size() / 2] ^= 0x40; data.setBlob(b); }, LogLevel::Error,
         "Navigation: the baked mesh of NavData is corrupt (its checksum does not match its contents); building anew"},
        {"cut short", [&] { data.setBlob(std::vector<uint8_t>(blob.begin(), blob.begin() + 40)); }, LogLevel::Error,
         "Navigation: the baked mesh of NavData is corrupt (its checksum does not match its contents); building anew"},
        {"not base64", [&] { data.setData("not*base64"); }, LogLevel::Error,
         "Navigation: the baked mesh of NavData is corrupt (it is not base64); building anew"},
        {"a layer moved off its tile, sealed again",
         [&] {
             // Each case starts from a copy of the good blob, so the damage does not add up from
             // case to case.
             auto b = blob;
             // Numbers are stored lowest byte first, so byte 3 of the float at 20 holds most of
             // its exponent; 0x7f there makes it at least about 1.7e38, or no finite number at
             // all.
             b[kFirstLayer + 23] = 0x7f;   // the top byte of the layer box's minimum x
             reseal(b);
             data.setBlob(b);
         },
         LogLevel::Error, "Navigation: the baked mesh of NavData is corrupt (a layer header is out of range); building anew"},
        {"a layer that does not unpack, sealed again",
         [&] {
             auto b = blob;
             // Put together lowest byte first. The top byte is cast before its shift because a
             // byte of 0x80 or more moved up by 24 would not fit a signed int.
             uint32_t size = b[kFirstLayerSize] | b[kFirstLayerSize + 1] << 8 | b[kFirstLayerSize + 2] << 16 |
                             static_cast<uint32_t>(b[kFirstLayerSize + 3]) << 24;
             // Keeps the write below inside the packed stream, past the header. A failed ASSERT
             // leaves only this lambda; the loop that called it goes on.
             ASSERT_GT(size, kLayerHeader + 8);
             b[kFirstLayer + size - 1] ^= 0x5a;   // the deflated stream's own check
             reseal(b);
             data.setBlob(b);
         },
         LogLevel::Error, "Navigation: the baked mesh of NavData is corrupt (a layer does not unpack); building anew"},
        {"geometry moved", [&] { data.setBlob(blob); staticBox("NewBlock", {-5, 1, -5}, {1, 2, 1}); }, LogLevel::Info,
         "Navigation: the baked mesh of NavData is out of date (the scene's geometry changed since it was baked); "
         "building anew"},
    };
    for (const Case& c : cases) {
        // Spoiled before the capture opens, so only what the rebuild logs is looked at. The last
        // case adds a box that stays in the scene, so a case that needs the baked geometry has to
        // come before it.
        c.spoil();
        LogCapture log;
        // A refused bake is no failure of the rebuild: it falls back to the sources and still ends
        // with a walkable mesh.
        EXPECT_TRUE(NavMesh::rebuild()) << c.name;
        EXPECT_TRUE(log.contains(c.level, c.text)) << c.name;
        EXPECT_FALSE(NavMesh::lastBuildStats().fromBake) << c.name;
        EXPECT_TRUE(NavMesh::findPath({-5, 0, 6}, {5, 0, 6}, path)) << c.name << ": rebuilt and working";
    }
}

// Scenes can come from downloaded bundles: a bake spoiled on purpose, checksum and all, is refused
// and built anew, and neither queries nor agents crash on what was loaded instead.
TEST_F(NavTest, SpoiledBakesSealedAgainAreRefusedAndNeverCrash) {
    walledRoom();
    const std::vector<uint8_t> blob = NavMesh::bake();
    auto& data = world.createObject("NavData")->addComponent<NavMeshData>();
    // One agent lives through all the rebuilds below, so it has to cope with the mesh being
    // replaced under it.
    NavMeshAgent& a = agentAt("Walker", {-5, 0, 5});
    auto u32 = [&](size_t at) {
        return blob[at] | blob[at + 1] << 8 | blob[at + 2] << 16 | static_cast<uint32_t>(blob[at + 3]) << 24;
    };
    std::vector<std::pair<size_t, uint32_t>> layers;   // where each layer begins, and its size
    // Steps from size to size: with the first size at 80 and a layer of, say, 200 bytes, the layer
    // starts at 84 and the next size is at 284. The bound stops the walk at the 8 bytes of the
    // checksum.
    for (size_t at = kFirstLayerSize; at + 8 < blob.size(); at += 4 + u32(at)) layers.emplace_back(at + 4, u32(at));
    ASSERT_GT(layers.size(), 1u);
    // Runs a search, a nearest point query and an agent over whatever mesh is in place. Only the
    // search has to succeed; the other results are ignored, as the aim is that the calls return at
    // all.
    auto walk = [&](const char* name) {
        NavMeshPath path;
        EXPECT_TRUE(NavMesh::findPath({-5, 0, 5}, {5, 0, -5}, path)) << name;
        NavMesh::nearestPoint({0, 0, 0}, 20, nullptr);
        a.warp({-5, 0, 5});
        a.setDestination({5, 0, -5});
        // Enough for the request to be served and the agent to start along its path.
        frames(2);
    };

    // Every layer's header spoiled the same way. Offsets into the header: tx 8, tlayer 16,
    // box minimum 20 (x, y, z), maximum 32, heights 44 and 46, width 48, used region 50.
    auto f32 = [](std::vector<uint8_t>& b, size_t at, float v) { std::memcpy(&b[at], &v, 4); };
    // Copied as bytes because an offset in the blob need not be aligned for the type.
    auto i32 = [](std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); };
    // spoil gets the blob and the place where one layer's header begins. With a header at 84, h +
    // 28 is the box's minimum z at 112 and h + 36 its maximum y at 120.
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&, size_t)> spoil;
    } cases[] = {
        {"a layer number past the grid's", [&](auto& b, size_t h) { i32(b, h + 16, 1 << 20); }},
        {"a tile column past the grid", [&](auto& b, size_t h) { i32(b, h + 8, 1000); }},
        {"a box far off its tile", [&](auto& b, size_t h) { f32(b, h + 20, 1e30f); }},
        {"a box that is not a number", [&](auto& b, size_t h) { f32(b, h + 28, NAN); }},
        {"a box inside out", [&](auto& b, size_t h) { f32(b, h + 36, -1e6f); }},
        {"a box above the sources", [&](auto& b, size_t h) { f32(b, h + 36, 500.0f); }},
        {"heights upside down", [&](auto& b, size_t h) { b[h + 44] = 0xff; b[h + 45] = 0xff; }},
        {"no width", [&](auto& b, size_t h) { b[h + 48] = 0; }},
        {"wider than a tile", [&](auto& b, size_t h) { b[h + 48] = 0xff; }},
        {"a used region past the layer", [&](auto& b, size_t h) { b[h + 51] = 0xff; }},
    };
    for (const Case& c : cases) {
        auto b = blob;
        // All layers are hit, not just the first.
        for (auto [start, size] : layers) c.spoil(b, start);
        reseal(b);
        data.setBlob(b);
        LogCapture log;
        NavMesh::rebuild();
        // Every case ends in the same message, so the name in the trace tells which one failed.
        EXPECT_TRUE(log.contains(LogLevel::Error, "Navigation: the baked mesh of NavData is corrupt (a layer header is "
                                                  "out of range); building anew")) << c.name;
        EXPECT_FALSE(NavMesh::lastBuildStats().fromBake) << c.name;
        walk(c.name);
    }

    // Bytes of one layer's deflated stream: refused when it does not unpack, else loaded as it
    // unpacks; either way nothing crashes.
    RandomGenerator rng(5);
    LogCapture quiet;
    for (int i = 0; i < 100; ++i) {
        auto b = blob;
        // The upper bound has to be exclusive: the number of layers itself is not an index.
        auto [start, size] = layers[rng.range(0, static_cast<int>(layers.size()))];
        // One to three bytes, each placed from the end of the header up to the end of the layer,
        // so the header stays valid and the next layer's size is untouched.
        for (int k = rng.range(1, 4); k > 0; --k)
            b[start + rng.range(static_cast<int>(kLayerHeader), static_cast<int>(size))] =
                static_cast<uint8_t>(rng.range(0, 256));
        reseal(b);
        data.setBlob(b);
        NavMesh::rebuild();
        walk("a spoiled stream");
    }
}

TEST_F(NavTest, MeshIsBuiltWhenASceneFinishesLoading) {
    world.registerSceneBuilder("Yard", [this](World&) {
        agentAt("Walker", {-5, 0, 5});   // enabled before the walls exist
        walledRoom();
    });
    ASSERT_TRUE(world.loadSceneNow("Yard"));
    EXPECT_TRUE(NavMesh::isBuilt());
    // A box has 12 triangles, so this asks for more than six boxes' worth; a build that ran before
    // the walls were made would fall short.
    EXPECT_GT(NavMesh::lastBuildStats().sourceTriangles, 12 * 6);
    auto* walker = world.find("Walker")->getComponent<NavMeshAgent>();
    // There was nothing to bind to when it was enabled, so the build at the end of the load has to
    // bind it.
    EXPECT_TRUE(walker->isOnNavMesh());
    NavMeshPath path;
    ASSERT_TRUE(walker->calculatePath({5, 0, 5}, path));
    EXPECT_TRUE(nearX(path, 0, 1.0f)) << "the walls built at load are in the mesh";
}

TEST_F(NavTest, SettingsOutOfLimitsAreRefused) {
    NavMeshSettings s;
    s.agentRadius = -1;
    LogCapture log;
    EXPECT_FALSE(NavMesh::setSettings(s));
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    NavMeshSettings wide;
    wide.agentRadius = 1.2f;
    ground();
    // The ground is there already and the test calls no rebuild after this, so the new radius has
    // to take effect through setSettings itself.
    ASSERT_TRUE(NavMesh::setSettings(wide));
    EXPECT_EQ(NavMesh::settings().agentRadius, 1.2f);
    NavMeshHit hit;
    // From x 9.5 the search gets in as far as 9.2, so the mesh has to end short of that.
    EXPECT_FALSE(NavMesh::nearestPoint({9.5f, 0, 0}, 0.3f, &hit)) << "a wider agent keeps further off the edge";
}

TEST_F(NavTest, DebugDrawingRecordsTheMeshAndPaths) {
    walledRoom();
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::findPath({-5, 0, 6}, {5, 0, 6}, path));
    DebugDraw::clear();
    NavMesh::drawPath(path, Color::red(), 1.0f);
    // One line between each pair of neighbouring corners: three corners give two lines.
    EXPECT_EQ(DebugDraw::lineCount(), path.corners().size() - 1);
    NavMesh::drawMesh(Color::green(), 1.0f);
    EXPECT_GT(DebugDraw::lineCount(), path.corners().size() + 20);
    // Empties the recorder, so lines from the calls above are not in the probe's count.
    DebugDraw::clear();
    NavMesh::setDrawEveryFrame(true);
    agentAt("Walker", {-5, 0, 6}).setDestination({5, 0, 6});
    auto& probe = world.createObject("Probe")->addComponent<LineProbe>();
    frames(2);
    EXPECT_GT(probe.seen, 20u) << "the mesh and the agent's path, drawn in the frame";
    size_t perFrame = probe.seen;
    frames(1);
    // If lines piled up, the count would grow by a whole mesh each frame. The slack of 2 is for
    // the agent's path, whose corners may change as it walks.
    EXPECT_NEAR(static_cast<double>(probe.seen), static_cast<double>(perFrame), 2.0) << "frame lines live one frame";
}

}  // namespace
}  // namespace navtest
