/*
 * Checks the inventory screen from its loaded UI scene, with simulated taps and drags as well as
 * direct calls into the screen. A test puts items into the player's grid or into a crate, trader
 * or body, opens a view with beginExamine or show_PlayerInventory, and acts on the tiles. It then
 * compares the places that have to agree: the tile's grid, the item's owner, the list behind the
 * container, the player's hands and the money. Double taps are told apart by time, so the waits
 * between taps are part of a test.
 */
#include <gtest/gtest.h>

#include "inventory/screen_fixture.h"

namespace {

using ScreenTest = ScreenWorld;

TEST_F(ScreenTest, ModuleLoadsHiddenWithTwoGrids) {
    loadInventory();
    UICanvasGridInventories* s = UICanvasGridInventories::Singleton.get();
    // Stops the test here if the module left no screen, since the lines below dereference s.
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(UICanvasGridInventories::isAnyGridInventoryVisible());
    ASSERT_TRUE(s->inv);
    ASSERT_TRUE(s->inv_enemy);
    // Both grids are of one class, and isPlayerInventory is what tells them apart.
    EXPECT_TRUE(s->inv->isPlayerInventory());
    EXPECT_FALSE(s->inv_enemy->isPlayerInventory());
    EXPECT_EQ(s->inv_enemy->sceneObject().name(), "inventory_enemy");
    EXPECT_EQ(s->inv_enemy->txtLabel->text(), "Enemy inventory");
    EXPECT_EQ(s->inv->slots.size(), 40u);
    EXPECT_EQ(s->inv_enemy->slots.size(), 40u);
}

}  // namespace

#include "characters/AI_Target.h"
#include "host/audio/AudioSource.h"
#include "items/AudioRefs.h"
#include "items/StorageInventory.h"
#include "host/core/Random.h"
#include "ui/hud/UITakenItems.h"
#include "ui/inventory/UIGridInvContext.h"
#include "ui/missions/MissionManager.h"

