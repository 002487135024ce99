// Property lists, XML and binary (.aupreset files, Audio Unit class-info state): a read either fails with
// a reason or gives a tree that, written as XML and as binary, reads back to an equal tree, and that tree
// writes again to the same bytes.
#include "CFPropertyList.h"
#include "FuzzBinaryPlist.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

CFDataRef dataOf(const std::string& bytes)
{
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()));
}

std::string bytesOf(CFDataRef data)
{
    return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data)));
}

std::string xmlOf(CFTypeRef tree)
{
    CFDataRef written = CFPropertyListCreateData(nullptr, tree, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    if (!written)
        std::abort(); // what a reader took, the writer writes
    std::string out = bytesOf(written);
    CFRelease(written);
    return out;
}

// The tree read back from bytes a writer made must equal the tree written and write to the same bytes again.
void expectRoundTrip(CFTypeRef tree, const std::string& written, std::string (*write)(CFTypeRef))
{
    CFDataRef data = dataOf(written);
    CFPropertyListRef again = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr);
    if (!again || !CFEqual(again, tree) || write(again) != written)
        std::abort();
    CFRelease(again);
    CFRelease(data);
}

std::string binaryOf(CFTypeRef tree)
{
    std::string out = kt_fuzz::BinaryPlistWriter::write(tree);
    if (out.empty())
        std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFDataRef input = CFDataCreate(nullptr, data, CFIndex(size));
    CFStringRef error = nullptr;
    CFPropertyListRef tree = CFPropertyListCreateWithData(nullptr, input, 0, nullptr, &error);
    if (!tree) {
        if (size > 0 && !error)
            std::abort(); // a refusal always says why
    } else {
        expectRoundTrip(tree, xmlOf(tree), xmlOf);
        expectRoundTrip(tree, binaryOf(tree), binaryOf);
        CFRelease(tree);
    }
    if (error)
        CFRelease(error);
    CFRelease(input);
    return 0;
}
