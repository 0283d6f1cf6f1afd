/*
 * Keeps each renderer's material slots and works out world-space boxes and skinned poses. A flag
 * beside each slot tells a shared material from the renderer's own copy: the shared setters clear
 * it, while material and materials copy a slot on first read and set it. Skinned renderers get
 * their vertices from the one installed kernel; pose caches the world-space result with the key it
 * was made from, and bounds goes through pose when the box must follow the deformation.
 */
#include "host/render/Renderer.h"

#include "host/core/Log.h"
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
    // The flags run parallel to the slots. All start as shared, so the next material() copies
    // again even if the list came from this renderer's own copies.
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
    // Adds an empty slot, so that index 0 exists below and the null there leads to a new
    // "Standard" material.
    if (m_materials.empty()) setSharedMaterial(nullptr);
    m_ownMaterial.resize(m_materials.size(), 0);  // reflection may have replaced the list
    if (!m_ownMaterial[0] || !m_materials[0]) {
        m_materials[0] = m_materials[0] ? m_materials[0]->copy() : Material::create("Standard");
        m_ownMaterial[0] = 1;
    }
    return m_materials[0];
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    // The "sharedMaterials" field in describe writes m_materials directly, so the flags may be too
    // short here; added ones count as shared.
    m_ownMaterial.resize(m_materials.size(), 0);
    // Null slots stay null here, unlike in material(), which fills slot 0.
    for (size_t i = 0; i < m_materials.size(); ++i)
        if (!m_ownMaterial[i] && m_materials[i]) {
            m_materials[i] = m_materials[i]->copy();
            m_ownMaterial[i] = 1;
        }
    return m_materials;
}

void Renderer::setMaterial(std::shared_ptr<Material> m) {
    setSharedMaterial(std::move(m));
    // setSharedMaterial has made sure of slot 0 and cleared its flag. A null material is not
    // marked as owned.
    m_ownMaterial[0] = m_materials[0] != nullptr;
}

