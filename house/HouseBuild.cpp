// The house build: grid rectangles become convex brushes sorted by cell kind, which are subtracted
// from a solid block in a fixed order; the designer's extra cutters go last.
#include <algorithm>
#include <cmath>
#include <string>

#include "host/core/Editor.h"
#include "host/core/Log.h"
#include "host/physics/Rigidbody.h"
#include "house/BrushMaterials.h"
#include "house/HouseGrid.h"
#include "house/Polyline.h"
#include "house/UBrush.h"

namespace house {

using geom::Brush;
using geom::BrushList;
using geom::BrushPtr;
using geom::dBounds;
using geom::dVec3;

HOST_REGISTER(BuildHouseGridOnStart)

namespace {

constexpr float kOutsideDepth = -10.0f;  // [Units: m] an Outside cell on floor 0 cuts this deep
// Two bevels share an edge, so a window keeps a straight piece between them on edges longer than
// 0.8.
constexpr double kBevel = 0.4;          // [Units: m] window corners cut this far along each edge

// A closed convex brush has inward face normals that sum to zero when weighed by face area; a
// face that lost its polygon (or a brush without faces) breaks that.
bool isClosedBrush(const Brush& b) {
    dVec3 sum;
    double total = 0;
    for (const auto& s : b.sides) {
        if (!s->winding || s->winding->size() < 3) return false;
        const double a = s->winding->getArea();
        sum += s->plane.normal * a;
        total += a;
    }
    // The check on total rejects a brush without sides, whose sum is zero too. The tolerance grows
    // with size: a total area of 100 allows a remainder of about 0.01.
    return total > 0 && sum.len() <= 1e-6 + 1e-4 * total;
}

std::string boundsText(const Brush& b) {
    const dBounds bb = b.getBounds();
    return bb.mins.ToString() + " .. " + bb.maxs.ToString();
}

// Leaves out the brushes of `list` that are not closed solids, naming each in the log.
void dropOpenBrushes(BrushList& list, const std::string& house, const char* what, host::BuildContext& ctx) {
    BrushList kept;
    kept.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        if (isClosedBrush(*list[i])) {
            kept.push_back(list[i]);
            continue;
        }
        ctx.warning("HouseGrid " + house + ": " + what + " " + std::to_string(i) + " (" + boundsText(*list[i]) +
                    ") is not a closed solid; left out");
    }
    list = std::move(kept);
}

bool gridHasSolidCells(const HGridData& g) {
    for (GridCellType t : g.data)
        if (t != GridCellType::Outside && t != GridCellType::Forbidden) return true;
    return false;
}

}  // namespace

void BuildHouseGridOnStart::start() {
    if (HouseGrid* hg = getComponent<HouseGrid>()) hg->createHouse();
}

void HouseGrid::TestFullBuild() {
    createHouse();
    host::Editor::endImmediatePass();
}

