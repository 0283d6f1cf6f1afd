#include "host/render/Renderer.h"

#include "host/render/MeshFilter.h"

namespace host {

HOST_REGISTER(Renderer)
HOST_REGISTER(MeshRenderer)
HOST_REGISTER(SkinnedMeshRenderer)

Renderer::Renderer(const Renderer& other)
    : Component(other),
      m_materials(other.m_materials),
      m_ownMaterial(other.m_materials.size(), 0),
      m_shadowCasting(other.m_shadowCasting),
      m_receiveShadows(other.m_receiveShadows),
      m_lightmapIndex(other.m_lightmapIndex),
      m_staticBatch(other.m_staticBatch) {}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    m_materials = std::move(m);
    m_ownMaterial.assign(m_materials.size(), 0);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return m_materials.empty() ? nullptr : m_materials[0];
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
    if (m_materials.empty()) {
        m_materials.push_back(std::move(m));
        m_ownMaterial.assign(1, 0);
        return;
    }
    m_materials[0] = std::move(m);
    m_ownMaterial[0] = 0;
}

std::shared_ptr<Material> Renderer::material() {
    if (m_materials.empty()) setSharedMaterial(nullptr);
    m_ownMaterial.resize(m_materials.size(), 0);  // reflection may have replaced the list
    if (!m_ownMaterial[0] || !m_materials[0]) {
        m_materials[0] = m_materials[0] ? m_materials[0]->copy() : Material::create("Standard");
        m_ownMaterial[0] = 1;
    }
    return m_materials[0];
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    m_ownMaterial.resize(m_materials.size(), 0);
    for (size_t i = 0; i < m_materials.size(); ++i)
        if (!m_ownMaterial[i] && m_materials[i]) {
            m_materials[i] = m_materials[i]->copy();
            m_ownMaterial[i] = 1;
        }
    return m_materials;
}

void Renderer::setMaterial(std::shared_ptr<Material> m) {
    setSharedMaterial(std::move(m));
    m_ownMaterial[0] = m_materials[0] != nullptr;
}

bool Renderer::ownsMaterial(int slot) const {
    return slot >= 0 && size_t(slot) < m_ownMaterial.size() && size_t(slot) < m_materials.size() &&
           m_ownMaterial[slot];
}

Bounds Renderer::pointBounds() const {
    Bounds b;
    b.center = transform().position();
    return b;
}

void Renderer::describe(TypeBuilder<Renderer>& t) {
    assetListField(t, "sharedMaterials", &Renderer::m_materials);
    t.field("shadowCastingMode", &Renderer::m_shadowCasting)
        .field("receiveShadows", &Renderer::m_receiveShadows)
        .field("lightmapIndex", &Renderer::m_lightmapIndex)
        .field("staticBatch", &Renderer::m_staticBatch);
}

Bounds MeshRenderer::bounds() const {
    const MeshFilter* f = getComponent<MeshFilter>();
    if (!f || !f->sharedMesh()) return pointBounds();
    return transformBounds(f->sharedMesh()->bounds(), transform().localToWorldMatrix());
}

Bounds SkinnedMeshRenderer::bounds() const {
    if (!m_sharedMesh) return pointBounds();
    const Transform* space = m_rootBone ? m_rootBone.get() : &transform();
    return transformBounds(m_sharedMesh->bounds(), space->localToWorldMatrix());
}

void SkinnedMeshRenderer::describe(TypeBuilder<SkinnedMeshRenderer>& t) {
    assetField(t, "sharedMesh", &SkinnedMeshRenderer::m_sharedMesh);
    t.field("bones", &SkinnedMeshRenderer::m_bones).field("rootBone", &SkinnedMeshRenderer::m_rootBone);
}

}  // namespace host
