/*
 * Registers two components with the host, exposes the four brush materials as asset fields, and
 * lets a brush take its materials from another component's scene object.
 */
#include "geometry/BrushMaterials.h"

#include "geometry/Brush.h"
#include "geometry/DebugBrushInfo.h"
#include "host/render/Asset.h"

namespace geom {

HOST_REGISTER(BrushMaterials)
HOST_REGISTER(DebugBrushInfo)

void BrushMaterials::describe(host::TypeBuilder<BrushMaterials>& t) {
    host::assetField(t, "defaultMaterial", &BrushMaterials::defaultMaterial);
    host::assetField(t, "wallsMaterial", &BrushMaterials::wallsMaterial);
    host::assetField(t, "topMaterial", &BrushMaterials::topMaterial);
    host::assetField(t, "bottomMaterial", &BrushMaterials::bottomMaterial);
}

void Brush::tryToApplyMaterialsFrom(const host::Component* component) {
    // A null component leaves the brush's materials as they are.
    if (!component) return;
    applyMaterialsFrom(component->sceneObject().getComponent<BrushMaterials>());
}

}  // namespace geom