// Rebuilds the house from the painted grid. Cells become brushes first, then room definitions and
// materials are settled, then the block is cut, and finishCreatingHouse closes the build.
// clearBuild runs before the grid is examined, so a grid without solid cells ends in a warning
// after the earlier build was already cleared.
void HouseGrid::createHouse(host::BuildContext* given) {
    host::BuildContextOrLog ctx(given);
    host::ScopedBuildTimer total(ctx.get(), "House build");
    const std::string name = sceneObject().name();

    stat_rooms_livingRoom = stat_rooms_bathroom = stat_rooms_kitchen = 0;
    if (!plugin)
        if (host::World* w = host::World::current()) plugin = w->findObjectOfType<HouseGrid_Plugin>();

    clearBuild();
    hmo = getComponent<HouseMatsOverride>();
    allocGridIfNeeded();
    if (grid->w <= 0 || grid->h <= 0 || !gridHasSolidCells(*grid)) {
        ctx->warning("HouseGrid " + name + ": the grid has no solid cells; nothing is built");
        return;
    }
    grid = HGridData(*grid);  // the build works on a copy of the painted grid and leaves it in place

    ctx->startTimer("House brushes");
    // Makes a child with an identity local pose, so house-space coordinates are also the child's
    // own. If no object can be created, obj and t are left as they were.
    auto lodChild = [&](const char* suffix, host::Ref<host::SceneObject>& obj, host::Ref<host::Transform>& t) {
        host::SceneObject* o = host::createObject(name + suffix);
        if (!o) return;
        o->transform().setParent(&transform(), false);
        o->transform().setLocalPosition(host::Vector3::zero());
        o->transform().setLocalRotation(host::Quaternion::identity());
        o->transform().setLocalScale(host::Vector3::one());
        obj = o;
        t = &o->transform();
    };
    lodChild("_LOD0", lod0, lod0Transform);
    lodChild("_LOD1", lod1, lod1Transform);

    const std::vector<NodeGroup> groups = decomposeGrid(ctx.get());

    roomDefs.clear();
    for (RoomDef* d : sceneObject().getComponentsInChildren<RoomDef>()) roomDefs.emplace_back(d);
    stairsDefs.clear();
    for (StairsDef* d : sceneObject().getComponentsInChildren<StairsDef>()) stairsDefs.emplace_back(d);

    const MaterialPtr wallMat = tryToFindWallMat();
    const MaterialPtr foundationMat = tryToFindFoundationMat();
    const MaterialPtr woodenFloorMat = tryToFindWoodenFloorMat();
    const MaterialPtr ceilingMat = tryToFindCeilingMat();
    const MaterialPtr tapestryMat = tryToFindTapestryMat();
    const MaterialPtr concreteMat = tryToFindConcreteMat();

    const float W = static_cast<float>(grid->w) * step;
    const float D = static_cast<float>(grid->h) * step;
    const float H = static_cast<float>(grid->floorCount()) * FLOOR_HEIGHT;
    // Without a distinct foundation material, one block reaches from -foundationHeight to the top.
    // Otherwise two blocks meet at y = 0, so that each has its own material. The reset keeps an
    // earlier build's foundation from being added to walls below.
    if (!foundationMat || foundationMat == wallMat) {
        mainBrush = Brush::brushFromBounds(0.0f, -foundationHeight, 0.0f, W, H, D);
        foundationBrush.reset();
    } else {
        mainBrush = Brush::brushFromBounds(0.0f, 0.0f, 0.0f, W, H, D);
        foundationBrush = Brush::brushFromBounds(0.0f, -foundationHeight, 0.0f, W, 0.0f, D);
        foundationBrush->setAllSidesMaterial(foundationMat);
    }
    mainBrush->setAllSidesMaterial(wallMat);
    const MaterialPtr bareConcrete = tryToFindConcreteBareDirtyMat();
    if (bareConcrete) mainBrush->setUpFacingSidesMat(bareConcrete);

    // These lists are members and outlast a build; left uncleared, old brushes would be cut again.
    outlineBrushes.clear();
    windowBrushes.clear();
    rooms.clear();
    doors.clear();
    windows.clear();
    outsides.clear();
    stairsUps.clear();
    nonOutsides.clear();
    roofCutters.clear();
    roofs.clear();

    for (size_t i = 0; i < groups.size(); ++i) {
        const NodeGroup& g = groups[i];
        float bottom = 0, top = 0;
        // Heights are relative to the cell's own floor; base is added below. For the kinds that
        // cut, the range says what is taken away: Empty stops at ROOM_HEIGHT and leaves the slab
        // above it, while EmptyNoCeiling goes on to the next floor.
        switch (g.kind) {
            case GridCellType::Empty: top = ROOM_HEIGHT; break;
            case GridCellType::EmptyNoCeiling: top = FLOOR_HEIGHT; break;
            case GridCellType::Wall: top = ROOM_HEIGHT; break;
            case GridCellType::Door: top = DOOR_HEIGHT; break;
            case GridCellType::Window:
                bottom = defaultWindowYDown;
                top = defaultWindowYUp;
                break;
            case GridCellType::Outside:
                // On floor 0 the cut goes below ground, into the foundation under the cell. On
                // floor 1 it starts at 3.2, that floor's base.
                bottom = g.floor == 0 ? kOutsideDepth : 0.0f;
                top = FLOOR_HEIGHT;
                break;
            case GridCellType::LowWall:
                bottom = lowWallHeight;
                top = FLOOR_HEIGHT;
                break;
            case GridCellType::HighWall:
                bottom = highWallHeight;
                top = FLOOR_HEIGHT;
                break;
            case GridCellType::StairsUp:
            case GridCellType::SpecialNotOutside: top = FLOOR_HEIGHT; break;
            case GridCellType::Forbidden: break;
        }
        // Single precision, as the block: bottom + floor * 3.2 summed in float.
        const float base = static_cast<float>(g.floor) * FLOOR_HEIGHT;
        BrushPtr br = Brush::brushFromBounds(static_cast<float>(g.x) * step, bottom + base,
                                             static_cast<float>(g.y) * step, static_cast<float>(g.endX()) * step,
                                             top + base, static_cast<float>(g.endY()) * step);
        if (g.kind == GridCellType::SpecialNotOutside)
            ctx->info("SpecialNotOutside: index " + std::to_string(i) + " floor " + std::to_string(g.floor));
        // Bevelling adds sides, so it runs before the materials and bounds are set below; the new
        // sides then get them as well.
        if (g.kind == GridCellType::Window && windowsType == WindowsType::CutCorners) bevelWindow(*br, *ctx);
        br->nodeGroup = std::make_shared<NodeGroup>(g);
        br->floorIndex = g.floor;
        br->floodIndex = g.flood;
        switch (g.kind) {
            case GridCellType::Empty:
            case GridCellType::EmptyNoCeiling:
                // The choice is made for the whole brush, not per side. As a cutter, its down side
                // becomes the room's floor and its up side the ceiling, and both are set after the
                // general material, which would overwrite them.
                br->setAllSidesMaterial(isConnectedToBorder(g) || isConnectedToOutside(g) ? wallMat : tapestryMat);
                br->setDownFacingSidesMat(woodenFloorMat);
                br->setUpFacingSidesMat(ceilingMat);
                getRoomDef(*br);
                rooms.push_back(br);
                break;
            case GridCellType::Door:
            case GridCellType::Window:
                br->setAllSidesMaterial(ceilingMat);
                br->setDownFacingSidesMat(ceilingMat);
                br->setUpFacingSidesMat(ceilingMat);
                br->recalcMyBounds();
                (g.kind == GridCellType::Door ? doors : windows).push_back(br);
                break;
            case GridCellType::Outside:
            case GridCellType::LowWall:
            case GridCellType::HighWall:
                br->setAllSidesMaterial(wallMat);
                // The down side of an outside cutter forms the top of what remains below it, such
                // as a low wall.
                if (bareConcrete) br->setDownFacingSidesMat(bareConcrete);
                outsides.push_back(br);
                break;
            case GridCellType::StairsUp:
                br->setAllSidesMaterial(concreteMat);
                getStairDef(*br);
                br->recalcMyBounds();
                stairsUps.push_back(br);
                break;
            case GridCellType::SpecialNotOutside:
                nonOutsides.push_back(br);
                break;
            // These brushes join no list. A Wall cell stays solid simply because its group cuts
            // nothing.
            case GridCellType::Wall:
            case GridCellType::Forbidden:
                break;
        }
    }

    // Order matters: definitions spread first, then the room brushes are registered and brought
    // into agreement, and applyRoomDefMats comes last so that it works with the settled
    // definitions.
    propagateRoomDefsAlongFloods();
    hRooms.clear();
    for (const BrushPtr& b : rooms) registerRoom(b);
    makeSureThatHRoomsHasTheSameRoomDefs();
    for (const BrushPtr& b : rooms) applyRoomDefMats(*b);

    // Gathers the designer's cutters before the geometry steps, since the hole tests further down
    // read cutterBrushes; the cutting itself waits for applyCSGHoles.
    prepareCSGBrushes();
    if (bLastFloorIsRoof) generateRoof();

    HouseGridHoleSettings windowStyle, doorStyle;
    doorStyle.initDefaultDoorSettings();
    if (const HouseGridSettings* hs = getComponent<HouseGridSettings>()) {
        windowStyle = hs->defaultStyleWindows;
        doorStyle = hs->defaultStyleDoors;
    }
    createWindowFrames(windows, windowStyle);
    createWindowFrames(doors, doorStyle);

    generateStairsList(stairsUps);

    walls.clear();
    walls.push_back(mainBrush);
    if (foundationBrush) walls.push_back(foundationBrush);
    ctx->stopTimer("House brushes");

    {
        host::ScopedBuildTimer csg(ctx.get(), "House CSG");
        // A broken cutter would cut wrongly or not at all; it is named and skipped, the rest is built.
        dropOpenBrushes(outsides, name, "outside brush", *ctx);
        dropOpenBrushes(rooms, name, "room brush", *ctx);
        dropOpenBrushes(doors, name, "door brush", *ctx);
        dropOpenBrushes(windows, name, "window brush", *ctx);
        dropOpenBrushes(stairsUps, name, "stairs brush", *ctx);
        dropOpenBrushes(roofCutters, name, "roof cutter", *ctx);

        // Outside cells go first because both the detailed walls and the far shell start from the
        // result.
        walls = geom::cutBrushListFromBrushList(walls, outsides);
        // Floors of rooms are up-facing sides of the remaining solid as well, so this has to run
        // before the rooms are cut or it would cover their material.
        if (bareConcrete)
            for (const BrushPtr& b : walls) b->setUpFacingSidesMat(bareConcrete);
        // The clone keeps the far shell apart from walls. It gets window and door openings but no
        // rooms, so its inside stays uncut.
        lod1walls = geom::cutBrushListFromBrushList(Brush::cloneBrushList(walls), windows);
        lod1walls = geom::cutBrushListFromBrushList(lod1walls, doors);
        for (const BrushList* cutters : {&rooms, &doors, &windows, &stairsUps, &roofCutters})
            walls = geom::cutBrushListFromBrushList(walls, *cutters);
        // Added after the loop so that roofCutters and the other cell cutters leave the roofs
        // whole; the designer's cutters still reach them through walls.
        walls.insert(walls.end(), roofs.begin(), roofs.end());
    }
    {
        host::ScopedBuildTimer outlines(ctx.get(), "House outlines");
        processFloorOutlines();
    }
    {
        host::ScopedBuildTimer csg(ctx.get(), "House CSG");
        applyCSGHoles(ctx.get());
        // applyCSGHoles has already cut windowBrushes in their own list, so merging them now
        // avoids cutting them a second time.
        if (bMergeWindowBrushesIntoBaseBSP) walls.insert(walls.end(), windowBrushes.begin(), windowBrushes.end());
        dropOpenBrushes(walls, name, "wall piece", *ctx);
        dropOpenBrushes(lod1walls, name, "far shell piece", *ctx);
    }
    ctx->info(std::to_string(rooms.size()) + " brushes inside " + std::to_string(hRooms.size()) + " real rooms.");
    finishCreatingHouse(ctx.get());
}

