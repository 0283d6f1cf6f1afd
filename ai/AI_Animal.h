// A wild animal's body. So far only what tells it apart from other characters; its kind is its
// `soldierType` (Animal_Wolf, Animal_SpiderPB, Animal_Rabbit, Animal_Tiger).
#pragma once

#include "ai/AI_Base.h"

class AI_Animal : public AI_Base {
    HOST_COMPONENT(AI_Animal, AI_Base)
public:
    bool isAnimal() const override { return true; }
};
