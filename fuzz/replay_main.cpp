// Runs one fuzz target's entry point over stored inputs without libFuzzer: `fuzz_replay TARGET
// PATH...` replays every file under the folders or files given, in name order, once each.
// Every target lives in this one program (each built with its entry point renamed after it), so
// a test build holds one copy of the game for all of them. `make test` runs it over the seed
// corpus and the past crashes of every target, under the test build's sanitizers; a crash or a
// sanitizer report fails the run, and the input's name is printed before it runs. A file whose
// name ends in ".gz" is inflated first: some past crashes are megabytes of nesting.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define FUZZ_TARGET(name) extern "C" int name##_entry(const uint8_t* data, size_t size);
#include "fuzz_targets.inc"
#undef FUZZ_TARGET

namespace {

using Entry = int (*)(const uint8_t*, size_t);

struct Target {
    const char* name;
    Entry entry;
};

constexpr Target kTargets[] = {
#define FUZZ_TARGET(name) {#name, name##_entry},
#include "fuzz_targets.inc"
#undef FUZZ_TARGET
};

std::vector<uint8_t> gunzip(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out;
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return out;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    uint8_t chunk[1 << 16];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) std::printf("replay: the file does not inflate; replaying what came out\n");
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    Entry entry = nullptr;
    for (const Target& t : kTargets)
        if (argc > 1 && std::strcmp(argv[1], t.name) == 0) entry = t.entry;
    if (!entry) {
        std::printf("usage: fuzz_replay TARGET PATH...; targets:");
        for (const Target& t : kTargets) std::printf(" %s", t.name);
        std::printf("\n");
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        std::error_code ec;
        fs::path p(argv[i]);
        if (fs::is_regular_file(p, ec)) {
            inputs.push_back(p);
            continue;
        }
        for (fs::recursive_directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && it->path().filename().string()[0] != '.')
                inputs.push_back(it->path());
    }
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& p : inputs) {
        std::printf("replay: %s\n", p.string().c_str());
        std::fflush(stdout);
        std::ifstream in(p, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A copy of exactly the input's size, so reading past it is caught.
        std::vector<uint8_t> exact = p.extension() == ".gz" ? gunzip(bytes) : bytes;
        entry(exact.empty() ? nullptr : exact.data(), exact.size());
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
