/*
 * Drives UNO_Paint_Tool through freehand strokes on small curves and checks both the stroke it
 * collects and the curve it leaves behind. Several tests send view positions through
 * GestureDriver, which is bound to the curve; others set tool.curve themselves and call the mouse
 * methods with curve coordinates. A press starts the stroke, a drag extends or trims it while the
 * curve is repainted, and the release fits the stroke into the curve. Tests that fill tool.stroke
 * by hand check the release step on its own.
 */
#include "CurveFixture.h"
#include "GestureDriver.h"
#include "HintCheck.h"
#include "LogCapture.h"
#include "UNO_Paint_Tool.h"

#include <gtest/gtest.h>

using namespace UnoSpline;

namespace {

vec2 view(const Array& a, float x, float y)
{
    return GestureDriver::curveToView(a, { x, y });
}

Array flatCurve(float y)
{
    return makeCurve({ { 0, y }, { 1, y } });
}

// Compares x exactly, so only points stored with the same float value count, and duplicates at one
// x are counted separately.
int pointsAt(const Array& a, float x)
{
    int n = 0;
    for (int i = 0; i < a.numPoints; ++i)
        n += a.Points[i].x == x;
    return n;
}

} // namespace

TEST(PaintTool, ClickSetsTheValueAtItsXUnlessNearTheCurve)
{
    const struct {
        float y;
        float expected;
    } cases[] = { { 0.8f, 0.8f }, { 0.15f, 0.15f }, { 0.55f, 0.5f }, { 0.42f, 0.5f } };
    // Presses 0.3 above and 0.35 below the line set their own value, while presses 0.05 above and
    // 0.08 below keep 0.5. The snapping distance must therefore be at least 0.08 and less than 0.3
    // here.
    for (const auto& c : cases) {
        Array a = flatCurve(0.5f);
        UNO_Paint_Tool tool;
        GestureDriver d(a);
        d.down(tool, view(a, 0.25f, c.y));
        d.up(view(a, 0.25f, c.y));
        ASSERT_EQ(a.numPoints, 3) << c.y; // split at 0.25 either way
        EXPECT_FLOAT_EQ(a.Points[1].x, 0.25f);
        EXPECT_NEAR(a.Points[1].y, c.expected, 1e-6) << c.y;
    }
    // On an existing point no split is needed; its value is set.
    Array b = makeCurve({ { 0, 0.5f }, { 0.25f, 0.5f }, { 1, 0.5f } });
    UNO_Paint_Tool tool;
    // The press is 0.4 off the curve, too far to snap, and hits the x of a stored point.
    GestureDriver(b).gesture(tool, view(b, 0.25f, 0.9f), view(b, 0.25f, 0.9f), 0);
    EXPECT_EQ(b.numPoints, 3);
    EXPECT_FLOAT_EQ(b.Points[1].y, 0.9f);
}

TEST(PaintTool, PositionsAreClampedIntoTheCurvesBox)
{
    Array a = flatCurve(0.5f);
    UNO_Paint_Tool tool;
    // Without GestureDriver the tool takes curve coordinates directly, so positions outside 0..1
    // reach its own clamping.
    tool.curve = &a;
    tool.mouseDown({ -0.5f, 3.0f });
    ASSERT_EQ(tool.stroke.size(), 1u);
    EXPECT_EQ(tool.stroke[0].x, 0.0f);
    EXPECT_EQ(tool.stroke[0].y, 1.0f);
    EXPECT_EQ(tool.startX, -0.5f); // unclamped
    tool.mouseDrag({ 7.0f, -2.0f });
    EXPECT_EQ(tool.stroke.back().x, 1.0f);
    EXPECT_EQ(tool.stroke.back().y, 0.0f);
}

