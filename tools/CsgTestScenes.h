// Test scenes for the brush kernel: each component builds brushes when it starts, subtracts cutters, splits
// by planes, builds the BSP, shows the results as debug objects found again by name ("DebugBrush",
// "DebugPlane", "SidesObject") and reacts to keys pressed this frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "geometry/Brush.h"
#include "geometry/dBSPSimple.h"
#include "geometry/dPlane.h"
#include "host/core/Object.h"

namespace host {
class Material;
}

namespace csgtest {

using MaterialRef = std::shared_ptr<host::Material>;  // shared; set in the scene

// While an active object of that name exists: deactivate it, then destroy it at once.
void removeAllByName(const std::string& s);
// One "DebugBrush" with a collider; with a material every submesh uses it, else each side its own.
host::SceneObject* showBrush(geom::Brush& b, const MaterialRef& mat);
// "SidesObject" of the visible BSP surfaces of the brushes.
host::SceneObject* showBSPSurfaces(const geom::BrushList& brushes);

}  // namespace csgtest

// A box and a cutter box that keys rotate (A, S, D) and subtract (Y); R resets.
class Test_SimpleCSG : public host::Component {
    HOST_COMPONENT(Test_SimpleCSG, host::Component)
public:
    csgtest::MaterialRef matRedTrans, matBlue;
    geom::BrushList brushes;
    geom::BrushPtr cutter;

    void start() override { resetScene(); }
    void update() override;
    void resetScene();
    void rebuildDebugMeshes();
    void createDebugMeshesForBrushes();  // one "DebugBrush" per brush, in matBlue
    void cutBrush();  // the Y action without its log line
    static geom::BrushList cutBrushFromList(const geom::BrushList& brushes, const geom::Brush& cutter);
    static void describe(host::TypeBuilder<Test_SimpleCSG>& t);
};

// A room: one box minus an interior, two doors and a row of windows; Q/W, E/R change its size, T the
// windows, Y builds the BSP and U removes its T-junctions.
class Test_CSGRoomSimple : public host::Component {
    HOST_COMPONENT(Test_CSGRoomSimple, host::Component)
public:
    geom::BrushPtr brush;
    bool bAddWindows = true;
    float sizeX = 5;   // [Units: m]
    float sizeZ = 10;  // [Units: m]
    csgtest::MaterialRef testMat, testMat2, matWood, matPlaster, matConcrete;
    geom::BrushList walls;
    host::Ref<host::SceneObject> sidesObj;  // weak: the last "SidesObject"

    void start() override { resetScene(); }
    void update() override;
    void resetScene();
    void buildBSP();
    void fixTJunctions();
    static geom::BrushList cutBrushListFromBrushList(const geom::BrushList& walls, const geom::BrushList& cutters);
    static void describe(host::TypeBuilder<Test_CSGRoomSimple>& t);
};

// Eight numbered brush arrangements (keys 1 to 8), each shown with its BSP surfaces.
class Test_SimpleBSP : public host::Component {
    HOST_COMPONENT(Test_SimpleBSP, host::Component)
public:
    csgtest::MaterialRef matBlue;
    geom::BrushList brushes;

    void start() override { setupExample(3); }
    void update() override;
    void setupExample(int i);
    void rebuildDebugMeshes();
    void createDebugMeshesForBrushes();  // one "DebugBrush" per brush, in matBlue
    static float myRandSpan(float f);  // uniform in [-f, f]
    static void describe(host::TypeBuilder<Test_SimpleBSP>& t);

private:
    geom::BrushPtr addBox(const geom::dVec3& a, const geom::dVec3& b);
    void rotateRandomly(geom::Brush& b);
};

// A wall or box cut by a rotated box or sphere, and by spheres placed with the mouse until a BSP is built.
class Test_TexturedCSG : public host::Component {
    HOST_COMPONENT(Test_TexturedCSG, host::Component)
public:
    geom::BrushList brushes;
    geom::BrushPtr cutter;
    float rotX = 45, rotY = 45, rotZ = 45;  // [Units: degrees]
    host::Ref<host::SceneObject> dbgSphere;
    int32_t cutterSides = 4;
    std::vector<std::string> startBrushType = {"wall", "box"};
    std::vector<std::string> typeNames = {"box", "sphere"};
    int32_t startBrushTypeIndex = 0, typeIndex = 0;
    csgtest::MaterialRef testMat, testMat2;
    int32_t guiH = 0;  // label row position
    std::unique_ptr<geom::dBSPSimple> bsp;

    void start() override;
    void update() override;
    void resetScene();
    void doCSG(const geom::Brush& cutter);
    void buildBSP();
    void doGUILabel(const std::string& s);
    static void describe(host::TypeBuilder<Test_TexturedCSG>& t);
};

// One thin textured wall brush.
class Test_TexturedBrush : public host::Component {
    HOST_COMPONENT(Test_TexturedBrush, host::Component)
public:
    host::Ref<host::SceneObject> display;
    geom::BrushPtr brush;
    csgtest::MaterialRef testMat, testMat2;

    void start() override { resetScene(); }
    void resetScene();
    static void describe(host::TypeBuilder<Test_TexturedBrush>& t);
};

// A box split by a plane: R resets, T draws a new plane, Y splits.
class Test_BrushFromBounds : public host::Component {
    HOST_COMPONENT(Test_BrushFromBounds, host::Component)
public:
    csgtest::MaterialRef mat, redMatTrans;
    geom::dPlane randomPlane;
    geom::BrushList brushes;

    void start() override { resetScene(); }
    void update() override;
    void resetScene();
    void randomizePlane();
    void cutBrush();
    void createDebugMeshesForBrushes();  // one "DebugBrush" per brush, in mat
    static void describe(host::TypeBuilder<Test_BrushFromBounds>& t);
};

// One double-pyramid brush.
class Test_BrushPyramid : public host::Component {
    HOST_COMPONENT(Test_BrushPyramid, host::Component)
public:
    csgtest::MaterialRef mat;

    void start() override;
    static void describe(host::TypeBuilder<Test_BrushPyramid>& t);
};

// One sphere brush: Q/W change its side count, E/R its radius (shown at the next Q or W).
class Test_BrushSphere : public host::Component {
    HOST_COMPONENT(Test_BrushSphere, host::Component)
public:
    csgtest::MaterialRef mat;
    int32_t curSides = 4;
    float radius = 1;  // [Units: m]
    host::Ref<host::SceneObject> go;

    void start() override { recreate(); }
    void update() override;
    void recreate();
    static void describe(host::TypeBuilder<Test_BrushSphere>& t);
};

// B builds the BSP of every prototype house in the scene.
class Test_PolylineHouseSimplest : public host::Component {
    HOST_COMPONENT(Test_PolylineHouseSimplest, host::Component)
public:
    void update() override;
    static void describe(host::TypeBuilder<Test_PolylineHouseSimplest>&) {}
};
