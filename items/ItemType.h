// Every kind of item, stored as an unsigned 16-bit value: it keys inventories, recipes, the
// weapon catalogue and saved item records. Weapon kinds begin "WP", helmets "Helmet".
#pragma once

#include <cstdint>

#include "host/core/Reflection.h"

#define ITEM_TYPE_LIST_(X)                                                                                  \
    X(None, 0)                                                                                              \
    X(Empty, 1) X(Ammo_Pistol_9mm, 2) X(Ammo_SMG, 3) X(Food_CampingBeans, 4) X(Medical_Bandage, 5)          \
        X(Medical_Medkit, 6) X(Matchbox, 7) X(Crowbar, 8) X(HeavyWrench, 9) X(Lighter, 10) X(               \
            Medical_Pills, 11) X(Battery, 12) X(Flashlight, 13) X(WP_Fire_Axe, 14) X(WP_Shovel, 15)         \
            X(WP_AK47, 16) X(WP_AK47u, 17) X(WP_BocoSword, 18) X(WP_Colt, 19) X(WP_G36C, 20) X(             \
                WP_Galil_SR, 21) X(WP_GermanCompactSMG, 22) X(WP_LE6920, 23) X(WP_M4A1, 24)                 \
                X(WP_M14_Sniper, 25) X(WP_M5K, 26) X(Grenade_Smoke, 27) X(WP_MG61, 28) X(WP_Ice_Axe, 29) X( \
                    WP_Makarov, 30) X(WP_PM40, 31) X(WP_RepeaterRifle, 32) X(WP_ScarH, 33)                  \
                    X(Grenade_Stick, 34) X(WP_UMP45, 35) X(Grenade_Stun, 36) X(Grenade_Pineapple, 37) X(    \
                        Grenade_Smoke_M18, 38) X(WP_AWP_Sniper, 39) X(MetalPipe, 40) X(ElectricMotor, 41)   \
                        X(FuelCan, 42) X(SleepingBag, 43) X(WP_Thompson, 44) X(WP_ModernRussianAR, 45) X(   \
                            WP_MP40, 46) X(WP_STG44, 47) X(WP_SMG, 48)                                      \
                            X(WP_SVD_Sniper, 49) X(WP_SubmachineGun, 50) X(WP_LowPolyPistol, 51)            \
                                X(WP_Glock, 52)                                                             \
                                    X(WP_Tanto_Knife, 53) X(Food_Bread, 54) X(Food_Sausage, 55) X(Wood, 56) \
                                        X(WP_Hammer, 57) X(Glass_Shards, 58) X(Stone, 59) X(Meat_Raw, 60)   \
                                            X(Meat_Cooked, 61) X(Wing_Raw, 62) X(Wing_Cooked, 63)           \
                                                X(GunBarrel, 64) X(GunTriggerMechanism, 65) X(Lens, 66) X(  \
                                                    Glue, 67) X(Bone, 68) X(PlantFibers, 69)                \
                                                    X(MetalSheet, 70) X(WP_Crossbow, 71) X(Ammo_Bolt, 72)   \
                                                        X(Tire, 73) X(SpiderFang, 74) X(MotorTrap, 75) X(   \
                                                            Food_Corn, 76) X(WP_GrenadeLauncherDIY, 77)     \
                                                            X(WP_DoubleShotgun, 78) X(Ammo_Shotgun, 79) X(  \
                                                                WP_Bazooka, 80) X(WP_Panzerschreck, 81)     \
                                                                X(Ammo_Rocket, 82) X(WP_BaseballBat_Simple, \
                                                                                     83)                    \
                                                                    X(WP_BaseballBat_Nails, 84) X(          \
                                                                        Food_CanBeefStew, 85)               \
                                                                        X(Helmet_GasMaskFin, 86) X(         \
                                                                            Helmet_GasMaskWW2, 87)          \
                                                                            X(Helmet_Ornamental, 88) X(     \
                                                                                Helmet_WeldingMask, 89)     \
                                                                                X(WP_SciFiGun, 90) X(       \
                                                                                    WP_Pistol_1911, 91)     \
                                                                                    X(WP_SciFi_HandGun, 92)
HOST_ENUM(ItemType, uint16_t, ITEM_TYPE_LIST_)

constexpr int kItemTypeCount = 93;