TEST(PaintTool, MovingBackTrimsTheStrokeAndTheStartXEmptiesIt)
{
    Array a = flatCurve(0.5f);
    UNO_Paint_Tool tool;
    GestureDriver d(a);
    d.down(tool, view(a, 0.2f, 0.9f));
    for (float x : { 0.3f, 0.4f, 0.5f, 0.6f })
        d.drag(view(a, x, 0.9f));
    ASSERT_EQ(tool.stroke.size(), 5u);
    d.drag(view(a, 0.45f, 0.9f)); // back over 0.5 and 0.6
    // The two points passed over are dropped and the current one is added, which leaves 0.2, 0.3,
    // 0.4 and 0.45.
    ASSERT_EQ(tool.stroke.size(), 4u);
    EXPECT_NEAR(tool.stroke.back().x, 0.45f, 1e-6);
    EXPECT_NEAR(tool.stroke[2].x, 0.4f, 1e-6);
    // The curve was rebuilt from the mouse-down state: nothing painted beyond 0.45 remains.
    EXPECT_NEAR(a.evaluate(true, 0.55f), 0.5f, 1e-4);
    EXPECT_NEAR(a.evaluate(true, 0.35f), 0.9f, 1e-4);

    d.drag(view(a, 0.2f, 0.7f)); // back at the mouse-down x
    // At the starting x the stroke collapses to a single point, which takes the new height 0.7
    // instead of the pressed 0.9.
    ASSERT_EQ(tool.stroke.size(), 1u);
    EXPECT_NEAR(tool.stroke[0].y, 0.7f, 1e-6);
    d.up(view(a, 0.2f, 0.7f));
    // Only the value at the mouse-down x was set: the painted stretch is gone.
    EXPECT_EQ(positions(a), (std::vector<vec2> { { 0, 0.5f }, { 0.2f, 0.7f }, { 1, 0.5f } }));
}

TEST(PaintTool, LeftwardStrokesPaintToo)
{
    Array a = flatCurve(0.2f);
    UNO_Paint_Tool tool;
    GestureDriver d(a);
    d.down(tool, view(a, 0.8f, 0.9f));
    // Twelve steps of 0.05 lead from 0.8 down to 0.2, so the samples arrive with falling x.
    for (int i = 1; i <= 12; ++i)
        d.drag(view(a, 0.8f - 0.05f * float(i), 0.9f));
    EXPECT_NEAR(a.evaluate(true, 0.5f), 0.9f, 1e-4);
    // Checked before the release, so this covers the order of the live painted curve, not of the
    // fitted one. Equal x values are allowed.
    for (int i = 1; i < a.numPoints; ++i)
        EXPECT_LE(a.Points[i - 1].x, a.Points[i].x);
    d.up(view(a, 0.2f, 0.9f));
    // The tolerance is a hundred times wider than before the release, because fitting replaces the
    // painted points with an approximation.
    EXPECT_NEAR(a.evaluate(true, 0.5f), 0.9f, 0.01);
}

TEST(PaintTool, AStrokeNearTheCurveAtBothEndsJoinsIt)
{
    Array a = flatCurve(0.5f);
    UNO_Paint_Tool tool;
    GestureDriver d(a);
    LogCapture log;
    d.down(tool, view(a, 0.2f, 0.56f));
    const int steps = 40;
    for (int i = 1; i <= steps; ++i) {
        const float x = 0.2f + 0.6f * float(i) / steps;
        // The last sample is forced to 0.45, because the sine would end almost exactly on the
        // curve and prove nothing about joining. The start lies 0.06 above the line and the end
        // 0.05 below it, while the arc peaks at 0.8 halfway.
        const float y = i == steps ? 0.45f : 0.5f + 0.3f * std::sin(float(i) / steps * 3.14159f);
        d.drag(view(a, x, y));
    }
    d.up(view(a, 0.8f, 0.45f));
    log.take();
    EXPECT_NEAR(a.evaluate(true, 0.2f), 0.5f, 1e-4);
    EXPECT_NEAR(a.evaluate(true, 0.8f), 0.5f, 1e-4);
    EXPECT_GT(a.evaluate(true, 0.5f), 0.7f);
    EXPECT_NEAR(a.evaluate(true, 0.1f), 0.5f, 1e-4);
    EXPECT_NEAR(a.evaluate(true, 0.9f), 0.5f, 1e-4);
}

