// Trees: cutting stages under melee, the wood they yield, what does not harm them, their save
// record, and the crack overlay of breakables.
#include <gtest/gtest.h>

#include <map>

#include "characters/TestVMAnim.h"
#include "foundation/GameMode_Base.h"
#include "foundation/LoadableObject.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/render/LODGroup.h"
#include "host/render/Material.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "items/Tree.h"
#include "items/WeaponManager.h"
#include "items/item_fixture.h"

using SPC = SharedPrefabCode;
using IT = ItemType;

namespace {

// Gives each test a player and a template for each tree code from 31 to 45. Those fifteen codes
// are the three kinds used below with five stages each, so a tree can be followed from full crown
// to gone.
struct TreeTest : ItemWorld {
    TestVMAnim* player = nullptr;
    std::shared_ptr<host::Mesh> mesh = std::make_shared<host::Mesh>();

    TreeTest() {
        for (IT t : {IT::Wood, IT::PlantFibers, IT::WP_Fire_Axe}) addTemplate(t, WPAnimGroup::Axe, 1, 50, 1, 1, "x");
        world.createObject("GameMode")->addComponent<GameMode_Base>();  // no new-game kit
        player = &world.createObject("Player")->addComponent<TestVMAnim>();
        // Every stage has a template, as the map's tree templates give them.
        for (int c = 31; c <= 45; ++c) {
            host::SceneObject* o = world.createObject("Tree_" + host::enumName(static_cast<SPC>(c)));
            o->transform().setParent(&templates->transform(), false);
            o->addComponent<LoadableObject>().type = static_cast<SPC>(c);
            o->addComponent<host::MeshFilter>().setSharedMesh(mesh);
            // plant() asks the cache for a code, so each template has to be registered under the
            // same code it carries in its type. The template is given no Tree here, yet plant()
            // counts on the instance having one.
            PrefabCachingSystem::makeSurePrefabIsCached_byPrefabRef(o, static_cast<SPC>(c));
        }
        world.step(0.02f);
    }
    // The code must be one cached by the constructor, since the result is used unchecked. The
    // reference holds only while the tree stays in this stage: the third hit replaces the object.
    Tree& plant(SPC code, host::Vector3 at) {
        LoadableObject* lo = PrefabCachingSystem::instantiateLoadableObject(code, at);
        lo->sceneObject().setActive(true);
        return *lo->getComponent<Tree>();
    }
    // The standing tree nearest `at`, if any.
    Tree* treeAt(host::Vector3 at) {
        // A felled stage can still be in the world, waiting for destruction, at the very spot
        // where its successor stands. Skipping pending objects keeps the search from returning the
        // old one.
        for (Tree* t : world.findObjectsOfType<Tree>())
            if (!t->sceneObject().isPendingDestroy() && (t->transform().position() - at).magnitude() < 0.01f) return t;
        return nullptr;
    }
    // What the player was given since the last call; the drops are cleared away.
    int takeHarvest() {
        int n = 0;
        // Loops over a copy of the list, because the body destroys items and the static list may
        // change under it. harvested() destroys nothing and can walk the list itself.
        for (const auto& r : std::vector<host::Ref<ViewWeapon>>(ViewWeapon::instances))
            if (r && (r->itemType == IT::Wood || r->itemType == IT::PlantFibers)) {
                n += r->curClipSize;
                host::destroyNow(&r->sceneObject());
            }
        return n;
    }
    // Leaves the drops in the world, so the figures are running totals and callers compare two
    // snapshots. A kind with no items has no entry, and reading it with [] gives 0.
    std::map<IT, int> harvested() {
        std::map<IT, int> out;
        for (const auto& r : ViewWeapon::instances)
            if (r && (r->itemType == IT::Wood || r->itemType == IT::PlantFibers)) out[r->itemType] += r->curClipSize;
        return out;
    }
};

}  // namespace

