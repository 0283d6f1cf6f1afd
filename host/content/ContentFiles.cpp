/*
 * Turns a caller's relative path into one below a given root, and reads and writes whole files.
 * resolveUnder checks the text of the path first and the file system second; readFile and
 * writeFileAtomic take the path they are given without that check. Failures come back as none or
 * false, with nothing logged.
 */
#include "host/content/ContentFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>

#include "host/net/Uri.h"

namespace host::contentfs {

namespace fs = std::filesystem;

static bool safeRelative(std::string_view rel) {
    if (rel.empty() || rel.front() == '/') return false;
    if (rel.size() >= 2 && rel[1] == ':') return false;  // drive letter
    size_t start = 0;
    // With <= a trailing slash is noticed: "a/" leaves start at 2, the size, and the empty last
    // segment is refused.
    while (start <= rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string_view::npos) end = rel.size();
        std::string_view seg = rel.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = end + 1;
    }
    for (char c : rel)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

std::optional<fs::path> resolveUnder(const fs::path& root, std::string_view rel) {
    if (!safeRelative(rel)) return std::nullopt;
    auto decoded = percentDecode(rel);
    // Checked again once decoded, so "%2e%2e/x" is refused as "../x". The decoded text is only
    // checked: the walk below uses rel as given.
    if (!decoded || !safeRelative(*decoded)) return std::nullopt;
    std::error_code ec;
    fs::path base = fs::weakly_canonical(root, ec);
    if (ec) return std::nullopt;
    fs::path walk = base;
    // symlink_status looks at the link itself, not its target. A part that does not exist yet
    // passes, so a path for a new file resolves.
    for (const auto& part : fs::path(std::string(rel))) {
        walk /= part;
        if (fs::is_symlink(fs::symlink_status(walk, ec))) return std::nullopt;
    }
    fs::path full = fs::weakly_canonical(walk, ec);
    if (ec) return std::nullopt;
    auto rb = base.begin(), re = base.end();
    auto fb = full.begin(), fe = full.end();
    // Compares whole components: /data/ab is not inside /data/a, though a string prefix test would
    // say so.
    for (; rb != re; ++rb, ++fb)
        if (fb == fe || *rb != *fb) return std::nullopt;
    if (fb == fe) return std::nullopt;  // the root itself
    return full;
}

std::optional<std::vector<uint8_t>> readFile(const fs::path& path, size_t maxBytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    auto size = fs::file_size(path, ec);
    if (ec || size > maxBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    if (in.peek() != EOF) return std::nullopt;  // grew while reading
    return bytes;
}

bool writeFileAtomic(const fs::path& target, const void* data, size_t size) {
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (fs::is_symlink(fs::symlink_status(target, ec))) return false;  // never write through a link
    fs::path temp = target;
    // Beside the target, because rename cannot cross file systems; process id and counter keep
    // concurrent writers' names apart.
    temp += ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Flushed before the rename, or a crash could leave the target's name on contents that never
    // reached the disk.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) fs::remove(temp, ec);
    return ok;
}

}  // namespace host::contentfs
