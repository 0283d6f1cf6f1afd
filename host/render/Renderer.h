// Renderers: the materials and shadow settings common to all, a mesh renderer drawing its object's
// mesh filter, and a skinned mesh renderer drawing its own mesh deformed by bones.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/render/Material.h"
#include "host/render/Mesh.h"
#include "host/render/SkinnedPose.h"

namespace host {

#define HOST_SHADOW_CASTING(X) X(Off, 0) X(On, 1) X(TwoSided, 2) X(ShadowsOnly, 3)
HOST_ENUM(ShadowCastingMode, int32_t, HOST_SHADOW_CASTING)
#undef HOST_SHADOW_CASTING

class Renderer : public Component {
    HOST_COMPONENT(Renderer, Component)
public:
    static constexpr bool hostIsRenderer = true;

    Renderer() = default;
    Renderer(const Renderer& other);  // shares the materials; a copy owns none yet

    // Shared materials, one per submesh (fewer allowed; entries may be null).
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return m_materials; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> m);
    std::shared_ptr<Material> sharedMaterial() const;     // the first, or null
    void setSharedMaterial(std::shared_ptr<Material> m);  // replaces the first (adds one when empty)
    // The renderer's own copy of the first material, made on first read and kept after that. With no
    // material at all a new "Standard" one is made.
    std::shared_ptr<Material> material();
    std::vector<std::shared_ptr<Material>> materials();  // own copies of every slot
    void setMaterial(std::shared_ptr<Material> m);       // the first slot, taken as the renderer's own
    bool ownsMaterial(int slot) const;                   // the slot holds this renderer's own copy

    ShadowCastingMode shadowCastingMode() const { return m_shadowCasting; }
    void setShadowCastingMode(ShadowCastingMode m) { m_shadowCasting = m; }
    bool castShadows() const { return m_shadowCasting != ShadowCastingMode::Off; }
    void setCastShadows(bool on) { m_shadowCasting = on ? ShadowCastingMode::On : ShadowCastingMode::Off; }
    bool receiveShadows() const { return m_receiveShadows; }
    void setReceiveShadows(bool on) { m_receiveShadows = on; }
    int lightmapIndex() const { return m_lightmapIndex; }  // -1: none
    void setLightmapIndex(int i) { m_lightmapIndex = i; }
    bool isPartOfStaticBatch() const { return m_staticBatch; }
    void setPartOfStaticBatch(bool on) { m_staticBatch = on; }

    virtual Bounds bounds() const = 0;  // world-space box; zero size at the object without a mesh

    // Written by the render system's LOD pass: the renderer is left out of the frame of that stamp.
    uint64_t lodHiddenStamp() const { return m_lodHiddenStamp; }
    void setLodHiddenStamp(uint64_t stamp) { m_lodHiddenStamp = stamp; }

    static void describe(TypeBuilder<Renderer>& t);

protected:
    Bounds pointBounds() const;  // zero size at the object's position

private:
    std::vector<std::shared_ptr<Material>> m_materials;
    std::vector<char> m_ownMaterial;  // per slot: holds this renderer's own copy
    ShadowCastingMode m_shadowCasting = ShadowCastingMode::On;
    bool m_receiveShadows = true;
    int m_lightmapIndex = -1;
    bool m_staticBatch = false;
    uint64_t m_lodHiddenStamp = 0;
};

// Draws the mesh of the object's mesh filter.
class MeshRenderer : public Renderer {
    HOST_COMPONENT(MeshRenderer, Renderer)
public:
    Bounds bounds() const override;  // the filter's mesh bounds in world space
};

class SkinnedMeshRenderer;

// The CPU skinning kernel behind SkinnedMeshRenderer::pose and bakeMesh. The animation part
// (host/anim) installs one; without it poses stay empty and drawing falls back to the bind pose.
class SkinningKernel {
public:
    virtual ~SkinningKernel() = default;
    // Deforms r's mesh by its bones into `out`, positions and normals expressed through `worldToSpace`.
    // `key` holds what the last result was made from: when nothing changed, out is left alone. Answers
    // whether out holds a pose.
    virtual bool skin(const SkinnedMeshRenderer& r, const Matrix4x4& worldToSpace, SkinnedPose& out,
                      std::vector<float>& key) const = 0;
    static void install(const SkinningKernel* k);  // the last one installed wins
    static const SkinningKernel* installed();      // null when none
};

// Draws its own mesh, deformed by bones (transforms) with the mesh's bind poses.
class SkinnedMeshRenderer : public Renderer {
    HOST_COMPONENT(SkinnedMeshRenderer, Renderer)
public:
    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(const SkinnedMeshRenderer& other);  // same mesh, bones and settings; no pose yet

    const std::shared_ptr<Mesh>& sharedMesh() const { return m_sharedMesh; }  // shared; may be null
    void setSharedMesh(std::shared_ptr<Mesh> m) {  // also after editing the mesh in place: the pose is redone
        m_sharedMesh = std::move(m);
        m_poseKey.clear();
    }
    const std::vector<Ref<Transform>>& bones() const { return m_bones; }  // weak; one per bind pose
    void setBones(std::vector<Ref<Transform>> b) { m_bones = std::move(b); }
    // The bones named, in order, found among the descendants of searchRoot (itself included, depth-first,
    // the first of a name winning). A missing name leaves its bone empty and is logged once. Answers how
    // many were found.
    int setBonesByName(const std::vector<std::string>& names, const Transform& searchRoot);
    const Ref<Transform>& rootBone() const { return m_rootBone; }  // weak; none: the object's own transform
    void setRootBone(Ref<Transform> t) { m_rootBone = std::move(t); }
    bool updateWhenOffscreen() const { return m_updateWhenOffscreen; }  // bounds follow the deformed vertices
    void setUpdateWhenOffscreen(bool on) { m_updateWhenOffscreen = on; }

    // The mesh deformed by the bones, in world space, for drawing. Recomputed when a bone or this object
    // moved, or another mesh was set, since the last call; empty without a mesh or a skinning kernel.
    // Vertices weighted to a missing bone (or to none) stay where the mesh puts them in this object's space.
    const SkinnedPose& pose() const;
    // The deformed positions and normals in this renderer's own space, with the mesh's triangles and first
    // texture coordinates, into `out` (for ray tests and snapshots). False when there is nothing to deform.
    bool bakeMesh(Mesh& out) const;

    // The mesh bounds in the root bone's space, in world space; with updateWhenOffscreen, the box of the
    // deformed vertices.
    Bounds bounds() const override;

    static void describe(TypeBuilder<SkinnedMeshRenderer>& t);

private:
    std::shared_ptr<Mesh> m_sharedMesh;
    std::vector<Ref<Transform>> m_bones;
    Ref<Transform> m_rootBone;
    bool m_updateWhenOffscreen = false;
    mutable SkinnedPose m_pose;        // world space, cached
    mutable std::vector<float> m_poseKey;  // what m_pose was made from
};

}  // namespace host
