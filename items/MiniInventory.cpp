/*
 * Holds the items of one container or character and fills the list with random loot. A container's
 * kind is mapped to a group with its own table, and a shared tail is rolled after it, while a
 * character gets zombie, trader or soldier loot. Items made by addNew pass through addItem, which
 * refuses duplicates, hides the item and makes this object its owner. The list is weak, so entries
 * can die while listed, and writeTo sweeps them out before it writes the count. Loops that wait
 * for a roll to succeed are bounded by kMaxLootPasses.
 */
#include "items/MiniInventory.h"

#include <algorithm>
#include <array>

#include "ai/CampPlaces.h"
#include "characters/AI_Target.h"
#include "host/core/Log.h"
#include "items/LootTable.h"
#include "items/StorageInventory.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"
#include "ui/inventory/UIGridObject.h"

HOST_REGISTER(MiniInventory)

using T = ItemType;
using K = StorageInventoryKind;

namespace {

// Default for both count bounds of a roll. The direct addNew calls below pass it as the count too,
// where addItem overrides the clip size only for 0 and above.
constexpr int kT = LootRoll::kTemplateCount;

// Leaves name and pick at their defaults. For example, roll(11, T::Ammo_SMG, 1, 3, 20) sets chance
// 11, minCount 1, maxCount 3 and countScale 20.
LootRoll roll(int chance, T type, int a = kT, int b = kT, int scale = 1) {
    LootRoll r;
    r.chance = chance;
    r.type = type;
    r.minCount = a;
    r.maxCount = b;
    r.countScale = scale;
    return r;
}
LootRoll rollNamed(int chance, std::string_view name) {
    LootRoll r;
    r.chance = chance;
    r.name = name;
    return r;
}
// The span refers to the pick array and does not own it, so that array must live as long as the
// table. The ones used here are namespace constants defined above the tables.
LootRoll rollPick(int chance, std::span<const LootPick> pick) {
    LootRoll r;
    r.chance = chance;
    r.pick = pick;
    return r;
}

// ---- shared choices ----
const LootPick kPistols[] = {{T::WP_Makarov, 1}, {T::WP_Colt, 1}, {T::WP_PM40, 1}};
const LootPick kMelee[] = {{T::HeavyWrench, 20}, {T::WP_BaseballBat_Simple, 20}, {T::Crowbar, 20},
                           {T::WP_Fire_Axe, 20}, {T::WP_Shovel, 20}};
const LootPick kMatchesOrLighter[] = {{T::Lighter, 50}, {T::Matchbox, 50}};

// ---- containers ----
const LootRoll kCarParts[] = {roll(30, T::ElectricMotor), roll(20, T::FuelCan), roll(30, T::MetalPipe),
                              roll(10, T::Battery), roll(10, T::Tire)};
const LootRoll kCrate[] = {roll(25, T::Wood, 1, 16), roll(15, T::MetalSheet, 1, 7)};
const LootRoll kCommonTail[] = {
    roll(5, T::Ammo_Pistol_9mm), roll(5, T::Grenade_Pineapple), roll(5, T::Grenade_Smoke),
    roll(5, T::Flashlight), roll(5, T::Crowbar), roll(5, T::WP_Tanto_Knife), roll(5, T::WP_Shovel),
    roll(5, T::WP_BaseballBat_Simple), roll(5, T::HeavyWrench), roll(10, T::Food_CanBeefStew),
    roll(10, T::Food_CampingBeans), roll(10, T::Food_Sausage), roll(10, T::Food_Bread), roll(10, T::Food_Corn),
    rollPick(5, kPistols)};
// Bandages and pills stand here three times each as separate rows with a chance of 15 apiece, so
// removing the repeats would change the loot.
const LootRoll kBackpackMedical[] = {
    roll(15, T::Medical_Bandage), roll(15, T::Medical_Bandage), roll(15, T::Medical_Bandage),
    roll(15, T::Medical_Pills), roll(15, T::Medical_Pills), roll(15, T::Medical_Pills),
    roll(25, T::Medical_Medkit), roll(20, T::Food_CampingBeans), roll(20, T::Food_CanBeefStew),
    roll(20, T::Food_Sausage), roll(20, T::Food_Bread), roll(5, T::Matchbox), roll(5, T::Lighter),
    roll(10, T::WP_Tanto_Knife)};
const LootRoll kTravelerBagTail[] = {roll(25, T::Ammo_Pistol_9mm), roll(25, T::Grenade_Pineapple)};
const LootRoll kTrash[] = {roll(45, T::MetalPipe), roll(15, T::MetalPipe), roll(15, T::Medical_Pills),
                           roll(5, T::Matchbox),   roll(5, T::Lighter),    roll(15, T::Stone)};

// ---- characters ----
const LootRoll kZombie[] = {
    rollNamed(10, "ammo_pistol9mm"), rollNamed(10, "ammo_smg"), rollPick(10, kMelee), roll(5, T::Battery),
    roll(5, T::Flashlight), roll(15, T::Stone), roll(15, T::Food_Corn), roll(15, T::Food_Bread),
    roll(15, T::Food_Sausage), roll(15, T::Food_CampingBeans), roll(15, T::Food_CanBeefStew), roll(33, T::Bone),
    roll(2, T::Glue)};
const LootRoll kSoldier[] = {
    rollNamed(25, "WP_Pineapple_grenade"), roll(25, T::Medical_Bandage), roll(15, T::Medical_Medkit),
    roll(15, T::Medical_Pills), roll(5, T::Battery), roll(5, T::Flashlight), rollPick(10, kMelee),
    roll(15, T::Food_CanBeefStew), roll(15, T::Food_CampingBeans), roll(15, T::Food_Sausage),
    roll(15, T::Food_Bread)};
// Kept apart from kSoldier because prep_soldier_default rolls it after the matches-or-lighter
// chance.
const LootRoll kSoldierLast[] = {roll(3, T::Glue)};

const LootRoll kSellerMedical[] = {roll(15, T::Medical_Bandage, 1, 3), roll(15, T::Medical_Pills, 1, 3),
                                   roll(25, T::Medical_Medkit), roll(5, T::Matchbox, 1, 3),
                                   roll(5, T::WP_Tanto_Knife)};
const LootRoll kSellerFood[] = {roll(15, T::Food_Sausage, 1, 3),     roll(15, T::Food_CampingBeans, 1, 3),
                                roll(15, T::Food_CanBeefStew, 1, 3), roll(15, T::Food_Bread, 1, 3),
                                roll(15, T::Food_Corn, 1, 3),        roll(5, T::Wing_Cooked, 1, 3),
                                roll(5, T::Meat_Cooked, 1, 3),       roll(5, T::Bone, 1, 3)};
const LootRoll kSellerMaterials[] = {
    roll(15, T::Wood, 3, 11),    roll(15, T::MetalPipe, 1, 3), roll(15, T::MetalSheet, 1, 5), roll(10, T::Tire, 1, 2),
    roll(15, T::Glue, 1, 5),     roll(5, T::MetalPipe, 1, 3),  roll(5, T::WP_Hammer),         roll(5, T::HeavyWrench),
    roll(5, T::Crowbar),         roll(5, T::ElectricMotor),    roll(5, T::Tire)};
const LootRoll kSellerWood[] = {roll(25, T::Wood, 3, 21), roll(11, T::WP_Fire_Axe), roll(11, T::WP_Ice_Axe),
                                roll(5, T::MetalPipe, 1, 3), roll(5, T::MetalSheet, 1, 5)};
const LootRoll kSellerBadGuns[] = {roll(25, T::WP_Colt),  roll(11, T::WP_M14_Sniper), roll(11, T::WP_Glock),
                                   roll(11, T::Ammo_SMG, 1, 3, 20), roll(11, T::Ammo_Pistol_9mm, 1, 3, 20),
                                   roll(11, T::Ammo_Rocket, 1, 10)};

enum class ContainerGroup { Nothing, CarParts, Crate, TravelerBag, Trash, MedicalBackpack };

// Kinds not listed, NotSet among them, fall to Nothing. Such a container still gets the common
// tail, so a new kind works without a case here but has no loot of its own.
ContainerGroup groupOf(K k) {
    switch (k) {
        case K::RustyCar:
        case K::RustyPickup: return ContainerGroup::CarParts;
        case K::Boxes:
        case K::WoodenCrate:
        case K::CardboardBox:
        case K::Box_FragileSign: return ContainerGroup::Crate;
        case K::Backpack_Medical: return ContainerGroup::MedicalBackpack;
        case K::Bag:
        case K::Backpack_Traveler: return ContainerGroup::TravelerBag;
        case K::Trash: return ContainerGroup::Trash;
        default: return ContainerGroup::Nothing;
    }
}

// Only logs. The caller has to leave its loop itself, and items added by earlier passes stay in
// the list.
void warnPassesCapped(const host::SceneObject& holder, const char* what) {
    host::Log::warning("MiniInventory: " + std::string(what) + " of " + holder.name() + " gave nothing in " +
                       std::to_string(MiniInventory::kMaxLootPasses) + " passes; it stays as it is");
}

}  // namespace

