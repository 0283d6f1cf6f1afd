/*
 * Gathers the skinned renderers around an object into smRenderers and joins their meshes into one
 * renderer on that object. The list is the state the steps share: a setup call clears and refills
 * it, doMerge reorders and reads it, and fDisableUsedSMGameObjects then hides the sources, which
 * the merge itself leaves visible. The marker half stores the mesh a filter currently shows, so it
 * has to run before a combined mesh takes that place. Problems are reported through the log rather
 * than thrown.
 */
#include "host/anim/SkinnedMeshCombiner.h"

#include <utility>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/MeshFilter.h"

namespace host {

HOST_REGISTER(SkinnedMeshCombiner)
HOST_REGISTER(UncombinedMeshRef)
HOST_REGISTER(UncombinedMeshRefAdder)

// ---- SkinnedMeshCombiner -------------------------------------------------------------------

void SkinnedMeshCombiner::describe(TypeBuilder<SkinnedMeshCombiner>& t) {
    t.field("smRenderers", &SkinnedMeshCombiner::smRenderers)
        .field("SetupLeftArm", &SkinnedMeshCombiner::SetupLeftArm)
        .field("SetupRightArm", &SkinnedMeshCombiner::SetupRightArm)
        .field("SetupArms", &SkinnedMeshCombiner::SetupArms)
        .field("GetAllSMsInMyParent", &SkinnedMeshCombiner::GetAllSMsInMyParent)
        .field("DisableUsedSMGameObjects", &SkinnedMeshCombiner::DisableUsedSMGameObjects)
        .field("TestMergeMeshes", &SkinnedMeshCombiner::TestMergeMeshes);
    // Both spellings of an operation lead to the same function. The plain ones repeat the names of
    // the bool fields above, which serve as inspector buttons, so a renamed field needs its method
    // renamed too.
    t.method("SetupLeftArm", &SkinnedMeshCombiner::fSetupLeftArm)
        .method("SetupRightArm", &SkinnedMeshCombiner::fSetupRightArm)
        .method("SetupArms", &SkinnedMeshCombiner::fSetupArms)
        .method("GetAllSMsInMyParent", &SkinnedMeshCombiner::fGetAllSMsInMyParent)
        .method("DisableUsedSMGameObjects", &SkinnedMeshCombiner::fDisableUsedSMGameObjects)
        .method("TestMergeMeshes", &SkinnedMeshCombiner::fTestMergeMeshes)
        .method("fSetupLeftArm", &SkinnedMeshCombiner::fSetupLeftArm)
        .method("fSetupRightArm", &SkinnedMeshCombiner::fSetupRightArm)
        .method("fSetupArms", &SkinnedMeshCombiner::fSetupArms)
        .method("fGetAllSMsInMyParent", &SkinnedMeshCombiner::fGetAllSMsInMyParent)
        .method("fDisableUsedSMGameObjects", &SkinnedMeshCombiner::fDisableUsedSMGameObjects)
        .method("fTestMergeMeshes", &SkinnedMeshCombiner::fTestMergeMeshes);
}

// Walks up from a's parent until b or the top of the hierarchy is met. Starting at the parent
// makes the test strict, so two pieces with the same root bone count as unrelated in either order.
bool SkinnedMeshCombiner::isBParentOfA(const Transform* a, const Transform* b) {
    if (!a || !b) return false;
    for (const Transform* t = a->parent(); t; t = t->parent())
        if (t == b) return true;
    return false;
}

// Works in two passes: the first checks the pieces and adds up sizes, the second copies. The
// object's own renderer is touched only after both, so a failed merge leaves an earlier result in
// place.
SkinnedMeshRenderer* SkinnedMeshCombiner::doMerge(bool /*bExitGUI*/, bool bReuseOldRen) {
    const std::string who = "SkinnedMeshCombiner on " + sceneObject().name();
    // 1. Parents before children: neighbour swaps until a pass changes nothing.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 1; i < smRenderers.size(); ++i) {
            SkinnedMeshRenderer* prev = smRenderers[i - 1].get();
            SkinnedMeshRenderer* cur = smRenderers[i].get();
            // Swaps when the later piece's root bone is an ancestor of the earlier one's. With
            // nested roots, hand, forearm, upper arm becomes forearm, upper arm, hand after one
            // pass and upper arm, forearm, hand after the second; a third finds nothing and ends
            // the loop. Pairs with equal, unrelated or missing root bones stay put, which keeps
            // the loop from swapping forever.
            if (prev && cur && isBParentOfA(prev->rootBone().get(), cur->rootBone().get())) {
                std::swap(smRenderers[i - 1], smRenderers[i]);
                swapped = true;
            }
        }
    }
    if (smRenderers.empty()) {
        Log::error(who + ": no pieces to merge");
        return nullptr;
    }
    // Every piece must be there with a full set of texture coordinates, normals and bone weights.
    size_t vertexTotal = 0, indexTotal = 0, bindTotal = 0;
    // The copy loop below dereferences the pieces and indexes their arrays by vertex without
    // further tests, so a requirement dropped here would need a guard there. A null piece has no
    // object name and is reported by its position after the reordering, counted from 0.
    for (size_t p = 0; p < smRenderers.size(); ++p) {
        SkinnedMeshRenderer* r = smRenderers[p].get();
        const Mesh* m = r ? r->sharedMesh().get() : nullptr;
        std::string piece = r ? r->sceneObject().name() : "piece " + std::to_string(p);
        const char* lacks = !r ? "no renderer" : !m ? "no mesh" : nullptr;
        if (!lacks) {
            size_t n = size_t(m->vertexCount());
            if (m->uv(0).size() != n) lacks = "no texture coordinate for every vertex";
            else if (m->normals().size() != n) lacks = "no normal for every vertex";
            else if (m->boneWeights().size() != n) lacks = "no bone weight for every vertex";
        }
        if (lacks) {
            Log::error(who + ": " + piece + " has " + lacks + "; nothing merged");
            return nullptr;
        }
        if (r->bones().size() != m->bindPoses().size())
            Log::warning(who + ": " + piece + " has " + std::to_string(r->bones().size()) + " bones for " +
                         std::to_string(m->bindPoses().size()) + " bind poses");
        vertexTotal += size_t(m->vertexCount());
        indexTotal += size_t(m->indexCount());
        bindTotal += m->bindPoses().size();
    }

    // These two are sized at once because they are written by position; the vertex and triangle
    // arrays are only reserved and grow by push_back.
    std::vector<Ref<Transform>> bones(bindTotal);
    std::vector<Matrix4x4> binds(bindTotal);
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<Vector4> tangents;
    std::vector<BoneWeight> weights;
    std::vector<int32_t> triangles;
    positions.reserve(vertexTotal);
    normals.reserve(vertexTotal);
    uvs.reserve(vertexTotal);
    tangents.reserve(vertexTotal);
    weights.reserve(vertexTotal);
    triangles.reserve(indexTotal);
    size_t bindOffset = 0;
    int32_t boneOffset = 0, vertexOffset = 0;
    for (const auto& ref : smRenderers) {
        const SkinnedMeshRenderer& r = *ref.get();
        const Mesh& m = *r.sharedMesh();
        for (size_t j = 0; j < m.bindPoses().size(); ++j) {
            bones[bindOffset + j] = j < r.bones().size() ? r.bones()[j] : Ref<Transform>();
            binds[bindOffset + j] = m.bindPoses()[j];
        }
        bindOffset += m.bindPoses().size();
        size_t n = size_t(m.vertexCount());
        // Tangents are the one optional vertex array. A piece without a full set gets a constant
        // filler, so the merged tangents stay parallel to the positions of the pieces that follow.
        bool hasTangents = m.tangents().size() == n;
        for (size_t v = 0; v < n; ++v) {
            positions.push_back(m.vertices()[v]);
            uvs.push_back(m.uv(0)[v]);
            normals.push_back(m.normals()[v]);
            tangents.push_back(hasTangents ? m.tangents()[v] : Vector4(1, 1, 1, 1));
            BoneWeight w = m.boneWeights()[v];
            for (int32_t& b : w.boneIndex) b += boneOffset;
            weights.push_back(w);
        }
        boneOffset += int32_t(r.bones().size());
        // Triangle indices count from the piece's own first vertex. After a first piece of 100
        // vertices, index 7 of the second becomes 107.
        for (int32_t i : m.triangles()) triangles.push_back(i + vertexOffset);
        vertexOffset += int32_t(n);
    }

    auto mesh = Mesh::create("Combined");
    mesh->setVertices(std::move(positions));
    mesh->setUV(0, std::move(uvs));
    mesh->setNormals(std::move(normals));
    mesh->setTangents(std::move(tangents));
    mesh->setBindPoses(std::move(binds));
    mesh->setBoneWeights(std::move(weights));
    mesh->setTriangles(std::move(triangles));

    // The front piece after reordering, not necessarily the one listed first. Its root bone and
    // material are copied out before the destroy below, since the renderer being replaced may
    // itself be in the list.
    const SkinnedMeshRenderer& first = *smRenderers.front().get();
    Ref<Transform> rootBone = first.rootBone();
    std::shared_ptr<Material> material = first.sharedMaterial();
    SkinnedMeshRenderer* target = sceneObject().getComponent<SkinnedMeshRenderer>();
    if (target && !bReuseOldRen) {
        destroyNow(target);
        target = nullptr;
    }
    if (!target) target = &sceneObject().addComponent<SkinnedMeshRenderer>();
    // A reused renderer has just its mesh, bones, root bone and materials replaced; nothing else
    // on it is set here. The materials of the later pieces are not carried over.
    target->setSharedMesh(std::move(mesh));
    target->setBones(std::move(bones));
    target->setRootBone(rootBone);
    target->setSharedMaterials({material});
    return target;
}

