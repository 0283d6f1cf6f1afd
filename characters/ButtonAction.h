// Every discrete action of the player: the on-screen buttons and the shoot stick send these to the
// player character, which acts on a button going down, being held and going up.
#pragma once

#include <cstdint>

#include "host/core/EnumTable.h"

#define BUTTON_ACTION_LIST(X)                                                                            \
    X(None, 0) X(Attack, 1) X(Jump, 2) X(Aim, 3) X(Reload, 4) X(WeaponStats, 5) X(Crouch, 6) X(NextWeapon, 7) \
        X(PrevWeapon, 8) X(Use, 9) X(Pause, 10) X(Inventory, 11) X(ZoomPlus, 12) X(ZoomMinus, 13) X(Heal, 14)  \
            X(Carry, 15) X(Rotate, 16) X(Skills, 17) X(Mission, 18) X(Eat, 19)
HOST_ENUM(ButtonAction, int32_t, BUTTON_ACTION_LIST)
