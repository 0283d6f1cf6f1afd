/*
 * Writes the running game to a save file and brings a save back. Loading has two steps: loadGame
 * checks all the bytes, notes where each section starts and parks them in saved_reader, then
 * continueLoadingGame applies them once the save's map is active. The section order is shared by
 * saveGame, checkLayout and continueLoadingGame, so a change to one must be made in all three. The
 * saved area, a centre and a radius, selects the items and objects that are written, and on
 * loading those that are cleared first. Setting a game name or finding another map active drops
 * the parked save.
 */
#include "foundation/SaveLoad.h"

#include <algorithm>
#include <cmath>

#include "characters/PlayerSkills.h"
#include "characters/TestVMAnim.h"
#include "environment/TimeOfDay.h"
#include "foundation/CanvasLoadingScreen.h"
#include "foundation/LoadableObject.h"
#include "foundation/SleepingBag.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/World.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"
#include "ui/missions/MissionManager.h"

namespace {

using host::BinaryReader;
using host::BinaryWriter;

bool finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

std::string activeSceneName() {
    host::Scene* s = host::world().activeScene();
    return s ? s->name() : std::string();
}

// Moves the reader on by reading into a buffer whose contents are ignored. The buffer is kept per
// thread so that its storage can be reused.
bool skip(BinaryReader& br, size_t n) {
    static thread_local std::vector<uint8_t> scratch;
    return br.readBytes(n, scratch);
}

// Positions of the returned reader count from `at`, not from the start of the file. `at` must lie
// within the bytes, as the offsets from checkLayout do.
BinaryReader readerAt(std::span<const uint8_t> bytes, size_t at) {
    return BinaryReader(bytes.subspan(at));
}

// Names have 1 to 64 characters. Dots and slashes are not accepted, so a name cannot carry a path
// or its own extension.
bool validSaveName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        // isalnum is undefined for negative values, which a plain char may hold.
        auto c = static_cast<unsigned char>(ch);
        return std::isalnum(c) || c == ' ' || c == '-' || c == '_';
    });
}

}  // namespace

// The map name and the offset, from the start of the file, of each section's first byte.
struct SaveLoad::Layout {
    std::string map;
    size_t area = 0, player = 0, missions = 0, hour = 0, items = 0, objects = 0, end = 0;
};

// A checked save waiting for its map. The offsets index into `bytes`, so the two must stay
// together and the bytes unchanged.
struct SaveLoad::Pending {
    std::vector<uint8_t> bytes;
    Layout at;
};

// ---- checking a whole save ------------------------------------------------------------------

namespace {

// Walks the save from start to end without touching the game. On failure `why` holds the reason
// and `at` may be only partly filled.
bool checkLayout(std::span<const uint8_t> bytes, SaveLoad::Layout& at, std::string& why) {
    BinaryReader br(bytes);
    auto cut = [&](const char* part) {
        why = std::string("the file ends inside the ") + part;
        return false;
    };
    br.readInt32();  // the version: every build so far reads version 1
    at.map = br.readString();
    br.readInt64();
    if (br.failed()) return cut("header");

    at.area = br.position();
    host::Vector3 c = br.readVector3();
    float r = br.readFloat();
    if (br.failed()) return cut("saved area");
    // A radius of 0 is accepted; a negative one, a NaN or an infinity in any of the four is not.
    if (!finite({c.x, c.y, c.z, r}) || r < 0) {
        why = "the saved area is not a number";
        return false;
    }

    at.player = br.position();
    if (!TestVMAnim::skipRecord(br, why)) return false;

    at.missions = br.position();
    int32_t missions = br.readInt32();
    if (br.failed()) return cut("missions");
    // A mission takes 8 bytes, so 3 of them need 24. The count is tested before it is multiplied
    // and used as a length.
    if (!br.checkCount(missions, 8)) {
        why = std::to_string(missions) + " missions do not fit in the file";
        return false;
    }
    skip(br, static_cast<size_t>(missions) * 8);

    at.hour = br.position();
    br.readFloat();  // a broken hour is only warned about: the clock keeps its own
    if (br.failed()) return cut("hour");

    at.items = br.position();
    int32_t items = br.readInt32();
    if (br.failed()) return cut("item count");
    if (!br.checkCount(items, ViewWeapon::RecordBytes)) {
        why = std::to_string(items) + " items do not fit in the file";
        return false;
    }
    // Item records share one length, so they are passed in a single step.
    skip(br, static_cast<size_t>(items) * ViewWeapon::RecordBytes);

    at.objects = br.position();
    int32_t objects = br.readInt32();
    if (br.failed()) return cut("object count");
    // Only a lower bound, one kind byte and a placement for each object. Bodies differ by kind, so
    // the loop below must still walk them one by one.
    if (!br.checkCount(objects, 1 + LoadableObject::kPlacementBytes)) {
        why = std::to_string(objects) + " world objects do not fit in the file";
        return false;
    }
    for (int32_t i = 0; i < objects; ++i) {
        uint8_t kind = br.readUInt8();
        if (br.failed()) return cut("world objects");
        if (!LoadableObject::skipBody(br, kind, why)) {
            why = "world object " + std::to_string(i) + ": " + why;
            return false;
        }
    }

    at.end = br.position();
    // Only the presence of the two marker values is checked here; continueLoadingGame compares
    // them.
    br.readInt16();
    br.readInt16();
    if (br.failed()) return cut("end marker");
    return true;
}

}  // namespace

