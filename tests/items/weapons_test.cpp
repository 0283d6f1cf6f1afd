// The player's hands with a held item: switching through lowering and raising with the clip
// names, firing, the dry click and the reload it leads to, reloading from the inventory, view kick
// recovery, aiming and zoom, and the pose of an item in the hand.
#include <cmath>

#include "characters/DynamicCrosshairController.h"
#include "items/hands_fixture.h"

using host::Vector3;

namespace {

using HandsTest = HandsWorld;

// Walks the hands through the whole cycle: Starting, Idle, Stopping, Starting with the next item,
// Idle, and at last Stopping to None. A request does not swap the item at once; the old one stays
// in the hand until it has been lowered. Clip names are the animation group followed by the state.
TEST_F(HandsTest, SwitchingLowersTheOldItemThenRaisesTheNewOneWithItsClips) {
    ViewWeapon* smg = held(ItemType::WP_SMG, 30);
    ViewWeapon* colt = held(ItemType::WP_Colt, 7);
    ViewWeapon* bat = held(ItemType::WP_BaseballBat_Simple, 1);
    player->activateWeapon(smg);
    frames(1);
    EXPECT_EQ(player->wpn.get(), smg);
    EXPECT_EQ(player->wpState, WeaponState::Starting);
    EXPECT_EQ(player->curAnim, "SMG_Start");
    EXPECT_EQ(smg->transform().parent(), player->bone_handRight.get());
    EXPECT_TRUE(smg->sceneObject().activeSelf());
    // The helper returns the number of frames it took, or a negative number if the state was not
    // reached. Times the frame length, that is the duration of the raise in seconds.
    int raise = until(WeaponState::Idle);
    EXPECT_NEAR(raise * kDt, 0.5f, 0.05f);
    EXPECT_EQ(player->curAnim, "SMG_Idle");

    // B is asked for, then C before the lowering has ended: C is raised, B never.
    player->activateWeapon(colt);
    frames(1);
    EXPECT_EQ(player->wpState, WeaponState::Stopping);
    EXPECT_EQ(player->curAnim, "SMG_Stop");
    // While it is being lowered, the old item is still the current one.
    EXPECT_EQ(player->wpn.get(), smg);
    frames(5);
    // This comes while the lowering for the colt is still running. The newer request replaces the
    // waiting one and does not queue behind it.
    player->activateWeapon(bat);
    EXPECT_GE(until(WeaponState::Starting), 0);
    EXPECT_EQ(player->wpn.get(), bat);
    // The bat belongs to the Axe group, so its clips carry that prefix and not the item's name.
    EXPECT_EQ(player->curAnim, "Axe_Start");
    EXPECT_FALSE(smg->sceneObject().activeSelf());
    EXPECT_FALSE(colt->sceneObject().activeSelf());
    EXPECT_GE(until(WeaponState::Idle), 0);
    EXPECT_EQ(player->curAnim, "Axe_Idle");

    // Empty hands: lowered, then nothing.
    player->activateWeapon(nullptr);
    EXPECT_GE(until(WeaponState::None), 0);
    EXPECT_EQ(player->curAnim, "No_Weapon");
    EXPECT_EQ(player->wpn.get(), nullptr);
    EXPECT_EQ(player->getCurrentWeaponName(), "Unarmed");
    // With nothing held the group still has a usable value, SMG, so callers that build names from
    // it do not get an empty string.
    EXPECT_EQ(player->getWPAnimGroup(), "SMG");
}

TEST_F(HandsTest, AMissingClipCountsAsPlayedSoTheHandsNeverFreeze) {
    ViewWeapon* smg = held(ItemType::WP_SMG, 30);
    // Leaving Starting normally depends on the clip coming to its end. A clip that does not exist
    // would never end, so it has to count as finished at once.
    anim->removeClip("SMG_Start");
    host::LogCapture log;
    player->activateWeapon(smg);
    // Two frames are far less than the half second a normal raise takes, so reaching Idle here
    // shows that nothing was waited for.
    frames(2);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "There is no anim 'SMG_Start'!"));
    EXPECT_EQ(player->wpState, WeaponState::Idle);
    EXPECT_EQ(player->curAnim, "SMG_Idle");
}

