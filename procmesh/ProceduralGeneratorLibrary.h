// The mesh builder extended for generators: a second builder for invisible collision walls, a colour
// table, a default texture and material, validation, and scene objects made from built meshes.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/core/Random.h"
#include "host/render/Material.h"
#include "geometry/dVec.h"
#include "host/render/Texture2D.h"
#include "procmesh/MeshData.h"

namespace procmesh {

using host::Color;
using host::Material;
using host::SceneObject;
using host::Texture2D;

class ProceduralGeneratorLibrary : public MeshData {
public:
    std::optional<std::vector<Color>> randomColors;                     // none until set
    std::shared_ptr<Texture2D> mainTexture;                             // shared; may be null
    std::shared_ptr<Material> mainMaterial;                             // shared; may be null
    MeshData colData;                                                   // quads of invisible collision walls
    float fourQuad_signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};  // corner signs of addFourQuadTube
    host::RandomSource* random = nullptr;  // borrowed; null: the global generator

    ProceduralGeneratorLibrary() = default;

    // ---- settings ----
    void setMaterial(std::shared_ptr<Material> m) { mainMaterial = std::move(m); }
    void setTexture(std::shared_ptr<Texture2D> tex) { mainTexture = std::move(tex); }
    void setRandomColorsTable(std::vector<Color> rc) { randomColors = std::move(rc); }
    Color getRandomCOlor();  // green without a table or with an empty one

    // ---- validation: true means a problem was found ----
    bool validateVerticesData() const;  // some coordinate is NaN (infinities pass)
    bool validateIndicesData() const;   // ids is not whole triangles
    bool validateAll() const;           // all four checks, one log line per failed check

    // ---- objects from the builder; null (nothing made, data kept) when validateAll finds a problem ----
    SceneObject* GenerateObject(const std::string& objName, const std::string& meshName,
                                std::shared_ptr<Material> obj, bool bWantscollision);
    SceneObject* GenerateObject(const std::string& name, const std::vector<std::shared_ptr<Material>>& obj,
                                bool bWantscollision);
    SceneObject* GenerateObject(const std::string& objName, const std::string& meshName, Color c,
                                bool bWantscollision);  // the colour has no effect: plain red

    // ---- objects around a built mesh: filter, collider, renderer; they never touch the builders ----
    SceneObject* createGameObjectForMeshAndColor(std::shared_ptr<host::Mesh> m, const std::string& name,
                                                 Color c, int layer);
    SceneObject* createGameObjectForMeshAndTexture(std::shared_ptr<host::Mesh> m, const std::string& name,
                                                   std::shared_ptr<Texture2D> t, int layer);
    SceneObject* createGameObjectForMeshAndMaterial(std::shared_ptr<host::Mesh> m, const std::string& name,
                                                    std::shared_ptr<Material> t, int layer);
    SceneObject* createGameObjectForMeshAndMaterials(std::shared_ptr<host::Mesh> m, const std::string& name,
                                                     const std::vector<std::shared_ptr<Material>>& t,
                                                     int layer);
    SceneObject* createGameObjectInvisibleForMesh(std::shared_ptr<host::Mesh> m, const std::string& name,
                                                  int layer);

    // ---- vectors (single precision) ----
    // Right-hand rotation about the axis through the origin along dir (unit for a pure rotation). A zero
    // or non-finite axis gives the point back unchanged, with a warning.
    static Vector3 RotatePointAroundVector(Vector3 dir, Vector3 point, float degrees);
    static float CrossProductLength(float Ax, float Ay, float Bx, float By, float Cx, float Cy);

    // ---- polygons; the fills and walls refuse fewer than three points with a warning ----
    bool isPolyYConvex(std::span<const Vector3> poly) const;  // read in x-z; true when it turns one way
    void addPolyZ(std::span<const Vector2> poly, float z, bool bSwapTris);  // fan from the first point
    void addPolyListZ(const std::vector<std::vector<Vector2>>& hulls, float z, bool bSwapTris);
    void addPolyY(std::span<const Vector3> poly, float y, bool bSwapTris);  // fan at height y, x-z read
    // One wall quad per edge from minZ to maxZ; u runs along the outline at 0.15 per unit, v 0..1 across.
    void addPolyZ_OnlyEdges(std::span<const Vector2> poly, float minZ, float maxZ, bool bSwapTris);
    void addPolyListZ_OnlyEdges(const std::vector<std::vector<Vector2>>& hulls, float minZ, float maxZ,
                                bool bSwapTris);

