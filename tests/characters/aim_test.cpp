// What the player looks at and how the view helps: the crosshair's spread and bars, the name shown
// for living and dead characters and for usable objects, and auto-aim's choice of target by angle,
// reach and line of sight with its easing.
#include <cmath>

#include "PlayerFixture.h"
#include "characters/DynamicCrosshairController.h"
#include "ai/VehicleCar.h"
#include "characters/PlayerSettings.h"
#include "characters/PlayerVehicleInput.h"
#include "characters/TouchInputCanvas.h"
#include "host/core/App.h"
#include "items/InteractionableBase.h"
#include "ui/hud/HUDWidgets.h"

using host::Quaternion;
using host::Vector3;

namespace {

class ZombieProbe : public AI_Target {
    HOST_COMPONENT(ZombieProbe, AI_Target)
public:
    bool isZombie() const override { return true; }
};

struct AimTest : PlayerWorld {
    DynamicCrosshairController* crosshair = nullptr;

    AimTest() {
        TeamRelations::setDefaultTeamRelations();
        box("Ground", {0, -0.5f, 0}, {200, 1, 200});
        makePlayer({0, 0, 0});
        frames(3);
        crosshair = DynamicCrosshairController::Singleton.get();
    }
    ~AimTest() override { PlayerSettings::cached_autoAim = 1; }

    Vector3 eye() const { return cam->transform().position(); }
    // A point `dist` metres from the eye at `yaw` degrees right of the world's forward, at eye height.
    Vector3 ahead(float dist, float yaw) const { return eye() + Quaternion::euler({0, yaw, 0}) * Vector3{0, 0, dist}; }

