// An early house made from scene objects instead of a cell grid: outline polylines marked as
// shells are extruded into solids, those marked as rooms and small door markers into cutters, and
// the cutters are subtracted from the shells.
#pragma once

#include <vector>

#include "geometry/Brush.h"
#include "host/core/Object.h"

namespace house {

// Marks a door opening of a polyline house: four points in its object's space.
class HouseDoor : public host::Component {
    HOST_COMPONENT(HouseDoor, host::Component)
public:
    std::vector<host::Vector3> nodes;  // a unit square when missing

    static void describe(host::TypeBuilder<HouseDoor>& t);
    void start() override { allocNodesIfNeeded(); }
    void onDrawGizmos() override;

    void allocNodesIfNeeded();
    std::vector<host::Vector3> getWorldNodes();
};

class House : public host::Component {
    HOST_COMPONENT(House, host::Component)
public:
    static constexpr float kGridSnap = 0.05f;     // [Units: m] polyline points snap to this
    static constexpr float kShellHeight = 3.0f;   // [Units: m]
    static constexpr float kRoomHeight = 2.6f;    // [Units: m]
    static constexpr float kDoorHeight = 2.0f;    // [Units: m]
    static constexpr float kCutterLift = 0.2f;    // [Units: m] rooms and doors start this far up

    geom::BrushList brushes;  // the shells, cutters subtracted

    void start() override;
    // Replaces the "DebugBrush" children by one compiled "SidesObject" with collision.
    void buildBSP();
};

}  // namespace house
