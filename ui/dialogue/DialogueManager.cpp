#include "ui/dialogue/DialogueManager.h"

#include "characters/AI_Target.h"
#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"
#include "host/core/Log.h"
#include "ui/dialogue/UIDialogue.h"

void DialogueManager::beginDialogue(AI_Target* partner) {
    if (!partner) return;
    if (!partner->bIsAlive) {
        host::Log::info("DialogueManager::beginDialogue: can't talk with dead AI.");
        return;
    }
    if (partner->isAnimal() || partner->isEnemyToPlayer()) return;
    DialogueType type = partner->determineDialogueType();
    if (UIDialogue* window = UIDialogue::Singleton.get()) window->sceneObject().setActive(true);
    PlayerExpSkillsEvents::onPlayerBeganDialogueWith(TestVMAnim::Singleton.get(), type, partner);
}
