/*
 * Maps screen and local points to cells, checks how tiles and panel parts are drawn, and follows
 * the grid into the touch buttons and the funds line. Screen points count up from the bottom,
 * local ones down from the cells' top-left corner, so local y is negative inside the grid.
 * TouchTest and FundsTest extend GridWorld with the widgets they need and wire them by hand. The
 * funds tests drive the display with explicit time steps, so the amounts shown can be worked out
 * exactly.
 */
#include <gtest/gtest.h>

#include <optional>

#include "characters/PlayerSettings.h"
#include "characters/TouchInputCanvas.h"
#include "host/core/App.h"
#include "host/core/Prefs.h"
#include "inventory/grid_fixture.h"
#include "ui/common/UIMessageBox.h"
#include "ui/inventory/UIInventoryFundsDisplay.h"

namespace {

using PointerTest = GridWorld;
using host::Vector2;

// Wrapped in std::optional below, where an empty value means that the point hits no cell.
struct At {
    int x, y;
};

// A 3x2 grid's panel has its lower-left corner at (20, 300) and is 96 px high, so its cells' top
// edge lies at y = 396 on the screen; in the cells' own space the top-left corner is (0, 0).
constexpr float Top = 396;

TEST_F(PointerTest, ScreenAndLocalPointsFindTheCellThatHoldsThem) {
    UIGridInventory& g = makeGrid(3, 2);
    // The cells span 144 x 96 px. {20 + 140, Top - 90} is 140 px right and 90 px down, which is
    // column 2 (96 to 144) and row 1 (48 to 96).
    struct Row {
        const char* name;
        Vector2 p;
        std::optional<At> cell;
    } screenRows[] = {
        {"first cell", {20 + 24, Top - 24}, At{0, 0}},
        {"middle of the lower row", {20 + 72, Top - 72}, At{1, 1}},
        {"last cell", {20 + 140, Top - 90}, At{2, 1}},
        {"left of the grid", {10, Top - 24}, std::nullopt},
        {"on the weapon slot", {20 + 48 * 5, Top - 24}, std::nullopt},
    };
    for (const Row& r : screenRows) {
        // Looks at the grid's own cells: a point in the middle of the weapon slot finds nothing
        // here.
        UIGridSlot* s = g.findSlotForPos(r.p);
        ASSERT_EQ(s != nullptr, r.cell.has_value()) << r.name;
        if (s) {
            EXPECT_EQ((Vector2(s->gridX, s->gridY)), Vector2(r.cell->x, r.cell->y)) << r.name;
        }
    }

    // Local points must lie strictly inside: an edge shared by two cells belongs to neither.
    Row localRows[] = {
        {"first cell", {24, -24}, At{0, 0}},
        {"just inside the last cell", {143.9f, -95.9f}, At{2, 1}},
        {"edge between columns 0 and 1", {48, -24}, std::nullopt},
        {"edge between the rows", {72, -48}, std::nullopt},
        {"the grid's top edge", {24, 0}, std::nullopt},
        {"above the grid", {24, 10}, std::nullopt},
        {"right of the grid", {150, -24}, std::nullopt},
    };
    for (const Row& r : localRows) {
        UIGridSlot* s = g.findSlotForLOCALPos(r.p);
        ASSERT_EQ(s != nullptr, r.cell.has_value()) << r.name;
        if (s) {
            EXPECT_EQ((Vector2(s->gridX, s->gridY)), Vector2(r.cell->x, r.cell->y)) << r.name;
        }

        // Clears the red left by the previous row, so the count below belongs to this point alone.
        g.resetAllColors();
        g.debugHighLightSlotByLocalPos(r.p);
        int red = 0;
        for (auto& c : g.slots) red += c->color() == host::Color::red();
        // Counting over all cells also shows that a point on an edge or outside marks nothing.
        EXPECT_EQ(red, r.cell ? 1 : 0) << r.name;
        if (s) {
            EXPECT_EQ(s->color(), host::Color::red()) << r.name;
        }
    }
}

TEST_F(PointerTest, PanelAndWeaponSlotContainTheCursor) {
    UIGridInventory& g = makeGrid(3, 2);
    // The panel is six cells wide and two high: x from 20 to 308 and y from 300 to 396. The weapon
    // slot takes its last two columns, from x = 212.
    struct Row {
        Vector2 p;
        bool panel, slot;
    } rows[] = {
        {{44, Top - 24}, true, false},               // a cell
        {{20 + 48 * 4 + 10, Top - 48}, true, true},  // the weapon slot, inside the panel
        {{20 + 48 * 6 + 1, Top - 48}, false, false},
        {{44, 299}, false, false},  // just below the panel
        {{700, 350}, false, false},
    };
    for (const Row& r : rows) {
        // The slot lies inside the panel, so a point over it counts for both; code that must tell
        // them apart has to ask for the slot as well.
        EXPECT_EQ(g.containsCursor(r.p), r.panel) << r.p.x << "," << r.p.y;
        EXPECT_EQ(g.containsCursorInCurrentWeaponSlot(r.p), r.slot) << r.p.x << "," << r.p.y;
    }
}

TEST_F(PointerTest, DropsByLocalPointAndOnTheWeaponSlotNeedAHit) {
    UIGridInventory& g = makeGrid(3, 2);
    ViewWeapon* colt = make(ItemType::WP_Colt, 7);
    ViewWeapon* ammo = make(ItemType::Ammo_SMG, 10);
    ViewWeapon* more = make(ItemType::Ammo_SMG, 5);
    ASSERT_TRUE(g.addItem(colt, false));
    ASSERT_TRUE(g.addItem(ammo, false));
    ASSERT_TRUE(g.addItem(more, false));  // merged into the stack at (1, 0)
    UIGridObject* t = tileOf(colt);

    // x = 48 is the border of columns 0 and 1, so no cell is found and the tile stays put.
    EXPECT_EQ(g.placeItemOnGrid(Vector2{48, -72}, t), PlaceOnGridResult::Failed) << "on an edge";
    EXPECT_EQ(cellX(t), 0);
    // x = 120 lies in column 2 (96 to 144) and y = -72 in row 1 (-48 to -96).
    EXPECT_EQ(g.placeItemOnGrid(Vector2{120, -72}, t), PlaceOnGridResult::Placed);
    EXPECT_EQ(cellX(t), 2);
    EXPECT_EQ(cellY(t), 1);

    // A second stack dropped by point onto the first merges.
    ViewWeapon* loose = make(ItemType::Ammo_SMG, 4);
    ASSERT_TRUE(g.addItem(loose, false));
    // 10 + 5 + 4: each later stack went whole into the first one.
    ASSERT_EQ(ammo->curClipSize, 19);

    // The weapon slot takes a drop only under the pointer.
    EXPECT_FALSE(g.placeItemOnCurrentWeaponSlot({44, Top - 24}, t));
    // A missed drop changes neither the tile's place nor the weapon in hand.
    EXPECT_FALSE(t->isInWeaponSlot());
    EXPECT_EQ(player->targetActivateWeapon.get(), nullptr);
    // The slot is empty, so the colt needs no swap and the player gets it at once.
    EXPECT_TRUE(g.placeItemOnCurrentWeaponSlot(weaponSlotPoint(g), t));
    EXPECT_TRUE(t->isInWeaponSlot());
    EXPECT_EQ(player->targetActivateWeapon.get(), colt);
}

TEST_F(PointerTest, TilesShowTheItemIconAndLieOverTheirFootprint) {
    UIGridInventory& g = makeGrid(4, 3);
    host::SceneObject* pfb = world.createObject("pfb_tile");
    pfb->transform().setParent(&templates->transform(), false);
    pfb->addComponent<host::Image>();
    pfb->addComponent<UIGridObject>();
    // Set before the first item is added, so that the tiles made below have an image to show the
    // icon on.
    g.pfb_object = pfb;
    std::shared_ptr<host::Sprite> icon = host::Sprite::create(nullptr, host::Rect(0, 0, 64, 64));
    ViewWeapon* m4 = make(ItemType::WP_M4A1, 30);  // 2 x 3
    m4->icon = icon.get();
    ViewWeapon* rifle = make(ItemType::WP_AK47, 30);  // 3 x 1

    ASSERT_TRUE(g.addItem(m4, false));
    UIGridObject* t = tileOf(m4);
    ASSERT_NE(t->img.get(), nullptr);
    EXPECT_EQ(t->img->sprite.get(), icon.get());
    // The offsets are measured from the anchor cell: a 2x3 tile reaches (2 - 1) * 48 = 48 px
    // further left and (3 - 1) * 48 = 96 px further up.
    EXPECT_EQ(t->rectTransform->offsetMin(), Vector2(-48, 0));
    EXPECT_EQ(t->rectTransform->offsetMax(), Vector2(0, 96));
    // Over cells (0..1, 0..2) on the screen: the tile's corners are those of its footprint.
    auto c = t->rectTransform->worldCorners();
    // Corner 0 is the lower-left one and corner 2 the upper-right. The grid is 144 px high with
    // its lower edge at y = 300, so its top is at 444.
    EXPECT_NEAR(c[0].x, 20, 1e-3);
    EXPECT_NEAR(c[2].x, 20 + 96, 1e-3);
    EXPECT_NEAR(c[2].y, 300 + 144, 1e-3);

    g.setCurWeapon(rifle);
    UIGridObject* w = tileOf(rifle);
    ASSERT_TRUE(w->isInWeaponSlot());
    // In the weapon slot the two extra cells of a 3x1 item are split evenly, 48 px to each side,
    // so that the tile is centred. In the grid it would reach 96 px to the left.
    EXPECT_EQ(w->rectTransform->offsetMin(), Vector2(-48, 0));
    EXPECT_EQ(w->rectTransform->offsetMax(), Vector2(48, 0));
    Vector2 centre = centreOf(w->rectTransform.get()), slot = weaponSlotPoint(g);
    EXPECT_NEAR(centre.x, slot.x, 1e-3);
    EXPECT_NEAR(centre.y, slot.y, 1e-3);

    // A bare tile on a cell shows the sprite it is given, and no tile comes without a cell.
    UIGridObject* bare = g.addItem(3, 2, 1, 1, icon.get());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->img->sprite.get(), icon.get());
    // (9, 9) lies outside the 4x3 grid, so there is no cell to hang the tile on.
    EXPECT_EQ(g.addItem(9, 9, 1, 1, icon.get()), nullptr);
}

