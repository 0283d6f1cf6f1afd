// Openings of a built house (doors, windows, stairs shafts) and the portal polygons they give
// each room they join. All coordinates are in the house's local space.
#pragma once

#include <memory>
#include <vector>

#include "geometry/Brush.h"
#include "host/core/Handle.h"
#include "house/fBounds.h"

namespace house {

class Door;
class Frustum2;

#define HOUSE_HOLE_TYPE(X) X(Bad, 0) X(Door, 1) X(Window, 2) X(Stairs, 3)
HOST_ENUM(HoleType, int32_t, HOUSE_HOLE_TYPE)

// One door, window or stairs brush and the (at most two) rooms it joins.
class HouseHoleInfo {
public:
    static constexpr int FAR_CELL = 100000;  // placeholder cell of a missing second room

    int holeIndex = 0;  // position in the house's doorInfos
    HoleType type = HoleType::Bad;
    int roomA = -1, roomB = -1;                  // room indices; -1 none
    int roomAX = 0, roomAY = 0, roomAFloor = 0;  // cell through which room A was found
    int roomBX = 0, roomBY = 0, roomBFloor = 0;
    geom::BrushPtr brush;             // the hole brush
    int portalA = -1, portalB = -1;   // portal made for room A / B; -1 none
    int visFlood = 0;                 // last visibility pass that saw it from inside
    Frustum2* lastFrustum = nullptr;  // borrowed from the house's frustum pool; valid for that pass
    int doorIndex = -1;               // door object hung here; -1 none
    host::Ref<Door> doorRef;

    bool hasRoom(int r) const { return r == roomA || r == roomB; }
    bool hasTwoRooms() const { return roomA != -1 && roomB != -1; }
    int getOtherRoom(int r) const { return r == roomA ? roomB : roomA; }
    int getRoomX(int r) const { return r == roomA ? roomAX : roomBX; }
    int getRoomY(int r) const { return r == roomA ? roomAY : roomBY; }
    int getOtherRoomX(int r) const { return r == roomA ? roomBX : roomAX; }
    int getOtherRoomY(int r) const { return r == roomA ? roomBY : roomAY; }
    void setRoomA(HouseGridRoom& room, int x, int y, int floor);  // and the room registers this hole
    void setRoomB(HouseGridRoom& room, int x, int y, int floor);
    void fixNullOtherRoomOfsOld();  // far placeholder cells for a missing room B
};

// One room's side of a hole: the polygon it sees through, facing into that room.
class HouseGridPortal {
public:
    geom::BrushSidePtr bs;                        // polygon and plane
    std::vector<host::Vector3> bsWindingAsArray;  // the polygon, winding order
    int portalIndex = 0;                          // position in the house's portals
    int doorInfoIndex = 0;                        // its hole
    fBounds bb;                                   // of the polygon
};

}  // namespace house