// Clears first, so without a parent the list ends up empty and doMerge refuses it. A name with no
// matching child is skipped, but a child lacking a skinned renderer still adds a null entry, which
// makes doMerge fail and name its position.
void SkinnedMeshCombiner::setupFromChildren(const std::vector<const char*>& names) {
    smRenderers.clear();
    Transform* parent = transform().parent();
    if (!parent) return;
    for (const char* n : names)
        if (Transform* child = parent->find(n)) smRenderers.emplace_back(child->sceneObject().getComponent<SkinnedMeshRenderer>());
}

void SkinnedMeshCombiner::fSetupLeftArm() { setupFromChildren({"mesh_L_UpperArm", "mesh_L_Forearm", "mesh_L_Hand"}); }
void SkinnedMeshCombiner::fSetupRightArm() { setupFromChildren({"mesh_R_UpperArm", "mesh_R_Forearm", "mesh_R_Hand"}); }
// The right upper arm leads the list, so its root bone and material are the ones used unless the
// reordering brings another piece to the front.
void SkinnedMeshCombiner::fSetupArms() {
    setupFromChildren({"mesh_R_UpperArm", "mesh_R_Forearm", "mesh_R_Hand", "mesh_L_UpperArm", "mesh_L_Forearm",
                       "mesh_L_Hand"});
}

