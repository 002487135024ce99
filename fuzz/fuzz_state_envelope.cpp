// The host state envelope's readers: every offset they give lies inside the blob, and each blob is
// read in time linear in its length.
#include "KT_StateEnvelope.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace KT_StateEnvelope;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> blob(data, data + size);
    const size_t start = findStateStart(blob.data(), blob.size(), size & 1);
    if (size > 0 && start >= size)
        std::abort();
    if (fourByteRuleOffset(blob.data(), blob.size()) > size)
        std::abort();
    if (const auto line = findProgramLine(blob.data(), blob.size()))
        if (line->nameBegin > line->nameEnd || line->nameEnd >= size || blob[line->nameEnd] != '\n')
            std::abort();
    char name[kVST2ReadNameLimit + 1];
    readProgramName(blob.data(), blob.size(), name, kVST2ReadNameLimit);
    hasMarker(blob.data(), blob.size(), size / 2, "VstW");
    hasMarker(blob.data(), blob.size(), size / 2, "FPCh");
    return 0;
}
