/*
 * Keeps the player's health and food, while the alive flag itself sits on the TestVMAnim
 * character. While the player lives, update collects frame time toward a food tick and a
 * regeneration tick, and refreshDisplay pushes the counters to the bars. Damage first passes the
 * alive and team checks, is then scaled by difficulty, lengthens the red overlay and, at zero
 * health, hands over to the character's onPlayerDead. The delayed damage component works apart
 * from this and goes through AI_Target.
 */
#include "characters/PlayerHealth.h"

#include <algorithm>

#include "ai/AI_Animal.h"
#include "characters/PlayerExpSkillsEvents.h"
#include "characters/PlayerSettings.h"
#include "characters/TeamRelations.h"
#include "characters/TestVMAnim.h"
#include "foundation/SleepingBag.h"
#include "host/core/World.h"
#include "ui/hud/HUDWidgets.h"

HOST_REGISTER(PlayerHealth)
HOST_REGISTER(BloodScreenOverlay)
HOST_REGISTER(ApplyDamageWithDelay)

host::Ref<PlayerHealth> PlayerHealth::Singleton;

namespace {

// Adds up to the limit unless allowed over it; an amount at or past the limit adds nothing.
void addCapped(int32_t& cur, int32_t max, int32_t amount, bool allowOver) {
    // A counter already over its maximum stays there: with cur 120, max 100 and amount 10, min
    // would give -20, so the capped branch needs room of at least 1. With cur 95 the same amount
    // adds 5.
    if (allowOver)
        cur += amount;
    else if (max - cur >= 1)
        cur += std::min(max - cur, amount);
}

TestVMAnim* thePlayer(const host::Component& c) {
    if (TestVMAnim* p = c.getComponent<TestVMAnim>()) return p;
    return TestVMAnim::Singleton.get();
}

}  // namespace

void PlayerHealth::awake() {
    Singleton = this;
}

void PlayerHealth::onDestroy() {
    // Another instance may have taken over Singleton since, and must keep it.
    if (Singleton == this) Singleton.reset();
}

// With no character found the player counts as alive, so health and food go on working without
// one.
bool PlayerHealth::playerAlive() const {
    TestVMAnim* player = thePlayer(*this);
    return !player || player->bIsAlive;
}

void PlayerHealth::onRespawn() {
    // The maximums are reset too, so a raised one does not outlast a respawn.
    maxHealth = curHealth = maxFood = curFood = 100;
    if (TestVMAnim* player = thePlayer(*this)) player->bIsAlive = true;
    refreshDisplay();
}

void PlayerHealth::healPlayer(int32_t amount, bool allowGetOverMaxHealth) {
    if (!playerAlive()) return;
    addCapped(curHealth, maxHealth, amount, allowGetOverMaxHealth);
    refreshDisplay();
}

void PlayerHealth::addFood(int32_t amount, bool allowGetOverMaxFood) {
    if (!playerAlive()) return;
    addCapped(curFood, maxFood, amount, allowGetOverMaxFood);
    refreshDisplay();
}

// Integer division drops the remainder: 10 becomes 3 on Easy and 5 on Medium. Zero or negative
// damage also becomes 1 there, while Hard returns it unchanged.
int32_t PlayerHealth::damageForDifficulty(int32_t damage, int32_t difficulty) {
    if (difficulty == 0) return damage > 2 ? damage / 3 : 1;
    if (difficulty == 1) return damage > 1 ? damage / 2 : 1;
    return damage;
}

void PlayerHealth::applyDamage(DamageType damageType, AI_Target* attacker, int32_t damage, const host::Ray&,
                               const host::RaycastHit&, host::Collider*, host::SceneObject*) {
    TestVMAnim* player = thePlayer(*this);
    if (!playerAlive()) return;
    AI_Team own = player ? player->team : AI_Team::Player;
    if (attacker && TeamRelations::isFriendly(attacker->team, own)) return;
    damage = damageForDifficulty(damage, PlayerSettings::cached_difficulty);
    // Reported before the health is reduced, so a handler that reads curHealth during this call
    // finds the value from before the hit.
    if (attacker && attacker->isAnimal())
        PlayerExpSkillsEvents::onAnimalAttackedPlayer(player, dynamic_cast<AI_Animal*>(attacker), damageType);
    // The flash grows by half its full length, however large the damage is.
    if (BloodScreenOverlay* blood = BloodScreenOverlay::Singleton.get()) blood->onPlayerDamage(0.5f);
    curHealth -= damage;
    if (curHealth <= 0) {
        // Clamped first, so that onPlayerDead runs with the health at exactly 0.
        curHealth = 0;
        if (player) player->onPlayerDead(damageType, attacker);
    }
    refreshDisplay();
}

