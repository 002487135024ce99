// The delay core cut anywhere: a window run in one call and the same window run as sub-blocks of a few samples
// give the same output to the bit. The core works in chunks with values kept in locals, read points and tick
// groups worked out ahead, and a modulation refresh every four input samples; each sub-block size moves those
// edges to other samples. Settings change only at window edges, as the engine changes them: a new clock (a tempo
// change), freeze, a reset, the colour, modulation and routing.
#include "Brindlesky_Delay.h"
#include "Brindlesky_DelayCore.h"
#include "KT_FastRandom.h"
#include "ModuleHarness.h"
#include "PlatformCpu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr float kSampleRate = 48000.0f;
constexpr int kWindow = 64;     // input samples of a window: the engine's longest call
constexpr int kWindows = 60;
constexpr float kStages = 64.0f; // a short line, so the ticks of a chunk sometimes reach what is read back

struct Core {
    Brindlesky_CoreState state;
    Brindlesky_StageLine lines[2];
    KT_Vec4 tapSmoothing;
};

// What the engine decides at the start of a window.
struct Window {
    Brindlesky_CoreBlock block; // all but samples, offset and the rows
    Brindlesky_Color colour;
    float amount;
    int32_t floor, duck;
    float clock, regen, lfoDepth, lfoDyn, tapL, tapR, bright, duckThreshold;
    KT_Vec4 matrixTarget;
    bool reset;
    std::vector<float> rows[3]; // LFO left, LFO right, envelope: one value per four input samples
    std::vector<float> input;   // interleaved pairs at the internal rate
};

class Settings {
public:
    Settings(const Brindlesky_ColorTable<5>& table, int n, unsigned seed)
        : mTable(table)
        , mN(n)
        , mRandom(seed)
    {
        mCurrent.block.n = n;
        mCurrent.block.rate = kSampleRate * float(n);
        mCurrent.block.length = int32_t(4.0f * float(n) * kStages);
        mCurrent.floor = 1;
        pickColour();
        mCurrent.clock = kStages / 0.01f;
        mCurrent.tapL = mCurrent.tapR = 1.0f;
        mCurrent.matrixTarget = KT_vec4(1.0f, 0.0f, 0.0f, 1.0f);
    }

    // The next window: most settings hold from the one before, so ramps both move and rest.
    const Window& next(bool first)
    {
        Window& w = mCurrent;
        if (sometimes(0.3))
            w.clock = kStages / (0.0004f * std::pow(150.0f, uniform(0.0f, 1.0f))); // 0.4 ms to 60 ms
        if (sometimes(0.2))
            pickColour();
        if (sometimes(0.3))
            w.regen = uniform(0.0f, 1.15f);
        if (sometimes(0.3)) {
            w.lfoDepth = sometimes(0.4) ? 0.0f : uniform(0.0f, 1.0f);
            w.lfoDyn = sometimes(0.5) ? 0.0f : uniform(0.0f, 1.0f);
            w.block.lfoTarget = int32_t(mRandom() % 4);
        }
        if (sometimes(0.3)) {
            w.tapL = uniform(0.0f, 1.0f);
            w.tapR = uniform(0.0f, 1.0f);
        }
        if (sometimes(0.3))
            w.bright = uniform(-1.0f, 1.0f);
        if (sometimes(0.2)) {
            w.block.duckOn = sometimes(0.5);
            w.block.duckTarget = int32_t(mRandom() % 2);
            w.duck = int32_t(mRandom() % 3);
            w.duckThreshold = uniform(0.0f, 1.0f);
        }
        if (sometimes(0.2)) {
            const KT_Vec4 routes[] = { KT_vec4(1.0f, 0.0f, 0.0f, 1.0f), KT_vec4(0.0f, -1.0f, -1.0f, 0.0f),
                                       KT_vec4(0.7f, 0.3f, 0.3f, 0.7f) };
            w.matrixTarget = routes[mRandom() % 3];
        }
        if (sometimes(0.15))
            w.block.freeze = 1 - w.block.freeze;
        w.reset = !first && sometimes(0.1);
        w.block.nominalTime = kStages / w.clock;
        w.block.lfoScale = w.block.lfoTarget == 1 ? 2.0f : 1.0f;

        for (int r = 0; r < 3; ++r) {
            w.rows[r].resize(kWindow / 4);
            for (float& v : w.rows[r])
                v = r == 2 ? uniform(0.0f, 1.0f) : uniform(-1.0f, 1.0f);
        }
        w.input.assign(size_t(2 * mN * kWindow), 0.0f);
        if (!sometimes(0.2)) {
            const float gain = uniform(0.01f, 2.0f);
            for (float& x : w.input)
                x = gain * uniform(-1.0f, 1.0f);
            if (sometimes(0.1))
                w.input[mRandom() % w.input.size()] = std::numeric_limits<float>::quiet_NaN();
        }
        return w;
    }

private:
    bool sometimes(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(mRandom) < p; }
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(mRandom); }
    void pickColour()
    {
        mTable.select(sometimes(0.5) ? float(mRandom() % 5) * 0.25f : uniform(0.0f, 1.0f), &mCurrent.colour);
        mCurrent.amount = uniform(0.0f, 1.0f);
        mCurrent.floor = int32_t(mRandom() % 2);
    }

    const Brindlesky_ColorTable<5>& mTable;
    int mN;
    std::mt19937 mRandom;
    Window mCurrent {};
};

