/*
 * Fixes, byte for byte, how the KT_STD helpers cut, count, normalise, convert and filter text. The
 * tests mostly walk tables of inputs and expected bytes. Limits differ between functions: the
 * truncate functions count one byte for a terminator, while utf8PrefixWithin may use all the room
 * it is given. Bad UTF-8 is also met in different ways: truncateUTF8Clusters throws, truncateUTF8
 * and the normalisers return an empty string, and the counting, prefix and control-character
 * functions step over stray bytes.
 */
#include "KT_Unicode.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {
// The decomposed form takes three bytes and the composed form two, so a byte limit can tell them
// apart.
const std::string kEAcuteDecomposed = "e\xCC\x81"; // e + U+0301
const std::string kEAcute = "\xC3\xA9";            // U+00E9
} // namespace

TEST(KT_Unicode, TruncateClustersCases)
{
    struct Case {
        std::string text;
        // Includes the terminator: limit 4 keeps three bytes, limit 3 keeps two. Limit 0 must give
        // an empty text and not wrap around when one is subtracted.
        size_t limit;
        std::string result;
    };
    // With limit 4 on "a", the accented e and "b", three bytes are free. The letter and its accent
    // need bytes two to four, so the whole cluster goes and only "a" stays; limit 5 fits it
    // exactly.
    const Case cases[] = {
        { "abc", 3, "ab" },
        { "abc", 4, "abc" },
        { "abc", 0, "" },
        { "abc", 1, "" },
        { "", 10, "" },
        { kEAcuteDecomposed, 3, "" },
        { kEAcuteDecomposed, 4, kEAcuteDecomposed },
        { "a" + kEAcuteDecomposed + "b", 4, "a" },
        { "a" + kEAcuteDecomposed + "b", 5, "a" + kEAcuteDecomposed },
        { "\xE2\x82\xAC\xE2\x82\xAC", 6, "\xE2\x82\xAC" }, // two euro signs
        { "\r\nx", 3, "\r\n" },                            // CR LF is one cluster
        { "\r\nx", 2, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KT_STD::truncateUTF8Clusters(c.text, c.limit), c.result) << c.text << " / " << c.limit;
}

TEST(KT_Unicode, CountsCharactersNotBytesOrCodePoints)
{
    // The literals are split after the escapes because a hex escape swallows all hex digits that
    // follow, and the "c" of "cho" is one.
    const std::pair<std::string, size_t> cases[] = {
        { "", 0 },
        { "Dub", 3 },
        { "\xC3\x89" "cho D" + kEAcute + "licieux", 14 }, // 16 bytes
        { "E\xCC\x81" "cho D" + kEAcuteDecomposed + "licieux", 14 }, // 18 bytes, 16 code points
        { "\xE2\x82\xAC 5", 3 },
        { "\r\nx", 2 },
        { "a\xFF\xFE" + kEAcuteDecomposed, 4 }, // each byte that is not UTF-8 stands alone
    };
    for (const auto& [text, count] : cases)
        EXPECT_EQ(KT_STD::countUTF8Clusters(text), count) << text;
}

// Where a fixed buffer or a display cuts a text: always between characters, also in text that is not UTF-8.
TEST(KT_Unicode, PrefixesEndBetweenCharacters)
{
    const std::string euro = "\xE2\x82\xAC";
    struct Case {
        std::string text;
        size_t room;       // bytes, for utf8PrefixWithin
        size_t within;     // bytes kept
        size_t characters; // for utf8PrefixOfCharacters
        size_t counted;    // bytes kept
    };
    // In the row with room 3, the accented letter would end at byte 4, so only "a" is kept; asking
    // for two characters gives 1 + 3 = 4 bytes. Asking for more characters than exist returns the
    // whole length.
    const Case cases[] = {
        { "abc", 3, 3, 3, 3 },
        { "abc", 2, 2, 5, 3 },
        { euro + euro + euro, 7, 6, 2, 6 },
        { euro + euro + euro, 5, 3, 0, 0 },
        { euro + euro, 2, 0, 1, 3 },
        { "a" + kEAcuteDecomposed + "b", 3, 1, 2, 4 }, // the accent goes with its letter
        { "a\xFF\xFE" + euro, 4, 3, 3, 3 },            // stray bytes are characters of their own
        { "", 0, 0, 1, 0 },
    };
    for (const Case& c : cases) {
        // No terminator is reserved here: room 3 keeps all of "abc".
        EXPECT_EQ(KT_STD::utf8PrefixWithin(c.text, c.room), c.within) << c.text << " / " << c.room;
        EXPECT_EQ(KT_STD::utf8PrefixOfCharacters(c.text, c.characters), c.counted) << c.text << " / " << c.characters;
    }
}

TEST(KT_Unicode, TruncateClustersThrowsOnInvalidUTF8)
{
    // The limit is larger than the text, so the exception comes from the bad bytes and not from
    // cutting.
    EXPECT_THROW(KT_STD::truncateUTF8Clusters("a\xFF", 10), std::exception);
    EXPECT_THROW(KT_STD::truncateUTF8Clusters("a\xC3", 10), std::exception); // cut-off sequence
}

TEST(KT_Unicode, TruncateDecomposesFirst)
{
    // The composed letter's two bytes would fit limit 3. The result is empty because decomposition
    // makes it three bytes, which need limit 4.
    EXPECT_EQ(KT_STD::truncateUTF8(kEAcute.c_str(), 3), "");
    EXPECT_EQ(KT_STD::truncateUTF8(kEAcute.c_str(), 4), kEAcuteDecomposed);
    EXPECT_EQ(KT_STD::truncateUTF8String("x" + kEAcute, 5), "x" + kEAcuteDecomposed);
    EXPECT_EQ(KT_STD::truncateUTF8String("x" + kEAcute, 4), "x");
    // The same bad input that makes truncateUTF8Clusters throw gives an empty string here.
    EXPECT_EQ(KT_STD::truncateUTF8("a\xFF", 10), "");
    EXPECT_EQ(KT_STD::truncateUTF8(nullptr, 10), "");
}

TEST(KT_Unicode, Normalisation)
{
    EXPECT_EQ(KT_STD::toNFC(kEAcuteDecomposed.c_str()), kEAcute);
    EXPECT_EQ(KT_STD::toNFD(kEAcute.c_str()), kEAcuteDecomposed);
    EXPECT_EQ(KT_STD::toNFC("plain"), "plain");
    // Failure is reported as an empty string, so a caller cannot tell it from empty or null input.
    EXPECT_EQ(KT_STD::toNFC("\xFF"), "");
    EXPECT_EQ(KT_STD::toNFD("\xFF"), "");
    EXPECT_EQ(KT_STD::toNFD("\xED\xA0\x80"), ""); // an encoded surrogate
    EXPECT_EQ(KT_STD::toNFC(nullptr), "");
}

TEST(KT_Unicode, ConvertToUTF8Cases)
{
    struct Case {
        std::string bytes;
        // Page 1 follows Mac OS Roman and page 2 Windows-1252; 0 and the unknown 7 hand the bytes
        // back unchanged.
        int codePage;
        std::string utf8;
    };
    // On page 2 the undefined bytes 81, 8F, 90 and 9D turn into spaces, but 8D is dropped.
    const Case cases[] = {
        { "\x80", 1, "\xC3\x84" },          // Ä
        { "\x80", 2, "\xE2\x82\xAC" },      // €
        { "\x80", 0, "\x80" },
        { "\xDB", 1, "\xE2\x82\xAC" },      // € in today's Mac OS Roman
        { "\xF0", 1, "\xEF\xA3\xBF" },      // U+F8FF
        { "\xFF", 1, "\xCB\x87" },          // U+02C7
        { "\xCA", 1, "\xC2\xA0" },          // no-break space
        { "\xE9", 2, "\xC3\xA9" },          // Latin-1 half
        { "\x9F", 2, "\xC5\xB8" },          // Ÿ
        { "a\x81" "b\x8F\x90\x9D", 2, "a b   " },
        { "a\x8D" "b", 2, "ab" },
        { "plain ascii", 1, "plain ascii" },
        { "", 1, "" },
        { "x\x80", 7, "x\x80" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KT_STD::convertToUTF8(c.bytes.c_str(), c.codePage), c.utf8) << "page " << c.codePage;
        // The overload with a length must agree with the zero-terminated one as long as the text
        // holds no zero byte.
        EXPECT_EQ(KT_STD::convertToUTF8(c.bytes.data(), c.bytes.size(), c.codePage), c.utf8) << "page " << c.codePage;
    }
}

TEST(KT_Unicode, ConvertWithLengthHandlesZeroBytes)
{
    const char bytes[] = { 'a', 0, '\x80', 'b' };
    // Conversion drops the zero byte and goes on past it, while page 0 keeps it. The size stays 4
    // only because the high byte grows to two.
    EXPECT_EQ(KT_STD::convertToUTF8(bytes, 4, 1), "a\xC3\x84" "b");
    EXPECT_EQ(KT_STD::convertToUTF8(bytes, 4, 0), std::string(bytes, 4));
    EXPECT_EQ(KT_STD::convertToUTF8(bytes, 4, 1).size(), 4u);
    EXPECT_EQ(KT_STD::convertToUTF8(nullptr, 1), "");
}

TEST(KT_Unicode, ConvertCoversEveryHighByte)
{
    // Every byte of both tables becomes valid UTF-8 that decodes to one code point (0x8D in 1252 to none).
    for (int page : { 1, 2 }) {
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte = char(b);
            const std::string out = KT_STD::convertToUTF8(&byte, 1, page);
            if (page == 2 && b == 0x8D) {
                EXPECT_EQ(out, "");
                continue;
            }
            EXPECT_FALSE(out.empty()) << page << " " << b;
            // toNFD returns an empty string for invalid UTF-8, so a non-empty result proves the
            // bytes are valid.
            EXPECT_EQ(KT_STD::toNFD(out.c_str()).empty(), false) << page << " " << b;
            EXPECT_EQ(KT_STD::truncateUTF8Clusters(out, 100), out) << page << " " << b;
        }
    }
}

