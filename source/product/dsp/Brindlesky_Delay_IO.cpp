// The delay's base-rate ends: input stage, two-times resampling around the
// oversampled core, output stage and the level meters they feed.

#include "Brindlesky_Delay.h"

#include "KT_SharedValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

namespace dm = Brindlesky_DelayMath;

/** (left from left, left from right, right from left, right from right) of each input routing. */
constexpr float kInputRouting[5][4] = {
    { 1.0f, 0.0f, 0.0f, 1.0f }, // "Stereo"
    { 0.0f, 1.0f, 1.0f, 0.0f }, // "Cross"
    { 0.5f, 0.5f, 0.5f, 0.5f }, // "Mono"
    { 1.0f, 1.0f, 0.0f, 0.0f }, // "Mono-L"
    { 0.0f, 0.0f, 1.0f, 1.0f }, // "Mono-R"
};

constexpr double kFadeEnd = 0.000001;
constexpr float kOutputClipThreshold = 1.000001f;

inline void follow(Brindlesky_DelayIO::Meter& m, float level)
{
    m.envelope += (level - m.envelope) * (level > m.envelope ? m.attack : m.release);
}

inline void detectClip(Brindlesky_DelayIO::Clip& c, float over)
{
    if (over > 0.0f)
        c.hold = c.reload;
    c.hold = c.hold > 0 ? c.hold - 1 : 0;
    c.peak = c.hold > 0 ? std::max(c.peak, over) : 0.0f;
}

inline float advance(Brindlesky_Ramp& r)
{
    r.value += r.increment;
    return r.value;
}

/** One sample through the pipelined two-section low-pass; returns the second section's (left, right) in
    lanes 0 and 1. */
inline KT_Vec4 lowPassPair(const dm::SVFCoefficients& c, Brindlesky_DelayIO::PipelinedLowPass& f, float left,
                           float right)
{
    const KT_Vec4 low = c.tick(KT_vec4(f.previous[0], f.previous[1], left, right), f.state).low;
    f.previous[0] = low[2];
    f.previous[1] = low[3];
    return low;
}

/** The low-pass, level meter, clip detector and fade of one end of the stages, held in locals while a block runs
    and written back at its end. */
struct EndState {
    Brindlesky_DelayIO::PipelinedLowPass& lowPassHome;
    Brindlesky_DelayIO::Meter& meterHome;
    Brindlesky_DelayIO::Clip& clipHome;
    double& fadeHome;
    Brindlesky_DelayIO::PipelinedLowPass lowPass = lowPassHome;
    Brindlesky_DelayIO::Meter meter = meterHome;
    Brindlesky_DelayIO::Clip clip = clipHome;
    double fade = fadeHome;

    /** The meter follows the mean of a pair, the clip detector the larger magnitude of another, scaled. */
    void measure(float meterLeft, float meterRight, float clipLeft, float clipRight, float overScale)
    {
        follow(meter, std::fabs((meterLeft + meterRight) * 0.5f));
        detectClip(clip, std::max(std::fabs(clipLeft), std::fabs(clipRight)) * overScale - 1.0f);
    }
    void store()
    {
        lowPassHome = lowPass;
        meterHome = meter;
        clipHome = clip;
        fadeHome = fade;
    }
};

inline float clamp01(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

inline float levelMeter(float envelope)
{
    if (!(envelope >= 1e-8f))
        return 0.0f;
    return clamp01((dm::gainToDB(envelope) + 48.0f) / 60.0f);
}

inline float clipMeter(float peak)
{
    float v = clamp01(dm::gainToDB(1.0f + peak) / 12.0f);
    // Any clipping shows at least 0.1.
    if (v > 0.0f && v < 0.1f)
        v += 0.1f;
    return v;
}

} // namespace

