// Assets the host holds by name for scene files that no bundle or game resolver answered: the
// primitive meshes ("Cube", "Sphere", "Capsule", "Cylinder", "Plane"), the textures the host makes
// (BuiltinTextures.h) and the materials described in the content folder's materials/<name>.json
// ({"shader", "color", "colors", "floats", "textures" (of the host's by name), "renderQueue"}). Each is made once and shared. A host part may answer names of its own asset type
// (the audio part: sound clips), so scene files can name those too.
#pragma once

#include <functional>
#include <string_view>

#include "host/core/Handle.h"

namespace host {

struct TypeInfo;

// The asset's handle, or none when the host has no such asset of that type (null type: any).
Handle builtinAsset(const TypeInfo* type, std::string_view name);

// Answers names asked for as that exact type (never for "any"); replaces an earlier lookup of that type.
// The lookup keeps its assets alive and warns about the names it cannot answer.
using AssetLookup = std::function<Handle(std::string_view name)>;
void registerAssetLookup(const TypeInfo* type, AssetLookup lookup);

}  // namespace host
