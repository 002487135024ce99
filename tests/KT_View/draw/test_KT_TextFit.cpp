#include "KT_NumberFit.h"
#include "KT_SoftwareContext.h"

#include "../../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Text measures 10 device pixels per character, 2 per full stop; drawn lines are recorded.
class FixedWidthContext : public KT_SoftwareContext {
public:
    float getTextWidth(const char* text) override
    {
        float w = 0;
        for (const char* p = text; *p; ++p)
            w += *p == '.' ? 2.0f : 10.0f;
        return w;
    }
    using KT_Context::getTextWidth;
    void drawText(const char* text, const KT_Rect* rect, int, int) override
    {
        lines.emplace_back(text);
        tops.push_back(rect->y);
    }
    std::vector<std::string> lines;
    std::vector<float> tops;
};

// A text, the width it must fit and what is shown.
struct FitCase {
    std::string text;
    float width;
    std::string shown;
};

const std::string kEllipsis = "\xE2\x80\xA6";

} // namespace

TEST(TextFit, FitTextKeepsWhatFitsAndAbbreviatesInTheMiddle)
{
    FixedWidthContext c;
    EXPECT_STREQ(c.fitText("hello", 42), "hello"); // 50 - 8 fits 42
    EXPECT_STREQ(c.fitText("abcdefghijklmnopqrst", 96), "abcde...st"); // n = trunc(96 / 192 x 20)
    EXPECT_STREQ(c.fitText("abcdefghij", 40), "abcd"); // n = 4: short texts are cut
    EXPECT_STREQ(c.fitText(nullptr, 10), "");

    const std::string longText(1000, 'x');
    const char* fitted = c.fitText(longText.c_str(), 9000); // n would be 908
    EXPECT_EQ(std::strlen(fitted), 255u);
    EXPECT_STREQ(c.fitText(longText.c_str(), 20000), std::string(255, 'x').c_str());
    EXPECT_STREQ(c.fitText("abc", -50), "");
}

TEST(TextFit, TruncateTextCutsAtTheFront)
{
    FixedWidthContext c;
    EXPECT_EQ(c.truncateText("abcdef", 52), "abcdef");
    EXPECT_EQ(c.truncateText("abcdef", 30), "...def"); // "...cdef" measures 46 - 8 > 30, "...def" 36 - 8
    EXPECT_EQ(c.truncateText("abcdef", -10), "...");
    EXPECT_EQ(c.truncateText("", -10), "");
}

// Here every byte measures 10, so the three-byte ellipsis measures 30.
TEST(TextFit, ElideEndKeepsTheFrontAndCutsBetweenWholeCharacters)
{
    FixedWidthContext c;
    const std::string& e = kEllipsis;
    const FitCase cases[] = {
        { "abcdef", 60, "abcdef" },
        { "abcdef", 59, "ab" + e },
        { "ab cdef", 65, "ab" + e },         // no blank before the ellipsis
        { "a\xC3\xA9" "bcd", 52, "a" + e }, // never half of the two-byte letter
        { "abc", 5, e },
        { "", 0, "" },
    };
    for (const FitCase& k : cases)
        EXPECT_EQ(c.elideEnd(k.text, k.width), k.shown) << k.text << " in " << k.width;
}

// Digits measure 10 and the point 2: a number loses fraction digits (rounded, trailing zeros dropped) before
// it is elided; other texts are only elided.
TEST(TextFit, FitNumberDropsFractionDigitsBeforeEliding)
{
    FixedWidthContext c;
    const std::string& e = kEllipsis;
    const FitCase cases[] = {
        { "70.000000", 100, "70.000000" }, // fits as it is
        { "70.000000", 60, "70" },         // zeros only: the whole number
        { "12.345678", 42, "12.35" },      // rounded at the last kept digit
        { "12.500000", 40, "12.5" },
        { "9.999999", 30, "10" },          // rounding carries into the whole part
        { "-0.000100", 30, "0" },          // no negative zero
        { "12345.5", 40, "1" + e },        // even the whole number is too wide
        { "n/a", 20, e },                  // not a number: elided
        { "12.5x", 41, "1" + e },
    };
    for (const FitCase& k : cases)
        EXPECT_EQ(fitNumber(c, k.text, k.width), k.shown) << k.text << " in " << k.width;
}

TEST(TextFit, WrapsAtSpacesAndLineBreaks)
{
    FixedWidthContext c;
    const KT_Rect r { 0, 0, 70, 100 };
    EXPECT_EQ(c.drawTextWrapped("one two three", &r, 0, 12), 24);
    EXPECT_EQ(c.lines, (std::vector<std::string> { "one two", "three" }));
    EXPECT_EQ(c.tops, (std::vector<float> { 0, 12 }));

    c.lines.clear();
    EXPECT_EQ(c.drawTextWrapped("ab\r\ncd\nef", &r, 1, 10), 30);
    EXPECT_EQ(c.lines, (std::vector<std::string> { "ab", "cd", "ef" }));

    c.lines.clear();
    EXPECT_EQ(c.drawTextWrapped("a verylongword b", &r, 0, 10), 30); // too wide: whole on its own line
    EXPECT_EQ(c.lines, (std::vector<std::string> { "a", "verylongword", " b" }));
    EXPECT_EQ(*c.getClipRect(), (KT_Rect { 0, 0, 0, 0 })); // the clip is restored
}

TEST(TextFit, StopsAtTheRectangleBottomAndAfterTwoThousandLines)
{
    FixedWidthContext c;
    const KT_Rect low { 0, 0, 70, 4 };
    EXPECT_EQ(c.drawTextWrapped("one two three", &low, 0, 10), 10);
    EXPECT_TRUE(c.lines.empty());

    const KT_Rect twoLines { 0, 0, 70, 25 };
    // The third line starts at the limit (25 - 10 / 2): counted, not drawn.
    EXPECT_EQ(c.drawTextWrapped("a\nb\nc\nd", &twoLines, 0, 10), 30);
    EXPECT_EQ(c.lines, (std::vector<std::string> { "a", "b" }));

    std::string many;
    for (int i = 0; i < 2500; ++i)
        many += "x\n";
    c.lines.clear();
    const KT_Rect tall { 0, 0, 70, 1e6f };
    TempHome home;
    LogCapture log;
    c.drawTextWrapped(many.c_str(), &tall, 0, 10);
    EXPECT_NE(log.take().find("lots of iterations..."), std::string::npos);
    EXPECT_EQ(c.lines.size(), 2000u);

    const std::string unbroken(300, 'y'); // lines end at 127 characters
    c.lines.clear();
    const KT_Rect wide { 0, 0, 1e5f, 1e5f };
    c.drawTextWrapped(unbroken.c_str(), &wide, 0, 10);
    EXPECT_EQ(c.lines.size(), 3u);
    EXPECT_EQ(c.lines[0].size(), 127u);
}
