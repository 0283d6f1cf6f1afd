/*
 * Interactive scenes for trying out solid geometry: building brushes, cutting them with one
 * another, and turning the result into a BSP tree and its surfaces. Each component keeps its
 * brushes as data and shows them through throwaway scene objects with fixed names such as
 * "DebugBrush" and "SidesObject". A key press changes a setting or the brush list, removes the old
 * objects by name and shows new ones. Because the names are shared, two of these components in one
 * scene would clear each other's display.
 */
#include "tools/CsgTestScenes.h"

#include <cmath>

#include "geometry/Material.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/Text.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/render/Camera.h"
#include "host/render/DebugDraw.h"
#include "host/render/Primitives.h"
#include "host/ui/Input.h"
#include "house/BrushObjects.h"
#include "house/PolylineHouse.h"
#include "meshproc/MeshTJunctionFixer.h"

HOST_REGISTER(Test_SimpleCSG)
HOST_REGISTER(Test_CSGRoomSimple)
HOST_REGISTER(Test_SimpleBSP)
HOST_REGISTER(Test_TexturedCSG)
HOST_REGISTER(Test_TexturedBrush)
HOST_REGISTER(Test_BrushFromBounds)
HOST_REGISTER(Test_BrushPyramid)
HOST_REGISTER(Test_BrushSphere)
HOST_REGISTER(Test_PolylineHouseSimplest)

using geom::Brush;
using geom::BrushList;
using geom::BrushPtr;
using geom::dVec3;
using host::Input;
using host::KeyCode;

namespace csgtest {

// Objects are looked up again after each removal until none is left. The destruction has to be
// immediate: with a deferred one the search could keep finding the same object and never end.
void removeAllByName(const std::string& s) {
    host::World* w = host::World::current();
    if (!w) return;
    while (host::SceneObject* o = w->find(s)) {
        o->setActive(false);
        w->destroyNow(o);
    }
}

// The fixed name is what lets removeAllByName clear the display later. Callers pass a null
// material for brushes whose sides already carry their own.
host::SceneObject* showBrush(Brush& b, const MaterialRef& mat) {
    return house::getGameObject(b, geom::wrapMaterial(mat), "DebugBrush", true);
}

// Builds a tree from the brushes only to collect its surfaces; the tree itself is not kept.
// Test_TexturedCSG::buildBSP does the same steps itself because it needs the tree afterwards.
host::SceneObject* showBSPSurfaces(const BrushList& brushes) {
    geom::SideList sides = geom::dBSPSimple::buildBSP(brushes, true)->getAllGeometry();
    return house::convertBrushSidesToGameObject(sides, "SidesObject", true);
}

}  // namespace csgtest

using namespace csgtest;

namespace {

// Rows are 24 high, so callers place them at multiples of 24.
constexpr host::Rect labelRow(float y) { return {0, y, 256, 24}; }

// The order matters: the walls are overwritten after all sides have been set, and the other way
// round their material would be lost. Without a wall material all sides stay alike.
void setAll(Brush& b, const MaterialRef& all, const MaterialRef& walls = nullptr) {
    b.setAllSidesMaterial(geom::wrapMaterial(all));
    if (walls) b.setWallSidesMaterial(geom::wrapMaterial(walls));
}

}  // namespace

// ---- Test_SimpleCSG ----

void Test_SimpleCSG::describe(host::TypeBuilder<Test_SimpleCSG>& t) {
    host::assetField(t, "matRedTrans", &Test_SimpleCSG::matRedTrans);
    host::assetField(t, "matBlue", &Test_SimpleCSG::matBlue);
    // Registered under these names, the methods can be called from outside the class, which is the
    // way in for actions that no key triggers.
    t.method("resetScene", &Test_SimpleCSG::resetScene).method("cutBrush", &Test_SimpleCSG::cutBrush);
}

// Needs no object of this class; Test_TexturedCSG::doCSG uses it too.
BrushList Test_SimpleCSG::cutBrushFromList(const BrushList& brushes, const Brush& cutter) {
    return geom::cutBrushFromList(brushes, cutter);
}

