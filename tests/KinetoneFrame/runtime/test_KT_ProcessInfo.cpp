/*
 * Drives the transport record the way a render loop does and checks its musical position, bar
 * events and block counters. The host hands over its position and bar start through
 * setCurrentQuarter; beginBlock then works out the sub-block's length and end and looks for a new
 * bar, and endBlock moves the position and counters on. The order matters, because the hand-over
 * leaves a jump mark that beginBlock reads and endBlock clears. At the 120 beats per minute and 48
 * kHz set here, a quarter lasts 24000 samples, which gives the positions in the tests.
 */
#include "KT_ProcessInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// A record as engage leaves it, at 48 kHz.
class ProcessInfoTest : public ::testing::Test {
protected:
    // Runs before each test, and is called again by hand where a test has cleared the record
    // between its cases.
    void SetUp() override
    {
        info.sampleRate = 48000.0f;
        info.sampleRateDouble = 48000.0;
        info.sampleTime = 1.0f / 48000.0f;
        info.sampleTimeDouble = 1.0 / 48000.0;
        info.sampleRateInt = 48000;
        info.tempo = 120.0;
        info.QuartersPerBar = 4.0f;
    }

    // One sub-block of the given samples.
    void render(unsigned samples)
    {
        info.beginBlock(samples);
        info.endBlock();
    }

    // Transport hand-over with the standard output captured; returns what was printed.
    std::string handOver(bool playing, double in, double upBeat)
    {
        ::testing::internal::CaptureStdout();
        // Captured because a change of the play state prints a message, which some tests compare.
        setCurrentQuarter(&info, playing, in, upBeat);
        return ::testing::internal::GetCapturedStdout();
    }

    KT_ProcessInfo info {};
};

int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(ProcessInfoTest, PlayingHostSetsThePositionAndSubBlocksAdvanceIt)
{
    handOver(true, 10.0, 8.0);
    EXPECT_EQ(info.currentQuarter, 10.0);
    EXPECT_EQ(info.lastQuarter, 10.0);
    EXPECT_EQ(info.UpBeatQuarter, 8.0);
    EXPECT_EQ(info.HostPlaying, 1);

    info.beginBlock(512);
    EXPECT_NEAR(info.blockQuarters, 512.0 / 48000.0 * 2.0, 1e-12); // 0.02133... quarters
    EXPECT_NEAR(info.nextQuarter, 10.0 + 0.0213333, 1e-6);
    // Blocks are counted in grid steps of 16 samples: 512 / 16 = 32.
    EXPECT_EQ(info.blockCount, 32);
    info.endBlock();
    EXPECT_DOUBLE_EQ(info.currentQuarter, 10.0 + 512.0 / 24000.0);
    EXPECT_EQ(info.renderedBlocks, 32);
}

TEST_F(ProcessInfoTest, UpBeatAfterThePositionStepsBackByBars)
{
    struct Case {
        float quartersPerBar;
        double in;
        double upBeat;
        double expected;
    };
    // The bar start moves back by whole bars until it is no longer after the position: 20 goes
    // through 16 and 12 to 8. A bar start equal to the position stays.
    const Case cases[] = {
        { 4.0f, 10.0, 12.0, 8.0 }, // loop wrap: one bar back
        { 4.0f, 10.0, 20.0, 8.0 },
        { 3.0f, 10.0, 12.0, 9.0 },
        { 4.0f, 10.0, 8.0, 8.0 }, // already before the position
        { 4.0f, 10.0, 10.0, 10.0 }, // on the position
    };
    for (const Case& c : cases) {
        // Clearing sets the last position back to 0, so every case counts as a move of the host.
        info = {};
        info.QuartersPerBar = c.quartersPerBar;
        handOver(false, c.in, c.upBeat);
        EXPECT_EQ(info.UpBeatQuarter, c.expected) << c.in << " " << c.upBeat;
    }
}

TEST_F(ProcessInfoTest, SamePositionTwiceTakesTheBarOfTheAdvancedPosition)
{
    handOver(false, 10.0, 8.0);
    render(48000); // two quarters at 120 beats per minute
    render(48000);
    EXPECT_DOUBLE_EQ(info.currentQuarter, 14.0);
    // The host repeats 10, so it counts as standing still and the record keeps its own position,
    // 14. The bar start is then derived from that: 8 plus one bar of 4 is 12, the bar that holds
    // 14.
    handOver(false, 10.0, 8.0);
    EXPECT_EQ(info.UpBeatQuarter, 12.0);
    EXPECT_DOUBLE_EQ(info.currentQuarter, 14.0);
}

