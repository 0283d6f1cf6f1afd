#include "characters/PlayerHealth.h"

#include <algorithm>

#include "characters/TestVMAnim.h"

HOST_REGISTER(PlayerHealth)

host::Ref<PlayerHealth> PlayerHealth::Singleton;

namespace {

// Adds up to the limit unless allowed over it; an amount at or past the limit adds nothing.
void addCapped(int32_t& cur, int32_t max, int32_t amount, bool allowOver) {
    if (allowOver)
        cur += amount;
    else if (max - cur >= 1)
        cur += std::min(max - cur, amount);
}

}  // namespace

void PlayerHealth::awake() {
    Singleton = this;
}

void PlayerHealth::onDestroy() {
    if (Singleton == this) Singleton.reset();
}

bool PlayerHealth::playerAlive() const {
    TestVMAnim* player = getComponent<TestVMAnim>();
    return !player || player->bIsAlive;
}

void PlayerHealth::healPlayer(int32_t amount, bool allowGetOverMaxHealth) {
    if (!playerAlive()) return;
    addCapped(curHealth, maxHealth, amount, allowGetOverMaxHealth);
}

void PlayerHealth::addFood(int32_t amount, bool allowGetOverMaxFood) {
    if (!playerAlive()) return;
    addCapped(curFood, maxFood, amount, allowGetOverMaxFood);
}

void PlayerHealth::describe(host::TypeBuilder<PlayerHealth>& t) {
    t.field("maxHealth", &PlayerHealth::maxHealth)
        .field("curHealth", &PlayerHealth::curHealth)
        .field("maxFood", &PlayerHealth::maxFood)
        .field("curFood", &PlayerHealth::curFood);
}