void Brindlesky_Delay::constructIO(Brindlesky_DelayIO& io)
{
    std::memset(static_cast<void*>(&io), 0, sizeof io);
    for (Brindlesky_DelayIO::Meter* m : { &io.inputMeter, &io.outputMeter })
        m->attack = m->release = 1.0f;
    io.inputClip.reload = io.outputClip.reload = 22050;
}

void Brindlesky_Delay::clearIO(Brindlesky_DelayIO& io)
{
    for (KT_Polyphase::State* s : { io.upConditioned, io.upDry, io.downWet, io.downDry })
        s[0] = s[1] = KT_Polyphase::State {};
    io.shelfState = dm::SVFState {};
    io.inputLowPass = io.outputLowPass = Brindlesky_DelayIO::PipelinedLowPass {};
}

void Brindlesky_Delay::setIOSampleRate(Brindlesky_DelayIO& io, float sampleRate)
{
    for (Brindlesky_DelayIO::Meter* m : { &io.inputMeter, &io.outputMeter }) {
        m->attack = dm::settleCoefficient(sampleRate * 0.001f);
        m->release = dm::settleCoefficient(sampleRate * 0.5f);
    }
    io.inputFadeCoefficient = io.outputFadeCoefficient = dm::cutoffCoefficient(100.0f, sampleRate);
    io.inputClip.reload = io.outputClip.reload = static_cast<int32_t>(sampleRate * 0.2f);
}

void Brindlesky_Delay::prepareIOBlock(Voice& v, const Values& p, const Brindlesky_Color& colour, const IOBlock& b)
{
    Brindlesky_DelayIO& io = v.io;
    if (v.bypassState == kBypassed && p.Bypass == 0)
        v.bypassState = kActive;
    io.fadeTarget = v.bypassState == kActive ? 1.0 : 0.0;

    const bool bypass = p.Bypass != 0;
    const float inputGain = dm::dBToGain(p.InG);
    // Bypassed, the output carries the input at unity gain.
    const float outputGain = bypass ? 1.0f / inputGain : dm::dBToGain(p.OutG);
    const double m = p.Mix * 0.01f;
    const double w = m >= 0.5 ? 1.0 - 0.5 * std::pow(2.0 * (1.0 - m), 1.414) : 0.5 * std::pow(2.0 * m, 1.414);
    const float dry = bypass ? 1.0f : static_cast<float>(std::sqrt(1.0 - w));
    const float wet = bypass ? 0.0f : static_cast<float>(std::sqrt(w));
    const float shelfGain = colour.inShelfGain_dB;
    // A positive shelf gain lowers the highs instead of lifting the lows.
    const float compensation = shelfGain > 0.0f ? std::pow(10.0f, -shelfGain / 20.0f) : 1.0f;

    const int steps = b.jump ? 0 : b.samples;
    io.inputGain.aim(inputGain, steps);
    io.outputGain.aim(outputGain, steps);
    io.width.aim(p.Width * 0.01f, steps);
    io.dryGain.aim(dry, steps);
    io.wetGain.aim(wet, steps);
    io.shelfCompensation.aim(compensation, steps);

    // The input and output low-pass follow the clock by the colour's tracking share.
    const float tracking = colour.lpTracking_pct / 100.0f;
    float fc = dm::fastPow2(colour.ioLowPassCutoff) * (1.0f + (b.clock / b.baseClock - 1.0f) * tracking);
    fc = std::min(fc, 0.49f * b.sampleRate);
    fc = std::min(fc, static_cast<float>(b.n) * b.clock);
    const float qc = colour.ioResonance_pct * 0.01f;
    const float qmin = std::min(qc, 0.4f);
    const float q = qmin + (qc - qmin) * b.saturationAmount;
    io.lowPass.set(KT_vec4(dm::prewarp(fc, b.sampleRate)), KT_vec4(2.0f - 2.0f * q));

    const float A = std::pow(10.0f, shelfGain * 0.025f);
    const float shelfFc = dm::fastPow2(colour.inShelfCutoff);
    const float k = 1.0f / (colour.inShelfQ_pct * 0.01f);
    io.shelf.set(KT_vec4(dm::prewarp(shelfFc, b.sampleRate) / std::sqrt(A)), KT_vec4(k));
    io.shelfM0 = 1.0f;
    io.shelfM1 = k * (A - 1.0f);
    io.shelfM2 = A * A - 1.0f;
}