TEST_F(TreeTest, EachTreeFallsThroughItsStagesUnderAnAxe) {
    struct Case {
        SPC start;
        std::vector<SPC> stages;  // after the first, each after three more hits
    };
    const Case cases[] = {
        {SPC::Baum, {SPC::Baum_NoLeaves, SPC::Baum_NoLeaves_DamStage0, SPC::Baum_NoLeaves_DamStage1, SPC::Baum_NoLeaves_DamStage2}},
        {SPC::Baum_Med, {SPC::Baum_Med_NoLeaves, SPC::Baum_Med_NoLeaves_DamStage0, SPC::Baum_Med_NoLeaves_DamStage1, SPC::Baum_Med_NoLeaves_DamStage2}},
        {SPC::Baum_Pine, {SPC::Baum_Pine_NoLeaves, SPC::Baum_Pine_NoLeaves_DamStage0, SPC::Baum_Pine_NoLeaves_DamStage1, SPC::Baum_Pine_NoLeaves_DamStage2}},
    };
    float x = 0;
    for (const Case& c : cases) {
        // x grows before use, so the trees stand at 10, 20 and 30, far beyond the 0.01 that
        // treeAt() allows, and one case cannot find another's tree.
        host::Vector3 at{x += 10, 0, 0};
        host::Random::seed(3);
        Tree* tree = &plant(c.start, at);
        // An uneven scale, so that a successor made with the template's own scale or with swapped
        // axes would fail the check in the stage loop.
        tree->transform().setLocalScale({2, 3, 2});
        auto before = harvested();
        int hits = 0;
        // Three hits with leaves: each yields wood or fibres, and the tree loses its leaves.
        for (int i = 0; i < 3; ++i, ++hits) EXPECT_EQ(tree->applyDamage(IT::WP_Fire_Axe, player, 40, DamageType::Melee), i == 2);
        auto leafy = harvested();
        // One unit per hit, whichever of the two kinds was drawn. The 40 damage of these hits does
        // not matter: the stage still takes three, just as with the 1 damage used further down.
        EXPECT_EQ(leafy[IT::Wood] + leafy[IT::PlantFibers] - before[IT::Wood] - before[IT::PlantFibers], 3)
            << host::enumName(c.start);
        for (SPC next : c.stages) {
            // The step lets the replacement settle, and the pointer is then looked up afresh
            // because the old tree is on its way out.
            world.step(0.02f);
            tree = treeAt(at);
            ASSERT_NE(tree, nullptr) << host::enumName(next);
            EXPECT_EQ(tree->stage(), next);
            EXPECT_TRUE(tree->sceneObject().activeSelf());
            EXPECT_EQ(tree->transform().localScale(), (host::Vector3{2, 3, 2})) << host::enumName(next);
            EXPECT_EQ(tree->health, Tree::kStageHealth);
            for (int i = 0; i < 3; ++i, ++hits) tree->applyDamage(IT::WP_Fire_Axe, player, 1, DamageType::Melee);
        }
        world.step(0.02f);
        EXPECT_EQ(treeAt(at), nullptr) << host::enumName(c.start);
        // Three hits with leaves plus four stages of three: 3 + 4 * 3 = 15. Taking off the first
        // three leaves the 12 wood expected below.
        EXPECT_EQ(hits, 15);
        auto after = harvested();
        // Without leaves every hit is wood.
        EXPECT_EQ(after[IT::Wood] - leafy[IT::Wood], 12) << host::enumName(c.start);
        EXPECT_EQ(after[IT::PlantFibers], leafy[IT::PlantFibers]);
    }
    // One count per whole tree, not per stage: three trees went through fifteen stages in all.
    EXPECT_EQ(player->skills.cutDown_trees, 3);
}

