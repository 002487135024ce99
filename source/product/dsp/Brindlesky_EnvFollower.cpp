/*
 * Turns one stereo sample pair in four into a level from 0 to 60, smooths it and writes it to the
 * modulation row scaled to 0 to 1. The voice record carries the smoothed level and meter from
 * block to block, and the parameter record holds the gain. resetVoices or init has to give the
 * voice its starting level before processBlock runs, which works out the coefficients itself at
 * each call.
 */
#include "Brindlesky_EnvFollower.h"

#include "Brindlesky_ModuleSupport.h"
#include "KT_ModuleSlot.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kParameters = 2;
// Natural logarithm of 0.01: a coefficient of 1 − exp(kLn001 / n) leaves 1 % of the distance to a
// steady target after n updates.
constexpr float kLn001 = -4.6051702f;

KT_parameter* parameterTable()
{
    static KT_parameter table[kParameters] = {
        KT_parameter("Ampl", "Amplitude", KT_parameter::kKindContinuous, 0, -100.0f, 100.0f, 100.0f)
            .withFlags(0x10000100),
        KT_parameter("Meter", "Meter", KT_parameter::kKindMeter, 0, 0.0f, 1.0f, 0.0f),
    };
    return table;
}

// 20 · log10 x by the exponent and a quadratic on the mantissa of x's float form.
float fastDecibels(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int exponent = static_cast<int>((bits >> 23) & 0xff);
    const uint32_t mantissaBits = (bits & 0x7fffff) | 0x3f800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    // The quadratic gives 1 at m = 1 and 2 at m = 2, so octaves join without a step, and 128
    // stands where the bias of 127 would. For x = 1 the sum is −1 + 1 = 0 dB; for x = 0.5 the
    // result is about −6.04 dB.
    return 6.0377364f * (static_cast<float>(exponent - 128) + ((-1.0f / 3.0f * m + 2.0f) * m - 2.0f / 3.0f));
}

} // namespace

Brindlesky_EnvFollower::Brindlesky_EnvFollower(KT_AudioMan* owner, const char* name)
    : KT_AudioObject(owner, name)
{
    configure(kKindNeededBySources, kParameters, 2, 1, 1);
}

int Brindlesky_EnvFollower::getParamStructSize()
{
    return sizeof(Voice);
}

int Brindlesky_EnvFollower::getParamValuesSize()
{
    return sizeof(Values);
}

template <class F>
void Brindlesky_EnvFollower::forEachVoice(F f)
{
    Brindlesky_forEachVoice<Voice>(this, f);
}

void Brindlesky_EnvFollower::resetVoices()
{
    forEachVoice([](Voice& v) { v = Voice { 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f }; });
}

void Brindlesky_EnvFollower::init()
{
    forEachVoice([](Voice& v) {
        v.level = 0.0f;
        v.meterLevel = 0.0f;
    });
}

KT_parameter* Brindlesky_EnvFollower::getOwnParameterInfo(int index)
{
    return index >= 0 && index < kParameters ? &parameterTable()[index] : nullptr;
}

int Brindlesky_EnvFollower::getValueStrings(int, const KT_NameCell**)
{
    return 0;
}

void* Brindlesky_EnvFollower::getParameterPointer(int index)
{
    if (index == 0)
        return paramValues;
    // The meter lives in the module, as the parameter record holds the amplitude alone.
    if (index == 1)
        return &meterValue;
    return nullptr;
}

KT_ProcessFunction Brindlesky_EnvFollower::getProcessFunction(KT_ProcessInfo*)
{
    return &Brindlesky_EnvFollower::processBlock;
}

void Brindlesky_EnvFollower::getModSourceInfo(int source, KT_ModSourceInfo* out)
{
    static const char* const kNames[] = { "Env" };
    Brindlesky_fillSourceInfo(this, source, kNames, 1, 0x90000, out);
}

void Brindlesky_EnvFollower::processBlock(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info)
{
    Voice* v = static_cast<Voice*>(slot->paramStruct);
    const Values* p = static_cast<const Values*>(slot->paramValues);
    auto* self = static_cast<Brindlesky_EnvFollower*>(slot->module);

    const float fs = info->sampleRate;
    v->meterCoefficient = 1.0f - std::exp(-2.0f * static_cast<float>(M_PI) * 10.0f * info->sampleTime);
    v->attack = 1.0f - std::exp(kLn001 / (0.05f * fs));
    v->release = 1.0f - std::exp(kLn001 / (0.5f * fs));
    if (*count <= 0)
        return;

    // One unit of start is 16 samples, or 4 control values in the row.
    const float* left = info->circuitInputBlock + 64 * slot->inputChannel + 16 * *start;
    const float* right = left + 64;
    float* row = info->freeModulationSection + 16 * self->firstModSource + 4 * *start;
    // The half averages the channels: at 100 percent, 1.0 on both sides gives x = 1, hence 0 dB.
    const float gain = p->amplitude * 0.01f * 0.5f;
    float level = v->level;
    float meter = v->meterLevel;
    const int steps = 4 * *count;
    for (int i = 0; i < steps; ++i) {
        const float x = gain * (left[4 * i] + right[4 * i]);
        // Not rectified: a negative value reads as silence.
        const float d = x < 1e-8f ? -160.0f : fastDecibels(x);
        // A steady −20 dB gives 40, which settles at 40 / 60 ≈ 0.67 in the row; anything above 0
        // dB stays at 60.
        const float t = std::clamp(d + 60.0f, 0.0f, 60.0f);
        v->attackFlag = t >= level ? 1.0f : 0.0f;
        level = t > level ? level + (t - level) * v->attack : level + (t - level) * v->release;
        level = Brindlesky_flushDenormal(level);
        row[i] = std::max(((level - 60.0f) + 60.0f) / 60.0f, 0.0f);
        meter = meter + ((level - 60.0f) - meter) * v->meterCoefficient;
    }
    v->level = level;
    v->meterLevel = meter;
    // One value serves the whole module, so with several voices the last one processed sets it.
    self->meterValue = meter;
}