void MiniInventory::awake() {
    if (!tg) tg = getComponent<AI_Target>();
}

// Compares addresses, so two items of the same kind count as different. A null argument would
// match a dead entry, which is why the callers test for null first.
bool MiniInventory::holds(const ViewWeapon* w) const {
    return std::any_of(items.begin(), items.end(), [w](const host::Ref<ViewWeapon>& r) { return r.get() == w; });
}

// The owner is set even when the item is already listed, so a repeated report is harmless. Unlike
// addItem, this leaves the item's visibility and count alone.
void MiniInventory::onItemAdded(UIGridObject* obj) {
    if (!obj || !obj->weapon) return;
    ViewWeapon* item = obj->weapon.get();
    if (!holds(item)) items.push_back(item);
    item->setOwner(&sceneObject());
}

void MiniInventory::onItemTakenOut(UIGridObject* obj) {
    if (!obj || !obj->weapon) return;
    ViewWeapon* item = obj->weapon.get();
    host::Log::info("Item taken out: " + item->sceneObject().name());
    // The item leaves the list and loses its owner before the character is told, so the
    // character's handler already sees the inventory without it. An item that was not listed is
    // still hidden and disowned.
    std::erase_if(items, [&](const host::Ref<ViewWeapon>& r) { return r == item; });
    item->sceneObject().setActive(false);
    item->setOwner(nullptr);
    if (AI_Target* t = tg.get()) t->onItemTakenOut(obj);
}

