// The player's death and revival: the death line, the offer to revoke the death for a rewarded
// video, and the revival at the sleeping bag with the experience penalty; the attack on the base a
// loaded game announces, the log of the squad's losses, and the extra building materials offer.
#include <algorithm>

#include "ai/AI_Base.h"
#include "ai/AI_Zombie.h"
#include "ai/DevTools.h"
#include "ai/SpawnPlacement.h"
#include "ai/ZombieSpawnPoint.h"
#include "characters/PlayerHealth.h"
#include "characters/PlayerSettings.h"
#include "characters/TeamRelations.h"
#include "characters/TestVMAnim.h"
#include "foundation/MyAdsLib.h"
#include "foundation/SleepingBag.h"
#include "host/core/Random.h"
#include "ui/common/UIMessageBox.h"
#include "ui/hud/UIGameLog.h"
#include "ui/hud/UITakenItems.h"

using host::Vector3;

namespace {

constexpr float kBaseAttackMargin = 20.0f;     // [Units: m] beyond the saved radius
constexpr float kBaseAttackBand = 60.0f;       // [Units: m] the points looked at first
constexpr float kBaseAttackWideBand = 80.0f;   // [Units: m] when the first band has none
constexpr int kHelmetDraw = 11;                // a draw of this or more gives a helmet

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

void logWhite(const std::string& text) {
    UIGameLog::addLogEntrySafe(text, host::Color::white(), host::FontStyle::Normal, nullptr, false);
}

void closeBox() {
    if (UIMessageBox* box = UIMessageBox::Singleton.get()) box->hideMessageBox();
}

// A box handler that reaches the player only while it exists.
std::function<void()> call(TestVMAnim* player, void (TestVMAnim::*fn)()) {
    host::Ref<TestVMAnim> self(player);
    return [self, fn] {
        if (TestVMAnim* p = self.get()) (p->*fn)();
    };
}

// A rewarded video whose outcome reaches the player only while it exists.
void askForVideo(TestVMAnim* player, void (TestVMAnim::*fn)(MyAdResult)) {
    host::Ref<TestVMAnim> self(player);
    MyAdsLib::showRewardVideo(
        [self, fn](MyAdResult r) {
            if (TestVMAnim* p = self.get()) (p->*fn)(r);
        },
        player);
}

}  // namespace

// ---- death and revival ----------------------------------------------------------------------

void TestVMAnim::onPlayerDead(DamageType, AI_Target* attacker) {
    bAim = false;
    bIsAlive = false;
    wpState = WeaponState::None;
    refreshCurrentWeaponCamOffset();
    disableScopeIfNeeded();
    timeUntilShowReviveForAd = 5.0f;
    UIGameLog::addLogEntrySafe("You are dead." + killedBy(attacker), host::Color::red(), host::FontStyle::Normal,
                               nullptr, false);
}

void TestVMAnim::updateRevivalCountdown(float dt) {
    if (timeUntilShowReviveForAd == -1.0f) {
        // The offer is gone, yet no video is coming (its outcome was lost or another request took
        // its place): ask again rather than leave the player dead.
        if (!UIMessageBox::isMessageBoxVisibleSafe() && !MyAdsLib::isRewardedVideoPending())
            timeUntilShowReviveForAd = 5.0f;
        return;
    }
    if (timeUntilShowReviveForAd > 0) timeUntilShowReviveForAd -= dt;
    if (timeUntilShowReviveForAd > 0) return;
    timeUntilShowReviveForAd = -1.0f;
    UIMessageBox* box = UIMessageBox::Singleton.get();
    if (!box) {  // nobody to ask: the player would stay dead for good
        respawnPoorVersionOnSleepingBag();
        return;
    }
    box->showMessageBox(false, "Revoke death",
                        "Would you like to revoke your death, keep your level, items and respawn with extra health "
                        "for watching a short video ad? Otherwise you will respawn without items at your sleeping bag.",
                        call(this, &TestVMAnim::revoke_death_yes), call(this, &TestVMAnim::revoke_death_no), "Yes",
                        "No");
}

void TestVMAnim::revoke_death_yes() {
    closeBox();
    askForVideo(this, &TestVMAnim::rewardedVideo_revokeDeath);
}

void TestVMAnim::revoke_death_no() {
    closeBox();
    respawnPoorVersionOnSleepingBag();
}

void TestVMAnim::rewardedVideo_revokeDeath(MyAdResult message) {
    if (bIsAlive) return;  // revived some other way meanwhile
    // Only a finished video is a reward; any other outcome, even an unknown one, revives the
    // plain way, or the player would stay dead.
    if (message == MyAdResult::Finished) {
        if (PlayerHealth* health = PlayerHealth::Singleton.get()) health->revivePlayer(3.0f, nullptr);
        return;
    }
    respawnPoorVersionOnSleepingBag();
}

void TestVMAnim::takeDeathPenaltyExp() {
    if (UITakenItems* feed = UITakenItems::Singleton.get()) feed->addMsg("[Death]");
    skills.takeDeathPenaltyExp();
}

void TestVMAnim::respawnPoorVersionOnSleepingBag() {
    takeDeathPenaltyExp();
    PlayerHealth* health = PlayerHealth::Singleton.get();
    if (SleepingBag* bag = SleepingBedAreaTracker::getCurBagSafe()) {
        if (health) health->revivePlayer(0.5f, bag);
        return;
    }
    if (health) health->revivePlayer(0.5f, nullptr);
    setPositionToLastRespawnPos();
}

// ---- the attack on the base -----------------------------------------------------------------

