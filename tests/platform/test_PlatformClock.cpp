#include "PlatformClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(PlatformClock, IsMonotonicAndInNanoseconds)
{
    // The span is read between two readings of the standard steady clock: on a busy machine all of them
    // grow together, so only a wrong unit or a clock that runs at another rate shows.
    const auto outerStart = std::chrono::steady_clock::now();
    const uint64_t a = platform::absoluteTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t b = platform::absoluteTime();
    const auto outerEnd = std::chrono::steady_clock::now();
    ASSERT_GT(b, a);
    const double s = platform::ticksToSeconds(b - a);
    EXPECT_GE(s, 0.019);
    EXPECT_LE(s, std::chrono::duration<double>(outerEnd - outerStart).count());
    EXPECT_EQ(platform::timebase().numer, 1u);
    EXPECT_EQ(platform::timebase().denom, 1u);
}
