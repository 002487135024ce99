/*
 * Runs a voice's input and output stages around a replaceable core and compares levels, filter
 * responses, fades, delays and meters with values from closed formulas. Each block goes through
 * prepareIOBlock, inputStage, upsample, the core, downsample, outputStage and writeIOMeters, in
 * that order, since each step uses what the earlier ones left in the voice or the buffers.
 * Filters, gain ramps, fades and meters live in the voice and carry on from one run to the next,
 * so tests often settle a chain first and then change one parameter. Expected filter curves are
 * computed from the coefficients that the voice itself holds after a run.
 */
#include "Brindlesky_Delay.h"
#include "ModuleHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <vector>

using Delay = Brindlesky_Delay;
namespace dm = Brindlesky_DelayMath;

namespace {

// Sample counts in the tests assume this rate: 48 samples are 1 ms and 9600 are 200 ms.
constexpr float kRate = 48000.0f;
constexpr double kPi = 3.14159265358979;

/** Runs the IO stages of voice 0 around a stand-in core, block by block, as the process does. */
struct IOChain {
    ModuleHarness<Delay> h { "Delay: Delay", kRate };
    // v and p refer into the module that h creates. Members are initialised in the order of
    // declaration, so h has to stay above them.
    Delay::Voice& v = *h.module->voice0();
    Delay::Values& p = *h.module->values();
    Brindlesky_Color colour {};
    // Equal clocks give a ratio of 1, so tracking has no effect until a test changes one of them.
    // The final true is jump, which lets the first block take its gains at once instead of ramping
    // from old values.
    Delay::IOBlock block { kRate, 1, 32768.0f, 32768.0f, 0.0f, 64, true };
    float driveGain = 1.0f;
    float clipThreshold = 1.0f;
    // The core's stand-in: works on the interleaved pairs at the internal rate; identity by default.
    std::function<void(float* pairs, int count)> core = [](float*, int) {};
    // The conditioned signal of a whole run, gathered block by block because the block buffers are
    // overwritten each time.
    std::vector<float> conditionedL, conditionedR;

    IOChain()
    {
        // A neutral colour: flat shelf, wide low-pass without resonance, no clock tracking.
        colour.ioLowPassCutoff = std::log2(20000.0f);
        // Both cutoffs are stored as log2 of the frequency in hertz.
        colour.inShelfCutoff = std::log2(200.0f);
        colour.inShelfQ_pct = 70.7f;
        Delay::setIOSampleRate(v.io, kRate);
    }

    /** Runs in through the chain in 64-sample blocks; outputs and the gained dry signal by reference. */
    void run(std::vector<float>& inL, std::vector<float>& inR, std::vector<float>& outL, std::vector<float>& outR)
    {
        const size_t total = inL.size();
        outL.assign(total, 0.0f);
        outR.assign(total, 0.0f);
        conditionedL.assign(total, 0.0f);
        conditionedR.assign(total, 0.0f);
        Delay::IOBuffers buffers;
        for (size_t at = 0; at < total; at += 64) {
            // The last block may be shorter than 64, so a run covers exactly the samples given.
            // The meter tests rely on this with 48 samples.
            const int count = static_cast<int>(std::min<size_t>(64, total - at));
            block.samples = count;
            Delay::prepareIOBlock(v, p, colour, block);
            // Cleared only after prepareIOBlock has used it. Later blocks, also those of later
            // runs, then ramp.
            block.jump = false;
            // Writes the gained input back into inL and inR, which the next stages take as the dry
            // signal. A test that needs the untouched input has to copy it before the run.
            Delay::inputStage(v.io, p, &inL[at], &inR[at], buffers.conditionedL, buffers.conditionedR, count,
                              driveGain, clipThreshold);
            std::copy_n(buffers.conditionedL, count, &conditionedL[at]);
            std::copy_n(buffers.conditionedR, count, &conditionedR[at]);
            Delay::upsample(v.io, block.n, buffers, &inL[at], &inR[at], count);
            // The core sees n pairs for each base sample: 64 samples at n = 2 make 128 pairs, or
            // 256 floats. A bypassed voice leaves it out.
            if (v.bypassState != Delay::kBypassed)
                core(reinterpret_cast<float*>(buffers.wet), block.n * count);
            Delay::downsample(v.io, block.n, buffers, &inL[at], &inR[at], count);
            Delay::outputStage(v, p, buffers.wetL, buffers.wetR, &inL[at], &inR[at], &outL[at], &outR[at], count);
            // Comes last so that the meters show this block's output. The 0 stands for the ducking
            // envelope, which the replaced core does not supply.
            h.module->writeIOMeters(v.io, p, 0.0f);
        }
    }
    // Feeds one fixed level per channel. Consecutive calls act as one signal with steps in it,
    // because the voice keeps its state between them. Only the left output can be handed back.
    void runConstant(float left, float right, size_t samples, std::vector<float>* outL = nullptr)
    {
        std::vector<float> inL(samples, left), inR(samples, right), oL, oR;
        run(inL, inR, oL, oR);
        if (outL)
            *outL = oL;
    }
};

std::vector<float> sine(double hz, size_t samples, double amplitude = 0.5)
{
    std::vector<float> s(samples);
    for (size_t i = 0; i < samples; ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * hz * static_cast<double>(i) / kRate));
    return s;
}

