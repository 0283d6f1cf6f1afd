// Test scenes for the kernel's convex polygons in the xy plane: the user drags with the mouse (the drag
// points are the camera ray origins under the mouse) and sees the results as short-lived debug lines.
#pragma once

#include <memory>
#include <vector>

#include "geometry/Brush2D.h"
#include "host/core/Object.h"
#include "host/math/Color.h"

using Brush2DPtr = std::shared_ptr<geom::Brush2D>;  // shared: a polygon keeps its identity through a cut
using Brush2DList = std::vector<Brush2DPtr>;

#define TEST2DCSG_MODE_(X) X(AddBrush, 0) X(CutFromWorld, 1) X(CutAndAdd, 2) X(ModeTypes, 3)
HOST_ENUM(Test2DCSGMode, int32_t, TEST2DCSG_MODE_)

// Splits polygons by dragged lines: R resets, C/V change the side count, B/N the radius.
class Test_2D_Brush : public host::Component {
    HOST_COMPONENT(Test_2D_Brush, host::Component)
public:
    int32_t sides = 4;
    double radius = 1;
    Brush2DList brushes;
    host::Vector3 mouseDragStart, mouseDragCur;

    void start() override;
    void update() override;
    void resetScene();
    void cutCurrentBrushes(host::Vector3 a, host::Vector3 b);
    static void describe(host::TypeBuilder<Test_2D_Brush>& t);
};

// Draws polygons by dragging, and adds them, cuts them from the others or both (A/S change the mode, Q/W
// the side count).
class Test_2D_CSG : public host::Component {
    HOST_COMPONENT(Test_2D_CSG, host::Component)
public:
    int32_t wantedSideCount = 4;
    Brush2DPtr creatingBrush;  // none between drags
    host::Vector3 mouseDragStart, mouseDragCur;
    Brush2DList brushes;
    Test2DCSGMode mode = Test2DCSGMode::AddBrush;

    void update() override;
    void updateCreatingBrush();
    void onCreatingBrushFinished();
    void changeMode(int d);
    // The pieces of polygon outside cutter; the polygon itself when it lies wholly outside.
    static Brush2DList subtractBrush(const Brush2DPtr& polygon, const geom::Brush2D& cutter);
    static Brush2DList cutBrushFromList(const Brush2DList& brushes, const geom::Brush2D& cutter);
    static Brush2DList cutBrushListFromBrushList(const Brush2DList& walls, const Brush2DList& cutters);
    static void describe(host::TypeBuilder<Test_2D_CSG>& t);
};

// A random line and the crossing of a dragged segment with it, marked by a star.
class Test_2D_Plane : public host::Component {
    HOST_COMPONENT(Test_2D_Plane, host::Component)
public:
    int32_t sides = 4;
    double radius = 1;
    geom::dPlane2D plane;
    host::Vector3 mouseDragStart, mouseDragCur;

    void start() override;
    void update() override;
    void resetScene();
    static void drawDebugStar(const geom::dVec2& a, const host::Color& col, float tt);  // 32 lines, radius 0.25
    static void describe(host::TypeBuilder<Test_2D_Plane>& t);
};

// A placeholder: nothing at start or per frame.
class Test_2D_BSP : public host::Component {
    HOST_COMPONENT(Test_2D_BSP, host::Component)
public:
    static void describe(host::TypeBuilder<Test_2D_BSP>&) {}
};
