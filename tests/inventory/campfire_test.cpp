// The campfire: cooking from the hand, its times, its hints, and its record across a save.
#include <gtest/gtest.h>

#include "foundation/LoadableObject.h"
#include "host/core/Log.h"
#include "inventory/screen_fixture.h"
#include "items/CampFire.h"

namespace {

using IT = ItemType;
using CS = CookingState;

// A world with an inventory and one campfire. makeFire overwrites flames and cookPoint, so they
// belong to the fire made last, while fire stays on the first one.
struct CampfireTest : ScreenWorld {
    CampFire* fire = nullptr;
    host::SceneObject* flames = nullptr;
    host::SceneObject* cookPoint = nullptr;

    CampfireTest() {
        // A piece is laid on the fire from the template of its kind, so the raw and the cooked
        // kinds each need one.
        for (IT t : {IT::Meat_Raw, IT::Meat_Cooked, IT::Wing_Raw, IT::Wing_Cooked})
            addTemplate(t, WPAnimGroup::SMG, 1, 30, 1, 1, host::enumName(t));
        loadInventory();
        fire = &makeFire("Campfire");
    }
    CampFire& makeFire(const char* name) {
        host::SceneObject* o = world.createObject(name);
        o->transform().setPosition({3, 0, 4});
        o->setActive(false);  // fields first, as a scene sets them
        host::SceneObject* f = world.createObject("Fire");
        f->transform().setParent(&o->transform(), false);
        host::SceneObject* cp = world.createObject("CookPoint");
        cp->transform().setParent(&o->transform(), false);
        // Raised above the fire's origin, so a piece at the cook point can be told from one left
        // at the origin.
        cp->transform().setLocalPosition({0, 0.35f, 0});
        CampFire& c = o->addComponent<CampFire>();
        c.fire = f;
        c.tag_simple_cookPoint = &cp->transform();
        o->addComponent<LoadableObject>().type = SharedPrefabCode::Buildable_CampFire;
        // Switched on last, when the fire, the cook point and the loadable part are all in place.
        o->setActive(true);
        flames = f;
        cookPoint = cp;
        return c;
    }
    // The held item: `n` units of the kind in the inventory and in the hand.
    ViewWeapon* hold(IT t, int n) {
        ViewWeapon* vw = make(t, n);
        EXPECT_TRUE(screen().addToPlayerInv(vw));
        // Sets the hand directly. What was held before stays in the inventory and still counts
        // there, as the two cooked wings do later on.
        player->wpn = vw;
        return vw;
    }
    // Game time in frames of 0.05 s.
    void wait(float seconds) {
        // The last frame takes what is left: 0.12 s runs as 0.05, 0.05 and 0.02. The small limit
        // keeps rounding from adding one more tiny frame.
        for (float left = seconds; left > 1e-6f; left -= 0.05f) world.step(std::min(left, 0.05f));
    }
    int count(IT t) { return UICanvasGridInventories::safeCountAmmo(t); }
};

}  // namespace