TEST_F(PointerTest, PanelFindsItsCanvasAndShowsOrHidesItsParts) {
    UIGridInventory& g = makeGrid(3, 2);
    // The grid found this canvas among its parents when it woke; nobody assigned it.
    EXPECT_EQ(g.canvasParent.get(), canvasObj->getComponent<host::Canvas>());
    EXPECT_EQ(g.rtt.get(), host::RectTransform::find(g.sceneObject()));

    // A canvas set in the scene is kept.
    host::SceneObject* other = world.createObject("OtherCanvas");
    host::Canvas& otherCanvas = other->addComponent<host::Canvas>();
    g.canvasParent = &otherCanvas;
    // Fills an empty reference only, so the canvas assigned above stays although the grid still
    // lies under the first one.
    g.findCanvasParentIfNeeded();
    EXPECT_EQ(g.canvasParent.get(), &otherCanvas);

    host::SceneObject* label = rectObject("Label", &g.sceneObject(), {0, 1}, {0, 0}, {0, 0}, {96, 20});
    g.txtLabel = &label->addComponent<host::Text>();
    g.setLabel("Enemy inventory");
    EXPECT_EQ(g.txtLabel->text(), "Enemy inventory");

    host::SceneObject* funds = rectObject("Funds", &g.sceneObject(), {0, 0}, {0, 0}, {0, 0}, {96, 20});
    g.fundsDisplay = &funds->addComponent<UIInventoryFundsDisplay>();
    g.setFundsDisplayVisible(false);
    EXPECT_FALSE(funds->activeSelf());
    g.setFundsDisplayVisible(true);
    EXPECT_TRUE(funds->activeSelf());

    g.setWeaponSlotVisible(false);
    EXPECT_FALSE(g.currentWeaponSlot->sceneObject().activeSelf());
    g.setWeaponSlotVisible(true);
    EXPECT_TRUE(g.currentWeaponSlot->sceneObject().activeSelf());

    // A grid without those parts is left alone.
    UIGridInventory& bare = makeGrid(1, 1, false);
    // The label and funds display were not assigned either, so each call below meets a null part
    // and must return without touching the panel itself.
    bare.currentWeaponSlot = nullptr;
    bare.setWeaponSlotVisible(false);
    bare.setFundsDisplayVisible(false);
    bare.setLabel("x");
    EXPECT_TRUE(bare.sceneObject().activeSelf());
}

