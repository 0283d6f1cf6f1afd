/*
 * Keeps one borrowed physics pointer, null until set; being constant-initialised, it can be set by
 * static initialisers.
 */
#include "script/bindings/ScriptPhysics.h"

namespace SVM {

namespace {
ScriptPhysics* g_physics = nullptr;
}

void setScriptPhysics(ScriptPhysics* physics) {
    g_physics = physics;
}

ScriptPhysics* scriptPhysics() {
    return g_physics;
}

}  // namespace SVM
