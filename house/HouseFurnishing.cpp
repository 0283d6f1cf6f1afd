// Furnishing of a built house: each room gets pieces from the scene's catalogue by its type,
// pushed into a corner with the back to a wall and slid along it past other pieces and openings.
// Placement works in house space: templates are tried at house-space positions at the top of the
// scene, and their copies go under the house's first level-of-detail object with those values.
#include <algorithm>
#include <string>

#include "geometry/BayazitDecomposer.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/render/Mesh.h"
#include "house/FurnitureList.h"
#include "house/HouseGrid.h"
#include "house/SegmentVSBounds2D.h"

namespace house {

using geom::Brush;
using geom::BrushPtr;
using geom::dBounds;
using host::Bounds;
using host::Vector3;

namespace {

// One unlucky random wall does not settle a piece's fate: each try draws a new wall, and each wall
// allows up to kSlides placements, so a piece is tested at no more than 15 * 5 = 75 spots.
constexpr int kTries = 15;           // wall-corner placements tried per piece
constexpr int kSlides = 5;           // placements along one wall
constexpr float kGap = 0.25f;        // [Units: m] left between pieces and openings when sliding
constexpr float kInaccuracy = 0.25f; // [Units: m] the room test pulls box corners in by this much
constexpr float kWallTouch = 0.01f;  // [Units: m] a piece may touch a wall, not cross it
// Amounts passed to widenedHole() for each kind of opening before furniture is tested against it;
// doors get four times as much as windows or stairs.
constexpr double kDoorClearance = 1.0, kWindowClearance = 0.25, kStairsClearance = 0.25;

// Works on a copy of the brush's box, so the brush that describes the opening keeps its real size.
// raiseTop also lifts the upper face by the same amount.
dBounds widenedHole(const Brush& b, double by, bool raiseTop) {
    dBounds bb = b.myBB;
    bb.extendSmallerDimensionsXZ(by);
    if (raiseTop) bb.extendMaxY(static_cast<float>(by));
    return bb;
}

}  // namespace

// Gives null when there is no current world, so callers have to check before furnishing.
FurnitureList* HouseGrid::getFurnitureList() {
    host::World* w = host::World::current();
    return w ? w->findObjectOfType<FurnitureList>() : nullptr;
}

host::SceneObject* FurnitureList::getRandomPrefab(const Templates& list) {
    if (list.empty()) return nullptr;
    // The draw comes from a fixed wide range and is folded onto the list by the remainder: with 3
    // templates a draw of 100 gives 100 % 3 = 1, the second entry. The empty list has to be turned
    // away first, since a remainder by zero is undefined.
    const int r = host::Random::range(0, 100000);
    return list[static_cast<size_t>(r) % list.size()].get();
}

host::SceneObject* FurnitureList::instantiateRandomPrefab(const Templates& list, Vector3 centre) {
    host::SceneObject* t = getRandomPrefab(list);
    if (!t) return nullptr;
    host::SceneObject* copy = host::instantiate(*t, centre, t->transform().rotation());
    // Switched on explicitly, so the copy shows even when its template is kept inactive in the
    // scene.
    copy->setActive(true);
    return copy;
}

// Brings a placed piece's box into the space in which candidate boxes are measured. A piece that
// is not under the house still holds house-space values at the top of the scene, so its world box
// is already the right one.
Bounds HouseGrid::furnitureBox(const host::SceneObject& obj) const {
    const Bounds world = calcWorldBoundsForAllChildren(obj);
    // Pieces already hung under the house are compared in house space, like the templates.
    if (!obj.transform().isChildOf(transform())) return world;
    return host::transformBounds(world, transform().worldToLocalMatrix());
}

// Looks at the room's furniture alone; doors, windows and stairs are left to
// collidesAnyFurniture().
bool HouseGrid::collidesAnyFurnitureSimple(const HouseGridRoom& room, const Bounds& box) const {
    for (const auto& f : room.furniture)
        if (f && furnitureBox(*f).intersects(box)) return true;
    return false;
}

bool HouseGrid::collidesAnyFurnitureSimple(const HouseGridRoom& room,
                                           const std::vector<std::vector<Vector3>>& points) const {
    if (points.empty() || points[0].empty()) return false;
    // The box starts at the first point rather than at the origin, otherwise it would stretch to
    // (0, 0, 0) and report hits far from the points.
    Bounds box(points[0][0], Vector3::zero());
    for (const auto& row : points)
        for (const Vector3& p : row) box.encapsulate(p);
    return collidesAnyFurnitureSimple(room, box);
}

// On a hit, c receives the box of the obstacle, widened if it is an opening, and
// spawnSingleFurniture() uses it to work out how far to slide. The first hit wins, in the order
// furniture, doors, windows, stairs, so c need not be the nearest obstacle. Without a hit c is
// left untouched.
bool HouseGrid::collidesAnyFurniture(const HouseGridRoom& room, const Bounds& b, Bounds& c) const {
    for (const auto& f : room.furniture) {
        if (!f) continue;
        const Bounds fb = furnitureBox(*f);
        if (fb.intersects(b)) {
            c = fb;
            return true;
        }
    }
    auto hole = [&](const geom::BrushList& list, double by, bool raiseTop) {
        for (const BrushPtr& h : list) {
            const Bounds hb = widenedHole(*h, by, raiseTop).toVelderBounds();
            if (hb.intersects(b)) {
                c = hb;
                return true;
            }
        }
        return false;
    };
    // The || chain stops at the first hit, which keeps a later list from overwriting c.
    return hole(doors, kDoorClearance, false) || hole(windows, kWindowClearance, false) ||
           hole(stairsUps, kStairsClearance, true);
}

// Even-odd test: counts the edges that a ray from p towards +x crosses. In a square from 0 to 4,
// the point x = 1, z = 2 lies right of the edge at x = 0 and left of the one at x = 4, so one
// crossing flips the result to inside. An empty polygon gives false, as the loop never runs.
bool HouseGrid::isPointInsidePolyXZ(const std::vector<Vector3>& poly, Vector3 p) {
    bool inside = false;
    const size_t n = poly.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vector3 &pi = poly[i], &pj = poly[j];
        // The first comparison lets through edges whose ends lie on different sides of p.z, so
        // pj.z - pi.z cannot be zero in the division that follows.
        if ((p.z < pi.z) != (p.z < pj.z) && p.x < (p.z - pi.z) * (pj.x - pi.x) / (pj.z - pi.z) + pi.x)
            inside = !inside;
    }
    return inside;
}

