// The mesh builder extended for generators: a second builder for invisible collision walls, a colour
// table, a default texture and material, validation, and scene objects made from built meshes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/core/Random.h"
#include "host/render/Material.h"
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

private:
    // Validates, makes the object with filter, renderer and optional collider, and builds the mesh into it.
    SceneObject* generateInto(const std::string& objName, const std::string& meshName, bool bWantscollision);
    SceneObject* objectWithMesh(std::shared_ptr<host::Mesh> m, const std::string& name, int layer);
    std::shared_ptr<Material> redMaterial();  // the plain red material of the colour form

    std::shared_ptr<Material> m_redMaterial;
};

}  // namespace procmesh
