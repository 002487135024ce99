/*
 * Covers both directions of the inter-com text format, in which a backslash plus @, # or + starts
 * the addressees, the subject or the text. Formatting is checked for its exact output and its
 * return value, and parsing for how it splits, bounds and defaults the parts. The last test maps
 * kind names to bit numbers, with -1 for a name that is not a kind.
 */
#include "KT_InterComMessage.h"

#include <gtest/gtest.h>

#include <string>

TEST(InterComMessage, FormatWritesAllThreePartsAndCutsAtTheBuffer)
{
    char buffer[64];
    EXPECT_EQ(formatInterComMessage(buffer, sizeof buffer, "PCore,GC1", "lock Parameter", "12"),
              int(std::string("\\@PCore,GC1\\#lock Parameter\\+12").size()));
    EXPECT_STREQ(buffer, "\\@PCore,GC1\\#lock Parameter\\+12");

    char small[8];
    // Eight bytes hold seven characters and the terminator. The result is the length actually
    // written, not the length the whole message would have had.
    EXPECT_EQ(formatInterComMessage(small, sizeof small, "AudioMan", "S", "T"), 7);
    EXPECT_STREQ(small, "\\@Audio");
    // With no room even for a terminator the result is -1.
    EXPECT_EQ(formatInterComMessage(small, 0, "a", "b", "c"), -1);

    // Null parts are written as empty ones, which leaves the three two-character markers.
    EXPECT_EQ(formatInterComMessage(buffer, sizeof buffer, nullptr, nullptr, nullptr), 6);
    EXPECT_STREQ(buffer, "\\@\\#\\+");
}

struct ParseCase {
    const char* message;
    std::vector<std::string> addressees;
    const char* subject;
    const char* text;
};

class InterComParse : public testing::TestWithParam<ParseCase> { };

TEST_P(InterComParse, SplitsIntoParts)
{
    const ParseCase& c = GetParam();
    KT_InterCom::Parts parts;
    // The return value is the number of addressees stored, so zero is a normal result for a
    // message without any.
    EXPECT_EQ(parseInterComMessage(parts, c.message, 1024), int(c.addressees.size()));
    for (size_t i = 0; i < c.addressees.size(); ++i)
        EXPECT_EQ(parts.addressees[i], c.addressees[i]) << i;
    EXPECT_STREQ(parts.subject, c.subject);
    EXPECT_STREQ(parts.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterComParse,
    testing::Values(ParseCase { "\\@PCore\\#lock Parameter\\+12", { "PCore" }, "lock Parameter", "12" },
                    ParseCase { "\\@AudioMan,Preferences\\#S\\+a,b", { "AudioMan", "Preferences" }, "S", "a,b" },
                    // No addressee: delivered to nobody; text before the first escape belongs to the text.
                    ParseCase { "hello\\#subj", {}, "subj", "hello" },
                    // A backslash before another character stays, with that character.
                    ParseCase { "\\@A\\#x\\ny\\+p\\q\\", { "A" }, "x\\ny", "p\\q\\" },
                    // Missing parts are empty.
                    ParseCase { "\\@ViewMan", { "ViewMan" }, "", "" },
                    // A comma outside the addressee list is ordinary.
                    ParseCase { "\\#a,b\\@X,\\+t", { "X", "" }, "a,b", "t" }));

TEST(InterComMessage, ParseBoundsAddresseesSubjectAndLength)
{
    KT_InterCom::Parts parts;
    // Ten names are given and eight are kept. The surplus is dropped without upsetting the parts
    // that follow, as the text still arrives.
    EXPECT_EQ(parseInterComMessage(parts, "\\@1,2,3,4,5,6,7,8,9,10\\#s\\+t", 1024), 8);
    EXPECT_STREQ(parts.addressees[7], "8");
    EXPECT_STREQ(parts.text, "t");

    const std::string longName(40, 'n');
    parseInterComMessage(parts, ("\\@" + longName + "\\#" + longName + "\\+x").c_str(), 1024);
    EXPECT_EQ(std::string(parts.addressees[0]), std::string(32, 'n'));
    EXPECT_EQ(std::string(parts.subject), std::string(32, 'n'));

    // The maximum length stops reading even without a terminator; an escape cut in half is an ordinary
    // backslash.
    const char unterminated[] = { '\\', '@', 'A', '\\', '#', 'B', 'C' };
    parseInterComMessage(parts, unterminated, 4);
    EXPECT_STREQ(parts.addressees[0], "A\\");
    EXPECT_STREQ(parts.subject, "");
    EXPECT_STREQ(parts.text, "");

    const std::string huge = "\\+" + std::string(3000, 'z');
    // The limit of 5000 lies beyond the end of the message, so it is the text buffer that cuts the
    // 3000 characters, keeping one place for the terminator.
    parseInterComMessage(parts, huge.c_str(), 5000);
    EXPECT_EQ(std::string(parts.text).size(), size_t(KT_InterCom::kTextSize - 1));

    EXPECT_EQ(parseInterComMessage(parts, nullptr, 10), 0);
}

TEST(InterComMessage, KindNamesGiveTheirBits)
{
    EXPECT_EQ(KT_InterCom::kindBit("AudioMan"), 0);
    EXPECT_EQ(KT_InterCom::kindBit("AudioMetaProcess"), 3);
    EXPECT_EQ(KT_InterCom::kindBit("ViewMan"), 8);
    EXPECT_EQ(KT_InterCom::kindBit("ViewSceneObject"), 15);
    // Names are compared with case.
    EXPECT_EQ(KT_InterCom::kindBit("viewman"), -1);
    EXPECT_EQ(KT_InterCom::kindBit("PCore"), -1);
    EXPECT_EQ(KT_InterCom::kindBit(nullptr), -1);
}
