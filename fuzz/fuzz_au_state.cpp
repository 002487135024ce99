// The Audio Unit's class-info restore: the input is the property list a host stores (the same XML an
// .aupreset file holds); whatever tree it reads to is handed to the unit.
#include "FuzzSupport.h"

#include "AudioComponent.h"
#include "CFPropertyList.h"
#include "KinetoneAU.h"

namespace {

AudioUnit unit()
{
    static AudioUnit const made = [] {
        kt_fuzz::home();
        Brindlesky_registerDefinitions();
        const AudioComponentDescription effect { kAudioUnitType_MusicEffect, fourCharCode("yVrn"),
                                                 fourCharCode("ZEvA"), 0, 0 };
        AudioUnit u = nullptr;
        AudioComponentInstanceNewWithFactory(&KinetoneAUFactory, &effect, &u);
        return u;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AudioUnit u = unit();
    if (!u)
        return 0;
    CFDataRef input = CFDataCreate(nullptr, data, CFIndex(size));
    CFPropertyListRef tree = CFPropertyListCreateWithData(nullptr, input, 0, nullptr, nullptr);
    CFRelease(input);
    if (!tree)
        return 0;
    AudioUnitSetProperty(u, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &tree, sizeof tree);
    CFRelease(tree);
    return 0;
}
