// A zombie body. So far what tells it apart from other characters and its death by explosion.
#pragma once

#include "ai/AI_Base.h"

class AI_Zombie : public AI_Base {
    HOST_COMPONENT(AI_Zombie, AI_Base)
public:
    AI_Zombie() { bISAiZombie = true; }
    bool isZombie() const override { return true; }
    // Killed at once whatever its zones' health (explosions); the player is credited when it was
    // the attacker.
    virtual void makeZombieDead(AI_Target* atker, DamageType dt);
};
