#include "Brindlesky_Delay.h"
#include "KT_FastRandom.h"
#include "KT_MemoryRecord.h"
#include "MTSClient.h"
#include "ModuleHarness.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using Delay = Brindlesky_Delay;

namespace {

// The delay run on host-sized blocks: input sections 0/1, output sections 2/3, 120 BPM.
struct DelayRig {
    ModuleHarness<Delay> h;
    std::vector<float> left, right; // everything rendered so far

    explicit DelayRig(float sampleRate = 48000.0f)
        : h("Delay: Delay", sampleRate)
    {
        h.process.info->tempo = 120.0;
        h.slot.inputChannel = 0;
        h.slot.outputChannel = 2;
    }
    Delay::Values& p() { return *h.values<Delay::Values>(); }
    Delay::Voice& voice() { return *h.module->voice0(); }

    /** A clean line: no saturation, no noise, full wet, no feedback. */
    void clean()
    {
        p().Sat = 0.0f;
        p().Floor = 0;
        p().Mix = 100.0f;
        p().Regen = 0.0f;
        h.module->init();
    }
    /** The 10 ms line (".01s", 480 samples at 48 kHz) at a given mix. */
    void shortLine(float mix)
    {
        p().TimeB = 19;
        p().Mix = mix;
        h.module->init();
    }
    void setRate(float rate)
    {
        h.process.info->sampleRate = rate;
        h.process.info->sampleTime = 1.0f / rate;
        h.process.info->sampleRateDouble = rate;
    }
    /** Renders samples samples of in(i) (both channels) in blocks of blockSteps 16-sample steps. */
    void render(int samples, const std::function<float(int)>& in, int blockSteps = 4)
    {
        const int block = 16 * blockSteps;
        for (int done = 0; done < samples; done += block) {
            const int base = static_cast<int>(left.size());
            for (int i = 0; i < block; ++i) {
                h.process.circuit[i] = in(base + i);
                h.process.circuit[64 + i] = in(base + i);
            }
            h.run(0, blockSteps);
            for (int i = 0; i < block; ++i) {
                left.push_back(h.process.circuit[128 + i]);
                right.push_back(h.process.circuit[192 + i]);
            }
        }
    }
    void silence(int samples) { render(samples, [](int) { return 0.0f; }); }
    /** Index of the largest |left| sample in [from, to). */
    int peakAt(int from, int to) const
    {
        int best = from;
        for (int i = from; i < to; ++i)
            if (std::fabs(left[i]) > std::fabs(left[best]))
                best = i;
        return best;
    }
    double energy(int from, int to) const
    {
        double e = 0.0;
        for (int i = from; i < to; ++i)
            e += double(left[i]) * left[i] + double(right[i]) * right[i];
        return e;
    }
};

float impulse(int i)
{
    return i == 0 ? 1.0f : 0.0f;
}

// Deterministic white noise in [-0.5, 0.5).
float noise(int i)
{
    uint32_t x = static_cast<uint32_t>(i) * 2654435761u + 12345u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return static_cast<float>(x & 0xFFFF) / 65536.0f - 0.5f;
}

bool allNormalOrZero(const std::vector<float>& v)
{
    for (float x : v)
        if (!std::isfinite(x) || (x != 0.0f && std::fabs(x) < FLT_MIN))
            return false;
    return true;
}

} // namespace

