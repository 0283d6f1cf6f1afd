// A workbench world object: its kind picks the recipes the crafting screen offers. A recipe names
// its product (for scrapping, the item scrapped), how many it makes, and its ingredients (for
// scrapping, what it gives).
#pragma once

#include <vector>

#include "items/InteractionableBase.h"
#include "items/ItemType.h"

#define WORKBENCH_TYPE_LIST(X) \
    X(NotSet, 0)               \
    X(Workbench_Creating, 1) X(Workbench_Scrapping, 2) X(Workbench_Grill, 3) X(Workbench_Bowmaker, 4)
HOST_ENUM(WorkbenchType, int32_t, WORKBENCH_TYPE_LIST)

// One required item kind of a recipe; the creator fills it.
struct WorkbenchIngredient {
    ItemType item = ItemType::None;
    int32_t cnt = 0;
};

// Starts as nothing made of nothing; the creator fills it. Held by the crafting screen's lists.
struct WorkbenchRecipe {
    ItemType tg = ItemType::None;
    int32_t tgCount = 0;
    std::vector<WorkbenchIngredient> ingredients;  // created empty
};

class Workbench : public InteractionableBase {
    HOST_COMPONENT(Workbench, InteractionableBase)
public:
    WorkbenchType type = WorkbenchType::NotSet;
    void onPlayerInteraction(TestVMAnim* player) override;  // opens the crafting screen; nothing without one
    static void describe(host::TypeBuilder<Workbench>& t) {
        t.field("type", &Workbench::type, host::MarkScriptVisible);
    }
};
