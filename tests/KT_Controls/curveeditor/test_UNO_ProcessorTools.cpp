/*
 * Checks the tools that reshape a whole span of a curve from one clicked point: scaling, three
 * warps, cloning, rotating and pinching. The clicked point and the selection around it first fix
 * the span, then a drag rewrites the points inside it. Most gestures run through GestureDriver
 * with an explicit point hit, and the results are compared with the same curve left untouched. The
 * shared eleven-point curve has its points at tenths, so the expected positions can be worked out
 * by hand.
 */
#include "CurveFixture.h"
#include "GestureDriver.h"
#include "HintCheck.h"
#include "UNO_ProcessorTools.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace UnoSpline;

namespace {

vec2 view(const Array& a, float x, float y)
{
    return GestureDriver::curveToView(a, { x, y });
}

// The fields after the index keep their defaults, since a point hit needs no segment end or
// parameter.
GestureHit pointHit(int index)
{
    return { GestureHitKind::Point, index };
}

/** Eleven points at x 0, 0.1, ... 1 with the given y values. */
Array tenths(const float (&y)[11])
{
    // The curve is assembled by hand, so the indices, the point count and the first and last flags
    // must be set here. The array reference in the signature accepts exactly eleven values;
    // another length does not compile.
    Array a;
    for (int i = 0; i < 11; ++i) {
        a.Points[i] = makePoint(float(i) / 10.0f, y[i]);
        a.Points[i].setIndexUnsorted(i);
    }
    a.numPoints = 11;
    a.Points[0].flags |= PointFlag_First;
    a.Points[10].flags |= PointFlag_Last;
    return a;
}

// The eleven heights all differ, so a point that is moved, swapped or copied to the wrong place
// shows up in a comparison.
const float kZigzag[11] = { 0.5f, 0.1f, 0.9f, 0.3f, 0.7f, 0.2f, 0.8f, 0.4f, 0.6f, 0.0f, 1.0f };

} // namespace

TEST(SelectionProcessorTools, SpanFollowsTheSelectionAroundTheClickedPoint)
{
    // leftIndex and rightIndex bound the clicked point on both sides, but the span need not use
    // both. If just one side belongs to the selected run, its flag is set and the span ends at the
    // clicked point: with 3, 4, 5 selected and 3 clicked, the bounds are 0 and 5 but the span is 3
    // to 5. In the other cases both flags stay false and the span equals the bounds.
    const struct {
        std::initializer_list<int> selected;
        int clicked;
        int left, right;
        bool leftSelected, rightSelected;
        int spanStart, spanEnd;
    } cases[] = {
        { { 5 }, 5, 0, 10, false, false, 0, 10 },          // a lone point: the whole curve
        { { 3, 4, 5, 6, 7 }, 5, 3, 7, false, false, 3, 7 }, // inside a run: the run
        { { 3, 4, 5 }, 3, 0, 5, false, true, 3, 5 },       // left end of a run
        { { 3, 4, 5 }, 5, 3, 10, true, false, 3, 5 },      // right end of a run
        { { 2, 5, 8 }, 5, 2, 8, false, false, 2, 8 },      // a lone point between selected ones
        { {}, 4, 3, 5, false, false, 3, 5 },               // unselected: the neighbours
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicked);
        Array a = tenths(kZigzag);
        selectPoints(a, c.selected);
        UNO_ScaleTool tool;
        tool.curve = &a;
        tool.setPointIndex(c.clicked);
        EXPECT_EQ(tool.active, 1);
        EXPECT_EQ(tool.leftIndex, c.left);
        EXPECT_EQ(tool.rightIndex, c.right);
        EXPECT_EQ(tool.leftSelected, c.leftSelected);
        EXPECT_EQ(tool.rightSelected, c.rightSelected);
        EXPECT_EQ(tool.spanStart(), c.spanStart);
        EXPECT_EQ(tool.spanEnd(), c.spanEnd);
    }
    Array a = tenths(kZigzag);
    UNO_RotateTool tool;
    tool.curve = &a;
    // The curve's end points have no neighbour on one side, so no span can be built around them:
    // the tool stays inactive and refuses the press.
    for (int end : { 0, 10 }) {
        tool.setPointIndex(end);
        EXPECT_EQ(tool.active, 0);
        EXPECT_FALSE(tool.mouseDown({ 0.5f, 0.5f }));
    }
}

