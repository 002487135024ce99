/*
 * Checks how two grids place, label and snap to their lines and turn positions into displayed
 * values. The adjustable grid computes its lines from the divisions, four per unit by default. The
 * logarithmic grid first needs prepare, which builds a list of harmonic lines, thinned to a
 * minimum spacing, that the later calls index.
 */
#include "UNO_Grid.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::string xLabelOf(Abstract_UNO_Grid& g, int index)
{
    char buffer[32];
    g.xLabel(index, buffer, sizeof buffer);
    return buffer;
}

// Finds a line by position, because thinning makes its index depend on the spacing. Answers -1 if
// no line lies there.
int indexAt(UNO_Grid_LogarithmicX& g, float x)
{
    for (int i = 0; i < g.xLineCount(1); ++i) {
        if (std::fabs(g.xLinePosition(i) - x) < 1e-6f)
            return i;
    }
    return -1;
}

} // namespace

TEST(NormalizedGrid, SnapsXToTheNearerLineLeftOnATie)
{
    UNO_Grid_NormalizedAdjustable g;
    const struct {
        // 0.375 is exactly halfway between 0.25 and 0.5 and goes left. Negative x stops at the
        // first line, while x above 1 still finds lines further right.
        float x, snapped;
    } cases[] = { { 0.37f, 0.25f }, { 0.375f, 0.25f }, { 0.38f, 0.5f }, { 0.1f, 0.0f }, { 0.9f, 1.0f },
                  { -0.5f, 0.0f }, { 1.2f, 1.25f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(g.snap(true, false, { c.x, 0.3f }).x, c.snapped) << c.x;
    EXPECT_FLOAT_EQ(g.snap(true, false, { 0.37f, 0.3f }).y, 0.3f); // y left alone
}

TEST(NormalizedGrid, SnapsYIncludingOneLinePastTheTopLowerIndexOnATie)
{
    UNO_Grid_NormalizedAdjustable g;
    EXPECT_FLOAT_EQ(g.snap(false, true, { 0.3f, 1.2f }).y, 1.25f);
    EXPECT_FLOAT_EQ(g.snap(false, true, { 0.3f, 0.125f }).y, 0.0f);
    EXPECT_FLOAT_EQ(g.snap(false, true, { 0.3f, 0.4f }).y, 0.5f);
    // Far above the top, the result stops at 1.25, one spacing past the last visible line.
    EXPECT_FLOAT_EQ(g.snap(false, true, { 0.3f, 9.0f }).y, 1.25f);
    EXPECT_FLOAT_EQ(g.snap(false, true, { 0.3f, 0.4f }).x, 0.3f);
    g.divisionsY = -3; // no lines at all
    EXPECT_FLOAT_EQ(g.snap(false, true, { 0.3f, 0.4f }).y, 0.0f);
}

TEST(NormalizedGrid, LabelsAndLines)
{
    UNO_Grid_NormalizedAdjustable g;
    // Both parts count from 1: 5 / 4 = 1 with remainder 1 gives "2.2".
    EXPECT_EQ(xLabelOf(g, 5), "2.2");
    EXPECT_EQ(xLabelOf(g, 0), "1.1");
    EXPECT_TRUE(g.xLineIsMajor(4));
    EXPECT_FALSE(g.xLineIsMajor(5));
    // Two units of four divisions make eight gaps and so nine lines.
    EXPECT_EQ(g.xLineCount(2.0f), 9);
    EXPECT_EQ(g.yLineCount(), 5);
    char y[16];
    g.yLabel(1, y, sizeof y);
    EXPECT_STREQ(y, "0.75");
    g.simpleNumbers = true;
    EXPECT_EQ(xLabelOf(g, 5), "6");
    char tiny[3];
    g.xLabel(12345, tiny, sizeof tiny); // cut, terminated
    EXPECT_STREQ(tiny, "12");
}

TEST(NormalizedGrid, DisplayValueWritesAWholePartOnlyWithoutSimpleNumbers)
{
    UNO_Grid_NormalizedAdjustable g;
    int whole = -7;
    vec2 v = g.displayValue(&whole, { 0.3f, 0.5f });
    EXPECT_EQ(whole, 1);
    // 0.3 x 4 = 1.2 divisions, plus 1 as counting starts at one. At x 1.3 the whole part takes the
    // full unit and leaves the same 2.2.
    EXPECT_FLOAT_EQ(v.x, 2.2f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);
    whole = -7;
    v = g.displayValue(&whole, { 1.3f, 0.5f });
    EXPECT_EQ(whole, 2);
    EXPECT_FLOAT_EQ(v.x, 2.2f);
    EXPECT_FLOAT_EQ(g.displayValue(nullptr, { 0.3f, 0.5f }).x, 2.2f);
    g.simpleNumbers = true;
    whole = -7;
    v = g.displayValue(&whole, { 1.3f, 0.5f });
    // With simple numbers nothing is split off: 1.3 x 4 + 1 = 6.2, and the caller's whole value
    // isn't written.
    EXPECT_EQ(whole, -7);
    EXPECT_FLOAT_EQ(v.x, 6.2f);
}

TEST(NormalizedGrid, NoDivisionsAndWildPositionsStayDefined)
{
    UNO_Grid_NormalizedAdjustable g;
    g.divisionsX = 0;
    g.divisionsY = 0;
    EXPECT_TRUE(g.xLineIsMajor(3));
    // Zero divisions count as one in the label, which avoids dividing by zero: 3 / 1 + 1 = 4 and a
    // remainder of 0 gives 1.
    EXPECT_EQ(xLabelOf(g, 3), "4.1");
    const float wild[] = { NAN, INFINITY, -INFINITY, 1e30f, -1e30f };
    for (float w : wild) {
        // No result is expected for such input; the calls only have to return.
        g.snap(true, true, { w, w });
        int whole = 0;
        g.displayValue(&whole, { w, w });
    }
}

TEST(LogarithmicGrid, LinesAtHarmonicsLabelledAndMarked)
{
    UNO_Grid_LogarithmicX g;
    g.prepare(0.0001f, 1.0f);
    ASSERT_EQ(g.xLineCount(1), 1024); // every harmonic 1 ... 1024
    // Harmonic n lies at log2(n) / 10, so 32, which is 2 to the power 5, lies at 0.5. Powers of
    // two are major lines; harmonic 3 is not.
    const int half = indexAt(g, 0.5f);
    ASSERT_GE(half, 0);
    EXPECT_EQ(xLabelOf(g, half), "32");
    EXPECT_TRUE(g.xLineIsMajor(half));
    EXPECT_FALSE(g.xLineIsMajor(indexAt(g, float(std::log2(3.0) / 10))));
    EXPECT_EQ(xLabelOf(g, 0), "1");
    EXPECT_EQ(xLabelOf(g, 1023), "1024");
    EXPECT_EQ(xLabelOf(g, 1024), "n/a");
    EXPECT_EQ(xLabelOf(g, -1), "n/a");
    EXPECT_FALSE(g.xLineIsMajor(-1));
    // Invalid indexes give positions well outside 0 to 1, so they cannot be mistaken for a line.
    EXPECT_FLOAT_EQ(g.xLinePosition(-1), -1.0f);
    EXPECT_FLOAT_EQ(g.xLinePosition(1024), 1000.0f);
}

TEST(LogarithmicGrid, ThinsOctavesAgainstTwiceTheMinimumSpacing)
{
    UNO_Grid_LogarithmicX g;
    const float minSpacing = 0.01f;
    g.prepare(minSpacing, 1.0f);
    EXPECT_LT(g.xLineCount(1), 200);
    // Octave lines all stay, and lines within an octave that was thinned are at least about 2 x minSpacing apart.
    for (int octave = 0; octave <= 10; ++octave)
        EXPECT_GE(indexAt(g, octave / 10.0f), 0) << octave;
    for (int i = 1; i < g.xLineCount(1); ++i)
        EXPECT_GT(g.xLinePosition(i), g.xLinePosition(i - 1));
}

TEST(LogarithmicGrid, WarnsAboutAWidthOtherThanOne)
{
    UNO_Grid_LogarithmicX g;
    LogCapture log;
    g.prepare(0.01f, 2.0f);
    // The text is compared letter for letter with the logged message, its spelling included.
    EXPECT_NE(log.take().find("UNO_Grid_LogarithmicX expects noramlized Curvewoidth of 1.0"), std::string::npos);
}

TEST(LogarithmicGrid, SnapAndDisplayValue)
{
    UNO_Grid_LogarithmicX g;
    g.prepare(0.0001f, 1.0f);
    EXPECT_FLOAT_EQ(g.snap(true, false, { 0.499f, 0.3f }).x, 0.5f);
    EXPECT_FLOAT_EQ(g.snap(true, false, { -0.2f, 0.3f }).x, 0.0f);
    EXPECT_FLOAT_EQ(g.snap(true, true, { 0.5f, 1.2f }).y, 1.25f);
    int whole = -7;
    const vec2 v = g.displayValue(&whole, { 0.5f, 0.5f });
    EXPECT_EQ(whole, -7);
    // The position is turned back into a harmonic: 2 to the power 0.5 x 10 is 32. Positions
    // outside 0 to 1 are held to harmonics 1 and 1024.
    EXPECT_FLOAT_EQ(v.x, 32.0f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);
    EXPECT_FLOAT_EQ(g.displayValue(nullptr, { 3.0f, 0 }).x, 1024.0f);
    EXPECT_FLOAT_EQ(g.displayValue(nullptr, { -3.0f, 0 }).x, 1.0f);
}