// Skips the first samples so that filter and ramp transients stay out of the measurement. from
// must be below x.size(), or the mean divides by zero.
double rms(const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += double(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(x.size() - from));
}

/** |H| of the trapezoidal state-variable filter at hz: low-pass 1 / (s² + ks + 1), or the low shelf
    (s² + kAs + A²) / (s² + ks + 1), with s = j tan(π f / rate) / g. */
double prewarpedGain(const Brindlesky_DelayMath::SVFCoefficients& c)
{
    // a2 is g · a1 in this filter form, so the quotient gives back g = tan(π · fc / rate). A
    // cutoff of 12 kHz at 48 kHz gives tan(π / 4) = 1.
    return double(c.a2[0]) / double(c.a1[0]);
}

// Dividing by g puts the cutoff at s = j, where the low-pass gain is simply 1 / k. The shelf tends
// to A² towards DC and to 1 far above its cutoff, so A is the square root of the shelf's gain.
double svfMagnitude(const Brindlesky_DelayMath::SVFCoefficients& c, double hz, bool shelf, double A = 1.0)
{
    const double k = c.k[0];
    const std::complex<double> s(0.0, std::tan(kPi * hz / kRate) / prewarpedGain(c));
    const std::complex<double> den = s * s + k * s + 1.0;
    const std::complex<double> num = shelf ? s * s + k * A * s + A * A : std::complex<double>(1.0);
    return std::abs(num / den);
}

} // namespace

TEST(Brindlesky_DelayIO, ConstructionAndSampleRateValues)
{
    IOChain c;
    Brindlesky_DelayIO fresh;
    Delay::constructIO(fresh);
    EXPECT_EQ(fresh.inputMeter.attack, 1.0f);
    EXPECT_EQ(fresh.outputMeter.release, 1.0f);
    EXPECT_EQ(fresh.inputClip.reload, 22050);
    EXPECT_EQ(fresh.outputFade, 0.0);
    // init leaves the fades open.
    EXPECT_EQ(c.v.io.inputFade, 1.0);
    EXPECT_EQ(c.v.io.outputFade, 1.0);
    // 200 ms at the chain's rate: 0.2 · 48000 = 9600. The meter coefficients below settle in 48
    // samples (1 ms) for the attack and 24000 (500 ms) for the release.
    EXPECT_EQ(c.v.io.inputClip.reload, 9600);
    EXPECT_FLOAT_EQ(c.v.io.inputMeter.attack, dm::settleCoefficient(48.0f));
    EXPECT_FLOAT_EQ(c.v.io.outputMeter.release, dm::settleCoefficient(24000.0f));
    EXPECT_FLOAT_EQ(static_cast<float>(c.v.io.inputFadeCoefficient), dm::cutoffCoefficient(100.0f, kRate));
}