namespace {

using IT = ItemType;
using host::Vector2;

// Loads the inventory module before the test body runs, so screen(), mine() and other() can be
// dereferenced at once.
struct ViewsTest : ScreenWorld {
    ViewsTest() { loadInventory(); }
    UIGridInventory& mine() { return *screen().inv; }
    UIGridInventory& other() { return *screen().inv_enemy; }
    // The check is an EXPECT because the fatal ASSERT macros need a function that returns void;
    // after a failed add the item is still returned.
    ViewWeapon* give(IT t, int n) {
        ViewWeapon* vw = make(t, n);
        EXPECT_TRUE(screen().addToPlayerInv(vw)) << host::enumName(t);
        return vw;
    }
    // A list on its own object, filled with new items it owns.
    MiniInventory& fill(MiniInventory& list, std::vector<std::pair<IT, int>> items) {
        // Both sides of the ownership are written: the list holds the item, and the item names the
        // list's object as its owner. Moves are later checked on both.
        for (auto [t, n] : items) {
            ViewWeapon* vw = make(t, n);
            list.items.push_back(vw);
            vw->setOwner(&list.sceneObject());
        }
        return list;
    }
    // The list is added and filled before the first beginExamine, which gives a box without a list
    // one of its own. That keeps the contents to exactly the items the test names.
    StorageInventory& crate(std::vector<std::pair<IT, int>> items) {
        host::SceneObject* o = world.createObject("Crate");
        StorageInventory& box = o->addComponent<StorageInventory>();
        box.uiName = "Crate";
        fill(o->addComponent<MiniInventory>(), std::move(items));
        return box;
    }
    // The alive flag picks the kind of view: a living character opens as a shop with prices and no
    // take buttons, a dead one as a body with them.
    AI_Target& character(bool alive, std::vector<std::pair<IT, int>> items) {
        host::SceneObject* o = world.createObject(alive ? "Trader" : "Body");
        AI_Target& t = o->addComponent<AI_Target>();
        t.uiName = alive ? "Trader" : "Body";
        t.bIsAlive = alive;
        // A hand-filled list: one made before the first ask rolls no loot.
        fill(o->addComponent<MiniInventory>(), std::move(items));
        return t;
    }
    // Returns the first match, or null if there is none, and skips tiles without an item. With two
    // stacks of one kind the caller gets whichever comes first in objects.
    UIGridObject* tileOfKind(UIGridInventory& g, IT t) {
        for (const auto& r : g.objects)
            if (r && r->weapon && r->weapon->itemType == t) return r.get();
        return nullptr;
    }
    // The centre of the slot that holds the tile, not of the tile's whole area, which differs for
    // an item covering several cells.
    Vector2 tilePoint(UIGridObject* t) { return centreOf(t->insideSlot->sceneObject()); }
    UIGridInvContext& menu() { return *screen().contextMenu; }
    bool menuShown() { return menu().sceneObject().activeInHierarchy(); }
    // Reads the button's own flag, not whether it can be seen: a button left on inside a closed
    // menu still counts as shown. Check menuShown() as well when the menu has to be open.
    bool shown(host::Ref<host::Button>& b) { return b->sceneObject().activeSelf(); }
};

TEST_F(ViewsTest, DragsMoveItemsBetweenTheGridsAndTheHands) {
    for (int f : {-1, 0}) {  // the mouse, then a finger
        // The whole scenario runs again in the same world with the other pointer, so anything one
        // pass leaves behind is met by the next.
        finger = f;
        StorageInventory& box = crate({{IT::Ammo_Pistol_9mm, 12}, {IT::WP_AK47, 30}});
        MiniInventory& list = *box.getComponent<MiniInventory>();
        // Sets the balance to exactly 100 from any starting amount: at 250 it adds -150. The check
        // after the drags can then show that crate moves cost nothing.
        PlayerSettings::addMoney(-PlayerSettings::getMoney() + 100);
        screen().beginExamine(&box);
        ASSERT_TRUE(UICanvasGridInventories::isAnyGridInventoryVisible());
        UIGridObject* ammo = tileOfKind(other(), IT::Ammo_Pistol_9mm);
        ASSERT_NE(ammo, nullptr);
        ViewWeapon* rounds = ammo->weapon.get();

        dragTile(ammo, cellPoint(mine(), 5, 3));
        EXPECT_EQ(ammo->grid(), &mine()) << f;
        EXPECT_EQ((Vector2(cellX(ammo), cellY(ammo))), Vector2(5, 3)) << f;
        EXPECT_EQ(rounds->owner.get(), &player->sceneObject()) << f;
        // One of the crate's two items is left, so the move took the rounds out of the container's
        // list as well as off its grid.
        EXPECT_EQ(list.items.size(), 1u) << f;
        // A lower bound, since both passes of the loop report to the same mission manager.
        EXPECT_GE(MissionManager::Singleton()->valueOf(MissionTask::TakeItemsFromStorageBox), 1) << f;

        // The rifle from the crate straight into the player's hands.
        UIGridObject* rifle = tileOfKind(other(), IT::WP_AK47);
        dragTile(rifle, weaponSlotPoint(mine()));
        EXPECT_TRUE(rifle->isInWeaponSlot()) << f;
        EXPECT_EQ(screen().getPlayerWeapon(), rifle->weapon.get()) << f;
        // The hands slot and the weapon the player is to activate are separate state, and a drop
        // on the slot has to set both.
        EXPECT_EQ(player->targetActivateWeapon.get(), rifle->weapon.get()) << f;
        EXPECT_TRUE(list.items.empty()) << f;

        // And back into the crate from the hands: the player is unarmed.
        dragTile(rifle, cellPoint(other(), 4, 2));
        EXPECT_EQ(rifle->grid(), &other()) << f;
        EXPECT_EQ(screen().getPlayerWeapon(), nullptr) << f;
        // Dragging the rifle away has to clear the player's side too, or the player would go on
        // holding something that lies in the crate.
        EXPECT_EQ(player->targetActivateWeapon.get(), nullptr) << f;
        EXPECT_EQ(list.items.size(), 1u) << f;
        EXPECT_EQ(PlayerSettings::getMoney(), 100) << f;  // no trade here

        // A drop outside both grids, or onto a taken place, returns the tile with nothing lost.
        dragTile(ammo, {100, 650});
        EXPECT_EQ((Vector2(cellX(ammo), cellY(ammo))), Vector2(5, 3)) << f;
        EXPECT_EQ(rounds->curClipSize, 12) << f;
        // The rifle was dropped on (4, 2); this aims one cell beside that, which has to be refused
        // as well.
        dragTile(ammo, cellPoint(other(), 3, 2));  // the rifle's footprint
        EXPECT_EQ(ammo->grid(), &mine()) << f;
        EXPECT_EQ(mine().objects.size(), 1u) << f;
        EXPECT_EQ(other().objects.size(), 1u) << f;
        // Empties the player's grid for the second pass, which again expects exactly one tile in
        // it and a free cell (5, 3). The step gives the screen a frame before the next crate is
        // opened.
        for (const auto& r : mine().objects) host::destroyNow(&r->weapon->sceneObject());
        screen().close();
        world.step();
    }
}

// The two kinds have different room: 8 + 5 bandages would pass the limit of 10, while 20 + 10
// rounds stay below 60. A refused drop must not top the stack up to 10 and leave 3 behind; both
// counts stay as they were.
TEST_F(ViewsTest, DropsOnAStackMergeOnlyWhenAllOfItFits) {
    give(IT::Medical_Bandage, 8);  // limit 10
    give(IT::Ammo_SMG, 20);        // limit 60
    StorageInventory& box = crate({{IT::Medical_Bandage, 5}, {IT::Ammo_SMG, 10}});
    MiniInventory& list = *box.getComponent<MiniInventory>();
    screen().beginExamine(&box);
    UIGridObject* mineBandages = tileOfKind(mine(), IT::Medical_Bandage);
    UIGridObject* mineAmmo = tileOfKind(mine(), IT::Ammo_SMG);
    UIGridObject* five = tileOfKind(other(), IT::Medical_Bandage);
    UIGridObject* ten = tileOfKind(other(), IT::Ammo_SMG);

    dragTile(five, tilePoint(mineBandages));
    EXPECT_EQ(five->grid(), &other());
    EXPECT_EQ(mineBandages->weapon->curClipSize, 8);
    EXPECT_EQ(five->weapon->curClipSize, 5);

    dragTile(ten, tilePoint(mineAmmo));
    // The counts are read a frame after the merge. The pointer ten is not used again, since its
    // tile is gone from the crate's grid.
    world.step();
    EXPECT_EQ(mineAmmo->weapon->curClipSize, 30);
    EXPECT_EQ(mineAmmo->txtBot->text(), "30");
    EXPECT_EQ(list.items.size(), 1u);
    EXPECT_EQ(other().objects.size(), 1u);
    EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(IT::Ammo_SMG), 30);
}

