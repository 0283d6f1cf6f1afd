// The player's death and the least of revival the player's own Parts need: the death line, the
// countdown and the revival without the video (the death penalty, then back at the sleeping bag or
// where the player last started). The revival offer with its rewarded video and the attacks on the
// base come with death and revival.
#include "ai/AI_Base.h"
#include "characters/PlayerHealth.h"
#include "characters/TeamRelations.h"
#include "characters/TestVMAnim.h"
#include "ui/hud/UIGameLog.h"
#include "ui/hud/UITakenItems.h"

namespace {

std::string killedBy(AI_Target* attacker) {
    if (!attacker) return "";
    if (attacker->isZombie()) return " You've been killed by zombie.";
    if (attacker->bISAiSoldier)
        return " You've been killed by a member of " + TeamRelations::getTeamNameStr(attacker->team) + " faction.";
    if (attacker->isAnimal()) {
        auto* body = dynamic_cast<AI_Base*>(attacker);
        SharedPrefabCode kind = body ? body->soldierType : SharedPrefabCode::Bad;
        if (kind == SharedPrefabCode::Animal_Tiger) return " You've been killed by a tiger.";
        if (kind == SharedPrefabCode::Animal_SpiderPB) return " You've been killed by a spider.";
        if (kind == SharedPrefabCode::Animal_Wolf) return " You've been killed by a wolf.";
        return " You've been killed by a monster.";
    }
    return "";
}

}  // namespace

void TestVMAnim::onPlayerDead(DamageType, AI_Target* attacker) {
    bAim = false;
    bIsAlive = false;
    wpState = WeaponState::None;
    refreshCurrentWeaponCamOffset();
    timeUntilShowReviveForAd = 5.0f;
    UIGameLog::addLogEntrySafe("You are dead." + killedBy(attacker), host::Color::red(), host::FontStyle::Normal,
                               nullptr, false);
}

void TestVMAnim::updateRevivalCountdown(float dt) {
    if (timeUntilShowReviveForAd > 0) timeUntilShowReviveForAd -= dt;
    if (timeUntilShowReviveForAd > 0 || timeUntilShowReviveForAd == -1.0f) return;
    timeUntilShowReviveForAd = -1.0f;
    respawnPoorVersionOnSleepingBag();
}

void TestVMAnim::takeDeathPenaltyExp() {
    if (UITakenItems* feed = UITakenItems::Singleton.get()) feed->addMsg("[Death]");
    skills.takeDeathPenaltyExp();
}

void TestVMAnim::respawnPoorVersionOnSleepingBag() {
    takeDeathPenaltyExp();
    if (PlayerHealth* health = PlayerHealth::Singleton.get()) health->revivePlayer(0.5f, nullptr);
    setPositionToLastRespawnPos();
}

void TestVMAnim::announceBaseAttack() {}
