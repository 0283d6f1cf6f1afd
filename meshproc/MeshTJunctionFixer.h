// Removes T-junctions from meshes built of brush faces: a vertex lying inside an edge of another
// triangle gets that triangle split in two through it, so the edge no longer leaves a hairline crack.
// Working state is static: one run at a time, on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"
#include "host/render/Mesh.h"

namespace meshproc {

class MeshTJunctionFixer {
public:
    static constexpr double DegenerateCrossSq = 1e-4;  // [Units: m^4] triangles thinner than this are never split
    static constexpr float EndPointSq = 0.01f;          // [Units: m^2] candidates this close to an end are not on the edge
    static constexpr float OppositeDot = -0.999f;       // directions to both ends at least this opposed

    static inline std::vector<host::Vector3> pos;  // positions of the mesh being fixed, new vertices appended

    // A new mesh "<name>_fixed" with every junction found split (at most maxToRemove; -1 means 4 x the
    // vertex count) and normals recalculated at 60 degrees; totalFixed gets the count. The source is not
    // changed. Null (an error logged, totalFixed 0) without a mesh or without a uv per vertex.
    static std::shared_ptr<host::Mesh> fixTJunctions(const std::shared_ptr<host::Mesh>& m, int maxToRemove,
                                                     int32_t& totalFixed);
    // The first index of pos, other than v0, v1 and extraSkip, strictly inside the segment pos[v0]..pos[v1];
    // -1 when there is none.
    static int32_t findVertexOnEdge(int32_t v0, int32_t v1, int32_t extraSkip);
    // Texture coordinate of f inside the triangle p1 p2 p3 by signed area weights.
    static host::Vector2 calcUV(host::Vector3 f, host::Vector3 p1, host::Vector3 p2, host::Vector3 p3,
                                host::Vector2 uv1, host::Vector2 uv2, host::Vector2 uv3);
};

// Runs the fixer over every mesh below its object when it starts and from its buttons.
class FixMyTJunctionsOnStart : public host::Component {
    HOST_COMPONENT(FixMyTJunctionsOnStart, host::Component)
public:
    int32_t totalTJunctionsFixed = 0;  // of the last run
    bool bRemoveTJunctionsNow = false;
    bool bRemoveTJunctionsNowSingle = false;
    bool bRemoveTJunctionsNowX5 = false;

    void start() override { doTheTJunctionsRemoval(-1); }
    // Every mesh filter of the active objects below, in hierarchy order, takes the fixed copy of its
    // mesh; the limit applies to each mesh on its own.
    void doTheTJunctionsRemoval(int maxToRemove);
    void RemoveTJunctionsNow() { doTheTJunctionsRemoval(-1); }
    void RemoveTJunctionsNowSingle() { doTheTJunctionsRemoval(1); }
    void RemoveTJunctionsNowX5() { doTheTJunctionsRemoval(5); }
    static void describe(host::TypeBuilder<FixMyTJunctionsOnStart>& t);
};

// The same runs as FixMyTJunctionsOnStart under the name the clean-up tools use.
class RemoveUnnecessaryVerticesOnStart : public FixMyTJunctionsOnStart {
    HOST_COMPONENT(RemoveUnnecessaryVerticesOnStart, FixMyTJunctionsOnStart)
public:
    int32_t totalVerticesRemoved = 0;  // kept for scene data; nothing changes it

    static void describe(host::TypeBuilder<RemoveUnnecessaryVerticesOnStart>& t);
};

}  // namespace meshproc
