/*
 * Runs the crafting screen from opening to handing over the result. Opening it picks a recipe list
 * by the workbench's kind, and paging shows one recipe of that list through temporary display
 * items in the grid. The shown recipe is kept as a copy, and both the requirement check and the
 * craft step work from that copy and the player's inventory, not from the display items. A craft
 * only marks the screen stale; the next fixed update redraws it. The current kind must be set
 * before a recipe is shown, because it decides the captions and which side of a recipe is taken.
 */
#include "ui/workbench/UICanvasWorkbench.h"

#include <map>

#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"
#include "ui/inventory/UICanvasGridInventories.h"
#include "ui/inventory/UIGridInventory.h"

HOST_REGISTER(UICanvasWorkbench)

using IT = ItemType;

namespace {

// Scrapping turns a recipe round: tg is what the player gives up and the ingredients are what
// comes out. Code that takes or gives items has to ask this first.
bool isScrapping(WorkbenchType t) {
    return t == WorkbenchType::Workbench_Scrapping;
}

// What a craft takes, summed by kind: for scrapping the item scrapped, else the ingredients.
std::map<ItemType, int64_t> takenBy(const WorkbenchRecipe& r, WorkbenchType kind) {
    // Summing by kind matters when a recipe lists one kind twice: entries of 2 and 3 must be
    // checked as 5, since each alone could pass with only 3 in the inventory. The 64-bit sums keep
    // such additions from overflowing.
    std::map<ItemType, int64_t> need;
    if (isScrapping(kind)) {
        need[r.tg] += r.tgCount;
    } else {
        for (const WorkbenchIngredient& i : r.ingredients) need[i.item] += i.cnt;
    }
    return need;
}

}  // namespace

// The tables are function statics, so the returned pointers stay valid for later calls. A null
// result is normal for a kind without texts, and callers have to handle it.
const UICanvasWorkbench::KindTexts* UICanvasWorkbench::textsFor(WorkbenchType t) {
    static const KindTexts craft{"What would you like to craft?", "Craft!", "You don't have enough items."};
    static const KindTexts cook{"What would you like to cook?", "Cook!",
                                "You don't have enough ingredients."};
    static const KindTexts scrap{"What do you want to scrap into BASE MATERIALS?", "Scrap into base parts!",
                                 "You don't have this item."};
    switch (t) {
        case WorkbenchType::Workbench_Creating:
        case WorkbenchType::Workbench_Bowmaker:
            return &craft;
        case WorkbenchType::Workbench_Grill:
            return &cook;
        case WorkbenchType::Workbench_Scrapping:
            return &scrap;
        default:
            return nullptr;
    }
}

void UICanvasWorkbench::awake() {
    Singleton = this;
    sceneObject().setActive(false);
}

void UICanvasWorkbench::onDestroy() {
    // Cleared only if it still points here, so destroying an older screen does not unpublish a
    // newer one.
    if (Singleton == this) Singleton.reset();
}

void UICanvasWorkbench::showUIWorkbenchSafe(Workbench* wb) {
    UICanvasWorkbench* s = Singleton.get();
    if (!s) return;
    // Activated before onShow fills it, as awake left the screen hidden.
    s->sceneObject().setActive(true);
    s->onShow(wb);
}

bool UICanvasWorkbench::isWorkbenchUIVisible() {
    UICanvasWorkbench* s = Singleton.get();
    return s && s->sceneObject().activeInHierarchy();
}

// Only hides the screen. The recipes, the display items and curRep stay as they are until the next
// onShow.
void UICanvasWorkbench::onClickedClose() {
    sceneObject().setActive(false);
}

void UICanvasWorkbench::onShow(Workbench* wb) {
    recipes.clear();
    // A null workbench gives NotSet, which leaves the recipe list empty, so scrollRecipes ends in
    // its empty branch.
    curType = wb ? wb->type : WorkbenchType::NotSet;
    PlayerExpSkillsEvents::onPlayerOpenedWorkbench(TestVMAnim::Singleton.get(), wb);
    InvShowMode mode = InvShowMode::Craft;
    switch (curType) {
        case WorkbenchType::Workbench_Creating:
            setupRecipes_Creating();
            break;
        case WorkbenchType::Workbench_Bowmaker:
            setupRecipes_Bows();
            break;
        case WorkbenchType::Workbench_Grill:
            setupRecipes_Cooking();
            break;
        case WorkbenchType::Workbench_Scrapping:
            setupRecipes_Scrapping();
            mode = InvShowMode::Scrap;
            break;
        default:
            break;
    }
    UIGridInventory* grid = inv_req.get();
    // For a kind without texts the question and the grid's price mode keep their previous values.
    if (const KindTexts* texts = textsFor(curType)) {
        if (host::Text* t = txtLabelAction.get()) t->setText(texts->question);
        if (grid) grid->setShowPrices(mode);
    }
    if (grid) grid->bPlayerInventory = false;
    // Offset 0 shows the recipe at the kept curRep, brought into the range of the new list.
    scrollRecipes(0);
}

