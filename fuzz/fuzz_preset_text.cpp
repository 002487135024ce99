// Preset text as a host's state or a preset file hands it to the engine: meta block, headers,
// parameter lines, binary section and script blocks. Every value must stay within its parameter's range.
#include "FuzzSupport.h"

#include "KT_parameter.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Brindlesky_AudioMan& engine = kt_fuzz::engine();
    // The first byte picks an ordinary load or the host's first restore (locked parameters are read too).
    const bool initial = size > 0 && (data[0] & 1);
    const std::vector<uint8_t> input = kt_fuzz::bytes(data, size);
    engine.setStateInfo(input.data(), int(input.size()), initial);
    for (int i = 0; i < engine.getNumParameters(false); ++i) {
        const KT_parameter* p = engine.getParamInfo(i);
        const int kind = p->kind();
        if (kind > KT_parameter::kKindContinuous2 && kind != KT_parameter::kKindReference)
            continue;
        const float v = engine.getParameterValue(i, false);
        if (!std::isfinite(v) || v < p->min || v > p->max)
            std::abort();
    }
    return 0;
}