void MiniInventory::addItem(ViewWeapon* ww, int overrideCount) {
    if (!ww || ww->sceneObject().isPendingDestroy() || holds(ww)) return;
    // 0 is a real count and empties the item. Negative values such as -999 leave curClipSize as
    // the item brought it.
    if (overrideCount >= 0) ww->curClipSize = overrideCount;
    ww->sceneObject().setActive(false);
    ww->setOwner(&sceneObject());
    items.push_back(ww);
}

bool MiniInventory::addNew(ItemType type, int overrideCount) {
    WeaponManager* wm = WeaponManager::Singleton.get();
    // Without a WeaponManager this ends like an unknown kind: addItem ignores the null and the
    // result is false.
    ViewWeapon* w = wm ? wm->instantiateWeaponByType(type) : nullptr;
    addItem(w, overrideCount);
    return w != nullptr;
}

bool MiniInventory::addNew(std::string_view templateName, int overrideCount) {
    WeaponManager* wm = WeaponManager::Singleton.get();
    ViewWeapon* w = wm ? wm->instantiateWeaponByName(templateName) : nullptr;
    addItem(w, overrideCount);
    return w != nullptr;
}

void MiniInventory::writeTo(host::BinaryWriter& bw) {
    // Runs backwards because erasing shifts only the entries behind i, which have been checked
    // already. With [a, dead, c], index 2 is kept, index 1 is erased and index 0 is still a.
    for (size_t i = items.size(); i-- > 0;) {
        const ViewWeapon* w = items[i].get();
        if (!w || w->sceneObject().isPendingDestroy()) {
            host::Log::warning("Inventory " + sceneObject().name() + " has NULL item!");
            items.erase(items.begin() + static_cast<long>(i));
        }
    }
    // Must come after the sweep: readFrom expects exactly this many item records, and the loop
    // below dereferences each entry without a test.
    bw.writeInt32(static_cast<int32_t>(items.size()));
    for (const auto& r : items) r->writeTo(bw);
}