// Leaves out our own renderer because it may hold an earlier merge, which would otherwise be
// merged into itself again. Inactive pieces are not found, so gathering after
// fDisableUsedSMGameObjects misses those it switched off.
void SkinnedMeshCombiner::fGetAllSMsInMyParent() {
    smRenderers.clear();
    Transform* parent = transform().parent();
    if (!parent) return;
    const SkinnedMeshRenderer* own = getComponent<SkinnedMeshRenderer>();
    for (SkinnedMeshRenderer* r : parent->sceneObject().getComponentsInChildren<SkinnedMeshRenderer>(false))
        if (r != own) smRenderers.emplace_back(r);
}

// Keeps the list as it is; doMerge does not look at whether a piece is active, so the same list
// can be merged again afterwards. Null entries are skipped.
void SkinnedMeshCombiner::fDisableUsedSMGameObjects() {
    for (const auto& ref : smRenderers)
        if (SkinnedMeshRenderer* r = ref.get()) r->sceneObject().setActive(false);
}

// ---- UncombinedMeshRef ---------------------------------------------------------------------

void UncombinedMeshRef::describe(TypeBuilder<UncombinedMeshRef>& t) {
    assetField(t, "originalMesh", &UncombinedMeshRef::originalMesh);
    t.field("PrintLightmapCoordsCount", &UncombinedMeshRef::PrintLightmapCoordsCount)
        .field("bSaveOriginalMeshRef", &UncombinedMeshRef::bSaveOriginalMeshRef);
    // As with the combiner, each button field has a method of exactly its own name, hence the
    // extra alias with the b prefix.
    t.method("PrintLightmapCoordsCount", &UncombinedMeshRef::fPrintLightmapCoordsCount)
        .method("fPrintLightmapCoordsCount", &UncombinedMeshRef::fPrintLightmapCoordsCount)
        .method("SaveOriginalMeshRef", &UncombinedMeshRef::SaveOriginalMeshRef)
        .method("bSaveOriginalMeshRef", &UncombinedMeshRef::SaveOriginalMeshRef);
}

