// Tiles and tile boards, invisible walls, slabs, and straight tunnels and pipes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "MeshChecks.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Rigidbody.h"
#include "host/render/DebugDraw.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

using namespace procmesh;
using host::LogCapture;
using host::LogLevel;

namespace {

// The library is handed no world, yet what it builds is found in this one, so the tests can check
// it by listing the world's objects. The debug lines sit in a static store that outlives a test;
// clearing it here makes lines()[0] the first line of the running test.
struct Tiles : ::testing::Test {
    host::World world;
    ProceduralGeneratorLibrary lib;
    Tiles() { host::DebugDraw::clear(); }
    // Destroys the objects without a parent, so that each case of a table can count the world's
    // objects from zero.
    void clearWorld() {
        for (host::SceneObject* o : world.allObjects(true))
            if (!o->transform().parent()) world.destroyNow(o);
    }

    // Matches by exact name and keeps the order of the world's own list, which the checks on tile
    // positions rely on.
    std::vector<host::SceneObject*> named(const char* name) {
        std::vector<host::SceneObject*> out;
        for (host::SceneObject* o : world.allObjects(true))
            if (o->name() == name) out.push_back(o);
        return out;
    }
    // Needs an object with a MeshFilter; the component is used without a check.
    static std::shared_ptr<host::Mesh> meshOf(host::SceneObject* o) {
        return o->getComponent<host::MeshFilter>()->sharedMesh();
    }
};

// t is the place in ids of a triangle's first corner, not the triangle's number, so callers step
// it by 3. The sign follows the winding: corners (0,10,0), (1,10,0), (1,-10,0) give edges (1,0,0)
// and (1,-20,0), whose cross product (0,0,-20) normalises to (0,0,-1).
Vector3 faceNormal(const std::vector<Vector3>& p, const std::vector<int32_t>& ids, size_t t) {
    return Vector3::cross(p[ids[t + 1]] - p[ids[t]], p[ids[t + 2]] - p[ids[t]]).normalized();
}

TEST_F(Tiles, TileIsAClosedOutwardBoxWithItsTopFacingUp) {
    // The two counts are one less than the tiles on a side, so 0 by 0 still gives a single tile.
    // Size 2 and thickness 0.2 make a box from -1 to 1 across and from -0.1 to 0.1 in height.
    lib.CreateTilesBoard(0, 0, 2, 0.5f, 0.2f, false, nullptr);
    auto tiles = named("SingleTile");
    ASSERT_EQ(tiles.size(), 1u);
    host::SceneObject* tile = tiles[0];
    EXPECT_EQ(tile->layer(), 8);
    auto mesh = meshOf(tile);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->name(), "ScriptedTileMesh");
    // Each of the six faces has four corners of its own, 24 in all, so that faces need not share
    // normals at the edges; two triangles a face make 36 indices.
    EXPECT_EQ(mesh->vertexCount(), 24);
    const auto ids = mesh->triangles();
    EXPECT_EQ(ids.size(), 36u);
    EXPECT_TRUE(host::Vector3::approximately(mesh->bounds().min(), {-1, -0.1f, -1}));
    EXPECT_TRUE(host::Vector3::approximately(mesh->bounds().max(), {1, 0.1f, 1}));
    // The sign of the volume tells which way the faces point only if the surface is closed, so
    // this check comes first.
    EXPECT_TRUE(meshcheck::isClosed(mesh->vertices(), ids));
    EXPECT_GT(meshcheck::signedVolume(mesh->vertices(), ids), 0) << "faces point out";
    // Counts the triangles whose normal is within about 8 degrees of straight up. A flat top is
    // one quad and so two triangles; the height check rules out an underside that is wound
    // upwards.
    int up = 0;
    for (size_t t = 0; t < ids.size(); t += 3)
        if (Vector3::dot(faceNormal(mesh->vertices(), ids, t), {0, 1, 0}) > 0.99f) {
            ++up;
            EXPECT_NEAR(mesh->vertices()[ids[t]].y, 0.1f, 1e-6f) << "the upward face is the top";
        }
    EXPECT_EQ(up, 2);
    auto* col = tile->getComponent<host::MeshCollider>();
    ASSERT_TRUE(col);
    EXPECT_TRUE(col->convex());
    EXPECT_EQ(col->sharedMesh(), mesh);
    auto* r = tile->getComponent<host::MeshRenderer>();
    ASSERT_TRUE(r);
    // No material was passed in, and the tile then gets a green one.
    EXPECT_EQ(r->material()->color(), host::Color::green());
}

