// Generation-counted object ids and the weak handle Ref<T> that reads null once its target is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace host {

class Object;
struct TypeInfo;

// A slot plus a generation: a freed slot gets a new generation, so old handles never resolve.
struct Handle {
    uint32_t slot = 0;                                 // 0 is "none"
    uint32_t generation = 0;

    constexpr bool isNone() const { return slot == 0; }
    constexpr bool operator==(const Handle&) const = default;
};

struct HandleHash {
    size_t operator()(const Handle& h) const { return (size_t(h.slot) << 32) ^ h.generation; }
};

// Table of live objects by handle. Main thread only.
class ObjectTable {
public:
    static Handle add(Object* object);
    static void remove(Handle h);                     // later resolves answer null
    static Object* resolve(Handle h);                 // null when gone or none
    static size_t liveCount();
    static std::vector<Object*> live();               // every live object, in table order
};

// The root of everything a Ref can point at: scene objects, components and assets.
class Object {
public:
    virtual ~Object();

    Handle handle() const { return m_handle; }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    bool isPendingDestroy() const { return m_pendingDestroy; }
    bool isDestroyed() const { return m_handle.isNone(); }   // destroyed but still referenced (assets)
    virtual const TypeInfo* typeInfo() const;          // set by HOST_COMPONENT / HOST_OBJECT

protected:
    Object();
    Object(const Object& other);                       // a copy is a new object with a new handle
    Object& operator=(const Object&) = delete;

private:
    friend class World;
    void markPendingDestroy() { m_pendingDestroy = true; }
    void releaseHandle();                              // handles read null from now on

    Handle m_handle;
    std::string m_name;
    bool m_pendingDestroy = false;
};

// Weak handle: resolves to null once the target is destroyed. Safe to keep across frames.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {                                   // NOLINT: implicit from a raw pointer is the point
        if (target) m_handle = static_cast<const Object*>(target)->handle();
    }
    Ref(T& target) : Ref(&target) {}
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : m_handle(other.handle()) {}

    static Ref fromHandle(Handle h) {
        Ref r;
        r.m_handle = h;
        return r;
    }

    T* get() const {
        Object* o = ObjectTable::resolve(m_handle);
        return o ? dynamic_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool isNone() const { return get() == nullptr; }
    Handle handle() const { return m_handle; }
    void reset() { m_handle = {}; }

    template <typename U>
    Ref<U> as() const {                                // null when the target is not a U
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    // Handles compare equal when they name the same target; every dead handle equals none.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    Handle m_handle;
};

}  // namespace host
