// Delayed calls by method name.
#include <algorithm>

#include "host/core/Log.h"
#include "host/core/World_local.h"

namespace host {

// ---- delayed calls -------------------------------------------------------------------------

static const MethodInfo* invokable(const Component& owner, std::string_view method) {
    // Only a method without arguments that is not a routine can be called by name later; a
    // component without type information has none.
    const MethodInfo* m = owner.typeInfo() ? owner.typeInfo()->findMethod(method) : nullptr;
    if (!m || m->argCount != 0 || m->isRoutine) {
        Log::warning("Trying to Invoke method: " + (owner.typeInfo() ? owner.typeInfo()->name : std::string("?")) +
                     "." + std::string(method) + " couldn't be called.");
        return nullptr;
    }
    return m;
}

bool World::invoke(Component& owner, std::string_view method, float delay) {
    if (!invokable(owner, method)) return false;
    // A negative delay counts as zero. The entry keeps the owner's handle and the method name, and
    // both are looked up again when the call is made.
    m_invokes.push_back({owner.handle(), std::string(method), m_clock.time + std::max(0.0f, delay), 0, false,
                         m_nextInvokeSeq++, m_clock.frame, false});
    return true;
}

bool World::invokeRepeating(Component& owner, std::string_view method, float first, float period) {
    if (!invokable(owner, method)) return false;
    // A period of zero or less makes this a single call.
    m_invokes.push_back({owner.handle(), std::string(method), m_clock.time + std::max(0.0f, first), period,
                         period > 0.0f, m_nextInvokeSeq++, m_clock.frame, false});
    return true;
}

void World::cancelInvoke(Component& owner, std::string_view method) {
    // Entries are only flagged here and erased in runInvokesDue, so its indexes stay valid. An
    // empty name matches all of the owner's calls.
    for (auto& e : m_invokes)
        if (e.owner == owner.handle() && (method.empty() || e.method == method)) e.removed = true;
}

bool World::isInvoking(const Component& owner, std::string_view method) const {
    for (auto& e : m_invokes)
        if (!e.removed && e.owner == owner.handle() && (method.empty() || e.method == method)) return true;
    return false;
}

void World::runInvokesDue() {
    std::vector<size_t> due;
    for (size_t i = 0; i < m_invokes.size(); ++i) {
        const auto& e = m_invokes[i];
        // A call scheduled in this frame waits for a later one, even with no delay.
        if (!e.removed && e.due <= m_clock.time && e.scheduledFrame != m_clock.frame) due.push_back(i);
    }
    std::stable_sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        const auto &x = m_invokes[a], &y = m_invokes[b];
        // Earlier due times go first, and equal ones run in the order they were scheduled.
        return x.due != y.due ? x.due < y.due : x.seq < y.seq;
    });
    // The calls are copied out and their entries updated before any method runs, because a method
    // may schedule more and make m_invokes reallocate.
    std::vector<std::pair<Handle, std::string>> calls;
    for (size_t i : due) {
        auto& e = m_invokes[i];
        calls.emplace_back(e.owner, e.method);
        if (e.repeating) {
            e.due += e.period;
            // Missed repeats are dropped, not caught up: due 1.0 with period 0.5 at time 3.0 gives
            // 1.5, which has passed, so the next is 3.5.
            if (e.due <= m_clock.time) e.due = m_clock.time + e.period;   // never twice in a frame
        } else {
            e.removed = true;
        }
    }
    for (auto& [h, method] : calls) {
        // Resolved just before the call, since an earlier call in this loop may have destroyed the
        // owner.
        auto* c = dynamic_cast<Component*>(ObjectTable::resolve(h));
        if (!c || c->isPendingDestroy()) continue;
        if (const MethodInfo* m = c->typeInfo() ? c->typeInfo()->findMethod(method) : nullptr) m->call(*c, nullptr);
    }
    m_invokes.erase(std::remove_if(m_invokes.begin(), m_invokes.end(),
                                   [](const InvokeEntry& e) { return e.removed || !ObjectTable::resolve(e.owner); }),
                    m_invokes.end());
}

}  // namespace host
