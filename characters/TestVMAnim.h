// The player character. So far only what the inventory needs of it: the held-item request, the
// ammunition counter's refresh mark and the take-out report.
#pragma once

#include "host/core/Object.h"

class UIGridObject;
class ViewWeapon;

class TestVMAnim : public host::Component {
    HOST_COMPONENT(TestVMAnim, host::Component)
public:
    static host::Ref<TestVMAnim> Singleton;  // the one player, none outside a game

    bool bIsAlive = true;
    bool bAmmoGuiDirty = false;                  // the ammunition counter is redrawn at the next late update
    host::Ref<ViewWeapon> targetActivateWeapon;  // weak: the item to take in hand next frame, or none

    void activateWeapon(ViewWeapon* weapon);  // records the request; shows a crossbow's bolt
    void onItemTakenOut(UIGridObject* obj);   // an item left the player's inventory
    void refreshAmmoCountsGUI() { bAmmoGuiDirty = true; }

    void awake() override;
    void onDestroy() override;

    static void describe(host::TypeBuilder<TestVMAnim>& t);
};
