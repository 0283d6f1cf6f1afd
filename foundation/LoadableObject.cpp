/*
 * Turns each saved world object into a byte record and back, and keeps a list of the live ones for
 * searches by distance. bodyOf maps the kind to a record layout, and saveTo, readFrom and skipBody
 * each branch on that layout, so the three must agree byte for byte. Loading removes children and
 * adds missing components but never builds children: the template has to supply the complete
 * object first. Components enter the shared list in awake and leave it in onDestroy. The marker
 * tool at the end gives scene trees the component and the kind that saving relies on.
 */
#include "foundation/LoadableObject.h"

#include <algorithm>
#include <functional>

#include "foundation/SaveLoad.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "items/CampFire.h"
#include "items/DestroyableBase.h"
#include "items/MiniInventory.h"
#include "items/StorageInventory.h"
#include "items/Tree.h"
#include "items/ViewWeapon.h"

HOST_REGISTER(LoadableObject)
HOST_REGISTER(LoadableTreesCreator)

namespace {

using host::BinaryReader;
using host::BinaryWriter;
using host::Transform;

// The record layouts. Many kinds share one, so a new kind usually needs a range in bodyOf and no
// new layout.
enum class Body { Placement, Door, Window, Storage, ScrapCar, Tree, Campfire, Unknown };

constexpr size_t kCampfireBytes = CampFire::RecordBytes;
// Seven floats of four bytes: three for the position and four for the rotation. The placement's 40
// bytes are these plus three floats of scale.
constexpr size_t kDoorPoseBytes = 28;  // the door's position and rotation

// The order of the tests matters: 14 to 16 lie inside the storage range 9 to 30 and must be caught
// first. Kind 15 gives ScrapCar, while 13 and 55 give Storage. Kinds that no range names fall
// through to a plain placement as long as they are below MaxSharedPrefabs.
Body bodyOf(uint8_t kind) {
    if (kind <= 5) return Body::Placement;
    if (kind == 6) return Body::Door;
    if (kind == 7 || kind == 8) return Body::Window;
    if (kind >= 14 && kind <= 16) return Body::ScrapCar;
    if ((kind >= 9 && kind <= 30) || kind == 55) return Body::Storage;
    if (kind >= 31 && kind <= 45) return Body::Tree;
    if (kind == 53) return Body::Campfire;
    if (kind < static_cast<uint8_t>(SharedPrefabCode::MaxSharedPrefabs)) return Body::Placement;
    return Body::Unknown;
}

// The index of a name is its bit in the saved door flags, so reordering this list would change the
// meaning of existing saves.
const char* const kDoorChildren[4] = {"door", "plankfrag1a", "plankfrag2a", "plankfrag3a"};

// Advances the reader by reading into a buffer that is kept per thread and reused. The callers
// ignore the result and ask br.failed() at the end of the record.
bool skip(BinaryReader& br, size_t n) {
    static thread_local std::vector<uint8_t> scratch;
    return br.readBytes(n, scratch);
}

// The placement; a pose that is not a number leaves the object where its template put it, but the
// ten floats are read all the same so the records after it stay in step.
void readPlacement(BinaryReader& br, Transform& t) { SaveLoad::ReadTransformAndScaleFix(br, t); }

// A null parent gives null just like a missing child, so callers can pass on the result of a find
// unchecked.
host::SceneObject* childObject(const Transform* parent, const std::string& name) {
    Transform* c = parent ? parent->find(name) : nullptr;
    return c ? &c->sceneObject() : nullptr;
}

// Bit 0 stands for the whole pane and bit k for frags[k - 1]. A window with its pane and the third
// fragment gives 1 + 8 = 9. The longest list has 18 names, so the highest bit is 18 and fits an
// int32.
template <size_t N>
int32_t windowMask(const Transform& t, const std::array<std::string, N>& frags) {
    int32_t mask = t.find("sw_glass_full") ? 1 : 0;
    if (const Transform* f = t.find("sw_fragments"))
        for (size_t k = 1; k <= N; ++k)
            if (f->find(frags[k - 1])) mask |= int32_t{1} << k;
    return mask;
}

// The reverse of windowMask, but it can only take away: a set bit whose part the template lacks
// changes nothing.
template <size_t N>
void applyWindowMask(Transform& t, int32_t mask, const std::array<std::string, N>& frags) {
    Transform* f = t.find("sw_fragments");
    // A clear bit 0 means the pane was broken, so the pane goes and the group of fragments is
    // switched on in its place.
    if (!(mask & 1)) {
        if (host::SceneObject* full = childObject(&t, "sw_glass_full")) host::destroy(full);
        if (f) f->sceneObject().setActive(true);
    }
    // Fragments are removed whether or not the pane is whole. Without a fragment group f is null
    // and childObject finds nothing to destroy.
    for (size_t k = 1; k <= N; ++k)
        if (!(mask & (int32_t{1} << k)))
            if (host::SceneObject* frag = childObject(f, frags[k - 1])) host::destroyNow(frag);
}

// The record has a fixed length, so bytes of another size, such as an empty buffer when nothing
// was read, are replaced by zeros to keep the following records in place.
void writeKept(BinaryWriter& bw, const std::vector<uint8_t>& kept, size_t size) {
    if (kept.size() == size) {
        bw.writeBytes(kept);
        return;
    }
    for (size_t i = 0; i < size; ++i) bw.writeUInt8(0);
}

}  // namespace

