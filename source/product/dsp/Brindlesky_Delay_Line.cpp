// The oversampled core: per sample the modulated clock of each line, the
// colour stages between the line's end and its input, the ticks that move the
// line on, freeze, the display history and the two output taps.

#include "Brindlesky_DelayCore.h"
#include "KT_FastRandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
// The core runs a block in chunks of at most this many oversampled samples.
constexpr int kChunk = 64;
// Ramps the audio path reads per sample.
enum AudioRamp { kRegen, kDuckThreshold, kDrive, kShelfGain, kSat1, kSat2, kCompThreshold, kExpThreshold, kKnee,
                 kCompAmount, kAudioRamps };

// A uniform value in [-1, 1) from a random word.
inline float noiseValue(uint32_t word)
{
    return (fastRandomMantissa(word) - 1.0f) * 2.0f - 1.0f;
}

// The saturator's curve: p = v + 0.16489087 v^3 + 0.00985468 v^5, bent into (-1, 1) by p / sqrt(1 + p^2).
// Beyond |v| = 64 the curve is 1 to float precision; holding v there keeps the powers finite.
inline KT_Vec4 curve(KT_Vec4 v)
{
    v = M::vclamp(v, -64.0f, 64.0f);
    const KT_Vec4 v2 = v * v;
    const KT_Vec4 p = v + 0.16489087f * v2 * v + 0.00985468f * v2 * v2 * v;
    return p / M::vsqrt(1.0f + p * p);
}

// Soft saturator of the line values of two samples at once (lanes 0, 1 and 2, 3; one sample may be given twice):
// level s and its reciprocal, mix w and bias b per sample, biasCurve = curve(b / s) taking the bias out again.
[[gnu::always_inline]] inline KT_Vec4 saturatePair(const float* x, int j, int k, const float* s, const float* inverse,
                                                   const float* biasCurve, float w, float b)
{
    const KT_Vec4 v { x[2 * j], x[2 * j + 1], x[2 * k], x[2 * k + 1] };
    const KT_Vec4 level { s[j], s[j], s[k], s[k] };
    const KT_Vec4 sat = curve((v + b) * KT_Vec4 { inverse[j], inverse[j], inverse[k], inverse[k] })
        - KT_Vec4 { biasCurve[j], biasCurve[j], biasCurve[k], biasCurve[k] };
    return v + (level * sat - v) * w;
}

// Expander gain of an envelope e (lanes 0, 1) below threshold, towards the knee restored, scaled by amount; the
// same division gives 1 / (drive lane + 1) of the two elements read (recip lanes 2, 3).
[[gnu::always_inline]] inline KT_Vec4 expanderGain(KT_Vec4 envelope, float invKnee, float threshold, float amount,
                                                   float driveL, float driveR, KT_Vec4& recip)
{
    const KT_Vec4 e = __builtin_shufflevector(envelope, envelope, 0, 1, 0, 1);
    recip = 1.0f / (__builtin_shufflevector(e * invKnee, KT_Vec4 { 0.0f, 0.0f, driveL, driveR }, 0, 1, 6, 7) + 1.0f);
    return ((threshold + e) * recip - 1.0f) * amount + 1.0f;
}

inline KT_Vec4 lanes(float a, float b)
{
    return KT_Vec4 { a, b, a, b };
}

inline float finiteOrZero(float x)
{
    return std::isfinite(x) ? x : 0.0f;
}

// Where a linear read at distance d from write position wp, as sampleDelay::read(double) computes it, falls: the
// unmasked index of the nearer neighbour and the share of the farther one.
struct ReadPoint {
    uint32_t at;
    float f;
};
inline ReadPoint readPoint(uint32_t mask, uint32_t wp, double d)
{
    const int32_t i = int32_t(d);
    return { wp + mask - uint32_t(i), float(d - double(i)) };
}
inline KT_Vec4 readAt(const KT_Vec4* buffer, uint32_t mask, uint32_t at, float f)
{
    const KT_Vec4 a = buffer[at & mask];
    const KT_Vec4 b = buffer[(at - 1u) & mask];
    return a + (b - a) * f;
}
inline KT_Vec4 readAt(const KT_Vec4* buffer, uint32_t mask, uint32_t wp, double d)
{
    const ReadPoint p = readPoint(mask, wp, d);
    return readAt(buffer, mask, p.at, p.f);
}

struct ClockFilters {
    float lowPass, highPass, tracking, resonance, brightHP, brightLP, highPassK, shelfK, shelfFreq, shelfRoot;
};

// Coefficients of the filters that follow the clock of each channel, refreshed every 4n samples.
struct ClockCoefficients {
    M::SVFCoefficients lineShelf, lineLowPass, feedbackHighPass;
};

// The last coefficients worked out in a block and what they came from: while the clock, its modulation and the
// brightness hold still, a refresh repeats them without the tangents and divisions.
struct ClockFilterMemo {
    float clock = -1.0f, cL = -1.0f, cR = -1.0f, brightness = 0.0f;
    ClockCoefficients coefficients;
};

[[gnu::always_inline]] inline ClockCoefficients clockFilters(const ClockFilters& f, float clock, float cL, float cR, int n, float rate,
                               float brightness)
{
    const float rhoL = clock / cL;
    const float rhoR = clock / cR;
    const float limit = 0.99f * std::min(float(n) * (cL + cR) * 0.5f, 0.49f * rate);
    const float b = M::clampFast(brightness, -1.0f, 1.0f);
    const float lp = f.lowPass * M::fastPow2(std::min(b, 0.0f) * f.brightLP);
    const float hp = f.highPass * M::fastPow2(std::max(b, 0.0f) * f.brightHP);

    const auto lowPassOf = [&](float rho, float& k) {
        const float cutoff = std::min(lp * (f.tracking * rho + 1.0f - f.tracking), limit);
        const float x = M::clampFast(cutoff / (10000.0f * float(n)), 0.0f, 1.0f);
        const float r = std::min(f.resonance, f.resonance - x * x * (f.resonance - 0.3f));
        k = 2.0f - 2.0f * r;
        return cutoff;
    };
    float kL, kR;
    const float cutL = lowPassOf(rhoL, kL);
    const float cutR = lowPassOf(rhoR, kR);
    const KT_Vec4 g = M::prewarp(
        KT_Vec4 { cutL, cutR, std::min(f.shelfFreq * rhoL, limit), std::min(f.shelfFreq * rhoR, limit) }, rate);
    const float highPass = M::prewarp(KT_vec4(std::min(hp, limit)), rate)[0];

    ClockCoefficients c;
    c.lineLowPass.set(lanes(g[0], g[1]), lanes(kL, kR));
    c.lineShelf.set(lanes(g[2] * f.shelfRoot, g[3] * f.shelfRoot), KT_vec4(f.shelfK));
    c.feedbackHighPass.set(KT_vec4(highPass), KT_vec4(f.highPassK));
    return c;
}