TEST_F(TreeTest, HarvestChanceByTool) {
    struct Case {
        IT tool;
        int perThousand;  // expected harvests in 1000 hits
    };
    // "d <= c" over 0..99: 101, 51 and 26 draws of 100 succeed.
    const Case cases[] = {{IT::WP_Fire_Axe, 1000}, {IT::WP_Ice_Axe, 1000}, {IT::Crowbar, 510}, {IT::HeavyWrench, 510},
                          {IT::MetalPipe, 510},    {IT::WP_Shovel, 260},   {IT::None, 260}};
    Tree& tree = plant(SPC::Baum_NoLeaves, {0, 0, 0});
    // A fixed seed makes the draws repeat from run to run, so the tolerance below cannot fail by
    // chance on some runs only.
    host::Random::seed(11);
    for (const Case& c : cases) {
        int got = 0;
        for (int i = 0; i < 1000; ++i) {
            // Refilled before each hit, so the tree does not fall in the thousand hits and the
            // reference stays good.
            tree.health = Tree::kStageHealth;
            tree.applyDamage(c.tool, player, 1, DamageType::Melee);
            got += takeHarvest();
        }
        // At 510 in 1000 the standard deviation is about 16, so 45 leaves room for chance and
        // still tells 510 from 260.
        EXPECT_NEAR(got, c.perThousand, 45) << host::enumName(c.tool);
    }
    // Only the player harvests; other damage kinds never harm a tree.
    auto before = harvested();
    tree.health = Tree::kStageHealth;
    // A hit without a player still costs health, 3 down to 2, but must yield nothing, which the
    // comparison of the two harvests at the end confirms.
    EXPECT_FALSE(tree.applyDamage(IT::WP_Fire_Axe, nullptr, 1, DamageType::Melee));
    EXPECT_EQ(tree.health, 2);
    for (DamageType d : {DamageType::Bullet, DamageType::Explosion, DamageType::Default, DamageType::Arrow, DamageType::Unknown})
        EXPECT_FALSE(tree.applyDamage(IT::WP_AK47, player, 500, d)) << host::enumName(d);
    EXPECT_EQ(tree.health, 2);
    EXPECT_EQ(harvested(), before);
}

TEST_F(TreeTest, SavedTreesCarryOnlyTheirStage) {
    Tree& tree = plant(SPC::Baum_Pine_NoLeaves_DamStage1, {4, 0, 2});
    host::BinaryWriter bw;
    tree.getComponent<LoadableObject>()->saveTo(bw);
    // One byte for the stage code and then the placement. Health is not in the record, so a partly
    // cut stage does not keep its hits.
    EXPECT_EQ(bw.bytes().size(), 1u + LoadableObject::kPlacementBytes);
    EXPECT_EQ(bw.bytes()[0], 42);

    // A loaded tree kind gets its tree before the record is read; the marker tool gives one too.
    host::SceneObject* bare = world.createObject("pfb_lod_baum hd pine fbx fixed (3)");
    host::SceneObject* child = world.createObject("Crown");
    child->transform().setParent(&bare->transform(), false);
    child->transform().setLocalPosition({1, 2, 3});
    // The kind is found from the object's name in spite of the lower case and the copy number at
    // its end. The call also moves the child from {1, 2, 3} to the origin.
    EXPECT_TRUE(LoadableTreesCreator::procesObject(bare));
    EXPECT_NE(bare->getComponent<Tree>(), nullptr);
    EXPECT_EQ(bare->getComponent<LoadableObject>()->type, SPC::Baum_Pine);
    EXPECT_EQ(child->transform().localPosition(), host::Vector3::zero());
    LoadableObject& lo = world.createObject("Loaded")->addComponent<LoadableObject>();
    lo.type = SPC::Baum_Med;
    // The type has to be set first, as it is all this object has to show that it needs a Tree.
    lo.ensureHasDependencesBeforeLoad();
    ASSERT_NE(lo.getComponent<Tree>(), nullptr);
    EXPECT_EQ(lo.getComponent<Tree>()->health, Tree::kStageHealth);
}