TEST(PaintTool, ReleaseFitsWithAPointBudgetByStrokeLength)
{
    const struct {
        int strokePoints;
        int budget;
    } cases[] = { { 5, 5 }, { 60, 20 } };
    for (const auto& c : cases) {
        Array a = flatCurve(0.0f);
        UNO_Paint_Tool tool;
        tool.curve = &a;
        tool.mouseDown({ 0.0f, 0.0f });
        // A zigzag far above the tolerance, so the fitter uses its whole budget and the thinning keeps the points.
        tool.stroke.clear();
        // With 5 points x runs through 0, 0.25, 0.5, 0.75 and 1, so the stroke spans the curve
        // from end to end.
        for (int i = 0; i < c.strokePoints; ++i)
            tool.stroke.push_back({ float(i) / float(c.strokePoints - 1), i % 2 ? 0.9f : 0.1f });
        LogCapture log;
        EXPECT_TRUE(tool.mouseUp({ 1, 0 }));
        log.take();
        // The whole curve was replaced by the fitted section.
        EXPECT_GE(a.numPoints, 2) << c.strokePoints;
        EXPECT_LE(a.numPoints, c.budget) << c.strokePoints;
    }
}

TEST(PaintTool, LongStrokesAreThinnedEveryThirtyPoints)
{
    Array a = flatCurve(0.5f);
    UNO_Paint_Tool tool;
    GestureDriver d(a);
    d.down(tool, view(a, 0.0f, 0.5f));
    // Heights alternate between 0.5 and 0.5001, so thinning can drop inner points without a
    // noticeable change of shape.
    for (int i = 1; i <= 300; ++i)
        d.drag(view(a, float(i) / 300.0f, 0.5f + 0.0001f * float(i % 2))); // nearly straight
    // The stroke received 301 positions. The bound leaves room for a batch of up to thirty points
    // not yet thinned, plus the few kept from earlier batches.
    EXPECT_LT(tool.stroke.size(), 40u);
    EXPECT_GE(tool.simplifiedCount, 1);
    // Thinning must keep the newest point, or the stroke would no longer end at the mouse.
    EXPECT_NEAR(tool.stroke.back().x, 1.0f, 1e-6);
    LogCapture log;
    d.up(view(a, 1, 0.5f));
    log.take();
    EXPECT_NEAR(a.evaluate(true, 0.5f), 0.5f, 1e-3);
}

TEST(PaintTool, ReleaseOutsideTheBoxLeavesTheCurveAndAnEmptyStrokeIsANoOp)
{
    Array a = makeCurve({ { 0, 0.5f }, { 1, 0.5f } });
    UNO_Paint_Tool tool;
    tool.curve = &a;
    tool.stroke = { { 2.0f, 0.5f }, { 3.0f, 0.6f } }; // wholly right of the curve
    const Array before = a;
    EXPECT_FALSE(tool.mouseUp({ 0, 0 }));
    EXPECT_EQ(positions(a), positions(before));
    tool.stroke.clear();
    // An empty stroke counts as success, unlike one outside the curve, though both leave the
    // points alone.
    EXPECT_TRUE(tool.mouseUp({ 0, 0 }));
    EXPECT_EQ(positions(a), positions(before));
    EXPECT_EQ(pointsAt(a, 0.5f), 0);
}

TEST(PaintTool, CursorsAndHints)
{
    UNO_Paint_Tool tool;
    const struct {
        int code;
        const char* cursor;
        const char* hint;
    } cases[] = { { HitCode_Point, "UnoSplineWave.Arrow", "click & drag: Move points (multiple if selected)." },
                  { HitCode_Segment, "UnoSplineWave.Paint", "click & drag: Paint freeform curve" },
                  { HitCode_Background, "UnoSplineWave.Paint", "click & drag: Paint freeform curve" },
                  { HitCode_Handle, "System.Arrow", nullptr },
                  { HitCode_Region, "System.Arrow", nullptr } };
    for (const auto& c : cases)
        expectHint(tool, c.code, c.cursor, c.hint);
    EXPECT_FALSE(tool.honoursAxisLock());
    // Restoring before a drag is what lets a shortened stroke uncover the old curve again, as the
    // trimming test expects.
    EXPECT_TRUE(tool.restoresBeforeDrag());
    EXPECT_FALSE(tool.snapsOnDown() || tool.snapsOnDrag() || tool.completesOnClick());
}
