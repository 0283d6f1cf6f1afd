// Dressing of the window and door holes: wooden frames, sills, bars across the opening, glass
// panes, swinging door leaves on hinges, and steps down from ground-floor doors to the outside.
#include <array>
#include <cmath>
#include <string>

#include "host/core/Log.h"
#include "host/physics/Collider.h"
#include "host/physics/Joint.h"
#include "host/physics/Rigidbody.h"
#include "host/render/DebugDraw.h"
#include "host/render/MeshFilter.h"
#include "house/BrushObjects.h"
#include "house/HouseGrid.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

namespace house {

using geom::Brush;
using geom::BrushPtr;
using geom::dBounds;
using geom::dVec3;
using host::Vector2;
using host::Vector3;

namespace {

constexpr float kBar = 0.07f;            // [Units: m] frame bar width and depth
constexpr float kBelowHole = 0.1f;       // [Units: m] frames without a bottom bar reach this far down
constexpr float kSillDepth = 0.35f;      // [Units: m] across the wall
constexpr float kSillThick = 0.05f;      // [Units: m]
constexpr float kFillVertical = 0.05f;   // [Units: m] side of the vertical fill bar
constexpr float kFillHorizontal = 0.045f;  // [Units: m] side of the horizontal fill bar
constexpr float kFillReach = 0.05f;      // [Units: m] fill bars reach this far into the frame
constexpr float kGlassHalf = 0.005f;     // [Units: m] half the pane thickness
constexpr float kLeafHalf = 0.025f;      // [Units: m] half the door leaf thickness
constexpr double kStepWider = 0.15;      // [Units: m] a doorstep is this much wider each side
constexpr double kStepRise = 0.1;        // [Units: m]

bool isDoorStyle(WindowType t) {
    return t == WindowType::FrameExceptDown_Door || t == WindowType::FrameExceptDown_Large_Door;
}

// True for each style but SimplestFrame, so doors and the windowsill style both leave the lower
// edge open.
bool hasNoBottomBar(WindowType t) {
    return t != WindowType::SimplestFrame;
}

const Vector3 kUp(0, 1, 0);

}  // namespace

// The override's door material goes first, then a random one from the test materials; null if
// neither is there.
MaterialPtr HouseGrid::tryToFindDoorMat() const {
    if (HouseMatsOverride* o = hmo.get(); o && o->mat_door) return o->mat_door;
    TestHouseMaterials* t = tryToFindTestHouseMats();
    return t ? t->getRandomDoorMat() : nullptr;
}

// The order of the tests decides overlaps: a point in both an outside brush and a wall counts as
// outside. A point in no brush at all is outside too, while one inside a wall is not.
bool HouseGrid::isOutside_includeRoomEmptinesss(const dVec3& p, double margin) const {
    if (Brush::isInsideAnyOf(outsides, p, margin) || Brush::isInsideAnyOf(stairsUps, p, margin)) return true;
    if (Brush::isInsideAnyOf(walls, p, margin)) return false;
    return !Brush::isInsideAnyOf(rooms, p, margin);
}

void HouseGrid::createWindowFrames(const geom::BrushList& holes, const HouseGridHoleSettings& s) {
    createWindowFrames(holes, s.baseType, s.fillType, s.bAddGlass, s.extendFrameAfterWall,
                       s.outsideDoorPostStairDistance);
}

void HouseGrid::createWindowFrames(const geom::BrushList& holes, WindowType baseType, WindowFillType fillType,
                                   bool bAddGlass, double extendFrameAfterWall, double outsideDoorPostStairDistance) {
    for (const BrushPtr& br : holes)
        createWindowFrame(*br, baseType, fillType, bAddGlass, extendFrameAfterWall, outsideDoorPostStairDistance);
}

// Dresses one hole: doorsteps, door leaf, frame bars, sill, then fill bars and glass. The corner
// rings built here are shared by the later steps, which rely on their order.
void HouseGrid::createWindowFrame(Brush& br, WindowType wType, WindowFillType fillType, bool bAddGlass,
                                  double extendFrameAfterWall, double outsideDoorPostStairDistance) {
    const dBounds bb = br.getBounds();
    // A hole touched by a roof cutter gets nothing at all, neither frame nor door nor glass.
    if (Brush::listContainsAnyBBCorner(&roofCutters, bb)) return;
    const dVec3 size = bb.getSizes();
    // The wider horizontal extent is taken as the direction along the wall; equal extents choose
    // z. A hole 1.2 in x and 0.3 in z gives axis 0 and the normal (0, 0, 1). This needs holes
    // wider than the wall is thick.
    const int longAxis = std::abs(size.x) > std::abs(size.z) ? 0 : 2;
    const int otherAxis = longAxis == 0 ? 2 : 0;
    dVec3 normal;
    normal.set(otherAxis, 1);
    const dVec3 centre = bb.getCenter();

    const host::Matrix4x4 toWorld = transform().localToWorldMatrix();
    // The probes must land beyond the wall, because a point inside a wall brush does not count as
    // outside.
    const bool outFront = isOutside_includeRoomEmptinesss(centre + normal * step, 0);
    const bool outBack = isOutside_includeRoomEmptinesss(centre - normal * step, 0);
    const Vector3 wc = toWorld.multiplyPoint3x4(centre.toVector3());
    const Vector3 wn = toWorld.multiplyVector(normal.toVector3()) * 0.5f;
    host::DebugDraw::line(wc, wc + wn, outFront ? host::Color::yellow() : host::Color::magenta(), 100);
    host::DebugDraw::line(wc, wc - wn, outBack ? host::Color::yellow() : host::Color::magenta(), 100);

    if (isDoorStyle(wType)) {
        // Both sides are tested on their own, so a door with open ground on either side gets two
        // doorsteps.
        if (outFront) createDoorstep(normal, longAxis, otherAxis, bb, br, outsideDoorPostStairDistance);
        if (outBack) createDoorstep(-normal, longAxis, otherAxis, bb, br, outsideDoorPostStairDistance);
    }

    const double lo = bb.mins[longAxis], hi = bb.maxs[longAxis];
    const double top = bb.maxs.y;
    // For a door hole from y = 0 to 2.1 the outer ring ends at -0.1 and the inner one at -0.03, so
    // the side bars and the leaf reach slightly below the hole. SimplestFrame starts its inner
    // ring at 0.07 instead.
    const double bottom = bb.mins.y - (hasNoBottomBar(wType) ? kBelowHole : 0.0);
    auto at = [&](double along, double y) {
        dVec3 p = centre;
        p.set(longAxis, along);
        p.y = y;
        return p.toVector3();
    };
    // Corner order is lo top, hi top, hi bottom, lo bottom. Edge 1 therefore runs down and edge 3
    // runs up, which is how generateDoors finds its hinge side and createWindowFillType its rising
    // side.
    const std::array<Vector3, 4> outer = {at(lo, top), at(hi, top), at(hi, bottom), at(lo, bottom)};
    const std::array<Vector3, 4> inner = {at(lo + kBar, top - kBar), at(hi - kBar, top - kBar),
                                          at(hi - kBar, bottom + kBar), at(lo + kBar, bottom + kBar)};
    for (int i = 0; i < 4; ++i) {
        host::DebugDraw::line(toWorld.multiplyPoint3x4(outer[i]), toWorld.multiplyPoint3x4(outer[(i + 1) % 4]),
                              host::Color::red(), 1000);
        host::DebugDraw::line(toWorld.multiplyPoint3x4(inner[i]), toWorld.multiplyPoint3x4(inner[(i + 1) % 4]),
                              host::Color::red(), 1000);
    }

    const Vector3 n = normal.toVector3();
    if (isDoorStyle(wType)) generateDoors(br, inner, n, wType, longAxis == 0);

    const MaterialPtr wood = tryToFindWoodMat();
    // A large door's frame lines the full wall: 0.3 of wall plus 0.1 of extension gives 0.4, or
    // 0.2 to each side of the middle. Other styles keep the thin bar and ignore the extension.
    const float depth = wType == WindowType::FrameExceptDown_Large_Door
                            ? static_cast<float>(size[otherAxis] + extendFrameAfterWall)
                            : kBar;
    const Vector3 h = n * (depth / 2);
    const bool alongZ = longAxis == 2, alongX = longAxis == 0;
    procmesh::ProceduralGeneratorLibrary gen;
    for (int j = 0; j < 4; ++j) {
        // Edge 2 is the lower one.
        if (j == 2 && hasNoBottomBar(wType)) continue;
        const int k = (j + 1) % 4;
        const int first = static_cast<int>(gen.points.size());
        // Front and back list their corners in the same order, so they pass opposite flags. The
        // flags swap between x and z walls because the same corner order turns the other way when
        // seen along the normal. The outer face, which touches the wall, gets no quad.
        gen.addQuad(alongZ, inner[j] + h, inner[k] + h, outer[k] + h, outer[j] + h);
        gen.addQuad(alongX, inner[j] - h, inner[k] - h, outer[k] - h, outer[j] - h);
        gen.addQuad(alongZ, inner[j] - h, inner[k] - h, inner[k] + h, inner[j] + h);
        // Called after each bar, with the index of its first point, so in Brush mode each bar
        // becomes a brush of its own.
        helperGenWindowBrush(first, gen, wood);
    }
    if (wType == WindowType::FrameExceptDownAndWindowsil) {
        // The sill rests on the real hole bottom, not on the lowered one. It is 0.35 deep, so in a
        // wall of 0.25 it stands out 0.05 on both sides.
        const float sillTop = static_cast<float>(bb.mins.y) + kSillThick;
        const float half = kSillDepth / 2;
        auto sill = [&](double along, float across, float y) {
            Vector3 p = at(along, y);
            p[otherAxis] += across;
            return p;
        };
        const std::array<Vector3, 4> t = {sill(lo, half, sillTop), sill(hi, half, sillTop),
                                          sill(hi, -half, sillTop), sill(lo, -half, sillTop)};
        std::array<Vector3, 4> u;
        for (int i = 0; i < 4; ++i) u[i] = t[i] - Vector3(0, kSillThick, 0);
        const int first = static_cast<int>(gen.points.size());
        gen.addQuad(alongZ, t[0], t[1], t[2], t[3]);
        gen.addQuad(alongX, u[0], u[1], u[2], u[3]);
        for (int i = 0; i < 4; ++i) {
            const int k = (i + 1) % 4;
            // These strips close the four edges between the top and the underside.
            gen.addQuad(alongZ, t[k], t[i], u[i], u[k]);
        }
        helperGenWindowBrush(first, gen, wood);
    }
    // Mesh mode puts the bars and the sill into one object. In Brush mode the same points have
    // gone to windowBrushes, which finishCreatingHouse reads, so frames have to be made before it
    // runs.
    if (windowGenMode == WindowGenMode::Mesh && !gen.points.empty()) {
        const std::string objName = host::enumName(wType);
        if (host::SceneObject* o = gen.GenerateObject(objName, objName, geom::toHostMaterial(wood), true))
            o->transform().setParent(&transform(), false);
    }
    // Glass is made inside this call, so bAddGlass has no effect when the fill type is None.
    if (fillType != WindowFillType::None) createWindowFillType(inner, n, fillType, bAddGlass);
}

// Boxes the points from firstVert to the end of the list, so it must be called right after a part
// is added and before the next one. It does nothing in Mesh mode or when no points were added.
void HouseGrid::helperGenWindowBrush(int firstVert, const procmesh::MeshData& generator, const MaterialPtr& material) {
    if (windowGenMode != WindowGenMode::Brush || static_cast<int>(generator.points.size()) <= firstVert) return;
    dBounds box;
    box.resetBounds();
    for (size_t i = static_cast<size_t>(firstVert); i < generator.points.size(); ++i)
        box.addPoint(dVec3(generator.points[i]));
    BrushPtr b = Brush::brushFromBounds(box);
    b->setAllSidesMaterial(material);
    b->bNeverCopyMaterialFromCutter = true;
    b->setWindowFlag();
    windowBrushes.push_back(b);
}

// Places bars through the middle of the opening, and glass if asked. The horizontal bar is made
// for each fill type that gets here, the vertical one just for the two crosses.
void HouseGrid::createWindowFillType(const std::array<Vector3, 4>& inner, Vector3 normal, WindowFillType fillType,
                                     bool bAddGlass) {
    int i = -1;
    // Looks for the edge that rises within about 26 degrees of upright. With the ring from
    // createWindowFrame that is edge 3, so vA and vB are the middles of the top and bottom, hA and
    // hB those of the lo and hi sides.
    for (int k = 0; k < 4 && i < 0; ++k)
        if (Vector3::dot(kUp, (inner[(k + 1) % 4] - inner[k]).normalized()) > 0.9f) i = k;
    if (i < 0) return;  // an opening without a rising side has no up for its bars
    auto mid = [&](int a, int b) { return (inner[a % 4] + inner[b % 4]) * 0.5f; };
    // Pushes both ends 0.05 into the 0.07 wide frame, so no gap shows where a bar meets it.
    auto lengthen = [](Vector3& a, Vector3& b) {
        const Vector3 d = (b - a).normalized() * kFillReach;
        a = a - d;
        b = b + d;
    };
    Vector3 vA = mid(i + 1, i + 2), vB = mid(i + 3, i);
    Vector3 hA = mid(i, i + 1), hB = mid(i + 2, i + 3);
    lengthen(vA, vB);
    lengthen(hA, hB);
    const host::Matrix4x4 toWorld = transform().localToWorldMatrix();
    host::DebugDraw::line(toWorld.multiplyPoint3x4(vA), toWorld.multiplyPoint3x4(vB), host::Color::blue(), 100);
    host::DebugDraw::line(toWorld.multiplyPoint3x4(hA), toWorld.multiplyPoint3x4(hB), host::Color::blue(), 100);

    const bool vertical = fillType == WindowFillType::Cross_Half || fillType == WindowFillType::Cross_UpperHalf;
    if (fillType == WindowFillType::OnlyHorizontalLine_Upper) {
        // The distance is taken after lengthening: an opening 1.0 high measures 1.1, so the bar
        // rises by 0.22 above the middle.
        const Vector3 raise(0, 0.2f * Vector3::distance(vA, vB), 0);
        hA = hA + raise;
        hB = hB + raise;
    }
    const MaterialPtr wood = tryToFindWoodMat();
    procmesh::ProceduralGeneratorLibrary gen;
    if (vertical) {
        gen.addFourQuadTube(vA, vB, kFillVertical);
        helperGenWindowBrush(0, gen, wood);
    }
    // Skips the points of the vertical bar; otherwise one box would enclose both bars and fill the
    // opening.
    const int first = static_cast<int>(gen.points.size());
    gen.addFourQuadTube(hA, hB, kFillHorizontal);
    helperGenWindowBrush(first, gen, wood);
    if (windowGenMode == WindowGenMode::Mesh && !gen.points.empty()) {
        const std::string objName = host::enumName(fillType);
        if (host::SceneObject* o = gen.GenerateObject(objName, objName, geom::toHostMaterial(wood), true))
            o->transform().setParent(&transform(), false);
    }
    if (bAddGlass) {
        const Vector3 c = (hA + hB) * 0.5f;
        // Four panes meet at the middle of the horizontal bar, each reaching one inner corner.
        // With a raised bar the upper two are shorter. The two offset points give a pane its
        // thickness of 0.01.
        for (int k = 0; k < 4; ++k) setupGlassBrush(c + normal * kGlassHalf, c - normal * kGlassHalf, inner[k]);
    }
}

// The points a and b set the thickness and c the far corner; the box around them is the pane.
// Panes touched by a cutter brush are left out.
void HouseGrid::setupGlassBrush(Vector3 a, Vector3 b, Vector3 c) {
    dBounds box;
    box.resetBounds();
    for (const Vector3& p : {a, b, c}) box.addPoint(dVec3(p));
    if (Brush::listContainsAnyBBCorner(&cutterBrushes, box)) return;
    BrushPtr br = Brush::brushFromBounds(box);
    host::SceneObject* o = getGameObject(*br, tryToFindGlassMat(), "GlassBrush", true);
    if (!o) return;
    if (lod0) o->transform().setParent(&lod0->transform(), false);
    if (HouseGrid_Plugin* p = plugin.get()) p->onGlassBrushCreated(*this, *o, *br);
}

// Builds steps from the wall face on the side of normal. Doors above the ground floor get none,
// even if they open to the outside.
void HouseGrid::createDoorstep(const dVec3& normal, int longAxis, int otherAxis, const dBounds& bb, Brush& br,
                               double outsideDoorPostStairDistance) {
    if (br.floorIndex != 0) return;
    dVec3 base0, base1;
    const double face = normal[otherAxis] < 0 ? bb.mins[otherAxis] : bb.maxs[otherAxis];
    base0.set(otherAxis, face);
    base1.set(otherAxis, face);
    base0.y = base1.y = bb.mins.y;
    base0.set(longAxis, bb.maxs[longAxis] + kStepWider);
    base1.set(longAxis, bb.mins[longAxis] - kStepWider);
    // The same length serves as drop and as run. With a foundation of 0.5 and a platform of 1.0,
    // the block goes 0.6 down and 1.6 out; a door 0.9 wide gets steps 1.2 wide.
    const double d = foundationHeight + 0.1;
    dBounds block;
    block.resetBounds();
    block.addPoint(base0);
    block.addPoint(base1);
    block.addPoint(base0 + normal * (d + outsideDoorPostStairDistance));
    block.addPoint(base1 + normal * (d + outsideDoorPostStairDistance));
    block.addPoint(base0 - dVec3(0, d, 0));
    generateStairs(block, normal, otherAxis, StairStyle::SimpleStairs, 0, outsideDoorPostStairDistance, kStepRise);
}

// Makes the leaf as a thin slab filling the inner ring, with its origin on the hinge line. The
// hinge gets its other body later, in finishCreatingHouse.
void HouseGrid::generateDoors(Brush& br, const std::array<Vector3, 4>& inner, Vector3 normal, WindowType wType,
                              bool bAlongX) {
    std::array<Vector3, 4> front, back;
    for (int i = 0; i < 4; ++i) {
        front[i] = inner[i] + normal * kLeafHalf;
        back[i] = inner[i] - normal * kLeafHalf;
    }
    procmesh::ProceduralGeneratorLibrary gen;
    for (int i = 0; i < 4; ++i) {
        const int k = (i + 1) % 4;
        gen.addQuad(!bAlongX, front[i], front[k], back[k], back[i]);
    }
    int hinge = -1;
    // Finds the edge running down within about 8 degrees of upright; the opposite edge runs up and
    // gives -1. With the usual ring this is edge 1, the hi side.
    for (int i = 0; i < 4; ++i)
        if (Vector3::dot(kUp, (inner[i] - inner[(i + 1) % 4]).normalized()) > 0.99f) hinge = i;
    const std::string name = "Door_" + host::enumName(wType);
    if (hinge < 0) {
        // Without an upright side there is nothing to hang the leaf on.
        host::Log::warning("HouseGrid " + sceneObject().name() + ": " + name +
                           " has no upright side to hinge on; no door made");
        return;
    }
    const Vector3 hingeTop = inner[hinge], hingeBottom = inner[(hinge + 1) % 4];
    const float height = std::abs(hingeTop.y - hingeBottom.y);
    const float width = Vector3::distance(hingeBottom, inner[(hinge + 2) % 4]);
    // Written as a negated test so that NaN is refused too; both values are divisors below.
    if (!(height > 0) || !(width > 0)) {
        host::Log::warning("HouseGrid " + sceneObject().name() + ": " + name + " opening is empty; no door made");
        return;
    }
    const Vector3 hingeCentre = (hingeTop + hingeBottom) * 0.5f;
    // This points to +x for a normal along +z, but to -z for a normal along +x, hence the flip of
    // u below. In both cases u grows away from the hinge: from 1 to 2 along x, from 0 to 1 along
    // z. v goes from 0 at the top to -1 at the bottom, so the coordinates count on a repeating
    // texture.
    const Vector3 side = Vector3::cross(kUp, normal);
    std::array<Vector2, 4> uv;
    for (int j = 0; j < 4; ++j) {
        const Vector3 d = inner[j] - hingeTop;
        float u = Vector3::dot(side, d) / width;
        if (bAlongX) u = 1 - u;
        uv[j] = Vector2(u, Vector3::dot(kUp, d) / height);
    }
    gen.addQuad(bAlongX, front[3], front[0], front[1], front[2], uv[3], uv[0], uv[1], uv[2]);
    gen.addQuad(!bAlongX, back[3], back[0], back[1], back[2], uv[3], uv[0], uv[1], uv[2]);
    // Moving the points by -hingeCentre and the object by +hingeCentre leaves the leaf in place
    // but puts its origin on the hinge, which is why the anchor can be zero.
    gen.translate(-hingeCentre);
    host::SceneObject* obj = gen.GenerateObject(name, name, geom::toHostMaterial(tryToFindDoorMat()), false);
    if (!obj) return;

    Door& door = obj->addComponent<Door>();
    // matchDoorsToHoles later finds the door's hole by this number.
    door.floodIndex = br.floodIndex;
    host::Log::info("Door flood index: " + std::to_string(door.floodIndex));
    if (lod0) obj->transform().setParent(&lod0->transform(), false);
    obj->transform().setLocalPosition(hingeCentre);
    auto& box = obj->addComponent<host::BoxCollider>();
    // The collider is fitted to the mesh, whose centre lies half a door width from the origin.
    if (auto* f = obj->getComponent<host::MeshFilter>(); f && f->sharedMesh()) {
        box.setCenter(f->sharedMesh()->bounds().center);
        box.setSize(f->sharedMesh()->bounds().size());
    }
    obj->addComponent<host::Rigidbody>();
    auto& joint = obj->addComponent<host::HingeJoint>();
    joint.setAnchor(Vector3::zero());
    joint.setAxis(kUp);
    joint.setUseMotor(false);
    joint.setUseSpring(true);
    // Changes a copy and writes it back, so the other spring settings stay as they were.
    host::JointSpring spring = joint.spring;
    spring.spring = 0.5f;
    spring.damper = 1;
    joint.setSpring(spring);
    const float limit = wType == WindowType::FrameExceptDown_Large_Door ? 89.0f : 110.0f;
    // The leaf may swing both ways, up to 89 degrees for large doors and 110 for the others.
    joint.setLimits(host::JointLimits{-limit, limit, 0});
    joint.setUseLimits(true);
    // Called last, so the plugin gets a leaf with its collider, body and hinge, though not yet
    // connected to the house.
    if (HouseGrid_Plugin* p = plugin.get()) p->onDoorCreated(*this, *obj, door);
}

}  // namespace house
