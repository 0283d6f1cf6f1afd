/*
 * Builds level-of-detail groups for a hierarchy whose variants are recognised by child names. The
 * walk starts at the component's own transform and goes down until it meets an object with a
 * "_lod1" child; that object gets a group and its subtree is not searched further. The lower
 * variants lose their colliders on the way. The reducer component at the end only walks mesh
 * filters.
 */
#include "meshproc/AddMissingLODGroups.h"

#include <string>
#include <vector>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/Renderer.h"
#include "meshproc/LODTool.h"

namespace meshproc {

namespace {

std::vector<host::Ref<host::Renderer>> meshRenderersBelow(host::SceneObject& go, bool includeChildren) {
    std::vector<host::Ref<host::Renderer>> out;
    if (includeChildren) {
        for (auto* r : go.getComponentsInChildren<host::MeshRenderer>(true)) out.push_back(r);
    } else {
        for (auto* r : go.getComponents<host::MeshRenderer>()) out.push_back(r);
    }
    return out;
}

}  // namespace

void AddMissingLODGroups::AddGroupsForLODs() {
    int count = addMissingLODGroups_r(transform());
    host::Log::info("Generated " + std::to_string(count) + " lod objects.");
}

// The "_lod1" child decides: for an object named Rock, a child Rock_lod1 makes it a group and
// counts as 1. Without it, even if Rock_lod0 exists, the result is the sum over the children.
int AddMissingLODGroups::addMissingLODGroups_r(host::Transform& t) {
    host::SceneObject& go = t.sceneObject();
    host::Transform* suffixed[6];
    for (int i = 0; i < 6; ++i) suffixed[i] = t.find(go.name() + "_lod" + std::to_string(i));
    if (!suffixed[1]) {
        int sum = 0;
        const std::vector<host::Transform*> children = t.children();
        for (host::Transform* c : children) sum += addMissingLODGroups_r(*c);
        return sum;
    }
    host::LODGroup& group = lodGroupOf(go);
    std::vector<host::LOD> levels;
    // Without a "_lod0" child the object's own renderers form the nearest level. Its children are
    // left out there, because they include the coarser variants.
    levels.emplace_back(kHeights[0], suffixed[0] ? meshRenderersBelow(suffixed[0]->sceneObject(), true)
                                                 : meshRenderersBelow(go, false));
    // A missing suffix is skipped, but heights stay tied to the suffix: with _lod1 and _lod3 only,
    // the levels get 0.1, 0.05 and 0.01. Only suffixes 1 to 5 lose colliders, so the nearest level
    // keeps its own.
    for (int i = 1; i < 6; ++i) {
        if (!suffixed[i]) continue;
        levels.emplace_back(kHeights[i], meshRenderersBelow(suffixed[i]->sceneObject(), true));
        disableCollidersAndNav(*suffixed[i]);
    }
    group.setLODs(std::move(levels));
    return 1;
}

void AddMissingLODGroups::disableCollidersAndNav(host::Transform& t) {
    disableColliders(t);
    disableNav(t);
}

void AddMissingLODGroups::disableColliders(host::Transform& t) {
    for (host::Collider* c : t.sceneObject().getComponentsInChildren<host::Collider>(true)) host::destroyNow(c);
}

void AddMissingLODGroups::describe(host::TypeBuilder<AddMissingLODGroups>& t) {
    t.field("bAddGroupsForLODs", &AddMissingLODGroups::bAddGroupsForLODs);
    t.method("AddGroupsForLODs", &AddMissingLODGroups::AddGroupsForLODs);
}

void G3LODReducer::reduceTriangleCountByDelta(int) {
    for (auto* mf : sceneObject().getComponentsInChildren<host::MeshFilter>()) (void)mf;
}

void G3LODReducer::reduceToTriangleCount(int triCount) {
    for (auto* mf : sceneObject().getComponentsInChildren<host::MeshFilter>()) reduceToTriangleCount(*mf, triCount);
}

void G3LODReducer::describe(host::TypeBuilder<G3LODReducer>& t) {
    using C = G3LODReducer;
    t.field("bReduceTriangleCountBy10", &C::bReduceTriangleCountBy10)
        .field("bReduceTriangleCountBy5", &C::bReduceTriangleCountBy5)
        .field("bReduceTriangleCountBy25", &C::bReduceTriangleCountBy25)
        .field("bReduceTriangleCountBy100", &C::bReduceTriangleCountBy100);
    t.method("ReduceTriangleCountBy10", &C::ReduceTriangleCountBy10)
        .method("ReduceTriangleCountBy5", &C::ReduceTriangleCountBy5)
        .method("ReduceTriangleCountBy25", &C::ReduceTriangleCountBy25)
        .method("ReduceTriangleCountBy100", &C::ReduceTriangleCountBy100);
}

}  // namespace meshproc
