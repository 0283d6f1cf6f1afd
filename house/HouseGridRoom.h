// The house generator's record of one room. The BSP sees it as a geom::BrushRoom: it reads the
// room's `brushes` and appends to its `geometry`; everything else here is the generator's own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/Brush.h"
#include "host/core/Handle.h"

namespace host {
class SceneObject;
}

namespace house {

struct NodeGroup;  // grid node group record (floor, flood, position, size, kind)
class RoomDef;     // room definition component
class StairsDef;   // stair definition component
enum class RoomType : int32_t;

// The generator's records a brush carries for it (the kernel only stores them); null when unset.
RoomDef* roomDefOf(const geom::Brush& b);
StairsDef* stairsDefOf(const geom::Brush& b);
NodeGroup* nodeGroupOf(const geom::Brush& b);

// The house generator's record of one room: one flood of room cells that does not touch the
// grid border, made of room brushes (grid rectangles) sharing that flood index.
// Its `brushes` (convex volumes; brushes[0].floodIndex names the room) and `geometry` (visible
// surfaces, filled by the BSP room filter) come from geom::BrushRoom.
struct HouseGridRoom : geom::BrushRoom {
    using SideList = geom::SideList;

    int roomIndex = 0;                                    // position in the house's room list
    std::vector<int> portals;                             // portal index per entry of `holes`, same order
    std::vector<host::Ref<RoomDef>> roomDefs;             // distinct definitions met on its brushes
    SideList gWalls, gFloor, gCeiling;                    // `geometry` split by facing
    std::vector<geom::dVec3> corners;                     // wall corners, y always 0
    std::vector<host::Ref<host::SceneObject>> furniture;  // spawned into the room
    int floorIndex = 0;                                   // storey
    std::vector<int> holes;                               // hole indices, no duplicates, registration order
    int visFlood = 0;                                     // stamp of the last visibility pass that reached it

    void detectWallsFloorAndCeiling();  // splits `geometry`, then detectCorners
    void detectCorners();
    void detectCornersForList(const SideList& sides);
    void registerCorner(const geom::dVec3& c);  // dropped when one lies within sqrt(0.1) on XZ
    bool findVertexAndMove(const geom::dVec3& pos, const geom::dVec3& dir, geom::dVec3& res) const;
    bool isConnectedByStraightWall(const geom::dVec3& a, const geom::dVec3& b) const;  // at most 100 steps
    void addBrushWindingPointsToBounds(geom::dBounds& bb) const;
    void setWallSidesMaterial(const geom::MaterialPtr& m);   // every side of gWalls
    void setDownFacingSidesMat(const geom::MaterialPtr& m);  // every side of gFloor
    void setUpFacingSidesMat(const geom::MaterialPtr& m);    // every side of gCeiling
    RoomDef* getFirstRoomDef() const;                        // null without one
    RoomType getFirstRoomType() const;                       // Default without a definition
    void registerHole(int h);                                // unless listed
    void addToFurnitureList(host::SceneObject& obj);         // tags obj with the room index
    void setFurnitureVisibility(bool visible);
};

}  // namespace house
