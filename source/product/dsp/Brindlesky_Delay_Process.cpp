// The delay's per-block signal function: block control (clock from the time
// base, rate, notes and tuning; slewed controls and ramps; colour blend;
// bypass and reset), then the base-rate input stage, the oversampled core and
// the output stage, and the display values.

#include "Brindlesky_Delay.h"
#include "Brindlesky_DelayMath.h"
#include "KT_ModuleSlot.h"
#include "KT_ProcessInfo.h"
#include "KT_SharedValue.h"
#include "MTSClient.h"
#include "PlatformCpu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace M = Brindlesky_DelayMath;

struct Brindlesky_Delay::BlockPlan {
    int n;            // oversampling factor
    float rate;       // internal rate R
    int32_t length;   // stages L
    float baseClock;  // b
    float clock;      // c
    float nominal;    // t0 = N / b
    float time;       // t = N / c
    float lfoScale;   // s
    float amount;     // saturation amount a
    Brindlesky_Color colour;
};

namespace {

constexpr float kMaxClock = 1000000.0f;

// The modulation source named "PitchW", or -1.
int pitchWheelSource(const KT_ProcessInfo* info)
{
    if (!info->modSourceTable)
        return -1;
    for (int i = 0; i < info->numModSources; ++i) {
        if (std::strncmp(info->modSourceTable[i].name, "PitchW", sizeof info->modSourceTable[i].name) == 0)
            return i;
    }
    return -1;
}

// Regeneration compensation of a colour at delay time t: interpolated over the decade of t between the values
// at 1 ms, 10 ms, 100 ms and 1 s, faster towards the long end.
float compensation(const Brindlesky_Color& c, float t)
{
    const float d = std::clamp(std::log10(t) + 3.0f, 0.0f, 3.0f);
    const int i = std::min(static_cast<int>(d), 3);
    float f = d - static_cast<float>(i);
    if (i >= 2)
        f = std::min(f * 1.41f, 1.0f);
    const float upper = c.fbComp_pct[std::min(i + 1, 3)];
    return (1.0f - f) * c.fbComp_pct[i] + f * upper;
}

// The rate offset of the newest held note (or the last one), retuned by a tuning master, in octaves.
float noteOctaves(Brindlesky_Delay* self)
{
    if (!self->heldNotes().empty())
        self->lastNote = self->heldNotes().back();
    double note = self->lastNote;
    if (MTS_HasMaster(self->tuningClient))
        note += MTS_RetuningInSemitones(self->tuningClient, static_cast<char>(self->lastNote), -1);
    const double x = note - 60.0;
    return x <= -24.0 ? -2.0f : static_cast<float>(std::min(x, 24.0) / 12.0);
}

// Moves value towards target by at most t16; a value or target that is not a number leaves the other.
float slew(float value, float target, float t16)
{
    if (!std::isfinite(target))
        return std::isfinite(value) ? value : 0.0f;
    if (!std::isfinite(value))
        return target;
    return value + std::clamp((target - value) * t16 * 10.0f, -t16, t16);
}

} // namespace

