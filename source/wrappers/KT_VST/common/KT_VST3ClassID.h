#pragma once
// The VST 3 class identifier of a plug-in of this maker: four 32-bit words,
// three fixed ones shared by every class and product, then the plug-in's
// four-character code. The VST 3 factory, the VST 3 component and the CLAP
// state converters all build it here, so they agree.

#include <array>
#include <cstdint>

namespace KT_VST3ClassID {

/** The three fixed words. */
inline constexpr uint32_t kWord1 = 0x4B545633; // "KTV3"
inline constexpr uint32_t kWord2 = 0x5A457641; // "ZEvA", the maker's code
inline constexpr uint32_t kWord3 = 0x79207A6F; // "y zo"

/** The four words of a plug-in code's class identifier. [any] */
constexpr std::array<uint32_t, 4> words(uint32_t pluginCode)
{
    return {kWord1, kWord2, kWord3, pluginCode};
}

/** The 16 bytes of the identifier: each word most significant byte first (the Linux and macOS order). [any] */
constexpr std::array<uint8_t, 16> bytes(uint32_t pluginCode)
{
    std::array<uint8_t, 16> out{};
    const auto w = words(pluginCode);
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b)
            out[size_t(4 * i + b)] = uint8_t(w[size_t(i)] >> (24 - 8 * b));
    return out;
}

} // namespace KT_VST3ClassID
