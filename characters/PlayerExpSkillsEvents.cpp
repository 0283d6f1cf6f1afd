/*
 * Turns gameplay events into experience, skill counters and mission progress, and keeps no state
 * of its own. A kill hook pays the player, then raises a counter in player->skills; where a Stat_
 * task exists for that counter, the raised total is passed on to it. The other hooks mainly sort
 * an event by animal kind, item type, buildable code, team or bench type and complete the matching
 * task. Kill hooks stop at once without a player, while the mission-only hooks ignore that
 * argument.
 */
#include "characters/PlayerExpSkillsEvents.h"

#include <limits>

#include "ai/AI_Animal.h"
#include "ai/AI_Soldier.h"
#include "ai/AI_Zombie.h"
#include "characters/TestVMAnim.h"
#include "items/Buildable.h"
#include "items/InteractionableBase.h"
#include "items/ViewWeapon.h"
#include "ui/missions/MissionManager.h"

namespace {

// cnt stays 1 for one-off tasks; the Stat_ tasks are given the running total instead, so they must
// be fed the counter's new value and not an increment.
void task(MissionTask t, int32_t cnt = 1) {
    MissionManager::completeTaskSafe(t, cnt);
}

// Counters saturate like experience does: they are saved and may come from edited files.
int32_t bump(int32_t& counter) {
    // The test comes before the increment because signed overflow is undefined: 41 becomes 42, but
    // 2147483647 stays as it is and is returned unchanged.
    if (counter < std::numeric_limits<int32_t>::max()) ++counter;
    return counter;
}

// A null body reads as Bad, which has no case in the switches here and so lands in their default
// branch.
SharedPrefabCode kindOf(const AI_Base* body) {
    return body ? body->soldierType : SharedPrefabCode::Bad;
}

// Accepts null and answers false, so callers may pass an unchecked pointer or the result of a
// failed cast.
bool isWolf(const AI_Animal* a) {
    return kindOf(a) == SharedPrefabCode::Animal_Wolf;
}

}  // namespace

// The default covers null as well as unlisted kinds. A new animal needs a case here to pay
// anything, and another in onPlayerKilledAnimal if it is to have its own counter.
int32_t PlayerExpSkillsEvents::getExpFor(const AI_Base* body) {
    switch (kindOf(body)) {
        case SharedPrefabCode::Zombie: return 20;
        case SharedPrefabCode::Animal_Wolf: return 10;
        case SharedPrefabCode::Animal_SpiderPB: return 10;
        case SharedPrefabCode::Animal_Rabbit: return 2;
        case SharedPrefabCode::Animal_Tiger: return 20;
        default: return 0;
    }
}

// Without a player not even the mission tasks advance. A null z still counts as a kill, but pays
// 0.
void PlayerExpSkillsEvents::onPlayerKilledZombie(TestVMAnim* player, AI_Zombie* z, DamageType dt) {
    if (!player) return;
    player->addExp(getExpFor(z));
    // Raised before the Stat_ task is reported, so the total includes this kill: with 9 on the
    // counter, the task below receives 10.
    int32_t total = bump(player->skills.killed_zombies);
    // A damage type without a case completes no weapon task, yet the kill still reaches the total
    // below.
    switch (dt) {
        case DamageType::Bullet: task(MissionTask::KillZombieWithGun); break;
        case DamageType::Explosion: task(MissionTask::KillZombieWithGrenade); break;
        case DamageType::Melee: task(MissionTask::KillZombieWithMelee); break;
        case DamageType::Arrow: task(MissionTask::KillZombieWithCrossbow); break;
        default: break;
    }
    task(MissionTask::Stat_KillZombies, total);
}

