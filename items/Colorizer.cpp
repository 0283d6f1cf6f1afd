/*
 * Swaps the materials of a renderer tree for tinted copies and back. Both directions share one
 * static list: tinting adds an entry with original, copy and colour, and untinting finds the
 * original by the copy's pointer. Objects therefore need not remember their own materials.
 */
#include "items/Colorizer.h"

#include "host/core/Object.h"
#include "host/render/Material.h"
#include "host/render/Renderer.h"

using host::Material;

std::shared_ptr<Material> Colorizer::registerColoredMat(const std::shared_ptr<Material>& in_mat, host::Color c) {
    if (!in_mat) return nullptr;
    std::shared_ptr<Material> base = decolorizeMat(in_mat);  // never tint a tinted copy again
    for (const ColoredMatVersion& v : coloredMats)
        if (v.original == base && v.col == c) return v.colored;
    // The tint goes on a copy, so other objects sharing the original keep their look.
    std::shared_ptr<Material> copy = base->copy();
    copy->setColor(c);
    if (const std::shared_ptr<host::Shader>& sh = copy->shader()) {
        // The mobile shaders have no main colour; their desktop twins do.
        if (sh->name() == "Mobile/Diffuse")
            copy->setShader(host::Shader::find("Legacy Shaders/Diffuse Fast"));
        else if (sh->name() == "Mobile/Bumped Diffuse")
            copy->setShader(host::Shader::find("Legacy Shaders/Bumped Diffuse"));
    }
    // The untinted base is stored, so asking for red on a green copy yields a red copy of the
    // original.
    coloredMats.push_back({base, copy, c});
    return copy;
}

std::shared_ptr<Material> Colorizer::decolorizeMat(const std::shared_ptr<Material>& m) {
    if (!m) return nullptr;
    for (const ColoredMatVersion& v : coloredMats)
        if (v.colored == m) return v.original;
    return m;
}

namespace {
template <typename F>
void forEachMeshRendererMaterials(host::SceneObject& go, F map) {
    for (host::MeshRenderer* r : go.getComponentsInChildren<host::MeshRenderer>(true)) {
        std::vector<std::shared_ptr<Material>> mats = r->sharedMaterials();
        // Slots keep their order, and an empty slot stays empty because both mappings return none
        // for none.
        for (std::shared_ptr<Material>& m : mats) m = map(m);
        r->setSharedMaterials(std::move(mats));
    }
}
}  // namespace

void Colorizer::colorizeAllMaterials(host::SceneObject& go, host::Color c) {
    forEachMeshRendererMaterials(go, [c](const std::shared_ptr<Material>& m) { return registerColoredMat(m, c); });
}

void Colorizer::decolorizeAllMaterials(host::SceneObject& go) {
    forEachMeshRendererMaterials(go, [](const std::shared_ptr<Material>& m) { return decolorizeMat(m); });
}
