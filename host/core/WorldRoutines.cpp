// Stepwise routines: starting, stepping and stopping them, and what they wait on.
#include <algorithm>

#include "host/core/Log.h"
#include "host/core/World_local.h"

namespace host {

// ---- routines: awaiters --------------------------------------------------------------------

void Routine::WaitAwaiter::await_suspend(HandleType) noexcept {
    // Leaves in the promise what runRoutinesDue tests later. Seconds count on the world time and
    // SecondsRealtime on the real time: a wait of 2 at time 10 gives resumeAt 12.
    const World::Clock& c = currentClock();
    promise->suspendFrame = c.frame;
    if (wait->kind == Wait::Kind::Seconds) promise->resumeAt = c.time + wait->seconds;
    else if (wait->kind == Wait::Kind::SecondsRealtime) promise->resumeAt = c.realtime + wait->seconds;
    else if (wait->kind == Wait::Kind::FixedStep) promise->resumeAt = 0;
    promise->wait = *wait;   // a copy: the operand is destroyed by the routine itself
}

Routine::NestedAwaiter Routine::promise_type::await_transform(Routine&& child) {
    NestedAwaiter a{this, 0};
    // The child starts at once under the same owner and runs to its first suspension before the
    // parent decides whether to wait. Without a world its id stays 0.
    if (World* w = World::current()) a.child = w->startRoutineFor({ownerSlot, ownerGeneration}, std::move(child));
    return a;
}

bool Routine::NestedAwaiter::await_ready() const noexcept {
    World* w = World::current();
    // A child that has already ended, or could not be started, lets the parent go on without
    // suspending.
    return !w || !w->isRoutineRunning(child);
}

void Routine::NestedAwaiter::await_suspend(HandleType) noexcept {
    promise->suspendFrame = currentClock().frame;
    promise->wait = waitForRoutine(child);
}

// ---- routines ------------------------------------------------------------------------------

RoutineId World::startRoutine(Component& owner, Routine routine) { return startRoutineFor(owner.handle(), std::move(routine)); }

RoutineId World::startRoutineFor(Handle ownerHandle, Routine routine) {
    // release() hands over the coroutine, so from here it must either be destroyed, as on the
    // failure path, or belong to an entry.
    Routine::HandleType h = routine.release();
    if (!h) return 0;
    auto* owner = dynamic_cast<Component*>(ObjectTable::resolve(ownerHandle));
    if (!owner || owner->isPendingDestroy() || !owner->sceneObject().activeInHierarchy()) {
        Log::warning("Routine couldn't be started because the object is inactive or destroyed");
        h.destroy();
        return 0;
    }
    auto e = std::make_unique<RoutineEntry>();
    e->id = m_nextRoutineId++;
    e->owner = ownerHandle;
    e->handle = h;
    h.promise().id = e->id;
    h.promise().ownerSlot = ownerHandle.slot;
    h.promise().ownerGeneration = ownerHandle.generation;
    // The routine may start others and make m_routines grow, but the entry is allocated on its
    // own, so this pointer stays valid.
    RoutineEntry* raw = e.get();
    m_routines.push_back(std::move(e));
    // While this flag is set, finishRoutine only marks the entry, so a routine can stop itself;
    // the coroutine is then destroyed after resume returns.
    raw->running = true;
    h.resume();
    raw->running = false;
    if (h.done() || raw->finished) finishRoutine(*raw);
    // The id is returned even if the routine has already ended; isRoutineRunning then gives false.
    return raw->id;
}

RoutineId World::startRoutine(Component& owner, std::string_view method, std::optional<int> arg) {
    const MethodInfo* m = owner.typeInfo() ? owner.typeInfo()->findMethod(method) : nullptr;
    if (!m || !m->isRoutine) {
        Log::warning("startRoutine: no routine named " + std::string(method));
        return 0;
    }
    Value v(arg.value_or(0));
    // A routine started without an argument gets a null pointer, not a zero value.
    return startRoutine(owner, m->routine(owner, arg ? &v : nullptr));
}

// A coroutine must not be destroyed while it is executing, so a running one is only flagged and
// its resumer calls this again. The cleared handle makes repeated calls harmless. The entry itself
// is erased in endOfFrame.
void World::finishRoutine(RoutineEntry& e) {
    e.finished = true;
    if (e.running || !e.handle) return;   // it ends when it next suspends
    e.handle.destroy();
    e.handle = {};
}

void World::stopRoutine(RoutineId id) {
    for (auto& e : m_routines)
        if (e->id == id && !e->finished) finishRoutine(*e);
}

void World::stopAllRoutines(Component& owner) {
    for (auto& e : m_routines)
        if (e->owner == owner.handle() && !e->finished) finishRoutine(*e);
}

bool World::isRoutineRunning(RoutineId id) const {
    // Id 0 stands for a routine that was not started. An id whose entry has been erased also
    // counts as not running, so a parent waiting on it can go on.
    if (id == 0) return false;
    for (auto& e : m_routines)
        if (e->id == id) return !e->finished;
    return false;
}

void World::runRoutinesDue(bool fixedStep) {
    // Looped by index because a resumed routine may append new ones, which this same pass then
    // reaches.
    for (size_t i = 0; i < m_routines.size(); ++i) {
        RoutineEntry* e = m_routines[i].get();
        if (e->finished || e->running) continue;
        auto* owner = dynamic_cast<Component*>(ObjectTable::resolve(e->owner));
        if (!owner || owner->isPendingDestroy() || !owner->sceneObject().activeInHierarchy()) {
            // An inactive object ends its routines for good; they are not paused until it becomes
            // active again.
            finishRoutine(*e);
            continue;
        }
        auto& p = e->handle.promise();
        bool ready = false;
        // Keeps most waits from resuming in the frame they began, even when their time has already
        // come.
        bool later = m_clock.frame > p.suspendFrame;
        switch (p.wait.kind) {
            case Wait::Kind::FixedStep: ready = fixedStep; break;
            case Wait::Kind::NextFrame: ready = !fixedStep && later; break;
            // Suspended in frame 7 with 3 frames to wait, it resumes in frame 10. Zero or fewer
            // frames count as one.
            case Wait::Kind::Frames: ready = !fixedStep && m_clock.frame >= p.suspendFrame + std::max(1, p.wait.frames); break;
            case Wait::Kind::Seconds: ready = !fixedStep && later && m_clock.time >= p.resumeAt; break;
            case Wait::Kind::SecondsRealtime: ready = !fixedStep && later && m_clock.realtime >= p.resumeAt; break;
            // The predicate is first called in a later frame, and a missing one counts as true.
            case Wait::Kind::Until: ready = !fixedStep && later && (!p.wait.predicate || p.wait.predicate()); break;
            // The child's entry lies behind the parent's in the list, so if the child ends by its
            // own step in this pass, the parent goes on in the next.
            case Wait::Kind::Nested: ready = !fixedStep && !isRoutineRunning(p.wait.nested); break;
        }
        if (!ready) continue;
        e->running = true;
        e->handle.resume();
        e = m_routines[i].get();   // the list may have grown
        e->running = false;
        if (e->handle.done() || e->finished) finishRoutine(*e);
    }
}

}  // namespace host