// Starts with a cube of side 10 around the origin and a bar that runs from x -2 to 8. The bar
// sticks out 3 beyond the cube's face at x 5, so a cut leaves a pocket 7 deep and 4 by 4 wide.
// Nothing is cut yet.
void Test_SimpleCSG::resetScene() {
    removeAllByName("DebugBrush");
    removeAllByName("DebugPlane");
    brushes.clear();
    brushes.push_back(Brush::brushFromBounds(dVec3(-5, -5, -5), dVec3(5, 5, 5)));
    showBrush(*brushes.back(), matBlue);
    cutter = Brush::brushFromBounds(dVec3(-2, -2, -2), dVec3(8, 2, 2));
    showBrush(*cutter, matRedTrans);
}

void Test_SimpleCSG::createDebugMeshesForBrushes() {
    for (const BrushPtr& b : brushes) showBrush(*b, matBlue);
}

// The cutter is shown again along with the pieces, in its own material, since both use the same
// object name and were removed together.
void Test_SimpleCSG::rebuildDebugMeshes() {
    removeAllByName("DebugBrush");
    removeAllByName("DebugPlane");
    if (cutter) showBrush(*cutter, matRedTrans);
    createDebugMeshesForBrushes();
}

// The pieces replace the list, so another cut works on what the last one left. The cutter stays
// and can be turned and used again.
void Test_SimpleCSG::cutBrush() {
    if (!cutter) return;
    brushes = cutBrushFromList(brushes, *cutter);
    rebuildDebugMeshes();
}

void Test_SimpleCSG::update() {
    if (Input::getKeyDown(KeyCode::R)) {
        host::Log::info("Reset command!");
        resetScene();
    }
    // Each key adds 45 degrees around one axis.
    const std::pair<KeyCode, dVec3> turns[] = {
        {KeyCode::A, {45, 0, 0}}, {KeyCode::S, {0, 45, 0}}, {KeyCode::D, {0, 0, 45}}};
    for (const auto& [key, angles] : turns)
        if (Input::getKeyDown(key)) {
            host::Log::info("Rotate command!");
            // The turn is about the origin, not the bar's own middle at x 3, so around y or z the
            // bar swings to another side of the cube. Turns add up until the next reset, and there
            // is no cutter before the first one.
            if (cutter) cutter->rotateAround(angles, dVec3::zero);
            rebuildDebugMeshes();
        }
    if (Input::getKeyDown(KeyCode::Y)) {
        host::Log::info("Cutbrush command!");
        cutBrush();
    }
}

// ---- Test_CSGRoomSimple ----

void Test_CSGRoomSimple::describe(host::TypeBuilder<Test_CSGRoomSimple>& t) {
    t.field("bAddWindows", &Test_CSGRoomSimple::bAddWindows)
        .field("sizeX", &Test_CSGRoomSimple::sizeX)
        .field("sizeZ", &Test_CSGRoomSimple::sizeZ);
    host::assetField(t, "testMat", &Test_CSGRoomSimple::testMat);
    host::assetField(t, "testMat2", &Test_CSGRoomSimple::testMat2);
    host::assetField(t, "matWood", &Test_CSGRoomSimple::matWood);
    host::assetField(t, "matPlaster", &Test_CSGRoomSimple::matPlaster);
    host::assetField(t, "matConcrete", &Test_CSGRoomSimple::matConcrete);
    t.method("resetScene", &Test_CSGRoomSimple::resetScene)
        .method("buildBSP", &Test_CSGRoomSimple::buildBSP)
        .method("fixTJunctions", &Test_CSGRoomSimple::fixTJunctions);
}

BrushList Test_CSGRoomSimple::cutBrushListFromBrushList(const BrushList& walls, const BrushList& cutters) {
    return geom::cutBrushListFromBrushList(walls, cutters);
}