bool MiniInventory::readFrom(host::BinaryReader& br) {
    int32_t n = br.readInt32();
    // The count is checked before an item is made, so a refused record leaves the list as it was.
    if (br.failed() || n < 0 || n > kMaxRecordItems || !br.checkCount(n, ViewWeapon::RecordBytes)) {
        host::Log::error("MiniInventory::readFrom: a container record of " + std::to_string(n) +
                         " items does not fit; refused");
        return false;
    }
    // The items are appended, since nothing here clears the list first. The -999 keeps the count
    // the item was read with.
    for (int32_t i = 0; i < n; ++i)
        if (ViewWeapon* w = ViewWeapon::readAndInstantiateFrom(br)) addItem(w, -999);
    // When the reader fails midway the result is false, but the items made up to then stay in the
    // list.
    return br.ok();
}

void MiniInventory::describe(host::TypeBuilder<MiniInventory>& t) {
    t.field("items", &MiniInventory::items).field("tg", &MiniInventory::tg);
}

// ---- container loot --------------------------------------------------------------------------

void MiniInventory::prepareInvForStorageInventory(StorageInventory* storage) {
    // A null storage is treated as NotSet, which leads to the common tail alone.
    ContainerGroup group = groupOf(storage ? storage->type : K::NotSet);
    if (group == ContainerGroup::MedicalBackpack) {
        prepare_backpackMedical();
        return;
    }
    // Rolls are counted, not items, so kinds without templates cannot keep this going.
    for (int pass = 0; pass < kMaxLootPasses; ++pass) {
        // Counts the hits of this pass only. A pass that ends with 0 is followed by another, up to
        // the cap.
        int c = 0;
        switch (group) {
            case ContainerGroup::CarParts: c += LootTable::rollInto(*this, kCarParts, "car parts"); break;
            case ContainerGroup::Crate:
                if (LootTable::chance(95)) {
                    c += LootTable::rollInto(*this, kCrate, "crate");
                } else {
                    // The rocket takes the place of the whole crate table. Setting c to 4 makes
                    // this the last pass even if the catalogue has no such item and the common
                    // tail yields nothing.
                    addNew(T::Ammo_Rocket, LootTable::count(1, 16));
                    c = 4;
                }
                break;
            // Neither the bag nor the trash step adds to c, so the common tail alone decides
            // whether to go round again. If pass 0 gives a Colt but an empty tail, pass 1 rolls
            // the bag once more on top of it.
            case ContainerGroup::TravelerBag: prepare_travelerBag(); break;
            case ContainerGroup::Trash: prepare_trash(); break;
            default: break;
        }
        c += LootTable::rollInto(*this, kCommonTail, "common tail");
        if (c != 0) return;
    }
    warnPassesCapped(sceneObject(), "the container loot");
}

void MiniInventory::prepare_backpackMedical() {
    // The pills are the fallback that keeps a medical backpack from coming out empty when no row
    // hits.
    if (LootTable::rollInto(*this, kBackpackMedical, "medical backpack") == 0) addNew(T::Medical_Pills, kT);
}

void MiniInventory::prepare_travelerBag() {
    // If chance(25) is one in four, the Colt comes in 25% of the calls, the Makarov in 75% of 25%,
    // which is 18.75%, and neither in 56.25%.
    if (LootTable::chance(25))
        addNew(T::WP_Colt, kT);
    else if (LootTable::chance(25))  // the Makarov only when the Colt roll failed
        addNew(T::WP_Makarov, kT);
    LootTable::rollInto(*this, kTravelerBagTail, "traveler bag");
}

void MiniInventory::prepare_trash() {
    // Stops at the first pass with a hit, so the loot is that of one successful pass and not a sum
    // of several.
    for (int pass = 0; pass < kMaxLootPasses; ++pass)
        if (LootTable::rollInto(*this, kTrash, "trash") > 0) return;
    warnPassesCapped(sceneObject(), "the trash");
}

// ---- character loot --------------------------------------------------------------------------

