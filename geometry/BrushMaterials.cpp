#include "geometry/BrushMaterials.h"

#include "geometry/Brush.h"
#include "geometry/DebugBrushInfo.h"

namespace geom {

HOST_REGISTER(BrushMaterials)
HOST_REGISTER(DebugBrushInfo)

void Brush::tryToApplyMaterialsFrom(const host::Component* component) {
    if (!component) return;
    applyMaterialsFrom(component->sceneObject().getComponent<BrushMaterials>());
}

}  // namespace geom
