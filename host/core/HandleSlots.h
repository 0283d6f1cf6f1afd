// The object table's slots, read inline: for loops that resolve a handle on every step (script
// member access). ObjectTable::resolve answers through the same lookup.
#pragma once

#include <cstdint>

#include "host/core/Handle.h"

namespace host {

struct HandleSlot {
    Object* object = nullptr;
    uint32_t generation = 1;                           // a freed slot moves on to a new generation
};

// Where the table's slots are now; the table updates it as it grows. Main thread only.
struct HandleSlots {
    const HandleSlot* slots = nullptr;
    uint32_t count = 0;                                // slot 0 is "none" and never resolves
};
extern HandleSlots g_handleSlots;

// Null when the handle is none, was never given out or its object is gone.
inline Object* resolveHandle(Handle h) {
    if (h.slot == 0 || h.slot >= g_handleSlots.count) return nullptr;
    const HandleSlot& s = g_handleSlots.slots[h.slot];
    return s.generation == h.generation ? s.object : nullptr;
}

}  // namespace host
