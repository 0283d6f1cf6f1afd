// A pointer kept with the handle it was taken from, for lists read many times a frame.
#pragma once

#include "host/core/Handle.h"

namespace host {

// Reads the pointer back while the handle still names that same object: no look-up by type,
// unlike Ref<T>, and null once the object is gone (its slot may hold another by then).
template <typename T>
struct Held {
    Handle handle;
    T* target = nullptr;

    Held() = default;
    Held(T* t) : target(t) {   // NOLINT: implicit from a raw pointer, as Ref
        if (t) handle = static_cast<const Object*>(t)->handle();
    }
    T* get() const {
        return target && ObjectTable::resolve(handle) == static_cast<const Object*>(target) ? target : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
};

}  // namespace host
