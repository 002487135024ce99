/*
 * Cuts script text into tokens with two line readers, then looks attributes up in the result.
 * readScriptLine and readSetupLine each fill a record the caller owns and return the position
 * where the next line starts, which is passed back in to go on. The lookups search that record and
 * store parsed numbers inside it, so a line must be read before it is queried. The readers differ
 * on empty lines and on numbers that do not scan.
 */
#include "KT_ScriptLine.h"
#include "NumericLocale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The length handed over counts the terminating zero, so the reader meets a zero byte at the end
// of the text.
std::vector<std::string> tokensOf(const std::string& text, int* end = nullptr)
{
    KT_ScriptLine line;
    const int position = readScriptLine(0, text.c_str(), int(text.size()) + 1, line);
    if (end)
        *end = position;
    std::vector<std::string> out;
    for (int i = 0; i < line.tokenCount; ++i)
        out.push_back(line.token(i));
    return out;
}

struct TokenCase {
    const char* text;
    std::vector<std::string> tokens;
};

} // namespace

TEST(ScriptLine, SplitsTokensByTheScriptRules)
{
    // Runs of blanks, tabs and '=' count as one separator: "a==b \t c" gives three tokens, and a
    // text of separators gives none. Comment marks work inside quotes too, so the value 'a//b'
    // loses everything from the slashes on, and so does the line.
    const TokenCase cases[] = {
        { "", {} },
        { "  \t= ", {} },
        { "V_PROPERTY name='Author' id='0' value='me'", { "V_PROPERTY", "name", "Author", "id", "0", "value", "me" } },
        { "a==b \t c", { "a", "b", "c" } },
        { "k='a b\tc=d'", { "k", "a b c d" } },            // quoted blanks, tabs and '=' become blanks
        { "k=''", { "k", "" } },                           // an empty quoted token
        { "k='x'y", { "k", "xy" } },                       // a quote does not end the token
        { "k='a//b' rest", { "k", "a" } },                 // "//" ends the line, also inside quotes
        { "a /* note */ b", { "a", "b" } },                // block comment skipped
        { "k='a/*x*/b'", { "k", "ab" } },                  // also inside quotes
        { "a /* open to the end", { "a" } },
        { "a b\nc d", { "a", "b" } },                      // the line ends at a line feed
        { "a\rb", { "a" } },
    };
    for (const TokenCase& c : cases)
        EXPECT_EQ(tokensOf(c.text), c.tokens) << c.text;
}

TEST(ScriptLine, ReturnsThePositionAfterTheLineEnd)
{
    const std::string text = "first line\nsecond one";
    KT_ScriptLine line;
    // "first line" fills indexes 0 to 9 and the line feed is at 10, so the next line starts at 11.
    int position = readScriptLine(0, text.c_str(), int(text.size()), line);
    EXPECT_EQ(position, 11);
    EXPECT_STREQ(line.keyword(), "first");
    position = readScriptLine(position, text.c_str(), int(text.size()), line);
    EXPECT_EQ(position, int(text.size()));
    EXPECT_STREQ(line.token(1), "one");
    EXPECT_STREQ(line.token(5), "");
}

TEST(ScriptLine, KeepsAtMostTheRoomOfTheLineRecord)
{
    const std::string text = "k '" + std::string(3000, 'x') + "' after";
    KT_ScriptLine line;
    readScriptLine(0, text.c_str(), int(text.size()) + 1, line);
    // The cut token still counts, but "after" gets none because the text room is used up.
    ASSERT_EQ(line.tokenCount, 2);
    EXPECT_EQ(std::strlen(line.token(1)), size_t(KT_ScriptLine::kMaxText - 2)); // "k" and its terminator come first
}

TEST(ScriptLine, FindsAttributesAfterTheKeyword)
{
    const std::string text = "V_PROPERTY name='Preference' id='12 -3 x' value='a:b:c'";
    KT_ScriptLine line;
    readScriptLine(0, text.c_str(), int(text.size()) + 1, line);
    int count = -1;
    EXPECT_STREQ(getScriptAttribute(line, kScriptAttributeName, &count), "Preference");
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(getScriptAttribute(line, kScriptAttributeValue, &count), "a:b:c");
    // The id text is also scanned into line.ids. Its last piece, x, is no number and is not
    // counted, so three pieces give 2.
    EXPECT_STREQ(getScriptAttribute(line, kScriptAttributeId, &count), "12 -3 x");
    ASSERT_EQ(count, 2);
    EXPECT_EQ(line.ids[0], 12);
    EXPECT_EQ(line.ids[1], -3);
    EXPECT_EQ(getScriptAttribute(line, 3, &count), nullptr);
    EXPECT_EQ(count, 0);

    const std::string bare = "V_PROPERTY value";
    readScriptLine(0, bare.c_str(), int(bare.size()) + 1, line);
    EXPECT_EQ(getScriptAttribute(line, kScriptAttributeValue, &count), nullptr); // no token after it
}

