// Tree billboards: the switch distance, the per-frame budget of a pass, pooled quads taken and given
// back, turning with the camera, and trees destroyed while they show a billboard.
#include <gtest/gtest.h>

#include "EnvFixture.h"
#include "environment/TreeBillboard.h"
#include "environment/TreeStandIns.h"
#include "host/core/Log.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"

using namespace host;

namespace {

// BillboardManager and TreeBillboard keep static state that outlives a world, so the fixture
// clears it on the way in and resets the manager again on the way out. Otherwise a pass or tree
// list from one test would leak into the next.
struct Billboards : EnvWorld {
    BillboardManager* mgr = nullptr;

    Billboards() {
        BillboardManager::forceReset();
        TreeBillboard::treeBillbs.clear();
        cam->setFarClipPlane(1000);
        mgr = &world.createObject("BillboardManager")->addComponent<BillboardManager>();
    }
    ~Billboards() override { BillboardManager::forceReset(); }

    TreeBillboard* tree(Vector3 at, TreeType type = TreeType::BaumLD0) {
        SceneObject* t = world.createObject("Tree");
        t->transform().setPosition(at);
        t->addComponent<TreeStandInShape>().treeType = type;
        TreeBillboard& tb = t->addComponent<TreeBillboard>();
        tb.treeType = type;
        return &tb;
    }
    int framesToFinishPass() {
        // The first update comes before the check because updateIndex is also -1 when no pass has
        // begun. The cap of 1000 turns a pass that never ends into a wrong count instead of a
        // hang.
        int frames = 0;
        do {
            mgr->updateFrame();
            ++frames;
        } while (BillboardManager::updateIndex != -1 && frames < 1000);
        return frames;
    }
};

TEST_F(Billboards, TheManagerMakesThreePoolsAndTheQuad) {
    ASSERT_EQ(mgr->groups.size(), 3u);
    EXPECT_EQ(mgr->groups[1]->treeType, TreeType::BaumLD1);
    for (const auto& g : mgr->groups) {
        EXPECT_EQ(g->unusedCount(), BillboardsGroup::kPoolSize);
        EXPECT_EQ(g->activeCount(), 0);
    }
    EXPECT_EQ(mgr->findGroupForTree(TreeType::BananaTree), mgr->groups[0].get()) << "the first group";
    const Mesh& q = *mgr->meshSimplestPlane;
    EXPECT_EQ(q.name(), "SimplestPlane");
    EXPECT_EQ(q.vertices()[1], (Vector3{5, 0, -5}));
    // The two triangles share the edge from corner 0 to corner 2, so those corners are diagonal.
    // In the second mesh their coordinates (0.5, 0.5) and (1, 0) therefore span one quarter of the
    // texture.
    EXPECT_EQ(q.triangles(), (std::vector<int32_t>{2, 1, 0, 0, 3, 2}));
    const auto& uv = mgr->meshSimplestPlaneC10Of22->uv(0);
    EXPECT_EQ(uv[0], (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(uv[2], (Vector2{1, 0}));
}

TEST_F(Billboards, TreesSwitchBetween89And90Units) {
    // The camera stands at the origin with its far plane at 1000, so these trees lie one unit
    // under the switch distance, exactly on it, and outside the far plane.
    TreeBillboard* near = tree({89, 0, 0});
    TreeBillboard* far = tree({0, 0, 90});
    TreeBillboard* beyond = tree({0, 0, 1500});
    world.step(0.02f);
    BillboardManager::doForcedUpdateFramesSafe(1000);
    EXPECT_FALSE(near->bBillboardMode);
    EXPECT_TRUE(far->bBillboardMode);
    EXPECT_FALSE(beyond->bBillboardMode) << "beyond the far plane nothing changes";
    EXPECT_FALSE(far->getComponent<MeshRenderer>()->enabled());
    Billboard* bb = far->sceneObject().getComponentInChildren<Billboard>();
    ASSERT_NE(bb, nullptr);
    EXPECT_EQ(bb->transform().localPosition(), (Vector3{0, 10, 0}));
    EXPECT_EQ(bb->transform().localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(mgr->groups[0]->activeCount(), 1);
    EXPECT_EQ(mgr->groups[0]->unusedCount(), BillboardsGroup::kPoolSize - 1);

    // From z = 80 the far tree is 10 away, while the near one is sqrt(89² + 80²), about 119.7, so
    // the two swap modes in one go.
    cam->transform().setPosition({0, 0, 80});  // walk up to it: back to its mesh, the quad to the pool
    BillboardManager::doForcedUpdateFramesSafe(100);
    EXPECT_FALSE(far->bBillboardMode);
    EXPECT_TRUE(far->getComponent<MeshRenderer>()->enabled());
    EXPECT_TRUE(near->bBillboardMode) << "now 119 away";
    EXPECT_EQ(mgr->groups[0]->activeCount(), 1) << "the quad went back to the pool and out again";
    EXPECT_EQ(mgr->groups[0]->unusedCount(), BillboardsGroup::kPoolSize - 1);
    // Either outcome is right: the quad rests unparented in the pool, or it has already been
    // handed to the other tree.
    EXPECT_TRUE(bb->transform().parent() == nullptr || bb->transform().parent() == &near->transform());
}

TEST_F(Billboards, APassKeepsToTheFrameBudget) {
    // A 10 by 10 grid with x and z from 0 to 9. From z = -20 its farthest corner is about 30 away,
    // so no tree needs to change and the pass is limited by the number looked at.
    for (int i = 0; i < 100; ++i) tree({float(i % 10), 0, float(i / 10)});
    cam->transform().setPosition({0, 0, -20});
    world.step(0.02f);
    BillboardManager::forceReset();
    // This call only opens the pass and leaves the index at 0; looking at trees begins with the
    // next one. Five frames of 20 then cover the 100 trees.
    mgr->updateFrame();  // the camera has moved: a pass starts
    ASSERT_EQ(BillboardManager::updateIndex, 0);
    EXPECT_EQ(framesToFinishPass(), 5) << "21 looked at, 20 passed per frame, none changing";

    // The trees are now between 500 and 510 away, past the switch distance and inside the far
    // plane, so every one of them has to change and the limit on changes takes over.
    cam->transform().setPosition({0, 0, -500});  // all far now
    mgr->updateFrame();
    ASSERT_EQ(BillboardManager::updateIndex, 0);
    mgr->updateFrame();
    EXPECT_EQ(mgr->groups[0]->activeCount(), 6) << "six changes end the frame's share";
    EXPECT_EQ(BillboardManager::updateIndex, 5) << "the sixth tree is looked at again";
    // A frame resumes on the tree that ended the last one, which has already changed and uses up
    // no change. Fifteen frames of six cover 90 trees, and the sixteenth does the last four.
    EXPECT_EQ(framesToFinishPass(), 16) << "six changes a frame for the other 94";
    EXPECT_EQ(mgr->groups[0]->activeCount(), 100);
}

TEST_F(Billboards, BillboardsTurnWhenTheYawChangesByMoreThan30Degrees) {
    TreeBillboard* t = tree({0, 0, 200});
    world.step(0.02f);
    cam->transform().setEulerAngles({0, 350, 0});
    BillboardManager::doForcedUpdateFramesSafe(50);
    ASSERT_TRUE(t->bBillboardMode);
    Transform& bb = t->sceneObject().getComponentInChildren<Billboard>()->transform();
    // The quad lies flat in its own xz plane, so its local up is the face normal. It must point
    // against the camera's forward direction; at yaw 350 the x part is about +0.17, and its sign
    // shows which way the quad turned.
    Vector3 facing = bb.rotation() * Vector3::up();  // the quad's face
    EXPECT_NEAR(facing.x, -(Quaternion::euler(0, 350, 0) * Vector3::forward()).x, 1e-3f) << "faces the camera";
    // The yaw test subtracts the raw angles without wrapping at 360. From 350 to 20 the camera
    // really turns 30, which is not over the limit, but the raw difference of 330 is. Likewise 20
    // to 355 is a real turn of 25 and a raw one of 335.
    cam->transform().setEulerAngles({0, 20, 0});
    mgr->updateFrame();
    EXPECT_NEAR(mgr->prevCamYaw, 20, 1e-3f) << "plain difference 330: turns";
    cam->transform().setEulerAngles({0, 5, 0});
    mgr->updateFrame();
    EXPECT_NEAR(mgr->prevCamYaw, 20, 1e-3f) << "15 is not over 30";
    cam->transform().setEulerAngles({0, 355, 0});  // plain difference 335: turns
    mgr->updateFrame();
    EXPECT_NEAR(mgr->prevCamYaw, 355, 1e-3f);
    facing = bb.rotation() * Vector3::up();
    EXPECT_NEAR(facing.z, -(Quaternion::euler(0, 355, 0) * Vector3::forward()).z, 1e-3f);
}

TEST_F(Billboards, DestroyingATreeInBillboardModeLeavesThePoolUsable) {
    TreeBillboard* a = tree({0, 0, 200});
    TreeBillboard* b = tree({0, 0, 300});
    world.step(0.02f);
    BillboardManager::doForcedUpdateFramesSafe(50);
    ASSERT_TRUE(a->bBillboardMode && b->bBillboardMode);
    // The quad is a child of the tree and is destroyed along with it. Two left the pool and
    // neither came back, so the unused count stays two short while the active count drops to one.
    world.destroy(&a->sceneObject());
    world.step(0.02f);
    EXPECT_EQ(TreeBillboard::treeBillbs.size(), 1u);
    EXPECT_EQ(mgr->groups[0]->activeCount(), 1) << "its quad left the lists with it";
    EXPECT_EQ(mgr->groups[0]->unusedCount(), BillboardsGroup::kPoolSize - 2);
    TreeBillboard* c = tree({0, 0, 400});
    world.step(0.02f);
    // The camera has not moved since the last pass, so the manager is reset to let a fresh one
    // start and reach the new tree.
    BillboardManager::forceReset();
    BillboardManager::doForcedUpdateFramesSafe(50);
    EXPECT_TRUE(c->bBillboardMode);
    EXPECT_EQ(mgr->groups[0]->activeCount(), 2);

    LogCapture log;
    // A quad still in the pool is not on the active list, so giving it back is reported in the
    // log.
    Billboard* stray = mgr->groups[0]->unusedList.get();
    mgr->groups[0]->deactivate(*stray);
    EXPECT_TRUE(log.contains(LogLevel::Info, "BillboardManager::deactive: billboard not found on lists!"));
}

// At 300 away this tree is well within billboard range; having no renderers to switch off is what
// keeps it from taking a quad.
TEST_F(Billboards, ATreeWithoutRenderersNeverChanges) {
    SceneObject* bare = world.createObject("Bare");
    bare->transform().setPosition({0, 0, 300});
    TreeBillboard& tb = bare->addComponent<TreeBillboard>();
    world.step(0.02f);
    BillboardManager::doForcedUpdateFramesSafe(50);
    EXPECT_EQ(mgr->groups[0]->activeCount(), 0);
    EXPECT_EQ(bare->transform().childCount(), 0);
    (void)tb;
}

}  // namespace