TEST(Brindlesky_DelayProcess, ClockFollowsTimeBaseTempoRateAndNotes)
{
    struct Case {
        int timeBase;
        double tempo;
        float rate;
        int note; // 0: note control off
        float clock;
        float time;
    };
    const Case cases[] = {
        { 9, 120.0, 0.0f, 0, 32768.0f, 0.5f },     // "1/4": 16384 stages over half a second
        { 9, 120.0, 50.0f, 0, 65536.0f, 0.25f },   // one octave up halves the delay
        { 9, 120.0, -50.0f, 0, 16384.0f, 1.0f },
        { 16, 30.0, 0.0f, 0, 4096.0f, 16.0f },     // "2/1" at 30 BPM
        { 17, 60.0, 0.0f, 0, 32768.0f, 1.0f },     // "1s" ignores the tempo
        { 9, 120.0, 0.0f, 84, 131072.0f, 0.125f }, // note 84: two octaves up
        { 9, 120.0, 0.0f, 30, 8192.0f, 2.0f },     // note 30: two octaves down
        { 20, 120.0, 100.0f, 84, 1000000.0f, 64.0f / 1000000.0f }, // the clock stops at 1 MHz
    };
    for (const Case& c : cases) {
        DelayRig rig;
        rig.h.process.info->tempo = c.tempo;
        rig.p().TimeB = c.timeBase;
        rig.p().DlyRate = c.rate;
        if (c.note) {
            rig.p().NoteCtr = 1;
            rig.h.module->handleNote(0, static_cast<float>(c.note), 100.0f);
        }
        rig.silence(64);
        EXPECT_NEAR(rig.h.module->SRMet, c.clock, c.clock * 2e-4f) << c.timeBase << " " << c.rate << " " << c.note;
        EXPECT_NEAR(rig.h.module->TimeMet, c.time, c.time * 2e-4f) << c.timeBase << " " << c.rate;
        EXPECT_NEAR(rig.h.module->TapMetL, c.time, c.time * 2e-4f);
        EXPECT_NEAR(rig.h.module->delayWholeNotes, c.tempo / 60.0 * c.time * 0.25, 1e-3 * c.time);
    }
}

TEST(Brindlesky_DelayProcess, FirstRepeatArrivesAfterTheDelayTime)
{
    for (int hq : { 0, 1 }) {
        DelayRig rig;
        rig.p().TimeB = 9; // "1/4" at 120 BPM: 0.5 s
        rig.p().HQ = hq;
        rig.clean();
        rig.render(48000 * 6 / 10, impulse);
        const int peak = rig.peakAt(2400, static_cast<int>(rig.left.size()));
        EXPECT_NEAR(peak, 24000, 48) << "HQ " << hq; // within a millisecond
        EXPECT_GT(std::fabs(rig.left[peak]), 0.05f);
        EXPECT_GT(std::fabs(rig.right[peak]), 0.05f);
        // Nothing before the repeat but what the filters leave of the click.
        EXPECT_LT(rig.energy(4800, 23000), 1e-6);
    }
}

TEST(Brindlesky_DelayProcess, FeedbackRepeatsDecayAndStopWithoutRegeneration)
{
    // Energy of the first four repeats of a click on a 10 ms line (480 samples).
    const auto repeats = [](float regen) {
        DelayRig rig;
        rig.p().TimeB = 19;
        rig.clean();
        rig.p().Regen = regen;
        rig.render(480 * 6, impulse);
        std::vector<double> e;
        for (int k = 1; k <= 4; ++k)
            e.push_back(rig.energy(480 * k - 240, 480 * k + 240));
        return e;
    };
    const std::vector<double> none = repeats(0.0f);
    const std::vector<double> half = repeats(50.0f);
    const std::vector<double> most = repeats(90.0f);
    EXPECT_GT(none[0], 1e-3);
    // Without regeneration only the feedback high-pass's tail follows the first repeat.
    EXPECT_LT(none[1], none[0] * 0.01);
    for (int k = 1; k < 4; ++k) {
        EXPECT_LT(half[k], half[k - 1]) << k;
        EXPECT_LT(most[k], most[k - 1]) << k;
        EXPECT_GT(half[k], none[k] * 5.0) << k;
        EXPECT_GT(most[k], half[k]) << k;
    }
}

TEST(Brindlesky_DelayProcess, FreezeHoldsTheRepeatsAndIgnoresNewInput)
{
    DelayRig frozen;
    DelayRig free;
    for (DelayRig* rig : { &frozen, &free }) {
        rig->p().TimeB = 19; // 10 ms
        rig->clean();
        rig->render(480 * 2, noise); // fill the line
    }
    frozen.p().Freeze = 1;
    for (DelayRig* rig : { &frozen, &free })
        rig->render(480 * 40, [](int i) { return 0.0f * i; });
    // Frozen, the last 10 ms keep coming back without decay; free, the line has emptied.
    const int end = static_cast<int>(frozen.left.size());
    const double held = frozen.energy(end - 480 * 4, end);
    const double earlier = frozen.energy(480 * 10, 480 * 14);
    EXPECT_GT(held, 1.0);
    EXPECT_NEAR(held / earlier, 1.0, 0.1);
    EXPECT_LT(free.energy(end - 480 * 4, end), 1e-6);
    // A freeze also ignores new input: a loud burst does not enter the held loop.
    frozen.render(480 * 4, [](int) { return 0.9f; });
    frozen.render(480 * 8, [](int) { return 0.0f; });
    const int end2 = static_cast<int>(frozen.left.size());
    EXPECT_NEAR(frozen.energy(end2 - 480 * 4, end2) / held, 1.0, 0.1);
}

