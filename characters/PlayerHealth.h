// The player's health and food: incoming damage by the difficulty rule, food that slowly drains and
// regenerates health while it lasts, revival, and the health and food bars. BloodScreenOverlay is
// the red flash when the player is hurt; ApplyDamageWithDelay damages its character once, shortly
// after it is created.
#pragma once

#include "characters/AI_Target.h"
#include "host/core/Object.h"
#include "host/ui/Graphic.h"

class SleepingBag;

class PlayerHealth : public host::Component {
    HOST_COMPONENT(PlayerHealth, host::Component)
public:
    static constexpr float kFoodTick = 5.0f;    // [Units: s] food -1, and +1 health while food is above 50
    static constexpr float kRegenTick = 2.0f;   // [Units: s] +1 health while food is above 80
    static constexpr int32_t kFoodHealsAbove = 50;
    static constexpr int32_t kFoodRegenAbove = 80;

    static host::Ref<PlayerHealth> Singleton;  // set when created

    int32_t maxHealth = 100;
    int32_t curHealth = 100;
    int32_t maxFood = 100;
    int32_t curFood = 100;
    float nextFiveSecondsTickIn = 0.0f;  // [Units: s] collected toward the food tick
    float nextTwoSecondsTickIn = 0.0f;   // [Units: s] collected toward the regeneration tick

    void onRespawn();  // full health and food, alive, bars refreshed
    void healPlayer(int32_t amount, bool allowGetOverMaxHealth);  // nothing while the player is dead
    void addFood(int32_t amount, bool allowGetOverMaxFood);       // nothing while the player is dead
    // Ignored while dead and for a friendly attacker; Easy and Medium divide and cost at least 1.
    void applyDamage(DamageType damageType, AI_Target* attacker, int32_t damage, const host::Ray& r,
                     const host::RaycastHit& h, host::Collider* c, host::SceneObject* go);
    static int32_t damageForDifficulty(int32_t damage, int32_t difficulty);
    // Only while dead: alive with maxHealth × healthMult (truncated), crouching, 1 m above the bag.
    void revivePlayer(float healthMult, SleepingBag* tgBag);
    void refreshDisplay() const;

    void awake() override;
    void update() override;  // the food and regeneration ticks while alive
    void onDestroy() override;

    static void describe(host::TypeBuilder<PlayerHealth>& t);

private:
    bool playerAlive() const;
};

class BloodScreenOverlay : public host::Component {
    HOST_COMPONENT(BloodScreenOverlay, host::Component)
public:
    static inline host::Ref<BloodScreenOverlay> Singleton;  // set when it starts

    float curTime = 0.0f;     // [Units: s] flash still to show
    float totalTime = 2.5f;   // [Units: s] the longest flash
    host::Ref<host::Image> img;  // weak: found at start

    void onPlayerDamage(float frac);  // adds totalTime × frac, never above totalTime

    void start() override;
    void update() override;
    static void describe(host::TypeBuilder<BloodScreenOverlay>& t);

private:
    void applyAlpha();
};

class ApplyDamageWithDelay : public host::Component {
    HOST_COMPONENT(ApplyDamageWithDelay, host::Component)
public:
    float delay = 0.5f;     // [Units: s]
    int32_t damage = 1000;

    void update() override;
    static void describe(host::TypeBuilder<ApplyDamageWithDelay>& t);
};
