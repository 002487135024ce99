#include "PlatformClock.h"

#include <time.h>

namespace platform {

uint64_t absoluteTime() noexcept
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

Timebase timebase() noexcept { return {1, 1}; }

double ticksToSeconds(uint64_t ticks) noexcept { return double(ticks) * 1e-9; }

} // namespace platform
