/*
 * Drives edit tools through simulated mouse gestures and checks what reaches them and what it does
 * to the curve. GestureDriver turns pixels into curve positions and calls the tool; the recording
 * tool appends one letter per call, so a whole sequence can be compared as a string. In the
 * driver's view 400 pixels in x and 200 in y make one curve unit, with y counting upwards. Other
 * tests cover hints, the order of a tool set's entries and grid snapping.
 */
#include "CurveFixture.h"
#include "GestureDriver.h"
#include "HintCheck.h"
#include "UNO_Edit.h"
#include "UNO_SelectionTools.h"

#include <gtest/gtest.h>

using namespace UnoSpline;

namespace {

// Records the calls it receives; its drag moves point 1 by the total movement since mouse-down.
class RecordingTool : public Abstract_UNO_Edit {
public:
    bool restoresBeforeDrag() override { return restores; }
    bool completesOnClick() override
    {
        // The letter is added whatever the answer, so the string shows that the question was asked
        // even when the tool declines.
        calls += "C";
        return completes;
    }
    bool mouseDown(vec2 p) override
    {
        calls += "D";
        start = p;
        return true;
    }
    bool mouseDrag(vec2 p) override
    {
        calls += "M";
        // Adds the whole distance since mouse-down, not the last step. The result is right only if
        // the curve is put back to its state at mouse-down before each call.
        curve->Points[1].x += p.x - start.x;
        curve->Points[1].y += p.y - start.y;
        return true;
    }
    bool mouseUp(vec2) override
    {
        calls += "U";
        return true;
    }
    bool dragDelta(float dx, float dy) override
    {
        calls += "d";
        lastDelta = { dx, dy };
        return true;
    }
    void setPointIndex(int) override { calls += "P"; }
    void setModifiers(bool s, bool o) override
    {
        calls += "m";
        // Passed on so that the base class still sees the modifiers.
        Abstract_UNO_Edit::setModifiers(s, o);
    }

    bool restores = true;
    bool completes = false;
    std::string calls;
    vec2 start;
    vec2 lastDelta;
};

} // namespace

TEST(EditTool, RestoringDragEndsAtTheSameCurveInOneStepOrMany)
{
    const Array base = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    Array one = base, many = base;
    RecordingTool tool;
    GestureDriver(one).gesture(tool, { 200, 100 }, { 260, 60 }, 1);
    RecordingTool tool2;
    GestureDriver(many).gesture(tool2, { 200, 100 }, { 260, 60 }, 17);
    // 60 of 400 pixels is 0.15 and 40 of 200 pixels upwards is 0.2, added to the start at (0.5,
    // 0.5).
    EXPECT_FLOAT_EQ(one.Points[1].x, 0.65f);
    EXPECT_FLOAT_EQ(one.Points[1].y, 0.7f);
    EXPECT_FLOAT_EQ(many.Points[1].x, one.Points[1].x);
    EXPECT_FLOAT_EQ(many.Points[1].y, one.Points[1].y);

    // Without restoring, the same steps add up to far more.
    Array drift = base;
    RecordingTool tool3;
    tool3.restores = false;
    // Each step now adds its full distance to the previous result. Even steps would add 0.15 * (1
    // + ... + 17) / 17 = 1.35 to x.
    GestureDriver(drift).gesture(tool3, { 200, 100 }, { 260, 60 }, 17);
    EXPECT_GT(drift.Points[1].x, 1.0f);
}

TEST(EditTool, CallingOrderAndDragDeltaInTravelUnits)
{
    Array a = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    RecordingTool tool;
    GestureDriver d(a);
    d.down(tool, { 100, 100 }, false, false, { GestureDriver::HitKind::Point, 1 });
    d.drag({ 140, 60 });
    // Travel counts 200 pixels as one unit on both axes, so 40 pixels give 0.2 here, although they
    // are only 0.1 of the curve's width. It is measured from mouse-down: x 300 gives (300 - 100) /
    // 200 = 1.
    EXPECT_FLOAT_EQ(tool.lastDelta.x, 0.2f);
    EXPECT_FLOAT_EQ(tool.lastDelta.y, 0.2f); // y counts upwards
    d.allowY = false;
    d.drag({ 300, 0 });
    EXPECT_FLOAT_EQ(tool.lastDelta.x, 1.0f);
    EXPECT_FLOAT_EQ(tool.lastDelta.y, 0.0f);
    d.up({ 300, 0 });
    // Modifiers and point index arrive before mouseDown, so a tool may rely on them there. Each
    // drag calls mouseDrag before dragDelta, and no click question follows a drag.
    EXPECT_EQ(tool.calls, "mPDMdMdU");
}

