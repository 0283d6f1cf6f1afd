// Level-of-detail groups for objects whose variants are children named after them with "_lod0" to
// "_lod5", with fixed transition heights; and the triangle-count reducer buttons, which change nothing.
#pragma once

#include "host/core/Object.h"
#include "host/render/MeshFilter.h"

namespace meshproc {

class AddMissingLODGroups : public host::Component {
    HOST_COMPONENT(AddMissingLODGroups, host::Component)
public:
    static constexpr float kHeights[6] = {0.1f, 0.05f, 0.025f, 0.01f, 0.005f, 0.001f};  // by suffix

    bool bAddGroupsForLODs = false;

    void AddGroupsForLODs();                       // logs "Generated <count> lod objects."
    int addMissingLODGroups_r(host::Transform& t);  // groups set up in t's hierarchy
    void disableCollidersAndNav(host::Transform& t);
    void disableColliders(host::Transform& t);  // destroys every collider of t and below at once
    void disableNav(host::Transform&) {}

    static void describe(host::TypeBuilder<AddMissingLODGroups>& t);
};

class G3LODReducer : public host::Component {
    HOST_COMPONENT(G3LODReducer, host::Component)
public:
    bool bReduceTriangleCountBy10 = false, bReduceTriangleCountBy5 = false, bReduceTriangleCountBy25 = false,
         bReduceTriangleCountBy100 = false;

    void ReduceTriangleCountBy10() { reduceTriangleCountByDelta(10); }
    void ReduceTriangleCountBy5() { reduceTriangleCountByDelta(5); }
    void ReduceTriangleCountBy25() { reduceTriangleCountByDelta(25); }
    void ReduceTriangleCountBy100() { reduceTriangleCountByDelta(100); }
    void reduceTriangleCountByDelta(int delta);  // visits the mesh filters below; changes no mesh
    void reduceToTriangleCount(int triCount);
    void reduceToTriangleCount(host::MeshFilter&, int) {}

    static void describe(host::TypeBuilder<G3LODReducer>& t);
};

}  // namespace meshproc
