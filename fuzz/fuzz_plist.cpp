// Property lists, XML and binary (.aupreset files, Audio Unit class-info state): a read either fails with
// a reason or gives a tree that writes (as XML) and reads back to an equal tree.
#include "CFPropertyList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFDataRef input = CFDataCreate(nullptr, data, CFIndex(size));
    CFStringRef error = nullptr;
    CFPropertyListRef tree = CFPropertyListCreateWithData(nullptr, input, 0, nullptr, &error);
    if (!tree) {
        if (size > 0 && !error)
            std::abort(); // a refusal always says why
    } else {
        CFDataRef written = CFPropertyListCreateData(nullptr, tree, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
        if (!written)
            std::abort();
        CFPropertyListRef again = CFPropertyListCreateWithData(nullptr, written, 0, nullptr, nullptr);
        if (!again || !CFEqual(again, tree))
            std::abort();
        CFRelease(again);
        CFRelease(written);
        CFRelease(tree);
    }
    if (error)
        CFRelease(error);
    CFRelease(input);
    return 0;
}
