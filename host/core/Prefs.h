// The preference store: typed int32, float and string values under case-sensitive keys,
// kept as JSON in a folder and written there by atomic replace. The file each save replaces is
// kept beside it, so a file that cannot be read (moved aside, never overwritten) costs only
// what was saved last.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace host {

class PrefsStore {
public:
    static constexpr const char* kFileName = "prefs.json";
    static constexpr const char* kLastGoodSuffix = ".last";  // "prefs.json.last": the file before the last save
    static constexpr const char* kBadSuffix = ".bad";        // "prefs.json.bad": an unreadable file, moved aside
    static constexpr int kMaxBadFiles = 10;                  // ".bad", ".bad.2" ... ".bad.10"
    static constexpr size_t kMaxFileBytes = 16u << 20;  // a larger file is treated as corrupt
    static constexpr int kMaxSaveBackoff = 1024;        // [Units: calls of saveIfDirty] between failed tries

    PrefsStore() = default;                   // in memory only: save() answers false
    // Loads folder/prefs.json. One that cannot be read is moved aside and the last good file is
    // read instead; with neither the store starts empty.
    explicit PrefsStore(std::string folder);

    // Bytes a text takes in the file: JSON escapes, so a control character counts six.
    static size_t storedSize(std::string_view text);

    int32_t getInt(std::string_view key,
                   int32_t defaultValue = 0) const;  // default when missing or not an int
    float getFloat(std::string_view key,
                   float defaultValue = 0.0f) const;  // default when missing or not a float
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    void setInt(std::string_view key, int32_t value);
    void setFloat(std::string_view key, float value);  // NaN and inf refused with a warning
    void setString(std::string_view key,
                   std::string_view value);   // text that is not UTF-8 refused with a warning
    bool hasKey(std::string_view key) const;  // of any type
    void deleteKey(std::string_view key);
    size_t countKeysWithPrefix(std::string_view prefix) const;

    // Writes now; false when it cannot, and stays dirty. A run of failures is logged once, at
    // its first, and one success after it at info level.
    bool save();
    // true when there was nothing to write or the write worked. After failures it waits 1, 2,
    // 4 ... up to kMaxSaveBackoff calls between tries (the game calls it once a frame).
    bool saveIfDirty();
    bool isDirty() const { return m_dirty; }
    const std::string& folder() const { return m_folder; }
    std::string filePath() const;  // "" when in memory only

private:
    using Value = std::variant<int32_t, float, std::string>;
    void put(std::string_view key, Value value);
    void load();
    bool readFile(const std::string& path);  // replaces the values; false when unreadable (logged)
    bool moveAside(const std::string& path);
    void saveFailed(const std::string& why);

    std::string m_folder;
    std::map<std::string, Value, std::less<>> m_values;
    bool m_dirty = false;
    bool m_fileIsGood = false;     // prefs.json is a file this store read or wrote
    bool m_saveRefused = false;    // an unreadable prefs.json could not be moved aside: never overwrite it
    int m_failedSaves = 0;         // in a row
    int m_callsUntilRetry = 0;     // saveIfDirty calls left before the next try
};

// The game's one store. The app points it at the data folder at start-up, the frame loop
// calls saveIfDirty() at the end of each frame and save() at exit; tests point it at a
// temporary folder. Until then it lives in memory only.
class Prefs {
public:
    static void useFolder(const std::string& folder);  // replaces the store with the one saved there
    static void useMemoryOnly();                       // a fresh empty store that never touches a file
    static PrefsStore& store();

    static int32_t getInt(std::string_view key, int32_t defaultValue = 0) {
        return store().getInt(key, defaultValue);
    }
    static float getFloat(std::string_view key, float defaultValue = 0.0f) {
        return store().getFloat(key, defaultValue);
    }
    static std::string getString(std::string_view key, std::string_view defaultValue = {}) {
        return store().getString(key, defaultValue);
    }
    static void setInt(std::string_view key, int32_t value) { store().setInt(key, value); }
    static void setFloat(std::string_view key, float value) { store().setFloat(key, value); }
    static void setString(std::string_view key, std::string_view value) { store().setString(key, value); }
    static bool hasKey(std::string_view key) { return store().hasKey(key); }
    static size_t countKeysWithPrefix(std::string_view prefix) { return store().countKeysWithPrefix(prefix); }
    static void deleteKey(std::string_view key) { store().deleteKey(key); }
    static bool save() { return store().save(); }
    static bool saveIfDirty() { return store().saveIfDirty(); }
};

}  // namespace host