void PlayerExpSkillsEvents::onPlayerKilledAnimal(TestVMAnim* player, AI_Animal* a) {
    if (!player) return;
    PlayerSkills& s = player->skills;
    player->addExp(getExpFor(a));
    // Only kinds with a counter of their own appear here. A spider, for example, pays its 10
    // experience and passes through the default to the general task and counter below.
    switch (kindOf(a)) {
        case SharedPrefabCode::Animal_Wolf:
            task(MissionTask::KillWolf);
            task(MissionTask::Stat_KillWolves, bump(s.killed_wolves));
            break;
        case SharedPrefabCode::Animal_Rabbit: task(MissionTask::Stat_KillRabbits, bump(s.killed_rabbits)); break;
        case SharedPrefabCode::Animal_Tiger: task(MissionTask::Stat_KillTigers, bump(s.killed_tigers)); break;
        default: break;
    }
    // Outside the switch so that every kind counts, including those without a case above.
    task(MissionTask::KillAnyAnimal);
    bump(s.killed_landAnimals);
}

// Pays a flat 25 whoever the soldier was, and raises the counter without reporting it to any task.
void PlayerExpSkillsEvents::onPlayerKilledHuman(TestVMAnim* player, AI_Soldier*) {
    if (!player) return;
    player->addExp(25);
    bump(player->skills.killed_humans);
}

// Birds bypass getExpFor and are not added to killed_landAnimals.
void PlayerExpSkillsEvents::onPlayerKilledBird(TestVMAnim* player, ZirkBird*) {
    if (!player) return;
    player->addExp(1);
    task(MissionTask::Stat_KillBirds, bump(player->skills.killed_birds));
}

void PlayerExpSkillsEvents::onPlayerDamagedAliveAnimal(TestVMAnim*, AI_Animal* a) {
    if (isWolf(a)) task(MissionTask::FindWolf);
}

void PlayerExpSkillsEvents::onAnimalAttackedPlayer(TestVMAnim*, AI_Animal* a, DamageType) {
    if (isWolf(a)) task(MissionTask::FindWolf);
}

void PlayerExpSkillsEvents::onItemHarvestedFromAnimal(TestVMAnim*, AI_Animal* a, ItemType) {
    if (isWolf(a)) task(MissionTask::HarvestSomethingFromWolf);
    task(MissionTask::HarvestAnyAnimal);
}

// Animals are accepted dead or alive, whereas a human must be a living AI soldier to count as
// found.
void PlayerExpSkillsEvents::onAITargetOnCrosshairChange(TestVMAnim*, AI_Target* t) {
    if (!t) return;
    if (t->isAnimal()) {
        task(MissionTask::FindAnyAnimal);
        // The target is known only as AI_Target here; a failed cast gives null, which isWolf turns
        // into false.
        if (isWolf(dynamic_cast<AI_Animal*>(t))) task(MissionTask::FindWolf);
    } else if (t->bIsAlive && t->bISAiSoldier) {
        task(MissionTask::FindOtherHuman);
    }
}

void PlayerExpSkillsEvents::onInteractionableOnCrosshairChange(TestVMAnim*, InteractionableBase* t) {
    if (t && t->isStorageInventory()) task(MissionTask::FindStorageBox);
}

void PlayerExpSkillsEvents::onTreeOnCrosshairChange(TestVMAnim*, LoadableObject*) {
    task(MissionTask::FindTree);
}

void PlayerExpSkillsEvents::onPlayerHarvestedSomethingFromTree(TestVMAnim*, Tree*, ItemType) {
    task(MissionTask::HarvestFromTree);
}

void PlayerExpSkillsEvents::onTreeFullyCutDown(TestVMAnim* player, Tree*) {
    task(MissionTask::CutDownTree);
    // The felling itself counts without a player; only the statistic needs one, since its counter
    // lives in the player's skills.
    if (player) task(MissionTask::Stat_CutDownTrees, bump(player->skills.cutDown_trees));
}

void PlayerExpSkillsEvents::onPlayerGotItem(TestVMAnim*, ViewWeapon* w) {
    if (!w) return;
    switch (w->itemType) {
        case ItemType::WP_Hammer: task(MissionTask::GetHammer); break;
        case ItemType::WP_Tanto_Knife: task(MissionTask::FindKnife); break;
        case ItemType::WP_Ice_Axe:
        case ItemType::WP_Fire_Axe: task(MissionTask::GetAxe); break;
        default: break;
    }
}