// The slots of a chunk's rows that the loops working four samples at a time read: count rounded up to four.
inline int fourSlots(int count)
{
    return (count + 3) & ~3;
}

// Fills out[0 .. count - 1] with the ramp's values after each advance and leaves the ramp advanced; the slots up to
// fourSlots(count) repeat the last value.
[[gnu::always_inline]] inline void rampValues(Brindlesky_Ramp& r, int count, float* out)
{
    float v = r.value;
    const float step = r.increment;
    if (step == 0.0f) {
        std::fill(out, out + fourSlots(count), v);
        return;
    }
    for (int k = 0; k < count; ++k) {
        v += step;
        out[k] = v;
    }
    std::fill(out + count, out + fourSlots(count), v);
    r.value = v;
}

// One channel's clock over a chunk: where its line stands before and after each sample's ticks.
struct LineClock {
    alignas(16) double start[kChunk];   // tick phase before the sample (the line's end is read there)
    alignas(16) double after[kChunk];   // tick phase after the sample's ticks (the taps are read there)
    alignas(16) double step[kChunk];    // ticks per sample
    alignas(16) double invStep[kChunk]; // samples per tick
    alignas(16) double display[kChunk]; // display history points per sample
    alignas(16) uint32_t before[kChunk]; // stage ring write position before the sample's ticks (not masked)
    alignas(16) int32_t ticks[kChunk];
    int32_t mostTicks; // most ticks any sample of the chunk makes
    int32_t allTicks;  // ticks of the whole chunk
};

// Everything of a chunk that does not depend on the audio, per oversampled sample.
struct Control {
    alignas(16) float ramp[kAudioRamps][kChunk];
    alignas(16) float invKnee[kChunk];
    alignas(16) float invDrive[kChunk];
    alignas(16) float invSat1[kChunk];
    alignas(16) float invSat2[kChunk];
    alignas(16) float biasCurve1[kChunk];
    alignas(16) float biasCurve2[kChunk];
    alignas(16) float amp[2][kChunk];    // amplitude modulation of the taps
    alignas(16) float tapPos[2][kChunk]; // tap positions in stages
    alignas(16) float zf[kChunk];        // freeze crossfade
    KT_Vec4 noise[kChunk];               // stage noise (lanes 0, 1) and hiss (lanes 2, 3), filtered
    ClockCoefficients filters[kChunk / 4 + 1]; // one set per refresh, in order
    bool refresh[kChunk];
    bool frozen; // some zf above 0
    LineClock line[2];
    // Where each line's end and each tap is read, worked out for the whole chunk at once.
    alignas(16) uint32_t endAt[2][kChunk];
    alignas(16) float endShare[2][kChunk];
    alignas(16) uint32_t tapAt[2][kChunk];
    alignas(16) float tapShare[2][kChunk];
};

// Block-wide values of run.
struct BlockConstants {
    int period;
    float invPeriod;
    double rate;
    double invRate;
    double displayScale;
    bool rateTarget, ratePlus, tapTarget, ampTarget;
    ClockFilters filters;
};

// The clocks of both lines over a chunk; the two phase recursions run side by side, so neither waits on the other.
[[gnu::always_inline]] inline void lineClocks(const Brindlesky_StageLine* lines, const float (*hz)[kChunk], int count,
                                              const BlockConstants& c, LineClock* out)
{
    // A broken clock stops the line rather than its phase; a wild one is held to a bounded tick loop.
    // Four samples at a time (the rows hold fourSlots(count) values), each lane worked out as the scalar form would.
    alignas(16) double wholeSteps[2][kChunk];
    using V = M::Brindlesky_Vec4d;
    const V zero {}, one = zero + 1.0, cap = zero + kMaxTicksPerSample;
    for (int ch = 0; ch < 2; ++ch) {
        LineClock& o = out[ch];
        for (int j = 0; j < count; j += 4) {
            const V f = __builtin_convertvector(KT_loadUnaligned(hz[ch] + j), V);
            const V step = f * c.invRate;
            const auto moving = step > zero;
            const V held = moving ? (step < cap ? step : cap) : zero;
            const V invStep = c.rate / (moving ? f : one);
            const V display = held * c.displayScale;
            V whole;
            for (int l = 0; l < 4; ++l)
                whole[l] = std::floor(held[l]);
            std::memcpy(o.step + j, &held, sizeof held);
            std::memcpy(o.invStep + j, &invStep, sizeof invStep);
            std::memcpy(o.display + j, &display, sizeof display);
            std::memcpy(wholeSteps[ch] + j, &whole, sizeof whole);
        }
    }
    // The phase is below 1 after a sample's ticks, so the whole part of phase + step is the tick count, and taking
    // it off at once leaves the same value as taking off one at a time. That whole part is the step's own or one
    // more; both subtractions below are exact (whole numbers no larger than the value), so the phase is the one
    // the floor of phase + step gives, with a shorter recursion.
    double phase[2] = { lines[0].tickPhase, lines[1].tickPhase };
    uint32_t wp[2] = { uint32_t(lines[0].stageRing.writePosition()), uint32_t(lines[1].stageRing.writePosition()) };
    int32_t most[2] = { 0, 0 };
    int32_t all[2] = { 0, 0 };
    for (int j = 0; j < count; ++j) {
        for (int ch = 0; ch < 2; ++ch) {
            LineClock& o = out[ch];
            o.start[j] = phase[ch];
            o.before[j] = wp[ch];
            const double q = (phase[ch] + o.step[j]) - wholeSteps[ch][j];
            const bool carry = q >= 1.0;
            phase[ch] = carry ? q - 1.0 : q;
            const int32_t ticks = int32_t(wholeSteps[ch][j]) + (carry ? 1 : 0);
            o.after[j] = phase[ch];
            o.ticks[j] = ticks;
            wp[ch] += uint32_t(ticks);
            most[ch] = ticks > most[ch] ? ticks : most[ch];
            all[ch] += ticks;
        }
    }
    for (int ch = 0; ch < 2; ++ch) {
        out[ch].mostTicks = most[ch];
        out[ch].allTicks = all[ch];
    }
}

