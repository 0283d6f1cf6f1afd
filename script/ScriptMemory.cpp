/*
 * Applies the settings of the two script budgets and counts the scene objects scripts make,
 * starting again from zero when the frame number changes.
 */
#include "script/ScriptMemory.h"

#include <string>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "script/ScriptThread.h"

namespace SVM {

void ScriptMemory::setBudget(size_t bytes) {
    s_budget = bytes > 0 ? bytes : DEFAULT_BUDGET;
}

void ScriptObjectBudget::setPerFrame(int objects) {
    s_perFrame = objects > 0 ? objects : DEFAULT_PER_FRAME;
}

bool ScriptObjectBudget::take(ScriptThread* running, const char* what) {
    const uint64_t frame = host::Time::frameCount();
    if (frame != s_frame) {
        s_frame = frame;
        s_made = 0;
    }
    // With a budget of 100, the hundredth call raises s_made from 99 to 100 and succeeds; the next
    // is refused.
    if (s_made < s_perFrame) {
        ++s_made;
        return true;
    }
    // A thread is warned about once, by its own flag; without a thread, each refusal logs.
    if (!running || !running->objectBudgetWarned) {
        if (running) running->objectBudgetWarned = true;
        const ScriptThreadCall* top = running ? running->getTopCall() : nullptr;
        host::Log::warning(std::string("Function_") + what + ": scripts made " + std::to_string(s_perFrame) +
                           " scene objects this frame, more are refused until the next one (in " +
                           (top ? top->getFuncName() : std::string()) + ")");
    }
    return false;
}

}  // namespace SVM
