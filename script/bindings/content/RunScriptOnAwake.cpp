/*
 * Starts one script function on its own object when that object awakes, taking the script from a
 * text asset or, without one, from a file name. An object flagged with bRemoveOutsideEditor is
 * destroyed instead and runs nothing.
 */
#include "script/bindings/RunScriptOnAwake.h"

#include "host/content/ContentBundle.h"
#include "host/core/Log.h"
#include "host/core/World.h"

namespace SVM {

HOST_REGISTER(RunScriptOnAwake)

void RunScriptOnAwake::describe(host::TypeBuilder<RunScriptOnAwake>& t) {
    t.field("bRemoveOutsideEditor", &RunScriptOnAwake::bRemoveOutsideEditor)
        .field("fileName", &RunScriptOnAwake::fileName)
        .field("fileFunction", &RunScriptOnAwake::fileFunction);
}

void RunScriptOnAwake::awake() {
    if (bRemoveOutsideEditor) {
        host::Log::info("RunScriptOnAwake: Ignoring editor script " + fileName + " from " + fileFunction);
        // Without a world the object stays, but its script is still skipped.
        if (host::World* w = host::World::current()) w->destroy(&sceneObject());
        return;
    }
    ScriptManager* m = ScriptManager::Singleton();
    if (!m) return;
    // The asset wins when both are set; fileName is then not used.
    if (fileAsset) {
        host::Log::info("RunScriptOnAwake: Loading script " + fileAsset->name() + " from " + fileFunction);
        m->runScriptFileOn(&sceneObject(), fileAsset, fileFunction);
        return;
    }
    host::Log::info("RunScriptOnAwake: Loading script " + fileName + " from " + fileFunction);
    m->runScriptFileOn(&sceneObject(), fileName, fileFunction);
}

}  // namespace SVM
