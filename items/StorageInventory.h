// A loot container the player opens with the use action: car wrecks, crates, barrels, boxes,
// cabinets, a well, bags, trash and the player's built box. Its kind decides the shown name,
// whether it can be carried, how high it sits when placed, which loot fills it and under which
// world-object code it is saved. The items live in a MiniInventory on the same object.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "items/InteractionableBase.h"
#include "items/SharedPrefabCode.h"

namespace host {
class Transform;
}

// clang-format off
#define STORAGE_INVENTORY_KIND_LIST(X)                                                                     \
    X(NotSet, 0) X(RustyCar, 1) X(RustyPickup, 2) X(Boxes, 3) X(Well, 4) X(WoodenBarrel_TexDry, 5)         \
    X(WoodenCrate, 6) X(CardboardBox, 7) X(BigBox, 8) X(OldCabinet, 9) X(Backpack_Medical, 10) X(Bag, 11)   \
    X(Backpack_Traveler, 12) X(Trash, 13) X(RustyCarCrushed, 14) X(Boxes_GarbageHeap3, 15)                 \
    X(WoodenCrateLong, 16) X(Box_FragileSign, 17) X(WoodenBarrel_TexClean, 18) X(WoodenBarrel_TexFresh, 19)  \
    X(WoodenBarrel_TexAged, 20) X(RustyBarrel_HeavyWorn, 21) X(RustyBarrel_Blue, 22) X(Barrel1_Red, 23)      \
    X(BuildableBox, 24)
// clang-format on
HOST_ENUM(StorageInventoryKind, int32_t, STORAGE_INVENTORY_KIND_LIST)

class StorageInventory : public InteractionableBase {
    HOST_COMPONENT(StorageInventory, InteractionableBase)
public:
    StorageInventoryKind type = StorageInventoryKind::NotSet;
    static inline std::vector<host::Ref<StorageInventory>> storages;  // weak: every live container

    std::string getHint() const override;       // "Press USE to open"
    bool isCarryable() const override;          // by the kind
    float getPlacingOffset() const override;    // the kind's factor times the local up-scale
    bool isStorageInventory() const override { return true; }

    void setupUINameForType();                  // the kind's shown name; some kinds keep their own
    void ensureCarryableObjectIsPrepared();     // non-static, with a carving navigation obstacle
    void ensureHasDestroyable();                // car wrecks get a scrap source that yields car parts
    static void setStatic_r(host::Transform& t, bool s);  // the object and all below it, depth first
    void setupCarryableNonStaticWithNavObstacle();

    static bool isCarWreck(StorageInventoryKind k);
    static const char* uiNameFor(StorageInventoryKind k);  // none where the object's own name stays

    void awake() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<StorageInventory>& t);
};

struct StorageInventoryKindVersusPrefabPair {
    StorageInventoryKind kind = StorageInventoryKind::NotSet;
    SharedPrefabCode code = SharedPrefabCode::Bad;
    constexpr StorageInventoryKindVersusPrefabPair(StorageInventoryKind k, SharedPrefabCode c) : kind(k), code(c) {}
};

// Scene tool: turns a map's props into containers by their object names, and holds the one table
// that pairs each container kind with its world-object code.
class StorageInventoriesCreator : public host::Component {
    HOST_COMPONENT(StorageInventoriesCreator, host::Component)
public:
    bool DoScriptedCreation = false;  // the inspector's button for fDoScriptedCreation
    static const std::array<StorageInventoryKindVersusPrefabPair, 19> map;

    void fDoScriptedCreation();
    static bool procesObject(host::SceneObject* g);  // true when it became a container
    static void ensureHasStorageInventory(host::SceneObject* g, StorageInventoryKind kind);
    static SharedPrefabCode findPrefabForStorage(StorageInventoryKind k);    // Bad when unpaired
    static StorageInventoryKind findStorageForPrefab(SharedPrefabCode k);    // NotSet when unpaired
    void onValidate() override;

    static void describe(host::TypeBuilder<StorageInventoriesCreator>& t) {
        t.field("DoScriptedCreation", &StorageInventoriesCreator::DoScriptedCreation);
    }
};