// An attack on an empty clip has two outcomes: a dry click if the inventory has no matching
// ammunition, a reload if it has. The dry click leaves the state at Idle but starts a delay, so
// the test lets time pass between attempts.
TEST_F(HandsTest, DryClickThenReloadAndTheInventoryPaysForIt) {
    ViewWeapon* smg = held(ItemType::WP_SMG, 0);
    player->activateWeapon(smg);
    until(WeaponState::Idle);

    // Empty and nothing to load: click, click.
    ASSERT_EQ(player->wpState, WeaponState::Idle);
    ASSERT_TRUE(smg->canFireAgain());
    ASSERT_TRUE(player->bIsAlive);
    player->requestFire(false);
    EXPECT_TRUE(player->bLastFireWasDry);
    EXPECT_EQ(player->wpState, WeaponState::Idle);
    EXPECT_FALSE(smg->canFireAgain());  // twice the delay between shots
    // At 0.02 s a frame this is half a second, enough for the delay after a dry click to run out.
    // Without it the next request would be turned away before it could click.
    frames(25);
    player->requestFire(false);
    EXPECT_TRUE(player->bLastFireWasDry);
    EXPECT_EQ(player->wpState, WeaponState::Idle);

    // With ammunition the next dry attack reloads.
    giveAmmo(ItemType::Ammo_SMG, 10);
    frames(25);
    player->requestFire(false);
    EXPECT_FALSE(player->bLastFireWasDry);
    EXPECT_EQ(player->wpState, WeaponState::Reloading);
    EXPECT_EQ(player->curAnim, "SMG_Reload");
    player->requestFire(false);  // no attack while reloading
    EXPECT_EQ(smg->curClipSize, 0);
    // 110 frames are 2.2 s. The rounds arrive with the second stage, which comes later than the
    // end of the clip, so waiting for Idle alone would be too short.
    frames(110);  // past the second stage at 2.05 s; the clip ended at 1.6 s
    EXPECT_EQ(player->wpState, WeaponState::Idle);
    // The clip has room for 30, but only the 10 units in the inventory can be loaded, and they are
    // gone from there afterwards.
    EXPECT_EQ(smg->curClipSize, 10);
    EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(ItemType::Ammo_SMG), 0);

    // A shot: one round, Firing, then Idle when the clip has played.
    player->requestFire(false);
    EXPECT_EQ(smg->curClipSize, 9);
    EXPECT_EQ(player->wpState, WeaponState::Firing);
    EXPECT_EQ(player->curAnim, "SMG_Primary");
    EXPECT_GE(until(WeaponState::Idle, 20), 0);
}

// A reload moves the smaller of the free room and the spare units, so clip and inventory together
// keep their sum. With 7 of 30 loaded the room is 23: from 10 spare all 10 move, from 40 spare 23
// move and 17 stay.
TEST_F(HandsTest, ReloadCountsNeverGoNegativeNorLoseUnits) {
    struct Row {
        const char* name;
        int inClip, inInventory;
        bool starts;
        int clipAfter, inventoryAfter;
    } rows[] = {
        {"7 of 30 with 10 spare", 7, 10, true, 17, 0},
        {"7 of 30 with 40 spare", 7, 40, true, 30, 17},
        {"full clip takes nothing", 30, 10, false, 30, 10},
        {"nothing spare starts nothing", 3, 0, false, 3, 0},
    };
    for (const Row& r : rows) {
        ViewWeapon* smg = held(ItemType::WP_SMG, r.inClip);
        player->activateWeapon(smg);
        until(WeaponState::Idle);
        // The rows share one inventory. The full clip row leaves 10 units behind, and without this
        // the row with nothing spare would find them and start a reload.
        grid->takeAmmo(ItemType::Ammo_SMG, 100000);
        frames(1);
        if (r.inInventory) giveAmmo(ItemType::Ammo_SMG, r.inInventory);
        EXPECT_EQ(player->requestReload(), r.starts) << r.name;
        // The wait also covers the rows that start nothing, so a late change to their counts would
        // show.
        frames(110);
        EXPECT_EQ(smg->curClipSize, r.clipAfter) << r.name;
        EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(ItemType::Ammo_SMG), r.inventoryAfter) << r.name;
    }
}

