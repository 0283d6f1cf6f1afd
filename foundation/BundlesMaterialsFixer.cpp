/*
 * Looks up each material's shader by its own name and sets the one the host finds, for the skybox
 * and renderers of all scenes or of one object's subtree.
 */
#include "foundation/BundlesMaterialsFixer.h"

#include "host/core/World.h"
#include "host/render/Lighting.h"
#include "host/render/Material.h"

void BundlesMaterialsFixer::fixAllSceneMaterials() {
    if (std::shared_ptr<host::Material> sky = host::RenderSettings::skybox(); sky && sky->shader())
        if (auto found = host::Shader::find(sky->shader()->name())) sky->setShader(found);
    fixRenderers(host::world().findObjectsOfType<host::Renderer>(true));
}

void BundlesMaterialsFixer::fixMaterialsFromObject(host::SceneObject* object) {
    if (!object) return;
    fixRenderers(object->getComponentsInChildren<host::Renderer>(true));
}

// Works on the shared materials, so the change reaches every renderer using the same one.
void BundlesMaterialsFixer::fixRenderers(const std::vector<host::Renderer*>& renderers) {
    for (host::Renderer* r : renderers) {
        if (!r) continue;
        for (const auto& m : r->sharedMaterials()) {
            if (!m || !m->shader()) continue;
            // When no shader has that name, the material keeps its current one.
            if (auto found = host::Shader::find(m->shader()->name())) m->setShader(found);
        }
    }
}
