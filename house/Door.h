// The marker on a door leaf of a generated house, and the optional receiver of the house's door
// and glass callbacks.
#pragma once

#include "geometry/Brush.h"
#include "host/core/Object.h"

namespace house {

class HouseGrid;

// On every door leaf: which door of its house it is and which hole it hangs in.
class Door : public host::Component {
    HOST_COMPONENT(Door, host::Component)
public:
    int doorIndex = -1;  // numbering of the doors below the house, set by matchDoorsToHoles
    int floodIndex = 0;  // flood index of the door hole's brush

    static void describe(host::TypeBuilder<Door>& t);
};

// A scene derives from it to react to generated doors and glass panes; the base does nothing.
class HouseGrid_Plugin : public host::Component {
    HOST_COMPONENT(HouseGrid_Plugin, host::Component)
public:
    virtual void onDoorCreated(HouseGrid& house, host::SceneObject& doorObject, Door& door);
    virtual void onGlassBrushCreated(HouseGrid& house, host::SceneObject& glassObject, geom::Brush& brush);
};

}  // namespace house