// Tests four pulled-in corners and the centre. With a wall at x = 0, a box starting at x = -0.2 is
// tested at 0.05 and still passes, which is why callers pair this with a wall crossing test.
bool HouseGrid::isBoxInsidePollyInaccurateXZ(const std::vector<Vector3>& poly, const Bounds& box) {
    const Vector3 lo = box.min(), hi = box.max();
    const Vector3 corners[4] = {{lo.x + kInaccuracy, 0, lo.z + kInaccuracy},
                                {hi.x - kInaccuracy, 0, lo.z + kInaccuracy},
                                {hi.x - kInaccuracy, 0, hi.z - kInaccuracy},
                                {lo.x + kInaccuracy, 0, hi.z - kInaccuracy}};
    for (const Vector3& c : corners)
        if (!isPointInsidePolyXZ(poly, c)) return false;
    // The centre catches a box in a concave room whose corners all lie inside while its middle
    // covers a notch.
    return isPointInsidePolyXZ(poly, Vector3(box.center.x, 0, box.center.z));
}

// The room test above lets a box reach up to its margin through a wall; a piece is also refused
// when any wall of the room passes through it (touching is fine).
static bool crossesRoomWall(const std::vector<Vector3>& poly, const Bounds& box) {
    Bounds inner = box;
    // Shrinks in x and z alone, since the wall test works in that plane. Without it a piece set
    // exactly against its wall could count as crossing it.
    inner.expand(Vector3(-2 * kWallTouch, 0, -2 * kWallTouch));
    return SegmentVSBounds2D::checkFor2DCollisionBoundsVsLineLoopXZ(inner, poly);
}