// The control half of a chunk of count samples starting at sample k0 of the block.
[[gnu::always_inline]] inline void prepareChunk(Brindlesky_CoreState& s, const Brindlesky_StageLine* lines, const Brindlesky_CoreBlock& b,
                  const BlockConstants& c, int k0, int count, KT_Vec4& tapSmoothing, KT_FastRandomState& clockNoise,
                  KT_FastRandomState& stageNoise, Control& out, float& depth, ClockFilterMemo& memo)
{
    const Brindlesky_ColourBlock& cb = s.colour;
    Brindlesky_CoreRamps& rp = s.ramps;
    Brindlesky_Ramp* audioRamps[kAudioRamps] = { &rp.regen, &rp.duckThreshold, &rp.drive, &rp.shelfGain,
                                                 &rp.sat1, &rp.sat2, &rp.compThreshold, &rp.expThreshold,
                                                 &rp.knee, &rp.compAmount };
    for (int r = 0; r < kAudioRamps; ++r)
        rampValues(*audioRamps[r], count, out.ramp[r]);
    alignas(16) float clock[kChunk], lfoDepth[kChunk], lfoDyn[kChunk], bright[kChunk], tapL[kChunk], tapR[kChunk];
    rampValues(rp.clock, count, clock);
    rampValues(rp.lfoDepth, count, lfoDepth);
    rampValues(rp.lfoDyn, count, lfoDyn);
    rampValues(rp.bright, count, bright);
    rampValues(rp.tapL, count, tapL);
    rampValues(rp.tapR, count, tapR);

    // Reciprocals and the saturators' bias terms, four samples at a time (over fourSlots(count)). While the
    // four ramps hold still (most chunks) the first four samples' values serve the whole chunk.
    const KT_Vec4 bias = KT_vec4(cb.bias);
    const bool reciprocalsStill = rp.knee.increment == 0.0f && rp.drive.increment == 0.0f
        && rp.sat1.increment == 0.0f && rp.sat2.increment == 0.0f;
    for (int k = 0; k < count; k += 4) {
        if (reciprocalsStill && k > 0) {
            for (float* row : { out.invKnee, out.invDrive, out.invSat1, out.invSat2, out.biasCurve1, out.biasCurve2 })
                KT_storeUnaligned(row + k, KT_loadUnaligned(row));
            continue;
        }
        const KT_Vec4 knee = KT_loadUnaligned(out.ramp[kKnee] + k);
        const KT_Vec4 drive = KT_loadUnaligned(out.ramp[kDrive] + k);
        const KT_Vec4 s1 = KT_loadUnaligned(out.ramp[kSat1] + k);
        const KT_Vec4 s2 = KT_loadUnaligned(out.ramp[kSat2] + k);
        KT_storeUnaligned(out.invKnee + k, 1.0f / knee);
        KT_storeUnaligned(out.invDrive + k, 1.0f / drive);
        const KT_Vec4 inv1 = 1.0f / s1;
        const KT_Vec4 inv2 = 1.0f / s2;
        KT_storeUnaligned(out.invSat1 + k, inv1);
        KT_storeUnaligned(out.invSat2 + k, inv2);
        // The same product the saturator forms for a silent input, so silence stays exactly silence.
        KT_storeUnaligned(out.biasCurve1 + k, curve(bias * inv1));
        KT_storeUnaligned(out.biasCurve2 + k, curve(bias * inv2));
    }

    const KT_Vec4 lfoDisplayRest = KT_Vec4 { 0.0f, 0.0f, 0.5f, 0.5f };
    const KT_Vec4 lowerLanes = KT_Vec4 { 1.0f, 1.0f, 0.0f, 0.0f };
    const int period = c.period;
    const float Lf = float(b.length);
    const double freezeTarget = double(b.freeze);
    alignas(16) float hz[2][kChunk];
    bool frozen = false;
    // The refreshes keep to the window's grid, wherever in the window the block starts.
    const int at = b.offset + k0;
    int inPeriod = at % period;
    int next = (at + period - 1) / period; // modulation value of the next refresh
    int refreshes = 0;
    // What stays still over the chunk: no rate modulation (the bend is then exactly 1), no clock jitter (silent
    // input and resting filter: its output is exactly 0) and a freeze fade at its end.
    const auto still = [](const Brindlesky_Ramp& r) { return r.value == 0.0f && r.increment == 0.0f; };
    const bool bendStill = !(c.ratePlus || c.rateTarget) || (still(rp.lfoDepth) && still(rp.lfoDyn));
    const KT_Vec4 jitterState = M::vabs(s.clockNoiseState.s1) + M::vabs(s.clockNoiseState.s2);
    const bool jitterSilent = cb.clockNoise == 0.0f && jitterState[0] == 0.0f && jitterState[1] == 0.0f;
    const bool freezeSettled = s.freeze == freezeTarget;
    // Copied out, as the stores to the rows could otherwise reach them; the scale is 0 unless the LFO bends the rate.
    const float lfoScale = c.ratePlus || c.rateTarget ? b.lfoScale : 0.0f;
    const bool rateTarget = c.rateTarget;
    // The recursions of the loop run on locals: the stores to the rows could otherwise reach the state, and each
    // step would then wait for the one before it to go through memory.
    KT_Vec4 modSlope = s.modSlope, modCurrent = s.modCurrent, modSmoothed = s.modSmoothed;
    KT_Vec4 lfoDisplay = s.lfoDisplay, smoothedTaps = tapSmoothing;
    M::SVFState stageNoiseState = s.stageNoiseState;
    double freeze = s.freeze;
    for (int j = 0; j < count; ++j) {
        // Modulation: one value per 4n samples, interpolated in between.
        const bool refresh = inPeriod == 0;
        inPeriod = inPeriod + 1 == period ? 0 : inPeriod + 1;
        out.refresh[j] = refresh;
        if (refresh) {
            const KT_Vec4 target { b.lfoLeft ? b.lfoLeft[next] : 0.0f, b.lfoRight ? b.lfoRight[next] : 0.0f,
                                   b.envelope ? b.envelope[next] : 0.0f, 0.0f };
            modSlope = (target - modCurrent) * c.invPeriod;
            ++next;
        }
        modCurrent += modSlope;
        modSmoothed += (modCurrent - modSmoothed) * s.modCoefficient;
        const KT_Vec4 cur = modCurrent;
        const KT_Vec4 m = modSmoothed;

        depth = M::clampFast(lfoDepth[j] + 2.0f * lfoDyn[j] * cur[2], 0.0f, 1.0f);
        const float q = lfoScale * depth * (rateTarget ? depth : 1.0f);
        const KT_Vec4 displayTarget = (cur + 1.0f) * 0.5f * lowerLanes + lfoDisplayRest;
        lfoDisplay += (displayTarget - lfoDisplay) * s.displayCoefficient;

        // Clock jitter from the shared generator, band-limited and partly shared between the channels. The
        // generator steps even while the jitter is silent, so every later user draws the same numbers.
        const uint32_t w1 = clockNoise.step();
        const uint32_t w2 = clockNoise.step();
        float jL = 0.0f;
        float jR = 0.0f;
        if (!jitterSilent) {
            const float u1 = noiseValue(w1) * cb.clockNoise;
            const float u2 = noiseValue(w2) * cb.clockNoise;
            const M::SVFOut jitter = s.clockNoise.tick(KT_Vec4 { u1, u2, 0.0f, 0.0f }, s.clockNoiseState);
            jL = 0.8f * jitter.band[0] + 0.2f * jitter.band[1];
            jR = 0.2f * jitter.band[0] + 0.8f * jitter.band[1];
        }

        const KT_Vec4 bend = bendStill ? KT_vec4(1.0f) : M::fastPow2(q * m);
        const float cL = clock[j] * bend[0] * (1.0f + 0.75f * jL);
        const float cR = clock[j] * bend[1] * (1.0f + 0.75f * jR);
        hz[0][j] = float(period) * cL;
        hz[1][j] = float(period) * cR;
        if (refresh) {
            if (clock[j] != memo.clock || cL != memo.cL || cR != memo.cR || bright[j] != memo.brightness) {
                memo.coefficients = clockFilters(c.filters, clock[j], cL, cR, b.n, b.rate, bright[j]);
                memo.clock = clock[j];
                memo.cL = cL;
                memo.cR = cR;
                memo.brightness = bright[j];
            }
            out.filters[refreshes++] = memo.coefficients;
        }

        // Stage noise (line lanes) and hiss (input lanes).
        const KT_Vec4 white { noiseValue(stageNoise.step()), noiseValue(stageNoise.step()),
                              noiseValue(stageNoise.step()), noiseValue(stageNoise.step()) };
        out.noise[j] = s.stageNoise.tick(white, stageNoiseState).low;

        // Freeze: the line recirculates instead of taking new input.
        if (!freezeSettled)
            freeze += (freezeTarget - freeze) * s.freezeCoefficient;
        out.zf[j] = float(freeze);
        frozen |= out.zf[j] != 0.0f;

        // Output taps.
        const float spread = c.tapTarget ? depth * depth * Lf * 0.5f : 0.0f;
        const KT_Vec4 base
            = KT_Vec4 { tapL[j], tapR[j], 0.0f, 0.0f } * (Lf - 2.0f * (spread + 1.0f)) + (spread + 1.0f);
        smoothedTaps += (base - smoothedTaps) * s.tenHzCoefficient;
        const KT_Vec4 pos = M::vclamp(smoothedTaps + cur * spread, 1.0f, Lf - 1.0f);
        out.tapPos[0][j] = pos[0];
        out.tapPos[1][j] = pos[1];
        out.amp[0][j] = c.ampTarget ? 1.0f + m[0] * depth : 1.0f;
        out.amp[1][j] = c.ampTarget ? 1.0f + m[1] * depth : 1.0f;
    }
    // The line clocks read four samples at a time; a chunk whose length is no multiple of four repeats its last.
    for (int ch = 0; ch < 2; ++ch)
        std::fill(hz[ch] + count, hz[ch] + fourSlots(count), hz[ch][count - 1]);
    s.modSlope = modSlope;
    s.modCurrent = modCurrent;
    s.modSmoothed = modSmoothed;
    s.lfoDisplay = lfoDisplay;
    tapSmoothing = smoothedTaps;
    s.stageNoiseState = stageNoiseState;
    s.freeze = freeze;
    out.frozen = frozen;
    lineClocks(lines, hz, count, c, out.line);
    const uint32_t mask = uint32_t(lines[0].stageRing.mask());
    const double Ld = double(b.length);
    for (int ch = 0; ch < 2; ++ch) {
        const LineClock& lc = out.line[ch];
        for (int j = 0; j < count; ++j) {
            const ReadPoint end = readPoint(mask, lc.before[j], Ld - lc.start[j]);
            const ReadPoint tap = readPoint(mask, lc.before[j] + uint32_t(lc.ticks[j]), double(out.tapPos[ch][j]) - lc.after[j]);
            out.endAt[ch][j] = end.at;
            out.endShare[ch][j] = end.f;
            out.tapAt[ch][j] = tap.at;
            out.tapShare[ch][j] = tap.f;
        }
    }
}

