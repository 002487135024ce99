/*
 * Drives the stop watch with a clock set by hand, so that loads come out as exact numbers instead
 * of depending on the machine. startStop takes 0 to start and 1 to stop, along with the sample
 * count and rate that give the real time available. A watch built with an outer watch passes its
 * starts and stops on to it, so both share one running state.
 */
#include "KT_StopWatch.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ManualWatch : public KT_StopWatch {
public:
    ManualWatch(const char* name, int mode, KT_StopWatch* outer)
        : KT_StopWatch(nullptr, name, mode, outer)
    {
    }
    uint64_t clock = 0;

protected:
    // The clock counts nanoseconds: 2000000 is the 2 ms that 96 samples last at 48 kHz.
    uint64_t now() override { return outerClock ? *outerClock : clock; }

public:
    uint64_t* outerClock = nullptr;
};

TEST(StopWatch, LoadIsTheShareOfRealTimeOverTheWindow)
{
    TempHome home;
    ManualWatch watch("watch: watch", 0, nullptr);
    watch.clock = 1000;
    watch.startStop(0, 96, 48000.0);
    watch.clock += 2000000; // 2 ms for 96 samples at 48 kHz (2 ms of audio)
    watch.startStop(1, 96, 48000.0);
    EXPECT_DOUBLE_EQ(watch.getLoad(), 100.0);
    EXPECT_EQ(watch.index, 2); // two started 64-sample groups
    EXPECT_EQ(watch.spanSum, 2000000u);

    watch.startStop(0, 0, 48000.0);
    watch.clock += 500000;
    watch.startStop(1, 0, 48000.0); // no samples: the span lands in the current entry, nothing advances
    EXPECT_EQ(watch.index, 2);
    EXPECT_EQ(watch.spanSum, 500000u);
    EXPECT_EQ(watch.sampleSum, 0u);
    EXPECT_DOUBLE_EQ(watch.getMaxLoad(), 100.0);
}

TEST(StopWatch, MisuseOnlyLogsAndInnerWatchesMeasureOnTheOutermost)
{
    TempHome home;
    ManualWatch outerWatch("watch: watch", 0, nullptr);
    ManualWatch inner("in: Inner", 1, &outerWatch);
    LogCapture log;
    // The stop comes before any start, and the message names the outer watch, as the inner one
    // measures there.
    inner.startStop(1, 64, 48000.0);
    outerWatch.startStop(0, 64, 48000.0);
    inner.startStop(0, 64, 48000.0);
    const std::string text = log.take();
    EXPECT_NE(text.find("StopWatch watch: watch stopped while idle"), std::string::npos);
    EXPECT_NE(text.find("StopWatch watch: watch started while running"), std::string::npos);
    EXPECT_TRUE(outerWatch.running);
    // 64 samples at 48 kHz last 1333333 ns, so stopping here gives a load of about 100 percent.
    outerWatch.clock = 1333333;
    inner.startStop(1, 64, 48000.0);
    EXPECT_FALSE(outerWatch.running);
    EXPECT_FALSE(inner.running);
    EXPECT_NEAR(outerWatch.getLoad(), 100.0, 0.001);
    EXPECT_EQ(inner.elapsed(), 1333333u);
}

} // namespace