// Puts the piece's back to wall i0, starting in the corner shared with wall i1, then slides it
// towards the wall's other end whenever it hits something. Just that kind of hit leads to another
// placement; leaving the room, crossing a wall or meeting a cutter ends the attempt. The template
// itself is moved about as a probe and stays at the last spot tried, so it must not be a piece
// already in use.
bool HouseGrid::spawnSingleFurniture(HouseGridRoom& room, const std::vector<Vector3>& poly, host::SceneObject* tmpl,
                                     int baseOfs) {
    if (!tmpl || poly.empty()) return false;
    const int n = static_cast<int>(poly.size());
    if (baseOfs < 0) baseOfs = host::Random::range(0, n);
    // The remainder keeps a caller's larger offset on the polygon, and the last wall wraps round
    // to the first.
    const int i0 = baseOfs % n, i1 = (i0 + 1) % n;
    const std::vector<Vector3> normals = calcNormalsForPolyXZ(poly);
    const Vector3 corner = poly[i1], nBack = normals[i0], nSide = normals[i1], s = poly[i0];

    host::Transform& t = tmpl->transform();
    t.setPosition(Vector3::zero());
    t.setRotation(host::Quaternion::identity());
    t.setRotation(host::Quaternion::lookRotation(-nBack));
    // Measured at the origin and after turning, so the faces read from this box are offsets from
    // the piece's own origin in its final orientation.
    const Bounds atOrigin = calcWorldBoundsForAllChildren(*tmpl);
    // Lifts the lowest point to the floor level: on floor 0, a piece reaching down to y = -0.5 is
    // raised by 0.5. The corner's own y is added on top of this.
    const float dy = static_cast<float>(room.floorIndex) * FLOOR_HEIGHT - atOrigin.min().y;

    int axisB = 0, axisSide = 0, axisS = 0;
    bool negB = false, negSide = false, negS = false;
    determineAxisAndDirection(nBack, axisB, negB);
    determineAxisAndDirection(nSide, axisSide, negSide);
    determineAxisAndDirection(-nSide, axisS, negS);
    const float e = findOfs(atOrigin, axisB, negB), f = findOfs(atOrigin, axisSide, negSide);
    // With the corner at (4, 0, 0), nBack (0, 0, -1), nSide (1, 0, 0) and a piece 2 wide and 1
    // deep around its origin, this gives (3, 0, 0.5): the box then spans x 2 to 4 and z 0 to 1,
    // flush with both walls.
    Vector3 pos = corner - nBack * std::abs(e) - nSide * std::abs(f);

    for (int k = 0; k < kSlides; ++k) {
        t.setPosition(pos + Vector3(0, dy, 0));
        const Bounds b = calcWorldBoundsForAllChildren(*tmpl);
        // The box has slid past the wall's starting vertex, so there is no room left on this wall.
        if (negS ? s[axisS] > b.min()[axisS] : s[axisS] < b.max()[axisS]) return false;
        if (!isBoxInsidePollyInaccurateXZ(poly, b)) {
            host::Log::info("ATTEMPT " + std::to_string(k) + " furniture would be outside room!");
            return false;
        }
        if (crossesRoomWall(poly, b)) return false;
        Bounds c;
        if (!collidesAnyFurniture(room, b, c)) {
            // A corner inside a cutter refuses the wall outright instead of sliding on.
            if (Brush::listContainsAnyBBCorner(&cutterBrushes, dBounds(b))) return false;
            host::SceneObject* copy = host::instantiate(*tmpl, t.position(), t.rotation());
            copy->setActive(true);
            placeFurniture(room, *copy);
            return true;
        }
        // D - F is how far the piece must travel to clear the obstacle along the slide. Moving
        // towards -x with the piece ending at 4 and the obstacle starting at 3, the overlap is 1;
        // the step of 1.25 leaves the piece ending at 2.75, one kGap short of the obstacle.
        const float D = negS ? b.max()[axisS] : c.max()[axisS];
        const float F = negS ? c.min()[axisS] : b.min()[axisS];
        const float overlap = D - F;
        pos = pos - nSide * (overlap >= 0 ? overlap + kGap : overlap - kGap);
    }
    return false;
}

// Passing -1 makes each try draw its own wall. A missing template, as an empty list yields, just
// reports false.
bool HouseGrid::spawnSingleFurniture_randomTries(HouseGridRoom& room, const std::vector<Vector3>& poly,
                                                 host::SceneObject* tmpl) {
    if (!tmpl) return false;
    for (int i = 0; i < kTries; ++i)
        if (spawnSingleFurniture(room, poly, tmpl, -1)) return true;
    return false;
}

// Stands the piece unturned at the polygon's centre, with its lowest point on the room's floor.
bool HouseGrid::spawnCenterTable(HouseGridRoom& room, const std::vector<Vector3>& poly, host::SceneObject* tmpl) {
    if (!tmpl || poly.empty()) return false;
    host::Transform& t = tmpl->transform();
    t.setPosition(Vector3::zero());
    t.setRotation(host::Quaternion::identity());
    const float m = calcWorldBoundsForAllChildren(*tmpl).min().y;
    const Vector3 c = geom::BayazitDecomposer::calcCenter(poly);
    t.setPosition(Vector3(c.x, static_cast<float>(room.floorIndex) * FLOOR_HEIGHT - m, c.z));
    Bounds b = calcWorldBoundsForAllChildren(*tmpl);
    // Tests a grown box, so the table needs kGap of free space around it; the copy is still made
    // at the position of the real one.
    b.expand(Vector3(2 * kGap, 0, 2 * kGap));
    // The piece does not move between tries, so one refusal is every refusal.
    Bounds hit;
    if (SegmentVSBounds2D::checkFor2DCollisionBoundsVsLineLoopXZ(b, poly) || !isBoxInsidePollyInaccurateXZ(poly, b) ||
        Brush::listContainsAnyBBCorner(&cutterBrushes, dBounds(b)) || collidesAnyFurniture(room, b, hit))
        return false;
    host::SceneObject* copy = host::instantiate(*tmpl, t.position(), t.rotation());
    copy->setActive(true);
    placeFurniture(room, *copy);
    return true;
}

