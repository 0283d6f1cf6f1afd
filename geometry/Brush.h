// A brush is a convex solid: a list of faces whose planes point INTO the solid, so a point is
// inside when it lies on the positive side of every face plane. Face polygons come from clipping.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "geometry/Material.h"
#include "geometry/MeshArrays.h"
#include "geometry/OpaqueTag.h"
#include "geometry/TexCoordsDef.h"
#include "geometry/dBounds.h"
#include "geometry/dWinding.h"
#include "host/core/Handle.h"

namespace host {
class BuildContext;
}
#include "host/math/Matrix4x4.h"

namespace geom {

class Brush;
class BrushSide;
struct dBSPSimpleNode;

using BrushPtr = std::shared_ptr<Brush>;
using BrushSidePtr = std::shared_ptr<BrushSide>;
using BrushList = std::vector<BrushPtr>;
using SideList = std::vector<BrushSidePtr>;

// A room as the BSP sees it: brushes whose faces visible from outside every solid are collected
// into `geometry` (dBSPSimple::filterRooms). Callers extend it with their own room records.
struct BrushRoom {
    virtual ~BrushRoom() = default;
    BrushList brushes;  // convex volumes; brushes[0].floodIndex names the room
    SideList geometry;  // visible surfaces; filled by the BSP room filter
};
using RoomRef = std::weak_ptr<BrushRoom>;

// One face of a brush.
class BrushSide {
public:
    dPlane plane;                                // normal points into the solid
    std::optional<dWinding> winding;             // none: no area inside the brush, or not built yet
    MaterialPtr material;                        // may be null
    std::weak_ptr<dBSPSimpleNode> ownerNode;     // weak: the BSP leaf that keeps this face
    RoomRef roomRef;                             // weak: the room this face belongs to
    std::optional<TexCoords> externalTexCoords;  // one per winding point, in point order
    bool bWindowPart = false;
    std::shared_ptr<TexCoordsDef> savedTexCoordsDef;  // projection that made externalTexCoords

    BrushSide() = default;
    explicit BrushSide(const dPlane& pl, MaterialPtr mat = nullptr, RoomRef room = {});
    explicit BrushSide(const std::vector<host::Vector3>& points);  // winding widened, plane from it
    explicit BrushSide(dWinding w, MaterialPtr mat = nullptr, RoomRef room = {}, bool bWinPart = false);
    // A piece of `parent`: plane from the piece, or the parent's plane when the piece is too thin
    // to give one (so slivers keep a usable plane).
    static BrushSidePtr fragment(dWinding w, const BrushSide& parent, MaterialPtr mat);

    bool isEmpty() const { return !winding || winding->isEmpty(); }
    BrushSidePtr cloneSide() const;  // plane, winding copy and material only
    void recalcPlane();              // from the winding, when there is one
    void swapPlane() { plane.swapPlane(); }
    void translate(const dVec3& v);  // logs when there is no winding
    void rotateAround(const dVec3& r, const dVec3& center);
    void transformSide(const host::Matrix4x4& localToWorld);
    void transformSideInverse(const host::Matrix4x4& localToWorld);
    void moveVertices(const std::vector<dVec3>& points, const dVec3& delta);
    void addPointsTo(dBounds& bb) const;
    host::Bounds calcBounds() const;  // zero box without a winding
    void setAllTexVsTo(float v);      // V of every external coordinate
    std::string getMatName() const;   // "" without a material
    // [out] b, f: the parts behind and in front of cutPlane as new faces with this face's material.
    void splitBrushSide(const dPlane& cutPlane, double epsilon, BrushSidePtr& b, BrushSidePtr& f) const;
    // Debug output of the winding, when there is one.
    void debugDrawEdges(const host::Color& color, float time) const;
    void debugDrawEdges(const host::Matrix4x4& localToWorld, const host::Color& color, float time) const;  // filled
    void drawWindingsGizmos() const;
    void drawWindingsHandles() const {}
};

class Brush : public std::enable_shared_from_this<Brush> {
public:
    dBounds myBB;                               // valid after recalcMyBounds
    host::Ref<host::Object> stairsDef;          // weak: the caller's stair definition; carried only
    host::Ref<host::Object> roomDef;            // weak: the caller's room definition; carried only
    SideList sides;                             // owned faces, in insertion order
    bool bNeverCopyMaterialFromCutter = false;  // cut faces take this brush's first-face material
    int floorIndex = 0;
    int floodIndex = 0;
    int roomIndex = -1;                           // -1: no room
    OpaqueTag nodeGroup;                          // the caller's grid record; carried only
    bool bWindowPart = false;
    double raycastEpsilon = 1e-6;
    bool bLadder = false;

    Brush();

    // Faces.
    void addSide(BrushSidePtr s);
    void addSide(const dPlane& pl, MaterialPtr mat = nullptr);
    void addSide(const dVec3& normal, double dist);
    void addSide(const dVec3& a, const dVec3& b, const dVec3& c);  // plane (c-a) x (b-a); failures kept
    void addSideInv(const dVec3& a, const dVec3& b, const dVec3& c);
    void addCutSide(const dPlane& pl, MaterialPtr mat);  // unless a nearly equal plane is there
    void removeEmptyFaces();
    int createBrushWindings();  // rebuilds every polygon; answers how many got one

