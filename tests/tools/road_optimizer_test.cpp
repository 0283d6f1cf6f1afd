// Pruning a generated road network: overlay materials stripped, road cuts hidden, barrels swapped for copies
// of a template in their places.
#include <gtest/gtest.h>

#include "host/core/Editor.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/Material.h"
#include "host/render/Renderer.h"
#include "tools/MyRovelRoadOptimizer.h"

using namespace host;

namespace {

struct RoadNetwork : ::testing::Test {
    World world;
    SceneObject* root = world.createObject("RovelRoads");
    MyRovelRoadOptimizer& tool = root->addComponent<MyRovelRoadOptimizer>();
    // Three separate instances: the checks compare pointers, so they tell which material was kept
    // and not just how many.
    std::shared_ptr<Material> a = Material::create(), b = Material::create(), c = Material::create();

    // Adds one piece of the network. A null parent puts it directly below root, and an empty mats
    // gives it no renderer at all.
    SceneObject* piece(const char* name, SceneObject* parent, std::vector<std::shared_ptr<Material>> mats) {
        SceneObject* o = world.createObject(name);
        o->transform().setParent(&(parent ? parent : root)->transform(), false);
        if (!mats.empty()) o->addComponent<MeshRenderer>().setSharedMaterials(mats);
        return o;
    }
    // Use only for pieces made with materials; the others have no MeshRenderer to return.
    MeshRenderer* renderer(SceneObject* o) { return o->getComponent<MeshRenderer>(); }
};

TEST_F(RoadNetwork, StripsHidesAndReplacesInOrder) {
    SceneObject* segment = piece("Segment_0", nullptr, {});
    // Only the first material of a matching piece is kept. The lists start with a, b and c on
    // different pieces, so keeping one fixed material everywhere would fail the checks.
    SceneObject* shoulder = piece("Seg0_SCut_L", segment, {a, b, c});
    // Already down to one material: it still counts as a shoulder, and its list stays as it was.
    SceneObject* single = piece("Seg0_SCut_R", segment, {a});
    SceneObject* markers = piece("LaneMarkers", segment, {b, c});
    SceneObject* ext = piece("TiledExt_2", nullptr, {c, a});
    SceneObject* cut = piece("Seg0_RoadCut", segment, {a});
    // Two barrels with the same name but different parents show that each copy goes below the
    // parent of the barrel it replaces.
    SceneObject* barrel1 = piece("RovelRoadBarrel7_Rigid", segment, {});
    SceneObject* barrel2 = piece("RovelRoadBarrel7_Rigid", nullptr, {});
    barrel1->transform().setLocalPosition({1, 2, 3});
    barrel1->transform().setLocalRotation(Quaternion::euler(0, 30, 0));
    barrel1->transform().setLocalScale({2, 2, 2});
    barrel2->transform().setLocalPosition({-4, 0, 8});
    piece("RovelRoadBarrel7_Rigid_Broken", segment, {});  // not an exact match

    SceneObject* pfb = world.createObject("Barrel7Template");
    pfb->setActive(false);
    tool.pfb_barrel7 = pfb;
    // The barrels are destroyed during the run, so the raw pointers must not be used after it; the
    // Refs can still be asked.
    Ref<SceneObject> gone1 = barrel1, gone2 = barrel2;

    LogCapture log;
    ASSERT_TRUE(Editor::pressButton(tool, "OptimizeRovelRoads"));
    // One line for each pass, in the order the passes run, with the barrels last.
    EXPECT_EQ(log.texts(LogLevel::Info),
              (std::vector<std::string>{"There are 2 shoulders.", "There are 1 markers.", "There are 1 TiledExts.",
                                        "There are 1 roadCuts.", "There are 2 RovelRoadBarrel7_Rigids."}));
    EXPECT_EQ(renderer(shoulder)->sharedMaterials(), (std::vector<std::shared_ptr<Material>>{a}));
    EXPECT_EQ(renderer(single)->sharedMaterials(), (std::vector<std::shared_ptr<Material>>{a}));
    EXPECT_EQ(renderer(markers)->sharedMaterials(), (std::vector<std::shared_ptr<Material>>{b}));
    EXPECT_EQ(renderer(ext)->sharedMaterials(), (std::vector<std::shared_ptr<Material>>{c}));
    EXPECT_FALSE(renderer(cut)->enabled()) << "road cuts are hidden";
    EXPECT_TRUE(world.find("Seg0_RoadCut")) << "and stay";
    EXPECT_FALSE(gone1);
    EXPECT_FALSE(gone2);

    // Copies are recognised by a name that begins with the template's, and the template itself is
    // left out by its address.
    std::vector<Transform*> copies;
    for (SceneObject* o : world.allObjects(true))
        if (o->name().rfind("Barrel7Template", 0) == 0 && o != pfb) copies.push_back(&o->transform());
    ASSERT_EQ(copies.size(), 2u);
    // The order of the copies is not assumed. If neither lies below the segment, the second is
    // taken and the parent check that follows fails.
    Transform* inSegment = copies[0]->parent() == &segment->transform() ? copies[0] : copies[1];
    Transform* atRoot = inSegment == copies[0] ? copies[1] : copies[0];
    EXPECT_EQ(inSegment->parent(), &segment->transform());
    // Position, scale and rotation must equal the local values given to barrel1 above.
    EXPECT_TRUE(Vector3::approximately(inSegment->localPosition(), {1, 2, 3}));
    EXPECT_TRUE(Vector3::approximately(inSegment->localScale(), {2, 2, 2}));
    EXPECT_NEAR(inSegment->localEulerAngles().y, 30, 1e-3f);
    EXPECT_EQ(atRoot->parent(), &root->transform());
    EXPECT_TRUE(Vector3::approximately(atRoot->localPosition(), {-4, 0, 8}));

    log.clear();
    // The copies carry the template's name and not the barrel's, so a repeated run has nothing
    // left to replace.
    tool.OptimizeRovelRoads();
    EXPECT_EQ(log.texts(LogLevel::Info).back(), "There are 0 RovelRoadBarrel7_Rigids.") << "a second run finds none";
}

TEST_F(RoadNetwork, ANetworkWithoutMatchesCountsZeroAndChangesNothing) {
    SceneObject* plain = piece("Asphalt", nullptr, {a, b});
    LogCapture log;
    // No template is set here, which is fine as long as there is no barrel to replace.
    tool.OptimizeRovelRoads();
    // Every pass reports, even when it found nothing.
    EXPECT_EQ(log.texts(LogLevel::Info),
              (std::vector<std::string>{"There are 0 shoulders.", "There are 0 markers.", "There are 0 TiledExts.",
                                        "There are 0 roadCuts.", "There are 0 RovelRoadBarrel7_Rigids."}));
    EXPECT_EQ(renderer(plain)->sharedMaterials().size(), 2u);
}

}  // namespace
