// A face's stored texture projection.
#pragma once

#include "geometry/dVec.h"

namespace geom {

struct TexCoordsDef {
    dVec3 axis1;          // direction of V
    dVec3 axis2;          // direction of U
    double scale = 0;     // [Units: m] per texture repeat
    dVec3 corner;         // world point where U = V = 0
    double traveled = 0;  // carried; no projection reads it
};

}  // namespace geom