// The audio half of a chunk, in three parts per sample: the line's end up to the feedback (lineEnd), the line's
// input up to the ticks that move the line on (lineInput), and the taps (taps). Each part depends on the earlier
// ones of the same sample and on its own state from the sample before. While the chunk's ticks cannot reach the
// stages the line's end and the taps read, each part runs over the whole chunk before the next: the loops are
// then short enough for the processor to overlap many samples.
struct AudioChunk {
    Brindlesky_CoreState& s;
    Brindlesky_StageLine* lines;
    const Control& ctl;
    float* io; // interleaved pairs of the chunk
    int32_t L;
    float duckFeedback = 0.0f, duckOutput = 0.0f;
    float shelfM0 = 0.0f, shelfM1 = 0.0f, shelfM2 = 0.0f;
    float follow = 0.0f, steady = 0.0f;
    const ClockCoefficients* endFilters = nullptr;   // the next refresh of the line's end
    const ClockCoefficients* inputFilters = nullptr; // the next refresh of the line's input
    // Handed from one part to the next; each part writes a sample's values before a later part reads them, so
    // the arrays are left unset rather than cleared for every block.
    alignas(16) float fb[2][kChunk];
    alignas(16) float input[2][kChunk];
    alignas(16) float duck[2][kChunk]; // output ducking gains
    alignas(16) float displayLevel[2][kChunk];
    alignas(16) float pair[2 * kChunk + 2]; // line values of each sample (left, right) between the parts
    alignas(16) float undo[2 * kChunk];     // 1 / (drive lane + 1) of the line's end, left and right
    KT_Vec4 written[2][kChunk + 1];         // each line's history elements of the chunk, after the one before it
    uint32_t ringPos[2] {};                    // write positions while the ticks run (not masked)

