// Block values of the colour stages: how far each colour's character applies
// at the current saturation, the filters around the line and the detector
// speeds of the compander and the ducking.

#include "Brindlesky_DelayCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace M = Brindlesky_DelayMath;

namespace {

constexpr float kLowFloorFactor = 0.0158489f; // -36 dB
// Noise gains scale with the square root of the rate over this one, so noise spread over a wider
// band keeps about the same density: 176400 Hz gives a factor of 1.41.
constexpr float kReferenceRate = 88200.0f;

// Share of a Q the brightness range grants: a low-Q filter may move further before the two meet.
float brightnessShare(float q)
{
    // The curve reaches about 0.998 at 0.707, so it joins the constant 1 almost without a step; a
    // Q of 0.5 gives about 0.62.
    return q < 0.707f ? 0.83f * q + 0.815f * q * q + 0.0035f : 1.0f;
}

// Milliseconds of a compander time stored as the logarithm of ms * 1000.
float storedMilliseconds(float field)
{
    // The field is a base-2 logarithm despite its `_ms` suffix: 10 gives about 1024, or 1.024 ms.
    return M::fastPow2(field) * 0.001f;
}

Brindlesky_Detector detector(float attackSamples, float releaseSamples)
{
    return { KT_vec4(M::settleCoefficient(attackSamples)), KT_vec4(M::settleCoefficient(releaseSamples)) };
}

} // namespace