TEST_F(CampfireTest, CooksAUnitFromTheHandInSixtySeconds) {
    EXPECT_EQ(fire->uiName, "Campfire");
    EXPECT_EQ(fire->getLabel(), "Campfire");
    EXPECT_FALSE(flames->activeSelf());
    EXPECT_EQ(fire->getHint(), "Equip raw meat to hand and press use to start cooking");

    // Nothing raw in hand: nothing happens.
    hold(IT::Wing_Cooked, 2);
    // A cooked wing has no cooked version, so the use is ignored and the slot stays empty.
    fire->onPlayerInteraction(player);
    EXPECT_EQ(fire->baseSlot.state, CS::Empty);
    EXPECT_EQ(fire->getHint(), "Equip raw meat to hand and press use to start cooking");

    hold(IT::Meat_Raw, 3);
    fire->onPlayerInteraction(player);
    EXPECT_EQ(count(IT::Meat_Raw), 2);  // the third lies on the fire
    ASSERT_EQ(fire->baseSlot.state, CS::Cooking);
    // Kept as a Ref because it turns false once the object is destroyed, which is checked after
    // cooking.
    host::Ref<ViewWeapon> raw = fire->baseSlot.cookingObject;
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->itemType, IT::Meat_Raw);
    EXPECT_EQ(raw->transform().parent(), &cookPoint->transform());
    EXPECT_EQ(raw->transform().position(), cookPoint->transform().position());
    EXPECT_TRUE(flames->activeSelf());
    EXPECT_EQ(fire->getHint(), "Wait for cooking to finish...");

    // Using it while it cooks does nothing, raw meat in hand or not.
    fire->onPlayerInteraction(player);
    EXPECT_EQ(count(IT::Meat_Raw), 2);

    // The two waits bracket the 60 s: 59.9 is still cooking and 60.1 is ready.
    wait(59.9f);
    EXPECT_EQ(fire->baseSlot.state, CS::Cooking);
    wait(0.2f);
    ASSERT_EQ(fire->baseSlot.state, CS::Ready);
    EXPECT_FALSE(flames->activeSelf());
    EXPECT_EQ(fire->baseSlot.getItemType(), IT::Meat_Cooked);
    EXPECT_EQ(fire->getHint(), "Cooking ready, you can take food");
    // The raw piece goes at the end of a frame, so one more short step is needed before the check.
    world.step(0.02f);
    EXPECT_FALSE(raw);  // the raw piece is gone

    fire->onPlayerInteraction(player);
    EXPECT_EQ(fire->baseSlot.state, CS::Empty);
    EXPECT_EQ(count(IT::Meat_Cooked), 1);
    EXPECT_EQ(fire->baseSlot.cookingObject.get(), nullptr);

    // A raw wing cooks as well.
    hold(IT::Wing_Raw, 1);
    fire->onPlayerInteraction(player);
    EXPECT_EQ(count(IT::Wing_Raw), 0);
    wait(60.1f);
    fire->onPlayerInteraction(player);
    EXPECT_EQ(count(IT::Wing_Cooked), 3);  // two held before, one cooked

    // Food already cooked, wood and None itself all map to None, which is what makes a use do
    // nothing.
    struct Row {
        IT raw, cooked;
    } rows[] = {{IT::Meat_Raw, IT::Meat_Cooked}, {IT::Wing_Raw, IT::Wing_Cooked}, {IT::Meat_Cooked, IT::None},
                {IT::Wood, IT::None}, {IT::None, IT::None}};
    for (const Row& r : rows) EXPECT_EQ(CampFire::getCookedVersion(r.raw), r.cooked) << host::enumName(r.raw);
}

TEST_F(CampfireTest, NoPieceToCookKeepsTheUnitInHand) {
    // Raw meat in hand but no template to lie on the fire: the hand keeps it.
    for (const auto& t : std::vector<host::Ref<ViewWeapon>>(wm->weapons))
        if (t && t->itemType == IT::Meat_Raw) {
            // The stack is in the hand before the template is destroyed, so the use gets as far as
            // laying a piece down and finds none to lay.
            ViewWeapon* held = hold(IT::Meat_Raw, 2);
            host::destroyNow(&t->sceneObject());
            fire->onPlayerInteraction(player);
            // Both units are still there: a unit may be taken from the hand only once its piece
            // lies on the fire.
            EXPECT_EQ(held->curClipSize, 2);
            EXPECT_EQ(fire->baseSlot.state, CS::Empty);
            EXPECT_FALSE(flames->activeSelf());
            // One template is enough. Falling out of the loop means the fixture no longer supplies
            // raw meat, and the test fails rather than passing with nothing checked.
            return;
        }
    FAIL() << "no raw meat template";
}

TEST_F(CampfireTest, APieceLostWhileCookingLeavesAnEmptyHandOver) {
    hold(IT::Meat_Raw, 1);
    fire->onPlayerInteraction(player);
    ASSERT_TRUE(fire->baseSlot.cookingObject);
    // Removes the piece behind the fire's back. The timer belongs to the slot, so it runs on and
    // reaches Ready with no piece.
    host::destroyNow(&fire->baseSlot.cookingObject->sceneObject());
    wait(60.1f);
    EXPECT_EQ(fire->baseSlot.state, CS::Ready);
    EXPECT_EQ(fire->baseSlot.getItemType(), IT::None);
    // Taking from a ready slot without a piece must free the slot and hand over nothing, so the
    // fire can be used again.
    fire->onPlayerInteraction(player);
    EXPECT_EQ(fire->baseSlot.state, CS::Empty);
    EXPECT_EQ(count(IT::Meat_Cooked), 0);
}

