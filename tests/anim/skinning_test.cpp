#include <gtest/gtest.h>

#include "host/anim/Skinning.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/Renderer.h"

using namespace host;

namespace {

bool near(Vector3 a, Vector3 b, float eps = 1e-4f) { return (a - b).magnitude() <= eps; }

// body -> upper (at y 1) -> lower (at y 2); a renderer on `skin` with three vertices up the arm:
// one on each bone and one blended half and half at the joint.
class SkinnedArm : public ::testing::Test {
protected:
    World world;
    SceneObject* body = world.createObject("body");
    SceneObject* skin = world.createObject("skin");
    Transform* upper = &world.createObject("upper")->transform();
    Transform* lower = &world.createObject("lower")->transform();
    SkinnedMeshRenderer* smr = nullptr;
    std::shared_ptr<Mesh> mesh = Mesh::create("arm");

    void SetUp() override {
        skin->transform().setParent(&body->transform(), false);
        upper->setParent(&body->transform(), false);
        lower->setParent(upper, false);
        upper->setLocalPosition({0, 1, 0});
        lower->setLocalPosition({0, 1, 0});
        mesh->setVertices({{0.5f, 1.5f, 0}, {0, 2, 0}, {0.5f, 2.5f, 0}});
        mesh->setNormals({{1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
        BoneWeight onUpper, joint, onLower;
        onUpper.weight = {1, 0, 0, 0};
        joint.boneIndex = {0, 1, 0, 0};
        joint.weight = {0.5f, 0.5f, 0, 0};
        onLower.boneIndex = {1, 0, 0, 0};
        onLower.weight = {1, 0, 0, 0};
        mesh->setBoneWeights({onUpper, joint, onLower});
        // Bind poses: world-to-bone at rest (the mesh sits in the renderer's space, here the world's).
        mesh->setBindPoses({upper->worldToLocalMatrix(), lower->worldToLocalMatrix()});
        mesh->setTriangles({0, 1, 2});
        mesh->setUV(0, {{0, 0}, {0, 1}, {1, 1}});
        smr = &skin->addComponent<SkinnedMeshRenderer>();
        smr->setSharedMesh(mesh);
        smr->setBones({upper, lower});
    }
};

TEST_F(SkinnedArm, AtRestTheVerticesStayWhereTheMeshPutsThem) {
    const SkinnedPose& p = smr->pose();
    ASSERT_EQ(p.positions.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(p.positions[i], mesh->vertices()[i])) << i;
}

TEST_F(SkinnedArm, VerticesAndNormalsFollowARotatedBone) {
    lower->setLocalRotation(Quaternion::euler(0, 0, 90));  // the forearm turns about z at the elbow
    const SkinnedPose& p = smr->pose();
    Vector3 turned = lower->position() + Quaternion::euler(0, 0, 90) * Vector3(0.5f, 0.5f, 0);
    EXPECT_TRUE(near(p.positions[2], turned));
    EXPECT_TRUE(near(p.normals[2], Quaternion::euler(0, 0, 90) * Vector3(1, 0, 0)));
    EXPECT_TRUE(near(p.positions[0], {0.5f, 1.5f, 0}));  // on the upper bone: unmoved
    EXPECT_TRUE(near(p.normals[0], {1, 0, 0}));
    // The joint vertex sits on the elbow's axis: both bones agree, so it stays, and its normal is the
    // renormalised half-way one.
    EXPECT_TRUE(near(p.positions[1], {0, 2, 0}));
    EXPECT_TRUE(near(p.normals[1], Vector3(1, 1, 0).normalized()));
    EXPECT_NEAR(p.normals[1].magnitude(), 1, 1e-5);

    body->transform().setPosition({10, 0, 0});  // the whole body moves: every vertex follows
    EXPECT_TRUE(near(smr->pose().positions[0], {10.5f, 1.5f, 0}));
}

TEST_F(SkinnedArm, ThePoseIsRedoneOnlyWhenSomethingMoved) {
    uint64_t r0 = smr->pose().revision;
    EXPECT_EQ(smr->pose().revision, r0);
    lower->setLocalRotation(Quaternion::euler(0, 0, 30));
    uint64_t r1 = smr->pose().revision;
    EXPECT_GT(r1, r0);
    EXPECT_EQ(smr->pose().revision, r1);
    smr->setSharedMesh(mesh);  // the same mesh set again (edited in place): redone
    EXPECT_GT(smr->pose().revision, r1);
}

TEST_F(SkinnedArm, BakeMeshGivesTheDeformedVerticesInTheRenderersOwnSpace) {
    skin->transform().setLocalPosition({0, 0, 5});
    lower->setLocalRotation(Quaternion::euler(0, 0, 90));
    Mesh baked;
    ASSERT_TRUE(smr->bakeMesh(baked));
    ASSERT_EQ(baked.vertexCount(), 3);
    // Bone-weighted vertices go where their bones are, wherever the renderer stands; the baked ones are
    // the drawn ones brought into the renderer's space.
    Vector3 drawn = smr->pose().positions[2];
    EXPECT_TRUE(near(drawn, {-0.5f, 2.5f, 0}));
    EXPECT_TRUE(near(baked.vertices()[2], {-0.5f, 2.5f, -5}));
    EXPECT_EQ(baked.triangles(), mesh->triangles());
    EXPECT_EQ(baked.uv(0).size(), 3u);
    EXPECT_TRUE(baked.hasNormals());
}

TEST_F(SkinnedArm, VerticesOfAMissingBoneStayInTheRenderersSpace) {
    world.destroyNow(&lower->sceneObject());
    skin->transform().setLocalPosition({0, 0, 3});
    const SkinnedPose& p = smr->pose();
    EXPECT_TRUE(near(p.positions[2], Vector3(0.5f, 2.5f, 3)));
    EXPECT_TRUE(near(p.positions[0], Vector3(0.5f, 1.5f, 0)));  // still on its bone
}

TEST_F(SkinnedArm, UpdateWhenOffscreenBoundsFollowTheDeformedVertices) {
    lower->setLocalRotation(Quaternion::euler(0, 0, 90));
    Bounds still = smr->bounds();
    smr->setUpdateWhenOffscreen(true);
    Bounds live = smr->bounds();
    EXPECT_TRUE(near(live.min(), {-0.5f, 1.5f, 0}));
    EXPECT_TRUE(near(live.max(), {0.5f, 2.5f, 0}));
    EXPECT_FALSE(still == live);
}

TEST_F(SkinnedArm, BonesAreFoundByNameAndMissingNamesAreLogged) {
    LogCapture log;
    EXPECT_EQ(smr->setBonesByName({"lower", "nope", "upper"}, body->transform()), 2);
    ASSERT_EQ(smr->bones().size(), 3u);
    EXPECT_EQ(smr->bones()[0].get(), lower);
    EXPECT_FALSE(smr->bones()[1]);
    EXPECT_EQ(smr->bones()[2].get(), upper);
    EXPECT_TRUE(log.containsPart(LogLevel::Warning, "nope"));
}

TEST(SkinningKernel, OutOfRangeBonesAndEmptyWeightsFallBack) {
    SkinMatrix lift = SkinMatrix::from(Matrix4x4::translate({0, 1, 0}));
    SkinMatrix fallback = SkinMatrix::from(Matrix4x4::translate({0, 0, 7}));
    Vector3 p[3] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    BoneWeight w[3];
    w[0].weight = {1, 0, 0, 0};                              // bone 0
    w[1].boneIndex = {5, 0, 0, 0}, w[1].weight = {1, 0, 0, 0};  // no bone 5
    // w[2]: no weights at all
    Vector3 out[3];
    skinVertices(p, nullptr, w, 3, &lift, 1, fallback, out, nullptr);
    EXPECT_TRUE(near(out[0], {1, 1, 0}));
    EXPECT_TRUE(near(out[1], {1, 0, 7}));
    EXPECT_TRUE(near(out[2], {1, 0, 7}));
}

}  // namespace