void UICanvasWorkbench::addRecipe(ItemType tg, int32_t tgCount, ItemType i1, int32_t c1, ItemType i2,
                                  int32_t c2, ItemType i3, int32_t c3, ItemType i4, int32_t c4) {
    WorkbenchRecipe r;
    r.tg = tg;
    r.tgCount = tgCount;
    // Pairs keep their order and are not merged here; takenBy adds up repeated kinds later.
    for (auto [k, c] : {std::pair{i1, c1}, std::pair{i2, c2}, std::pair{i3, c3}, std::pair{i4, c4}})
        if (k != IT::None) r.ingredients.push_back({k, c});
    recipes.push_back(std::move(r));
}

// List order is paging order. Some products are ingredients of later recipes, such as GunBarrel
// for WP_MP40, but only direct ingredients count: metal pipes do not stand in for a missing
// barrel.
void UICanvasWorkbench::setupRecipes_Creating() {
    addRecipe(IT::Ammo_SMG, 30, IT::Matchbox, 4, IT::MetalPipe, 1);
    addRecipe(IT::Ammo_Pistol_9mm, 30, IT::Lighter, 4, IT::MetalPipe, 1);
    addRecipe(IT::GunBarrel, 1, IT::MetalPipe, 2);
    addRecipe(IT::GunTriggerMechanism, 1, IT::ElectricMotor, 1, IT::Lighter, 1);
    addRecipe(IT::WP_MP40, 1, IT::GunBarrel, 1, IT::GunTriggerMechanism, 1, IT::Wood, 4);
    addRecipe(IT::WP_AK47u, 1, IT::GunBarrel, 2, IT::GunTriggerMechanism, 1, IT::Wood, 1);
    addRecipe(IT::WP_Colt, 1, IT::GunBarrel, 1, IT::GunTriggerMechanism, 1);
    addRecipe(IT::Grenade_Stick, 1, IT::Matchbox, 4, IT::MetalPipe, 1, IT::Wood, 1);
    addRecipe(IT::Grenade_Pineapple, 1, IT::Matchbox, 4, IT::MetalPipe, 1);
    addRecipe(IT::Lens, 1, IT::Glass_Shards, 10);
    addRecipe(IT::Flashlight, 1, IT::Lens, 2, IT::Battery, 2, IT::MetalPipe, 1);
    addRecipe(IT::Glue, 1, IT::Bone, 2);
    addRecipe(IT::Medical_Bandage, 1, IT::PlantFibers, 2);
    addRecipe(IT::Medical_Medkit, 1, IT::Medical_Bandage, 1, IT::Medical_Pills, 1);
    addRecipe(IT::MotorTrap, 1, IT::ElectricMotor, 1, IT::Battery, 1, IT::MetalSheet, 1, IT::Glue, 1);
    addRecipe(IT::WP_GrenadeLauncherDIY, 1, IT::GunBarrel, 2, IT::GunTriggerMechanism, 2, IT::MetalPipe, 2);
    addRecipe(IT::WP_DoubleShotgun, 1, IT::GunBarrel, 1, IT::GunTriggerMechanism, 2, IT::MetalPipe, 4,
              IT::Wood, 4);
    addRecipe(IT::WP_Bazooka, 1, IT::GunBarrel, 1, IT::GunTriggerMechanism, 2, IT::MetalPipe, 8, IT::Wood, 2);
    addRecipe(IT::Ammo_Rocket, 1, IT::MetalPipe, 1, IT::Grenade_Pineapple, 2);
    addRecipe(IT::WP_BaseballBat_Simple, 1, IT::Wood, 8, IT::Glue, 2);
    addRecipe(IT::WP_BaseballBat_Nails, 1, IT::WP_BaseballBat_Simple, 1, IT::MetalSheet, 2);
}

void UICanvasWorkbench::setupRecipes_Bows() {
    addRecipe(IT::WP_Crossbow, 1, IT::Wood, 10, IT::GunBarrel, 1);
    addRecipe(IT::Ammo_Bolt, 2, IT::Wood, 1, IT::MetalPipe, 1);
}