// Adds a touch canvas with its heal and eat buttons, each with a text for the amount. They are
// built in the constructor, so they exist before a test makes its grid.
struct TouchTest : GridWorld {
    TouchInputCanvas* touch = nullptr;
    SmartButton* heal = nullptr;
    SmartButton* eat = nullptr;
    host::Text* healCount = nullptr;
    host::Text* eatCount = nullptr;

    TouchTest() {
        host::SceneObject* c = world.createObject("TouchInput");
        touch = &c->addComponent<TouchInputCanvas>();
        heal = &button(c, "bt_heal", healCount);
        eat = &button(c, "bt_eat", eatCount);
        touch->bt_heal = heal;
        touch->bt_eat = eat;
        touch->txt_healables_amount = healCount;
        touch->txt_eatables_amount = eatCount;
    }
    // Builds a button with a text child and hands the text back through counter, so the caller can
    // wire both into the canvas.
    SmartButton& button(host::SceneObject* parent, const char* name, host::Text*& counter) {
        host::SceneObject* b = world.createObject(name);
        b->transform().setParent(&parent->transform(), false);
        host::SceneObject* t = world.createObject("count");
        t->transform().setParent(&b->transform(), false);
        counter = &t->addComponent<host::Text>();
        return b->addComponent<SmartButton>();
    }
    // Reads the button's own active flag, so a hidden parent does not change the answer.
    bool shown(SmartButton* b) { return b->sceneObject().activeSelf(); }
};

