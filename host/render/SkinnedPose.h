// The vertices of a skinned renderer deformed by its bones: what drawing reads in place of the mesh's
// own positions and normals.
#pragma once

#include <cstdint>
#include <vector>

#include "host/math/Vector.h"

namespace host {

struct SkinnedPose {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;  // empty when the mesh has none
    uint64_t revision = 0;         // grows with every new pose
};

}  // namespace host