// Money changes when a tile crosses between the two grids, by the price on the tile. The balance
// runs 500, 700, then 100 after buying for 600, and 160 after selling for 60.
TEST_F(ViewsTest, TradesMoveMoneyOnlyAcrossTheTrader) {
    AI_Target& trader = character(true, {{IT::WP_M4A1, 30}});
    // registerInventory hands back the list that character() filled, so the price is set on the
    // very item the tile will show, and before the view is opened.
    ViewWeapon* m4 = trader.registerInventory()->items[0].get();
    m4->price = 600;
    ViewWeapon* smg = give(IT::Ammo_SMG, 20);
    smg->price = 3;
    screen().beginExamine(&trader);
    EXPECT_EQ(screen().bShowPrices, InvShowMode::Shop);
    EXPECT_FALSE(shown(screen().btTakeAll));
    UIGridObject* offer = tileOfKind(other(), IT::WP_M4A1);
    EXPECT_EQ(offer->txtPrice->text(), "600C");
    // For a stack the shown price is unit price times count, 3 x 20 = 60. The M4A1 above shows its
    // plain 600 although it holds 30 rounds.
    EXPECT_EQ(tileOfKind(mine(), IT::Ammo_SMG)->txtPrice->text(), "60C");
    EXPECT_EQ(MissionManager::Singleton()->valueOf(MissionTask::TradeWithHuman), 1);

    // 500 does not buy a 600 item: it stays with the trader, the money too.
    PlayerSettings::addMoney(500);
    dragTile(offer, cellPoint(mine(), 6, 3));
    EXPECT_EQ(offer->grid(), &other());
    // The expected 500 also relies on the balance being zero when the test begins.
    EXPECT_EQ(PlayerSettings::getMoney(), 500);
    PlayerSettings::addMoney(200);
    dragTile(offer, cellPoint(mine(), 6, 3));
    EXPECT_EQ(offer->grid(), &mine());
    EXPECT_EQ(PlayerSettings::getMoney(), 100);
    EXPECT_EQ(m4->owner.get(), &player->sceneObject());
    EXPECT_EQ(offer->txtPrice->text(), "600C");  // the player's grid is in shop mode too

    // A move inside the player's own grid is no trade.
    dragTile(offer, cellPoint(mine(), 7, 4));
    // The tile still shows 600C, so a move that charged the price without comparing the two grids
    // would change the balance here.
    EXPECT_EQ(PlayerSettings::getMoney(), 100);

    // A sale credits the price once the tile has landed.
    UIGridObject* stack = tileOfKind(mine(), IT::Ammo_SMG);
    dragTile(stack, cellPoint(other(), 0, 0));
    EXPECT_EQ(stack->grid(), &other());
    EXPECT_EQ(PlayerSettings::getMoney(), 160);
    // The sold stack now names the trader's object as owner, the mirror of the purchase above.
    EXPECT_EQ(smg->owner.get(), &trader.sceneObject());

    // Selling into a full grid away from its hands moves neither the item nor money.
    while (other().addItem(make(IT::Ammo_Bolt, 20), false)) {
    }
    // The M4A1 would bring 600, so a credit without a landing would show as 760.
    dragTile(offer, cellPoint(other(), 7, 4));
    EXPECT_EQ(offer->grid(), &mine());
    EXPECT_EQ(PlayerSettings::getMoney(), 160);
}