TEST(SelectionProcessorTools, WarpsOfALonePointMoveItToTheMouseAndKeepTheEnds)
{
    // Takes the tool by its base class, so the three warps run through identical steps and must
    // meet the same conditions.
    auto checkWarp = [](UNO_SelectionProcessorTool& tool, const char* name) {
        SCOPED_TRACE(name);
        Array a = tenths(kZigzag);
        a.Points[9].y = 0; // y 0 and y 1 are fixed points of every warp
        selectPoints(a, { 4 });
        GestureDriver g(a);
        // Only point 4 is selected, so the span is the whole curve and the ends at x 0 and 1 are
        // the fixed borders of the warp.
        g.gesture(tool, view(a, 0.4f, 0.7f), view(a, 0.55f, 0.85f), 3, false, false, pointHit(4));
        EXPECT_NEAR(a.Points[4].x, 0.55f, 2e-3f);
        EXPECT_NEAR(a.Points[4].y, 0.85f, 2e-3f);
        EXPECT_FLOAT_EQ(a.Points[0].x, 0.0f);
        EXPECT_FLOAT_EQ(a.Points[10].x, 1.0f);
        EXPECT_NEAR(a.Points[9].y, 0.0f, 1e-6f);
        EXPECT_NEAR(a.Points[10].y, 1.0f, 1e-6f);
        for (int i = 1; i < a.numPoints; ++i)
            EXPECT_LE(a.Points[i - 1].x, a.Points[i].x) << i; // order kept
    };
    UNO_LinWarpTool lin;
    UNO_WarpTool rational;
    UNO_ExpLogWarpTool power;
    checkWarp(lin, "linear");
    checkWarp(rational, "rational");
    checkWarp(power, "power");
}

TEST(SelectionProcessorTools, LinearWarpOfARunLeavesItsEndsInPlace)
{
    Array a = tenths(kZigzag);
    selectPoints(a, { 3, 4, 5, 6, 7 });
    const Array before = a;
    GestureDriver g(a);
    UNO_LinWarpTool tool;
    // The mouse moves straight up from 0.2 to 0.6, so only heights should change. Points 3 and 7
    // are the ends of the run and must hold still, or the curve would shift where the run meets
    // the rest.
    g.gesture(tool, view(a, 0.5f, 0.2f), view(a, 0.5f, 0.6f), 2, false, false, pointHit(5));
    for (int i : { 3, 7 })
        EXPECT_FLOAT_EQ(a.Points[i].y, before.Points[i].y) << i;
    for (int i : { 4, 5, 6 })
        EXPECT_NE(a.Points[i].y, before.Points[i].y) << i;
    EXPECT_NEAR(a.Points[5].y, 0.6f, 1e-4f);
}