TEST_F(ProcessInfoTest, ANaNPositionCountsAsAMove)
{
    info.lastQuarter = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal even to itself, so the position differs from the last one although both are
    // NaN. Taken as no move, the current position would have stayed 0.
    handOver(false, std::numeric_limits<double>::quiet_NaN(), 0.0);
    EXPECT_TRUE(std::isnan(info.currentQuarter));
}

TEST_F(ProcessInfoTest, PlayStartIsPrintedOnceAndRaisesNoBarInItsFirstSubBlock)
{
    const std::string first = handOver(true, 7.99, 4.0);
    // The message shows the old last and current quarter, so it must be printed before they are
    // updated.
    EXPECT_EQ(first, "HostPlaying changed: inQuarter: 7.990000, lastQuarter 0.000000 currentQuarter 0.000000 \n");
    EXPECT_EQ(info.transportJumped, 1);
    EXPECT_EQ(info.barSyncQuarter, 4.0);

    info.beginBlock(4800); // crosses the bar line at 8
    // 4800 samples are 0.2 quarters, so the sub-block runs from 7.99 to 8.19 over the line. The
    // jump mark holds back the event, but the sync reference still moves to 8.
    EXPECT_EQ(info.barStarted, 0);
    EXPECT_EQ(info.barSyncQuarter, 8.0);
    info.endBlock();
    EXPECT_EQ(info.transportJumped, 0);

    // The host is already playing and hands back the record's own position, so this is neither a
    // start nor a jump.
    const std::string second = handOver(true, info.currentQuarter, 8.0);
    EXPECT_EQ(count(second, "HostPlaying changed"), 0);
}

TEST_F(ProcessInfoTest, SubBlockCrossingABarLineRaisesBarStarted)
{
    handOver(true, 7.5, 4.0);
    // This sub-block clears the jump mark in its endBlock. The positions go 7.5, 7.7, 7.9, 8.1, so
    // the third sub-block crosses the line at 8.
    render(4800); // 0.2 quarters, the jump's sub-block
    handOver(true, info.currentQuarter, 4.0);
    info.beginBlock(4800);
    EXPECT_EQ(info.barStarted, 0);
    info.endBlock();

    handOver(true, info.currentQuarter, 4.0); // 7.9
    const int64_t blocksBefore = info.renderedBlocks;
    info.beginBlock(4800);
    EXPECT_EQ(info.barStarted, 1);
    EXPECT_EQ(info.barSyncQuarter, 8.0);
    // The sync count is the one from before this sub-block, since renderedBlocks does not grow
    // until endBlock.
    EXPECT_EQ(info.barSyncBlocks, blocksBefore);
    info.endBlock();
    // The event lasts for one sub-block, so a reader has to look at it between beginBlock and
    // endBlock.
    EXPECT_EQ(info.barStarted, 0);
}

TEST_F(ProcessInfoTest, HostJumpToAnotherBarRaisesBarStartedAtItsStart)
{
    struct Case {
        const char* what;
        double from;
        double fromBar;
        double to;
        double toBar;
    };
    const Case cases[] = {
        { "loop back to a bar start", 15.9, 12.0, 8.0, 8.0 },
        { "jump forward into a later bar", 5.0, 4.0, 21.0, 20.0 },
    };
    for (const Case& c : cases) {
        SetUp();
        // Marked as playing beforehand, so the hand-over is a jump during playback; a play start
        // would hold the event back.
        info.HostPlaying = 1;
        info.lastQuarter = info.currentQuarter = info.inQuarter = c.from;
        info.UpBeatQuarter = info.barSyncQuarter = c.fromBar;
        handOver(true, c.to, c.toBar);
        // 512 samples are about 0.02 quarters, too short to reach the next bar line from 8 or 21,
        // so the event can come from the jump alone.
        info.beginBlock(512);
        EXPECT_EQ(info.barStarted, 1) << c.what;
        EXPECT_EQ(info.barSyncQuarter, c.toBar) << c.what;
        info = {};
    }
}

