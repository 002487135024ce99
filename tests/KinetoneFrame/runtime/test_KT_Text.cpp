/*
 * Checks the KT_STD text helpers: escaping and its two reverse forms, splitting, trimming, path
 * names, searching and shortening. Some work in place on the caller's buffer (unescape,
 * removeExtension, toUpperCase), so the tests copy each literal into a std::string first; others
 * return a new string or a pointer into their input. escape and the unescape forms must agree on
 * the same rules, while the rest stand alone.
 */
#include "KT_Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

TEST(KT_Text, EscapeThenUnescapeGivesTextBack)
{
    const std::string original = "tab\there \"quoted\" 'single' back\\slash";
    const std::string escaped = KT_STD::escape(original);
    EXPECT_EQ(escaped, "tab\\there \\\"quoted\\\" \\'single\\' back\\\\slash");
    std::string buffer = escaped;
    EXPECT_EQ(std::string(KT_STD::unescape(buffer.data())), original);
    EXPECT_EQ(KT_STD::unescapeString(escaped.data(), escaped.size()), original);
}

TEST(KT_Text, EscapeWritesLineEndsAsLetters)
{
    EXPECT_EQ(KT_STD::escape("a\nb\rc"), "a\\nb\\rc");
    EXPECT_EQ(KT_STD::escape(""), "");
}

TEST(KT_Text, UnescapeCases)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Two different break letters in a row, in either order, make one break, while equal ones stay
    // two. "\r\r\n" therefore reads as a single \r and then a pair, giving two breaks; a tab or
    // letter in between prevents the joining. Unknown escapes and a backslash at the end are kept.
    // An escaped backslash is used up first, so the n after it stays a plain letter.
    const Case cases[] = {
        { "a\\nb", "a\rb" },
        { "a\\rb", "a\rb" },
        { "\\r\\n", "\r" },
        { "\\n\\r", "\r" },
        { "\\r\\n\\r\\n", "\r\r" },
        { "\\n\\n", "\r\r" },
        { "\\r\\r\\n", "\r\r" },
        { "\\r\\tx\\n", "\r\tx\r" },
        { "\\rx\\n", "\rx\r" },
        { "\\x", "\\x" },
        { "end\\", "end\\" },
        { "\\\\n", "\\n" },
        { "\\\"\\'", "\"'" },
        { "", "" },
    };
    for (const auto& c : cases) {
        std::string buffer = c.in;
        EXPECT_EQ(std::string(KT_STD::unescape(buffer.data())), c.out) << "input: " << c.in;
        // The string form gives the same text with its line breaks as line feeds.
        std::string lineFeeds = c.out;
        std::replace(lineFeeds.begin(), lineFeeds.end(), '\r', '\n');
        EXPECT_EQ(KT_STD::unescapeString(c.in, std::strlen(c.in)), lineFeeds) << "input: " << c.in;
    }
}

TEST(KT_Text, EscapedTextNeverClosesACommentBlockAndReadsBack)
{
    struct Case {
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        { "a */ b", "a *\\/ b" },
        { "*/", "*\\/" },
        { "**//", "**\\//" },
        { "a/b*c /* d", "a/b*c /* d" },
        { "*\\/", "*\\\\/" }, // a backslash between them is itself escaped
    };
    for (const auto& c : cases) {
        const std::string escaped = KT_STD::escape(c.text);
        EXPECT_EQ(escaped, c.escaped) << "text: " << c.text;
        EXPECT_EQ(escaped.find("*/"), std::string::npos) << "text: " << c.text;
        std::string buffer = escaped;
        EXPECT_EQ(std::string(KT_STD::unescape(buffer.data())), c.text);
        EXPECT_EQ(KT_STD::unescapeString(escaped.data(), escaped.size()), c.text);
    }
}

TEST(KT_Text, TextsEscapedBeforeReadTheSame)
{
    // What earlier versions wrote: every backslash doubled, line breaks as letters. Only the engine's in-place
    // form keeps carriage returns; the string form (scanned descriptions) gives line feeds.
    const char* stored = R"(Pads \\ Keys\r\nit\'s \"warm\"\tnot cold \\/ \x)";
    // In the stored "\\/" the two backslashes are read as one pair, so the slash after them is
    // ordinary and the result keeps one backslash before it.
    std::string buffer = stored;
    EXPECT_EQ(std::string(KT_STD::unescape(buffer.data())), "Pads \\ Keys\rit's \"warm\"\tnot cold \\/ \\x");
    EXPECT_EQ(KT_STD::unescapeString(stored, std::strlen(stored)), "Pads \\ Keys\nit's \"warm\"\tnot cold \\/ \\x");
}

