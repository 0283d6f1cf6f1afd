// Zips holding entries of zero bytes as large as asked, written without holding those bytes:
// what a hostile content server sends to make the game inflate far more than it downloads.
#pragma once

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zipbomb {

// A nonzero zeros wins over bytes; with both empty the entry is an empty file.
struct Entry {
    std::string name;
    std::vector<uint8_t> bytes;  // used when zeros is 0
    uint64_t zeros = 0;          // this many zero bytes instead
};

namespace detail {
// The state of one zero stream; pos never passes size, so size - pos cannot wrap.
struct Zeros {
    uint64_t size = 0, pos = 0;
};
// The libzip callback that makes zeros on demand. Each read gives at most what is left: for size
// 10 and reads of 4 it returns 4, 4, 2 and then 0, which ends the data.
inline zip_int64_t zerosSource(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* z = static_cast<Zeros*>(user);
    switch (cmd) {
        // Rewinds, so the source can be opened and read again from the start.
        case ZIP_SOURCE_OPEN:
            z->pos = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            uint64_t n = std::min<uint64_t>(len, z->size - z->pos);
            std::memset(data, 0, n);
            z->pos += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        // Only the size is marked valid; libzip expects the size of the filled struct as the
        // return value.
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = z->size;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        // The source owns its Zeros, and this is where it is deleted.
        case ZIP_SOURCE_FREE:
            delete z;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
        default:
            return -1;
    }
}
}  // namespace detail

// Writes the archive into memory and returns its bytes, or nullopt if it cannot be opened, filled
// or closed.
inline std::optional<std::vector<uint8_t>> build(const std::vector<Entry>& entries) {
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &e);
    zip_t* z = out ? zip_open_from_source(out, ZIP_TRUNCATE, &e) : nullptr;
    zip_error_fini(&e);
    if (!z) return std::nullopt;
    // The archive takes over one reference to out and drops it on close or discard; this extra one
    // keeps the buffer readable afterwards.
    zip_source_keep(out);
    for (const Entry& entry : entries) {
        // Nothing is copied here: libzip reads the sources during zip_close, so entries must stay
        // alive until then.
        zip_source_t* s = entry.zeros
                              ? zip_source_function(z, detail::zerosSource, new detail::Zeros{entry.zeros, 0})
                              : zip_source_buffer(z, entry.bytes.data(), entry.bytes.size(), 0);
        if (!s || zip_file_add(z, entry.name.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) {
            zip_discard(z);
            zip_source_free(out);
            return std::nullopt;
        }
    }
    // A failed close leaves the archive open, so it still has to be discarded.
    if (zip_close(z) != 0) {
        zip_discard(z);
        zip_source_free(out);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    if (zip_source_open(out) == 0) {
        zip_source_seek(out, 0, SEEK_END);
        zip_int64_t len = zip_source_tell(out);
        zip_source_seek(out, 0, SEEK_SET);
        bytes.resize(static_cast<size_t>(std::max<zip_int64_t>(len, 0)));
        if (len > 0) zip_source_read(out, bytes.data(), static_cast<zip_uint64_t>(len));
        zip_source_close(out);
    }
    zip_source_free(out);
    return bytes;
}

inline std::vector<uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

// A content bundle whose text asset "big" is `zeros` zero bytes.
inline std::optional<std::vector<uint8_t>> bundle(uint64_t zeros) {
    // The manifest's path must equal the second entry's name.
    return build(
        {{"manifest.json",
          bytesOf(R"({"version":1,"assets":[{"name":"big","type":"text","path":"text/big.txt"}]})"), 0},
         {"text/big.txt", {}, zeros}});
}

}  // namespace zipbomb
