// The demo map drawn headless with its effects: the view at noon with the sun's shadows and the same
// view at the lowest and the highest quality level; a shot's muzzle flash; an impact on each matter;
// a pane of glass breaking into debris; the campfire at night; a cracked crate. The pictures are kept
// under the build folder (artefacts/) for a person to look at.
#include <gtest/gtest.h>

#include <cmath>

#include "Artefacts.h"
#include "RenderFixture.h"
#include "../ui/DemoMapFixture.h"
#include "characters/PlayerHealth.h"
#include "characters/TestVMAnim.h"
#include "environment/FogManager.h"
#include "environment/TimeOfDay.h"
#include "host/core/QualitySettings.h"
#include "host/physics/Collider.h"
#include "host/render/Camera.h"
#include "host/render/MeshFilter.h"
#include "host/render/ParticleSystem.h"
#include "host/render/Primitives.h"
#include "host/render/RenderSystem.h"
#include "host/render/Renderer.h"
#include "items/CampFire.h"
#include "items/DestroyableBase.h"
#include "items/HitEffectsManager.h"
#include "items/WeaponManager.h"
#include "items/WeaponViewParts.h"
#include "meshproc/Decal.h"

using namespace host;

namespace {

// Pixels that differ clearly between two pictures of one size.
int changed(const RgbaImage& a, const RgbaImage& b, int threshold = 60) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            Color32 p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(int(p.r) - q.r) + std::abs(int(p.g) - q.g) + std::abs(int(p.b) - q.b) > threshold;
        }
    return n;
}

float brightness(const RgbaImage& img) {
    double sum = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) sum += img.pixel(x, y).r + img.pixel(x, y).g + img.pixel(x, y).b;
    return float(sum / (double(img.width) * img.height));
}

// Bright, warm pixels: flames and embers, not white text or the dark night around them.
int flamePixels(const RgbaImage& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Color32 p = img.pixel(x, y);
            n += p.r > 153 && int(p.r) - p.b > 64;
        }
    return n;
}

struct DemoEffects : DemoMapFixture {
    Camera* view = nullptr;  // ours, in place of the player's

    DemoEffects() {
        Screen::setSize(480, 270);
        QualitySettings::reset();
        RenderSystem::attach(RenderBackends::createHeadless(), false);
    }
    ~DemoEffects() override {
        RenderSystem::attach(nullptr, false);
        QualitySettings::reset();
        Decal::decals.clear();
    }
    bool load() {
        Prefs::setInt("AgreedGDPR", 1);  // the consent notice was answered long ago
        Prefs::setFloat("drawDistanceScale", 1);
        CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Debug_TestLocation;
        LogCapture log;
        if (!world.loadSceneNow("Ashgrove_Demo", LoadSceneMode::Single)) return false;
        frames(10);
        CanvasLoadingScreen::hideLoadingScreen();
        if (FogManager* fog = FogManager::Singleton.get()) fog->curFar = 500;  // as it stands once the view has opened up
        // The map's zombies and bandits roam meanwhile: the player must live through the pictures.
        world.addHook(Phase::EndOfFrame, [] {
            for (PlayerHealth* h : host::World::current()->findObjectsOfType<PlayerHealth>()) h->curHealth = h->maxHealth;
        });
        frames(2);
        EXPECT_EQ(log.count(LogLevel::Error), 0u) << firstError(log);
        for (const std::string& w : log.texts(LogLevel::Warning))
            EXPECT_EQ(w.find("ParticleSystem"), std::string::npos) << w;
        return RenderSystem::backend() && !RenderSystem::backend()->isNull();
    }
    void hour(float h) {
        for (TimeOfDayManager* t : world.findObjectsOfType<TimeOfDayManager>()) {
            t->playTime = false;
            t->timeline = h;
        }
        frames(2);  // the rig follows the clock
    }
    // Our camera takes over from the player's.
    void look(Vector3 from, Vector3 at) {
        if (!view) {
            if (TestVMAnim* p = TestVMAnim::Singleton.get())
                if (p->cam) p->cam->setEnabled(false);
            SceneObject* o = world.createObject("PictureCamera");
            o->setTag("MainCamera");
            view = &o->addComponent<Camera>();
            view->setNearClipPlane(0.05f);
            view->setFarClipPlane(500);
        }
        view->transform().setPosition(from);
        view->transform().lookAt(at);
    }
    RgbaImage picture(const char* file) {
        RgbaImage img;
        EXPECT_TRUE(RenderSystem::capture(img));
        EXPECT_TRUE(writePng(artefact(file), img)) << file;
        return img;
    }
};