TEST_F(TouchTest, HealAndEatButtonsFollowThePlayersGrid) {
    UIGridInventory& g = makeGrid(3, 2);
    UIGridInventory& crate = makeGrid(3, 2, false);
    ViewWeapon* stew = make(ItemType::Food_CanBeefStew, 3);
    ASSERT_TRUE(g.addItem(stew, false));
    EXPECT_TRUE(shown(eat));
    // The number is the sum of charges, not of tiles: one tin with three charges shows 3.
    EXPECT_EQ(eatCount->text(), "3");
    EXPECT_FALSE(shown(heal));
    EXPECT_EQ(healCount->text(), "0");

    ASSERT_TRUE(g.addItem(make(ItemType::Medical_Bandage, 2), false));
    ASSERT_TRUE(g.addItem(make(ItemType::WP_Colt, 7), false));  // not counted anywhere
    EXPECT_TRUE(shown(heal));
    EXPECT_EQ(healCount->text(), "2");

    // Each call spends one charge. The third uses up the stew, which hides the button and resets
    // its count.
    ASSERT_TRUE(g.useEatableItem());
    ASSERT_TRUE(g.useEatableItem());
    ASSERT_TRUE(g.useEatableItem());
    EXPECT_FALSE(shown(eat));
    EXPECT_EQ(eatCount->text(), "0");

    // Moving the bandages out of the player's grid hides the heal button; the crate's own
    // changes never touch the buttons.
    ASSERT_EQ(crate.placeItemOnGrid(crate.findSlotByGridPos(0, 0), g.objects.front().get()),
              PlaceOnGridResult::Placed);
    // Once the stew is gone the bandage is the first tile in the list, so that is what the drop
    // moved. Leaving the player's grid has to refresh the buttons as well, not just arriving in
    // it.
    EXPECT_FALSE(shown(heal));
    ASSERT_TRUE(crate.addItem(make(ItemType::Food_CanBeefStew, 5), false));
    EXPECT_FALSE(shown(eat));

    // On a phone continuing from the pause menu brings the buttons back.
    host::App::setPhone(true);
    // Hidden by hand to stand for the paused state.
    touch->sceneObject().setActive(false);
    TouchInputCanvas::showTouchInput();
    EXPECT_TRUE(touch->sceneObject().activeSelf());
    // The phone flag is static and would carry over into later tests.
    host::App::setPhone(false);
}

// Loads the message box scene and builds a funds display on demand. Preferences are switched to
// memory before and after each test, and the amounts below count from zero.
struct FundsTest : GridWorld {
    UIInventoryFundsDisplay* funds = nullptr;
    host::Text* txt = nullptr;
    UIMessageBox* box = nullptr;

