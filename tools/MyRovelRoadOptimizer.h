// An editor tool on the root of a generated road network: strips extra overlay materials from shoulders,
// markers and tiled extensions, hides the road cut meshes and swaps every barrel for a copy of a template.
#pragma once

#include <vector>

#include "host/core/Object.h"

namespace host {
class MeshRenderer;
}

class MyRovelRoadOptimizer : public host::Component {
    HOST_COMPONENT(MyRovelRoadOptimizer, host::Component)
public:
    host::Ref<host::SceneObject> pfb_barrel7;  // weak: the template every barrel becomes
    bool bOptimizeRovelRoads = false;          // button of OptimizeRovelRoads

    void OptimizeRovelRoads();
    void removeDetailOverlay(const std::vector<host::SceneObject*>& list);
    void removeDetailOverlay(host::SceneObject& t);
    void removeDetailOverlay(host::MeshRenderer& mr);  // keeps the first material only
    void disableMeshRenderers(const std::vector<host::SceneObject*>& list);
    void disableMeshRenderer(host::SceneObject& t);
    void replaceWithPrefab(std::vector<host::SceneObject*>& barrs, const host::SceneObject* pfb);
    static void describe(host::TypeBuilder<MyRovelRoadOptimizer>& t);
};
