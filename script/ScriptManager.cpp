/*
 * Starts script threads from files or text assets and steps them on update. Both ways of running a
 * script end in start, which looks up the function in a parsed file, queues a thread for it and
 * records the file. A parsed text asset is kept and reused, so threads of one asset share a file,
 * while a path is parsed anew on each run. update then advances the threads and drops the finished
 * ones, so a returned thread pointer is good only until update removes that thread.
 */
#include "script/ScriptManager.h"

#include "host/content/ContentBundle.h"
#include "host/core/Log.h"
#include "script/ScriptParser.h"

namespace SVM {

namespace {
std::function<std::string(const std::string&)>& packagedReader() {
    static std::function<std::string(const std::string&)> r;
    return r;
}
}  // namespace

host::Ref<ScriptManager> ScriptManager::s_singleton;

ScriptManager* ScriptManager::Singleton() {
    if (ScriptManager* m = s_singleton.get()) return m;
    host::SceneObject* obj = host::world().createObject("ScriptManager");
    return &obj->addComponent<ScriptManager>();
}

void ScriptManager::awake() {
    // The first instance wins; a later one leaves the reference alone, and onDestroy clears it
    // only for the instance it points to.
    if (!s_singleton) s_singleton = this;
}

void ScriptManager::onDestroy() {
    if (s_singleton.get() == this) s_singleton.reset();
}

// Cuts after the last colon, while getFileName cuts before the first: "door.txt::open" gives
// "open" here and "door.txt" there. Without a colon both return the whole path.
std::optional<std::string> ScriptManager::getFileFunction(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    size_t at = path->rfind(':');
    return at == std::string::npos ? *path : path->substr(at + 1);
}

std::optional<std::string> ScriptManager::getFileName(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    size_t at = path->find(':');
    return at == std::string::npos ? *path : path->substr(0, at);
}

void ScriptManager::setPackagedTextReader(std::function<std::string(const std::string&)> reader) {
    packagedReader() = std::move(reader);
}

ScriptThread* ScriptManager::start(const std::shared_ptr<ScriptFile>& file, const std::string& function,
                                   const std::string& fileName) {
    ScriptFunction* f = file->findFunction(function);
    if (!f) {
        host::Log::warning("No function '" + function + "' in file " + fileName);
        return nullptr;
    }
    auto t = std::make_unique<ScriptThread>();
    t->addFunctionCall(f, nullptr);
    ScriptThread* raw = t.get();
    m_threads.push_back(std::move(t));
    // The thread was given a bare function pointer, so the list keeps the file that owns the
    // function alive. A file is listed once however many threads use it.
    if (std::find(m_files.begin(), m_files.end(), file) == m_files.end()) m_files.push_back(file);
    return raw;
}

ScriptThread* ScriptManager::runScriptFileOn(host::SceneObject*, const std::string& fullFunctionPath) {
    if (fullFunctionPath.empty()) return nullptr;
    size_t sep = fullFunctionPath.find("::");
    if (sep == std::string::npos) {
        host::Log::error("Malformed name of call - " + fullFunctionPath);
        return nullptr;
    }
    std::string fileName = fullFunctionPath.substr(0, sep);
    std::string function = fullFunctionPath.substr(sep + 2);
    ScriptParser parser;
    std::shared_ptr<ScriptFile> file;
    if (fileName.find(".class") != std::string::npos) {
        // With no reader set the text is empty, which ends in the same "Failed to parse" warning
        // as an unreadable file.
        std::string text = packagedReader() ? packagedReader()(fileName) : std::string();
        if (!text.empty()) file = parser.parseText(text, fileName);
    } else {
        file = parser.parseFile(fileName);
    }
    if (!file) {
        host::Log::warning("Failed to parse file " + fileName);
        return nullptr;
    }
    return start(file, function, fileName);
}

ScriptThread* ScriptManager::runScriptFileOn(host::SceneObject*, const host::TextAsset* asset,
                                             const std::string& function) {
    if (!asset) return nullptr;
    std::shared_ptr<ScriptFile> file;
    if (auto it = m_assetFiles.find(asset->identity()); it != m_assetFiles.end()) {
        file = it->second;
    } else {
        ScriptParser parser;
        file = parser.parseText(asset->text(), asset->name());
        if (!file) {
            host::Log::warning("Failed to parse file for TextAsset named " + asset->name());
            return nullptr;
        }
        file->textAsset = asset;
        // Stored only after a successful parse, so a failed asset is parsed again on the next run.
        m_assetFiles[asset->identity()] = file;
    }
    return start(file, function, asset->name());
}

void ScriptManager::update() {
    float dt = host::Time::deltaTime();
    // Goes by index because a script may start another thread while it runs, which can reallocate
    // the vector. A thread added that way gets its first step in this same loop.
    for (size_t i = 0; i < m_threads.size(); ++i) m_threads[i]->updateThread(dt);
    m_threads.erase(
        std::remove_if(m_threads.begin(), m_threads.end(), [](auto& t) { return t->isFinished(); }),
        m_threads.end());
}

}  // namespace SVM
