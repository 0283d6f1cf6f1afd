// The end of a house build: the brush lists become static meshes with room surfaces and texture
// coordinates, the room and portal graph is made, and a three-level level-of-detail group.
#include <algorithm>
#include <cmath>
#include <string>

#include "host/core/Log.h"
#include "host/core/Text.h"
#include "host/physics/Joint.h"
#include "host/physics/Rigidbody.h"
#include "host/render/DebugDraw.h"
#include "host/render/LODGroup.h"
#include "host/render/Mesh.h"
#include "host/render/Renderer.h"
#include "house/BrushObjects.h"
#include "house/HouseGrid.h"

namespace house {

using geom::Brush;
using geom::BrushPtr;
using geom::dVec3;
using geom::SideList;

namespace {

// Stacks 15 outlines at heights 3 to 6.5 above the corners (3.0 + 0.25 * 14). The modulo closes
// the ring from the last corner to the first; an empty list skips the inner loop, so there is no
// modulo by zero.
void drawCornerRing(const std::vector<dVec3>& corners, const host::Matrix4x4& m, const host::Color& c) {
    for (int level = 0; level < 15; ++level) {
        const dVec3 lift(0, 3.0 + 0.25 * level, 0);
        for (size_t i = 0; i < corners.size(); ++i)
            host::DebugDraw::line(m.multiplyPoint3x4((corners[i] + lift).toVector3()),
                                  m.multiplyPoint3x4((corners[(i + 1) % corners.size()] + lift).toVector3()), c, 1000);
    }
}

}  // namespace

// Walks the tree depth first and appends to out without clearing it. A name containing one of
// skipStrs ends the walk at that node, so its whole subtree is left out. The match is a
// case-sensitive substring test.
void HouseGrid::getMeshRenderers_r(host::SceneObject& node, const std::vector<std::string>& skipStrs,
                                   std::vector<host::Ref<host::Renderer>>& out) {
    for (const std::string& s : skipStrs)
        if (node.name().find(s) != std::string::npos) return;
    for (host::MeshRenderer* r : node.getComponents<host::MeshRenderer>())
        if (!r->isDestroyed()) out.emplace_back(r);
    // A child with a LODGroup of its own is passed over together with its subtree, so its
    // renderers are not listed by two groups. The starting node is not tested for this.
    for (host::Transform* c : node.transform().children())
        if (!c->sceneObject().getComponent<host::LODGroup>()) getMeshRenderers_r(c->sceneObject(), skipStrs, out);
}

// Null also comes back without a parent or when the conversion yields no object. The callers in
// this file ignore the result, so a missing lod0 or lod1 just means that part is not made.
host::SceneObject* HouseGrid::sidesObject(SideList& sides, const std::string& objName, bool collider,
                                          const host::Ref<host::SceneObject>& under) {
    // No surfaces (a house without bands): no object, rather than an empty mesh and collider.
    if (!under || sides.empty()) return nullptr;
    validateFinalSidesBeforeCreatingMesh(sides);
    host::SceneObject* o = convertBrushSidesToGameObject(sides, objName, collider);
    if (!o) return nullptr;
    o->transform().setParent(&under->transform(), false);
    o->setStatic(true);
    return o;
}

// The far shell has its own brush list and a temporary tree, so it does not depend on the bsp
// member built later. It asks for no collider; the near objects bring theirs.
void HouseGrid::buildLOD1(host::BuildContext* ctx) {
    SideList sides = geom::dBSPSimple::buildBSP(lod1walls, bAlwaysSplitWinding, ctx)->getAllGeometry();
    // Started after the tree is built, so that this entry times the merging and mesh making alone.
    host::ScopedBuildTimer timer(ctx, "House meshes");
    if (bMergePolys) Brush::mergeBrushSides(sides, ctx);
    sidesObject(sides, "MainHouseLOD1", false, lod1);
}

// The order matters: surfaces first, then doors and furniture are placed, then holes and portals
// are found, then doors are matched to holes, and the level-of-detail group comes near the end
// because it lists the renderers that exist at that moment.
void HouseGrid::finishCreatingHouse(host::BuildContext* given) {
    host::BuildContextOrLog ctx(given);
    buildLOD1(ctx.get());

    SideList houseSides;
    if (bBuildBSP) {
        bsp = geom::dBSPSimple::buildBSP(walls, bAlwaysSplitWinding, ctx.get());
        // Materials are painted on the tree before its surfaces are handed to the rooms, and walls
        // are told from floors before calcRoomTexCoords reads gWalls and corners.
        bsp->paintMaterialsFrom(rooms, ctx.get());
        bsp->filterRooms(hRooms, ctx.get());
        for (const auto& r : hRooms) r->detectWallsFloorAndCeiling();
        if (bBuildDebugRoomShapes)
            for (size_t i = 0; i < hRooms.size(); ++i) {
                ctx->info("Room " + std::to_string(i) + " has " + std::to_string(hRooms[i]->geometry.size()) +
                          " surfaces.");
                // A copy of the list, so the room keeps its own list whatever the conversion does
                // to the one it gets.
                SideList g = hRooms[i]->geometry;
                if (host::SceneObject* o = convertBrushSidesToGameObject(g, "DebugRoom" + std::to_string(i), true))
                    if (lod0) o->transform().setParent(&lod0->transform(), false);
            }
        for (const auto& r : hRooms) calcRoomTexCoords(*r);
        // Collected after the room texture coordinates are written, so the mesh is made from
        // finished sides.
        houseSides = bsp->getAllGeometry();
    } else {
        // Drops the tree of an earlier build. On this path the rooms get no surfaces and no
        // texture coordinates here.
        bsp.reset();
        houseSides = Brush::getAllSides(walls);
    }

    {
        host::ScopedBuildTimer meshes(ctx.get(), "House meshes");
        if (bMergePolys) Brush::mergeBrushSides(houseSides, ctx.get());
        sidesObject(houseSides, "MainHouse", true, lod0);
        // The object names matter: setupVelderLOD drops "WindowsObj" and, further down,
        // "OutlineObj" from the middle level because they contain "Window" and "Outline".
        if (!bMergeWindowBrushesIntoBaseBSP) {
            SideList windowSides = Brush::getAllSides(windowBrushes);
            sidesObject(windowSides, "WindowsObj", true, lod0);
        }
    }
    SideList outlineSides = geom::dBSPSimple::buildBSP(outlineBrushes, bAlwaysSplitWinding, ctx.get())->getAllGeometry();
    {
        host::ScopedBuildTimer meshes(ctx.get(), "House meshes");
        if (bMergePolys) Brush::mergeBrushSides(outlineSides, ctx.get());
        sidesObject(outlineSides, "OutlineObj", true, lod0);
    }

    spawnHouseLamps();

    // Door hinges hang on the house itself, which never moves by physics: its body is kinematic
    // from the start, so the house's mesh colliders never count as parts of a moving body.
    auto& body = sceneObject().addComponent<host::Rigidbody>([](host::Rigidbody& b) {
        b.setUseGravity(false);
        b.setKinematic(true);
    });
    for (Door* door : sceneObject().getComponentsInChildren<Door>()) {
        if (door->isDestroyed()) continue;
        if (auto* hinge = door->getComponent<host::HingeJoint>()) {
            // generateDoors leaves the hinge unconnected because the house body is first added
            // here. With collision between the two bodies off, the leaf can swing inside its frame
            // without being blocked by the house's colliders.
            hinge->setConnectedBody(&body);
            hinge->setEnableCollision(false);
        } else if (auto* leaf = door->getComponent<host::Rigidbody>()) {
            // Without its hinge a leaf would fall out of the frame: it stays shut and still.
            leaf->setKinematic(true);
            host::Log::warning("HouseGrid " + sceneObject().name() + ": door " + door->sceneObject().name() +
                               " has no hinge; it stays closed");
        }
    }
    for (const auto& r : hRooms)
        for (const auto& f : r->furniture)
            if (f) {
                // Furniture moves below lod0 so that setupVelderLOD, which searches from there,
                // finds its renderers.
                f->setStatic(false);
                if (lod0) f->transform().setParent(&lod0->transform(), false);
            }

    for (const BrushPtr& s : stairsUps) {
        const NodeGroup* g = nodeGroupOf(*s);
        if (!g) continue;
        // Goes along the x cells of the stairs and tries the far y side, then the near one. The
        // first room that links ends the search, so a shaft gets at most one link here.
        for (int i = 0; i < g->w; ++i)
            if (tryToLinkRoomAt(*s, g->x + i, g->y + g->h + 1) || tryToLinkRoomAt(*s, g->x + i, g->y - 1)) break;
    }
    // The next calls build on each other: the flood fill finds the holes, portals are made from
    // them, matchDoorsToHoles numbers the doors and their holes, and matchDoorRefs follows those
    // numbers.
    floodFindDoorsAndWindows();
    generatePortalsFromFoundHoles(ctx.get());
    findOutsidePortals();
    recalcWorldBounds();
    matchDoorsToHoles();
    // The house may have started before it was built: its holes learn their doors here too.
    matchDoorRefs();
    // A stair shaft linked to a room counts as part of that room for visibility.
    for (const BrushPtr& s : stairsUps) {
        if (s->roomIndex < 0 || s->roomIndex >= static_cast<int>(hRooms.size()) || !gridFloods) continue;
        const HouseGridRoom& room = *hRooms[s->roomIndex];
        if (room.brushes.empty()) continue;
        const int roomFlood = room.brushes[0]->floodIndex;
        // With a shaft of flood 7 beside a room of flood 3, 7 is replaced by 3 in the grid. This
        // comes after the doors were matched, since that lookup goes by flood index.
        if (s->floodIndex != roomFlood) gridFloods->replaceValue(s->floodIndex, roomFlood);
    }
    for (size_t i = 0; i < hRooms.size(); ++i)
        for (const BrushPtr& b : hRooms[i]->brushes)
            ctx->info("Room " + std::to_string(i) + " has brush with flood " + std::to_string(b->floodIndex));
    ctx->info("House has " + std::to_string(hRooms.size()) + " rooms.");
    setupVelderLOD();
    sceneObject().setStatic(true);
    ctx->info("Generated " + std::to_string(stat_rooms_bathroom) + " bathrooms, " + std::to_string(stat_rooms_kitchen) +
              " kitchens, " + std::to_string(stat_rooms_livingRoom) + " living rooms.");
}

void HouseGrid::setupVelderLOD() {
    host::LODGroup* group = getComponent<host::LODGroup>();
    if (!group) group = &sceneObject().addComponent<host::LODGroup>();
    std::vector<host::Ref<host::Renderer>> near, middle, far;
    if (lod0) {
        getMeshRenderers_r(*lod0, {}, near);
        // Windows and outlines are left out from the middle distance on; the rest below lod0 is
        // drawn in both of the first two levels.
        getMeshRenderers_r(*lod0, {"Window", "Outline"}, middle);
    }
    if (lod1) getMeshRenderers_r(*lod1, {}, far);
    // The group is measured by what it draws nearest, in the house's space; left at its default
    // size of 1 m it would switch a whole house to its far shell a few metres away.
    bool any = false;
    host::Bounds box;
    const host::Matrix4x4 toLocal = transform().worldToLocalMatrix();
    for (const host::Ref<host::Renderer>& r : near) {
        if (!r) continue;
        const host::Bounds b = host::transformBounds(r->bounds(), toLocal);
        // The first box is taken as it is. Growing the default box instead would pull its own
        // position into the result.
        if (any)
            box.encapsulate(b);
        else
            box = b;
        any = true;
    }
    if (any) {
        const host::Vector3 size = box.size();
        // The longest edge counts: a house of 12 by 6 by 9 gives 12. Without near renderers, size
        // and reference point stay as they were.
        group->setSize(std::max({size.x, size.y, size.z}));
        group->setLocalReferencePoint(box.center);
    }
    // The thresholds must fall from near to far. The lists are moved away here, so near has to be
    // measured before this call.
    group->setLODs({host::LOD(0.25f, std::move(near)), host::LOD(0.15f, std::move(middle)),
                    host::LOD(0.01f, std::move(far))});
}

// Measures in world space, unlike the box in setupVelderLOD. With no living renderer it returns an
// empty box at the origin.
host::Bounds HouseGrid::calcWorldBoundsForAllChildren(const host::SceneObject& obj) {
    bool any = false;
    host::Bounds box;
    for (host::MeshRenderer* r : obj.getComponentsInChildren<host::MeshRenderer>(true)) {
        if (r->isDestroyed()) continue;
        if (!any)
            box = r->bounds();
        else
            box.encapsulate(r->bounds());
        any = true;
    }
    return any ? box : host::Bounds(host::Vector3::zero(), host::Vector3::zero());
}

void HouseGrid::recalcWorldBounds() {
    worldBounds = calcWorldBoundsForAllChildren(sceneObject());
}

// Numbers the living doors from 0 on each call. If doors 0 and 2 share a flood index and so find
// the same hole, the later one wins and the hole keeps 2.
void HouseGrid::matchDoorsToHoles() {
    int index = 0;
    for (Door* d : sceneObject().getComponentsInChildren<Door>(true)) {
        if (d->isDestroyed()) continue;
        d->doorIndex = index++;
        if (HouseHoleInfo* h = findHoleForFloor(d->floodIndex)) h->doorIndex = d->doorIndex;
    }
}

// Needs the numbers from matchDoorsToHoles. A hole with index -1, or whose door is gone, keeps the
// doorRef it had.
void HouseGrid::matchDoorRefs() {
    const std::vector<Door*> doors = sceneObject().getComponentsInChildren<Door>(true);
    for (HouseHoleInfo& h : doorInfos) {
        if (h.doorIndex == -1) continue;
        for (Door* d : doors)
            if (!d->isDestroyed() && d->doorIndex == h.doorIndex) {
                h.doorRef = d;
                break;
            }
    }
}

// Puts the corners in order around the room, then lays the wall texture along them as one
// continuous band. It rewrites hr.corners, and lastCenter for small rooms.
void HouseGrid::calcRoomTexCoords(HouseGridRoom& hr) {
    if (bReapplyRoomMaterials) reapplyRoomMaterials(hr);
    const host::Matrix4x4 toWorld = transform().localToWorldMatrix();
    std::vector<dVec3>& corners = hr.corners;
    const std::vector<dVec3> before = corners;
    if (corners.size() < 5) {
        lastCenter = dVec3::pointCenter(corners);
        const dVec3 c = lastCenter;
        // Sorting by angle around the centre suits up to four corners. Around (0, 0), the x, z
        // pairs come out as (1, -1), (1, 1), (-1, 1), (-1, -1), at 135, 45, -45 and -135 degrees.
        std::stable_sort(corners.begin(), corners.end(), [&](const dVec3& l, const dVec3& r) {
            return std::atan2(l.x - c.x, l.z - c.z) > std::atan2(r.x - c.x, r.z - c.z);
        });
    } else {
        // Walk the walls: each next corner is the first one a straight wall joins to the last.
        std::vector<dVec3> chain{corners[0]};
        std::vector<bool> taken(corners.size(), false);
        taken[0] = true;
        for (size_t step = 1; step < corners.size(); ++step)
            for (size_t k = 0; k < corners.size(); ++k)
                if (!taken[k] && hr.isConnectedByStraightWall(chain.back(), corners[k])) {
                    taken[k] = true;
                    chain.push_back(corners[k]);
                    break;
                }
        std::reverse(chain.begin(), chain.end());
        corners = std::move(chain);
    }
    drawCornerRing(before, toWorld, host::Color::red());
    drawCornerRing(corners, toWorld, host::Color::blue());

    const int floor = hr.brushes.empty() ? 0 : hr.brushes[0]->floorIndex;
    const float roomTexY = static_cast<float>(floor) * FLOOR_HEIGHT;
    host::Log::info("[Room" + std::to_string(hr.roomIndex) + "] roomTexY: " + host::text::formatFloat(roomTexY));
    double traveled = 0;
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
        const dVec3 a = corners[i], b = corners[(i + 1) % n];
        // The third point, straight above b, makes this the upright plane through the wall from a
        // to b; sides lying in it belong to that wall.
        const geom::dPlane pl(a, b, b + dVec3(0, 1000, 0));
        for (const auto& side : hr.gWalls)
            if (side->winding && side->winding->onPlaneSide(pl, 1e-5) == geom::dWinding::SIDE_ON)
                Brush::calcTexCoords2(*side, dVec3(a.x, roomTexY, a.z), traveled);
        // Walls of 4, 3, 4 and 3 start at 0, 4, 7 and 11, so the pattern runs on around the
        // corners instead of restarting.
        traveled += b.distance(a);
    }
}

