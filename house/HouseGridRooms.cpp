// Rooms of a house: room markers, room registration from room brushes, the holes (doors,
// windows, stairs shafts) that join rooms and the portal polygons they give each room.
#include <cmath>
#include <string>

#include "host/core/Log.h"
#include "house/HouseGrid.h"

namespace house {

using geom::dVec3;

// ---- room markers ----

namespace {
// List order decides when several markers lie inside the bounds. The test uses the marker's local
// position, so markers and brush bounds must share one coordinate frame.
template <typename Def>
Def* firstDefInside(const std::vector<host::Ref<Def>>& defs, const geom::dBounds& bb) {
    for (const auto& d : defs)
        if (d && bb.isInside(dVec3(d->transform().localPosition()))) return d.get();
    return nullptr;
}
}  // namespace

RoomDef* HouseGrid::findRoomDefForBounds(const geom::dBounds& bb) const {
    return firstDefInside(roomDefs, bb);
}
RoomDef* HouseGrid::findRoomDefForBrush(const geom::Brush& br) const {
    return findRoomDefForBounds(br.getBounds());
}
StairsDef* HouseGrid::findStairsDefForBounds(const geom::dBounds& bb) const {
    return firstDefInside(stairsDefs, bb);
}
StairsDef* HouseGrid::findStairsDefForBrush(const geom::Brush& br) const {
    return findStairsDefForBounds(br.getBounds());
}

// A brush of the flood without a definition does not end the search; the loop goes on to the next
// brush of that flood.
RoomDef* HouseGrid::findRDforFlood(int flood) const {
    for (const auto& b : rooms)
        if (b->floodIndex == flood)
            if (RoomDef* d = roomDefOf(*b)) return d;
    return nullptr;
}

// Lets one marker serve a whole room. If an L-shaped room is cut into two rectangles and the
// marker lies in the second, the first takes its definition from there. Brushes that already have
// a definition keep it, and a flood without any stays unset.
void HouseGrid::propagateRoomDefsAlongFloods() {
    for (size_t i = 0; i < rooms.size(); ++i) {
        geom::Brush& b = *rooms[i];
        if (b.roomDef) continue;
        if (RoomDef* rd = findRDforFlood(b.floodIndex)) {
            b.roomDef = rd;
            host::Log::info("RoomDef flood " + std::to_string(b.floodIndex) + " propagated to brush " +
                            std::to_string(i));
        }
    }
}

// Groups brushes into rooms by flood index: the first brush of a flood creates the room, later
// ones join it. The floods must exist by then, because without them the border test rejects
// nothing.
void HouseGrid::registerRoom(const geom::BrushPtr& brush) {
    NodeGroup g;
    if (const NodeGroup* ng = nodeGroupOf(*brush))
        g = *ng;
    else
        g.flood = brush->floodIndex;
    // A flood that reaches the grid border is not an enclosed room, so its brushes get no record.
    // The test reads only the flood of `g`, which is why setting that field alone is enough above.
    if (isConnectedToBorder(g)) return;
    if (HouseGridRoom* r = findHouseGridRoomForFlood(brush->floodIndex)) {
        addBrushToRoom(*r, brush);
        return;
    }
    auto room = std::make_shared<HouseGridRoom>();
    room->floorIndex = brush->floorIndex;
    // Taken before the push, so the index equals the room's position in hRooms.
    room->roomIndex = static_cast<int>(hRooms.size());
    addBrushToRoom(*room, brush);
    hRooms.push_back(std::move(room));
}

// The first brush added becomes brushes[0], whose flood identifies the room in
// findHouseGridRoomForFlood. Definitions are kept once each in order of arrival, so the first one
// is what getFirstRoomDef returns.
void HouseGrid::addBrushToRoom(HouseGridRoom& hgr, const geom::BrushPtr& brush) {
    hgr.brushes.push_back(brush);
    RoomDef* def = roomDefOf(*brush);
    if (!def) return;
    for (const auto& d : hgr.roomDefs)
        if (d.get() == def) return;
    hgr.roomDefs.emplace_back(def);
}

// Gives the remaining brushes of a room its first definition and stamps them with the room's
// index. Brushes holding a different definition keep it.
void HouseGrid::makeSureThatHRoomsHasTheSameRoomDefs() {
    for (size_t i = 0; i < hRooms.size(); ++i) {
        HouseGridRoom& r = *hRooms[i];
        RoomDef* first = r.getFirstRoomDef();
        if (!first) continue;
        for (const auto& b : r.brushes) {
            b->roomIndex = static_cast<int>(i);
            if (!b->roomDef) {
                b->roomDef = first;
                host::Log::warning("WARNING - extra fix fixed missing roomdef of one of hr brushes");
            }
        }
    }
}

// ---- lookups ----

HouseHoleInfo* HouseGrid::findHoleForFloor(int flood) {
    // The result points into doorInfos, so it must not be kept across floodFindDoorsAndWindows,
    // which rebuilds that list.
    for (auto& h : doorInfos)
        if (h.brush && h.brush->floodIndex == flood) return &h;
    return nullptr;
}

HouseHoleInfo* HouseGrid::findDoorInfoForFlood(int flood) {
    // Every hole is made with its brush, so this is the same search as findHoleForFloor.
    return findHoleForFloor(flood);
}

HouseGridRoom* HouseGrid::findHouseGridRoomForFlood(int flood) const {
    for (const auto& r : hRooms)
        if (!r->brushes.empty() && r->brushes[0]->floodIndex == flood) return r.get();
    return nullptr;
}

int HouseGrid::getFloodIndexSafe(int x, int y, int level) const {
    if (!gridFloods || x < 0 || y < 0 || x >= gridFloods->w || y >= gridFloods->h) return -1;
    return gridFloods->get(x, y, level);
}

// Missing data and cells off the plan read as Forbidden, so callers that look for Empty reject
// them without a check of their own.
GridCellType HouseGrid::getCellTypeSafe(int x, int y, int level) const {
    if (!gridFloods || !grid || x < 0 || y < 0 || x >= gridFloods->w || y >= gridFloods->h)
        return GridCellType::Forbidden;
    return grid->get(x, y, level);
}

// Cells are centred on whole multiples of `step`: 2.4 steps falls in cell 2, 2.5 also in 2, and
// 3.5 in 4. The storey is rounded down after a lift of 0.25, so a point at y = -0.2, just under
// the ground floor, still counts as storey 0.
GridCellType HouseGrid::sampleGridType(const dVec3& pos) const {
    if (!grid) return GridCellType::Forbidden;
    // Halves round to even (the default rounding mode).
    auto cellOf = [](double v, int& out) {
        double r = std::nearbyint(v);
        // Written as a negated comparison so that NaN fails too; whatever passes fits an int,
        // which keeps the cast defined.
        if (!(std::abs(r) < 1e9)) return false;
        out = static_cast<int>(r);
        return true;
    };
    int cx = 0, cy = 0;
    const double storeyF = std::floor((pos.y + 0.25) / static_cast<double>(FLOOR_HEIGHT));
    if (!cellOf(pos.x / step, cx) || !cellOf(pos.z / step, cy) || !(std::abs(storeyF) < 1e9))
        return GridCellType::Forbidden;
    return grid->get(cx, cy, static_cast<int>(storeyF));
}

// ---- holes ----

void HouseGrid::floodFindDoorsAndWindows() {
    // Creates every hole before the grid is scanned, because the scan finds holes by flood. Rooms
    // must already be registered, or the scan has nothing to join. holeIndex is the position in
    // doorInfos, and the rooms' `holes` lists are used as subscripts into it.
    doorInfos.clear();
    auto add = [this](const geom::BrushList& list, HoleType type) {
        for (const auto& b : list) {
            HouseHoleInfo h;
            h.brush = b;
            h.type = type;
            h.holeIndex = static_cast<int>(doorInfos.size());
            doorInfos.push_back(std::move(h));
        }
    };
    add(doors, HoleType::Door);
    add(windows, HoleType::Window);
    add(stairsUps, HoleType::Stairs);
    for (int level = 0; level < getTotalFloors(); ++level) floodFindDoorsAndWindows_lvl(level);
}

// Each cell of an opening is visited, so a wide door reaches findHoleNeighbours several times; the
// repeats add only rooms not yet known.
void HouseGrid::floodFindDoorsAndWindows_lvl(int level) {
    if (!grid || !gridFloods) return;
    for (int x = 0; x < grid->w; ++x)
        for (int y = 0; y < grid->h; ++y) {
            GridCellType k = grid->get(x, y, level);
            if (k == GridCellType::Door || k == GridCellType::Window) {
                if (HouseHoleInfo* h = findDoorInfoForFlood(gridFloods->get(x, y, level)))
                    findHoleNeighbours(*h, x, y, level);
            } else if (k == GridCellType::StairsUp) {
                findStairsNeighbours(findDoorInfoForFlood(gridFloods->get(x, y, level)), x, y, level);
            }
        }
}

// Fills end A, then end B, with the rooms found in the four cells around (x, y). For a two-cell
// door between rooms 0 and 1, the first cell sets both ends and the second changes nothing.
void HouseGrid::findHoleNeighbours(HouseHoleInfo& hole, int x, int y, int level) {
    for (int k = 0; k < 4; ++k) {
        const int nx = x + n_ofsX[k], ny = y + n_ofsY[k];
        const int flood = getFloodIndexSafe(nx, ny, level);
        if (flood == -1 || getCellTypeSafe(nx, ny, level) != GridCellType::Empty) continue;
        HouseGridRoom* room = findHouseGridRoomForFlood(flood);
        // Without the hasRoom test, a second cell beside the same room would take end B as well.
        if (!room || hole.hasRoom(room->roomIndex)) continue;
        if (hole.roomA == -1) {
            hole.roomA = room->roomIndex;
            hole.roomAX = nx;
            hole.roomAY = ny;
        } else if (hole.roomB == -1) {
            hole.roomB = room->roomIndex;
            hole.roomBX = nx;
            hole.roomBY = ny;
        } else {
            // Both ends are taken, so a third room is passed over and does not list the hole
            // either.
            continue;
        }
        room->registerHole(hole.holeIndex);
    }
}

// The stairs cell itself is tried first: decomposeGrid replaces stairs before flooding, so that
// cell often carries the flood of the room around it. The upper room is looked up directly above,
// with no neighbours tried.
void HouseGrid::findStairsNeighbours(HouseHoleInfo* h, int i, int j, int lvl) {
    if (!h || h->hasTwoRooms()) return;
    static constexpr int ofs[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    HouseGridRoom* a = nullptr;
    for (const auto& o : ofs)
        if ((a = findHouseGridRoomForFlood(getFloodIndexSafe(i + o[0], j + o[1], lvl)))) break;
    HouseGridRoom* b = findHouseGridRoomForFlood(getFloodIndexSafe(i, j, lvl + 1));
    // Sets both ends or neither. After a miss the hole still lacks two rooms, so another cell of
    // the same stairs can try again.
    if (!a || !b) return;
    // End A is the lower storey and end B the upper; generatePortalsFromFoundHoles relies on this
    // to turn the polygon for the upper room.
    h->setRoomA(*a, i, j, lvl);
    h->setRoomB(*b, i, j, lvl + 1);
}

// Changes roomIndex only on success, so a caller may try several cells until one returns true.
bool HouseGrid::tryToLinkRoomAt(geom::Brush& stairs, int x, int y) {
    const int level = stairs.floorIndex;
    if (getCellTypeSafe(x, y, level) != GridCellType::Empty) return false;
    HouseGridRoom* room = findHouseGridRoomForFlood(getFloodIndexSafe(x, y, level));
    if (!room) return false;
    stairs.roomIndex = room->roomIndex;
    return true;
}

// ---- portals ----

void HouseGrid::generatePortalsFromFoundHoles(host::BuildContext* ctx) {
    host::ScopedBuildTimer timer(ctx, "House portals");
    for (const auto& r : hRooms) generatePortalsFromFoundHoles(*r, ctx);
}

// Makes one portal per hole of the room, so a hole between two rooms ends up with two, one facing
// each room and recorded as portalA or portalB. r.portals runs parallel to r.holes.
void HouseGrid::generatePortalsFromFoundHoles(HouseGridRoom& r, host::BuildContext* given) {
    host::BuildContextOrLog ctx(given);
    r.portals.assign(r.holes.size(), -1);
    for (size_t k = 0; k < r.holes.size(); ++k) {
        HouseHoleInfo& hole = doorInfos[r.holes[k]];
        HouseGridPortal portal;
        // The index is the position the portal will take in `portals`, so each pass must end with
        // exactly one push, even when no side was found.
        portal.portalIndex = static_cast<int>(portals.size());
        portal.doorInfoIndex = hole.holeIndex;
        r.portals[k] = portal.portalIndex;
        (r.roomIndex == hole.roomA ? hole.portalA : hole.portalB) = portal.portalIndex;
        // Needed before the normal is chosen, since the comparisons below read the other room's
        // cell, which a hole with one room does not have.
        fixNullOtherRoomOfs(hole);

        const geom::dBounds bb = hole.brush->getBounds();
        dVec3 n = dVec3::zero;
        if (hole.type == HoleType::Stairs) {
            n = dVec3(0, -1, 0);
        } else if (bb.getLargestAxisExceptY() == 2) {
            // An opening that is longest along z is passed through along x. The normal points
            // towards this room: with this room at x = 4 and the other at 6 it is -1, and the
            // other room's portal gets +1.
            n.x = hole.getRoomX(r.roomIndex) < hole.getOtherRoomX(r.roomIndex) ? -1 : 1;
        } else {
            n.z = hole.getRoomY(r.roomIndex) < hole.getOtherRoomY(r.roomIndex) ? -1 : 1;
        }
        if (hole.roomB == -1) {
            // One room: the normal points away from the outside it opens to.
            GridCellType probe = sampleGridType(bb.getCenter() + n * (static_cast<double>(step) * 3.0));
            // Empty or Wall three steps along means the normal already points into the house; any
            // other kind turns it round.
            if (probe != GridCellType::Empty && probe != GridCellType::Wall) n = n * -1.0;
        }
        geom::BrushSidePtr side = hole.brush->findFirstSideWithNormal(n);
        if (side) side->debugDrawEdges(g_colors[r.roomIndex % 4], 0.0f);
        // Both storeys use the downward side of the shaft. The upper room looks at it from above,
        // so it gets a reversed copy, leaving the brush's own side as it was.
        if (side && hole.type == HoleType::Stairs && r.roomIndex == hole.roomB && side->winding) {
            geom::dWinding w = side->winding->cloneWinding();
            w.reverse();
            side = std::make_shared<geom::BrushSide>(std::move(w));
        }
        if (side && side->winding) {
            portal.bs = side;
            portal.bsWindingAsArray = side->winding->getPointsAsVector3();
            portal.bb = fBounds(side->calcBounds());
        } else {
            ctx->error("HouseGrid: hole " + std::to_string(hole.holeIndex) + " has no portal side");
        }
        portals.push_back(std::move(portal));
    }
}

// Despite the list's name, the entries are hole indices into doorInfos, not positions in
// `portals`. Holes that found no room at all are included along with those that found one.
void HouseGrid::findOutsidePortals() {
    outsidePortals.clear();
    for (const auto& h : doorInfos)
        if (!h.hasTwoRooms()) outsidePortals.push_back(h.holeIndex);
}

}  // namespace house
