// The mesh inspector's printouts on a small mesh, static and navigation flags by name, the texture resizer
// and the scene-view text.
#include <gtest/gtest.h>

#include "host/core/Editor.h"
#include "host/core/Log.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "host/render/DebugDraw.h"
#include "host/physics/Collider.h"
#include "host/render/Mesh.h"
#include "host/render/MeshFilter.h"
#include "host/render/Primitives.h"
#include "host/render/Renderer.h"
#include "host/render/Texture2D.h"
#include "meshproc/Decal.h"
#include "tools/InspectorTools.h"

using namespace host;

namespace {

// Members are built in the order they are declared: world must come before obj, and obj before
// tool, because each initialiser uses the one above it.
struct Inspector : ::testing::Test {
    World world;
    SceneObject* obj = world.createObject("Shape");
    CalcNormalsOnInspectorButton& tool = obj->addComponent<CalcNormalsOnInspectorButton>();

    // A quad with normals and first texture coordinates only.
    std::shared_ptr<Mesh> quad() {
        auto m = Mesh::create("quad");
        m->setVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
        // The third normal has y = 0.26 so that rounding shows: the printout has one decimal and
        // gives 0.3.
        m->setNormals({{0, 0, -1}, {0, 0, -1}, {0, 0.26f, -1}, {0, 0, -1}});
        m->setUV(0, {{0, 0}, {0, 1}, {1, 1}, {1, 0.5f}});
        m->setTriangles({0, 1, 2, 2, 3, 0});
        // The tool is given no mesh directly; it reaches this one through the filter on its own
        // object.
        obj->addComponent<MeshFilter>().setSharedMesh(m);
        return m;
    }
    // Presses a button on the tool and returns the Info lines. The capture lives only for this
    // call, so lines from an earlier press never mix in, and a button name the editor does not
    // know fails the test.
    std::vector<std::string> run(const char* button) {
        LogCapture log;
        EXPECT_TRUE(Editor::pressButton(tool, button)) << button;
        return log.texts(LogLevel::Info);
    }
};

TEST_F(Inspector, MissingFilterOrMeshStopsEveryOperation) {
    EXPECT_EQ(run("PrintMeshInfo"), (std::vector<std::string>{"[PrintMeshInfo]!", "Null mesh filter!"}));
    // A filter without a mesh passes the first check and stops at the second, which has its own
    // message.
    obj->addComponent<MeshFilter>();
    EXPECT_EQ(run("PrintMeshNormals"), (std::vector<std::string>{"[PrintMeshNormals]!", "Null shared mesh!"}));
    // Recalculating stops as well, but after its title it gives no reason among the Info lines.
    EXPECT_EQ(run("RecalcNormals"), (std::vector<std::string>{"[RecalcNormals]!"}));
}

TEST_F(Inspector, PrintsEachChannelOneLineAnElement) {
    auto mesh = quad();
    EXPECT_EQ(run("PrintMeshNormals"),
              (std::vector<std::string>{"[PrintMeshNormals]!", "Normal [0/4] (0.0, 0.0, -1.0)", "Normal [1/4] (0.0, 0.0, -1.0)",
                                        "Normal [2/4] (0.0, 0.3, -1.0)", "Normal [3/4] (0.0, 0.0, -1.0)"}));
    // Element 0 is the title line, so vertex i is found at i + 1: index 4 holds vertex 3.
    EXPECT_EQ(run("PrintMeshUVs")[4], "UV [3/4] (1.0, 0.5)");
    EXPECT_EQ(run("PrintMeshColors"), (std::vector<std::string>{"[PrintMeshColors]!", "Mesh has no Color"}));
    mesh->setColors({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.25f, 0.5f, 0.125f, 1}});
    // Colours print with three decimals, where normals and texture coordinates have one.
    EXPECT_EQ(run("PrintMeshColors")[4], "colors [3/4] RGBA(0.250, 0.500, 0.125, 1.000)");
    // Setting an empty list differs from never having set the channel: it still counts as present,
    // so the "no Color" line does not appear.
    mesh->setColors({});
    EXPECT_EQ(run("PrintMeshColors"), (std::vector<std::string>{"[PrintMeshColors]!"})) << "an empty channel prints nothing";
    mesh->removeNormals();
    EXPECT_EQ(run("PrintMeshNormals")[1], "Mesh has no normals");
}

