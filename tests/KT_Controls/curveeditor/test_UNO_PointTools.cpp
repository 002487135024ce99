#include "CurveFixture.h"
#include "GestureDriver.h"
#include "HintCheck.h"
#include "UNO_ExpoFormTool.h"
#include "UNO_PointTools.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace UnoSpline;

namespace {

vec2 view(const Array& a, float x, float y)
{
    return GestureDriver::curveToView(a, { x, y });
}

void expectXs(const Array& a, std::initializer_list<float> expected)
{
    ASSERT_EQ(size_t(a.numPoints), expected.size());
    size_t i = 0;
    for (float x : expected)
        EXPECT_NEAR(a.Points[i++].x, x, 1e-5f) << i - 1;
}

} // namespace

TEST(PointAddTool, ABackgroundClickAddsOneSelectedPointThatFollowsTheMouse)
{
    Array a = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    selectPoints(a, { 1 });
    GestureDriver g(a);
    UNO_PointAdd_Tool tool;
    g.down(tool, view(a, 0.3f, 0.7f));
    ASSERT_EQ(a.numPoints, 4);
    EXPECT_NEAR(a.Points[1].x, 0.3f, 1e-5f);
    EXPECT_NEAR(a.Points[1].y, 0.7f, 1e-5f);
    EXPECT_EQ(selectedPoints(a), std::vector<int>({ 1 }));
    g.drag(view(a, 0.6f, 0.2f));
    g.drag(view(a, 0.8f, 0.4f));
    g.up(view(a, 0.8f, 0.4f));
    ASSERT_EQ(a.numPoints, 4);
    EXPECT_NEAR(a.Points[2].x, 0.8f, 1e-5f);
    EXPECT_NEAR(a.Points[2].y, 0.4f, 1e-5f);
}

TEST(PointAddTool, EdgesOfTheBox)
{
    const struct {
        vec2 at;
        int count;    // points afterwards
        int index;    // where the added point lands, -1 none
        vec2 added;
        bool selectionKept;
    } cases[] = {
        { { 0.4f, 1.4f }, 4, 1, { 0.4f, 1.0f }, false }, // clamped to y 1
        { { 0.4f, 1.6f }, 3, -1, {}, true },             // too far above: nothing
        { { 1.3f, 0.2f }, 4, 2, { 1.0f, 0.2f }, true },  // right of the last point: a step before it
        { { -0.6f, 0.2f }, 3, -1, {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.x * 100 + c.at.y);
        Array a = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
        selectPoints(a, { 1 });
        UNO_PointAdd_Tool tool;
        tool.curve = &a;
        tool.addPointAt(c.at);
        ASSERT_EQ(a.numPoints, c.count);
        if (c.index >= 0) {
            EXPECT_NEAR(a.Points[c.index].x, c.added.x, 1e-6f);
            EXPECT_NEAR(a.Points[c.index].y, c.added.y, 1e-6f);
        }
        if (c.selectionKept) {
            EXPECT_TRUE(a.Points[1].has(PointFlag_Selected));
        }
    }
    Array full;
    for (int i = 0; i < Array::kCapacity; ++i)
        full.Points[i] = makePoint(float(i) / 255.0f, 0.5f);
    full.numPoints = Array::kCapacity;
    UNO_PointAdd_Tool tool;
    tool.curve = &full;
    tool.addPointAt({ 0.3f, 0.7f });
    EXPECT_EQ(full.numPoints, Array::kCapacity);
    Array empty;
    tool.curve = &empty;
    tool.addPointAt({ 0, 0.25f });
    ASSERT_EQ(empty.numPoints, 1);
    EXPECT_FLOAT_EQ(empty.Points[0].y, 0.25f);
}

TEST(PointSplitTool, SplitsSelectedPointsApartAsFarAsTheirNeighboursAllow)
{
    Array a = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    selectPoints(a, { 1 });
    GestureDriver g(a);
    UNO_pointSplitTool tool;
    const vec2 at = view(a, 0.5f, 0.5f);
    g.down(tool, at);
    g.drag(at + vec2 { 0, 100 }); // downwards: nothing
    expectXs(a, { 0, 0.5f, 1 });
    g.drag(at + vec2 { 0, -200 }); // one travel unit up
    g.up(at + vec2 { 0, -200 });
    expectXs(a, { 0, 0.4f, 0.6f, 1 });
    EXPECT_EQ(selectedPoints(a), std::vector<int>({ 1, 2 }));
    EXPECT_FLOAT_EQ(a.Points[2].y, 0.5f);

    // Neighbouring selected points share their room: no point passes another.
    Array b = makeCurve({ { 0, 0 }, { 0.45f, 0.5f }, { 0.55f, 0.5f }, { 1, 1 } });
    selectPoints(b, { 1, 2 });
    GestureDriver h(b);
    h.down(tool, view(b, 0.45f, 0.5f));
    h.drag(view(b, 0.45f, 0.5f) + vec2 { 0, -200 });
    expectXs(b, { 0, 0.35f, 0.5f, 0.525f, 0.65f, 1 });

    // Unselected points between the split point and the next room are compressed at most to one x: none passes
    // another.
    Array c = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 0.55f, 0.2f }, { 0.6f, 0.3f }, { 1, 1 } });
    selectPoints(c, { 1 });
    GestureDriver s(c);
    s.down(tool, view(c, 0.5f, 0.5f));
    s.drag(view(c, 0.5f, 0.5f) + vec2 { 0, -200 });
    expectXs(c, { 0, 0.4f, 0.55f, 0.6f, 0.6f, 1 });

    expectHints({ { &tool, 0, "UnoSplineWave.SplitPoints",
                    "Click & drag up: Split point in two and then move them apart horizontally" },
                  { &tool, 4, "System.Arrow", nullptr } });
}

