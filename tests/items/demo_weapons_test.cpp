// The demo map's weapons as the game loads them: a gun raised into the hands, shots into a crate
// with their decals, the fence falling with the post it rests on, and an axe swung at a rock. Pictures of the held weapon
// and of the hit are kept under the build folder (artefacts/) for a person to look at.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/DevTools.h"
#include "Artefacts.h"
#include "../ui/DemoMapFixture.h"
#include "characters/TestVMAnim.h"
#include "foundation/CanvasLoadingScreen.h"
#include "host/core/Files.h"
#include "host/core/Screen.h"
#include "host/render/Camera.h"
#include "host/render/RenderSystem.h"
#include "items/AudioRefs.h"
#include "items/DestroyableBase.h"
#include "items/HitEffectsManager.h"
#include "items/SupportsList.h"
#include "items/WeaponManager.h"
#include "meshproc/Decal.h"
#include "ui/inventory/UICanvasGridInventories.h"

namespace {

struct DemoWeapons : DemoMapFixture {
    DemoWeapons() {
        host::Screen::setSize(480, 270);
        host::RenderSystem::attach(host::RenderBackends::createHeadless(), false);
    }
    ~DemoWeapons() override {
        host::RenderSystem::attach(nullptr, false);
        Decal::decals.clear();
    }
    void picture(const char* file) {
        if (!host::RenderSystem::backend() || host::RenderSystem::backend()->isNull()) return;
        host::RgbaImage img;
        ASSERT_TRUE(host::RenderSystem::capture(img));
        EXPECT_TRUE(host::writePng(artefact(file), img)) << file;
    }
    template <typename T = DestroyableBase>
    T* part(const char* name) {
        host::SceneObject* o = world.find(name);
        return o ? o->getComponent<T>() : nullptr;
    }
};

TEST_F(DemoWeapons, AGunIsRaisedShotsBreakACrateAndTheFenceFallsWithItsPost) {
    CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Debug_TestLocation;
    host::LogCapture log;
    ASSERT_TRUE(world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single));
    frames(10);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(HitEffectsManager::Singleton.get(), nullptr);
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u) << firstError(log);

    // Shots, hits and explosions are heard: the map names the stand-in sounds.
    ViewWeapon* rifle = WeaponManager::Singleton->getWeaponPrefabByType(ItemType::WP_AK47);
    ASSERT_NE(rifle, nullptr);
    ASSERT_NE(rifle->customShootSound, nullptr);
    EXPECT_EQ(rifle->customShootSound->name(), "shot_rifle");
    struct Sound {
        const char* name;
        host::AudioClip* clip;
    } sounds[] = {
        {"shot_default", AudioRef_DefaultShoot::getClipSafe()}, {"explosion", AudioRef_Explosion::getClipSafe()},
        {"hit_wood", AudioRef_Hit_Wood::getClipSafe()},         {"hit_rock", AudioRef_Hit_Rock::getClipSafe()},
        {"hit_metal", AudioRef_Hit_Metal::getClipSafe()},       {"hit_flesh", AudioRef_Hit_Flesh::getClipSafe()},
        {"hit_glass", AudioRef_Hit_Glass::getClipSafe()},
    };
    for (const Sound& s : sounds) {
        ASSERT_NE(s.clip, nullptr) << s.name;
        EXPECT_EQ(s.clip->name(), s.name);
    }
    for (const std::string& w : log.texts(host::LogLevel::Warning)) EXPECT_EQ(w.find("AudioClip"), std::string::npos) << w;

    // The rifle raised into the hands.
    ViewWeapon* ak = WeaponManager::Singleton->instantiateWeaponByType(ItemType::WP_AK47);
    ASSERT_NE(ak, nullptr);
    ak->setOwner(&player->sceneObject());
    player->activateWeapon(ak);
    frames(1);
    for (int i = 0; i < 60 && player->wpState != WeaponState::Idle; ++i) frames(1);
    ASSERT_EQ(player->wpState, WeaponState::Idle);
    EXPECT_EQ(player->curAnim, "MG_Idle");
    EXPECT_EQ(ak->transform().parent(), player->bone_handRight.get());
    frames(5);
    picture("weapon_held.png");

    // Aim at the first crate and fire until it breaks.
    DestroyableBase* crate = part("Crate_2");
    ASSERT_NE(crate, nullptr);
    player->setPosition(crate->transform().position() + host::Vector3{0.3f, -0.4f, -2.5f});
    frames(5);
    host::Vector3 eye = player->cam->transform().position();
    host::Vector3 to = crate->transform().position() + host::Vector3{0, 0.2f, 0} - eye;
    player->camYaw = std::atan2(to.x, to.z) * host::mathf::Rad2Deg;
    // The camera sits a little turned in its rig: steer the pitch until the view's centre is on the crate.
    auto pitchOf = [](host::Vector3 d) { return -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * host::mathf::Rad2Deg; };
    for (int i = 0; i < 4; ++i) {
        player->camPitch += pitchOf(to) - pitchOf(player->cam->transform().forward());
        frames(3);
    }
    ak->baseShootSpread = 0.3f;
    host::Ref<DestroyableBase> crateRef = crate;
    int shots = 0;
    for (; shots < 30 && crateRef && crateRef->health > 0; ++shots) {
        player->viewKickPitchOfsAccum = 0;  // hold the aim steady
        player->requestFire(false);
        frames(7);
        if (shots == 0) {
            EXPECT_EQ(crateRef->health, 30 - ak->bulletDamage);
            EXPECT_FALSE(Decal::decals.empty());  // the bullet hole, on the crate
            picture("hit_decals.png");
        }
    }
    EXPECT_EQ(shots, 2);  // 18 damage a shot against 30
    EXPECT_FALSE(crateRef);

    // The fence: a rail held by two posts stands while one is left; with both gone it comes down
    // with its planks, and the other rail stands on its last post.
    host::Ref<DestroyableBase> rail = part("FenceRail_1"), plank = part("FencePlank_1"), other = part("FencePlank_5");
    ASSERT_TRUE(rail && plank && other);
    part("FencePost_1")->applyDamage(ItemType::None, nullptr, 100, DamageType::Explosion);
    frames(2);
    EXPECT_TRUE(rail);
    part("FencePost_2")->applyDamage(ItemType::None, nullptr, 100, DamageType::Explosion);
    frames(2);
    EXPECT_FALSE(rail);
    EXPECT_FALSE(plank);
    EXPECT_TRUE(other);
}