// The second grid stays in the scene while hidden, so its slots still have positions to aim at. A
// drop there has to be ignored, and the tile returns to (0, 0).
TEST_F(ViewsTest, HiddenGridsTakeNoDrops) {
    give(IT::Medical_Bandage, 3);
    screen().show_PlayerInventory();
    EXPECT_FALSE(other().sceneObject().activeInHierarchy());
    UIGridObject* t = mine().objects[0].get();
    Vector2 where = centreOf(other().findSlotByGridPos(2, 2)->sceneObject());
    dragTile(t, where);
    EXPECT_EQ(t->grid(), &mine());
    EXPECT_EQ((Vector2(cellX(t), cellY(t))), Vector2(0, 0));
}

// The rows hold the time limit between 0.4 s, which opens the menu, and 0.6 s, which does not; a
// quick tap on another tile does not count either. The second half checks which buttons the menu
// offers for an item and a view.
TEST_F(ViewsTest, DoubleTapOpensTheMenuWithTheButtonsOfTheView) {
    give(IT::Medical_Bandage, 3);
    give(IT::WP_AK47, 30);
    screen().show_PlayerInventory();
    UIGridObject* bandage = tileOfKind(mine(), IT::Medical_Bandage);
    UIGridObject* rifle = tileOfKind(mine(), IT::WP_AK47);
    struct Row {
        const char* name;
        UIGridObject* second;
        float gap;  // [s] between the taps
        bool opens;
    } rows[] = {
        {"0.4 s apart", bandage, 0.4f, true},
        {"0.6 s apart", bandage, 0.6f, false},
        {"two tiles", rifle, 0.1f, false},
    };
    for (const Row& r : rows) {
        screen().closeContextMenu();
        // Lets the last tap grow too old to pair with the next one. Without the pause the first
        // tap of a row could already open the menu.
        wait(1.0f);
        tap(tilePoint(bandage));
        // At 60 frames a second the two frames of a tap take 1/30 s, so the 0.4 row waits about
        // 0.367 s and the taps come 0.4 s apart.
        wait(r.gap - 2.0f / 60.0f);  // each tap takes two frames
        // Starts recording after the first tap, so a message found can come from the second tap
        // alone.
        host::LogCapture log;
        tap(tilePoint(r.second));
        EXPECT_EQ(menuShown(), r.opens) << r.name;
        EXPECT_EQ(log.containsPart(host::LogLevel::Info, "dblclick at "), r.opens) << r.name;
        // The last tapped tile is remembered in every row, also when the tap did not open the
        // menu.
        EXPECT_EQ(screen().lastClicked.get(), r.second) << r.name;
    }
    // The last row ends with the menu closed, so this checks that the backdrop is hidden along
    // with it.
    EXPECT_TRUE(menu().hideBackground->sceneObject().activeInHierarchy() == menuShown());

    // Use for what the player can eat or heal with; drop and destroy for everything.
    struct Buttons {
        const char* name;
        UIGridObject* tile;
        // The drop flag stands for the destroy button as well; the two are expected together.
        bool use, drop;
    } buttons[] = {{"bandage", bandage, true, true}, {"rifle", rifle, false, true}};
    for (const Buttons& b : buttons) {
        screen().closeContextMenu();
        wait(1.0f);
        tap(tilePoint(b.tile));
        tap(tilePoint(b.tile));
        ASSERT_TRUE(menuShown()) << b.name;
        EXPECT_EQ(shown(menu().bt_use), b.use) << b.name;
        EXPECT_EQ(shown(menu().bt_drop), b.drop) << b.name;
        EXPECT_EQ(shown(menu().bt_destroy), b.drop) << b.name;
        EXPECT_TRUE(shown(menu().bt_info)) << b.name;
        // The menu sits centred on the tap.
        EXPECT_LT((centreOf(menu().sceneObject()) - tilePoint(b.tile)).magnitude(), 1.0f) << b.name;
    }

    // In a trade only the info button; back in the own view the others come back.
    screen().closeContextMenu();
    // The same rifle in the player's own grid is tapped again, so the difference comes from the
    // view being a trade and not from the item.
    screen().beginExamine(&character(true, {}));
    wait(1.0f);
    tap(tilePoint(rifle));
    tap(tilePoint(rifle));
    EXPECT_FALSE(shown(menu().bt_drop));
    EXPECT_FALSE(shown(menu().bt_use));
    EXPECT_TRUE(shown(menu().bt_info));
    screen().closeContextMenu();
    // The trade has switched buttons off, and opening the menu from the own view has to switch
    // them on again rather than keep the old state.
    screen().show_PlayerInventory();
    wait(1.0f);
    tap(tilePoint(rifle));
    tap(tilePoint(rifle));
    EXPECT_TRUE(shown(menu().bt_drop));
    EXPECT_TRUE(shown(menu().bt_destroy));
}