void PlayerHealth::revivePlayer(float healthMult, SleepingBag* tgBag) {
    TestVMAnim* player = thePlayer(*this);
    if (!player || player->bIsAlive) return;
    // Without a bag the player is revived in place.
    if (tgBag) player->setPosition(tgBag->transform().position() + host::Vector3::up());
    player->bIsAlive = true;
    // Food is left as it was. A maximum of 100 with a multiplier of 0.25 gives 25.
    curHealth = static_cast<int32_t>(static_cast<float>(maxHealth) * healthMult);
    player->setMoveStance(MoveStance::Crouch);
    player->onReviveShowCurrentInventoryWeapon();
    refreshDisplay();
}

void PlayerHealth::refreshDisplay() const {
    if (UIHealthBar* bar = UIHealthBar::Singleton.get()) bar->setHealth(curHealth, maxHealth);
    if (UIFoodBar* bar = UIFoodBar::Singleton.get()) bar->setFood(curFood, maxFood);
}

void PlayerHealth::update() {
    if (!playerAlive()) return;
    float dt = host::Time::deltaTime();
    bool foodTick = false;
    nextFiveSecondsTickIn += dt;
    // The timers count up and restart from zero, so overshoot is dropped and even a very long
    // frame gives a single tick.
    if (nextFiveSecondsTickIn > kFoodTick) {
        foodTick = true;
        curFood -= 1;
        nextFiveSecondsTickIn = 0.0f;
        // Tested after the decrement, so food going from 51 to 50 gives no health. Running out of
        // food costs no health here.
        if (curFood <= 0)
            curFood = 0;
        else if (curFood > kFoodHealsAbove)
            addCapped(curHealth, maxHealth, 1, false);
    }
    nextTwoSecondsTickIn += dt;
    if (nextTwoSecondsTickIn > kRegenTick) {
        nextTwoSecondsTickIn = 0.0f;
        if (curFood > kFoodRegenAbove) addCapped(curHealth, maxHealth, 1, false);
        // This refresh also shows a food tick from the same frame, which is why the other one sits
        // in an else.
        refreshDisplay();
    } else if (foodTick) {
        refreshDisplay();
    }
}

void PlayerHealth::describe(host::TypeBuilder<PlayerHealth>& t) {
    t.field("maxHealth", &PlayerHealth::maxHealth)
        .field("curHealth", &PlayerHealth::curHealth)
        .field("maxFood", &PlayerHealth::maxFood)
        .field("curFood", &PlayerHealth::curFood)
        .field("nextFiveSecondsTickIn", &PlayerHealth::nextFiveSecondsTickIn)
        .field("nextTwoSecondsTickIn", &PlayerHealth::nextTwoSecondsTickIn);
}

void BloodScreenOverlay::onPlayerDamage(float frac) {
    // With a total of 2.5 s, a frac of 0.5 adds 1.25 s; further hits in quick succession stop
    // adding at 2.5 s.
    curTime = std::min(totalTime, curTime + totalTime * frac);
}

void BloodScreenOverlay::applyAlpha() {
    // The last step of the countdown can take curTime below zero, hence the lower bound; the
    // totalTime test avoids dividing by zero.
    if (host::Image* i = img.get()) i->color.a = totalTime > 0 ? std::max(0.0f, curTime / totalTime) : 0.0f;
}

void BloodScreenOverlay::start() {
    Singleton = this;
    img = getComponent<host::Image>();
    applyAlpha();
}

void BloodScreenOverlay::update() {
    if (curTime > 0) {
        curTime -= host::Time::deltaTime();
        applyAlpha();
    }
}

void BloodScreenOverlay::describe(host::TypeBuilder<BloodScreenOverlay>& t) {
    t.field("curTime", &BloodScreenOverlay::curTime).field("totalTime", &BloodScreenOverlay::totalTime);
}

void ApplyDamageWithDelay::update() {
    delay -= host::Time::deltaTime();
    if (delay >= 0) return;
    if (AI_Target* target = getComponent<AI_Target>())
        target->applyDamage(DamageType::Unknown, nullptr, damage, AI_Target::r_unused, AI_Target::rh_unused, nullptr,
                            nullptr);
    // Disabled as well, so that the damage is not dealt again should the component outlast this
    // call.
    setEnabled(false);
    host::destroy(this);
}

void ApplyDamageWithDelay::describe(host::TypeBuilder<ApplyDamageWithDelay>& t) {
    t.field("delay", &ApplyDamageWithDelay::delay).field("damage", &ApplyDamageWithDelay::damage);
}
