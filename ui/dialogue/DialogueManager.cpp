/*
 * Checks the partner, builds a fresh script for its dialogue kind and hands it to the window,
 * which then shares ownership of it. The window is made visible before the dialogue starts on it,
 * and the progress hook comes last.
 */
#include "ui/dialogue/DialogueManager.h"

#include <memory>

#include "ai/AI_Soldier.h"
#include "characters/AI_Target.h"
#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"
#include "host/core/Log.h"
#include "ui/dialogue/DialogueScript.h"
#include "ui/dialogue/UIDialogue.h"
#include "ui/missions/MissionManager.h"

void DialogueManager::beginDialogue(AI_Target* partner) {
    if (!partner) return;
    if (!partner->bIsAlive) {
        host::Log::info("DialogueManager::beginDialogue: can't talk with dead AI.");
        return;
    }
    if (partner->isAnimal() || partner->isEnemyToPlayer()) return;
    auto script = std::make_shared<DialogueScript>();
    DialogueType type = partner->determineDialogueType();
    script->setAITarget(partner);
    script->setup(type);
    UIDialogue::setVisible(true);
    UIDialogue::startDialogue(script, partner);
    PlayerExpSkillsEvents::onPlayerBeganDialogueWith(TestVMAnim::Singleton.get(), type, partner);
}

void DialogueManager::setAILeaderToPlayer(AI_Target* partner) {
    auto* soldier = dynamic_cast<AI_Soldier*>(partner);
    if (!soldier) return;
    soldier->setLeaderToPlayerAndStartFollowing();
    // The recruit counts only if the soldier names the player as leader after the call, not merely
    // because it was asked.
    if (soldier->isPlayerMyLeader()) MissionManager::completeTaskSafe(MissionTask::RecruitHuman, 1);
}
