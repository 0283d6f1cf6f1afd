// The hands and the held item as the player sees them in the demo map: drawn by their own camera over
// the world, so they show in daylight and at night and are not cut by a wall in front of the player.
// The first-person pictures are kept under the build folder (artefacts/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Artefacts.h"
#include "../ui/DemoMapFixture.h"
#include "characters/TestVMAnim.h"
#include "environment/TimeOfDay.h"
#include "foundation/StandInShape.h"
#include "host/core/App.h"
#include "host/core/Screen.h"
#include "host/render/Camera.h"
#include "host/render/RenderSystem.h"
#include "items/WeaponManager.h"
#include "ui/inventory/UIBuilding.h"

namespace {

// Which pixels of two pictures of one view differ.
std::vector<bool> changed(const host::RgbaImage& a, const host::RgbaImage& b) {
    std::vector<bool> out(size_t(a.width) * size_t(a.height));
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            host::Color32 p = a.pixel(x, y), q = b.pixel(x, y);
            out[size_t(y) * size_t(a.width) + size_t(x)] =
                std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 24;
        }
    return out;
}

// Where two pictures of one view differ: the share of the lower right quarter and of the upper half.
struct Coverage {
    float lowerRight = 0, upperHalf = 0, lowerHalf = 0;
    std::vector<bool> mask;
    int width = 0;
    bool near(host::Vector3 at, int radius) const {  // a changed pixel within radius of a screen point
        int h = int(mask.size()) / std::max(width, 1);
        for (int y = std::max(0, int(at.y) - radius); y <= std::min(h - 1, int(at.y) + radius); ++y)
            for (int x = std::max(0, int(at.x) - radius); x <= std::min(width - 1, int(at.x) + radius); ++x)
                if (mask[size_t(y) * size_t(width) + size_t(x)]) return true;
        return false;
    }
    host::Vector3 centre() const {  // of the changed pixels, in pixels from the bottom left
        double sx = 0, sy = 0;
        int n = 0;
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask[i]) {
                sx += double(i % size_t(width));
                sy += double(i / size_t(width));
                ++n;
            }
        return n ? host::Vector3{float(sx / n), float(sy / n), 0} : host::Vector3{-1, -1, 0};
    }
};

Coverage difference(const host::RgbaImage& a, const host::RgbaImage& b) {
    Coverage c;
    c.mask = changed(a, b);
    c.width = a.width;
    int lr = 0, lrAll = 0, up = 0, upAll = 0, low = 0, lowAll = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            bool differs = c.mask[size_t(y) * size_t(a.width) + size_t(x)];
            if (y >= a.height / 2) {  // rows run from the bottom: this is the upper half
                ++upAll;
                up += differs;
                continue;
            }
            ++lowAll;
            low += differs;
            if (x >= a.width / 2) {
                ++lrAll;
                lr += differs;
            }
        }
    c.lowerRight = float(lr) / float(lrAll);
    c.upperHalf = float(up) / float(upAll);
    c.lowerHalf = float(low) / float(lowAll);
    return c;
}

struct ViewModel : DemoMapFixture {
    ViewModel() {
        host::Screen::setSize(480, 270);
        host::RenderSystem::attach(host::RenderBackends::createHeadless(), false);
    }
    ~ViewModel() override { host::RenderSystem::attach(nullptr, false); }
    bool canDraw() const { return host::RenderSystem::backend() && !host::RenderSystem::backend()->isNull(); }

    // The demo map with a rifle raised into the hands.
    ViewWeapon* startWithRifle() {
        host::LogCapture log;
        EXPECT_TRUE(world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single));
        frames(10);
        ViewWeapon* ak = raise(ItemType::WP_AK47);
        EXPECT_EQ(log.count(host::LogLevel::Error), 0u) << firstError(log);
        return ak;
    }
    // A new item of the kind taken into the player's hands, once it is up and idle.
    ViewWeapon* raise(ItemType kind) {
        TestVMAnim* player = TestVMAnim::Singleton.get();
        ViewWeapon* item = player ? WeaponManager::Singleton->instantiateWeaponByType(kind) : nullptr;
        if (!item) return nullptr;
        item->setOwner(&player->sceneObject());
        player->activateWeapon(item);
        for (int i = 0; i < 120 && !(player->wpn == item && player->wpState == WeaponState::Idle); ++i) frames(1);
        EXPECT_EQ(player->wpn.get(), item) << host::enumName(kind);
        EXPECT_EQ(player->wpState, WeaponState::Idle) << host::enumName(kind);
        return item;
    }
    host::RgbaImage picture() {
        host::RgbaImage img;
        EXPECT_TRUE(host::RenderSystem::capture(img));
        return img;
    }
    // The view with the item in the hands against the same view without it.
    Coverage itemCoverage(ViewWeapon& item, const char* keep = nullptr) {
        host::RgbaImage with = picture();
        if (keep) {
            EXPECT_TRUE(host::writePng(artefact(keep), with)) << keep;
        }
        return without(with, item.sceneObject());
    }
    // The view against the same view with one object hidden.
    Coverage without(const host::RgbaImage& with, host::SceneObject& hidden) {
        hidden.setActive(false);
        host::RgbaImage other = picture();
        hidden.setActive(true);
        return difference(with, other);
    }
    // Where the hands' camera puts a point, in pixels from the bottom left.
    host::Vector3 onScreen(host::Vector3 world) {
        return TestVMAnim::Singleton->viewModelCam->worldToScreenPoint(world);
    }
};

