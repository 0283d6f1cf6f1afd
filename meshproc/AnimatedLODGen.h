// Level-of-detail copies of skinned characters and other listed renderers: each level clones the whole
// target object with a reduced copy of its mesh, stripped of small islands and tiny triangles, and the
// clones fill a level-of-detail group. Bone weights move with the vertices, so the copies stay skinned.
// The targets' meshes are never written; their objects are switched off while the clones stand in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/render/Mesh.h"
#include "host/render/Renderer.h"

namespace meshproc {

// The progressive mesh of one target during a build.
struct AnimatedLODGenForSingle {
    std::vector<int32_t> map, permutation, origTris;
    int32_t minResolution = -1;

    int32_t MapVertex(int32_t a, int32_t mx) const;
    void setupLOD(host::Mesh& m_orig, float frac) const;      // per submesh, submeshes stay separate
    void setupLOD_OLD(host::Mesh& m_orig, float frac) const;  // origTris as one list
};

class AnimatedLODGen : public host::Component {
    HOST_COMPONENT(AnimatedLODGen, host::Component)
public:
    std::vector<host::Ref<host::Renderer>> tgs;  // weak
    std::vector<float> levels;                   // share of the vertices per level (1 = all)
    std::vector<int32_t> maxIslandVerts;         // per level
    std::vector<float> minEdgeLens;              // per level [Units: m]
    std::vector<float> minTriangleAreas;         // per level [Units: m^2]
    std::vector<host::Ref<host::SceneObject>> generated;  // weak; the clones of the last build
    bool genLODs = false, clearLODs = false, printLODstats = false, printLODstats_Submeshes = false;

    // Refused with an error, nothing built, when a per-level list is shorter than levels.
    void fGenLODs();
    void fClearLODs();
    static std::string removeCloneString(std::string copy_name);
    static bool PermuteVertices(host::Mesh& m_orig, const std::vector<int32_t>& permutation);
    void fPrintLODstats();
    void fPrintLODstats_Submeshes();

    static void describe(host::TypeBuilder<AnimatedLODGen>& t);
};

}  // namespace meshproc