// The order of the actions matters: the bandages lose one charge before they are dropped, and the
// rifle is kept by No before it is destroyed by Yes.
TEST_F(ViewsTest, MenuActionsUseDropDestroyAndInfo) {
    ViewWeapon* bandages = give(IT::Medical_Bandage, 3);
    ViewWeapon* rifle = give(IT::WP_AK47, 24);
    screen().show_PlayerInventory();
    // Double-taps the item's tile, found through the item's own link to it. A failing ASSERT_TRUE
    // leaves just this lambda, so the test body goes on.
    auto open = [&](ViewWeapon* vw) {
        wait(1.0f);
        tap(tilePoint(vw->linkedUISlot.get()));
        tap(tilePoint(vw->linkedUISlot.get()));
        ASSERT_TRUE(menuShown());
    };
    open(bandages);
    tapOn(menu().bt_use->sceneObject());
    EXPECT_EQ(bandages->curClipSize, 2);
    EXPECT_EQ(tileOf(bandages)->txtBot->text(), "2");
    EXPECT_FALSE(menuShown());

    open(rifle);
    tapOn(menu().bt_info->sceneObject());
    UIItemInfoWindow& info = *screen().itemInfoWindow;
    EXPECT_TRUE(info.sceneObject().activeInHierarchy());
    EXPECT_EQ(info.txtName->text(), "AK47");
    // 24 is the count the rifle was made with and 30 its clip limit. The whole text is compared,
    // so the order of the lines and the final newline count too.
    EXPECT_EQ(info.txtParms->text(),
              "Type: gun\nClip size: 24/30\nUnit price: 15\nFood regen: 10\nHealth regen: 5\n");
    info.onClickedCloseItemWindow();
    EXPECT_FALSE(info.sceneObject().activeInHierarchy());

    // Destroy asks first; No keeps the item.
    open(rifle);
    tapOn(menu().bt_destroy->sceneObject());
    ASSERT_TRUE(UIMessageBox::isMessageBoxVisibleSafe());
    EXPECT_EQ(UIMessageBox::Singleton->txtLabel->text(), "Destroy object?");
    EXPECT_EQ(UIMessageBox::Singleton->txtBody->text(), "Do you really want to destroy this object?");
    tapOn(UIMessageBox::Singleton->bt_no->sceneObject());
    EXPECT_FALSE(UIMessageBox::isMessageBoxVisibleSafe());
    EXPECT_FALSE(menuShown());
    // The same tile is found by kind and through the item, so No has left the link between them
    // intact.
    EXPECT_EQ(tileOfKind(mine(), IT::WP_AK47), tileOf(rifle));
    open(rifle);
    // The host reference turns false when its object is destroyed, which a raw pointer cannot
    // show. The pointer rifle must not be dereferenced after Yes.
    host::Ref<ViewWeapon> rifleRef = rifle;
    tapOn(menu().bt_destroy->sceneObject());
    tapOn(UIMessageBox::Singleton->bt_yes->sceneObject());
    world.step();
    EXPECT_EQ(tileOfKind(mine(), IT::WP_AK47), nullptr);
    EXPECT_FALSE(rifleRef);

    // Drop puts the item into the world beside the player, without owner.
    open(bandages);
    host::Ref<ViewWeapon> dropped = bandages;
    tapOn(menu().bt_drop->sceneObject());
    world.step();
    // Unlike destroy, drop keeps the object alive: it is active in the world, with both its owner
    // and its tile link cleared.
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(dropped->sceneObject().activeSelf());
    EXPECT_EQ(dropped->owner.get(), nullptr);
    EXPECT_EQ(dropped->linkedUISlot.get(), nullptr);
    EXPECT_TRUE(mine().objects.empty());

    // A menu left open on a tile that has gone meanwhile only closes.
    ViewWeapon* stew = give(IT::Food_CanBeefStew, 1);
    open(stew);
    // Destroys the item under the open menu, so stew is a dangling pointer from here on. The
    // handlers are then called directly and the message box is answered with Yes; none of them may
    // reach for the destroyed item.
    host::destroyNow(&stew->sceneObject());
    world.step();
    menu().onClickedUse();
    menu().onClickedDestroy();
    UIMessageBox::Singleton->onClicked_yes();
    EXPECT_FALSE(menuShown());
}

