// Levels of detail: each level names the renderers shown while the object's projected height on screen,
// relative to the screen height, is above the level's threshold. Below the last threshold nothing is drawn.
#pragma once

#include <vector>

#include "host/core/Object.h"
#include "host/render/Renderer.h"

namespace host {

struct LOD {
    HOST_STRUCT(LOD)
    float screenRelativeTransitionHeight = 0;  // [Limit: 0..1] the level shows above this
    float fadeTransitionWidth = 0;             // [Limit: 0..1] share of the level used to cross-fade
    std::vector<Ref<Renderer>> renderers;      // weak

    LOD() = default;
    LOD(float height, std::vector<Ref<Renderer>> r, float fade = 0)
        : screenRelativeTransitionHeight(height), fadeTransitionWidth(fade), renderers(std::move(r)) {}
    static void describe(StructBuilder<LOD>& s);
};

class LODGroup : public Component {
    HOST_COMPONENT(LODGroup, Component)
public:
    const std::vector<LOD>& getLODs() const { return m_lods; }
    int lodCount() const { return static_cast<int>(m_lods.size()); }
    // Non-finite heights or widths refuse the whole set with a warning; values are clamped to 0..1.
    bool setLODs(std::vector<LOD> lods);
    // The level that shows at a relative screen height: the first whose threshold lies below it; -1 for none.
    int levelForHeight(float relativeHeight) const;
    float size() const { return m_size; }  // [Units: m] world size the heights are measured by
    void setSize(float s);
    Vector3 localReferencePoint() const { return m_localReferencePoint; }
    void setLocalReferencePoint(Vector3 p) { m_localReferencePoint = p; }
    // The level shown in the last drawn frame (-1: none), written by the render system.
    int activeLevel() const { return m_activeLevel; }
    void setActiveLevel(int level) { m_activeLevel = level; }
    // The group's height on screen relative to the screen height, seen from a camera at `eye` with a
    // vertical field of view of `fovDegrees`: world size over the frustum height at its distance.
    float relativeHeight(Vector3 eye, float fovDegrees) const;

    static void describe(TypeBuilder<LODGroup>& t);

private:
    std::vector<LOD> m_lods;
    float m_size = 1.0f;
    Vector3 m_localReferencePoint;
    int m_activeLevel = -1;
};

}  // namespace host