    AudioChunk(Brindlesky_CoreState& state, Brindlesky_StageLine* stageLines, const Control& control, float* pairs,
               int32_t length)
        : s(state)
        , lines(stageLines)
        , ctl(control)
        , io(pairs)
        , L(length)
    {
    }

    [[gnu::always_inline]] inline void lineEnd(int j)
    {
        const Brindlesky_ColourBlock& cb = s.colour;
        if (ctl.refresh[j]) {
            s.lineShelf = endFilters->lineShelf;
            s.lineLowPass = endFilters->lineLowPass;
            ++endFilters;
        }
        const float Gd = ctl.ramp[kDrive][j];
        const uint32_t mask = uint32_t(lines[0].stageRing.mask());

        // The line's end, between the last two ticks.
        const KT_Vec4 endL = readAt(lines[0].stageRing.buffer(), mask, ctl.endAt[0][j], ctl.endShare[0][j]);
        const KT_Vec4 endR = readAt(lines[1].stageRing.buffer(), mask, ctl.endAt[1][j], ctl.endShare[1][j]);

        const float inL = io[2 * j];
        const float inR = io[2 * j + 1];
        const KT_Vec4 noise = ctl.noise[j];
        const KT_Vec4 x = KT_Vec4 { endL[0], endR[0], inL * Gd, inR * Gd } + noise * KT_Vec4 { 0.0f, 0.0f, cb.hiss, cb.hiss };

        const M::SVFOut shelf = s.lineShelf.tick(x, s.lineShelfState);
        const KT_Vec4 shelved = (shelfM0 * x + shelfM1 * shelf.band + shelfM2 * shelf.low) * ctl.ramp[kShelfGain][j];
        const KT_Vec4 filtered = s.lineLowPass.tick(shelved, s.lineLowPassState).low;
        // Pre-emphasis: lanes 2, 3 are the line input in''.
        const KT_Vec4 in = filtered * cb.preEmphasis + x * (1.0f - cb.preEmphasis);
        input[0][j] = in[2];
        input[1][j] = in[3];

        // Line-end expander, with the control values the left line's element entered with; one division serves
        // its gain (lanes 0, 1) and undoing the drive the elements entered with (lanes 2, 3).
        s.lineExpander.follow(s.lineExpEnv, M::vabs(filtered));
        const float threshold = endL[3] >= 1.0f ? endL[3] - 1.0f : ctl.ramp[kExpThreshold][j];
        const float amount = (endL[2] >= 1.0f ? endL[2] : ctl.ramp[kCompAmount][j]) - 1.0f;
        KT_Vec4 recip;
        const KT_Vec4 expanded
            = expanderGain(s.lineExpEnv, ctl.invKnee[j], threshold, amount, endL[1], endR[1], recip) * filtered;
        pair[2 * j] = expanded[0];
        pair[2 * j + 1] = expanded[1];
        undo[2 * j] = recip[2];
        undo[2 * j + 1] = recip[3];
    }

    // The first saturator of samples j and k, renormalised to the present drive.
    [[gnu::always_inline]] inline void lineEndSaturate(int j, int k)
    {
        const KT_Vec4 saturated = saturatePair(pair, j, k, ctl.ramp[kSat1], ctl.invSat1, ctl.biasCurve1, s.colour.mix1,
                                               s.colour.bias);
        const float* drive = ctl.ramp[kDrive];
        const KT_Vec4 y = saturated * KT_Vec4 { drive[j], drive[j], drive[k], drive[k] }
            * KT_Vec4 { undo[2 * j], undo[2 * j + 1], undo[2 * k], undo[2 * k + 1] };
        KT_storeUnaligned(pair + 2 * j, y); // k is j + 1, or j itself (the store then reaches one sample beyond)
        pair[2 * k] = y[2];
        pair[2 * k + 1] = y[3];
    }

    // Feedback routing and regeneration, with the routing matrix after this sample's smoothing step.
    [[gnu::always_inline]] inline void lineEndFeedback(int j, const KT_Vec4& matrix)
    {
        const float regen = ctl.ramp[kRegen][j];
        const float yL = pair[2 * j];
        const float yR = pair[2 * j + 1];
        fb[0][j] = (matrix[0] * yL + matrix[1] * yR) * regen;
        fb[1][j] = (matrix[2] * yL + matrix[3] * yR) * regen;
    }

    [[gnu::always_inline]] inline void smoothMatrix(KT_Vec4& matrix) const
    {
        matrix += (s.matrixTarget - matrix) * s.tenHzCoefficient;
    }