void Brindlesky_Delay::prepareBlock(Voice& v, const Values& p, KT_ProcessInfo* info, int start, int samples,
                                    BlockPlan& plan)
{
    Brindlesky_StageLine* lines = v.lines();
    const float sampleRate = info->sampleRate > 0.0f ? info->sampleRate : 44100.0f;

    // Reset: delay memory and filter states; phases, fades, meters and ramps stay.
    if (v.resetRequest) {
        v.resetRequest = false;
        lines[0].clear();
        lines[1].clear();
        Brindlesky_DelayCore::clearFilters(v.core);
        clearIO(v.io);
        resetTapSmoothing(v, p);
    }

    int n = 1 << std::clamp(p.HQ, 0, 1);
    if (sampleRate > 80000.0f)
        n /= 2;
    if (sampleRate > 160000.0f)
        n /= 2;
    n = std::max(n, 1);
    const float R = sampleRate * static_cast<float>(n);
    if (sampleRate != v.sampleRate) {
        v.sampleRate = sampleRate;
        setIOSampleRate(v.io, sampleRate);
    }
    v.internalRate = R;

    const TimeBase& tb = timeBases()[std::clamp(p.TimeB, 0, kTimeBases - 1)];
    const float N = static_cast<float>(tb.stages);
    const int32_t L = static_cast<int32_t>(4.0f * static_cast<float>(n) * N);
    if (static_cast<float>(L) != v.ringLength) {
        const int32_t old = static_cast<int32_t>(v.ringLength);
        lines[0].setLength(L, old);
        lines[1].setLength(L, old);
        v.ringLength = static_cast<float>(L);
        resetTapSmoothing(v, p);
    }

    float s = N < 1024.0f ? 1.0f : 1024.0f / N;
    if (p.LFOTrg == 1)
        s = 2.0f;

    float r = p.DlyRate * 0.02f;
    if (p.NoteCtr != 0) {
        float bend = 0.0f;
        const int wheel = pitchWheelSource(info);
        if (wheel >= 0 && info->freeModulationSection)
            bend = info->freeModulationSection[16 * wheel + 4 * start];
        r = std::clamp(r + noteOctaves(this), -4.0f, 4.0f) + bend / 6.0f;
    }

    const double tempo = info->tempo > 0.0 && std::isfinite(info->tempo) ? info->tempo : 120.0;
    const float wholeNote = tb.synced ? static_cast<float>(240.0 / tempo) : 1.0f;
    const float b = N / (wholeNote * tb.fraction);
    const float c = std::min(b * M::fastPow2(r), kMaxClock);
    KT_Shared::store(SRMet, c);

    plan.n = n;
    plan.rate = R;
    plan.length = L;
    plan.baseClock = b;
    plan.clock = c;
    plan.nominal = N / b;
    plan.time = N / c;
    plan.lfoScale = s;

    const float sign = p.Invert == 1 ? -1.0f : 1.0f;
    switch (p.RoutFB) {
    case 1:
        v.core.matrixTarget = KT_vec4(0.0f, sign, sign, 0.0f);
        break;
    case 2:
        v.core.matrixTarget = KT_vec4(0.7f, 0.3f, 0.3f, 0.7f) * sign;
        break;
    default:
        v.core.matrixTarget = KT_vec4(sign, 0.0f, 0.0f, sign);
        break;
    }

    const float t16 = static_cast<float>(samples) / sampleRate;
    v.saturation = slew(v.saturation, p.Sat * 0.01f, t16);
    v.colourPosition = slew(v.colourPosition, (p.Colour - 1.0f) * 0.25f, t16);
    colorTable.select(v.colourPosition, &plan.colour);
    const float a = std::clamp(std::sqrt(v.saturation), 0.0f, 1.0f);
    plan.amount = std::isfinite(a) ? a : 0.0f;

    // The colour and detector values follow only the blended colour, the saturation, the rates, the nominal
    // time, Floor and Duck; a block that repeats them all keeps the values of the last one.
    const Brindlesky_CoreState::PreparedFrom from { plan.colour, plan.amount, R, plan.nominal, p.Floor, p.Duck };
    static_assert(sizeof from == sizeof(Brindlesky_Color) + 5 * 4, "compared as bytes: no padding");
    if (!v.core.prepared || std::memcmp(&from, &v.core.preparedFrom, sizeof from) != 0) {
        Brindlesky_DelayCore::prepareColour(v.core, plan.colour, plan.amount, R, plan.nominal, p.Floor);
        Brindlesky_DelayCore::prepareDetectors(v.core, plan.colour, plan.amount, R, p.Duck);
        v.core.preparedFrom = from;
        v.core.prepared = true;
    }

    // Ramps: the first block after construction and an empty block jump to their targets.
    const bool jump = v.firstBlock || samples == 0;
    const IOBlock io { sampleRate, n, c, b, plan.amount, samples, jump };
    prepareIOBlock(v, p, plan.colour, io);
    v.firstBlock = false;

    const int steps = jump ? 0 : n * samples;
    const Brindlesky_ColourBlock& cb = v.core.colour;
    Brindlesky_CoreRamps& rp = v.core.ramps;
    const float regen = p.Regen * 0.01f * (1.0f + compensation(plan.colour, plan.time) * 0.01f);
    rp.regen.aim(regen, steps);
    rp.clock.aim(c, steps);
    rp.lfoDepth.aim(p.LFODpt * 0.01f, steps);
    rp.lfoDyn.aim(p.LFODyn * 0.01f, steps);
    rp.tapL.aim(p.TapL * 0.01f, steps);
    rp.tapR.aim(p.TapR * 0.01f, steps);
    rp.bright.aim(p.Bright * 0.01f, steps);
    rp.duckThreshold.aim(-p.DuckThr > 120.0f ? 0.0f : M::dBToGain(-p.DuckThr), steps);
    rp.drive.aim(cb.drive, steps);
    rp.shelfGain.aim(cb.shelfGain, steps);
    rp.sat1.aim(cb.sat1, steps);
    rp.sat2.aim(cb.sat2, steps);
    rp.compThreshold.aim(cb.compThreshold, steps);
    rp.expThreshold.aim(cb.expThreshold, steps);
    rp.knee.aim(cb.knee, steps);
    rp.compAmount.aim(cb.compAmount, steps);
}