TEST_F(Tiles, BoardPlacesEveryTileAndWallsTheBoardIn) {
    // tiles is (tx + 1) * (ty + 1): 2 and 1 give 3 * 2 = 6, and 3 and 2 give 4 * 3 = 12.
    struct Case {
        const char* name;
        int tx, ty;
        size_t tiles;
    } cases[] = {{"one cell", 0, 0, 1}, {"two by one", 2, 1, 6}, {"three by two", 3, 2, 12}};
    for (const Case& c : cases) {
        clearWorld();
        host::World& w = world;
        ProceduralGeneratorLibrary l;
        auto mat = host::Material::create();
        l.CreateTilesBoard(c.tx, c.ty, 2, 1, 0.2f, false, mat);
        std::vector<host::SceneObject*> tiles, walls;
        // Whatever is not a tile lands in walls, so the size check of 1 below also shows that no
        // other object was made.
        for (host::SceneObject* o : w.allObjects(true)) (o->name() == "SingleTile" ? tiles : walls).push_back(o);
        ASSERT_EQ(tiles.size(), c.tiles) << c.name;
        ASSERT_EQ(walls.size(), 1u) << c.name;
        // Tile centres are 3 apart, the size 2 plus the gap 1. hx and hz are half the distance
        // between the outer centres, as the board is centred on the origin: for 2 by 1 they are 3
        // and 1.5.
        const float hx = c.tx * 3 * 0.5f, hz = c.ty * 3 * 0.5f;
        for (size_t n = 0; n < tiles.size(); ++n) {
            // Tiles are made column by column, with z running fastest. On the 2 by 1 board tile 3
            // has i = 1 and j = 1, which puts it at (0, 0, 1.5).
            const int i = int(n) / (c.ty + 1), j = int(n) % (c.ty + 1);
            EXPECT_TRUE(host::Vector3::approximately(tiles[n]->transform().position(), {-hx + i * 3, 0, -hz + j * 3}))
                << c.name << " tile " << n;
            auto* rb = tiles[n]->getComponent<host::Rigidbody>();
            ASSERT_TRUE(rb) << c.name;
            EXPECT_TRUE(rb->isKinematic()) << c.name;
            EXPECT_EQ(tiles[n]->getComponent<host::MeshRenderer>()->sharedMaterial(), mat) << c.name;
        }
        // The walls enclose the board one half tile beyond the outer tile centres, facing in.
        EXPECT_EQ(walls[0]->name(), "BandsObject");
        EXPECT_EQ(walls[0]->layer(), 9);
        auto mesh = meshOf(walls[0]);
        // Four walls of four corners each; neighbouring walls share no vertices.
        EXPECT_EQ(mesh->vertexCount(), 16) << c.name;
        EXPECT_TRUE(host::Vector3::approximately(mesh->bounds().max(), {hx + 1, 10, hz + 1})) << c.name;
        const auto ids = mesh->triangles();
        for (size_t t = 0; t < ids.size(); t += 3) {
            // The board's centre is the origin, so a point on a wall is also the vector from the
            // centre out to it. A normal that faces in has a negative dot product with that
            // vector; height does not matter, as the normals are level.
            const Vector3 centre = (mesh->vertices()[ids[t]] + mesh->vertices()[ids[t + 1]]) * 0.5f;
            EXPECT_LT(Vector3::dot(faceNormal(mesh->vertices(), ids, t), centre), 0) << c.name << " faces in";
        }
        EXPECT_EQ(walls[0]->getComponent<host::MeshRenderer>(), nullptr) << "walls are invisible";
    }
}

TEST_F(Tiles, WallQuadStandsOnTheSegmentAndFacesItsRightHandSide) {
    lib.markInvisibleWar({0, 0, 0}, {1, 0, 0}, 0);
    ASSERT_EQ(lib.colData.points.size(), 4u);
    // The quad runs from a's top to b's top, then b's bottom and a's bottom, 10 above and 10 below
    // the segment. This order gives the wall its facing.
    const std::vector<Vector3> want = {{0, 10, 0}, {1, 10, 0}, {1, -10, 0}, {0, -10, 0}};
    EXPECT_EQ(lib.colData.points, want);
    EXPECT_TRUE(host::Vector3::approximately(faceNormal(lib.colData.points, lib.colData.ids, 0), {0, 0, -1}));
    EXPECT_TRUE(lib.points.empty()) << "walls go to colData only";

    // The second wall is added behind the first, so its corners start at index 4. Swapping the
    // ends turns the facing round, and the first corner is now the top over b.
    lib.markInvisibleWar(true, {0, 0, 0}, {1, 0, 0}, 1);  // swapped: from b to a
    EXPECT_EQ(lib.colData.points[4], Vector3(1, 10, 0));
    auto lines = host::DebugDraw::lines();
    ASSERT_EQ(lines.size(), 2u);
    // The last argument picks the colour of the wall's debug line: 0 gives red and 1 gives blue.
    // Each wall draws one line, raised 2 above the segment.
    EXPECT_EQ(lines[0].color, host::Color::red());
    EXPECT_EQ(lines[1].color, host::Color::blue());
    EXPECT_EQ(lines[0].start, Vector3(0, 2, 0));
    EXPECT_FLOAT_EQ(lines[0].duration, 120);
}

