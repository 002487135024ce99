/*
 * Drives UNO_Function_Tool first by itself and then through a controller that finds it by tool
 * code or key. A direct test sets the tool's curve, then a clicked point or segment, and calls
 * mouseDown; the callback notes the selection as the function sees it, since the tool puts it back
 * afterwards. Run mode 0 calls the function once, mode 1 may narrow it to a clicked point, and
 * mode 2 calls it for each selected run. The controller tests check the registered commands, how
 * keys are matched, and which curve a command changes.
 */
#include "CommandFixture.h"
#include "LogCapture.h"
#include "UNO_ToolCode.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace UnoSpline;

namespace {

// One entry is added per call, so the sizes count the calls and the contents show the state during
// each of them.
struct Seen {
    std::vector<std::pair<int, int>> ranges;
    std::vector<std::vector<int>> selections;
};

UNO_Function_Tool recordingTool(int mode, Seen& seen)
{
    // The callback holds a reference to seen, which must therefore outlive the tool. The empty
    // condition places no limit on running it.
    return UNO_Function_Tool(
        mode,
        [&seen](Array* a) {
            seen.ranges.push_back({ a->selectionFirst, a->selectionLast });
            seen.selections.push_back(selectedPoints(*a));
        },
        UNO_Function_Tool::Condition());
}

Array tenPoints()
{
    // Inner point i lies at x = i / 10, so indexes and positions read alike; the last, index 9,
    // lies at 1.
    return makeCurve({ { 0, 0 }, { 0.1f, 0.1f }, { 0.2f, 0.2f }, { 0.3f, 0.3f }, { 0.4f, 0.4f }, { 0.5f, 0.5f },
                       { 0.6f, 0.6f }, { 0.7f, 0.7f }, { 0.8f, 0.8f }, { 1, 1 } });
}

} // namespace

TEST(FunctionTool, EachRunModeCallsTheFunctionOncePerSelectedRun)
{
    Array a = tenPoints();
    selectPoints(a, { 1, 2, 3, 6, 7, 8 });
    Seen seen;
    UNO_Function_Tool tool = recordingTool(2, seen);
    tool.curve = &a;
    EXPECT_TRUE(tool.mouseDown({ 0, 0 }));
    // Ranges include both ends: points 1, 2, 3 form one run and 6, 7, 8 the other, so there are
    // two calls.
    EXPECT_EQ(seen.ranges, (std::vector<std::pair<int, int>> { { 1, 3 }, { 6, 8 } }));
    // First 0 and last -1 is the empty range the curve started with, so the per-run ranges don't
    // outlast the command.
    EXPECT_EQ(a.selectionFirst, 0);
    EXPECT_EQ(a.selectionLast, -1);
}

TEST(FunctionTool, EachRunModeRunsOnceWithoutASelectedSegment)
{
    Array a = tenPoints();
    // A single selected point spans no segment and so makes no run. The function is called once
    // instead, with the range 2 to 7 set below handed through and left as it was.
    selectPoints(a, { 4 });
    a.selectionFirst = 2;
    a.selectionLast = 7;
    Seen seen;
    UNO_Function_Tool tool = recordingTool(2, seen);
    tool.curve = &a;
    tool.mouseDown({ 0, 0 });
    EXPECT_EQ(seen.ranges, (std::vector<std::pair<int, int>> { { 2, 7 } }));
    EXPECT_EQ(a.selectionFirst, 2);
    EXPECT_EQ(a.selectionLast, 7);
}