TEST_F(Inspector, InfoRunsTheLastCountsTogether) {
    auto mesh = Mesh::create("box");
    std::vector<Vector3> v(24), n(24, {0, 1, 0});
    std::vector<Vector2> uv(24);
    // Only the number of vertices matters here, and no triangles are set. The formula gives, for
    // example, (1, 1, 1) for i = 7 and (1, 1, 5) for i = 23.
    for (int i = 0; i < 24; ++i) v[i] = {float(i % 2), float(i / 2 % 2), float(i / 4)};
    mesh->setVertices(v);
    mesh->setNormals(n);
    mesh->setUV(0, uv);
    obj->addComponent<MeshFilter>().setSharedMesh(mesh);
    // Each count stands before its label, and the last three are joined without a separator: "0
    // uv2s", "0 colors" and "0 colors32" read as "0 uv2s0 colors0 colors32".
    EXPECT_EQ(run("PrintMeshInfo"),
              (std::vector<std::string>{"[PrintMeshInfo]!", "Mesh has 24 verts, 24 norms, 24 uvs, 0 uv2s0 colors0 colors32"}));
    mesh->setColors32(std::vector<Color32>(24));
    // The 24 therefore belongs to colors32, the label after it, and not to the word colors before
    // it.
    EXPECT_EQ(run("PrintMeshInfo")[1], "Mesh has 24 verts, 24 norms, 24 uvs, 0 uv2s0 colors24 colors32");
}

TEST_F(Inspector, ClearingColoursRemovesBothChannels) {
    auto mesh = quad();
    // Both colour channels are filled, so clearing just one of them would be noticed; the normals
    // and vertices must survive.
    mesh->setColors(std::vector<Color>(4, Color::red()));
    mesh->setColors32(std::vector<Color32>(4));
    run("ClearMeshColors");
    EXPECT_FALSE(mesh->hasColors());
    EXPECT_FALSE(mesh->hasColors32());
    EXPECT_TRUE(mesh->hasNormals());
    EXPECT_EQ(mesh->vertexCount(), 4);
}

TEST(StaticFlags, ClearedByNameWithTheirSubtrees) {
    World world;
    // Makes a static object, below parent if one is given and at the top of the scene if it is
    // null.
    auto make = [&](const char* name, SceneObject* parent) {
        SceneObject* o = world.createObject(name);
        o->setStatic(true);
        if (parent) o->transform().setParent(&parent->transform());
        return o;
    };
    SceneObject* road = make("RoadPiece", nullptr);
    SceneObject* lamp = make("Lamp", road);
    SceneObject* inner = make("RoadSign", road);  // matches under a match: counted again
    SceneObject* house = make("House", nullptr);
    // The name contains "Road", so being inactive is the only thing that keeps this object from
    // being cleared.
    SceneObject* hidden = make("RoadHidden", nullptr);
    hidden->setActive(false);
    auto& tool = world.createObject("Tool")->addComponent<StaticOptionTool>();
    LogCapture log;
    tool.fClearStaticFlags();
    EXPECT_EQ(log.texts(LogLevel::Info), (std::vector<std::string>{"Clear static flags - set 0 objects."}))
        << "an empty list changes nothing";
    EXPECT_TRUE(road->isStatic());
    // "Road" matches RoadPiece and RoadSign, which makes the count 2. Lamp matches nothing and is
    // cleared only as a child of RoadPiece, so it is not counted. "Nothing" finds no object and
    // does no harm.
    tool.namesToSet = {"Road", "Nothing"};
    log.clear();
    EXPECT_TRUE(Editor::pressButton(tool, "fClearStaticFlags"));
    EXPECT_EQ(log.texts(LogLevel::Info), (std::vector<std::string>{"Clear static flags - set 2 objects."}));
    EXPECT_FALSE(road->isStatic());
    EXPECT_FALSE(lamp->isStatic());
    EXPECT_FALSE(inner->isStatic());
    EXPECT_TRUE(house->isStatic());
    EXPECT_TRUE(hidden->isStatic()) << "only active objects";
    tool.namesToSet = {"road"};
    EXPECT_FALSE(tool.hasRequiredName(*road)) << "case-sensitive";
}

