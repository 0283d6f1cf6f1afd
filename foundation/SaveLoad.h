// The save-game service: one file of binary records per save name in the persistent data folder.
// Saving writes the map, the time, the sleeping-bag area, the player, the missions, the hour and the
// loose items and world objects inside the area; loading checks the whole file, loads its map and
// applies the rest once the player of that map starts. Also the record helpers for positions,
// rotations and transforms, the list of saves and their removal.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/core/BinaryRecord.h"
#include "host/core/Dates.h"
#include "host/core/Object.h"

#define LOADING_GAME_ERROR_LIST(X) X(NoError, 0) X(NullReader, 1)
HOST_ENUM(LoadingGameError, int32_t, LOADING_GAME_ERROR_LIST)

class SaveLoad {
public:
    static constexpr int32_t saveGame_version = 1;
    static constexpr int16_t MAGIC_CHECK_AFTER_LOADABLEOBJECTS = -1;
    static constexpr int16_t MAGIC_CHECK_AFTER_LOADABLEOBJECTS_P2 = 12345;
    static inline const std::string SAVE_EXTENSION = ".sav";
    static constexpr size_t kMaxSaveBytes = size_t{256} << 20;  // a larger file is not a save
    static inline std::string current_game = "defaultgame";

    // Makes `name` the current save name; a read save still waiting for its map is dropped.
    static void setGameName(const std::string& name);
    // The file of save `name`: the data folder, then name + ".sav". Names are letters, digits,
    // spaces, '-' and '_', 1 to 64 of them; any other name gives "" (logged), never a path outside.
    static std::string saveName2SavePath(const std::string& name);
    static bool saveFileExists(const std::string& name);           // its header can be read
    static bool shortSaveNameAlreadyUsed(const std::string& name);  // its file exists
    // NOTE the inverted answer: false when the header was read into mapName and time; true, with ""
    // and the zero time, when the file cannot be opened or read. The level select ignores it.
    static bool readSaveGameHeader(const std::string& path, std::string& mapName, host::DateTime& time);

    // Starts loading save `name`: the whole file is checked first, and a missing or broken file
    // is logged and changes nothing. True when its map was asked for.
    static bool loadGame(const std::string& name);
    // The same over a save's bytes.
    static bool loadGame(std::vector<uint8_t> bytes);
    // A read save waits for the player of its map. One that waits for another map than the one
    // now active is dropped (logged).
    static bool isDuringGameRead();
    // Applies a waiting save to the started map; NullReader when none waits.
    static LoadingGameError continueLoadingGame();

    // The game into the file of the current save name; false (logged) when it cannot be written,
    // and then the old file is as it was.
    static bool saveGameToCurrent();
    static bool saveGame(const std::string& path);
    static void saveGame(host::BinaryWriter& bw);  // the whole layout

    static std::vector<std::string> getSavesListCustom(const std::string& extension);  // names, sorted
    static int getSavesCount();
    static void removeAllSaves(const std::string& extension);

    // Walks a whole save without touching the game: false with the reason when it is cut short,
    // holds an absurd count, an unknown kind or a position that is not a number.
    static bool checkSave(std::span<const uint8_t> bytes, std::string& why);

    static void WriteVec3(host::BinaryWriter& bw, host::Vector3 v) { bw.writeVector3(v); }
    static host::Vector3 ReadVec3(host::BinaryReader& br) { return br.readVector3(); }
    static void WriteQuat(host::BinaryWriter& bw, const host::Quaternion& q) { bw.writeQuaternion(q); }
    static host::Quaternion ReadQuat(host::BinaryReader& br) { return br.readQuaternion(); }
    // World position, then world rotation (7 float32).
    static void WriteTransform(host::BinaryWriter& bw, const host::Transform& t);
    // Sets both; a pose that is cut short or not a number is refused with an error and the transform
    // keeps its pose. The rotation is normalised.
    static bool ReadTransform(host::BinaryReader& br, host::Transform& t);
    // World position, rotation and scale (10 float32); the saved scale becomes the local scale.
    static void WriteTransformAndScaleFix(host::BinaryWriter& bw, const host::Transform& t);
    static bool ReadTransformAndScaleFix(host::BinaryReader& br, host::Transform& t);

    struct Layout;  // where each part of a checked save starts
    struct Pending;

private:
    static inline std::shared_ptr<Pending> saved_reader;  // a checked save waiting for its map
};
