// The VST 2 wrapper's chunk restore: a bank chunk and a single-program chunk, as a host hands them back.
#include "FuzzSupport.h"

#include "KT_VST_edit.h"

#include <cstdlib>

namespace {

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

AEffect* effect()
{
    static AEffect* const made = [] {
        kt_fuzz::home();
        AEffect* e = KT_VST_pluginMain(host);
        e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        e->dispatcher(e, effSetBlockSize, 0, 512, nullptr, 0.0f);
        // Closed before the statics go, so the module's message thread has ended when they do.
        std::atexit([] { effect()->dispatcher(effect(), effClose, 0, 0, nullptr, 0.0f); });
        return e;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AEffect* e = effect();
    std::vector<uint8_t> chunk = kt_fuzz::bytes(data, size);
    // Bank and single-program chunks are restored alike.
    e->dispatcher(e, effSetChunk, 0, VstIntPtr(chunk.size()), chunk.empty() ? nullptr : chunk.data(), 0.0f);
    return 0;
}
