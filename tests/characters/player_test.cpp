// The player's life cycle: a new game by location and role, giving items, the player record, fast
// travel, and the buttons that need no other screen.
#include <cmath>
#include <cstring>

#include "PlayerFixture.h"
#include "ai/AI_Soldier.h"
#include "ai/SoldierAIController.h"
#include "ai/SpawnPoint.h"
#include "characters/ButtonAction.h"
#include "foundation/GameMode_Base.h"
#include "host/core/Random.h"
#include "host/physics/Rigidbody.h"

using host::Vector3;

namespace {

// Supplies the ground and the item templates but no player: each test first sets up its spawn
// points, its static choices or a GameMode_Base object, because the player's start-up acts on
// them. With a GameMode_Base in the world no new-game kit is handed out.
struct PlayerTest : PlayerWorld {
    PlayerTest() {
        box("Ground", {0, -0.5f, 0}, {200, 1, 200});
        using I = ItemType;
        using G = WPAnimGroup;
        // Giving looks items up here, so an item a test expects needs its template. The first
        // number for WP_SMG, 25, is the clip count that the kit and the giving test expect back,
        // and the optional last argument names the ammunition that giveAmmoFor hands out.
        addTemplate(I::SleepingBag, G::PlaceOnGround, 1, 1);
        addTemplate(I::Matchbox, G::SMG, 1, 10);
        addTemplate(I::Lighter, G::SMG, 1, 10);
        addTemplate(I::WP_SMG, G::SMG, 25, 25, I::Ammo_SMG);
        addTemplate(I::Ammo_SMG, G::SMG, 30, 300);
        addTemplate(I::Grenade_Pineapple, G::Grenade, 1, 5);
        addTemplate(I::Wood, G::SMG, 1, 500);
        addTemplate(I::WP_Makarov, G::Pistol, 8, 8, I::Ammo_Pistol_9mm);
        addTemplate(I::Ammo_Pistol_9mm, G::SMG, 15, 300);
    }
    // The two choices are static and would otherwise carry over into the next test.
    ~PlayerTest() override {
        CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Debug_TestLocation;
        CanvasLoadingScreen::chosenSpawnRole = SpawnRole::NotSet;
    }

    // Must be called before the player starts or travels, since the location is looked up among
    // the spawn points that exist then.
    SpawnPoint* spawnAt(SpawnLocation where, Vector3 p) {
        host::SceneObject* o = world.createObject("Spawn_" + host::enumName(where));
        o->transform().setPosition(p);
        SpawnPoint& sp = o->addComponent<SpawnPoint>();
        sp.location = where;
        return &sp;
    }

    // The items dropped beside the player (there is no inventory screen here), by kind, in order.
    std::vector<std::pair<ItemType, int>> given() const {
        std::vector<std::pair<ItemType, int>> out;
        // Skips null references, inactive objects and anything with an owner. The order of the
        // instances list is kept, and the tests compare it exactly.
        for (const auto& r : ViewWeapon::instances)
            if (ViewWeapon* w = r.get(); w && w->sceneObject().activeInHierarchy() && !w->owner)
                out.emplace_back(w->itemType, w->curClipSize);
        return out;
    }
    Vector3 feet() const { return body->transform().position(); }
};

// Church is chosen but only Lighthouse exists. The random fallback therefore has a single
// candidate, which makes the expected position certain.
TEST_F(PlayerTest, NewGameAtAnUnknownLocationTakesARandomSpawnAndTheRoleKit) {
    spawnAt(SpawnLocation::Lighthouse, {20, 0, 30});
    CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Church;
    CanvasLoadingScreen::chosenSpawnRole = SpawnRole::Soldier;
    // Seeded before the player starts, so the random rolls of the new game repeat from run to run.
    host::Random::seed(7);
    host::LogCapture log;
    makePlayer({0, 0, 0});
    frames(1);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "New game; spawnPoint Church, role Soldier"));
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "Spawn with code not found - Church"));
    EXPECT_NEAR(feet().x, 20, 0.01f);
    EXPECT_NEAR(feet().z, 30, 0.01f);

    auto items = given();
    // Eight fixed items plus at least one roll of a matchbox or lighter.
    ASSERT_GE(items.size(), 9u);
    using I = ItemType;
    std::vector<std::pair<I, int>> kit(items.begin(), items.begin() + 8);
    // Grenades arrive as five separate items of one, whereas 320 rounds stay together in one item.
    EXPECT_EQ(kit, (std::vector<std::pair<I, int>>{{I::SleepingBag, 1}, {I::WP_SMG, 25}, {I::Ammo_SMG, 320},
                                                    {I::Grenade_Pineapple, 1}, {I::Grenade_Pineapple, 1},
                                                    {I::Grenade_Pineapple, 1}, {I::Grenade_Pineapple, 1},
                                                    {I::Grenade_Pineapple, 1}}));
    for (size_t i = 8; i < items.size(); ++i) {  // the matchbox and lighter rolls
        EXPECT_TRUE(items[i].first == I::Matchbox || items[i].first == I::Lighter);
        EXPECT_GE(items[i].second, 1);
        EXPECT_LE(items[i].second, 5);
    }
    frames(1);
    std::vector<std::string> lines = logLines();
    ASSERT_FALSE(lines.empty());
    // The welcome names no place after a fallback, even though the player really stands at the
    // Lighthouse.
    EXPECT_EQ(lines[0], "Welcome to game. You are <color=green>Soldier</color> and spawn at <color=green>unknown "
                        "location</color>!");
    EXPECT_EQ(lines[1], "Please open <color=blue>Quest Log</color> (book icon) to view your missions");
}

