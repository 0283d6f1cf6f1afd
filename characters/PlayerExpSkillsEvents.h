// The static hooks the game calls when the player does something that counts: they award
// experience, raise the skill counters and complete mission tasks. Each takes the player first
// where it has one and does nothing of the player's own when that is none.
#pragma once

#include <cstdint>

#include "characters/AI_Target.h"
#include "items/DamageType.h"
#include "items/ItemType.h"
#include "items/Workbench.h"

class AI_Animal;
class AI_Base;
class AI_Soldier;
class AI_Zombie;
class Buildable;
class InteractionableBase;
class LoadableObject;
class SleepingBag;
class StorageInventory;
class TestVMAnim;
class Tree;
class TriggerSaveGameIcon;
class ViewWeapon;
class ZirkBird;

class PlayerExpSkillsEvents {
public:
    // Experience by the body's kind: zombie 20, wolf 10, spider 10, rabbit 2, tiger 20, else 0.
    static int32_t getExpFor(const AI_Base* body);

    static void onPlayerKilledZombie(TestVMAnim* player, AI_Zombie* z, DamageType dt);
    static void onPlayerKilledAnimal(TestVMAnim* player, AI_Animal* a);
    static void onPlayerKilledHuman(TestVMAnim* player, AI_Soldier* s);
    static void onPlayerKilledBird(TestVMAnim* player, ZirkBird* bird);
    static void onPlayerDamagedAliveAnimal(TestVMAnim* player, AI_Animal* a);
    static void onAnimalAttackedPlayer(TestVMAnim* player, AI_Animal* a, DamageType dt);
    static void onItemHarvestedFromAnimal(TestVMAnim* player, AI_Animal* a, ItemType t);
    static void onAITargetOnCrosshairChange(TestVMAnim* player, AI_Target* t);
    static void onInteractionableOnCrosshairChange(TestVMAnim* player, InteractionableBase* t);
    static void onTreeOnCrosshairChange(TestVMAnim* player, LoadableObject* lo);
    static void onPlayerHarvestedSomethingFromTree(TestVMAnim* player, Tree* tree, ItemType t);
    static void onTreeFullyCutDown(TestVMAnim* player, Tree* tree);
    static void onPlayerGotItem(TestVMAnim* player, ViewWeapon* w);
    static void onPlayerActivateWeapon(TestVMAnim* player, ViewWeapon* w);
    static void onPlayerPlacedSleepingBagOnGround(TestVMAnim* player, SleepingBag* bag);
    static void onPlayerSavesGame(TestVMAnim* player, TriggerSaveGameIcon* icon);
    static void onPlayerPlacedBuildableOnGround(TestVMAnim* player, Buildable* b);
    static void onPlayerOpenedWorkbench(TestVMAnim* player, Workbench* wb);
    static void onPlayerSuccessfullyUsedWorkbench(TestVMAnim* player, WorkbenchType ct);
    static void onPlayerOpenedStorageInventory(TestVMAnim* player, StorageInventory* si);
    static void onPlayerTriedToTakeSomethingFromStorageInventory(TestVMAnim* player, StorageInventory* si,
                                                                 ViewWeapon* w);
    static void onPlayerOpenedHisInventory_AnyWay(TestVMAnim* player);
    static void onPlayerBeganDialogueWith(TestVMAnim* player, DialogueType type, AI_Target* tg);
    static void onPlayerStartedTradeWith(AI_Target* tg);
    static void onPlayerBeganCarrying(TestVMAnim* player, InteractionableBase* obj);
};