TEST_F(Tiles, WallsAroundABoxFaceInUnlessSwapped) {
    for (bool swap : {false, true}) {
        clearWorld();
        host::World& w = world;
        ProceduralGeneratorLibrary l;
        host::Bounds bb;
        // The walls reach 10 above and below the height of the box's centre, not its floor or top:
        // the centre is at y 1, which gives -9 and 11 below.
        bb.setMinMax({0, 0, 0}, {4, 2, 6});
        l.spawnInvisibleWallsAround(bb, swap, true);
        ASSERT_EQ(w.allObjects(true).size(), 1u);
        host::SceneObject* o = w.allObjects(true)[0];
        EXPECT_EQ(o->name(), "BandsObject");
        EXPECT_TRUE(o->getComponent<host::MeshRenderer>()) << "shown walls are drawn";
        auto mesh = meshOf(o);
        EXPECT_EQ(mesh->vertexCount(), 16);
        EXPECT_NEAR(mesh->bounds().min().y, -9, 1e-5f);
        EXPECT_NEAR(mesh->bounds().max().y, 11, 1e-5f);
        const auto ids = mesh->triangles();
        const Vector3 mid(2, 1, 3);
        for (size_t t = 0; t < ids.size(); t += 3) {
            const Vector3 at = mesh->vertices()[ids[t]];
            // mid - at leads from the wall to the middle of the box, so a positive dot product
            // means that the face looks in.
            const float d = Vector3::dot(faceNormal(mesh->vertices(), ids, t), mid - at);
            EXPECT_EQ(d > 0, !swap) << (swap ? "swapped walls face out" : "walls face in");
        }
        // Building the object empties the collected walls, so that a next build does not repeat
        // them.
        EXPECT_TRUE(l.colData.points.empty());
    }
}

TEST_F(Tiles, BuildingNoWallsGivesAnEmptyMesh) {
    // Nothing has been marked, so colData is empty. The object and its named mesh are made all the
    // same, with no vertices.
    lib.buildInvisibleWalls(false);
    auto objs = named("BandsObject");
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(meshOf(objs[0])->vertexCount(), 0);
    EXPECT_EQ(meshOf(objs[0])->name(), "BandsMesh");
}

TEST_F(Tiles, ThickQuadAddsFiveFacesAndThreeWalls) {
    // A unit square in the xy plane; the slab grows along its normal.
    lib.buildThickQuad(2, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}, 7);
    // Five faces of four corners go into points, and three walls of four corners into colData; the
    // two lists are filled by the same call.
    EXPECT_EQ(lib.points.size(), 20u);
    EXPECT_EQ(lib.colData.points.size(), 12u);
    host::Bounds bb;
    // The box starts from a real point and not from a default box, whose own extent could enter
    // the measured size.
    bb.setMinMax(lib.points[0], lib.points[0]);
    for (const Vector3& p : lib.points) bb.encapsulate(p);
    EXPECT_NEAR(bb.size().z, 2, 1e-5f) << "len along the quad's normal";
    // Passing 7 as the last argument still leaves the first wall's line red, the colour that
    // markInvisibleWar gives for 0.
    EXPECT_EQ(host::DebugDraw::lines()[0].color, host::Color::red()) << "family does not enter";
}

