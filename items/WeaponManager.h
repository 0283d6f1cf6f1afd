// The registry of item templates, by kind or by name; every item is a clone of one of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Object.h"
#include "items/ItemType.h"

class ViewWeapon;

class WeaponManager : public host::Component {
    HOST_COMPONENT(WeaponManager, host::Component)
public:
    static host::Ref<WeaponManager> Singleton;

    std::vector<host::Ref<ViewWeapon>> weapons;  // weak: templates in registration order, each once

    void cacheWeapon(ViewWeapon* pfb);                       // a second registration is logged and ignored
    ViewWeapon* getWeaponPrefabByType(ItemType type) const;  // first of that kind, or none
    ViewWeapon* getWeaponPrefabByName(std::string_view name) const;  // object name, case-blind
    ViewWeapon* instantiateWeaponByType(ItemType type);              // a clone at (0, -10000, 0), or none
    // uiName of the first template of the kind; the kind's name when there is none; nothing when the
    // registry is empty.
    std::optional<std::string> getWeaponUINameForItemType(ItemType type) const;

    void awake() override;
    void onDestroy() override;

    static void describe(host::TypeBuilder<WeaponManager>& t);
};