TEST_F(DemoEffects, TheMapAtNoonWithShadowsAndAtTheLowestAndHighestLevels) {
    ASSERT_TRUE(load());
    hour(12);
    // From above: the noon sun stands straight overhead, so shadows lie at the feet of what casts them.
    look({-11, 7, -2}, {-1, 0, 10});  // the crates and the fence from the south-west
    QualitySettings::setQualityLevel(qualityLevel("High"), true);
    frames(2);
    RgbaImage shadows = picture("demo_noon_shadows.png");
    EXPECT_GT(RenderSystem::lastStats().shadowCasters, 0);
    QualitySettings::setQualityLevel(0, true);
    frames(2);
    RgbaImage lowest = picture("demo_noon_lowest.png");
    EXPECT_EQ(RenderSystem::lastStats().shadowCasters, 0);
    QualitySettings::setQualityLevel(int(QualitySettings::names().size()) - 1, true);
    frames(2);
    RgbaImage highest = picture("demo_noon_highest.png");
    EXPECT_GT(changed(lowest, shadows), 300) << "the sun's shadows fall at noon";
    EXPECT_GT(changed(lowest, highest), 300) << "the highest level draws more than the lowest";
    EXPECT_LT(brightness(shadows), brightness(lowest)) << "shadows darken the picture";
    EXPECT_GT(edges(highest), 400);
}

