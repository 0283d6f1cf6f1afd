// Built-ins of cinematic cameras, the hint arrow and game flow. The markers, health bars,
// explosions, dialogs and game-mode requests check their arguments and have no effect here.
#include <string>

#include "script/bindings/SVMObjectAccessor.h"
#include "script_library/builtins/FunctionAccessors_local.h"
#include "ui/common/CinematicManager.h"
#include "ui/hud/UICanvasHintArrow.h"

namespace SVM {

using namespace builtins;

namespace {

host::SceneObject* objectAt(const ValueList* args, size_t i) {
    ValuePtr v = FA::arg(args, i);
    return v ? v->getGameObject() : nullptr;
}

}  // namespace

ValuePtr FA::Function_activateCinematicCamera(ScriptThread*, const ValueList* args) {
    host::SceneObject* o = objectAt(args, 0);
    if (!o) {
        host::Log::warning("Function_activateCinematicCamera: NULL object given");
        return nullptr;
    }
    CinematicManager::ensureAllocated().activateCamera(o);
    return nullptr;
}

ValuePtr FA::Function_disableCinematic(ScriptThread*, const ValueList*) {
    CinematicManager::ensureAllocated().disableCinematic();
    return nullptr;
}

ValuePtr FA::Function_setCinematicText(ScriptThread*, const ValueList* args) {
    CinematicManager::ensureAllocated().setCinematicText(text(args, 0));
    return nullptr;
}

ValuePtr FA::Function_setCinematicSkipButtonDelay(ScriptThread*, const ValueList* args) {
    CinematicManager::ensureAllocated().setCinematicSkipButtonDelay(number(args, 0));
    return nullptr;
}

ValuePtr FA::Function_setUIHintArrowText(ScriptThread*, const ValueList* args) {
    if (!arg(args, 0)) {
        host::Log::warning("Function_setUIHintArrowText: requires NON-null arg");
        return nullptr;
    }
    UICanvasHintArrow::setTextSafe(text(args, 0));
    return nullptr;
}

ValuePtr FA::Function_setUIHintArrowPosition(ScriptThread*, const ValueList* args) {
    if (!arg(args, 0)) {
        host::Log::warning("Function_setUIHintArrowPosition: requires NON-null arg");
        return nullptr;
    }
    if (host::SceneObject* o = objectAt(args, 0)) UICanvasHintArrow::setPositionSafe(o);
    return nullptr;
}

ValuePtr FA::Function_setUIHintArrowVisible(ScriptThread*, const ValueList* args) {
    if (!arg(args, 0)) {
        host::Log::warning("Function_setUIHintArrowVisible: requires NON-null arg");
        return nullptr;
    }
    UICanvasHintArrow::setVisibleSafe(arg(args, 0)->isTrue());
    return nullptr;
}

ValuePtr FA::Function_setUITarget(ScriptThread*, const ValueList* args) {
    ValuePtr v = arg(args, 0);
    if (!v) {
        host::Log::warning("Function_setUITarget: requires NON-null object");
        return nullptr;
    }
    (void)v->getVec3OrPosition();  // read, as the marker would, and shown nowhere
    return nullptr;
}

ValuePtr FA::Function_setUITargetVisible(ScriptThread*, const ValueList* args) {
    if (!arg(args, 0)) host::Log::warning("Function_setUITargetVisible: requires argument");
    return nullptr;
}

ValuePtr FA::Function_create3DHintFor(ScriptThread*, const ValueList* args) {
    if (!objectAt(args, 0)) host::Log::warning("Function_create3DHintFor: requires NON-null object");
    return nullptr;
}

ValuePtr FA::Function_linkHealthBar3D(ScriptThread*, const ValueList* args) {
    if (argCount(args) != 2 || !objectAt(args, 0) || !objectAt(args, 1))
        host::Log::warning("Function_linkHealthBar3D: requires two non-null objects");
    return nullptr;
}

ValuePtr FA::Function_destroyLinkedHealthBar(ScriptThread*, const ValueList* args) {
    if (argCount(args) != 1 || !objectAt(args, 0))
        host::Log::warning("Function_destroyLinkedHealthBar: requires object");
    return nullptr;
}

}  // namespace SVM