// Carves the room out of one solid box: the interior, a door, the windows and a second opening are
// all gathered as cutters and taken away in a single pass. It starts over from the current sizes
// each time, so update only changes a setting and calls it. The pieces go into walls, which
// buildBSP reads.
void Test_CSGRoomSimple::resetScene() {
    removeAllByName("DebugBrush");
    removeAllByName("DebugPlane");
    brush = Brush::brushFromSizes(sizeX, 3, sizeZ);
    setAll(*brush, testMat2, testMat);
    BrushList cutters;
    // The size arithmetic is single precision, as the room was laid out in it.
    BrushPtr interior = Brush::brushFromSizes(float(sizeX - 0.4f), double(2.6f), float(sizeZ - 0.4f));
    // The interior is 0.4 smaller than the box in each direction, which leaves walls, floor and
    // ceiling 0.2 thick. General material first, then the special sides, since later calls
    // overwrite earlier ones.
    setAll(*interior, testMat2);
    // A cutter's sides face the opposite way from the surfaces they leave: its underside lies on
    // the room's floor, so downward sides get the wood and upward sides the concrete.
    interior->setDownFacingSidesMat(geom::wrapMaterial(matWood));
    interior->setWallSidesMaterial(geom::wrapMaterial(matPlaster));
    interior->setUpFacingSidesMat(geom::wrapMaterial(matConcrete));
    cutters.push_back(interior);
    // Cutters may overlap the interior and stick out of the room. Each one runs from the middle
    // out to x 10 or -10, which gets it through the wall as long as sizeX stays below 20.
    auto opening = [&](dVec3 a, dVec3 b) {
        BrushPtr c = Brush::brushFromBounds(a, b);
        setAll(*c, testMat2);
        cutters.push_back(c);
    };
    // The door's lower edge at -1.3 is the height of the interior floor, half of 2.6, so no sill
    // is left. It reaches up to 0.5 and is 1 wide.
    const double door = 1.3f, win = 0.7f;
    opening({-10, -door, -0.5}, {0, 0.5, 0.5});
    if (bAddWindows) {
        // Windows stand 2 apart, beginning 1 in from the end of the wall. The count keeps the last
        // centre at z 2 or less, clear of the opening that begins at 3.5. With sizeZ 10 it is
        // floor((5 + 3) / 2) = 4, with centres at -4, -2, 0 and 2.
        const int n = int(std::floor((sizeZ * 0.5f + 3.0f) * 0.5f));
        for (int k = 0; k < n; ++k) {
            const float z = 1.0f - sizeZ * 0.5f + 2.0f * k;
            opening({0, -win, z - 0.5f}, {10, win, z + 0.5f});
        }
    }
    // This opening is in the same wall as the windows, at a fixed place, so a room with sizeZ of 7
    // or less ends before it.
    opening({0, -door, 3.5}, {10, 0.5, 4.5});
    walls = cutBrushListFromBrushList({brush}, cutters);
    // No material is passed because the sides got theirs before the cut.
    for (const BrushPtr& w : walls) showBrush(*w, nullptr);
}

// Works on the pieces left by resetScene, so that has to have run first. The object is remembered
// for fixTJunctions and for the last label.
void Test_CSGRoomSimple::buildBSP() {
    sidesObj = showBSPSurfaces(walls);
}

void Test_CSGRoomSimple::fixTJunctions() {
    // The reference is empty before the first build, and then there is nothing to fix.
    if (host::SceneObject* o = sidesObj.get()) o->addComponent<meshproc::FixMyTJunctionsOnStart>();
}

void Test_CSGRoomSimple::update() {
    const std::pair<KeyCode, float> xz[] = {{KeyCode::Q, -1}, {KeyCode::W, 1}};
    for (const auto& [key, d] : xz)
        if (Input::getKeyDown(key)) {
            // The box has to be cut anew after a size change, since the number and places of the
            // windows depend on it.
            sizeX += d;
            resetScene();
        }
    const std::pair<KeyCode, float> zz[] = {{KeyCode::E, -1}, {KeyCode::R, 1}};
    for (const auto& [key, d] : zz)
        if (Input::getKeyDown(key)) {
            sizeZ += d;
            resetScene();
        }
    if (Input::getKeyDown(KeyCode::T)) {
        bAddWindows = !bAddWindows;
        resetScene();
    }
    if (Input::getKeyDown(KeyCode::Y)) {
        // The brushes would lie exactly where the tree's surfaces go, so they are removed before
        // those are shown.
        removeAllByName("DebugBrush");
        removeAllByName("DebugPlane");
        buildBSP();
    }
    if (Input::getKeyDown(KeyCode::U)) fixTJunctions();
    using host::text::formatFloat;
    host::DebugDraw::label(labelRow(0), "sizeX: " + formatFloat(sizeX) + " (change Q/W)");
    host::DebugDraw::label(labelRow(24), "sizeZ: " + formatFloat(sizeZ) + " (change E/R)");
    host::DebugDraw::label(labelRow(48), std::string("bAddWindows: ") + host::text::formatBool(bAddWindows) +
                                             " (change T)");
    // The hint names the step that comes next: build first, then fix.
    host::DebugDraw::label(labelRow(72), sidesObj.isNone() ? "BuildBSP:  (use Y)" : "Fix tjunctions:  (use U)");
}