TEST(FunctionTool, PointModeActsOnAnUnselectedClickedPointAlone)
{
    Array a = tenPoints();
    selectPoints(a, { 5, 6 });
    Seen seen;
    UNO_Function_Tool tool = recordingTool(1, seen);
    tool.curve = &a;
    tool.setPointIndex(-1);
    // This has to follow setPointIndex, which resets the second index and would undo the segment.
    tool.setSegment(2, 3, 0.5f); // the left end point of the clicked segment overrides
    tool.mouseDown({ 0, 0 });
    ASSERT_EQ(seen.ranges.size(), 1u);
    EXPECT_EQ(seen.ranges[0], std::make_pair(2, 2));
    // During the call point 2 is selected in addition to 5 and 6, but the range 2 to 2 confines
    // the work to it. Afterwards the old selection and the empty range are back.
    EXPECT_EQ(seen.selections[0], (std::vector<int> { 2, 5, 6 }));
    EXPECT_EQ(selectedPoints(a), (std::vector<int> { 5, 6 }));
    EXPECT_EQ(a.selectionLast, -1);
    // Both indexes are cleared after the run, so a later command cannot act on this old click.
    EXPECT_EQ(tool.draggedPoint, -1);
    EXPECT_EQ(tool.draggedPoint2, -1);
}

TEST(FunctionTool, PointModeOnAClosedCurveTakesTheClosureTwinAlong)
{
    Array a = tenPoints();
    a.curveFlags |= CurveFlag_CloseStart;
    selectPoints(a, { 4 });
    Seen seen;
    UNO_Function_Tool tool = recordingTool(1, seen);
    tool.curve = &a;
    tool.setPointIndex(0);
    tool.mouseDown({ 0, 0 });
    ASSERT_EQ(seen.selections.size(), 1u);
    // On a closed curve the first and last points belong together: clicking 0 also selects 9 for
    // the call, so the function can keep both ends alike. Only 4 is left selected afterwards.
    EXPECT_EQ(seen.selections[0], (std::vector<int> { 0, 4, 9 }));
    EXPECT_EQ(selectedPoints(a), (std::vector<int> { 4 }));
}

TEST(FunctionTool, PointModeActsOnTheSelectionForASelectedOrMissingPoint)
{
    // The cases are no click, a point already selected, the index just past the last of ten
    // points, and one far beyond. Indexes out of range must count as no click rather than be used
    // to read a point.
    for (int clicked : { -1, 5, 10, 99 }) {
        SCOPED_TRACE(clicked);
        Array a = tenPoints();
        selectPoints(a, { 5, 6 });
        Seen seen;
        UNO_Function_Tool tool = recordingTool(1, seen);
        tool.curve = &a;
        tool.setPointIndex(clicked);
        tool.mouseDown({ 0, 0 });
        ASSERT_EQ(seen.selections.size(), 1u);
        EXPECT_EQ(seen.selections[0], (std::vector<int> { 5, 6 }));
        // The range stays empty here, unlike for an unselected click, so the function works from
        // the selection flags.
        EXPECT_EQ(seen.ranges[0], std::make_pair(0, -1));
    }
}

TEST(FunctionTool, EveryModeSortsAndRenumbersAfterwards)
{
    Array a = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    // Moves the middle point past the end at x 1, which breaks the order. The tool has to sort it
    // to index 2 and renumber the stored indexes, even in mode 0.
    UNO_Function_Tool tool(0, [](Array* c) { c->Points[1].x = 2; }, UNO_Function_Tool::Condition());
    tool.curve = &a;
    tool.mouseDown({ 0, 0 });
    EXPECT_EQ(a.Points[2].x, 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.Points[i].getIndexUnsorted(), i);
}

TEST(FunctionTool, ConditionAndMissingFunction)
{
    Array a = makeCurve({ { 0, 0 }, { 1, 1 } });
    UNO_Function_Tool none(0, UNO_Function_Tool::Function(), UNO_Function_Tool::Condition());
    none.curve = &a;
    EXPECT_TRUE(none.isEnabled({ 0, 0 }));
    // An empty function is skipped and the press still counts as handled; an empty condition
    // likewise means enabled.
    EXPECT_TRUE(none.mouseDown({ 0, 0 }));
    UNO_Function_Tool refusing(0, [](Array*) {}, [](Array* c) { return c->numPoints > 2; });
    refusing.curve = &a;
    // The curve has two points and the condition asks for more than two.
    EXPECT_FALSE(refusing.isEnabled({ 0, 0 }));
}

