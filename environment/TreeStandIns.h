// Our own trees: trunk and crown meshes from the mesh builder for the three tree kinds that have
// billboards, and billboard materials painted to the same outline (a 20 m square frame, the tree
// standing at its bottom centre, as the billboards are placed).
#pragma once

#include <memory>

#include "environment/TreeBillboard.h"
#include "host/math/Math.h"

namespace host {
class Material;
class Mesh;
}  // namespace host

struct TreeShape {
    float trunkHeight, trunkRadius;  // [Units: m]
    float crownBottom, crownTop, crownRadius;
    bool cone;  // else a rounded crown
};

class TreeStandIns {
public:
    static const TreeShape& shape(TreeType t);
    // Submesh 0 the trunk, 1 the crown; one shared mesh per kind.
    static std::shared_ptr<host::Mesh> mesh(TreeType t);
    static std::shared_ptr<host::Material> billboardMaterial(TreeType t);
};

// Gives its object the stand-in tree of its kind (a mesh filter and a renderer with bark and leaves)
// when it wakes: tree prefabs of terrains and the trees of maps.
class TreeStandInShape : public host::Component {
    HOST_COMPONENT(TreeStandInShape, host::Component)
public:
    TreeType treeType = TreeType::BaumLD0;
    bool prototypeOnly = false;  // a terrain's tree prototype: drawn only at the terrain's trees
    void awake() override;
    static void describe(host::TypeBuilder<TreeStandInShape>& t);
};
