// Levels of detail for a static mesh with several submeshes, without merging them: one progressive mesh
// per submesh over the shared vertex array, mapped back to the source vertex order, so every level has
// the source's vertices and one reduced triangle list per submesh. The source mesh is never changed; it
// can move into a child "LOD0" of its own as level 0. Optionally the seams between submeshes are thinned.
#pragma once

#include <cstdint>
#include <vector>

#include "host/core/Object.h"
#include "host/render/Renderer.h"
#include "meshproc/LODTool.h"

namespace meshproc {

struct LODSubmesh {
    std::vector<int32_t> map, permutation;
    std::vector<int32_t> permutedTris;     // the submesh's indices through permutation
    std::vector<int32_t> permutedTrisInv;  // new index -> source vertex
    int32_t minResolution = -1;
};

class NewLODTool : public host::Component {
    HOST_COMPONENT(NewLODTool, host::Component)
public:
    std::vector<LODDef> lods;
    bool useOriginalMeshAsFirstLOD = true;
    bool moveOriginalMeshFirstLodToSeparateGameObject = true;
    float normalsSmoothingAngle = 60;  // [Units: degrees]
    bool bQuitGUI = true;
    bool bUseExtraCollapser = false;
    float screenRelativeTransitionHeightMult = 1;
    std::vector<LODSubmesh> submeshes;

    void addLOD();
    void removeLOD(int i);
    void clearConfiguration();
    void buildSingleLowestLOD();
    void buildLODs(bool bParamCanQuitGUI);
    void clearLODs();  // the own renderer stays as it is
    static std::vector<int32_t> buildIndices(float frac, const LODSubmesh& sub);
    static int32_t MapVertex(const std::vector<int32_t>& map, int32_t a, int32_t mx);

    static void describe(host::TypeBuilder<NewLODTool>& t);
};

// The marker of the mesh combiner on the renderer's object, holding the filter's current mesh as the
// uncombined source. Reached by its registered type name: nothing happens where it is not linked in.
void recordUncombinedSource(host::MeshRenderer* mr);

}  // namespace meshproc
