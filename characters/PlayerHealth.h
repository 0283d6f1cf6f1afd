// The player's health and food. So far only the healing and eating the inventory applies.
#pragma once

#include "host/core/Object.h"

class PlayerHealth : public host::Component {
    HOST_COMPONENT(PlayerHealth, host::Component)
public:
    static host::Ref<PlayerHealth> Singleton;

    int32_t maxHealth = 100;
    int32_t curHealth = 100;
    int32_t maxFood = 100;
    int32_t curFood = 100;

    void healPlayer(int32_t amount, bool allowGetOverMaxHealth);  // nothing while the player is dead
    void addFood(int32_t amount, bool allowGetOverMaxFood);       // nothing while the player is dead

    void awake() override;
    void onDestroy() override;

    static void describe(host::TypeBuilder<PlayerHealth>& t);

private:
    bool playerAlive() const;
};