TEST(NavigationFlags, ListIsLowerCasedAndMatchedBySubstring) {
    World world;
    auto& tool = world.createObject("Tool")->addComponent<NavigationStaticTool>();
    tool.clearNavigationFlagOf = {"Tree", "ROCK"};
    // The list still holds "Tree" with a capital, which "pine_tree_01" does not contain.
    EXPECT_FALSE(tool.qualifiesForClear("pine_tree_01"));
    tool.clearNavigationFlagOf[0] = "Tree";
    // Pressing the button lower-cases the list in place, and the same name matches from then on.
    EXPECT_TRUE(Editor::pressButton(tool, "clearNavigationFlags"));
    EXPECT_EQ(tool.clearNavigationFlagOf, (std::vector<std::string>{"tree", "rock"}));
    EXPECT_TRUE(tool.qualifiesForClear("pine_tree_01"));
    EXPECT_FALSE(tool.qualifiesForClear("Pine_Tree_01")) << "callers pass lower-cased names";
}

// A texture whose pixel (x, y) has red x and green y.
std::shared_ptr<Texture2D> ramp(int w, int h) {
    // The channels are not held to 0..1: they run up to w - 1 and h - 1, so a sampled value
    // directly tells which source column and row it came from.
    auto t = Texture2D::create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->setPixel(x, y, {float(x), float(y), 0, 1});
    return t;
}

TEST(TextureScaleTest, PointAndBilinearSampleTheirSources) {
    // Bilinear samples at x * (w - 1) / nw: for x = 7, going from 4 to 8 wide, that is 7 * 3 / 8 =
    // 2.625, between columns 2 and 3. Point takes the whole part of x * w / nw: for x = 3, going
    // from 2 to 4 wide, 1.5 becomes column 1. Rows work the same way with h and nh.
    struct Case {
        const char* name;
        int w, h, nw, nh;
        bool bilinear;
        int x, y;     // a result pixel
        float r, g;   // its red and green
    } cases[] = {
        {"bilinear 4 to 8 wide: last column between columns 2 and 3", 4, 2, 8, 2, true, 7, 0, 7 * 3.0f / 8, 0},
        {"bilinear first column", 4, 2, 8, 2, true, 0, 1, 0, 0.5f},
        {"point halves", 4, 4, 2, 2, false, 1, 1, 2, 2},
        {"point doubles", 2, 2, 4, 4, false, 3, 2, 1, 1},
        {"one row on the calling thread", 4, 4, 4, 1, false, 3, 0, 3, 0},
        {"one-pixel source stays inside", 1, 1, 3, 3, true, 2, 2, 0, 0},
    };
    for (const Case& c : cases) {
        auto tex = ramp(c.w, c.h);
        if (c.bilinear)
            TextureScale::Bilinear(*tex, c.nw, c.nh);
        else
            TextureScale::Point(*tex, c.nw, c.nh);
        // The size is asserted before any pixel is read, because c.x and c.y are positions in the
        // resized texture.
        ASSERT_EQ(tex->width(), c.nw) << c.name;
        ASSERT_EQ(tex->height(), c.nh) << c.name;
        EXPECT_NEAR(tex->getPixel(c.x, c.y).r, c.r, 1e-5f) << c.name;
        EXPECT_NEAR(tex->getPixel(c.x, c.y).g, c.g, 1e-5f) << c.name;
        // The working arrays are static, so they must be emptied after each call or they would
        // hold on to the pixels of the last texture.
        EXPECT_TRUE(TextureScale::newColors.empty() && TextureScale::texColors.empty()) << c.name;
    }
    // Green goes from 0 to 2, so t = 1.5 gives 0 + 2 * 1.5 = 3; a clamped t would stop at 2.
    EXPECT_FLOAT_EQ(TextureScale::ColorLerpUnclamped({0, 0, 0, 0}, {1, 2, 3, 4}, 1.5f).g, 3) << "t is not clamped";
    auto tex = ramp(4, 4);
    LogCapture log;
    TextureScale::Point(*tex, 0, 4);
    EXPECT_EQ(tex->width(), 4) << "a size of 0 leaves the texture unchanged";
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    // The count depends on the machine, so only its lower bound can be checked.
    EXPECT_GE(TextureScale::processorCount(), 1);
}