// The text is built from the item alone, without a window. The class line comes first, and a gun
// adds its clip line right after it; a bandage gets the general word item.
TEST_F(ViewsTest, ItemInfoNamesTheClass) {
    struct Row {
        IT kind;
        const char* first;
    } rows[] = {
        {IT::WP_Colt, "Type: gun\nClip size: 7/7\n"},
        {IT::WP_BaseballBat_Simple, "Type: melee\n"},
        {IT::Grenade_Pineapple, "Type: grenade\n"},
        {IT::Food_CanBeefStew, "Type: food\n"},
        {IT::Ammo_SMG, "Type: ammo\n"},
        {IT::Medical_Bandage, "Type: item\n"},
    };
    for (const Row& r : rows) {
        ViewWeapon* vw = make(r.kind, 7);
        // A zero food value leaves its line out of the text, while the health value keeps the
        // fixture's 5 and is printed.
        vw->param_addFood = 0;
        std::string s = UIItemInfoWindow::parameterText(*vw);
        // Compares just as much of the text as the row gives, since further lines such as the
        // health value follow.
        EXPECT_EQ(s.substr(0, std::string(r.first).size()), r.first) << host::enumName(r.kind);
        EXPECT_EQ(s.find("Food regen"), std::string::npos) << host::enumName(r.kind);
        EXPECT_NE(s.find("Health regen: 5\n"), std::string::npos) << host::enumName(r.kind);
    }
}

TEST_F(ViewsTest, TakeButtonsOnABody) {
    // The buttons treat these four items differently: Take ammo moves the rounds and the grenade,
    // Take all then moves the food, and the gun stays on the body. The body's tiles go from 4 to 2
    // to 1.
    AI_Target& body = character(
        false,
        {{IT::WP_Colt, 7}, {IT::Ammo_Pistol_9mm, 12}, {IT::Grenade_Pineapple, 1}, {IT::Food_CanBeefStew, 1}});
    screen().beginExamine(&body);
    EXPECT_TRUE(shown(screen().btTakeAll));
    EXPECT_TRUE(shown(screen().btTakeAmmo));
    tapOn(screen().btTakeAmmo->sceneObject());
    EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(IT::Ammo_Pistol_9mm), 12);
    EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(IT::Grenade_Pineapple), 1);
    EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(IT::Food_CanBeefStew), 0);
    EXPECT_EQ(other().objects.size(), 2u);
    // Grid and list have to shrink together; an item taken off the grid but left in the list would
    // still belong to the body.
    EXPECT_EQ(body.registerInventory()->items.size(), 2u);
    tapOn(screen().btTakeAll->sceneObject());
    EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(IT::Food_CanBeefStew), 1);
    EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(IT::WP_Colt), 0);
    // Fatal, because the next line indexes the first tile.
    ASSERT_EQ(other().objects.size(), 1u);
    EXPECT_EQ(other().objects[0]->getType(), IT::WP_Colt);

    // Eating from a body feeds the player from the body's own food.
    AI_Target& other2 = character(false, {{IT::Food_CanBeefStew, 2}});
    screen().beginExamine(&other2);
    // Set low so that eating has room to raise it.
    health->curFood = 10;
    tapOn(screen().btEatFrom->sceneObject());
    EXPECT_EQ(other2.registerInventory()->items[0]->curClipSize, 1);
    EXPECT_GT(health->curFood, 10);

    // A wolf's body opens nothing; a trader has no take buttons.
    screen().close();
    screen().beginExamine(&character(true, {}));
    EXPECT_FALSE(shown(screen().btTakeAll));
    screen().onClickedTakeAll();  // no taking from a trader
}

