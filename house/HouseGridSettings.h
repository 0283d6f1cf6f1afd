// Per-house styles of the openings: which frame, bars and glass the window and door holes get.
#pragma once

#include "host/core/Object.h"
#include "host/core/Reflection.h"

namespace house {

#define HOUSE_WINDOW_TYPE(X)            \
    X(SimplestFrame, 0)                 \
    X(FrameExceptDown, 1)               \
    X(FrameExceptDownAndWindowsil, 2)   \
    X(FrameExceptDown_Door, 3)          \
    X(FrameExceptDown_Large_Door, 4)
HOST_ENUM(WindowType, int32_t, HOUSE_WINDOW_TYPE)

#define HOUSE_WINDOW_FILL_TYPE(X) \
    X(None, 0)                    \
    X(Cross_Half, 1)              \
    X(Cross_UpperHalf, 2)         \
    X(OnlyHorizontalLine_Upper, 3) \
    X(OnlyHorizontalLine, 4)
HOST_ENUM(WindowFillType, int32_t, HOUSE_WINDOW_FILL_TYPE)

// One style record for a set of holes.
struct HouseGridHoleSettings {
    HOST_STRUCT(HouseGridHoleSettings)
    WindowType baseType = WindowType::SimplestFrame;
    WindowFillType fillType = WindowFillType::None;
    bool bAddGlass = false;                   // panes; only with a fill type other than None
    double extendFrameAfterWall = 0;          // [Units: m] FrameExceptDown_Large_Door only
    double outsideDoorPostStairDistance = 0;  // [Units: m] level landing before an outside doorstep

    void initDefaultDoorSettings() { baseType = WindowType::FrameExceptDown; }
    static void describe(host::StructBuilder<HouseGridHoleSettings>& s);
};

// The styles a house's windows and doors take; without one the build uses defaults.
class HouseGridSettings : public host::Component {
    HOST_COMPONENT(HouseGridSettings, host::Component)
public:
    HouseGridHoleSettings defaultStyleDoors;    // a new component's are all-default records
    HouseGridHoleSettings defaultStyleWindows;

    static void describe(host::TypeBuilder<HouseGridSettings>& t);
};

}  // namespace house