    // Feedback routing of the whole chunk. Once a smoothing step leaves the matrix as it is, to the bit, every
    // later step does too: the chunk then runs without the smoothing recursion.
    [[gnu::always_inline]] inline void lineEndFeedbackChunk(int count)
    {
        KT_Vec4 matrix = s.matrix;
        KT_Vec4 stepped = matrix;
        smoothMatrix(stepped);
        if (std::memcmp(&stepped, &matrix, sizeof matrix) == 0) {
            for (int j = 0; j < count; ++j)
                lineEndFeedback(j, matrix);
            return;
        }
        for (int j = 0; j < count; ++j) {
            smoothMatrix(matrix);
            lineEndFeedback(j, matrix);
        }
        s.matrix = matrix;
    }

    [[gnu::always_inline]] inline void lineInput(int j)
    {
        const Brindlesky_ColourBlock& cb = s.colour;
        if (ctl.refresh[j]) {
            s.feedbackHighPass = inputFilters->feedbackHighPass;
            ++inputFilters;
        }
                const float fbL = fb[0][j];
        const float fbR = fb[1][j];
        const float inL = input[0][j];
        const float inR = input[1][j];

        // Self-limiting and ducking of the feedback, ducking of the output.
        const float theta = ctl.ramp[kDuckThreshold][j];
        const KT_Vec4 detect = KT_Vec4 { cb.limiterGain * fbL + theta * duckFeedback * inL,
                                         cb.limiterGain * fbR + theta * duckFeedback * inR,
                                         theta * duckOutput * inL, theta * duckOutput * inR }
            * ctl.invDrive[j];
        s.duck.follow(s.duckEnv, M::vabs(detect));
        const KT_Vec4 duckGain = 1.0f / (1.0f + s.duckEnv);
        duck[0][j] = duckGain[2];
        duck[1][j] = duckGain[3];
        const KT_Vec4 sum { inL + fbL * duckGain[0], inR + fbR * duckGain[1], 0.0f, 0.0f };

        const M::SVFOut hpOut = s.feedbackHighPass.tick(sum, s.feedbackHighPassState);
        const KT_Vec4 hp = s.feedbackHighPass.high(sum, hpOut);
        s.display.follow(s.displayEnv, M::vabs(hp * cb.displayScale));
        displayLevel[0][j] = s.displayEnv[0];
        displayLevel[1][j] = s.displayEnv[1];

        // Feedback compressor: its envelope follows its own output. The divisor is a straight line in the
        // envelope whose slope and offset come from the ramps alone, so the envelope's own recursion is one
        // multiply-add, the division and the follower.
        const float slope = ctl.ramp[kCompAmount][j] - 1.0f;
        const float offset = (ctl.ramp[kCompThreshold][j] - 1.0f) * slope + 1.0f;
        const KT_Vec4 compressed = hp / (s.compEnv * slope + offset);
        s.compressor.follow(s.compEnv, M::vabs(compressed));
        pair[2 * j] = compressed[0];
        pair[2 * j + 1] = compressed[1];
    }

    // The second saturator of samples j and k.
    [[gnu::always_inline]] inline void lineInputSaturate(int j, int k)
    {
        const KT_Vec4 z = saturatePair(pair, j, k, ctl.ramp[kSat2], ctl.invSat2, ctl.biasCurve2, s.colour.mix2,
                                       s.colour.bias);
        KT_storeUnaligned(pair + 2 * j, z);
        pair[2 * k] = z[2];
        pair[2 * k + 1] = z[3];
    }

    // The line input with its stage noise into the input history, and the ticks.
    [[gnu::always_inline]] inline void lineInputWrite(int j, int slots)
    {
        historyWrite(j, s.smooth50);
        ticks(0, j, slots);
        ticks(1, j, slots);
    }

    // The line input of sample j with its stage noise and control lanes, into both input histories; smooth is
    // the 50 Hz follower of the line input, kept in a local over a chunk so that the stores to the histories
    // cannot make it go through memory every sample.
    [[gnu::always_inline]] inline void historyWrite(int j, KT_Vec4& smooth)
    {
        const float Gd = ctl.ramp[kDrive][j];
        const float f = ctl.ramp[kCompAmount][j];
        const KT_Vec4 z { pair[2 * j], pair[2 * j + 1], 0.0f, 0.0f };
        smooth += (z - smooth) * s.smooth50Coefficient;
        const KT_Vec4 lane0 = z + ctl.noise[j] * (smooth * follow + steady);
        const float expLane = ctl.ramp[kExpThreshold][j] + 1.0f;
        written[0][j + 1] = KT_Vec4 { lane0[0], Gd - 1.0f, f, expLane };
        written[1][j + 1] = KT_Vec4 { lane0[1], Gd - 1.0f, f, expLane };
        lines[0].inputHistory.write(written[0][j + 1]);
        lines[1].inputHistory.write(written[1][j + 1]);
    }

    // The ticks of one line over the whole chunk while they stay far ahead of what is read back and nothing is
    // frozen: each sample's ticks read between the history elements of that sample and the one before, taken
    // from written rather than from the history ring. The values are the ones ticks writes.
    // Single: every sample makes at most four ticks (and some sample one at least) and no group of the chunk runs
    // past the end of the storage, so every sample is one group of four consecutive stages.
    template <bool Single>
    [[gnu::always_inline]] inline void farTicks(int ch, int count, int slots)
    {
        const LineClock& c = ctl.line[ch];
        Brindlesky_StageLine& line = lines[ch];
        KT_Vec4* ring = line.stageRing.data();
        const uint32_t mask = uint32_t(line.stageRing.mask());
        const KT_Vec4* in = written[ch];
        const M::Brindlesky_Vec4d zero {}, one = zero + 1.0, firstFour { 1.0, 2.0, 3.0, 4.0 };
        uint32_t wp = ringPos[ch];
        double displayPhase = line.displayPhase;
        for (int j = 0; j < count; ++j) {
            const KT_Vec4 newest = in[j + 1];
            const KT_Vec4 toPrevious = in[j] - newest;
            const double invStep = c.invStep[j];
            const double phase = c.start[j] + c.step[j];
            for (int t0 = 0; t0 < (Single ? 4 : slots); t0 += 4) {
                M::Brindlesky_Vec4d at = ((phase - double(t0)) - firstFour) * invStep;
                at = at > zero ? at : zero;
                at = at < one ? at : one;
                const KT_Vec4 tau = __builtin_convertvector(at, KT_Vec4);
                // The stages ahead of the newest are written again before anything reads them, and no slot
                // reaches back to what the line's end or the taps read: the lanes go to consecutive stages.
                const uint32_t first = (wp + uint32_t(t0)) & mask;
                if (Single || first + 4u <= mask + 1u) {
                    KT_Vec4* at4 = ring + first;
                    for (int t = 0; t < 4; ++t)
                        at4[t] = newest + toPrevious * tau[t];
                    continue;
                }
                const int32_t left = c.ticks[j] - t0;
                for (int t = 0; t < 4; ++t)
                    ring[(wp + uint32_t(t0 + (t < left ? t : left))) & mask] = newest + toPrevious * tau[t];
            }
            wp += uint32_t(c.ticks[j]);
            displayPhase += c.display[j];
            while (displayPhase >= 1.0) {
                displayPhase -= 1.0;
                line.displayHistory.write(displayLevel[ch][j]);
            }
        }
        ringPos[ch] = wp;
        line.displayPhase = displayPhase;
    }