TEST_F(PlayerTest, NewGameAtAKnownLocationNamesIt) {
    spawnAt(SpawnLocation::Lighthouse, {5, 0, -5});
    CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Lighthouse;
    CanvasLoadingScreen::chosenSpawnRole = SpawnRole::NotSet;
    makePlayer({0, 0, 0});
    frames(2);
    EXPECT_NEAR(feet().x, 5, 0.01f);
    // The expected line is built by welcomeText itself, so this checks which role and place name
    // reach it; the literal wording is pinned in the test above.
    EXPECT_EQ(logLines().at(0), TestVMAnim::welcomeText(SpawnRole::NotSet, "Lighthouse"));
    EXPECT_EQ(given().at(0).first, ItemType::SleepingBag);  // NotSet: only the bag and the rolls
    for (auto& [kind, n] : given()) EXPECT_TRUE(kind == ItemType::SleepingBag || kind == ItemType::Matchbox || kind == ItemType::Lighter);
}

// With no spawn point to fall back on, the position given to makePlayer stays, and the kit is
// still handed out.
TEST_F(PlayerTest, NoSpawnPointAtAllLeavesThePlayerWhereItStands) {
    CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Farmhouse;
    makePlayer({3, 0, 4});
    frames(1);
    EXPECT_NEAR(feet().x, 3, 0.01f);
    EXPECT_NEAR(feet().z, 4, 0.01f);
    EXPECT_EQ(given().at(0).first, ItemType::SleepingBag);
}

TEST_F(PlayerTest, GivingSplitsGrenadesKeepsClipRoundsAndDropsWhatDoesNotFit) {
    world.createObject("Mode")->addComponent<GameMode_Base>();  // no new-game kit
    makePlayer({0, 0, 0});
    frames(1);
    ASSERT_TRUE(given().empty());
    player->giveWeapon(ItemType::Grenade_Pineapple, 3);
    player->giveWeapon(ItemType::Wood, 40);
    player->giveWeapon(ItemType::WP_SMG, 99);  // a clip weapon keeps its template's rounds
    // The pistol's template names Ammo_Pistol_9mm, so the 60 rounds arrive as that item and not as
    // a weapon.
    player->giveAmmoFor(ItemType::WP_Makarov, 60);
    player->giveAmmoFor(ItemType::Wood, 60);  // uses no ammunition: nothing
    using I = ItemType;
    // Items appear in the order of the calls. Three grenades become three items of one, 40 wood
    // stays one item, and the 99 asked for the SMG is ignored in favour of 25.
    EXPECT_EQ(given(), (std::vector<std::pair<I, int>>{{I::Grenade_Pineapple, 1}, {I::Grenade_Pineapple, 1},
                                                        {I::Grenade_Pineapple, 1}, {I::Wood, 40}, {I::WP_SMG, 25},
                                                        {I::Ammo_Pistol_9mm, 60}}));
    // Without an inventory each lands 1 m up and 1 m to the player's left.
    ViewWeapon* wood = nullptr;
    for (const auto& r : ViewWeapon::instances)
        if (r && r->itemType == I::Wood) wood = r.get();
    ASSERT_NE(wood, nullptr);
    Vector3 expect = feet() + Vector3::up() - body->transform().right();
    EXPECT_LT((wood->transform().position() - expect).magnitude(), 0.3f);
    // A dropped item has a rigid body of its own.
    EXPECT_NE(wood->rb.get(), nullptr);
}