void MiniInventory::prepareInvForExistingSoldier(AI_Target* t) {
    // Tested before the trader spawn, so a zombie gets zombie loot even if it has one.
    if (t && t->isZombie()) {
        prep_zombie_default(t);
        return;
    }
    // A null character gives no spawn and ends in prep_soldier_default, which copes with null
    // because addItemAmmoForHisWeapon returns 0 for it.
    if (TraderSpawn* ts = t ? t->getMyTraderSpawn() : nullptr) {
        void (MiniInventory::*seller)(AI_Target*) = nullptr;
        switch (ts->offerType) {
            case TraderOffer::OfferMedical: seller = &MiniInventory::prep_seller_medical; break;
            case TraderOffer::OfferMaterials: seller = &MiniInventory::prep_seller_materials; break;
            case TraderOffer::OfferBadGuns: seller = &MiniInventory::prep_seller_badGuns; break;
            case TraderOffer::OfferWood: seller = &MiniInventory::prep_seller_wood; break;
            case TraderOffer::OfferFood: seller = &MiniInventory::prep_seller_food; break;
            default: break;
        }
        // An offer type without a case leaves seller null and falls through to the soldier loot.
        if (seller) {
            // This ammunition is extra: its return value is dropped, so it does not count towards
            // the stock target of the seller.
            addItemAmmoForHisWeapon(t);
            (this->*seller)(t);
            return;
        }
    }
    prep_soldier_default(t);
}

// With chances in percent, one addition happens in 65% of the calls, two in 35% of 90%, which is
// 31.5%, and three in 3.5%. No weapon means none. The results of addNew are ignored, so the number
// returned counts attempts.
int MiniInventory::addItemAmmoForHisWeapon(AI_Target* t) {
    ViewWeapon* w = t ? t->getCurWeapon() : nullptr;
    if (!w) return 0;
    ItemType ammo = w->ammoType;
    addNew(ammo, kT);
    if (!LootTable::chance(35)) return 1;
    addNew(ammo, kT);
    if (!LootTable::chance(10)) return 2;
    addNew(ammo, kT);
    return 3;
}

void MiniInventory::addMatchesOrLighter() { LootTable::pickInto(*this, kMatchesOrLighter, "matches or lighter"); }

void MiniInventory::prep_zombie_default(AI_Target*) {
    LootTable::rollInto(*this, kZombie, "zombie");
    addMatchesOrLighter();
}

void MiniInventory::prep_soldier_default(AI_Target* t) {
    int n = addItemAmmoForHisWeapon(t);
    n += LootTable::rollInto(*this, kSoldier, "soldier");
    // The outcome is remembered so that the fallback at the end cannot hand out fire a second
    // time.
    bool fire = LootTable::chance(15);
    if (fire) {
        addMatchesOrLighter();
        ++n;
    }
    n += LootTable::rollInto(*this, kSoldierLast, "soldier");
    // Consoles a soldier with poor loot: one ammo attempt and no other hit gives n = 1 and adds a
    // lighter or matches, while n = 2 adds nothing.
    if (!fire && n <= 1) addMatchesOrLighter();
}

namespace {

// Whole passes while the stock is below a target drawn first; a pass is never cut short.
void stockUp(MiniInventory& inv, std::span<const LootRoll> table, int minTarget, int maxTarget, const char* name) {
    // Drawn once, before the passes, so the goal does not move. With a target of 4, passes of 2
    // and 3 hits end at 5, because the whole second pass counts.
    int target = LootTable::count(minTarget, maxTarget);
    int added = 0;
    for (int pass = 0; added < target; ++pass) {
        // Reached after passes 0 to 99 have run, which is exactly kMaxLootPasses of them. The
        // stock gathered so far is kept.
        if (pass == MiniInventory::kMaxLootPasses) {
            warnPassesCapped(inv.sceneObject(), name);
            return;
        }
        added += LootTable::rollInto(inv, table, name);
    }
}

}  // namespace

void MiniInventory::prep_seller_medical(AI_Target*) { stockUp(*this, kSellerMedical, 3, 5, "the medical stock"); }
void MiniInventory::prep_seller_food(AI_Target*) { stockUp(*this, kSellerFood, 3, 4, "the food stock"); }
void MiniInventory::prep_seller_materials(AI_Target*) { stockUp(*this, kSellerMaterials, 3, 5, "the materials stock"); }
// The lower target suits a short table: a draw of 1 is met by the first pass with a single hit.
void MiniInventory::prep_seller_wood(AI_Target*) { stockUp(*this, kSellerWood, 1, 3, "the wood stock"); }
void MiniInventory::prep_seller_badGuns(AI_Target*) { stockUp(*this, kSellerBadGuns, 1, 3, "the gun stock"); }
