// File and folder operations on plain paths: reads are size-capped, whole-file writes
// go through an atomic replace so that a crash never leaves half a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct FileWriteOptions {
    std::string keepPreviousAs;    // "": the replaced file goes; else it is renamed to this first
    std::string* error = nullptr;  // when set, a failure is described here instead of logged
};

class Files {
public:
    using WriteOptions = FileWriteOptions;
    static constexpr size_t kDefaultReadCap = size_t{1} << 30;  // 1 GiB: anything larger is refused

    static std::string join(std::string_view a, std::string_view b);  // "a/b"; an empty side gives the other
    static bool exists(const std::string& path);                      // file or folder (symlinks followed)
    static bool isFile(const std::string& path);                      // a regular file
    static bool isFolder(const std::string& path);
    static std::optional<uint64_t> size(const std::string& path);  // none when not a regular file

    // none when missing, not a regular file, unreadable or larger than maxBytes (logged)
    static std::optional<std::vector<uint8_t>> readBytes(const std::string& path,
                                                         size_t maxBytes = kDefaultReadCap);
    // UTF-8 text with a leading byte-order mark removed; none as readBytes
    static std::optional<std::string> readText(const std::string& path, size_t maxBytes = kDefaultReadCap);

    // Atomic replace: a temporary file in the same folder, fsync, rename over the target.
    // false (logged) on any failure, and then the old file is untouched and no temporary is left.
    static bool writeBytes(const std::string& path, std::span<const uint8_t> bytes,
                           const WriteOptions& options = {});
    static bool writeText(const std::string& path, std::string_view text, const WriteOptions& options = {});
    // Renames a file or folder, replacing a file at `to`; false (described in `error` when given,
    // else logged) when it cannot.
    static bool rename(const std::string& from, const std::string& to, std::string* error = nullptr);

    // Deletes the temporaries of atomic writes, in folder and below, written before this run
    // started: what a crash or a kill in mid-write left. Answers how many went.
    static int removeStaleTemporaries(const std::string& folder);

    // recursive; true when the folder exists afterwards (a failure logged, or described in `error`)
    static bool createFolders(const std::string& path, std::string* error = nullptr);
    static bool deleteFile(const std::string& path);     // true when no file is left at path (never a folder)

    // Names of the regular files directly in folder whose extension is exactly ext, dot included (".sav"),
    // in ordinal byte order; symlinks and sub-folders are skipped. Empty when the folder is missing.
    static std::vector<std::string> listFiles(const std::string& folder, std::string_view ext);

    static std::string name(std::string_view path);  // "a/b.sav" -> "b.sav"
    static std::string extension(
        std::string_view path);                        // "a/b.sav" -> ".sav"; "" when none; ".sav" -> ".sav"
    static std::string stem(std::string_view path);    // "a/b.sav" -> "b"
    static std::string folder(std::string_view path);  // "a/b.sav" -> "a"; "" for a bare name

    // Test hook: the next atomic write stops after this many bytes of the temporary file
    // and fails as a full disk would.
    static void failNextWriteAfter(size_t bytes);
};

}  // namespace host
