/*
 * Checks how a filled library becomes scene objects. GenerateObject validates the arrays first,
 * then creates the object and builds its mesh, and a successful build empties the library for the
 * next one. The createGameObject calls instead wrap a mesh that already exists and leave the
 * library's own arrays alone. Results are read back through the object's components, and the
 * random colour table is tested apart from all this.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

using namespace procmesh;
using host::LogCapture;
using host::LogLevel;
using host::MeshCollider;
using host::MeshFilter;
using host::MeshRenderer;

namespace {

// Googletest builds a new fixture for each test, so neither objects nor mesh data carry over. The
// world is declared before the library and so exists first and is destroyed last. It is never
// passed to GenerateObject, yet the tests count the created objects in it.
struct GeneratorLibrary : ::testing::Test {
    host::World world;
    ProceduralGeneratorLibrary lib;
    void addUnitQuad() {
        lib.addQuad(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0));
    }
};

TEST_F(GeneratorLibrary, ValidationLogsEachFailedCheckInOrder) {
    struct Case {
        const char* name;
        void (*fill)(ProceduralGeneratorLibrary&);
        std::vector<std::string> lines;
    } cases[] = {
        {"empty",
         [](ProceduralGeneratorLibrary&) {},
         {"ProcGenLib: ValidateAll - There are no points!",
          "ProcGenLib: ValidateAll - There are no indices!"}},
        {"one index too many",
         [](ProceduralGeneratorLibrary& l) {
             l.addQuad(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0));
             // Seven indices do not divide into triples, which is what this check looks for.
             l.ids.push_back(0);
         },
         {"ProcGenLib: ValidateAll - INDICES HAVE INVALID COUNt!"}},
        {"NaN point",
         [](ProceduralGeneratorLibrary& l) {
             l.addQuad(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(std::nanf(""), 0, 0));
         },
         {"ProcGenLib: ValidateAll - VERTICES HAVE INVALID FLOATS!"}},
        {"infinite point passes",
         [](ProceduralGeneratorLibrary& l) {
             // The float check rejects NaN but not infinity, so this quad counts as valid and logs
             // nothing.
             l.addQuad(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(INFINITY, 0, 0));
         },
         {}},
    };
    for (const Case& c : cases) {
        ProceduralGeneratorLibrary l;
        c.fill(l);
        LogCapture log;
        // Mind the sense of the result: validateAll returns true when a check has failed and false
        // when the content is good.
        EXPECT_EQ(l.validateAll(), !c.lines.empty()) << c.name;
        EXPECT_EQ(log.texts(LogLevel::Error), c.lines) << c.name;
    }
}

TEST_F(GeneratorLibrary, InvalidContentMakesNothingAndKeepsTheData) {
    LogCapture log;
    EXPECT_EQ(lib.GenerateObject("door", "doorMesh", Material::create(), true), nullptr);
    EXPECT_EQ(world.allObjects(true).size(), 0u);
    addUnitQuad();
    // The quad alone would be valid; the seventh index makes the content fail. The four points
    // must survive the refusal, so that a caller can still inspect or repair them.
    lib.ids.push_back(1);
    EXPECT_EQ(lib.GenerateObject("door", std::vector<std::shared_ptr<Material>>{}, false), nullptr);
    EXPECT_EQ(lib.points.size(), 4u);
    EXPECT_EQ(world.allObjects(true).size(), 0u);
}

TEST_F(GeneratorLibrary, MaterialArrayFormGivesOneMaterialPerSubmeshAndNoCollider) {
    auto m0 = Material::create(), m1 = Material::create();
    lib.curSubmesh = 0;
    addUnitQuad();
    lib.curSubmesh = 1;
    // The box goes into submesh 1 while the quad stays in submesh 0, so the mesh has two index
    // lists to pair with the two materials, in the same order.
    lib.addRect3D(2, 0, 1, 1, 1);
    SceneObject* go = lib.GenerateObject("stairs", {m0, m1}, false);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name(), "stairs");
    auto mesh = go->getComponent<MeshFilter>()->sharedMesh();
    ASSERT_NE(mesh, nullptr);
    // This form takes no separate mesh name, so the mesh is named after the object.
    EXPECT_EQ(mesh->name(), "stairs");
    EXPECT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->submeshTriangles(0).size(), 6u);
    EXPECT_TRUE(mesh->hasNormals());
    auto* r = go->getComponent<MeshRenderer>();
    EXPECT_EQ(r->sharedMaterials(), (std::vector<std::shared_ptr<Material>>{m0, m1}));
    EXPECT_EQ(go->getComponent<MeshCollider>(), nullptr);
    EXPECT_FALSE(go->isStatic());
    // The successful build emptied the library, so the quad added next starts again at index 0.
    EXPECT_TRUE(lib.points.empty());

    // The builder can be filled again for another object.
    addUnitQuad();
    SceneObject* second = lib.GenerateObject("leaf", "leafMesh", m0, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getComponent<MeshFilter>()->sharedMesh()->name(), "leafMesh");
    // Collider and filter hold the same mesh object, not two equal copies.
    EXPECT_EQ(second->getComponent<MeshCollider>()->sharedMesh(),
              second->getComponent<MeshFilter>()->sharedMesh());
    EXPECT_EQ(second->getComponent<MeshRenderer>()->sharedMaterial(), m0);
}

TEST_F(GeneratorLibrary, ColourFormUsesPlainRedAndTooManyPointsLeaveTheObjectWithoutAMesh) {
    addUnitQuad();
    SceneObject* go = lib.GenerateObject("wire", "wireMesh", host::Color::blue(), false);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->getComponent<MeshRenderer>()->sharedMaterial()->color(), host::Color::red());

    // The arrays are filled directly, with a coordinate per point and one triangle, so validation
    // passes and the limit of 65000 is met only when the mesh is built. By then the object exists,
    // which is why it comes back non-null with an empty filter and collider. The points stay,
    // since a failed build does not clear them.
    lib.points.assign(65001, Vector3(0, 0, 0));
    lib.uvs.assign(65001, Vector2());
    lib.addTri(0, 1, 2);
    LogCapture log;
    SceneObject* big = lib.GenerateObject("big", "bigMesh", Material::create(), true);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->getComponent<MeshFilter>()->sharedMesh(), nullptr);
    EXPECT_EQ(big->getComponent<MeshCollider>()->sharedMesh(), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "TOO MANY VERTICES. MAXIMUM IS 65000. THERE ARE 65001"));
    EXPECT_EQ(lib.points.size(), 65001u);
}

TEST_F(GeneratorLibrary, ObjectsAroundABuiltMeshTakeTheirLookAndNeverTouchTheBuilder) {
    // Gives the library content that has nothing to do with the mesh wrapped below, so the final
    // count of 4 shows that none of these calls took or cleared it.
    addUnitQuad();
    auto mesh = host::Mesh::create("m");
    auto mat = Material::create();

    SceneObject* coloured = lib.createGameObjectForMeshAndColor(mesh, "c", host::Color::yellow(), 9);
    ASSERT_NE(coloured, nullptr);
    EXPECT_EQ(coloured->layer(), 9);
    auto* cr = coloured->getComponent<MeshRenderer>();
    // The colour form makes a material of its own, which the renderer owns. The colour is also
    // present as a texture, so both places are checked.
    EXPECT_TRUE(cr->ownsMaterial(0));
    EXPECT_EQ(cr->sharedMaterial()->color(), host::Color::yellow());
    ASSERT_NE(cr->sharedMaterial()->mainTexture(), nullptr);
    EXPECT_EQ(cr->sharedMaterial()->mainTexture()->getPixel(0, 0), host::Color::yellow());
    // Filter, collider, renderer, in that order after the transform.
    const auto& comps = coloured->components();
    // Stops the test before the slots are indexed if a component is missing or extra. Slot 0 is
    // the transform.
    ASSERT_EQ(comps.size(), 4u);
    EXPECT_NE(dynamic_cast<MeshFilter*>(comps[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<MeshCollider*>(comps[2].get()), nullptr);
    EXPECT_EQ(static_cast<MeshCollider*>(comps[2].get())->sharedMesh(), mesh);

    auto tex = Texture2D::create(2, 2);
    SceneObject* textured = lib.createGameObjectForMeshAndTexture(mesh, "t", tex, 0);
    EXPECT_EQ(textured->getComponent<MeshRenderer>()->sharedMaterial()->mainTexture(), tex);

    SceneObject* single = lib.createGameObjectForMeshAndMaterial(mesh, "s", mat, 3);
    // Unlike the object from the material array form of GenerateObject, this one is static, and it
    // casts no shadows.
    EXPECT_TRUE(single->isStatic());
    EXPECT_FALSE(single->getComponent<MeshRenderer>()->castShadows());
    EXPECT_EQ(single->getComponent<MeshRenderer>()->sharedMaterial(), mat);

    SceneObject* invisible = lib.createGameObjectInvisibleForMesh(mesh, "i", 8);
    // Without a renderer nothing is drawn, but the mesh is still set on both the filter and the
    // collider.
    EXPECT_EQ(invisible->getComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(invisible->getComponent<MeshCollider>()->sharedMesh(), mesh);
    EXPECT_EQ(invisible->getComponent<MeshFilter>()->sharedMesh(), mesh);

    EXPECT_EQ(lib.points.size(), 4u);
}

// Answers a fixed integer for every range draw.
struct FixedSource : host::RandomSource {
    // Returned as it stands, whatever range was asked for, so a test has to set an index that
    // exists in its table.
    int answer = 0;
    uint32_t nextBits() override { return 0; }
    int drawRange(int, int) override { return answer; }
};

TEST_F(GeneratorLibrary, RandomColourIsGreenWithoutATableAndDrawsFromTheTableOtherwise) {
    EXPECT_EQ(lib.getRandomCOlor(), host::Color::green());
    // The source is installed after the empty table is set, and its draw count must still be 0
    // afterwards: an empty table is recognised before a number is drawn.
    lib.setRandomColorsTable({});  // empty: green too, nothing drawn
    FixedSource src;
    lib.random = &src;
    EXPECT_EQ(lib.getRandomCOlor(), host::Color::green());
    EXPECT_EQ(src.draws(), 0u);
    lib.setRandomColorsTable({host::Color::red(), host::Color::blue(), host::Color::gray()});
    // The draw is used directly as the index, so 2 picks the third entry, gray.
    src.answer = 2;
    EXPECT_EQ(lib.getRandomCOlor(), host::Color::gray());
    lib.setRandomColorsTable({host::Color::cyan()});
    // Drops the pointer to the local source, and the library must now manage without one. With a
    // single entry the result is cyan whatever is drawn, so the check does not depend on chance.
    lib.random = nullptr;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lib.getRandomCOlor(), host::Color::cyan());
}

}  // namespace