DestroyableBase* LoadableObject::scrapSource() {
    if (auto* d = getComponent<DestroyableScrapSource>()) return d;
    return &sceneObject().addComponent<DestroyableScrapSource>();
}

// ---- registry -------------------------------------------------------------------------------

namespace {

size_t g_sweptSize = 0;  // the registry's length after its last sweep of dead entries

// Compares handles, so an entry can be matched without fetching its object.
auto sameObject(host::Handle h) {
    return [h](const host::Ref<LoadableObject>& r) { return r.handle() == h; };
}

}  // namespace

// By handle, with dead entries swept once the registry has doubled, so that loading many objects
// does not cost the square of their number.
void LoadableObject::ensureOnActiveList() {
    if (std::any_of(actives.begin(), actives.end(), sameObject(handle()))) return;
    // The first sweep comes at 64 entries. If one leaves 100 live entries, the next comes at 2 *
    // 100 + 64 = 264.
    if (actives.size() >= 2 * g_sweptSize + 64) {
        std::erase_if(actives, [](const host::Ref<LoadableObject>& r) { return !r; });
        g_sweptSize = actives.size();
    }
    actives.push_back(this);
}

// One erase is enough because ensureOnActiveList refuses a second entry for the same handle. A
// component that is not listed is simply ignored.
void LoadableObject::removeFromActiveList() {
    auto it = std::find_if(actives.begin(), actives.end(), sameObject(handle()));
    if (it != actives.end()) actives.erase(it);
}

// The sweep comes first so that ref.get() in the loop below yields an object each time. Squared
// distances avoid a root: with r = 5 an object exactly 5 away gives 25 < 25 and is left out. The
// result holds plain pointers, so use it before any of the objects can be destroyed.
std::vector<LoadableObject*> LoadableObject::getWithinRadius(host::Vector3 p, float r) {
    std::erase_if(actives, [](const host::Ref<LoadableObject>& ref) { return !ref; });
    std::vector<LoadableObject*> out;
    for (const auto& ref : actives)
        if (LoadableObject* lo = ref.get(); (lo->transform().position() - p).sqrMagnitude() < r * r)
            out.push_back(lo);
    return out;
}

LoadableObject* LoadableObject::ensureExists(host::SceneObject* go, SharedPrefabCode code) {
    if (!go) return nullptr;
    if (LoadableObject* lo = go->getComponent<LoadableObject>()) return lo;
    LoadableObject& lo = go->addComponent<LoadableObject>();
    // Set after the component is added, so anything that runs inside addComponent still sees the
    // default kind Bad.
    lo.type = code;
    return &lo;
}

