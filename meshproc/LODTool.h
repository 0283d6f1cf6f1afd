// Levels of detail from a progressive mesh: the tool reorders its object's mesh (or each listed object's)
// by the border-keeping generator and makes one child per configured level keeping a share of the
// vertices, then fills a level-of-detail group. Also the level record, the objects list, an animated
// preview of a progressive mesh and a triangle count report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/render/LODGroup.h"
#include "host/render/Mesh.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"

namespace meshproc {

// One configured level.
struct LODDef {
    HOST_STRUCT(LODDef)
    int32_t percentage = 0;      // [Units: %] of the vertices kept; read clamped to 0..100
    int32_t trianglesCount = 0;  // not set or read by the tools
    static void describe(host::StructBuilder<LODDef>& s);
};

// The next percentage of a level list: 66, 33, then the last minus 5, never below 1 once negative.
int32_t nextLODPercentage(const std::vector<LODDef>& lods);

// Reorders a mesh's vertices by a progressive mesh's permutation: positions, uv0 and normals when present,
// bone weights and tangents when there are any (withSkin). The triangles become one list, or stay per
// submesh with perSubmesh. False (warning, mesh unchanged) when the permutation does not fit the mesh.
bool permuteMeshVertices(host::Mesh& m, const std::vector<int32_t>& permutation, bool perSubmesh, bool withSkin);

// Names several objects to be treated as one by the tool beside it.
class LODToolObjectsList : public host::Component {
    HOST_COMPONENT(LODToolObjectsList, host::Component)
public:
    std::vector<host::Ref<host::SceneObject>> multiLODObjects;  // weak
    static void describe(host::TypeBuilder<LODToolObjectsList>& t);
};

class LODTool : public host::Component {
    HOST_COMPONENT(LODTool, host::Component)
public:
    std::vector<LODDef> lods;
    bool useOriginalMeshAsFirstLOD = true;  // the source's renderer is level 0; generated ones count from 1
    float normalsSmoothingAngle = 60;       // [Units: degrees]
    bool bIgnoreMinResolution = false;      // levels may go below the open borders
    bool bMakeVerticesUnique = false;       // weld the object's own copy of its mesh first

    // Working state of the last object built.
    std::vector<int32_t> map, permutation, origTris;
    int32_t minResolution = -1;
    host::Ref<LODToolObjectsList> objList;  // weak; the list found at the last build

    void addLOD();
    void removeLOD(int i);  // ignored outside the list; otherwise rebuilds
    void clearConfiguration();
    void buildSingleLowestLOD();
    void clearLODs();
    void buildLODs(bool bExitGUI);
    std::vector<host::Renderer*> generateLODsForSingleObj(host::SceneObject& go);  // level 0 first
    std::vector<int32_t> buildIndices(float frac) const;
    bool PermuteVertices(const std::vector<int32_t>& perm, host::Mesh& m_orig);
    int32_t MapVertex(int32_t a, int32_t mx) const;

    static void describe(host::TypeBuilder<LODTool>& t);
};

// Sweeps its mesh from one vertex up to all and back, to show a progressive mesh.
class LODGenTester1 : public host::Component {
    HOST_COMPONENT(LODGenTester1, host::Component)
public:
    float speed = 0.25f;  // [Units: sweeps per second]
    host::Ref<host::MeshFilter> mf_orig;  // weak
    std::shared_ptr<host::Mesh> m_orig;   // the filter's own copy
    std::vector<int32_t> map, permutation, origTris;
    int32_t minResolution = -1;

    void start() override;
    void update() override;
    void setupLOD();
    void MergeVertices();  // corners refer to the first vertex with the same position key
    static void describe(host::TypeBuilder<LODGenTester1>& t);

private:
    float m_startTime = 0;
};

// Logs the triangle count of every level of its object's group.
class InspectorPrintLodInfo : public host::Component {
    HOST_COMPONENT(InspectorPrintLodInfo, host::Component)
public:
    bool bPrintLODInfo = false;
    void PrintLODInfo();
    static void describe(host::TypeBuilder<InspectorPrintLodInfo>& t);
};

// The group of an object, added when missing.
host::LODGroup& lodGroupOf(host::SceneObject& go);
// A new child with identity local placement.
host::SceneObject* createChild(host::SceneObject& parent, const std::string& name);
// Destroys at once every direct child whose name begins with prefix, last child first.
void destroyChildrenStartingWith(host::SceneObject& parent, const std::string& prefix);

}  // namespace meshproc
