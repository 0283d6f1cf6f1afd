// The handles inside object, thread and stream values: a slot of a table plus the generation the
// slot had when the handle was made. A slot that is freed takes a new generation, so a handle
// kept from before resolves to nothing: a finished thread reads as gone instead of being kept
// alive by a script variable. Tables live on the main thread only, as values do.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace SVM {

struct SlotHandle {
    uint32_t slot = 0;  // 0: none
    uint32_t generation = 0;
};

template <class T>
class HandleTable {
public:
    // Owned targets go with their last handle (and with any shared holder outside the table);
    // watched ones live elsewhere and are revoked when they go.
    SlotHandle addOwned(std::shared_ptr<T> target) {
        if (!target) return {};
        T* raw = target.get();
        SlotHandle h = take(raw);
        Entry& e = m_entries[h.slot];
        e.owned = std::move(target);
        e.refs = 1;
        return h;
    }
    SlotHandle addWatched(T* target) {
        if (!target) return {};
        SlotHandle h = take(target);
        m_entries[h.slot].refs = WATCHED;
        return h;
    }
    T* resolve(SlotHandle h) const {
        if (h.slot == 0 || h.slot >= m_entries.size()) return nullptr;
        const Entry& e = m_entries[h.slot];
        return e.generation == h.generation ? e.target : nullptr;
    }
    std::shared_ptr<T> shared(SlotHandle h) const {  // an owned target's shared holder
        return resolve(h) ? m_entries[h.slot].owned : nullptr;
    }
    void retain(SlotHandle h) {
        if (Entry* e = live(h); e && e->refs != WATCHED) ++e->refs;
    }
    void release(SlotHandle h) {
        Entry* e = live(h);
        if (!e || e->refs == WATCHED) return;
        if (--e->refs == 0) {
            std::shared_ptr<T> last = std::move(e->owned);  // dropped after the slot is free
            free(h.slot);
        }
    }
    void revoke(SlotHandle h) {  // a watched target is gone: its handles resolve to nothing
        if (live(h)) free(h.slot);
    }
    size_t liveCount() const { return m_live; }

private:
    static constexpr uint32_t WATCHED = UINT32_MAX;
    struct Entry {
        T* target = nullptr;
        std::shared_ptr<T> owned;
        uint32_t generation = 1;
        uint32_t refs = 0;
        uint32_t nextFree = 0;
    };
    Entry* live(SlotHandle h) {
        if (h.slot == 0 || h.slot >= m_entries.size()) return nullptr;
        Entry& e = m_entries[h.slot];
        return e.generation == h.generation && e.target ? &e : nullptr;
    }
    SlotHandle take(T* target) {
        if (m_entries.empty()) m_entries.emplace_back();  // slot 0 stays unused: it is "none"
        uint32_t slot = m_free;
        if (slot != 0) {
            m_free = m_entries[slot].nextFree;
        } else {
            slot = static_cast<uint32_t>(m_entries.size());
            m_entries.emplace_back();
        }
        Entry& e = m_entries[slot];
        e.target = target;
        ++m_live;
        return {slot, e.generation};
    }
    void free(uint32_t slot) {
        Entry& e = m_entries[slot];
        e.target = nullptr;
        e.refs = 0;
        if (++e.generation == 0) e.generation = 1;  // a handle of generation 0 never matches
        e.nextFree = m_free;
        m_free = slot;
        --m_live;
    }

    std::vector<Entry> m_entries;
    uint32_t m_free = 0;
    size_t m_live = 0;
};

// The one table of each kind. Never destroyed: values held in statics outlive every other static.
template <class T>
HandleTable<T>& handleTable() {
    static HandleTable<T>* table = new HandleTable<T>();
    return *table;
}

// A counted handle as a value holds it: copies and the last release go through the table.
template <class T>
class HandleRef {
public:
    HandleRef() = default;
    explicit HandleRef(SlotHandle h) : m_h(h) {}  // takes the count h was made with
    HandleRef(const HandleRef& o) : m_h(o.m_h) { handleTable<T>().retain(m_h); }
    HandleRef(HandleRef&& o) noexcept : m_h(o.m_h) { o.m_h = {}; }
    HandleRef& operator=(const HandleRef& o) {
        if (this != &o) {
            handleTable<T>().retain(o.m_h);
            handleTable<T>().release(m_h);
            m_h = o.m_h;
        }
        return *this;
    }
    HandleRef& operator=(HandleRef&& o) noexcept {
        if (this != &o) {
            handleTable<T>().release(m_h);
            m_h = o.m_h;
            o.m_h = {};
        }
        return *this;
    }
    ~HandleRef() { handleTable<T>().release(m_h); }

    T* get() const { return handleTable<T>().resolve(m_h); }  // none once the target is gone
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    SlotHandle handle() const { return m_h; }
    std::shared_ptr<T> shared() const { return handleTable<T>().shared(m_h); }

    friend bool operator==(const HandleRef& a, std::nullptr_t) { return !a; }

private:
    SlotHandle m_h;
};

}  // namespace SVM
