// The one component that runs scripts: the parsed-file cache, the script threads stepped once
// per frame, and the registry of script objects.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/core/Object.h"
#include "script/ScriptParser.h"
#include "script/ScriptThread.h"
#include "script/bindings/SVMObject.h"

namespace host {
class Sprite;
class TextAsset;
class Texture2D;
}  // namespace host

namespace SVM {

class ScriptDownload;
enum class ScriptDownloadType;

class ScriptManager : public host::Component {
    HOST_COMPONENT_NAMED(ScriptManager, host::Component, "SVM.ScriptManager")
public:
    static constexpr size_t MAX_FIRST_STEPS_PER_UPDATE = 256;  // threads started during an update
    static constexpr size_t MAX_THREADS = 10000;               // live threads; more are refused

    // The instance; made on a new object "ScriptManager" when there is none. Null without a world.
    static ScriptManager* Singleton();
    static ScriptManager* existing() { return prvSng.get(); }  // never makes one

    ScriptThread* currentThread = nullptr;                 // the thread being stepped
    std::vector<std::shared_ptr<ScriptFile>> cachedFiles;  // in first-parse order
    std::vector<std::shared_ptr<ScriptThread>> threads;    // in start order; finished ones dropped
    std::vector<host::Ref<SVMObject>> gameObjects;         // live script objects, registration order
    std::map<std::string, std::shared_ptr<ScriptDownload>> downloads;  // one record per address
    bool printGlobals = false;
    bool printStatics = false;

    std::shared_ptr<ScriptFile> registerFile(const std::string& fileName);   // cached, else parsed
    std::shared_ptr<ScriptFile> registerFile(const host::TextAsset* asset);  // parsed once per asset
    std::shared_ptr<ScriptThread> runScriptFileOn(host::SceneObject* self, const host::TextAsset* asset,
                                                  const std::string& function);
    std::shared_ptr<ScriptThread> runScriptFileOn(host::SceneObject* self, const std::string& fileName,
                                                  const std::string& function);
    std::shared_ptr<ScriptThread> runScriptFileOn(host::SceneObject* self, const std::string& path);
    std::shared_ptr<ScriptThread> runScriptFileOn(host::SceneObject* self, const std::string& path,
                                                  const ValuePtr& first, const ValuePtr& second);
    std::shared_ptr<ScriptThread> createThread(host::SceneObject* self, ScriptFunction* function);
    std::shared_ptr<ScriptThread> createThread(const ValuePtr& self, ScriptFunction* function);

    static SVMObject* getSVMObject(host::SceneObject* object) { return SVM::getSVMObject(object); }
    SVMObject* findFirstObject(const std::string& name) const;
    void registerObject(SVMObject& object);
    void unregisterObject(SVMObject& object);
    void broadcastScriptEvent(EventForThreadToWait kind, SVMObject* source);
    void broadcastScriptEvent_ifThisGameObjectIsScriptObject(EventForThreadToWait kind,
                                                             host::SceneObject* object);

    // The text before the first ":" (the whole path without one); none for none.
    static std::optional<std::string> getFileName(const std::optional<std::string>& path);
    // The text after the last ":" (the whole path without one); none for none.
    static std::optional<std::string> getFileFunction(const std::optional<std::string>& path);
    // Reader of files inside script archives (".class"), installed by the content manager.
    static void setPackagedTextReader(std::function<std::string(const std::string&)> reader);
    size_t threadCount() const { return threads.size(); }
    void fPrintStatics() const;
    void fPrintGlobals() const {}

    // Downloads: a second request for an address waits on a pending record, reuses a finished
    // one and retries a failed one.
    std::shared_ptr<ScriptDownload> setupDownload(const std::string& url, ScriptDownloadType type);
    ScriptDownload* findDownloaded(const std::string& url);  // the finished record, else none (logged)
    std::string findDownloadedString(const std::string& url);
    host::Texture2D* findDownloadedTexture(const std::string& url);
    host::Sprite* findDownloadedSprite(const std::string& url);  // a new sprite each call
    void pollDownloads();

    void updateThreads(float dt);  // one frame's stepping; update() calls it with the frame time

    void awake() override;
    void update() override;
    void onDestroy() override;

    ScriptManager() = default;
    ScriptManager(const ScriptManager&) = delete;  // holds parsed files and threads: never cloned

private:
    std::shared_ptr<ScriptThread> startFunction(host::SceneObject* self, ScriptFile& file,
                                                const std::string& function);

    static host::Ref<ScriptManager> prvSng;
    std::unordered_map<uint64_t, std::shared_ptr<ScriptFile>> m_assetFiles;  // by text asset identity
};

}  // namespace SVM