// A box without a list gets one on the first beginExamine. The second opening has to find that
// list and not add another to the object.
TEST_F(ViewsTest, AContainerRollsItsLootOnceAndKeepsWhatDoesNotFit) {
    host::SceneObject* o = world.createObject("Box");
    StorageInventory& box = o->addComponent<StorageInventory>();
    screen().beginExamine(&box);
    MiniInventory* list = o->getComponent<MiniInventory>();
    ASSERT_NE(list, nullptr);
    screen().beginExamine(&box);
    EXPECT_EQ(o->getComponents<MiniInventory>().size(), 1u);
    EXPECT_TRUE(UICanvasGridInventories::hasOpenedStorageInventory());
    screen().close();
    EXPECT_TRUE(UICanvasGridInventories::hasOpenedStorageInventory());  // kept until another view

    // Take all into a full grid leaves the rest with the container.
    while (mine().addItem(make(IT::WP_Colt, 7), false)) {
    }
    // The player's grid has been filled with Colts, so there is no stack of rounds or bandages to
    // merge into and no cell left to lay them on.
    StorageInventory& full = crate({{IT::Ammo_SMG, 30}, {IT::Medical_Bandage, 2}});
    screen().beginExamine(&full);
    screen().onClickedTakeAll();
    EXPECT_EQ(full.getComponent<MiniInventory>()->items.size(), 2u);
    EXPECT_EQ(other().objects.size(), 2u);
}

TEST_F(ViewsTest, AContainerOpenedAgainShowsItsItemsOnce) {
    // A fixed seed makes the rolled contents the same on each run.
    host::Random::seed(5);
    host::SceneObject* o = world.createObject("Crate");
    StorageInventory& box = o->addComponent<StorageInventory>();
    box.type = StorageInventoryKind::WoodenCrate;
    screen().beginExamine(&box);
    MiniInventory* list = o->getComponent<MiniInventory>();
    ASSERT_NE(list, nullptr);
    // Copies the references, so the comparison below is by item and not by count: newly rolled
    // loot of the same size would fail it.
    const std::vector<host::Ref<ViewWeapon>> first = list->items;
    const size_t tiles = other().objects.size();
    for (int i = 0; i < 2; ++i) {
        screen().close();
        screen().beginExamine(&box);
        EXPECT_EQ(list->items, first);
        // Old tiles left in the grid on reopening would raise this number even with the list
        // unchanged.
        EXPECT_EQ(other().objects.size(), tiles);
    }
}

TEST_F(ViewsTest, PickingUpMergesAndTellsTheFeedOnce) {
    loadModule("BaseGame");
    world.step();
    give(IT::Ammo_SMG, 45);  // room 15 in a stack of 60
    // 30 rounds meet a room of 15: half of them fill the first stack to 60, and the other 15 stay
    // in the loose item, which becomes a second stack. The total is 45 + 30 = 75.
    ViewWeapon* loose = make(IT::Ammo_SMG, 30);
    loose->sceneObject().setActive(true);
    UITakenItems& feed = *UITakenItems::Singleton;
    // Read after give(), so rows the setup may have added do not count.
    const size_t rows = feed.list.size();
    UICanvasGridInventories::tryToPickupWeaponSafe(loose);
    EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(IT::Ammo_SMG), 75);
    EXPECT_EQ(feed.list.size(), rows + 1);
    // The feed reports the whole 30 in one row, not 15 for the merge and 15 for the rest.
    EXPECT_EQ(feed.list.back()->txt->text().substr(0, 3), "+30");
    EXPECT_FALSE(loose->sceneObject().activeSelf());

    // Fully merged into a stack: the item goes, and nothing acts on it after.
    ViewWeapon* small = make(IT::Ammo_SMG, 5);
    small->sceneObject().setActive(true);
    UICanvasGridInventories::tryToPickupWeaponSafe(small);
    // The second stack goes from 15 to 20 and nothing of small is left over, so the pointer is not
    // touched after the pickup.
    world.step();
    EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(IT::Ammo_SMG), 80);
}