// An existing marker is overwritten, not kept: calling this again once the filter shows a combined
// mesh would replace the remembered source with the combined one.
void UncombinedMeshRef::automaticallyAddFor(MeshFilter* mf) {
    if (!mf) return;
    auto* marker = mf->getComponent<UncombinedMeshRef>();
    if (!marker) marker = &mf->sceneObject().addComponent<UncombinedMeshRef>();
    marker->originalMesh = mf->sharedMesh();
}

// A renderer without a filter on its object ends in the null check of the other overload, so
// nothing is added.
void UncombinedMeshRef::automaticallyAddFor(MeshRenderer* mrToUse) {
    if (!mrToUse) return;
    automaticallyAddFor(mrToUse->getComponent<MeshFilter>());
}

// The manual counterpart for this marker's own object. Unlike automaticallyAddFor it also insists
// on a mesh renderer, and it logs why nothing was saved; originalMesh keeps its old value in those
// cases.
void UncombinedMeshRef::SaveOriginalMeshRef() {
    const std::string prefix = "[SaveOriginalMeshRef] ";
    if (!getComponent<MeshRenderer>()) return Log::info(prefix + sceneObject().name() + " has no mesh renderer");
    MeshFilter* mf = getComponent<MeshFilter>();
    if (!mf) return Log::info(prefix + sceneObject().name() + " has no mesh filter");
    originalMesh = mf->sharedMesh();
    Log::info(prefix + "Saved!");
}

// Reports on the mesh the filter shows now, not on originalMesh. Lightmap coordinates are the
// second texture coordinate set, index 1; a missing mesh and a mesh without that set give the same
// message.
void UncombinedMeshRef::fPrintLightmapCoordsCount() {
    const std::string prefix = "[PrintLightmapCoordsCount] ";
    if (!getComponent<MeshRenderer>()) return Log::info(prefix + sceneObject().name() + " has no mesh renderer");
    MeshFilter* mf = getComponent<MeshFilter>();
    if (!mf) return Log::info(prefix + sceneObject().name() + " has no mesh filter");
    const Mesh* m = mf->sharedMesh().get();
    if (!m || !m->hasUV(1)) return Log::info(prefix + "NO LIGHTMAP COORDS!");
    Log::info(prefix + "mesh " + m->name() + " has " + std::to_string(m->uv(1).size()) + " lightmap coords!");
}

// ---- UncombinedMeshRefAdder ----------------------------------------------------------------

void UncombinedMeshRefAdder::describe(TypeBuilder<UncombinedMeshRefAdder>& t) {
    t.field("addUncombinedMeshRefsToChilrenMeshRenderers",
            &UncombinedMeshRefAdder::addUncombinedMeshRefsToChilrenMeshRenderers);
    t.method("addUncombinedMeshRefsToChilrenMeshRenderers",
             &UncombinedMeshRefAdder::faddUncombinedMeshRefsToChilrenMeshRenderers)
        .method("faddUncombinedMeshRefsToChilrenMeshRenderers",
                &UncombinedMeshRefAdder::faddUncombinedMeshRefsToChilrenMeshRenderers);
}

// Goes by mesh filters, so a static object is marked even without a renderer. The count covers
// refreshed markers as well as new ones: three static filters, one already marked, log 3.
void UncombinedMeshRefAdder::faddUncombinedMeshRefsToChilrenMeshRenderers() {
    int count = 0;
    for (MeshFilter* mf : sceneObject().getComponentsInChildren<MeshFilter>(false))
        if (mf->sceneObject().isStatic()) {
            UncombinedMeshRef::automaticallyAddFor(mf);
            ++count;
        }
    Log::info("Ensured that " + std::to_string(count) + " has MeshRef");
}

}  // namespace host
