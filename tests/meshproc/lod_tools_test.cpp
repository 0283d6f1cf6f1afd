/*
 * Builds small scenes, runs the level-of-detail tools on them and checks what they leave behind.
 * Most cases create objects through a shared fixture, attach a tool component, run it, then look
 * up the resulting child objects, meshes and LODGroup in the scene. The tools edit the scene, and
 * LODTool also reorders its source mesh, so counts and index lists needed for comparison are taken
 * before the build. Several cases build twice, because a second run has to replace the earlier
 * levels and not add to them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MeshFixtures.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/LODGroup.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "meshproc/AddMissingLODGroups.h"
#include "meshproc/AnimatedLODGen.h"
#include "meshproc/LODTool.h"
#include "meshproc/NewLODTool.h"

using namespace meshproc;
using host::LogCapture;
using host::LogLevel;
using host::MeshFilter;
using host::MeshRenderer;
using host::SceneObject;

namespace {

// googletest constructs a new fixture for each test, so no objects carry over between cases. The
// quiet capture lasts for the whole test; a case that checks messages declares its own LogCapture
// just before the call it is interested in.
struct LodScene : ::testing::Test {
    host::World world;
    LogCapture quiet;

    // The mesh is shared, not copied, so a test that keeps its own pointer sees any change a tool
    // makes to it. Pass as many materials as the mesh has submeshes; the default suits a mesh with
    // one.
    SceneObject* meshObject(const std::string& name, std::shared_ptr<host::Mesh> mesh, int materials = 1) {
        SceneObject* go = world.createObject(name);
        go->addComponent<MeshFilter>().setSharedMesh(std::move(mesh));
        std::vector<std::shared_ptr<host::Material>> mats;
        for (int i = 0; i < materials; ++i) mats.push_back(host::Material::create());
        go->addComponent<MeshRenderer>().setSharedMaterials(mats);
        return go;
    }
    // Copies the heights in level order so a whole group can be compared with one expected list.
    // That comparison is exact, so it suits values such as 0.1 and its halves; the cases with
    // thirds use EXPECT_NEAR.
    static std::vector<float> heights(const host::LODGroup& g) {
        std::vector<float> h;
        for (const auto& l : g.getLODs()) h.push_back(l.screenRelativeTransitionHeight);
        return h;
    }
};

TEST(LODDefs, AddLODPercentages) {
    std::vector<LODDef> lods;
    std::vector<int32_t> got;
    for (int i = 0; i < 11; ++i) {
        LODDef d;
        // The next percentage is worked out from the list as it stands, so it has to be read
        // before the new entry is pushed.
        d.percentage = nextLODPercentage(lods);
        lods.push_back(d);
        got.push_back(d.percentage);
    }
    // After 66 and 33 each entry is 5 lower: 28, 23 and so on down to 3. Another step from 3 would
    // go below zero, so the list continues with 1.
    EXPECT_EQ(got, (std::vector<int32_t>{66, 33, 28, 23, 18, 13, 8, 3, 1, 1, 1}));
    lods.back().percentage = 5;
    // The edge of that rule: 5 - 5 is exactly 0 and is accepted, while 4 - 5 would be negative and
    // gives 1.
    EXPECT_EQ(nextLODPercentage(lods), 0);
    lods.back().percentage = 4;
    EXPECT_EQ(nextLODPercentage(lods), 1);
}

TEST_F(LodScene, LODToolMakesChildrenWithTheConfiguredPercentages) {
    auto mesh = fixtures::meshOf(fixtures::grid(8, 8, 1.0f, 0.6f), "ground");
    // Counted before the build, because the tool rewrites this mesh's index list.
    const int fullTris = mesh->indexCount() / 3;
    SceneObject* go = meshObject("ground", mesh);
    auto& tool = go->addComponent<LODTool>();
    tool.addLOD();
    tool.addLOD();
    tool.buildLODs(true);

    auto* group = go->getComponent<host::LODGroup>();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->lodCount(), 3);
    // With three levels the heights fall in equal steps of a third: 2/3, 1/3, and 0 for the last,
    // so the lowest level is never culled by size.
    EXPECT_NEAR(group->getLODs()[0].screenRelativeTransitionHeight, 2.0f / 3, 1e-6f);
    EXPECT_NEAR(group->getLODs()[1].screenRelativeTransitionHeight, 1.0f / 3, 1e-6f);
    EXPECT_EQ(group->getLODs()[2].screenRelativeTransitionHeight, 0.0f);
    // Level 0 is the object's own renderer; LODTool makes no child for it, so the children start
    // at LOD1.
    EXPECT_EQ(group->getLODs()[0].renderers[0].get(), go->getComponent<MeshRenderer>());

    const int vertices = mesh->vertexCount();
    int lastTris = fullTris;
    for (int n : {1, 2}) {
        host::Transform* child = go->transform().find("LOD" + std::to_string(n));
        ASSERT_NE(child, nullptr) << n;
        EXPECT_TRUE(child->sceneObject().isStatic());
        auto lm = child->sceneObject().getComponent<MeshFilter>()->sharedMesh();
        ASSERT_NE(lm, nullptr);
        EXPECT_EQ(lm->name(), "ground_LOD" + std::to_string(n));
        EXPECT_EQ(lm->subMeshCount(), 1);
        // A level keeps the full vertex array and shortens just the index list, so the vertex
        // count says nothing about how far it was reduced.
        EXPECT_EQ(lm->vertexCount(), vertices);
        // Vertices are ordered so that those surviving longest come first, which makes a level a
        // simple upper bound on its indices. For the 81 vertices of an 8 by 8 grid, 0.66 gives 53
        // and 0.33 gives 26, each raised to minResolution if that is larger.
        const int keep = std::max(int(vertices * (n == 1 ? 0.66f : 0.33f)), tool.minResolution);
        for (int32_t i : lm->triangles()) EXPECT_LT(i, keep) << "level " << n;
        EXPECT_LT(lm->indexCount() / 3, lastTris) << n;
        lastTris = lm->indexCount() / 3;
        EXPECT_EQ(group->getLODs()[n].renderers[0].get(), child->sceneObject().getComponent<MeshRenderer>());
    }
    // The source mesh itself is reordered, triangles in one list, with the same look.
    EXPECT_EQ(mesh->indexCount() / 3, fullTris);
    // This compares against the mesh after the build, so origTris must hold the reordered indices
    // and not the ones the fixture supplied.
    EXPECT_EQ(tool.origTris, mesh->triangles());

    // Building again replaces the children; percentages outside 0..100 are clamped.
    tool.lods[0].percentage = 150;
    // The first level's 150 acts as 100, so LOD1 gets all triangles back; -20 acts as 0, which
    // leaves LOD2 with just the minResolution vertices. The new percentages take effect although
    // this build passes false.
    tool.lods[1].percentage = -20;
    tool.buildLODs(false);
    EXPECT_EQ(go->transform().childCount(), 2);
    auto full = go->transform().find("LOD1")->sceneObject().getComponent<MeshFilter>()->sharedMesh();
    EXPECT_EQ(full->indexCount() / 3, fullTris);
    auto lowest = go->transform().find("LOD2")->sceneObject().getComponent<MeshFilter>()->sharedMesh();
    for (int32_t i : lowest->triangles()) EXPECT_LT(i, std::max(tool.minResolution, 1));
}

TEST_F(LodScene, SingleLowestLevelKeepsTheOpenBorderUnlessIgnored) {
    // A 5 by 5 grid has 36 vertices, 20 of them on its open outline (4 * 5). That is where the
    // expected minResolution comes from.
    auto mesh = fixtures::meshOf(fixtures::grid(5, 5), "tile");
    SceneObject* go = meshObject("tile", mesh);
    auto& tool = go->addComponent<LODTool>();
    tool.buildSingleLowestLOD();
    ASSERT_EQ(tool.lods.size(), 1u);
    // Zero percent asks for no vertices at all, but the minimum lifts the limit to 20, so
    // triangles between outline vertices remain.
    EXPECT_EQ(tool.lods[0].percentage, 0);
    EXPECT_EQ(tool.minResolution, 20);
    auto lm = go->transform().find("LOD1")->sceneObject().getComponent<MeshFilter>()->sharedMesh();
    EXPECT_GT(lm->indexCount(), 0);
    for (int32_t i : lm->triangles()) EXPECT_LT(i, 20);

    tool.bIgnoreMinResolution = true;
    tool.buildLODs(true);
    // The mesh has to be looked up again because the rebuild replaces the child. With the minimum
    // ignored the limit is 0 vertices, and no triangle can survive that.
    lm = go->transform().find("LOD1")->sceneObject().getComponent<MeshFilter>()->sharedMesh();
    EXPECT_EQ(lm->indexCount(), 0);

    // Nothing to reduce: logged, no level at all.
    SceneObject* empty = world.createObject("empty");
    auto& other = empty->addComponent<LODTool>();
    // A level is configured, so the empty result below comes from the missing renderer and not
    // from an empty level list.
    other.addLOD();
    LogCapture log;
    other.buildLODs(true);
    EXPECT_TRUE(log.contains(LogLevel::Info, "no mr or smr"));
    // The group component exists even after the refusal; it just holds no levels.
    EXPECT_EQ(empty->getComponent<host::LODGroup>()->lodCount(), 0);
}

TEST_F(LodScene, ObjectsListLevelsShareOneGroup) {
    SceneObject* tool = world.createObject("tool");
    SceneObject* a = meshObject("a", fixtures::meshOf(fixtures::sphere(5, 6), "ma"));
    SceneObject* b = meshObject("b", fixtures::meshOf(fixtures::sphere(6, 7), "mb"));
    auto& list = tool->addComponent<LODToolObjectsList>();
    // The tool's own object has no mesh, so the renderers in the group can come from the listed
    // objects alone.
    list.multiLODObjects = {a, b};
    auto& t = tool->addComponent<LODTool>();
    t.addLOD();
    t.buildLODs(true);
    auto* group = tool->getComponent<host::LODGroup>();
    ASSERT_EQ(group->lodCount(), 2);
    // Each level gathers one renderer per listed object: the two originals at level 0 and their
    // two generated children at level 1.
    EXPECT_EQ(group->getLODs()[0].renderers.size(), 2u);
    EXPECT_EQ(group->getLODs()[1].renderers.size(), 2u);
    // Generated children hang under the object they were made from, not under the tool.
    EXPECT_NE(a->transform().find("LOD1"), nullptr);

    // An attached but empty list leaves nothing to build, and the group from the first build must
    // be emptied, or it would go on showing stale levels.
    list.multiLODObjects.clear();
    t.buildLODs(true);
    EXPECT_EQ(tool->getComponent<host::LODGroup>()->lodCount(), 0);
}

TEST_F(LodScene, PerSubmeshToolKeepsSubmeshesAndTheSourceVertices) {
    auto mesh = fixtures::meshOf(fixtures::grid(9, 6, 1.0f, 0.3f), "floor");
    // Three bands of rows, one submesh each.
    const std::vector<int32_t> all = mesh->triangles();
    // Dividing by 9 before multiplying by 3 keeps the cut on a triangle boundary. Here 54 quads
    // give 324 indices, so each submesh gets 108 indices, or 36 triangles.
    const size_t third = (all.size() / 9) * 3;
    mesh->setSubMeshCount(3);
    mesh->setTriangles({all.begin(), all.begin() + third}, 0);
    mesh->setTriangles({all.begin() + third, all.begin() + 2 * third}, 1);
    mesh->setTriangles({all.begin() + 2 * third, all.end()}, 2);
    SceneObject* go = meshObject("floor", mesh, 3);
    auto& tool = go->addComponent<NewLODTool>();
    tool.addLOD();
    tool.addLOD();
    // The multiplier scales the usual thirds: 2/3 becomes 1/3 and 1/3 becomes 1/6.
    tool.screenRelativeTransitionHeightMult = 0.5f;
    tool.buildLODs(true);

    EXPECT_EQ(tool.submeshes.size(), 3u);
    auto* group = go->getComponent<host::LODGroup>();
    ASSERT_EQ(group->lodCount(), 3);
    EXPECT_NEAR(group->getLODs()[0].screenRelativeTransitionHeight, 1.0f / 3, 1e-6f);
    EXPECT_NEAR(group->getLODs()[1].screenRelativeTransitionHeight, 1.0f / 6, 1e-6f);
    // NewLODTool shows the original through a LOD0 child, so the object's own renderer must be off
    // or the mesh would be drawn twice.
    EXPECT_FALSE(go->getComponent<MeshRenderer>()->enabled());
    auto lod0 = go->transform().find("LOD0")->sceneObject().getComponent<MeshFilter>()->sharedMesh();
    // This compares pointers: LOD0 shares the source mesh and is not a copy of it.
    EXPECT_EQ(lod0, mesh);
    for (int n : {1, 2}) {
        auto& child = go->transform().find("LOD" + std::to_string(n))->sceneObject();
        auto lm = child.getComponent<MeshFilter>()->sharedMesh();
        EXPECT_EQ(lm->vertexCount(), mesh->vertexCount());
        EXPECT_EQ(lm->subMeshCount(), 3);
        EXPECT_FALSE(child.getComponent<MeshRenderer>()->castShadows());
        // A submesh may lose nothing at a given level, since vertices are removed across the whole
        // mesh, so equal sizes are allowed.
        for (int s = 0; s < 3; ++s) EXPECT_LE(lm->submeshTriangles(s).size(), mesh->submeshTriangles(s).size());
    }
    // The list saved before the build is the reference here; unlike LODTool, this tool must leave
    // the source indices in their order.
    EXPECT_EQ(mesh->submeshTriangles(0), std::vector<int32_t>(all.begin(), all.begin() + third))
        << "the source is not changed";

    // Without level 0 the generated levels count from 0 and the own renderer stays outside.
    SceneObject* other = meshObject("other", fixtures::meshOf(fixtures::grid(4, 4), "g"));
    auto& t2 = other->addComponent<NewLODTool>();
    t2.useOriginalMeshAsFirstLOD = false;
    t2.buildSingleLowestLOD();
    EXPECT_NE(other->transform().find("LOD0"), nullptr);
    EXPECT_EQ(other->getComponent<host::LODGroup>()->lodCount(), 1);
    EXPECT_TRUE(other->getComponent<MeshRenderer>()->enabled());
}

std::shared_ptr<host::Mesh> skinnedMesh() {
    auto m = fixtures::meshOf(fixtures::sphere(24, 24), "body(Clone)");
    std::vector<host::BoneWeight> w(m->vertexCount());
    // Each vertex's weight names a bone by its height, so a moved weight shows.
    for (int i = 0; i < m->vertexCount(); ++i) {
        // A vertex at exactly y = 0 belongs to bone 0. The check on the generated levels repeats
        // this strict comparison, so the two must change together.
        w[i].boneIndex = {m->vertices()[i].y > 0 ? 1 : 0, 0, 0, 0};
        w[i].weight = {1, 0, 0, 0};
    }
    m->setBoneWeights(w);
    return m;
}

TEST_F(LodScene, AnimatedLevelsCarryBoneWeightsAndNames) {
    SceneObject* zombie = world.createObject("Zombie(Clone)");
    auto& smr = zombie->addComponent<host::SkinnedMeshRenderer>();
    auto source = skinnedMesh();
    smr.setSharedMesh(source);
    smr.setSharedMaterials({host::Material::create()});
    SceneObject* genObj = world.createObject("gen");
    auto& gen = genObj->addComponent<AnimatedLODGen>();
    gen.tgs = {&smr};
    gen.fGenLODs();

    // The target is hidden while its generated levels stand in for it, yet the clones themselves
    // have to be active.
    EXPECT_FALSE(zombie->activeSelf());
    ASSERT_EQ(gen.generated.size(), 4u);
    auto* group = genObj->getComponent<host::LODGroup>();
    ASSERT_EQ(group->lodCount(), 4);
    // These are 0.75 times 1, 0.5, 0.25 and 0.1.
    const float want[] = {0.75f, 0.375f, 0.1875f, 0.075f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(group->getLODs()[i].screenRelativeTransitionHeight, want[i]);
        SceneObject* clone = gen.generated[i].get();
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->name(), "Zombie_LOD" + std::to_string(i));
        EXPECT_TRUE(clone->activeSelf());
        auto lm = clone->getComponent<host::SkinnedMeshRenderer>()->sharedMesh();
        EXPECT_EQ(lm->name(), "body_LOD" + std::to_string(i));
        // The sizes must match before the loop below indexes both arrays with the same vertex
        // number.
        ASSERT_EQ(lm->boneWeights().size(), size_t(lm->vertexCount()));
        for (int v = 0; v < lm->vertexCount(); ++v)
            EXPECT_EQ(lm->boneWeights()[v].boneIndex[0], lm->vertices()[v].y > 0 ? 1 : 0) << "level " << i;
    }
    EXPECT_EQ(gen.generated[0]->getComponent<host::SkinnedMeshRenderer>()->sharedMesh()->indexCount(),
              source->indexCount())
        << "the first level keeps every triangle of a clean mesh";
    EXPECT_EQ(source->name(), "body(Clone)") << "the target's mesh is not written";

    // Building again gives the same, and clearing brings the target back.
    gen.fGenLODs();
    EXPECT_EQ(gen.generated.size(), 4u);
    gen.fClearLODs();
    EXPECT_TRUE(zombie->activeSelf());
    EXPECT_TRUE(gen.generated.empty());
}

TEST_F(LodScene, AnimatedLevelsRefuseShortPerLevelLists) {
    SceneObject* t = meshObject("crate", fixtures::meshOf(fixtures::openBox(), "crate"));
    SceneObject* genObj = world.createObject("gen");
    auto& gen = genObj->addComponent<AnimatedLODGen>();
    gen.tgs = {t->getComponent<MeshRenderer>()};
    gen.levels = {1.0f, 0.5f};
    // Two levels but one entry here; the other two lists are long enough, so this one alone causes
    // the refusal. It comes before anything is generated and is logged once, not once per level.
    gen.maxIslandVerts = {0};
    gen.minEdgeLens = {0, 0};
    gen.minTriangleAreas = {0, 0};
    LogCapture log;
    gen.fGenLODs();
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_TRUE(gen.generated.empty());
    // Repeated suffixes are all stripped, but the same text at the start of a name stays.
    EXPECT_EQ(AnimatedLODGen::removeCloneString("a(Clone)(Clone)"), "a");
    EXPECT_EQ(AnimatedLODGen::removeCloneString("(Clone)a"), "(Clone)a");
}

TEST_F(LodScene, GroupsFromNamedChildren) {
    SceneObject* root = world.createObject("world");
    SceneObject* rock = world.createObject("rock");
    rock->transform().setParent(&root->transform());
    for (const char* n : {"rock_lod0", "rock_lod1", "rock_lod2"}) {
        SceneObject* c = meshObject(n, fixtures::meshOf(fixtures::openBox()));
        c->transform().setParent(&rock->transform());
        // Each level starts with a collider so that the removal from levels 1 and 2 can be seen;
        // level 0 keeps its own.
        c->addComponent<host::BoxCollider>();
    }
    SceneObject* stone = world.createObject("stone");
    stone->transform().setParent(&root->transform());
    stone->addComponent<MeshRenderer>();
    for (const char* n : {"stone_lod0", "stone_lod2"}) world.createObject(n)->transform().setParent(&stone->transform());
    auto& adder = root->addComponent<AddMissingLODGroups>();
    LogCapture log;
    adder.AddGroupsForLODs();
    EXPECT_TRUE(log.contains(LogLevel::Info, "Generated 1 lod objects."));
    auto* group = rock->getComponent<host::LODGroup>();
    ASSERT_NE(group, nullptr);
    // Heights start at 0.1 and halve with each level.
    EXPECT_EQ(heights(*group), (std::vector<float>{0.1f, 0.05f, 0.025f}));
    EXPECT_NE(rock->transform().find("rock_lod0")->sceneObject().getComponent<host::Collider>(), nullptr);
    EXPECT_EQ(rock->transform().find("rock_lod1")->sceneObject().getComponent<host::Collider>(), nullptr);
    EXPECT_EQ(rock->transform().find("rock_lod2")->sceneObject().getComponent<host::Collider>(), nullptr);
    EXPECT_EQ(stone->getComponent<host::LODGroup>(), nullptr) << "no _lod1 child";

    // A _lod1 child without _lod0: the object's own renderers are level 0.
    SceneObject* tree = world.createObject("tree");
    tree->addComponent<MeshRenderer>();
    meshObject("tree_lod1", fixtures::meshOf(fixtures::openBox()))->transform().setParent(&tree->transform());
    // The tree is not under root, so the recursive step is called on it directly; it returns the
    // number of groups it made.
    EXPECT_EQ(adder.addMissingLODGroups_r(tree->transform()), 1);
    EXPECT_EQ(tree->getComponent<host::LODGroup>()->getLODs()[0].renderers[0].get(), tree->getComponent<MeshRenderer>());
    adder.AddGroupsForLODs();
    EXPECT_EQ(heights(*group), (std::vector<float>{0.1f, 0.05f, 0.025f})) << "run again: replaced, same";
}

}  // namespace