    // A character standing as a box on the default layer.
    AI_Target* character(const char* name, AI_Team team, Vector3 at, Vector3 size = {0.6f, 1.8f, 0.6f},
                         bool zombie = false) {
        host::SceneObject* o = box(name, at, size);
        AI_Target* t = zombie ? static_cast<AI_Target*>(&o->addComponent<ZombieProbe>()) : &o->addComponent<AI_Target>();
        t->team = team;
        t->uiName = name;
        t->awakeAITarget();
        return t;
    }
    host::SceneObject* wall(Vector3 at, Vector3 size, const char* layer = "Default") {
        host::SceneObject* o = box("Wall", at, size);
        o->setLayer(host::LayerMask::nameToLayer(layer));
        return o;
    }
    static host::Text* nameText() { return UnderCrosshairNameDisplay::Singleton->txtName.get(); }
    static host::Text* groupText() { return UnderCrosshairNameDisplay::Singleton->txtGroup.get(); }
    static bool nameShown() { return UnderCrosshairNameDisplay::Singleton->sceneObject().activeSelf(); }
    host::Color barColor() const { return crosshair->dc->Top->sceneObject().getComponent<host::Graphic>()->color; }
};

bool sameColor(host::Color a, host::Color b) {
    return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f;
}

// ---- the crosshair ----

TEST_F(AimTest, BarsSpreadWithTheStanceAndSettleWhereTheStanceSays) {
    struct Row {
        const char* name;
        float speed;
        bool onGround, crouching, aiming;
        float spread;
    } rows[] = {
        {"standing still", 0, true, false, false, 0.2f},
        {"running at 10 m/s is capped at 0.8", 10, true, false, false, 1.0f},
        {"walking at 5 m/s", 5, true, false, false, 0.6f},
        {"in the air", 0, false, false, false, 0.6f},
        {"crouching still", 0, true, true, false, 0.0f},
        {"crouching still and aiming", 0, true, true, true, 0.0f},
        {"standing and aiming", 0, true, false, true, 0.05f},
        {"running in the air while aiming", 20, false, false, true, 0.35f},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(DynamicCrosshairController::stanceSpread(r.speed, r.onGround, r.crouching, r.aiming), r.spread, 1e-5f)
            << r.name;

    struct Frac {
        const char* name;
        float f, offset, length;
    } fracs[] = {{"still", 0.2f, 18, 22}, {"full", 1.0f, 50, 50}, {"none", 0, 10, 15},
                 {"beyond full is clamped", 3.0f, 50, 50}, {"below none is clamped", -1.0f, 10, 15}};
    DynamicCrosshair* dc = crosshair->dc.get();
    for (const Frac& r : fracs) {
        dc->setCrosshairFrac(r.f);
        EXPECT_FLOAT_EQ(dc->curFrac, r.f) << r.name;  // the value itself is kept unclamped
        EXPECT_NEAR(dc->Top->anchoredPosition().y, r.offset, 1e-4f) << r.name;
        EXPECT_NEAR(dc->Bot->anchoredPosition().y, -r.offset, 1e-4f) << r.name;
        EXPECT_NEAR(dc->Right->anchoredPosition().x, r.offset, 1e-4f) << r.name;
        EXPECT_NEAR(dc->Left->anchoredPosition().x, -r.offset, 1e-4f) << r.name;
        EXPECT_NEAR(dc->Top->sizeDelta().y, r.length, 1e-4f) << r.name;
        EXPECT_NEAR(dc->Right->sizeDelta().x, r.length, 1e-4f) << r.name;
        EXPECT_NEAR(dc->Left->sizeDelta().y, 4, 1e-4f) << r.name;
    }

    // A standing, still player: from 0.5 down to 0.2 at one unit a second, then it stays.
    dc->setCrosshairFrac(0.5f);
    frames(10);
    EXPECT_NEAR(dc->curFrac, 0.3f, 1e-3f);
    frames(20);
    EXPECT_NEAR(dc->curFrac, 0.2f, 1e-4f);
    EXPECT_NEAR(DynamicCrosshairController::lastStanceMult_ExceptViewKick, 0.2f, 1e-4f);

    // Pending recoil widens the bars by 150 per degree; the stance value the view kick reads does not.
    player->viewKickPitchOfsAccum = 0.002f;  // small enough that recovery leaves it for this frame
    frames(1);
    EXPECT_NEAR(dc->curFrac, 0.2f + PlayerWorld::kDt, 1e-4f);
    EXPECT_NEAR(DynamicCrosshairController::lastStanceMult_ExceptViewKick, 0.2f, 1e-4f);
}

TEST_F(AimTest, TheNameUnderTheCrosshairFollowsTheCharactersFactionAndLife) {
    struct Row {
        const char* name;
        AI_Team team;
        bool alive;
        float dist;
        host::Color color;
        const char* group;
        bool interaction;
    } rows[] = {
        {"friendly survivor at 8 m", AI_Team::Survivors, true, 8, host::Color::green(), "Military", false},
        {"neutral monk at 2 m", AI_Team::Monks, true, 2, host::Color::gray(), "Monks", true},
        {"living bandit at 2 m", AI_Team::Reds, true, 2, host::Color::red(), "Reds", true},
        {"dead bandit at 2 m", AI_Team::Reds, false, 2, host::Color::gray(), "Dead (Reds)", true},
        {"dead survivor at 5 m", AI_Team::Survivors, false, 5, host::Color::gray(), "Dead (Military)", false},
    };
    for (const Row& r : rows) {
        AI_Target* t = character(r.name, r.team, ahead(r.dist, 0), {1, 3, 0.5f});
        t->bIsAlive = r.alive;
        crosshair->forceRefresh();
        frames(1);
        EXPECT_EQ(DynamicCrosshairController::getLastCrosshairTarget(), t) << r.name;
        EXPECT_TRUE(nameShown()) << r.name;
        EXPECT_EQ(nameText()->text(), r.name) << r.name;
        EXPECT_EQ(groupText()->text(), r.group) << r.name;
        EXPECT_TRUE(sameColor(nameText()->color, r.color)) << r.name;
        EXPECT_TRUE(sameColor(barColor(), r.color)) << r.name;
        // From the near plane to the box's face.
        EXPECT_NEAR(DynamicCrosshairController::lastHitDist, r.dist - 0.25f - cam->nearClipPlane(), 0.05f) << r.name;
        EXPECT_EQ(crosshair->hasInteractionAvailable(), r.interaction) << r.name;
        host::destroy(&t->sceneObject());
        frames(1);
    }
}

TEST_F(AimTest, TheDisplayIsRebuiltOnlyForANewColliderOrAForcedRefresh) {
    AI_Target* bandit = character("Bandit", AI_Team::Reds, ahead(4, 0), {1, 3, 0.5f});
    frames(15);
    ASSERT_EQ(groupText()->text(), "Reds");

    // The same collider again and again: the display keeps what it showed.
    bandit->uiName = "Renamed";
    frames(30);
    EXPECT_EQ(nameText()->text(), "Bandit");

    // Its death forces a refresh (as the dying body does): grey, "Dead" on the next frame.
    bandit->bIsAlive = false;
    DynamicCrosshairController::forceRefreshSafe();
    frames(1);
    EXPECT_EQ(nameText()->text(), "Renamed");
    EXPECT_EQ(groupText()->text(), "Dead (Reds)");
    EXPECT_TRUE(sameColor(barColor(), host::Color::gray()));
}

TEST_F(AimTest, LookingAwayIntoTheSkyHidesTheNameButKeepsTheLastObject) {
    host::SceneObject* crate = box("Crate", ahead(1.2f, 0), {1, 3, 0.5f});
    InteractionableBase& use = crate->addComponent<InteractionableBase>();
    use.uiName = "Crate";
    crosshair->forceRefresh();
    frames(1);
    EXPECT_EQ(nameText()->text(), "Crate");
    EXPECT_EQ(groupText()->text(), "Press USE to interact");
    EXPECT_TRUE(sameColor(barColor(), host::Color::white()));
    EXPECT_TRUE(crosshair->hasInteractionAvailable());
    EXPECT_FALSE(crosshair->hasCarryAvailable());  // a plain usable object is not carried

    crate->setActive(false);  // nothing under the crosshair any more
    frames(13);               // one ray period and a frame
    EXPECT_FALSE(nameShown());
    EXPECT_FLOAT_EQ(DynamicCrosshairController::lastHitDist, 10.0f);
    EXPECT_FALSE(crosshair->hasInteractionAvailable());
    EXPECT_FALSE(crosshair->hasCarryAvailable());
    EXPECT_EQ(DynamicCrosshairController::getLastCrosshairInteractionable(), &use);
}

TEST_F(AimTest, MarkupInAContentNameIsShownAsWritten) {
    const std::string name = "<color=green>Friend</color>";
    character(name.c_str(), AI_Team::Reds, ahead(3, 0), {1, 3, 0.5f});
    crosshair->forceRefresh();
    frames(1);
    EXPECT_EQ(nameText()->text(), name);
    EXPECT_FALSE(nameText()->supportRichText);
    EXPECT_FALSE(groupText()->supportRichText);
}

TEST_F(AimTest, ThePhoneUseButtonShowsForACarInReachAndWhileDriving) {
    host::App::setPhone(true);
    // Loaded over the player's world, whose ground has no navigation mesh: that warning is expected.
    ASSERT_TRUE(world.loadSceneNow("Module_TouchInput", host::LoadSceneMode::Additive));
    frames(1);
    TouchInputCanvas* touch = TouchInputCanvas::Singleton.get();
    ASSERT_NE(touch, nullptr);
    auto useShown = [&] { return touch->bt_use->sceneObject().activeSelf(); };
    struct Row {
        const char* name;
        float dist;
        bool shown;
    } rows[] = {{"a car 2 m ahead", 2, true}, {"a car 4 m ahead", 4, false}};
    for (const Row& r : rows) {
        host::SceneObject* car = box("Car", ahead(r.dist, 0), {1.5f, 3, 0.5f});
        car->addComponent<VehicleCar>();
        crosshair->forceRefresh();
        frames(2);
        EXPECT_EQ(DynamicCrosshairController::getLastCrosshairVehicle(), car->getComponent<VehicleCar>()) << r.name;
        EXPECT_EQ(useShown(), r.shown) << r.name;
        host::destroy(car);
        frames(13);
        EXPECT_FALSE(useShown()) << r.name;
    }
    // Driving: the button is how the player gets out again.
    world.createObject("VehicleInput")->addComponent<PlayerVehicleInput>();
    frames(1);
    ASSERT_TRUE(PlayerVehicleInput::isActiveVehicleInput());
    EXPECT_TRUE(useShown());
    host::App::setPhone(false);
}

// ---- auto-aim ----

TEST_F(AimTest, AutoAimPicksOnlyLivingEnemiesInReachInsideTheCone) {
    struct Row {
        const char* name;
        AI_Team team;
        bool zombie, alive, settingOn;
        float dist, yaw;
        bool turns;
    } rows[] = {
        {"enemy soldier 40 m, 20 degrees right", AI_Team::Reds, false, true, true, 40, 20, true},
        {"enemy soldier 55 m is out of reach", AI_Team::Reds, false, true, true, 55, 20, false},
        {"zombie 9 m", AI_Team::Zombies, true, true, true, 9, 20, true},
        {"zombie 11 m is out of reach", AI_Team::Zombies, true, true, true, 11, 20, false},
        {"enemy 40 degrees off is outside the cone", AI_Team::Reds, false, true, true, 20, 40, false},
        {"friendly survivor", AI_Team::Survivors, false, true, true, 20, 20, false},
        {"neutral monk", AI_Team::Monks, false, true, true, 20, 20, false},
        {"dead enemy", AI_Team::Reds, false, false, true, 20, 20, false},
        {"setting off", AI_Team::Reds, false, true, false, 20, 20, false},
    };
    for (const Row& r : rows) {
        PlayerSettings::cached_autoAim = r.settingOn ? 1 : 0;
        AI_Target* t = character(r.name, r.team, ahead(r.dist, r.yaw), {0.6f, 1.8f, 0.6f}, r.zombie);
        t->bIsAlive = r.alive;
        float before = player->camYaw;
        frames(1);
        float turned = player->camYaw - before;
        if (r.turns)
            EXPECT_NEAR(turned, 100.0f * PlayerWorld::kDt, 1e-3f) << r.name;  // full speed while far off
        else
            EXPECT_FLOAT_EQ(turned, 0.0f) << r.name;
        host::destroy(&t->sceneObject());
        player->camYaw = 0;
        frames(1);
    }
}

TEST_F(AimTest, TheHammerAndOpenScreensHoldAutoAimOff) {
    addTemplate(ItemType::WP_Hammer, WPAnimGroup::Axe, 1, 1);
    ViewWeapon* hammer = wm->instantiateWeaponByType(ItemType::WP_Hammer);
    ASSERT_NE(hammer, nullptr);
    hammer->setOwner(&player->sceneObject());
    player->activateWeapon(hammer);
    frames(3);
    ASSERT_EQ(player->wpn.get(), hammer);
    character("Bandit", AI_Team::Reds, ahead(20, 20));
    frames(20);
    EXPECT_FLOAT_EQ(player->camYaw, 0.0f);  // building: no auto-aim
    EXPECT_FLOAT_EQ(player->timeUntilAutoAimEnabled, 1.0f);

    // Empty hands: it waits out the second, then turns.
    player->activateWeapon(nullptr);
    frames(3);
    ASSERT_EQ(player->wpn.get(), nullptr);
    frames(45);
    EXPECT_FLOAT_EQ(player->camYaw, 0.0f);
    frames(10);
    EXPECT_GT(player->camYaw, 0.0f);
}

TEST_F(AimTest, AutoAimPrefersTheEnemyNearestTheViewAmongTheVisibleOnes) {
    // Near but farther off the view centre, against far but nearly straight ahead.
    character("Near", AI_Team::Reds, ahead(6, 25));
    character("Far", AI_Team::Reds, ahead(40, -10));
    frames(1);
    EXPECT_LT(player->camYaw, 0.0f);

    // A default-layer wall hides the far one; the near one is chosen instead.
    player->camYaw = 0;
    host::SceneObject* w = wall(ahead(20, -10), {2, 4, 0.5f});
    frames(1);
    EXPECT_GT(player->camYaw, 0.0f);

    // A wall on another layer hides nothing from auto-aim.
    w->setLayer(host::LayerMask::nameToLayer("Water"));
    player->camYaw = 0;
    frames(1);
    EXPECT_LT(player->camYaw, 0.0f);
}

TEST_F(AimTest, AimingEasesInsideFifteenDegreesAndTakesTheShortWayRound) {
    struct Row {
        const char* name;
        float viewYaw, targetYaw;
        float step, error;  // degrees this frame; yaw error before it
    } rows[] = {
        {"20 degrees right: full speed", 0, 20, 2.0f, 20},
        {"20 degrees left: full speed", 0, -20, -2.0f, 20},
        {"1.5 degrees right: a tenth of it", 0, 1.5f, 0.2f, 1.5f},
        {"across the back seam, 20 degrees right", 170, 190, 2.0f, 20},
        {"across the back seam, 1.5 degrees right", 179, 180.5f, 0.2f, 1.5f},
    };
    PlayerSettings::cached_autoAim = 0;  // only the calls below turn the view
    for (const Row& r : rows) {
        player->camYaw = r.viewYaw;
        player->camPitch = 0;
        frames(2);  // the view takes the angles
        Vector3 p = ahead(20, r.targetYaw);
        float error = player->aimTowards(p, 100.0f);
        EXPECT_NEAR(host::mathf::deltaAngle(r.viewYaw, player->camYaw), r.step, 0.02f) << r.name;
        // The answer adds the pitch error: the view looks a few degrees above the target.
        EXPECT_GE(error, r.error - 0.05f) << r.name;
        EXPECT_LT(error, r.error + 6.0f) << r.name;
    }
    EXPECT_FLOAT_EQ(TestVMAnim::calcMult(-30), 1.0f);
    EXPECT_FLOAT_EQ(TestVMAnim::calcMult(-7.5f), 0.5f);
}

TEST_F(AimTest, AimingGoesForTheChestUnlessOnlyTheHeadIsInSight) {
    struct Row {
        const char* name;
        bool headHidden, chestHidden;
        bool towardsHead;
    } rows[] = {
        {"both in sight: the chest (a tie)", false, false, false},
        {"head hidden: the chest", true, false, false},
        {"chest hidden: the head", false, true, true},
    };
    PlayerSettings::cached_autoAim = 0;
    for (const Row& r : rows) {
        player->camYaw = 0;
        frames(2);
        // The head bone a little right of the body's middle and the chest a little left, so the
        // direction of the turn tells which one was aimed at.
        AI_Target* t = character(r.name, AI_Team::Reds, ahead(10, 0), {2, 2, 0.5f});
        host::SceneObject* head = world.createObject("Head");
        head->transform().setParent(&t->transform(), false);
        head->transform().setLocalPosition({0.5f, 0, 0});
        host::SceneObject* chest = world.createObject("Chest");
        chest->transform().setParent(&t->transform(), false);
        chest->transform().setLocalPosition({-0.5f, 0, 0});
        t->tag_head = &head->transform();
        t->tag_chest = &chest->transform();
        std::vector<host::SceneObject*> walls;
        if (r.headHidden) walls.push_back(wall((eye() + head->transform().position()) * 0.5f, {0.2f, 0.2f, 0.2f}));
        if (r.chestHidden) walls.push_back(wall((eye() + chest->transform().position()) * 0.5f, {0.2f, 0.2f, 0.2f}));
        float before = player->camYaw;
        player->aimTowardsSmart(t, 100.0f);
        EXPECT_EQ(player->camYaw > before, r.towardsHead) << r.name;
        EXPECT_NE(player->camYaw, before) << r.name;
        host::destroy(&t->sceneObject());
        for (host::SceneObject* w : walls) host::destroy(w);
        frames(1);
    }
}

}  // namespace
