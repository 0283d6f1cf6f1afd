// Listener lists of the controls (a click, a changed value) and the handlers that scene data
// binds to them by method name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/core/Object.h"

namespace host {

using ListenerId = int;

// Listeners run in the order added; a listener added or removed while the event runs takes
// effect from the next invoke. A listener with a key replaces any earlier one with that key, so
// "remove, then add" and "add twice" both keep one.
template <typename... Args>
class UiEvent {
public:
    ListenerId addListener(std::function<void(Args...)> fn) { return add({}, std::move(fn)); }
    ListenerId addListener(std::string key, std::function<void(Args...)> fn) {
        return add(std::move(key), std::move(fn));
    }
    void removeListener(ListenerId id) {
        std::erase_if(m_listeners, [&](const Entry& e) { return e.id == id; });
    }
    void removeListener(const std::string& key) {
        std::erase_if(m_listeners, [&](const Entry& e) { return !key.empty() && e.key == key; });
    }
    void removeAllListeners() { m_listeners.clear(); }
    size_t listenerCount() const { return m_listeners.size(); }
    void invoke(Args... args) const {
        std::vector<Entry> copy = m_listeners;
        for (const Entry& e : copy)
            if (e.fn) e.fn(args...);
    }

private:
    struct Entry {
        ListenerId id;
        std::string key;
        std::function<void(Args...)> fn;
    };
    ListenerId add(std::string key, std::function<void(Args...)> fn) {
        if (!key.empty()) removeListener(key);
        m_listeners.push_back({m_nextId, std::move(key), std::move(fn)});
        return m_nextId++;
    }
    std::vector<Entry> m_listeners;
    ListenerId m_nextId = 1;
};

// A handler named by scene data: a component and one of its methods marked bindable.
struct PersistentCall {
    HOST_STRUCT(PersistentCall)
    Ref<Component> target;
    std::string method;
    static void describe(StructBuilder<PersistentCall>& s) {
        s.field("target", &PersistentCall::target).field("method", &PersistentCall::method);
    }
};

// Calls each bound method (no argument, or the one given); unbound names are refused with a warning.
void invokePersistentCalls(const std::vector<PersistentCall>& calls, const Value* arg = nullptr);

}  // namespace host
