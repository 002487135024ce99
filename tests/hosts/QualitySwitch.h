#pragma once
// The delay's quality switch ("HQ"): its high setting adds latency, so hosts
// hear of an engine-made latency change. It is not published for automation:
// a VST 2 host reaches it at 10000 + its position in the engine's full
// parameter list, a VST 3 host through processing at 100000 + that position.
#include "VST2Types.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace kt_test {

inline VstIntPtr quietVST2Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

/** The quality switch's position in the engine's full list, read by its name through a VST 2 effect (module's
    own VST 2 face when effect is null); -1 when not found. */
inline int qualityEngineIndex(void* module, AEffect* effect = nullptr)
{
    AEffect* own = nullptr;
    if (!effect) {
        auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(module, "VSTPluginMain"));
        own = effect = entry ? entry(quietVST2Host) : nullptr;
        if (!effect)
            return -1;
    }
    int found = -1;
    for (int i = 0; i < 4096 && found < 0; ++i) {
        char name[128] = {};
        effect->dispatcher(effect, effGetParamName, 10000 + i, 0, name, 0.0f);
        if (std::strstr(name, ": Quality") || std::strstr(name, ": HQ"))
            found = i;
    }
    if (own)
        own->dispatcher(own, effClose, 0, 0, nullptr, 0.0f);
    return found;
}

} // namespace kt_test
