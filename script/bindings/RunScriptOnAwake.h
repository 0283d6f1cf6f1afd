// Starts a script on its object when the object is created (fields set in the scene).
#pragma once

#include <string>

#include "host/core/Object.h"
#include "script/bindings/ScriptManager.h"

namespace SVM {

class RunScriptOnAwake : public host::Component {
    HOST_COMPONENT_NAMED(RunScriptOnAwake, host::Component, "SVM.RunScriptOnAwake")
public:
    static void describe(host::TypeBuilder<RunScriptOnAwake>& t);

    bool bRemoveOutsideEditor = false;  // an editor-only script: the object goes, nothing runs
    std::string fileName;
    const host::TextAsset* fileAsset = nullptr;  // borrowed; wins over fileName when set
    std::string fileFunction;

    void awake() override;
};

}  // namespace SVM