namespace Brindlesky_DelayCore {

void construct(Brindlesky_CoreState& s)
{
    // Clearing comes first because it would wipe the detectors set below. It also leaves
    // `prepared` false, which makes the first `prepareBlock` compute all colour values.
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    const Brindlesky_Detector unit { KT_vec4(1.0f), KT_vec4(1.0f) };
    s.compressor = s.lineExpander = s.tapExpander = s.display = s.duck = unit;
}

// Clears running state only. Coefficients, ramps and `preparedFrom` stay valid, so a reset needs
// no new `prepareColour`.
void clearFilters(Brindlesky_CoreState& s)
{
    const M::SVFState zero {};
    s.lineShelfState = s.lineLowPassState = s.feedbackHighPassState = s.stageNoiseState = s.clockNoiseState = zero;
    const KT_Vec4 z = KT_vec4(0.0f);
    s.compEnv = s.lineExpEnv = s.tapExpEnv = s.displayEnv = s.duckEnv = s.smooth50 = z;
    s.matrix = z;
    s.modSmoothed = z;
}

// Needs `prepareColour` to have run, as the targets come from `s.colour`. `prepareBlock` aims the
// same eight ramps itself, so a new colour ramp belongs in both places.
void aimColourRamps(Brindlesky_CoreState& s, int steps)
{
    const Brindlesky_ColourBlock& cb = s.colour;
    Brindlesky_CoreRamps& rp = s.ramps;
    rp.drive.aim(cb.drive, steps);
    rp.shelfGain.aim(cb.shelfGain, steps);
    rp.sat1.aim(cb.sat1, steps);
    rp.sat2.aim(cb.sat2, steps);
    rp.compThreshold.aim(cb.compThreshold, steps);
    rp.expThreshold.aim(cb.expThreshold, steps);
    rp.knee.aim(cb.knee, steps);
    rp.compAmount.aim(cb.compAmount, steps);
}

// `a` is the square root of the saturation, so `a2` is the saturation itself and `sa` its fourth
// root: 25 % gives 0.5, 0.25 and 0.71. `prepareBlock` skips this call while its inputs repeat, so
// any new input must also join `PreparedFrom` or the results go stale.
void prepareColour(Brindlesky_CoreState& s, const Brindlesky_Color& c, float a, float rate, float t0, int32_t floor)
{
    Brindlesky_ColourBlock& b = s.colour;
    const float a2 = a * a;
    const float sa = std::sqrt(a);
    const float rateShare = std::sqrt(rate / kReferenceRate);
    const float floorFactor = floor == 0 ? kLowFloorFactor : 1.0f;

    b.a = a;
    // The part of the drive, in dB, that also shifts levels and noise further down: 12 dB at a =
    // 0.5 with a spread of 50 % gives 3 dB.
    b.drivePrime = c.drive_dB * a * 0.01f * c.driveSpread_pct;
    const float dp = b.drivePrime;
    b.drive = M::dBToGain(c.drive_dB * a);
    b.displayScale = 1.0f / M::dBToGain(dp);

    b.compAmount = 1.0f + (c.compAmount_pct * 0.01f - 1.0f) * a2;
    b.compThreshold = M::dBToGain(c.compThreshold_dB);
    b.expThreshold = M::dBToGain(c.expThreshold_dB);
    b.knee = M::dBToGain(c.compKnee_dB);

    // Both ceilings start at 12 dB without saturation and move to the colour's own level plus `dp`
    // at full saturation.
    const float level1 = (c.satLevel_dB + dp - 12.0f) * a2 + 12.0f;
    const float level2 = (c.sat2Level_dB + dp - 12.0f) * a2 + 12.0f;
    b.sat1 = M::dBToGain(level1);
    b.sat2 = M::dBToGain(level2);
    b.mix1 = c.satMix_pct * a2 * 0.8f * 0.01f + 0.2f;
    b.mix2 = c.sat2Mix_pct * a2 * 0.01f;
    b.bias = c.satBias;
    // The input clips where the softer of the two saturators starts to bend at its mix.
    const float clip1 = level1 - 12.0f - M::gainToDB(b.mix1);
    const float clip2 = level2 - 12.0f - M::gainToDB(b.mix2);
    // With a = 0 the first saturator has level 12 and mix 0.2, so its clip point is 14 dB, a gain
    // of 5. The small addend keeps the threshold above zero.
    b.clipThreshold = M::dBToGain(std::min(clip1, clip2)) + 1e-6f;

    const float depth = c.lineShelf_dB * a;
    b.shelfP = std::pow(10.0f, depth * 0.025f);
    // Only a boost is compensated: a depth of 12 dB gives a gain of 0.25, a cut leaves it at 1.
    b.shelfGain = M::dBToGain(-std::max(depth, 0.0f));
    b.shelfK = 100.0f / c.shelfQ_pct;
    b.shelfFreq = M::fastPow2(c.fbShelfFreq);

    b.noiseLevel = M::dBToGain((c.noiseFloorSat_dB - c.noiseFloor_dB) * sa + dp + c.noiseFloor_dB) * rateShare
        * floorFactor;
    b.hiss = M::dBToGain(30.0f * a + dp - 120.0f) * rateShare * floorFactor;
    b.noiseFollow = c.noiseModulation_pct / 100.0f;
    b.clockNoise = c.clockNoise_pct * rateShare * 0.01f * a;
    b.preEmphasis = c.preEmphasisMix_pct / 100.0f;
    b.limiterGain = M::dBToGain(-(24.0f + 72.0f * a));

    b.lowPass = M::fastPow2(c.lowPassCutoff);
    b.highPass = M::fastPow2(c.highPassCutoff);
    b.tracking = c.lpTracking_pct / 100.0f;

    const float hpRes = c.hpResonance_pct / 100.0f;
    const float hpMin = std::min(hpRes, 0.15f);
    // Resonance grows from at most 0.15 to the colour's full value with `sa`; 0.8 at sa = 0.5
    // gives 0.475 and a damping of 1.05.
    const float tau = hpMin + (hpRes - hpMin) * sa;
    b.highPassK = 2.0f - 2.0f * tau;

    const float lineRes = c.lineResonance_pct / 100.0f;
    const float lineMin = std::min(lineRes, 0.3f);
    const float r0 = lineMin + (lineRes - lineMin) * sa;
    b.resonance = r0;
    if (r0 > 0.3f) {
        // Short delays recirculate often: their resonance is held down so the line cannot ring.
        const float q = 1.0f / (2.0f - 2.0f * r0);
        const float l = q > 0.707f ? M::fastLog2(q / 0.707f) : 0.0f;
        // At t0 = 0.25 s the limit equals `r0`, so longer times are not held down. For r0 = 0.75,
        // Q is 2 and l is 1.5; at 0.1 s the limit comes to about 0.53.
        const float limit = 1.0f - 0.5f / (M::fastPow2(4.0f * l * t0) * 0.707f);
        b.resonance = limit > 0.3f ? std::min(r0, limit) : 0.3f;
    }

    // Uses `r0` rather than the limited resonance, so the brightness range does not move with the
    // delay time.
    const float qLow = 1.0f / (2.0f - 2.0f * r0);
    const float hpDen = 2.0f - 2.0f * tau;
    const float qHigh = hpDen > 0.0f ? 1.0f / hpDen : 0.0f;
    const float range = brightnessShare(qLow) * b.lowPass / (b.highPass / brightnessShare(qHigh));
    // Octaves between the two cutoffs: 8000 Hz over 125 Hz with full shares is 64, or 6 octaves.
    // The test keeps zero out of the logarithm.
    b.brightHP = range > 0.0f ? M::fastLog2(range) : 0.0f;
    b.brightLP = M::fastLog2(b.lowPass / 250.0f);

    // Filters whose cutoff does not follow the clock.
    const float noiseFreq = std::min(M::fastPow2(c.noiseFreq), 0.49f * rate);
    // The cutoff was capped just below half the rate, where the prewarping would otherwise run
    // away.
    s.stageNoise.set(KT_vec4(M::prewarp(noiseFreq, rate)), KT_vec4(2.0f - 2.0f * c.noiseResonance_pct / 100.0f));
    const float jitterFreq = std::min(M::fastPow2(c.fsNoiseFreq), 0.49f * rate);
    s.clockNoise.set(KT_vec4(M::prewarp(jitterFreq, rate)), KT_vec4(1.9f));

    s.modCoefficient = M::cutoffCoefficient(100.0f, rate);
    s.displayCoefficient = M::cutoffCoefficient(1.0f, rate);
    s.tenHzCoefficient = M::cutoffCoefficient(10.0f, rate);
    s.smooth50Coefficient = 1.0f - std::exp(-6.2831855f * std::min(50.0f / rate, 0.4f));
    // Shorter delays get a faster freeze: 0.05 s gives 40 Hz, while 0.1 s and longer stay at 10
    // Hz.
    const double freezeHz = std::clamp(0.1 / (double(t0) * double(t0)), 10.0, 200.0);
    s.freezeCoefficient = 1.0 - std::exp(-6.2831855 * freezeHz / double(rate));
}

void prepareDetectors(Brindlesky_CoreState& s, const Brindlesky_Color& c, float a, float rate, int32_t duck)
{
    // Times run from 100 ms without saturation to the stored time at full, then become samples: a
    // stored 10 ms at a = 0.5 gives 55 ms, or 4851 samples at 88200 Hz.
    const float attack = (100.0f + (storedMilliseconds(c.compAttackTime_ms) - 100.0f) * a) * rate / 1000.0f;
    const float release = (100.0f + (storedMilliseconds(c.compDecayTime_ms) - 100.0f) * a) * rate / 1000.0f;
    // A positive spread slows the compressor and speeds the expanders.
    const float slower = M::fastPow2(c.compTimeSpread_pct / 100.0f);
    // A spread of 100 doubles the compressor's times and halves the expanders'; a negative spread
    // does the reverse.
    const float faster = M::fastPow2(-c.compTimeSpread_pct / 100.0f);
    s.compressor = detector(slower * attack, slower * release);
    s.lineExpander = s.tapExpander = detector(faster * attack, faster * release);
    s.display = detector(0.05f * rate, 0.05f * rate);
    switch (duck) {
    case 3:
        s.duck = detector(rate * 0.005f, rate * 0.5f);
        break;
    case 1:
        s.duck = detector(rate * 0.002f, rate * 0.03f);
        break;
    default:
        // Serves Medium and also Off, where `processBlock` clears `duckOn` separately.
        s.duck = detector(rate * 0.002f, rate * 0.075f);
        break;
    }
}

} // namespace Brindlesky_DelayCore
