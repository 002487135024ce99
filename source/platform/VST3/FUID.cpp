/*
 * Converts 16-byte identifiers to and from two text forms, plain hex and the braced registry form,
 * and compares them byte by byte. Both readers check the length, decode into a local buffer and
 * copy it to data only after everything has parsed, so a failed read leaves the identifier as it
 * was.
 */
#include "FUID.h"

#include <cstring>

namespace Steinberg {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void writeHex(char8* out, const char* bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        // Without the unsigned cast, a negative char would give a negative index into kHex. Byte
        // 0xA5 gives b >> 4 = 10 and b & 0xF = 5, written as "A5".
        const auto b = static_cast<uint8>(bytes[i]);
        out[2 * i] = kHex[b >> 4];
        out[2 * i + 1] = kHex[b & 0xF];
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// On a bad digit the bytes before it are already written, so callers must pass a scratch buffer.
bool readHex(const char8* text, char* bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        const int hi = hexValue(text[2 * i]);
        // A bad first digit also makes lo -1, so the one test below covers both.
        const int lo = hi < 0 ? -1 : hexValue(text[2 * i + 1]);
        if (lo < 0)
            return false;
        bytes[i] = static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// Byte groups of the registry form: 4-2-2-2-6.
constexpr int kGroups[] = {4, 2, 2, 2, 6};

} // namespace

void FUID::fromTUID(const TUID uid) { std::memcpy(data, uid, sizeof(TUID)); }

void FUID::toTUID(TUID result) const { std::memcpy(result, data, sizeof(TUID)); }

bool FUID::isValid() const
{
    for (char c : data)
        if (c != 0)
            return true;
    return false;
}

void FUID::toString(char8* string) const
{
    writeHex(string, data, 16);
    string[32] = 0;
}

bool FUID::fromString(const char8* string)
{
    if (!string || std::strlen(string) != 32)
        return false;
    TUID bytes;
    if (!readHex(string, bytes, 16))
        return false;
    fromTUID(bytes);
    return true;
}

void FUID::toRegistryString(char8* string) const
{
    char8* out = string;
    *out++ = '{';
    int byte = 0;
    for (int g = 0; g < 5; ++g) {
        if (g > 0)
            *out++ = '-';
        // Each byte takes two characters, so out moves twice as far as byte: the 4-byte group
        // fills 8 digits.
        writeHex(out, data + byte, kGroups[g]);
        out += 2 * kGroups[g];
        byte += kGroups[g];
    }
    *out++ = '}';
    *out = 0;
}

bool FUID::fromRegistryString(const char8* string)
{
    // 38 is 32 digits, 4 hyphens and 2 braces; checking it first keeps every later read inside the
    // string.
    if (!string || std::strlen(string) != 38 || string[0] != '{' || string[37] != '}')
        return false;
    TUID bytes;
    const char8* in = string + 1;
    int byte = 0;
    for (int g = 0; g < 5; ++g) {
        // For the first group the test stops at g > 0, so in does not advance and no hyphen is
        // expected.
        if (g > 0 && *in++ != '-')
            return false;
        if (!readHex(in, bytes + byte, kGroups[g]))
            return false;
        in += 2 * kGroups[g];
        byte += kGroups[g];
    }
    fromTUID(bytes);
    return true;
}

bool FUID::operator==(const FUID& other) const { return std::memcmp(data, other.data, sizeof(TUID)) == 0; }

bool FUID::operator==(const char* uid) const { return uid && std::memcmp(data, uid, sizeof(TUID)) == 0; }

} // namespace Steinberg
