#include "items/TriggerBase.h"

#include "ai/CampArea.h"
#include "characters/TestVMAnim.h"
#include "host/core/Log.h"
#include "ui/dialogue/CheckpointPass.h"
#include "ui/hud/UIGameLog.h"

HOST_REGISTER(TriggerBase)
HOST_REGISTER(TriggerAttackPlayer)

void TriggerBase::onPlayerEnteredTrigger(CharacterMotorC*) {}

void TriggerAttackPlayer::onPlayerEnteredTrigger(CharacterMotorC*) {
    CampArea* camp = area.get();
    if (!camp) return;
    host::Log::info("TriggerAttackPlayer::onPlayerEnteredTrigger:! ");
    if (CheckpointPass::hasPlayerCheckpointPassFor(camp->team)) return;
    if (!TeamRelations::isEnemy(camp->team, AI_Team::Player)) {
        UIGameLog::addLogEntrySafe("You've violated <color=red>territory</color> restrictions!", host::Color::yellow(),
                                   host::FontStyle::Normal, nullptr, false);
        TeamRelations::setRelation(camp->team, AI_Team::Player, TeamRelation::Enemy, false);
    }
    camp->setMyEnemyForAllMembers(TestVMAnim::Singleton.get());
}

void TriggerAttackPlayer::describe(host::TypeBuilder<TriggerAttackPlayer>& t) {
    t.field("area", &TriggerAttackPlayer::area);
}
