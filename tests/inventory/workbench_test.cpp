// The crafting screen and the building panel from their module scenes, over the player's grid of
// the inventory screen.
#include "items/Workbench.h"

#include <gtest/gtest.h>

#include "inventory/screen_fixture.h"
#include "items/Buildable.h"
#include "ui/hud/UIGameLog.h"
#include "ui/inventory/UIBuilding.h"
#include "ui/missions/MissionManager.h"
#include "ui/workbench/UICanvasWorkbench.h"

namespace {

using IT = ItemType;
using host::enumName;

// Loads the inventory and workbench screens together, because crafting takes from the player's
// stock and pays into it. The shared bench is of the making kind; tests create the others with
// makeBench.
struct WorkbenchTest : ScreenWorld {
    WorkbenchTest() {
        // A kind without a template cannot be made, so the kinds the tests craft with are added
        // here. WP_Crossbow and Tire are not in this list, and two tests below depend on their
        // being unknown.
        for (IT t : {IT::Matchbox, IT::MetalPipe, IT::Wood, IT::GunBarrel, IT::GunTriggerMechanism,
                     IT::Meat_Raw, IT::Wing_Raw, IT::Food_Sausage, IT::Lighter, IT::MetalSheet})
            addTemplate(t, WPAnimGroup::SMG, 1, 100, 1, 1, enumName(t));
        addTemplate(IT::WP_BaseballBat_Nails, WPAnimGroup::Axe, 1, 1, 2, 1, "Nail bat");
        loadInventory();
        loadModule("Module_UI_Workbench");
        world.step();
        bench = &makeBench(WorkbenchType::Workbench_Creating);
    }
    // Dereferences the singleton, so it must not be called once the screen has been destroyed.
    UICanvasWorkbench& wb() { return *UICanvasWorkbench::Singleton; }
    Workbench* bench = nullptr;
    Workbench& makeBench(WorkbenchType t) {
        Workbench& b = world.createObject("Bench")->addComponent<Workbench>();
        b.type = t;
        return b;
    }
    // ASSERT_TRUE returns from this helper alone; after a failed add the test runs on with less
    // stock than it expects.
    void give(IT t, int n) { ASSERT_TRUE(screen().addToPlayerInv(make(t, n))) << enumName(t); }
    int has(IT t) { return UICanvasGridInventories::safeCountAmmo(t); }
    IT shownProduct() { return wb().showingRecipe.tg; }
    // The caption doubles as the result of the stock check, and the tests read it to see whether
    // the shown recipe can be made.
    std::string caption() { return wb().txtCraftButton->text(); }
    // Taps the button in the scene, which covers its wiring too; a direct call to onClickedCraft
    // goes past that.
    void pressCraft() {
        host::SceneObject* b = world.find("btCraft");
        ASSERT_NE(b, nullptr);
        tapOn(*b);
    }
};

TEST_F(WorkbenchTest, CarouselWrapsAndKeepsItsPlaceAcrossBenches) {
    EXPECT_FALSE(UICanvasWorkbench::isWorkbenchUIVisible());
    bench->onPlayerInteraction(player);  // the player's use button on the bench
    EXPECT_TRUE(UICanvasWorkbench::isWorkbenchUIVisible());
    ASSERT_EQ(wb().recipes.size(), 21u);
    EXPECT_EQ(shownProduct(), IT::Ammo_SMG);
    EXPECT_EQ(wb().showingRecipe.tgCount, 30);
    EXPECT_EQ(wb().txtLabelAction->text(), "What would you like to craft?");
    // One step back from index 0 wraps to index 20, the last of the 21 recipes.
    tapOn(*world.find("btPrev"));
    EXPECT_EQ(shownProduct(), IT::WP_BaseballBat_Nails);
    // Copies of the references outlive the screen's own list and turn false when the items are
    // destroyed.
    const std::vector<host::Ref<ViewWeapon>> before = wb().showing;
    ASSERT_FALSE(before.empty());
    for (const host::Ref<ViewWeapon>& r : before) ASSERT_TRUE(r);
    wb().onClickedRecipeNext();  // no frame ends between the two recipes
    for (const host::Ref<ViewWeapon>& r : before) EXPECT_FALSE(r) << "the last recipe's items are gone at once";
    EXPECT_EQ(wb().inv_req->objects.size(), wb().showing.size());
    wb().onClickedRecipePrev();
    tapOn(*world.find("btNext"));
    EXPECT_EQ(shownProduct(), IT::Ammo_SMG);
    // Five steps from index 0 lead to index 5, which closing the screen does not reset.
    for (int i = 0; i < 5; ++i) wb().onClickedRecipeNext();
    EXPECT_EQ(shownProduct(), IT::WP_AK47u);  // recipe 6
    wb().onClickedClose();
    EXPECT_FALSE(UICanvasWorkbench::isWorkbenchUIVisible());

    // 5 mod 2: the grill shows its second recipe; the making bench then its second.
    UICanvasWorkbench::showUIWorkbenchSafe(&makeBench(WorkbenchType::Workbench_Grill));
    ASSERT_EQ(wb().recipes.size(), 2u);
    EXPECT_EQ(wb().curRep, 1);
    ASSERT_EQ(wb().showingRecipe.ingredients.size(), 1u);
    EXPECT_EQ(wb().showingRecipe.ingredients[0].item, IT::Wing_Raw);
    EXPECT_EQ(wb().txtLabelAction->text(), "What would you like to cook?");
    UICanvasWorkbench::showUIWorkbenchSafe(bench);
    // The grill has changed the kept index itself from 5 to 1, so the making bench comes back at
    // its second recipe and not at its sixth.
    EXPECT_EQ(shownProduct(), IT::Ammo_Pistol_9mm);
    // The screen was opened three times, once by using the bench and twice directly, and the task
    // stands at 1.
    EXPECT_EQ(MissionManager::Singleton()->valueOf(MissionTask::UseWorkbench), 1);
}

TEST_F(WorkbenchTest, CaptionsAndModesByKind) {
    struct Row {
        WorkbenchType kind;
        size_t recipes;
        const char* question;
        InvShowMode mode;
        const char* notEnough;
    } rows[] = {
        {WorkbenchType::Workbench_Creating, 21, "What would you like to craft?", InvShowMode::Craft,
         "You don't have enough items."},
        {WorkbenchType::Workbench_Bowmaker, 2, "What would you like to craft?", InvShowMode::Craft,
         "You don't have enough items."},
        {WorkbenchType::Workbench_Grill, 2, "What would you like to cook?", InvShowMode::Craft,
         "You don't have enough ingredients."},
        {WorkbenchType::Workbench_Scrapping, 9, "What do you want to scrap into BASE MATERIALS?",
         InvShowMode::Scrap, "You don't have this item."},
    };
    for (const Row& r : rows) {
        // The index is kept between benches, so it is reset to start each kind at its first
        // recipe.
        wb().curRep = 0;
        UICanvasWorkbench::showUIWorkbenchSafe(&makeBench(r.kind));
        EXPECT_EQ(wb().recipes.size(), r.recipes) << enumName(r.kind);
        EXPECT_EQ(wb().txtLabelAction->text(), r.question) << enumName(r.kind);
        EXPECT_EQ(wb().inv_req->bShowPrices, r.mode) << enumName(r.kind);
        // The player holds nothing during these rows, so each kind shows its own text for missing
        // items.
        EXPECT_EQ(caption(), r.notEnough) << enumName(r.kind);
    }
    // A bench without a kind has nothing to offer, and crafting there does nothing.
    UICanvasWorkbench::showUIWorkbenchSafe(&makeBench(WorkbenchType::NotSet));
    // With no recipes there is no index to bring into range and no product to show, so both the
    // list and the grid have to come out empty.
    EXPECT_TRUE(wb().recipes.empty());
    EXPECT_TRUE(wb().inv_req->objects.empty());
    EXPECT_EQ(caption(), "You don't have enough items.");
    // Wood is held so that a craft which took something would show in the count.
    give(IT::Wood, 10);
    wb().onClickedCraft();
    world.step();
    EXPECT_EQ(has(IT::Wood), 10);
}

TEST_F(WorkbenchTest, UsingABenchOfAnyKindOpensTheScreen) {
    // Hidden first, so that the screen being active afterwards is the work of the bench without a
    // kind.
    wb().sceneObject().setActive(false);
    Workbench& unset = makeBench(WorkbenchType::NotSet);
    unset.onPlayerInteraction(player);
    EXPECT_TRUE(wb().sceneObject().activeSelf());
    EXPECT_EQ(unset.getHint(), "Press USE to interact");
    EXPECT_FALSE(unset.isCarryable());

    // A new recipe is nothing made of nothing, with a list ready to fill.
    WorkbenchRecipe r;
    EXPECT_EQ(r.tg, IT::None);
    EXPECT_EQ(r.tgCount, 0);
    EXPECT_TRUE(r.ingredients.empty());
    WorkbenchIngredient i;
    EXPECT_EQ(i.item, IT::None);
    EXPECT_EQ(i.cnt, 0);

    // Without the screen, using a bench does nothing.
    host::destroy(&wb().sceneObject());
    world.step();
    // Fatal, so the last call is made only with the screen really gone. wb() would dereference
    // null from here on.
    ASSERT_EQ(UICanvasWorkbench::Singleton.get(), nullptr);
    bench->onPlayerInteraction(player);
}

// The first recipe turns four matchboxes and one pipe into 30 rounds. The stock is exactly that,
// so one press brings both to 0 and a second press has nothing to take; the three wood are no part
// of it and stay.
TEST_F(WorkbenchTest, CraftingTakesAndGivesExactCounts) {
    give(IT::Matchbox, 4);
    give(IT::MetalPipe, 1);
    give(IT::Wood, 3);
    UICanvasWorkbench::showUIWorkbenchSafe(bench);
    EXPECT_EQ(caption(), "Craft!");
    // The recipe grid: the product in the weapon slot, the ingredients with the player's stock.
    UIGridInventory& g = *wb().inv_req;
    // The product comes first, then one tile for each ingredient: 1 + 2 = 3. The indexes below
    // rely on that order.
    ASSERT_EQ(g.objects.size(), 3u);
    EXPECT_TRUE(g.objects[0]->isInWeaponSlot());
    EXPECT_EQ(g.objects[0]->txtPrice->text(), "");
    EXPECT_EQ(g.objects[0]->txtBot->text(), "30");
    EXPECT_EQ(g.objects[1]->txtPrice->text(), "has 4");
    EXPECT_EQ(g.objects[1]->txtPrice->color, host::Color::green());

    pressCraft();
    EXPECT_EQ(has(IT::Matchbox), 0);
    EXPECT_EQ(has(IT::MetalPipe), 0);
    EXPECT_EQ(has(IT::Ammo_SMG), 30);
    EXPECT_EQ(has(IT::Wood), 3);
    EXPECT_EQ(MissionManager::Singleton()->valueOf(MissionTask::CreateSomethingAtWorkbench), 1);
    world.step();  // the physics step shows the stock anew
    EXPECT_EQ(caption(), "You don't have enough items.");
    EXPECT_EQ(wb().inv_req->objects[1]->txtPrice->text(), "has 0");
    EXPECT_EQ(wb().inv_req->objects[1]->txtPrice->color, host::Color::red());
    pressCraft();
    EXPECT_EQ(has(IT::Ammo_SMG), 30);

    // Bolts come two at a time, as one stack.
    UICanvasWorkbench::showUIWorkbenchSafe(&makeBench(WorkbenchType::Workbench_Bowmaker));
    // The index is set directly, and scrollRecipes(0) then shows that recipe without moving on
    // from it.
    wb().curRep = 1;
    wb().scrollRecipes(0);
    give(IT::MetalPipe, 1);
    // The pipe arrives after the recipe was shown, so the stock is checked again by hand instead
    // of waiting for a step.
    wb().recheckHasAllItems();
    EXPECT_EQ(caption(), "Craft!");
    wb().onClickedCraft();
    EXPECT_EQ(has(IT::Ammo_Bolt), 2);
    // One wood goes into the pair of bolts, 3 to 2.
    EXPECT_EQ(has(IT::Wood), 2);
}

TEST_F(WorkbenchTest, ScrappingTheHeldRifleGivesItsParts) {
    // The rifle lies in the hands slot and not among the cells, so both the stock count and the
    // taking have to include the hands.
    screen().inv->setCurWeapon(make(IT::WP_AK47, 30));
    UICanvasWorkbench::showUIWorkbenchSafe(&makeBench(WorkbenchType::Workbench_Scrapping));
    for (int i = 0; i < 5; ++i) wb().onClickedRecipeNext();
    ASSERT_EQ(shownProduct(), IT::WP_AK47);
    EXPECT_EQ(caption(), "Scrap into base parts!");
    UIGridInventory& g = *wb().inv_req;
    // The roles turn round when scrapping: the first tile is the item given up and shows the
    // stock, while the tiles after it are the parts received.
    EXPECT_EQ(g.objects[0]->txtPrice->text(), "has 1");
    EXPECT_EQ(g.objects[1]->txtPrice->text(), "Gives ");
    EXPECT_EQ(g.objects[1]->txtBot->color, host::Color::yellow());
    wb().onClickedCraft();
    world.step();
    EXPECT_EQ(screen().getPlayerWeapon(), nullptr);
    EXPECT_EQ(has(IT::WP_AK47), 0);
    EXPECT_EQ(has(IT::GunBarrel), 1);
    EXPECT_EQ(has(IT::GunTriggerMechanism), 1);
    EXPECT_EQ(MissionManager::Singleton()->valueOf(MissionTask::ScrapSomethingAtScrapbench), 1);
}

TEST_F(WorkbenchTest, NothingIsMadeFromWhatIsNoLongerThere) {
    // A product the game cannot make (no crossbow template) is never craftable, whatever is held.
    give(IT::Wood, 10);
    give(IT::GunBarrel, 1);
    UICanvasWorkbench::showUIWorkbenchSafe(&makeBench(WorkbenchType::Workbench_Bowmaker));
    ASSERT_EQ(shownProduct(), IT::WP_Crossbow);
    EXPECT_EQ(caption(), "You don't have enough items.");
    wb().onClickedCraft();
    EXPECT_EQ(has(IT::Wood), 10);
    EXPECT_EQ(has(IT::GunBarrel), 1);

    // Ingredients that go after the recipe was shown: the press takes nothing and gives nothing.
    give(IT::MetalPipe, 2);
    // The kept index also works as a way in: 2 is within the 21 recipes, so the bench opens at its
    // third.
    wb().curRep = 2;
    UICanvasWorkbench::showUIWorkbenchSafe(bench);  // recipe 3: a barrel from two pipes
    ASSERT_EQ(shownProduct(), IT::GunBarrel);
    EXPECT_EQ(caption(), "Craft!");
    // Takes one of the two pipes behind the screen's back, after the caption has said Craft! The
    // craft has to count the stock again before it takes anything.
    UICanvasGridInventories::safeTakeAmmo(IT::MetalPipe, 1);
    wb().onClickedCraft();
    EXPECT_EQ(has(IT::MetalPipe), 1);
    // This barrel is the one given at the start; a second would mean that the craft had gone
    // through.
    EXPECT_EQ(has(IT::GunBarrel), 1);
    // No step runs before this line, so the failed press itself has brought the caption up to
    // date.
    EXPECT_EQ(caption(), "You don't have enough items.");
}

TEST_F(WorkbenchTest, RecipeTilesCannotBeDraggedAway) {
    give(IT::Matchbox, 4);
    UICanvasWorkbench::showUIWorkbenchSafe(bench);
    screen().show_PlayerInventory();  // both screens shown: the player's grid is a target
    UIGridObject* ing = wb().inv_req->objects[1].get();
    const int before = static_cast<int>(screen().inv->objects.size());
    // Makes sure the tile is the topmost object under the pointer. Otherwise the drag would miss
    // it, and the checks below would pass without testing anything.
    ASSERT_EQ(host::EventSystem::raycastTop(centreOf(ing->insideSlot->sceneObject())), &ing->sceneObject());
    host::LogCapture log;
    dragTile(ing, cellPoint(*screen().inv, 6, 4));
    // A tile that stays put could also have been moved and sent back; the absent message shows
    // that no move was made on release.
    EXPECT_FALSE(log.containsPart(host::LogLevel::Info, "OnPointerUp: moving"));
    EXPECT_EQ(ing->grid(), wb().inv_req.get());
    EXPECT_EQ(static_cast<int>(screen().inv->objects.size()), before);
    EXPECT_EQ(has(IT::Matchbox), 4);
}

// ---- the building panel ----------------------------------------------------------------------

struct BuildingTest : WorkbenchTest {
    UIBuilding& panel() { return *UIBuilding::Singleton; }
    Buildable& wall(std::vector<RequiredItem> reqs) {
        Buildable& b = world.createObject("Wall")->addComponent<Buildable>();
        b.uiName = "Wooden wall";
        b.reqs = std::move(reqs);
        return b;
    }
    // Reads the rows in the panel's order. A row's text is the needed count followed by the held
    // count in brackets.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (const auto& r : panel().items) out.push_back(r->txt->text());
        return out;
    }
};