// ---- Test_SimpleBSP ----

void Test_SimpleBSP::describe(host::TypeBuilder<Test_SimpleBSP>& t) {
    host::assetField(t, "matBlue", &Test_SimpleBSP::matBlue);
    t.method("setupExample", &Test_SimpleBSP::setupExample);
}

float Test_SimpleBSP::myRandSpan(float f) { return host::Random::range(-f, f); }

// Stores the box and shows it at once. The material is for the display only; setupExample puts it
// on the brush's sides later.
BrushPtr Test_SimpleBSP::addBox(const dVec3& a, const dVec3& b) {
    brushes.push_back(Brush::brushFromBounds(a, b));
    showBrush(*brushes.back(), matBlue);
    return brushes.back();
}

void Test_SimpleBSP::rotateRandomly(Brush& b) {
    // Three named values keep the draws in the order x, y, z. Written as arguments of one call,
    // C++ would leave their order open, and the same seed could give different boxes.
    const double x = host::Random::range(-360.0f, 360.0f);
    const double y = host::Random::range(-360.0f, 360.0f);
    const double z = host::Random::range(-360.0f, 360.0f);
    b.rotateAround(dVec3(x, y, z), dVec3::zero);
}

void Test_SimpleBSP::createDebugMeshesForBrushes() {
    for (const BrushPtr& b : brushes) showBrush(*b, matBlue);
}

void Test_SimpleBSP::rebuildDebugMeshes() {
    // Includes the surfaces of the example before this one, which would otherwise stay on screen
    // under the new ones.
    for (const char* n : {"DebugBrush", "DebugPlane", "DebugWinding", "SidesObject"}) removeAllByName(n);
    createDebugMeshesForBrushes();
}

