/*
 * Turns scene props into loot containers and derives from a container's kind its shown name,
 * whether it can be carried, its placing height and the code it is saved under. A creator pass
 * walks the loaded scenes, matches object names to kinds and hands each match to
 * ensureHasStorageInventory. That writes the kind first, because the setup steps after it read it
 * back through infoOf or isCarWreck. Containers enter a shared static list at awake and leave it
 * on destroy.
 */
#include "items/StorageInventory.h"

#include <algorithm>
#include <functional>

#include "foundation/LoadableObject.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/nav/NavMeshObstacle.h"
#include "host/physics/Collider.h"
#include "host/render/Mesh.h"
#include "items/DestroyableBase.h"

HOST_REGISTER(StorageInventory)
HOST_REGISTER(StorageInventoriesCreator)

using K = StorageInventoryKind;
using host::Vector3;

namespace {

struct KindInfo {
    const char* uiName;  // none: the object's own name stays
    // Also decides whether the object is made non-static, since a static object could not be moved
    // by the player.
    bool carryable;
    // Multiplied by the object's local y scale in getPlacingOffset; 0 gives no offset at any
    // scale.
    float placingFactor;
};

// The one place where a kind's properties are set. A kind without its own case, NotSet included,
// falls to the default: no name, not carryable, no offset. A new kind therefore needs a row here
// before it can be carried.
KindInfo infoOf(K k) {
    switch (k) {
        case K::RustyCar: return {"Old car", false, 0};
        case K::RustyPickup: return {"Old truck", false, 0};
        case K::Boxes: return {"Boxes", false, 0};
        case K::Well: return {"Old well", false, 0};
        case K::WoodenBarrel_TexDry: return {"Wooden Barrel", true, 0};
        case K::WoodenCrate: return {"Wooden Crate", true, 0.4f};
        case K::CardboardBox: return {"Cardboard Box", true, 0.3f};
        case K::BigBox: return {"Big Box", false, 0};
        case K::OldCabinet: return {"Old Cabinet", false, 0};
        case K::Backpack_Medical: return {"Medical Backpack", true, 0};
        case K::Bag: return {nullptr, true, 0};
        case K::Backpack_Traveler: return {nullptr, true, 0};
        case K::Trash: return {nullptr, true, 0};
        case K::RustyCarCrushed: return {"Old car", false, 0};
        case K::Boxes_GarbageHeap3: return {"Boxes", false, 0};
        case K::WoodenCrateLong: return {"Wooden Crate", true, 0.4f};
        case K::Box_FragileSign: return {"Wooden Crate", true, 0.4f};
        case K::WoodenBarrel_TexClean:
        case K::WoodenBarrel_TexFresh:
        case K::WoodenBarrel_TexAged: return {"Wooden Barrel", true, 0};
        case K::RustyBarrel_HeavyWorn:
        case K::RustyBarrel_Blue: return {"Rusty Barrel", true, 0};
        case K::Barrel1_Red: return {"Barrel", false, 0};
        case K::BuildableBox: return {nullptr, true, 0.4f};
        default: return {nullptr, false, 0};
    }
}

// The wreck's own footprint, in its local space.
constexpr Vector3 kWreckObstacleSize{1.72f, 1.326f, 4.12f};
// With the height of 1.326 this centre puts the obstacle from about -0.041 to 1.285 on the local y
// axis, so it reaches slightly below the object's origin.
constexpr Vector3 kWreckObstacleCenter{-0.028f, 0.622f, 0.012f};

// Reuses an obstacle already on the object, so preparing a container twice does not stack a second
// one.
host::NavMeshObstacle& obstacleOf(host::SceneObject& go) {
    if (auto* o = go.getComponent<host::NavMeshObstacle>()) return *o;
    return go.addComponent<host::NavMeshObstacle>();
}

}  // namespace

// ---- StorageInventory ------------------------------------------------------------------------

void StorageInventory::awake() {
    // The search keeps the list free of duplicates should awake run again for the same container.
    if (std::none_of(storages.begin(), storages.end(), [this](const host::Ref<StorageInventory>& r) { return r == this; }))
        storages.emplace_back(this);
}

void StorageInventory::onDestroy() {
    // Sweeps out expired references along with this one, so entries whose container has gone do
    // not pile up.
    std::erase_if(storages, [this](const host::Ref<StorageInventory>& r) { return !r || r.get() == this; });
}

std::string StorageInventory::getHint() const { return "Press USE to open"; }
bool StorageInventory::isCarryable() const { return infoOf(type).carryable; }

float StorageInventory::getPlacingOffset() const {
    // A WoodenCrate with a local y scale of 1.5 gives 0.4 * 1.5 = 0.6. The scale of its parents is
    // not counted.
    return infoOf(type).placingFactor * transform().localScale().y;
}