TEST(Brindlesky_DelayProcess, MixZeroGivesTheDrySignalOnly)
{
    DelayRig rig;
    rig.shortLine(0.0f);
    rig.render(4800, noise);
    for (int i = 0; i < 4800; ++i) {
        ASSERT_EQ(rig.left[i], noise(i)) << i;
        ASSERT_EQ(rig.right[i], noise(i)) << i;
    }
}

TEST(Brindlesky_DelayProcess, BypassFadesToTheInputAndClearsTheLine)
{
    DelayRig rig;
    rig.shortLine(100.0f);
    rig.render(4800, noise);
    rig.p().Bypass = 1;
    const int bypass = Delay::kBypass;
    float on = 1.0f;
    rig.h.module->setParameter(&bypass, &on, nullptr);
    rig.render(9600, noise);
    EXPECT_EQ(rig.voice().bypassState, Delay::kBypassed);
    for (int i = 9600; i < 14400; ++i)
        ASSERT_NEAR(rig.left[i], noise(i), 1e-6f) << i;
    // The line was cleared when the fade ended: turning bypass off brings back no old repeats.
    rig.p().Bypass = 0;
    rig.render(240, [](int) { return 0.0f; });
    const int end = static_cast<int>(rig.left.size());
    EXPECT_EQ(rig.voice().bypassState, Delay::kActive);
    rig.render(960, [](int) { return 0.0f; });
    // Only the noise floor is left.
    EXPECT_LT(rig.energy(end, end + 960), 1e-4);
}

TEST(Brindlesky_DelayProcess, BlockSizeDoesNotChangeTheSound)
{
    DelayRig whole;
    DelayRig steps;
    for (DelayRig* rig : { &whole, &steps }) {
        rig->p().TimeB = 19;
        rig->p().Regen = 70.0f;
        rig->h.module->init();
    }
    whole.render(4096, noise, 4);
    steps.render(4096, noise, 1);
    for (int i = 0; i < 4096; ++i) {
        ASSERT_EQ(whole.left[i], steps.left[i]) << i;
        ASSERT_EQ(whole.right[i], steps.right[i]) << i;
    }
}

TEST(Brindlesky_DelayProcess, SilenceStaysFiniteAndFreeOfDenormals)
{
    for (int hq : { 0, 1 }) {
        for (int colour = 1; colour <= 5; ++colour) {
            DelayRig rig;
            rig.p().TimeB = 19;
            rig.p().HQ = hq;
            rig.p().Colour = static_cast<float>(colour);
            rig.p().Sat = 100.0f;
            rig.p().Regen = 100.0f;
            rig.h.module->init();
            rig.render(480, impulse);
            rig.silence(12000);
            EXPECT_TRUE(allNormalOrZero(rig.left)) << hq << " " << colour;
            EXPECT_TRUE(allNormalOrZero(rig.right)) << hq << " " << colour;
        }
    }
}

