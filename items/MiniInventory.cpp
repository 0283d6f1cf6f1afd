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

void MiniInventory::addItem(ViewWeapon* ww, int overrideCount) {
    if (!ww) return;
    if (overrideCount >= 0) ww->curClipSize = overrideCount;
    ww->sceneObject().setActive(false);
    ww->setOwner(&sceneObject());
    items.push_back(ww);
}

void MiniInventory::writeTo(host::BinaryWriter& bw) const {
    std::vector<const ViewWeapon*> held;
    for (const auto& r : items)
        if (const ViewWeapon* w = r.get()) held.push_back(w);
    bw.writeInt32(static_cast<int32_t>(held.size()));
    for (const ViewWeapon* w : held) w->writeTo(bw);
}

bool MiniInventory::readFrom(host::BinaryReader& br) {
    int32_t n = br.readInt32();
    if (br.failed() || n < 0 || n > kMaxRecordItems || !br.checkCount(n, ViewWeapon::RecordBytes)) {
        host::Log::error("MiniInventory::readFrom: a container record of " + std::to_string(n) +
                         " items does not fit; refused");
        return false;
    }
    for (int32_t i = 0; i < n; ++i)
        if (ViewWeapon* w = ViewWeapon::readAndInstantiateFrom(br)) addItem(w, -999);
    return br.ok();
}

void MiniInventory::describe(host::TypeBuilder<MiniInventory>& t) {
    t.field("items", &MiniInventory::items);
}

void MiniInventory::prepareInvForExistingSoldier(AI_Target*) {}
void MiniInventory::prepareInvForStorageInventory(StorageInventory*) {}