    FundsTest() {
        host::Prefs::useMemoryOnly();
        world.addSceneFolder(ASHGROVE_SOURCE_DIR "/content/scenes");
        // Additive loading keeps the objects GridWorld has made. EXPECT is used because gtest's
        // ASSERT macros cannot return from a constructor.
        EXPECT_TRUE(world.loadSceneNow("Module_MessageBox", host::LoadSceneMode::Additive));
        box = UIMessageBox::Singleton.get();
    }
    ~FundsTest() override { host::Prefs::useMemoryOnly(); }
    void makeDisplay() {
        host::SceneObject* o = world.createObject("Funds");
        // Kept inactive until its text is assigned, so the display does not wake with a null text.
        o->setActive(false);
        txt = &o->addComponent<host::Text>();
        funds = &o->addComponent<UIInventoryFundsDisplay>();
        funds->txt = txt;
        o->setActive(true);
    }
    static std::string line(int n) {
        return "FUNDS: <color=yellow>" + std::to_string(n) + "C</color> <color=green>[GET MORE]</color>";
    }
    bool boxShown() { return UIMessageBox::isMessageBoxVisibleSafe(); }
};

TEST_F(FundsTest, MoneyLineCatchesUpAtStartThenRunsAtAThousandASecond) {
    // Added before the display exists, so there is a difference to catch up on at start.
    PlayerSettings::addMoney(250);
    makeDisplay();
    world.step();  // start: the catch-up steps reach 250 at once
    EXPECT_EQ(txt->text(), line(250));
    EXPECT_EQ(funds->curInt, 250);

    // The target is now 1750. No frame is stepped from here on, so the runLerp calls alone move
    // the shown amount: half a second adds 500 and gives 750.
    PlayerSettings::addMoney(1500);
    funds->runLerp(0.5f, false);
    EXPECT_EQ(txt->text(), line(750));
    funds->runLerp(0.5f, false);
    // From 1250 another 0.75 s would reach 2000; the amount stops at the target of 1750.
    funds->runLerp(0.75f, false);
    EXPECT_EQ(txt->text(), line(1750));

    // Unchanged whole part: no redraw unless forced.
    txt->setText("stale");
    // The amount is already at its target, so the text is not rewritten and the planted word
    // survives. refreshText(true) writes it regardless.
    funds->runLerp(0.1f, false);
    EXPECT_EQ(txt->text(), "stale");
    funds->refreshText(true);
    EXPECT_EQ(txt->text(), line(1750));

    // Spending counts down the same way.
    ASSERT_TRUE(PlayerSettings::tryBuy(1000));
    // The target drops to 750; a quarter of a second takes 250 off 1750.
    funds->runLerp(0.25f, false);
    EXPECT_EQ(txt->text(), line(1500));
}

TEST_F(FundsTest, TappingOffersAVideoAndEachOutcomeIsTold) {
    makeDisplay();
    // Lets the display start before it is tapped.
    world.step();
    ASSERT_NE(box, nullptr);
    funds->onClicked();
    EXPECT_TRUE(boxShown());
    EXPECT_EQ(box->txtLabel->text(), "Free bonus!");
    EXPECT_EQ(box->txtBody->text(), "Would you like to get extra 500C for watching a short video ad?");
    box->onClicked_no();
    EXPECT_FALSE(boxShown());

    // Yes asks for a video; with none loaded the outcome is a failure, told on the next frame.
    funds->onClicked();
    box->onClicked_yes();
    EXPECT_TRUE(boxShown());
    // The result arrives with this step, so the new texts cannot be checked before it.
    world.step();
    EXPECT_EQ(box->txtLabel->text(), "Info");
    EXPECT_EQ(box->txtBody->text(), "Ad not available right now, try again later");
    EXPECT_EQ(PlayerSettings::getMoney(), 0);
    box->onClicked_yes();
    EXPECT_FALSE(boxShown());

    // Feeds each result straight to the handler, without asking for a video.
    struct Row {
        MyAdResult result;
        const char* text;  // null: no box
        // The total balance after the row, not the gain. The rows share one balance, so the paying
        // result comes last; placed earlier, it would raise the figures of the rows after it.
        int money;
    } rows[] = {
        {MyAdResult::Skipped, "You have canceled the ad!", 0},
        {MyAdResult::Bad, nullptr, 0},
        {MyAdResult::Finished, "Bonus awarded! Good job!", 500},
    };
    for (const Row& r : rows) {
        funds->reward_ad_handler(r.result);
        // A bad result opens no box from this handler and pays nothing.
        EXPECT_EQ(boxShown(), r.text != nullptr) << host::enumName(r.result);
        if (r.text) {
            EXPECT_EQ(box->txtBody->text(), r.text);
        }
        EXPECT_EQ(PlayerSettings::getMoney(), r.money) << host::enumName(r.result);
        // Closes the box so that the next row starts with none shown; otherwise a row that expects
        // no box would see the previous one.
        box->hideMessageBox();
    }
}

}  // namespace
