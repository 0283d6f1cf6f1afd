// Fuzz target: any text as a bundle's manifest.json, beside a few entries it may name.
#include "fuzz/FuzzInput.h"
#include "host/content/ContentBundle.h"
#include "host/content/Zip.h"
#include "host/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietOnce();
    auto bytesOf = [](std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    // The input becomes the manifest unchanged, while the other entries are fixed and well formed,
    // so what varies between runs is how the manifest describes them.
    auto zip = host::buildZip({{"manifest.json", std::vector<uint8_t>(data, data + size)},
                               {"text/a.txt", bytesOf("void main(){\n}\n")},
                               {"templates/t.json", bytesOf(R"({"name":"T","children":[{"name":"C"}]})")},
                               {"scenes/S.json", bytesOf(R"({"objects":[{"name":"S"}]})")}});
    if (!zip) return 0;
    host::World world;
    auto bundle = host::ContentBundle::loadFromMemory(std::move(*zip), "fuzz");
    // A manifest the loader turns down ends the run here, which is a normal outcome.
    if (!bundle) return 0;
    bundle->assetNames();
    bundle->loadAllAssets();
    // The manifest comes from the input, so the scene is asked for before it is loaded.
    if (bundle->hasScene("S")) world.loadScene("S", host::LoadSceneMode::Additive);
    world.step();
    bundle->unload(true);
    return 0;
}
