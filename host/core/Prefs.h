// The preference store: typed int32, float and string values under case-sensitive keys,
// kept as JSON in a folder and written there by atomic replace.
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
    static constexpr size_t kMaxFileBytes = 16u << 20;  // a larger file is treated as corrupt

    PrefsStore() = default;                   // in memory only: save() answers false
    explicit PrefsStore(std::string folder);  // loads folder/prefs.json; corrupt or missing starts empty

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

    bool save();         // writes now; false (logged) when it cannot, and stays dirty
    bool saveIfDirty();  // true when there was nothing to write or the write worked
    bool isDirty() const { return m_dirty; }
    const std::string& folder() const { return m_folder; }
    std::string filePath() const;  // "" when in memory only

private:
    using Value = std::variant<int32_t, float, std::string>;
    void put(std::string_view key, Value value);
    void load();

    std::string m_folder;
    std::map<std::string, Value, std::less<>> m_values;
    bool m_dirty = false;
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
