// The script manager's packaged script texts. Kept apart: the content bundle's asset types
// can't share a translation unit with the render assets.
#include "host/content/ContentBundle.h"
#include "host/core/Log.h"
#include "script/bindings/ScriptManager.h"

namespace SVM {

// The cache goes by the asset's identity, not its name, so two assets with the same name are
// parsed separately. A failed parse is not remembered: the next call parses the text again.
std::shared_ptr<ScriptFile> ScriptManager::registerFile(const host::TextAsset* asset) {
    if (!asset) return nullptr;
    auto it = m_assetFiles.find(asset->identity());
    if (it != m_assetFiles.end()) return it->second;
    ScriptParser parser;
    std::shared_ptr<ScriptFile> file = parser.parseText(asset->text(), asset->name());
    if (!file) return nullptr;
    file->textAsset = asset;
    // The list and the map share ownership of the same file, so both must be updated together.
    cachedFiles.push_back(file);
    m_assetFiles.emplace(asset->identity(), file);
    return file;
}

std::shared_ptr<ScriptThread> ScriptManager::runScriptFileOn(host::SceneObject* self,
                                                             const host::TextAsset* asset,
                                                             const std::string& function) {
    // A null asset also comes back as no file, which is why the warning below checks asset before
    // asking its name.
    std::shared_ptr<ScriptFile> file = registerFile(asset);
    if (!file) {
        host::Log::warning("Failed to parse file for TextAsset named " +
                           (asset ? asset->name() : std::string()));
        return nullptr;
    }
    return startFunction(self, *file, function);
}

}  // namespace SVM
