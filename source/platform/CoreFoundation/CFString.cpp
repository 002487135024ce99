/*
 * Holds text as UTF-16 units and converts it to and from Mac Roman and UTF-8. The creators check
 * their input, decode it into a new object and hand that out as a const pointer; the code here
 * does not change the units afterwards. Conversion outwards runs through CFStringGetBytes, one
 * character at a time, and CFStringGetCString and toUTF8 are built on it. The one piece of shared
 * mutable state is the table of interned constants, which has its own mutex.
 */
#include "CFString.h"

#include <utf8.h>

#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

// Comparison works on raw units with no normalization, so U+00E9 and "e" followed by U+0301 are
// different strings. The casts are unchecked: other must already be known to be a string.
struct CFStringObject : CFObject {
    std::u16string mUnits;
    CFTypeID typeID() const override { return CFStringGetTypeID(); }
    bool equals(const CFObject& other) const override
    {
        return mUnits == static_cast<const CFStringObject&>(other).mUnits;
    }
    // Sorts by unit value, not by code point: U+1F600 starts with the unit 0xD83D and so comes
    // before U+FB01.
    std::weak_ordering order(const CFObject& other) const override
    {
        return mUnits <=> static_cast<const CFStringObject&>(other).mUnits;
    }
};

namespace {

// Bytes 0x80..0xFF of Mac OS Roman as defined today (0xDB is the euro sign, 0xF0 U+F8FF).
constexpr uint16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 0x88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 0x98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // 0xB8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // 0xD8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // 0xE8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // 0xF8
};

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

CFStringObject* newString() { return new CFStringObject(); }

// Clamps range to [0, length] of the string.
void clampRange(CFStringRef string, CFRange& range)
{
    const CFIndex length = CFStringGetLength(string);
    if (range.location < 0) {
        // A negative start cuts off the part before the string: location -2 with length 5 becomes
        // location 0 with length 3.
        range.length += range.location;
        range.location = 0;
    }
    if (range.location > length)
        range.location = length;
    if (range.length < 0)
        range.length = 0;
    // Compared with the units left rather than as location + length, a sum that could overflow for
    // a huge length.
    if (range.length > length - range.location)
        range.length = length - range.location;
}

} // namespace

namespace platform {

uint16_t macRomanToUnicode(uint8_t byte)
{
    return byte < 0x80 ? byte : kMacRomanHigh[byte - 0x80];
}

// Searches the table backwards from value to index: U+20AC sits at index 0x5B, which gives byte
// 0xDB. On false, byte is left as it was.
bool unicodeToMacRoman(uint16_t codePoint, uint8_t& byte)
{
    if (codePoint < 0x80) {
        byte = static_cast<uint8_t>(codePoint);
        return true;
    }
    for (int i = 0; i < 128; ++i) {
        if (kMacRomanHigh[i] == codePoint) {
            byte = static_cast<uint8_t>(0x80 + i);
            return true;
        }
    }
    return false;
}

} // namespace platform

CFStringEncoding CFStringGetSystemEncoding()
{
    return kCFStringEncodingMacRoman;
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars)
{
    // A null pointer with a count of zero is accepted and gives an empty string.
    if (numChars < 0 || (!chars && numChars > 0))
        return nullptr;
    CFStringObject* s = newString();
    s->mUnits.assign(chars, chars + numChars);
    return s;
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean)
{
    if (numBytes < 0 || (!bytes && numBytes > 0))
        return nullptr;
    const UInt8* end = bytes + numBytes;
    // Every byte has a Mac Roman meaning, so this branch cannot reject its input, and one byte
    // gives exactly one unit.
    if (encoding == kCFStringEncodingMacRoman) {
        CFStringObject* s = newString();
        s->mUnits.reserve(static_cast<size_t>(numBytes));
        for (const UInt8* p = bytes; p != end; ++p)
            s->mUnits.push_back(static_cast<char16_t>(platform::macRomanToUnicode(*p)));
        return s;
    }
    if (encoding == kCFStringEncodingUTF8) {
        // The unchecked conversion below does no validation of its own, so malformed input has to
        // be turned away before it.
        if (!utf8::is_valid(bytes, end))
            return nullptr;
        CFStringObject* s = newString();
        utf8::unchecked::utf8to16(bytes, end, std::back_inserter(s->mUnits));
        return s;
    }
    return nullptr;
}

CFIndex CFStringGetLength(CFStringRef string)
{
    return string ? static_cast<CFIndex>(string->mUnits.size()) : 0;
}