// Here the first pair is what is consumed and the rest is the yield. The yield is set apart from
// the crafting cost: WP_MP40 takes 4 Wood to make but returns 1, and GunBarrel takes 2 MetalPipe
// but returns 1.
void UICanvasWorkbench::setupRecipes_Scrapping() {
    addRecipe(IT::WP_Hammer, 1, IT::Wood, 1);
    addRecipe(IT::GunBarrel, 1, IT::MetalPipe, 1);
    addRecipe(IT::WP_MP40, 1, IT::GunBarrel, 1, IT::GunTriggerMechanism, 1, IT::Wood, 1);
    for (ItemType gun :
         {IT::WP_AK47u, IT::WP_Colt, IT::WP_AK47, IT::WP_AWP_Sniper, IT::WP_M14_Sniper, IT::WP_M4A1})
        addRecipe(gun, 1, IT::GunBarrel, 1, IT::GunTriggerMechanism, 1);
}

// Two recipes share one product, so they are separate pages, and either ingredient is enough by
// itself.
void UICanvasWorkbench::setupRecipes_Cooking() {
    addRecipe(IT::Food_Sausage, 1, IT::Meat_Raw, 1);
    addRecipe(IT::Food_Sausage, 1, IT::Wing_Raw, 2);
}

void UICanvasWorkbench::scrollRecipes(int32_t offset) {
    const auto n = static_cast<int32_t>(recipes.size());
    if (n == 0) {
        // Nothing to show or make: an empty grid and the not-enough caption.
        clearDisplay();
        hasShowingRecipe = false;
        showingRecipe = {};
        bHasAllRequirements = false;
        setCaption(false);
        return;
    }
    // With the 21 crafting recipes, next from 20 gives 21 % 21 = 0, and previous from 0 gives -1 +
    // 21 = 20. A position of 17 kept from there becomes 17 % 2 = 1 when the bow list with 2
    // recipes opens.
    curRep += offset;
    if (curRep < 0) curRep += n;
    curRep = ((curRep % n) + n) % n;  // also for offsets larger than the list
    showRecipe(recipes[static_cast<size_t>(curRep)]);
}

void UICanvasWorkbench::clearDisplay() {
    // The grid lets go of the items first, while they still exist; destroying them is left to the
    // loop below, which finds them through showing.
    if (UIGridInventory* grid = inv_req.get()) grid->clearInventoryObjectsButDontRemoveFromWorld();
    for (const host::Ref<ViewWeapon>& r : showing)
        if (ViewWeapon* item = r.get()) {
            item->sceneObject().setActive(false);
            // At once: a lookup later in this frame must not find the old recipe's items.
            host::destroyNow(&item->sceneObject());
        }
    showing.clear();
}

void UICanvasWorkbench::showRecipe(const WorkbenchRecipe& recipe) {
    clearDisplay();
    // Copied before any display item is made, so the check and the craft still work when the
    // manager, the grid or a single item is missing.
    showingRecipe = recipe;
    hasShowingRecipe = true;
    WeaponManager* wm = WeaponManager::Singleton.get();
    UIGridInventory* grid = inv_req.get();
    if (wm && grid) {
        if (ViewWeapon* product = wm->instantiateWeaponByType(recipe.tg)) {
            product->sceneObject().setActive(false);
            // Recorded in showing before the grid gets it, because clearDisplay destroys only what
            // is listed there.
            showing.push_back(product);
            // The clip size carries the recipe's amount for every kind, not just ammo: 30 for
            // Ammo_SMG, 1 for a Flashlight.
            product->curClipSize = recipe.tgCount;
            grid->addItem(product, true);
        }
        for (const WorkbenchIngredient& ing : recipe.ingredients) {
            ViewWeapon* item = wm->instantiateWeaponByType(ing.item);
            if (!item) continue;
            item->sceneObject().setActive(false);
            showing.push_back(item);
            item->curClipSize = ing.cnt;
            grid->addItem(item, false);
        }
    }
    recheckHasAllItems();
}

void UICanvasWorkbench::recheckHasAllItems() {
    // Starts from whether a recipe is shown at all; the checks below can only turn it to false.
    // For the Flashlight, 2 Lens, 2 Battery and 1 MetalPipe are needed, so a player with 1 Lens
    // fails on 1 < 2.
    bHasAllRequirements = hasShowingRecipe;
    WeaponManager* wm = WeaponManager::Singleton.get();
    // A product the game cannot make is never offered as made.
    if (!wm || !wm->getWeaponPrefabByType(showingRecipe.tg)) bHasAllRequirements = false;
    for (const auto& [kind, count] : takenBy(showingRecipe, curType))
        if (UICanvasGridInventories::safeCountAmmo(kind) < count) bHasAllRequirements = false;
    setCaption(bHasAllRequirements);
}

