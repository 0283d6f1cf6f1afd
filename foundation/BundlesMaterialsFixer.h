// Re-binds materials to the host's shaders by name, for content loaded from packed bundles.
#pragma once

#include <vector>

#include "host/core/Object.h"
#include "host/render/Renderer.h"

class BundlesMaterialsFixer {
public:
    static void fixAllSceneMaterials();  // the sky material and every renderer of the loaded scenes
    static void fixMaterialsFromObject(
        host::SceneObject* object);  // it and all descendants, inactive ones too
    // Each shared material that exists and has a shader takes the shader found under that name;
    // when none is found the material keeps the one it has.
    static void fixRenderers(const std::vector<host::Renderer*>& renderers);
};
