// Whole screens of the game drawn headless: the main menu after start-up and the demo map. Their
// PNGs are kept under the build folder (artefacts/) for a person to look at.
#include <gtest/gtest.h>

#include "Artefacts.h"
#include "RenderFixture.h"
#include "ai/AI_Zombie.h"
#include "foundation/StartupFixture.h"
#include "host/content/ContentBundle.h"
#include "host/core/Files.h"
#include "host/nav/NavMeshAgent.h"
#include "host/physics/Collider.h"
#include "host/render/Renderer.h"
#include "ui/UIMainMenu.h"

using namespace host;

namespace {

struct ScreensTest : startuptest::StartupTest {
    ScreensTest() { Screen::setSize(1280, 720); }  // before start-up lays the canvases out
    ~ScreensTest() override {
        if (HasFailure())
            for (const auto& l : log.lines()) std::fprintf(stderr, "%s\n", l.text.c_str());
        CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Debug_TestLocation;
        CanvasLoadingScreen::chosenSpawnRole = SpawnRole::NotSet;
    }
    // Start-up against a world list of the demo map, until the menu shows and the loading screen is gone.
    bool startToMenu() {
        serveText("ashgrove.xml",
                  "<list><map><sceneName>Ashgrove_Demo</sceneName><displayName>Ashgrove Valley</displayName></map>"
                  "</list>");
        return bootToMenu() && stepUntil([] {
                   CanvasLoadingScreen* s = CanvasLoadingScreen::Singleton();
                   return !s || !s->isShown();
               });
    }
    // Past the menu into the demo map from its bundle (kept open in `bundle`), 30 frames in, as a
    // civilian at the farm.
    bool startToDemoMap(std::shared_ptr<ContentBundle>& bundle) {
        if (!startToMenu()) return false;
        CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Farmhouse;
        CanvasLoadingScreen::chosenSpawnRole = SpawnRole::Civilian;
        auto bytes = buildBundleFromFolder(std::string(ASHGROVE_SOURCE_DIR) + "/content/world/bundles/demo_map");
        if (!bytes) return false;
        bundle = ContentBundle::loadFromMemory(*bytes, "demo_map");
        if (!bundle) return false;
        world->loadScene("Ashgrove_Demo");
        for (int i = 0; i < 30; ++i) frame();
        // The weather draws the view distance in from nothing over its first seconds.
        frameSeconds = 0.1f;
        for (int i = 0; i < 50; ++i) frame();
        return true;
    }
    void attach() {
        RenderSystem::attach(RenderBackends::createHeadless(), false);
        ASSERT_TRUE(RenderSystem::backend() && !RenderSystem::backend()->isNull());
    }
};

TEST_F(ScreensTest, MainMenuAfterStartUp) {
    ASSERT_TRUE(startToMenu());
    attach();
    RgbaImage img;
    ASSERT_TRUE(RenderSystem::capture(img));
    ASSERT_TRUE(writePng(artefact("main_menu.png"), img));
    EXPECT_GT(edges(img), 500);  // a title and buttons, not a flat colour
    // The title's letters are light on the dark background.
    int light = 0;
    for (int x = 380; x < 900; ++x)
        if (Color32 p = img.pixel(x, 560); p.r + p.g + p.b > 500) ++light;
    EXPECT_GT(light, 30);
}

TEST_F(ScreensTest, DemoMapFromItsBundle) {
    std::shared_ptr<ContentBundle> bundle;
    ASSERT_TRUE(startToDemoMap(bundle));
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_GT(world->findObjectsOfType<MeshRenderer>().size(), 80u);
    attach();
    RgbaImage img;
    ASSERT_TRUE(RenderSystem::capture(img));
    ASSERT_TRUE(writePng(artefact("demo_map.png"), img));
    EXPECT_GT(RenderSystem::lastStats().triangles, 10000);
    // Sky above, mostly grass below (the ground is painted grass with dirt in patches).
    Color32 sky = img.pixel(640, 700);
    EXPECT_GT(int(sky.b), int(sky.r));
    int green = 0, seen = 0;
    for (int y = 20; y < 200; y += 6)
        for (int x = 340; x < 1280; x += 6, ++seen)
            if (Color32 p = img.pixel(x, y); p.g > p.r && p.g > p.b) ++green;
    EXPECT_GT(green * 2, seen) << green << " of " << seen;
}

TEST_F(ScreensTest, ZombiesInTheDemoMap) {
    std::shared_ptr<ContentBundle> bundle;
    ASSERT_TRUE(startToDemoMap(bundle));
    std::vector<AI_Zombie*> zombies = world->findObjectsOfType<AI_Zombie>();
    ASSERT_GE(zombies.size(), 4u);
    for (AI_Zombie* z : zombies) {
        if (z->sceneObject().name() == "Zombie_Ragdolled") continue;  // lies as a ragdoll, off the mesh
        EXPECT_TRUE(z->nma && z->nma->isOnNavMesh()) << z->sceneObject().name();
        EXPECT_TRUE(z->bIsAlive);
    }
    // One zombie knocked down, one without its right arm, as a player would see them.
    host::Collider* c = zombies[1]->sceneObject().getComponentInChildren<host::Collider>();
    zombies[1]->applyDamage(DamageType::Bullet, nullptr, 5, Ray{}, RaycastHit{}, c, &c->sceneObject());
    bool byHelmet = false;
    zombies[2]->tryToLoseLimbOnHit(DamageType::Bullet, nullptr, 100, "Bip01 R UpperArm", byHelmet);
    for (int i = 0; i < 40; ++i) frame();
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    cam->transform().setPosition({-8.5f, 1.7f, 15.5f});
    cam->transform().lookAt({-8.5f, 0.9f, 22.5f});
    attach();
    RgbaImage img;
    ASSERT_TRUE(RenderSystem::capture(img));
    ASSERT_TRUE(writePng(artefact("demo_map_zombies.png"), img));
    EXPECT_GT(edges(img), 500);
}

// Nothing in the demo map is drawn in the colour of a mesh without a material: every renderer has
// a material for each of its submeshes, and no pixel of the loud no-material magenta shows in a look
// round from above the village.
TEST_F(ScreensTest, EveryMeshInTheDemoMapHasAMaterial) {
    std::shared_ptr<ContentBundle> bundle;
    ASSERT_TRUE(startToDemoMap(bundle));
    for (MeshRenderer* r : world->findObjectsOfType<MeshRenderer>()) {
        auto* mf = r->sceneObject().getComponent<MeshFilter>();
        if (!mf || !mf->sharedMesh()) continue;
        const auto& mats = r->sharedMaterials();
        bool complete = static_cast<int>(mats.size()) >= mf->sharedMesh()->subMeshCount();
        for (const auto& m : mats) complete = complete && m;
        EXPECT_TRUE(complete) << r->sceneObject().name() << " (mesh " << mf->sharedMesh()->name() << ")";
    }
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    attach();
    const Vector3 eye{0, 12, 0};
    const std::pair<const char*, Vector3> looks[] = {
        {"north", {0, 0, 1}}, {"east", {1, 0, 0}}, {"south", {0, 0, -1}}, {"west", {-1, 0, 0}}};
    for (const auto& [name, dir] : looks) {
        cam->transform().setPosition(eye);
        cam->transform().lookAt(eye + dir * 40 + Vector3{0, -12, 0});
        RgbaImage img;
        ASSERT_TRUE(RenderSystem::capture(img));
        ASSERT_TRUE(writePng(artefact(std::string("demo_map_") + name + ".png"), img));
        int magenta = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                Color32 p = img.pixel(x, y);
                if (p.r >= 90 && p.b >= 90 && p.g * 3 <= std::min(p.r, p.b) && std::abs(int(p.r) - p.b) < 60) {
                    if (magenta++ == 0) firstX = x, firstY = y;
                }
            }
        EXPECT_EQ(magenta, 0) << name << ": the first at (" << firstX << ", " << firstY << ")";
        EXPECT_GT(edges(img), 500) << name;
    }
}

}  // namespace
