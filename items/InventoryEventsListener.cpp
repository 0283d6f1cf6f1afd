/*
 * Passes events of the inventory grid on to the player. The player is looked up again at each
 * event and not kept, so nothing here outlives a change of player. Without one, no item is
 * equipped and no owner is set.
 */
#include "items/InventoryEventsListener.h"

#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"
#include "host/core/Log.h"
#include "host/core/Text.h"
#include "host/core/World.h"
#include "items/ViewWeapon.h"
#include "ui/inventory/UIGridObject.h"

HOST_REGISTER(InventoryEventsListener)

host::Ref<InventoryEventsListener> InventoryEventsListener::Singleton;

void InventoryEventsListener::awake() {
    Singleton = this;
}

void InventoryEventsListener::onDestroy() {
    // Cleared only while it still points here, so a listener that awoke later keeps its place when
    // an older one is destroyed.
    if (Singleton == this) Singleton.reset();
}

void InventoryEventsListener::onItemTakenOut(UIGridObject* obj) {
    if (TestVMAnim* player = TestVMAnim::Singleton.get()) player->onItemTakenOut(obj);
}

void InventoryEventsListener::onItemEquipped(UIGridObject* obj) {
    TestVMAnim* player = TestVMAnim::Singleton.get();
    ViewWeapon* item = obj ? obj->weapon.get() : nullptr;
    if (obj) {
        std::string stamp =
            "[" + host::text::formatFloat(host::Time::time()) + "] OnItemEquipped: weapon is ";
        host::Log::info(item ? stamp + item->sceneObject().name() + "!" : stamp + "NULL");
    }
    if (!player) return;
    // The owner is set first, so activateWeapon receives an item that already has one. A null item
    // is passed on too, which leaves the hands empty.
    if (item) item->setOwner(&player->sceneObject());
    player->activateWeapon(item);
}

void InventoryEventsListener::onSimpleItemMoved_ForAmmoDisplayRefresh() {
    if (TestVMAnim* player = TestVMAnim::Singleton.get()) player->refreshAmmoCountsGUI();
}

void InventoryEventsListener::onItemAdded(UIGridObject* obj) {
    TestVMAnim* player = TestVMAnim::Singleton.get();
    if (!obj || !obj->weapon) return;
    PlayerExpSkillsEvents::onPlayerGotItem(player, obj->weapon.get());
    if (player) obj->weapon->setOwner(&player->sceneObject());
}
