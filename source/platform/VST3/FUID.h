#pragma once
// A class or interface identifier as a value: four 32-bit words, held as the
// 16 bytes hosts compare (each word most significant byte first on Linux).
#include "VST3Types.h"

namespace Steinberg {

class FUID {
public:
    /** The null identifier (16 zero bytes). */
    constexpr FUID() = default;
    /** The identifier of four words. */
    constexpr FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) { from4Int(l1, l2, l3, l4); }
    /** The identifier whose 16 bytes are these. */
    explicit FUID(const TUID uid) { fromTUID(uid); }

    /** Sets the four words. [any] */
    constexpr void from4Int(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
    {
        const uint32 words[4] = {l1, l2, l3, l4};
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                data[w * 4 + b] = static_cast<char>((words[w] >> (24 - 8 * b)) & 0xFFu);
    }
    /** Copies the 16 bytes in. [any] */
    void fromTUID(const TUID uid);
    /** Copies the 16 bytes out. [any] */
    void toTUID(TUID result) const;

    /** The n-th word (1 to 4). [any] */
    constexpr uint32 getLong(int n) const
    {
        uint32 v = 0;
        for (int b = 0; b < 4; ++b)
            v = (v << 8) | static_cast<uint8>(data[(n - 1) * 4 + b]);
        return v;
    }
    constexpr uint32 getLong1() const { return getLong(1); }
    constexpr uint32 getLong2() const { return getLong(2); }
    constexpr uint32 getLong3() const { return getLong(3); }
    constexpr uint32 getLong4() const { return getLong(4); }

    /** Whether any byte is non-zero. [any] */
    bool isValid() const;
    const char* toTUID() const { return data; }

    /** Writes the plain form: 32 upper-case hex digits and a NUL (33 bytes). [any] */
    void toString(char8* string) const;
    /** Reads the plain form (32 hex digits, either case); false and unchanged on anything else. [any] */
    bool fromString(const char8* string);
    /** Writes the registry form "{8-4-4-4-12}" and a NUL (39 bytes). [any] */
    void toRegistryString(char8* string) const;
    /** Reads the registry form; false and unchanged on anything else. [any] */
    bool fromRegistryString(const char8* string);

    bool operator==(const FUID& other) const;
    bool operator!=(const FUID& other) const { return !(*this == other); }
    bool operator==(const char* uid) const;

    TUID data = {};
};

} // namespace Steinberg