bool SaveLoad::checkSave(std::span<const uint8_t> bytes, std::string& why) {
    Layout at;
    return checkLayout(bytes, at, why);
}

// ---- names, files and the list of saves -----------------------------------------------------

void SaveLoad::setGameName(const std::string& name) {
    // A parked save belongs to the previous name, so it is dropped to keep it from being applied
    // under the new one.
    current_game = name;
    if (saved_reader) host::Log::warning("SaveLoad: a read save waiting for map " + saved_reader->at.map + " is dropped");
    saved_reader.reset();
}

std::string SaveLoad::saveName2SavePath(const std::string& name) {
    // The empty path returned on refusal is what the callers test for; they do not open or write
    // it.
    if (!validSaveName(name)) {
        host::Log::error("SaveLoad: \"" + name + "\" is not a save name (letters, digits, spaces, '-' and '_')");
        return "";
    }
    std::optional<std::string> path = host::Paths::resolveUnder(host::Paths::dataFolder(), name + SAVE_EXTENSION);
    if (!path) {
        host::Log::error("SaveLoad: the save \"" + name + "\" would lie outside the data folder");
        return "";
    }
    return *path;
}

// Returns true on failure and false on success. The outputs are cleared first, so a failure leaves
// an empty map name and a default time.
bool SaveLoad::readSaveGameHeader(const std::string& path, std::string& mapName, host::DateTime& time) {
    mapName.clear();
    time = host::DateTime{};
    std::optional<std::vector<uint8_t>> bytes = path.empty() ? std::nullopt : host::Files::readBytes(path, kMaxSaveBytes);
    if (!bytes) return true;
    // Only the header is read, so a save broken further on still passes.
    BinaryReader br(*bytes);
    br.readInt32();
    std::string map = br.readString();
    int64_t when = br.readInt64();
    if (br.failed()) return true;
    mapName = map;
    time = host::Dates::localFromUtcTicks(host::Dates::ticksOfBinary(when));
    return false;
}

// Needs a readable header, whereas shortSaveNameAlreadyUsed needs only a file, so a damaged save
// can be absent here and still occupy its name.
bool SaveLoad::saveFileExists(const std::string& name) {
    std::string map;
    host::DateTime time;
    return !readSaveGameHeader(saveName2SavePath(name), map, time);
}

bool SaveLoad::shortSaveNameAlreadyUsed(const std::string& name) {
    std::string path = saveName2SavePath(name);
    return !path.empty() && host::Files::isFile(path);
}

std::vector<std::string> SaveLoad::getSavesListCustom(const std::string& extension) {
    std::vector<std::string> names;
    for (const std::string& f : host::Files::listFiles(host::Paths::dataFolder(), extension))
        names.push_back(host::Files::stem(f));
    // Plain character order: "Zoo" comes before "abc".
    std::sort(names.begin(), names.end());
    return names;
}