// The result may be null, so test it before building a string from it. Names are string literals
// and stay valid after the temporary KindInfo is gone.
const char* StorageInventory::uiNameFor(StorageInventoryKind k) { return infoOf(k).uiName; }

bool StorageInventory::isCarWreck(StorageInventoryKind k) {
    return k == K::RustyCar || k == K::RustyPickup || k == K::RustyCarCrushed;
}

void StorageInventory::setupUINameForType() {
    // For a kind without a name, such as Bag, uiName is left as it was, also when the object had
    // another kind before.
    if (const char* n = uiNameFor(type)) uiName = n;
}

void StorageInventory::setStatic_r(host::Transform& t, bool s) {
    t.sceneObject().setStatic(s);
    for (host::Transform* c : t.children()) setStatic_r(*c, s);
}

void StorageInventory::ensureCarryableObjectIsPrepared() {
    // Carryable kinds take their obstacle from their own collider and wrecks take the fixed
    // footprint above. No kind is both, and one that is neither, such as Well, keeps its static
    // flag and gets no obstacle here.
    if (isCarryable()) {
        setupCarryableNonStaticWithNavObstacle();
        return;
    }
    if (isCarWreck(type)) {
        setStatic_r(transform(), false);
        host::NavMeshObstacle& o = obstacleOf(sceneObject());
        o.setCarving(true);
        o.setSize(kWreckObstacleSize);
        o.setCenter(kWreckObstacleCenter);
    }
}

void StorageInventory::ensureHasDestroyable() {
    if (!isCarWreck(type)) return;
    // An existing scrap source is kept, but its harvest type is set to Car either way.
    DestroyableScrapSource* d = getComponent<DestroyableScrapSource>();
    if (!d) d = &sceneObject().addComponent<DestroyableScrapSource>();
    d->harvestableType = HarvestableType::Car;
}

void StorageInventory::setupCarryableNonStaticWithNavObstacle() {
    // Children are cleared too, because a part left static would not be free to move with its
    // carried parent.
    setStatic_r(transform(), false);
    host::NavMeshObstacle& o = obstacleOf(sceneObject());
    // The box collider is preferred, and the mesh bounds serve only when there is none. With
    // neither, or with a mesh collider that has no mesh, the obstacle keeps the size and centre it
    // already has, and carving is still switched on.
    if (auto* box = getComponent<host::BoxCollider>()) {
        o.setSize(box->size());
        o.setCenter(box->center());
    } else if (auto* mc = getComponent<host::MeshCollider>(); mc && mc->sharedMesh()) {
        const host::Bounds& b = mc->sharedMesh()->bounds();
        o.setSize(b.size());
        o.setCenter(b.center);
    }
    o.setCarving(true);
}

void StorageInventory::describe(host::TypeBuilder<StorageInventory>& t) {
    // Only the kind is registered here; the carry flag and placing factor are looked up from it on
    // each call.
    t.field("type", &StorageInventory::type, host::MarkScriptVisible);
}

// ---- StorageInventoriesCreator -------------------------------------------------------------

const std::array<StorageInventoryKindVersusPrefabPair, 19> StorageInventoriesCreator::map = {{
    {K::Well, SharedPrefabCode::Well},
    {K::RustyCar, SharedPrefabCode::RustyCar},
    {K::RustyCarCrushed, SharedPrefabCode::RustyCarCrushed},
    {K::RustyPickup, SharedPrefabCode::RustyPickup},
    {K::Boxes_GarbageHeap3, SharedPrefabCode::Boxes_GarbageHeap3},
    {K::WoodenCrateLong, SharedPrefabCode::WoodenCrateLong},
    {K::WoodenCrate, SharedPrefabCode::WoodenCrate},
    {K::BigBox, SharedPrefabCode::BigBox},
    {K::Box_FragileSign, SharedPrefabCode::Box_FragileSign},
    {K::OldCabinet, SharedPrefabCode::OldCabinet},
    {K::WoodenBarrel_TexAged, SharedPrefabCode::WoodenBarrel_TexAged},
    {K::WoodenBarrel_TexClean, SharedPrefabCode::WoodenBarrel_TexClean},
    {K::WoodenBarrel_TexDry, SharedPrefabCode::WoodenBarrel_TexDry},
    {K::WoodenBarrel_TexFresh, SharedPrefabCode::WoodenBarrel_TexFresh},
    {K::CardboardBox, SharedPrefabCode::CardboardBox},
    {K::RustyBarrel_HeavyWorn, SharedPrefabCode::RustyBarrel_HeavyWorn},
    {K::RustyBarrel_Blue, SharedPrefabCode::RustyBarrel_Blue},
    {K::Barrel1_Red, SharedPrefabCode::Barrel1_Red},
    {K::BuildableBox, SharedPrefabCode::Buildable_Box},
}};

