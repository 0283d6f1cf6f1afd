// The one component that runs scripts: the parsed-file cache, the script threads stepped once
// per frame, and the registry of script objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/Object.h"
#include "script/SVMObject.h"
#include "script/ScriptParser.h"
#include "script/ScriptThread.h"

namespace SVM {

// A script text packaged with content: a name and its text. Parsed once per asset.
struct ScriptTextAsset {
    std::string name;
    std::string text;
};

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
    bool printGlobals = false;
    bool printStatics = false;

    std::shared_ptr<ScriptFile> registerFile(const std::string& fileName);   // cached, else parsed
    std::shared_ptr<ScriptFile> registerFile(const ScriptTextAsset* asset);  // cached by asset, else parsed
    std::shared_ptr<ScriptThread> runScriptFileOn(host::SceneObject* self, const ScriptTextAsset* asset,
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

    static std::string getFileName(const std::string& path);      // before the first ":"
    static std::string getFileFunction(const std::string& path);  // after the last ":"
    void fPrintStatics() const;
    void fPrintGlobals() const {}

    void updateThreads(float dt);  // one frame's stepping; update() calls it with the frame time

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    static host::Ref<ScriptManager> prvSng;
};

}  // namespace SVM
