// Item kinds, the animation groups of item templates, and the fixed category tests on them.
// Enum names are also animation state names, so they must stay as they are.
#pragma once

#include <cstdint>

#include "host/core/Reflection.h"

// clang-format off
#define ITEM_TYPE_LIST(X)                                                                          \
    X(None, 0) X(Empty, 1) X(Ammo_Pistol_9mm, 2) X(Ammo_SMG, 3) X(Food_CampingBeans, 4)            \
    X(Medical_Bandage, 5) X(Medical_Medkit, 6) X(Matchbox, 7) X(Crowbar, 8) X(HeavyWrench, 9)      \
    X(Lighter, 10) X(Medical_Pills, 11) X(Battery, 12) X(Flashlight, 13) X(WP_Fire_Axe, 14)        \
    X(WP_Shovel, 15) X(WP_AK47, 16) X(WP_AK47u, 17) X(WP_BocoSword, 18) X(WP_Colt, 19)             \
    X(WP_G36C, 20) X(WP_Galil_SR, 21) X(WP_GermanCompactSMG, 22) X(WP_LE6920, 23) X(WP_M4A1, 24)   \
    X(WP_M14_Sniper, 25) X(WP_M5K, 26) X(Grenade_Smoke, 27) X(WP_MG61, 28) X(WP_Ice_Axe, 29)       \
    X(WP_Makarov, 30) X(WP_PM40, 31) X(WP_RepeaterRifle, 32) X(WP_ScarH, 33) X(Grenade_Stick, 34)  \
    X(WP_UMP45, 35) X(Grenade_Stun, 36) X(Grenade_Pineapple, 37) X(Grenade_Smoke_M18, 38)          \
    X(WP_AWP_Sniper, 39) X(MetalPipe, 40) X(ElectricMotor, 41) X(FuelCan, 42) X(SleepingBag, 43)   \
    X(WP_Thompson, 44) X(WP_ModernRussianAR, 45) X(WP_MP40, 46) X(WP_STG44, 47) X(WP_SMG, 48)      \
    X(WP_SVD_Sniper, 49) X(WP_SubmachineGun, 50) X(WP_LowPolyPistol, 51) X(WP_Glock, 52)           \
    X(WP_Tanto_Knife, 53) X(Food_Bread, 54) X(Food_Sausage, 55) X(Wood, 56) X(WP_Hammer, 57)       \
    X(Glass_Shards, 58) X(Stone, 59) X(Meat_Raw, 60) X(Meat_Cooked, 61) X(Wing_Raw, 62)            \
    X(Wing_Cooked, 63) X(GunBarrel, 64) X(GunTriggerMechanism, 65) X(Lens, 66) X(Glue, 67)         \
    X(Bone, 68) X(PlantFibers, 69) X(MetalSheet, 70) X(WP_Crossbow, 71) X(Ammo_Bolt, 72)           \
    X(Tire, 73) X(SpiderFang, 74) X(MotorTrap, 75) X(Food_Corn, 76) X(WP_GrenadeLauncherDIY, 77)   \
    X(WP_DoubleShotgun, 78) X(Ammo_Shotgun, 79) X(WP_Bazooka, 80) X(WP_Panzerschreck, 81)          \
    X(Ammo_Rocket, 82) X(WP_BaseballBat_Simple, 83) X(WP_BaseballBat_Nails, 84)                    \
    X(Food_CanBeefStew, 85) X(Helmet_GasMaskFin, 86) X(Helmet_GasMaskWW2, 87)                      \
    X(Helmet_Ornamental, 88) X(Helmet_WeldingMask, 89) X(WP_SciFiGun, 90) X(WP_Pistol_1911, 91)    \
    X(WP_SciFi_HandGun, 92)
// clang-format on

// Every kind of item, held as a 32-bit value so that a wider number never wraps onto a real kind;
// saved item records carry it as an unsigned 16-bit value.
HOST_ENUM(ItemType, int32_t, ITEM_TYPE_LIST)

inline constexpr int ItemTypeCount = 93;  // values 0..92, no gaps

#define WP_ANIM_GROUP_LIST(X) \
    X(SMG, 0)                 \
    X(MG, 1) X(Pistol, 2) X(Rifle, 3) X(MGShort, 4) X(Grenade, 5) X(Axe, 6) X(Flash, 7) X(PlaceOnGround, 8)

// The animation group of an item template: picks the hand animations and joins the category tests.
HOST_ENUM(WPAnimGroup, int32_t, WP_ANIM_GROUP_LIST)

// The category tests. They read only the kind and the animation group: item templates can't change
// what counts as food or ammunition.
struct ItemCategory {
    static bool isValid(ItemType t);                          // one of the 93 named values
    static bool isWeapon(ItemType t);                         // name begins "WP"
    static bool isHelmet(ItemType t);                         // name begins "Helmet"
    static bool isWeaponWithClip(ItemType t, WPAnimGroup g);  // a weapon not in the Grenade group
    static bool isAmmo(ItemType t);
    static bool isFood(ItemType t);  // raw meat and wings are not food
    static bool isMedical(ItemType t);
    static bool canBeUsedToHealPlayer(ItemType t);  // food or medical
    static bool hasAttackCapability(ItemType t);
    static bool hasAutoFastReload(ItemType t);
    static bool isStackableKind(ItemType t);                    // the 39 kinds that hold a count
    static bool isNonStackableItem(ItemType t, WPAnimGroup g);  // grenades stack by their group
    static bool isGun(WPAnimGroup g);
    static bool isMelee(WPAnimGroup g);
    static bool isGrenade(WPAnimGroup g);
};
