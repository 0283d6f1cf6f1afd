// The house component: a stack of painted cell grids (one per floor), its editing operations and
// text dump, and the build state the generator fills from it. All geometry is in the house
// object's local space: grid x is local X, grid y local Z, a cell is `step` wide, floor f spans
// f·3.2 .. (f+1)·3.2 on local Y.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "geometry/Brush.h"
#include "geometry/dBSPSimple.h"
#include "host/core/BuildContext.h"
#include "host/core/World.h"
#include "host/math/Math.h"
#include "house/Door.h"
#include "house/Frustum2.h"
#include "house/HouseDefs.h"
#include "house/HouseGridData.h"
#include "house/HouseGridSettings.h"
#include "house/HouseGridRoom.h"
#include "house/HouseHoles.h"
#include "house/HouseMaterials.h"

namespace host {
class Camera;
class Renderer;
class Transform;
}
namespace procmesh {
class MeshData;
}

namespace house {

class SimpleEdgesMap;
class SEdge;
class FurnitureList;

// Receives the grid dump; operations in slot order.
class HouseGridWriteStream {
public:
    virtual ~HouseGridWriteStream() = default;
    virtual void writeFloat(float f) = 0;
    virtual void writeInt(int i) = 0;
    virtual void writeByte(uint8_t b) = 0;
    virtual void writeVec3(host::Vector3 v) = 0;
    virtual void markNewLine() = 0;
    virtual void writeLineComment(const std::string& t) = 0;
};

class HouseGrid : public host::Component {
    HOST_COMPONENT(HouseGrid, host::Component)
public:
    static constexpr float FLOOR_HEIGHT = 3.2f;  // [m] one storey, slab included
    static constexpr float ROOM_HEIGHT = 2.8f;   // [m] floor to ceiling
    static constexpr float DOOR_HEIGHT = 2.0f;   // [m]

    // The dump as text: values on a line separated by single spaces, lines by a line feed.
    class HouseGridWriteText : public HouseGridWriteStream {
    public:
        bool bWantsSpace = false;  // something is on the current line
        std::string s;             // the text so far

        void writeFloat(float f) override;
        void writeInt(int i) override;
        void writeByte(uint8_t b) override;
        void writeVec3(host::Vector3 v) override;
        void markNewLine() override;
        void writeLineComment(const std::string& t) override;

    private:
        void value(const std::string& v);
    };

    struct CellXY {  // element of the flood fill's stack
        int32_t x = 0, y = 0;
    };

    // ---- settings ----
    std::optional<HGridData> grid;    // absent until allocated
    float step = 0.2f;                // [m] cell edge
    float foundationHeight = 0.25f;   // [m] below floor 0
    float lowWallHeight = 0.5f;       // [m]
    float highWallHeight = 2.0f;      // [m]
    float defaultWindowYDown = 0.7f;  // [m] sill above the floor
    float defaultWindowYUp = 2.4f;    // [m] top above the floor
    WindowsType windowsType = WindowsType::Default;
    WindowGenMode windowGenMode = WindowGenMode::Brush;
    bool bLastFloorIsRoof = false;
    RoofType lastFloorRoofType = RoofType::ShapeV;
    bool bMergePolys = true;
    bool bBuildBSP = true;
    bool bAlwaysSplitWinding = true;
    bool bMergeWindowBrushesIntoBaseBSP = true;
    bool bUseBrushesForStairs = true;
    bool bUseBrushesForLadders = false;
    bool bBuildDebugRoomShapes = false;
    bool bShowDebugOutlinePolygons = false;
    bool bDisableVis = false;
    int debug_furnitureRepeats = 1;
    int currentFloor = 0;  // floor shown and painted in the editor
    host::Ref<HouseGrid_Plugin> plugin;  // door and glass callbacks; the scene's first when unset

