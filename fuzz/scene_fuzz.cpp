// Fuzz target: any text as a scene file or, with a first byte that is odd, as a template in a
// bundle; the objects are built, woken and stepped once, then unloaded.
#include "fuzz/FuzzInput.h"
#include "host/content/ContentBundle.h"
#include "host/content/Zip.h"
#include "host/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietOnce();
    fuzz::Input in(data, size);
    bool asTemplate = in.byte() & 1;
    std::string text = in.rest();
    host::World world;
    if (!asTemplate) {
        world.buildFromSceneText(text, "Fuzz");
        world.step();
        return 0;
    }
    auto bytesOf = [](std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    auto zip = host::buildZip(
        {{"manifest.json",
          bytesOf(R"({"version":1,"assets":[{"name":"t","type":"template","path":"t.json"}]})")},
         {"t.json", bytesOf(text)}});
    if (!zip) return 0;
    auto bundle = host::ContentBundle::loadFromMemory(std::move(*zip), "fuzz");
    if (bundle) bundle->loadAsset("t");
    world.step();
    if (bundle) bundle->unload(true);
    return 0;
}