TEST_F(ViewModel, TheHeldRifleCoversPartOfTheLowerRightQuarterByDayAndByNight) {
    if (!canDraw()) GTEST_SKIP() << "nothing can draw here";
    ViewWeapon* ak = startWithRifle();
    ASSERT_NE(ak, nullptr);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    ASSERT_NE(player->viewModelCam.get(), nullptr);
    EXPECT_TRUE(player->viewModelCam->enabled());
    TimeOfDayManager* tod = TimeOfDayManager::Singleton.get();
    ASSERT_NE(tod, nullptr);
    struct Case {
        const char* name;
        float hour;
        const char* picture;
    } cases[] = {{"noon", 12, "first_person_day.png"}, {"midnight", 0, "first_person_night.png"}};
    for (const Case& c : cases) {
        tod->timeline = c.hour;
        frames(3);
        Coverage cov = itemCoverage(*ak, c.picture);
        EXPECT_GT(cov.lowerRight, 0.04f) << c.name;  // the rifle in the right hand, low in the view
        EXPECT_LT(cov.upperHalf, 0.02f) << c.name;   // and nowhere near the middle of the view
    }
}

// Every kind sits in the hand as its stand-in is laid out: a gun's muzzle points ahead, along the
// view, and a tool stands up out of the fist with its head ahead of the hand.
TEST_F(ViewModel, HeldItemsPointTheWayTheirModelsAreLaidOut) {
    ViewWeapon* ak = startWithRifle();
    ASSERT_NE(ak, nullptr);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    host::Transform& eye = player->cam->transform();
    ASSERT_NE(ak->muzzle.get(), nullptr);
    EXPECT_GT(host::Vector3::dot(ak->muzzle->forward(), eye.forward()), 0.9f);

    ViewWeapon* hammer = raise(ItemType::WP_Hammer);
    ASSERT_TRUE(hammer && player->wpn == hammer);
    ASSERT_NE(hammer->meleePoint.get(), nullptr);
    host::Vector3 head = eye.inverseTransformPoint(hammer->meleePoint->position());
    host::Vector3 fist = eye.inverseTransformPoint(player->bone_handRight->position());
    EXPECT_GT(head.y, fist.y + 0.1f);  // up out of the fist
    EXPECT_GT(head.z, fist.z);         // and leaning ahead
}

// A pistol, a tool, a gun held with both hands and a food item all sit low on the right too, and the
// hands are seen holding each: the forearms come up from below and the right fist is at the item.
TEST_F(ViewModel, EveryKindOfItemIsHeldLowOnTheRightInAVisibleHand) {
    if (!canDraw()) GTEST_SKIP() << "nothing can draw here";
    ASSERT_NE(startWithRifle(), nullptr);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    ASSERT_TRUE(player->handsMeshObject && player->bone_handRight);
    for (ItemType kind : {ItemType::WP_AK47, ItemType::WP_Makarov, ItemType::WP_Fire_Axe, ItemType::WP_SMG,
                          ItemType::Food_Bread}) {
        const std::string name = host::enumName(kind);
        ViewWeapon* item = raise(kind);
        ASSERT_NE(item, nullptr) << name;
        frames(3);
        host::RgbaImage with = picture();
        Coverage cov = itemCoverage(*item, ("held_" + name + ".png").c_str());
        EXPECT_GT(cov.lowerRight, 0.015f) << name;  // less than the rifle alone: the fist is over it
        EXPECT_LT(cov.upperHalf, 0.02f) << name;
        Coverage hands = without(with, *player->handsMeshObject);
        EXPECT_GT(hands.lowerHalf, 0.01f) << name << ": no sleeve or fist in view";
        EXPECT_LT(hands.upperHalf, 0.02f) << name;
        host::Vector3 fist = onScreen(player->bone_handRight->position());
        EXPECT_GT(fist.z, 0) << name;
        EXPECT_TRUE(hands.near(fist, 12)) << name << ": the right fist is not where the hand bone is";
        EXPECT_TRUE(cov.near(fist, 40)) << name << ": the item is not in the right fist";  // it reaches out of it
    }
}

