// What kind of harm a hit does: passed with every damage call so that characters and breakable
// objects can react by kind.
#pragma once

#include <cstdint>

#include "host/core/EnumTable.h"

#define DAMAGE_TYPE_LIST(X) X(Default, 0) X(Bullet, 1) X(Explosion, 2) X(Melee, 3) X(Unknown, 4) X(Arrow, 5)
HOST_ENUM(DamageType, int32_t, DAMAGE_TYPE_LIST)

// The kind of use passed to an item's fire operation by the player and by AI soldiers.
#define ATTACK_TYPE_LIST(X) X(Shoot, 0) X(Melee, 1) X(Melee_LeftToRight, 2)
HOST_ENUM(AttackType, int32_t, ATTACK_TYPE_LIST)