// activateWeapon calls this when the item is chosen, before any raise clip has run.
void PlayerExpSkillsEvents::onPlayerActivateWeapon(TestVMAnim*, ViewWeapon* w) {
    if (!w) return;
    switch (w->itemType) {
        case ItemType::SleepingBag: task(MissionTask::PutSleepingBagInHands); break;
        case ItemType::WP_Ice_Axe:
        case ItemType::WP_Fire_Axe: task(MissionTask::EquipAxe); break;
        case ItemType::WP_Tanto_Knife: task(MissionTask::EquipKnife); break;
        case ItemType::WP_Hammer: task(MissionTask::EquipHammer); break;
        default: break;
    }
}

void PlayerExpSkillsEvents::onPlayerPlacedSleepingBagOnGround(TestVMAnim*, SleepingBag*) {
    task(MissionTask::PlaceSleepingBagOnGround);
}

void PlayerExpSkillsEvents::onPlayerSavesGame(TestVMAnim*, TriggerSaveGameIcon*) {
    task(MissionTask::SaveGame);
}

void PlayerExpSkillsEvents::onPlayerPlacedBuildableOnGround(TestVMAnim*, Buildable* b) {
    // Completed before the null check, so it holds for whatever was placed.
    task(MissionTask::BuildSomethingWithHammer);
    if (!b) return;
    switch (b->code) {
        // These three benches all count as a workbench; only the scrapbench has a separate task.
        case SharedPrefabCode::Buildable_Workbench:
        case SharedPrefabCode::Buildable_BoxGrill:
        case SharedPrefabCode::Buildable_Bowmakerbench: task(MissionTask::BuildWorkbench); break;
        case SharedPrefabCode::Buildable_Scrapbench: task(MissionTask::BuildScrapbench); break;
        default: break;
    }
}

void PlayerExpSkillsEvents::onPlayerOpenedWorkbench(TestVMAnim*, Workbench* wb) {
    // A null bench is treated as an ordinary workbench.
    bool scrapping = wb && wb->type == WorkbenchType::Workbench_Scrapping;
    task(scrapping ? MissionTask::UseScrapbench : MissionTask::UseWorkbench);
}

void PlayerExpSkillsEvents::onPlayerSuccessfullyUsedWorkbench(TestVMAnim*, WorkbenchType ct) {
    task(ct == WorkbenchType::Workbench_Scrapping ? MissionTask::ScrapSomethingAtScrapbench
                                                  : MissionTask::CreateSomethingAtWorkbench);
}

void PlayerExpSkillsEvents::onPlayerOpenedStorageInventory(TestVMAnim*, StorageInventory*) {
    task(MissionTask::OpenStorageBox);
}

// Reports the attempt; neither the item nor the outcome is examined.
void PlayerExpSkillsEvents::onPlayerTriedToTakeSomethingFromStorageInventory(TestVMAnim*, StorageInventory*,
                                                                             ViewWeapon*) {
    task(MissionTask::TakeItemsFromStorageBox);
}

void PlayerExpSkillsEvents::onPlayerOpenedHisInventory_AnyWay(TestVMAnim*) {
    task(MissionTask::OpenYourInventory);
}

void PlayerExpSkillsEvents::onPlayerBeganDialogueWith(TestVMAnim*, DialogueType, AI_Target* tg) {
    task(MissionTask::TalkToHuman);
    if (!tg) return;
    // Teams map to tasks by this table and not by like names: Player and Survivors share
    // MeetGroup_Military, while Military completes MeetGroup_Specs.
    switch (tg->team) {
        case AI_Team::Player:
        case AI_Team::Survivors: task(MissionTask::MeetGroup_Military); break;
        case AI_Team::Military: task(MissionTask::MeetGroup_Specs); break;
        case AI_Team::Monks: task(MissionTask::MeetGroup_Monks); break;
        case AI_Team::Mudeaters: task(MissionTask::MeetGroup_Peasants); break;
        default: break;
    }
}

void PlayerExpSkillsEvents::onPlayerStartedTradeWith(AI_Target*) {
    task(MissionTask::TradeWithHuman);
}

void PlayerExpSkillsEvents::onPlayerBeganCarrying(TestVMAnim*, InteractionableBase*) {
    task(MissionTask::StartCarryingBox);
}
