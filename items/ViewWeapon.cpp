#include "items/ViewWeapon.h"

#include "host/core/Text.h"

HOST_REGISTER(ViewWeapon)

void ViewWeapon::describe(host::TypeBuilder<ViewWeapon>& t) {
    t.field("itemType", &ViewWeapon::itemType)
        .field("curClipSize", &ViewWeapon::curClipSize)
        .field("uiName", &ViewWeapon::uiName)
        .field("icon", &ViewWeapon::icon);
}

bool ViewWeapon::isWeapon() const {
    return host::text::startsWith(host::enumName(itemType), "WP");
}
