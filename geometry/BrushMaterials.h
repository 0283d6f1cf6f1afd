// A face's stored texture projection, and the materials a brush's default, wall, top and bottom faces get.
#pragma once

#include "geometry/Material.h"
#include "geometry/dVec.h"
#include "host/core/Object.h"

namespace geom {

struct TexCoordsDef {
    dVec3 axis1;          // direction of V
    dVec3 axis2;          // direction of U
    double scale = 0;     // [Units: m] per texture repeat
    dVec3 corner;         // world point where U = V = 0
    double traveled = 0;  // carried; no projection reads it
};

// The materials a brush made from this object's outline or brush takes. Set in code for now: they
// become scene fields once the host has material assets.
class BrushMaterials : public host::Component {
    HOST_COMPONENT(BrushMaterials, host::Component)
public:
    MaterialPtr defaultMaterial;
    MaterialPtr wallsMaterial;
    MaterialPtr topMaterial;
    MaterialPtr bottomMaterial;
};

}  // namespace geom