TEST(KT_Text, UnescapeStringStopsAtLengthAndZero)
{
    // A backslash cut off by the length stays a backslash; nothing past it is read.
    EXPECT_EQ(KT_STD::unescapeString("ab\\n", 3), "ab\\");
    // The zero at index 2 ends the text although the length allows 5 bytes.
    EXPECT_EQ(KT_STD::unescapeString("ab\0cd", 5), "ab");
    EXPECT_EQ(KT_STD::unescapeString(nullptr, 4), "");
    EXPECT_EQ(KT_STD::unescape(nullptr), nullptr);
}

TEST(KT_Text, SplitCases)
{
    struct Case {
        const char* text;
        char separator;
        char escape;
        bool skipEmpty;
        Strings pieces;
    };
    // An escaped separator does not split, and its backslash stays in the piece. Backslashes pair
    // up: two before the comma are an escaped backslash, so the comma splits, while with three the
    // last one escapes it. An escape of 0 turns this off. Empty text is one empty piece unless
    // empty pieces are skipped.
    const Case cases[] = {
        { "a,b\\,c,,d", ',', '\\', true, { "a", "b\\,c", "d" } },
        { "a,b\\,c,,d", ',', '\\', false, { "a", "b\\,c", "", "d" } },
        { "a\\\\,b", ',', '\\', true, { "a\\\\", "b" } },
        { "a\\\\\\,b", ',', '\\', true, { "a\\\\\\,b" } },
        { "a\\,b", ',', 0, true, { "a\\", "b" } },
        { "x:y:", ':', '\\', true, { "x", "y" } },
        { "x:y:", ':', '\\', false, { "x", "y", "" } },
        { "", ',', '\\', false, { "" } },
        { "", ',', '\\', true, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KT_STD::split(c.text, c.separator, c.escape, c.skipEmpty), c.pieces) << "text: " << c.text;
}

TEST(KT_Text, Trim)
{
    EXPECT_EQ(KT_STD::trim(" \tx \r\n", false), "x \r\n");
    EXPECT_EQ(KT_STD::trim(" \tx \r\n", true), "x");
    EXPECT_EQ(KT_STD::trim(" a b ", true), "a b");
    EXPECT_EQ(KT_STD::trim(" \t \t", false), "");
    EXPECT_EQ(KT_STD::trim("\r\n", false), "\r\n");
}

TEST(KT_Text, TrimAll)
{
    const Strings list = { " a ", " \t", "b\n" };
    // The blank entry becomes empty and keeps its place here; with both flags set it is dropped
    // and the line feed is trimmed too.
    EXPECT_EQ(KT_STD::trimAll(list, false, false), (Strings { "a", "", "b\n" }));
    EXPECT_EQ(KT_STD::trimAll(list, true, true), (Strings { "a", "b" }));
}

TEST(KT_Text, FileNameOf)
{
    struct Case {
        const char* path;
        const char* name;
    };
    // A separator in first or last position does not count, so "/a" comes back whole and "a/b/"
    // gives "b/".
    const Case cases[] = {
        { "dir/sub/file.z2i", "file.z2i" },
        { "C:\\presets\\lead.fxp", "lead.fxp" },
        { "mixed/a\\b", "b" },
        { "/a", "/a" },
        { "a/b/", "b/" },
        { "plain", "plain" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(KT_STD::fileNameOf(c.path), c.name) << "path: " << c.path;
    const char* path = "x/y";
    EXPECT_EQ(KT_STD::fileNameOf(path), path + 2); // a pointer into the path, not a copy
}

TEST(KT_Text, RemoveExtension)
{
    const char* list = "z2i,aupreset,vstpreset,fxp,fxb,nksf,nksfx";
    struct Case {
        const char* path;
        const char* list;
        const char* result;
    };
    // The text after the last dot must equal a whole list entry, case included. In "dir.fxp/song"
    // that text is "fxp/song", so the dot in the folder name does no harm. An empty extension does
    // not match the empty entry in "a,,b". The last two cases mark the length limit: 31 characters
    // are not removed, 30 are.
    const Case cases[] = {
        { "song.fxp", list, "song" },
        { "song.FXP", list, "song.FXP" },
        { "song.nksfx", list, "song" },
        { "song.nksf", list, "song" },
        { "dir.fxp/song", list, "dir.fxp/song" },
        { "a.b.z2i", list, "a.b" },
        { ".z2i", list, "" },
        { "z2i", list, "z2i" },
        { "songfxp", list, "songfxp" },
        { "song.", "a,,b", "song." },
        { "song.abcdefghijklmnopqrstuvwxyzabcde", "abcdefghijklmnopqrstuvwxyzabcde", "song.abcdefghijklmnopqrstuvwxyzabcde" },
        { "song.abcdefghijklmnopqrstuvwxyzabcd", "abcdefghijklmnopqrstuvwxyzabcd", "song" },
    };
    for (const auto& c : cases) {
        std::string path = c.path;
        KT_STD::removeExtension(path.data(), c.list);
        EXPECT_STREQ(path.c_str(), c.result) << "path: " << c.path;
    }
}

TEST(KT_Text, FindString)
{
    EXPECT_EQ(KT_STD::findString("lo", "hello"), 3);
    EXPECT_EQ(KT_STD::findString("l", "hello"), 2);
    EXPECT_EQ(KT_STD::findString("he", "hello"), 0);
    // An empty search text counts as not found, unlike strstr, which would match at the start.
    EXPECT_EQ(KT_STD::findString("", "hello"), -1);
    EXPECT_EQ(KT_STD::findString("x", "hello"), -1);
    EXPECT_EQ(KT_STD::findString("hello!", "hello"), -1);
    EXPECT_EQ(KT_STD::findString("a", ""), -1);
    EXPECT_EQ(KT_STD::findString(nullptr, "a"), -1);
}

TEST(KT_Text, MatchAbbreviation)
{
    struct Case {
        const char* name;
        const char* abbreviation;
        int result;
    };
    // The first letters must agree; later ones may skip letters but must keep their order,
    // whatever the case. In the matching cases the result is the index of the last matched letter,
    // but at least 1: "Flt" ends on the t at index 3, and "F" alone gives 1, since 0 means no
    // match.
    const Case cases[] = {
        { "Filter", "Flt", 3 },
        { "Filter", "flt", 3 },
        { "filter", "FLTR", 5 },
        { "Filter", "F", 1 },
        { "Filter", "Fx", 0 },
        { "Filter", "Lt", 0 },
        { "Filter", "Fti", 0 }, // order matters
        { "Fi", "Fil", 0 },     // name ends first
        { "Filter", "Fi", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KT_STD::matchAbbreviation(c.name, c.abbreviation), c.result) << c.name << " / " << c.abbreviation;
}

TEST(KT_Text, UpperCaseIsAsciiOnly)
{
    std::string text = "abc-XYZ z\xE9";
    EXPECT_EQ(KT_STD::toUpperCase(text.data()), text.data());
    EXPECT_EQ(text, "ABC-XYZ Z\xE9");
    // The two calls test both sides of the range's end, as '{' directly follows 'z' in ASCII.
    EXPECT_EQ(KT_STD::toUpper('q'), 'Q');
    EXPECT_EQ(KT_STD::toUpper('{'), '{');
}

TEST(KT_Text, Abbreviate)
{
    struct Case {
        const char* text;
        int maxLength;
        const char* result;
        int length;
    };
    // From 8 on, a text that is too long keeps maxLength / 2 characters, three dots and as much of
    // its end as still fits: 9 gives 4 + 3 + 2. Below 8 it is simply cut.
    const Case cases[] = {
        { "abcdefghijklmnop", 10, "abcde...op", 10 },
        { "abcdefghijklmnop", 9, "abcd...op", 9 },
        { "abcdefghijklmnop", 8, "abcd...p", 8 },
        { "abcdefghijklmnop", 7, "abcdefg", 7 },
        { "abcdefghijklmnop", 5, "abcde", 5 },
        { "abcdefghijklmnop", 16, "abcdefghijklmnop", 16 },
        { "short", 100, "short", 5 },
        { "", 3, "", 0 },
    };
    for (const auto& c : cases) {
        char target[64];
        // With no zero left in the buffer, the comparison below holds only if a terminator was
        // written.
        std::memset(target, 'Z', sizeof(target));
        EXPECT_EQ(KT_STD::abbreviate(target, c.text, c.maxLength), c.length) << c.text << " " << c.maxLength;
        EXPECT_STREQ(target, c.result) << c.text << " " << c.maxLength;
    }
    // With no room, not even a terminator may be written.
    char untouched[4] = "xyz";
    EXPECT_EQ(KT_STD::abbreviate(untouched, "abc", 0), 0);
    EXPECT_EQ(KT_STD::abbreviate(untouched, "abc", -3), 0);
    EXPECT_STREQ(untouched, "xyz");
}
