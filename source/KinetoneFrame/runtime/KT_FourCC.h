#pragma once
// Four-character codes ('yVrn') without multi-character literals: the first
// character is the most significant byte, as the hosts read them.

#include <cstdint>

/** The 32-bit code of a four-character text. [any] */
constexpr int32_t fourCC(const char (&code)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24)
                                | (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16)
                                | (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8)
                                | static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}
