/*
 * Checks the collider and mesh-info components by building small hierarchies, pressing their
 * inspector buttons or calling them directly, and reading back the colliders or the captured log.
 * The collider tests place objects inside and outside a tool's reach to show where it stops. The
 * mesh-info test adds one missing piece at a time and compares the whole log after each call. A
 * separate table covers the packing of a normal into two bytes and back.
 */
#include "meshproc/ColliderTools.h"

#include <gtest/gtest.h>

#include "host/core/Editor.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"

using namespace host;
using meshproc::Normal2Bytes;

namespace {

// The test framework builds a new fixture for each test, so objects from one test do not reach
// another.
struct Tools : ::testing::Test {
    World world;
};

TEST_F(Tools, BoxCollidersBelowAreScaledSwappedAndNegatedAndOthersLeftAlone) {
    struct Case {
        const char* button;
        Vector3 size, center;                          // from size (2, 4, 6) and centre (1, 0, 3)
    };
    const Case cases[] = {
        {"ScaleCollidersByHalf", {1, 2, 3}, {0.5f, 0, 1.5f}},
        {"ScaleCollidersBy10", {20, 40, 60}, {10, 0, 30}},
        {"ScaleCollidersByOneThird", Vector3(2, 4, 6) * 0.33333334f, Vector3(1, 0, 3) * 0.33333334f},
        {"SwapCollidersXY", {4, 2, 6}, {0, 1, 3}},
        {"SwapCollidersXZ", {6, 4, 2}, {3, 0, 1}},
        {"SwapCollidersYZ", {2, 6, 4}, {1, 3, 0}},
        {"NegateCollidersX", {-2, 4, 6}, {-1, 0, 3}},
        {"NegateCollidersZ", {2, 4, -6}, {1, 0, -3}},
    };
    // Each row gets its own tool and hierarchy, because a button changes the box in place and the
    // expected numbers assume the starting size and centre.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        SceneObject* root = world.createObject("Prop");
        auto& tool = root->addComponent<meshproc::ToolScaleColliders>();
        SceneObject* child = world.createObject("Part");
        child->transform().setParent(&root->transform());
        auto& box = child->addComponent<BoxCollider>();
        box.setSize({2, 4, 6});
        box.setCenter({1, 0, 3});
        // Sits on the same object as the box, so it shows that the tool picks by collider type and
        // not by object.
        auto& sphere = child->addComponent<SphereCollider>();
        SceneObject* hidden = world.createObject("Hidden");
        hidden->transform().setParent(&root->transform());
        auto& off = hidden->addComponent<BoxCollider>();
        // Deactivated before the press. The box keeps its default size of one, which a swap would
        // not alter, so the scale and negate rows are the ones that prove the skip.
        hidden->setActive(false);
        ASSERT_TRUE(Editor::pressButton(tool, c.button));
        EXPECT_TRUE(Vector3::approximately(box.size(), c.size)) << box.size().x << " " << box.size().y;
        EXPECT_TRUE(Vector3::approximately(box.center(), c.center));
        EXPECT_EQ(sphere.radius(), 0.5f);
        EXPECT_EQ(off.size(), Vector3::one()) << "inactive objects are skipped";
        destroyNow(root);
    }
}

TEST_F(Tools, PhysicMaterialsGoToEveryColliderOrToTheHierarchy) {
    auto ice = PhysicMaterial::create("Ice", 0.05f);
    SceneObject* root = world.createObject("Root");
    auto& tool = root->addComponent<meshproc::Tool_SetAllColliderMatsTo>();
    tool.colMat = ice;
    SceneObject* child = world.createObject("Child");
    child->transform().setParent(&root->transform());
    auto& mine = child->addComponent<BoxCollider>();
    // Has no parent, so the children button must miss it and the button for all colliders must
    // reach it.
    SceneObject* elsewhere = world.createObject("Elsewhere");
    auto& other = elsewhere->addComponent<SphereCollider>();
    LogCapture log;
    ASSERT_TRUE(Editor::pressButton(tool, "OnSetChildrenColliderMatsTo"));
    EXPECT_EQ(mine.sharedMaterial(), ice);
    EXPECT_EQ(other.sharedMaterial(), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Info, "OnSerChildrenColliderMatsTo"));
    ASSERT_TRUE(Editor::pressButton(tool, "OnSetAllColliderMatsTo"));
    EXPECT_EQ(other.sharedMaterial(), ice);
    EXPECT_TRUE(log.contains(LogLevel::Info, "OnSetAllColliderMatsTo"));
    // The material is read at the time of the call, so a null one is assigned like any other.
    tool.colMat = nullptr;
    tool.OnSetAllColliderMatsTo();
    EXPECT_EQ(mine.sharedMaterial(), nullptr) << "none clears them";
}

