// The data graph's scales and annotations: spectrum frequency labels and the decibel grid, per-curve value
// grids, the logarithmic frequency grid and the hover callout.

#include "DataGraphFixture.h"
#include "KT_Colour.h"
#include "KT_RecordingContext.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using G = KT_View_DataGraph;

// Returns the drawn strings in drawing order. The 10 is the length of the prefix up to and
// including the opening quote; the text runs from there to the next quote.
std::vector<std::string> texts(const KT_RecordingContext& context)
{
    std::vector<std::string> out;
    for (const std::string& call : context.calls())
        if (call.rfind("drawText '", 0) == 0)
            out.push_back(call.substr(10, call.find('\'', 10) - 10));
    return out;
}

// Only the start of a call is compared, so a prefix can fix a line's starting point and leave the
// rest open. A number at its end also matches longer numbers that begin with the same digits.
int countCalls(const KT_RecordingContext& context, const std::string& prefix)
{
    return int(std::count_if(context.calls().begin(), context.calls().end(),
        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

// Digits are cut off, not rounded: 999.9 gives "999" where rounding would give 1000, and 15999
// gives "15.9k" instead of 16.0k. 0 and 20000 get no label, and the buffer is then not checked.
TEST(DataGraphLabels, FrequencyLabelsTruncateToOneDecimalOfAKilohertz)
{
    struct Case {
        float f;
        const char* text;
    };
    for (const Case& c : { Case { 800, "800" }, Case { 999.9f, "999" }, Case { 1000, "1.0k" }, Case { 1550, "1.5k" },
             Case { 15999, "15.9k" }, Case { 20000, nullptr }, Case { 0, nullptr } }) {
        char text[32] = {};
        EXPECT_EQ(G::frequencyLabel(c.f, text), c.text != nullptr) << c.f;
        if (c.text) {
            EXPECT_STREQ(text, c.text);
        }
    }
}

class Grid : public DataGraphFixture {
protected:
    // Registers the colour with the view manager and returns the same pointer for use in
    // setColour(). Nothing here deletes it.
    KT_Colour* colour(const char* name, uint32_t value)
    {
        auto* c = new KT_Colour(viewMan.get(), name, value);
        viewMan->addColour(c);
        return c;
    }
};

TEST_F(Grid, TheDecibelGridLabelsEightLevels)
{
    GraphProbe* g = graph({ 20, 10, 400, 300 });
    g->connectParameterPort(G::kPortSpectrum, gp(GraphModule::kSpectrum));
    g->setColour(colour("marks", 0xffffffff), G::kMarks);
    KT_RecordingContext context;
    g->draw(&context);
    // The levels fall in steps of 6 dB over a range of 48, and the bottom one, -24, gets no label.
    EXPECT_EQ(texts(context), (std::vector<std::string> { "+24", "+18", "+12", "+6", "0", "-6", "-12", "-18" }));
    // The 0 dB line lies where the spectrum puts 0 dB: nint(24 x 291 / 48) below the top.
    EXPECT_EQ(countCalls(context, "drawLine 22 " + std::to_string(10 + int(std::round(24 * 291.0f / 48)))), 1);
}

TEST_F(Grid, CurveGridsStepByTheFirstDivisorGivingTwentyPixels)
{
    GraphProbe* g = graph({ 0, 0, 400, 200 });
    g->connectParameterPort(G::kPortValue, gp(GraphModule::kCurves));
    g->curveCount = 1;
    g->pointCount[0] = 5;
    // The offset puts level 0 at half height, so the grid has labels on both sides of it. A scale
    // of 0.5 on 200 pixels makes one unit 100 pixels high.
    g->curveOffset[0] = 0.5f;
    g->curveScale[0] = 0.5f;
    std::snprintf(g->curveName[0], 32, "Gain");
    g->gridYLevel = 3;
    struct Case {
        bool spectrum;
        const char* firstLabel;
    };
    // A fifth of a unit is 20 pixels, just enough, which gives "0.20". With a spectrum the step is
    // a third, about 33 pixels, hence "0.33". The label may stand anywhere among the drawn texts.
    for (const Case& c : { Case { false, "0.20" }, Case { true, "0.33" } }) {
        g->hasSpectrum = c.spectrum;
        KT_RecordingContext context;
        g->draw(&context);
        const std::vector<std::string> drawn = texts(context);
        ASSERT_FALSE(drawn.empty());
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), c.firstLabel), drawn.end()) << ::testing::PrintToString(drawn);
    }
    // A second curve on the same offset draws no grid of its own; the legend names both.
    g->curveCount = 2;
    g->pointCount[1] = 5;
    g->curveOffset[1] = 0.5f;
    // The scale differs from the first curve's, so the shared offset alone is what suppresses the
    // second grid.
    g->curveScale[1] = 0.25f;
    std::snprintf(g->curveName[1], 32, "Other");
    // The loop above left this true, which would give steps of 0.33 and break the counts of
    // "0.20".
    g->hasSpectrum = false;
    KT_RecordingContext context;
    g->draw(&context);
    const std::vector<std::string> drawn = texts(context);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "0.20"), 1); // one grid: the first curve's
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "-0.20"), 1);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "Other"), 1);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "Gain"), 1);
}