    // ---- editor buttons: ticking one runs its operation at the next validate() ----
    bool bFullBuild = false;
    bool bReapplyRoomMaterials = false;  // also read by calcRoomTexCoords
    bool bCopyTxtToClipboard = false;
    bool bClearBuild = false;
    bool bResetAll = false;
    bool bExtend_Rightx5 = false, bExtend_Leftx5 = false, bExtend_Rightx10 = false, bExtend_Leftx10 = false;
    bool bExtend_Downx5 = false, bExtend_Upx5 = false, bExtend_Downx10 = false, bExtend_Upx10 = false;
    bool bAddNextFloor_Empty = false, bAddNextFloor_CopyLast = false, bRemoveLastFloor = false;
    bool bShrink_Rightx5 = false;

    // ---- build state ----
    std::optional<HGridData> gridWithStairsReplaced;
    std::optional<HGridIntegers> gridFloods;   // flood index per cell; valid after generateGridFloods
    std::vector<int> insideRoomFloods;         // floods whose first cell is Empty
    std::vector<host::Ref<RoomDef>> roomDefs;  // gathered from the children at build time
    std::vector<host::Ref<StairsDef>> stairsDefs;
    host::Ref<HouseMatsOverride> hmo;  // on the same object, found at the start of a build
    geom::BrushList walls, lod1walls, rooms, outsides, doors, windows, stairsUps, nonOutsides, roofCutters,
        roofs, cutterBrushes, outlineBrushes, windowBrushes;
    geom::BrushPtr mainBrush, foundationBrush;
    std::vector<std::shared_ptr<HouseGridRoom>> hRooms;  // shared: brush faces point back weakly
    std::vector<HouseHoleInfo> doorInfos;                // holes, by holeIndex
    std::vector<HouseGridPortal> portals;                // by portalIndex
    std::vector<int> outsidePortals;                     // holes without two rooms
    std::vector<geom::dBounds> stairExits;  // where each flight arrives; valid after generateStairsList
    std::unique_ptr<geom::dBSPSimple> bsp;  // of `walls`; valid after finishCreatingHouse with bBuildBSP
    host::Ref<host::SceneObject> lod0, lod1;  // "<name>_LOD0" and "_LOD1" children of the last build
    host::Ref<host::Transform> lod0Transform, lod1Transform;
    host::Bounds worldBounds;  // of every renderer below, taken at the end of the build
    int stat_createdCSGHoles = 0, stat_rooms_bathroom = 0, stat_rooms_kitchen = 0, stat_rooms_livingRoom = 0;

    // ---- visibility scratch (the portal visibility pass) ----
    bool bVisible = false;  // last state set by the visibility pass
    int visFlood = 0;       // pass stamp
    host::Vector3 cornersLocalSpace[4];
    int32_t arr5[16] = {};
    int ar5Size = 0;
    HouseGridRoom* curCamVisRooms[16] = {};  // borrowed from hRooms for one pass
    int numCurCamVisRooms = 0;
    float lastMinDistToBorder = 0;
    host::Vector3 cameraLocal;
    int camLevel = 0;
    FrustumAllocator* fa = nullptr;  // borrowed from the visibility manager
    int externalWorldMarkIndex = 0;

    // ---- visibility (house space), once a frame from the visibility manager ----
    void setFrustumAllocator(FrustumAllocator* a) { fa = a; }
    // Takes the camera into house space and finds the rooms around its cell; false without one.
    bool prepareVis(const host::Camera& camera, const host::Vector3* cornersWorldSpace);
    void runVis();  // after prepareVis: shows the furniture of the rooms the camera sees
    void viewRoom_r(const HouseHoleInfo* source, HouseGridRoom& r, const Frustum2& f, int depth);
    void updateSimpleVis_outside(host::Vector3 cameraLocal, const Frustum2& f);
    bool isPortalClosed(const HouseHoleInfo& h) const;  // a door resting within 3 degrees of shut
    int countOutsidePortalsVisible() const;
    void setAllFurnitureVisible(bool v);
    void setVisible(bool v);  // activates the house object; nothing when v is the last state set
    bool isVisDisabledForThisHouse() const;
    bool isAtSafe(int x, int y, int level, GridCellType t) const;
    void sampleFloods(int x, int y, int level);
    void sampleFloods2(int x, int y, int level);
    void updateSimpleVis();  // furniture by portal planes alone, for the main camera
    void updateRoomSimpleVis(HouseGridRoom& room, const host::Camera& camera, host::Vector3 cameraLocal);
    bool validPortal(int i) const { return i >= 0 && i < static_cast<int>(portals.size()); }

