/*
 * Exercises KT_String through its two kinds of input, UTF-8 from std::string and the system's
 * eight-bit encoding from C strings, and reads it back as UTF-16 units or as bytes. A string can
 * also have no text at all, which is not the same as empty text: most reads then fail an
 * assertion, thrown as a C string that the helpers here catch and search.
 */
#include "KT_String.h"

#include "CFString.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class KTString : public testing::Test {
protected:
    TempHome mHome; // assertion failures are logged
};

std::u16string unitsOf(const KT_String& s)
{
    // The created reference belongs to the caller, so it is released once the units are copied.
    CFStringRef cf = s.createCFString();
    std::vector<UniChar> buf(static_cast<size_t>(CFStringGetLength(cf)));
    CFStringGetCharacters(cf, CFRangeMake(0, CFStringGetLength(cf)), buf.data());
    CFRelease(cf);
    return std::u16string(buf.begin(), buf.end());
}

// The bytes getBytes writes, checking that it writes exactly one terminator after them.
std::string bytesOf(const KT_String& s, size_t maxBytes)
{
    // The 'Z' filling shows where writing stopped. The 8 extra bytes leave room for the terminator
    // at maxBytes and for the check one place behind it.
    std::vector<char> target(maxBytes + 8, 'Z');
    s.getBytes(target.data(), maxBytes, 0);
    const size_t n = std::strlen(target.data());
    EXPECT_LE(n, maxBytes);
    EXPECT_EQ(target[n + 1], 'Z') << "wrote past the terminator";
    return std::string(target.data(), n);
}

template <typename F>
std::string thrownText(F&& f)
{
    // Assertions throw a const char*, so just that type is caught; another exception would pass
    // through and fail the test.
    try {
        f();
    } catch (const char* text) {
        return text;
    }
    return "no throw";
}

bool failsWith(const std::string& thrown, const char* condition)
{
    return thrown.find("Assert failed at ") != std::string::npos && thrown.find(condition) != std::string::npos;
}

const uint16_t kEmpty[] = {0};

} // namespace

TEST_F(KTString, LengthCountsUtf16Units)
{
    struct Case { std::string utf8; long units; };
    // These go through the UTF-8 constructor, the two checks below the loop through the C string
    // one. The last case lies above U+FFFF and needs a surrogate pair, hence 2 units for one
    // character.
    for (const Case& c : {Case{"\xC3\xA9", 1}, Case{"abc", 3}, Case{"", 0}, Case{"\xF0\x9F\x98\x80", 2}})
        EXPECT_EQ(KT_String(c.utf8).length(), c.units) << c.utf8;
    EXPECT_EQ(KT_String("abc").length(), 3);
    EXPECT_EQ(KT_String("").length(), 0);
}

TEST_F(KTString, CStringsAreInTheSystemEightBitEncoding)
{
    // Byte 0x8E is é and 0xDB is the euro sign in this encoding. Read as UTF-8 the same bytes
    // would be invalid.
    EXPECT_EQ(unitsOf(KT_String("a\x8E\xDB")), u"a\u00e9\u20ac");
    EXPECT_EQ(bytesOf(KT_String("a\x8E\xDB"), 10), "a\x8E\xDB");
}

TEST_F(KTString, GetBytesWritesQuestionMarksForWhatTheEncodingCannotHold)
{
    struct Case { std::string utf8; size_t maxBytes; std::string bytes; };
    const Case cases[] = {
        {"\xE4\xB8\x80", 4, "?"},              // U+4E00
        {"\xF0\x9F\x98\x80x", 4, "?x"},        // one character, two units
        {"h\xC3\xA9llo", 3, "h\x8El"},         // cut at maxBytes
        {"", 4, ""},
        {"abc", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytesOf(KT_String(c.utf8), c.maxBytes), c.bytes) << c.utf8;
}

TEST_F(KTString, InvalidUtf8Throws)
{
    EXPECT_THROW(KT_String(std::string("a\xFF")), std::exception);
    EXPECT_THROW(KT_String(std::string("\xC3")), std::exception);
}

TEST_F(KTString, MissingTextFailsTheAssertions)
{
    // The cast picks the C string constructor. Null gives a string without text, and the copy
    // takes over that state instead of becoming empty.
    const KT_String none(static_cast<const char*>(nullptr));
    const KT_String copy(none);
    EXPECT_TRUE(failsWith(thrownText([&] { copy.length(); }), "string not valid"));
    EXPECT_TRUE(failsWith(thrownText([&] { none.length(); }), "string not valid"));
    char target[8];
    EXPECT_TRUE(failsWith(thrownText([&] { copy.getBytes(target, 4, 0); }), "string not valid"));
    EXPECT_TRUE(failsWith(thrownText([&] { copy.createCFString(); }), "string not valid"));

    KT_String s("ab");
    EXPECT_TRUE(failsWith(thrownText([&] { s.append(none); }), "parameter error"));
    EXPECT_TRUE(failsWith(thrownText([&] { s.append(static_cast<const uint16_t*>(nullptr)); }), "parameter error"));
    // The failed appends must leave the text as it was.
    EXPECT_EQ(unitsOf(s), u"ab");
    EXPECT_STREQ(none.describe(), "KT_String:");
}

TEST_F(KTString, Appending)
{
    KT_String none(static_cast<const char*>(nullptr));
    none.append(kEmpty);
    EXPECT_EQ(none.length(), 0) << "an empty append gives a string without text an empty text";

    KT_String s("ab");
    s.append(kEmpty);
    EXPECT_EQ(unitsOf(s), u"ab");

    const uint16_t cjk[] = {0x4E00, 'c', 0};
    s.append(cjk);
    s.append(KT_String(std::string("\xC3\xA9")));
    // The length decides, not the terminator: two bytes are added and xyz is left out.
    s.appendBytes("\x8E\xDBxyz", 2);
    EXPECT_EQ(unitsOf(s), u"ab\u4e00c\u00e9\u00e9\u20ac");

    // Each of the 3 bytes asked for becomes a question mark.
    s.appendBytes(nullptr, 3); // bytes that do not convert
    EXPECT_EQ(unitsOf(s), u"ab\u4e00c\u00e9\u00e9\u20ac???");
}

TEST_F(KTString, AppendingToItselfReadsTheOldText)
{
    KT_String s(std::string(100, 'x') + "y");
    s.append(s); // the array moves while it is the source; ASan sees a stale read
    EXPECT_EQ(s.length(), 202);
    EXPECT_EQ(unitsOf(s), std::u16string(100, u'x') + u"y" + std::u16string(100, u'x') + u"y");
}

TEST_F(KTString, CopiesAreIndependent)
{
    KT_String a("abc");
    KT_String b(a);
    KT_String c("zz");
    c = a;
    // Changed after both copies were made, so text shared with b or c would show the extra letter.
    a.appendBytes("d", 1);
    EXPECT_EQ(unitsOf(a), u"abcd");
    EXPECT_EQ(unitsOf(b), u"abc");
    EXPECT_EQ(unitsOf(c), u"abc");
    const KT_String& self = c; // through a reference: assigning a string to itself keeps its text
    c = self;
    EXPECT_EQ(unitsOf(c), u"abc");
}

TEST_F(KTString, DescribeShowsUpTo32Bytes)
{
    EXPECT_STREQ(KT_String("h\x8E").describe(), "KT_String:h\x8E");
    const std::string longText(40, 'a');
    EXPECT_EQ(std::string(KT_String(longText.c_str()).describe()), "KT_String:" + std::string(32, 'a'));
}
