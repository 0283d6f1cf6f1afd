// Helpers of the fuzz targets: a quiet log, and the fuzzer's bytes read as a small stream of
// choices, numbers and strings (reads past the end give zeros and empty strings).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Log.h"

namespace fuzz {

inline void quietOnce() {
    static bool quiet = [] {
        host::Log::setEchoToStderr(false);
        return true;
    }();
    (void)quiet;
}

// A folder of this process's own (canonical path), removed when the process ends.
inline const std::string& scratchFolder() {
    struct Folder {
        std::string path;
        Folder() {
            auto p = std::filesystem::temp_directory_path() / ("ashgrove_fuzz_" + std::to_string(::getpid()));
            std::filesystem::create_directories(p);
            path = std::filesystem::canonical(p).string();
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Folder folder;
    return folder.path;
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(byte()) << (8 * k);
        return v;
    }
    // A string whose length is the next byte (capped by what is left).
    std::string shortString() { return take(byte()); }
    // A string whose length is the next two bytes.
    std::string string16() { return take(static_cast<size_t>(byte()) | (static_cast<size_t>(byte()) << 8)); }
    std::string rest() { return take(m_size - std::min(m_pos, m_size)); }
    std::vector<uint8_t> bytes(size_t n) {
        std::string s = take(n);
        return {s.begin(), s.end()};
    }

private:
    std::string take(size_t n) {
        size_t left = m_pos < m_size ? m_size - m_pos : 0;
        n = std::min(n, left);
        std::string s(reinterpret_cast<const char*>(m_data) + m_pos, n);
        m_pos += n;
        return s;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

}  // namespace fuzz
