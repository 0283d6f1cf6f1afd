// Room and portal visibility of built houses, run once a frame by the visibility manager: from
// the rooms around the camera through open holes, each step narrowing the view to the hole.
#include <algorithm>
#include <cmath>
#include <string>

#include "host/core/Log.h"
#include "host/render/Camera.h"
#include "host/render/DebugDraw.h"
#include "host/ui/Input.h"
#include "house/HouseGrid.h"
#include "house/HouseVisManager.h"

namespace house {

HOST_REGISTER(HouseVisManager)

using host::Vector3;

namespace {
// The first room has depth 0, so a chain of holes can show at most seven rooms in a row.
constexpr int kMaxVisDepth = 6;
constexpr float kClosedDoorDegrees = 3.0f;
// Compared with a whole number of cells, so in effect a camera house needs a distance of at least
// 2.
constexpr float kMinCellsToBorder = 1.5f;
constexpr float kDebugBoxSeconds = 0.1f;
}  // namespace

// ---- per house ----

bool HouseGrid::isAtSafe(int x, int y, int level, GridCellType t) const {
    if (!gridFloods || !grid || x < 0 || y < 0 || x >= gridFloods->w || y >= gridFloods->h) return false;
    return grid->get(x, y, level) == t;
}

// Adds the cell's flood index to arr5 unless it is already there. Once the array is full, further
// indices are dropped.
void HouseGrid::sampleFloods2(int x, int y, int level) {
    if (!gridFloods || x < 0 || y < 0 || x >= gridFloods->w || y >= gridFloods->h) return;
    const int32_t f = gridFloods->get(x, y, level);
    for (int i = 0; i < ar5Size; ++i)
        if (arr5[i] == f) return;
    if (ar5Size < static_cast<int>(std::size(arr5))) arr5[ar5Size++] = f;
}

// Probes up to three cells away in the four axis directions, so a camera near a doorway picks up
// the rooms on both sides. The nearest cells come first and therefore win when arr5 fills up. The
// camera's own cell is not read.
void HouseGrid::sampleFloods(int x, int y, int level) {
    ar5Size = 0;
    for (int k = 1; k <= 3; ++k) {
        sampleFloods2(x + k, y, level);
        sampleFloods2(x - k, y, level);
        sampleFloods2(x, y - k, level);
        sampleFloods2(x, y + k, level);
    }
}

// Readies the house for one frame: moves the camera into house space, measures how deep inside it
// stands, and collects the rooms around it. It returns whether a room was found. It must run
// before runVis, which uses the stored camera, corners and room list.
bool HouseGrid::prepareVis(const host::Camera& camera, const Vector3* cornersWorldSpace) {
    // Rooms and holes count as seen only while their stamp equals this number, so raising it makes
    // the marks of the previous frame stale without visiting them.
    ++visFlood;
    const host::Transform& t = transform();
    cameraLocal = t.inverseTransformPoint(camera.transform().position());
    for (int i = 0; i < 4; ++i) cornersLocalSpace[i] = t.inverseTransformPoint(cornersWorldSpace[i]);
    numCurCamVisRooms = 0;
    if (!gridFloods) {
        // A distance of 0 keeps a house without a flood grid from being chosen as the camera
        // house.
        lastMinDistToBorder = 0;
        return false;
    }
    // Horizontally the nearest cell is taken, but the level is rounded down, because a camera
    // anywhere between two floors belongs to the lower one.
    const int x = static_cast<int>(std::nearbyint(cameraLocal.x / step));
    const int y = static_cast<int>(std::nearbyint(cameraLocal.z / step));
    camLevel = static_cast<int>(std::floor(cameraLocal.y / FLOOR_HEIGHT));

    // Cells to the nearer grid edge on each axis, negative when the camera is beyond it. With a
    // width of 20 and x = 5 this gives 5; an Outside cell two steps away then lowers it to 2, so
    // an irregular outline counts as a border too.
    int dx = std::min(x, gridFloods->w - 1 - x), dy = std::min(y, gridFloods->h - 1 - y);
    for (int k = 1; k <= 2; ++k)
        for (int sign : {-1, 1}) {
            if (isAtSafe(x + sign * k, y, camLevel, GridCellType::Outside)) dx = std::min(dx, k);
            if (isAtSafe(x, y + sign * k, camLevel, GridCellType::Outside)) dy = std::min(dy, k);
        }
    lastMinDistToBorder = static_cast<float>(std::min(dx, dy));

    sampleFloods(x, y, camLevel);
    // Floods without a room are skipped, so the list can be shorter than the number of sampled
    // floods, or empty.
    for (int i = 0; i < ar5Size && numCurCamVisRooms < static_cast<int>(std::size(curCamVisRooms)); ++i)
        if (HouseGridRoom* r = findHouseGridRoomForFlood(arr5[i])) curCamVisRooms[numCurCamVisRooms++] = r;
    return numCurCamVisRooms > 0;
}

// Walks the house from the camera and then shows the furniture of exactly the rooms the walk
// stamped. It needs an allocator set beforehand and does nothing without one.
void HouseGrid::runVis() {
    if (!fa) return;
    // Every frustum of the walk comes from this pool, and each run starts it over. A hole's
    // lastFrustum should therefore be read before the next run that uses the same allocator.
    fa->RESET_ALLOCATOR();
    Frustum2& f = fa->ALLOC_NEXT_FR();
    f.setupFor4Points(cameraLocal, cornersLocalSpace);
    if (numCurCamVisRooms == 0)
        updateSimpleVis_outside(cameraLocal, f);
    else
        for (int i = 0; i < numCurCamVisRooms; ++i) viewRoom_r(nullptr, *curCamVisRooms[i], f, 0);
    // Done after the whole walk, because a room missed through one hole may still be reached
    // through another.
    for (const auto& r : hRooms) r->setFurnitureVisibility(r->visFlood == visFlood);
}

// Marks the room as seen and continues through each open hole with the view clipped to that hole.
// Holes to the outside end the walk and keep the clipped view for the manager. A room may be
// entered again by another route with a different view, so there is no check for earlier visits;
// the shrinking view and the depth limit end the recursion.
void HouseGrid::viewRoom_r(const HouseHoleInfo* source, HouseGridRoom& r, const Frustum2& f, int depth) {
    if (depth > kMaxVisDepth) return;
    r.visFlood = visFlood;
    for (int hi : r.holes) {
        if (hi < 0 || hi >= static_cast<int>(doorInfos.size())) continue;
        HouseHoleInfo& h = doorInfos[hi];
        // Skipping the hole just entered stops the walk from turning straight back into the
        // previous room.
        if (&h == source || isPortalClosed(h)) continue;
        const int o = h.getOtherRoom(r.roomIndex);
        if (o == -1) {
            if (!validPortal(h.portalA)) continue;
            Frustum2& nf = fa->ALLOC_NEXT_FR();
            nf.setupClipped(f, portals[h.portalA].bsWindingAsArray, true);
            // With no points left, the hole lies outside the current view. If several routes see
            // the same hole, the view of the last one is kept.
            if (nf.numPoints > 0) {
                h.visFlood = visFlood;
                h.lastFrustum = &nf;
            }
            continue;
        }
        // A hole between two rooms has a portal for each direction: leaving roomA uses portalB,
        // leaving the other room uses portalA.
        const int pi = r.roomIndex == h.roomA ? h.portalB : h.portalA;
        if (!validPortal(pi) || o < 0 || o >= static_cast<int>(hRooms.size())) continue;
        const HouseGridPortal& p = portals[pi];
        // The hole can be passed only while the eye is not on the positive side of its plane.
        // These tests come before the allocation, so a rejected hole takes no frustum from the
        // pool.
        if (!p.bs || p.bs->plane.distanceTo(geom::dVec3(f.eye)) > 0 || !f.canSeeBounds(p.bb)) continue;
        Frustum2& nf = fa->ALLOC_NEXT_FR();
        nf.setupClipped(f, p.bsWindingAsArray, false);
        if (nf.numPoints > 0) viewRoom_r(&h, *hRooms[o], nf, depth + 1);
    }
}

// Used when no room was found around the camera: enters through each open outside hole that faces
// it and walks on from the room behind. That hole is passed as the source, so the walk does not
// look back out through it. The two error messages do not skip the hole.
void HouseGrid::updateSimpleVis_outside(Vector3 camLocal, const Frustum2& f) {
    for (int hi : outsidePortals) {
        if (hi < 0 || hi >= static_cast<int>(doorInfos.size())) continue;
        HouseHoleInfo& h = doorInfos[hi];
        if (h.hasTwoRooms()) host::Log::error("External portal should have null roomB");
        if (h.portalB != -1) host::Log::error("External portal should have null roomB");
        if (!validPortal(h.portalA) || isPortalClosed(h) || h.roomA < 0 ||
            h.roomA >= static_cast<int>(hRooms.size()))
            continue;
        const HouseGridPortal& p = portals[h.portalA];
        if (!p.bs || p.bs->plane.distanceTo(geom::dVec3(camLocal)) > 0 || !f.canSeeBounds(p.bb)) continue;
        Frustum2& nf = fa->ALLOC_NEXT_FR();
        nf.setupClipped(f, p.bsWindingAsArray, false);
        if (nf.numPoints > 0) viewRoom_r(&h, *hRooms[h.roomA], nf, 0);
    }
}

bool HouseGrid::isPortalClosed(const HouseHoleInfo& h) const {
    // A hole that has no door, or whose door object is gone, counts as open.
    if (h.doorIndex == -1 || !h.doorRef) return false;
    return std::abs(h.doorRef->transform().localEulerAngles().y) < kClosedDoorDegrees;
}

// Meaningful only after this frame's runVis, since it counts the outside holes that carry the
// current stamp.
int HouseGrid::countOutsidePortalsVisible() const {
    int n = 0;
    for (int hi : outsidePortals)
        if (hi >= 0 && hi < static_cast<int>(doorInfos.size()) && doorInfos[hi].visFlood == visFlood) ++n;
    return n;
}

void HouseGrid::setAllFurnitureVisible(bool v) {
    for (const auto& r : hRooms) r->setFurnitureVisibility(v);
}

void HouseGrid::setVisible(bool v) {
    // Only real changes reach the scene object. bVisible must therefore stay in step with its
    // active state, so show and hide the house through this method.
    if (v == bVisible) return;
    bVisible = v;
    sceneObject().setActive(v);
}

bool HouseGrid::isVisDisabledForThisHouse() const {
    return stat_createdCSGHoles > 0 || bDisableVis;
}

void HouseGrid::updateSimpleVis() {
    host::Camera* cam = host::Camera::main();
    if (!cam) return;
    const Vector3 local = transform().inverseTransformPoint(cam->transform().position());
    for (const auto& r : hRooms) updateRoomSimpleVis(*r, *cam, local);
}

// Shows the furniture when the camera is behind the plane of at least one of the room's portals.
// The plane is treated as endless and the view direction is ignored, so this is much coarser than
// viewRoom_r. A room without a usable portal is hidden.
void HouseGrid::updateRoomSimpleVis(HouseGridRoom& room, const host::Camera& /*camera*/, Vector3 camLocal) {
    bool behindAny = false;
    for (int pi : room.portals)
        if (validPortal(pi) && portals[pi].bs && portals[pi].bs->plane.distanceTo(geom::dVec3(camLocal)) < 0)
            behindAny = true;
    room.setFurnitureVisibility(behindAny);
}

// ---- the manager ----

void HouseVisManager::describe(host::TypeBuilder<HouseVisManager>& t) {
    t.field("visType", &HouseVisManager::visType);
}

void HouseVisManager::update() {
    // The modulo wraps from the last real mode back to None, as MaxVisTypes only marks the end of
    // the list.
    if (host::Input::getKeyDown(host::KeyCode::V))
        visType = static_cast<VisType>((static_cast<int>(visType) + 1) % static_cast<int>(VisType::MaxVisTypes));
    host::DebugDraw::label(host::Rect(0, 0, 300, 20), "Vis mode: " + host::enumName(visType));
    if (host::Camera* cam = host::Camera::main()) runFor(*cam);
}

// Runs the visibility step in a fixed order: prepare the houses, choose the camera house, walk it,
// then treat the other houses by what its outside holes showed. The camera pointer is borrowed for
// this call only and cleared at the end.
void HouseVisManager::runFor(host::Camera& camera) {
    if (visType == VisType::None) {
        // With no camera house set, the call below leaves out none, so every house and its
        // furniture comes back.
        camHouse = nullptr;
        showAllHousesExceptCamHouse();
        return;
    }
    const Vector3 eye = camera.transform().position();
    const auto local = camera.frustumCorners(host::Rect(0, 0, 1, 1), camera.farClipPlane());
    for (int i = 0; i < 4; ++i) {
        const Vector3 offset = camera.transform().transformVector(local[i]);
        host::DebugDraw::ray(eye, offset, host::Color::blue());
        m_corners[i] = eye + offset;
    }
    m_camera = &camera;

    camHouse = nullptr;
    for (const host::Ref<HouseGrid>& h : HouseGrid::allHouseGrids())
        if (h && !h->isVisDisabledForThisHouse() && h->prepareVis(camera, m_corners) &&
            h->lastMinDistToBorder > kMinCellsToBorder)
            camHouse = h;

    if (HouseGrid* cam = camHouse.get()) {
        cam->setFrustumAllocator(&allocatorCamHouse);
        cam->runVis();
        // When the walk saw no outside hole, nothing beyond the walls can be in view and the other
        // houses can go.
        if (cam->countOutsidePortalsVisible() == 0)
            hideEverythingOutside();
        else if (visType == VisType::OnlyCurrentHouseAndOthersWhileInside || visType == VisType::AllHousesButOnlyBounds)
            callRunVis_seeThroughHousePortals();
        else if (visType == VisType::OnlyCurrentHouse)
            showAllHousesExceptCamHouse();
    } else if (visType == VisType::OnlyCurrentHouse || visType == VisType::OnlyCurrentHouseAndOthersWhileInside) {
        showAllHousesExceptCamHouse();
    } else if (visType == VisType::AllHousesButOnlyBounds) {
        callRunVis_outsideAllHouses();
    }
    m_camera = nullptr;
}

void HouseVisManager::showAllHousesExceptCamHouse() {
    for (const host::Ref<HouseGrid>& h : HouseGrid::allHouseGrids())
        if (h && h != camHouse) {
            h->setVisible(true);
            h->setAllFurnitureVisible(true);
        }
}

void HouseVisManager::hideEverythingOutside() {
    for (const host::Ref<HouseGrid>& h : HouseGrid::allHouseGrids())
        if (h && h != camHouse) h->setVisible(false);
}

// Runs the walk for each house in turn. One shared pool is enough, because a house's walk is
// finished before the next one starts the pool over.
void HouseVisManager::callRunVis_outsideAllHouses() {
    for (const host::Ref<HouseGrid>& h : HouseGrid::allHouseGrids()) {
        if (!h || h == camHouse) continue;
        // A house left out of the camera-house choice has not seen this frame's camera yet.
        if (m_camera && h->isVisDisabledForThisHouse()) h->prepareVis(*m_camera, m_corners);
        h->setFrustumAllocator(&allocatorShared);
        h->setVisible(true);
        h->runVis();
    }
}

// Shows other houses whole or not at all, depending on whether their bounds fall in the view
// through at least one outside hole. Their rooms are not walked.
void HouseVisManager::callRunVis_seeThroughHousePortals() {
    HouseGrid* cam = camHouse.get();
    if (!cam) return;
    ++markCount;
    // The camera house marks itself, otherwise the last loop would hide it together with the
    // unseen houses.
    cam->externalWorldMarkIndex = markCount;
    for (int hi : cam->outsidePortals) {
        if (hi < 0 || hi >= static_cast<int>(cam->doorInfos.size())) continue;
        HouseHoleInfo& hole = cam->doorInfos[hi];
        if (hole.visFlood != cam->visFlood || !hole.lastFrustum) continue;
        Frustum2& f = *hole.lastFrustum;
        // Converts the stored frustum in place from house space to world space, where worldBounds
        // lives. It must happen once per walk; repeating it on the same frustum would apply the
        // transform twice.
        f.transformFrustum(cam->transform());
        for (const host::Ref<HouseGrid>& h : HouseGrid::allHouseGrids()) {
            if (!h || h == camHouse) continue;
            if (f.canSeeBounds(h->worldBounds)) {
                // Marks are only set here and not taken back, so a house seen through one hole
                // stays shown even if the other holes miss it.
                h->externalWorldMarkIndex = markCount;
                debugDrawBounds(h->worldBounds, host::Color::green(), kDebugBoxSeconds);
            } else {
                debugDrawBounds(h->worldBounds, host::Color::red(), kDebugBoxSeconds);
            }
        }
    }
    for (const host::Ref<HouseGrid>& h : HouseGrid::allHouseGrids())
        if (h) h->setVisible(h->externalWorldMarkIndex == markCount);
}

void HouseVisManager::debugDrawBounds(const host::Bounds& box, const host::Color& c, float time) {
    const Vector3 lo = box.min(), hi = box.max();
    v3FrontTopLeft = {lo.x, hi.y, lo.z};
    v3FrontTopRight = {hi.x, hi.y, lo.z};
    v3FrontBottomLeft = {lo.x, lo.y, lo.z};
    v3FrontBottomRight = {hi.x, lo.y, lo.z};
    v3BackTopLeft = {lo.x, hi.y, hi.z};
    v3BackTopRight = {hi.x, hi.y, hi.z};
    v3BackBottomLeft = {lo.x, lo.y, hi.z};
    v3BackBottomRight = {hi.x, lo.y, hi.z};
    // Four edges of the face at the lower z, four of the face at the higher z, then the four that
    // join them. The corners live in members that the next call overwrites.
    const Vector3* edges[12][2] = {
        {&v3FrontTopLeft, &v3FrontTopRight},     {&v3FrontTopRight, &v3FrontBottomRight},
        {&v3FrontBottomRight, &v3FrontBottomLeft}, {&v3FrontBottomLeft, &v3FrontTopLeft},
        {&v3BackTopLeft, &v3BackTopRight},       {&v3BackTopRight, &v3BackBottomRight},
        {&v3BackBottomRight, &v3BackBottomLeft}, {&v3BackBottomLeft, &v3BackTopLeft},
        {&v3FrontTopLeft, &v3BackTopLeft},       {&v3FrontTopRight, &v3BackTopRight},
        {&v3FrontBottomRight, &v3BackBottomRight}, {&v3FrontBottomLeft, &v3BackBottomLeft}};
    for (const auto& e : edges) host::DebugDraw::line(*e[0], *e[1], c, time);
}

}  // namespace house