TEST(Brindlesky_DelayIO, InputGainJumpsInTheFirstBlockThenRampsLinearly)
{
    IOChain c;
    c.p.InG = 6.0f;
    c.runConstant(1.0f, 1.0f, 64);
    const float g6 = dm::dBToGain(6.0f);
    EXPECT_FLOAT_EQ(c.v.io.inputGain.value, g6);
    c.p.InG = -6.0f;
    const float gm6 = dm::dBToGain(-6.0f);
    // With an input of 1.0 the written-back dry signal is the gain itself. Sample i has (i + 1) /
    // 64 of the way behind it: the gain goes from about 1.991 to 0.502, is near 1.247 at sample 31
    // and arrives exactly at sample 63.
    std::vector<float> inL(64, 1.0f), inR(64, 1.0f), oL, oR;
    c.run(inL, inR, oL, oR);
    for (int i : { 0, 15, 31, 63 })
        EXPECT_NEAR(inL[i], g6 + (gm6 - g6) * float(i + 1) / 64.0f, 1e-5f) << i; // gained dry written back
    EXPECT_NEAR(inR[63], gm6, 1e-5f);
}

TEST(Brindlesky_DelayIO, FadeOutEndsInBypassOrPanicAfterPassingOneMillionth)
{
    struct Case {
        int bypass;
        int32_t endState;
    };
    for (Case k : { Case { 1, Delay::kBypassed }, Case { 0, Delay::kActive } }) {
        IOChain c;
        c.p.Bypass = k.bypass;
        c.runConstant(0.5f, 0.5f, 64);
        c.v.bypassState = Delay::kFadingOut;
        const double kf = c.v.io.outputFadeCoefficient;
        // The fade is multiplied by 1 − kf per sample, so it falls below one millionth after
        // ln(1e-6) / ln(1 − kf) samples.
        const int expectedEnd = static_cast<int>(std::ceil(std::log(1e-6) / std::log(1.0 - kf)));
        std::vector<float> oL;
        // Integer division keeps whole blocks and stops at least two samples before the end. If
        // the end were at 1000, 998 / 64 gives 15 blocks or 960 samples, and the 64 samples run
        // afterwards cross it.
        c.runConstant(0.5f, 0.5f, 64 * ((expectedEnd - 2) / 64), &oL);
        EXPECT_FALSE(c.v.resetRequest);
        EXPECT_EQ(c.v.bypassState, Delay::kFadingOut);
        // The input fade is predicted from the output fade's coefficient, so both fades have to
        // fall at the same speed.
        EXPECT_NEAR(c.v.io.inputFade, std::pow(1.0 - kf, double(oL.size())), 1e-9);
        c.runConstant(0.5f, 0.5f, 64);
        // The reset request comes in both cases; the Bypass switch only decides whether the voice
        // then stays bypassed or becomes active again.
        EXPECT_TRUE(c.v.resetRequest) << k.bypass;
        EXPECT_EQ(c.v.bypassState, k.endState);
    }
}

TEST(Brindlesky_DelayIO, BypassedVoiceReturnsAtOnceWhenBypassIsOff)
{
    IOChain c;
    c.v.bypassState = Delay::kBypassed;
    c.p.Bypass = 1;
    c.runConstant(0.0f, 0.0f, 64);
    EXPECT_EQ(c.v.io.fadeTarget, 0.0);
    c.p.Bypass = 0;
    c.runConstant(0.0f, 0.0f, 64);
    EXPECT_EQ(c.v.bypassState, Delay::kActive);
    EXPECT_EQ(c.v.io.fadeTarget, 1.0);
}

