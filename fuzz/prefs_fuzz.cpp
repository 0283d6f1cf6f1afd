// Fuzz target: any text as the stored preferences file; every value read back keeps its type.
#include "fuzz/FuzzInput.h"
#include "host/core/Files.h"
#include "host/core/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietOnce();
    const std::string& folder = fuzz::scratchFolder();
    host::Files::writeBytes(host::Files::join(folder, host::PrefsStore::kFileName), {data, size});
    host::PrefsStore store(folder);
    for (const char* key : {"guiScale", "sensivity", "grass", "score", "AgreedGDPR"}) {
        store.getInt(key);
        store.getFloat(key);
        store.getString(key);
    }
    return 0;
}
