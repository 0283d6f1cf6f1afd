// The house generator's operations on a room record.
#include <algorithm>
#include <string>
#include <vector>

#include "geometry/Brush.h"
#include "host/core/Log.h"
#include "house/HouseDefs.h"
#include "house/HouseGridData.h"
#include "house/HouseGridRoom.h"
#include "house/HouseHoles.h"

namespace house {

using geom::dVec3;

RoomDef* roomDefOf(const geom::Brush& b) {
    return b.roomDef.as<RoomDef>().get();
}
StairsDef* stairsDefOf(const geom::Brush& b) {
    return b.stairsDef.as<StairsDef>().get();
}
NodeGroup* nodeGroupOf(const geom::Brush& b) {
    return b.nodeGroup.as<NodeGroup>();
}

// Entries are appended without clearing the three lists first, so this belongs after the BSP has
// filled `geometry`, once per room. A face that is neither wall, up-facing nor down-facing enters
// no list.
void HouseGridRoom::detectWallsFloorAndCeiling() {
    for (const auto& s : geometry) {
        if (s->plane.isWallPlane())
            gWalls.push_back(s);
        else if (s->plane.isUpFacing())
            gFloor.push_back(s);
        else if (s->plane.isDownFacing())
            gCeiling.push_back(s);
    }
    // Comes last because the corner search reads gWalls.
    detectCorners();
}

// Looks at the visible walls first, then at the wall sides of each brush by itself. The same
// corner usually turns up in both; registerCorner keeps the one met first.
void HouseGridRoom::detectCorners() {
    detectCornersForList(gWalls);
    for (const auto& b : brushes) detectCornersForList(b->getWallSides());
    const std::string count = std::to_string(corners.size());
    const std::string room = std::to_string(roomIndex);
    host::Log::info("Room " + room + " Found " + count + " corners!");
    for (size_t i = 0; i < corners.size(); ++i)
        host::Log::info("[R" + room + "] Corner " + std::to_string(i) + " of " + count + " " +
                        corners[i].ToString());
}

// Passes to registerCorner a shared vertex of each two faces that touch but lie in different
// planes. Coplanar neighbours are skipped, since a wall cut into pieces has no corner at the cut.
// Both branches register in the same order, which matters because an earlier corner suppresses
// later ones near it.
void HouseGridRoom::detectCornersForList(const SideList& sides) {
    // Two faces share a point only where their boxes, widened by the match distance, overlap: the
    // boxes settle most pairs of a large room without looking at the points.
    constexpr double kReach = 0.002;
    std::vector<geom::dBounds> box(sides.size(), geom::dBounds::empty());
    for (size_t i = 0; i < sides.size(); ++i)
        if (sides[i]->winding)
            for (const dVec3& v : sides[i]->winding->p) box[i].addPoint(v);
    auto apart = [&](size_t i, size_t j) {
        const geom::dBounds &a = box[i], &b = box[j];
        return a.mins.x > b.maxs.x + kReach || b.mins.x > a.maxs.x + kReach || a.mins.y > b.maxs.y + kReach ||
               b.mins.y > a.maxs.y + kReach || a.mins.z > b.maxs.z + kReach || b.mins.z > a.maxs.z + kReach;
    };
    const bool allWound = std::all_of(sides.begin(), sides.end(),
                                      [](const geom::BrushSidePtr& s) { return s->winding.has_value(); });
    // This slower pass over ordered pairs also reports the faces without a polygon. It logs once
    // per pair: with 5 sides and one lacking a winding, that side is reported 4 times as i and 4
    // times as j.
    if (!allWound) {
        for (size_t i = 0; i < sides.size(); ++i) {
            for (size_t j = 0; j < sides.size(); ++j) {
                if (i == j) continue;
                if (!sides[i]->winding) {
                    host::Log::info("detectCornersForList: Side " + std::to_string(i) + " has null winding.");
                    continue;
                }
                if (!sides[j]->winding) {
                    host::Log::info("detectCornersForList: Side " + std::to_string(j) + " has null winding.");
                    continue;
                }
                if (apart(i, j) || sides[i]->plane.comparePlaneTo(sides[j]->plane)) continue;
                dVec3 v;
                if (sides[i]->winding->findFirstCommonVertex(*sides[j]->winding, v, 0.001)) registerCorner(v);
            }
        }
        return;
    }
    // Every face has its polygon: the pairs whose boxes meet are found by a sweep along x, then
    // each face tries its neighbours in list order, the order of a pass over every pair.
    std::vector<size_t> byLow(sides.size());
    for (size_t i = 0; i < byLow.size(); ++i) byLow[i] = i;
    std::sort(byLow.begin(), byLow.end(), [&](size_t a, size_t b) { return box[a].mins.x < box[b].mins.x; });
    std::vector<std::vector<size_t>> near(sides.size());
    std::vector<size_t> active;
    for (size_t a : byLow) {
        const double low = box[a].mins.x;
        // Faces arrive by rising low x, so one that ends before this one begins cannot meet a
        // later one either. A box ending at x = 4 is dropped once the low x passes 4.002.
        std::erase_if(active, [&](size_t b) { return box[b].maxs.x + kReach < low; });
        for (size_t b : active)
            if (!apart(a, b)) {
                // Entered on both sides because the loop below visits each pair from either face,
                // as the branch above does.
                near[a].push_back(b);
                near[b].push_back(a);
            }
        active.push_back(a);
    }
    for (size_t i = 0; i < sides.size(); ++i) {
        // The sweep added neighbours in order of x; sorting the indices restores list order and
        // with it the order of registration.
        std::sort(near[i].begin(), near[i].end());
        for (size_t j : near[i]) {
            if (sides[i]->plane.comparePlaneTo(sides[j]->plane)) continue;
            dVec3 v;
            if (sides[i]->winding->findFirstCommonVertex(*sides[j]->winding, v, 0.001)) registerCorner(v);
        }
    }
}

// Height is ignored, so the top and bottom vertices of a wall edge give one corner. With a corner
// at (2, 3), a candidate at (2.2, 3.2) has squared distance 0.08 and is dropped, while (2.3, 3.2)
// has 0.13 and is added. Nothing is averaged: the first position stays.
void HouseGridRoom::registerCorner(const dVec3& c) {
    const host::Vector3 cand(static_cast<float>(c.x), 0.0f, static_cast<float>(c.z));
    for (const dVec3& e : corners) {
        float dx = static_cast<float>(e.x) - cand.x, dz = static_cast<float>(e.z) - cand.z;
        if (dx * dx + dz * dz < 0.1f) return;
    }
    corners.emplace_back(c.x, 0.0, c.z);
}

// The first wall in gWalls order that succeeds decides the result. On failure `res` is zero, which
// could also be a real point, so callers must test the return value.
bool HouseGridRoom::findVertexAndMove(const dVec3& pos, const dVec3& dir, dVec3& res) const {
    for (const auto& s : gWalls)
        if (s->winding && s->winding->findVertexAndMove(pos, dir, res)) return true;
    res = dVec3::zero;
    return false;
}

// Walks from `a` towards `b` in the horizontal plane, each hop starting where the previous one
// ended. It fails as soon as no wall continues from the current point; the step limit ends a walk
// that never arrives at `b`.
bool HouseGridRoom::isConnectedByStraightWall(const dVec3& a, const dVec3& b) const {
    dVec3 dir = b - a;
    dir.y = 0;
    dir.normalize();
    dVec3 cur = a;
    for (int step = 0; step < 100; ++step) {
        dVec3 next;
        if (!findVertexAndMove(cur, dir, next)) return false;
        // The distance is squared, so arrival means within about 0.03 units.
        if (next.distanceXZSq(b) < 0.001) return true;
        cur = next;
    }
    return false;
}

void HouseGridRoom::addBrushWindingPointsToBounds(geom::dBounds& bb) const {
    for (const auto& b : brushes) b->addWindingPointsToBounds(bb);
}

// The wall list shares its side objects with `geometry`, so the new material shows there too.
void HouseGridRoom::setWallSidesMaterial(const geom::MaterialPtr& m) {
    for (const auto& s : gWalls) s->material = m;
}
void HouseGridRoom::setDownFacingSidesMat(const geom::MaterialPtr& m) {
    for (const auto& s : gFloor) s->material = m;
}
void HouseGridRoom::setUpFacingSidesMat(const geom::MaterialPtr& m) {
    for (const auto& s : gCeiling) s->material = m;
}

// This is the definition of the earliest added brush that carried one.
RoomDef* HouseGridRoom::getFirstRoomDef() const {
    return roomDefs.empty() ? nullptr : roomDefs[0].get();
}

RoomType HouseGridRoom::getFirstRoomType() const {
    RoomDef* d = getFirstRoomDef();
    return d ? d->type : RoomType::Default;
}

void HouseGridRoom::registerHole(int h) {
    if (std::find(holes.begin(), holes.end(), h) == holes.end()) holes.push_back(h);
}

void HouseGridRoom::addToFurnitureList(host::SceneObject& obj) {
    obj.addComponent<FurnitureRoomIndex>().hRoomIndex = roomIndex;
    furniture.emplace_back(&obj);
}

void HouseGridRoom::setFurnitureVisibility(bool visible) {
    for (const auto& f : furniture)
        if (f) f->setActive(visible);
}

// ---- holes ----

namespace {
// Writes one end of the hole and lists the hole in the room together, so the two records agree. An
// end that was already set is overwritten.
void storeRoom(HouseGridRoom& room, int holeIndex, int x, int y, int floor, int& outRoom, int& outX,
               int& outY, int& outFloor) {
    outRoom = room.roomIndex;
    outX = x;
    outY = y;
    outFloor = floor;
    room.registerHole(holeIndex);
}
}  // namespace

void HouseHoleInfo::setRoomA(HouseGridRoom& room, int x, int y, int floor) {
    storeRoom(room, holeIndex, x, y, floor, roomA, roomAX, roomAY, roomAFloor);
}

void HouseHoleInfo::setRoomB(HouseGridRoom& room, int x, int y, int floor) {
    storeRoom(room, holeIndex, x, y, floor, roomB, roomBX, roomBY, roomBFloor);
}

// Places the absent second room far away on both axes, on the side nearer to room A by a fixed
// threshold: with room A at cell (2, 7), B gets -FAR_CELL in x and FAR_CELL in y. Only the
// coordinates change; roomB stays -1.
void HouseHoleInfo::fixNullOtherRoomOfsOld() {
    if (roomB != -1) return;
    roomBX = roomAX < 4 ? -FAR_CELL : FAR_CELL;
    roomBY = roomAY < 4 ? -FAR_CELL : FAR_CELL;
}

}  // namespace house
