/*
 * Checks a whole table first, then runs its rows in order and adds an item to the inventory for
 * each success. Each row draws its chance, then either a weighted choice or a count, so reordering
 * rows or draws changes the results from the same random state.
 */
#include "items/LootTable.h"

#include "host/core/Log.h"
#include "host/core/Random.h"
#include "items/MiniInventory.h"

namespace {

bool pickIsValid(std::span<const LootPick> pick) {
    int total = 0;
    for (const LootPick& p : pick) {
        if (p.weight < 0) return false;
        total += p.weight;
    }
    return total > 0;
}

}  // namespace

// With draws of 0..99, a percentage of 0 never succeeds and 100 always does.
bool LootTable::chance(int percent) { return host::Random::range(0, 100) < percent; }

// The upper end of the range is excluded, hence the + 1: count(2, 4) gives 2, 3 or 4.
int LootTable::count(int a, int b) { return host::Random::range(a, b + 1); }

bool LootTable::isValid(std::span<const LootRoll> rows, std::string& why) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const LootRoll& r = rows[i];
        // Both ends must hold the marker. If only one does, the row fails the range test, as -999
        // is either a negative minimum or a maximum below the minimum.
        bool templ = r.minCount == LootRoll::kTemplateCount && r.maxCount == LootRoll::kTemplateCount;
        if (!templ && (r.minCount < 0 || r.maxCount < r.minCount || r.countScale <= 0)) {
            why = "row " + std::to_string(i) + " has the count " + std::to_string(r.minCount) + ".." +
                  std::to_string(r.maxCount) + " x " + std::to_string(r.countScale);
            return false;
        }
        if (!r.pick.empty() && !pickIsValid(r.pick)) {
            why = "row " + std::to_string(i) + " chooses among weights that total 0 or less";
            return false;
        }
    }
    return true;
}

bool LootTable::pickInto(MiniInventory& inv, std::span<const LootPick> pick, std::string_view tableName) {
    // Checked again because this can be called without going through rollInto.
    if (!pickIsValid(pick)) {
        host::Log::warning("Loot table " + std::string(tableName) + ": a choice whose weights total 0 or less gives nothing");
        return false;
    }
    int total = 0;
    for (const LootPick& p : pick) total += p.weight;
    // Weights 5, 3, 2 total 10. A draw of 6 is not below 5, becomes 1, and 1 < 3 picks the second.
    // A weight of 0 is never picked.
    int d = host::Random::range(0, total);
    for (const LootPick& p : pick) {
        if (d < p.weight) {
            inv.addNew(p.type, LootRoll::kTemplateCount);
            return true;
        }
        d -= p.weight;
    }
    return true;  // not reached: d < total
}

int LootTable::rollInto(MiniInventory& inv, std::span<const LootRoll> rows, std::string_view tableName) {
    std::string why;
    if (!isValid(rows, why)) {
        host::Log::warning("Loot table " + std::string(tableName) + " gives nothing: " + why);
        return 0;
    }
    int successes = 0;
    for (const LootRoll& r : rows) {
        if (!chance(r.chance)) continue;
        ++successes;
        // A choice takes precedence over name and type, and ignores the row's count.
        if (!r.pick.empty()) {
            pickInto(inv, r.pick, tableName);
            continue;
        }
        int n = LootRoll::kTemplateCount;
        // The scale multiplies the drawn number: 1..3 with scale 10 gives 10, 20 or 30, nothing
        // between.
        if (r.minCount != LootRoll::kTemplateCount) n = r.countScale * count(r.minCount, r.maxCount);
        if (!r.name.empty())
            inv.addNew(r.name, n);
        else
            inv.addNew(r.type, n);
    }
    return successes;
}
