/*
 * Finds a method by name in the component's type table and calls it at once.
 */
#include "host/core/Editor.h"

#include "host/core/Log.h"

namespace host {

bool Editor::pressButton(Component& component, std::string_view buttonName) {
    const TypeInfo* type = component.typeInfo();
    const MethodInfo* m = type ? type->findMethod(buttonName) : nullptr;
    // Methods that take arguments or run as routines are refused like unknown names.
    if (!m || m->argCount != 0 || m->isRoutine) {
        Log::warning("Editor::pressButton: " + (type ? type->name : std::string("?")) + " has no button " +
                     std::string(buttonName));
        return false;
    }
    m->call(component, nullptr);
    return true;
}

}  // namespace host