LoadableObject* LoadableObject::makeSureObjectIsLoadable(host::SceneObject* go, SharedPrefabCode code) {
    LoadableObject* lo = ensureExists(go, code);
    if (lo) lo->type = code;
    return lo;
}

void LoadableObject::ensureHasDependencesBeforeLoad() {
    // Repeated calls add nothing, and readFrom also adds a missing Tree by itself.
    if (isTree() && !getComponent<Tree>()) sceneObject().addComponent<Tree>();
}

bool LoadableObject::isAnyTreeType(SharedPrefabCode code) {
    return bodyOf(static_cast<uint8_t>(code)) == Body::Tree;
}

bool LoadableObject::isStorageKind(SharedPrefabCode code) {
    auto c = static_cast<uint8_t>(code);
    // Scrap cars, 14 to 16, count as storage here although bodyOf gives them their own layout,
    // since they carry an inventory too.
    return (c >= 9 && c <= 30) || c == 55;
}

// ---- the record -----------------------------------------------------------------------------

void LoadableObject::saveTo(BinaryWriter& bw) {
    // What a branch writes after this byte must be matched by the same branch in readFrom and in
    // skipBody; a mismatch would shift all records that follow.
    auto kind = static_cast<uint8_t>(type);
    bw.writeUInt8(kind);
    Transform& t = transform();
    switch (bodyOf(kind)) {
        case Body::Door: {
            // One bit for each child still present: a door with only its second plank left gives 1
            // + 4 = 5. The flags go first because bit 0 tells a reader whether the door's pose
            // follows the placement.
            uint8_t flags = 0;
            for (int i = 0; i < 4; ++i)
                if (t.find(kDoorChildren[i])) flags |= static_cast<uint8_t>(1u << i);
            bw.writeUInt8(flags);
            SaveLoad::WriteTransformAndScaleFix(bw, t);
            // Tests the same child as bit 0 above, so the flag and the extra 28 bytes always
            // agree.
            if (Transform* door = t.find("door")) SaveLoad::WriteTransform(bw, *door);
            return;
        }
        case Body::Window:
            SaveLoad::WriteTransformAndScaleFix(bw, t);
            // The single window numbers its bits by the short name list, the other window kind by
            // the long one. readFrom has to choose in the same way.
            bw.writeInt32(type == SharedPrefabCode::SingleWindow ? windowMask(t, fragNames_sw)
                                                                 : windowMask(t, fragNames_big));
            return;
        case Body::Storage:
        case Body::ScrapCar: {
            SaveLoad::WriteTransformAndScaleFix(bw, t);
            MiniInventory* inv = getComponent<MiniInventory>();
            // The layout has room for an item count in any case, so an object without an inventory
            // gets one before writing.
            if (!inv) inv = &sceneObject().addComponent<MiniInventory>();
            inv->writeTo(bw);
            // A scrap car is a container record with the breakable's record appended, so this must
            // stay after the items.
            if (bodyOf(kind) == Body::ScrapCar) scrapSource()->writeTo(bw);
            return;
        }
        case Body::Campfire:
            SaveLoad::WriteTransformAndScaleFix(bw, t);
            if (CampFire* fire = getComponent<CampFire>())
                fire->writeTo(bw);
            else
                writeKept(bw, keptCampfire, kCampfireBytes);
            return;
        case Body::Tree: {  // a tree's cut stage is its kind: the record holds nothing more
            SaveLoad::WriteTransformAndScaleFix(bw, t);
            Tree* tree = getComponent<Tree>();
            if (!tree) tree = &sceneObject().addComponent<Tree>();
            tree->writeTo(bw);
            return;
        }
        case Body::Placement:
        case Body::Unknown: SaveLoad::WriteTransformAndScaleFix(bw, t); return;
    }
}