TEST_F(TreeTest, CrackOverlays) {
    auto& maker = world.createObject("Cracks")->addComponent<UniversalCracksMaker>();
    maker.mat = host::Material::create();
    host::SceneObject* plank = world.createObject("Plank");
    plank->addComponent<host::MeshFilter>().setSharedMesh(mesh);

    UniversalCrack* c = UniversalCracksMaker::setupObjectSafe(*plank);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(UniversalCracksMaker::setupObjectSafe(*plank), c);  // asked twice: one crack, one overlay
    ASSERT_EQ(plank->transform().childCount(), 1);
    host::SceneObject& overlay = plank->transform().child(0)->sceneObject();
    EXPECT_EQ(overlay.name(), "Plank_crack");
    EXPECT_EQ(overlay.getComponent<host::MeshFilter>()->sharedMesh(), mesh);
    EXPECT_EQ(overlay.getComponent<host::MeshRenderer>()->sharedMaterial(), c->mat);
    EXPECT_NE(c->mat, maker.mat);  // its own copy

    // The shift is 0.2 minus the fraction, with the fraction held to 0..1: 0.5 gives -0.3, while 3
    // counts as 1 and gives -0.8.
    struct Row {
        float frac, shift;
    } rows[] = {{0.5f, -0.3f}, {1.0f, -0.8f}, {0.0f, 0.2f}, {-1.0f, 0.2f}, {3.0f, -0.8f}};
    for (const Row& r : rows) {
        c->updateAlphaVal_Frac(r.frac);
        EXPECT_NEAR(c->mat->getFloat("_AlphaShift"), r.shift, 1e-6f) << r.frac;
    }

    // A group of levels without renderers: a warning and nothing made.
    host::SceneObject* lodded = world.createObject("Rock");
    lodded->addComponent<host::LODGroup>();
    {
        host::LogCapture log;
        EXPECT_EQ(UniversalCracksMaker::setupObjectSafe(*lodded), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text, "Failed to get renderer of Rock LOD0 ");
    }
    // A failed set-up leaves no crack component behind, so the same rock can be tried again once
    // its level has a renderer.
    EXPECT_EQ(lodded->getComponent<UniversalCrack>(), nullptr);
    EXPECT_EQ(lodded->transform().childCount(), 0);
    host::SceneObject* meshless = world.createObject("Empty");
    EXPECT_EQ(UniversalCracksMaker::setupObjectSafe(*meshless), nullptr);
    EXPECT_EQ(meshless->getComponent<UniversalCrack>(), nullptr);

    // The first level's first renderer is the source; an object without a mesh hands over to its
    // first child.
    host::SceneObject* lod0 = world.createObject("Rock_LOD0");
    lod0->transform().setParent(&lodded->transform(), false);
    lod0->addComponent<host::MeshFilter>().setSharedMesh(mesh);
    auto& mr = lod0->addComponent<host::MeshRenderer>();
    lodded->getComponent<host::LODGroup>()->setLODs({host::LOD(0.5f, {host::Ref<host::Renderer>(&mr)})});
    ASSERT_NE(UniversalCracksMaker::setupObjectSafe(*lodded), nullptr);
    ASSERT_EQ(lod0->transform().childCount(), 1);
    // The overlay hangs under the renderer's object but takes its name from the object that was
    // asked for, Rock and not Rock_LOD0.
    EXPECT_EQ(lod0->transform().child(0)->sceneObject().name(), "Rock_crack");
    host::SceneObject* parent = world.createObject("Door");
    host::SceneObject* leaf = world.createObject("Leaf");
    leaf->transform().setParent(&parent->transform(), false);
    leaf->addComponent<host::MeshFilter>().setSharedMesh(mesh);
    ASSERT_NE(UniversalCracksMaker::setupObjectSafe(*parent), nullptr);
    EXPECT_EQ(leaf->transform().childCount(), 1);

    // Healed above 99 % the overlay goes; the next damage brings it back.
    DestroyableBase& d = plank->addComponent<DestroyableBase>();
    d.health = d.startHealth = 10;
    d.applyDamage(IT::None, nullptr, 5, DamageType::Bullet);
    ASSERT_EQ(d.crack.get(), c);
    d.health = 10;
    // Health was written directly, so the change has to be announced by hand. 10 of 10 is above
    // the 99 % limit and drops the overlay.
    d.onHealthChange();
    // The child count is checked after a step, which gives a deferred destruction time to finish.
    world.step(0.02f);
    EXPECT_FALSE(d.crack);
    EXPECT_EQ(plank->transform().childCount(), 0);
    // Only the overlay and the link from d go. The component stays on the plank, which is why the
    // next damage gets the same crack back, again at half health and a shift of -0.3.
    EXPECT_EQ(plank->getComponent<UniversalCrack>(), c);
    d.applyDamage(IT::None, nullptr, 5, DamageType::Bullet);
    ASSERT_EQ(d.crack.get(), c);
    EXPECT_EQ(plank->transform().childCount(), 1);
    EXPECT_NEAR(c->mat->getFloat("_AlphaShift"), -0.3f, 1e-6f);
}
