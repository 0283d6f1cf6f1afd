/*
 * Keeps typed key/value preferences in memory and stores them as one JSON file in a folder, with a
 * last good copy beside it. Constructing a store with a folder loads the file; getters and setters
 * then work on the map alone, and a real change only raises m_dirty. saveIfDirty later writes the
 * whole map out, sitting out some calls after failures. An unreadable file is moved aside, and
 * when that fails m_saveRefused keeps save from replacing it. The functions at the end share one
 * process-wide store, which useFolder and useMemoryOnly replace as a whole.
 */
#include "host/core/Prefs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "host/core/Files.h"
#include "host/core/JsonText.h"
#include "host/core/Log.h"

namespace host {

namespace {

using json = nlohmann::json;
constexpr int kFormat = 1;

// JSON text must be UTF-8; a key or value that is not would make the whole file unwritable.
bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // A continuation byte with no lead before it, or a lead of 0xF8 and up.
            return false;
        }
        // The sequence is cut off by the end of the text; this also keeps s[i + k] in range below.
        if (i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC starts at 0x2, becomes 0x82, then
            // 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // overlong forms, surrogates and values past U+10FFFF
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::string inQuotes(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

}  // namespace

PrefsStore::PrefsStore(std::string folder) : m_folder(std::move(folder)) {
    load();
}

std::string PrefsStore::filePath() const {
    return m_folder.empty() ? std::string() : Files::join(m_folder, kFileName);
}

// Replaces the map with the file's entries. False means the document as a whole is unusable, and
// the map is then left as it was; a single bad entry is only skipped and the result is still true.
bool PrefsStore::readFile(const std::string& path) {
    auto text = Files::readText(path, kMaxFileBytes);
    json doc = text ? parseJson(*text) : json();
    // The order matters: the non-const operator[] would insert a missing "values" and throws on an
    // array or a number, so both cases are ruled out first.
    if (!text || doc.is_discarded() || !doc.is_object() || !doc.contains("values") ||
        !doc["values"].is_object())
        return false;
    m_values.clear();
    for (const auto& [key, entry] : doc["values"].items()) {
        // An entry names its type by its only member, as in {"int": 5}, so an int and a float of
        // equal value stay distinct across a restart.
        bool ok = entry.is_object() && entry.size() == 1;
        if (ok && entry.contains("int")) {
            const json& v = entry["int"];
            // Compared at 64 bits before narrowing, so 3000000000 is skipped instead of being cut
            // down to another number.
            ok = v.is_number_integer() && v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                 v.get<int64_t>() <= std::numeric_limits<int32_t>::max();
            if (ok) m_values[key] = static_cast<int32_t>(v.get<int64_t>());
        } else if (ok && entry.contains("float")) {
            const json& v = entry["float"];
            // A whole number is accepted here too. The range is tested as a double because
            // converting one beyond float's range, such as 1e39, is undefined.
            ok = v.is_number() && std::isfinite(v.get<double>()) &&
                 std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
            if (ok) m_values[key] = static_cast<float>(v.get<double>());
        } else if (ok && entry.contains("string")) {
            ok = entry["string"].is_string();
            if (ok) m_values[key] = entry["string"].get<std::string>();
        } else {
            ok = false;
        }
        // A skipped entry is not in the map, so the next save writes the file without it.
        if (!ok) Log::warning("Prefs: skipped the unreadable entry " + inQuotes(key) + " in " + path);
    }
    return true;
}

// The first free name of ".bad", ".bad.2" ...: an earlier unreadable file is never replaced.
bool PrefsStore::moveAside(const std::string& path) {
    for (int n = 1; n <= kMaxBadFiles; ++n) {
        std::string aside = path + kBadSuffix + (n == 1 ? std::string() : "." + std::to_string(n));
        struct stat st;
        // lstat does not follow links, so even a dangling symlink counts as a taken name.
        if (::lstat(aside.c_str(), &st) == 0) continue;
        std::string error;
        if (Files::rename(path, aside, &error)) {
            Log::warning("Prefs: " + path + " is unreadable; kept it as " + aside);
            return true;
        }
        Log::error("Prefs: " + path + " is unreadable and could not be moved aside (" + error +
                   "); preferences are not saved in this run");
        // A failed rename ends the search; no further names are tried.
        return false;
    }
    Log::error("Prefs: " + path + " is unreadable and " + std::to_string(kMaxBadFiles) +
               " unreadable files are kept beside it already; preferences are not saved in this run");
    return false;
}

// Tries the main file, then the last good copy, then settles for an empty map. m_fileIsGood is set
// only when the main file itself was read, which decides whether save may keep it as the new last
// good copy.
void PrefsStore::load() {
    const std::string path = filePath();
    const std::string lastGood = path + kLastGoodSuffix;
    bool unreadable = false;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (readFile(path)) {
            m_fileIsGood = true;
            return;
        }
        unreadable = true;
        m_saveRefused = !moveAside(path);
    }
    // No file, or one moved aside: the last good one (a save stopped between its two renames
    // leaves only that).
    if (!Files::exists(lastGood)) {
        if (unreadable) Log::warning("Prefs: no earlier preferences are kept; starting with empty preferences");
        return;
    }
    if (!readFile(lastGood)) {
        m_values.clear();
        Log::warning("Prefs: " + lastGood + " is unreadable too; starting with empty preferences");
        return;
    }
    Log::warning("Prefs: read the last good preferences from " + lastGood);
    // m_fileIsGood stays false here, so the save that restores the main file does not ask for the
    // last good copy to be replaced.
    m_dirty = !m_saveRefused;  // written back as prefs.json
}

// Types are not converted: a key stored as a float gives the default here, just as a missing key
// does. The other getters follow the same rule.
int32_t PrefsStore::getInt(std::string_view key, int32_t defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float PrefsStore::getFloat(std::string_view key, float defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PrefsStore::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

// The one way the setters reach the map. Variants compare by type as well as value, so putting
// float 1 over int 1 counts as a change.
void PrefsStore::put(std::string_view key, Value value) {
    if (!isValidUtf8(key)) {
        Log::warning("Prefs: refused a key that is not UTF-8 text");
        return;
    }
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        m_values.emplace(std::string(key), std::move(value));
    } else if (it->second == value) {
        return;  // no change, nothing to write
    } else {
        it->second = std::move(value);
    }
    m_dirty = true;
}

void PrefsStore::setInt(std::string_view key, int32_t value) {
    put(key, value);
}

void PrefsStore::setFloat(std::string_view key, float value) {
    // JSON has no NaN or infinity; the library would write null, which readFile skips. The earlier
    // value of the key stays.
    if (!std::isfinite(value)) {
        Log::warning("Prefs: refused a non-finite value for " + inQuotes(key));
        return;
    }
    put(key, value);
}

void PrefsStore::setString(std::string_view key, std::string_view value) {
    if (!isValidUtf8(value)) {
        Log::warning("Prefs: refused a value that is not UTF-8 text for " + inQuotes(key));
        return;
    }
    put(key, std::string(value));
}

bool PrefsStore::hasKey(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

size_t PrefsStore::countKeysWithPrefix(std::string_view prefix) const {
    size_t n = 0;
    // The map is sorted, so matching keys sit together: with "a", "lvl1", "lvl2" and "m", the
    // prefix "lvl" starts at "lvl1" and stops at "m", giving 2. An empty prefix counts every key.
    for (auto it = m_values.lower_bound(prefix); it != m_values.end() && it->first.starts_with(prefix); ++it)
        ++n;
    return n;
}

void PrefsStore::deleteKey(std::string_view key) {
    auto it = m_values.find(key);
    if (it == m_values.end()) return;
    m_values.erase(it);
    m_dirty = true;
}

// Bytes the text takes inside JSON quotes, the quotes themselves not counted. The letter a, a
// quote and a newline give 1 + 2 + 2 = 5. UTF-8 bytes above 0x7F count as one each, since save
// does not ask dump for ASCII only.
size_t PrefsStore::storedSize(std::string_view text) {
    size_t n = 0;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t')
            n += 2;
        else if (c < 0x20)
            n += 6;  // \u00XX
        else
            ++n;
    }
    return n;
}

void PrefsStore::saveFailed(const std::string& why) {
    if (m_failedSaves++ == 0) Log::error("Prefs: could not save " + filePath() + ": " + why + "; trying again later");
    // The wait doubles with each failure in a row: the first gives 1, so the next call tries
    // again; the third gives 4, so three calls are skipped. Capping the shift at 10 keeps it from
    // overflowing.
    int wait = 1 << std::min(m_failedSaves - 1, 10);
    m_callsUntilRetry = std::min(wait, kMaxSaveBackoff) - 1;
}

// Writes at once, whatever m_dirty and the retry countdown say. The state flags change only after
// the write has succeeded, so a failed save leaves pending changes marked as dirty.
bool PrefsStore::save() {
    if (m_folder.empty()) {
        Log::warning("Prefs: no data folder is set; preferences are kept in memory only");
        return false;
    }
    if (m_saveRefused) {
        saveFailed("the unreadable file there is kept");
        return false;
    }
    // Explicitly an object: a default json would be null when there are no preferences, and
    // readFile refuses that.
    json values = json::object();
    for (const auto& [key, value] : m_values) {
        if (const int32_t* i = std::get_if<int32_t>(&value))
            values[key] = {{"int", *i}};
        else if (const float* f = std::get_if<float>(&value))
            values[key] = {{"float", static_cast<double>(*f)}};
        else
            values[key] = {{"string", std::get<std::string>(value)}};
    }
    json doc = {{"format", kFormat}, {"values", std::move(values)}};
    // With the replace handler, dump substitutes bad UTF-8 instead of throwing.
    std::string text = doc.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
    // A file the next start would refuse as corrupt is never written.
    if (text.size() > kMaxFileBytes) {
        saveFailed("the preferences take " + std::to_string(text.size()) + " bytes, more than the " +
                   std::to_string(kMaxFileBytes) + " a file may hold");
        return false;
    }
    std::string error;
    Files::WriteOptions options;
    options.error = &error;
    // Only a file known to be readable may become the last good copy.
    if (m_fileIsGood) options.keepPreviousAs = filePath() + kLastGoodSuffix;
    if (!Files::createFolders(m_folder, &error) || !Files::writeText(filePath(), text, options)) {
        saveFailed(error);
        return false;
    }
    if (m_failedSaves > 0)
        Log::info("Prefs: saved " + filePath() + " after " + std::to_string(m_failedSaves) + " failed tries");
    m_failedSaves = 0;
    m_callsUntilRetry = 0;
    m_fileIsGood = true;
    m_dirty = false;
    return true;
}

bool PrefsStore::saveIfDirty() {
    if (!m_dirty) return true;
    // The countdown is in calls, not in time, so the delay depends on how often this is called.
    if (m_callsUntilRetry > 0) {
        --m_callsUntilRetry;
        return false;
    }
    return save();
}

namespace {
PrefsStore& globalStore() {
    static PrefsStore store;
    return store;
}
}  // namespace

void Prefs::useFolder(const std::string& folder) {
    // Loads the new folder before the assignment. Changes not yet saved in the old store are not
    // carried over, while references from store() stay valid because the same object is assigned
    // to.
    globalStore() = PrefsStore(folder);
}
void Prefs::useMemoryOnly() {
    globalStore() = PrefsStore();
}
PrefsStore& Prefs::store() {
    return globalStore();
}

}  // namespace host