    // The ticks of one line in one sample. Every tick writes the input history, read back to the tick instant, into
    // the stage ring (crossfaded with the recirculated line end while frozen). The loop runs the chunk's most ticks
    // per sample every time, so its branch is always predicted: the slots beyond this sample's ticks write the
    // element after the newest, which nothing reads and the next tick overwrites.
    [[gnu::always_inline]] inline void ticks(int ch, int j, int slots)
    {
        const LineClock& c = ctl.line[ch];
        Brindlesky_StageLine& line = lines[ch];
        KT_Vec4* ring = line.stageRing.data();
        const uint32_t mask = uint32_t(line.stageRing.mask());
        const uint32_t historyMask = uint32_t(line.inputHistory.mask());
        const uint32_t historyPos = uint32_t(line.inputHistory.writePosition());
        const KT_Vec4* history = line.inputHistory.buffer();
        const double invStep = c.invStep[j];
        const int32_t count = c.ticks[j];
        const float zf = ctl.zf[j];
        const double phase = c.start[j] + c.step[j];
        uint32_t wp = ringPos[ch];
        if (!ctl.frozen) {
            // A tick instant lies less than one step after the sample before, so every tick reads between the two
            // newest history elements: tau is the share of the way back, and the slots beyond this sample's ticks
            // (tau below 0) all write the element after the newest. Subtracting whole ticks from the phase is
            // exact, so each tau is the one the stepwise form below gives. Four ticks are worked out at once; the
            // lanes of a group beyond the slots fall on the element after the newest too.
            const KT_Vec4 newest = history[(historyPos + historyMask) & historyMask];
            const KT_Vec4 toPrevious = history[(historyPos + historyMask - 1u) & historyMask] - newest;
            const M::Brindlesky_Vec4d zero {}, one = zero + 1.0, firstFour { 1.0, 2.0, 3.0, 4.0 };
            for (int t0 = 0; t0 < slots; t0 += 4) {
                M::Brindlesky_Vec4d at = ((phase - double(t0)) - firstFour) * invStep;
                at = at > zero ? at : zero;
                at = at < one ? at : one;
                const KT_Vec4 tau = __builtin_convertvector(at, KT_Vec4);
                const int32_t left = count - t0; // ticks of this sample still to write
                for (int t = 0; t < 4; ++t)
                    ring[(wp + uint32_t(t0 + (t < left ? t : left))) & mask] = newest + toPrevious * tau[t];
            }
            ringPos[ch] = wp + uint32_t(count);
        } else {
            double at = phase;
            for (int t = 0; t < slots; ++t) {
                at -= 1.0;
                // Samples since the tick instant, kept inside the history.
                const double tau = M::clampFast(at * invStep, 0.0, 6.0);
                const KT_Vec4 v = readAt(history, historyMask, historyPos, tau);
                ring[wp & mask] = v * (1.0f - zf) + ring[(wp + mask - uint32_t(L)) & mask] * zf;
                wp += t < count ? 1u : 0u;
            }
            ringPos[ch] = wp;
        }
        recordDisplay(line, c.display[j], displayLevel[ch][j]);
    }

    [[gnu::always_inline]] static inline void recordDisplay(Brindlesky_StageLine& line, double step, float level)
    {
        line.displayPhase += step;
        while (line.displayPhase >= 1.0) {
            line.displayPhase -= 1.0;
            line.displayHistory.write(level);
        }
    }

    // The taps of sample j; envelope is the tap expanders' envelope, kept in a local over a chunk.
    [[gnu::always_inline]] inline void taps(int j, KT_Vec4& envelope)
    {
        const uint32_t mask = uint32_t(lines[0].stageRing.mask());
        const KT_Vec4 tapL = readAt(lines[0].stageRing.buffer(), mask, ctl.tapAt[0][j], ctl.tapShare[0][j]);
        const KT_Vec4 tapR = readAt(lines[1].stageRing.buffer(), mask, ctl.tapAt[1][j], ctl.tapShare[1][j]);
        // One division serves the tap expander's gain (lanes 0, 1) and undoing the drive (lanes 2, 3).
        s.tapExpander.follow(envelope, M::vabs(KT_Vec4 { tapL[0], tapR[0], 0.0f, 0.0f }));
        const float threshold = tapL[3] >= 1.0f ? tapL[3] - 1.0f : ctl.ramp[kExpThreshold][j];
        const float amount = (tapL[2] >= 1.0f ? tapL[2] : ctl.ramp[kCompAmount][j]) - 1.0f;
        KT_Vec4 recip;
        const KT_Vec4 gain = expanderGain(envelope, ctl.invKnee[j], threshold, amount, tapL[1], tapR[1], recip);
        io[2 * j] = ctl.amp[0][j] * gain[0] * tapL[0] * duck[0][j] * recip[2];
        io[2 * j + 1] = ctl.amp[1][j] * gain[1] * tapR[0] * duck[1][j] * recip[3];
    }

