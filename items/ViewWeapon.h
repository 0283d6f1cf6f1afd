// The one component of every item that can lie in the world or in an inventory. Only what the
// pickup feed reads is here so far; the item itself comes with the items and weapons work.
#pragma once

#include <string>

#include "host/core/Object.h"
#include "host/ui/Sprite.h"
#include "items/ItemType.h"

class ViewWeapon : public host::Component {
    HOST_COMPONENT(ViewWeapon, host::Component)
public:
    ItemType itemType = ItemType::None;
    int curClipSize = 0;  // loaded rounds of a weapon; stack size of anything else
    std::string uiName;
    host::Ref<host::Sprite> icon;

    bool isWeapon() const;  // the kind's name begins "WP"
    static void describe(host::TypeBuilder<ViewWeapon>& t);
};
