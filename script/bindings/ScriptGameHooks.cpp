/*
 * Keeps one borrowed hooks pointer, null until set and replaceable at any time.
 */
#include "script/bindings/ScriptGameHooks.h"

namespace SVM {

namespace {
ScriptGameHooks* g_hooks = nullptr;
}

void setScriptGameHooks(ScriptGameHooks* hooks) { g_hooks = hooks; }

ScriptGameHooks* scriptGameHooks() { return g_hooks; }

}  // namespace SVM