TEST_F(Tiles, TunnelsAndPipesHaveTheirRingsAndQuads) {
    // quads is the number of gaps between rings times the quads round one gap: 9 * 8 = 72 for the
    // arched tunnel, 19 * 8 = 152 for the pipe and 9 * 32 = 288 for the rough tunnel.
    struct Case {
        const char* name;
        SceneObject* (ProceduralGeneratorLibrary::*make)(Vector3, Vector3, host::Color);
        const char* object;
        const char* mesh;
        int quads;
        int rings;
    } cases[] = {
        {"arched tunnel", &ProceduralGeneratorLibrary::createGameObjectForTunnelStraight, "Tunnel", "TunnelMesh", 72, 10},
        {"pipe", &ProceduralGeneratorLibrary::createGameObjectForPipeStraight, "Pipe", "PipeMesh", 152, 20},
        {"rough tunnel", &ProceduralGeneratorLibrary::createGameObjectForTunnel2Straight, "Tunnel", "TunnelMesh", 288, 10},
    };
    for (const Case& c : cases) {
        clearWorld();
        ProceduralGeneratorLibrary l;
        // Calls the row's method through its member pointer, on a library that has built nothing
        // before.
        SceneObject* o = (l.*c.make)({0, 0, 0}, {0, 0, 9}, host::Color::blue());
        ASSERT_TRUE(o) << c.name;
        EXPECT_EQ(o->name(), c.object) << c.name;
        EXPECT_EQ(o->layer(), 0) << c.name;
        auto mesh = meshOf(o);
        EXPECT_EQ(mesh->name(), c.mesh) << c.name;
        EXPECT_EQ(mesh->vertexCount(), c.quads * 4) << c.name;
        EXPECT_EQ(mesh->triangles().size(), size_t(c.quads) * 6) << c.name;
        EXPECT_TRUE(o->getComponent<host::MeshCollider>()) << c.name;
        EXPECT_TRUE(l.points.empty()) << c.name << ": the builder is emptied";
        // Rings lie evenly from z 0 to 9.
        std::set<int> zs;
        // Scales z so that ring k comes out as the whole number k: with 20 rings the second lies
        // at 9 / 19 = 0.474, and 0.474 * 19 / 9 = 1. Rounding takes up the float error, and the
        // set drops the repeats from quads that share a ring.
        for (const Vector3& p : mesh->vertices()) zs.insert(int(std::lround(p.z * (c.rings - 1) / 9.0f)));
        EXPECT_EQ(zs.size(), size_t(c.rings)) << c.name;
    }
}

TEST_F(Tiles, HorizontalSectionsHaveTheirShapes) {
    SceneObject* pipe = lib.createGameObjectForPipeStraight({0, 0, 0}, {0, 0, 9}, host::Color::blue());
    // The pipe runs along the z axis, so the distance from the axis is the length of x and y
    // alone.
    for (const Vector3& p : meshOf(pipe)->vertices()) EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-5f) << "octagon of radius 1";
    SceneObject* tunnel = lib.createGameObjectForTunnelStraight({0, 0, 0}, {0, 0, 9}, host::Color::blue());
    auto b = meshOf(tunnel)->bounds();
    EXPECT_TRUE(host::Vector3::approximately(b.min(), {-1, -1, 0}, 1e-4f));
    // The six arch points lie 36 degrees apart from -90 to 90, so the top is at cos 18.
    EXPECT_TRUE(host::Vector3::approximately(b.max(), {1, std::cos(18 * 0.017453292f), 9}, 1e-4f))
        << "floor one below, arch of radius 1";
}

TEST_F(Tiles, BadSizesAreRefusedWithAWarning) {
    // The lambdas capture nothing, so they convert to plain function pointers and each case can
    // carry its own call.
    struct Case {
        const char* name;
        void (*run)(ProceduralGeneratorLibrary&);
    } cases[] = {
        {"negative board", [](ProceduralGeneratorLibrary& l) { l.CreateTilesBoard(-1, 2, 2, 0, 0.2f, false, nullptr); }},
        {"zero tile size", [](ProceduralGeneratorLibrary& l) { l.CreateTilesBoard(2, 2, 0, 0, 0.2f, false, nullptr); }},
        {"negative thickness", [](ProceduralGeneratorLibrary& l) { l.CreateTilesBoard(1, 1, 2, 0, -1, false, nullptr); }},
        {"zero-length tunnel",
         [](ProceduralGeneratorLibrary& l) { l.createGameObjectForTunnelStraight({1, 2, 3}, {1, 2, 3}, {}); }},
        {"zero-length pipe",
         [](ProceduralGeneratorLibrary& l) { l.createGameObjectForPipeStraight({1, 2, 3}, {1, 2, 3}, {}); }},
        {"zero-length rough tunnel",
         [](ProceduralGeneratorLibrary& l) { l.createGameObjectForTunnel2Straight({0, 0, 0}, {0, 0, 0}, {}); }},
    };
    for (const Case& c : cases) {
        clearWorld();
        host::World& w = world;
        ProceduralGeneratorLibrary l;
        // Made just before the call and gone at the end of the round, so the count of 1 belongs to
        // this case alone.
        LogCapture log;
        c.run(l);
        EXPECT_EQ(log.count(LogLevel::Warning), 1u) << c.name;
        EXPECT_TRUE(log.containsPart(LogLevel::Warning, "nothing built")) << c.name;
        // A refused call leaves neither an object in the world nor walls waiting in colData, which
        // a later build would otherwise pick up.
        EXPECT_TRUE(w.allObjects(true).empty()) << c.name;
        EXPECT_TRUE(l.colData.points.empty()) << c.name;
    }
}

}  // namespace
