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

private:
    static Vector3 getProjected(Vector3 it, Vector3 normal);  // onto the plane through 0 (unit normal)
    static Vector3 getPerpendicular(Vector3 a);               // unit, perpendicular to a
    static void MatrixMultiply(const float in1[3][3], const float in2[3][3], float o[3][3]);
    void calcSubmeshTexCoords(int sm, float tileSize, bool useZ, const char* opName);

    // Validates, makes the object with filter, renderer and optional collider, and builds the mesh into it.
    SceneObject* generateInto(const std::string& objName, const std::string& meshName, bool bWantscollision);
    SceneObject* objectWithMesh(std::shared_ptr<host::Mesh> m, const std::string& name, int layer);
    std::shared_ptr<Material> redMaterial();  // the plain red material of the colour form

    std::shared_ptr<Material> m_redMaterial;
};

}  // namespace procmesh