TEST_F(ProcessInfoTest, NoBarDetectionWhileStopped)
{
    handOver(false, 7.9, 4.0);
    // Two quarters, from 7.9 to 9.9, pass the line at 8, yet neither the event nor the sync
    // reference changes while the host is stopped.
    info.beginBlock(48000);
    EXPECT_EQ(info.barStarted, 0);
    EXPECT_EQ(info.barSyncQuarter, 0.0);
}

TEST_F(ProcessInfoTest, PlayStopTakesTheHostBarAsSyncReference)
{
    handOver(true, 10.0, 8.0);
    render(512);
    handOver(false, 22.0, 20.0);
    EXPECT_EQ(info.HostPlaying, 0);
    // Stopping takes the bar start just handed over, not that of the bar played last, which was 8.
    EXPECT_EQ(info.barSyncQuarter, 20.0);
    EXPECT_EQ(info.previousUpBeatQuarter, 20.0);
    EXPECT_EQ(info.previousInQuarter, 22.0);
}

TEST_F(ProcessInfoTest, UnusableQuartersPerBarBecomesFour)
{
    // None of these can step a bar start back: 0 does not move it, -3 moves it forward and NaN
    // makes it NaN.
    const float bad[] = { 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN() };
    for (float quartersPerBar : bad) {
        info = {};
        info.QuartersPerBar = quartersPerBar;
        handOver(false, 10.0, 12.0); // moving host
        EXPECT_EQ(info.QuartersPerBar, 4.0f);
        EXPECT_EQ(info.UpBeatQuarter, 8.0);

        // A host that stands still must not get a NaN bar start either.
        info.QuartersPerBar = quartersPerBar;
        // The same position again takes the path for a host standing still, which needs its own
        // check of the bar length.
        handOver(false, 10.0, 12.0);
        EXPECT_EQ(info.QuartersPerBar, 4.0f);
        EXPECT_EQ(info.UpBeatQuarter, 8.0);
    }
}

TEST_F(ProcessInfoTest, EndlessUpBeatStopsAfterItsLastStepWithFourMessages)
{
    const std::string printed = handOver(false, 1.0, 1.0 + 4.0e6); // 10^6 bars after the position
    EXPECT_EQ(printed, "setCurrentQuarter - this must be endless"
                       "UpBeatQuarter 3599997.000000"
                       "inQuarter 1.000000"
                       "QuartersPerBar 4.000000");
    // Stepping ends after 100001 bars: 4000001 - 400004 = 3599997, still far behind the position.
    // The messages are printed without line breaks, so they run together in the text above.
    EXPECT_EQ(info.UpBeatQuarter, 1.0 + 4.0e6 - 100001.0 * 4.0);

    // One bar less and the last step is not needed: no message.
    info = {};
    info.QuartersPerBar = 4.0f;
    // 100000 steps of 4 land exactly on the position, 1.
    EXPECT_EQ(handOver(false, 1.0, 1.0 + 100000.0 * 4.0), "");
    EXPECT_EQ(info.UpBeatQuarter, 1.0);
}

TEST_F(ProcessInfoTest, BlockBookkeeping)
{
    info.setBlockSize(100);
    // 100 / 16 gives 6 whole grid steps; the 4 samples left over are not counted.
    EXPECT_EQ(info.remainingBlocks, 6);
    EXPECT_EQ(info.blockPending, 1);

    info.beginBlock(40);
    // 40 samples hold two whole steps, which leaves 6 - 2 = 4.
    EXPECT_EQ(info.blockCount, 2);
    EXPECT_EQ(info.remainingBlocks, 4);
    info.endBlock();
    EXPECT_EQ(info.blockPending, 0);
    EXPECT_EQ(info.renderedBlocks, 2);

    const double before = info.currentQuarter;
    info.beginBlock(15); // below one grid step: no block counted, the position still moves
    EXPECT_EQ(info.blockCount, 0);
    EXPECT_EQ(info.remainingBlocks, 4);
    info.endBlock();
    EXPECT_GT(info.currentQuarter, before);
    EXPECT_EQ(info.renderedBlocks, 2);

    info.setBlockSize(32);
    info.beginBlock(64);
    // Two steps were announced and four begun, so the rest stops at 0 instead of becoming -2.
    EXPECT_EQ(info.remainingBlocks, 0);
}
