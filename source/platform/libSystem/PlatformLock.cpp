#include "PlatformLock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

void futexWait(std::atomic<uint32_t>* word, uint32_t expected)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void futexWakeOne(std::atomic<uint32_t>* word)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

} // namespace

bool UnfairLock::tryLock() noexcept
{
    uint32_t expected = 0;
    return mWord.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void UnfairLock::lock() noexcept
{
    for (int spin = 0; spin < 64; ++spin) {
        if (tryLock())
            return;
    }
    // Mark the word contended before sleeping so unlock knows to wake someone.
    while (mWord.exchange(2, std::memory_order_acquire) != 0)
        futexWait(&mWord, 2);
}

void UnfairLock::unlock() noexcept
{
    if (mWord.exchange(0, std::memory_order_release) == 2)
        futexWakeOne(&mWord);
}

} // namespace platform