SharedPrefabCode StorageInventoriesCreator::findPrefabForStorage(StorageInventoryKind k) {
    // Six kinds have no pair and give Bad: NotSet, Boxes, Backpack_Medical, Bag, Backpack_Traveler
    // and Trash.
    for (const auto& p : map)
        if (p.kind == k) return p.code;
    return SharedPrefabCode::Bad;
}

StorageInventoryKind StorageInventoriesCreator::findStorageForPrefab(SharedPrefabCode k) {
    // Each code stands in the table once, so this undoes findPrefabForStorage for each paired
    // kind. A second row with the same code would never be reached from here.
    for (const auto& p : map)
        if (p.code == k) return p.kind;
    return K::NotSet;
}

// Can be run again on the same object: the component is reused and its kind overwritten. A null
// object is ignored.
void StorageInventoriesCreator::ensureHasStorageInventory(host::SceneObject* g, StorageInventoryKind kind) {
    if (!g) return;
    StorageInventory* si = g->getComponent<StorageInventory>();
    if (!si) si = &g->addComponent<StorageInventory>();
    si->type = kind;
    // A kind without a world-object code still becomes a container, but is not made loadable here.
    if (SharedPrefabCode code = findPrefabForStorage(kind); code != SharedPrefabCode::Bad)
        LoadableObject::makeSureObjectIsLoadable(g, code);
    si->setupUINameForType();
    si->ensureCarryableObjectIsPrepared();
    si->ensureHasDestroyable();
}

bool StorageInventoriesCreator::procesObject(host::SceneObject* g) {
    if (!g) return false;
    const std::string& n = g->name();
    // Matches the part anywhere in the name, case-sensitively, so a copy with a number added to
    // its name is still recognised.
    auto has = [&](const char* part) { return n.find(part) != std::string::npos; };
    // In this order: a square box must never become a long crate.
    static constexpr std::pair<const char*, K> kByName[] = {
        {"pfb_lod_RustyPickupTruck", K::RustyPickup},
        {"pfb_lod_static_paletteBox1Fixed", K::Box_FragileSign},
        {"pfb_GarbageHeap3", K::Boxes_GarbageHeap3},
        {"pfb_lod_static_rustyBarrel_heavyWorn", K::RustyBarrel_HeavyWorn},
        {"pfb_lod_static_rustyBarrel_blue", K::RustyBarrel_Blue},
        {"pfb_lod_well", K::Well},
        {"pfb_static_lod_barrel_wooden_texAged", K::WoodenBarrel_TexAged},
        {"pfb_static_lod_barrel_wooden_texClean", K::WoodenBarrel_TexClean},
        {"pfb_static_lod_barrel_wooden_texDry", K::WoodenBarrel_TexDry},
        {"pfb_static_lod_barrel_wooden_texFresh", K::WoodenBarrel_TexFresh},
        {"pfb_lod_wooden_boxSquare", K::WoodenCrate},
        {"pfb_lod_wooden_box", K::WoodenCrateLong},
        {"pfb_lod_static_cardboardBox", K::CardboardBox},
        {"pfb_lod_static_boxFixed", K::BigBox},
        {"pfb_lod_oldCabinet", K::OldCabinet},
        {"pfb_barrel-1", K::Barrel1_Red},
    };
    // Both car kinds share this part of the name, so "Crushed" anywhere in the name tells them
    // apart before the table is searched.
    if (has("pfb_lod_RustyCar")) {
        ensureHasStorageInventory(g, has("Crushed") ? K::RustyCarCrushed : K::RustyCar);
        return true;
    }
    // The first matching row wins, so a part that contains another must stand above it.
    for (const auto& [part, kind] : kByName)
        if (has(part)) {
            ensureHasStorageInventory(g, kind);
            return true;
        }
    return false;
}

void StorageInventoriesCreator::fDoScriptedCreation() {
    int count = 0;
    // A std::function, because the lambda has to call itself by name. An inactive object is
    // skipped with all below it, while a matched object's children are still visited and may
    // become containers of their own.
    std::function<void(host::SceneObject*)> walk = [&](host::SceneObject* go) {
        if (!go->activeSelf()) return;
        if (procesObject(go)) ++count;
        for (host::Transform* c : go->transform().children()) walk(&c->sceneObject());
    };
    // The roots are walked from a copy, so a change to the scene's root list during the walk
    // cannot upset the loop.
    for (host::Scene* scene : host::world().loadedScenes())
        for (host::SceneObject* root : std::vector<host::SceneObject*>(scene->roots())) walk(root);
    host::Log::info("DoScriptedCreation - set " + std::to_string(count) + " objects.");
}

void StorageInventoriesCreator::onValidate() {
    if (!DoScriptedCreation) return;
    // Cleared before the work so that the flag acts as a button: each tick gives one pass, and a
    // validation raised during the pass returns at the check above.
    DoScriptedCreation = false;
    fDoScriptedCreation();
}
