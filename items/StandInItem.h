// Stand-in models of the items, which have no art: each kind a few boxes, tubes and balls from the
// mesh builder, one submesh per colour. A model is laid out as the item is seen in the first-person
// hand (x right, y up, z ahead, the hand's grip at the origin) and turned into the item's own space
// through the kind's pose in the hand, so that every kind, gun or bread, sits in the hand the way it
// was laid out. A gun's front is then its -x, where its muzzle is made.
#pragma once

#include <memory>
#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"
#include "items/ItemType.h"

namespace host {
class Material;
class Mesh;
}  // namespace host

// One kind's model, in the item's own space; shared by every item of the kind.
struct ItemStandInModel {
    std::shared_ptr<host::Mesh> body;                         // one submesh per material
    std::vector<std::shared_ptr<host::Material>> bodyMaterials;
    std::shared_ptr<host::Mesh> clip;                         // the magazine, on the child "Clip"; null: none
    std::vector<std::shared_ptr<host::Material>> clipMaterials;
    bool hasTip = false;                                      // a tool or blade: where its swing strikes
    host::Vector3 tip;                                        // item space; valid when hasTip
    host::Quaternion held = host::Quaternion::identity();     // item space from the layout's frame
    host::Bounds bounds;                                      // of body and clip, item space
};

// Gives an item object the stand-in model of its kind (the ViewWeapon's itemType on the same object).
class StandInItem : public host::Component {
    HOST_COMPONENT(StandInItem, host::Component)
public:
    // Adds the mesh and renderer when the object has none, the "Clip" and "MeleePoint" children when
    // the model has them and the object not, and fits the object's box collider around the model.
    void awake() override;
    static void describe(host::TypeBuilder<StandInItem>& t);

    static const ItemStandInModel& modelFor(ItemType t);  // built on first use; every kind has one
    static void buildOn(host::SceneObject& o, ItemType t);  // what awake adds, for any object
};
