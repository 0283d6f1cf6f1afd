// An object the player can build with the hammer. So far its kind, its name, what it costs and the
// list of buildable templates, which the template registry fills in the order it caches them; the
// placement itself comes with building.
#pragma once

#include <string>
#include <vector>

#include "host/core/Object.h"
#include "items/ItemType.h"
#include "items/SharedPrefabCode.h"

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

    std::string uiName;  // shown in the building panel
    SharedPrefabCode code = SharedPrefabCode::Bad;
    std::vector<RequiredItem> reqs;

    static void describe(host::TypeBuilder<Buildable>& t) {
        t.field("uiName", &Buildable::uiName).field("code", &Buildable::code).field("reqs", &Buildable::reqs);
    }
};
