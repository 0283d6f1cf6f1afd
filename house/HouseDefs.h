// Enumerations of the house generator and the marker and definition components a designer places
// as children of a house object (only their local position and settings matter).
#pragma once

#include <cstdint>

#include "host/core/World.h"

namespace house {

#define HOUSE_STAIR_STYLE(X) \
    X(SimplestPlastform, 0)  \
    X(SimpleStairs, 1)       \
    X(SingleBeamOnly, 2)     \
    X(SingleBeamAndSteps, 3) \
    X(DoubleBeamOnly, 4)     \
    X(DoubleBeamAndSteps, 5) \
    X(Ladder, 6)             \
    X(OnlyHole, 7)
HOST_ENUM(StairStyle, int32_t, HOUSE_STAIR_STYLE)

#define HOUSE_ROOF_TYPE(X) \
    X(None, 0)             \
    X(ShapeV, 1)           \
    X(ShapeVOnlyRight, 2)  \
    X(ShapeVOnlyLeft, 3)   \
    X(ShapeRight, 4)       \
    X(ShapeLeft, 5)        \
    X(ShapeRightHigh, 6)   \
    X(ShapeLeftHigh, 7)
HOST_ENUM(RoofType, int32_t, HOUSE_ROOF_TYPE)

#define HOUSE_WINDOWS_TYPE(X) X(Default, 0) X(CutCorners, 1)
HOST_ENUM(WindowsType, int32_t, HOUSE_WINDOWS_TYPE)

#define HOUSE_WINDOW_GEN_MODE(X) X(Mesh, 0) X(Brush, 1)
HOST_ENUM(WindowGenMode, int32_t, HOUSE_WINDOW_GEN_MODE)

#define HOUSE_ROOM_TYPE(X)  \
    X(Default, 0)           \
    X(BathroomOrKitchen, 1) \
    X(LivingRoom, 2)        \
    X(ModernOffice, 3)      \
    X(LockerRoom, 4)        \
    X(SnackMachinesRoom, 5) \
    X(Bathroom, 6)          \
    X(Kitchen, 7)           \
    X(Kitchen_NoTilesTexture, 8)
HOST_ENUM(RoomType, int32_t, HOUSE_ROOM_TYPE)

#define HOUSE_ROOM_SUB_TYPE(X) \
    X(Default, 0)              \
    X(ToiletOnly, 1)           \
    X(ToiletAndBathtub, 2)     \
    X(BathtubOnly, 3)          \
    X(Kitchen, 4)              \
    X(TVRoom, 5)               \
    X(TableRoom, 6)            \
    X(SleepingRoom, 7)
HOST_ENUM(RoomSubType, int32_t, HOUSE_ROOM_SUB_TYPE)

// Marks the room its local position lies in.
class RoomDef : public host::Component {
    HOST_COMPONENT(RoomDef, host::Component)
public:
    RoomType type = RoomType::Default;
    static void describe(host::TypeBuilder<RoomDef>& t) { t.field("type", &RoomDef::type); }
};

// Marks the stairs rectangle its local position lies in.
class StairsDef : public host::Component {
    HOST_COMPONENT(StairsDef, host::Component)
public:
    StairStyle style = StairStyle::SimpleStairs;
    bool bReverseDirection = false;
    static void describe(host::TypeBuilder<StairsDef>& t) {
        t.field("style", &StairsDef::style).field("bReverseDirection", &StairsDef::bReverseDirection);
    }
};

// Marker of a generated room object; no settings.
class HouseRoom : public host::Component {
    HOST_COMPONENT(HouseRoom, host::Component)
};

// Marker of a generated house shell object; no settings.
class HouseShell : public host::Component {
    HOST_COMPONENT(HouseShell, host::Component)
};

// Put on every object spawned into a room: the room's index in its house.
class FurnitureRoomIndex : public host::Component {
    HOST_COMPONENT(FurnitureRoomIndex, host::Component)
public:
    int hRoomIndex = 0;
    static void describe(host::TypeBuilder<FurnitureRoomIndex>& t) {
        t.field("hRoomIndex", &FurnitureRoomIndex::hRoomIndex);
    }
};

}  // namespace house
