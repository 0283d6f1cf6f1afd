// House generator records that brushes and the BSP carry. The kernel reads only HouseGridRoom's
// `brushes` and appends to its `geometry`; the other types are carried and never read here.
#pragma once

#include <memory>
#include <vector>

namespace geom {
class Brush;
class BrushSide;
}  // namespace geom

namespace house {

struct NodeGroup;  // grid node group record (floor, flood, position, size, kind)
class RoomDef;     // room definition component
class StairsDef;   // stair definition component

// The house generator's record of one room.
struct HouseGridRoom {
    std::vector<std::shared_ptr<geom::Brush>> brushes;  // convex volumes that make up the room
    std::vector<std::shared_ptr<geom::BrushSide>>
        geometry;  // visible surfaces; filled by the BSP room filter
};

}  // namespace house