TEST(Brindlesky_DelayIO, InputRoutingModes)
{
    struct Case {
        int mode;
        float left, right; // conditioned from left 0.8, right 0.2
    };
    // Mode 1 swaps the channels and mode 2 sends their mean, (0.8 + 0.2) / 2 = 0.5, to both lines.
    // Modes 3 and 4 put the full sum 1.0 on one line and leave the other silent.
    const Case cases[] = {
        { 0, 0.8f, 0.2f }, { 1, 0.2f, 0.8f }, { 2, 0.5f, 0.5f }, { 3, 1.0f, 0.0f }, { 4, 0.0f, 1.0f },
    };
    for (const Case& k : cases) {
        IOChain c;
        c.p.RoutIN = k.mode;
        c.runConstant(0.8f, 0.2f, 4096);
        EXPECT_NEAR(c.conditionedL.back(), k.left, 1e-4f) << k.mode;
        EXPECT_NEAR(c.conditionedR.back(), k.right, 1e-4f) << k.mode;
    }
    // "Mono-R" with a signal only on the left input: the left line stays silent.
    IOChain c;
    c.p.RoutIN = 4;
    c.runConstant(0.7f, 0.0f, 1024);
    EXPECT_EQ(c.conditionedL.back(), 0.0f);
    EXPECT_NEAR(c.conditionedR.back(), 0.7f, 1e-4f);
}

TEST(Brindlesky_DelayIO, LowPassCutoffFollowsTheClockWithinItsLimits)
{
    struct Case {
        float cutoff, tracking, clock, base;
        int n;
        float expected;
    };
    // The cutoff is scaled by 1 + tracking · (clock / base − 1): half tracking of a doubled clock
    // gives 4096 · 1.5 = 6144. The result is then held to the smaller of 0.49 · rate and n ·
    // clock, so a clock of 2048 limits it at n = 1 but no longer at n = 2.
    const Case cases[] = {
        { 4096.0f, 0.0f, 65536.0f, 32768.0f, 1, 4096.0f },  // no tracking
        { 4096.0f, 50.0f, 65536.0f, 32768.0f, 1, 6144.0f }, // half of the doubled clock
        { 4096.0f, 100.0f, 16384.0f, 32768.0f, 1, 2048.0f },
        { 30000.0f, 0.0f, 65536.0f, 32768.0f, 1, 0.49f * kRate }, // at most 0.49 · rate
        { 4096.0f, 0.0f, 2048.0f, 32768.0f, 1, 2048.0f },          // at most n · c
        { 4096.0f, 0.0f, 2048.0f, 32768.0f, 2, 4096.0f },
    };
    for (const Case& k : cases) {
        IOChain c;
        c.colour.ioLowPassCutoff = std::log2(k.cutoff);
        c.colour.lpTracking_pct = k.tracking;
        c.block.clock = k.clock;
        c.block.baseClock = k.base;
        c.block.n = k.n;
        Delay::prepareIOBlock(c.v, c.p, c.colour, c.block);
        // Inverts the prewarp to read the cutoff in hertz back from the coefficients. No audio has
        // to run, because prepareIOBlock alone sets them.
        const double fc = std::atan(prewarpedGain(c.v.io.lowPass)) * kRate / kPi;
        EXPECT_NEAR(fc / k.expected, 1.0, 1e-3) << k.expected;
    }
    // Resonance: q from min(qc, 0.4) at a = 0 to qc at a = 1; k = 2 − 2q.
    IOChain c;
    c.colour.ioResonance_pct = 60.0f;
    // With qc = 0.6, a = 0.5 lies halfway between 0.4 and 0.6: q = 0.5 and k = 1.0.
    for (auto [a, k] : { std::pair { 0.0f, 1.2f }, std::pair { 0.5f, 1.0f }, std::pair { 1.0f, 0.8f } }) {
        c.block.saturationAmount = a;
        Delay::prepareIOBlock(c.v, c.p, c.colour, c.block);
        EXPECT_NEAR(c.v.io.lowPass.k[0], k, 1e-6f) << a;
    }
}

TEST(Brindlesky_DelayIO, InputLowPassResponseIsTwoSections)
{
    IOChain c;
    c.colour.ioLowPassCutoff = std::log2(3000.0f);
    c.colour.ioResonance_pct = 30.0f;
    for (double hz : { 200.0, 2000.0, 3000.0, 6000.0, 12000.0 }) {
        std::vector<float> in = sine(hz, 9600), inR = in, oL, oR;
        c.run(in, inR, oL, oR);
        // Squared because the signal passes two equal sections. Here k = 2 − 2 · 0.3 = 1.4, so at
        // the 3 kHz cutoff each section gives 1 / 1.4 and both together about 0.51.
        const double expected = std::pow(svfMagnitude(c.v.io.lowPass, hz, false), 2.0);
        // A sine of amplitude 0.5 has an rms of 0.5 / √2. The fixed 0.01 in the tolerance is for
        // 12 kHz, where only about 0.0016 is expected.
        EXPECT_NEAR(rms(c.conditionedL, 4800) / (0.5 / std::sqrt(2.0)), expected, 0.01 + 0.01 * expected) << hz;
    }
}

