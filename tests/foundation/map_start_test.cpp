/*
 * Covers what happens when a map comes up: the loading screen leaves after a delay, materials are
 * bound again to the host's shaders by name, and the stored grass setting reaches the terrains.
 * The map test steps the world by hand in tenths of a second, so its checks depend on the exact
 * number of steps. Preferences, the ads library and the sky material are shared by the whole
 * process, which is why they are reset around the tests.
 */
#include <gtest/gtest.h>

#include "foundation/BundlesMaterialsFixer.h"
#include "foundation/CanvasLoadingScreen.h"
#include "foundation/MyAdsLib.h"
#include "foundation/ProjectConfig.h"
#include "host/content/AdsSdk.h"
#include "host/core/Prefs.h"
#include "host/render/Lighting.h"
#include "host/render/Material.h"
#include "host/terrain/Terrain.h"

namespace {

struct MapStartTest : ::testing::Test {
    host::World world;
    // Preferences stay in memory so that no stored setting leaks in. The scene folder supplies the
    // module scenes, while "TestMap" is built in code and holds nothing but a GameMapDef.
    MapStartTest() {
        host::Prefs::useMemoryOnly();
        host::AdsSdk::reset();
        world.addSceneFolder(std::string(ASHGROVE_SOURCE_DIR) + "/content/scenes");
        world.registerSceneBuilder("TestMap",
                                   [](host::World& w) { w.createObject("Map")->addComponent<GameMapDef>(); });
    }
    ~MapStartTest() override { host::AdsSdk::reset(); }
};

}  // namespace

TEST_F(MapStartTest, AMapOpenedDirectlyHidesTheLoadingScreenHalfASecondAfterItStarts) {
    world.loadScene("Module_LoadingScreen");
    world.step();
    CanvasLoadingScreen* screen = CanvasLoadingScreen::Singleton();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isShown());
    // The loading screen is already up at this point, so the module that the map asks for brings a
    // second one, which has to give way to the first.
    world.loadScene("TestMap");
    world.step(0.1f);  // the map is built
    world.step(0.1f);  // its first frame: the modules are asked for
    EXPECT_NE(MyAdsLib::Singleton(), nullptr);
    // Three steps bring the time since the map's first frame to 0.3 seconds, still under the half
    // second; the three after the checks bring it to 0.6.
    world.stepFrames(3, 0.1f);
    EXPECT_TRUE(screen->isShown());
    EXPECT_EQ(CanvasLoadingScreen::Singleton(), screen);  // the module's own copy went away
    EXPECT_EQ(world.findAll("CanvasLoadingScreen").size(), 1u);
    world.stepFrames(3, 0.1f);
    EXPECT_FALSE(screen->isShown());
    for (const char* m : CurrentProjectModules::requiredModules) EXPECT_NE(world.findScene(m), nullptr) << m;
}

TEST(BundlesMaterialsFixer, RebindsByShaderNameAndKeepsTheShaderWhenNoneIsFound) {
    host::World world;
    auto own = std::make_shared<host::Shader>("Bundle/Leaves", "lit", host::Shader::GeometryQueue);
    auto known = host::Shader::registerShader("Bundle/Bark", "lit");
    // Same name as the registered shader but a different object, so the pointer comparison below
    // shows whether the material was really bound again.
    auto stale = std::make_shared<host::Shader>("Bundle/Bark", "lit", host::Shader::GeometryQueue);
    auto leaves = host::Material::create(own);
    auto bark = host::Material::create(stale);
    auto bare = host::Material::create(std::shared_ptr<host::Shader>());
    host::SceneObject* tree = world.createObject("Tree");
    host::SceneObject* child = world.createObject("Branch");
    child->transform().setParent(&tree->transform());
    // The renderer sits on an inactive child, so the walk has to go down the tree and include what
    // is switched off.
    child->setActive(false);
    // The list also has a material without a shader and an empty slot, and both must be passed
    // over.
    child->addComponent<host::MeshRenderer>().setSharedMaterials({leaves, bark, bare, nullptr});
    BundlesMaterialsFixer::fixMaterialsFromObject(tree);
    EXPECT_EQ(leaves->shader(), own);  // no such shader in the host: kept
    EXPECT_EQ(bark->shader(), known);
    EXPECT_EQ(bare->shader(), nullptr);
}

TEST(BundlesMaterialsFixer, TheSkyMaterialIsReboundToo) {
    host::World world;
    auto known = host::Shader::registerShader("Bundle/Sky", "sky");
    auto stale = std::make_shared<host::Shader>("Bundle/Sky", "sky", host::Shader::GeometryQueue);
    auto sky = host::Material::create(stale);
    host::RenderSettings::setSkybox(sky);
    auto ground = host::Material::create(stale);
    world.createObject("Ground")->addComponent<host::MeshRenderer>().setSharedMaterial(ground);
    BundlesMaterialsFixer::fixAllSceneMaterials();
    EXPECT_EQ(sky->shader(), known);
    EXPECT_EQ(ground->shader(), known);
    // Clears the shared sky for the tests that follow, and gives the case without a sky as well.
    host::RenderSettings::setSkybox(nullptr);
    BundlesMaterialsFixer::fixAllSceneMaterials();  // no sky: nothing to do
}

TEST_F(MapStartTest, TheGrassSettingTurnsTerrainTreesAndDetailsOnAndOff) {
    host::Terrain& a = world.createObject("TerrainA")->addComponent<host::Terrain>();
    host::Terrain& b = world.createObject("TerrainB")->addComponent<host::Terrain>();
    struct Row {
        const char* name;
        int stored;  // -1: no key
        bool draws;
    } rows[] = {{"no setting", -1, false}, {"grass on", 1, true}, {"grass off", 0, false}, {"above 1", 2, true}};
    for (const Row& r : rows) {
        // Each row starts with empty preferences, so the key of the row before does not carry
        // over.
        host::Prefs::useMemoryOnly();
        if (r.stored >= 0) host::Prefs::setInt("grass", r.stored);
        // Both terrains start at the opposite of the expected value, so a call that changed
        // nothing, or reached only one of them, would fail.
        a.drawTreesAndFoliage = b.drawTreesAndFoliage = !r.draws;
        GameMapDef::updateTerrainGrassDrawingSetting();
        EXPECT_EQ(a.drawTreesAndFoliage, r.draws) << r.name;
        EXPECT_EQ(b.drawTreesAndFoliage, r.draws) << r.name;
    }
}
