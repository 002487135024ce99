#include "KT_ScriptLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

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