// Cuts the four corners off a window opening. m is the box's thinnest axis, taken as the wall's
// thickness, and a is the horizontal axis along the wall: a box of 2 x 1.5 x 0.2 gives m = 2 and a
// = 0.
void HouseGrid::bevelWindow(Brush& br, host::BuildContext& ctx) const {
    const dBounds bb = br.getBounds();
    const int m = bb.getSizes().getSmallestAxis();
    const int a = m == 0 ? 2 : 0;
    const dVec3 c = bb.getCenter();
    // Corner (sa, sy) of the opening seen on the wall: the plane holds the thickness axis and the
    // points kBevel along each edge from the corner.
    const int corners[4][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    for (const auto& k : corners) {
        dVec3 corner = c;
        corner.set(a, k[0] ? bb.maxs[a] : bb.mins[a]);
        corner.y = k[1] ? bb.maxs.y : bb.mins.y;
        // For a lower corner at (0, 1), seen as (a, y), p1 becomes (0.4, 1) and p2 becomes (0,
        // 1.4).
        dVec3 p1 = corner, p2 = corner;
        p1.set(a, p1[a] + (k[0] ? -kBevel : kBevel));
        p2.y += k[1] ? -kBevel : kBevel;
        dVec3 p3 = p1;
        p3.set(m, p3[m] + 1.0);
        geom::dPlane pl;
        if (!pl.fromThreePoints(p1, p2, p3)) continue;
        if (pl.distanceTo(c) < 0) pl.swapPlane();  // facing into the brush
        br.addSide(pl, br.sides.empty() ? nullptr : br.sides.front()->material);
    }
    // The windings are rebuilt after the last side is added, since a new plane also trims its
    // neighbours.
    ctx.info("After window shaping - valid sides: " + std::to_string(br.createBrushWindings()));
}

// Collects brushes from objects marked CutMeFromParent and brings them into house space, where the
// walls are built. An object with both a Polyline and a UBrush adds cutters from both.
void HouseGrid::prepareCSGBrushes() {
    cutterBrushes.clear();
    stat_createdCSGHoles = 0;
    const host::Matrix4x4 houseToWorld = transform().localToWorldMatrix();
    for (CutMeFromParent* marker : sceneObject().getComponentsInChildren<CutMeFromParent>()) {
        host::SceneObject& obj = marker->sceneObject();
        if (const Polyline* poly = obj.getComponent<Polyline>())
            for (const BrushPtr& b : poly->convertToBrushes(3, -3)) {
                b->transformBrushInverse(houseToWorld);
                cutterBrushes.push_back(b);
            }
        if (UBrush* ub = obj.getComponent<UBrush>(); ub && ub->br) {
            ub->updateBrushRemap();
            // The copy takes the transforms so that the designer's own brush keeps its shape. It
            // goes from object to world to house: with an unrotated, unscaled house at x = 10, a
            // point at world x = 12 ends at x = 2.
            BrushPtr copy = ub->br->cloneBrush();
            copy->transformBrush(obj.transform().localToWorldMatrix());
            const int valid = copy->transformBrushInverse(houseToWorld);
            host::Log::info("CutMeFromParent [Single brush] has " + std::to_string(valid) + " valid windings and " +
                            std::to_string(copy->sides.size()) + " sides.");
            cutterBrushes.push_back(copy);
        }
    }
}

// Subtracts the collected cutters from walls, window brushes and outline brushes; lod1walls is
// left alone. prepareCSGBrushes has to run first, as it fills the list.
void HouseGrid::applyCSGHoles(host::BuildContext* ctx) {
    for (const BrushPtr& c : cutterBrushes) {
        if (!isClosedBrush(*c)) {
            host::BuildContextOrLog log(ctx);
            log->warning("HouseGrid " + sceneObject().name() + ": cutter " + std::to_string(stat_createdCSGHoles) +
                         " (" + boundsText(*c) + ") is not a closed solid; not cut");
            // Skipped cutters are counted too, which keeps the number in the warning equal to the
            // cutter's index.
            ++stat_createdCSGHoles;
            continue;
        }
        walls = geom::cutBrushFromList(walls, *c);
        windowBrushes = geom::cutBrushFromList(windowBrushes, *c);
        outlineBrushes = geom::cutBrushFromList(outlineBrushes, *c);
        ++stat_createdCSGHoles;
    }
}

// The point must be in house space, like the cutters, and the answer reflects the last
// prepareCSGBrushes.
bool HouseGrid::isPointIntersectingAnyCSGHole(host::Vector3 p) const {
    return Brush::listContainsPoint(&cutterBrushes, dVec3(p));
}

bool HouseGrid::isAnyPointIntersectingAnyCSGHole(const std::vector<std::vector<host::Vector3>>& ps) const {
    for (const auto& row : ps)
        for (const host::Vector3& p : row)
            if (isPointIntersectingAnyCSGHole(p)) return true;
    return false;
}

bool HouseGrid::isAnyPointInAnyBrush(const std::vector<std::vector<host::Vector3>>& ps, const BrushList& br,
                                     host::Vector3 ofs) {
    // Adding ofs to the points lets a caller test a shifted shape without rebuilding its rows; the
    // first hit ends the search.
    for (const auto& row : ps)
        for (const host::Vector3& p : row)
            if (Brush::isInsideAnyOf(br, dVec3(p + ofs), 0)) return true;
    return false;
}

bool HouseGrid::isBBIntersectingAnyCSGHole(const dBounds& bb) const {
    return Brush::listContainsAnyBBCorner(&cutterBrushes, bb);
}

}  // namespace house
