// Closes holes in a triangle mesh: welds the vertices, finds the open edges and adds triangles one at a
// time between two open edges that meet at a vertex, sharpest corner first, until none is left or a limit
// is reached. Editor and test tools; the components apply it to the meshes below them.
#pragma once

#include <memory>

#include "host/core/Object.h"
#include "host/render/Mesh.h"
#include "meshproc/OpenEdges.h"

namespace meshproc {

class FillMeshHoles {
public:
    using Vertex = openedges::Vertex;
    using Edge = openedges::Edge;
    using Tri = openedges::Tri;

    // The working set of the last run (one run at a time; not re-entrant). Welds at squared distance 0.001.
    static openedges::WorkingSet& working();

    // A new mesh: the welded positions and one triangle list with the added triangles; normals, uv and
    // submeshes are not carried, the source is not changed. Null for a null mesh.
    static std::shared_ptr<host::Mesh> fillMeshHoles(const std::shared_ptr<host::Mesh>& mesh, int maxTrisToAdd);
};

// Fills the holes of every mesh filter below it when it starts.
class FillMeshHolesOnStart : public host::Component {
    HOST_COMPONENT(FillMeshHolesOnStart, host::Component)
public:
    void start() override;
};

class FillMeshHolesOnInspectorButton : public host::Component {
    HOST_COMPONENT(FillMeshHolesOnInspectorButton, host::Component)
public:
    bool bfillNextHole = false;
    bool bfillNextHoleX5 = false;
    bool bfillNextHoleX10 = false;
    bool bfillNextHoleX15 = false;

    void fillNextHoles(int cnt);  // every mesh filter below it: at most cnt new triangles each
    void fillNextHole() { fillNextHoles(1); }
    void fillNextHoleX5() { fillNextHoles(5); }
    void fillNextHoleX10() { fillNextHoles(10); }
    void fillNextHoleX15() { fillNextHoles(15); }
    static void describe(host::TypeBuilder<FillMeshHolesOnInspectorButton>& t);
};

// Does nothing at start or per frame.
class G3FillMeshHolesOnStart : public host::Component {
    HOST_COMPONENT(G3FillMeshHolesOnStart, host::Component)
};

// Shows its object's mesh filled and unfilled in turn, one second each.
class HoleFillingTester : public host::Component {
    HOST_COMPONENT(HoleFillingTester, host::Component)
public:
    host::Ref<host::SceneObject> filled;    // weak; made at start
    host::Ref<host::SceneObject> original;  // weak; made at start
    float timeLeft = 0;                     // [Units: s]

    void start() override;
    void update() override;
    host::SceneObject* cloneMeshObject(const std::string& s);  // copy of the mesh, own materials, parented
    static void describe(host::TypeBuilder<HoleFillingTester>& t);
};

// Runs the fill over every mesh filter in the hierarchy (active objects), each taking the result as its mesh.
void fillHolesBelow(host::Component& root, int maxTrisToAdd);

}  // namespace meshproc