// The record: body position and rotation, the grid (empty here: no screen), the 40-byte skills.
TEST_F(PlayerTest, PlayerRecordHasItsExactBytesAndRefusesBrokenPoses) {
    // Keeps the new game from moving the player or handing out a kit.
    world.createObject("Mode")->addComponent<GameMode_Base>();
    makePlayer({0, 0, 0});
    frames(1);
    body->transform().setPositionAndRotation({1, 2, 3}, host::Quaternion::identity());
    player->skills.experience = 450;
    player->skills.level = 4;
    player->skills.killed_zombies = 7;
    player->skills.killed_wolves = 2;
    host::BinaryWriter bw;
    player->writeToFile(bw);
    // Built by hand to pin the layout: seven floats for position and rotation (28 bytes), a 16-bit
    // zero for the empty grid (2) and ten 32-bit skill values (40), 70 bytes in all. Any change of
    // order or width breaks records already written.
    host::BinaryWriter want;
    for (float f : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f}) want.writeFloat(f);
    want.writeInt16(0);
    // Experience, level, zombies and wolves come first, in that order; the other six values are
    // still zero.
    for (int32_t v : {450, 4, 7, 2, 0, 0, 0, 0, 0, 0}) want.writeInt32(v);
    ASSERT_EQ(bw.bytes().size(), 70u);
    EXPECT_EQ(bw.bytes(), want.bytes());

    // Read back into a player standing elsewhere.
    body->transform().setPositionAndRotation({9, 9, 9}, host::Quaternion::euler({0, 90, 0}));
    // Cleared so that the values checked below can only come from the record.
    player->skills = PlayerSkills{};
    {
        host::BinaryReader br(bw.bytes());
        ASSERT_TRUE(player->readFromFile(br));
    }
    EXPECT_EQ(feet(), Vector3(1, 2, 3));
    EXPECT_EQ(player->skills.killed_wolves, 2);
    EXPECT_EQ(player->skills.level, 4);

    // Offset 24 is the seventh float, the rotation's w. A cut at 20 falls inside the 28-byte pose,
    // and one at 50 inside the skills, which start at byte 30.
    struct Broken {
        const char* name;
        size_t at;  // byte offset of a float to spoil, or the length to cut to
        bool cut;
    } broken[] = {{"NaN x", 0, false}, {"NaN w", 24, false}, {"cut in the pose", 20, true},
                  {"cut in the skills", 50, true}};
    for (const Broken& b : broken) {
        std::vector<uint8_t> bytes = bw.bytes();
        if (b.cut) {
            bytes.resize(b.at);
        } else {
            float nan = std::nanf("");
            std::memcpy(&bytes[b.at], &nan, 4);
        }
        // Marker values that a refused record must leave alone. The cut in the skills is the
        // telling case: its pose is complete and valid, yet it must not be applied, so the whole
        // record has to be read before anything changes.
        body->transform().setPosition({5, 5, 5});
        player->skills.killed_wolves = 99;
        // A fresh capture for each case, so exactly one error is counted per broken record.
        host::LogCapture log;
        host::BinaryReader br(bytes);
        EXPECT_FALSE(player->readFromFile(br)) << b.name;
        EXPECT_EQ(log.count(host::LogLevel::Error), 1u) << b.name;
        EXPECT_EQ(feet(), Vector3(5, 5, 5)) << b.name;  // nothing of it applied
        EXPECT_EQ(player->skills.killed_wolves, 99) << b.name;
    }
}

// Both ways of coming along are covered: one soldier already has the player as leader, the other
// is passed to warpTo and becomes a follower through it.
TEST_F(PlayerTest, FastTravelPlacesFollowersAroundTheSpawnPoint) {
    spawnAt(SpawnLocation::TrainStation, {50, 0, 0});
    world.createObject("Mode")->addComponent<GameMode_Base>();
    makePlayer({0, 0, 0});
    frames(1);
    auto soldier = [&](const char* name) {
        host::SceneObject* o = world.createObject(name);
        return &o->addComponent<AI_Soldier>();
    };
    AI_Soldier* follower = soldier("Follower");
    follower->leader = player;
    AI_Soldier* buddy = soldier("Buddy");
    buddy->ai = std::make_unique<SoldierAIController_Advanced_CampGame>(buddy);  // following needs a controller
    player->warpTo(SpawnLocation::TrainStation, buddy);
    frames(1);
    EXPECT_NEAR(feet().x, 50, 0.01f);
    EXPECT_EQ(buddy->leader.get(), player);  // he follows from now on
    Vector3 a = follower->transform().position(), b = buddy->transform().position();
    EXPECT_NEAR((a - Vector3{51, 0, 0}).magnitude(), 0, 0.01f);  // k = 0: 1 m along x
    // Followers stand on a circle of radius 1 m around the spawn point, 45 degrees apart, with the
    // existing follower first. The cosine and sine of 45 degrees are both about 0.707, so the
    // buddy stands near (50.707, 0, 0.707).
    float s = std::sqrt(0.5f);
    EXPECT_NEAR((b - Vector3{50 + s, 0, s}).magnitude(), 0, 0.01f);  // k = 1: 45 degrees on
}