TEST_F(Tools, MeshInfoNamesWhatIsMissingOrCountsTheChannels) {
    SceneObject* o = world.createObject("Mesh");
    auto& tool = o->addComponent<meshproc::MeshInfoTools>();
    LogCapture log;
    tool.DoPrintMeshInfo();
    // The whole list is compared, so the call must stop at the first missing piece. The renderer
    // is asked for before the filter, and the filter before the mesh.
    EXPECT_EQ(log.texts(LogLevel::Info), std::vector<std::string>{"[MeshInfo] No MeshRenderer!"});
    o->addComponent<MeshRenderer>();
    // Without clearing, the lines of the previous call would break the exact comparison.
    log.clear();
    tool.DoPrintMeshInfo();
    EXPECT_EQ(log.texts(LogLevel::Info), std::vector<std::string>{"[MeshInfo] No MeshFilter!"});
    auto& filter = o->addComponent<MeshFilter>();
    log.clear();
    tool.DoPrintMeshInfo();
    EXPECT_EQ(log.texts(LogLevel::Info), std::vector<std::string>{"[MeshInfo] No Mesh!"});
    auto mesh = Mesh::create("m");
    mesh->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->setNormals({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    mesh->setUV(0, {{0, 0}, {1, 0}, {0, 1}});
    // An empty channel that was set is reported as 0, while one never set is NULL. Index 2 appears
    // as uv3, since index 0 is plain uv.
    mesh->setUV(2, {});
    mesh->setTriangles({0, 1, 2});
    filter.setSharedMesh(mesh);
    log.clear();
    ASSERT_TRUE(Editor::pressButton(tool, "DoPrintMeshInfo"));
    EXPECT_EQ(log.texts(LogLevel::Info), (std::vector<std::string>{
                                             "[MeshInfo] Mesh has 3 vertices.",
                                             "[MeshInfo] Mesh has 3 normals.",
                                             "[MeshInfo] Mesh has 3 uv.",
                                             "[MeshInfo] Mesh has NULL uv2.",
                                             "[MeshInfo] Mesh has 0 uv3.",
                                             "[MeshInfo] Mesh has NULL uv4.",
                                             "[MeshInfo] Mesh has NULL tangents.",
                                             "[MeshInfo] Mesh has 1 submeshes.",
                                         }));
}

TEST(Normal2BytesTest, EncodesTwoAnglesAndDecodesWithItsOwnScale) {
    struct Case {
        const char* name;
        Vector3 normal;
        uint8_t a, b;
        // Left at zero to skip the decoding check; a unit normal can never be zero.
        Vector3 decoded;
    };
    // In the third row 63 steps of pi / 128 are 1.546 radians, with sine 0.9997 and cosine 0.0245,
    // so the round trip does not return exactly (1, 0, 0). In the last row an azimuth of -63 steps
    // is stored as 256 - 63 = 193.
    const Case cases[] = {
        {"straight down", {0, 0, -1}, 128, 0, {0, 0, -1}},
        {"straight up", {0, 0, 1}, 0, 0, {0, 0, 1}},
        {"along x", {1, 0, 0}, 63, 0, {0.9997f, 0, 0.0245f}},
        {"negative azimuth wraps", {0, -1, 0}, 63, 193, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither byte is expected to be 7, so an output that Encode failed to write would show
        // up.
        uint8_t a = 7, b = 7;
        Normal2Bytes::Encode(c.normal, a, b);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
        if (c.decoded != Vector3()) {
            Vector3 d = Normal2Bytes::Decode(a, b);
            EXPECT_NEAR(d.x, c.decoded.x, 1e-3f);
            EXPECT_NEAR(d.y, c.decoded.y, 1e-3f);
            EXPECT_NEAR(d.z, c.decoded.z, 1e-3f);
        }
    }
}

}  // namespace
