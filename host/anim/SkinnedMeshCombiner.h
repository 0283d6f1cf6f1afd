// Merging skinned pieces that share one skeleton (the body parts of a character) into one skinned
// mesh with one submesh, one bone list and one material, so a character draws in one call; and the
// marker that remembers the unmerged source mesh of an object whose filter shows a merged mesh.
#pragma once

#include <memory>
#include <vector>

#include "host/core/Object.h"
#include "host/render/Mesh.h"
#include "host/render/Renderer.h"

namespace host {

class MeshFilter;

class SkinnedMeshCombiner : public Component {
    HOST_COMPONENT(SkinnedMeshCombiner, Component)
public:
    std::vector<Ref<SkinnedMeshRenderer>> smRenderers;  // weak: the pieces; doMerge reorders them in place
    // Inspector buttons, each running the operation of its name.
    bool SetupLeftArm = false, SetupRightArm = false, SetupArms = false, GetAllSMsInMyParent = false,
         DisableUsedSMGameObjects = false, TestMergeMeshes = false;

    // Merges smRenderers into the skinned mesh renderer of this object and answers it: a new mesh named
    // "Combined" (positions, first texture coordinates, normals, tangents, bone weights, bind poses, one
    // triangle list), the pieces' bones in order, the first piece's root bone and material. bExitGUI has
    // no effect. With bReuseOldRen an existing renderer is kept, else replaced at once by a new one.
    // Null, with an error, when the list is empty or a piece lacks texture coordinates, normals or bone
    // weights for a vertex (the pieces are only reordered then). The pieces themselves are left as they are.
    SkinnedMeshRenderer* doMerge(bool bExitGUI, bool bReuseOldRen);

    // Fill smRenderers with the skinned renderers of the named direct children of this object's parent:
    // left "mesh_L_UpperArm", "mesh_L_Forearm", "mesh_L_Hand"; right the same with R; both: right then left.
    void fSetupLeftArm();
    void fSetupRightArm();
    void fSetupArms();
    void fGetAllSMsInMyParent();  // every active skinned renderer under the parent (it included) but our own
    void fDisableUsedSMGameObjects();  // deactivates every piece's object
    void fTestMergeMeshes() { doMerge(false, false); }

    // Whether b is a strict ancestor of a (a itself is not compared). False for nulls.
    static bool isBParentOfA(const Transform* a, const Transform* b);

    static void describe(TypeBuilder<SkinnedMeshCombiner>& t);

private:
    void setupFromChildren(const std::vector<const char*>& names);
};

// Remembers the mesh a renderer showed before meshes were combined for batching; hit tests use it.
class UncombinedMeshRef : public Component {
    HOST_COMPONENT(UncombinedMeshRef, Component)
public:
    std::shared_ptr<Mesh> originalMesh;  // shared
    bool PrintLightmapCoordsCount = false, bSaveOriginalMeshRef = false;  // inspector buttons

    // The filter's object gets a marker (added when missing) holding the filter's current shared mesh.
    static void automaticallyAddFor(MeshFilter* mf);
    static void automaticallyAddFor(MeshRenderer* mrToUse);  // through the filter on the renderer's object
    void SaveOriginalMeshRef();
    void fPrintLightmapCoordsCount();

    static void describe(TypeBuilder<UncombinedMeshRef>& t);
};

// Puts an UncombinedMeshRef on the static objects below it.
class UncombinedMeshRefAdder : public Component {
    HOST_COMPONENT(UncombinedMeshRefAdder, Component)
public:
    bool addUncombinedMeshRefsToChilrenMeshRenderers = false;  // inspector button

    void faddUncombinedMeshRefsToChilrenMeshRenderers();

    static void describe(TypeBuilder<UncombinedMeshRefAdder>& t);
};

}  // namespace host
