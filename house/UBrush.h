// Components that place CSG brushes in a scene: a brush that can become a mesh with holes cut by
// marked children, the hole marker itself, and a polyline outline turned into brush objects.
#pragma once

#include <vector>

#include "geometry/Brush.h"
#include "host/core/Object.h"

namespace house {

// Marks a child object whose brush or polyline outline is cut out of an ancestor: a brush
// component's mesh, a polyline's flat mesh, or a house. No settings.
class CutMeFromParent : public host::Component {
    HOST_COMPONENT(CutMeFromParent, host::Component)
};

// One convex brush in its object's local space, made into a mesh child on request.
class UBrush : public host::Component {
    HOST_COMPONENT(UBrush, host::Component)
public:
    geom::BrushPtr br;                        // may be missing
    bool bBuildBSP = true;                    // run the BSP over the cut pieces
    geom::BrushList debugDrawingCutters;      // cutters of the last mesh build, in this object's space
    bool bDeleteMesh = false, bCreateMesh = false;
    bool bCreateBox111 = false, bCreateBox121 = false, bCreateBox141 = false, bCreateBox444 = false;
    bool bCreateSphereRes3 = false, bCreateSphereRes4 = false, bCreateSphereRes5 = false,
         bCreateSphereRes6 = false;

    // The "SidesObject" child: the brush minus every marked child's brush or outline, through the
    // BSP, with its T-junctions removed.
    void CreateMesh();
    void DeleteMesh() { clearMeshes(); }
    void clearMeshes();  // every child without a brush, hole marker or polyline, at once
    void updateBrushRemap();  // the object's brush materials onto br
    void CreateBox111() { br = geom::Brush::brushFromSizes(1, 1, 1); }
    void CreateBox121() { br = geom::Brush::brushFromSizes(1, 2, 1); }
    void CreateBox141() { br = geom::Brush::brushFromSizes(1, 4, 1); }
    void CreateBox444() { br = geom::Brush::brushFromSizes(4, 4, 4); }
    void CreateSphereRes3() { br = geom::Brush::createBrushSphere(1, 3); }
    void CreateSphereRes4() { br = geom::Brush::createBrushSphere(1, 4); }
    void CreateSphereRes5() { br = geom::Brush::createBrushSphere(1, 5); }
    void CreateSphereRes6() { br = geom::Brush::createBrushSphere(1, 6); }
    void repaintEditorWindow() {}
    void onDrawGizmos() override;  // the brush's polygons in red

    static void describe(host::TypeBuilder<UBrush>& t);
};

// When it starts, the outline of the polyline on its object becomes "DebugBrush" objects.
class ConvertPolyLineToBrushOnStart : public host::Component {
    HOST_COMPONENT(ConvertPolyLineToBrushOnStart, host::Component)
public:
    float posHeight = 3;  // [Units: m] above the outline
    float negHeight = 0;  // [Units: m] below it (negative reaches down)

    void start() override;
    static void describe(host::TypeBuilder<ConvertPolyLineToBrushOnStart>& t);
};

}  // namespace house
