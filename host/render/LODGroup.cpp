/*
 * Picks a level of detail from how tall the object looks on screen. The group's scaled size is
 * divided by the height of the view frustum at its distance, and the caller passes that ratio on
 * to be matched against the levels' thresholds in list order.
 */
#include "host/render/LODGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/core/Log.h"

namespace host {

HOST_REGISTER(LODGroup)

void LOD::describe(StructBuilder<LOD>& s) {
    s.field("screenRelativeTransitionHeight", &LOD::screenRelativeTransitionHeight)
        .field("fadeTransitionWidth", &LOD::fadeTransitionWidth)
        .field("renderers", &LOD::renderers);
}

bool LODGroup::setLODs(std::vector<LOD> lods) {
    // The whole set is checked before anything is clamped or moved in, so a refusal leaves the old
    // levels untouched.
    for (const LOD& l : lods)
        if (!std::isfinite(l.screenRelativeTransitionHeight) || !std::isfinite(l.fadeTransitionWidth)) {
            Log::warning("LODGroup: non-finite level height or fade width; levels not changed");
            return false;
        }
    for (LOD& l : lods) {
        l.screenRelativeTransitionHeight = std::clamp(l.screenRelativeTransitionHeight, 0.0f, 1.0f);
        l.fadeTransitionWidth = std::clamp(l.fadeTransitionWidth, 0.0f, 1.0f);
    }
    m_lods = std::move(lods);
    return true;
}

int LODGroup::levelForHeight(float relativeHeight) const {
    // The first match wins, so a level can show only if its threshold lies below every earlier
    // one. With 0.6, 0.3 and 0.1, a height of 0.4 gives 1 and exactly 0.1 gives -1.
    for (size_t i = 0; i < m_lods.size(); ++i)
        if (relativeHeight > m_lods[i].screenRelativeTransitionHeight) return static_cast<int>(i);
    return -1;
}

void LODGroup::setSize(float s) {
    if (!std::isfinite(s)) {
        Log::warning("LODGroup: non-finite size refused");
        return;
    }
    m_size = s;
}

float LODGroup::relativeHeight(Vector3 eye, float fovDegrees) const {
    Vector3 scale = transform().lossyScale();
    float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    float worldSize = m_size * largest;
    float distance = Vector3::distance(eye, transform().transformPoint(m_localReferencePoint));
    // At distance 5 with a 90 degree view this is 2 * 5 * tan(45) = 10, so a world size of 2 gives
    // 0.2.
    float frustumHeight = 2.0f * distance * std::tan(fovDegrees * 0.5f * mathf::Deg2Rad);
    // Negated so that NaN lands here too; infinity exceeds every clamped threshold.
    if (!(frustumHeight > 1e-6f)) return std::numeric_limits<float>::infinity();  // at the eye: fills it
    return worldSize / frustumHeight;
}

void LODGroup::describe(TypeBuilder<LODGroup>& t) {
    t.field("lods", &LODGroup::m_lods)
        .field("size", &LODGroup::m_size)
        .field("localReferencePoint", &LODGroup::m_localReferencePoint);
}

}  // namespace host
