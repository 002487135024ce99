// The shared curve painters on a recording context: what is stroked and filled, in which colour and order.

#include "CurveFixture.h"
#include "KT_Colour.h"
#include "KT_Graphic.h"
#include "KT_RecordingContext.h"
#include "LogCapture.h"
#include "UNO_CurveDisplay.h"
#include "UNO_CurvePainters.h"
#include "UNO_Grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace UnoSpline;
namespace Paint = UNO_CurvePainters;

namespace {

// Adds to the base recording the geometry and colour of each stroked path; other calls are still
// checked through the base's text log.
class StrokeContext : public KT_RecordingContext {
public:
    struct Stroke {
        KT_SegmentArray segments;
        std::array<float, 4> colour;
    };
    void strokeCurrentPath(KT_SegmentArray& path, bool closed, float width) override
    {
        // The colour is read at the moment of the stroke, because the painter may set another one
        // for its next batch. A missing current colour is recorded as four zeros. The path is
        // copied before the base receives it by non-const reference.
        strokes.push_back({ path, getCurrentColour() ? getCurrentColour()->getRGBA() : std::array<float, 4> {} });
        KT_RecordingContext::strokeCurrentPath(path, closed, width);
    }
    // rfind with position 0 can match only at the start of the call, so this is a starts-with
    // test. A prefix may include arguments, as "fillPath 4 plain" does further down.
    int count(const std::string& prefix) const
    {
        return int(std::count_if(calls().begin(), calls().end(),
                                 [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    std::vector<std::string> matching(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : calls())
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
    std::vector<Stroke> strokes;
};

// Draws nothing and keeps the rectangle of each drawFrame call, so tests can check where a handle
// graphic was placed.
class CountingGraphic : public KT_Graphic {
public:
    CountingGraphic()
        : KT_Graphic(nullptr, 0)
    {
    }
    void drawFrame(KT_Context*, const KT_Rect& rect, int, int, float, float, float) override { drawn.push_back(rect); }
    std::vector<KT_Rect> drawn;
};

class Painters : public ::testing::Test {
protected:
    // The fixture owns the colours while the style holds bare pointers. Each colour sits in its
    // own heap object, so earlier pointers stay valid when the vector grows.
    KT_Colour* colour(uint32_t rgba)
    {
        colours.push_back(std::make_unique<KT_Colour>(nullptr, "c", rgba));
        return colours.back().get();
    }
    // The display points at the fixture's curve member, so a test that assigns a new value to
    // curve needs no further setup. With the 100 by 100 rectangle and the full view, 0.25 in curve
    // units is 25 pixels, and y is flipped.
    void SetUp() override
    {
        style.line = colour(0x00ff00ff);
        style.lineSelected = colour(0xff8000ff);
        style.lineHover = colour(0xffffffff);
        style.dot = colour(0x00ff00ff);
        style.dotSelected = colour(0xff8000ff);
        style.grid = colour(0x808080ff);
        style.gridThick = colour(0x333333ff);
        style.gridLabel = colour(0x333333ff);
        style.regionBack = colour(0x808080ff);
        style.regionLine = colour(0x000000ff);
        display.rect = KT_Rect{0, 0, 100, 100};
        display.curve = &curve;
    }
    std::vector<std::unique_ptr<KT_Colour>> colours;
    UNO_DrawStyle style;
    Array curve;
    CurveDisplay display;
    StrokeContext context;
};

} // namespace

TEST_F(Painters, ASegmentCrossingBothEdgesOfAZoomedViewIsStrokedOnlyInTheMiddle)
{
    curve = makeCurve({ { 0, 0 }, { 1, 1 } });
    display.visibleStart = 0.25f;
    display.visibleEnd = 0.75f; // the segment runs from x -50 to 150 on screen
    // The last two arguments name the points at the ends of the hovered segment; -1, -1 stands for
    // no hover.
    Paint::drawCurveSegments(style, context, display, -1, -1);
    ASSERT_EQ(context.strokes.size(), 1u);
    ASSERT_EQ(context.strokes[0].segments.size(), 1u);
    const KT_CubicSegment& s = context.strokes[0].segments[0];
    EXPECT_NEAR(s.p0.x, 0, 1e-3f);
    // At the left edge the curve has reached 0.25, and screen y counts downwards, so 100 - 25 =
    // 75. The right edge, at 0.75, gives 25 in the same way.
    EXPECT_NEAR(s.p0.y, 75, 1e-2f);
    EXPECT_NEAR(s.p3.x, 100, 1e-3f);
    EXPECT_NEAR(s.p3.y, 25, 1e-2f);

    // Wholly outside the zoomed view: nothing.
    display.visibleStart = 2, display.visibleEnd = 3;
    context.strokes.clear();
    Paint::drawCurveSegments(style, context, display, -1, -1);
    EXPECT_TRUE(context.strokes.empty());
}

TEST_F(Painters, SegmentsAreStrokedInBatchesOfOneState)
{
    curve = makeCurve({ { 0, 0 }, { 0.25f, 0.5f }, { 0.5f, 0.2f }, { 0.75f, 0.9f }, { 1, 1 } });
    // Points 1 and 2 bound the second segment, which takes the selected colour. The hover pair 3,
    // 4 colours the fourth. No two neighbouring segments then share a state, so four strokes of
    // one segment each are expected.
    selectPoints(curve, { 1, 2 });
    Paint::drawCurveSegments(style, context, display, 3, 4);
    ASSERT_EQ(context.strokes.size(), 4u);
    const std::array<float, 4> expected[] = { style.line->getRGBA(), style.lineSelected->getRGBA(),
                                              style.line->getRGBA(), style.lineHover->getRGBA() };
    const size_t sizes[] = { 1, 1, 1, 1 };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(context.strokes[i].colour, expected[i]) << i;
        EXPECT_EQ(context.strokes[i].segments.size(), sizes[i]) << i;
    }
    // One selected point colours no segment; without selection marks everything is one batch.
    UNO_EditSupport::deselectAll(curve);
    selectPoints(curve, { 1 });
    context.strokes.clear();
    Paint::drawCurveSegments(style, context, display, -1, -1);
    ASSERT_EQ(context.strokes.size(), 1u);
    EXPECT_EQ(context.strokes[0].segments.size(), 4u);
    style.markSelection = false;
    selectPoints(curve, { 2 });
    context.strokes.clear();
    // The hover pair is passed again, yet one stroke is expected: with markSelection off, the
    // hovered segment gets no batch of its own either.
    Paint::drawCurveSegments(style, context, display, 3, 4);
    EXPECT_EQ(context.strokes.size(), 1u);
}

TEST_F(Painters, CrowdedGridLinesKeepOnlyTheMajorOnesAndLabelsNeedRoom)
{
    curve = makeCurve({ { 0, 0 }, { 1, 1 } });
    display.rect = KT_Rect{0, 0, 60, 100};
    UNO_Grid_NormalizedAdjustable grid;
    grid.divisionsX = 16; // lines 3.75 pixels apart
    grid.divisionsY = 4;
    style.lineOverflow = -4;
    Paint::drawGrid(style, context, display, grid);
    const std::vector<std::string> lines = context.matching("drawLine");
    // Of the vertical lines only those at 0 and 60 remain. The four divisions in y are 25 pixels
    // apart, wide enough for all five horizontal lines.
    ASSERT_EQ(lines.size(), 2u + 5u);
    EXPECT_EQ(lines[0], "drawLine 0 -4 0 100 1"); // lengthened 4 pixels upwards
    EXPECT_EQ(lines[1], "drawLine 60 -4 60 100 1");
    EXPECT_EQ(lines[2], "drawLine 0 100 60 100 1"); // the horizontal lines follow, from the bottom
    // The first major line's label shows once the next drawn line is 30 pixels away; the last has none after it.
    EXPECT_EQ(context.count("drawText"), 1);

    context.clearCalls();
    style.lineOverflow = 4;
    grid.divisionsX = 4; // 15 pixels apart: every line
    Paint::drawGrid(style, context, display, grid);
    const std::vector<std::string> wide = context.matching("drawLine");
    ASSERT_EQ(wide.size(), 5u + 5u);
    // A positive overflow lengthens the lines at the bottom, from 100 to 104, and leaves the top
    // at 0, the reverse of the negative value above.
    EXPECT_EQ(wide[1], "drawLine 15 0 15 104 1");
    EXPECT_EQ(context.count("drawText"), 0); // drawn lines 15 pixels apart leave no room for a label

    LogCapture log;
    context.clearCalls();
    style.grid = nullptr;
    // Without a grid colour the painter logs a message and returns before it makes a single call
    // on the context.
    Paint::drawGrid(style, context, display, grid);
    EXPECT_TRUE(context.calls().empty());
    EXPECT_NE(log.take().find("no Grid Colour set"), std::string::npos);
}

TEST_F(Painters, LoopRegionWithAndWithoutHandleGraphics)
{
    curve = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    curve.curveFlags |= CurveFlag_Envelope;
    // Start and end coincide at x 50, the case where the band has no width but both handles must
    // still be reachable.
    curve.loopStart = curve.loopEnd = 0.5f;
    style.regionSize = 10;
    style.regionOffset = 2;
    style.regionHandleWidth = 8;
    style.handleOffset = 3;
    CountingGraphic left, right;
    style.loopHandleL = &left;
    style.loopHandleR = &right;
    Paint::drawLoopRegion(style, context, display);
    EXPECT_EQ(context.count("fillRect"), 0); // start = end: no band
    ASSERT_EQ(left.drawn.size(), 1u);
    ASSERT_EQ(right.drawn.size(), 1u);
    // Each handle is 8 wide and centred on its loop position, 50 - 4 = 46, then pushed outwards by
    // handleOffset: 43 on the left and 49 on the right. Its top is -(2 + 10) = -12, so the strip
    // lies above the curve's rectangle.
    EXPECT_FLOAT_EQ(left.drawn[0].x, 50 - 4 - 3);
    EXPECT_FLOAT_EQ(right.drawn[0].x, 50 - 4 + 3);
    EXPECT_FLOAT_EQ(left.drawn[0].y, -12);

    curve.loopStart = 0.25f, curve.loopEnd = 0.75f;
    context.clearCalls();
    Paint::drawLoopRegion(style, context, display);
    // The band runs from 25 to 75, so it starts at x 25 and is 50 wide, with the height of
    // regionSize.
    EXPECT_EQ(context.matching("fillRect"), std::vector<std::string>({ "fillRect 25 -12 50 10" }));

    // Without graphics: no band, the handles are filled rectangles after their lines.
    style.loopHandleL = style.loopHandleR = nullptr;
    context.clearCalls();
    Paint::drawLoopRegion(style, context, display);
    // Both kinds of call are gathered in one list because their relative order matters; two
    // separate matching() results would lose it.
    std::vector<std::string> drawn;
    for (const std::string& c : context.calls())
        if (c.rfind("fillRect", 0) == 0 || c.rfind("drawLine", 0) == 0)
            drawn.push_back(c);
    EXPECT_EQ(drawn, std::vector<std::string>({ "drawLine 25 0 25 100 1", "fillRect 18 -12 8 10",
                                                "drawLine 75 0 75 100 1", "fillRect 74 -12 8 10" }));
    // The loop positions are still set, but without the envelope flag the region is not drawn at
    // all.
    curve.curveFlags &= ~uint32_t(CurveFlag_Envelope);
    context.clearCalls();
    Paint::drawLoopRegion(style, context, display);
    EXPECT_TRUE(context.calls().empty());
}

TEST_F(Painters, PointsLoopMarksHandlesAndHoverRings)
{
    curve = makeCurve({ { 0, 0 }, { 0.25f, 0.5f }, { 0.5f, 0.25f }, { 1, 1 } });
    curve.Points[1].flags |= PointFlag_LoopStart;
    curve.Points[2].flags |= PointFlag_LoopStart | PointFlag_LoopEnd;
    style.dotRadius = 5;
    // The last two arguments are the hovered point and the part of it under the mouse: 1 is the
    // point itself here, 3 its out handle below. Points 0 and 3 are circles, while the two loop
    // points are drawn as paths, one each even where both loop flags are set.
    Paint::drawPoints(style, context, display, 3, 1);
    EXPECT_EQ(context.count("fillCircle"), 2);
    EXPECT_EQ(context.count("fillPath 4 plain"), 2);
    const std::vector<std::string> rings = context.matching("strokeCircle");
    ASSERT_EQ(rings.size(), 1u);
    // Point 3 lies at (1, 1), which is the top right corner of the rectangle, (100, 0).
    EXPECT_EQ(rings[0], "strokeCircle 100 0 10 2.5");

    // A selected point shows its handles (with the knots colour); the hovered out handle is filled.
    style.knots = colour(0xffffff80);
    selectPoints(curve, { 3 });
    curve.Points[3].flags &= ~uint16_t(PointFlag_LoopStart);
    selectPoints(curve, { 0 });
    context.clearCalls();
    Paint::drawPoints(style, context, display, 0, 3);
    // The out handle lies a third of the way from point 0 to point 1: 25 / 3 = 8.33 in x, and 100
    // - 50 / 3 = 83.33 in y.
    EXPECT_EQ(context.matching("fillCircle 8.33333 83.3333"), std::vector<std::string>({ "fillCircle 8.33333 83.3333 6" }))
        << "the hovered out handle of point 0";
    EXPECT_EQ(context.matching("strokeCircle").size(), 1u); // the in handle of point 3

    // A curve without x extent has no place on screen.
    Array flat = makeCurve({ { 0.5f, 0 }, { 0.5f, 1 } });
    display.curve = &flat;
    context.clearCalls();
    Paint::drawPoints(style, context, display, -1, 0);
    Paint::drawCurveSegments(style, context, display, -1, -1);
    Paint::drawLoopRegion(style, context, display);
    EXPECT_TRUE(context.calls().empty());
}