int SaveLoad::getSavesCount() {
    return static_cast<int>(getSavesListCustom(SAVE_EXTENSION).size());
}

// Deletes the files with this extension in the data folder. A save already parked in memory is
// unaffected.
void SaveLoad::removeAllSaves(const std::string& extension) {
    std::string folder = host::Paths::dataFolder();
    for (const std::string& f : host::Files::listFiles(folder, extension))
        host::Files::deleteFile(host::Files::join(folder, f));
}

// ---- saving ---------------------------------------------------------------------------------

void SaveLoad::saveGame(BinaryWriter& bw) {
    bw.writeInt32(saveGame_version);
    bw.writeString(activeSceneName());
    bw.writeInt64(host::Dates::nowLocalBinary());
    // The same centre and radius are stored and then used to pick items and objects below, so
    // loading clears the area that was saved.
    float r = SleepingBedAreaTracker::getSleepingSaveRadius();
    host::Vector3 c = SleepingBedAreaTracker::getSleepingPos();
    WriteVec3(bw, c);
    bw.writeFloat(r);

    if (TestVMAnim* player = TestVMAnim::Singleton.get()) {
        player->writeToFile(bw);
    } else {  // nobody to save: a player at the origin with nothing
        // This must keep the shape of a player record that TestVMAnim::skipRecord can walk, or the
        // sections after it would be misread.
        bw.writeVector3(host::Vector3::zero());
        bw.writeQuaternion(host::Quaternion::identity());
        bw.writeInt16(0);
        PlayerSkills{}.writeSkillsTo(bw);
    }
    // The section begins with a count even when there is no manager, because checkLayout reads
    // one.
    if (MissionManager::exists())
        MissionManager::Singleton()->writeToFile(bw);
    else
        bw.writeInt32(0);
    TimeOfDayManager::safeWriteToFile(bw);

    std::vector<ViewWeapon*> items = ViewWeapon::getInstancesWithinRange(c, r);
    bw.writeInt32(static_cast<int32_t>(items.size()));
    for (ViewWeapon* w : items) w->writeTo(bw);

    std::vector<LoadableObject*> objects = LoadableObject::getWithinRadius(c, r);
    bw.writeInt32(static_cast<int32_t>(objects.size()));
    for (LoadableObject* lo : objects) lo->saveTo(bw);

    // The loader compares these two values to see whether its reading ended where the writing did.
    bw.writeInt16(MAGIC_CHECK_AFTER_LOADABLEOBJECTS);
    bw.writeInt16(MAGIC_CHECK_AFTER_LOADABLEOBJECTS_P2);
    host::Log::info("SaveGame: LoadableObjects count: " + std::to_string(objects.size()));
}

bool SaveLoad::saveGame(const std::string& path) {
    if (path.empty()) return false;  // the name was refused, and said so
    // The whole save is built before the file is touched; the file is then replaced atomically,
    // so a failure at any point leaves the old save whole.
    BinaryWriter bw;
    saveGame(bw);
    host::Files::createFolders(host::Files::folder(path));
    if (!host::Files::writeBytes(path, bw.bytes())) {
        host::Log::error("SaveGame: could not write " + path + "; the old save is kept");
        return false;
    }
    host::Log::info("Wrote " + std::to_string(bw.size()) + " to " + path);
    return true;
}

// A refused current name gives an empty path, for which saveGame returns false.
bool SaveLoad::saveGameToCurrent() {
    return saveGame(saveName2SavePath(current_game));
}

// ---- loading --------------------------------------------------------------------------------

bool SaveLoad::loadGame(const std::string& name) {
    // Done before the file is opened, so the name changes and an earlier parked save is lost even
    // if this load fails.
    setGameName(name);
    std::string path = saveName2SavePath(name);
    std::optional<std::vector<uint8_t>> bytes = path.empty() ? std::nullopt : host::Files::readBytes(path, kMaxSaveBytes);
    if (!bytes) {
        host::Log::error("beginReadingGame: failed to open " + path);
        return false;
    }
    return loadGame(std::move(*bytes));
}

