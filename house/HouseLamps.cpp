// Per-room dressing of a built house: ceiling lamps over the convex parts of each room, the room's
// furniture, and wall sockets with a thin wire up to the ceiling (or down to the floor).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "geometry/BayazitDecomposer.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "house/FurnitureList.h"
#include "house/HouseGrid.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

namespace house {

using geom::Brush;
using geom::dVec3;
using host::Vector3;

namespace {

constexpr float kLampBelowSlab = 0.1f;    // [Units: m] a ceiling slab must be this close above a lamp
constexpr float kMinLampPiece = 1.0f;     // [Units: m] narrower convex parts get no lamp
constexpr int kWantedSockets = 2;
// Passes over the room's walls, each from a newly drawn first wall, before the room settles for
// fewer sockets.
constexpr int kSocketRounds = 5;
constexpr float kSocketHeight = 0.45f;    // [Units: m] centre above the storey floor
constexpr float kSocketHalfW = 0.05f, kSocketHalfH = 0.075f, kSocketDepth = 0.05f;  // [Units: m]
// Shared by isPointOnWall, the corner tests in spawnSocket and the wire samples, so a change here
// shifts all three.
constexpr float kWallProbe = 0.1f;        // [Units: m]
constexpr float kWireStep = 0.2f;         // [Units: m] wire samples apart
constexpr float kWireHalfW = 0.005f, kWireDepth = 0.01f;  // [Units: m]
constexpr float kWireOverRoof = 0.05f;    // [Units: m]
const Vector3 kUp(0, 1, 0);

// The member pointer lets one helper do the lookup and the null check for whichever palette entry
// is wanted. The palette is looked up anew on each call, and a scene without one yields null.
std::shared_ptr<host::Material> paletteMat(MaterialPtr TestHouseMaterials::*m) {
    TestHouseMaterials* t = HouseGrid::tryToFindTestHouseMats();
    return t ? geom::toHostMaterial(t->*m) : nullptr;
}

// The front face and the four sides of a box standing on the wall: back corners on the wall in
// the order given, front corners `depth` out along n.
void wallBox(procmesh::ProceduralGeneratorLibrary& gen, const std::array<Vector3, 4>& back, Vector3 n, float depth,
             bool reversed) {
    std::array<Vector3, 4> front;
    for (int i = 0; i < 4; ++i) front[i] = back[i] + n * depth;
    // Submesh 0 is the front face and submesh 1 the four sides; the material pair a caller passes
    // to GenerateObject must follow that order. The face against the wall is left out.
    gen.mats.resize(2);
    gen.curSubmesh = 0;
    gen.addQuadUVMirrorY(reversed, front[3], front[0], front[1], front[2]);
    gen.curSubmesh = 1;
    for (int i = 0; i < 4; ++i) {
        const int k = (i + 1) % 4;
        gen.addQuad(reversed, back[i], back[k], front[k], front[i]);
    }
}

}  // namespace

void HouseGrid::spawnHouseLamps() {
    for (const auto& r : hRooms) spawnRoomLamps(*r);
}

// Furniture has to come before sockets, because spawnSocket rejects a place that collides with the
// room's furniture. Without a furniture list the method returns at once, so the room gets no
// sockets either.
void HouseGrid::spawnRoomLamps(HouseGridRoom& room) {
    FurnitureList* list = getFurnitureList();
    if (!list) return;
    std::vector<Vector3> poly;
    poly.reserve(room.corners.size());
    for (const dVec3& c : room.corners) poly.push_back(c.toVector3());

    const float floorY = static_cast<float>(room.floorIndex) * FLOOR_HEIGHT;
    for (const geom::Poly3& piece : geom::BayazitDecomposer::ConvexPartition2(poly, 1)) {
        const host::Bounds pb = geom::BayazitDecomposer::calcPolyBounds(piece);
        if (pb.size().x < kMinLampPiece || pb.size().z < kMinLampPiece) continue;
        const Vector3 c = geom::BayazitDecomposer::calcCenter(piece);
        const Vector3 p(c.x, floorY + ROOM_HEIGHT, c.z);
        // Probes 0.1 m either side of the ceiling point: the lower one must be clear of the roof
        // cutters, so a lamp does not hang where the roof cuts into the room, and the upper one
        // must lie in solid.
        const Vector3 below = p - Vector3(0, kLampBelowSlab, 0), above = p + Vector3(0, kLampBelowSlab, 0);
        if (isPointIntersectingAnyCSGHole(p) || isPointInsideAnyStairsBounds(p) ||
            Brush::isInsideAnyOf(roofCutters, dVec3(p), 0) || Brush::isInsideAnyOf(roofCutters, dVec3(below), 0))
            continue;
        if (!Brush::isInsideAnyOf(walls, dVec3(above), 0)) continue;
        if (host::SceneObject* lamp = list->spawnRandomLampAt(p)) placeFurniture(room, *lamp);
    }

    // Brings the polygon to a non-positive order sum, since the direction of the wall normals
    // computed later depends on the winding. The lamps above used the original order; furniture
    // and sockets get this one.
    std::vector<dVec3> order(room.corners);
    if (calculateOrderSum(order) > 0) std::reverse(poly.begin(), poly.end());

    for (int i = 0; i < debug_furnitureRepeats; ++i) spawnRoomFurniture(room, poly, *list);

    // A round puts at most one socket on a wall and may place fewer than asked, so the remainder
    // is carried over. If round one places 1 of 2, round two looks for 1 more and may pick the
    // same wall again.
    int wanted = kWantedSockets, total = 0;
    for (int round = 0; round < kSocketRounds && wanted >= 1 && !poly.empty(); ++round) {
        const int placed =
            spawnRoomSockets(room, poly, host::Random::range(0, static_cast<int>(poly.size())), wanted);
        total += placed;
        wanted -= placed;
    }
    host::Log::info("[" + sceneObject().name() + "] Room " + std::to_string(room.roomIndex) + " spawned " +
                    std::to_string(total) + " sockets.");
}

int HouseGrid::spawnRoomSockets(HouseGridRoom& room, const std::vector<Vector3>& poly, int baseOfs,
                                int wantedCount) {
    const int n = static_cast<int>(poly.size());
    if (n == 0) return 0;
    const std::vector<Vector3> normals = calcNormalsForPolyXZ(poly);
    const float y = static_cast<float>(room.floorIndex) * FLOOR_HEIGHT + kSocketHeight;
    int placed = 0;
    // Visits each wall once, starting at baseOfs and wrapping round: with 4 walls and baseOfs 3
    // the order is 3, 0, 1, 2. It stops early once wantedCount is reached.
    for (int i = 0; i < n && placed < wantedCount; ++i) {
        const int k = (baseOfs + i) % n;
        const Vector3 a = poly[k], b = poly[(k + 1) % n];
        // Slides along the wall from a random start until a place is accepted. A start of 0.5
        // tries 0.5, 0.6, 0.7, 0.8 and 0.9; the limit of 0.91 keeps rounding in the sum from
        // dropping the last one. The stretch before the start is not tried in this pass.
        for (float t = host::Random::range(0.05f, 0.8f); t < 0.91f; t += 0.1f) {
            Vector3 candidate = a + (b - a) * t;
            candidate.y = y;
            if (spawnSocket(room, candidate, -normals[k])) {
                ++placed;
                break;
            }
        }
    }
    return placed;
}

// True when exactly one of the two probes is in a wall brush. Two solid probes mean the point is
// buried, two open ones that there is no wall or one too thin to reach. Swapping the sign of n
// gives the same answer, so a normal pointing the wrong way is not caught here.
bool HouseGrid::isPointOnWall(Vector3 p, Vector3 n) const {
    const bool front = Brush::isInsideAnyOf(walls, dVec3(p + n * kWallProbe), 0);
    const bool back = Brush::isInsideAnyOf(walls, dVec3(p - n * kWallProbe), 0);
    return front != back;
}

bool HouseGrid::isPointInsideAnyWindowBrush(Vector3 p, double margin) const {
    return Brush::isInsideAnyOf(windows, dVec3(p), margin);
}

bool HouseGrid::isPointInsideAnyDoorBrush(Vector3 p, double margin) const {
    return Brush::isInsideAnyOf(doors, dVec3(p), margin);
}

// Storey lines are whole multiples of FLOOR_HEIGHT in house space. A point already on a line stays
// where it is, both here and in moveToFloor.
Vector3 HouseGrid::moveToCeiling(Vector3 p) {
    return Vector3(p.x, std::ceil(p.y / FLOOR_HEIGHT) * FLOOR_HEIGHT, p.z);
}

Vector3 HouseGrid::moveToFloor(Vector3 p) {
    return Vector3(p.x, std::floor(p.y / FLOOR_HEIGHT) * FLOOR_HEIGHT, p.z);
}

bool HouseGrid::spawnSocket(HouseGridRoom& room, Vector3 wallPos, Vector3 wallNormal) {
    if (!isPointOnWall(wallPos, wallNormal)) return false;
    const Vector3 side = Vector3::cross(wallNormal, kUp);
    const Vector3 up = kUp * kSocketHalfH, across = side * kSocketHalfW;
    const std::array<Vector3, 4> back = {wallPos + across - up, wallPos - across - up, wallPos - across + up,
                                         wallPos + across + up};
    std::vector<Vector3> corners(back.begin(), back.end());
    for (const Vector3& b : back) corners.push_back(b + wallNormal * kSocketDepth);
    const std::vector<std::vector<Vector3>> pts{corners};
    const Vector3 intoWall = -wallNormal * kWallProbe;
    // All eight corners of the box are tested before anything is built, so a refusal leaves no
    // object behind. The stairs test looks 0.5 m below the centre: with the centre 0.45 m above
    // the storey floor, that is 0.05 m under the floor.
    if (isAnyPointIntersectingAnyCSGHole(pts) || isAnyPointInAnyBrush(pts, doors, intoWall) ||
        isAnyPointInAnyBrush(pts, windows, intoWall) || isAnyPointInAnyBrush(pts, roofCutters, intoWall) ||
        collidesAnyFurnitureSimple(room, pts) ||
        Brush::isInsideAnyOf(stairsUps, dVec3(wallPos - Vector3(0, 0.5f, 0)), 0))
        return false;

    procmesh::ProceduralGeneratorLibrary gen;
    wallBox(gen, back, wallNormal, kSocketDepth, false);
    if (host::SceneObject* o = gen.GenerateObject(
            "wallSocket", {paletteMat(&TestHouseMaterials::socket), paletteMat(&TestHouseMaterials::white)}, false))
        o->transform().setParent(&transform(), false);

    // A blocked wire creates nothing, so the second attempt starts afresh towards the floor. If
    // that is blocked too, the socket stays without a wire and still counts as placed.
    if (!addWire(wallNormal, wallPos, moveToCeiling(wallPos))) addWire(wallNormal, wallPos, moveToFloor(wallPos));
    return true;
}

bool HouseGrid::addWire(Vector3 wallNormal, Vector3 from, Vector3 to) {
    // A wire of no length still gets its one sample, rather than a division by zero.
    const int count = std::max(1, static_cast<int>(std::ceil(Vector3::distance(from, to) / kWireStep)));
    for (int i = 0; i <= count; ++i) {
        const Vector3 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(count));
        // Samples inside the wall, on its surface and in front of it, so an opening on either side
        // of the surface is noticed.
        for (float d : {-kWallProbe, 0.0f, kWallProbe}) {
            const Vector3 q = p + wallNormal * d;
            if (isPointIntersectingAnyCSGHole(q) || isPointInsideAnyWindowBrush(q, 0) || isPointInsideAnyDoorBrush(q, 0))
                return false;
        }
    }
    // A downward wire runs its back corners round the other way than an upward one, so wallBox has
    // to flip the faces to keep them turned outwards.
    const bool down = to.y < from.y;
    Vector3 end = to;
    // An upward wire that meets a roof cutter ends 0.05 m above the hit instead of at the storey
    // line, which leaves no gap under the sloping surface.
    if (to.y > from.y) {
        geom::dRaycastHit ray;
        ray.from = dVec3(from);
        ray.to = dVec3(to);
        if (raycastRoofCutters(ray)) end = ray.calcHitPos() + Vector3(0, kWireOverRoof, 0);
    }
    const Vector3 side = Vector3::cross(wallNormal, kUp) * kWireHalfW;
    const std::array<Vector3, 4> back = {from + side, from - side, end - side, end + side};
    procmesh::ProceduralGeneratorLibrary gen;
    wallBox(gen, back, wallNormal, kWireDepth, down);
    const auto black = paletteMat(&TestHouseMaterials::black);
    if (host::SceneObject* o = gen.GenerateObject("wallSocketWire", {black, black}, false))
        o->transform().setParent(&transform(), false);
    return true;
}

}  // namespace house