TEST(EditTool, ClickOnACompletingToolNeverReachesMouseUp)
{
    Array a = makeCurve({ { 0, 0 }, { 1, 1 } });
    RecordingTool completing;
    completing.completes = true;
    GestureDriver d(a);
    d.down(completing, { 10, 10 });
    d.up({ 10, 10 });
    // No hit was passed to down, so there is no "P".
    EXPECT_EQ(completing.calls, "mDC");

    RecordingTool plain;
    d.down(plain, { 10, 10 });
    d.up({ 10, 10 });
    EXPECT_EQ(plain.calls, "mDCU");
    // After a drag the release always reaches mouseUp.
    RecordingTool dragged;
    dragged.completes = true;
    d.gesture(dragged, { 10, 10 }, { 20, 20 }, 1);
    EXPECT_EQ(dragged.calls, "mDMdU");
}

TEST(EditTool, DefaultsAndUnservedHitCodes)
{
    RecordingTool tool;
    // Starts with a value no tool would set, which proves that getHint writes the cursor even when
    // it returns no hint.
    std::string cursor = "x";
    EXPECT_EQ(tool.getHint(HitCode_Point, cursor), nullptr);
    EXPECT_EQ(cursor, "System.Arrow");
    EXPECT_TRUE(tool.honoursAxisLock());
    EXPECT_TRUE(tool.isEnabled({ 0, 0 }));
    EXPECT_FALSE(tool.snapsOnDown());
    EXPECT_FALSE(tool.snapsOnDrag());
    KT_Rect r;
    EXPECT_FALSE(tool.getSelectionRect(r));

    UNO_SharedTools shared;
    const struct {
        Abstract_UNO_Edit* tool;
        int code;
    } unserved[] = { { &shared.pointTool, HitCode_Segment }, { &shared.selectionRectangle, HitCode_Point },
                     { &shared.p2pSelector, HitCode_Region }, { &shared.regionTool, HitCode_Background } };
    shared.regionTool.setRegionCode(10);
    for (const auto& c : unserved)
        expectHint(*c.tool, c.code, "System.Arrow", nullptr);
}

TEST(EditTool, ToolSetEntriesFollowTheirOwnOrder)
{
    // They serve only as six distinct addresses to compare.
    RecordingTool tools[6];
    ToolSet set;
    for (int code = 0; code < 6; ++code)
        set.setTool(code, &tools[code]);
    // Entries: point, segment, background, handle, morph vector, region.
    const int codeOfEntry[6] = { HitCode_Point, HitCode_Segment, HitCode_Background, HitCode_Handle,
                                 HitCode_MorphVector, HitCode_Region };
    for (int e = 0; e < 6; ++e)
        EXPECT_EQ(set.entries[e], &tools[codeOfEntry[e]]) << e;
    // Codes on either side of the valid range give null instead of an entry outside the array.
    EXPECT_EQ(set.toolFor(6), nullptr);
    EXPECT_EQ(set.toolFor(-1), nullptr);
}

TEST(EditTool, SnapOnlyWhereTheToolAsks)
{
    Array a = makeCurve({ { 0, 0 }, { 1, 1 } });
    UNO_Grid_NormalizedAdjustable grid;
    GestureDriver d(a);
    d.grid = &grid;
    // 98 px is 0.245: within 5 px of the line at 0.25 (100 px); 90 px is not.
    EXPECT_FLOAT_EQ(d.curvePosition({ 98, 150 }, true).x, 0.25f);
    EXPECT_FLOAT_EQ(d.curvePosition({ 90, 150 }, true).x, 0.225f);
    EXPECT_FLOAT_EQ(d.curvePosition({ 98, 150 }, false).x, 0.245f);

    // The point tool snaps its drags, not its mouse-down.
    a = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    selectPoints(a, { 1 });
    UNO_Point_Tool tool;
    d.down(tool, { 200, 100 }, false, false, { GestureDriver::HitKind::Point, 1 });
    // 298 pixels is 0.745, 2 pixels from the line at 0.75, and y 101 is 0.495, 1 pixel from 0.5.
    // Both coordinates are pulled onto the grid.
    d.drag({ 298, 101 });
    EXPECT_FLOAT_EQ(a.Points[1].x, 0.75f);
    EXPECT_FLOAT_EQ(a.Points[1].y, 0.5f);
    d.up({ 298, 101 });
}