// Fills the list with one of eight layouts, then shows both the brushes and the surfaces of their
// tree. The layouts go from boxes that merely touch, through overlaps and shared planes, to
// randomly turned ones. A number outside 1 to 8 leaves the list empty, so the old example is
// cleared and no brush takes its place.
void Test_SimpleBSP::setupExample(int i) {
    brushes.clear();
    const dVec3 slabMin(-5, -5, -5), slabMax(5, -4, 5);
    // Boxes whose corners are drawn per axis, then turned at random.
    auto randomBoxes = [&](int count, bool longFirst) {
        for (int n = 0; n < count; ++n) {
            double lo[3], hi[3];
            for (int axis = 0; axis < 3; ++axis) {
                // Only the first box, and only along z, gets the long range, up to about 35 each
                // way.
                const bool wide = longFirst && n == 0 && axis == 2;
                // The low corner is at most -1 and the high corner at least 1, so each box holds
                // the origin. Turning about the origin keeps it that way, so all the boxes are
                // sure to overlap.
                lo[axis] = host::Random::range(wide ? -35 : -5, -1);
                hi[axis] = host::Random::range(1, wide ? 34 : 4);
            }
            brushes.push_back(Brush::brushFromBounds(dVec3(lo[0], lo[1], lo[2]), dVec3(hi[0], hi[1], hi[2])));
            rotateRandomly(*brushes.back());
            showBrush(*brushes.back(), matBlue);
        }
    };
    switch (i) {
        case 1:
            addBox(slabMin, slabMax);
            // Both uprights stand on the slab's top at y -4: they share a plane with it but no
            // volume.
            addBox({-5, -4, -5}, {-4, 0, 5});
            addBox({4, -4, -5}, {5, 0, 5});
            break;
        case 2:
            addBox(slabMin, slabMax);
            // The pillar starts at the slab's underside, so it runs through the slab and the two
            // undersides lie in one plane.
            addBox({-1, -5, -1}, {1, 0, 1});
            break;
        case 3:
            addBox(slabMin, slabMax);
            // The wall ends level with the slab at x -5 and 5, which adds shared planes at the
            // sides.
            addBox({-5, -5, -1}, {5, 0, 1});
            break;
        case 4:
            addBox(slabMin, slabMax);
            // The same wall, but 2 longer at each end, so it sticks out of the slab.
            addBox({-7, -5, -1}, {7, 0, 1});
            break;
        case 5: {
            addBox(slabMin, slabMax);
            BrushPtr wall = Brush::brushFromBounds(dVec3(-4, -5, -1), dVec3(4, 0, 1));
            // Turned before it is stored and shown; at 45 degrees its faces are no longer in line
            // with the slab's.
            wall->rotateAround(dVec3(0, 45, 0), dVec3::zero);
            brushes.push_back(wall);
            showBrush(*wall, matBlue);
            break;
        }
        case 6:
            addBox({-5, -1, -5}, {5, 1, 5});
            for (int n = 0; n < 2; ++n) {
                BrushPtr b = Brush::brushFromBounds(dVec3(-4, -5, -1), dVec3(4, 0, 1));
                rotateRandomly(*b);
                brushes.push_back(b);
                showBrush(*b, matBlue);
            }
            break;
        case 7: randomBoxes(4, false); break;
        case 8: randomBoxes(5, true); break;
        default: break;
    }
    // Clears the objects shown while the layout was being built and shows each brush once more, so
    // none is left twice.
    rebuildDebugMeshes();
    for (BrushPtr& b : brushes) setAll(*b, matBlue);  // the tree's surfaces take their brushes' material
    if (host::SceneObject* o = showBSPSurfaces(brushes)) o->addComponent<meshproc::FixMyTJunctionsOnStart>();
}

void Test_SimpleBSP::update() {
    const KeyCode digits[] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4,
                              KeyCode::Alpha5, KeyCode::Alpha6, KeyCode::Alpha7, KeyCode::Alpha8};
    // The digit keys are listed in order, so index 0, the key 1, stands for example 1.
    for (int i = 0; i < 8; ++i)
        if (Input::getKeyDown(digits[i])) setupExample(i + 1);
}

// ---- Test_TexturedCSG ----

void Test_TexturedCSG::describe(host::TypeBuilder<Test_TexturedCSG>& t) {
    t.field("rotX", &Test_TexturedCSG::rotX)
        .field("rotY", &Test_TexturedCSG::rotY)
        .field("rotZ", &Test_TexturedCSG::rotZ)
        .field("cutterSides", &Test_TexturedCSG::cutterSides)
        .field("startBrushType", &Test_TexturedCSG::startBrushType)
        .field("typeNames", &Test_TexturedCSG::typeNames)
        .field("startBrushTypeIndex", &Test_TexturedCSG::startBrushTypeIndex)
        .field("typeIndex", &Test_TexturedCSG::typeIndex);
    host::assetField(t, "testMat", &Test_TexturedCSG::testMat);
    host::assetField(t, "testMat2", &Test_TexturedCSG::testMat2);
    t.method("resetScene", &Test_TexturedCSG::resetScene).method("buildBSP", &Test_TexturedCSG::buildBSP);
}

// Makes the small marker that follows the mouse over the brushes, then builds the first scene.
void Test_TexturedCSG::start() {
    host::SceneObject* s = host::createPrimitive(host::PrimitiveType::Sphere);
    s->transform().setLocalScale({0.1f, 0.1f, 0.1f});
    // The marker sits right where the mouse ray hits. With its colliders on, the next ray would
    // hit the marker and not the brush behind it.
    for (host::Collider* c : s->getComponentsInChildren<host::Collider>(true)) c->setEnabled(false);
    dbgSphere = s;
    resetScene();
}

