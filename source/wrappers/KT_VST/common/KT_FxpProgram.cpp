/*
 * Builds a program file in memory by writing a fixed header in front of a state block, and splits
 * preset file names by two rules that differ in whether the extension keeps its dot.
 */
#include "KT_FxpProgram.h"

#include <algorithm>
#include <cstring>

namespace {

void putBigEndian(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

} // namespace

std::vector<uint8_t> KT_FxpProgram::make(uint32_t pluginCode, int32_t numPublished, const std::string& programName,
    const void* state, size_t stateSize)
{
    // The size words are 32 bits: a state that does not fit gives no file rather than a lying header.
    if (!state || stateSize == 0 || stateSize > 0xFFFFFFFFu - (kHeaderSize - 8))
        return {};
    std::vector<uint8_t> out(kHeaderSize + stateSize, 0);
    uint8_t* p = out.data();
    std::memcpy(p, "CcnK", 4);
    // This size leaves out the tag and the word itself: a state of 100 bytes gives a file of 160
    // bytes, with 152 here and 100 at offset 56.
    putBigEndian(p + 4, uint32_t(stateSize + kHeaderSize - 8));
    std::memcpy(p + 8, "FPCh", 4);
    putBigEndian(p + 12, 1);
    putBigEndian(p + 16, pluginCode);
    putBigEndian(p + 20, 1);
    putBigEndian(p + 24, uint32_t(numPublished));
    const std::string name = programName.empty() ? std::string("init") : programName;
    // The buffer starts out zeroed, so copying at most 27 bytes leaves a terminator in the 28-byte
    // field.
    std::memcpy(p + 28, name.data(), std::min(name.size(), kNameField - 1));
    putBigEndian(p + 56, uint32_t(stateSize));
    std::memcpy(p + kHeaderSize, state, stateSize);
    return out;
}

bool KT_PresetFileName::splitVST2(const std::string& text, Split& out)
{
    if (text.size() < 5)
        return false;
    out = { text, {} };
    // Index 0 is not tested, so ".init" stays whole.
    for (size_t i = text.size() - 1; i >= 1; --i) {
        if (text[i] == '.') {
            out = { text.substr(0, i), text.substr(i + 1) };
            break;
        }
    }
    return true;
}

bool KT_PresetFileName::splitWithDot(const std::string& text, Split& out)
{
    if (text.size() < 5)
        return false;
    const size_t dot = text.rfind('.');
    // "Lead.fxp" has its dot at 4, and 7 < 8 splits it into "Lead" and ".fxp"; "Pad.h2" gives 6 <
    // 6 and stays whole.
    if (dot != std::string::npos && dot + 3 < text.size())
        out = { text.substr(0, dot), text.substr(dot) };
    else
        out = { text, {} };
    return true;
}
