/*
 * Checks the tools that bend a single curve segment by its two handles, and the tool that cuts a
 * segment in two. A segment from point i to i + 1 is shaped by the OV of i and the IV of i + 1,
 * both given as fractions of the box between the two points. The shaping tools read a start value
 * at the press, turn the drag distance into a new value and write both handles; a click without a
 * drag straightens instead. If the pressed segment is selected, the other selected segments
 * follow.
 */
#include "CurveFixture.h"
#include "GestureDriver.h"
#include "HintCheck.h"
#include "UNO_SegmentTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace UnoSpline;

namespace {

// Handles at one third and two thirds of the box diagonal make a cubic segment straight with even
// speed along it.
constexpr float kThird = 1.0f / 3.0f;

vec2 view(const Array& a, float x, float y)
{
    return GestureDriver::curveToView(a, { x, y });
}

// The end is taken as the next point, so start must not be the last point of the curve. t is the
// place of the hit along the segment.
GestureHit segmentHit(int start, float t = 0.5f)
{
    return { GestureHitKind::Segment, start, start + 1, t };
}

void expectNear(vec2 actual, vec2 expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Since handles are relative to the box, equal x and y mean a handle on the straight line between
// the points, whatever its slope.
bool onDiagonal(vec2 h)
{
    return std::fabs(h.x - h.y) < 1e-5f;
}

} // namespace

TEST(SegmentShapingTools, LToolStartsAtHalfOnAStraightSegmentAndBowsUpwardsOnARisingOne)
{
    Array a = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    GestureDriver g(a);
    UNO_Segment_L_Tool tool;
    const vec2 from = view(a, 0.25f, 0.25f);
    g.down(tool, from, false, false, segmentHit(0));
    EXPECT_FLOAT_EQ(tool.startShape, 0.5f);
    // View y grows downwards, so a negative offset drags up. Half a unit from the start value 0.5
    // already reaches the end of the range.
    g.drag(from + vec2 { 0, -100 }); // half a travel unit up
    expectNear(a.Points[0].OV, { 0, 1 });
    expectNear(a.Points[1].IV, { 0, 1 });
    // However far the mouse goes the value stays in its range: the handles stay in the box corner.
    g.drag(from + vec2 { 0, -5000 });
    expectNear(a.Points[0].OV, { 0, 1 });
    g.up(from + vec2 { 0, -5000 });

    // On a falling segment the same upward drag bows it upwards too: value 1, the other corner of the box.
    Array falling = makeCurve({ { 0, 1 }, { 1, 0 } });
    GestureDriver f(falling);
    f.down(tool, view(falling, 0.5f, 0.5f), false, false, segmentHit(0));
    f.drag(view(falling, 0.5f, 0.5f) + vec2 { 0, -100 });
    // Box fractions run from the start point to the end point, so on a falling segment y 0 is the
    // upper edge. The handle (1, 0) therefore lies at the top right corner, and the curve bows
    // upwards.
    expectNear(falling.Points[0].OV, { 1, 0 });
    expectNear(falling.Points[1].IV, { 1, 0 });
}

TEST(SegmentShapingTools, EveryShaperKeepsAStraightSegmentStraightAtMouseDownAndItsHandlesInTheBox)
{
    // Held by their base class, so a new shaping tool can be added to this list and gets the same
    // checks.
    std::unique_ptr<UNO_Segment_Standard_Tool> tools[] = {
        std::make_unique<UNO_Segment_L_Tool>(),      std::make_unique<UNO_Segment_Lpointy_Tool>(),
        std::make_unique<UNO_Segment_Lsharp_Tool>(), std::make_unique<UNO_Segment_Ssharp_Tool>(),
        std::make_unique<UNO_Segment_S_Tool>(),      std::make_unique<UNO_Segment_Q_Tool>(),
    };
    for (size_t k = 0; k < std::size(tools); ++k) {
        SCOPED_TRACE(k);
        Array a = makeCurve({ { 0, 0.2f }, { 1, 0.8f } });
        GestureDriver g(a);
        const vec2 from = view(a, 0.5f, 0.5f);
        g.down(*tools[k], from, false, false, segmentHit(0));
        // Checked after the press and before a drag: pressing alone must not put a visible bend
        // into a straight segment.
        EXPECT_TRUE(onDiagonal(a.Points[0].OV)) << a.Points[0].OV.x << " " << a.Points[0].OV.y;
        EXPECT_TRUE(onDiagonal(a.Points[1].IV)) << a.Points[1].IV.x << " " << a.Points[1].IV.y;
        // Both extremes are reached within one gesture, so the second drag also shows that the
        // value comes back from one limit to the other.
        for (vec2 to : { from + vec2 { 3000, -3000 }, from + vec2 { -3000, 3000 } }) {
            g.drag(to);
            for (vec2 h : { a.Points[0].OV, a.Points[1].IV }) {
                EXPECT_GE(h.x, 0.0f);
                EXPECT_LE(h.x, 1.0f);
                EXPECT_GE(h.y, 0.0f);
                EXPECT_LE(h.y, 1.0f);
            }
        }
        g.up(from);
    }
}

TEST(SegmentShapingTools, AClickStraightensTheSegmentOrEverySelectedPair)
{
    // Gives the points handles well off the diagonal, so a segment that was straightened by
    // mistake, or missed, is easy to tell.
    auto bent = [] {
        Array a = makeCurve({ { 0, 0 }, { 0.25f, 0.5f }, { 0.5f, 0.2f }, { 0.75f, 0.9f }, { 1, 1 } });
        for (int i = 0; i < a.numPoints; ++i) {
            a.Points[i].OV = { 0.1f, 0.9f };
            a.Points[i].IV = { 0.2f, 0.95f };
        }
        return a;
    };
    UNO_Segment_S_Tool tool;
    Array a = bent();
    GestureDriver g(a);
    // Nothing is selected here, so only the pressed segment from point 2 to 3 may change.
    g.down(tool, view(a, 0.6f, 0.5f), false, false, segmentHit(2));
    g.up(view(a, 0.6f, 0.5f));
    expectNear(a.Points[2].OV, { kThird, kThird });
    expectNear(a.Points[3].IV, { 2 * kThird, 2 * kThird });
    expectNear(a.Points[0].OV, { 0.1f, 0.9f }); // other segments keep their shape

    Array b = bent();
    // Points 0, 1, 3 and 4 form two complete pairs, 0 to 1 and 3 to 4. Point 2 is left out, so the
    // segments on both sides of it do not count as selected.
    selectPoints(b, { 0, 1, 3, 4 });
    GestureDriver h(b);
    h.down(tool, view(b, 0.1f, 0.5f), false, false, segmentHit(0));
    h.up(view(b, 0.1f, 0.5f));
    for (int i : { 0, 3 }) {
        expectNear(b.Points[i].OV, { kThird, kThird });
        expectNear(b.Points[i + 1].IV, { 2 * kThird, 2 * kThird });
    }
    expectNear(b.Points[1].OV, { 0.1f, 0.9f }); // 1 -> 2 has an unselected end
}

TEST(SegmentShapingTools, ADragOnASelectedSegmentShapesEverySelectedSegment)
{
    Array a = makeCurve({ { 0, 0 }, { 0.25f, 0.3f }, { 0.5f, 0.6f }, { 0.75f, 0.7f }, { 1, 1 } });
    selectPoints(a, { 0, 1, 3, 4 });
    GestureDriver g(a);
    UNO_Segment_L_Tool tool;
    const vec2 from = view(a, 0.1f, 0.1f);
    g.down(tool, from, false, false, segmentHit(0));
    g.drag(from + vec2 { 0, -100 });
    // Both segments rise, so the same upward drag puts their handles into the same corner although
    // their slopes differ.
    for (int i : { 0, 3 }) {
        expectNear(a.Points[i].OV, { 0, 1 });
        expectNear(a.Points[i + 1].IV, { 0, 1 });
    }
    // This segment keeps the straight shape it was created with, because its end point is not
    // selected.
    expectNear(a.Points[1].OV, { kThird, kThird });
}

TEST(SegmentCutTool, CutKeepsTheShapeAndAddsOneUnselectedPoint)
{
    Array a = makeCurve({ { 0, 0.1f }, { 1, 0.9f } });
    a.Points[0].OV = { 0.1f, 0.8f };
    a.Points[1].IV = { 0.6f, 0.95f };
    const Array before = a;
    GestureDriver g(a);
    UNO_Segment_Cut_Tool tool;
    EXPECT_TRUE(g.down(tool, view(a, 0.5f, 0.5f), false, false, segmentHit(0, 0.5f)));
    g.up(view(a, 0.5f, 0.5f));
    ASSERT_EQ(a.numPoints, 3);
    EXPECT_FALSE(a.Points[1].has(PointFlag_Selected));
    vec2 control[4];
    segmentControlPoints(before.Points[0], before.Points[1], control);
    // The point of a cubic Bezier at t 0.5 weighs its control points 1, 3, 3 and 1, divided by 8.
    // Here x is (0 + 0.3 + 1.8 + 1) / 8 = 0.3875, so the cut goes by the curve parameter and not
    // by the middle of the x range.
    const vec2 mid = (control[0] + control[1] * 3 + control[2] * 3 + control[3]) * 0.125f;
    expectNear(a.Points[1].position(), mid, 1e-5f);
    // Sampling on both sides of the new point makes sure that the handles of both halves were
    // recomputed, not just the position of the cut.
    for (float x = 0.05f; x < 1; x += 0.1f)
        EXPECT_NEAR(a.evaluate(true, x), before.evaluate(true, x), 2e-3f) << x;

    // A level segment has a box of no height, so a fraction of it cannot be computed by division.
    // The handles are expected at 0.5 instead, which keeps them finite.
    Array flat = makeCurve({ { 0, 0.5f }, { 1, 0.5f } });
    GestureDriver f(flat);
    f.down(tool, view(flat, 0.3f, 0.5f), false, false, segmentHit(0, 0.3f));
    ASSERT_EQ(flat.numPoints, 3);
    EXPECT_FLOAT_EQ(flat.Points[0].OV.y, 0.5f);
    EXPECT_FLOAT_EQ(flat.Points[1].IV.y, 0.5f);
    EXPECT_FLOAT_EQ(flat.Points[1].OV.y, 0.5f);
    EXPECT_FLOAT_EQ(flat.Points[2].IV.y, 0.5f);

    // A segment that is not on the curve is refused.
    tool.curve = &flat;
    // The curve has three points, so indices 5 and 6 lie beyond its end. The press must report
    // failure and add nothing.
    tool.setSegment(5, 6, 0.5f);
    EXPECT_FALSE(tool.mouseDown({ 0, 0 }));
    EXPECT_EQ(flat.numPoints, 3);
}

TEST(SegmentTools, HintsServeTheSegmentCodeOnly)
{
    UNO_Segment_L_Tool l;
    UNO_Segment_Lpointy_Tool lp;
    UNO_Segment_Lsharp_Tool ls;
    UNO_Segment_Ssharp_Tool ss;
    UNO_Segment_S_Tool s;
    UNO_Segment_Q_Tool q;
    UNO_Segment_Cut_Tool cut;
    // The codes 0 and 4 stand for places where these tools do not act, so they give the plain
    // arrow and no text.
    expectHints({
        { &l, 1, "UnoSplineWave.Curve_L", "Click & drag: Change curvature in L-shape." },
        { &lp, 1, "UnoSplineWave.Curve_Lpointy", "Click & drag: Change curvature in pointy L-shape." },
        { &ls, 1, "UnoSplineWave.Curve_Lsharp", "Click & drag: Change curvature in sharp L-shape." },
        { &ss, 1, "UnoSplineWave.Curve_Ssharp", "Click & drag: Change curvature in sharp S-shape." },
        { &s, 1, "UnoSplineWave.Curve_S", "Click & drag: Change curvature in S-shape." },
        { &q, 1, "System.PointingHand", "Click & drag: Change curvature in quadric shape." },
        { &cut, 1, "UnoSplineWave.CutSegment", "Click: Split segment with new point." },
        { &l, 0, "System.Arrow", nullptr },
        { &cut, 4, "System.Arrow", nullptr },
    });
}
