// How a skinned renderer's mesh is deformed for drawing. The animation part registers its own
// skinner; until one is registered the built-in one blends each vertex by its four bone weights
// with the bones' current matrices times the mesh's bind poses.
#pragma once

#include <memory>
#include <unordered_map>

#include "host/core/Handle.h"
#include "host/render/RenderFrame.h"

namespace host {

class SkinnedMeshRenderer;

class Skinner {
public:
    virtual ~Skinner() = default;
    // The renderer's vertices for this frame in world space, or null to draw the shared mesh
    // undeformed at the renderer's own transform. The pose stays valid until the next call for
    // the same renderer or until the renderer is gone.
    virtual const SkinnedPose* pose(const SkinnedMeshRenderer& renderer) = 0;
};

class Skinning {
public:
    static void setSkinner(std::shared_ptr<Skinner> s);  // null: the built-in one
    static Skinner& skinner();
};

// The built-in linear blend. Null (drawn undeformed) without bones, bind poses or bone weights;
// bones that are gone or out of range count as the identity.
class BlendSkinner : public Skinner {
public:
    const SkinnedPose* pose(const SkinnedMeshRenderer& renderer) override;

private:
    std::unordered_map<Handle, SkinnedPose, HandleHash> m_poses;  // by renderer
    uint32_t m_callsSincePrune = 0;
};

}  // namespace host