// Setup-script lines -------------------------------------------------------------------------------

namespace {

std::vector<std::string> setupTokens(const std::string& text, int* end = nullptr)
{
    KT_SetupLine line;
    const int position = readSetupLine(0, text.c_str(), static_cast<int>(text.size()), line);
    if (end)
        *end = position;
    std::vector<std::string> tokens;
    for (int i = 0; i < line.numTokens(); ++i)
        tokens.push_back(line.token(i));
    return tokens;
}

using Tokens = std::vector<std::string>;

} // namespace

TEST(SetupLine, SplitsLikeTheSetupReader)
{
    struct Case {
        const char* text;
        Tokens tokens;
    };
    // An empty quoted value in mid-line leaves no token, so in the fourth case the token after
    // name is rgba; at the end of the line it stays as an empty token. Blanks before a trailing
    // comment leave an empty token as well, and an empty line has one token, not none. The star of
    // an opening mark does not also close the comment.
    const Case cases[] = {
        { "CONTROL type='Knob' name='k1' // a note", { "CONTROL", "type", "Knob", "name", "k1", "" } },
        { "  COLOUR name = 'x'", { "COLOUR", "name", "x" } },
        { "COLOUR name='a b=c' rgba='ff0000ff'", { "COLOUR", "name", "a b c", "rgba", "ff0000ff" } },
        { "COLOUR name='' rgba='ff0000ff'", { "COLOUR", "name", "rgba", "ff0000ff" } },
        { "COLOUR rgba='ff' name=''", { "COLOUR", "rgba", "ff", "name", "" } },
        { "A a'b c'd", { "A", "ab cd" } },
        { "A\t'x\ty'", { "A", "x y" } },
        { "/**/CONTROL x", { "CONTROL", "x" } },
        { "/*/ still comment */CONTROL x", { "CONTROL", "x" } },
        { "/* over\nlines \xff\x80 */ K v", { "K", "v" } },
        { "/* never closed\nK v", { "" } },
        { "a/b c", { "a/b", "c" } },
        { "", { "" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(setupTokens(c.text), c.tokens) << c.text;
}

TEST(SetupLine, LineEndsReadTheSame)
{
    for (const std::string text : { "A b\nC d\n", "A b\rC d\r", "A b\r\nC d\r\n" }) {
        KT_SetupLine line;
        std::vector<std::string> keywords;
        // Ends because each read moves the position forward. An empty line in between, as a CR LF
        // pair may give, is passed over by the keyword check.
        for (int p = 0; p < int(text.size());) {
            p = readSetupLine(p, text.c_str(), int(text.size()), line);
            if (*line.keyword())
                keywords.push_back(line.keyword());
        }
        EXPECT_EQ(keywords, (Tokens { "A", "C" }));
    }
    int end = 0;
    // The explicit size keeps the embedded zero in the string. It is at index 3, so the position
    // after it is 4.
    setupTokens(std::string("A b\0C", 5), &end);
    EXPECT_EQ(end, 4); // a zero byte ends the line
}

TEST(SetupLine, TypedAttributes)
{
    KT_SetupLine line;
    const std::string text
        = "CONTROL type='Knob' name='parent' parent='P1' bounds='0 0 100 8' id=' 5' hotspot='3.00, 4.00' rgba='00000001' bad='x 7'";
    readSetupLine(0, text.c_str(), int(text.size()), line);
    int count = -1;
    // The lookup takes the first token that matches, name or value. Here the value in
    // name='parent' comes before the parent attribute, so the result is the token after that
    // value, the word parent, and not P1.
    EXPECT_STREQ(getSetupAttribute(line, "parent", KT_SetupValue::Text, &count), "parent");
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(getSetupAttribute(line, "CONTROL", KT_SetupValue::Text, nullptr), "type"); // the keyword counts
    getSetupAttribute(line, "bounds", KT_SetupValue::Float, &count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(line.floats[3], 8);
    getSetupAttribute(line, "id", KT_SetupValue::Integer, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(line.integers[0], 5);
    getSetupAttribute(line, "hotspot", KT_SetupValue::Float, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(line.floats[0], 3);
    EXPECT_EQ(line.floats[1], 4);
    getSetupAttribute(line, "rgba", KT_SetupValue::Hex, &count);
    EXPECT_EQ(line.hex[0], 1u);
    // The pieces x and 7 fill slots 0 and 1, so later numbers keep their positions; the script
    // reader did not count its x.
    getSetupAttribute(line, "bad", KT_SetupValue::Integer, &count);
    EXPECT_EQ(count, 2); // a piece that does not scan still takes its slot
    EXPECT_EQ(line.integers[0], 0);
    EXPECT_EQ(line.integers[1], 7);
    EXPECT_EQ(getSetupAttribute(line, "layerMask", KT_SetupValue::Hex, &count), nullptr);
    EXPECT_EQ(count, 0);
}

// A skin's numbers read with a point whatever LC_NUMERIC says; a comma an earlier build wrote under a comma
// locale reads as the point ("3,50, 4,25" is two numbers).
TEST(SetupLine, FloatsIgnoreTheNumberLocale)
{
    for (const char* locale : { "C", kt_test::kCommaLocale }) {
        const kt_test::NumericLocale numbers(locale);
        // A locale that cannot be set is passed over, so where the comma locale is absent just "C"
        // is checked.
        if (!numbers.set())
            continue;
        SCOPED_TRACE(locale);
        KT_SetupLine line;
        // A comma between digits is a decimal mark, one followed by a blank is a separator. The
        // numbers are exact in binary, so comparing the floats for equality holds.
        const std::string text = "CONTROL bounds='0.5 1.25 -100.75 8' hotspot='3,50, 4,25' size='2.5, 3.5'";
        readSetupLine(0, text.c_str(), int(text.size()), line);
        const std::pair<const char*, std::vector<float>> cases[] = {
            { "bounds", { 0.5f, 1.25f, -100.75f, 8.0f } },
            { "hotspot", { 3.5f, 4.25f } },
            { "size", { 2.5f, 3.5f } },
        };
        for (const auto& [name, values] : cases) {
            int count = 0;
            getSetupAttribute(line, name, KT_SetupValue::Float, &count);
            EXPECT_EQ(std::vector<float>(line.floats, line.floats + count), values) << name;
        }
    }
}

TEST(SetupLine, RecordLimitsDropTheExcess)
{
    std::string text = "K";
    for (int i = 0; i < 100; ++i)
        text += " t" + std::to_string(i);
    KT_SetupLine line;
    readSetupLine(0, text.c_str(), int(text.size()), line);
    // The keyword takes index 0, so the 32 kept tokens are K and t0 to t30; the other 69 are
    // dropped.
    EXPECT_EQ(line.numTokens(), 32);
    EXPECT_STREQ(line.token(31), "t30");

    const std::string longLine = "K '" + std::string(5000, 'x') + "'";
    readSetupLine(0, longLine.c_str(), int(longLine.size()), line);
    EXPECT_EQ(std::strlen(line.token(1)), size_t(KT_SetupLine::kMaxText - 2));

    std::string numbers = "K v '";
    for (int i = 0; i < 40; ++i)
        numbers += std::to_string(i) + "  ";
    // This 200-digit piece comes after the limit, so the slots hold 0 to 15. The double blanks
    // make no empty pieces.
    numbers += std::string(200, '9') + "'";
    readSetupLine(0, numbers.c_str(), int(numbers.size()), line);
    int count = 0;
    getSetupAttribute(line, "v", KT_SetupValue::Float, &count);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(line.floats[15], 15);
    getSetupAttribute(line, "v", KT_SetupValue::Integer, &count);
    EXPECT_EQ(line.integers[15], 15);
    // Twenty digits do not fit even 64 bits; the integer scan clamps to the 32-bit limits instead
    // of wrapping.
    const std::string huge = "K v '99999999999999999999 -99999999999999999999'";
    readSetupLine(0, huge.c_str(), int(huge.size()), line);
    getSetupAttribute(line, "v", KT_SetupValue::Integer, &count);
    EXPECT_EQ(line.integers[0], INT32_MAX);
    EXPECT_EQ(line.integers[1], INT32_MIN);
}