TEST(SelectionProcessorTools, ScaleStretchesFromTheLowestPointAndWidensOverItsNeighbours)
{
    float y[11] = { 0.5f, 0.5f, 0.5f, 0.8f, 0.5f, 0.2f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
    Array a = tenths(y);
    selectPoints(a, { 3, 4, 5 });
    GestureDriver g(a);
    UNO_ScaleTool tool;
    // The lowest selected height, 0.2, is the anchor. Dragging the top from 0.8 to 1.0 gives the
    // factor 0.8 / 0.6 = 4/3, so the middle point goes from 0.5 to 0.2 + 0.3 * 4/3 = 0.6.
    g.gesture(tool, view(a, 0.3f, 0.8f), view(a, 0.3f, 1.0f), 2, false, false, pointHit(3));
    EXPECT_NEAR(a.Points[3].y, 1.0f, 1e-5f);
    EXPECT_NEAR(a.Points[4].y, 0.6f, 1e-5f);
    EXPECT_NEAR(a.Points[5].y, 0.2f, 1e-5f);
    EXPECT_EQ(a.numPoints, 11);

    Array b = tenths(y);
    selectPoints(b, { 3, 4, 5 });
    GestureDriver h(b);
    // Horizontally the far end at 0.5 is the anchor. The width grows from 0.2 to 0.35, a factor of
    // 1.75, so the point at 0.4 moves to 0.5 - 0.1 * 1.75 = 0.325.
    h.gesture(tool, view(b, 0.3f, 0.8f), view(b, 0.15f, 0.8f), 2, false, false, pointHit(3));
    // The span [0.3, 0.5] grows to [0.15, 0.5] and overwrites the point at 0.2.
    EXPECT_EQ(b.numPoints, 10);
    std::vector<float> xs;
    for (int i = 0; i < b.numPoints; ++i)
        xs.push_back(b.Points[i].x);
    EXPECT_NEAR(xs[2], 0.15f, 1e-5f);
    EXPECT_NEAR(b.Points[2].y, 0.8f, 1e-5f);
    EXPECT_NEAR(xs[3], 0.325f, 1e-5f);
}

TEST(SelectionProcessorTools, CloneLaysWholeCopiesInTheDragDirection)
{
    auto run = [](float dragTo, int clicked) {
        Array a = tenths(kZigzag);
        selectPoints(a, { 1, 2, 3 });
        GestureDriver g(a);
        UNO_MultiplyTool tool;
        const float x = a.Points[clicked].x;
        g.gesture(tool, view(a, x, 0.5f), view(a, dragTo, 0.5f), 1, false, false, pointHit(clicked));
        return a;
    };
    const Array before = tenths(kZigzag);
    // Span [0.1, 0.3] (clicked at its left end), dragged 2.5 widths right: copies at [0.3, 0.5] and [0.5, 0.7].
    const Array two = run(0.6f, 1);
    // The samples avoid the joints at 0.3, 0.5 and 0.7, where a copy ending at height 0.3 meets
    // one starting at 0.1 and the value would be ambiguous.
    for (float x : { 0.35f, 0.4f, 0.45f, 0.55f, 0.6f, 0.65f }) {
        // Maps x back to its place in the source span: 0.55 gives 0.45 mod 0.2 = 0.05, hence 0.15.
        const float source = std::fmod(x - 0.1f, 0.2f) + 0.1f;
        EXPECT_NEAR(two.evaluate(true, x), before.evaluate(true, source), 1e-3f) << x;
    }
    EXPECT_NEAR(two.evaluate(true, 0.8f), before.evaluate(true, 0.8f), 1e-5f);
    // The selection has moved to the last copy, so no selected point may remain in the source or
    // in the first copy.
    for (int i : selectedPoints(two)) {
        EXPECT_GE(two.Points[i].x, 0.5f - 1e-5f);
        EXPECT_LE(two.Points[i].x, 0.7f + 1e-5f);
    }
    // Less than a width: nothing; leftwards from a span at the curve's first point: nothing.
    const Array shortDrag = run(0.25f, 1);
    EXPECT_EQ(positions(shortDrag), positions(before));
    Array fromStart = tenths(kZigzag);
    selectPoints(fromStart, { 0, 1, 2 });
    GestureDriver g(fromStart);
    UNO_MultiplyTool tool;
    // The drag covers three widths to the left, so the missing room before the curve's start is
    // what stops it, not the distance.
    g.gesture(tool, view(fromStart, 0.1f, 0.1f), view(fromStart, -0.5f, 0.1f), 1, false, false, pointHit(1));
    EXPECT_EQ(positions(fromStart), positions(before));
}

TEST(SelectionProcessorTools, RotateWrapsTheSpanContent)
{
    const Array before = tenths(kZigzag);
    auto rotate = [](float by) {
        Array a = tenths(kZigzag);
        selectPoints(a, { 2, 3, 4, 5, 6 }); // span [0.2, 0.6]
        GestureDriver g(a);
        UNO_RotateTool tool;
        g.gesture(tool, view(a, 0.4f, 0.7f), view(a, 0.4f + by, 0.7f), 1, false, false, pointHit(4));
        return a;
    };
    // The span is 0.4 wide, so this is one full turn and must bring back the same points.
    const Array whole = rotate(0.4f);
    EXPECT_EQ(positions(whole), positions(before));
    const Array half = rotate(0.2f);
    // Half a turn swaps the two halves of the span. The seam at 0.4 is not sampled, because there
    // the old end height 0.8 meets the old start height 0.9.
    for (float x : { 0.25f, 0.3f, 0.35f })
        EXPECT_NEAR(half.evaluate(true, x), before.evaluate(true, x + 0.2f), 1e-3f) << x;
    for (float x : { 0.45f, 0.5f, 0.55f })
        EXPECT_NEAR(half.evaluate(true, x), before.evaluate(true, x - 0.2f), 1e-3f) << x;
    EXPECT_NEAR(half.evaluate(true, 0.8f), before.evaluate(true, 0.8f), 1e-6f);
}

TEST(SelectionProcessorTools, PinchPullsTowardsTheClickedHeightAndNeverMovesTheClickedPoint)
{
    Array a = tenths(kZigzag);
    selectPoints(a, { 2, 3, 4, 5, 6 });
    const Array before = a;
    GestureDriver g(a);
    UNO_PinchTool tool;
    const vec2 at = view(a, 0.4f, 0.7f);
    g.down(tool, at, false, false, pointHit(4));
    // Only vertical movement drives the pinch, so a purely sideways drag must change nothing, even
    // after 150 view units.
    g.drag(at + vec2 { 150, 0 }); // dy 0
    EXPECT_EQ(positions(a), positions(before));
    g.drag(at + vec2 { 0, -100 });
    EXPECT_FLOAT_EQ(a.Points[4].y, before.Points[4].y);
    EXPECT_FLOAT_EQ(a.Points[2].y, before.Points[2].y); // the span ends fade to nothing
    EXPECT_FLOAT_EQ(a.Points[6].y, before.Points[6].y);
    // The first check proves that the point moved at all, the second that it moved towards the
    // clicked height 0.7 and not away from it.
    EXPECT_GT(std::fabs(a.Points[3].y - before.Points[3].y), 0.01f);
    EXPECT_LT(std::fabs(a.Points[3].y - 0.7f), std::fabs(before.Points[3].y - 0.7f));
    std::string cursor;
    EXPECT_EQ(tool.getHint(0, cursor), nullptr);
}

TEST(SelectionProcessorTools, Hints)
{
    UNO_ScaleTool scale;
    UNO_LinWarpTool lin;
    UNO_WarpTool cubic;
    UNO_ExpLogWarpTool expo;
    UNO_MultiplyTool clone;
    UNO_RotateTool rotate;
    expectHints({
        { &scale, 0, "UnoSplineWave.Scale",
          "Click & drag: Scale selected Segments using leftmost, rightmost, highest and lowest points." },
        { &lin, 0, "UnoSplineWave.WarpLinear", "Click & drag: Warp (linear) selection (all if unselected)." },
        { &cubic, 0, "UnoSplineWave.WarpCubic", "Click & drag: Warp (cubic) selection (all if unselected)." },
        { &expo, 0, "UnoSplineWave.WarpExpo", "Click & drag: Warp (exponential) selection (all if unselected)." },
        { &clone, 0, "UnoSplineWave.Multiply", "Click & drag horizontally: Clone selection. With Option: Clone & Place" },
        { &rotate, 0, "UnoSplineWave.Rotate", "Click & drag horizontally: Rotate selection (all if unselected)." },
        { &rotate, 1, "System.Arrow", nullptr },
    });
}
