#pragma once
// Stand-in for os_unfair_lock: one 32-bit word, 0 when unlocked, waiters sleep
// in the kernel (futex) instead of spinning.
#include <atomic>
#include <cstdint>

namespace platform {

class UnfairLock {
public:
    UnfairLock() = default;
    UnfairLock(const UnfairLock&) = delete;
    UnfairLock& operator=(const UnfairLock&) = delete;

    /** Takes the lock, sleeping while another thread holds it. [any] Not recursive: a holder must not call it again. */
    void lock() noexcept;
    /** Takes the lock when it is free; true when taken. [any] */
    bool tryLock() noexcept;
    /** Releases the lock held by the calling thread. [any] */
    void unlock() noexcept;

private:
    // 0 free, 1 held, 2 held with sleepers.
    std::atomic<uint32_t> mWord{0};
};

} // namespace platform