bool Renderer::ownsMaterial(int slot) const {
    // Both lengths are checked because the two lists can differ until material() or materials()
    // evens them out.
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

namespace {
// Not owned: whoever installs a kernel must keep it alive while it is installed.
const SkinningKernel* g_skinningKernel = nullptr;

const Transform* findDeep_r(const Transform& t, const std::string& name) {
    // The node is tested before its children, and one child's whole subtree before the next child,
    // which decides who wins among equal names.
    if (t.sceneObject().name() == name) return &t;
    for (const Transform* c : t.children())
        if (const Transform* f = findDeep_r(*c, name)) return f;
    return nullptr;
}
}  // namespace

void SkinningKernel::install(const SkinningKernel* k) { g_skinningKernel = k; }
const SkinningKernel* SkinningKernel::installed() { return g_skinningKernel; }

SkinnedMeshRenderer::SkinnedMeshRenderer(const SkinnedMeshRenderer& other)
    : Renderer(other),
      m_sharedMesh(other.m_sharedMesh),
      m_bones(other.m_bones),
      m_rootBone(other.m_rootBone),
      m_updateWhenOffscreen(other.m_updateWhenOffscreen) {}

int SkinnedMeshRenderer::setBonesByName(const std::vector<std::string>& names, const Transform& searchRoot) {
    std::vector<Ref<Transform>> bones;
    bones.reserve(names.size());
    int found = 0;
    std::vector<std::string> missing;
    for (const std::string& n : names) {
        const Transform* t = findDeep_r(searchRoot, n);
        // A missing name still takes its place as an empty Ref, so bone i keeps matching bind pose
        // i.
        bones.emplace_back(const_cast<Transform*>(t));
        if (t) ++found;
        else missing.push_back(n);
    }
    if (!missing.empty()) {
        std::string list;
        for (const std::string& n : missing) list += (list.empty() ? "" : ", ") + n;
        Log::warning("SkinnedMeshRenderer on " + sceneObject().name() + ": no bone named " + list + " below " +
                     searchRoot.sceneObject().name());
    }
    m_bones = std::move(bones);
    return found;
}

const SkinnedPose& SkinnedMeshRenderer::pose() const {
    const SkinningKernel* k = SkinningKernel::installed();
    // Identity as the target space leaves the vertices in world space, which is why collect draws
    // them with an identity model matrix.
    if (!k || !m_sharedMesh || !k->skin(*this, Matrix4x4::identity(), m_pose, m_poseKey)) {
        // The revision rises only when there was something to drop, so repeated calls without a
        // pose do not look like changes.
        if (!m_pose.positions.empty() || !m_pose.normals.empty()) {
            m_pose.positions.clear();
            m_pose.normals.clear();
            ++m_pose.revision;
        }
        // With the old key kept, the kernel could find nothing changed and leave the emptied pose
        // as it is.
        m_poseKey.clear();
    }
    return m_pose;
}

bool SkinnedMeshRenderer::bakeMesh(Mesh& out) const {
    const SkinningKernel* k = SkinningKernel::installed();
    if (!k || !m_sharedMesh) return false;
    // A separate pose and an empty key force a fresh result in local space and leave the cached
    // world-space pose alone.
    SkinnedPose local;
    std::vector<float> key;
    if (!k->skin(*this, transform().worldToLocalMatrix(), local, key)) return false;
    // out must be a different mesh from m_sharedMesh, whose texture coordinates and triangles are
    // still read below.
    out.clear();
    out.setName(m_sharedMesh->name());
    out.setVertices(std::move(local.positions));
    if (!local.normals.empty()) out.setNormals(std::move(local.normals));
    if (m_sharedMesh->hasUV(0)) out.setUV(0, m_sharedMesh->uv(0));
    out.setSubMeshCount(m_sharedMesh->subMeshCount());
    for (int s = 0; s < m_sharedMesh->subMeshCount(); ++s) out.setTriangles(m_sharedMesh->submeshTriangles(s), s);
    return true;
}

Bounds SkinnedMeshRenderer::bounds() const {
    if (!m_sharedMesh) return pointBounds();
    if (m_updateWhenOffscreen) {
        const SkinnedPose& p = pose();
        if (!p.positions.empty()) {
            // Starting from the first vertex rather than zero keeps the world origin out of the
            // box.
            Vector3 lo = p.positions[0], hi = p.positions[0];
            for (const Vector3& v : p.positions) {
                lo = Vector3::min(lo, v);
                hi = Vector3::max(hi, v);
            }
            Bounds b;
            b.setMinMax(lo, hi);
            return b;
        }
    }
    const Transform* space = m_rootBone ? m_rootBone.get() : &transform();
    Matrix4x4 toWorld = space->localToWorldMatrix();
    // The mesh's box is in the mesh's own space: a root bone that skins it takes it through its bind
    // pose, so the box sits where the bone carries the vertices, not offset and turned by the bone's
    // own place in the rig.
    const auto& binds = m_sharedMesh->bindPoses();
    for (size_t i = 0; m_rootBone && i < m_bones.size() && i < binds.size(); ++i)
        if (m_bones[i].get() == space) {
            // The bind pose applies first, then the bone's present place: with a bind pose of -5
            // in x and the bone now at x = 7, the box moves by 2.
            toWorld = toWorld * binds[i];
            break;
        }
    return transformBounds(m_sharedMesh->bounds(), toWorld);
}

void SkinnedMeshRenderer::describe(TypeBuilder<SkinnedMeshRenderer>& t) {
    assetField(t, "sharedMesh", &SkinnedMeshRenderer::m_sharedMesh);
    t.field("bones", &SkinnedMeshRenderer::m_bones)
        .field("rootBone", &SkinnedMeshRenderer::m_rootBone)
        .field("updateWhenOffscreen", &SkinnedMeshRenderer::m_updateWhenOffscreen);
}

}  // namespace host