TEST(FunctionTool, SetPointIndexLogsAndClearsTheSecondIndex)
{
    UNO_Function_Tool tool(0, [](Array*) {}, 'c', 8);
    tool.setSegment(3, 4, 0);
    // Capturing starts after setSegment, so the log holds only what setPointIndex writes.
    LogCapture log;
    tool.setPointIndex(7);
    EXPECT_NE(log.take().find("setDraggedPoint 7"), std::string::npos);
    EXPECT_EQ(tool.draggedPoint, 7);
    // setSegment had set this index; a single point must clear it, or the tool would still take
    // the click for a segment.
    EXPECT_EQ(tool.draggedPoint2, -1);
}

// --- registrations and the controller's paths ---

using ControllerCommands = CommandFixture;

TEST_F(ControllerCommands, RegistersEveryCommandWithItsRunModeAndShortcut)
{
    struct Row {
        int code;
        int runMode;
        int key;
        int modifiers;
    };
    // Key 0 means no shortcut. Letters are given by character code, such as 99 for 'c' and 108 for
    // 'l'; 28 and 29 are the left and right arrows.
    const Row rows[] = {
        { ToolCode::FlipY, 1, 0, 0 },          { ToolCode::FlipX, 2, 0, 0 },
        { ToolCode::Copy, 0, 99, 8 },          { ToolCode::CopySVG, 0, 0, 0 },
        { ToolCode::Paste, 0, 118, 8 },        { ToolCode::SelectAll, 0, 27, 1 },
        { ToolCode::InvertSelection, 0, 0, 0 }, { ToolCode::Delete, 1, 8, 0 },
        { ToolCode::SelectSimilar, 0, 0, 0 },  { ToolCode::ExpandSelectionL, 0, 28, 1 },
        { ToolCode::ExpandSelectionR, 0, 29, 1 }, { ToolCode::MoveSelectionL, 0, 28, 4 },
        { ToolCode::MoveSelectionR, 0, 29, 4 }, { ToolCode::SinOMatic, 0, 0, 0 },
        { ToolCode::Beautify, 0, 0, 0 },
        { ToolCode::Add1, 0, 0, 0 },           { ToolCode::Add4, 0, 0, 0 },
        { ToolCode::Double, 0, 0, 0 },         { ToolCode::Half, 0, 0, 0 },
        { ToolCode::SetLoopStart, 0, 0, 0 },   { ToolCode::SetLoopEnd, 0, 0, 0 },
        { ToolCode::SetLoopToSelection, 2, 0, 0 }, { ToolCode::CleanUp, 0, 0, 0 },
        { ToolCode::LineUp, 0, 108, 0 },       { ToolCode::DistributeX, 0, 120, 0 },
        { ToolCode::Simplify, 0, 0, 0 },       { ToolCode::MaxTo, 0, 0, 0 },
        { ToolCode::MinTo, 0, 0, 0 },          { ToolCode::ScaleBelow, 0, 0, 0 },
        { ToolCode::ScaleAbove, 0, 0, 0 },     { ToolCode::PrintTo, 0, 0, 0 },
        { ToolCode::CutAbove, 0, 0, 0 },       { ToolCode::CutBelow, 0, 0, 0 },
        { ToolCode::AddFitting, 0, 0, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(ToolCode::name(row.code));
        const UNO_Function_Tool* tool = controller.findOperation(row.code);
        // Stops before the null pointer would be used below; the trace names the command that is
        // absent.
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->runMode, row.runMode);
        EXPECT_EQ(tool->keyCode, row.key);
        EXPECT_EQ(tool->keyModifiers, row.modifiers);
    }
    UNO_Curve_BaseController base(nullptr);
    base.setupToolChains();
    // The base controller registers only five commands; the others in the table come from the edit
    // controller.
    EXPECT_EQ(base.operations.size(), 5u);
}