// While lod0 is empty the piece stays at the top of the scene, a case furnitureBox() handles by
// using its world box.
void HouseGrid::placeFurniture(HouseGridRoom& room, host::SceneObject& piece) {
    room.addToFurnitureList(piece);
    if (lod0) piece.transform().setParent(&lod0->transform(), false);
}

// Results of the placement calls are ignored, so a piece that finds no spot is simply left out.
// Order matters: earlier pieces take wall space that later ones must slide past.
void HouseGrid::spawnRoomFurniture(HouseGridRoom& room, const std::vector<Vector3>& poly, FurnitureList& list) {
    switch (room.getFirstRoomType()) {
        case RoomType::Default: break;
        case RoomType::BathroomOrKitchen:
            // Draws 0 to 5 furnish a kitchen, higher ones a bathroom.
            if (host::Random::range(0, 10) < 6)
                spawnRoomFurniture_kitchen(room, poly, list);
            else
                spawnRoomFurniture_bathroom(room, poly, list);
            break;
        case RoomType::Bathroom: spawnRoomFurniture_bathroom(room, poly, list); break;
        case RoomType::Kitchen:
        case RoomType::Kitchen_NoTilesTexture: spawnRoomFurniture_kitchen(room, poly, list); break;
        case RoomType::LivingRoom: spawnRoomFurniture_livingRoom(room, poly, list); break;
        case RoomType::ModernOffice: {
            auto tries = [&](host::SceneObject* t) { spawnSingleFurniture_randomTries(room, poly, t); };
            tries(list.getRandomOfficeDeskSetup());
            if (host::Random::range(0, 100) > 25) tries(list.getRandomLockerPrefab());
            if (host::Random::range(0, 100) > 75) tries(list.simplestBookshelf.get());
            if (host::Random::range(0, 100) > 75) tries(list.desk.get());
            // The count is drawn once, before the loop; a draw of 0 places no cabinet.
            for (int i = host::Random::range(0, 4); i > 0; --i) tries(list.fillingCabinet.get());
            tries(list.getRandomOfficeDeskSetup());
            // The first draw decides whether there is a machine at all, the second which one.
            if (host::Random::range(0, 100) > 50)
                tries(host::Random::range(0, 100) > 50 ? list.vendingMachineSnacks.get()
                                                       : list.vendingMachineDrinks.get());
            break;
        }
        case RoomType::LockerRoom:
            // The locker is drawn anew on each pass, so one room can mix different ones.
            for (int i = host::Random::range(3, 8); i > 0; --i)
                spawnSingleFurniture_randomTries(room, poly, list.getRandomLockerPrefab());
            break;
        case RoomType::SnackMachinesRoom:
            spawnSingleFurniture_randomTries(room, poly, list.vendingMachineSnacks.get());
            spawnSingleFurniture_randomTries(room, poly, list.vendingMachineDrinks.get());
            break;
    }
}

void HouseGrid::spawnRoomFurniture_bathroom(HouseGridRoom& room, const std::vector<Vector3>& poly,
                                            FurnitureList& list) {
    // Counts rooms handled, even if none of the pieces below fits.
    ++stat_rooms_bathroom;
    spawnSingleFurniture_randomTries(room, poly, list.getRandomToiletPrefab());
    spawnSingleFurniture_randomTries(room, poly, list.getRandomSinkPrefab());
    spawnSingleFurniture_randomTries(room, poly, list.bathtub.get());
    spawnSingleFurniture_randomTries(room, poly, list.getRandomWashingMachine());
}

void HouseGrid::spawnRoomFurniture_kitchen(HouseGridRoom& room, const std::vector<Vector3>& poly,
                                           FurnitureList& list) {
    ++stat_rooms_kitchen;
    spawnSingleFurniture_randomTries(room, poly, list.getRandomFridgePrefab());
    spawnSingleFurniture_randomTries(room, poly, list.industrialSink.get());
    spawnSingleFurniture_randomTries(room, poly, list.desk.get());
}

void HouseGrid::spawnRoomFurniture_livingRoom(HouseGridRoom& room, const std::vector<Vector3>& poly,
                                              FurnitureList& list) {
    ++stat_rooms_livingRoom;
    // The table goes first, while the middle is still free; the wall pieces then have to slide
    // past it.
    spawnCenterTable(room, poly, list.getRandomTableSetupPrefab());
    // One random wall per piece instead of kTries, so a living room more readily ends up without
    // some of these.
    auto once = [&](host::SceneObject* t) { spawnSingleFurniture(room, poly, t, -1); };
    once(list.desk.get());
    once(list.getRandomTVSetupPrefab());
    once(list.bed.get());
    once(list.getRandomCabinetPrefab());
    once(list.getRandomCabinetPrefab());
    once(list.sofa.get());
    once(list.getRandomCabinetPrefab());
}

}  // namespace house
