// A zombie body. So far only what tells it apart from other characters.
#pragma once

#include "ai/AI_Base.h"

class AI_Zombie : public AI_Base {
    HOST_COMPONENT(AI_Zombie, AI_Base)
public:
    AI_Zombie() { bISAiZombie = true; }
    bool isZombie() const override { return true; }
};
