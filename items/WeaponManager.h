// The registries of templates: WeaponManager holds the item and attachment templates, by kind, by
// name, by animation group or at random; PrefabCachingSystem holds the world-object templates by
// SharedPrefabCode. Nothing in the game is made from scratch: items and world objects are clones.
// Registration components in the scenes (Cache_Weapon, CachePrefab) fill them and go away.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"
#include "host/ui/Sprite.h"
#include "items/ItemType.h"
#include "items/SharedPrefabCode.h"
#include "items/ViewWeapon.h"

class Cache_Weapon;
class LoadableObject;
class StorageInventory;
class WeaponAttachment;

class WeaponManager : public host::Component {
    HOST_COMPONENT(WeaponManager, host::Component)
public:
    static inline constexpr host::Vector3 kOutOfSight{0, -10000, 0};  // where new items wait

    static host::Ref<WeaponManager> Singleton;

    std::vector<host::Ref<ViewWeapon>> weapons;            // weak: item templates in registration order, each once
    std::vector<host::Ref<WeaponAttachment>> attachments;  // weak: attachment templates, each once

    void cacheWeapon(ViewWeapon* pfb);  // a second registration is logged and ignored
    void cacheAttachment(WeaponAttachment* pfb);
    void cacheWeapon(Cache_Weapon* w);  // its prefab, its attachment, then its list

    ViewWeapon* getWeaponPrefabByType(ItemType type) const;          // first of that kind, or none
    ViewWeapon* getWeaponPrefabByName(std::string_view name) const;  // object name, case-blind
    ViewWeapon* instantiateWeaponByType(ItemType type);              // a clone at (0, -10000, 0), or none
    ViewWeapon* instantiateWeaponByName(std::string_view name);      // a clone where the template is, or none
    ViewWeapon* instantiateWeaponByIndex(int i);                     // none outside the list
    bool isGrenade(ItemType t) const;       // a template of that kind exists and is in the Grenade group
    ItemType findAmmoFor(ItemType t) const;  // the template's ammoType; None without a template
    host::Sprite* getIconByName(std::string_view name) const;
    // uiName of the first template of the kind; the kind's name when there is none; nothing when the
    // registry is empty.
    std::optional<std::string> getWeaponUINameForItemType(ItemType type) const;
    ViewWeapon* getRandomWeaponPrefab() const;
    ViewWeapon* getRandomWeaponPrefabOfClass(WPAnimGroup gr) const;      // always finds one when it exists
    ViewWeapon* getRandomWeaponPrefabExceptClass(WPAnimGroup gr) const;
    std::vector<WeaponAttachment*> getAllAttachmentPrefabsOfType(AttachmentSlotType t) const;
    WeaponAttachment* getRandomAttachmentPrefabOfType(AttachmentSlotType t) const;

    void awake() override;
    void onDestroy() override;

    static void describe(host::TypeBuilder<WeaponManager>& t);

private:
    template <typename Pred>
    ViewWeapon* randomTemplateWhere(Pred pred) const;
    std::vector<ViewWeapon*> liveTemplates() const;
};

// Registers item templates (one, a list, and an attachment) with the registry as soon as there is
// one, then removes its own object.
class Cache_Weapon : public host::Component {
    HOST_COMPONENT(Cache_Weapon, host::Component)
public:
    host::Ref<ViewWeapon> prefab;                // weak: one item template
    std::vector<host::Ref<ViewWeapon>> prefabs;  // weak: more item templates
    host::Ref<WeaponAttachment> attachmentPrefab;  // weak

    void awake() override { tryToRegister(); }
    void start() override { tryToRegister(); }
    void update() override { tryToRegister(); }
    static void describe(host::TypeBuilder<Cache_Weapon>& t);

private:
    void tryToRegister();
    bool m_done = false;
};

#define PFB_SOURCE_LIST(X) X(Scene, 0) X(Assets, 1)
HOST_ENUM(PfbSource, int32_t, PFB_SOURCE_LIST)

// One world-object template: an inactive copy of a scene object (Scene) or a template asset (Assets).
struct CachedPrefab {
    host::Ref<host::SceneObject> pfb;  // weak
    PfbSource src = PfbSource::Scene;
    SharedPrefabCode code = SharedPrefabCode::Bad;
};

class PrefabCachingSystem : public host::Component {
    HOST_COMPONENT(PrefabCachingSystem, host::Component)
public:
    static inline host::Ref<PrefabCachingSystem> Singleton;
    static inline host::Ref<host::SceneObject> SingletonGo;  // "PrefabCachingSystem"

    std::vector<CachedPrefab> cached;  // one entry per code, in registration order

    static void makeSureItExists();
    static void makeSurePrefabIsCached_bySceneObject(host::SceneObject* go, SharedPrefabCode code);
    static void makeSurePrefabIsCached_byPrefabRef(host::SceneObject* go, SharedPrefabCode code);
    static bool hasEntryForCode(SharedPrefabCode code);
    static const CachedPrefab* findPrefabCPForCode(SharedPrefabCode code);  // none without an entry
    static host::SceneObject* findPrefabForCode(SharedPrefabCode code);
    // A clone of the code's template, or none. A Scene template's clone starts inactive, as it is.
    static host::SceneObject* instantiate(SharedPrefabCode cd);
    static host::SceneObject* instantiate(SharedPrefabCode cd, host::Vector3 pos);
    static StorageInventory* instantiateStorageWithRandomItems(SharedPrefabCode cd, host::Vector3 pos);
    static LoadableObject* instantiateLoadableObject(SharedPrefabCode code, host::Vector3 point);
    static LoadableObject* instantiateLoadableObject(SharedPrefabCode code, const host::Transform& tr);

    void onDestroy() override;

private:
    static void makeSurePrefabIsCachedInternal(host::SceneObject* go, SharedPrefabCode code, PfbSource src);
};

// Registers one world-object template asset when it wakes, then removes its own object.
class CachePrefab : public host::Component {
    HOST_COMPONENT(CachePrefab, host::Component)
public:
    host::Ref<host::SceneObject> pfb;  // weak: the template
    SharedPrefabCode code = SharedPrefabCode::Bad;

    void awake() override;
    static void describe(host::TypeBuilder<CachePrefab>& t);
};

// A data-only marker: one start-kit entry of a spawn point (kind, count and ammunition).
class GiveItem : public host::Component {
    HOST_COMPONENT(GiveItem, host::Component)
public:
    ItemType type = ItemType::None;
    int32_t count = 1;
    int32_t ammoToGive = 0;
    static void describe(host::TypeBuilder<GiveItem>& t);
};

// Keeps the player supplied: every frame, when the inventory lacks cnt of tt, gives cnt more.
class GiveItemToPlayerIfHeHasntItEveryFrame : public host::Component {
    HOST_COMPONENT(GiveItemToPlayerIfHeHasntItEveryFrame, host::Component)
public:
    ItemType tt = ItemType::None;
    int32_t cnt = 1;
    void update() override;
    static void describe(host::TypeBuilder<GiveItemToPlayerIfHeHasntItEveryFrame>& t);
};