// Builds a start brush and a cutter from the current settings and makes the first cut right away.
// Cuts made with the mouse are lost, as the list begins again from one whole brush.
void Test_TexturedCSG::resetScene() {
    brushes.clear();
    // Dropping the tree also turns cutting with the mouse back on, since update allows it only
    // while there is none.
    bsp.reset();
    for (const char* n : {"DebugBrush", "DebugPlane", "SidesObject"}) removeAllByName(n);
    // Index 0 is a thin panel, 0.2 by 2 by 5; any other value gives a cube of side 5.
    BrushPtr startBrush = startBrushTypeIndex == 0 ? Brush::brushFromSizes(0.2, 2, 5) : Brush::brushFromSizes(5, 5, 5);
    setAll(*startBrush, testMat2, testMat);
    brushes.push_back(startBrush);
    cutter = typeIndex == 0 ? Brush::brushFromSizes(1, 1, 1) : Brush::createBrushSphere(1, 8);
    setAll(*cutter, testMat2);
    // The cutter is new each time, so the angles are applied in full from its unturned state and
    // do not add up over several resets.
    cutter->rotateAround(dVec3(rotX, rotY, rotZ), dVec3::zero);
    doCSG(*cutter);
}

// Cuts what is left of the brushes and shows the pieces, so repeated calls keep taking more away.
// The cutter needs its materials before it comes here.
void Test_TexturedCSG::doCSG(const Brush& c) {
    removeAllByName("DebugBrush");
    removeAllByName("DebugPlane");
    brushes = Test_SimpleCSG::cutBrushFromList(brushes, c);
    for (const BrushPtr& b : brushes) showBrush(*b, nullptr);
}

void Test_TexturedCSG::buildBSP() {
    removeAllByName("DebugBrush");
    removeAllByName("DebugPlane");
    // The tree is kept: its node count goes into the last label, and its presence stops further
    // cutting until the next reset.
    bsp = geom::dBSPSimple::buildBSP(brushes, true);
    geom::SideList sides = bsp->getAllGeometry();
    house::convertBrushSidesToGameObject(sides, "SidesObject", true);
}

void Test_TexturedCSG::doGUILabel(const std::string& s) {
    host::DebugDraw::label({0, float(guiH), 256, 24}, s);
    guiH += 20;
}

void Test_TexturedCSG::update() {
    // Each row ties a key to the angle it changes, so one loop serves all six keys. The pointers
    // lead to the members themselves, and the change stays.
    const struct {
        KeyCode key;
        float* angle;
        float delta;
    } turns[] = {{KeyCode::F, &rotX, -15}, {KeyCode::G, &rotX, 15}, {KeyCode::E, &rotY, -15},
                 {KeyCode::R, &rotY, 15},  {KeyCode::T, &rotZ, -15}, {KeyCode::Y, &rotZ, 15}};
    for (const auto& turn : turns)
        if (Input::getKeyDown(turn.key)) {
            *turn.angle += turn.delta;
            resetScene();
        }
    if (Input::getKeyDown(KeyCode::B)) buildBSP();
    if (Input::getKeyDown(KeyCode::U)) {
        rotX = float(host::Random::range(0, 360));
        rotY = float(host::Random::range(0, 360));
        rotZ = float(host::Random::range(0, 360));
        resetScene();
    }
    if (Input::getKeyDown(KeyCode::I)) {
        // Switches between 0 and 1.
        typeIndex = 1 - typeIndex;
        resetScene();
    }
    if (Input::getKeyDown(KeyCode::O)) {
        startBrushTypeIndex = 1 - startBrushTypeIndex;
        resetScene();
    }
    // The number of sides is for the sphere at the mouse only; the cutter in resetScene has a
    // fixed 8, so no reset is needed.
    if (Input::getKeyDown(KeyCode::H)) cutterSides += 1;
    if (Input::getKeyDown(KeyCode::J)) cutterSides -= 1;

    if (!bsp)
        if (host::Camera* cam = host::Camera::main()) {
            host::RaycastHit hit;
            const host::Ray ray = cam->screenPointToRay(Input::mousePosition());
            // The mask of 1 admits only the lowest layer, and nothing further than 100 away is
            // hit.
            if (host::Physics::raycast(ray, &hit, 100, 1) && dbgSphere) {
                dbgSphere->transform().setPosition(hit.point);
                BrushPtr preview = Brush::createBrushSphere(0.5, cutterSides);
                // The sphere is made at the origin, turned about its own middle and only then
                // moved to the hit point, so the turn can't shift it away from the mouse.
                preview->rotateAroundBBoxCenter(45, 45, 45);
                preview->translate(dVec3(hit.point));
                preview->debugDrawEdges(host::Color::red(), 0.1f);
                // The click cuts with the very brush whose outline was just drawn, so the hole
                // matches the preview.
                if (Input::getMouseButtonDown(0)) {
                    setAll(*preview, testMat2);
                    doCSG(*preview);
                }
            }
        }

    guiH = 0;
    using host::text::formatFloat;
    doGUILabel("RotX: " + formatFloat(rotX) + " (change F/G)");
    doGUILabel("rotY: " + formatFloat(rotY) + " (change E/R)");
    doGUILabel("rotZ: " + formatFloat(rotZ) + " (change T/Y)");
    doGUILabel("Randomize rots: U");
    // An index without a name gives an empty text. The test for a negative one has to come before
    // the cast to size_t, which would turn it into a huge number.
    auto nameAt = [](const std::vector<std::string>& v, int i) {
        return i >= 0 && size_t(i) < v.size() ? v[i] : std::string();
    };
    doGUILabel("Shape type: " + nameAt(typeNames, typeIndex) + " I");
    doGUILabel("Start type: " + nameAt(startBrushType, startBrushTypeIndex) + " O");
    doGUILabel("Cutter sides: " + std::to_string(cutterSides) + " H/J");
    doGUILabel(bsp ? "BSP ready: " + std::to_string(bsp->getNodesCount()) + " nodes" : std::string("Build BSP:  B"));
}

