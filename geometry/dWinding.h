// A winding is a convex polygon in space: an ordered list of points on one plane.
// Split and chop share class-wide scratch buffers, so winding work runs on one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "geometry/MeshArrays.h"
#include "geometry/Tolerances.h"
#include "geometry/dBounds.h"
#include "geometry/dPlane.h"
#include "host/math/Color.h"
#include "host/math/Matrix4x4.h"
#include "host/math/Shapes.h"

namespace geom {

using TexCoords = std::vector<host::Vector2>;  // one per winding point, in point order

class dWinding {
public:
    static constexpr int SIDE_FRONT = 0;  // farther than +epsilon in front
    static constexpr int SIDE_BACK = 1;   // farther than -epsilon behind
    static constexpr int SIDE_ON = 2;     // within +-epsilon
    static constexpr int SIDE_CROSS = 3;  // points on both sides (onPlaneSide only)

    std::vector<dVec3> p;  // the points, in order; empty is legal

    dWinding();                                                   // empty
    explicit dWinding(int emptySize);                             // emptySize points at the origin
    explicit dWinding(const std::vector<host::Vector3>& points);  // widened
    explicit dWinding(std::vector<dVec3> points);
    dWinding(const dVec3& a, const dVec3& b, const dVec3& c, const dVec3& d);

    void allocPoints(int count);  // clears, then count points at the origin
    dWinding cloneWinding() const { return *this; }
    void clearWinding() { p.clear(); }
    void reverse();  // turns the polygon's plane around
    bool isEmpty() const { return p.empty(); }
    size_t size() const { return p.size(); }

    dPlane getPlane() const;                    // zero plane (and an error log) when none can be made
    std::optional<dPlane> tryGetPlane() const;  // the same search, quiet; none when it fails
    int onPlaneSide(const dPlane& pl, double eps) const;
    dVec3 getCenter() const;         // origin for an empty winding
    bool isHuge() const;             // some |coordinate| >= MAX_WORLD_COORD
    bool hasColinearVertex() const;  // absolute test, not scaled by edge length
    bool findFirstCommonVertex(const dWinding& b, dVec3& commonVert, double epsilon) const;
    bool findVertexAndMove(const dVec3& pos, const dVec3& dir, dVec3& res) const;
    double getArea() const;           // area of the convex polygon
    host::Bounds calcBounds() const;  // zero box when empty
    void addPointsTo(host::Bounds& box) const;
    void addPointsTo(dBounds& bb) const;
    std::vector<host::Vector3> getPointsAsVector3() const;
    std::vector<host::Vector3> getPointsVelder() const { return getPointsAsVector3(); }

    void translate(const dVec3& v);
    void rotateAround(const dVec3& r, const dVec3& center);      // Euler degrees, kernel order
    void transformWinding(const host::Matrix4x4& localToWorld);  // passes through single precision
    void transformWindingInverse(const host::Matrix4x4& localToWorld);
    void moveVertices(const std::vector<dVec3>& toMove, const dVec3& delta);
    int removeDoubles(double maxSqrDist);  // answers the number removed; a collapse ends empty

    // [out] wf, wb: front and back parts, or none. A polygon lying on the plane goes to the back.
    void splitWinding(const dPlane& pl, double epsilon, std::optional<dWinding>& wf,
                      std::optional<dWinding>& wb) const;
    void chopWindingInPlace(const dPlane& plane, double crudeEpsilon);  // keeps the front part
    // The convex union of two coplanar polygons sharing an edge, or none. Sets nTexCoords when both
    // coordinate arrays are given.
    std::optional<dWinding> tryToMergeWith(const dWinding& b, const dPlane& pl,
                                           const TexCoords* texCoordsThis, const TexCoords* texCoordsB) const;
    static dWinding baseWindingForPlane(const dPlane& plane);  // square 4 x MAX_WORLD_COORD across

    MeshArrays getMesh() const;  // double-sided debug mesh "BrushMesh"

    // Debug output; the geometry is not touched.
    void debugDrawEdges(const host::Color& color, float time) const;  // point to next, closing edge too
    void drawGizmoLines() const;                                      // the same edges as gizmo lines
    void drawWindingsHandles() const {}                               // handles draw nothing
    // A line between every ordered pair of distinct points, mapped to world space.
    void drawFilledTransformed(const host::Matrix4x4& localToWorld, const host::Color& color, float time) const;

    // Output of tryToMergeWith: coordinates of the merged points, or none. Read it before the next merge.
    static std::unique_ptr<TexCoords> nTexCoords;
    static void ensureAllocatedBuffers(size_t count);  // grows the shared scratch arrays
    static size_t scratchSize();                       // current length of the scratch arrays

private:
    int classify(const dPlane& pl, double epsilon) const;  // fills the scratch; answers the point count
};

}  // namespace geom