void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer)
{
    clampRange(string, range);
    if (range.length > 0)
        std::memcpy(buffer, string->mUnits.data() + range.location, sizeof(UniChar) * range.length);
}

// A result smaller than the clamped range tells the caller that conversion stopped early, at a
// full buffer or at a character that could not be written. An unknown encoding converts nothing
// and reports zero bytes.
CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen)
{
    CFIndex used = 0;
    CFIndex i = 0;
    clampRange(string, range);
    if (encoding == kCFStringEncodingMacRoman || encoding == kCFStringEncodingUTF8) {
        // For a null string the clamped length is 0, so the loop does not run and the null pointer
        // is not read.
        const char16_t* units = string ? string->mUnits.data() + range.location : nullptr;
        while (i < range.length) {
            // One character: a BMP unit or a surrogate pair.
            uint32_t cp = units[i];
            CFIndex unitCount = 1;
            // A surrogate counts only as part of a pair. A range that ends between the two halves
            // leaves the high one alone, and it is handled as unconvertible.
            bool valid = !isLowSurrogate(units[i]);
            if (isHighSurrogate(units[i])) {
                if (i + 1 < range.length && isLowSurrogate(units[i + 1])) {
                    // Example: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                    unitCount = 2;
                } else {
                    valid = false;
                }
            }
            UInt8 out[4];
            size_t outLen = 0;
            uint8_t roman = 0;
            if (valid && encoding == kCFStringEncodingUTF8) {
                outLen = static_cast<size_t>(utf8::unchecked::append(cp, out) - out);
            } else if (valid && cp <= 0xFFFF && platform::unicodeToMacRoman(static_cast<uint16_t>(cp), roman)) {
                out[0] = roman;
                outLen = 1;
            } else if (lossByte != 0) {
                // One loss byte stands for the whole character, so a surrogate pair that Mac Roman
                // cannot hold shrinks from two units to one byte.
                out[0] = lossByte;
                outLen = 1;
            } else {
                break;
            }
            if (buffer) {
                // A character is written whole or not at all: three UTF-8 bytes with two bytes of
                // room end the conversion before that character.
                if (used + static_cast<CFIndex>(outLen) > maxBufLen)
                    break;
                std::memcpy(buffer + used, out, outLen);
            }
            used += static_cast<CFIndex>(outLen);
            i += unitCount;
        }
    }
    if (usedBufLen)
        *usedBufLen = used;
    return i;
}

CFTypeID CFStringGetTypeID()
{
    return 7;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* text, CFStringEncoding encoding)
{
    if (!text)
        return nullptr;
    return CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8*>(text),
                                   static_cast<CFIndex>(std::strlen(text)), encoding, false);
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    if (!buffer || bufferSize <= 0)
        return false;
    buffer[0] = 0;
    const CFIndex length = CFStringGetLength(string);
    CFIndex used = 0;
    // One byte is held back for the terminator. Loss byte 0 makes an unconvertible character stop
    // the conversion, which then shows up as a short count.
    const CFIndex converted = CFStringGetBytes(string, CFRangeMake(0, length), encoding, 0, false,
                                               reinterpret_cast<UInt8*>(buffer), bufferSize - 1, &used);
    if (converted != length) {
        // Part of the text may already be in the buffer, so it is emptied again before failing.
        buffer[0] = 0;
        return false;
    }
    buffer[used] = 0;
    return true;
}

namespace platform {

CFStringRef constantString(const char* text)
{
    // Never destroyed: the strings stay valid until the process ends, even for late users.
    static auto* lock = new std::mutex();
    static auto* internedTable = new std::map<std::string, CFStringRef>();
    std::lock_guard<std::mutex> guard(*lock);
    auto& interned = *internedTable;
    // The key is the text itself, not its address, so equal literals from different places share
    // one object. The lock is held until the new entry is stored, which keeps two threads from
    // making the same string twice. text must not be null.
    auto found = interned.find(text);
    if (found != interned.end())
        return found->second;
    CFStringRef made = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    if (!made)
        made = CFStringCreateWithCString(nullptr, text, kCFStringEncodingMacRoman);
    interned.emplace(text, made);
    return made;
}

std::string toUTF8(CFStringRef string)
{
    std::string out;
    const CFIndex length = CFStringGetLength(string);
    CFIndex bytes = 0;
    // The first call only counts and the second writes. Both must use the same loss byte, or the
    // size would not match. Unpaired surrogates come out as '?'.
    CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false, nullptr, 0, &bytes);
    out.resize(static_cast<size_t>(bytes));
    CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false,
                     reinterpret_cast<UInt8*>(out.data()), bytes, nullptr);
    return out;
}

} // namespace platform