// ---- Test_TexturedBrush ----

void Test_TexturedBrush::describe(host::TypeBuilder<Test_TexturedBrush>& t) {
    host::assetField(t, "testMat", &Test_TexturedBrush::testMat);
    host::assetField(t, "testMat2", &Test_TexturedBrush::testMat2);
    t.method("resetScene", &Test_TexturedBrush::resetScene);
}

// Removes only the object it made itself, through its own reference, and so leaves other
// "DebugBrush" objects alone.
void Test_TexturedBrush::resetScene() {
    if (host::SceneObject* old = display.get()) host::destroyNow(old);
    brush = Brush::brushFromSizes(0.2, 2, 5);
    setAll(*brush, testMat2, testMat);
    display = showBrush(*brush, nullptr);
}

// ---- Test_BrushFromBounds ----

void Test_BrushFromBounds::describe(host::TypeBuilder<Test_BrushFromBounds>& t) {
    host::assetField(t, "mat", &Test_BrushFromBounds::mat);
    host::assetField(t, "redMatTrans", &Test_BrushFromBounds::redMatTrans);
    t.method("resetScene", &Test_BrushFromBounds::resetScene)
        .method("randomizePlane", &Test_BrushFromBounds::randomizePlane)
        .method("cutBrush", &Test_BrushFromBounds::cutBrush);
}

// Sets up a box of 2 by 2 by 6 and a first plane that does cross it: the origin and the corner (1,
// 1, -5) lie on opposite sides. cutBrush can therefore be tried without drawing a random plane
// first.
void Test_BrushFromBounds::resetScene() {
    removeAllByName("DebugBrush");
    removeAllByName("DebugPlane");
    brushes.clear();
    brushes.push_back(Brush::brushFromBounds(dVec3(-1, -1, -5), dVec3(1, 1, 1)));
    brushes.back()->debugDrawEdges(host::Color::red(), 100);
    showBrush(*brushes.back(), mat);
    randomPlane = geom::dPlane(dVec3(0, 10, 0), dVec3(1, 0, 0), dVec3(0, -1, -1));
    house::getGameObject(randomPlane, redMatTrans);
}

