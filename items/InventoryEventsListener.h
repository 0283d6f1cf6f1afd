// The bridge from the player's inventory grid to the player character.
#pragma once

#include "host/core/Object.h"

class UIGridObject;

class InventoryEventsListener : public host::Component {
    HOST_COMPONENT(InventoryEventsListener, host::Component)
public:
    static host::Ref<InventoryEventsListener> Singleton;

    void onItemTakenOut(UIGridObject* obj);
    void onItemEquipped(UIGridObject* obj);  // none: the player holds nothing
    void onSimpleItemMoved_ForAmmoDisplayRefresh();
    void onItemAdded(UIGridObject* obj);  // the player becomes the item's owner

    void awake() override;
    void onDestroy() override;
};
