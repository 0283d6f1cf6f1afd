// Loot tables as data: rows of independent percentage rolls, each for one item kind (or template
// name, or a weighted choice among kinds), with an optional count drawn right after a success. The
// generators of MiniInventory run them in order over the global random source.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "items/ItemType.h"

class MiniInventory;

// One kind of a weighted choice; a kind is chosen with a chance of its weight over the total.
struct LootPick {
    ItemType type = ItemType::None;
    int weight = 0;  // [Limit: >= 0]
};

struct LootRoll {
    static constexpr int kTemplateCount = -999;  // the item keeps its template's count

    int chance = 0;                  // [Units: %] succeeds when a draw from 0..99 is below it
    ItemType type = ItemType::None;  // the item, unless `name` or `pick` is set
    std::string_view name;           // a template name in place of a kind
    int minCount = kTemplateCount;   // a count from minCount to maxCount inclusive, times countScale
    int maxCount = kTemplateCount;
    int countScale = 1;
    std::span<const LootPick> pick;  // a weighted choice drawn after the success
};

class LootTable {
public:
    // True when every row can give something: picks with a positive total and no negative weight,
    // counts either the template's or 0 <= min <= max and a positive scale. `why` names the first
    // bad row.
    static bool isValid(std::span<const LootRoll> rows, std::string& why);
    // Runs the rows in order into `inv` and answers how many rolls succeeded (an item kind without
    // a template still counts, so loops over tables end). A bad table gives nothing, with a warning.
    static int rollInto(MiniInventory& inv, std::span<const LootRoll> rows, std::string_view tableName);
    // One weighted choice into `inv`; false (with a warning) when the weights total 0 or less.
    static bool pickInto(MiniInventory& inv, std::span<const LootPick> pick, std::string_view tableName);
    static bool chance(int percent);   // a draw d from 0..99, true when d < percent
    static int count(int a, int b);    // uniform over a..b inclusive
};