    // Builders; each answers a new brush with its polygons built.
    static BrushPtr brushFromBounds(const dVec3& mins, const dVec3& maxs);
    static BrushPtr brushFromBounds(const dBounds& bb);
    static BrushPtr brushFromBounds(const host::Bounds& box);
    static BrushPtr brushFromBounds(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    static BrushPtr brushFromSizes(double x, double y, double z);
    static BrushPtr brushFromSizes(const dVec3& s);
    static BrushPtr brushPyramidFromBounds(const dVec3& mins, const dVec3& maxs);
    static BrushPtr brushPyramidFromBounds(const host::Bounds& box);
    static BrushPtr createBrushSphere(double radius, int sides);
    static BrushPtr fromTwoFrames(const std::vector<dVec3>& frameA, const std::vector<dVec3>& frameB);
    static BrushPtr fromPathConvex(const std::vector<host::Vector3>& p, float posHeight, float negHeight);
    static BrushPtr fromPoints(const std::vector<dVec3>& pts);
    static BrushPtr fromPlanes(const std::vector<dPlane>& planes);

    // Queries.
    bool isInside(const dVec3& p, double margin) const;  // no faces: every point is inside
    static bool isInsideAnyOf(const BrushList& brushes, const dVec3& p, double margin);
    static bool listContainsPoint(const BrushList* l, const dVec3& p);  // false for a null list
    static bool listContainsAnyBBCorner(const BrushList* l, const dBounds& bb);
    dBounds getBounds() const;  // reset box when no face has a polygon
    void addWindingPointsToBounds(dBounds& bb) const;
    void recalcMyBounds() { myBB = getBounds(); }
    // Debug output of every face with a winding.
    void debugDrawEdges(const host::Color& color, float time) const;
    void drawWindingsGizmos() const;
    void drawWindingsHandles() const {}
    bool hasBoundsSizeSmallerThan(double f) const { return getBounds().hasBoundsSizeSmallerThan(f); }
    bool isValidBrush() const;                                   // >= 4 faces, no size below CLIP_EPSILON
    BrushSidePtr findFirstSideWithNormal(const dVec3& n) const;  // normal . n > 0.99
    SideList getWallSides() const;
    BrushPtr cloneBrush() const;  // faces cloned; no other field copied
    static BrushList cloneBrushList(const BrushList& walls);
    static SideList getAllSides(const BrushList& brushes);  // the faces themselves
    bool internalCast(dRaycastHit& tr) const;               // swept sphere; lowers tr.fraction on a hit
    double getVolume() const;                               // of the closed polygons

    // Materials and flags, faces chosen by their inward normal.
    void setAllSidesMaterial(const MaterialPtr& m);
    void setWallSidesMaterial(const MaterialPtr& m);
    void setDownFacingSidesMat(const MaterialPtr& m);                   // bottom faces
    void setUpFacingSidesMat(const MaterialPtr& m);                     // top faces
    void setFacingSidesMaterial(const dVec3& p, const MaterialPtr& m);  // faces a viewer at p sees
    void setWindowFlag();

    // Transforms: polygons move, planes are re-derived from them.
    void transformBrush(const host::Matrix4x4& localToWorld);
    int transformBrushInverse(const host::Matrix4x4& localToWorld);
    void translate(const dVec3& v);
    void translate(double x, double y, double z) { translate(dVec3(x, y, z)); }
    void rotateAround(const dVec3& r, const dVec3& center);  // every face needs a polygon
    void rotateAroundBBoxCenter(double ra, double rb, double rc);
    bool translateSide(const BrushSide& bs, const dVec3& delta);
    void swapSidePlanes();
    static double Rad_rint(double d) { return d; }

    // CSG on this brush (the receiver is not changed).
    void splitBrush(const dPlane& pl, const MaterialPtr& m, BrushPtr& f, BrushPtr& b) const;
    // SIDE_FRONT or SIDE_BACK when every polygon point lies on that side of pl or within 1e-6 of
    // it (and some clearly on that side), else SIDE_CROSS.
    int planeSide(const dPlane& pl) const;
    static SideList cutBrushFromSide(const BrushSidePtr& face, const Brush& cutter);
    static SideList cutBrushFromSides(const SideList& sides, const Brush& cutter);
    static SideList cutBrushesFromSide(const BrushSidePtr& bs, const BrushList& brushes);
    // In place; answers the same list. Logs and times itself ("CSG merge") through ctx when given.
    static SideList& mergeBrushSides(SideList& sides, host::BuildContext* ctx = nullptr);

    // Meshes and texture coordinates.
    static MeshArrays convertBrushSidesToMesh(SideList& sides, std::vector<MaterialPtr>& matsFromSides);
    MeshArrays getMesh(std::vector<MaterialPtr>& matsFromSides) {
        return convertBrushSidesToMesh(sides, matsFromSides);
    }
    static TexCoords computeSideTexCoords(const BrushSide& bs);
    static void calcTexCoords2(BrushSide& bs, const dVec3& corner, double traveled);
    static void calcSideTexCoordsForTexDef(BrushSide& bs, const TexCoordsDef& td);
};

// Subtraction of cutters from brushes; new lists, pieces made by cloneBrush.
BrushList subtractBrush(const BrushPtr& brush, const Brush& cutter);
BrushList cutBrushFromList(const BrushList& brushes, const Brush& cutter);
// Times itself ("CSG") through ctx when given.
BrushList cutBrushListFromBrushList(const BrushList& walls, const BrushList& cutters,
                                   host::BuildContext* ctx = nullptr);

}  // namespace geom