TEST_F(PlayerTest, EatHealRotateAndZoomButtons) {
    world.createObject("Mode")->addComponent<GameMode_Base>();
    makePlayer({0, 0, 0});
    frames(2);
    // Start-up may already have logged lines, so the checks count from here.
    size_t before = logLines().size();
    player->onKeyDown(ButtonAction::Eat);
    player->onKeyDown(ButtonAction::Heal);
    // Only the flag is set, which reaches the refusal for a dead player without running a real
    // death and its own log lines.
    player->bIsAlive = false;
    player->onKeyDown(ButtonAction::Eat);
    player->onKeyDown(ButtonAction::Heal);
    player->bIsAlive = true;
    std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), before + 4);
    EXPECT_EQ(lines[before], "No items to eat.");
    EXPECT_EQ(lines[before + 1], "No items to heal.");
    EXPECT_EQ(lines[before + 2], "You cannot eat things while being dead.");
    EXPECT_EQ(lines[before + 3], "You cannot heal yourself while being dead.");

    // The sides form a cycle of three: three presses come back to Default and a fourth gives
    // OnSide.
    for (int i = 0; i < 3; ++i) player->onKeyDown(ButtonAction::Rotate);
    EXPECT_EQ(player->placeRotSide, PlaceModeRotExtra::Default);
    player->onKeyDown(ButtonAction::Rotate);
    EXPECT_EQ(player->placeRotSide, PlaceModeRotExtra::OnSide);
    // Reset so that only the held frames count: 180 degrees over 2 s is 90 degrees a second.
    player->currentPlacingRotation = 0;
    for (int i = 0; i < 100; ++i) {  // 2 s held
        frames(1);
        player->onKeyHeld(ButtonAction::Rotate);
    }
    EXPECT_NEAR(player->currentPlacingRotation, 180.0f, 0.01f);

    player->fov_scope = 30;
    // No frames run in this loop, so each call uses the same frame time. The scope narrows by 16 a
    // second, from 30 to 14.
    for (int i = 0; i < 50; ++i) player->onKeyHeld(ButtonAction::ZoomPlus);  // 1 s
    EXPECT_NEAR(player->fov_scope, 14.0f, 0.01f);
    // Another 2 s would take off 32 and end at -18, so the lower limit must hold it at 5.
    for (int i = 0; i < 100; ++i) player->onKeyHeld(ButtonAction::ZoomPlus);
    EXPECT_EQ(player->fov_scope, 5.0f);  // never below 5

    // Crouch is a toggle: the first press lowers the stance and the controller's height, the
    // second stands the player up again.
    player->onKeyDown(ButtonAction::Crouch);
    EXPECT_EQ(player->stance, MoveStance::Crouch);
    EXPECT_NEAR(player->cc->height(), 0.8f, 1e-6);
    player->onKeyDown(ButtonAction::Crouch);
    EXPECT_EQ(player->stance, MoveStance::Stand);
}

TEST_F(PlayerTest, LookInputIsClampedAndRecoilRecoversAt45DegreesASecond) {
    world.createObject("Mode")->addComponent<GameMode_Base>();
    makePlayer({0, 0, 0});
    frames(2);
    // Gives the pointer a known position and a frame to settle, so that the next move is a single
    // jump of 5000 along y.
    host::Input::injectMouseMove({640, 360});
    frames(1);
    host::Input::injectMouseMove({640, 360 + 5000});  // a huge look down in one frame
    frames(1);
    EXPECT_GE(player->camPitch, -TestVMAnim::kPitchLimit);
    EXPECT_LE(player->camPitch, TestVMAnim::kPitchLimit);
    // The pitch must land exactly on the limit; the absolute value leaves the sign open.
    EXPECT_EQ(std::fabs(player->camPitch), TestVMAnim::kPitchLimit);

    // Moved off the limit, where the clamp could hide the recovery. The mouse stays still from
    // here on, so the change in pitch comes from the recoil alone.
    player->camPitch = 0;
    player->viewKickPitchOfsAccum = 3;
    frames(1);
    // One frame of 0.02 s recovers 0.9 degrees, leaving 2.1 of the 3.
    EXPECT_NEAR(player->viewKickPitchOfsAccum, 3 - 45 * PlayerWorld::kDt, 1e-4);
    // Far more than needed: four steps of 0.9 already make 3.6 degrees, past the 3 of the kick.
    // That overshoot is why the pitch is allowed to be off by up to one step.
    frames(40);
    EXPECT_LE(std::fabs(player->viewKickPitchOfsAccum), 0.01f);
    EXPECT_NEAR(player->camPitch, 3.0f, 0.91f);  // recovered by about the kick, overshooting at most a step
}

}  // namespace