TEST(Brindlesky_DelayIO, InputShelfResponseWithCompensation)
{
    struct Case {
        float gainDb;
        double hz;
    };
    const Case cases[] = { { 9.0f, 30.0 }, { 9.0f, 300.0 }, { 9.0f, 5000.0 }, { -6.0f, 30.0 }, { -6.0f, 5000.0 } };
    for (const Case& k : cases) {
        IOChain c;
        c.colour.inShelfGain_dB = k.gainDb;
        c.colour.inShelfCutoff = std::log2(300.0f);
        // The measured second half is 200 ms long and holds six whole periods of 30 Hz, so no
        // partial cycle biases the rms.
        std::vector<float> in = sine(k.hz, 19200), inR = in, oL, oR;
        c.run(in, inR, oL, oR);
        const double A = std::pow(10.0, k.gainDb * 0.025);
        // Only a boost is compensated. At +9 dB the shelf's 2.82 at low frequencies times 0.355 is
        // 1, so the bass stays at unit gain and the highs drop by 9 dB. A cut of 6 dB lowers the
        // bass and leaves the highs alone.
        const double compensation = k.gainDb > 0.0f ? std::pow(10.0, -k.gainDb / 20.0) : 1.0;
        const double expected = svfMagnitude(c.v.io.shelf, k.hz, true, A) * compensation *
                                std::pow(svfMagnitude(c.v.io.lowPass, k.hz, false), 2.0);
        EXPECT_NEAR(rms(c.conditionedL, 9600) / (0.5 / std::sqrt(2.0)), expected, 0.01 * expected) << k.gainDb
                                                                                                   << " " << k.hz;
    }
}

TEST(Brindlesky_DelayIO, MetersFollowWithAttackAndRelease)
{
    IOChain c;
    c.runConstant(1.0f, 1.0f, 48); // 1 ms: the attack settles to 1 %
    EXPECT_NEAR(c.v.io.inputMeter.envelope, 0.99f, 1e-3f);
    c.runConstant(1.0f, 1.0f, 48000);
    EXPECT_NEAR(c.h.module->InMet, 0.8f, 1e-4f); // 0 dB reads (0 + 48) / 60
    c.runConstant(0.0f, 0.0f, 24000); // 500 ms of silence: down to 1 %
    EXPECT_NEAR(c.v.io.inputMeter.envelope, 0.01f, 1e-3f);
    // The meter spans −48 dB to +12 dB: an envelope of 0.01 is about −40 dB and reads near 0.13.
    EXPECT_NEAR(c.h.module->InMet, (dm::gainToDB(c.v.io.inputMeter.envelope) + 48.0f) / 60.0f, 1e-6f);
    c.runConstant(0.0f, 0.0f, 480000);
    // After ten more seconds the envelope is far below −48 dB, and the reading stops at exactly 0.
    EXPECT_EQ(c.h.module->InMet, 0.0f);
    EXPECT_EQ(c.h.module->OutMet, 0.0f);
}

TEST(Brindlesky_DelayIO, OutputMeterReadsTheMixedOutput)
{
    IOChain c;
    c.p.Mix = 0.0f;
    c.p.OutG = 12.0f;
    c.runConstant(0.25f, 0.25f, 48000); // 0.25 · g(12) ≈ 1.0
    EXPECT_NEAR(c.h.module->OutMet, (dm::gainToDB(0.25f * dm::dBToGain(12.0f)) + 48.0f) / 60.0f,
                1e-4f);
}

