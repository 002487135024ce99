/*
 * Feeds short texts to a KT_LineReader and checks the lines, return values and counters that come
 * back. readLine() copies one line into the caller's buffer and returns the kept length plus one,
 * so an empty line gives 1 and 0 is left to mean the end. The second constructor argument turns on
 * the removal of leading blanks and comments.
 */
#include "KT_LineReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every line the reader gives, checking each result is the kept length plus one.
std::vector<std::string> readAll(KT_LineReader& reader, int maxLength)
{
    std::vector<std::string> lines;
    // maxLength leaves out the terminating null, so the buffer needs one byte more.
    std::vector<char> buffer(size_t(maxLength) + 1);
    // The bound ends the test if the reader never returns 0.
    for (int guard = 0; guard < 100; ++guard) {
        const int n = reader.readLine(buffer.data(), maxLength);
        if (n == 0)
            break;
        lines.emplace_back(buffer.data());
        EXPECT_EQ(size_t(n), lines.back().size() + 1);
    }
    return lines;
}

} // namespace

TEST(KT_LineReader, SkipRemovesBlanksAndComments)
{
    KT_LineReader reader("a //  c\n  b /* x\ny */ z\n", true);
    // Three line feeds make four lines: the empty one after the last feed counts, though the reads
    // below give three.
    EXPECT_EQ(reader.getLineCount(), 4);
    char buffer[64];
    EXPECT_EQ(reader.readLine(buffer, 63), 3);
    EXPECT_STREQ(buffer, "a ");
    EXPECT_EQ(reader.readLine(buffer, 63), 3);
    EXPECT_STREQ(buffer, "b ");
    EXPECT_EQ(reader.readLine(buffer, 63), 2);
    EXPECT_STREQ(buffer, "z");
    EXPECT_EQ(reader.getLine(), 4);
    EXPECT_EQ(reader.readLine(buffer, 63), 0);
    EXPECT_EQ(reader.readLine(buffer, 63), 0);
}

TEST(KT_LineReader, LinesWithoutSkip)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        { "", {} },
        { "one", { "one" } },
        { "one\ntwo\n", { "one", "two" } },
        { "one\r\ntwo", { "one", "", "two" } }, // CR LF: the LF gives an empty line
        { "\n\n", { "", "" } },
        { "  a // b /* c */", { "  a // b /* c */" } },
    };
    for (const auto& c : cases) {
        KT_LineReader reader(c.text, false);
        EXPECT_EQ(readAll(reader, 63), c.lines) << "text: " << c.text;
    }
}

TEST(KT_LineReader, BlockCommentNeedsOneByteInside)
{
    // "/**/" does not close: the comment runs on to the next "*/".
    KT_LineReader open("x/**/y\nz*/w", true);
    EXPECT_EQ(readAll(open, 63), (std::vector<std::string> { "x", "w" }));
    KT_LineReader closed("x/*-*/y", true);
    EXPECT_EQ(readAll(closed, 63), (std::vector<std::string> { "x", "y" }));
    KT_LineReader unclosed("x /* never\nclosed", true);
    EXPECT_EQ(readAll(unclosed, 63), (std::vector<std::string> { "x " }));
    EXPECT_EQ(unclosed.getLine(), 2);
}

TEST(KT_LineReader, LongLineIsCutAndRestDropped)
{
    KT_LineReader reader("abcdefgh\nxy", false);
    char buffer[5];
    // Four characters fit, so the result is 4 + 1; "efgh" is skipped and the next read starts at
    // "xy".
    EXPECT_EQ(reader.readLine(buffer, 4), 5);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(reader.readLine(buffer, 4), 3);
    EXPECT_STREQ(buffer, "xy");
    EXPECT_EQ(reader.readLine(buffer, 4), 0);
    EXPECT_EQ(reader.getLine(), 2);
}

TEST(KT_LineReader, ZeroLengthBufferStillAdvances)
{
    KT_LineReader reader("ab\ncd", false);
    char buffer[1];
    EXPECT_EQ(reader.readLine(buffer, 0), 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(reader.getPosition(), 3);
}
