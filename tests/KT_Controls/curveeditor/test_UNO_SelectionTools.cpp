#include "CurveFixture.h"
#include "GestureDriver.h"
#include "HintCheck.h"
#include "LogCapture.h"
#include "UNO_SelectionTools.h"

#include <gtest/gtest.h>

using namespace UnoSpline;

namespace {

vec2 view(const Array& a, float x, float y)
{
    return GestureDriver::curveToView(a, { x, y });
}

std::vector<float> xs(const Array& a)
{
    std::vector<float> out;
    for (int i = 0; i < a.numPoints; ++i)
        out.push_back(a.Points[i].x);
    return out;
}

// An envelope 0 .. 1 with the loop from point 2 to point 4.
Array envelope()
{
    Array a = makeCurve({ { 0, 0 }, { 0.1f, 0.8f }, { 0.2f, 0.6f }, { 0.3f, 0.9f }, { 0.4f, 0.5f }, { 0.6f, 0.7f },
                          { 1, 0 } });
    a.curveFlags |= CurveFlag_Envelope;
    a.Points[2].flags |= PointFlag_LoopStart;
    a.Points[4].flags |= PointFlag_LoopEnd;
    a.loopStart = 0.2f;
    a.loopEnd = 0.4f;
    return a;
}

} // namespace

TEST(PointTool, MovesTheSelectionAndRemovesOvertakenPoints)
{
    // Points 1 and 2 selected (a selected segment); the unselected point 3 at 0.45 lies in their way.
    Array a = makeCurve({ { 0, 0 }, { 0.3f, 0.5f }, { 0.4f, 0.5f }, { 0.45f, 0.2f }, { 1, 1 } });
    selectPoints(a, { 1, 2 });
    UNO_EditSupport::refreshSegmentFlags(a);
    UNO_Point_Tool tool;
    GestureDriver d(a);
    d.gesture(tool, view(a, 0.3f, 0.5f), view(a, 0.4f, 0.5f), 5, false, false, { GestureDriver::HitKind::Point, 1 });
    ASSERT_EQ(a.numPoints, 4);
    EXPECT_NEAR(a.Points[1].x, 0.4f, 1e-5);
    EXPECT_NEAR(a.Points[2].x, 0.5f, 1e-5);
    for (int i = 0; i < a.numPoints; ++i)
        EXPECT_EQ(a.Points[i].getIndexUnsorted(), i);
    EXPECT_EQ(tool.pointIndex, -1);
}

TEST(PointTool, StopsShortOfTheUnselectedPointAndIgnoresAZeroDrag)
{
    Array a = makeCurve({ { 0, 0 }, { 0.3f, 0.5f }, { 0.4f, 0.5f }, { 0.6f, 0.2f }, { 1, 1 } });
    selectPoints(a, { 1, 2 });
    UNO_EditSupport::refreshSegmentFlags(a);
    const Array before = a;
    UNO_Point_Tool tool;
    tool.curve = &a;
    tool.setPointIndex(1);
    tool.mouseDown({ 0, 0 }); // measured from the point, not the position
    EXPECT_FALSE(tool.mouseDrag({ 0.3f, 0.5f }));
    EXPECT_EQ(positions(a), positions(before));
    EXPECT_TRUE(tool.mouseDrag({ 0.35f, 0.5f }));
    EXPECT_EQ(a.numPoints, 5); // 0.45 stays left of 0.6
}

TEST(PointTool, AHitOutsideTheCurveChangesNothing)
{
    Array a = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    selectPoints(a, { 1 });
    const Array before = a;
    UNO_Point_Tool tool;
    GestureDriver(a).gesture(tool, { 200, 100 }, { 300, 40 }, 3, false, false, { GestureDriver::HitKind::Point, 7 });
    EXPECT_EQ(positions(a), positions(before));
}

TEST(SelectionRectangle, HorizontalBandSelectsTheWholeHeightOfItsXBand)
{
    Array a = makeCurve({ { 0, 0 }, { 0.3f, 0.05f }, { 0.4f, 0.95f }, { 0.5f, 0.5f }, { 0.7f, 0.5f }, { 1, 1 } });
    UNO_SelectionRectangle tool;
    GestureDriver d(a);
    d.down(tool, view(a, 0.25f, 0.5f));
    d.drag(view(a, 0.55f, 0.5f) + vec2 { 0, 0.5f }); // a tiny vertical movement
    KT_Rect r;
    ASSERT_TRUE(tool.getSelectionRect(r));
    EXPECT_FLOAT_EQ(r.y, 0.0f);
    EXPECT_FLOAT_EQ(r.h, 1.0f);
    d.up(view(a, 0.55f, 0.5f));
    EXPECT_EQ(selectedPoints(a), (std::vector<int> { 1, 2, 3 }));
    EXPECT_FALSE(tool.getSelectionRect(r));
}

