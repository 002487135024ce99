#pragma once
// A fixed ring of N slots with one producer thread and one consumer thread,
// neither of which ever waits: the producer fills the slot at the write index
// and then publishes the next write index; the consumer copies the slot at the
// read index and then publishes the next read index. Each side only reads the
// other side's index (acquire) and stores its own (release), so a slot is
// never read while it is written. One slot always stays free: the ring is
// empty when the indices are equal and full when write + 1 (modulo N) equals
// read, so N − 1 entries can wait.

#include <atomic>
#include <cstdint>
#include <type_traits>

template <class T, uint32_t N>
class KT_SpscRing {
    static_assert(N >= 2, "a ring needs at least two slots");
    static_assert(std::is_trivially_copyable_v<T>, "slots are copied as plain values");

public:
    static constexpr uint32_t kCapacity = N;

    KT_SpscRing() = default;
    KT_SpscRing(const KT_SpscRing&) = delete;
    KT_SpscRing& operator=(const KT_SpscRing&) = delete;

    /** Copies the entry into the ring. [the producer thread] Allocates nothing, never waits; false when
        N − 1 entries wait (the entry is not stored). */
    bool push(const T& entry) noexcept
    {
        const uint32_t write = mWrite.load(std::memory_order_relaxed);
        const uint32_t next = advance(write);
        if (next == mRead.load(std::memory_order_acquire))
            return false;
        mSlots[write] = entry;
        mWrite.store(next, std::memory_order_release);
        return true;
    }

    /** Moves the oldest entry into out. [the consumer thread] Allocates nothing, never waits; false when the
        ring is empty (out untouched). */
    bool pop(T& out) noexcept
    {
        const uint32_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire))
            return false;
        out = mSlots[read];
        mRead.store(advance(read), std::memory_order_release);
        return true;
    }

    /** Copies the oldest entry into out and leaves it waiting, for a consumer that may not take it yet.
        [the consumer thread] Allocates nothing, never waits; false when the ring is empty (out untouched). */
    bool peek(T& out) const noexcept
    {
        const uint32_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire))
            return false;
        out = mSlots[read];
        return true;
    }

    /** Whether no entry waits. [the consumer thread; elsewhere only a snapshot] */
    bool isEmpty() const noexcept
    {
        return mRead.load(std::memory_order_acquire) == mWrite.load(std::memory_order_acquire);
    }

    /** Entries waiting (0 … N − 1). [any; a snapshot when the other side runs] */
    uint32_t size() const noexcept
    {
        const uint32_t write = mWrite.load(std::memory_order_acquire);
        const uint32_t read = mRead.load(std::memory_order_acquire);
        return write >= read ? write - read : N - read + write;
    }

private:
    static constexpr uint32_t advance(uint32_t index) noexcept { return index + 1 == N ? 0 : index + 1; }

    T mSlots[N] {};
    // Apart so that the producer's and the consumer's stores do not share a cache line.
    alignas(64) std::atomic<uint32_t> mWrite { 0 };
    alignas(64) std::atomic<uint32_t> mRead { 0 };
};
