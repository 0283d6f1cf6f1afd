/*
 * Wraps POSIX calls and std::filesystem so that failures come back as false, an empty optional or
 * an empty list. Reads collect a regular file in chunks under a size cap, and text reads build on
 * byte reads. A write goes to a temporary beside the target, is flushed, closed and renamed into
 * place, and then the folder is synced. Temporaries that an interrupted run left behind are
 * recognised by name and age and swept separately. The path helpers work on the string alone and
 * never touch the disk.
 */
#include "host/core/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/core/Log.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// Set by failNextWriteAfter and cleared by the next writeBytes that manages to create its
// temporary, so one call spoils one write.
std::optional<size_t> g_failWriteAfter;
// Taken from the file clock so that it compares directly with last_write_time in
// removeStaleTemporaries.
const fs::file_time_type g_runStart = fs::file_time_type::clock::now();  // set when the program loads
constexpr std::string_view kTempMark = ".tmp-";  // a temporary is the target's name, this, 6 characters

// For "a.sav.tmp-Ab12Cd" the mark is found at 5, and 5 + 5 + 6 equals the length of 16. A name
// that starts with the mark has no target in front of it and is refused.
bool isTemporaryName(const std::string& name) {
    size_t at = name.rfind(kTempMark);
    return at != std::string::npos && at > 0 && name.size() == at + kTempMark.size() + 6;
}

// Call it before anything else that may set errno, such as close or unlink.
std::string errnoText() {
    return std::strerror(errno);
}

// Writes all of data to fd, retrying short writes and interruptions.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A short write moves the pointer and the remaining count together, so the next turn
        // continues exactly where the kernel stopped.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The rename is only durable once the folder entry itself is on disk.
void syncFolder(const std::string& folder) {
    // folder() gives "" for a bare file name, which here means the current directory. Failures are
    // not reported, since the rename has already taken effect.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string Files::join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string r(a);
    if (r.back() != '/') r += '/';
    r += b;
    return r;
}