// The same tiles are relabelled in place as the mode changes, so s and a are fetched once and stay
// valid throughout.
TEST_F(ViewsTest, TileLinesByMode) {
    ViewWeapon* smg = give(IT::Ammo_SMG, 20);
    smg->price = 3;
    ViewWeapon* ak = give(IT::WP_AK47, 12);
    ak->price = 900;
    ViewWeapon* bat = give(IT::WP_BaseballBat_Simple, 1);
    UIGridObject* s = tileOf(smg);
    UIGridObject* a = tileOf(ak);
    EXPECT_EQ(s->txtTop->text(), "Ammo SMG");
    EXPECT_EQ(s->txtBot->text(), "20");
    // A gun shows its rounds over the clip size, a stack shows its count, and the melee weapon
    // below shows nothing.
    EXPECT_EQ(a->txtBot->text(), "12/30");
    EXPECT_EQ(tileOf(bat)->txtBot->text(), "");
    EXPECT_EQ(s->txtPrice->text(), "");
    mine().setShowPrices(InvShowMode::Shop);
    // 20 x 3 = 60, while the rifle's 900 is not multiplied by its 12 rounds.
    EXPECT_EQ(s->txtPrice->text(), "60C");
    EXPECT_EQ(a->txtPrice->text(), "900C");
    mine().setShowPrices(InvShowMode::Craft);
    // The price line is reused for the player's stock, so the unit price of 3 plays no part in
    // this mode.
    EXPECT_EQ(s->txtPrice->text(), "has 20");
    EXPECT_EQ(s->txtPrice->color, host::Color::green());
    EXPECT_EQ(s->txtBot->color, host::Color::white());
    mine().setShowPrices(InvShowMode::Scrap);
    EXPECT_EQ(s->txtPrice->text(), "Gives ");
    EXPECT_EQ(s->txtBot->color, host::Color::yellow());
}

TEST_F(ViewsTest, ConsumingPlaysItsSound) {
    host::SceneObject* refs = world.createObject("Sounds");
    auto& bandage = refs->addComponent<AudioRef_Consume_Bandage>();
    auto& food = refs->addComponent<AudioRef_Consume_Food>();
    auto& drink = refs->addComponent<AudioRef_Consume_Drink>();
    host::AudioSource& src = player->sceneObject().addComponent<host::AudioSource>();
    // The sound is expected from the player's own source, so it has to be set before the first
    // row.
    player->audioSrc = &src;
    // Only the clip the kind should use is there: the source plays exactly when it is chosen.
    struct Row {
        IT kind;
        // Points at the clip to fill for this row. Null leaves all three clips empty, and the item
        // then has to be used up in silence.
        std::shared_ptr<host::AudioClip>* clip;
    } rows[] = {{IT::Medical_Bandage, &bandage.clip},
                {IT::Food_CanBeefStew, &food.clip},
                {IT::Medical_Bandage, nullptr},
                {IT::Ammo_SMG, nullptr}};
    for (const Row& r : rows) {
        bandage.clip = food.clip = drink.clip = nullptr;
        // 800 samples at 8000 Hz are 0.1 s of sound, so the source is still playing when it is
        // checked right after the use.
        if (r.clip) *r.clip = host::AudioClip::create("consume", 1, 8000, std::vector<float>(800, 0.1f));
        // Ends the previous row's sound, which could otherwise make isPlaying true in a silent
        // row.
        src.stop();
        while (!mine().objects.empty()) screen().destroyObject(mine().objects.back().get());
        // The grid has just been emptied, so the item cannot merge into the last row's stack and
        // its count starts at 2.
        ViewWeapon* vw = give(r.kind, 2);
        EXPECT_TRUE(screen().useOneChargeOf(tileOf(vw))) << host::enumName(r.kind);
        EXPECT_EQ(src.isPlaying(), r.clip != nullptr) << host::enumName(r.kind);
        EXPECT_EQ(vw->curClipSize, 1) << host::enumName(r.kind);
    }
}

}  // namespace