    // ---- shared ----
    static std::vector<host::Ref<HouseGrid>>& allHouseGrids();  // every started house
    static constexpr int n_ofsX[4] = {-1, -1, 1, 1};            // diagonal neighbours, in this order
    static constexpr int n_ofsY[4] = {1, -1, -1, 1};
    static const host::Color g_colors[4];  // red, green, blue, yellow
    static inline geom::dVec3 lastCenter;  // centre of the last room corner sort

    static void describe(host::TypeBuilder<HouseGrid>& t);
    void start() override;
    void onDestroy() override;

    int getTotalFloors() const;  // 0 repaired to 1; 1 without a grid

    // ---- editing ----
    void validate();  // runs ticked buttons; replaces a 0-wide grid
    void extendRight(int n);
    void extendLeft(int n);  // the object moves -n·step along world X
    void extendUp(int n);
    void extendDown(int n);  // the object moves -n·step along world Z
    void shrinkRight(int n);
    void addNextFloor(bool bCopyLast);
    void removeLastFloor();
    void toggle(int i, int j, GridCellType prefType);  // paints cell (i, j) of currentFloor
    void toggle(int i, int j);                         // Empty <-> Wall
    void viewFloor(int fc);
    void repaintEditorWindow() {}
    void allocGridIfNeeded();     // 10x10 walled room when absent
    bool isInstantiated() const;  // a generated child exists
    void clearBuild();
    void copyToClipboard();
    void writeToStream(HouseGridWriteStream& ws) const;

    // ---- the build ----
    // Builds the house from the grid, replacing any earlier build. Its stages log and time
    // themselves through ctx ("House brushes", "House CSG", "House outlines", "BSP",
    // "House meshes"); without one they write to the host log.
    void createHouse(host::BuildContext* ctx = nullptr);
    void TestFullBuild();  // the bFullBuild button
    void prepareCSGBrushes();
    void applyCSGHoles(host::BuildContext* ctx = nullptr);
    bool isPointIntersectingAnyCSGHole(host::Vector3 p) const;
    bool isAnyPointIntersectingAnyCSGHole(const std::vector<std::vector<host::Vector3>>& ps) const;
    static bool isAnyPointInAnyBrush(const std::vector<std::vector<host::Vector3>>& ps, const geom::BrushList& br,
                                     host::Vector3 ofs);
    bool isBBIntersectingAnyCSGHole(const geom::dBounds& bb) const;
    // ---- frames, panes, door leaves and doorsteps of the holes ----
    void createWindowFrames(const geom::BrushList& holes, const HouseGridHoleSettings& settings);
    void createWindowFrames(const geom::BrushList& holes, WindowType baseType, WindowFillType fillType, bool bAddGlass,
                            double extendFrameAfterWall, double outsideDoorPostStairDistance);
    void createWindowFrame(geom::Brush& br, WindowType wType, WindowFillType fillType, bool bAddGlass,
                           double extendFrameAfterWall, double outsideDoorPostStairDistance);
    // In Brush mode, the box of the generator's points from firstVert on becomes a window-part brush.
    void helperGenWindowBrush(int firstVert, const procmesh::MeshData& generator, const MaterialPtr& material);
    void createWindowFillType(const std::array<host::Vector3, 4>& inner, host::Vector3 normal, WindowFillType fillType,
                              bool bAddGlass);
    void setupGlassBrush(host::Vector3 a, host::Vector3 b, host::Vector3 c);
    void createDoorstep(const geom::dVec3& normal, int longAxis, int otherAxis, const geom::dBounds& bb,
                        geom::Brush& br, double outsideDoorPostStairDistance);
    bool isOutside_includeRoomEmptinesss(const geom::dVec3& p, double margin) const;
    // One swinging leaf in the opening `inner` (frame corner order), hinged on its upright side.
    void generateDoors(geom::Brush& br, const std::array<host::Vector3, 4>& inner, host::Vector3 normal,
                       WindowType wType, bool bAlongX);
    MaterialPtr tryToFindDoorMat() const;

