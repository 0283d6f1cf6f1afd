// A bounded single-producer single-consumer queue without locks: one thread pushes, one other
// thread pops. The audio part uses two, commands from the main thread to the mixing callback and
// finished clips back, so neither side ever waits on the other.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace host {

template <typename T, size_t Capacity>
class SpscQueue {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    // Producer side. False when full (the item is left with the caller).
    bool push(T&& item) {
        size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) == Capacity) return false;
        m_slots[tail & (Capacity - 1)] = std::move(item);
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }
    // Consumer side. False when empty. The slot is cleared, so what it held is released by the consumer.
    bool pop(T& out) {
        size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire)) return false;
        T& slot = m_slots[head & (Capacity - 1)];
        out = std::move(slot);
        slot = T{};
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }
    size_t sizeApprox() const { return m_tail.load(std::memory_order_acquire) - m_head.load(std::memory_order_acquire); }

private:
    std::array<T, Capacity> m_slots{};
    alignas(64) std::atomic<size_t> m_head{0};  // next slot to pop; written by the consumer
    alignas(64) std::atomic<size_t> m_tail{0};  // next slot to push; written by the producer
};

}  // namespace host
