/*
 * Reads zip archives from a file or from memory and builds new ones in memory, through libzip.
 * Opening or building first runs zipLoaded, since the code after it calls libzip() directly. An
 * opened archive is indexed once; lookups and reads then go by that list of names, so folders and
 * refused names count as absent. Sizes come from the archive's own records, and read checks them
 * against the bytes that really come out.
 */
#include "host/content/Zip.h"

#include <algorithm>

#include "host/content/ZipLibrary.h"
#include "host/core/Log.h"

namespace host {

namespace {

zip_t* asZip(void* p) {
    return static_cast<zip_t*>(p);
}

// Also releases e, so the caller must not finish it again.
std::string zipErrorText(zip_error_t& e) {
    std::string s = libzip().zip_error_strerror(&e);
    libzip().zip_error_fini(&e);
    return s;
}

// False, with one error naming the library, when libzip cannot be loaded.
bool zipLoaded(const std::string& which) {
    std::string whyNot;
    if (loadZip(whyNot)) return true;
    Log::error("Zip " + which + " cannot be read: " + whyNot);
    return false;
}

}  // namespace

bool isSafeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    if (name.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    // A trailing slash passes here, so folder names such as "text/" are accepted and index drops
    // them later. Only a whole ".." segment is refused; "a..b" is a plain name.
    while (start < name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view seg = name.substr(start, end - start);
        if (seg == "..") return false;
        start = end + 1;
    }
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

ZipArchive::~ZipArchive() {
    // Discarding closes without writing. It runs before the members are destroyed, so m_bytes,
    // which an archive opened from memory reads from, is still there.
    if (m_zip) libzip().zip_discard(asZip(m_zip));
}

bool ZipArchive::index() {
    zip_int64_t n = libzip().zip_get_num_entries(asZip(m_zip), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = libzip().zip_get_name(asZip(m_zip), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw) continue;
        std::string name = raw;
        if (!isSafeEntryName(name)) {
            Log::warning("Zip " + m_label + ": refused entry " + name +
                         " (its name leaves the archive's folder)");
            continue;
        }
        if (name.back() == '/') continue;  // a folder
        m_names.push_back(std::move(name));
    }
    return true;
}

std::unique_ptr<ZipArchive> ZipArchive::openFile(const std::filesystem::path& path) {
    if (!zipLoaded(path.string())) return nullptr;
    int err = 0;
    // ZIP_CHECKCONS makes libzip run extra consistency checks and refuse an archive that fails
    // them.
    zip_t* z = libzip().zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) {
        zip_error_t e;
        libzip().zip_error_init_with_code(&e, err);
        Log::error("Zip " + path.string() + " could not be opened: " + zipErrorText(e));
        return nullptr;
    }
    std::unique_ptr<ZipArchive> a(new ZipArchive);
    a->m_zip = z;
    a->m_label = path.filename().string();
    a->index();
    return a;
}

std::unique_ptr<ZipArchive> ZipArchive::openMemory(std::vector<uint8_t> bytes) {
    if (!zipLoaded("in memory")) return nullptr;
    std::unique_ptr<ZipArchive> a(new ZipArchive);
    // The source made below neither copies nor frees the buffer (its third argument is 0), so the
    // archive must own the bytes for as long as it is open.
    a->m_bytes = std::move(bytes);
    a->m_label = "memory";
    zip_error_t e;
    libzip().zip_error_init(&e);
    zip_source_t* src = libzip().zip_source_buffer_create(a->m_bytes.data(), a->m_bytes.size(), 0, &e);
    if (!src) {
        Log::error("Zip in memory could not be opened: " + zipErrorText(e));
        return nullptr;
    }
    zip_t* z = libzip().zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &e);
    if (!z) {
        // A successful open takes the source over; after a failed one it is still ours to free.
        libzip().zip_source_free(src);
        Log::error("Zip in memory could not be opened: " + zipErrorText(e));
        return nullptr;
    }
    libzip().zip_error_fini(&e);
    a->m_zip = z;
    a->index();
    return a;
}