bool LoadableObject::readFrom(BinaryReader& br, SharedPrefabCode fileKind) {
    if (fileKind != type)
        host::Log::warning("LoadableObject::readFrom: " + sceneObject().name() + " of kind " + host::enumName(type) +
                           " is read as the saved kind " + host::enumName(fileKind));
    // From here on the file's kind decides, not the member type, because it tells how many bytes
    // belong to this record.
    auto kind = static_cast<uint8_t>(fileKind);
    Transform& t = transform();
    switch (bodyOf(kind)) {
        case Body::Door: {
            uint8_t flags = br.readUInt8();
            readPlacement(br, t);
            // Leaves before any child is destroyed, so a record that ends early does not cost the
            // door its planks. The shared check after the switch reports it.
            if (br.failed()) break;
            // With flags 5, bits 1 and 3 are clear, so the first and third planks are destroyed
            // while the door and the second plank stay.
            for (int i = 0; i < 4; ++i)
                if (!(flags & (1u << i)))
                    if (host::SceneObject* c = childObject(&t, kDoorChildren[i])) host::destroyNow(c);
            if (flags & 1) {
                if (Transform* door = t.find("door")) {
                    SaveLoad::ReadTransform(br, *door);
                    // Its broken planks are gone: with no blocker left it swings free.
                    if (auto* d = door->sceneObject().getComponent<DestroyableOpenableDoor>()) d->onBlockerKilled(nullptr);
                } else {
                    // The file holds a pose that this object has no door for; it still has to be
                    // consumed, or the next record would start 28 bytes too early.
                    skip(br, kDoorPoseBytes);
                }
            }
            break;
        }
        case Body::Window: {
            readPlacement(br, t);
            int32_t mask = br.readInt32();
            // A mask that could not be read must not be applied, since each clear bit destroys a
            // part.
            if (br.failed()) break;
            if (fileKind == SharedPrefabCode::SingleWindow)
                applyWindowMask(t, mask, fragNames_sw);
            else
                applyWindowMask(t, mask, fragNames_big);
            break;
        }
        case Body::Storage:
        case Body::ScrapCar: {
            readPlacement(br, t);
            MiniInventory* inv = getComponent<MiniInventory>();
            if (!inv) inv = &sceneObject().addComponent<MiniInventory>();
            // The storage side is set up before the items are read, and its type is looked up from
            // the saved kind, not from the object's own.
            if (!getComponent<StorageInventory>()) {
                StorageInventory& si = sceneObject().addComponent<StorageInventory>();
                si.type = StorageInventoriesCreator::findStorageForPrefab(fileKind);
                si.setupUINameForType();
                si.ensureCarryableObjectIsPrepared();
            }
            if (!inv->readFrom(br)) return false;  // it says why
            if (bodyOf(kind) == Body::ScrapCar) scrapSource()->readFrom(br);
            break;
        }
        case Body::Campfire:
            readPlacement(br, t);
            // Read as one block, so the reader moves on by the full record whether or not there is
            // a fire to take it.
            br.readBytes(kCampfireBytes, keptCampfire);
            // The fire takes its record; an object without one keeps it as read.
            if (CampFire* fire = getComponent<CampFire>(); fire && br.ok()) {
                // The fire gets a reader of its own over the kept bytes. They are cleared only
                // after it has read them; saveTo then asks the fire instead.
                host::BinaryReader rec(keptCampfire);
                fire->readFrom(rec);
                keptCampfire.clear();
            }
            break;
        case Body::Tree: {
            readPlacement(br, t);
            Tree* tree = getComponent<Tree>();
            if (!tree) tree = &sceneObject().addComponent<Tree>();
            tree->readFrom(br);
            break;
        }
        case Body::Placement: readPlacement(br, t); break;
        case Body::Unknown:
            // Nothing has been consumed at this point, and without a layout the length is unknown,
            // so the caller cannot go on to the next record.
            host::Log::error("LoadableObject::readFrom: no record layout for kind " + std::to_string(kind));
            return false;
    }
    // Common end for the branches that break. The object may already have been moved or altered
    // when this returns false.
    if (br.failed()) {
        host::Log::error("LoadableObject::readFrom: the record of " + sceneObject().name() + " is cut short");
        return false;
    }
    return true;
}

