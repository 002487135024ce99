#include "PlatformClock.h"

#include <gtest/gtest.h>

#include <thread>

TEST(PlatformClock, IsMonotonicAndInNanoseconds)
{
    const uint64_t a = platform::absoluteTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t b = platform::absoluteTime();
    ASSERT_GT(b, a);
    const double s = platform::ticksToSeconds(b - a);
    EXPECT_GE(s, 0.019);
    EXPECT_LT(s, 5.0); // generous: only catches a wrong unit
    EXPECT_EQ(platform::timebase().numer, 1u);
    EXPECT_EQ(platform::timebase().denom, 1u);
}