// True means the save was accepted and parked, not that anything has been applied.
bool SaveLoad::loadGame(std::vector<uint8_t> bytes) {
    auto pending = std::make_shared<Pending>();
    std::string why;
    // The whole file is checked before the world is touched, so a broken save cannot leave a
    // half-loaded game.
    if (!checkLayout(bytes, pending->at, why)) {
        host::Log::error("beginReadingGame: the save is broken (" + why + "); nothing of it is loaded");
        return false;
    }
    pending->bytes = std::move(bytes);
    std::string map = pending->at.map;
    // Parked before loadMap is called, so that the save is already there when the new map starts.
    // Without a loading screen it simply waits until its map is active.
    saved_reader = std::move(pending);
    if (CanvasLoadingScreen* screen = CanvasLoadingScreen::Singleton()) {
        if (screen->bLoadingMap) {  // another load runs: this one would never start
            host::Log::warning("beginReadingGame: a map is already loading; the save is dropped");
            saved_reader.reset();
            return false;
        }
        screen->loadMap(map, SpawnLocation::NotSet, SpawnRole::NotSet);
    }
    return true;
}

// More than a query: if the active scene is not the save's map, the save is dropped. Calling this
// before the map has become active therefore loses the load.
bool SaveLoad::isDuringGameRead() {
    if (!saved_reader) return false;
    if (saved_reader->at.map != activeSceneName()) {
        host::Log::warning("SaveLoad: map " + activeSceneName() + " started, but the read save is for " +
                           saved_reader->at.map + "; the save is dropped");
        saved_reader.reset();
        return false;
    }
    return true;
}

LoadingGameError SaveLoad::continueLoadingGame() {
    if (!isDuringGameRead()) return LoadingGameError::NullReader;
    // Taking the save out means it is applied once; a second call returns NullReader. The local
    // pointer keeps the bytes alive until the end.
    std::shared_ptr<Pending> p = std::move(saved_reader);
    std::span<const uint8_t> bytes = p->bytes;

    BinaryReader area = readerAt(bytes, p->at.area);
    host::Vector3 c = ReadVec3(area);
    float r = area.readFloat();

    // The map's own loose items in the area go first, or every save and load would double them.
    for (ViewWeapon* w : ViewWeapon::getInstancesWithinRange(c, r)) {
        w->sceneObject().setActive(false);
        host::destroy(&w->sceneObject());
    }

    // Player, missions and hour each get a reader at their own offset, so a missing player or a
    // refused record does not shift what follows.
    TestVMAnim* player = TestVMAnim::Singleton.get();
    if (player) {
        BinaryReader br = readerAt(bytes, p->at.player);
        player->readFromFile(br);  // says why when it refuses
    }
    {
        BinaryReader br = readerAt(bytes, p->at.missions);
        MissionManager::Singleton()->readFromFile(br);
    }
    {
        BinaryReader br = readerAt(bytes, p->at.hour);
        TimeOfDayManager::safeReadFromFile(br);
    }

    // base plus br.position() is the absolute offset, which the recovery from a refused object
    // below depends on.
    size_t base = p->at.items;  // where br starts in the file
    BinaryReader br(bytes.subspan(base));
    int32_t items = br.readInt32();
    for (int32_t i = 0; i < items; ++i) {
        ViewWeapon* w = ViewWeapon::readAndInstantiateFrom(br);
        // Nothing realigns the reader here, so readAndInstantiateFrom must consume the full record
        // even when it returns null.
        if (!w) continue;
        w->sceneObject().setActive(true);
        w->onPlacedOnGround();
        w->enableAllColliders();
    }

    // The map's own objects in the area make way for the saved ones, as its loose items did;
    // objects outside the area stay.
    for (LoadableObject* lo : LoadableObject::getWithinRadius(c, r)) {
        lo->sceneObject().setActive(false);
        host::destroy(&lo->sceneObject());
        lo->removeFromActiveList();
    }
    int32_t objects = br.readInt32();
    for (int32_t i = 0; i < objects; ++i) {
        auto kind = static_cast<SharedPrefabCode>(br.readUInt8());
        host::SceneObject* go = PrefabCachingSystem::instantiate(kind);
        std::string why;
        if (!go) {
            host::Log::error("SaveLoad: no template for the world object kind " + host::enumName(kind) + "; skipped");
            // The body is still stepped over, or its bytes would be taken for the next object's
            // kind.
            LoadableObject::skipBody(br, static_cast<uint8_t>(kind), why);
            continue;
        }
        go->setActive(true);
        // The component, its dependencies and its place on the active list are set up before
        // readFrom fills it in.
        LoadableObject* lo = LoadableObject::ensureExists(go, kind);
        lo->ensureHasDependencesBeforeLoad();
        lo->ensureOnActiveList();
        // Taken after the kind byte, because skipBody starts at the body.
        size_t before = base + br.position();
        if (!lo->readFrom(br, kind)) {
            // The record was checked before anything was applied, so this is the object's own
            // refusal: step past it by its length and go on with the next.
            BinaryReader again(bytes.subspan(before));
            LoadableObject::skipBody(again, static_cast<uint8_t>(kind), why);
            // A refusing readFrom may have stopped anywhere, so the reader is rebuilt. With the
            // body at 1200 and 40 bytes long, base becomes 1240 and the new br starts there at
            // position 0.
            base = before + again.position();
            br = BinaryReader(bytes.subspan(base));
        }
    }

    int16_t m1 = br.readInt16();
    int16_t m2 = br.readInt16();
    // A mismatch is only logged: the world has already been changed, and the load still returns
    // NoError.
    if (m1 != MAGIC_CHECK_AFTER_LOADABLEOBJECTS || m2 != MAGIC_CHECK_AFTER_LOADABLEOBJECTS_P2)
        host::Log::error("MAGIC_CHECK_AFTER_LOADABLEOBJECTS check failed!");

    // Called last, when the restored items and objects are in place.
    if (player) player->onGameLoadedSuccess();
    return LoadingGameError::NoError;
}

