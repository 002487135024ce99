#pragma once
// Stand-in for the host clock of libSystem. The framework reads "ticks" and
// converts them with a time base; on Linux one tick is one nanosecond of
// CLOCK_MONOTONIC, so the time base is 1/1.
#include <cstdint>

namespace platform {

struct Timebase {
    uint32_t numer;
    uint32_t denom;
};

/** Monotonic host clock in ticks. [any] Never fails. */
uint64_t absoluteTime() noexcept;

/** Ratio that turns ticks into nanoseconds. [any] */
Timebase timebase() noexcept;

/** Ticks to seconds. [any] */
double ticksToSeconds(uint64_t ticks) noexcept;

} // namespace platform
