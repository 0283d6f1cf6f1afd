// Stepwise routines: C++20 coroutines owned by a component and stepped by the world.
//   host::Routine fadeOut() { for (int i = 0; i < 10; ++i) { step(); co_await host::nextFrame(); } }
// A routine runs at once up to its first wait, and ends with its owner (destroyed, or its object
// deactivated), but not when the component itself is merely disabled.
// g++ 12 miscompiles a lambda that captures a non-trivial value (a string, a vector) when it is made
// inside the co_await operand: name the wait first (`Wait w = until(...); co_await w;`).
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace host {

using RoutineId = uint64_t;   // 0 is none

// What a suspended routine waits for.
struct Wait {
    enum class Kind { NextFrame, Frames, Seconds, SecondsRealtime, FixedStep, Until, Nested };
    Kind kind = Kind::NextFrame;
    int frames = 1;
    float seconds = 0;
    std::function<bool()> predicate;
    RoutineId nested = 0;
};

inline Wait nextFrame() { return {}; }
inline Wait frames(int n) { Wait w; w.kind = Wait::Kind::Frames; w.frames = n; return w; }
inline Wait seconds(float s) { Wait w; w.kind = Wait::Kind::Seconds; w.seconds = s; return w; }   // scaled time
inline Wait secondsRealtime(float s) { Wait w; w.kind = Wait::Kind::SecondsRealtime; w.seconds = s; return w; }
inline Wait fixedStep() { Wait w; w.kind = Wait::Kind::FixedStep; return w; }   // the next physics step
inline Wait until(std::function<bool()> p) { Wait w; w.kind = Wait::Kind::Until; w.predicate = std::move(p); return w; }
inline Wait waitForRoutine(RoutineId id) { Wait w; w.kind = Wait::Kind::Nested; w.nested = id; return w; }

class Routine {
public:
    struct promise_type;
    using HandleType = std::coroutine_handle<promise_type>;

    // Holds the wait by pointer: the co_await operand lives until the routine resumes.
    struct WaitAwaiter {
        promise_type* promise;
        Wait* wait;
        bool await_ready() const noexcept { return false; }
        void await_suspend(HandleType) noexcept;
        void await_resume() const noexcept {}
    };
    struct NestedAwaiter {
        promise_type* promise;
        RoutineId child = 0;
        bool await_ready() const noexcept;
        void await_suspend(HandleType) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        Wait wait;                  // valid while suspended
        uint64_t suspendFrame = 0;  // frame count at suspension
        double resumeAt = 0;        // for timed waits
        RoutineId id = 0;
        uint32_t ownerSlot = 0, ownerGeneration = 0;   // the owner's handle, for nested starts

        Routine get_return_object() { return Routine(HandleType::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }   // the game raises no exceptions

        WaitAwaiter await_transform(Wait&& w) { return {this, &w}; }
        WaitAwaiter await_transform(Wait& w) { return {this, &w}; }
        NestedAwaiter await_transform(Routine&& child);   // runs the child, waits for its end
    };

    Routine() = default;
    explicit Routine(HandleType h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }

    HandleType release() { return std::exchange(m_handle, {}); }
    bool valid() const { return static_cast<bool>(m_handle); }

private:
    HandleType m_handle;
};

}  // namespace host