// The base-rate stages are built twice too, for any x86-64 processor and for those with AVX2 and FMA.
// The stages keep their state in locals while they run and write it back at the end: the sample stores could
// otherwise alias the state, which would then be read back from memory on every sample.
BRINDLESKY_CPU_CLONES void Brindlesky_Delay::inputStage(Brindlesky_DelayIO& io, const Values& p, float* inL, float* inR,
                                  float* conditionedL, float* conditionedR, int count, float driveGain,
                                  float clipThreshold)
{
    const float* route = kInputRouting[std::clamp(p.RoutIN, 0, 4)];
    const float threshold = std::max(clipThreshold, 1e-6f);
    const float overScale = driveGain / threshold;
    const KT_Vec4 m0 = KT_vec4(io.shelfM0), m1 = KT_vec4(io.shelfM1), m2 = KT_vec4(io.shelfM2);
    const dm::SVFCoefficients shelf = io.shelf;
    const dm::SVFCoefficients lowPass = io.lowPass;
    dm::SVFState shelfState = io.shelfState;
    EndState end { io.inputLowPass, io.inputMeter, io.inputClip, io.inputFade };
    Brindlesky_Ramp gainRamp = io.inputGain;
    Brindlesky_Ramp compensationRamp = io.shelfCompensation;
    const double fadeTarget = io.fadeTarget;
    const double fadeCoefficient = io.inputFadeCoefficient;
    for (int i = 0; i < count; ++i) {
        const float gain = advance(gainRamp);
        const float compensation = advance(compensationRamp);
        end.fade += (fadeTarget - end.fade) * fadeCoefficient;
        // A NaN or infinity must not reach the feedback line, where it would stay for ever.
        const float left = (std::isfinite(inL[i]) ? inL[i] : 0.0f) * gain;
        const float right = (std::isfinite(inR[i]) ? inR[i] : 0.0f) * gain;
        inL[i] = left;
        inR[i] = right;
        const float fade = static_cast<float>(end.fade);
        const float fl = left * fade;
        const float fr = right * fade;
        const KT_Vec4 x = KT_vec4(route[0] * fl + route[1] * fr, route[2] * fl + route[3] * fr, 0.0f, 0.0f);
        const dm::SVFOut s = shelf.tick(x, shelfState);
        const KT_Vec4 shelved = (m0 * x + m1 * s.band + m2 * s.low) * compensation;
        const KT_Vec4 low = lowPassPair(lowPass, end.lowPass, shelved[0], shelved[1]);
        conditionedL[i] = low[0];
        conditionedR[i] = low[1];
        end.measure(left, right, low[0], low[1], overScale);
    }
    end.store();
    io.shelfState = shelfState;
    io.inputGain = gainRamp;
    io.shelfCompensation = compensationRamp;
}

void Brindlesky_Delay::upsample(Brindlesky_DelayIO& io, int n, IOBuffers& buffers, const float* dryL,
                                const float* dryR, int count)
{
    if (n == 2) {
        KT_Polyphase::interpolate2x(buffers.wet, buffers.conditionedL, buffers.conditionedR, count,
                                    io.upConditioned[0], false);
        KT_Polyphase::interpolate2x(buffers.dry, dryL, dryR, count, io.upDry[0], false);
        return;
    }
    float* pairs = reinterpret_cast<float*>(buffers.wet);
    for (int i = 0; i < count; ++i) {
        pairs[2 * i] = buffers.conditionedL[i];
        pairs[2 * i + 1] = buffers.conditionedR[i];
    }
}

