/*
 * Advances a phase once per 4 samples and derives two waveform values from it, shifted half the
 * stereo offset to either side. Rate and stereo phase arrive through ramps in the voice record,
 * and the envelope row named by inputSource can add to the rate. init or resetVoices sets the
 * first-block flag, which makes the next processBlock jump to its targets instead of ramping. When
 * the reader hears nothing and all controls rest, one step replaces the loop, and both paths must
 * leave the phase in the same range.
 */
#include "Brindlesky_LFO.h"

#include "KT_ModuleSlot.h"
#include "KT_NameCell.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kParameters = 4;
constexpr int kWave = 3;

KT_parameter* parameterTable()
{
    static KT_parameter table[kParameters] = {
        KT_parameter("Rate", "Frequency", KT_parameter::kKindContinuous, 0, 0.0f, 100.0f, 50.0f).withFlags(0xF),
        KT_parameter("Stereo", "Stereo Phase", KT_parameter::kKindContinuous, 0, 0.0f, 180.0f, 90.0f).withFlags(0xF),
        KT_parameter("FMod", "Frequency Dynamic", KT_parameter::kKindContinuous, 0, -100.0f, 100.0f, 0.0f)
            .withFlags(0xF),
        KT_parameter("Wave", "Waveform", KT_parameter::kKindInteger, 0, 0.0f, 1.0f, 0.0f).withFlags(0x4),
    };
    return table;
}

const KT_NameCell kWaveNames[] = { { "Sine" }, { "Triangle" } };

// Runs −1, 0, 1, 0 at u = 0, 0.25, 0.5 and 0.75, so it peaks a quarter cycle after the sine does.
float triangle(float u)
{
    return u < 0.5f ? 4.0f * u - 1.0f : 1.0f - 4.0f * (u - 0.5f);
}

float fraction(double v)
{
    // Negative input wraps upward: −0.125 gives 0.875. A tiny negative value can round to exactly
    // 1, where both waves have the same value as at 0, up to rounding.
    const float f = static_cast<float>(v);
    return f - std::floor(f);
}

// Both outputs at a phase and stereo offset (cycles); an unknown wave leaves them.
void wave(int32_t shape, float phase, float stereoOffset, float& left, float& right)
{
    // With phase 0.25 and an offset of 0.25 (90 degrees), left reads 0.125 and right 0.375.
    const float uL = fraction(static_cast<double>(phase) - static_cast<double>(stereoOffset) / 2.0);
    const float uR = fraction(static_cast<double>(phase) + static_cast<double>(stereoOffset) / 2.0);
    if (shape == 0) {
        left = std::sin(2.0f * static_cast<float>(M_PI) * uL);
        right = std::sin(2.0f * static_cast<float>(M_PI) * uR);
    } else if (shape == 1) {
        left = triangle(uL);
        right = triangle(uR);
    }
}

} // namespace

Brindlesky_LFO::Brindlesky_LFO(KT_AudioMan* owner, const char* name)
    : KT_AudioObject(owner, name)
{
    configure(kKindNeededBySources, kParameters, 0, 2, 2);
}

int Brindlesky_LFO::getParamStructSize()
{
    return sizeof(Voice);
}

int Brindlesky_LFO::getParamValuesSize()
{
    return sizeof(Values);
}

void Brindlesky_LFO::resetVoices()
{
    Brindlesky_forEachVoice<Voice>(this, [](Voice& v) {
        v = Voice {};
        v.firstBlock = 1;
    });
}

void Brindlesky_LFO::init()
{
    const Values* p = reinterpret_cast<const Values*>(paramValues);
    // Before the parameter record exists the offset starts at 0.
    const float offset = p ? p->stereo / 360.0f : 0.0f;
    Brindlesky_forEachVoice<Voice>(this, [offset](Voice& v) {
        v.firstBlock = 1;
        v.phase = 0.0f;
        v.stereoOffset = offset;
    });
}

KT_parameter* Brindlesky_LFO::getOwnParameterInfo(int index)
{
    return index >= 0 && index < kParameters ? &parameterTable()[index] : nullptr;
}

int Brindlesky_LFO::getValueStrings(int index, const KT_NameCell** out)
{
    if (index != kWave)
        return 0;
    *out = kWaveNames;
    return 2;
}