    // ---- roof ----
    void generateRoof();
    void generateRoofBrushes(geom::Brush& br);
    bool raycastRoofCutters(geom::dRaycastHit& r) const;  // every cutter, each may shorten the hit

    // ---- stairs and ladders ----
    void generateStairsList(const geom::BrushList& stairs);
    void generateStairs(geom::Brush& br, StairStyle style);
    void generateStairs(const geom::dBounds& bb, StairStyle style, bool bReverse, double preStairsSpace,
                        double postStairsSpace, double desiredStepHeight);
    void generateStairs(const geom::dBounds& bb, const geom::dVec3& normal, int axis, StairStyle style,
                        double preStairsSpace, double postStairsSpace, double desiredStepHeight);
    void generateLadder(const geom::dBounds& bb, int axis, bool bReverse);
    void generateLadder(const geom::dVec3& baseA, const geom::dVec3& baseB, double h, const geom::dVec3& normal);
    bool isPointInsideAnyStairsBounds(host::Vector3 p) const;
    bool isInAnyStairExit(const geom::dVec3& p) const;
    geom::Brush* findStairsBrushForFlood(int flood) const;

    // ---- floor outlines ----
    void processFloorOutlines();
    void processFloorOutlinePoly(int floor, const std::vector<geom::dVec3>& mapPoly);
    static double calculateOrderSum(const std::vector<geom::dVec3>& mapPoly);
    bool determineOutlineSide(const std::vector<geom::dVec3>& p) const;
    bool isEdgeOutside(const SEdge& ed, const geom::dVec3& testOfs) const;
    bool isOutside(const geom::dVec3& p, double margin) const;
    bool isInsideAnyWall(const geom::dVec3& p) const;

    // ---- finishing ----
    void finishCreatingHouse(host::BuildContext* ctx = nullptr);
    void buildLOD1(host::BuildContext* ctx = nullptr);
    void calcRoomTexCoords(HouseGridRoom& hr);
    void applyRoomDefMats(geom::Brush& br) const;
    void reapplyRoomMaterials(HouseGridRoom& hr) const;
    void setupVelderLOD();
    void recalcWorldBounds();
    void validateFinalSidesBeforeCreatingMesh(const geom::SideList& /*sides*/) const {}  // a hook; changes nothing
    void debugDrawSide(const geom::BrushSide* bs, const host::Color& c) const;
    void debugDrawWinding(const geom::dWinding* w, const host::Color& c) const;
    void matchDoorsToHoles();
    void matchDoorRefs();
    // The world box of every mesh renderer of obj and below; a zero box at the origin without one.
    static host::Bounds calcWorldBoundsForAllChildren(const host::SceneObject& obj);
    // Mesh renderers of node and below, children with their own level-of-detail group left out;
    // nothing at all when node's name holds one of the skip strings.
    static void getMeshRenderers_r(host::SceneObject& node, const std::vector<std::string>& skipStrs,
                                   std::vector<host::Ref<host::Renderer>>& out);