TEST(Brindlesky_DelayProcess, HostileValuesNeverPoisonTheLine)
{
    struct Case {
        const char* what;
        std::function<void(DelayRig&)> set;
    };
    const Case cases[] = {
        { "time base out of range", [](DelayRig& r) { r.p().TimeB = 99; } },
        { "negative time base", [](DelayRig& r) { r.p().TimeB = -3; } },
        { "HQ out of range", [](DelayRig& r) { r.p().HQ = 7; } },
        { "rate far out", [](DelayRig& r) { r.p().DlyRate = 1e9f; } },
        { "regeneration far out", [](DelayRig& r) { r.p().Regen = 1000.0f; } },
        { "negative saturation", [](DelayRig& r) { r.p().Sat = -50.0f; } },
        { "colour NaN", [](DelayRig& r) { r.p().Colour = NAN; } },
        { "threshold NaN", [](DelayRig& r) { r.p().DuckThr = NAN; r.p().Duck = 1; } },
        { "tempo zero", [](DelayRig& r) { r.h.process.info->tempo = 0.0; } },
        { "tempo NaN", [](DelayRig& r) { r.h.process.info->tempo = NAN; } },
        { "LFO rows wild", [](DelayRig& r) { r.p().LFODpt = 100.0f; for (int i = 0; i < 32; ++i) r.h.process.modulation[i] = 1e30f; } },
    };
    for (const Case& c : cases) {
        DelayRig rig;
        c.set(rig);
        rig.render(1920, noise);
        rig.render(64, [](int i) { return i % 3 == 0 ? NAN : (i % 3 == 1 ? INFINITY : -INFINITY); });
        rig.render(1920, noise);
        const int end = static_cast<int>(rig.left.size());
        for (int i = end - 960; i < end; ++i) {
            ASSERT_TRUE(std::isfinite(rig.left[i])) << c.what << " " << i;
            ASSERT_TRUE(std::isfinite(rig.right[i])) << c.what << " " << i;
        }
    }
}

TEST(Brindlesky_DelayProcess, SampleRateChangesKeepTheDelayTime)
{
    DelayRig rig(44100.0f);
    rig.p().TimeB = 19;
    rig.p().HQ = 1;
    rig.clean();
    struct Step {
        float rate;
        int n;
    };
    for (const Step& s : { Step { 44100.0f, 2 }, Step { 96000.0f, 1 }, Step { 192000.0f, 1 }, Step { 48000.0f, 2 } }) {
        rig.setRate(s.rate);
        rig.render(64, [](int) { return 0.0f; });
        EXPECT_EQ(rig.voice().internalRate, s.rate * s.n) << s.rate;
        EXPECT_EQ(rig.voice().ringLength, 4.0f * s.n * 512.0f) << s.rate;
        EXPECT_NEAR(rig.h.module->TimeMet, 0.01f, 1e-5f);
        rig.voice().resetRequest = true;
        rig.render(64, [](int) { return 0.0f; });
        const int start = static_cast<int>(rig.left.size());
        const int delay = static_cast<int>(s.rate * 0.01f);
        rig.render(delay * 2, [start](int i) { return i == start ? 1.0f : 0.0f; });
        // Within a millisecond: the line's filters add a fraction of one.
        EXPECT_NEAR(rig.peakAt(start + 8, start + delay * 2) - start, delay, s.rate * 0.001f) << s.rate;
        EXPECT_TRUE(allNormalOrZero(rig.left));
    }
}

TEST(Brindlesky_DelayProcess, RenderingAllocatesNothing)
{
    DelayRig rig;
    rig.p().HQ = 1;
    rig.h.module->init();
    rig.left.reserve(48000);
    rig.right.reserve(48000);
    const KT_MemoryRecord::Counts before = KT_MemoryRecord::counts();
    rig.render(19200, noise);
    const KT_MemoryRecord::Counts after = KT_MemoryRecord::counts();
    EXPECT_EQ(after.allocations, before.allocations);
    EXPECT_EQ(after.frees, before.frees);
}

TEST(Brindlesky_DelayProcess, PitchWheelAndTuningMasterMoveTheNoteRate)
{
    DelayRig rig;
    KT_ModSourceInfo sources[4] {};
    std::strcpy(sources[3].name, "PitchW");
    rig.h.process.info->modSourceTable = sources;
    rig.h.process.info->numModSources = 4;
    rig.p().TimeB = 9;
    rig.p().NoteCtr = 1;
    rig.p().DlyRate = 100.0f;
    rig.h.module->handleNote(0, 84.0f, 100.0f);
    rig.h.row(3)[0] = 1.0f; // full bend up
    rig.silence(64);
    // Note and rate reach the four-octave limit; the bend adds its sixth of an octave after it.
    EXPECT_NEAR(rig.h.module->SRMet, 32768.0f * std::exp2(4.0f + 1.0f / 6.0f), 32768.0f * 0.01f);

    DelayRig tuned;
    double retuning[128] = {};
    retuning[60] = 12.0; // a master that tunes middle C an octave up
    platform::setFakeTuningMaster(retuning);
    tuned.p().TimeB = 9;
    tuned.p().NoteCtr = 1;
    tuned.silence(64);
    platform::setFakeTuningMaster(nullptr);
    EXPECT_NEAR(tuned.h.module->TimeMet, 0.25f, 0.25f * 1e-3f);
}

