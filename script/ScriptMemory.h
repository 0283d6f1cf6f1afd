// What the script machine holds for scripts (value lists, texts, value cells, variables made by
// name, call frames, threads and byte streams), counted against one budget for the whole machine.
// Scripts come from the content host: a script that asks for more than the budget leaves stops
// with an error naming its function, and the game goes on. Main thread only, as values are.
#pragma once

#include <cstddef>
#include <cstdint>

namespace SVM {

class ScriptMemory {
public:
    // [Units: bytes] far above what content scripts hold (lists and texts of a few thousand
    // entries), far below what ends the process.
    static constexpr size_t DEFAULT_BUDGET = size_t{256} << 20;

    static void setBudget(size_t bytes);  // the setting; 0 restores the default
    static size_t budget() { return s_budget; }
    static size_t used() { return s_used; }

    // Counts bytes taken. False when they passed the budget: still counted (the memory was
    // taken), and the running thread stops after its block.
    static bool take(size_t bytes) {
        s_used += bytes;
        if (s_used <= s_budget) [[likely]]
            return true;
        s_exceeded = true;
        return false;
    }
    static void give(size_t bytes) { s_used = bytes < s_used ? s_used - bytes : 0; }
    // Whether bytes more fit; when not, the request is refused (nothing is taken) and the running
    // thread stops after its block.
    static bool allows(size_t bytes) {
        if (s_used + bytes <= s_budget) [[likely]]
            return true;
        s_exceeded = true;
        return false;
    }

    // The budget was passed since the last clear (each thread's step starts with one).
    static bool exceeded() { return s_exceeded; }
    static void clearExceeded() { s_exceeded = false; }

private:
    static inline size_t s_budget = DEFAULT_BUDGET;
    static inline size_t s_used = 0;
    static inline bool s_exceeded = false;
};

}  // namespace SVM

namespace SVM {

class ScriptThread;

// Scene objects that scripts make, counted per frame: a script that makes them in a loop is held to
// the budget (more are refused until the next frame), with one warning for each thread held.
class ScriptObjectBudget {
public:
    // Far above what a scene's scripts make in one frame; a runaway loop is slowed to it.
    static constexpr int DEFAULT_PER_FRAME = 100;

    static void setPerFrame(int objects);  // the setting; 0 or less restores the default
    static int perFrame() { return s_perFrame; }
    // One more object made by `what` (a built-in's name) for the running thread (none at parse
    // time): false, and nothing to make, once this frame's budget is spent.
    static bool take(ScriptThread* running, const char* what);

private:
    static inline int s_perFrame = DEFAULT_PER_FRAME;
    static inline uint64_t s_frame = 0;
    static inline int s_made = 0;
};

}  // namespace SVM