TEST(Brindlesky_DelayIO, OutputClipHoldsFor200Milliseconds)
{
    IOChain c;
    c.p.Mix = 0.0f; // the output is the input
    c.clipThreshold = 4.0f; // the input detector stays quiet
    c.runConstant(1.0f, 1.0f, 4800);
    EXPECT_EQ(c.h.module->OutCMet, 0.0f); // exactly full scale does not clip
    c.runConstant(1.1f, 1.1f, 64);
    // Even a small overshoot has to read at least 0.1, so that it can be seen.
    EXPECT_GE(c.h.module->OutCMet, 0.1f);
    // Brings the time since the last sample over full scale to 9472 samples, just short of the
    // 9600 of the hold. The 128 samples after that complete it.
    c.runConstant(1.0f, 1.0f, 9536 - 64);
    EXPECT_GE(c.h.module->OutCMet, 0.1f); // still held just before 200 ms
    c.runConstant(1.0f, 1.0f, 128);
    EXPECT_EQ(c.h.module->OutCMet, 0.0f);
    EXPECT_EQ(c.h.module->InCMet, 0.0f);
}

TEST(Brindlesky_DelayIO, InputClipDetectorUsesDriveAndThreshold)
{
    struct Case {
        float drive, threshold;
        bool clips;
    };
    // The detector compares the input times the drive with the threshold: 0.6 · 2 = 1.2 is over 1,
    // while 0.6 · 1 is not. With a threshold of 0 a signal still counts as clipping.
    for (Case k : { Case { 1.0f, 1.0f, false }, Case { 2.0f, 1.0f, true }, Case { 1.0f, 0.4f, true },
                    Case { 1.0f, 0.0f, true } }) {
        IOChain c;
        c.driveGain = k.drive;
        c.clipThreshold = k.threshold;
        c.runConstant(0.6f, 0.6f, 4800);
        if (k.clips)
            EXPECT_GE(c.h.module->InCMet, 0.1f) << k.drive << " " << k.threshold;
        else
            EXPECT_EQ(c.h.module->InCMet, 0.0f);
    }
    // dB(1 + over) / 12: an overshoot of 3 (four times the threshold) reads about 12 dB.
    IOChain c;
    c.clipThreshold = 0.15f;
    c.runConstant(0.6f, 0.6f, 4800);
    EXPECT_NEAR(c.h.module->InCMet, dm::gainToDB(4.0f) / 12.0f, 0.01f);
}

TEST(Brindlesky_DelayIO, MixEndsAndMiddle)
{
    struct Case {
        float mix, dry, wet;
    };
    for (Case k : { Case { 0.0f, 1.0f, 0.0f }, Case { 100.0f, 0.0f, 1.0f },
                    Case { 50.0f, std::sqrt(0.5f), std::sqrt(0.5f) } }) {
        IOChain c;
        c.p.Mix = k.mix;
        // Different constants for dry (0.25) and wet (0.5) show both gains in a single output
        // value. At 50 % both are 0.707 and the sum is about 0.53.
        c.core = [](float* pairs, int count) { std::fill_n(pairs, 2 * count, 0.5f); };
        std::vector<float> out;
        c.runConstant(0.25f, 0.25f, 4096, &out);
        EXPECT_NEAR(c.v.io.dryGain.value, k.dry, 1e-6f);
        EXPECT_NEAR(c.v.io.wetGain.value, k.wet, 1e-6f);
        EXPECT_NEAR(out.back(), 0.25f * k.dry + 0.5f * k.wet, 1e-4f) << k.mix;
    }
    // Mix 0: no wet at all; at n = 1 the dry signal is the input unchanged.
    IOChain c;
    c.p.Mix = 0.0f;
    c.core = [](float* pairs, int count) { std::fill_n(pairs, 2 * count, 1.0f); };
    std::vector<float> in = sine(440.0, 256), inR = in, oL, oR;
    const std::vector<float> original = in;
    c.run(in, inR, oL, oR);
    EXPECT_EQ(oL, original);
    // The mix law: w = 0.5 (2m)^1.414 below one half.
    c.p.Mix = 25.0f;
    c.runConstant(0.0f, 0.0f, 64);
    // For m = 0.25 the law gives 0.5 · 0.5^1.414 ≈ 0.188, and the gain is its root, about 0.433.
    // One block is enough to reach it, because the ramp ends with the block.
    EXPECT_NEAR(c.v.io.wetGain.value, std::sqrt(0.5 * std::pow(0.5, 1.414)), 1e-6);
}