// The room index is the seed, so the choice is tied to the room. A missing definition or a null
// material leaves those sides as they are.
void HouseGrid::applyRoomDefMats(Brush& br) const {
    const RoomDef* def = roomDefOf(br);
    const RoomTypeDef* td = def ? findRoomTypeDef(def->type) : nullptr;
    if (!td) return;
    const int seed = br.roomIndex;
    if (MaterialPtr m = td->getRandomWallMaterial(seed)) br.setWallSidesMaterial(m);
    // A room brush is the hollow space itself, so its side facing down lies on the floor and the
    // one facing up on the ceiling.
    if (MaterialPtr m = td->getRandomFloorMaterial(seed)) br.setDownFacingSidesMat(m);
    if (MaterialPtr m = td->getRandomCeilingMaterial(seed)) br.setUpFacingSidesMat(m);
}

void HouseGrid::reapplyRoomMaterials(HouseGridRoom& hr) const {
    const RoomDef* def = hr.getFirstRoomDef();
    const RoomTypeDef* td = def ? findRoomTypeDef(def->type) : nullptr;
    if (!td || hr.brushes.empty()) return;
    // Seeded by flood index, not by room index as in applyRoomDefMats, so the two can choose
    // different materials for the same room.
    const int seed = hr.brushes[0]->floodIndex;
    if (MaterialPtr m = td->getRandomWallMaterial(seed)) hr.setWallSidesMaterial(m);
    if (MaterialPtr m = td->getRandomFloorMaterial(seed)) hr.setDownFacingSidesMat(m);
    if (MaterialPtr m = td->getRandomCeilingMaterial(seed)) hr.setUpFacingSidesMat(m);
}

void HouseGrid::debugDrawSide(const geom::BrushSide* bs, const host::Color& c) const {
    if (bs) debugDrawWinding(bs->winding ? &*bs->winding : nullptr, c);
}

void HouseGrid::debugDrawWinding(const geom::dWinding* w, const host::Color& c) const {
    if (w) w->drawFilledTransformed(transform().localToWorldMatrix(), c, 3000);
}

}  // namespace house
