// Fuzz target: content bundles and packages built as valid archives from the input (so every
// checksum holds and the bundle reader itself is reached): entry names and bytes come from the
// input, the first entry being the manifest; the bundle is then opened inside a package the
// way the content manager opens one, and all its assets and scenes are loaded.
#include "fuzz/FuzzInput.h"
#include "host/content/ContentBundle.h"
#include "host/content/Zip.h"
#include "host/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietOnce();
    fuzz::Input in(data, size);
    std::vector<host::ZipEntryData> entries;
    entries.push_back({"manifest.json", in.bytes(in.byte() * 16u)});
    while (!in.empty() && entries.size() < 8) {
        std::string name = in.shortString();
        entries.push_back({name, in.bytes(in.byte() * 8u)});
    }
    auto bundleBytes = host::buildZip(entries);
    if (!bundleBytes) return 0;
    auto package = host::buildPackage("fuzz", *bundleBytes);
    if (!package) return 0;
    auto outer = host::ZipArchive::openMemory(std::move(*package));
    auto inner = outer ? outer->read("fuzz", size_t(1) << 20) : std::nullopt;
    if (!inner) return 0;
    host::World world;
    auto bundle = host::ContentBundle::loadFromMemory(std::move(*inner), "fuzz", uint64_t(4) << 20);
    if (!bundle) return 0;
    bundle->loadAllAssets();
    for (const std::string& path : bundle->scenePaths()) {
        size_t slash = path.rfind('/'), dot = path.rfind('.');
        std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
        if (dot != std::string::npos && dot > slash + 1) stem = path.substr(slash + 1, dot - slash - 1);
        if (bundle->hasScene(stem)) world.loadScene(stem, host::LoadSceneMode::Additive);
    }
    world.step();
    bundle->unload(true);
    return 0;
}
