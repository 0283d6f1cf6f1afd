/*
 * Keeps the templates of items, attachments and other prefabs, and makes copies of them on
 * request. Cache_Weapon hands its templates to WeaponManager and CachePrefab hands one to
 * PrefabCachingSystem; each then destroys its own object. WeaponManager becomes reachable through
 * Singleton when it wakes, while PrefabCachingSystem is created by the first registration.
 * Templates must be registered before they are asked for, and a template lookup without a match
 * gives null. Searches by type, name or code take the first match in order of registration.
 */
#include "items/WeaponManager.h"

#include <algorithm>

#include "characters/TestVMAnim.h"
#include "foundation/LoadableObject.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/Text.h"
#include "host/core/World.h"
#include "items/Buildable.h"
#include "items/MiniInventory.h"
#include "items/StorageInventory.h"
#include "items/ViewWeapon.h"
#include "items/WeaponAttachment.h"
#include "ui/inventory/UICanvasGridInventories.h"

HOST_REGISTER(WeaponManager)
HOST_REGISTER(WeaponAttachment)
HOST_REGISTER(Cache_Weapon)
HOST_REGISTER(PrefabCachingSystem)
HOST_REGISTER(CachePrefab)
HOST_REGISTER(GiveItem)
HOST_REGISTER(GiveItemToPlayerIfHeHasntItEveryFrame)

host::Ref<WeaponManager> WeaponManager::Singleton;

// ---- WeaponManager ---------------------------------------------------------------------------

void WeaponManager::awake() {
    Singleton = this;
}

void WeaponManager::onDestroy() {
    // The comparison matters when a second manager has already taken over: the older one going
    // away must not clear the newer one's entry.
    if (Singleton == this) Singleton.reset();
}

// Duplicates are recognised by object, not by itemType. Two different templates of one type both
// stay in the list; getWeaponPrefabByType then gives the earlier one, while the random pickers can
// give either.
void WeaponManager::cacheWeapon(ViewWeapon* pfb) {
    if (!pfb) return;
    for (const auto& w : weapons) {
        if (w == pfb) {
            host::Log::info("WeaponManager::cacheWeapon: Weapon " + pfb->sceneObject().name() + " already cached.");
            return;
        }
    }
    weapons.push_back(pfb);
}

// Null is accepted quietly, since a Cache_Weapon may carry items and no attachment.
void WeaponManager::cacheAttachment(WeaponAttachment* pfb) {
    if (!pfb) return;
    const std::string prefix = "WeaponManager::cacheAttachment: WeaponAttachment " + pfb->sceneObject().name();
    for (const auto& a : attachments) {
        if (a == pfb) {
            host::Log::info(prefix + " already cached.");
            return;
        }
    }
    host::Log::info(prefix + " cached!");
    attachments.push_back(pfb);
}

// The order is `prefab` first, then the `prefabs` list, and it decides which template wins when
// two share a type or a name. Null entries are dropped on the way.
void WeaponManager::cacheWeapon(Cache_Weapon* w) {
    if (!w) return;
    cacheWeapon(w->prefab.get());
    cacheAttachment(w->attachmentPrefab.get());
    for (const auto& p : w->prefabs) cacheWeapon(p.get());
}

// Skips templates that have been destroyed since registration. Positions in the result can
// therefore differ from those in `weapons` and must not be passed to instantiateWeaponByIndex.
std::vector<ViewWeapon*> WeaponManager::liveTemplates() const {
    std::vector<ViewWeapon*> out;
    out.reserve(weapons.size());
    for (const auto& w : weapons)
        if (ViewWeapon* v = w.get()) out.push_back(v);
    return out;
}

// The entries are references that become null when their template is destroyed, hence the test of
// w before its type is read.
ViewWeapon* WeaponManager::getWeaponPrefabByType(ItemType type) const {
    for (const auto& w : weapons)
        if (w && w->itemType == type) return w.get();
    return nullptr;
}

// Compares the scene object's name, not uiName, and ignores case: "rifle" finds a template named
// "Rifle".
ViewWeapon* WeaponManager::getWeaponPrefabByName(std::string_view name) const {
    std::string wanted = host::text::toLower(name);
    for (const auto& w : weapons)
        if (w && host::text::toLower(w->sceneObject().name()) == wanted) return w.get();
    return nullptr;
}

// The copy appears at kOutOfSight with the template's rotation, so the caller has to place it, as
// ViewWeapon::doFire does with rockets and grenades. The variants by name and by index use the
// template's own position instead.
ViewWeapon* WeaponManager::instantiateWeaponByType(ItemType type) {
    ViewWeapon* pfb = getWeaponPrefabByType(type);
    if (!pfb) return nullptr;
    host::SceneObject* copy = host::instantiate(pfb->sceneObject(), kOutOfSight, pfb->transform().rotation());
    return copy ? copy->getComponent<ViewWeapon>() : nullptr;
}