    // ---- furnishing (house space) ----
    static FurnitureList* getFurnitureList();  // the scene's first; none without one
    void spawnRoomFurniture(HouseGridRoom& room, const std::vector<host::Vector3>& poly, FurnitureList& list);
    void spawnRoomFurniture_bathroom(HouseGridRoom& room, const std::vector<host::Vector3>& poly, FurnitureList& list);
    void spawnRoomFurniture_kitchen(HouseGridRoom& room, const std::vector<host::Vector3>& poly, FurnitureList& list);
    void spawnRoomFurniture_livingRoom(HouseGridRoom& room, const std::vector<host::Vector3>& poly,
                                       FurnitureList& list);
    // A copy of tmpl with its back to wall baseOfs (random when negative), slid away from the corner.
    bool spawnSingleFurniture(HouseGridRoom& room, const std::vector<host::Vector3>& poly, host::SceneObject* tmpl,
                              int baseOfs);
    bool spawnSingleFurniture_randomTries(HouseGridRoom& room, const std::vector<host::Vector3>& poly,
                                          host::SceneObject* tmpl);
    bool spawnCenterTable(HouseGridRoom& room, const std::vector<host::Vector3>& poly, host::SceneObject* tmpl);
    // Another piece of the room, or an opening widened by its clearance, that box touches.
    bool collidesAnyFurniture(const HouseGridRoom& room, const host::Bounds& box, host::Bounds& colliding) const;
    bool collidesAnyFurnitureSimple(const HouseGridRoom& room, const host::Bounds& box) const;
    bool collidesAnyFurnitureSimple(const HouseGridRoom& room, const std::vector<std::vector<host::Vector3>>& points) const;
    static bool isBoxInsidePollyInaccurateXZ(const std::vector<host::Vector3>& poly, const host::Bounds& box);
    static bool isPointInsidePolyXZ(const std::vector<host::Vector3>& poly, host::Vector3 p);
    host::Bounds furnitureBox(const host::SceneObject& piece) const;  // in house space
    void placeFurniture(HouseGridRoom& room, host::SceneObject& piece);  // registered, under LOD0

    // ---- lamps, sockets and wires (house space) ----
    void spawnHouseLamps();
    void spawnRoomLamps(HouseGridRoom& room);
    int spawnRoomSockets(HouseGridRoom& room, const std::vector<host::Vector3>& poly, int baseOfs, int wantedCount);
    bool spawnSocket(HouseGridRoom& room, host::Vector3 wallPos, host::Vector3 wallNormal);  // normal into the room
    bool addWire(host::Vector3 wallNormal, host::Vector3 from, host::Vector3 to);
    bool isPointOnWall(host::Vector3 p, host::Vector3 n) const;
    static host::Vector3 moveToCeiling(host::Vector3 p);
    static host::Vector3 moveToFloor(host::Vector3 p);
    bool isPointInsideAnyWindowBrush(host::Vector3 p, double margin) const;
    bool isPointInsideAnyDoorBrush(host::Vector3 p, double margin) const;

    // ---- decomposition and floods ----
    // Replaces stairs, floods the grid and cuts every floor into rectangles; `grid` ends as it was.
    // Logs and times itself ("House decompose", "House floods") through ctx when given.
    std::vector<NodeGroup> decomposeGrid(host::BuildContext* ctx = nullptr);
    void fitGroup(int pX, int pY, int floor, NodeGroup& g) const;
    void markArea(const NodeGroup& g, GridCellType t);
    void generateGridFloods(host::BuildContext* ctx = nullptr);
    int floodGrid_r(GridCellType baseType, int curFloodIndex, int starti, int startj, int fi);
    bool isConnectedToBorder(const NodeGroup& g) const;  // its flood touches the grid border
    bool isConnectedToOutside(const NodeGroup& g) const;

    // ---- room markers and room registration ----
    RoomDef* findRoomDefForBounds(const geom::dBounds& bb) const;  // first marker inside bb; null if none
    RoomDef* findRoomDefForBrush(const geom::Brush& br) const;
    StairsDef* findStairsDefForBounds(const geom::dBounds& bb) const;
    StairsDef* findStairsDefForBrush(const geom::Brush& br) const;
    void getRoomDef(geom::Brush& br) const { br.roomDef = findRoomDefForBrush(br); }
    void getStairDef(geom::Brush& br) const { br.stairsDef = findStairsDefForBrush(br); }
    void propagateRoomDefsAlongFloods();
    void registerRoom(const geom::BrushPtr& brush);  // brush.nodeGroup is its grid rectangle
    static void addBrushToRoom(HouseGridRoom& hgr, const geom::BrushPtr& brush);
    void makeSureThatHRoomsHasTheSameRoomDefs();

