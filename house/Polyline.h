// An ordered list of points in its object's local space: an area outline with an inside test in
// the horizontal plane, a road lane, a house or hole outline, and an outline editing tool.
// The algorithms also come as statics over plain node lists, for callers without a scene object.
#pragma once

#include <string>
#include <vector>

#include "geometry/BayazitDecomposer.h"
#include "geometry/Brush.h"
#include "geometry/dVec.h"
#include "host/core/Object.h"
#include "host/core/Random.h"

namespace house {

class Polyline : public host::Component {
    HOST_COMPONENT(Polyline, host::Component)
public:
    bool bCloseLoop = false;                                     // drawn closed; tests always treat it closed
    std::vector<host::Vector3> nodes = {{-3, 0, 0}, {3, 0, 0}};  // local space

    // Inspector buttons: each runs the operation of the matching name.
    bool bgenerateInnerLineGameObject_05u = false;
    bool bgenerateInnerLineGameObject_02u = false;
    bool bGenerateOuterLine_05u = false;
    bool bAlignLines = false;
    bool bReverseWinding = false;
    bool bReverse = false;
    bool bClearInstances = false;
    bool bInstantiateAsPoly = false;
    bool bInstantiateAsPolyReversed = false;
    bool bsetYTo0 = false, bsetYTo5 = false, bsetYTo10 = false, bsetYTo20 = false, bsetYTo30 = false,
         bsetYTo40 = false, bsetYTo50 = false, bsetYTo55 = false, bsetYTo60 = false, bsetYTo80 = false,
         bsetYTo90 = false, bsetYTo100 = false;
    bool setAllYToZero = false;
    bool applyTransforms = false;
    bool RemoveLastPoint = false;
    bool RemoveFirstPoint = false;
    bool bAddToStart = false;
    bool bAddToEnd = false;
    bool bSetupBoxColliders = false;

    static void describe(host::TypeBuilder<Polyline>& t);

    // Queries. World answers are computed from the current transform.
    bool isInsideXZ(float x, float z) const;  // world point (x, 0, z)
    bool isInsideXZ(const host::Vector3& p) const;
    bool localContainsPointXZ(const host::Vector3& p) const { return localContainsPointXZ(nodes, p); }
    host::Vector3 getWorldPoint(int index) const;  // index must be valid
    host::Vector3 getStartWorld() const { return getWorldPoint(0); }
    host::Vector3 getEndWorld() const { return getWorldPoint(getLastPointIndex()); }
    int getLastPointIndex() const { return static_cast<int>(nodes.size()) - 1; }
    bool isValidIndex(int index) const { return index >= 0 && index < static_cast<int>(nodes.size()); }
    float getDistanceToStartWorld(const host::Vector3& p) const;
    float getDistanceToEndWorld(const host::Vector3& p) const;
    host::Vector3 getLocalCenter() const { return calcLocalCenter(); }
    host::Vector3 calcLocalCenter() const;  // origin without nodes
    host::Vector3 getWorldCenter() const { return calcWorldCenter(); }
    host::Vector3 calcWorldCenter() const;
    host::Bounds calcLocalBounds() const { return boundsOf(nodes); }
    host::Bounds getLocalBounds() const { return calcLocalBounds(); }
    host::Bounds calcWorldBounds() const;  // the local box taken to world space
    host::Bounds getWorldBounds() const { return boundsOf(getWorldNodes()); }
    std::vector<host::Vector3> getWorldNodes() const;
    float findMaxVertexDistXZTo(const host::Vector3& p) const;
    host::Vector3 getRandomLocalPointInsideXZ(host::RandomSource& rng = host::Random::source()) const;
    host::Vector3 getRandomWorldPointInsideXZ(host::RandomSource& rng = host::Random::source()) const;
    std::vector<host::Vector3> sampleLine(float step) const;  // world points; refused for step <= 0
    std::vector<host::Vector3> clonePoints() const { return nodes; }
    void setPoints(const std::vector<geom::dVec3>& points);  // narrowed to float
    std::vector<host::Vector3> generateInnerLine(float offset) const {
        return generateInnerLine(nodes, offset);
    }

    // Conversions.
    void determineAxes(int& axis0, int& axis1) const { determineAxes(nodes, axis0, axis1); }
    static float CrossProductLength(float Ax, float Ay, float Bx, float By, float Cx, float Cy);
    bool isConvex() const { return isConvex(nodes); }
    std::vector<geom::Poly3> toConvexPolysLocalSpace() const { return toConvexPolys(nodes); }
    std::vector<geom::Poly3> toConvexPolysWorldSpace() const;
    geom::BrushList convertToBrushes(float posHeight, float negHeight) const;  // world-space brushes
    void generateInnerLineGameObject(float offset, const std::string& name);
    void instantiateAsPoly(bool reverse);  // the flat "SidesObject" mesh child

    // Editing.
    void generateInnerLineGameObject_05u();
    void generateInnerLineGameObject_02u();
    void GenerateOuterLine_05u();
    void AlignLines();
    void ReverseWinding();
    void Reverse();
    void ClearInstances();  // destroys the "SidesObject" children
    void InstantiateAsPoly();
    void InstantiateAsPolyReversed();
    void SetupBoxColliders();  // one tall box per edge, as children
    void setYTo(float f);
    void setYTo0() { setYTo(0); }
    void setYTo5() { setYTo(5); }
    void setYTo10() { setYTo(10); }
    void setYTo20() { setYTo(20); }
    void setYTo30() { setYTo(30); }
    void setYTo40() { setYTo(40); }
    void setYTo50() { setYTo(50); }
    void setYTo55() { setYTo(55); }
    void setYTo60() { setYTo(60); }
    void setYTo80() { setYTo(80); }
    void setYTo90() { setYTo(90); }
    void setYTo100() { setYTo(100); }
    void OnSetAllYToZero();
    void OnApplyTransforms();
    void OnRemoveLastPoint();
    void OnRemoveFirstPoint();
    void AddToStart();
    void AddToEnd();
    void snapToGrid(float v);  // halves go to the even multiple
    void repaintEditorWindow() {}
    // The editor view: grey gizmo lines node to node in world space, closed when bCloseLoop is set.
    void drawEditorOutline() const;

    // The same algorithms on plain node lists.
    static bool localContainsPointXZ(const std::vector<host::Vector3>& nodes, const host::Vector3& p);
    static void determineAxes(const std::vector<host::Vector3>& nodes, int& axis0, int& axis1);
    static bool isConvex(const std::vector<host::Vector3>& nodes);
    static std::vector<geom::Poly3> toConvexPolys(const std::vector<host::Vector3>& nodes);
    static std::vector<host::Vector3> generateInnerLine(const std::vector<host::Vector3>& nodes,
                                                        float offset);
    static std::vector<host::Vector3> sampleLine(const std::vector<host::Vector3>& worldNodes, float step);
    static void alignLines(std::vector<host::Vector3>& nodes);               // logs each alignment
    static host::Bounds boundsOf(const std::vector<host::Vector3>& points);  // empty box at 0 for none
};

}  // namespace house
