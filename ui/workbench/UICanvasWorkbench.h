// The crafting screen: the recipes of the open workbench's kind, one at a time, in a recipe grid
// with the product in its weapon slot and the ingredients on its cells, each tile telling how many
// of its kind the player has. The craft button takes the ingredients and gives the product;
// scrapping takes the item and gives its parts.
#pragma once

#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/ui/Graphic.h"
#include "items/ItemType.h"
#include "items/Workbench.h"

class UIGridInventory;
class ViewWeapon;

class UICanvasWorkbench : public host::Component {
    HOST_COMPONENT(UICanvasWorkbench, host::Component)
public:
    host::Ref<UIGridInventory> inv_req;  // weak: the recipe grid
    static inline host::Ref<UICanvasWorkbench> Singleton;
    host::Ref<host::Text> txtCraftButton;  // weak: the craft button's caption
    WorkbenchType curType = WorkbenchType::NotSet;
    host::Ref<host::Text> txtLabelAction;        // weak: the question at the top
    std::vector<WorkbenchRecipe> recipes;        // of the open workbench
    int32_t curRep = 0;                          // the shown recipe; kept between openings
    bool bUINeedsRefresh = false;                // show the recipe anew at the next physics step
    std::vector<host::Ref<ViewWeapon>> showing;  // weak: display items, the product first
    WorkbenchRecipe showingRecipe;
    bool hasShowingRecipe = false;
    bool bPrintShowingRecipes = false;  // an editor switch; nothing reads it in the game
    bool bHasAllRequirements = false;

    static void showUIWorkbenchSafe(Workbench* wb);  // nothing when the screen does not exist
    static bool isWorkbenchUIVisible();              // the screen exists and is shown
    void onShow(Workbench* wb);
    // Appends a recipe; ingredient pairs of kind None are left out.
    void addRecipe(ItemType tg, int32_t tgCount, ItemType i1, int32_t c1, ItemType i2 = ItemType::None,
                   int32_t c2 = 0, ItemType i3 = ItemType::None, int32_t c3 = 0, ItemType i4 = ItemType::None,
                   int32_t c4 = 0);
    void clearRecipes() { recipes.clear(); }
    void setupRecipes_Creating();
    void setupRecipes_Bows();
    void setupRecipes_Scrapping();
    void setupRecipes_Cooking();
    void scrollRecipes(int32_t offset);  // wraps both ways
    void onClickedRecipeNext() { scrollRecipes(1); }
    void onClickedRecipePrev() { scrollRecipes(-1); }
    void showRecipe(const WorkbenchRecipe& recipe);
    void recheckHasAllItems();  // from the recipe itself, so display items that failed take nothing away
    void onClickedCraft();
    void markAsUIRefreshNeeded() { bUINeedsRefresh = true; }
    void onClickedClose();
    void PrintShowingRecipes();

    // The question and the two captions of a kind.
    struct KindTexts {
        const char* question;
        const char* enough;
        const char* notEnough;
    };
    static const KindTexts* textsFor(WorkbenchType t);  // none for NotSet

    void awake() override;  // publishes itself and hides the screen
    void fixedUpdate() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<UICanvasWorkbench>& t);

private:
    void clearDisplay();
    void setCaption(bool enough);
};