TEST(TextGizmoTest, DrawsOneIconPerKnownCharacter) {
    World world;
    // A fixed screen size keeps the pixel distances measured below the same on every run.
    Screen::setSize(320, 200);
    SceneObject* camObj = world.createObject("Camera");
    camObj->setTag("MainCamera");
    camObj->transform().setPosition({0, 0, -10});
    Camera& cam = camObj->addComponent<Camera>();
    DebugDraw::clear();
    DebugDraw::setGizmoMode(true);
    // tg is static; emptying it makes Draw build a new one, which the assertion after the call
    // confirms.
    TextGizmo::tg.reset();
    TextGizmo::Draw({0, 0, 0}, "A b");
    ASSERT_TRUE(TextGizmo::tg);
    EXPECT_EQ(TextGizmo::tg->texturePathLookup.size(), 36u);
    const auto icons = DebugDraw::gizmos();
    // Three characters give two icons: the space draws nothing, and the capital A uses the
    // lower-case picture.
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].icon, "TextGizmo/text_a.png");
    EXPECT_EQ(icons[1].icon, "TextGizmo/text_b.png");
    // Offsets are compared in screen pixels, relative to where the text position projects. The
    // first icon stands 20 pixels to the right of it and the second 26, so the whole way from A to
    // b is 6.
    const Vector3 origin = cam.worldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(cam.worldToScreenPoint(icons[0].a).x - origin.x, 20, 1e-2f);
    EXPECT_NEAR(cam.worldToScreenPoint(icons[1].a).x - origin.x, 26, 1e-2f);
    EXPECT_NEAR(cam.worldToScreenPoint(icons[1].a).z, origin.z, 1e-3f) << "at the position's depth";
    // Gizmo mode and tg outlast this test's world, so both are put back for the tests that follow.
    DebugDraw::setGizmoMode(false);
    TextGizmo::tg.reset();
}

TEST(DecalTester, ProjectsItsDecalOntoTheAffectedObjectsOnce) {
    World world;
    SceneObject* crate = world.createObject("Crate");
    crate->addComponent<MeshFilter>().setSharedMesh(primitiveMesh(PrimitiveType::Cube));
    crate->addComponent<MeshRenderer>();
    crate->addComponent<BoxCollider>();
    crate->setStatic(true);
    SceneObject* o = world.createObject("Decal");
    // A one-unit cube at the origin has its front face at z = -0.5, so the small decal is centred
    // on that face.
    o->transform().setPosition({0, 0, -0.5f});
    o->transform().setLocalScale({0.4f, 0.4f, 0.4f});
    Decal& d = o->addComponent<Decal>();
    auto& tester = o->addComponent<MyDecalTester>();
    tester.affected = {crate};
    world.step();
    EXPECT_EQ(tester.d.get(), &d);
    ASSERT_EQ(d.affectedObjects.size(), 1u);
    EXPECT_EQ(d.affectedObjects[0].get(), crate);
    auto* mf = o->getComponent<MeshFilter>();
    // Asserted because the next line reads the vertex count through both pointers.
    ASSERT_TRUE(mf && mf->sharedMesh()) << "the decal was computed when the tester started";
    EXPECT_GT(mf->sharedMesh()->vertexCount(), 0);
    world.stepFrames(3);  // only asks whether it changed
    // The list is static and would keep entries from this test after its world is gone.
    Decal::decals.clear();
}

}  // namespace