TEST_F(BuildingTest, RowsShowWhatIsNeededAndWhatIsHeld) {
    ASSERT_NE(UIBuilding::Singleton.get(), nullptr);
    EXPECT_FALSE(panel().sceneObject().activeSelf());
    give(IT::Wood, 2);
    // A kind the catalogue does not know gets no row.
    UIBuilding::showForSafe(&wall({{IT::Wood, 4}, {IT::Tire, 1}, {IT::MetalPipe, 1}}));
    EXPECT_TRUE(panel().sceneObject().activeInHierarchy());
    EXPECT_EQ(panel().txtName->text(), "Wooden wall");
    // Three requirements give two rows: Tire is left out, so the pipe moves up to index 1. The
    // player has 2 of 4 wood and 0 of 1 pipe.
    EXPECT_EQ(rows(), (std::vector<std::string>{"x4(2)", "x1(0)"}));
    EXPECT_EQ(panel().items[0]->txt->color, host::Color::red());
    EXPECT_FALSE(panel().bRequirementsMet);

    give(IT::Wood, 4);
    give(IT::MetalPipe, 3);
    // The panel is already open when the stock changes, so the rows are brought up to date by this
    // call: wood is now 2 + 4 = 6.
    panel().checkRequirements(CheckRequirementsMode::OnlyCheck);
    EXPECT_EQ(rows(), (std::vector<std::string>{"x4(6)", "x1(3)"}));
    EXPECT_EQ(panel().items[0]->txt->color, host::Color::green());
    EXPECT_TRUE(panel().bRequirementsMet);
    // Takes the needed counts and not all that is held: 6 - 4 = 2 wood and 3 - 1 = 2 pipes remain.
    panel().takeRequirementsFromInventory();
    EXPECT_EQ(has(IT::Wood), 2);
    EXPECT_EQ(has(IT::MetalPipe), 2);

    UIBuilding::showForSafe(&wall({}));
    EXPECT_TRUE(rows().empty());
    // An empty list of requirements counts as met.
    EXPECT_TRUE(panel().bRequirementsMet);
    UIBuilding::hideSafe();
    EXPECT_FALSE(panel().sceneObject().activeSelf());
    EXPECT_TRUE(panel().items.empty());
}

TEST_F(BuildingTest, MissingItemsGoToTheLogOnOneLine) {
    loadModule("BaseGame");
    world.step();
    give(IT::Wood, 1);
    UIBuilding::showForSafe(&wall({{IT::Wood, 4}, {IT::MetalPipe, 1}}));
    panel().checkRequirements(CheckRequirementsMode::PrintMissingStuff);
    UIGameLog& log = *UIGameLog::Singleton;
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(log.entries.empty());
    UIGameLogEntry* line = log.entries.back().get();
    // The line names what is still missing, not what is needed: 4 - 1 = 3 wood and 1 - 0 = 1 pipe.
    EXPECT_EQ(line->txtText->text(), "You need Wood (3), MetalPipe (1)");
    EXPECT_EQ(line->txtText->color, host::Color::yellow());
    EXPECT_EQ(line->txtText->fontStyle, host::FontStyle::Italic);
    EXPECT_TRUE(line->bCanStack);
}

}  // namespace
