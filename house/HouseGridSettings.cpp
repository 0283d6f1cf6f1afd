/*
 * Registers the settings component with the host's reflection and binds a field name to each style
 * member, for the record shared by doors and windows as well as for the component that holds both.
 */
#include "house/HouseGridSettings.h"

namespace house {

HOST_REGISTER(HouseGridSettings)

void HouseGridHoleSettings::describe(host::StructBuilder<HouseGridHoleSettings>& s) {
    s.field("baseType", &HouseGridHoleSettings::baseType)
        .field("fillType", &HouseGridHoleSettings::fillType)
        .field("bAddGlass", &HouseGridHoleSettings::bAddGlass)
        .field("extendFrameAfterWall", &HouseGridHoleSettings::extendFrameAfterWall)
        .field("outsideDoorPostStairDistance", &HouseGridHoleSettings::outsideDoorPostStairDistance);
}

void HouseGridSettings::describe(host::TypeBuilder<HouseGridSettings>& t) {
    t.field("defaultStyleDoors", &HouseGridSettings::defaultStyleDoors)
        .field("defaultStyleWindows", &HouseGridSettings::defaultStyleWindows);
}

}  // namespace house