TEST(SelectionRectangle, FreeRectangleBoundsIncludedAndEmptyOnesSelectNothing)
{
    Array a = makeCurve({ { 0, 0 }, { 0.25f, 0.25f }, { 0.5f, 0.75f }, { 0.75f, 0.5f }, { 1, 1 } });
    UNO_SelectionRectangle tool;
    tool.horizontal = 0;
    GestureDriver d(a);
    d.gesture(tool, view(a, 0.25f, 0.25f), view(a, 0.75f, 0.5f), 2);
    EXPECT_EQ(selectedPoints(a), (std::vector<int> { 1, 3 }));

    Array b = makeCurve({ { 0, 0 }, { 0.25f, 0.25f }, { 1, 1 } });
    GestureDriver e(b);
    e.gesture(tool, view(b, 0.25f, 0.25f), view(b, 0.25f, 0.9f), 2); // no width
    EXPECT_TRUE(selectedPoints(b).empty());
}

TEST(SelectionRectangle, ToggleAppliesOncePerGestureAndClosedCurvesShareTheirEnds)
{
    Array a = makeCurve({ { 0, 0.5f }, { 0.5f, 0.5f }, { 1, 0.5f } });
    a.curveFlags |= CurveFlag_CloseEnd;
    selectPoints(a, { 1 });
    UNO_SelectionRectangle tool;
    tool.selectOp = 1;
    GestureDriver d(a);
    d.gesture(tool, view(a, -0.1f, 0.5f), view(a, 0.6f, 0.5f), 9);
    // Point 1 toggled off once (not nine times); point 0 on, and with it the last point of the closed curve.
    EXPECT_EQ(selectedPoints(a), (std::vector<int> { 0, 2 }));
}

TEST(SelectionRectangle, OptionClickInsertsAPointAndSelectsNothing)
{
    Array a = makeCurve({ { 0, 0 }, { 1, 1 } });
    UNO_SelectionRectangle tool;
    GestureDriver d(a);
    EXPECT_FALSE(d.down(tool, view(a, 0.5f, 0.3f), false, true));
    d.up(view(a, 0.5f, 0.3f));
    ASSERT_EQ(a.numPoints, 3);
    EXPECT_FLOAT_EQ(a.Points[1].x, 0.5f);
    EXPECT_FLOAT_EQ(a.Points[1].y, 0.3f);
    EXPECT_TRUE(selectedPoints(a).empty());

    // Outside the curve's box nothing is inserted.
    for (vec2 p : { vec2 { 0.5f, 1.3f }, vec2 { 1.2f, 0.5f } }) {
        Array b = makeCurve({ { 0, 0 }, { 1, 1 } });
        GestureDriver e(b);
        e.down(tool, view(b, p.x, p.y), false, true);
        EXPECT_EQ(b.numPoints, 2);
    }
}

