// File helpers of the content services: confined paths, capped reads and atomic writes.
// Main thread or any thread; no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::contentfs {

// `root`/`rel` when `rel` stays inside `root`: refuses "" , absolute paths, "..", ".", empty
// segments, backslashes, NUL and control characters and drive letters (also after
// percent-decoding), and any path through a symbolic link below the root.
std::optional<std::filesystem::path> resolveUnder(const std::filesystem::path& root, std::string_view rel);

// Whole file, or none when it is missing, unreadable or larger than `maxBytes`.
std::optional<std::vector<uint8_t>> readFile(const std::filesystem::path& path, size_t maxBytes);

// Writes a temporary file beside the target, flushes it and renames it over the target; the
// old file stays when anything fails. Creates the parent folders.
bool writeFileAtomic(const std::filesystem::path& target, const void* data, size_t size);
inline bool writeFileAtomic(const std::filesystem::path& target, const std::vector<uint8_t>& bytes) {
    return writeFileAtomic(target, bytes.data(), bytes.size());
}
inline bool writeFileAtomic(const std::filesystem::path& target, std::string_view text) {
    return writeFileAtomic(target, text.data(), text.size());
}

}  // namespace host::contentfs
