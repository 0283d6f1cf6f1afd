#include "host/render/LODGroup.h"

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"

namespace host {

HOST_REGISTER(LODGroup)

void LOD::describe(StructBuilder<LOD>& s) {
    s.field("screenRelativeTransitionHeight", &LOD::screenRelativeTransitionHeight)
        .field("fadeTransitionWidth", &LOD::fadeTransitionWidth)
        .field("renderers", &LOD::renderers);
}

bool LODGroup::setLODs(std::vector<LOD> lods) {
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

void LODGroup::describe(TypeBuilder<LODGroup>& t) {
    t.field("lods", &LODGroup::m_lods)
        .field("size", &LODGroup::m_size)
        .field("localReferencePoint", &LODGroup::m_localReferencePoint);
}

}  // namespace host