bool Files::exists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool Files::isFile(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Files::isFolder(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<uint64_t> Files::size(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

std::optional<std::vector<uint8_t>> Files::readBytes(const std::string& path, size_t maxBytes) {
    // O_NONBLOCK: opening a named pipe must not wait for a writer; it is refused below.
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st;
    // The check uses the open descriptor, not the path, so it describes the very file that is read
    // below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // Refuses an oversized file before any memory is reserved for it.
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        Log::warning("Files::readBytes: " + path + " is larger than " + std::to_string(maxBytes) + " bytes");
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            Log::warning("Files::readBytes: " + path + ": " + errnoText());
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // The file may grow while it is read; the cap holds all the same.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            Log::warning("Files::readBytes: " + path + " is larger than " + std::to_string(maxBytes) +
                         " bytes");
            return std::nullopt;
        }
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return out;
}

std::optional<std::string> Files::readText(const std::string& path, size_t maxBytes) {
    auto bytes = readBytes(path, maxBytes);
    if (!bytes) return std::nullopt;
    size_t skip = 0;
    // With the mark EF BB BF in front, a 10-byte file gives 7 characters; a file shorter than 3
    // bytes cannot hold it and is taken whole.
    if (bytes->size() >= 3 && (*bytes)[0] == 0xEF && (*bytes)[1] == 0xBB && (*bytes)[2] == 0xBF) skip = 3;
    return std::string(reinterpret_cast<const char*>(bytes->data()) + skip, bytes->size() - skip);
}

bool Files::writeBytes(const std::string& path, std::span<const uint8_t> bytes, const WriteOptions& options) {
    // Returns false every time, so a failing step can report and return in one statement. The text
    // goes either to the caller's string or to the log, not both.
    auto report = [&](const std::string& text) {
        if (options.error)
            *options.error = text;
        else
            Log::error("Files::writeBytes: " + text);
        return false;
    };
    if (path.empty() || path.back() == '/') return report("not a file path: \"" + path + "\"");
    // mkostemp overwrites the six X's in place, so temp holds the real name afterwards. It sits in
    // the target's folder because rename cannot cross file systems.
    std::string temp = path + std::string(kTempMark) + "XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return report("cannot create a temporary file beside " + path + ": " + errnoText());
    // Builds the text first, because close and unlink may overwrite the errno that it describes.
    auto fail = [&](const std::string& what) {
        std::string text = what + " " + path + ": " + errnoText();
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return report(text);
    };
    ::fchmod(fd, 0644);

    size_t toWrite = bytes.size();
    bool injected = false;
    // With 100 bytes to write and a limit of 10, 10 bytes reach the temporary and the write then
    // fails. A limit above the size writes everything and still fails.
    if (g_failWriteAfter) {
        toWrite = std::min(toWrite, *g_failWriteAfter);
        injected = true;
        g_failWriteAfter.reset();
    }
    if (!writeAll(fd, bytes.data(), toWrite)) return fail("cannot write");
    if (injected) {
        // No system call failed here, so errno is set by hand for fail to read.
        errno = ENOSPC;
        return fail("cannot write");
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on a
    // file with missing contents.
    if (::fsync(fd) != 0) return fail("cannot flush");
    int closeResult = ::close(fd);
    // Marks the descriptor as gone even when close failed, so that fail does not close it a second
    // time.
    fd = -1;
    if (closeResult != 0) return fail("cannot close");
    // The file replaced is kept under its other name; for a moment neither name holds the
    // new bytes, so a reader that finds no file looks there.
    if (!options.keepPreviousAs.empty() && isFile(path) &&
        ::rename(path.c_str(), options.keepPreviousAs.c_str()) != 0)
        return fail("cannot keep the previous file as " + options.keepPreviousAs + " of");
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace");
    syncFolder(folder(path));
    return true;
}

int Files::removeStaleTemporaries(const std::string& folder) {
    int removed = 0;
    // An error in ec ends the walk, while one in fe concerns a single entry, which is then
    // skipped.
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& e = *it;
        std::error_code fe;
        // is_regular_file follows links, so a link to a regular file has to be ruled out
        // separately.
        if (!e.is_regular_file(fe) || e.is_symlink(fe) || !isTemporaryName(e.path().filename().string()))
            continue;
        auto written = e.last_write_time(fe);
        if (fe || written >= g_runStart) continue;  // a write of this run may still be under way
        if (fs::remove(e.path(), fe)) {
            Log::info("Files: removed the leftover temporary file " + e.path().string());
            ++removed;
        }
    }
    return removed;
}

bool Files::writeText(const std::string& path, std::string_view text, const WriteOptions& options) {
    return writeBytes(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, options);
}

bool Files::rename(const std::string& from, const std::string& to, std::string* error) {
    if (!from.empty() && !to.empty() && ::rename(from.c_str(), to.c_str()) == 0) {
        syncFolder(folder(to));
        return true;
    }
    std::string text = "cannot rename " + from + " to " + to + ": " + errnoText();
    if (error)
        *error = text;
    else
        Log::error("Files::rename: " + text);
    return false;
}

bool Files::createFolders(const std::string& path, std::string* error) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    // The folder's presence decides, not ec: one that already existed counts as success, while a
    // regular file at that path does not.
    if (isFolder(path)) return true;
    std::string text = "cannot create " + path + (ec ? ": " + ec.message() : "");
    if (error)
        *error = text;
    else
        Log::error("Files::createFolders: " + text);
    return false;
}

bool Files::deleteFile(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    // lstat looks at a link itself, so a link to a folder is unlinked and its target stays. A path
    // that is already missing counts as deleted.
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        Log::warning("Files::deleteFile: " + path + " is a folder");
        return false;
    }
    // The file may vanish between lstat and unlink, and that is success too.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        Log::error("Files::deleteFile: cannot delete " + path + ": " + errnoText());
        return false;
    }
    return true;
}

std::vector<std::string> Files::listFiles(const std::string& folder, std::string_view ext) {
    std::vector<std::string> names;
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* e = ::readdir(dir)) {
        std::string n = e->d_name;
        // The comparison is case-sensitive, and an empty ext picks the names without a dot.
        if (n == "." || n == ".." || extension(n) != ext) continue;
        struct stat st;
        // lstat: a symlink is skipped, never followed
        if (::lstat(join(folder, n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names.push_back(std::move(n));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());  // std::string compares bytes as unsigned: ordinal order
    return names;
}

std::string Files::name(std::string_view path) {
    // A path ending in a slash gives an empty name: "a/b/" gives "".
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Files::extension(std::string_view path) {
    // Cutting to the name first keeps a dot in a folder from counting: "a.b/c" has no extension.
    std::string n = name(path);
    size_t dot = n.rfind('.');
    return dot == std::string::npos ? std::string() : n.substr(dot);
}

std::string Files::stem(std::string_view path) {
    std::string n = name(path);
    // Only the last dot splits: "a.tar.gz" gives "a.tar", and ".sav" gives "".
    size_t dot = n.rfind('.');
    return dot == std::string::npos ? n : n.substr(0, dot);
}

std::string Files::folder(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // Without this case "/x" would give "", which stands for a bare name, and the root would be
    // lost.
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

void Files::failNextWriteAfter(size_t bytes) {
    g_failWriteAfter = bytes;
}

}  // namespace host