bool LoadableObject::skipBody(BinaryReader& br, uint8_t kind, std::string& why) {
    Body body = bodyOf(kind);
    switch (body) {
        case Body::Unknown: why = "unknown world-object kind " + std::to_string(kind); return false;
        case Body::Door: {
            uint8_t flags = br.readUInt8();
            // After the flag byte come 40 bytes, or 40 + 28 = 68 when bit 0 says that a door pose
            // follows.
            skip(br, kPlacementBytes + ((flags & 1) ? kDoorPoseBytes : 0));
            break;
        }
        case Body::Window: skip(br, kPlacementBytes + 4); break;
        case Body::Storage:
        case Body::ScrapCar: {
            skip(br, kPlacementBytes);
            int32_t n = br.readInt32();
            // The count is checked before it is used as a size, because a negative one would turn
            // into a huge size_t below. The br.ok() test keeps a record that ended before its
            // count from being reported as a bad container.
            if (br.ok() && (n < 0 || n > MiniInventory::kMaxRecordItems || !br.checkCount(n, ViewWeapon::RecordBytes))) {
                why = "a container of " + std::to_string(n) + " items (kind " + std::to_string(kind) + ")";
                return false;
            }
            skip(br, static_cast<size_t>(n) * ViewWeapon::RecordBytes + (body == Body::ScrapCar ? DestroyableBase::RecordBytes : 0));
            break;
        }
        case Body::Campfire: skip(br, kPlacementBytes + kCampfireBytes); break;
        case Body::Placement:
        case Body::Tree: skip(br, kPlacementBytes); break;
    }
    if (br.failed()) {
        why = "a world-object record of kind " + std::to_string(kind) + " is cut short";
        return false;
    }
    return true;
}

// ---- the tree marker tool -------------------------------------------------------------------

void LoadableTreesCreator::fDoScriptedCreation() {
    int count = 0;
    // A std::function because the lambda calls itself by name. Children are visited even below an
    // object that was marked.
    std::function<void(host::SceneObject*)> walk = [&](host::SceneObject* go) {
        if (procesObject(go)) ++count;
        for (Transform* c : go->transform().children()) walk(&c->sceneObject());
    };
    for (host::Scene* scene : host::world().loadedScenes())
        for (host::SceneObject* root : std::vector<host::SceneObject*>(scene->roots())) walk(root);
    host::Log::info("DoScriptedCreation - set " + std::to_string(count) + " objects.");
}

bool LoadableTreesCreator::procesObject(host::SceneObject* go) {
    // Matches anywhere in the name, so copies with a number or suffix added are found as well.
    const std::string& n = go->name();
    SharedPrefabCode kind;
    if (n.find("pfb_lod_baum hd pine fbx fixed") != std::string::npos)
        kind = SharedPrefabCode::Baum_Pine;
    else if (n.find("pfb_lod_baum hd med fbx fixed") != std::string::npos)
        kind = SharedPrefabCode::Baum;
    else if (n.find("pfb_lod_baum hd fbx fixed") != std::string::npos)
        kind = SharedPrefabCode::Baum_Med;
    else
        return false;
    ensureHasTree(go, kind);
    return true;
}

void LoadableTreesCreator::ensureHasTree(host::SceneObject* go, SharedPrefabCode kind) {
    // Moves each direct child onto the parent's origin; deeper levels keep their local positions.
    // Running the tool again gives the same result.
    for (Transform* c : go->transform().children()) c->setLocalPosition(host::Vector3::zero());
    LoadableObject::makeSureObjectIsLoadable(go, kind);
    if (!go->getComponent<Tree>()) go->addComponent<Tree>();
}

void LoadableTreesCreator::onValidate() {
    if (!DoScriptedCreation) return;
    // Cleared before the work starts, so one tick of the box gives one run even if validation is
    // triggered again meanwhile.
    DoScriptedCreation = false;
    fDoScriptedCreation();
}
