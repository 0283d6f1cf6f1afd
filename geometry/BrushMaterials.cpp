#include "geometry/BrushMaterials.h"

#include "geometry/Brush.h"

namespace geom {

HOST_REGISTER(BrushMaterials)

void Brush::tryToApplyMaterialsFrom(const host::Component* component) {
    if (!component) return;
    applyMaterialsFrom(component->sceneObject().getComponent<BrushMaterials>());
}

}  // namespace geom