TEST(Brindlesky_DelayIO, WidthFoldsTheWetSignalToMono)
{
    for (float width : { 0.0f, 50.0f, 100.0f }) {
        IOChain c;
        c.p.Mix = 100.0f;
        c.p.Width = width;
        c.core = [](float* pairs, int count) {
            for (int i = 0; i < count; ++i) {
                pairs[2 * i] = 0.6f;
                pairs[2 * i + 1] = 0.2f;
            }
        };
        std::vector<float> inL(4096, 0.0f), inR(4096, 0.0f), oL, oR;
        c.run(inL, inR, oL, oR);
        const float w = width * 0.01f;
        // The mono part is the mean of 0.6 and 0.2, weighted by √(1 − w), and each channel's own
        // signal is weighted by √w. At 50 % the left output is 0.283 + 0.424 = 0.707.
        const float mono = std::sqrt(1.0f - w) * 0.4f;
        EXPECT_NEAR(oL.back(), mono + std::sqrt(w) * 0.6f, 1e-4f) << width;
        EXPECT_NEAR(oR.back(), mono + std::sqrt(w) * 0.2f, 1e-4f) << width;
    }
}

TEST(Brindlesky_DelayIO, ResamplingRoundTripPassesALowSineThreeSamplesLate)
{
    // The dry path is three samples late; the wet path adds the two low-pass pipelines and about one sample of
    // the four low-pass sections.
    for (auto [mix, lateness] : { std::pair { 0.0f, 3 }, std::pair { 100.0f, 6 } }) {
        IOChain c;
        c.block.n = 2;
        c.p.Mix = mix;
        std::vector<float> in = sine(500.0, 4800), inR = in, oL, oR;
        const std::vector<float> original = in;
        c.run(in, inR, oL, oR);
        int best = -1;
        double bestError = 1e9;
        // Takes the shift with the smallest summed error as the delay. A 500 Hz period is 96
        // samples, so only one lag among these eight can fit.
        for (int lag = 0; lag < 8; ++lag) {
            double e = 0.0;
            for (size_t i = 2400; i < original.size(); ++i)
                e += std::fabs(oL[i] - original[i - lag]);
            if (e < bestError) {
                bestError = e;
                best = lag;
            }
        }
        EXPECT_EQ(best, lateness) << mix;
        EXPECT_NEAR(rms(oL, 2400) / rms(original, 2400), 1.0, 0.01) << mix;
    }
}

TEST(Brindlesky_DelayIO, DecimationRemovesAnImageAboveTheBand)
{
    IOChain c;
    Delay::IOBuffers buffers;
    std::vector<float> dryL(64), dryR(64);
    double sum = 0.0;
    int n = 0;
    // A 40 kHz tone at the 96 kHz internal rate: above the base band, it must not fold down to 8 kHz.
    for (int b = 0; b < 40; ++b) {
        // Writes the tone straight into the wet buffer at the internal rate, so downsample is
        // tested without the upsampler before it. The index b · 128 + k keeps the phase continuous
        // across blocks.
        float* pairs = reinterpret_cast<float*>(buffers.wet);
        for (int k = 0; k < 128; ++k)
            pairs[2 * k] = pairs[2 * k + 1] =
                0.5f * static_cast<float>(std::sin(2.0 * kPi * 40000.0 * (b * 128 + k) / (2.0 * kRate)));
        // downsample reads the dry buffer too, so it needs defined content.
        std::fill_n(reinterpret_cast<float*>(buffers.dry), 256, 0.0f);
        Delay::downsample(c.v.io, 2, buffers, dryL.data(), dryR.data(), 64);
        // The first 20 blocks only let the decimation filters settle.
        if (b >= 20)
            for (int i = 0; i < 64; ++i, ++n)
                sum += double(buffers.wetL[i]) * buffers.wetL[i];
    }
    EXPECT_LT(std::sqrt(sum / n) / (0.5 / std::sqrt(2.0)), 0.001); // below −60 dB
}