// A reload works in timed stages, and the item in the hand may change between them. The stages
// still to come must not hide the new item's magazine, fill its clip or take ammunition for it.
TEST_F(HandsTest, SwitchingMidReloadLeavesTheNewItemAlone) {
    ViewWeapon* smg = held(ItemType::WP_SMG, 5);
    // Both items get a child called "Clip", so a stage that looked up the magazine on whatever is
    // held now would find one and hide it.
    host::SceneObject* mag = world.createObject("Clip");
    mag->transform().setParent(&smg->transform(), false);
    ViewWeapon* colt = held(ItemType::WP_Colt, 2);
    colt->ammoType = ItemType::Ammo_SMG;  // so a wrong fill would find ammunition
    host::SceneObject* coltMag = world.createObject("Clip");
    coltMag->transform().setParent(&colt->transform(), false);
    giveAmmo(ItemType::Ammo_SMG, 50);
    player->activateWeapon(smg);
    until(WeaponState::Idle);
    ASSERT_TRUE(player->requestReload());
    frames(2);
    // Setting the item up directly skips the lowering, so the change happens well before the first
    // stage is due.
    player->setupWeapon(colt, true);  // the hands change before the magazine comes out
    player->activateWeapon(colt);
    frames(20);  // past the first stage
    EXPECT_TRUE(coltMag->activeSelf());
    // Together with the frames before, this makes 2.24 s, past the second stage at 2.05 s.
    frames(90);
    EXPECT_EQ(colt->curClipSize, 2);
    EXPECT_TRUE(coltMag->activeSelf());
    // The abandoned reload must leave the old item whole too, with its magazine visible and no
    // reference to it kept by the player.
    EXPECT_TRUE(mag->activeSelf());
    EXPECT_EQ(player->clip.get(), nullptr);
    EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(ItemType::Ammo_SMG), 50);
}

TEST_F(HandsTest, ViewKickRecoversAt45DegreesPerSecondOverFixedFrames) {
    struct Row {
        const char* name;
        float spread;  // the crosshair's spread without kick
        float kick;
        int frames;
        float accumAfter, pitchAfter;
    } rows[] = {
        // m = clamp(spread x 5, 0.1, 1.5); accumulator += m x kick x 0.2; 0.9 degrees a frame.
        {"one frame of a 1 degree kick", 0.2f, -5, 1, -0.1f, -0.9f},
        {"the rest in the next frame", 0.2f, -5, 2, 0.0f, -1.8f},
        {"a still crouched aim kicks least", 0.0f, -5, 1, 0.0f, -0.9f},
        {"a running player kicks most", 1.0f, -10, 3, -0.3f, -2.7f},
    };
    for (const Row& r : rows) {
        // The rows share one player, so what the last row left must be cleared first.
        player->camPitch = 0;
        player->viewKickPitchOfsAccum = 0;
        // The spread is a static value of the crosshair. It is set by hand for each row and put
        // back to 0 at the end for the tests that follow.
        DynamicCrosshairController::lastStanceMult_ExceptViewKick = r.spread;
        player->doViewKick(r.kick, 123.0f);
        frames(r.frames);
        EXPECT_NEAR(player->viewKickPitchOfsAccum, r.accumAfter, 1e-4f) << r.name;
        EXPECT_NEAR(player->camPitch, r.pitchAfter, 1e-4f) << r.name;
    }
    // At 0.01 or less it stays put.
    player->viewKickPitchOfsAccum = 0.01f;
    player->camPitch = 0;
    frames(5);
    // Exact comparison is meant here: below the threshold no arithmetic may touch the value.
    EXPECT_EQ(player->viewKickPitchOfsAccum, 0.01f);
    EXPECT_EQ(player->camPitch, 0.0f);
    DynamicCrosshairController::lastStanceMult_ExceptViewKick = 0;
}

TEST_F(HandsTest, AimingNarrowsTheViewAndFiringWhileAimingKeepsTheAimState) {
    ViewWeapon* smg = held(ItemType::WP_SMG, 30);
    player->activateWeapon(smg);
    until(WeaponState::Idle);
    player->toggleAim();
    EXPECT_EQ(player->wpState, WeaponState::Aim);
    EXPECT_EQ(player->targetFov, player->fov_aim);
    frames(20);
    // The clip name is kept so that the shot can be shown not to replace the aiming clip, although
    // it costs a round and kicks the view.
    std::string clip = player->curAnim;
    player->requestFire(false);
    EXPECT_EQ(smg->curClipSize, 29);
    EXPECT_EQ(player->wpState, WeaponState::Aim);
    EXPECT_EQ(player->curAnim, clip);
    EXPECT_LT(player->viewKickPitchOfsAccum, 0.0f);

    smg->scopeMode = ScopeMode::SniperScopeBasic;
    // The scope mode was changed behind the player's back, so the target view angle stays at the
    // plain aim value until this refresh.
    player->refreshCurrentWeaponCamOffset();
    EXPECT_EQ(player->targetFov, player->fov_scope);
    // The first two steps overshoot both ends and are held at 5 and 30. The last starts from 30,
    // so it ends at exactly 23.
    for (float d : {-100.0f, 100.0f, -7.0f}) {
        player->changeZoom(d);
        EXPECT_GE(player->fov_scope, 5.0f);
        EXPECT_LE(player->fov_scope, 30.0f);
    }
    EXPECT_EQ(player->fov_scope, 23.0f);
    player->toggleAim();
    EXPECT_EQ(player->wpState, WeaponState::Idle);
    EXPECT_EQ(player->targetFov, player->fov_default);
}