void* Brindlesky_LFO::getParameterPointer(int index)
{
    if (!paramValues || index < 0 || index >= kParameters)
        return nullptr;
    // The fields of Values stand in parameter order at 4 bytes each, so index 3 lands on byte 12,
    // the integer wave. Reordering either side breaks this.
    return paramValues + 4 * index;
}

KT_ProcessFunction Brindlesky_LFO::getProcessFunction(KT_ProcessInfo*)
{
    return &Brindlesky_LFO::processBlock;
}

void Brindlesky_LFO::getModSourceInfo(int source, KT_ModSourceInfo* out)
{
    static const char* const kNames[] = { "LFO L", "LFO R" };
    Brindlesky_fillSourceInfo(this, source, kNames, 2, 1, out);
}

void Brindlesky_LFO::processBlock(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info)
{
    Voice* v = static_cast<Voice*>(slot->paramStruct);
    const Values* p = static_cast<const Values*>(slot->paramValues);
    auto* self = static_cast<Brindlesky_LFO*>(slot->module);

    // Zero steps make aim jump, so a fresh voice starts at its set rate instead of sliding there
    // from an old one.
    const int k = v->firstBlock ? 0 : *count;
    v->firstBlock = 0;
    v->rate.aim(p->rate * 0.01f, 4 * k);
    v->stereo.aim(p->stereo / 360.0f, 4 * k);
    if (*count <= 0)
        return;

    const float T = info->sampleTime;
    // At 100 percent a full envelope adds 2 to a rate that spans 0 to 1, so 50 percent already
    // sweeps the whole range.
    const float fmod = p->fmod * 0.01f * 2.0f;
    const int steps = 4 * *count;
    float* left = info->freeModulationSection + 16 * self->firstModSource + 4 * *start;
    float* right = left + 16;
    // Nobody hears the outputs: with the rate, its dynamic part and the stereo phase still, the frequency is
    // constant and the phase a linear function of time, so the block is advanced in one step. The rows keep
    // the current value, so a reader that starts listening takes up from where the LFO is.
    if (self->reader && !self->reader->hearsSources() && fmod == 0.0f && v->rate.increment == 0.0f
        && v->stereo.increment == 0.0f && v->stereoOffset == v->stereo.value) {
        // Rate 0 gives 10^−1.30103 = 0.05 Hz, 0.5 gives 1 Hz and 1 gives 20 Hz.
        const float y = v->rate.value > 0.0f ? 2.60206f * std::min(v->rate.value, 1.0f) - 1.30103f : -1.30103f;
        const float f = std::pow(10.0f, y);
        const double phase = double(v->phase) + double(steps) * double(f * 4.0f * T);
        // Wraps as the loop below does, keeping an exact 1: 2.25 becomes 0.25 and 2.0 becomes 1.0.
        v->phase = phase > 1.0 ? static_cast<float>(phase - std::ceil(phase - 1.0)) : static_cast<float>(phase);
        float l = 0.0f;
        float r = 0.0f;
        wave(p->wave, v->phase, v->stereoOffset, l, r);
        // For an unknown wave the rows stay untouched, as they do in the loop.
        if (p->wave == 0 || p->wave == 1) {
            std::fill(left, left + steps, l);
            std::fill(right, right + steps, r);
        }
        return;
    }
    // The row is read as it stands, so the follower has to have filled these steps beforehand.
    const float* envelope = info->freeModulationSection + 16 * self->inputSource + 4 * *start;
    // The rate mostly holds still: its power of ten is worked out again only when its exponent moves.
    float lastY = std::numeric_limits<float>::quiet_NaN();
    float f = 0.0f;
    for (int i = 0; i < steps; ++i) {
        v->rate.value += v->rate.increment;
        v->stereo.value += v->stereo.increment;
        const float x = v->rate.value + fmod * envelope[i];
        const float y = x > 0.0f ? 2.60206f * std::min(x, 1.0f) - 1.30103f : -1.30103f;
        // lastY starts as NaN, which is unequal to everything, so the first step always computes
        // f.
        if (y != lastY) {
            f = std::pow(10.0f, y);
            lastY = y;
        }
        // The offset moves by at most T cycles per step of 4 samples, a quarter cycle per second,
        // so going from 0 to 180 degrees takes about two seconds.
        v->stereoOffset += std::clamp(v->stereo.value - v->stereoOffset, -T, T);
        v->phase += f * 4.0f * T;
        if (v->phase > 1.0f)
            v->phase -= 1.0f;
        wave(p->wave, v->phase, v->stereoOffset, left[i], right[i]);
    }
}
