#pragma once
// Small helpers the product's modules share: walking the voice records the
// engine handed out, naming modulation sources, keeping recursive filter
// states out of the denormal range and the per-call control ramps.

#include "KT_AudioObject.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

/** Calls f on every voice record of the module (its voice count, its stride, or sizeof(Voice) below two
    voices); nothing before the engine handed out memory. [main] [audio] */
template <class Voice, class F>
void Brindlesky_forEachVoice(KT_AudioObject* module, F f)
{
    if (!module->paramStruct)
        return;
    const int voices = module->numVoices < 1 ? 1 : module->numVoices;
    const int stride = module->numVoices >= 2 ? (module->voiceStride & ~3) : static_cast<int>(sizeof(Voice));
    for (int i = 0; i < voices; ++i)
        f(*reinterpret_cast<Voice*>(module->paramStruct + static_cast<ptrdiff_t>(i) * stride));
}

/** Source info of a module: names[source] with the given kind for the first count sources, else "%s %d"
    with the module's display name and the source (kind 0xA0000); always valid. [main] */
void Brindlesky_fillSourceInfo(KT_AudioObject* module, int source, const char* const* names, int count,
                               int32_t kind, KT_ModSourceInfo* out);

/** x, or 0 when x is below the smallest normal float (what flush-to-zero would give). [audio] */
inline float Brindlesky_flushDenormal(float x)
{
    return std::fabs(x) < FLT_MIN ? 0.0f : x;
}

/** A control ramp over the steps of one call: value, increment, and both as they stood at the call's
    start. */
struct Brindlesky_Ramp {
    float value;
    float increment;
    float startValue;
    float startIncrement;

    /** Aims at target over steps steps (0: jump); an increment too small to move target jumps. [audio] */
    void aim(float target, int steps)
    {
        if (steps != 0 && value != target) {
            increment = (target - value) / static_cast<float>(steps);
            if (increment == 0.0f || target + increment == target) {
                value = target;
                increment = 0.0f;
            }
        } else {
            value = target;
            increment = 0.0f;
        }
        startValue = value;
        startIncrement = increment;
    }
};
static_assert(sizeof(Brindlesky_Ramp) == 16);

/** A module that reads another's modulation outputs, asked by that other whether anything it makes from them
    can be heard in the coming block. */
class Brindlesky_SourceReader {
public:
    /** [audio] */
    virtual bool hearsSources() const = 0;

protected:
    ~Brindlesky_SourceReader() = default;
};
