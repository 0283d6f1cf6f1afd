// Fuzz target: any bytes as a zip archive; every entry is read under a small cap.
#include "fuzz/FuzzInput.h"
#include "host/content/Zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietOnce();
    auto zip = host::ZipArchive::openMemory(std::vector<uint8_t>(data, data + size));
    if (!zip) return 0;
    zip->totalDeclaredSize();
    for (const std::string& name : zip->entryNames()) {
        zip->declaredSize(name);
        zip->read(name, size_t(1) << 20);
    }
    return 0;
}
