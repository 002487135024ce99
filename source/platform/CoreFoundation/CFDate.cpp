/*
 * Reads the time through a replaceable function held in one atomic pointer, falling back to the
 * system's real-time clock when it is null.
 */
#include "CFDate.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<platform::AbsoluteClock> sClock{ nullptr };
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent()
{
    if (platform::AbsoluteClock clock = sClock.load(std::memory_order_acquire))
        return clock();
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // For example, 978307201 s and 500000000 ns give 1.5.
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9 - kCFAbsoluteTimeIntervalSince1970;
}

namespace platform {

void setAbsoluteClock(AbsoluteClock clock)
{
    sClock.store(clock, std::memory_order_release);
}

} // namespace platform