TEST_F(DemoWeapons, AFireAxeSwungAtARockGivesOneStone) {
    // Nobody spawned about the map: a zombie or an animal that wanders in front of the rock would
    // take the blow.
    struct NoSpawns {
        NoSpawns() { DebugTools::bDisabledAISpawn = true; }
        ~NoSpawns() { DebugTools::bDisabledAISpawn = false; }
    } noSpawns;
    CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Debug_TestLocation;
    ASSERT_TRUE(world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single));
    frames(10);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    ASSERT_NE(player, nullptr);
    ViewWeapon* axe = WeaponManager::Singleton->instantiateWeaponByType(ItemType::WP_Fire_Axe);
    ASSERT_NE(axe, nullptr);
    axe->setOwner(&player->sceneObject());
    player->activateWeapon(axe);
    frames(1);
    for (int i = 0; i < 80 && player->wpState != WeaponState::Idle; ++i) frames(1);
    ASSERT_EQ(player->wpState, WeaponState::Idle);
    ASSERT_EQ(player->wpn.get(), axe);
    ASSERT_NE(axe->meleePoint.get(), nullptr);  // the template names the striking end

    host::SceneObject* rock = world.find("pfb_lod_rock_01");
    ASSERT_NE(rock, nullptr);
    player->setPosition(rock->transform().position() + host::Vector3{0, -0.25f, -1.6f});
    frames(5);
    host::Vector3 to = rock->transform().position() - player->cam->transform().position();
    player->camYaw = std::atan2(to.x, to.z) * host::mathf::Rad2Deg;
    auto pitchOf = [](host::Vector3 d) { return -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * host::mathf::Rad2Deg; };
    for (int i = 0; i < 4; ++i) {
        player->camPitch += pitchOf(to) - pitchOf(player->cam->transform().forward());
        frames(3);
    }
    const int before = UICanvasGridInventories::safeCountAmmo(ItemType::Stone);
    player->requestFire(false);
    frames(100);  // the whole sweep and its closing check
    EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(ItemType::Stone), before + 1);
    EXPECT_TRUE(player->melee_bStop);
}

}  // namespace