TEST_F(CampfireTest, RecordsCarryTheSlotAcrossASave) {
    hold(IT::Meat_Raw, 1);
    fire->onPlayerInteraction(player);
    wait(20);
    host::BinaryWriter bw;
    fire->getComponent<LoadableObject>()->saveTo(bw);
    // One leading byte, then the placement, then the fire's own record, which therefore starts at
    // the offset used for rec.
    ASSERT_EQ(bw.bytes().size(), 1 + LoadableObject::kPlacementBytes + CampFire::RecordBytes);
    const uint8_t* rec = bw.bytes().data() + 1 + LoadableObject::kPlacementBytes;
    EXPECT_EQ(rec[0], 1);                                     // cooking
    // The item type takes two bytes, low byte first, right after the state byte.
    EXPECT_EQ(rec[1] | rec[2] << 8, int(IT::Meat_Raw));      // the raw piece
    // The piece on the fire is the fire's, not a loose item of the world.
    for (const auto& r : ViewWeapon::instances) EXPECT_NE(r.get(), fire->baseSlot.cookingObject.get());

    // Loaded 20 s in, it burns on and is ready 40 s (and a frame) later.
    CampFire& loaded = makeFire("Loaded");
    // Kept apart because flames moves on with the next makeFire.
    host::SceneObject* loadedFlames = flames;
    host::BinaryReader br(bw.bytes());
    // Skips the leading byte, which readFrom does not take itself.
    br.readUInt8();
    ASSERT_TRUE(loaded.getComponent<LoadableObject>()->readFrom(br));
    EXPECT_EQ(loaded.baseSlot.state, CS::Cooking);
    // The tolerance is a little over one frame of 0.05 s.
    EXPECT_NEAR(loaded.baseSlot.time, 20.0f, 0.06f);
    EXPECT_EQ(loaded.baseSlot.getItemType(), IT::Meat_Raw);
    EXPECT_TRUE(loadedFlames->activeSelf());
    // 20 + 39.8 is 59.8, still short of 60; the next 0.3 brings it to 60.1.
    wait(39.8f);
    EXPECT_EQ(loaded.baseSlot.state, CS::Cooking);
    wait(0.3f);
    EXPECT_EQ(loaded.baseSlot.state, CS::Ready);

    // Ready with a cooked wing: the wing lies on the cook point, no fire.
    struct Row {
        const char* name;
        std::vector<uint8_t> rec;
        CS state;
        IT piece;
        bool flames;
        bool warned;
    };
    // Writes the layout that readFrom takes: state (0 empty, 1 cooking, 2 ready), item type in two
    // bytes, then the time as a float.
    auto record = [](uint8_t state, uint16_t type, float t) {
        host::BinaryWriter w;
        w.writeUInt8(state);
        w.writeUInt16(type);
        w.writeFloat(t);
        return w.take();
    };
    // The last five rows have the right length but contents that do not fit together, such as
    // state 7, type 999 or a piece in an empty slot. Each must give an empty slot, no flames and
    // one warning.
    const Row rows[] = {
        {"ready wing", record(2, uint16_t(IT::Wing_Cooked), 61), CS::Ready, IT::Wing_Cooked, false, false},
        {"cooking", record(1, uint16_t(IT::Wing_Raw), 5), CS::Cooking, IT::Wing_Raw, true, false},
        {"empty", record(0, 0, 0), CS::Empty, IT::None, false, false},
        {"unknown state", record(7, uint16_t(IT::Meat_Raw), 5), CS::Empty, IT::None, false, true},
        {"cooking nothing", record(1, 0, 5), CS::Empty, IT::None, false, true},
        {"empty with a piece", record(0, uint16_t(IT::Meat_Raw), 0), CS::Empty, IT::None, false, true},
        {"unknown item", record(1, 999, 5), CS::Empty, IT::None, false, true},
        {"time not a number", record(1, uint16_t(IT::Meat_Raw), std::nanf("")), CS::Empty, IT::None, false, true},
    };
    for (const Row& r : rows) {
        CampFire& c = makeFire(r.name);
        // Set up after makeFire, so the warnings counted are those of the read.
        host::LogCapture log;
        host::BinaryReader rr(r.rec);
        // A bad record still reads as true, since its bytes were all there; the result is false
        // when the data runs out, as below.
        ASSERT_TRUE(c.readFrom(rr)) << r.name;
        EXPECT_EQ(c.baseSlot.state, r.state) << r.name;
        EXPECT_EQ(c.baseSlot.getItemType(), r.piece) << r.name;
        EXPECT_EQ(flames->activeSelf(), r.flames) << r.name;
        EXPECT_EQ(log.count(host::LogLevel::Warning), r.warned ? 1u : 0u) << r.name;
        if (ViewWeapon* w = c.baseSlot.cookingObject.get()) {
            EXPECT_EQ(w->transform().parent(), c.tag_simple_cookPoint.get()) << r.name;
        }
    }
    // Holds the state and half of the item type, so the record ends in the middle of a field.
    const std::vector<uint8_t> cut{2, 0};
    host::BinaryReader shortRec(cut);
    EXPECT_FALSE(makeFire("Cut").readFrom(shortRec));
}