TEST(Brindlesky_DelayProcess, LongerLineReadsSilenceBeyondTheOldLength)
{
    // The short phase's length moves the write position, so the stale stages sit at different distances.
    for (int shortPhase : { 9600, 10368, 11200, 11904 }) {
        DelayRig rig;
        rig.p().TimeB = 18; // ".1s"
        rig.clean();
        rig.render(12000, noise); // fills every element of the long ring
        rig.p().TimeB = 19;         // ".01s": the stages beyond it keep what the long line held
        rig.silence(shortPhase);    // long enough for the feedback high-pass to settle
        rig.p().TimeB = 18;
        const int from = static_cast<int>(rig.left.size());
        rig.silence(4800);
        EXPECT_LT(rig.energy(from, from + 4800), 1e-6) << shortPhase;
    }
}

TEST(Brindlesky_DelayProcess, FloorLowPutsTheNoise36DecibelsDown)
{
    const auto noiseEnergy = [](int32_t floor) {
        DelayRig rig;
        rig.p().TimeB = 19;
        rig.p().Sat = 100.0f;
        rig.p().Colour = 5.0f;
        rig.p().Mix = 100.0f;
        rig.p().Floor = floor;
        rig.h.module->init();
        rig.silence(4800);
        const int end = static_cast<int>(rig.left.size());
        return rig.energy(end - 2400, end);
    };
    const double vintage = noiseEnergy(1);
    const double low = noiseEnergy(0);
    EXPECT_GT(vintage, 0.0);
    EXPECT_NEAR(10.0 * std::log10(low / vintage), -36.0, 3.0);
}

TEST(Brindlesky_DelayProcess, DuckingOnTheOutputLowersTheRepeatsWhileTheInputPlays)
{
    const auto wetWhilePlaying = [](int32_t duck, float* compMeter) {
        DelayRig rig;
        rig.p().TimeB = 19;
        rig.p().Mix = 100.0f;
        rig.p().Duck = duck;
        rig.p().DuckTrg = 1; // "Out Amp"
        rig.p().DuckThr = -48.0f;
        rig.h.module->init();
        rig.render(9600, noise);
        *compMeter = rig.h.module->CompMet;
        return rig.energy(4800, 9600);
    };
    float meterOff = 0.0f;
    float meterFast = 0.0f;
    const double off = wetWhilePlaying(0, &meterOff);
    const double fast = wetWhilePlaying(1, &meterFast);
    EXPECT_LT(fast, off * 0.25);
    EXPECT_EQ(meterOff, 0.0f);
    EXPECT_GT(meterFast, 0.1f);
}

TEST(Brindlesky_DelayProcess, ScopesShowTheLevelsOfBothLines)
{
    DelayRig rig;
    rig.shortLine(100.0f);
    rig.render(9600, noise);
    for (int index : { Delay::kScopeDL, Delay::kScopeDR }) {
        auto* scope = static_cast<Delay::Scope*>(rig.h.module->getParameterData(index));
        ASSERT_NE(scope, nullptr);
        const auto& graph = scope->graphs[0];
        EXPECT_EQ(graph.shown, 1);
        EXPECT_EQ(graph.colour, index == Delay::kScopeDL ? 0 : 1);
        // Noise of about -11 dB RMS at the line's input: the outline stands well above the base line.
        float highest = 0.0f;
        for (const auto& point : graph.points)
            highest = std::max(highest, point.y);
        EXPECT_GT(highest, 0.5f) << index;
        EXPECT_LT(highest, 0.95f) << index;
    }
}