bool Brindlesky_Delay::hearsSources() const
{
    const Values* p = values();
    const Voice* v = voice0();
    if (!p || !v)
        return true;
    const auto resting = [](const Brindlesky_Ramp& r) { return r.value == 0.0f && r.increment == 0.0f; };
    return p->LFODpt != 0.0f || p->LFODyn != 0.0f || !resting(v->core.ramps.lfoDepth)
        || !resting(v->core.ramps.lfoDyn);
}

void Brindlesky_Delay::resetTapSmoothing(Voice& v, const Values& p)
{
    const float L = v.ringLength;
    v.tapSmoothing = KT_vec4(1.0f + (L - 2.0f) * 0.01f * p.TapL, 1.0f + (L - 2.0f) * 0.01f * p.TapR, 0.0f, 0.0f);
}

void Brindlesky_Delay::processBlock(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info)
{
    platform::DenormalsOff denormalsOff;
    Voice& v = *static_cast<Voice*>(slot->paramStruct);
    const Values& p = *static_cast<const Values*>(slot->paramValues);
    auto* self = static_cast<Brindlesky_Delay*>(slot->module);
    const int samples = 16 * std::clamp(*count, 0, 4);
    const int offset = 16 * *start;

    BlockPlan plan;
    self->prepareBlock(v, p, info, *start, samples, plan);
    if (samples == 0)
        return;

    float* inL = info->circuitInputBlock + 64 * slot->inputChannel + offset;
    float* inR = inL + 64;
    float* outL = info->circuitInputBlock + 64 * slot->outputChannel + offset;
    float* outR = outL + 64;

    IOBuffers buffers;
    inputStage(v.io, p, inL, inR, buffers.conditionedL, buffers.conditionedR, samples, v.core.colour.drive,
               v.core.colour.clipThreshold);
    upsample(v.io, plan.n, buffers, inL, inR, samples);

    if (v.bypassState != kBypassed) {
        const float* rows = info->freeModulationSection;
        const int window = 4 * *start;
        Brindlesky_CoreBlock core {};
        core.n = plan.n;
        core.samples = plan.n * samples;
        core.rate = plan.rate;
        core.length = plan.length;
        core.nominalTime = plan.nominal;
        core.lfoScale = plan.lfoScale;
        core.lfoTarget = p.LFOTrg;
        core.freeze = p.Freeze != 0 ? 1 : 0;
        core.duckOn = p.Duck != 0;
        core.duckTarget = p.DuckTrg;
        if (rows) {
            core.lfoLeft = rows + 16 * self->lfoSource + window;
            core.lfoRight = rows + 16 * (self->lfoSource + 1) + window;
            core.envelope = rows + 16 * self->envelopeSource + window;
        }
        Brindlesky_CoreMeters meters {};
        Brindlesky_DelayCore::run(v.core, v.lines(), v.tapSmoothing, reinterpret_cast<float*>(buffers.wet), core,
                                  meters);
        KT_Shared::store(self->LFOMet1, meters.lfo1);
        KT_Shared::store(self->LFOMet2, meters.lfo2);
    }

    downsample(v.io, plan.n, buffers, inL, inR, samples);
    const bool fading = v.bypassState == kFadingOut;
    outputStage(v, p, buffers.wetL, buffers.wetR, inL, inR, outL, outR, samples);
    if (fading && v.bypassState == kActive && p.Panic != 0)
        self->panicEnded.store(true, std::memory_order_release);
    const KT_Vec4 duck = v.core.duckEnv;
    self->writeIOMeters(v.io, p, p.DuckTrg == 0 ? 0.5f * (duck[0] + duck[1]) : 0.5f * (duck[2] + duck[3]));

    // Display values.
    const float t = plan.time;
    // Read by the editor's thread: relaxed atomics (see KT_SharedValue.h).
    KT_Shared::store(self->delayWholeNotes, static_cast<float>(info->tempo / 60.0 * t * 0.25));
    KT_Shared::store(self->TimeMet, t);
    KT_Shared::store(self->TapMetL, p.TapL * t * 0.01f);
    KT_Shared::store(self->TapMetR, p.TapR * t * 0.01f);
    const double freeze = p.Freeze != 0 ? 1.0 : 0.0;
    if (std::fabs(v.core.freeze - freeze) < 0.001)
        v.core.freeze = freeze;
}