std::unique_ptr<Core> makeCore(const Window& w)
{
    auto core = std::make_unique<Core>();
    Brindlesky_DelayCore::construct(core->state);
    for (Brindlesky_StageLine& line : core->lines)
        line.setLength(w.block.length, 0);
    return core;
}

KT_Vec4 restingTaps(const Window& w)
{
    const float L = float(w.block.length);
    return KT_vec4(1.0f + (L - 2.0f) * w.tapL, 1.0f + (L - 2.0f) * w.tapR, 0.0f, 0.0f);
}

// The engine's work at a window's start: reset, colour and detector values, routing and the ramps.
void beginWindow(Core& c, const Window& w, bool first)
{
    Brindlesky_CoreState& s = c.state;
    if (first || w.reset) {
        c.lines[0].clear();
        c.lines[1].clear();
        Brindlesky_DelayCore::clearFilters(s);
        c.tapSmoothing = restingTaps(w);
    }
    const float rate = w.block.rate;
    Brindlesky_DelayCore::prepareColour(s, w.colour, w.amount, rate, w.block.nominalTime, w.floor);
    Brindlesky_DelayCore::prepareDetectors(s, w.colour, w.amount, rate, w.duck);
    s.matrixTarget = w.matrixTarget;
    const int steps = first ? 0 : w.block.n * kWindow;
    Brindlesky_CoreRamps& rp = s.ramps;
    const std::pair<Brindlesky_Ramp*, float> aims[] = {
        { &rp.regen, w.regen }, { &rp.clock, w.clock },   { &rp.lfoDepth, w.lfoDepth },
        { &rp.lfoDyn, w.lfoDyn }, { &rp.tapL, w.tapL },   { &rp.tapR, w.tapR },
        { &rp.bright, w.bright }, { &rp.duckThreshold, w.duckThreshold },
    };
    for (const auto& [ramp, target] : aims)
        ramp->aim(target, steps);
    Brindlesky_DelayCore::aimColourRamps(s, steps);
}

