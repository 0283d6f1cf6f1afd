// An object the player builds with the hammer: every buildable template and every building placed
// from one. Its kind, name, cost and size drive the placement preview; the template registry lists
// the templates in the order it caches them.
#pragma once

#include <string>
#include <vector>

#include "foundation/LoadableObject.h"
#include "host/core/Object.h"
#include "items/ItemType.h"
#include "items/SharedPrefabCode.h"
#include "items/StorageInventory.h"

// One entry of what placing a building costs.
struct RequiredItem {
    HOST_STRUCT(RequiredItem)
    ItemType type = ItemType::None;
    int32_t count = 1;
    static void describe(host::StructBuilder<RequiredItem>& b) {
        b.field("type", &RequiredItem::type).field("count", &RequiredItem::count);
    }
};

class Buildable : public host::Component {
    HOST_COMPONENT(Buildable, host::Component)
public:
    static inline std::vector<host::Ref<Buildable>> prefabs;  // weak: the templates, in caching order

    host::Ref<StorageInventory> si;  // weak: the building's own container (boxes, shelves), if any
    host::Ref<LoadableObject> lo;    // weak: its saved-object component, made with `code`
    std::string uiName;              // shown in the building panel
    SharedPrefabCode code = SharedPrefabCode::Bad;
    std::vector<RequiredItem> reqs;  // what placing it costs
    host::Vector3 originalSize;      // [Units: m] its collider's bounds when made; zero without one

    float getPlacingOffsetY() const;  // the container's placing offset, else 0
    void onPlayerStartedPlacing();    // a preview is never saved
    void onPlacedOnGround();          // a placed building is
    bool hasStorageInventory() const { return static_cast<bool>(si); }
    bool isGenericWallType() const { return isGenericWallCode(code); }  // a wall or a window
    static bool isGenericWallCode(SharedPrefabCode c) {
        return c == SharedPrefabCode::Buildable_WoodenWall || c == SharedPrefabCode::Buildable_WoodenWindow;
    }

    void awake() override;  // makes lo, finds si, measures originalSize
    static void describe(host::TypeBuilder<Buildable>& t) {
        t.field("uiName", &Buildable::uiName).field("code", &Buildable::code).field("reqs", &Buildable::reqs);
    }
};
