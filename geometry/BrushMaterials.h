// A face's stored texture projection, and the materials a brush's default, wall, top and bottom faces get.
#pragma once

#include "geometry/Material.h"
#include "geometry/dVec.h"
#include "host/core/Object.h"
#include "host/render/Material.h"

namespace geom {

struct TexCoordsDef {
    dVec3 axis1;          // direction of V
    dVec3 axis2;          // direction of U
    double scale = 0;     // [Units: m] per texture repeat
    dVec3 corner;         // world point where U = V = 0
    double traveled = 0;  // carried; no projection reads it
};

// The render materials a brush made from this object's outline or brush takes for its default,
// wall, top and bottom faces; each may be none. Set in the scene editor.
class BrushMaterials : public host::Component {
    HOST_COMPONENT(BrushMaterials, host::Component)
public:
    std::shared_ptr<host::Material> defaultMaterial;
    std::shared_ptr<host::Material> wallsMaterial;
    std::shared_ptr<host::Material> topMaterial;
    std::shared_ptr<host::Material> bottomMaterial;

    static void describe(host::TypeBuilder<BrushMaterials>& t);
};

}  // namespace geom