// Three decades on 600 pixels make 200 pixels per decade, so 30 Hz lies 35 pixels in and gets no
// line, while 40 Hz lies at 60. That leaves 6 lines up to 90 Hz, 9 from 100, 9 from 1k and the one
// at 10k: 25. Labels are 8 from 20 to 90, 9 from 100 and 6 from 1k to 6k: 23, with "200" at index
// 9.
TEST_F(Grid, TheLogFrequencyGridFrom20HzTo20kHz)
{
    GraphProbe* g = graph({ 0, 0, 600, 300 });
    g->connectParameterPort(G::kPortValue, gp(GraphModule::kCurves));
    g->logFrequencyAxis = true;
    g->minFrequency = 20;
    g->maxFrequency = 20000;
    KT_RecordingContext context;
    g->draw(&context);
    // Lines from 40 Hz (50 pixels in) to 10 kHz; labels from 20 Hz up to 6 kHz.
    EXPECT_EQ(countCalls(context, "drawLine"), 25);
    const std::vector<std::string> drawn = texts(context);
    ASSERT_EQ(drawn.size(), 23u);
    EXPECT_EQ(drawn.front(), "20");
    EXPECT_EQ(drawn[9], "200");
    EXPECT_EQ(drawn.back(), "6k");
}

TEST_F(Grid, TheCalloutSitsBesideTheAnchorTowardsTheCentre)
{
    GraphProbe* g = graph({ 0, 0, 1000, 600 });
    // The hover state is set by hand and no source is connected, so the callout must be drawn even
    // without a graph.
    g->hoverPoint = { 100, 100 };
    std::snprintf(g->hoverText[0], 32, "440 Hz");
    KT_RecordingContext context;
    g->draw(&context);
    const KT_Rect& box = g->calloutBox;
    ASSERT_GE(box.w, 20);
    EXPECT_EQ(box.h, 32);
    const vec2 centre { box.x + box.w / 2, box.y + box.h / 2 };
    // Half the box's diagonal plus 20 keeps the box clear of the anchor in any direction. A box 60
    // wide and 32 high would have its centre 34 + 20 = 54 pixels away.
    const float r = std::sqrt(box.w * box.w + box.h * box.h) / 2 + 20;
    EXPECT_NEAR((centre - vec2 { 100, 100 }).length(), r, 1.5f);
    // The graph's centre is (500, 300), so the box must lie to the right of and below the anchor.
    EXPECT_GT(centre.x, 100);
    EXPECT_GT(centre.y, 100);
    EXPECT_EQ(texts(context), (std::vector<std::string> { "440 Hz" }));
}

} // namespace