// The clock jitter draws two numbers per oversampled sample from the process-wide generator. A colour without
// jitter skips the filtering, never the drawing: every later user of the generator gets the same numbers either way.
TEST(Brindlesky_DelayProcess, ClockJitterDrawsItsNumbersWhetherItIsHeardOrNot)
{
    struct Case {
        float colour; // 3 has no clock noise, 4 has
        int hq;
    };
    for (const Case c : { Case { 3.0f, 0 }, Case { 4.0f, 0 }, Case { 3.0f, 1 }, Case { 4.0f, 1 } }) {
        SCOPED_TRACE(testing::Message() << "Colour " << c.colour << ", HQ " << c.hq);
        DelayRig rig;
        rig.p().Colour = c.colour;
        rig.p().Sat = 80.0f;
        rig.p().HQ = c.hq;
        rig.h.module->init();
        const KT_FastRandomState start { 12345u, 678u };
        KT_FastRandom::store(start);
        rig.render(1024, noise);
        KT_FastRandomState expected = start;
        for (int i = 0; i < 2 * 1024 * (c.hq + 1); ++i)
            expected.step();
        const KT_FastRandomState got = KT_FastRandom::load();
        EXPECT_EQ(got.s, expected.s);
        EXPECT_EQ(got.r, expected.r);
    }
}

// While LFO Depth and LFO Depth Dyn. rest at 0 the LFO and envelope rows cannot reach the sound, whatever the LFO
// target, so the LFO may leave its rows standing; the delay says so, and says otherwise as soon as a depth moves.
TEST(Brindlesky_DelayProcess, ModulationRowsReachTheSoundOnlyWhileAnLfoDepthIsAboveZero)
{
    const auto renderWithRows = [](int target, float depth, bool moving, std::vector<bool>* heard) {
        DelayRig rig;
        rig.p().Colour = 4.0f; // clock jitter and saturation
        rig.p().Sat = 80.0f;
        rig.p().Regen = 60.0f;
        rig.p().TimeB = 19;
        rig.p().LFOTrg = target;
        rig.p().LFODpt = depth;
        rig.h.module->lfoSource = 0;
        rig.h.module->envelopeSource = 2;
        rig.h.module->init();
        KT_FastRandom::store(KT_FastRandomState { 12345u, 678u });
        for (int block = 0; block < 60; ++block) {
            for (int i = 0; i < 16; ++i) {
                const float t = float(16 * block + i);
                rig.h.row(0)[i] = moving ? std::sin(0.01f * t) : 0.9f;
                rig.h.row(1)[i] = moving ? std::cos(0.013f * t) : -0.9f;
                rig.h.row(2)[i] = moving ? 0.5f + 0.5f * std::sin(0.002f * t) : 1.0f;
            }
            rig.render(64, noise);
            if (heard)
                heard->push_back(rig.h.module->hearsSources());
        }
        rig.left.insert(rig.left.end(), rig.right.begin(), rig.right.end());
        return rig.left;
    };
    for (int target = 0; target < 4; ++target) {
        SCOPED_TRACE(testing::Message() << "LFO target " << target);
        std::vector<bool> heard;
        EXPECT_EQ(renderWithRows(target, 0.0f, true, &heard), renderWithRows(target, 0.0f, false, nullptr));
        EXPECT_EQ(heard, std::vector<bool>(heard.size(), false));
        heard.clear();
        EXPECT_NE(renderWithRows(target, 40.0f, true, &heard), renderWithRows(target, 40.0f, false, nullptr));
        EXPECT_EQ(heard, std::vector<bool>(heard.size(), true));
    }

    // A depth turned back to 0 is heard until its ramp has come to rest.
    DelayRig rig;
    rig.p().LFODpt = 50.0f;
    rig.h.module->init();
    rig.render(256, noise);
    EXPECT_TRUE(rig.h.module->hearsSources());
    rig.p().LFODyn = 0.0f;
    rig.p().LFODpt = 0.0f;
    EXPECT_TRUE(rig.h.module->hearsSources());
    rig.render(64 * 8, noise);
    EXPECT_FALSE(rig.h.module->hearsSources());
    rig.p().LFODyn = -30.0f;
    EXPECT_TRUE(rig.h.module->hearsSources());
}
