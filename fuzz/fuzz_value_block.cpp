// The MIDI program value block: the engine takes a state from a preset file, writes its value block
// and applies it again, which must give back the same values.
#include "FuzzSupport.h"

#include "KT_ParaMan.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Brindlesky_AudioMan& engine = kt_fuzz::engine();
    const std::vector<uint8_t> input = kt_fuzz::bytes(data, size);
    engine.setStateInfo(input.data(), int(input.size()), false);
    KT_ParaMan* core = engine.getParaMan();
    int length = 0;
    const void* block = core ? core->getParameterChunk(&length) : nullptr;
    if (!block || length <= 0)
        return 0;
    // As the program list keeps it: a copy closed by four zero bytes.
    std::vector<uint8_t> copy(size_t(length) + 4, 0);
    std::memcpy(copy.data(), block, size_t(length));
    std::vector<float> before;
    for (int i = 0; i < engine.getNumParameters(false); ++i)
        before.push_back(engine.getParameterValue(i, false));
    core->setParameterChunk(copy.data());
    for (int i = 0; i < engine.getNumParameters(false); ++i) {
        const float after = engine.getParameterValue(i, false);
        if (after != before[size_t(i)] && !(after != after && before[size_t(i)] != before[size_t(i)]))
            std::abort();
    }
    return 0;
}