    // ---- holes and portals ----
    void floodFindDoorsAndWindows();
    void floodFindDoorsAndWindows_lvl(int level);
    void findHoleNeighbours(HouseHoleInfo& hole, int x, int y, int level);
    void findStairsNeighbours(HouseHoleInfo* h, int i, int j, int lvl);  // a room beside and the room above
    void fixNullOtherRoomOfs(HouseHoleInfo& hole) { hole.fixNullOtherRoomOfsOld(); }
    void generatePortalsFromFoundHoles(host::BuildContext* ctx = nullptr);  // times "House portals"
    void generatePortalsFromFoundHoles(HouseGridRoom& room, host::BuildContext* ctx = nullptr);
    void findOutsidePortals();
    bool tryToLinkRoomAt(geom::Brush& stairs, int x, int y);
    GridCellType sampleGridType(const geom::dVec3& pos) const;
    HouseHoleInfo* findHoleForFloor(int flood);
    HouseHoleInfo* findDoorInfoForFlood(int flood);
    HouseGridRoom* findHouseGridRoomForFlood(int flood) const;
    RoomDef* findRDforFlood(int flood) const;
    int getFloodIndexSafe(int x, int y, int level) const;         // -1 outside the flood grid
    GridCellType getCellTypeSafe(int x, int y, int level) const;  // Forbidden outside the flood grid

    // ---- materials: the override's setting when set, else the scene palette; none without either ----
    static TestHouseMaterials* tryToFindTestHouseMats();
    MaterialPtr tryToFindWallMat() const;
    MaterialPtr tryToFindFoundationMat() const;
    MaterialPtr tryToFindWoodenFloorMat() const;
    MaterialPtr tryToFindCeilingMat() const;
    MaterialPtr tryToFindTapestryMat() const;
    MaterialPtr tryToFindConcreteMat() const;
    MaterialPtr tryToFindConcreteBareDirtyMat() const;
    MaterialPtr tryToFindWoodMat() const;
    MaterialPtr tryToFindGlassMat() const;
    MaterialPtr tryToFindRoofMat() const;
    MaterialPtr tryToFindUnderRoofMat() const;
    MaterialPtr tryToFindClearConcreteMat() const;
    static const RoomTypeDef* findRoomTypeDef(RoomType type);

    // ---- placement helpers (XZ plane) ----
    static std::vector<host::Vector3> calcNormalsForPolyXZ(const std::vector<host::Vector3>& poly);
    static std::vector<float> calcEdgeLensPolyXZ(const std::vector<host::Vector3>& poly);
    static void determineAxisAndDirection(host::Vector3 v, int& axis, bool& bNeg);
    static float findOfs(const host::Bounds& bb, int axis, bool bNeg);

private:
    enum class SweepCheck { None, OnlyStairs, OnlyFootprint };
    // One sweep of a pass: finds the largest accepted rectangle of the floor, marks it Forbidden
    // and appends it. Answers false when nothing was found (the grid is then unchanged).
    bool sweepFloor(int floor, bool (*accept)(GridCellType), SweepCheck check, int& remaining,
                    std::vector<NodeGroup>& out);
    // Sweeps each floor until its count of cells left drops below 1, w·h sweeps ran or one found
    // nothing; the count starts at the floor's stairs cells (stairsCount) or at w·h.
    void runPass(bool (*accept)(GridCellType), SweepCheck check, bool stairsCount,
                 std::vector<NodeGroup>& out,
                 host::BuildContext& ctx);
    void replaceStairs(const std::vector<NodeGroup>& stairs, host::BuildContext& ctx);
    void replaceGrid(HGridData g) { grid = std::move(g); }
    void bevelWindow(geom::Brush& br, host::BuildContext& ctx) const;  // CutCorners: four corner planes
    // Mesh object of sides under the LOD0 or LOD1 object, static; null without that object.
    host::SceneObject* sidesObject(geom::SideList& sides, const std::string& name, bool collider,
                                   const host::Ref<host::SceneObject>& under);
    int clampedFloor() const;  // currentFloor within the grid's floors
};

// Builds the house of the HouseGrid on the same object when it starts.
class BuildHouseGridOnStart : public host::Component {
    HOST_COMPONENT(BuildHouseGridOnStart, host::Component)
public:
    void start() override;
};

}  // namespace house