    // ---- texture mapping into existing coordinates ----
    void calcSubmeshTexCoordsXZ(int sm, float tileSize);  // uv = (x, z) * tileSize for mats[sm]
    void calcSubmeshTexCoordsXY(int sm, float tileSize);  // uv = (x, y) * tileSize for mats[sm]
    void calcAllTexCoordsXY(float tileSize);              // every point
    // Planar mapping in world units of points [firstVert, stopVert) when they lie in one plane; the
    // scales do not enter the result.
    void calcPlaneTexCoords(int firstVert, int stopVert, float scaleU, float scaleV);

    // ---- solids and quads ----
    // Prism of `corners` sides with circumradius `radius` from a to b, caps optional (three corners or
    // more). Refuses fewer than two corners or a zero length with a warning.
    void addBeamFromTo(geom::dVec3 a, geom::dVec3 b, int corners, float radius, bool bEndCaps);
    // Square tube of side thickness, ends open: 16 points. Refuses a zero length with a warning.
    void addFourQuadTube(Vector3 a, Vector3 b, float thickness);
    void addQuadUVMirrorY(Vector3 a, Vector3 b, Vector3 c, Vector3 d);  // uv (0,1), (0,0), (1,0), (1,1)
    void addQuadUVMirrorY(bool bSwap, Vector3 a, Vector3 b, Vector3 c, Vector3 d);  // reversed when bSwap
    void translate(Vector3 p);  // every point built so far; colData stays

    // ---- tiles, invisible walls, tunnels and pipes ----
    // Refused with a warning (null or nothing made) for sizes or a thickness of zero or less, negative
    // board counts, and tunnels or pipes of zero length.
    static constexpr int TileLayer = 8;  // tiles and arenas
    static constexpr int WallLayer = 9;  // the invisible wall object
    // Wall quad from a to b into colData, 20 high and centred on the segment, facing the right-hand side of
    // the walk seen from above; a debug line 2 above it, red for family 0 and blue otherwise.
    void markInvisibleWar(Vector3 a, Vector3 b, int family);
    void markInvisibleWar(bool bSwap, Vector3 a, Vector3 b, int family);  // b to a when bSwap
    void spawnInvisibleWallsAround(const host::Bounds& bb, bool bSwap, bool bDebugDraw);  // faces in
    // colData into "BandsMesh" on the object "BandsObject" (layer 9): red when shown, else collider only.
    void buildInvisibleWalls(bool bDebugShowWalls);
    // Side and offset faces of a slab len behind the quad topA, topB, botA, botB, and three walls.
    void buildThickQuad(float len, Vector3 topA, Vector3 topB, Vector3 botA, Vector3 botB, int family);
    // Tiles with kinematic bodies on a board of tilesX x tilesY cells centred on the origin, tile (i, j)
    // at (-hx + i * pitch, 0, -hz + j * pitch), bounds included; four walls around it.
    void CreateTilesBoard(int tilesX, int tilesY, float tileSize, float tileMargin, float thickness,
                          bool bDebugDrawWalls, std::shared_ptr<Material> mat);
    SceneObject* createGameObjectForTunnelStraight(Vector3 f, Vector3 t, Color c);   // "Tunnel", arched
    SceneObject* createGameObjectForTunnel2Straight(Vector3 f, Vector3 t, Color c);  // "Tunnel", rough
    SceneObject* createGameObjectForPipeStraight(Vector3 f, Vector3 t, Color c);     // "Pipe", octagonal