TEST_F(ControllerCommands, KeysNeedTheExactMaskAndTheLowerCodeWins)
{
    curve = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    std::vector<int> ran;
    // Registers the higher code first, so 200 can win only by its number and not by coming
    // earlier.
    for (int code : { 201, 200 })
        controller.addOperation(code, std::make_unique<UNO_Function_Tool>(
                                          0, [&ran, code](Array*) { ran.push_back(code); }, 'q', 0));
    controller.addOperation(202, std::make_unique<UNO_Function_Tool>(
                                     0, [&ran](Array*) { ran.push_back(202); }, 28, 0));
    EXPECT_TRUE(controller.handleKeyEvent('q', 0));
    EXPECT_EQ(ran, (std::vector<int> { 200 }));
    EXPECT_FALSE(controller.handleKeyEvent(28, 2)); // Control+Left: no tool has that mask
    // Key 0 equals the value stored for tools without a shortcut, so a plain comparison would
    // wrongly run one of them.
    EXPECT_FALSE(controller.handleKeyEvent(0, 0));  // tools without a shortcut never match
    EXPECT_EQ(ran.size(), 1u);

    // Shift+Left is ExpandSelectionL, not the tool registered for Left alone.
    selectPoints(curve, { 2 });
    EXPECT_TRUE(controller.handleKeyEvent(28, 1));
    EXPECT_EQ(ran.size(), 1u);
    // The selection grows to the left from point 2 and keeps it, while the count of recorded runs
    // stays at one.
    EXPECT_EQ(selectedPoints(curve), (std::vector<int> { 1, 2 }));
    EXPECT_TRUE(controller.handleKeyEvent(28, 0));
    EXPECT_EQ(ran.back(), 202);
}

TEST_F(ControllerCommands, ToolCodesNeedACurveAndHigherCodesAreAccepted)
{
    curve = makeCurve({ { 0, 0.2f }, { 1, 0.4f } });
    // No command is registered under 200 here, yet the edit controller accepts the code; a true
    // answer therefore doesn't prove that anything ran.
    EXPECT_TRUE(controller.handleToolCode(200, 1));
    UNO_Curve_BaseController base(nullptr);
    base.setupToolChains();
    EXPECT_FALSE(base.handleToolCode(ToolCode::Select, 1)); // neither a tool mode nor a command there
    EXPECT_FALSE(base.handleToolCode(ToolCode::FlipY, 1));  // no display
    EXPECT_FALSE(base.isToolCodeActive(ToolCode::FlipY, 1));
    // With value 0 the answer is true even without a display; only value 1 asks whether the
    // command can run.
    EXPECT_TRUE(base.isToolCodeActive(ToolCode::FlipY, 0));
    // Detaching the display takes away the current curve, so the flip has nothing to act on and y
    // stays at 0.2.
    controller.currentDisplay = nullptr;
    EXPECT_TRUE(run(ToolCode::FlipY)); // the edit controller answers true, and nothing changes
    EXPECT_FLOAT_EQ(curve.Points[0].y, 0.2f);
    EXPECT_FALSE(controller.isToolCodeActive(ToolCode::FlipY, 1));
    controller.currentDisplay = &controller.curveDisplay;
    EXPECT_TRUE(controller.isToolCodeActive(ToolCode::FlipY, 1));
    EXPECT_TRUE(run(ToolCode::FlipY));
    // The flip mirrors y about the middle: 1 - 0.2 = 0.8.
    EXPECT_FLOAT_EQ(curve.Points[0].y, 0.8f);
}

TEST_F(ControllerCommands, TheEditedGuideIsTheCurrentCurveWhileGuidesAreEdited)
{
    curve = makeCurve({ { 0, 0.2f }, { 1, 0.4f } });
    Array guide = makeCurve({ { 0, 0.1f }, { 1, 0.1f } });
    controller.guides[1] = &guide;
    // Sets the guide state directly instead of through a tool code, so only the choice of the
    // current curve is tested. The flip then turns the guide's 0.1 into 0.9 and leaves the curve
    // alone.
    controller.guideIndex = 1;
    controller.editGuide = true;
    EXPECT_TRUE(run(ToolCode::FlipY));
    EXPECT_FLOAT_EQ(guide.Points[0].y, 0.9f);
    EXPECT_FLOAT_EQ(curve.Points[0].y, 0.2f);
}
