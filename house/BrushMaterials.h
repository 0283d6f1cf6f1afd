// The render materials a brush made from this object's outline or brush takes for its default,
// wall, top and bottom faces; each may be none. Set in the scene editor.
#pragma once

#include <memory>

#include "host/core/Object.h"
#include "host/render/Material.h"

namespace geom {
class Brush;
}

namespace house {

class BrushMaterials : public host::Component {
    HOST_COMPONENT(BrushMaterials, host::Component)
public:
    std::shared_ptr<host::Material> defaultMaterial;
    std::shared_ptr<host::Material> wallsMaterial;
    std::shared_ptr<host::Material> topMaterial;
    std::shared_ptr<host::Material> bottomMaterial;

    static void describe(host::TypeBuilder<BrushMaterials>& t);
};

// Every face takes the default material, then the top, bottom and wall faces their own where set.
// Nothing happens without materials.
void applyMaterialsFrom(geom::Brush& brush, const BrushMaterials* mats);
// The materials of the BrushMaterials on that component's object, when there is one.
void tryToApplyMaterialsFrom(geom::Brush& brush, const host::Component* component);

}  // namespace house
