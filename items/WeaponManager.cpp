#include "items/WeaponManager.h"

#include "host/core/Log.h"
#include "host/core/Text.h"
#include "host/core/World.h"
#include "items/ViewWeapon.h"

HOST_REGISTER(WeaponManager)

host::Ref<WeaponManager> WeaponManager::Singleton;

void WeaponManager::awake() {
    Singleton = this;
}

void WeaponManager::onDestroy() {
    if (Singleton == this) Singleton.reset();
}

void WeaponManager::cacheWeapon(ViewWeapon* pfb) {
    if (!pfb) return;
    for (const auto& w : weapons) {
        if (w == pfb) {
            host::Log::info("WeaponManager::cacheWeapon: Weapon " + pfb->sceneObject().name() +
                            " already cached.");
            return;
        }
    }
    weapons.push_back(pfb);
}

ViewWeapon* WeaponManager::getWeaponPrefabByType(ItemType type) const {
    for (const auto& w : weapons)
        if (w && w->itemType == type) return w.get();
    return nullptr;
}

ViewWeapon* WeaponManager::getWeaponPrefabByName(std::string_view name) const {
    std::string wanted = host::text::toLower(name);
    for (const auto& w : weapons)
        if (w && host::text::toLower(w->sceneObject().name()) == wanted) return w.get();
    return nullptr;
}

ViewWeapon* WeaponManager::instantiateWeaponByType(ItemType type) {
    ViewWeapon* pfb = getWeaponPrefabByType(type);
    if (!pfb) return nullptr;
    host::SceneObject* copy =
        host::instantiate(pfb->sceneObject(), {0, -10000, 0}, pfb->transform().rotation());
    return copy ? copy->getComponent<ViewWeapon>() : nullptr;
}

std::optional<std::string> WeaponManager::getWeaponUINameForItemType(ItemType type) const {
    if (weapons.empty()) return std::nullopt;
    if (ViewWeapon* pfb = getWeaponPrefabByType(type)) return pfb->uiName;
    return host::enumName(type);
}

void WeaponManager::describe(host::TypeBuilder<WeaponManager>& t) {
    t.field("weapons", &WeaponManager::weapons);
}
