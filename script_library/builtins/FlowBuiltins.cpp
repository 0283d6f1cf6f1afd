// Built-ins of cinematic cameras, the hint arrow and game flow. The markers, health bars,
// explosions, dialogs and game-mode requests check their arguments and have no effect here.
#include <string>

#include "script/bindings/SVMObjectAccessor.h"
#include "script_library/builtins/FunctionAccessors_local.h"
#include "script/bindings/ScriptGameHooks.h"

namespace SVM {

using namespace builtins;

namespace {

// The game's cinematic manager and hint arrow; a program without the game has none, and says so.
ScriptGameHooks* game(const char* builtin) {
    // Looked up afresh on each call, so hooks that are installed or removed later are noticed.
    // Callers get null after the warning and skip their request.
    ScriptGameHooks* h = scriptGameHooks();
    if (!h) host::Log::warning(std::string("Function_") + builtin + ": not available without the game");
    return h;
}

}  // namespace

// The object is checked before the hooks, so a bad argument is reported even without the game.
// Like the other built-ins here it returns none whether or not it worked, so a script can't test
// for success.
ValuePtr FA::Function_activateCinematicCamera(ScriptThread*, const ValueList* args) {
    host::SceneObject* o = objectArg(args, 0);
    if (!o) {
        host::Log::warning("Function_activateCinematicCamera: NULL object given");
        return nullptr;
    }
    if (ScriptGameHooks* h = game("activateCinematicCamera")) h->activateCinematicCamera(*o);
    return nullptr;
}

ValuePtr FA::Function_disableCinematic(ScriptThread*, const ValueList*) {
    if (ScriptGameHooks* h = game("disableCinematic")) h->disableCinematic();
    return nullptr;
}

ValuePtr FA::Function_setCinematicText(ScriptThread*, const ValueList* args) {
    // The argument is turned into text only when hooks exist; without them it is not read at all.
    if (ScriptGameHooks* h = game("setCinematicText")) h->setCinematicText(text(args, 0));
    return nullptr;
}

ValuePtr FA::Function_setCinematicSkipButtonDelay(ScriptThread*, const ValueList* args) {
    if (ScriptGameHooks* h = game("setCinematicSkipButtonDelay")) h->setCinematicSkipButtonDelay(number(args, 0));
    return nullptr;
}

ValuePtr FA::Function_setUIHintArrowText(ScriptThread*, const ValueList* args) {
    // Tests for a missing value only; a value of any type gets past this and is turned into text
    // below.
    if (!arg(args, 0)) {
        host::Log::warning("Function_setUIHintArrowText: requires NON-null arg");
        return nullptr;
    }
    if (ScriptGameHooks* h = game("setUIHintArrowText")) h->setHintArrowText(text(args, 0));
    return nullptr;
}

ValuePtr FA::Function_setUIHintArrowPosition(ScriptThread*, const ValueList* args) {
    if (!arg(args, 0)) {
        host::Log::warning("Function_setUIHintArrowPosition: requires NON-null arg");
        return nullptr;
    }
    // A value that is present but stands for no object ends here with no message from this
    // function. The hooks are looked up only once there is an object, so the warning about the
    // missing game needs a valid argument.
    if (host::SceneObject* o = objectArg(args, 0))
        if (ScriptGameHooks* h = game("setUIHintArrowPosition")) h->setHintArrowPosition(*o);
    return nullptr;
}

ValuePtr FA::Function_setUIHintArrowVisible(ScriptThread*, const ValueList* args) {
    if (!arg(args, 0)) {
        host::Log::warning("Function_setUIHintArrowVisible: requires NON-null arg");
        return nullptr;
    }
    // Visibility follows the value's truth through isTrue(), so the argument need not be a
    // boolean.
    if (ScriptGameHooks* h = game("setUIHintArrowVisible")) h->setHintArrowVisible(arg(args, 0)->isTrue());
    return nullptr;
}

ValuePtr FA::Function_setUITarget(ScriptThread*, const ValueList* args) {
    ValuePtr v = arg(args, 0);
    // This check also guards the read below, which goes through v.
    if (!v) {
        host::Log::warning("Function_setUITarget: requires NON-null object");
        return nullptr;
    }
    (void)v->getVec3OrPosition();  // read, as the marker would, and shown nowhere
    return nullptr;
}

// Only the presence of the first argument is checked; its value is not read.
ValuePtr FA::Function_setUITargetVisible(ScriptThread*, const ValueList* args) {
    if (!arg(args, 0)) host::Log::warning("Function_setUITargetVisible: requires argument");
    return nullptr;
}

ValuePtr FA::Function_create3DHintFor(ScriptThread*, const ValueList* args) {
    // Wants an object, not just a value: a missing argument and one that stands for no object give
    // the same warning.
    if (!objectArg(args, 0)) host::Log::warning("Function_create3DHintFor: requires NON-null object");
    return nullptr;
}

ValuePtr FA::Function_linkHealthBar3D(ScriptThread*, const ValueList* args) {
    // The count must be exactly 2, so an extra argument warns even when both objects are valid.
    // The count is tested first and the tests stop at the first failure, so a call logs one
    // warning at most from here.
    if (argCount(args) != 2 || !objectArg(args, 0) || !objectArg(args, 1))
        host::Log::warning("Function_linkHealthBar3D: requires two non-null objects");
    return nullptr;
}

ValuePtr FA::Function_destroyLinkedHealthBar(ScriptThread*, const ValueList* args) {
    // Exactly one argument is accepted: passing the two objects given to linkHealthBar3D warns
    // here.
    if (argCount(args) != 1 || !objectArg(args, 0))
        host::Log::warning("Function_destroyLinkedHealthBar: requires object");
    return nullptr;
}

}  // namespace SVM
