#include "items/MiniInventory.h"

#include <algorithm>

#include "host/core/Log.h"
#include "items/ViewWeapon.h"
#include "ui/inventory/UIGridObject.h"

HOST_REGISTER(MiniInventory)

void MiniInventory::onItemAdded(UIGridObject* obj) {
    if (!obj || !obj->weapon) return;
    ViewWeapon* item = obj->weapon.get();
    items.push_back(item);
    item->setOwner(&sceneObject());
}

void MiniInventory::onItemTakenOut(UIGridObject* obj) {
    if (!obj || !obj->weapon) return;
    ViewWeapon* item = obj->weapon.get();
    host::Log::info("Item taken out: " + item->sceneObject().name());
    std::erase_if(items, [&](const host::Ref<ViewWeapon>& r) { return r == item; });
    item->sceneObject().setActive(false);
    item->setOwner(nullptr);
}

void MiniInventory::describe(host::TypeBuilder<MiniInventory>& t) {
    t.field("items", &MiniInventory::items);
}

void MiniInventory::prepareInvForExistingSoldier(AI_Target*) {}
void MiniInventory::prepareInvForStorageInventory(StorageInventory*) {}
