// A face's stored texture projection, and the materials a brush's default, wall, top and bottom faces get.
#pragma once

#include "geometry/Material.h"
#include "geometry/dVec.h"

namespace geom {

struct TexCoordsDef {
    dVec3 axis1;          // direction of V
    dVec3 axis2;          // direction of U
    double scale = 0;     // [Units: m] per texture repeat
    dVec3 corner;         // world point where U = V = 0
    double traveled = 0;  // carried; no projection reads it
};

// Set on a scene object in the editor; the object model adds the component side of it.
struct BrushMaterials {
    MaterialPtr defaultMaterial;
    MaterialPtr wallsMaterial;
    MaterialPtr topMaterial;
    MaterialPtr bottomMaterial;
};

}  // namespace geom
