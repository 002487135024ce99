#include "KT_ParaMan.h"
#include "KT_ParameterBounds.h"
#include "LogCapture.h"
#include "CoreTestEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// One module with a smoothed float "Gain" (0..100), a cyclic smoothed "Phase" (0..1) and two plain floats
// "Cut" (0..100) and "Res" (-10..10) that pads may target; the core has two coordinates with two targets
// each.
class BlockTest : public testing::Test {
protected:
    void SetUp() override
    {
        CoreTestModule& m = engine.addModule("Filter: Filter");
        gain = m.add(makeParam("Gain", "Gain", 1, 0, 100, 0, 0x2 | 0x4));
        phase = m.add(makeParam("Phase", "Phase", 1, 0, 1, 0, 0x2 | 0x200));
        cut = m.add(makeParam("Cut", "Cut", 1, 0, 100, 40, 0x4));
        res = m.add(makeParam("Res", "Res", 1, -10, 10, 0, 0x4));
        engine.create(2, 2, 0);
        engine.engage();
        core = engine.core.get();
        module = engine.modules[0];
    }
    int global(int i) const { return engine.globalIndex(1, i); }
    void block() { engine.runBlock(); }
    float value(int index) const { return core->getBlock()->values[index]; }
    // Own indices of the pad parameters of coordinate c, target t: the selector, then up and down.
    int padTarget(int c, int t) const { return 2 + 3 * (c * 2 + t); }

    TempHome home;
    CoreTestEngine engine;
    KT_ParaMan* core = nullptr;
    CoreTestModule* module = nullptr;
    int gain = 0, phase = 0, cut = 0, res = 0;
};

} // namespace

TEST_F(BlockTest, ARampOfFiftyStepsLandsOnItsTargetOnTheFiftiethBlock)
{
    block(); // the first block only opens smoothing
    core->setParam(global(gain), false, 70, 48000);
    EXPECT_EQ(core->getParameterValue(global(gain), false), 70); // the target is answered at once
    EXPECT_EQ(value(global(gain)), 0);
    for (int b = 1; b <= 49; ++b) {
        block();
        ASSERT_NEAR(value(global(gain)), 1.4f * float(b), 1e-3f) << b;
        ASSERT_EQ(module->storedFloat(gain), value(global(gain)));
    }
    block();
    EXPECT_EQ(value(global(gain)), 70.0f);
    EXPECT_EQ(module->storedFloat(gain), 70.0f);
    EXPECT_EQ(core->getBlock()->activeSmoothing, 0);
}

TEST_F(BlockTest, BeforeTheFirstBlockAndWhenImmediateChangesTakeEffectAtOnce)
{
    core->setParam(global(gain), false, 30, 48000);
    EXPECT_EQ(module->storedFloat(gain), 30.0f);
    block();
    core->setParam(global(gain), true, 60, 48000);
    EXPECT_EQ(module->storedFloat(gain), 60.0f);
    core->mImmediateApplications = 1; // as while a load or a program change is applied
    core->setParam(global(gain), false, 10, 48000);
    EXPECT_EQ(module->storedFloat(gain), 10.0f);
    core->mImmediateApplications = 0;
    // The same value again starts no ramp.
    core->setParam(global(gain), false, 10, 48000);
    EXPECT_EQ(core->getBlock()->activeSmoothing, 0);
}

TEST_F(BlockTest, ACyclicParameterTakesTheShorterWayRoundItsRange)
{
    block();
    core->setParam(global(phase), true, 0.9f, 48000);
    core->setParam(global(phase), false, 0.1f, 48000);
    float previous = 0.9f;
    bool wrapped = false;
    for (int b = 1; b < 50; ++b) {
        block();
        const float v = value(global(phase));
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        wrapped = wrapped || v < previous;
        if (v >= previous) {
            EXPECT_NEAR(v - previous, 0.004f, 1e-4f);
        }
        previous = v;
    }
    EXPECT_TRUE(wrapped);
    block();
    EXPECT_EQ(value(global(phase)), 0.1f);
}

