/*
 * Merges several skinned pieces, hung on a three-bone arm, into one mesh and inspects the result.
 * Most tests fill the combiner's list, call doMerge and check the renderer it returns, along with
 * the list, which the merge reorders, and the captured log. The two tests at the end do without
 * the fixture: one checks the ancestry walk on plain transforms, the other follows the marker
 * component that remembers a filter's source mesh.
 */
#include <gtest/gtest.h>

#include "host/anim/SkinnedMeshCombiner.h"
#include "host/core/Editor.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/MeshFilter.h"

using namespace host;

namespace {

// A skinned piece of `verts` vertices (one triangle per three) bound to `bones` bones.
std::shared_ptr<Mesh> pieceMesh(int verts, int bones, bool tangents = true) {
    // The position's x and the second uv coordinate hold the vertex number within the piece, so
    // values can be traced back after a merge. The bone count must be at least 1, since it is used
    // as a divisor.
    auto m = Mesh::create("piece");
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<Vector3> n;
    std::vector<Vector4> t;
    std::vector<BoneWeight> w;
    std::vector<int32_t> tri;
    for (int i = 0; i < verts; ++i) {
        v.push_back({float(i), 0, 0});
        uv.push_back({0, float(i)});
        n.push_back({0, 1, 0});
        t.push_back({1, 0, 0, -1});
        BoneWeight bw;
        // Vertex 1 of a 20-bone piece gets bone 1 at 0.75 and bone 2 at 0.25; the modulo pairs the
        // last bone with bone 0.
        bw.boneIndex = {i % bones, (i + 1) % bones, 0, 0};
        bw.weight = {0.75f, 0.25f, 0, 0};
        w.push_back(bw);
    }
    for (int i = 0; i + 2 < verts; i += 3) tri.insert(tri.end(), {i, i + 1, i + 2});
    m->setVertices(v);
    m->setUV(0, uv);
    m->setNormals(n);
    if (tangents) m->setTangents(t);
    m->setBoneWeights(w);
    m->setBindPoses(std::vector<Matrix4x4>(size_t(bones), Matrix4x4::translate({0, float(bones), 0})));
    m->setTriangles(tri);
    return m;
}

// The member initialisers call the helpers below, which use world and body, so those two must stay
// declared first. Pieces and the merged object are siblings under body, while the bones form a
// chain from UpperArm to Hand.
class Combiner : public ::testing::Test {
protected:
    World world;
    SceneObject* body = world.createObject("body");
    Transform* upper = bone("UpperArm", &body->transform());
    Transform* fore = bone("Forearm", upper);
    Transform* hand = bone("Hand", fore);
    SceneObject* merged = child("merged");
    SkinnedMeshCombiner& combiner = merged->addComponent<SkinnedMeshCombiner>();

