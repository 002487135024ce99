/*
 * Checks the 12-byte RIFF header on construction, then walks the chunks once, noting the needed
 * ones and copying the plug-in state. Missing chunks are reported only after the walk, so the data
 * may already be filled when read() throws.
 */
#include "NKS_File.h"

#include <boost/endian/conversion.hpp>

#include <cstring>
#include <string>

using boost::endian::load_little_u32;

NKS_File::NKS_File(NKS_Data& data, const uint8_t* bytes, size_t size)
    : mData(data)
    , mBytes(bytes)
    , mSize(size)
{
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "NIKS", 4) != 0)
        throw NKS_FormatException("Not an NKS file (no RIFF file of form NIKS)");
}

void NKS_File::read()
{
    // The RIFF size counts from the form word; a file cut short is read as far as it goes.
    const uint64_t declared = uint64_t(load_little_u32(mBytes + 4)) + 8;
    const size_t end = size_t(declared < mSize ? declared : mSize);
    bool found[4] = {};
    static const char* const kNeeded[4] = { "NISI", "NICA", "PLID", "PCHK" };
    size_t at = 12;
    while (at + 8 <= end) {
        const uint8_t* header = mBytes + at;
        const uint64_t length = load_little_u32(header + 4);
        // The loop condition keeps end - at - 8 from wrapping below zero.
        if (length > end - at - 8)
            throw NKS_FormatException("Broken NKS file (chunk runs past the end)");
        const uint8_t* body = header + 8;
        for (int i = 0; i < 4; ++i) {
            if (std::memcmp(header, kNeeded[i], 4) != 0)
                continue;
            if (i == 3) {
                // Leaves only the name loop, so a later PCHK can still count; of several, the last
                // one's state stays.
                if (length < 4)
                    break; // no version word: as good as missing
                mData.pluginStateVersion = load_little_u32(body);
                mData.pluginState.assign(body + 4, body + length);
            }
            found[i] = true;
        }
        // Skips the pad byte too: length 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size_t(length) + (length & 1);
    }
    for (int i = 0; i < 4; ++i) {
        if (!found[i])
            throw NKS_FormatException(std::string("Broken NKS file (missing ") + kNeeded[i] + " chunk)");
    }
}
