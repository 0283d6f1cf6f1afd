// Fuzz target: any text as the world list, through the XML reader and the descriptor tests.
#include "foundation/PackageBase.h"
#include "fuzz/FuzzInput.h"
#include "host/content/XmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietOnce();
    auto reader = host::XmlReader::create(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!reader) return 0;
    WorldListContents list;
    if (!readWorldList(*reader, list)) return 0;
    for (auto& m : list.maps) {
        m->getMaxEnemiesTeamA();
        m->getDisplayNameOrSceneName();
        m->isMap("Map_" + m->sceneName.value_or(""));
    }
    for (auto& p : list.packs) p->getNameOrAlias();
    return 0;
}
