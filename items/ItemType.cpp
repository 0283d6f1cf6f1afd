/*
 * Sorts item kinds into categories in three ways: by the start of the enum name, by explicit
 * lists, and by ranges of the numeric value. Renaming a kind can therefore change its category,
 * and renumbering can change whether it stacks. Tests that take a WPAnimGroup depend on the item's
 * template as well as, or instead of, its kind.
 */
#include "items/ItemType.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace {

using T = ItemType;

bool nameStartsWith(ItemType t, std::string_view prefix) {
    // The name is asked for only when the value is a real kind; a stray number simply matches no
    // prefix.
    if (!ItemCategory::isValid(t)) return false;
    return host::enumName(t).starts_with(prefix);
}

bool oneOf(ItemType t, std::initializer_list<ItemType> kinds) {
    return std::find(kinds.begin(), kinds.end(), t) != kinds.end();
}

}  // namespace

bool ItemCategory::isValid(ItemType t) {
    const auto v = static_cast<int32_t>(t);
    return v >= 0 && v < ItemTypeCount;
}

bool ItemCategory::isWeapon(ItemType t) {
    // WP_Colt passes, while Grenade_Stick does not, whatever its animation group.
    return nameStartsWith(t, "WP");
}

bool ItemCategory::isHelmet(ItemType t) {
    return nameStartsWith(t, "Helmet");
}

bool ItemCategory::isWeaponWithClip(ItemType t, WPAnimGroup g) {
    return isWeapon(t) && g != WPAnimGroup::Grenade;
}

bool ItemCategory::isAmmo(ItemType t) {
    return oneOf(t, {T::Ammo_Pistol_9mm, T::Ammo_SMG, T::Ammo_Bolt, T::Ammo_Shotgun, T::Ammo_Rocket});
}

bool ItemCategory::isFood(ItemType t) {
    return oneOf(t, {T::Food_CampingBeans, T::Food_Bread, T::Food_Sausage, T::Meat_Cooked, T::Wing_Cooked,
                     T::Food_Corn, T::Food_CanBeefStew});
}

bool ItemCategory::isMedical(ItemType t) {
    return oneOf(t, {T::Medical_Bandage, T::Medical_Medkit, T::Medical_Pills});
}

bool ItemCategory::canBeUsedToHealPlayer(ItemType t) {
    return isFood(t) || isMedical(t);
}

bool ItemCategory::hasAttackCapability(ItemType t) {
    // A list of exclusions: a kind missing from it, including one newly added to the enum, answers
    // true.
    return !oneOf(t, {T::Ammo_Pistol_9mm, T::Ammo_SMG, T::Food_CampingBeans, T::Medical_Bandage,
                      T::Medical_Medkit, T::Matchbox, T::Lighter, T::Medical_Pills, T::Battery, T::Flashlight,
                      T::Food_Bread, T::Food_Sausage, T::Food_Corn, T::Food_CanBeefStew});
}

bool ItemCategory::hasAutoFastReload(ItemType t) {
    return oneOf(t, {T::WP_Crossbow, T::WP_GrenadeLauncherDIY, T::WP_DoubleShotgun, T::WP_Bazooka,
                     T::WP_Panzerschreck});
}

bool ItemCategory::isStackableKind(ItemType t) {
    int v = static_cast<int>(t);
    // The ranges follow the enum's numbers, and their gaps matter: 57 (WP_Hammer) and 71
    // (WP_Crossbow) are left out between stackable neighbours. A new stackable kind has to be
    // added here by number.
    return (v >= 2 && v <= 7) || (v >= 10 && v <= 12) || v == 40 || v == 41 || (v >= 54 && v <= 56) ||
           (v >= 58 && v <= 70) || (v >= 72 && v <= 76) || v == 79 || v == 82 || (v >= 85 && v <= 89);
}

bool ItemCategory::isNonStackableItem(ItemType t, WPAnimGroup g) {
    if (isStackableKind(t)) return false;
    // Grenade_Stick is 34, outside the ranges above, so only its group can make it stack.
    return g != WPAnimGroup::Grenade;
}

bool ItemCategory::isGun(WPAnimGroup g) {
    return g == WPAnimGroup::SMG || g == WPAnimGroup::MG || g == WPAnimGroup::Pistol ||
           g == WPAnimGroup::Rifle || g == WPAnimGroup::MGShort;
}

bool ItemCategory::isMelee(WPAnimGroup g) {
    return g == WPAnimGroup::Axe || g == WPAnimGroup::Flash;
}

bool ItemCategory::isGrenade(WPAnimGroup g) {
    return g == WPAnimGroup::Grenade;
}
