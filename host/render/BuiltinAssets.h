// Assets the host holds by name for scene files that no bundle or game resolver answered: the
// primitive meshes ("Cube", "Sphere", "Capsule", "Cylinder", "Plane") and the materials described
// in the content folder's materials/<name>.json ({"shader", "color", "colors", "floats",
// "renderQueue"}). Each is made once and shared.
#pragma once

#include <string_view>

#include "host/core/Handle.h"

namespace host {

struct TypeInfo;

// The asset's handle, or none when the host has no such asset of that type (null type: any).
Handle builtinAsset(const TypeInfo* type, std::string_view name);

}  // namespace host