void UICanvasWorkbench::setCaption(bool enough) {
    const KindTexts* texts = textsFor(curType);
    // Falls back to the crafting texts so that the button has a caption even for NotSet.
    if (!texts) texts = textsFor(WorkbenchType::Workbench_Creating);
    if (host::Text* t = txtCraftButton.get()) t->setText(enough ? texts->enough : texts->notEnough);
}

void UICanvasWorkbench::onClickedCraft() {
    // Counted again at the click, since the inventory may have changed after the recipe was drawn.
    recheckHasAllItems();
    TestVMAnim* player = TestVMAnim::Singleton.get();
    if (!bHasAllRequirements || !player) return;
    const WorkbenchRecipe r = showingRecipe;  // the refresh below must not change what is given
    // Everything is taken before anything is given; a take that falls short gives back what it got.
    std::vector<std::pair<ItemType, int32_t>> taken;
    bool complete = true;
    for (const auto& [kind, count] : takenBy(r, curType)) {
        const auto want = static_cast<int32_t>(count);
        const int32_t got = UICanvasGridInventories::safeTakeAmmo(kind, want);
        // A partial take is recorded with the amount really received, so the refund below returns
        // exactly that. If 4 are wanted and 3 arrive, 3 go back.
        if (got > 0) taken.emplace_back(kind, got);
        if (got < want) complete = false;
    }
    if (!complete) {
        host::Log::warning("UICanvasWorkbench: ingredients went missing; nothing was made");
        for (const auto& [kind, count] : taken) player->giveWeapon(kind, count);
        bUINeedsRefresh = true;
        return;
    }
    PlayerExpSkillsEvents::onPlayerSuccessfullyUsedWorkbench(player, curType);
    if (isScrapping(curType)) {
        // Scrapping a WP_MP40 has taken the gun above and now gives 1 GunBarrel, 1
        // GunTriggerMechanism and 1 Wood.
        for (const WorkbenchIngredient& out : r.ingredients) player->giveWeapon(out.item, out.cnt);
    } else {
        player->giveWeapon(r.tg, r.tgCount);
    }
    bUINeedsRefresh = true;
}

void UICanvasWorkbench::fixedUpdate() {
    if (!bUINeedsRefresh) return;
    // Redraws the same recipe with offset 0, which also renews the requirement check and the
    // button caption after a craft or a refund.
    scrollRecipes(0);
    bUINeedsRefresh = false;
}

void UICanvasWorkbench::PrintShowingRecipes() {
    if (!hasShowingRecipe) {
        host::Log::info("No current recipe.");
        return;
    }
    host::Log::info("Current recipe tg " + host::enumName(showingRecipe.tg));
    // Counts ingredient entries, not units: Grenade_Stick prints 3, though it takes 4 + 1 + 1 = 6
    // items.
    host::Log::info("Current recipe req cnt " + std::to_string(showingRecipe.ingredients.size()));
    for (const WorkbenchIngredient& i : showingRecipe.ingredients)
        host::Log::info("Current recipe ing " + host::enumName(i.item));
}

void UICanvasWorkbench::describe(host::TypeBuilder<UICanvasWorkbench>& t) {
    // The handlers for next, previous, craft and close are marked bindable, while
    // PrintShowingRecipes is registered without that mark. Working state such as recipes, showing
    // and showingRecipe is not registered; onShow builds it anew.
    t.field("inv_req", &UICanvasWorkbench::inv_req)
        .field("txtCraftButton", &UICanvasWorkbench::txtCraftButton)
        .field("curType", &UICanvasWorkbench::curType)
        .field("txtLabelAction", &UICanvasWorkbench::txtLabelAction)
        .field("curRep", &UICanvasWorkbench::curRep)
        .field("bPrintShowingRecipes", &UICanvasWorkbench::bPrintShowingRecipes)
        .method("onClickedRecipeNext", &UICanvasWorkbench::onClickedRecipeNext, host::MarkBindable)
        .method("onClickedRecipePrev", &UICanvasWorkbench::onClickedRecipePrev, host::MarkBindable)
        .method("onClickedCraft", &UICanvasWorkbench::onClickedCraft, host::MarkBindable)
        .method("onClickedClose", &UICanvasWorkbench::onClickedClose, host::MarkBindable)
        .method("PrintShowingRecipes", &UICanvasWorkbench::PrintShowingRecipes);
}