// Runs samples [offset, offset + samples) of the window over pairs (the window's pairs).
Brindlesky_CoreMeters runPart(Core& c, const Window& w, float* pairs, int offset, int samples)
{
    Brindlesky_CoreBlock b = w.block;
    b.samples = samples;
    b.offset = offset;
    b.lfoLeft = w.rows[0].data();
    b.lfoRight = w.rows[1].data();
    b.envelope = w.rows[2].data();
    Brindlesky_CoreMeters meters {};
    Brindlesky_DelayCore::run(c.state, c.lines, c.tapSmoothing, pairs + 2 * offset, b, meters);
    return meters;
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Split {
    int hq;   // 0 off (the internal rate is the input rate), 1 on (twice the input rate)
    int part; // sub-block length in internal samples
};

class DelayCoreSubBlocks : public ::testing::TestWithParam<Split> {
};

TEST_P(DelayCoreSubBlocks, GiveTheBitsOfWholeWindows)
{
    ModuleHarness<Brindlesky_Delay> harness("Delay: Delay", kSampleRate); // for its colour table
    const platform::DenormalsOff denormalsOff; // as on the audio thread
    const Split split = GetParam();
    const int n = 1 << split.hq;
    Settings settings(harness.module->colorTable, n, 7u + unsigned(split.part));
    const Window& firstWindow = settings.next(true);
    std::unique_ptr<Core> whole = makeCore(firstWindow);
    std::unique_ptr<Core> parts = makeCore(firstWindow);
    const int samples = n * kWindow;

    for (int k = 0; k < kWindows; ++k) {
        const Window& w = k == 0 ? firstWindow : settings.next(false);
        SCOPED_TRACE(::testing::Message() << "window " << k << ", clock " << w.clock << " Hz, freeze "
                                          << w.block.freeze << (w.reset ? ", reset" : ""));
        beginWindow(*whole, w, k == 0);
        beginWindow(*parts, w, k == 0);

        // Both draw the same numbers from the shared generator.
        const KT_FastRandomState generator = KT_FastRandom::load();
        std::vector<float> a = w.input;
        const Brindlesky_CoreMeters wholeMeters = runPart(*whole, w, a.data(), 0, samples);
        const KT_FastRandomState afterWhole = KT_FastRandom::load();
        KT_FastRandom::store(generator);
        std::vector<float> b = w.input;
        Brindlesky_CoreMeters partMeters {};
        for (int at = 0; at < samples; at += split.part)
            partMeters = runPart(*parts, w, b.data(), at, std::min(split.part, samples - at));
        const KT_FastRandomState afterParts = KT_FastRandom::load();
        ASSERT_EQ(afterParts.s, afterWhole.s);
        ASSERT_EQ(afterParts.r, afterWhole.r);

        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_TRUE(sameBits(a[i], b[i])) << "sample " << i / 2 << (i % 2 ? " right: " : " left: ") << a[i]
                                              << " whole, " << b[i] << " in parts";
        EXPECT_TRUE(sameBits(wholeMeters.lfo1, partMeters.lfo1) && sameBits(wholeMeters.lfo2, partMeters.lfo2));
        ASSERT_EQ(std::memcmp(&whole->state, &parts->state, sizeof whole->state), 0) << "the state carried over";
        ASSERT_EQ(std::memcmp(&whole->tapSmoothing, &parts->tapSmoothing, sizeof whole->tapSmoothing), 0);
        for (int ch = 0; ch < 2; ++ch) {
            const Brindlesky_StageLine& x = whole->lines[ch];
            const Brindlesky_StageLine& y = parts->lines[ch];
            ASSERT_EQ(x.stageRing.writePosition(), y.stageRing.writePosition()) << "line " << ch;
            ASSERT_TRUE(x.tickPhase == y.tickPhase && x.displayPhase == y.displayPhase) << "line " << ch;
            ASSERT_EQ(x.displayHistory.writePosition(), y.displayHistory.writePosition()) << "line " << ch;
            for (int32_t d = 0; d < Brindlesky_StageLine::kDisplaySize; ++d)
                ASSERT_TRUE(sameBits(x.displayHistory.read(d), y.displayHistory.read(d))) << "display " << d;
        }
    }
}

std::vector<Split> splits()
{
    std::vector<Split> out;
    for (int hq : { 0, 1 })
        for (int part : { 1, 2, 3, 5, 16, 17 })
            out.push_back({ hq, part });
    return out;
}

INSTANTIATE_TEST_SUITE_P(Sizes, DelayCoreSubBlocks, ::testing::ValuesIn(splits()),
                         [](const ::testing::TestParamInfo<Split>& info) {
                             return std::string(info.param.hq ? "HQ" : "Base") + "Rate_" + std::to_string(info.param.part);
                         });

} // namespace
