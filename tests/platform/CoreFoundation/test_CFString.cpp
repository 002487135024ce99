/*
 * Checks string creation, code-unit access and conversion to MacRoman and UTF-8, then reference
 * counting. The helpers move text between std::u16string, byte strings and CFStringRef, so a test
 * can compare whole values. Strings made here are owned by the test, which releases them itself.
 */
#include "CFString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string unitsOf(CFStringRef s)
{
    std::vector<UniChar> buf(static_cast<size_t>(CFStringGetLength(s)));
    CFStringGetCharacters(s, CFRangeMake(0, CFStringGetLength(s)), buf.data());
    return std::u16string(buf.begin(), buf.end());
}

std::string bytesOf(CFStringRef s, CFStringEncoding enc, UInt8 loss, CFIndex max = 100)
{
    // The buffer holds exactly max bytes, so a small max exercises truncation; the result is cut
    // to the count written.
    std::vector<UInt8> buf(static_cast<size_t>(max));
    CFIndex used = -1;
    CFStringGetBytes(s, CFRangeMake(0, CFStringGetLength(s)), enc, loss, false, buf.data(), max, &used);
    return std::string(buf.begin(), buf.begin() + used);
}

CFStringRef fromUnits(const std::u16string& u)
{
    std::vector<UniChar> v(u.begin(), u.end());
    return CFStringCreateWithCharacters(kCFAllocatorDefault, v.data(), static_cast<CFIndex>(v.size()));
}

} // namespace

TEST(CFString, MacRomanTableRoundTripsEveryByte)
{
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int b = 0; b < 256; ++b) {
        uint8_t back = 0;
        ASSERT_TRUE(platform::unicodeToMacRoman(platform::macRomanToUnicode(static_cast<uint8_t>(b)), back)) << b;
        EXPECT_EQ(back, b);
    }
    struct Case { uint8_t byte; uint16_t cp; };
    for (const Case c : {Case{0x41, 0x41}, Case{0x80, 0x00C4}, Case{0x8E, 0x00E9}, Case{0xA5, 0x2022},
                         Case{0xCA, 0x00A0}, Case{0xDB, 0x20AC}, Case{0xF0, 0xF8FF}, Case{0xFF, 0x02C7}})
        EXPECT_EQ(platform::macRomanToUnicode(c.byte), c.cp) << int(c.byte);
}

TEST(CFString, SystemEncodingIsSingleByteWithLossByte)
{
    EXPECT_EQ(CFStringGetSystemEncoding(), kCFStringEncodingMacRoman);
    // Five characters but six code units, since U+1F600 takes a surrogate pair.
    CFStringRef s = fromUnits(u"a\u00e9\u4e00\U0001F600b");
    EXPECT_EQ(CFStringGetLength(s), 6);
    EXPECT_EQ(bytesOf(s, kCFStringEncodingMacRoman, '?'), "a\x8e??b"); // a pair is one character
    CFIndex used = 0;
    // A null buffer of size 0 only measures: a and é convert, U+4E00 does not, so both the
    // character count and the byte count are 2.
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 6), kCFStringEncodingMacRoman, 0, false, nullptr, 0, &used), 2)
        << "loss byte 0 stops at the first character that cannot convert";
    EXPECT_EQ(used, 2);
    CFRelease(s);
}

TEST(CFString, GetBytesStopsAtBufferEnd)
{
    CFStringRef s = fromUnits(u"h\u00e9llo");
    EXPECT_EQ(bytesOf(s, kCFStringEncodingMacRoman, '?', 3), "h\x8el");
    // h takes one byte and é needs two, so with one byte left the conversion ends at h.
    EXPECT_EQ(bytesOf(s, kCFStringEncodingUTF8, '?', 2), "h") << "never splits a UTF-8 sequence";
    CFRelease(s);
}

TEST(CFString, CreateWithBytes)
{
    const std::string utf8 = "x\xc3\xa9\xe4\xb8\x80";
    CFStringRef u = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()),
                                            static_cast<CFIndex>(utf8.size()), kCFStringEncodingUTF8, false);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(unitsOf(u), u"x\u00e9\u4e00");
    EXPECT_EQ(bytesOf(u, kCFStringEncodingUTF8, '?'), utf8);
    CFRelease(u);

    // 0xC3 opens a two-byte sequence that never ends; the whole creation fails, with no partial
    // string for the valid a.
    const UInt8 bad[] = {'a', 0xC3};
    EXPECT_EQ(CFStringCreateWithBytes(nullptr, bad, 2, kCFStringEncodingUTF8, false), nullptr);

    const UInt8 roman[] = {'a', 0x8E, 0xDB};
    CFStringRef r = CFStringCreateWithBytes(nullptr, roman, 3, kCFStringEncodingMacRoman, false);
    EXPECT_EQ(unitsOf(r), u"a\u00e9\u20ac");
    CFRelease(r);
}

TEST(CFBase, RetainAndReleaseCountReferences)
{
    // A null character pointer is accepted when the length is 0.
    CFStringRef s = CFStringCreateWithCharacters(nullptr, nullptr, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    EXPECT_EQ(CFRetain(s), s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(s);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRelease(s); // last reference: ASan reports a leak or double free if this is wrong
    CFRelease(nullptr);
}