ViewWeapon* WeaponManager::instantiateWeaponByName(std::string_view name) {
    ViewWeapon* pfb = getWeaponPrefabByName(name);
    if (!pfb) return nullptr;
    host::SceneObject* copy = host::instantiate(pfb->sceneObject(), pfb->transform().position(), pfb->transform().rotation());
    return copy ? copy->getComponent<ViewWeapon>() : nullptr;
}

// The index counts destroyed templates too, so one that has gone doesn't shift those behind it;
// its own index gives null. With 3 entries, 0 to 2 are valid, and -1 or 3 gives null.
ViewWeapon* WeaponManager::instantiateWeaponByIndex(int i) {
    if (i < 0 || i >= static_cast<int>(weapons.size())) return nullptr;
    ViewWeapon* pfb = weapons[size_t(i)].get();
    if (!pfb) return nullptr;
    host::SceneObject* copy = host::instantiate(pfb->sceneObject(), pfb->transform().position(), pfb->transform().rotation());
    return copy ? copy->getComponent<ViewWeapon>() : nullptr;
}

// An unregistered type answers false, just like a registered item that is no grenade.
bool WeaponManager::isGrenade(ItemType t) const {
    ViewWeapon* pfb = getWeaponPrefabByType(t);
    return pfb && pfb->isGrenade();
}

// None means that the type has no template. A template's ammoType is passed on as it stands, and
// its default is Ammo_Pistol_9mm, so a value other than None doesn't prove that the item fires
// anything.
ItemType WeaponManager::findAmmoFor(ItemType t) const {
    ViewWeapon* pfb = getWeaponPrefabByType(t);
    return pfb ? pfb->ammoType : ItemType::None;
}

// Null can mean either that no template has the name or that the template has no icon yet.
host::Sprite* WeaponManager::getIconByName(std::string_view name) const {
    ViewWeapon* pfb = getWeaponPrefabByName(name);
    return pfb ? pfb->icon.get() : nullptr;
}

// An empty result means that no template has been registered at all, so asking again later can
// help. Once there are templates, a type without one falls back to its enum name.
std::optional<std::string> WeaponManager::getWeaponUINameForItemType(ItemType type) const {
    if (weapons.empty()) return std::nullopt;
    if (ViewWeapon* pfb = getWeaponPrefabByType(type)) return pfb->uiName;
    return host::enumName(type);
}

ViewWeapon* WeaponManager::getRandomWeaponPrefab() const {
    std::vector<ViewWeapon*> all = liveTemplates();
    if (all.empty()) return nullptr;
    // The integer range leaves out its upper end: 5 templates give indices 0 to 4.
    return all[size_t(host::Random::range(0, int(all.size())))];
}

// Makes up to n random draws, which choose evenly among the matches, and falls back to a scan when
// all of them miss. With 1 match among 10 templates, all ten draws miss about 35 percent of the
// time (0.9 to the power of 10). Null is returned only when no live template satisfies pred.
template <typename Pred>
ViewWeapon* WeaponManager::randomTemplateWhere(Pred pred) const {
    std::vector<ViewWeapon*> all = liveTemplates();
    int n = static_cast<int>(all.size());
    if (n == 0) return nullptr;
    for (int i = 0; i < n; ++i) {
        ViewWeapon* w = all[size_t(host::Random::range(0, n))];
        if (pred(*w)) return w;
    }
    // Draws can miss a rare group; the wrapping scan cannot.
    int start = host::Random::range(0, n);
    // Starting at 7 with n = 10, the scan visits 7, 8, 9 and then 0 to 6, so each template is
    // tested once.
    for (int i = 0; i < n; ++i) {
        ViewWeapon* w = all[size_t((start + i) % n)];
        if (pred(*w)) return w;
    }
    return nullptr;
}

ViewWeapon* WeaponManager::getRandomWeaponPrefabOfClass(WPAnimGroup gr) const {
    return randomTemplateWhere([gr](const ViewWeapon& w) { return w.animGroup == gr; });
}

ViewWeapon* WeaponManager::getRandomWeaponPrefabExceptClass(WPAnimGroup gr) const {
    return randomTemplateWhere([gr](const ViewWeapon& w) { return w.animGroup != gr; });
}

