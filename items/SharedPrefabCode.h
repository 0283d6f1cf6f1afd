// The byte code of every kind of world object that can be re-made from a template: characters,
// containers, bags, trees and their cut stages, buildables and animals. One byte per saved object.
#pragma once

#include <cstdint>

#include "host/core/EnumTable.h"

// clang-format off
#define SHARED_PREFAB_CODE_LIST(X)                                                                          \
    X(Bad, 0) X(Zombie, 1) X(SoldierMilitary, 2) X(SoldierSpecial, 3) X(Monk, 4) X(Mudeater, 5)            \
    X(AtlasDoorsAndTwoPartPlanks, 6) X(SingleWindow, 7) X(BigWindow, 8) X(Backpack, 9)                      \
    X(Backpack_Traveler, 10) X(Backpack_Medical, 11) X(Trashbag, 12) X(Well, 13) X(RustyCar, 14)            \
    X(RustyCarCrushed, 15) X(RustyPickup, 16) X(Boxes_GarbageHeap3, 17) X(WoodenCrateLong, 18)              \
    X(WoodenCrate, 19) X(BigBox, 20) X(Box_FragileSign, 21) X(OldCabinet, 22) X(WoodenBarrel_TexDry, 23)    \
    X(WoodenBarrel_TexClean, 24) X(WoodenBarrel_TexFresh, 25) X(WoodenBarrel_TexAged, 26)                   \
    X(CardboardBox, 27) X(RustyBarrel_HeavyWorn, 28) X(RustyBarrel_Blue, 29) X(Barrel1_Red, 30)             \
    X(Baum_Med, 31) X(Baum, 32) X(Baum_Pine, 33) X(Baum_Med_NoLeaves, 34) X(Baum_NoLeaves, 35)              \
    X(Baum_Pine_NoLeaves, 36) X(Baum_NoLeaves_DamStage0, 37) X(Baum_Med_NoLeaves_DamStage0, 38)             \
    X(Baum_Pine_NoLeaves_DamStage0, 39) X(Baum_NoLeaves_DamStage1, 40) X(Baum_Med_NoLeaves_DamStage1, 41)   \
    X(Baum_Pine_NoLeaves_DamStage1, 42) X(Baum_NoLeaves_DamStage2, 43) X(Baum_Med_NoLeaves_DamStage2, 44)   \
    X(Baum_Pine_NoLeaves_DamStage2, 45) X(Buildable_GlassShardsTrap, 46) X(Buildable_WoodenShelf, 47)       \
    X(Buildable_GlassShelf, 48) X(Buildable_BarricadeWooden, 49) X(Animal_Wolf, 50) X(Animal_SpiderPB, 51)  \
    X(Animal_Rabbit, 52) X(Buildable_CampFire, 53) X(Buildable_Workbench, 54) X(Buildable_Box, 55)          \
    X(Buildable_Scrapbench, 56) X(Buildable_BoxGrill, 57) X(Buildable_Bowmakerbench, 58)                    \
    X(Animal_Tiger, 59) X(Buildable_WoodenWall, 60) X(Buildable_WoodenFloor, 61)                            \
    X(Buildable_WoodenLadder, 62) X(Buildable_WoodenWindow, 63) X(MaxSharedPrefabs, 64)
// clang-format on

// Held as one byte in saves; MaxSharedPrefabs is the count, never a kind.
HOST_ENUM(SharedPrefabCode, uint8_t, SHARED_PREFAB_CODE_LIST)

// The code a tree of `code` becomes when it is cut down; Bad when the tree is fully cut down or
// `code` is not a tree.
inline SharedPrefabCode nextTreeCutStage(SharedPrefabCode code) {
    switch (code) {
        case SharedPrefabCode::Baum_Med: return SharedPrefabCode::Baum_Med_NoLeaves;
        case SharedPrefabCode::Baum: return SharedPrefabCode::Baum_NoLeaves;
        case SharedPrefabCode::Baum_Pine: return SharedPrefabCode::Baum_Pine_NoLeaves;
        case SharedPrefabCode::Baum_Med_NoLeaves: return SharedPrefabCode::Baum_Med_NoLeaves_DamStage0;
        case SharedPrefabCode::Baum_NoLeaves: return SharedPrefabCode::Baum_NoLeaves_DamStage0;
        case SharedPrefabCode::Baum_Pine_NoLeaves: return SharedPrefabCode::Baum_Pine_NoLeaves_DamStage0;
        default: break;
    }
    auto c = static_cast<int>(code);
    if (c >= 37 && c <= 42) return static_cast<SharedPrefabCode>(c + 3);  // stage 0 -> 1 -> 2
    return SharedPrefabCode::Bad;
}