// The hands sway with the body: leaving the ground lifts them in the view, and a shot kicks the gun.
TEST_F(ViewModel, TheHandsSwayInTheAirAndTheGunKicksWhenFired) {
    if (!canDraw()) GTEST_SKIP() << "nothing can draw here";
    ViewWeapon* ak = startWithRifle();
    ASSERT_NE(ak, nullptr);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    frames(10);
    host::RgbaImage still = picture();
    EXPECT_TRUE(host::writePng(artefact("hands_still.png"), still));
    host::Vector3 rest = without(still, ak->sceneObject()).centre();

    // The kick: the gun's own recoil pose, a few frames into the shot.
    player->requestFire(false);
    frames(2);
    host::RgbaImage fired = picture();
    EXPECT_TRUE(host::writePng(artefact("hands_kick.png"), fired));
    host::Vector3 kicked = without(fired, ak->sceneObject()).centre();
    EXPECT_GT((kicked - rest).magnitude(), 2.0f) << "the shot did not move the gun in the view";
    frames(30);

    // The sway: high in the air the hands drift to their airborne offset.
    host::Vector3 ground = without(picture(), ak->sceneObject()).centre();
    player->setPosition(player->transform().position() + host::Vector3{0, 30, 0});
    frames(15);
    host::RgbaImage air = picture();
    EXPECT_TRUE(host::writePng(artefact("hands_airborne.png"), air));
    host::Vector3 up = without(air, ak->sceneObject()).centre();
    EXPECT_GT(up.y - ground.y, 5.0f) << "falling did not lift the hands in the view";
}

TEST_F(ViewModel, AWallInFrontOfThePlayerDoesNotCutTheHeldItem) {
    if (!canDraw()) GTEST_SKIP() << "nothing can draw here";
    ViewWeapon* ak = startWithRifle();
    ASSERT_NE(ak, nullptr);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    // A wall a hand's breadth in front of the eyes: the rifle reaches into it.
    host::Transform& eye = player->cam->transform();
    host::SceneObject* wall = world.createObject("Wall");
    wall->transform().setPosition(eye.position() + eye.forward() * 0.3f);
    wall->transform().setRotation(eye.rotation());
    wall->transform().setLocalScale({6, 6, 0.05f});
    wall->addComponent<StandInShape>().tint = {0.9f, 0.9f, 0.9f, 1};
    frames(1);
    EXPECT_GT(itemCoverage(*ak, "first_person_wall.png").lowerRight, 0.04f);

    // Looking through another camera (a cinematic shot), the hands are not drawn over it.
    host::SceneObject* shot = world.createObject("Shot");
    shot->transform().setPosition(eye.position() + host::Vector3{0, 20, 0});
    shot->addComponent<host::Camera>().depth = player->cam->depth + 5;
    player->cam->setEnabled(false);
    frames(1);
    EXPECT_FALSE(player->viewModelCam->enabled());
    EXPECT_LT(itemCoverage(*ak).lowerRight, 0.001f);
}

// The hammer in the hands: the building preview stands in the world and the panel lists what it
// needs, each row with its item's icon, green where the player has enough and red where not.
TEST_F(ViewModel, TheBuildingPanelWithTheHammerInHand) {
    if (!canDraw()) GTEST_SKIP() << "nothing can draw here";
    ASSERT_NE(startWithRifle(), nullptr);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    ViewWeapon* hammer = raise(ItemType::WP_Hammer);
    ASSERT_TRUE(hammer && player->wpn == hammer);
    player->giveWeapon(ItemType::Wood, 3);
    frames(10);
    ASSERT_TRUE(player->bBuilding);
    UIBuilding* panel = UIBuilding::Singleton.get();
    ASSERT_TRUE(panel && panel->sceneObject().activeInHierarchy());
    ASSERT_FALSE(panel->items.empty());
    for (const auto& row : panel->items) {
        ASSERT_TRUE(row && row->img) << "a requirement row without its image";
        EXPECT_NE(row->img->sprite.get(), nullptr) << host::enumName(row->itemType) << " has no icon";
    }
    host::RgbaImage img = picture();
    EXPECT_TRUE(host::writePng(artefact("building_panel.png"), img));
}

// Pictures of the touch controls round the HUD in the game, at 16:9 and 4:3; their layout is
// checked in the interface suite.
TEST_F(ViewModel, PhoneControlsAroundTheHudInTheGame) {
    if (!canDraw()) GTEST_SKIP() << "nothing can draw here";
    host::App::setPhone(true);
    struct PhoneOff {
        ~PhoneOff() { host::App::setPhone(false); }
    } off;
    ViewWeapon* ak = startWithRifle();
    ASSERT_NE(ak, nullptr);
    struct Case {
        int w, h;
        const char* picture;
    } cases[] = {{640, 360, "phone_hud_16x9.png"}, {480, 360, "phone_hud_4x3.png"}};
    for (const Case& c : cases) {
        host::Screen::setSize(c.w, c.h);
        frames(2);
        host::RgbaImage img = picture();
        EXPECT_TRUE(host::writePng(artefact(c.picture), img)) << c.picture;
        EXPECT_GT(edges(img), 1500) << c.picture;  // buttons, sticks and the HUD's writing
    }
}

}  // namespace
