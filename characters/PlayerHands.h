// The states of the player's hands and of building placement, as far as the player's own fields
// and input actions need them; the hands' state machine and building come with the held weapon.
#pragma once

#include <cstdint>

#include "host/core/EnumTable.h"
#include "host/math/Math.h"
#include "items/DamageType.h"
#include "items/ItemType.h"

// Advanced when a first-person clip has played to its end; Aim_Firing and MeleeSecondary are never
// entered.
#define WEAPON_STATE_LIST(X)                                                                               \
    X(Idle, 0) X(Firing, 1) X(Aim, 2) X(Aim_Firing, 3) X(Charging, 4) X(Throwing, 5) X(Stopping, 6)          \
        X(Starting, 7) X(Reloading, 8) X(None, 9) X(Showing, 10) X(MeleePrimary, 11) X(MeleeSecondary, 12)
HOST_ENUM(WeaponState, int32_t, WEAPON_STATE_LIST)

// The first word names the preview's kind, the second the kind that was hit.
#define CAN_PLACE_ON_RESULT_LIST(X)                                                                        \
    X(Not, 0) X(Ok, 1) X(Snap_WallToWall, 2) X(Snap_FloorToWall, 3) X(Snap_FloorToFloor, 4)                 \
        X(Snap_WallToFloor, 5) X(Snap_LadderToWall, 6)
HOST_ENUM(CanPlaceOnResult, int32_t, CAN_PLACE_ON_RESULT_LIST)

#define PLACE_MODE_ROT_EXTRA_LIST(X) X(Default, 0) X(OnSide, 1) X(OppositeSide, 2)
HOST_ENUM(PlaceModeRotExtra, int32_t, PLACE_MODE_ROT_EXTRA_LIST)

// Declared with the building modes; nothing chooses it.
#define PLACE_MODE_EXTRA_LIST(X) X(onUp, 0) X(OnRight, 1) X(OnRightNegative, 2)
HOST_ENUM(PlaceModeExtra, int32_t, PLACE_MODE_EXTRA_LIST)

// The pose of an item in the first-person hand: a uniform scale, a local position and local Euler
// angles under the hand bone.
struct HandPose {
    float scale;
    host::Vector3 position;
    host::Vector3 euler;  // [Units: degrees]
};

inline constexpr HandPose kDefaultHandPose{1.0f, {0, 0, 0}, {0, 90, 90}};  // guns, grenades, helmets...

HandPose handPoseFor(ItemType t);  // the kind's row of the pose table, else the default
