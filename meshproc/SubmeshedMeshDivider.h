// Cuts one large static mesh with several submeshes into box-shaped zone objects of a given size, each
// with its own mesh, materials, optional collider, grass mark and a generated lowest level of detail;
// and a single-zone test of the same cut.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/Object.h"
#include "host/render/Material.h"
#include "host/render/Mesh.h"
#include "host/render/Renderer.h"

namespace meshproc {

class SubmeshedMeshDivider : public host::Component {
    HOST_COMPONENT(SubmeshedMeshDivider, host::Component)
public:
    struct SubmeshDef {
        std::shared_ptr<host::Material> mat;
        std::vector<int32_t> tris;
    };

    bool bAlsoUseDividedColliders = true;
    float zoneSize = 500;  // [Units: m] [Limit: > 0]
    bool useNewLodGen = true;
    bool useExtraCollapser = true;  // not read
    bool bDoTestDivide = false, bDoFullDivide = false, bDoClear = false;

    void DoFullDivide();
    void DoTestDivide();  // zone 2018: the 100 m box at the origin
    void DoClear();
    void clearChildren();
    host::SceneObject* generateZone(int zoneIndes, const host::Bounds& b);  // null when the zone is empty
    // Triangles whose centroid lies in b, as a new mesh with a renderer added to no; null when none.
    std::shared_ptr<host::Mesh> generateBoundsMesh(host::SceneObject& no, int zoneIndex, host::MeshRenderer* mr,
                                                   const std::shared_ptr<host::Mesh>& m, const host::Bounds& b);
    static std::vector<host::Vector3> calcCentroids(const host::Mesh& m);
    static std::vector<host::Vector3> calcCentroids(const host::Mesh& m, const std::vector<int32_t>& tris);
    static void setGameObjectScaleInLightmap(host::SceneObject* go, float f);  // looks the renderer up only

    static void describe(host::TypeBuilder<SubmeshedMeshDivider>& t);
};

class SimpleMeshDivider : public host::Component {
    HOST_COMPONENT(SimpleMeshDivider, host::Component)
public:
    bool bDoTestDivide = false;

    void DoTestDivide();
    static std::vector<host::Vector3> calcCentroids(const host::Mesh& m);
    // Positions, uv0, normals and one triangle list of the triangles whose centroid lies in b.
    static std::shared_ptr<host::Mesh> generateBoundsMesh(int zoneIndex, const host::Mesh& m,
                                                          const std::vector<host::Vector3>& centroids,
                                                          const host::Bounds& b);
    static void describe(host::TypeBuilder<SimpleMeshDivider>& t);
};

}  // namespace meshproc