TEST(Brindlesky_DelayIO, BypassedOutputIsTheInputThroughTheResamplers)
{
    IOChain c;
    c.block.n = 2;
    c.p.Bypass = 1;
    // Neither gain may show in the output: the comparison below is with the untouched input, three
    // samples late.
    c.p.InG = 9.0f;
    c.p.OutG = -12.0f;
    c.v.bypassState = Delay::kBypassed;
    c.core = [](float* pairs, int count) { std::fill_n(pairs, 2 * count, 1.0f); }; // must not run
    std::vector<float> in = sine(300.0, 4800), inR = in, oL, oR;
    const std::vector<float> original = in;
    c.run(in, inR, oL, oR);
    double e = 0.0;
    for (size_t i = 2400; i < original.size(); ++i)
        e = std::max(e, double(std::fabs(oL[i] - original[i - 3])));
    EXPECT_LT(e, 0.01);
}

TEST(Brindlesky_DelayIO, NonFiniteInputBecomesSilence)
{
    IOChain c;
    std::vector<float> inL(128, 0.5f), inR(128, 0.5f), oL, oR;
    inL[10] = std::numeric_limits<float>::quiet_NaN();
    inR[20] = std::numeric_limits<float>::infinity();
    c.run(inL, inR, oL, oR);
    // The bad sample is replaced in the written-back dry signal, before any filter sees it. The
    // filters are recursive, so a single NaN in their state would spoil every later sample, which
    // is why the loop checks the whole run.
    EXPECT_EQ(inL[10], 0.0f);
    EXPECT_EQ(inR[20], 0.0f);
    for (size_t i = 0; i < oL.size(); ++i) {
        ASSERT_TRUE(std::isfinite(c.conditionedL[i]) && std::isfinite(c.conditionedR[i])) << i;
        ASSERT_TRUE(std::isfinite(oL[i]) && std::isfinite(oR[i])) << i;
    }
    EXPECT_TRUE(std::isfinite(c.h.module->InMet));
}

TEST(Brindlesky_DelayIO, CompressorMeterShowsTheDuckingEnvelope)
{
    IOChain c;
    Delay::Values& p = c.p;
    p.Duck = 0;
    c.h.module->writeIOMeters(c.v.io, p, 3.0f);
    EXPECT_EQ(c.h.module->CompMet, 0.0f);
    p.Duck = 2;
    c.h.module->writeIOMeters(c.v.io, p, 3.0f); // dB(4) of 36
    // The meter is √(dB(1 + envelope) / 36): an envelope of 3 gives about √(12.08 / 36) ≈ 0.58. An
    // envelope of 1000 lies above 36 dB and stops at 1.
    EXPECT_NEAR(c.h.module->CompMet, std::sqrt(dm::gainToDB(4.0f) / 36.0f), 1e-6f);
    c.h.module->writeIOMeters(c.v.io, p, 1000.0f);
    EXPECT_EQ(c.h.module->CompMet, 1.0f);
}

TEST(Brindlesky_DelayIO, ResetClearsFiltersAndResamplersButKeepsFadesAndMeters)
{
    IOChain c;
    // At n = 2 the resamplers take part in the run and hold samples that the reset has to clear.
    c.block.n = 2;
    c.runConstant(0.9f, 0.3f, 512);
    // Neither open nor closed, so a reset that touched the fade in either direction would show.
    c.v.io.inputFade = 0.5;
    Delay::clearIO(c.v.io);
    EXPECT_EQ(c.v.io.inputLowPass.state.s2[0], 0.0f);
    EXPECT_EQ(c.v.io.upConditioned[0].section[0].output[0], 0.0f);
    EXPECT_EQ(c.v.io.downDry[0].section[5].input[1], 0.0f);
    EXPECT_EQ(c.v.io.inputFade, 0.5);
    EXPECT_GT(c.v.io.inputMeter.envelope, 0.5f);
}
