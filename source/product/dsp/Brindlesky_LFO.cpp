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

float triangle(float u)
{
    return u < 0.5f ? 4.0f * u - 1.0f : 1.0f - 4.0f * (u - 0.5f);
}

float fraction(double v)
{
    const float f = static_cast<float>(v);
    return f - std::floor(f);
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

    const int k = v->firstBlock ? 0 : *count;
    v->firstBlock = 0;
    v->rate.aim(p->rate * 0.01f, 4 * k);
    v->stereo.aim(p->stereo / 360.0f, 4 * k);
    if (*count <= 0)
        return;

    const float T = info->sampleTime;
    float* sections = info->freeModulationSection;
    const float* envelope = sections + 16 * self->inputSource + 4 * *start;
    float* left = sections + 16 * self->firstModSource + 4 * *start;
    float* right = left + 16;
    const float fmod = p->fmod * 0.01f * 2.0f;
    const int steps = 4 * *count;
    // The rate mostly holds still: its power of ten is worked out again only when its exponent moves.
    float lastY = std::numeric_limits<float>::quiet_NaN();
    float f = 0.0f;
    for (int i = 0; i < steps; ++i) {
        v->rate.value += v->rate.increment;
        v->stereo.value += v->stereo.increment;
        const float x = v->rate.value + fmod * envelope[i];
        const float y = x > 0.0f ? 2.60206f * std::min(x, 1.0f) - 1.30103f : -1.30103f;
        if (y != lastY) {
            f = std::pow(10.0f, y);
            lastY = y;
        }
        v->stereoOffset += std::clamp(v->stereo.value - v->stereoOffset, -T, T);
        v->phase += f * 4.0f * T;
        if (v->phase > 1.0f)
            v->phase -= 1.0f;
        const float uL = fraction(static_cast<double>(v->phase) - static_cast<double>(v->stereoOffset) / 2.0);
        const float uR = fraction(static_cast<double>(v->phase) + static_cast<double>(v->stereoOffset) / 2.0);
        if (p->wave == 0) {
            left[i] = std::sin(2.0f * static_cast<float>(M_PI) * uL);
            right[i] = std::sin(2.0f * static_cast<float>(M_PI) * uR);
        } else if (p->wave == 1) {
            left[i] = triangle(uL);
            right[i] = triangle(uR);
        }
    }
}