void Brindlesky_Delay::downsample(Brindlesky_DelayIO& io, int n, IOBuffers& buffers, float* dryL, float* dryR,
                                  int count)
{
    if (n == 2) {
        KT_Polyphase::decimate2x(buffers.wetL, buffers.wetR, buffers.wet, count, io.downWet[0], false);
        KT_Polyphase::decimate2x(dryL, dryR, buffers.dry, count, io.downDry[0], false);
        return;
    }
    const float* pairs = reinterpret_cast<const float*>(buffers.wet);
    for (int i = 0; i < count; ++i) {
        buffers.wetL[i] = pairs[2 * i];
        buffers.wetR[i] = pairs[2 * i + 1];
    }
}

BRINDLESKY_CPU_CLONES void Brindlesky_Delay::outputStage(Voice& v, const Values& p, const float* wetL, const float* wetR,
                                   const float* dryL, const float* dryR, float* outL, float* outR, int count)
{
    Brindlesky_DelayIO& io = v.io;
    // A width that does not move keeps its square roots for the whole block.
    const bool widthMoves = io.width.increment != 0.0f;
    float side = std::sqrt(clamp01(io.width.value));
    float monoShare = std::sqrt(1.0f - clamp01(io.width.value));
    const float overScale = 1.0f / kOutputClipThreshold;
    const dm::SVFCoefficients lowPass = io.lowPass;
    EndState end { io.outputLowPass, io.outputMeter, io.outputClip, io.outputFade };
    Brindlesky_Ramp dryRamp = io.dryGain;
    Brindlesky_Ramp wetRamp = io.wetGain;
    Brindlesky_Ramp widthRamp = io.width;
    Brindlesky_Ramp gainRamp = io.outputGain;
    const double fadeTarget = io.fadeTarget;
    const double fadeCoefficient = io.outputFadeCoefficient;
    for (int i = 0; i < count; ++i) {
        end.fade += (fadeTarget - end.fade) * fadeCoefficient;
        if (end.fade < kFadeEnd && v.bypassState == kFadingOut) {
            // Bypass ends bypassed; Panic clears the memory and carries on.
            v.resetRequest = true;
            v.bypassState = p.Bypass != 0 ? kBypassed : kActive;
        }
        const float dry = advance(dryRamp);
        const float wet = advance(wetRamp);
        if (widthMoves) {
            const float w = clamp01(advance(widthRamp));
            side = std::sqrt(w);
            monoShare = std::sqrt(1.0f - w);
        }
        const float mono = monoShare * (wetL[i] + wetR[i]) * 0.5f;
        const KT_Vec4 low = lowPassPair(lowPass, end.lowPass, mono + side * wetL[i], mono + side * wetR[i]);
        const float gain = advance(gainRamp);
        const float wetShare = wet * static_cast<float>(end.fade);
        const float left = (low[0] * wetShare + dryL[i] * dry) * gain;
        const float right = (low[1] * wetShare + dryR[i] * dry) * gain;
        outL[i] = left;
        outR[i] = right;
        end.measure(left, right, left, right, overScale);
    }
    end.store();
    io.dryGain = dryRamp;
    io.wetGain = wetRamp;
    io.width = widthRamp;
    io.outputGain = gainRamp;
}

void Brindlesky_Delay::writeIOMeters(const Brindlesky_DelayIO& io, const Values& p, float duckEnvelope)
{
    // The editor and the host read the meters on their threads (relaxed atomics, see KT_SharedValue.h).
    KT_Shared::store(InMet, levelMeter(io.inputMeter.envelope));
    KT_Shared::store(OutMet, levelMeter(io.outputMeter.envelope));
    KT_Shared::store(InCMet, clipMeter(io.inputClip.peak));
    KT_Shared::store(OutCMet, clipMeter(io.outputClip.peak));
    KT_Shared::store(CompMet, p.Duck != 0 ? std::sqrt(clamp01(dm::gainToDB(1.0f + duckEnvelope) / 36.0f)) : 0.0f);
}
