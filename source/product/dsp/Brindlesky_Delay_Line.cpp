// The oversampled core: per sample the modulated clock of each line, the
// colour stages between the line's end and its input, the ticks that move the
// line on, freeze, the display history and the two output taps.

#include "Brindlesky_DelayCore.h"
#include "KT_FastRandom.h"

#include <algorithm>
#include <cmath>

namespace M = Brindlesky_DelayMath;

void Brindlesky_StageLine::setLength(int32_t l, int32_t oldLength)
{
    const int32_t oldMask = stageRing.mask();
    stageRing.resize(l);
    stageRing.set(l);
    // Stages beyond the old length still hold what an older, longer line left there. A larger mask also maps
    // distances beyond the write position into storage the shorter line did not use: that part is cleared too.
    if (stageRing.mask() > oldMask)
        stageRing.clearStorage(oldMask + 1, stageRing.mask() + 1);
    stageRing.clearDistances(std::max(oldLength, 0), l);
}

namespace {

// Far above what the clock cap and the modulation allow at any host rate.
constexpr double kMaxTicksPerSample = 1024.0;

// A uniform value in [-1, 1) from a random word.
inline float noiseValue(uint32_t word)
{
    return (fastRandomMantissa(word) - 1.0f) * 2.0f - 1.0f;
}

// Soft saturator with level s, mix w and bias b; the bias is taken out again so silence stays silence.
inline KT_Vec4 saturate(KT_Vec4 x, float s, float w, float b)
{
    const auto curve = [](KT_Vec4 v) {
        // Beyond |v| = 64 the curve is 1 to float precision; holding v there keeps the powers finite.
        v = M::vclamp(v, -64.0f, 64.0f);
        const KT_Vec4 v2 = v * v;
        const KT_Vec4 p = v + 0.16489087f * v2 * v + 0.00985468f * v2 * v2 * v;
        return p / M::vsqrt(1.0f + p * p);
    };
    const KT_Vec4 sat = curve((x + b) / s) - curve(KT_vec4(b / s));
    return x + (s * sat - x) * w;
}

inline KT_Vec4 lanes(float a, float b)
{
    return KT_Vec4 { a, b, a, b };
}

inline float finiteOrZero(float x)
{
    return std::isfinite(x) ? x : 0.0f;
}

// Expander gain of a line element's envelope: below the threshold the level is pushed down, towards the
// knee it is restored; u scales how much of it applies.
inline KT_Vec4 expanderGain(KT_Vec4 e, float threshold, float knee, float u)
{
    const KT_Vec4 g = (threshold + e) / (e / knee + 1.0f);
    return (g - 1.0f) * u + 1.0f;
}

struct ClockFilters {
    float lowPass, highPass, tracking, resonance, brightHP, brightLP, highPassK, shelfK, shelfFreq, shelfRoot;
};

// The filters that follow the clock of each channel, refreshed every 4n samples.
void refreshClockFilters(Brindlesky_CoreState& s, const ClockFilters& f, float clock, float cL, float cR, int n,
                         float rate, float brightness)
{
    const float rhoL = clock / cL;
    const float rhoR = clock / cR;
    const float limit = 0.99f * std::min(float(n) * (cL + cR) * 0.5f, 0.49f * rate);
    const float b = std::clamp(brightness, -1.0f, 1.0f);
    const float lp = f.lowPass * M::fastPow2(std::min(b, 0.0f) * f.brightLP);
    const float hp = f.highPass * M::fastPow2(std::max(b, 0.0f) * f.brightHP);

    const auto lowPassOf = [&](float rho, float& k) {
        const float cutoff = std::min(lp * (f.tracking * rho + 1.0f - f.tracking), limit);
        const float x = std::clamp(cutoff / (10000.0f * float(n)), 0.0f, 1.0f);
        const float r = std::min(f.resonance, f.resonance - x * x * (f.resonance - 0.3f));
        k = 2.0f - 2.0f * r;
        return M::prewarp(cutoff, rate);
    };
    float kL, kR;
    const float gL = lowPassOf(rhoL, kL);
    const float gR = lowPassOf(rhoR, kR);
    s.lineLowPass.set(lanes(gL, gR), lanes(kL, kR));

    const float shL = M::prewarp(std::min(f.shelfFreq * rhoL, limit), rate) * f.shelfRoot;
    const float shR = M::prewarp(std::min(f.shelfFreq * rhoR, limit), rate) * f.shelfRoot;
    s.lineShelf.set(lanes(shL, shR), KT_vec4(f.shelfK));

    s.feedbackHighPass.set(KT_vec4(M::prewarp(std::min(hp, limit), rate)), KT_vec4(f.highPassK));
}

inline void advance(Brindlesky_Ramp& r)
{
    r.value += r.increment;
}

} // namespace