    [[gnu::always_inline]] inline void run(int count)
    {
        // A broken input sample enters the line as silence; the whole chunk is mended at once before the line's end
        // reads it.
        for (int i = 0; i < 2 * count; ++i)
            io[i] = finiteOrZero(io[i]);
        endFilters = inputFilters = ctl.filters;
        ringPos[0] = uint32_t(lines[0].stageRing.writePosition());
        ringPos[1] = uint32_t(lines[1].stageRing.writePosition());
        const int slots = std::max(ctl.line[0].mostTicks, ctl.line[1].mostTicks);
        // The line's end is read L - 1 to L + 1 stages back and the taps at most L; the storage holds 2L stages.
        // Ticks of the chunk that stay below L - 2 can reach neither.
        const int32_t reach = std::max(ctl.line[0].allTicks, ctl.line[1].allTicks) + slots;
        if (reach + 5 < L && 2 * L <= lines[0].stageRing.mask() + 1) {
            // The saturators are no part of any recursion: they run on two samples at once (the last sample of an
            // odd count twice).
            for (int j = 0; j < count; ++j)
                lineEnd(j);
            for (int j = 0; j < count; j += 2)
                lineEndSaturate(j, std::min(j + 1, count - 1));
            lineEndFeedbackChunk(count);
            for (int j = 0; j < count; ++j)
                lineInput(j);
            for (int j = 0; j < count; j += 2)
                lineInputSaturate(j, std::min(j + 1, count - 1));
            // Stages written ahead of the newest (at most slots + 3) stay far from what is read back.
            if (!ctl.frozen) {
                for (int ch = 0; ch < 2; ++ch)
                    written[ch][0] = lines[ch].inputHistory.read(0);
                KT_Vec4 smooth = s.smooth50;
                for (int j = 0; j < count; ++j)
                    historyWrite(j, smooth);
                s.smooth50 = smooth;
                for (int ch = 0; ch < 2; ++ch) {
                    const uint32_t mask = uint32_t(lines[ch].stageRing.mask());
                    if (slots >= 1 && slots <= 4 && (ringPos[ch] & mask) + uint32_t(ctl.line[ch].allTicks) + 4u <= mask + 1u)
                        farTicks<true>(ch, count, slots);
                    else
                        farTicks<false>(ch, count, slots);
                }
            } else {
                for (int j = 0; j < count; ++j)
                    lineInputWrite(j, slots);
            }
            KT_Vec4 envelope = s.tapExpEnv;
            for (int j = 0; j < count; ++j)
                taps(j, envelope);
            s.tapExpEnv = envelope;
        } else {
            for (int j = 0; j < count; ++j) {
                lineEnd(j);
                lineEndSaturate(j, j);
                smoothMatrix(s.matrix);
                lineEndFeedback(j, s.matrix);
                lineInput(j);
                lineInputSaturate(j, j);
                lineInputWrite(j, slots);
                taps(j, s.tapExpEnv);
            }
        }
        for (int ch = 0; ch < 2; ++ch) {
            Brindlesky_StageLine& line = lines[ch];
            line.stageRing.advance(int32_t(ringPos[ch] - uint32_t(line.stageRing.writePosition())));
            line.tickPhase = ctl.line[ch].after[count - 1];
        }
    }
};

} // namespace

namespace Brindlesky_DelayCore {

// Built twice, for any x86-64 processor and for those with AVX2 and FMA; the loader picks one.
BRINDLESKY_CPU_CLONES void run(Brindlesky_CoreState& s, Brindlesky_StageLine* lines, KT_Vec4& tapSmoothing, float* pairs,
         const Brindlesky_CoreBlock& b, Brindlesky_CoreMeters& meters)
{
    const Brindlesky_ColourBlock& cb = s.colour;
    BlockConstants c;
    c.period = 4 * b.n;
    c.invPeriod = 1.0f / float(c.period);
    c.rate = double(b.rate);
    c.invRate = 1.0 / c.rate;
    c.displayScale = 512.0 / double(b.length);
    c.rateTarget = b.lfoTarget == 0;
    c.ratePlus = b.lfoTarget == 1;
    c.tapTarget = b.lfoTarget == 2;
    c.ampTarget = b.lfoTarget == 3;
    c.filters = { cb.lowPass,  cb.highPass,  cb.tracking, cb.resonance, cb.brightHP,
                  cb.brightLP, cb.highPassK, cb.shelfK,   cb.shelfFreq, std::sqrt(cb.shelfP) };

    KT_FastRandomState clockNoise = KT_FastRandom::load();
    KT_FastRandomState stageNoise { s.noise[0], s.noise[1] };
    float depth = 0.0f;
    Control ctl;
    ClockFilterMemo memo;
    AudioChunk audio { s, lines, ctl, pairs, b.length };
    audio.duckFeedback = b.duckOn && b.duckTarget == 0 ? 1.0f : 0.0f;
    audio.duckOutput = b.duckOn && b.duckTarget == 1 ? 1.0f : 0.0f;
    audio.shelfM0 = cb.shelfP * cb.shelfP;
    audio.shelfM1 = cb.shelfK * (1.0f - cb.shelfP) * cb.shelfP;
    audio.shelfM2 = 1.0f - cb.shelfP * cb.shelfP;
    audio.follow = cb.noiseFollow * cb.noiseLevel;
    audio.steady = (1.0f - cb.noiseFollow) * cb.noiseLevel;

    for (int k0 = 0; k0 < b.samples; k0 += kChunk) {
        const int count = std::min(kChunk, b.samples - k0);
        prepareChunk(s, lines, b, c, k0, count, tapSmoothing, clockNoise, stageNoise, ctl, depth, memo);
        audio.io = pairs + 2 * k0;
        audio.run(count);
    }

    KT_FastRandom::store(clockNoise);
    s.noise[0] = stageNoise.s;
    s.noise[1] = stageNoise.r;
    const float shown = std::sqrt(depth);
    meters.lfo1 = s.lfoDisplay[0] * shown;
    meters.lfo2 = s.lfoDisplay[1] * shown;
}

} // namespace Brindlesky_DelayCore
