// The script manager: starts script functions on scene objects by entry path ("file::function")
// or from a text asset, and steps every script thread once a frame.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/core/World.h"
#include "script/ScriptThread.h"

namespace host {
class TextAsset;
}

namespace SVM {

class ScriptManager : public host::Component {
    HOST_COMPONENT(ScriptManager, host::Component)
public:
    ScriptManager() = default;
    ScriptManager(const ScriptManager&) = delete;  // holds open files and threads: never cloned
    // The manager; created on first use as a scene object named "ScriptManager".
    static ScriptManager* Singleton();

    // The text after the last ':' of `path` (the whole path without one); none for none.
    static std::optional<std::string> getFileFunction(const std::optional<std::string>& path);
    // The text before the first ':' of `path` (the whole path without one); none for none.
    static std::optional<std::string> getFileName(const std::optional<std::string>& path);

    // `fullFunctionPath` is "file::function"; files inside script archives (".class") are read
    // through the packaged-text reader. Answers the started thread, or null (logged).
    ScriptThread* runScriptFileOn(host::SceneObject* object, const std::string& fullFunctionPath);
    // Parses the asset once and starts `function` of it; null (warned) when it does not parse
    // or has no such function.
    ScriptThread* runScriptFileOn(host::SceneObject* object, const host::TextAsset* asset,
                                  const std::string& function);

    // Reader of files inside script archives, installed by the content manager.
    static void setPackagedTextReader(std::function<std::string(const std::string&)> reader);

    size_t threadCount() const { return m_threads.size(); }
    void awake() override;
    void update() override;  // one step of every thread
    void onDestroy() override;

private:
    ScriptThread* start(const std::shared_ptr<ScriptFile>& file, const std::string& function,
                        const std::string& fileName);

    static host::Ref<ScriptManager> s_singleton;
    std::vector<std::unique_ptr<ScriptThread>> m_threads;
    std::vector<std::shared_ptr<ScriptFile>> m_files;  // keeps parsed files alive for their threads
    std::unordered_map<uint64_t, std::shared_ptr<ScriptFile>> m_assetFiles;  // by text asset identity
};

}  // namespace SVM
