// Read-only zip archives (libzip) opened from a file or from memory; entries are read into
// memory under a size cap and never extracted to disk. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class ZipArchive {
public:
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    static std::unique_ptr<ZipArchive> openFile(const std::filesystem::path& path);  // none, logged
    static std::unique_ptr<ZipArchive> openMemory(std::vector<uint8_t> bytes);       // none, logged

    // Entries whose names stay inside the archive's folder, in archive order; folders left out.
    // Names that climb out ("../x", "/x", "a\\b", "C:x") are refused with a warning at open.
    const std::vector<std::string>& entryNames() const { return m_names; }
    bool hasEntry(std::string_view name) const;
    std::optional<uint64_t> declaredSize(std::string_view name) const;
    // What every listed entry says it inflates to, together: the cost of reading them all
    // (a read never inflates past the declared size).
    uint64_t totalDeclaredSize() const;
    // The entry's bytes; none (logged) when it is missing, refused, declared or inflated larger
    // than `maxBytes`, shorter than declared, or corrupt.
    std::optional<std::vector<uint8_t>> read(std::string_view name, size_t maxBytes) const;
    const std::string& label() const { return m_label; }  // file name or "memory", for log lines

private:
    ZipArchive() = default;
    bool index();
    void* m_zip = nullptr;         // zip_t*, owned
    std::vector<uint8_t> m_bytes;  // backing store of a memory archive
    std::vector<std::string> m_names;
    std::string m_label;
};

// True for a relative entry name that stays inside its folder.
bool isSafeEntryName(std::string_view name);

struct ZipEntryData {
    std::string name;
    std::vector<uint8_t> bytes;
};
// A deflated zip in memory holding the entries in order, with fixed times and attributes, so the
// same entries give the same bytes; none when libzip refuses.
std::optional<std::vector<uint8_t>> buildZip(const std::vector<ZipEntryData>& entries);

}  // namespace host