bool ZipArchive::hasEntry(std::string_view name) const {
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

std::optional<uint64_t> ZipArchive::declaredSize(std::string_view name) const {
    if (!hasEntry(name)) return std::nullopt;
    zip_stat_t st;
    libzip().zip_stat_init(&st);
    if (libzip().zip_stat(asZip(m_zip), std::string(name).c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return std::nullopt;
    return st.size;
}

// Inflates nothing, so a caller can test the total before reading. Entries without a known size
// add nothing.
uint64_t ZipArchive::totalDeclaredSize() const {
    uint64_t total = 0;
    for (const std::string& n : m_names) {
        zip_stat_t st;
        libzip().zip_stat_init(&st);
        if (libzip().zip_stat(asZip(m_zip), n.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) continue;
        // Adds without wrapping: with total 10 short of UINT64_MAX and a size of 20, the result is
        // UINT64_MAX, so a comparison with a limit still holds.
        total = st.size > UINT64_MAX - total ? UINT64_MAX : total + st.size;
    }
    return total;
}

std::optional<std::vector<uint8_t>> ZipArchive::read(std::string_view name, size_t maxBytes) const {
    std::string n(name);
    if (!isSafeEntryName(n)) {
        Log::error("Zip " + m_label + ": refused entry " + n + " (its name leaves the archive's folder)");
        return std::nullopt;
    }
    if (!hasEntry(n)) {
        Log::error("Zip " + m_label + ": no entry " + n);
        return std::nullopt;
    }
    zip_stat_t st;
    libzip().zip_stat_init(&st);
    if (libzip().zip_stat(asZip(m_zip), n.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        Log::error("Zip " + m_label + ": entry " + n + " has no size");
        return std::nullopt;
    }
    // Refused before the buffer is allocated, as its length comes straight from the archive.
    if (st.size > maxBytes) {
        Log::error("Zip " + m_label + ": entry " + n + " is larger than " + std::to_string(maxBytes) +
                   " bytes");
        return std::nullopt;
    }
    zip_file_t* f = libzip().zip_fopen(asZip(m_zip), n.c_str(), 0);
    if (!f) {
        Log::error("Zip " + m_label + ": entry " + n + " could not be opened");
        return std::nullopt;
    }
    std::vector<uint8_t> out(static_cast<size_t>(st.size));
    // For a declared 10 bytes, reads fill out up to 10, then one goes to probe and must give 0. A
    // stream that ends at 7 leaves the loop normally and fails the got test below. An empty entry
    // goes to probe at once.
    size_t got = 0;
    bool ok = true;
    for (;;) {
        uint8_t probe[4096];
        // Read into the buffer while it has room; one probe past the declared size catches liars.
        uint8_t* dst = got < out.size() ? out.data() + got : probe;
        size_t room = got < out.size() ? out.size() - got : sizeof probe;
        zip_int64_t r = libzip().zip_fread(f, dst, room);
        if (r < 0) {
            ok = false;
            break;
        }
        if (r == 0) break;
        if (got >= out.size()) {  // more bytes than declared
            ok = false;
            break;
        }
        got += static_cast<size_t>(r);
    }
    libzip().zip_fclose(f);
    if (!ok || got != out.size()) {
        Log::error("Zip " + m_label + ": entry " + n + " is corrupt");
        return std::nullopt;
    }
    return out;
}

namespace {
constexpr zip_uint16_t kDosTime = 0;                        // 00:00:00
// Years since 1980 from bit 9, month from bit 5, day in the low bits: 0, 1 and 1 make 33.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01, the first DOS date
// Unix modes sit in the upper 16 bits of the external attributes, hence the shift where this is
// used.
constexpr zip_uint32_t kRegularFileMode = 0100644;          // a regular file, rw-r--r--
}  // namespace

// libzip reads the entries when zip_close runs, not as they are added, so their bytes must stay in
// place until then: the sources point into them.
std::optional<std::vector<uint8_t>> buildZip(const std::vector<ZipEntryData>& entries) {
    if (!zipLoaded("being built")) return std::nullopt;
    zip_error_t e;
    libzip().zip_error_init(&e);
    zip_source_t* src = libzip().zip_source_buffer_create(nullptr, 0, 0, &e);
    if (!src) return std::nullopt;
    zip_t* z = libzip().zip_open_from_source(src, ZIP_TRUNCATE, &e);
    if (!z) {
        libzip().zip_source_free(src);
        libzip().zip_error_fini(&e);
        return std::nullopt;
    }
    // A second reference: closing or discarding z releases the one it took over, and the finished
    // bytes are read back from src afterwards. From here on each exit must free src itself.
    libzip().zip_source_keep(src);
    for (const auto& entry : entries) {
        zip_source_t* s = libzip().zip_source_buffer(z, entry.bytes.data(), entry.bytes.size(), 0);
        // ZIP_FL_OVERWRITE replaces an earlier entry of the same name, so the last one given wins.
        // On success z owns s; on failure it is freed below.
        zip_int64_t at = s ? libzip().zip_file_add(z, entry.name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (at < 0 && s) libzip().zip_source_free(s);
        // Fixed times and attributes: the same entries always give the same bytes (and checksum).
        if (at < 0 || libzip().zip_file_set_dostime(z, static_cast<zip_uint64_t>(at), kDosTime, kDosDate, 0) != 0 ||
            libzip().zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(at), 0, ZIP_OPSYS_UNIX,
                                             kRegularFileMode << 16) != 0) {
            libzip().zip_discard(z);
            libzip().zip_source_free(src);
            libzip().zip_error_fini(&e);
            return std::nullopt;
        }
    }
    if (libzip().zip_close(z) != 0) {
        // A failed close leaves z open, so it still has to be discarded.
        libzip().zip_discard(z);
        libzip().zip_source_free(src);
        libzip().zip_error_fini(&e);
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    if (libzip().zip_source_open(src) == 0) {
        libzip().zip_source_seek(src, 0, SEEK_END);
        zip_int64_t len = libzip().zip_source_tell(src);
        libzip().zip_source_seek(src, 0, SEEK_SET);
        if (len > 0) {
            out.resize(static_cast<size_t>(len));
            libzip().zip_source_read(src, out.data(), static_cast<zip_uint64_t>(len));
        }
        libzip().zip_source_close(src);
    }
    libzip().zip_source_free(src);
    libzip().zip_error_fini(&e);
    // With no entries libzip writes no archive at all, so out stays empty and the answer is none.
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace host