std::vector<WeaponAttachment*> WeaponManager::getAllAttachmentPrefabsOfType(AttachmentSlotType t) const {
    std::vector<WeaponAttachment*> out;
    for (const auto& a : attachments)
        if (a && a->targetSlot == t) out.push_back(a.get());
    return out;
}

// Null when no live attachment fits the slot, so callers must be ready for a weapon that gets
// none.
WeaponAttachment* WeaponManager::getRandomAttachmentPrefabOfType(AttachmentSlotType t) const {
    std::vector<WeaponAttachment*> list = getAllAttachmentPrefabsOfType(t);
    if (list.empty()) return nullptr;
    return list[size_t(host::Random::range(0, int(list.size())))];
}

void WeaponManager::describe(host::TypeBuilder<WeaponManager>& t) {
    t.field("weapons", &WeaponManager::weapons).field("attachments", &WeaponManager::attachments);
}

// ---- Cache_Weapon ----------------------------------------------------------------------------

void Cache_Weapon::tryToRegister() {
    // host::destroy may leave the object alive until the frame ends, so this flag keeps a further
    // call from registering twice.
    if (m_done) return;
    WeaponManager* wm = WeaponManager::Singleton.get();
    // Returns with m_done still false, so a later call can succeed once the manager has woken.
    if (!wm) return;
    m_done = true;
    wm->cacheWeapon(this);
    // The whole object goes, not just this component, so anything else placed on it is lost as
    // well.
    host::destroy(&sceneObject());
}

void Cache_Weapon::describe(host::TypeBuilder<Cache_Weapon>& t) {
    t.field("prefab", &Cache_Weapon::prefab)
        .field("prefabs", &Cache_Weapon::prefabs)
        .field("attachmentPrefab", &Cache_Weapon::attachmentPrefab);
}

// ---- PrefabCachingSystem ---------------------------------------------------------------------

void PrefabCachingSystem::onDestroy() {
    // Both references are cleared together, and only by the current instance. The next
    // registration then creates a new system with an empty list.
    if (Singleton == this) {
        Singleton.reset();
        SingletonGo.reset();
    }
}

void PrefabCachingSystem::makeSureItExists() {
    if (Singleton) return;
    host::SceneObject* go = host::createObject("PrefabCachingSystem");
    Singleton = &go->addComponent<PrefabCachingSystem>();
    SingletonGo = go;
}

// For an object living in the scene: a frozen copy is stored, so the caller's object may change or
// disappear afterwards.
void PrefabCachingSystem::makeSurePrefabIsCached_bySceneObject(host::SceneObject* go, SharedPrefabCode code) {
    makeSureItExists();
    makeSurePrefabIsCachedInternal(go, code, PfbSource::Scene);
}

// For a prefab reference: the object itself is stored without copying, so it has to outlive its
// entry.
void PrefabCachingSystem::makeSurePrefabIsCached_byPrefabRef(host::SceneObject* go, SharedPrefabCode code) {
    makeSureItExists();
    makeSurePrefabIsCachedInternal(go, code, PfbSource::Assets);
}

// Keeps one entry per code. Scene followed by Assets replaces the entry; Scene after Scene, Assets
// after Assets and Scene after Assets all leave the first one in place.
void PrefabCachingSystem::makeSurePrefabIsCachedInternal(host::SceneObject* go, SharedPrefabCode code,
                                                         PfbSource src) {
    PrefabCachingSystem* sys = Singleton.get();
    if (!sys || !go) return;
    for (CachedPrefab& e : sys->cached) {
        if (e.code != code) continue;
        if (src == PfbSource::Assets && e.src == PfbSource::Scene) {
            // The old object is the system's own frozen copy, made when the Scene entry was added,
            // so destroying it doesn't touch the object it was copied from.
            if (host::SceneObject* old = e.pfb.get()) host::destroy(old);
            e = {go, PfbSource::Assets, code};
        }
        return;
    }
    CachedPrefab entry{nullptr, src, code};
    // A frozen copy that runs no callbacks, so the template never joins a registry itself.
    entry.pfb = src == PfbSource::Scene ? host::instantiateInactive(*go) : go;
    // The registry's own copy, which lives as long as its entry.
    if (Buildable* b = entry.pfb->getComponent<Buildable>()) Buildable::prefabs.push_back(b);
    sys->cached.push_back(entry);
}

bool PrefabCachingSystem::hasEntryForCode(SharedPrefabCode code) {
    return findPrefabCPForCode(code) != nullptr;
}

// The pointer leads into the system's own list, so use it before anything else is registered and
// don't store it.
const CachedPrefab* PrefabCachingSystem::findPrefabCPForCode(SharedPrefabCode code) {
    PrefabCachingSystem* sys = Singleton.get();
    if (!sys) return nullptr;
    for (const CachedPrefab& e : sys->cached)
        if (e.code == code) return &e;
    return nullptr;
}