TEST(ExpoFormTool, AClickedInnerPointFormsItsNeighboursRangeThroughTheMouse)
{
    Array a = makeCurve({ { 0, 0 }, { 0.25f, 0.1f }, { 0.5f, 0.3f }, { 0.75f, 0.9f }, { 1, 1 } });
    const Array before = a;
    GestureDriver g(a);
    UNO_ExpoFormTool tool;
    const vec2 mouse { 0.4f, 0.75f };
    // A click selects the range; a drag starts each step from the curve as it was before the click.
    Array clicked = a;
    GestureDriver c(clicked);
    c.gesture(tool, view(a, 0.5f, 0.3f), view(a, 0.5f, 0.3f), 0, false, false, { GestureHitKind::Point, 2 });
    EXPECT_EQ(selectedPoints(clicked), std::vector<int>({ 1, 2, 3 }));
    g.gesture(tool, view(a, 0.5f, 0.3f), view(a, mouse.x, mouse.y), 2, false, false, { GestureHitKind::Point, 2 });
    ASSERT_EQ(a.numPoints, 5);
    for (int i : { 0, 1, 3, 4 }) {
        EXPECT_FLOAT_EQ(a.Points[i].x, before.Points[i].x) << i;
        EXPECT_FLOAT_EQ(a.Points[i].y, before.Points[i].y) << i;
    }
    // The formed stretch runs through the mouse position and rises steeply first (a concave power curve).
    EXPECT_NEAR(a.evaluate(true, mouse.x), mouse.y, 0.01f);
    EXPECT_GT(a.Points[2].y, 0.5f);
    EXPECT_TRUE(tool.extremesReady);
    EXPECT_LT(tool.extreme001.x, 0.1f);
    EXPECT_GT(tool.extreme099.x, 0.9f);
}

TEST(ExpoFormTool, FlatRangesAndSingleSegments)
{
    // End points at one height: the inner points line up at it.
    Array flat = makeCurve({ { 0, 0 }, { 0.25f, 0.4f }, { 0.5f, 0.9f }, { 0.75f, 0.4f }, { 1, 1 } });
    GestureDriver g(flat);
    UNO_ExpoFormTool tool;
    g.gesture(tool, view(flat, 0.5f, 0.9f), view(flat, 0.4f, 0.2f), 1, false, false, { GestureHitKind::Point, 2 });
    EXPECT_FLOAT_EQ(flat.Points[2].y, 0.4f);

    // A single segment is formed whole and keeps its point count, by a click and by a drag.
    for (int steps : { 0, 2 }) {
        SCOPED_TRACE(steps);
        Array seg = makeCurve({ { 0, 0 }, { 1, 1 } });
        GestureDriver s(seg);
        s.gesture(tool, view(seg, 0.5f, 0.5f), view(seg, 0.3f, 0.8f), steps, false, false,
                  { GestureHitKind::Segment, 0, 1, 0.5f });
        ASSERT_EQ(seg.numPoints, 2);
        EXPECT_FLOAT_EQ(seg.Points[1].x, 1.0f);
        EXPECT_FLOAT_EQ(seg.Points[1].y, 1.0f);
        if (steps > 0) {
            EXPECT_NEAR(seg.evaluate(true, 0.3f), 0.8f, 0.02f);
        }
    }
    expectHints({ { &tool, 0, "UnoSplineWave.ExpoForm", "Click & drag: Exponentially Form selection or segments." },
                  { &tool, 1, "UnoSplineWave.ExpoForm", "Click & drag: Exponentially Form selection or segments." },
                  { &tool, 4, "System.Arrow", nullptr } });
}