TEST_F(HandsTest, SemiAutomaticFiresOncePerPressAndMeleeWhileAimingDoesNothing) {
    ViewWeapon* colt = held(ItemType::WP_Colt, 7);
    colt->bSemiAuto = true;
    // Without a delay between shots, only the semi-automatic rule can hold back the repeated
    // requests.
    colt->delayBetweenShots = 0;
    player->activateWeapon(colt);
    until(WeaponState::Idle);
    player->requestFire(false);
    frames(1);
    for (int i = 0; i < 5; ++i) {
        // True marks a trigger that is still held down. Five such requests fire nothing, so the
        // clip stays at the 6 left by the first press.
        player->requestFire(true);
        frames(1);
    }
    EXPECT_EQ(colt->curClipSize, 6);

    ViewWeapon* bat = held(ItemType::WP_BaseballBat_Simple, 1);
    player->activateWeapon(bat);
    until(WeaponState::Idle);
    player->toggleAim();
    player->requestFire(false);
    // A swing while aiming is dropped, so the aim has to be left before the next request can start
    // one.
    EXPECT_EQ(player->wpState, WeaponState::Aim);
    player->toggleAim();
    player->requestFire(false);  // the bat's group has a secondary swing: the first is primary
    EXPECT_EQ(player->wpState, WeaponState::MeleePrimary);
    EXPECT_EQ(player->curAnim, "Axe_Primary");
    EXPECT_EQ(bat->curClipSize, 1);
}

TEST_F(HandsTest, HeldItemsTakeTheirKindsPoseInTheirHand) {
    // Kinds with an entry of their own get a special pose; both tins share one and differ in
    // scale. The ice axe and the colt get the same plain pose, which shows that the left hand
    // changes the bone and not the pose.
    struct Row {
        ItemType kind;
        bool leftHanded;
        float scale;
        Vector3 position, euler;
    } rows[] = {
        {ItemType::Food_CampingBeans, false, 0.5f, {0.01105334f, -0.02806557f, -0.04319695f}, {0, 89.242f, -103.571f}},
        {ItemType::Food_CanBeefStew, false, 0.6f, {0.01105334f, -0.02806557f, -0.04319695f}, {0, 89.242f, -103.571f}},
        {ItemType::WP_Fire_Axe, false, 0.5f, {0.0007f, -0.014f, 0.0076f}, {55.48f, 3.331f, -171.133f}},
        {ItemType::WP_Ice_Axe, false, 1.0f, {0, 0, 0}, {0, 90, 90}},
        {ItemType::WP_Colt, true, 1.0f, {0, 0, 0}, {0, 90, 90}},
    };
    for (const Row& r : rows) {
        // The fixture does not have a template for every kind in the table, and an item cannot be
        // made without one.
        if (!wm->getWeaponPrefabByType(r.kind)) addTemplate(r.kind, WPAnimGroup::Axe, 1, 1, 1, 1, "x");
        ViewWeapon* w = held(r.kind, 1);
        w->bLeftHanded = r.leftHanded;
        // The item is put in the hand directly, so the pose is tested without going through
        // raising and lowering.
        player->wpn = w;
        player->refreshWeaponAttachment();
        const char* name = host::enumName(r.kind).data();
        EXPECT_EQ(w->transform().parent(), r.leftHanded ? player->bone_handLeft.get() : player->bone_handRight.get()) << name;
        EXPECT_NEAR(w->transform().localScale().x, r.scale, 1e-6f) << name;
        EXPECT_LT((w->transform().localPosition() - r.position).magnitude(), 1e-6f) << name;
        host::Quaternion want = host::Quaternion::euler(r.euler);
        // A quaternion and its negative are the same rotation, hence the absolute value. The limit
        // allows about half a degree of difference.
        EXPECT_GT(std::fabs(host::Quaternion::dot(w->transform().localRotation(), want)), 0.99999f) << name;
    }
    player->wpn.reset();
}

}  // namespace
