/*
 * Registers the two component types, ties the four material slots to their field names, and paints
 * a brush's sides from those slots.
 */
#include "house/BrushMaterials.h"

#include "geometry/Brush.h"
#include "host/render/Asset.h"
#include "house/DebugBrushInfo.h"

namespace house {

HOST_REGISTER(BrushMaterials)
HOST_REGISTER(DebugBrushInfo)

void BrushMaterials::describe(host::TypeBuilder<BrushMaterials>& t) {
    host::assetField(t, "defaultMaterial", &BrushMaterials::defaultMaterial);
    host::assetField(t, "wallsMaterial", &BrushMaterials::wallsMaterial);
    host::assetField(t, "topMaterial", &BrushMaterials::topMaterial);
    host::assetField(t, "bottomMaterial", &BrushMaterials::bottomMaterial);
}

void applyMaterialsFrom(geom::Brush& brush, const BrushMaterials* mats) {
    if (!mats) return;
    // This call covers all sides, so it has to come first: run later it would wipe out the top,
    // bottom and wall choices. The other three are skipped when null, which leaves the default
    // showing there.
    brush.setAllSidesMaterial(geom::wrapMaterial(mats->defaultMaterial));
    if (mats->topMaterial) brush.setUpFacingSidesMat(geom::wrapMaterial(mats->topMaterial));
    if (mats->bottomMaterial) brush.setDownFacingSidesMat(geom::wrapMaterial(mats->bottomMaterial));
    if (mats->wallsMaterial) brush.setWallSidesMaterial(geom::wrapMaterial(mats->wallsMaterial));
}

void tryToApplyMaterialsFrom(geom::Brush& brush, const host::Component* component) {
    if (!component) return;
    applyMaterialsFrom(brush, component->sceneObject().getComponent<BrushMaterials>());
}

}  // namespace house