    Transform* bone(const char* name, Transform* parent) {
        Transform* t = &world.createObject(name)->transform();
        t->setParent(parent, false);
        return t;
    }
    SceneObject* child(const char* name) {
        SceneObject* o = world.createObject(name);
        o->transform().setParent(&body->transform(), false);
        return o;
    }
    // The root bone decides a piece's place in the merge order. The bone list is independent of
    // it: even slots hold the upper arm, odd slots the forearm. The count may differ from the
    // mesh's bind poses, as one test needs.
    SkinnedMeshRenderer* piece(const char* name, Transform* root, std::shared_ptr<Mesh> mesh, int bones) {
        auto& r = child(name)->addComponent<SkinnedMeshRenderer>();
        r.setSharedMesh(std::move(mesh));
        r.setRootBone(root);
        std::vector<Ref<Transform>> b;
        for (int i = 0; i < bones; ++i) b.emplace_back(i % 2 ? fore : upper);
        r.setBones(b);
        r.setSharedMaterial(Material::create("Standard"));
        return &r;
    }
};

TEST_F(Combiner, PiecesAreMergedParentsFirstIntoOneSkinnedMesh) {
    auto* h = piece("mesh_L_Hand", hand, pieceMesh(3, 2), 2);
    auto* f = piece("mesh_L_Forearm", fore, pieceMesh(3, 2), 2);
    auto* u = piece("mesh_L_UpperArm", upper, pieceMesh(3, 2), 2);
    // Listed child first, so the merge has to turn the order round. The result takes its root bone
    // and material from the piece that ends up first.
    combiner.smRenderers = {h, f, u};
    SkinnedMeshRenderer* out = combiner.doMerge(false, true);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(combiner.smRenderers.size(), 3u);
    EXPECT_EQ(combiner.smRenderers[0].get(), u);
    EXPECT_EQ(combiner.smRenderers[1].get(), f);
    EXPECT_EQ(combiner.smRenderers[2].get(), h);
    EXPECT_EQ(out->sceneObject().name(), "merged");
    EXPECT_EQ(out->sharedMesh()->name(), "Combined");
    EXPECT_EQ(out->sharedMesh()->subMeshCount(), 1);
    EXPECT_EQ(out->rootBone().get(), upper);
    EXPECT_EQ(out->sharedMaterial(), u->sharedMaterial());
    EXPECT_TRUE(h->sceneObject().activeSelf());  // the pieces are left alone
}

TEST_F(Combiner, BoneAndVertexIndicesOfLaterPiecesAreShifted) {
    auto* a = piece("a", upper, pieceMesh(6, 10), 10);
    auto* b = piece("b", fore, pieceMesh(3, 20, false), 20);
    // Piece a brings 6 vertices and 10 bones, so b's triangle 0, 1, 2 becomes 6, 7, 8 and its bone
    // 2 becomes 12. Slot 11 is b's bone 1, an odd slot, hence the forearm.
    combiner.smRenderers = {a, b};
    SkinnedMeshRenderer* out = combiner.doMerge(false, false);
    ASSERT_NE(out, nullptr);
    const Mesh& m = *out->sharedMesh();
    ASSERT_EQ(m.vertexCount(), 9);
    EXPECT_EQ(m.bindPoses().size(), 30u);
    EXPECT_EQ(out->bones().size(), 30u);
    EXPECT_EQ(out->bones()[11].get(), fore);
    EXPECT_EQ(m.boneWeights()[6].boneIndex[0], 10);  // b's bone 0
    EXPECT_EQ(m.boneWeights()[7].boneIndex[1], 12);  // b's bone 2
    EXPECT_EQ(m.boneWeights()[6].weight[0], 0.75f);
    std::vector<int32_t> expected{0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(m.triangles(), expected);
    EXPECT_EQ(m.tangents()[0], Vector4(1, 0, 0, -1));  // a's own
    EXPECT_EQ(m.tangents()[7], Vector4(1, 1, 1, 1));   // b has none
    EXPECT_EQ(m.uv(0)[8], Vector2(0, 2));
}

TEST_F(Combiner, ReusingTheRendererKeepsItAndReplacingMakesANewOne) {
    auto* a = piece("a", upper, pieceMesh(3, 2), 2);
    auto& old = merged->addComponent<SkinnedMeshRenderer>();
    Ref<SkinnedMeshRenderer> oldRef(&old);
    combiner.smRenderers = {a};
    EXPECT_EQ(combiner.doMerge(false, true), &old);
    EXPECT_EQ(old.sharedMesh()->name(), "Combined");
    EXPECT_EQ(old.rootBone().get(), upper);
    // Passing false destroys the old renderer within the call, so the reference to it must not be
    // used from here on. A delayed destroy would leave two renderers for the count below.
    SkinnedMeshRenderer* fresh = combiner.doMerge(false, false);
    EXPECT_FALSE(oldRef);  // destroyed at once
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(merged->getComponents<SkinnedMeshRenderer>().size(), 1u);
}

TEST_F(Combiner, APieceWithoutNormalsOrAnEmptyListStopsTheMergeWithAnError) {
    auto noNormals = pieceMesh(3, 2);
    noNormals->removeNormals();
    auto* h = piece("h", hand, pieceMesh(3, 2), 2);
    auto* bad = piece("bad", upper, noNormals, 2);
    combiner.smRenderers = {h, bad};
    LogCapture log;
    // Sorting comes before the check for normals, so even a failed merge changes the list, but it
    // adds no renderer.
    EXPECT_EQ(combiner.doMerge(false, true), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_EQ(combiner.smRenderers[0].get(), bad);  // only the reordering happened
    EXPECT_EQ(merged->getComponent<SkinnedMeshRenderer>(), nullptr);
    combiner.smRenderers.clear();
    EXPECT_EQ(combiner.doMerge(false, true), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
}

TEST_F(Combiner, APieceWhoseBonesDoNotMatchItsBindPosesIsMergedWithAWarning) {
    // Vertex 2 has a quarter of its weight on bone 3, the one without a transform. The merged bone
    // list is filled up to four entries, which keeps it in step with the bind poses.
    auto* a = piece("a", upper, pieceMesh(3, 4), 3);  // four bind poses, three bones
    combiner.smRenderers = {a};
    LogCapture log;
    SkinnedMeshRenderer* out = combiner.doMerge(false, true);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(log.containsPart(LogLevel::Warning, "3 bones for 4 bind poses"));
    EXPECT_EQ(out->bones().size(), 4u);
    EXPECT_FALSE(out->bones()[3]);  // the missing bone stays empty: its vertices follow the renderer
}

TEST_F(Combiner, SetUpButtonsCollectPiecesByName) {
    auto* lu = piece("mesh_L_UpperArm", upper, pieceMesh(3, 2), 2);
    auto* lh = piece("mesh_L_Hand", hand, pieceMesh(3, 2), 2);
    auto* rf = piece("mesh_R_Forearm", fore, pieceMesh(3, 2), 2);
    ASSERT_TRUE(Editor::pressButton(combiner, "SetupLeftArm"));
    ASSERT_EQ(combiner.smRenderers.size(), 2u);  // no left forearm: skipped
    EXPECT_EQ(combiner.smRenderers[0].get(), lu);
    EXPECT_EQ(combiner.smRenderers[1].get(), lh);
    // The list is replaced, not extended: three entries, where appending to the two left arm
    // pieces would give five.
    combiner.fSetupArms();
    ASSERT_EQ(combiner.smRenderers.size(), 3u);
    EXPECT_EQ(combiner.smRenderers[0].get(), rf);  // right first
    // This puts a fourth skinned renderer under body, which the collecting call has to leave out.
    merged->addComponent<SkinnedMeshRenderer>();
    combiner.fGetAllSMsInMyParent();
    EXPECT_EQ(combiner.smRenderers.size(), 3u);  // every piece but the combiner's own renderer
    combiner.fDisableUsedSMGameObjects();
    EXPECT_FALSE(lu->sceneObject().activeSelf());
}

TEST(CombinerAncestry, IsBParentOfAWalksUpFromA) {
    World world;
    Transform* a = &world.createObject("a")->transform();
    Transform* b = &world.createObject("b")->transform();
    Transform* c = &world.createObject("c")->transform();
    b->setParent(a, false);
    c->setParent(b, false);
    // The first argument is where the walk starts and the second is the ancestor sought: from c it
    // meets b, then a. A null start finds nothing.
    EXPECT_TRUE(SkinnedMeshCombiner::isBParentOfA(c, a));
    EXPECT_TRUE(SkinnedMeshCombiner::isBParentOfA(c, b));
    EXPECT_FALSE(SkinnedMeshCombiner::isBParentOfA(c, c));  // a itself is not compared
    EXPECT_FALSE(SkinnedMeshCombiner::isBParentOfA(a, c));
    EXPECT_FALSE(SkinnedMeshCombiner::isBParentOfA(nullptr, a));
}

TEST(UncombinedMeshMarker, RemembersTheSourceMeshAndReportsMissingParts) {
    World world;
    SceneObject* o = world.createObject("wall");
    auto& mf = o->addComponent<MeshFilter>();
    auto first = Mesh::create("first");
    mf.setSharedMesh(first);
    UncombinedMeshRef::automaticallyAddFor(&mf);
    auto* marker = o->getComponent<UncombinedMeshRef>();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->originalMesh, first);
    auto second = Mesh::create("second");
    mf.setSharedMesh(second);
    // The marker pointer fetched earlier shows the new mesh, so the second call updates the
    // existing component.
    UncombinedMeshRef::automaticallyAddFor(&mf);  // overwrites
    EXPECT_EQ(marker->originalMesh, second);
    UncombinedMeshRef::automaticallyAddFor(static_cast<MeshFilter*>(nullptr));

    LogCapture log;
    marker->SaveOriginalMeshRef();
    EXPECT_TRUE(log.contains(LogLevel::Info, "[SaveOriginalMeshRef] wall has no mesh renderer"));
    marker->fPrintLightmapCoordsCount();
    EXPECT_TRUE(log.contains(LogLevel::Info, "[PrintLightmapCoordsCount] wall has no mesh renderer"));
    o->addComponent<MeshRenderer>();
    marker->SaveOriginalMeshRef();
    EXPECT_TRUE(log.contains(LogLevel::Info, "[SaveOriginalMeshRef] Saved!"));
    marker->fPrintLightmapCoordsCount();
    EXPECT_TRUE(log.contains(LogLevel::Info, "[PrintLightmapCoordsCount] NO LIGHTMAP COORDS!"));
    // Lightmap coordinates are read from UV channel 1. The mesh is edited in place, so the filter
    // and the marker, which share it, both see the change.
    second->setVertices({{0, 0, 0}, {1, 0, 0}});
    second->setUV(1, {{0, 0}, {1, 1}});
    marker->fPrintLightmapCoordsCount();
    EXPECT_TRUE(log.contains(LogLevel::Info, "[PrintLightmapCoordsCount] mesh second has 2 lightmap coords!"));

    SceneObject* root = world.createObject("root");
    // Two of the three children are static, and the 2 in the message shows that the other one is
    // passed over.
    for (bool isStatic : {true, false, true}) {
        SceneObject* c = world.createObject("c");
        c->transform().setParent(&root->transform(), false);
        c->setStatic(isStatic);
        c->addComponent<MeshFilter>();
    }
    auto& adder = root->addComponent<UncombinedMeshRefAdder>();
    ASSERT_TRUE(Editor::pressButton(adder, "addUncombinedMeshRefsToChilrenMeshRenderers"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "Ensured that 2 has MeshRef"));
}

}  // namespace
