// The preset script language: the input is one script block inside a preset text, compiled with the
// engine's keyword table and run on the engine.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Brindlesky_AudioMan& engine = kt_fuzz::engine();
    const std::string text = "#defaults=no\n#cm=PCore\n<?" + kt_fuzz::text(data, size);
    engine.setStateInfo(text.data(), int(text.size()), false);
    return 0;
}