TEST(P2PSelector, SelectsFromTheStartPointToTheNearestPoint)
{
    Array a;
    for (int i = 0; i < 10; ++i)
        a.insertPoint(makePoint(i / 9.0f, (i % 3) / 2.0f), -1);
    a.sanitize();
    UNO_P2PSelector tool;
    GestureDriver d(a);
    LogCapture log;
    d.down(tool, view(a, 2 / 9.0f, 0), false, false, { GestureDriver::HitKind::Point, 2 });
    d.drag(view(a, 7 / 9.0f + 0.01f, a.Points[7].y + 0.05f));
    KT_Rect r;
    ASSERT_TRUE(tool.getSelectionRect(r));
    EXPECT_LE(r.x, a.Points[2].x);
    EXPECT_GE(r.x + r.w, a.Points[7].x);
    d.up(view(a, 0.8f, 0.5f));
    EXPECT_NE(log.take().find("inCurveCoordinates"), std::string::npos);
    EXPECT_EQ(selectedPoints(a), (std::vector<int> { 2, 3, 4, 5, 6, 7 }));

    // Backwards, and onto the start point itself.
    Array b = a;
    UNO_EditSupport::deselectAll(b);
    GestureDriver e(b);
    e.gesture(tool, view(b, 0.5f, 0), view(b, 0, 0), 3, false, false, { GestureDriver::HitKind::Point, 5 });
    EXPECT_EQ(selectedPoints(b), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    UNO_EditSupport::deselectAll(b);
    e.gesture(tool, view(b, 0.5f, 0), view(b, 5 / 9.0f, b.Points[5].y), 3, false, false,
              { GestureDriver::HitKind::Point, 5 });
    EXPECT_TRUE(selectedPoints(b).empty());
}

TEST(P2PSelector, XCountsThreeTimesInTheDistance)
{
    Array a = makeCurve({ { 0, 0 }, { 0.3f, 0.0f }, { 0.4f, 0.3f }, { 1, 0 } });
    UNO_P2PSelector tool;
    tool.curve = &a;
    tool.setPointIndex(0);
    tool.mouseDown({ 0, 0 });
    LogCapture log;
    // From (0.33, 0): point 1 is 0.09 away, point 2 sqrt(0.0441 + 0.09) = 0.366.
    tool.mouseDrag({ 0.33f, 0.0f });
    EXPECT_EQ(selectedPoints(a), (std::vector<int> { 0, 1 }));
    log.take();
}

TEST(RegionTool, CursorsAndHintsByDraggedEdge)
{
    UNO_Region_Tool tool;
    const struct {
        int code;
        const char* cursor;
        const char* hint;
    } cases[] = { { 10, "System.OpenHand", "Click & drag: Move Loop Region." },
                  { 8, "UnoSplineWave.MoveRegionLeft", "Click & drag: Move Loop Start." },
                  { 9, "UnoSplineWave.MoveRegionRight", "Click & drag: Move Loop End." } };
    for (const auto& c : cases) {
        ASSERT_TRUE(tool.setRegionCode(c.code));
        expectHint(tool, HitCode_Region, c.cursor, c.hint);
    }
    EXPECT_FALSE(tool.setRegionCode(5));
}

TEST(SharedTools, CursorsAndHints)
{
    UNO_SharedTools t;
    t.selectionRectangle.horizontal = 0;
    UNO_SelectionRectangle band;
    expectHints({
        { &t.pointTool, HitCode_Point, "UnoSplineWave.Arrow", "Click & drag: Move points (multiple if selected)." },
        { &t.selectionRectangle, HitCode_Background, "UnoSplineWave.ArrowSelect",
          "Click & drag: Select points in rectangle. With Shift: Add more points. Click only: Deselect all." },
        { &band, HitCode_Background, "UnoSplineWave.ArrowHSelect",
          "Click & drag: Select points horizontally. With Shift: Add more points. Click only: Deselect all." },
        { &t.p2pSelector, HitCode_Background, "System.PointingHand",
          "Click & drag: Select from point to point. With Shift: Add more points. Click only: Deselect all." },
    });
    // Capabilities the controller relies on.
    EXPECT_TRUE(t.pointTool.snapsOnDrag());
    EXPECT_FALSE(t.selectionRectangle.honoursAxisLock());
    EXPECT_FALSE(t.p2pSelector.snapsOnDrag());
    EXPECT_TRUE(t.regionTool.honoursAxisLock() && t.regionTool.snapsOnDrag());
}

TEST(RegionTool, DraggingBitsWhileDraggingClearedOnRelease)
{
    Array a = envelope();
    UNO_Region_Tool tool;
    tool.setRegionCode(9);
    GestureDriver d(a);
    LogCapture log;
    d.down(tool, view(a, 0.4f, 0.5f));
    EXPECT_EQ(a.curveFlags & (CurveFlag_DraggingLoopStart | CurveFlag_DraggingLoopEnd), CurveFlag_DraggingLoopEnd);
    d.drag(view(a, 0.45f, 0.5f));
    EXPECT_TRUE(a.curveFlags & CurveFlag_DraggingLoopEnd); // set again on the restored curve
    d.up(view(a, 0.45f, 0.5f));
    EXPECT_EQ(a.curveFlags & (CurveFlag_DraggingLoopStart | CurveFlag_DraggingLoopEnd), 0u);
    log.take();
}

TEST(RegionTool, LoopStartDraggedPastTheLoopEndRemovesThePointsInside)
{
    Array a = envelope();
    UNO_Region_Tool tool;
    tool.setRegionCode(8);
    LogCapture log;
    GestureDriver(a).gesture(tool, view(a, 0.2f, 0.5f), view(a, 0.5f, 0.5f), 4);
    log.take();
    // The point inside the loop (0.3, y 0.9) is gone; before the start x stretches by 0.5 / 0.2; the loop end
    // and what follows moved by 0.5 - 0.4.
    const std::vector<float> expected { 0, 0.25f, 0.5f, 0.5f, 0.7f, 1.1f };
    ASSERT_EQ(a.numPoints, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(a.Points[i].x, expected[size_t(i)], 1e-5) << i;
        EXPECT_NE(a.Points[i].y, 0.9f) << i;
    }
    EXPECT_TRUE(selectedPoints(a).empty());
}

TEST(RegionTool, LoopStartDragStretchesBothSides)
{
    Array a = envelope();
    UNO_Region_Tool tool;
    tool.setRegionCode(8);
    LogCapture log;
    GestureDriver(a).gesture(tool, view(a, 0.2f, 0.5f), view(a, 0.1f, 0.5f), 2);
    log.take();
    // Before the start: x * 0.5; the start to 0.1; inside: e - (e - x) * (e - 0.1) / (e - s).
    const std::vector<float> expected { 0, 0.05f, 0.1f, 0.25f, 0.4f, 0.6f, 1 };
    ASSERT_EQ(a.numPoints, 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(a.Points[i].x, expected[size_t(i)], 1e-5) << i;
    EXPECT_NEAR(a.loopStart, 0.1f, 1e-6);
}

TEST(RegionTool, LoopEndDragWithPointsAndItsChecks)
{
    Array a = envelope();
    UNO_Region_Tool tool;
    tool.setRegionCode(9);
    LogCapture log;
    GestureDriver(a).gesture(tool, view(a, 0.4f, 0.5f), view(a, 0.5f, 0.5f), 3);
    const std::string text = log.take();
    EXPECT_NE(text.find("width: "), std::string::npos);
    // The end point and everything after it moved by 0.1.
    const std::vector<float> expected { 0, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 1.1f };
    ASSERT_EQ(a.numPoints, 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(a.Points[i].x, expected[size_t(i)], 1e-5) << i;
    EXPECT_NEAR(a.loopEnd, 0.5f, 1e-6);

    // Pulled left of the loop start: the loop's inner points go, the part before it is squeezed.
    Array b = envelope();
    LogCapture log2;
    GestureDriver(b).gesture(tool, view(b, 0.4f, 0.5f), view(b, 0.1f, 0.5f), 1);
    log2.take();
    for (int i = 1; i < b.numPoints; ++i)
        EXPECT_LE(b.Points[i - 1].x, b.Points[i].x);
    for (float x : xs(b))
        EXPECT_FALSE(x > 0.1f && x < 0.2f) << x;
}

TEST(RegionTool, RegionMoveStopsWithTheLoopEndAt128)
{
    // The loop ends on the last point, so the points after the loop need no room beyond 128.
    Array a = makeCurve({ { 0, 0 }, { 0.2f, 0.6f }, { 0.5f, 0.9f }, { 1, 0 } });
    a.curveFlags |= CurveFlag_Envelope;
    a.Points[1].flags |= PointFlag_LoopStart;
    a.Points[3].flags |= PointFlag_LoopEnd;
    a.loopStart = 0.2f;
    a.loopEnd = 1;
    UNO_Region_Tool tool;
    tool.setRegionCode(10);
    GestureDriver d(a);
    LogCapture log;
    d.down(tool, view(a, 0.3f, 0.5f));
    tool.mouseDrag({ 0.3f + 500.0f, 0.5f }); // far more than 128 - loopEnd
    a.sanitize();
    log.take();
    EXPECT_FLOAT_EQ(a.loopEnd, 128.0f);
    EXPECT_NEAR(a.loopStart, 127.2f, 1e-3);
    EXPECT_FLOAT_EQ(a.Points[a.numPoints - 1].x, 128.0f);
}

TEST(RegionTool, RegionMoveScalesWhatLiesBeforeTheLoopStart)
{
    // loopStart 1 moved to 0.5 with its points: every point before it halves its x.
    Array a = makeCurve({ { 0, 0 }, { 0.4f, 0.8f }, { 0.8f, 0.6f }, { 1, 0.9f }, { 1.5f, 0.5f }, { 2, 0 } });
    a.curveFlags |= CurveFlag_Envelope;
    a.Points[3].flags |= PointFlag_LoopStart;
    a.Points[4].flags |= PointFlag_LoopEnd;
    a.loopStart = 1;
    a.loopEnd = 1.5f;
    UNO_Region_Tool tool;
    tool.setRegionCode(10);
    tool.curve = &a;
    tool.setModifiers(false, false);
    LogCapture log;
    tool.mouseDown({ 1.2f, 0.5f });
    tool.mouseDrag({ 0.7f, 0.5f });
    a.sanitize();
    log.take();
    const std::vector<float> expected { 0, 0.2f, 0.4f, 0.5f, 1.0f, 1.5f };
    ASSERT_EQ(a.numPoints, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(a.Points[i].x, expected[size_t(i)], 1e-5) << i;
    EXPECT_NEAR(a.loopStart, 0.5f, 1e-6);
    EXPECT_NEAR(a.loopEnd, 1.0f, 1e-6);
}

TEST(RegionTool, WithOptionOnlyTheLoopValuesMove)
{
    Array a = envelope();
    const Array before = a;
    UNO_Region_Tool tool;
    tool.setRegionCode(10);
    LogCapture log;
    GestureDriver(a).gesture(tool, view(a, 0.3f, 0.5f), view(a, 0.4f, 0.5f), 2, false, true);
    log.take();
    EXPECT_EQ(positions(a), positions(before));
    EXPECT_NEAR(a.loopStart, 0.3f, 1e-6);
    EXPECT_NEAR(a.loopEnd, 0.5f, 1e-6);
}

TEST(RegionTool, LoopAtTheCurveStartKeepsItsStart)
{
    Array a = envelope();
    a.Points[2].flags &= uint16_t(~PointFlag_LoopStart);
    a.Points[0].flags |= PointFlag_LoopStart;
    a.loopStart = 0;
    UNO_Region_Tool tool;
    tool.setRegionCode(10);
    tool.curve = &a;
    tool.setModifiers(false, false);
    tool.mouseDown({ 0.2f, 0.5f });
    EXPECT_FALSE(tool.dragStart);
    EXPECT_TRUE(tool.dragEnd);
    EXPECT_EQ(a.curveFlags & CurveFlag_DraggingLoopStart, 0u);

    tool.setRegionCode(8);
    tool.mouseDown({ 0.0f, 0.5f });
    EXPECT_TRUE(tool.dragStart);
    EXPECT_FALSE(tool.movePoints);
}

TEST(RegionTool, WithoutLoopPointsAndMovingPointsNothingHappens)
{
    Array a = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    a.curveFlags |= CurveFlag_Envelope;
    a.loopStart = 0.2f;
    a.loopEnd = 0.6f;
    UNO_Region_Tool tool;
    tool.setRegionCode(10);
    tool.curve = &a;
    tool.setModifiers(false, false);
    tool.mouseDown({ 0.3f, 0.5f });
    tool.movePoints = true; // as if a loop point existed at mouse-down
    const Array before = a;
    tool.mouseDrag({ 0.4f, 0.5f });
    EXPECT_EQ(positions(a), positions(before));
    EXPECT_FLOAT_EQ(a.loopStart, 0.2f);
}

TEST(RegionTool, ACurveNotStartingAtZeroKeepsItsOrder)
{
    // The loop value follows the mouse past the curve's span from its first point (0.6) but not past its
    // largest x: the last point stays where it is.
    Array a = makeCurve({ { 0.3f, 0.5f }, { 0.6f, 0.2f }, { 0.9f, 0.7f } });
    UNO_Region_Tool tool;
    tool.setRegionCode(9);
    GestureDriver d(a);
    LogCapture log;
    d.gesture(tool, view(a, 0.5f, 0.5f), view(a, 0.8f, 0.5f), 2);
    EXPECT_EQ(positions(a), (std::vector<vec2> { { 0.3f, 0.5f }, { 0.6f, 0.2f }, { 0.9f, 0.7f } }));
    EXPECT_NEAR(a.loopEnd, 0.8f, 1e-5);

    // Beyond the largest x the last point goes along.
    tool.curve = &a;
    tool.mouseDown({ 0.9f, 0.5f });
    tool.mouseDrag({ 1.5f, 0.5f });
    EXPECT_FLOAT_EQ(a.Points[2].x, 1.5f);

    // Loop-start drags scale about 0; points outside the working range could be crossed, and the record is
    // put back in x order.
    Array b = makeCurve({ { 0.3f, 0.2f }, { 0.4f, 0.1f }, { 0.55f, 0.8f }, { 0.6f, 0.6f }, { 0.9f, 0.6f } });
    b.Points[2].flags |= PointFlag_LoopStart;
    b.Points[3].flags |= PointFlag_LoopEnd;
    b.loopStart = 0.55f;
    b.loopEnd = 0.6f;
    b.selectionFirst = 1;
    tool.setRegionCode(8);
    GestureDriver e(b);
    e.gesture(tool, view(b, 0.55f, 0.5f), view(b, 0.3f, 0.5f), 1);
    log.take();
    for (int i = 1; i < b.numPoints; ++i)
        EXPECT_LE(b.Points[i - 1].x, b.Points[i].x) << i;
}