void TestVMAnim::announceBaseAttack() {
    banditsAttackMode = BaseAttackMode::Zombies;
    incoming_bandits_count += host::Random::range(2, skills.level / 3 + 3);
    incoming_bandits_count *= 2;
    incoming_bandits_price = 5;
    UIMessageBox* box = UIMessageBox::Singleton.get();
    if (!box) return;
    box->showMessageBox(false, "Zombies approaching!",
                        "Zombies has been lured by bandits and are approaching your base with a squad of "
                        "<color=yellow>" +
                            std::to_string(incoming_bandits_count) +
                            " zombies</color>. Do you want to <color=red>fight</color> them, or do you prefer to "
                            "<color=blue>pay</color> them " +
                            std::to_string(incoming_bandits_price) + "C and avoid confrontation?",
                        call(this, &TestVMAnim::handler_bandits_pay), call(this, &TestVMAnim::handler_bandits_fight),
                        "Pay", "Fight");
}

void TestVMAnim::handler_bandits_pay() {
    // The money is taken first: peace that was not paid for is no peace.
    if (!PlayerSettings::tryBuy(incoming_bandits_price)) {
        logWhite("You don't have enough money!");
        handler_bandits_fight();
        return;
    }
    logWhite("You have paid for <color=green>peace</color>, you are <color=green>safe</color>!");
    closeBox();
}

void TestVMAnim::handler_bandits_fight() {
    logWhite("Fight with <color=red>zombies</color> started! Enemy team size: <color=yellow>" +
             std::to_string(incoming_bandits_count) + "</color>");
    closeBox();
    AI_Target::removeAllAIsOfType(true, false);
    AI_Target::sendAllZombiesTowardsPlayer();
    spawnBaseAttackSquad();
}

void TestVMAnim::spawnBaseAttackSquad() {
    float r = SleepingBedAreaTracker::getSleepingSaveRadius() + kBaseAttackMargin;
    Vector3 at = getPositionSafe();
    std::vector<ZombieSpawnPoint*> points = ZombieSpawnPoint::findSpawnsBetweenRadiuses(at, r, r + kBaseAttackBand);
    if (points.empty()) points = ZombieSpawnPoint::findSpawnsBetweenRadiuses(at, r, r + kBaseAttackWideBand);
    std::vector<float> dist;
    for (ZombieSpawnPoint* p : points) {
        p->removeLastSpawnedByMe();
        dist.push_back(p->sortValue);
    }
    for (size_t k : baseAttackOrder(dist, incoming_bandits_count)) {
        Vector3 clear;
        if (!SpawnPlacement::findClearSpot(points[k]->transform().position(), clear, "TestVMAnim::spawnBaseAttackSquad"))
            continue;
        AI_Zombie* z = DevTools::spawnZombie();
        if (!z) continue;  // spawning off or no template: that attacker never comes
        z->sceneObject().setName("bandit_" + z->sceneObject().name());
        z->setPosition(clear);
        z->setMyEnemy(this, true);
        z->sceneObject().setActive(true);
        if (host::Random::range(0, 100) >= kHelmetDraw) z->setRandomHelmet();
        teamAttackingPlayerBase.push_back(z);
    }
}

std::vector<size_t> TestVMAnim::baseAttackOrder(std::vector<float> pointDistances, int32_t count) {
    std::vector<size_t> order(pointDistances.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return pointDistances[a] < pointDistances[b]; });
    if (count < 0) count = 0;
    if (order.size() > static_cast<size_t>(count)) order.resize(static_cast<size_t>(count));
    std::vector<size_t> out;
    if (order.empty()) return out;  // no point in reach: nobody comes
    auto n = static_cast<int>(order.size());
    int s = host::Random::range(0, n);
    for (int32_t i = 0; i < count; ++i) out.push_back(order[static_cast<size_t>((s + i) % n)]);
    return out;
}

void TestVMAnim::onAIZombieDeath(AI_Target* z, AI_Target* attacker) {
    onAttackerDeath(z, attacker);
}

void TestVMAnim::onAISoldierDeath(AI_Target* s, AI_Target* attacker) {
    onAttackerDeath(s, attacker);
}

void TestVMAnim::onAttackerDeath(AI_Target* dead, AI_Target* attacker) {
    auto it = std::find(teamAttackingPlayerBase.begin(), teamAttackingPlayerBase.end(), host::Ref<AI_Target>(dead));
    if (!dead || it == teamAttackingPlayerBase.end()) return;
    teamAttackingPlayerBase.erase(it);
    // Members removed without dying would keep the count from ever reaching 0.
    std::erase_if(teamAttackingPlayerBase, [](const host::Ref<AI_Target>& r) { return !r; });
    size_t left = teamAttackingPlayerBase.size();
    std::string text = attacker == this ? "You've killed <color=red>attacker</color>. Attakers left: <color="
                                        : "An <color=red>attacker</color> has been killed. Attakers left: <color=";
    logWhite(text + (left == 0 ? "green" : "yellow") + ">" + std::to_string(left) + "</color>");
}

// ---- extra building materials ---------------------------------------------------------------

void TestVMAnim::extraMaterials_yes() {
    timeUntilShowNextMaterialsForAd = 120.0f;
    closeBox();
    askForVideo(this, &TestVMAnim::rewardedVideo_extraMaterials);
}

void TestVMAnim::extraMaterials_no() {
    timeUntilShowNextMaterialsForAd = 30.0f;
    closeBox();
}

void TestVMAnim::rewardedVideo_extraMaterials(MyAdResult message) {
    if (message != MyAdResult::Finished) return;
    UIGameLog::addLogEntrySafe("AD watched, bonus awarded (but make sure you have space in inventory)",
                               host::Color::green(), host::FontStyle::Bold, nullptr, false);
    giveWeapon(ItemType::Wood, 500);
    giveWeapon(ItemType::MetalSheet, 100);
}