TEST_F(DemoEffects, ShotsHitsBreakingGlassTheCampfireAndACrackShowTheirEffects) {
    ASSERT_TRUE(load());
    QualitySettings::setQualityLevel(qualityLevel("High"), true);
    hour(11);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    ASSERT_NE(player, nullptr);

    // The muzzle flash of a rifle fired where we can see it (as a soldier's shot is seen).
    ViewWeapon* ak = WeaponManager::Singleton->instantiateWeaponByType(ItemType::WP_AK47);
    ASSERT_NE(ak, nullptr);
    ak->setOwner(&player->sceneObject());
    ak->transform().setPosition({20, 1.5f, 30});
    ak->transform().setEulerAngles({0, 0, 0});  // the barrel runs along -x: across the view
    look({19.6f, 1.7f, 28.9f}, {19.6f, 1.5f, 30});
    frames(2);
    RgbaImage before = picture("demo_before_shot.png");
    ASSERT_TRUE(ak->muzzle);
    ak->doFire(player, nullptr, 1, AttackType::Shoot);
    frames(1);
    ParticleSystem* flash = ak->muzzleFlash.get();
    ASSERT_NE(flash, nullptr) << "the first shot makes the flash";
    EXPECT_EQ(flash->transform().parent()->parent(), ak->muzzle.get()) << "on the muzzle";
    EXPECT_GT(flash->particleCount(), 0);
    RgbaImage shot = picture("demo_muzzle_flash.png");
    EXPECT_GT(changed(before, shot), 40) << "the flash shows at the muzzle";
    frames(10);
    EXPECT_EQ(flash->particleCount(), 0) << "and is gone a moment later";
    EXPECT_TRUE(flash->sceneObject().activeInHierarchy()) << "kept for the next shot";
    ak->canFireAfterTime = 0;
    ak->doFire(player, nullptr, 1, AttackType::Shoot);
    frames(1);
    EXPECT_EQ(ak->muzzleFlash.get(), flash) << "the next shot plays it again";
    EXPECT_GT(flash->particleCount(), 0);

    // An impact on each matter, on a wall of plain grey.
    HitEffectsManager* fx = HitEffectsManager::Singleton.get();
    ASSERT_NE(fx, nullptr);
    SceneObject* wall = createPrimitive(PrimitiveType::Cube);
    wall->transform().setPosition({30, 1.5f, 40});
    wall->transform().setLocalScale({4, 3, 0.2f});
    struct Impact {
        const char* name;
        SceneObject* effect;
        bool upright;
    } impacts[] = {
        {"stone", fx->stoneHitEffect.get(), false},       {"metal", fx->metalHitEffect.get(), false},
        {"wood", fx->woodHitEffect.get(), false},         {"sand", fx->sandHitEffect.get(), false},
        {"flesh", fx->fleshHitEffects.empty() ? nullptr : fx->fleshHitEffects[0].get(), false},
        {"glass", fx->glassHitEffects.empty() ? nullptr : fx->glassHitEffects[0].get(), false},
        {"water", fx->waterHitEffect.get(), true},        {"water leak", fx->waterLeakEffect.get(), false},
    };
    look({30.3f, 1.7f, 38.7f}, {30, 1.5f, 40});
    RgbaImage plain = picture("demo_impact_wall.png");
    std::vector<Ref<SceneObject>> spawned;
    for (const Impact& i : impacts) {
        ASSERT_NE(i.effect, nullptr) << i.name;
        RaycastHit hit;
        hit.point = {30, 1.5f, 39.9f};
        hit.normal = {0, 0, -1};
        hit.collider = wall->getComponent<Collider>();
        Ref<SceneObject> copy = fx->SpawnHitEffect(hit, i.effect, i.name == std::string("water leak"), i.upright);
        ASSERT_TRUE(copy) << i.name;
        frames(4);
        int live = 0;
        for (ParticleSystem* s : copy->getComponentsInChildren<ParticleSystem>()) live += s->particleCount();
        EXPECT_GE(live, 3) << i.name;
        std::string file = std::string("demo_impact_") + i.name + ".png";
        for (char& c : file) c = c == ' ' ? '_' : c;
        EXPECT_GT(changed(plain, picture(file.c_str())), 15) << i.name;
        copy->setActive(false);  // out of the next one's picture
        spawned.push_back(copy);
    }
    for (const Ref<SceneObject>& r : spawned) r->setActive(true);
    frames(400);  // eight seconds: every impact is gone by itself
    for (size_t i = 0; i < spawned.size(); ++i) EXPECT_FALSE(spawned[i]) << impacts[i].name << " cleans itself up";

    // A pane of glass broken by a blow: debris from its own surface.
    SceneObject* pane = createPrimitive(PrimitiveType::Cube);
    pane->setName("Pane");
    pane->transform().setPosition({30, 1.5f, 39.5f});
    pane->transform().setLocalScale({1.6f, 1.2f, 0.04f});
    auto glass = Material::create("FX/Glass/Stained BumpDistort");
    glass->setColor({0.75f, 0.88f, 0.95f, 0.35f});
    pane->getComponent<MeshRenderer>()->setSharedMaterial(glass);
    pane->getComponent<Collider>()->setSharedMaterial(PhysicMaterial::create("Glass"));
    auto& breakable = pane->addComponent<DestroyableBase>();
    breakable.health = breakable.startHealth = 1;
    frames(1);
    picture("demo_glass_before.png");
    breakable.applyDamage(ItemType::None, nullptr, 5, DamageType::Bullet);
    frames(6);
    int debris = 0;
    for (ParticleSystem* s : world.findObjectsOfType<ParticleSystem>())
        if (s->shapeType == ParticleShape::Mesh && s->particleCount() > 0) ++debris;
    EXPECT_EQ(debris, 2) << "two glass debris emitters";
    picture("demo_glass_breaking.png");
    frames(300);

    // The campfire at night, lit.
    hour(0.5f);
    CampFire* campfire = world.find("Campfire")->getComponent<CampFire>();
    ASSERT_NE(campfire, nullptr);
    ASSERT_TRUE(campfire->fire);
    Vector3 at = campfire->transform().position();
    look(at + Vector3{0, 1.2f, -2.6f}, at + Vector3{0, 0.5f, 0});
    RgbaImage dark = picture("demo_campfire_out.png");
    campfire->fire->setActive(true);
    frames(60);
    RgbaImage burning = picture("demo_campfire_night.png");
    EXPECT_GT(changed(dark, burning), 200) << "flames and smoke";
    // Counted by flame pixels, not mean brightness: whatever moves in the camp may come into view.
    EXPECT_GT(flamePixels(burning), flamePixels(dark) + 40) << "the fire glows";

    // A crate, cracked by damage, at noon.
    hour(12);
    DestroyableBase* crate = world.find("Crate_1")->getComponent<DestroyableBase>();
    ASSERT_NE(crate, nullptr);
    Vector3 c = crate->transform().position();
    look(c + Vector3{-1.1f, 1.0f, -1.6f}, c);
    RgbaImage whole = picture("demo_crate_whole.png");
    crate->applyDamage(ItemType::None, nullptr, 20, DamageType::Bullet);
    ASSERT_TRUE(crate->crack) << "a crack maker is on the map";
    ASSERT_TRUE(crate->crack->mat);
    EXPECT_NEAR(crate->crack->mat->getFloat("_AlphaShift"), 0.2f + (-0.8f - 0.2f) * (10.0f / 30), 1e-4f);
    frames(1);
    RgbaImage cracked = picture("demo_cracked_crate.png");
    EXPECT_GT(changed(whole, cracked, 40), 100) << "the cracks show";
}

}  // namespace
