// The component of every world object that is saved and re-made from its template: doors with
// planks, windows, containers, scrap cars, trees, placed buildables and campfires. Its kind decides
// the layout of the object's record in the save file; a registry of live ones answers which lie
// inside the saved area.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/BinaryRecord.h"
#include "host/core/Object.h"
#include "items/SharedPrefabCode.h"

class DestroyableBase;

class LoadableObject : public host::Component {
    HOST_COMPONENT(LoadableObject, host::Component)
public:
    SharedPrefabCode type = SharedPrefabCode::Bad;
    static inline std::vector<host::Ref<LoadableObject>> actives;  // weak; pruned as it is walked

    static inline const std::array<std::string, 8> fragNames_sw = {
        "sw_glass_frag_003", "sw_glass_frag_004",      "sw_glass_frag_005",      "sw_glass_frag_006",
        "sw_glass_frag_008-mid1", "sw_glass_frag_009-mid2", "sw_glass_frag_010", "sw_glass_frag_012"};
    static inline const std::array<std::string, 18> fragNames_big = {
        "glass_frag_001",     "glass_frag_002",     "glass_frag_003",     "glass_frag_004",
        "glass_frag_005",     "glass_frag_006",     "glass_frag_007",     "glass_frag_008-mid",
        "glass_frag_009-mid", "glass_frag_010",     "glass_frag_011",     "glass_frag_012-mid",
        "glass_frag_013",     "glass_frag_014-mid", "glass_frag_015-mid", "glass_frag_016-mid",
        "glass_frag_017-mid", "glass_frag_018-mid"};

    static constexpr size_t kPlacementBytes = 40;  // position, rotation, scale

    // The kind byte, then the body of this object's kind.
    void saveTo(host::BinaryWriter& bw);
    // The body of this object's kind (the save reader has read the kind byte).
    bool readFrom(host::BinaryReader& br) { return readFrom(br, type); }
    // The body laid out as `fileKind`, the kind the file gave: records carry no length, so the
    // body is always read by that kind, even when the object's own kind differs (logged).
    bool readFrom(host::BinaryReader& br, SharedPrefabCode fileKind);
    // Walks past the body of `kind` without touching anything; false (with `why`) when the kind is
    // not one a save can hold or the body is cut short or broken.
    static bool skipBody(host::BinaryReader& br, uint8_t kind, std::string& why);

    static std::vector<LoadableObject*> getWithinRadius(host::Vector3 p, float r);  // strictly inside
    // The object's loadable component; one of kind `code` is added when it has none (an existing
    // one keeps its own kind).
    static LoadableObject* ensureExists(host::SceneObject* go, SharedPrefabCode code);
    // Gives the object a loadable component when it has none and sets its kind to `code` anyway.
    static LoadableObject* makeSureObjectIsLoadable(host::SceneObject* go, SharedPrefabCode code);
    // What the object's kind needs before its record is read: a tree kind gets its tree component.
    void ensureHasDependencesBeforeLoad();
    void ensureOnActiveList();
    void removeFromActiveList();

    bool isTree() const { return isAnyTreeType(type); }  // a tree or one of its cut stages
    static bool isAnyTreeType(SharedPrefabCode code);
    bool isStorageInventory() const { return isStorageKind(type); }
    static bool isStorageKind(SharedPrefabCode code);  // 9 to 30 and 55

    void awake() override { ensureOnActiveList(); }
    void onDestroy() override { removeFromActiveList(); }

    static void describe(host::TypeBuilder<LoadableObject>& t) { t.field("type", &LoadableObject::type); }

private:
    DestroyableBase* scrapSource();  // a scrap car's breakable, added when missing
    // The campfire record of an object without a campfire, kept as read so that saving again loses
    // nothing.
    std::vector<uint8_t> keptCampfire;
};

// Editor tool: marks the scene's tree objects as loadable trees by their names.
class LoadableTreesCreator : public host::Component {
    HOST_COMPONENT(LoadableTreesCreator, host::Component)
public:
    bool DoScriptedCreation = false;  // the inspector's button for fDoScriptedCreation

    void fDoScriptedCreation();
    static bool procesObject(host::SceneObject* go);  // true when it was marked
    static void ensureHasTree(host::SceneObject* go, SharedPrefabCode kind);
    void onValidate() override;

    static void describe(host::TypeBuilder<LoadableTreesCreator>& t) {
        t.field("DoScriptedCreation", &LoadableTreesCreator::DoScriptedCreation);
    }
};