// One point stays at (0, 10, 0) and the other two are drawn anew, so each plane tilts around that
// fixed point. The brushes are not touched until cutBrush runs.
void Test_BrushFromBounds::randomizePlane() {
    removeAllByName("DebugPlane");
    const double a = host::Random::range(0.0f, 5.0f);
    const double b = host::Random::range(-4.0f, 0.0f);
    const double c = host::Random::range(-4.0f, 0.0f);
    randomPlane = geom::dPlane(dVec3(0, 10, 0), dVec3(a, 0, 0), dVec3(0, b, c));
    house::getGameObject(randomPlane, redMatTrans);
}

// Splits every piece by the current plane and keeps both halves, so nothing is lost and the pieces
// add up over several cuts. The plane's own object stays on show.
void Test_BrushFromBounds::cutBrush() {
    removeAllByName("DebugBrush");
    BrushList parts;
    for (const BrushPtr& b : brushes) {
        BrushPtr front, back;
        // A brush that lies wholly on one side leaves the other result null, hence the two checks.
        b->splitBrush(randomPlane, nullptr, front, back);
        if (front) parts.push_back(front);
        if (back) parts.push_back(back);
    }
    // The new list is swapped in only after the loop, which is still walking through the old one.
    brushes = std::move(parts);
    createDebugMeshesForBrushes();
}

void Test_BrushFromBounds::createDebugMeshesForBrushes() {
    for (const BrushPtr& b : brushes) showBrush(*b, mat);
}

void Test_BrushFromBounds::update() {
    if (Input::getKeyDown(KeyCode::R)) resetScene();
    if (Input::getKeyDown(KeyCode::T)) randomizePlane();
    if (Input::getKeyDown(KeyCode::Y)) cutBrush();
}

// ---- Test_BrushPyramid ----

void Test_BrushPyramid::describe(host::TypeBuilder<Test_BrushPyramid>& t) {
    host::assetField(t, "mat", &Test_BrushPyramid::mat);
}

void Test_BrushPyramid::start() {
    BrushPtr b = Brush::brushPyramidFromBounds(dVec3(-1, -1, -1), dVec3(1, 4, 1));
    showBrush(*b, mat);
}

// ---- Test_BrushSphere ----

void Test_BrushSphere::describe(host::TypeBuilder<Test_BrushSphere>& t) {
    host::assetField(t, "mat", &Test_BrushSphere::mat);
    t.field("curSides", &Test_BrushSphere::curSides).field("radius", &Test_BrushSphere::radius);
    t.method("recreate", &Test_BrushSphere::recreate);
}

// Replaces the shown sphere with one made from the current number of sides and radius. The old
// object is destroyed at once, so the two are never shown together.
void Test_BrushSphere::recreate() {
    if (host::SceneObject* old = go.get()) host::destroyNow(old);
    BrushPtr b = Brush::createBrushSphere(radius, curSides);
    go = showBrush(*b, mat);
}

void Test_BrushSphere::update() {
    if (Input::getKeyDown(KeyCode::Q)) {
        // The count stops at 1 however often the key is pressed.
        curSides = std::max(1, curSides - 1);
        recreate();
    }
    if (Input::getKeyDown(KeyCode::W)) {
        curSides += 1;
        recreate();
    }
    // The radius is only stored here; the sphere takes it on at the next recreate, for example
    // with Q or W.
    if (Input::getKeyDown(KeyCode::E)) radius -= 0.5f;
    if (Input::getKeyDown(KeyCode::R)) radius += 0.5f;
    host::DebugDraw::label(labelRow(0), "Sides: " + std::to_string(curSides) + " (change Q/W)");
    host::DebugDraw::label(labelRow(24), "Radius: " + host::text::formatFloat(radius) + " (change E/R)");
}

// ---- Test_PolylineHouseSimplest ----

void Test_PolylineHouseSimplest::update() {
    host::DebugDraw::label(labelRow(0), "Build BSP - B");
    host::DebugDraw::label(labelRow(24), "qqq");
    host::DebugDraw::label(labelRow(48), "qqq");
    // The labels are drawn before this return so that they show on each frame, not just when the
    // key goes down.
    if (!Input::getKeyDown(KeyCode::B)) return;
    // Every house in the world builds its own tree; without a current world the key does nothing.
    if (host::World* w = host::World::current())
        for (house::House* h : w->findObjectsOfType<house::House>()) h->buildBSP();
}