TEST(KT_Unicode, RemoveControlCharacters)
{
    struct Case {
        std::string text;
        std::string result;
    };
    const Case cases[] = {
        { "a\tb", "ab" },
        { "a b", "a b" },
        { "a\r\nb\x7F", "ab" },
        { "x\xE2\x80\x8By", "xy" },           // U+200B zero-width space (Cf)
        { "x\xE2\x80\xA8y", "xy" },           // U+2028 line separator (Zl)
        { "x\xEE\x80\x80y", "xy" },           // U+E000 private use (Co)
        { "x\xCD\xB8y", "x\xCD\xB8y" },       // U+0378 unassigned (Cn) stays
        { "\xC3\xA9\t", "\xC3\xA9" },
        { "a\xFF\tb", "a\xFF" "b" },          // an invalid byte is kept, the walk goes on
        { "", "" },
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // Works in place, hence the copy of the const case.
        KT_STD::removeControlCharacters(text);
        EXPECT_EQ(text, c.result);
        // Both functions must agree on what counts as a control character, also for the stray byte
        // and the unassigned code point that stay in.
        EXPECT_TRUE(KT_STD::isFreeOfControlCharacters(text.data(), long(text.size())));
    }
}

TEST(KT_Unicode, IsFreeOfControlCharacters)
{
    EXPECT_TRUE(KT_STD::isFreeOfControlCharacters("abc", 3));
    EXPECT_FALSE(KT_STD::isFreeOfControlCharacters("a\n", 2));
    // The length rules, not the terminator: the newline lies just beyond it.
    EXPECT_TRUE(KT_STD::isFreeOfControlCharacters("a\n", 1));
    EXPECT_TRUE(KT_STD::isFreeOfControlCharacters("a\n", 0));
    // The stray byte is stepped over and the control byte behind it is still found.
    EXPECT_FALSE(KT_STD::isFreeOfControlCharacters("\xFF\x01", 2));
    EXPECT_TRUE(KT_STD::isFreeOfControlCharacters("\xE2\x82", 2)); // cut-off sequence: passed over, ends
    EXPECT_TRUE(KT_STD::isFreeOfControlCharacters(nullptr, 5));
}
