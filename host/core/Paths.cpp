#include "host/core/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "host/core/Files.h"
#include "host/core/Log.h"

namespace host {

namespace fs = std::filesystem;

namespace {

std::string g_dataFolder;
std::string g_streamingAssetsFolder;

std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string homeFolder() {
    std::string home = envOrEmpty("HOME");
    if (!home.empty()) return home;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return ".";
}

// Read once: the executable does not move while it runs, and the content folder is asked for
// whenever a layer is looked up by name, so for every item that wakes.
const std::string& executableFolder() {
    static const std::string folder = [] {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        return ec ? std::string() : exe.parent_path().string();
    }();
    return folder;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One round of %XX decoding; a '%' not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The textual rules, without touching the file system.
bool isSafeRelative(std::string_view rel) {
    if (rel.empty() || rel.front() == '/') return false;
    if (rel.size() >= 2 && rel[1] == ':' &&
        ((rel[0] >= 'A' && rel[0] <= 'Z') || (rel[0] >= 'a' && rel[0] <= 'z')))
        return false;
    for (char c : rel) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '\\') return false;
    }
    size_t start = 0;
    while (start <= rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string_view::npos) end = rel.size();
        std::string_view seg = rel.substr(start, end - start);
        if (seg.empty() || seg == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::string Paths::dataFolder() {
    if (!g_dataFolder.empty()) return g_dataFolder;
    std::string xdg = envOrEmpty("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return Files::join(xdg, "ashgrove");  // a relative one is ignored
    return Files::join(homeFolder(), ".local/share/ashgrove");
}

void Paths::setDataFolder(std::string folder) {
    g_dataFolder = std::move(folder);
}

bool Paths::ensureDataFolder() {
    return Files::createFolders(dataFolder());
}

std::string Paths::streamingAssetsFolder() {
    if (!g_streamingAssetsFolder.empty()) return g_streamingAssetsFolder;
    static const std::string beside = [] {
        std::string f = Files::join(executableFolder(), "content");
        return Files::isFolder(f) ? f : std::string();
    }();
    if (!beside.empty()) return beside;
#ifdef ASHGROVE_CONTENT_DIR
    return ASHGROVE_CONTENT_DIR;
#else
    return "content";
#endif
}

void Paths::setStreamingAssetsFolder(std::string folder) {
    g_streamingAssetsFolder = std::move(folder);
}

std::optional<std::string> Paths::resolveUnder(const std::string& root, std::string_view rel) {
    if (root.empty()) return std::nullopt;
    // Check every decoding of the name, so "%2e%2e" and "%252e%252e" are caught too.
    std::string form(rel);
    for (int round = 0;; ++round) {
        if (!isSafeRelative(form)) return std::nullopt;
        std::string next = percentDecode(form);
        if (next == form) break;
        if (round == 8) return std::nullopt;  // nobody encodes a name eight times over
        form = std::move(next);
    }
    std::error_code ec;
    fs::path canonicalRoot = fs::weakly_canonical(fs::absolute(root, ec), ec);
    if (ec) return std::nullopt;
    std::string joined = Files::join(root, rel);
    fs::path canonicalResult = fs::weakly_canonical(fs::absolute(joined, ec), ec);
    if (ec) return std::nullopt;
    // Component-wise prefix test; a trailing separator leaves an empty last component.
    auto r = canonicalRoot.begin(), rEnd = canonicalRoot.end();
    auto p = canonicalResult.begin(), pEnd = canonicalResult.end();
    for (; r != rEnd && !r->empty(); ++r, ++p) {
        if (p == pEnd || *p != *r) return std::nullopt;
    }
    if (p == pEnd || p->empty()) return std::nullopt;  // the root itself is no name under it
    return joined;
}

}  // namespace host