    // ---- ring arenas: append faces and mark walls; refuse bad sizes with a warning ----
    // Ring point j of radius r at height h: center + r * RotatePointAroundVector(up, f, j * 360 / segments)
    // + up * h; the lower surface lies thickness below along up.
    void generateArena_round(Vector3 up, Vector3 f, Vector3 center, float otherRadius, float otherHeightDelta,
                             int segments, float thickness);
    void generateArena_roundWithHole(Vector3 up, Vector3 f, Vector3 center, float innerRadius, float otherRadius,
                                     float otherHeightDelta, int segments, float thickness);
    void generateArena_roundWithHoleWithMargin(Vector3 up, Vector3 f, Vector3 center, float innerRadius,
                                               float otherRadius, float marginRadius, float otherHeightDelta,
                                               int segments, float thickness);
    void generateArena_roundWithFlat(Vector3 up, Vector3 f, Vector3 center, float innerRadius, float otherRadius,
                                     float otherHeightDelta, int segments, float thickness);
    // Needs one radius at least and as many heights as radii.
    void generateArena_mutiRings(Vector3 up, Vector3 f, Vector3 center, const std::vector<float>& radiuses,
                                 const std::vector<float>& heights, int segments, float thickness);
    void generateArena_star(Vector3 up, Vector3 f, Vector3 center, float innerRadius, float otherRadius,
                            float otherHeightDelta, int segments, float thickness);
    void generateArena_fan(Vector3 up, Vector3 f, Vector3 center, float innerRadius, float otherRadius,
                           float otherHeightDelta, int segments, float thickness);
    void generateArena_fan2(Vector3 up, Vector3 f, Vector3 center, float innerRadius, float armLen,
                            float otherHeightDelta, int segments, float thickness, int gapInterval);
    // World axes: up and f do not enter. Needs borderSegments of 1 at least.
    void generateArena_roundWithRoundBand(Vector3 up, Vector3 f, Vector3 center, float innerRadius,
                                          float otherRadius, float otherHeightDelta, int segments, float thickness,
                                          float borderRadius, int borderSegments, float midPointUpOfs);
    void generateArena_roundWithRoundBandAndHole(Vector3 up, Vector3 f, Vector3 center, float innerRadius,
                                                 float otherRadius, float otherHeightDelta, int segments,
                                                 float thickness, float borderRadius, int borderSegments,
                                                 float midPointUpOfs);

    // ---- polygon and grid arenas ----
    void generateArena_rect(Vector3 up, Vector3 f, Vector3 center, float sizeForward, float sizeRight,
                            float thickness);
    void generateArena_triangle(Vector3 up, Vector3 f, Vector3 center, float size, float thickness);
    // 20 x 20 cells of 12 around the world origin with random holes (and ramps); the frame does not enter.
    void generateArena_quadraholes(Vector3 up, Vector3 f, Vector3 center);
    void generateArena_quadraholesAndJumps(Vector3 up, Vector3 f, Vector3 center);

    // ---- arena meshes: empty the builder, run one generator, build; null when nothing was built ----
    using MeshPtr = std::shared_ptr<host::Mesh>;
    MeshPtr CreateMeshArena_Round(Vector3 up, Vector3 f, Vector3 center, float otherRadius, float otherHeightDelta,
                                  int segments, float thickness);
    MeshPtr CreateMeshArena_RoundWithHole(Vector3 up, Vector3 f, Vector3 center, float innerRadius,
                                          float otherRadius, float otherHeightDelta, int segments, float thickness);
    MeshPtr CreateMeshArena_RoundWithHoleWithMargin(Vector3 up, Vector3 f, Vector3 center, float innerRadius,
                                                    float otherRadius, float marginRadius, float otherHeightDelta,
                                                    int segments, float thickness);
    MeshPtr CreateMeshArena_RoundWithFlat(Vector3 up, Vector3 f, Vector3 center, float innerRadius,
                                          float otherRadius, float otherHeightDelta, int segments, float thickness);
    MeshPtr CreateMeshArena_RoundWithRoundBand(Vector3 up, Vector3 f, Vector3 center, float innerRadius,
                                               float otherRadius, float otherHeightDelta, int segments,
                                               float thickness, float borderRadius, int borderSegments,
                                               float midPointUpOfs);
    MeshPtr CreateMeshArena_RoundWithRoundBandAndHole(Vector3 up, Vector3 f, Vector3 center, float innerRadius,
                                                      float otherRadius, float otherHeightDelta, int segments,
                                                      float thickness, float borderRadius, int borderSegments,
                                                      float midPointUpOfs);
    MeshPtr CreateMeshArena_MultiRings(Vector3 up, Vector3 f, Vector3 center, const std::vector<float>& radiuses,
                                       const std::vector<float>& heights, int segments, float thickness);
    MeshPtr CreateMeshArena_Star(Vector3 up, Vector3 f, Vector3 center, float innerRadius, float otherRadius,
                                 float otherHeightDelta, int segments, float thickness);
    MeshPtr CreateMeshArena_Fan(Vector3 up, Vector3 f, Vector3 center, float innerRadius, float otherRadius,
                                float otherHeightDelta, int segments, float thickness);
    MeshPtr CreateMeshArena_Fan2(Vector3 up, Vector3 f, Vector3 center, float innerRadius, float armLen,
                                 float otherHeightDelta, int segments, float thickness, int gapInterval);
    MeshPtr CreateMeshArena_Rect(Vector3 up, Vector3 f, Vector3 center, float sizeX, float sizeZ, float thickness);
    MeshPtr CreateMeshArena_Triangle(Vector3 up, Vector3 f, Vector3 center, float size, float thickness);
    MeshPtr CreateMeshArena_Quadraholes(Vector3 up, Vector3 f, Vector3 center);
    MeshPtr CreateMeshArena_QuadraholesAndJumps(Vector3 up, Vector3 f, Vector3 center);
    // One of seven arenas at random as "MyArena" (layer 8) around (0, 10, 0), then its invisible walls.
    void CreateTestArena();
    int addVertex(Vector3 xyz, Vector2 uv);  // index of the new point; no triangle
    static Vector3 getWithY(Vector3 v, float y) { return {v.x, y, v.z}; }