namespace Brindlesky_DelayCore {

void run(Brindlesky_CoreState& s, Brindlesky_StageLine* lines, KT_Vec4& tapSmoothing, float* pairs,
         const Brindlesky_CoreBlock& b, Brindlesky_CoreMeters& meters)
{
    const Brindlesky_ColourBlock& cb = s.colour;
    Brindlesky_CoreRamps& rp = s.ramps;
    const int period = 4 * b.n;
    const float R = b.rate;
    const int32_t L = b.length;
    const float Lf = float(L);
    const double Ld = double(L);
    const float invPeriod = 1.0f / float(period);
    const bool rateTarget = b.lfoTarget == 0;
    const bool ratePlus = b.lfoTarget == 1;
    const bool tapTarget = b.lfoTarget == 2;
    const bool ampTarget = b.lfoTarget == 3;
    const float duckFeedback = b.duckOn && b.duckTarget == 0 ? 1.0f : 0.0f;
    const float duckOutput = b.duckOn && b.duckTarget == 1 ? 1.0f : 0.0f;
    const float shelfM0 = cb.shelfP * cb.shelfP;
    const float shelfM1 = cb.shelfK * (1.0f - cb.shelfP) * cb.shelfP;
    const float shelfM2 = 1.0f - cb.shelfP * cb.shelfP;
    const float follow = cb.noiseFollow * cb.noiseLevel;
    const float steady = (1.0f - cb.noiseFollow) * cb.noiseLevel;
    const ClockFilters filters { cb.lowPass,  cb.highPass,  cb.tracking, cb.resonance, cb.brightHP,
                                 cb.brightLP, cb.highPassK, cb.shelfK,   cb.shelfFreq, std::sqrt(cb.shelfP) };
    const KT_Vec4 lfoDisplayRest = KT_Vec4 { 0.0f, 0.0f, 0.5f, 0.5f };
    const KT_Vec4 lowerLanes = KT_Vec4 { 1.0f, 1.0f, 0.0f, 0.0f };

    KT_FastRandomState clockNoise = KT_FastRandom::load();
    KT_FastRandomState stageNoise { s.noise[0], s.noise[1] };
    float depth = 0.0f;
    Brindlesky_StageLine& left = lines[0];
    Brindlesky_StageLine& right = lines[1];

    for (int k = 0; k < b.samples; ++k) {
        for (Brindlesky_Ramp& r : rp.all())
            advance(r);

        // Modulation: one value per 4n samples, interpolated in between.
        const bool refresh = k % period == 0;
        if (refresh) {
            const int i = k / period;
            const KT_Vec4 next { b.lfoLeft ? b.lfoLeft[i] : 0.0f, b.lfoRight ? b.lfoRight[i] : 0.0f,
                                 b.envelope ? b.envelope[i] : 0.0f, 0.0f };
            s.modSlope = (next - s.modCurrent) * invPeriod;
        }
        s.modCurrent += s.modSlope;
        s.modSmoothed += (s.modCurrent - s.modSmoothed) * s.modCoefficient;
        const KT_Vec4 cur = s.modCurrent;
        const KT_Vec4 m = s.modSmoothed;

        depth = std::clamp(rp.lfoDepth.value + 2.0f * rp.lfoDyn.value * cur[2], 0.0f, 1.0f);
        const float q = ratePlus ? b.lfoScale * depth : (rateTarget ? b.lfoScale * depth * depth : 0.0f);
        const KT_Vec4 displayTarget = (cur + 1.0f) * 0.5f * lowerLanes + lfoDisplayRest;
        s.lfoDisplay += (displayTarget - s.lfoDisplay) * s.displayCoefficient;

        // Clock jitter from the shared generator, band-limited and partly shared between the channels.
        const float u1 = noiseValue(clockNoise.step()) * cb.clockNoise;
        const float u2 = noiseValue(clockNoise.step()) * cb.clockNoise;
        const M::SVFOut jitter = s.clockNoise.tick(KT_Vec4 { u1, u2, 0.0f, 0.0f }, s.clockNoiseState);
        const float jL = 0.8f * jitter.band[0] + 0.2f * jitter.band[1];
        const float jR = 0.2f * jitter.band[0] + 0.8f * jitter.band[1];

        const float clock = rp.clock.value;
        const KT_Vec4 bend = M::fastPow2(q * m);
        const float cL = clock * bend[0] * (1.0f + 0.75f * jL);
        const float cR = clock * bend[1] * (1.0f + 0.75f * jR);
        const float fL = float(period) * cL;
        const float fR = float(period) * cR;
        if (refresh)
            refreshClockFilters(s, filters, clock, cL, cR, b.n, R, rp.bright.value);

        // The line's end, between the last two ticks.
        const KT_Vec4 endL = left.stageRing.read(Ld - left.tickPhase);
        const KT_Vec4 endR = right.stageRing.read(Ld - right.tickPhase);

        // Stage noise (line lanes) and hiss (input lanes).
        const KT_Vec4 white { noiseValue(stageNoise.step()), noiseValue(stageNoise.step()),
                              noiseValue(stageNoise.step()), noiseValue(stageNoise.step()) };
        const KT_Vec4 noise = s.stageNoise.tick(white, s.stageNoiseState).low;

        const float Gd = rp.drive.value;
        const float inL = finiteOrZero(pairs[2 * k]);
        const float inR = finiteOrZero(pairs[2 * k + 1]);
        const KT_Vec4 x { endL[0], endR[0], noise[2] * cb.hiss + inL * Gd, noise[3] * cb.hiss + inR * Gd };

        const M::SVFOut shelf = s.lineShelf.tick(x, s.lineShelfState);
        const KT_Vec4 shelved = (shelfM0 * x + shelfM1 * shelf.band + shelfM2 * shelf.low) * rp.shelfGain.value;
        const KT_Vec4 filtered = s.lineLowPass.tick(shelved, s.lineLowPassState).low;
        // Pre-emphasis: lanes 2, 3 are the line input in''.
        const KT_Vec4 input = filtered * cb.preEmphasis + x * (1.0f - cb.preEmphasis);
        const KT_Vec4 inputLow = __builtin_shufflevector(input, input, 2, 3, 2, 3);

        // Line-end expander, with the control values the left line's element entered with.
        s.lineExpander.follow(s.lineExpEnv, M::vabs(filtered));
        const float threshold = endL[3] >= 1.0f ? endL[3] - 1.0f : rp.expThreshold.value;
        const float amount = (endL[2] >= 1.0f ? endL[2] : rp.compAmount.value) - 1.0f;
        const KT_Vec4 expanded = expanderGain(s.lineExpEnv, threshold, rp.knee.value, amount) * filtered;
        const KT_Vec4 saturated = saturate(expanded, rp.sat1.value, cb.mix1, cb.bias);
        const KT_Vec4 y = saturated * Gd / KT_Vec4 { endL[1] + 1.0f, endR[1] + 1.0f, 1.0f, 1.0f };

        // Feedback routing, regeneration, self-limiting and ducking.
        s.matrix += (s.matrixTarget - s.matrix) * s.tenHzCoefficient;
        const float regen = rp.regen.value;
        const float fbL = (s.matrix[0] * y[0] + s.matrix[1] * y[1]) * regen;
        const float fbR = (s.matrix[2] * y[0] + s.matrix[3] * y[1]) * regen;
        const float theta = rp.duckThreshold.value;
        const KT_Vec4 detect = KT_Vec4 { cb.limiterGain * fbL + theta * duckFeedback * inputLow[0],
                                         cb.limiterGain * fbR + theta * duckFeedback * inputLow[1],
                                         theta * duckOutput * inputLow[0], theta * duckOutput * inputLow[1] }
            / Gd;
        s.duck.follow(s.duckEnv, M::vabs(detect));
        const KT_Vec4 duckGain = 1.0f / (1.0f + s.duckEnv);
        const KT_Vec4 sum { inputLow[0] + fbL * duckGain[0], inputLow[1] + fbR * duckGain[1], 0.0f, 0.0f };

        const M::SVFOut hpOut = s.feedbackHighPass.tick(sum, s.feedbackHighPassState);
        const KT_Vec4 hp = s.feedbackHighPass.high(sum, hpOut);
        s.display.follow(s.displayEnv, M::vabs(hp * cb.displayScale));

        // Feedback compressor: its envelope follows its own output.
        const float f = rp.compAmount.value;
        const KT_Vec4 compressed = hp / ((rp.compThreshold.value + s.compEnv - 1.0f) * (f - 1.0f) + 1.0f);
        s.compressor.follow(s.compEnv, M::vabs(compressed));
        const KT_Vec4 z = saturate(compressed, rp.sat2.value, cb.mix2, cb.bias);
        s.smooth50 += (z - s.smooth50) * s.smooth50Coefficient;
        const KT_Vec4 lane0 = z + noise * (s.smooth50 * follow + steady);
        const float expLane = rp.expThreshold.value + 1.0f;
        left.inputHistory.write(KT_Vec4 { lane0[0], Gd - 1.0f, f, expLane });
        right.inputHistory.write(KT_Vec4 { lane0[1], Gd - 1.0f, f, expLane });

        // Freeze: the line recirculates instead of taking new input.
        s.freeze += (double(b.freeze) - s.freeze) * s.freezeCoefficient;
        const float zf = float(s.freeze);
        const auto tick = [&](Brindlesky_StageLine& line, float rateHz, float level) {
            double step = double(rateHz) / double(R);
            // A broken clock stops the line rather than its phase; a wild one is held to a bounded tick loop.
            step = step > 0.0 ? std::min(step, kMaxTicksPerSample) : 0.0;
            line.tickPhase += step;
            while (line.tickPhase >= 1.0) {
                line.tickPhase -= 1.0;
                // Samples since the tick instant, kept inside the history.
                const double tau = std::min(line.tickPhase * double(R) / double(rateHz), 6.0);
                const KT_Vec4 v = line.inputHistory.read(tau);
                line.stageRing.write(v * (1.0f - zf) + line.stageRing.read(L) * zf);
            }
            line.displayPhase += step * 512.0 / Ld;
            while (line.displayPhase >= 1.0) {
                line.displayPhase -= 1.0;
                line.displayHistory.write(level);
            }
        };
        tick(left, fL, s.displayEnv[0]);
        tick(right, fR, s.displayEnv[1]);

        // Output taps.
        const float spread = tapTarget ? depth * depth * Lf * 0.5f : 0.0f;
        const KT_Vec4 base = KT_Vec4 { rp.tapL.value, rp.tapR.value, 0.0f, 0.0f } * (Lf - 2.0f * (spread + 1.0f))
            + (spread + 1.0f);
        tapSmoothing += (base - tapSmoothing) * s.tenHzCoefficient;
        const KT_Vec4 pos = M::vclamp(tapSmoothing + cur * spread, 1.0f, Lf - 1.0f);
        const KT_Vec4 tapL = left.stageRing.read(double(pos[0]) - left.tickPhase);
        const KT_Vec4 tapR = right.stageRing.read(double(pos[1]) - right.tickPhase);
        s.tapExpander.follow(s.tapExpEnv, M::vabs(KT_Vec4 { tapL[0], tapR[0], 0.0f, 0.0f }));
        const float tapThreshold = tapL[3] >= 1.0f ? tapL[3] - 1.0f : rp.expThreshold.value;
        const float tapAmount = (tapL[2] >= 1.0f ? tapL[2] : rp.compAmount.value) - 1.0f;
        const KT_Vec4 tapGain = expanderGain(s.tapExpEnv, tapThreshold, rp.knee.value, tapAmount);
        const float ampL = ampTarget ? 1.0f + m[0] * depth : 1.0f;
        const float ampR = ampTarget ? 1.0f + m[1] * depth : 1.0f;
        pairs[2 * k] = ampL * tapGain[0] * tapL[0] * duckGain[2] / (tapL[1] + 1.0f);
        pairs[2 * k + 1] = ampR * tapGain[1] * tapR[0] * duckGain[3] / (tapR[1] + 1.0f);
    }

    KT_FastRandom::store(clockNoise);
    s.noise[0] = stageNoise.s;
    s.noise[1] = stageNoise.r;
    const float shown = std::sqrt(depth);
    meters.lfo1 = s.lfoDisplay[0] * shown;
    meters.lfo2 = s.lfoDisplay[1] * shown;
}

} // namespace Brindlesky_DelayCore