// ---- record helpers -------------------------------------------------------------------------

void SaveLoad::WriteTransform(BinaryWriter& bw, const host::Transform& t) {
    bw.writeVector3(t.position());
    bw.writeQuaternion(t.rotation());
}

bool SaveLoad::ReadTransform(BinaryReader& br, host::Transform& t) {
    float v[7];
    // All seven values are read before any is tested, so refusing a non-finite one leaves the
    // reader past the record and the transform unchanged.
    for (float& x : v) x = br.readFloat();
    if (br.failed()) {
        host::Log::error("SaveLoad::ReadTransform: record cut short");
        return false;
    }
    if (!finite({v[0], v[1], v[2], v[3], v[4], v[5], v[6]})) {
        host::Log::error("SaveLoad::ReadTransform: a position or rotation that is not a number; refused");
        return false;
    }
    // Stored rotations are brought back to unit length.
    t.setPositionAndRotation({v[0], v[1], v[2]}, host::Quaternion{v[3], v[4], v[5], v[6]}.normalized());
    return true;
}

// The scale follows the rotation, making ten floats in place of seven, so such a record must be
// read with ReadTransformAndScaleFix.
void SaveLoad::WriteTransformAndScaleFix(BinaryWriter& bw, const host::Transform& t) {
    WriteTransform(bw, t);
    bw.writeVector3(t.lossyScale());
}

bool SaveLoad::ReadTransformAndScaleFix(BinaryReader& br, host::Transform& t) {
    // As in ReadTransform, the transform is set only after the whole record has been read and
    // found finite.
    float v[10];
    for (float& x : v) x = br.readFloat();
    if (br.failed()) {
        host::Log::error("SaveLoad::ReadTransformAndScaleFix: record cut short");
        return false;
    }
    if (!finite({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]})) {
        host::Log::error("SaveLoad::ReadTransformAndScaleFix: a value that is not a number; refused");
        return false;
    }
    t.setPositionAndRotation({v[0], v[1], v[2]}, host::Quaternion{v[3], v[4], v[5], v[6]}.normalized());
    t.setLocalScale({v[7], v[8], v[9]});
    return true;
}