// Can be null even though hasEntryForCode is true, namely when the entry remains but its object
// has been destroyed.
host::SceneObject* PrefabCachingSystem::findPrefabForCode(SharedPrefabCode code) {
    const CachedPrefab* e = findPrefabCPForCode(code);
    return e ? e->pfb.get() : nullptr;
}

host::SceneObject* PrefabCachingSystem::instantiate(SharedPrefabCode cd) {
    host::SceneObject* pfb = findPrefabForCode(cd);
    return pfb ? host::instantiate(*pfb) : nullptr;
}

// Takes the given position but keeps the template's rotation. Like the variant without a position,
// it doesn't activate the copy; the two helpers below do that themselves.
host::SceneObject* PrefabCachingSystem::instantiate(SharedPrefabCode cd, host::Vector3 pos) {
    host::SceneObject* pfb = findPrefabForCode(cd);
    return pfb ? host::instantiate(*pfb, pos, pfb->transform().rotation()) : nullptr;
}

StorageInventory* PrefabCachingSystem::instantiateStorageWithRandomItems(SharedPrefabCode cd, host::Vector3 pos) {
    host::SceneObject* go = instantiate(cd, pos);
    if (!go) return nullptr;
    go->setActive(true);  // dropped into the world, unlike the frozen template
    StorageInventory* storage = go->getComponent<StorageInventory>();
    MiniInventory* inv = go->getComponent<MiniInventory>();
    // The prefab may come without a MiniInventory, and the preparation step needs one to work on.
    if (!inv) inv = &go->addComponent<MiniInventory>();
    inv->prepareInvForStorageInventory(storage);
    return storage;
}

LoadableObject* PrefabCachingSystem::instantiateLoadableObject(SharedPrefabCode code, host::Vector3 point) {
    host::SceneObject* go = instantiate(code, point);
    if (!go) return nullptr;
    go->setActive(true);
    LoadableObject* lo = LoadableObject::ensureExists(go, code);
    lo->ensureHasDependencesBeforeLoad();
    return lo;
}

// Rotation and scale are applied last, so the dependency step of the other overload runs with the
// template's values. The scale copied is the local one: any scaling by a parent of `tr` is not
// carried over.
LoadableObject* PrefabCachingSystem::instantiateLoadableObject(SharedPrefabCode code, const host::Transform& tr) {
    LoadableObject* lo = instantiateLoadableObject(code, tr.position());
    if (!lo) return nullptr;
    lo->transform().setRotation(tr.rotation());
    lo->transform().setLocalScale(tr.localScale());
    return lo;
}

// ---- CachePrefab -----------------------------------------------------------------------------

void CachePrefab::awake() {
    // Registering by prefab reference lets this entry replace a copy taken earlier from the scene
    // under the same code.
    if (host::SceneObject* go = pfb.get())
        PrefabCachingSystem::makeSurePrefabIsCached_byPrefabRef(go, code);
    else
        host::Log::error("CachePrefab[" + sceneObject().name() + "] has null pfb!");
    // Runs in both cases, so an object with a null pfb is removed too, after its error has been
    // logged.
    host::destroy(&sceneObject());
}

void CachePrefab::describe(host::TypeBuilder<CachePrefab>& t) {
    t.field("pfb", &CachePrefab::pfb).field("code", &CachePrefab::code);
}

// ---- GiveItem, GiveItemToPlayerIfHeHasntItEveryFrame -----------------------------------------

void GiveItem::describe(host::TypeBuilder<GiveItem>& t) {
    t.field("type", &GiveItem::type).field("count", &GiveItem::count).field("ammoToGive", &GiveItem::ammoToGive);
}

// Tops the player up again in a later frame whenever the check fails, and waits while there is no
// player. Each gift is the full cnt, not just the missing part.
void GiveItemToPlayerIfHeHasntItEveryFrame::update() {
    TestVMAnim* player = TestVMAnim::Singleton.get();
    if (!player || UICanvasGridInventories::hasItemOfTypeSafe(tt, cnt)) return;
    player->giveWeapon(tt, cnt);
}

void GiveItemToPlayerIfHeHasntItEveryFrame::describe(host::TypeBuilder<GiveItemToPlayerIfHeHasntItEveryFrame>& t) {
    t.field("tt", &GiveItemToPlayerIfHeHasntItEveryFrame::tt).field("cnt", &GiveItemToPlayerIfHeHasntItEveryFrame::cnt);
}