    // ---- tracks ----
    // A raised road strip: two edge lines (A on -z, B on +z, span apart along z for good) that advance one
    // step at a time while pieces move and raise the write position.
    class SingleTrack {
    public:
        Vector3 atA;                    // write position of edge A
        Vector3 atB;                    // write position of edge B
        Vector3 stepVec{1, 0, 0};       // direction of one step; unit
        float stepSize = 10;            // [Units: m] length of one step
        std::vector<Vector3> verticesA; // saved points of edge A, one per step
        std::vector<Vector3> verticesB; // saved points of edge B, as many as verticesA
        float curH = 0;                 // [Units: m] absolute height of the next saved step

        SingleTrack();  // span 20 around the origin
        SingleTrack(Vector3 basePoint, float span);
        void setupSpan(float span, Vector3 basePoint);
        void saveStep();                                 // save at curH, then advance
        void addStraight(int extraSteps);                // 2 + max(extraSteps, 0) steps
        void addChangeZ(float delta, int steps);         // turns toward +z (delta > 0), two steps a turn
        void addJaw(float h, int midExtraSteps);         // bump of height h
        void addJaw(float h, int stepsUp, int stepsMid, int stepsDown);  // does nothing
        void addUp(float deltaH);                        // one step up (down when negative)
        void addMultiUp(int steps, float stepDeta);      // staircase
        // Random draws come from src (null: the global generator).
        void createExampleTrackRandomJaws(host::RandomSource* src = nullptr);
        void createExampleTrack(host::RandomSource* src = nullptr);
    };
    class CMultiTrack {
    public:
        std::vector<SingleTrack> tracks;
    };
    // Road surface and two side walls down to the height -50 for every pair of saved steps. Refuses a track
    // whose span or step is zero or less.
    void generateTrack(const SingleTrack& t);
    MeshPtr CreateMeshTrack_TestSingle(Vector3 v);  // "TrackMesh": one example track
    MeshPtr CreateMeshTrack_TestMulti(Vector3 v);   // "TrackMesh": four random tracks edge to edge
    void CreateTestTrack(Vector3 v);                // green "TrackTest" (layer 8) of the multi track

private:
    static Vector3 getProjected(Vector3 it, Vector3 normal);  // onto the plane through 0 (unit normal)
    static Vector3 getPerpendicular(Vector3 a);               // unit, perpendicular to a
    static void MatrixMultiply(const float in1[3][3], const float in2[3][3], float o[3][3]);
    void calcSubmeshTexCoords(int sm, float tileSize, bool useZ, const char* opName);

    // Validates, makes the object with filter, renderer and optional collider, and builds the mesh into it.
    SceneObject* generateInto(const std::string& objName, const std::string& meshName, bool bWantscollision);
    SceneObject* objectWithMesh(std::shared_ptr<host::Mesh> m, const std::string& name, int layer);
    std::shared_ptr<Material> redMaterial();  // the plain red material of the colour form
    // The tile box "ScriptedTileMesh": size wide in x and z, thickness high in y, centred on 0; 24 points.
    MeshPtr CreateTile(float size, float thickness);
    SceneObject* CreateTileObject(float size, float thickness);  // green "SingleTile" in layer 8
    SceneObject* CreateTileObject(float size, float thickness, std::shared_ptr<Material> mat);
    SceneObject* tunnelObject(const std::vector<std::vector<Vector3>>& rings, bool twoSided, const char* mesh,
                              const char* name, Color c);
    host::RandomSource& rng() { return random ? *random : host::Random::source(); }

    std::shared_ptr<Material> m_redMaterial;
};

}  // namespace procmesh