TEST_F(BlockTest, TwoPadsOnOneTargetAddTheirOffsetsAndTheSumIsClampedOnce)
{
    block();
    const int x = 0, y = 1;
    core->setParam(padTarget(x, 0), true, float(global(cut)), 48000);
    core->setParam(padTarget(y, 0), true, float(global(cut)), 48000);
    ASSERT_EQ(core->getMatrixSlot(x, 0)->target, global(cut));
    ASSERT_EQ(core->getMatrixSlot(y, 0)->target, global(cut));
    // Amounts are 50 up and -50 down; the target's range is 100, so the amounts may go to +-100.
    EXPECT_EQ(core->getParamInfo(padTarget(x, 0) + 1)->max, 100);
    core->setParam(0, true, 40, 48000);  // X: +40 * 50% = +20
    core->setParam(1, true, -20, 48000); // Y: -20 * -50 * -1% = -10
    block();
    EXPECT_FLOAT_EQ(module->storedFloat(cut), 40 + 20 - 10);
    EXPECT_EQ(value(global(cut)), 40.0f); // the value array keeps the parameter's own value
    core->setParam(0, true, 100, 48000);
    core->setParam(1, true, 100, 48000);
    block();
    EXPECT_FLOAT_EQ(module->storedFloat(cut), 100); // 40 + 50 + 50, clamped
    core->setParam(0, true, 0, 48000);
    core->setParam(1, true, 0, 48000);
    block();
    EXPECT_FLOAT_EQ(module->storedFloat(cut), 40);
}

TEST_F(BlockTest, ClearingATargetRestoresItsOwnValue)
{
    block();
    core->setParam(padTarget(0, 1), true, float(global(res)), 48000);
    core->setParam(0, true, 100, 48000);
    block();
    // The range of "Res" is 20: amounts are clamped into -20..20 and 50 becomes 20.
    EXPECT_FLOAT_EQ(module->storedFloat(res), 10); // 0 + 20, clamped to the maximum
    core->setParam(padTarget(0, 1), true, -1, 48000);
    EXPECT_EQ(core->getMatrixSlot(0, 1)->target, -1);
    EXPECT_FLOAT_EQ(module->storedFloat(res), 0);
    block();
    EXPECT_FLOAT_EQ(module->storedFloat(res), 0);
}

TEST_F(BlockTest, PadTargetsMustBeFloatParametersOutsideThePads)
{
    struct Case {
        int target;
        int stored;
    };
    const Case cases[] = {
        { global(cut), global(cut) },
        { 3, -1 },                // a pad amount of the core itself
        { 14, -1 },               // "ModU1", a meter
        { engine.coreIndex(KT_CoreParams::Rev), -1 }, // an integer
        { -1, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        core->setParam(padTarget(1, 1), true, float(c.target), 48000);
        EXPECT_EQ(core->getMatrixSlot(1, 1)->target, c.stored);
    }
}

TEST_F(BlockTest, MetaParametersAreResynchronisedQuietlyWhenTheyAgree)
{
    LogCapture log;
    core->updateMetaParameters();
    EXPECT_EQ(log.take().find("Updating"), std::string::npos);
}

// The audio thread clamps a pad's amounts against their bounds while another thread points the pad at a
// new target and so moves those bounds (run under ThreadSanitizer by tools/run-tsan-tests.sh).
using MatrixSlotBounds = BlockTest;

TEST_F(MatrixSlotBounds, AssignedWhileAnotherThreadClampsTheAmounts)
{
    block();
    KT_parameter* up = core->getParamInfo(padTarget(0, 0) + 1);
    const float targets[2] = { float(global(cut)), float(global(res)) };
    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 };
    std::thread audio([&] {
        while (!done.load() || reads.load() == 0) {
            const KT_ParameterBounds bounds = KT_ParameterBounds::load(*up);
            if (bounds.max >= bounds.min)
                reads.fetch_add(1);
        }
    });
    for (int i = 0; i < 200; ++i)
        core->setParam(padTarget(0, 0), true, targets[i % 2], 48000);
    done = true;
    audio.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(core->getMatrixSlot(0, 0)->target, global(res));
    EXPECT_FLOAT_EQ(KT_ParameterBounds::load(*up).max, 20); // the range of "Res"
}
