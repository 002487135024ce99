// The edit controller over a display of 100 x 100 pixels at (0, 0): a curve of x span 1, a grid of 4 x 4
// divisions (lines every 25 pixels, snapping within 5), the view's shared tools and the process clipboard.

#include "CurveFixture.h"
#include "KT_Clipboard.h"
#include "KT_Colour.h"
#include "LogCapture.h"
#include "UNO_CurveControllers.h"
#include "UNO_Function_Tool.h"
#include "UNO_Grid.h"
#include "UNO_SelectionTools.h"
#include "UNO_ToolCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace UnoSpline;

namespace {

/** Records the hit it was handed and the calls it got. */
class RecordingTool : public Abstract_UNO_Edit {
public:
    // The comma operator counts the press and still answers true, so the controller treats the
    // press as taken.
    bool mouseDown(vec2) override { return ++downs, true; }
    bool mouseDrag(vec2) override { return true; }
    bool mouseUp(vec2) override { return true; }
    void setHandle(int index, int which) override { handle = index, side = which; }
    int downs = 0;
    // Index -1 and side 0 remain until setHandle is called, so a test can tell a hit that was
    // passed on from none.
    int handle = -1, side = 0;
};

// Each test gets a freshly attached controller with one four-point curve. Its first and last
// points lie on the ends of the span at x 0 and 1; points 1 and 2 are the inner ones that may be
// removed or carry a morph vector.
class EditController : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clipboard belongs to the whole process, so text left by an earlier test would add a
        // paste entry to the context lists compared below.
        KT_Clipboard::processClipboard().clear();
        curve = makeCurve({ { 0, 0.1f }, { 0.3f, 0.4f }, { 0.6f, 0.2f }, { 1, 0.9f } });
        // The array has no initialiser, so all 25 slots are nulled before a few are filled;
        // otherwise setupColours would receive indeterminate pointers.
        for (int i = 0; i < 25; ++i)
            slots[i] = nullptr;
        // Slot 7 is the line colour while the curve is edited; 16 and 17 are the line colours for
        // guides 0 and 1. Adding the slot number makes each colour value different, for example
        // 0x10203047 for slot 7.
        for (int i : { 7, 16, 17, 18 }) {
            colours.push_back(std::make_unique<KT_Colour>(nullptr, "slot", 0x10203040u + uint32_t(i)));
            // The slot borrows the pointer. When the vector grows it moves the unique_ptrs, not
            // the colours they own, so pointers stored earlier stay valid.
            slots[i] = colours.back().get();
        }
        // Shared tools go in before setupColours, because the tool sets found after that call hold
        // pointers to members of this object.
        controller.sharedTools = &shared;
        controller.setGrid(&grid);
        controller.attach(KT_Rect{0, 0, 100, 100}, &curve, nullptr, 0, 1);
        controller.setupColours(nullptr, slots, 25);
    }
    void TearDown() override { KT_Clipboard::processClipboard().clear(); }

    // Turns curve coordinates into pixels. Curve y grows upwards and pixel y downwards, hence the
    // flip: (0.3, 0.4) becomes pixel (30, 60).
    static vec2 at(float x, float y) { return { x * 100, (1 - y) * 100 }; }
    // Reads the point's present position, so after a drag or a removal the same index may give
    // another pixel.
    vec2 pointAt(int i) const { return at(curve.Points[i].x, curve.Points[i].y); }

    static void putText(const std::string& text)
    {
        KT_Clipboard::Item item;
        item.addString(text, KT_Clipboard::kText);
        // Emptying the clipboard first leaves the new text as its only item.
        KT_Clipboard::processClipboard().clear();
        KT_Clipboard::processClipboard().addItem(item);
    }

    // Members are destroyed in reverse order, so the controller, declared last, goes before the
    // curve, tools, grid and colours it points to.
    Array curve;
    UNO_SharedTools shared;
    UNO_Grid_NormalizedAdjustable grid;
    std::vector<std::unique_ptr<KT_Colour>> colours;
    KT_Colour* slots[25];
    UNO_Curve_EditController controller { nullptr };
};

} // namespace

TEST_F(EditController, PointClicksSelectOrDeselectBeforeAnyGesture)
{
    selectPoints(curve, { 1, 2 });
    // Shift on a selected point deselects it and starts nothing.
    EXPECT_FALSE(controller.mouseDown(pointAt(2), true, false, false));
    // A press that only deselects leaves no active tool, so a following drag has nothing to move.
    EXPECT_EQ(controller.getActiveTool(), nullptr);
    EXPECT_EQ(selectedPoints(curve), std::vector<int>({ 1 }));
    // Without Shift an unselected point becomes the only selected one; with Shift the selection grows.
    EXPECT_TRUE(controller.mouseDown(pointAt(2), false, false, false));
    EXPECT_EQ(controller.getActiveTool(), &shared.pointTool);
    EXPECT_EQ(selectedPoints(curve), std::vector<int>({ 2 }));
    EXPECT_STREQ(controller.valueLabel, "Point");
    // Ends the gesture begun by the plain click before the next press tests Shift.
    controller.mouseUp(pointAt(2), false);
    // Point 0 joins point 2, which is still selected from the previous click; a Shift click that
    // adds a point also starts a gesture, unlike one that removes it.
    EXPECT_TRUE(controller.mouseDown(pointAt(0), true, false, false));
    EXPECT_EQ(selectedPoints(curve), std::vector<int>({ 0, 2 }));
}

TEST_F(EditController, PressesFarOutsideTheDisplayEndEverything)
{
    EXPECT_TRUE(controller.mouseDown({ 50, -19 }, false, false, false)); // the selection rectangle
    EXPECT_EQ(controller.getActiveTool(), &shared.selectionRectangle);
    // The display ends at y 0, so 19 pixels above it is still accepted and 21 is not. The refused
    // press also drops the rectangle tool that the press before left active, as no mouseUp came
    // between them.
    EXPECT_FALSE(controller.mouseDown({ 50, -21 }, false, false, false));
    EXPECT_EQ(controller.getActiveTool(), nullptr);
    // The same margin holds sideways: x 121 is 21 pixels past the right edge at 100.
    EXPECT_FALSE(controller.mouseDown({ 121, 50 }, false, false, false));
}

TEST_F(EditController, ControlClicksNeverStartAMorphVectorGestureAndEndPointsRefuseOne)
{
    RecordingTool morph;
    // Placing a recorder in the arrow mode's morph vector entry makes that hit available to the
    // presses below and shows which of them reach it.
    controller.toolModes[ToolCode::ArrowTool].setTool(HitCode_MorphVector, &morph);
    // With Control held the press skips the morph vector entry and goes to the point tool,
    // although both would match at this pixel.
    EXPECT_TRUE(controller.mouseDown(pointAt(1), false, true, false));
    EXPECT_EQ(controller.getActiveTool(), &shared.pointTool);
    EXPECT_EQ(morph.downs, 0);
    // Without Control the morph vector takes precedence, and on the first point it is refused
    // outright: there is no fallback to the point tool, and the tool left active by the previous
    // press is cleared.
    EXPECT_FALSE(controller.mouseDown(pointAt(0), false, false, false));
    EXPECT_EQ(controller.getActiveTool(), nullptr);
    EXPECT_TRUE(controller.mouseDown(pointAt(1), false, false, false));
    EXPECT_EQ(controller.getActiveTool(), &morph);
    // The controller passes the hit through setHandle: the index of the pressed point together
    // with side code 4.
    EXPECT_EQ(morph.handle, 1);
    EXPECT_EQ(morph.side, 4);
}

TEST_F(EditController, DragsRestoreSnapLockAndRelease)
{
    // With MoveY the drags below may change only y, so x must still be 0.3 at the end although the
    // pointer went to 0.8 and 0.7.
    controller.handleToolCode(ToolCode::MoveY, 1);
    ASSERT_TRUE(controller.mouseDown(pointAt(1), false, false, false));
    controller.mouseDrag(at(0.8f, 0.45f), 0.5f, 0.05f);
    // Both offsets count from the press at (0.3, 0.4). The second gives 0.4 + 0.2 = 0.6; adding
    // the two steps would give 0.65.
    controller.mouseDrag(at(0.7f, 0.6f), 0.4f, 0.2f); // from the snapshot: the steps do not add up
    controller.mouseUp(at(0.7f, 0.6f), true);
    EXPECT_FLOAT_EQ(curve.Points[1].x, 0.3f);
    EXPECT_NEAR(curve.Points[1].y, 0.6f, 1e-5f);
    // Releasing the button forgets the pressed point, with -1 standing for none.
    EXPECT_EQ(controller.mouseParams.pointIndex, -1);

    // Within 5 pixels of a grid line the drag snaps to it; 10 pixels away it does not.
    controller.handleToolCode(ToolCode::MoveXY, 1);
    ASSERT_TRUE(controller.mouseDown(pointAt(1), false, false, false));
    // At 100 pixels per unit, 0.48 is 2 pixels from the line at 0.5 and 0.78 is 3 pixels from
    // 0.75, so both axes snap. The offsets are zero, so the result comes from the pointer
    // position.
    controller.mouseDrag(at(0.48f, 0.78f), 0, 0);
    EXPECT_NEAR(curve.Points[1].x, 0.5f, 1e-5f);
    EXPECT_NEAR(curve.Points[1].y, 0.75f, 1e-5f);
    // Here 0.4 and 0.65 are each 10 pixels from the nearest line. The point leaves the lines it
    // had snapped to, so snapping doesn't hold on to it during the gesture.
    controller.mouseDrag(at(0.4f, 0.65f), 0, 0);
    EXPECT_NEAR(curve.Points[1].x, 0.4f, 1e-5f);
    EXPECT_NEAR(curve.Points[1].y, 0.65f, 1e-5f);
    // Switching snapping off in the middle of a gesture takes effect with the next drag: the
    // position that snapped to 0.5 before now stays at 0.48.
    controller.handleToolCode(ToolCode::GridSnapXY, 0);
    controller.mouseDrag(at(0.48f, 0.78f), 0, 0);
    EXPECT_NEAR(curve.Points[1].x, 0.48f, 1e-5f);
    controller.mouseUp(at(0.48f, 0.78f), true);
}

TEST_F(EditController, DoubleClicksRemoveInnerPointsAndSplitTheBackground)
{
    // End points hold the curve's span, so double clicks on the first and last leave the count at
    // four.
    controller.doubleClick(pointAt(0));
    controller.doubleClick(pointAt(3));
    EXPECT_EQ(curve.numPoints, 4);
    controller.doubleClick(pointAt(2));
    ASSERT_EQ(curve.numPoints, 3);
    // With the inner point at 0.6 gone, the end point moves down from index 3 to 2.
    EXPECT_FLOAT_EQ(curve.Points[2].x, 1.0f);
    controller.doubleClick(at(0.8f, 0.1f)); // below the curve: a new point at the clicked height
    ASSERT_EQ(curve.numPoints, 4);
    // The new point is sorted in between 0.3 and 1, so it takes index 2 and the end point returns
    // to index 3.
    EXPECT_NEAR(curve.Points[2].x, 0.8f, 1e-5f);
    EXPECT_NEAR(curve.Points[2].y, 0.1f, 1e-5f);
}

TEST_F(EditController, HoverTracksPointsAndSegmentsAndCursorsFollowTheHit)
{
    vec2 hover;
    // A true result means the hover state changed and a redraw is due.
    EXPECT_TRUE(controller.mouseMoved(pointAt(1), hover));
    EXPECT_EQ(controller.hoverKind, 1);
    EXPECT_EQ(controller.hoverIndex, 1);
    char label[64], value[64];
    EXPECT_TRUE(controller.getValueHint(label, value));
    EXPECT_STREQ(label, "Point");
    EXPECT_FALSE(controller.mouseMoved(pointAt(1), hover)); // nothing new: no redraw, and no hint
    EXPECT_FALSE(controller.getValueHint(label, value));
    // Evaluating the curve at x 0.8 puts the probe exactly on the segment between points 2 and 3,
    // away from both, so the segment is hit and its start is index 2.
    const float y = curve.evaluate(true, 0.8f);
    EXPECT_TRUE(controller.mouseMoved(at(0.8f, y), hover));
    EXPECT_EQ(controller.hoverKind, 5);
    EXPECT_EQ(controller.hoverSegmentStart, 2);
    // Between points 1 and 2 the curve runs far below 0.95, so nothing is hit. Leaving the segment
    // still counts as a change.
    EXPECT_TRUE(controller.mouseMoved(at(0.5f, 0.95f), hover));
    EXPECT_EQ(controller.hoverKind, 0);

    const auto& onSegment = controller.getCursors(at(0.8f, y));
    ASSERT_EQ(onSegment.size(), 1u);
    EXPECT_EQ(onSegment[0].cursor, 9);
    // The name matches the segment tool in use: segmentL is the one the arrow mode starts with.
    EXPECT_EQ(onSegment[0].cursorName, "UnoSplineWave.Curve_L");
    const auto& onPoint = controller.getCursors(pointAt(2));
    ASSERT_EQ(onPoint.size(), 1u);
    EXPECT_EQ(onPoint[0].cursor, 8);
}

TEST_F(EditController, NudgeKeysStepByTheGridAndEscapeKeysSelect)
{
    selectPoints(curve, { 1 });
    EXPECT_TRUE(controller.handleKeyEvent('+', 0));
    // A plain nudge is a tenth of the grid spacing: 0.25 / 10 = 0.025, so 0.4 becomes 0.425.
    EXPECT_NEAR(curve.Points[1].y, 0.425f, 1e-6f);
    // Modifier 1 divides the step by ten again: 0.425 - 0.0025 = 0.4225.
    EXPECT_TRUE(controller.handleKeyEvent('-', 1));
    EXPECT_NEAR(curve.Points[1].y, 0.4225f, 1e-6f);
    EXPECT_STREQ(controller.valueLabel, "Point");
    EXPECT_NE(std::strchr(controller.valueText, '|'), nullptr);
    // "%f" prints six decimals, so the first dot must stand seven characters before the bar, as in
    // "2.200000|". A whole unit with its own dot in front would move the first dot further left.
    EXPECT_EQ(std::strchr(controller.valueText, '.') - controller.valueText,
              std::strchr(controller.valueText, '|') - controller.valueText - 7); // "%f|%f": no whole unit

    // Without a grid there is no spacing to divide and the plain step is 0.1: 0.4225 becomes
    // 0.5225.
    controller.setGrid(nullptr);
    EXPECT_TRUE(controller.handleKeyEvent('+', 0));
    EXPECT_NEAR(curve.Points[1].y, 0.5225f, 1e-6f);

    // Key 27 selects all four points with modifier 1 and clears the selection without it.
    EXPECT_TRUE(controller.handleKeyEvent(27, 1));
    EXPECT_EQ(selectedPoints(curve).size(), 4u);
    EXPECT_TRUE(controller.handleKeyEvent(27, 0));
    EXPECT_TRUE(selectedPoints(curve).empty());
    EXPECT_FALSE(controller.handleKeyEvent('q', 0));
}

TEST_F(EditController, GuideKeysShowWalkToggleAndHideGuides)
{
    Array g0 = makeCurve({ { 0, 0.2f }, { 1, 0.2f } }), g1 = g0, g2 = g0;
    // The controller keeps pointers to these local curves. With all three places filled, the walk
    // below can pass through each index.
    controller.guides[0] = &g0, controller.guides[1] = &g1, controller.guides[2] = &g2;
    EXPECT_EQ(controller.curveStyle.line, slots[7]);
    // With no guide shown, the first press shows guide 0 and makes it the edited curve at once,
    // without advancing the index.
    EXPECT_TRUE(controller.handleKeyEvent('g', 0));
    EXPECT_TRUE(controller.guideVisible && controller.editGuide);
    EXPECT_EQ(controller.getGuideIndex(), 0);
    EXPECT_EQ(controller.getEditedCurve(), &g0);
    std::vector<int> walked;
    for (int i = 0; i < 3; ++i) {
        controller.handleKeyEvent('g', 0);
        walked.push_back(controller.guideIndex);
    }
    // Starting from guide 0, each further press moves on by one and wraps after the last.
    EXPECT_EQ(walked, std::vector<int>({ 1, 2, 0 }));
    EXPECT_EQ(controller.curveStyle.line, slots[16]); // the painter takes the edited guide's colour
    controller.handleKeyEvent('g', 0);
    EXPECT_EQ(controller.guideIndex, 1);
    EXPECT_EQ(controller.curveStyle.line, slots[17]);
    // Shift+G changes only which curve is edited. The guide stays visible, which is why the next
    // plain press hides it instead of walking on.
    EXPECT_TRUE(controller.handleKeyEvent('G', 1)); // the curve is edited again
    EXPECT_FALSE(controller.editGuide);
    EXPECT_EQ(controller.getEditedCurve(), &curve);
    EXPECT_EQ(controller.curveStyle.line, slots[7]);
    controller.handleKeyEvent('g', 0); // guide shown, curve edited: hidden
    EXPECT_FALSE(controller.guideVisible);
    // While guides are hidden, getGuideIndex answers -1, so callers need not test guideVisible
    // separately.
    EXPECT_EQ(controller.getGuideIndex(), -1);
}

TEST_F(EditController, ToolChainsAfterTheFirstColourSetup)
{
    EXPECT_TRUE(controller.coloursReady);
    EXPECT_EQ(controller.getToolCode(), ToolCode::ArrowTool);
    const ToolSet& arrow = controller.toolModes[ToolCode::ArrowTool];
    EXPECT_EQ(arrow.toolFor(HitCode_Point), &shared.pointTool);
    EXPECT_EQ(arrow.toolFor(HitCode_Segment), &controller.segmentL);
    EXPECT_EQ(arrow.toolFor(HitCode_Background), &shared.selectionRectangle);
    const ToolSet& paint = controller.toolModes[ToolCode::Paint];
    // Paint mode gives points and background to the same tool, so a stroke may begin anywhere,
    // where the arrow mode tells them apart.
    EXPECT_EQ(paint.toolFor(HitCode_Point), &controller.paintTool);
    EXPECT_EQ(paint.toolFor(HitCode_Background), &controller.paintTool);
    EXPECT_EQ(controller.toolModes.size(), 22u);
    for (int code : { ToolCode::Q, ToolCode::Pinch }) {
        // count looks a code up without creating an entry, so the check cannot bring about the
        // mode it is looking for.
        EXPECT_EQ(controller.toolModes.count(code), 0u) << code;
        EXPECT_EQ(controller.findOperation(code), nullptr) << code;
    }
    // Choosing a curvature swaps the arrow mode's segment tool in place, from segmentL to
    // segmentS.
    controller.handleToolCode(ToolCode::CurvatureSelect, 1);
    EXPECT_EQ(controller.toolModes[ToolCode::ArrowTool].toolFor(HitCode_Segment), &controller.segmentS);
    controller.handleToolCode(ToolCode::CurvatureSelect, 7); // no such shaper: unchanged
    EXPECT_EQ(controller.toolModes[ToolCode::ArrowTool].toolFor(HitCode_Segment), &controller.segmentS);
    // A second colour setup keeps the chains and the chosen tool mode.
    controller.handleToolCode(ToolCode::Scale, 1);
    controller.setupColours(nullptr, slots, 25);
    // Had the second setup rebuilt everything, the mode would be back at ArrowTool, where it
    // stands after the first.
    EXPECT_EQ(controller.getToolCode(), ToolCode::Scale);

    // Handles and the loop region join the set the controller hands out.
    ToolSet set;
    controller.getToolSet({}, set);
    // Neither entry exists by default: handles wait for the Handles code, and the region for a
    // curve flagged as an envelope.
    EXPECT_EQ(set.toolFor(HitCode_Handle), nullptr);
    EXPECT_EQ(set.toolFor(HitCode_Region), nullptr);
    controller.handleToolCode(ToolCode::Handles, 1);
    // The flag is set straight on the curve; the next getToolSet call reads it, so no new attach
    // is needed.
    curve.curveFlags |= CurveFlag_Envelope;
    controller.getToolSet({}, set);
    EXPECT_EQ(set.toolFor(HitCode_Handle), &controller.pointHandleTool);
    EXPECT_EQ(set.toolFor(HitCode_Region), &shared.regionTool);
}

TEST_F(EditController, ToolCodesOfTheEditController)
{
    const struct {
        int code, value;
        bool snapX, snapY;
    } snaps[] = { { 6, 0, false, false }, { 6, 1, true, true }, { 7, 1, true, false }, { 8, 1, false, true } };
    // The order of the rows matters. Code 7 comes when both axes snap and must switch y off; code
    // 8 then has to switch x off and y on again.
    for (const auto& s : snaps) {
        EXPECT_TRUE(controller.handleToolCode(s.code, s.value));
        EXPECT_EQ(controller.snapX, s.snapX) << s.code;
        EXPECT_EQ(controller.snapY, s.snapY) << s.code;
    }
    controller.handleToolCode(ToolCode::CloseShapeLeft, 1);
    EXPECT_EQ(curve.curveFlags & (CurveFlag_CloseStart | CurveFlag_CloseEnd), uint32_t(CurveFlag_CloseStart));
    controller.handleToolCode(ToolCode::CloseShapeRight, 1);
    // Closing at the right replaces closing at the left: the two flags exclude each other. The
    // mask keeps other curve flags out of the comparison.
    EXPECT_EQ(curve.curveFlags & (CurveFlag_CloseStart | CurveFlag_CloseEnd), uint32_t(CurveFlag_CloseEnd));
    controller.handleToolCode(ToolCode::CloseShapeRight, 0);
    EXPECT_EQ(curve.curveFlags & (CurveFlag_CloseStart | CurveFlag_CloseEnd), 0u);

    Array g1 = makeCurve({ { 0, 0.5f }, { 1, 0.5f } });
    // Only the second place holds a guide, so Guide3 has nothing to show and is ignored, while
    // Guide2 selects index 1.
    controller.guides[1] = &g1;
    controller.handleToolCode(ToolCode::Guide3, 1); // not offered
    EXPECT_FALSE(controller.guideVisible);
    controller.handleToolCode(ToolCode::Guide2, 1);
    EXPECT_EQ(controller.getGuideIndex(), 1);
    EXPECT_EQ(controller.getEditedCurve(), &g1);
    // EditGuide toggles rather than sets: the value is 1, yet editing goes from the guide back to
    // the curve, because Guide2 had already started guide editing.
    controller.handleToolCode(ToolCode::EditGuide, 1);
    EXPECT_EQ(controller.getEditedCurve(), &curve);
    controller.handleToolCode(ToolCode::Guide2, 0);
    EXPECT_FALSE(controller.guideVisible);
}

TEST_F(EditController, PaletteFlags)
{
    selectPoints(curve, { 1 });
    // Snapping in x alone makes code 7 active, while code 6, which stands for both axes, stays
    // inactive.
    controller.handleToolCode(ToolCode::GridSnapX, 1);
    std::vector<UNO_PaletteItemState> items;
    for (int id : { 98, 25, 53, 7, 6, 19, 34, 57, 99, 103, 120, 123, 33 })
        items.push_back({ id, false, false, false });
    controller.updatePaletteItems(items);
    // Flags are keyed by id in the order stateful, enabled, active, so the comparison doesn't
    // depend on the order of the items.
    std::map<int, std::vector<bool>> flags;
    for (const auto& i : items)
        flags[i.id] = { i.stateful, i.enabled, i.active };
    const std::map<int, std::vector<bool>> expected {
        { 98, { true, true, true } },    { 25, { true, true, false } },  { 53, { false, true, false } },
        { 7, { true, true, true } },     { 6, { true, true, false } },   { 19, { true, true, false } },
        { 34, { true, true, false } },   { 57, { true, true, false } },  { 99, { true, true, true } },
        { 103, { true, true, false } },  { 120, { false, false, false } }, { 123, { false, false, false } },
        { 33, { false, false, false } },
    };
    EXPECT_EQ(flags, expected);
    curve.curveFlags |= CurveFlag_Envelope;
    selectPoints(curve, { 0, 2, 3 });
    // The items still carry the first round's flags, so the update has to clear as well as set:
    // 103 goes in stateful and enabled and must come out neither.
    controller.updatePaletteItems(items);
    std::map<int, UNO_PaletteItemState> byId;
    for (const auto& i : items)
        byId[i.id] = i;
    EXPECT_TRUE(byId[120].enabled && byId[120].stateful);
    EXPECT_FALSE(byId[123].enabled); // a span below 2 cannot halve
    EXPECT_FALSE(byId[57].enabled);  // everything is selected
    EXPECT_FALSE(byId[103].enabled || byId[103].stateful);
}

TEST_F(EditController, ContextListOfAWaveformCurve)
{
    selectPoints(curve, { 1 });
    std::vector<int> codes;
    std::map<int, std::string> names;
    EXPECT_TRUE(controller.collectContextMenu(pointAt(1), codes, names));
    // The order is part of the expectation and 14 occurs several times, so the whole list is
    // compared rather than a set of codes.
    const std::vector<int> withoutPaste { 48, 14, 51, 52, 97, 45, 61, 62, 63, 65, 14, 55, 54, 56, 14, 53, 14, 127 };
    EXPECT_EQ(codes, withoutPaste);
    // The wording follows the selection: one selected point gives "Copy Value", two give "Copy
    // Selection", none gives "Copy Curve".
    EXPECT_EQ(names[48], "Copy Value");
    EXPECT_TRUE(controller.contextParams.hitPoint);

    putText("12.5");
    codes.clear(), names.clear();
    controller.collectContextMenu(pointAt(1), codes, names);
    std::vector<int> withPaste = withoutPaste;
    // A number on the clipboard adds just one entry, directly after the copy code: 48, 50, 14 and
    // so on.
    withPaste.insert(withPaste.begin() + 1, 50);
    EXPECT_EQ(codes, withPaste);
    EXPECT_EQ(names[50], "Paste Value");

    // A value does not paste without a selection; curve text does, as a whole curve.
    UNO_EditSupport::deselectAll(curve);
    codes.clear(), names.clear();
    controller.collectContextMenu(at(0.5f, 0.95f), codes, names);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 50), 0);
    EXPECT_EQ(names[48], "Copy Curve");
    EXPECT_EQ(names[49], "Copy Curve As SVG");
    // Uses the curve's own text form, so the clipboard holds text the menu must recognise as a
    // curve, not as a number.
    putText(curve.curveToText(false, 1));
    codes.clear(), names.clear();
    controller.collectContextMenu(at(0.5f, 0.95f), codes, names);
    EXPECT_EQ(names[50], "Paste Curve");
}

TEST_F(EditController, ContextListsOfEnvelopesAndGuides)
{
    curve.curveFlags |= CurveFlag_Envelope;
    selectPoints(curve, { 1, 2 });
    Array g0 = makeCurve({ { 0, 0.5f }, { 1, 0.5f } });
    controller.guides[0] = &g0;
    controller.handleToolCode(ToolCode::Guide1, 1);
    controller.handleToolCode(ToolCode::EditGuide, 1); // the curve is edited, the guide shown
    std::vector<int> codes;
    std::map<int, std::string> names;
    controller.collectContextMenu(pointAt(1), codes, names);
    // Differs from the waveform list in three ways: the envelope codes 124 and 125 lead, the shown
    // guide adds the group from 66 to 75, and 126 replaces 127 at the end. With two points
    // selected, 49 also joins 48.
    const std::vector<int> expected { 124, 125, 14, 66, 67, 68, 69, 70, 71, 72, 75, 14, 48, 49, 14, 51, 52, 97, 45,
                                      61,  62,  63, 65, 14, 55, 54, 56, 14, 53, 14, 126 };
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(names[66], "Max Guide To Curve");
    EXPECT_EQ(names[48], "Copy Selection");
    controller.handleToolCode(ToolCode::EditGuide, 1);
    std::vector<int> again;
    names.clear();
    controller.collectContextMenu(pointAt(1), again, names);
    const std::vector<int> guideCodes { 66, 67, 68, 69, 70, 71, 72, 75 };
    const auto first = std::find(again.begin(), again.end(), 66);
    ASSERT_LE(std::distance(first, again.end()), std::ptrdiff_t(again.size()));
    // Makes sure that eight codes follow from 66 on before the range below is built. If 66 were
    // absent the distance would be 0 and the test would stop here instead of reading past the end.
    ASSERT_GE(std::distance(first, again.end()), 8);
    EXPECT_EQ(std::vector<int>(first, first + 8), guideCodes); // the texts change, the guide codes stay
    EXPECT_EQ(names[66], "Max Curve To Guide");
    // Code 72 names its two curves the other way round from 66: while the guide is edited, 66 ends
    // in "Guide" and 72 in "Curve".
    EXPECT_EQ(names[72], "Print Guide To Curve");
}

TEST_F(EditController, OperationsActOnTheContextClick)
{
    // Delete from the menu of an unselected point removes just that point.
    selectPoints(curve, { 2 });
    std::vector<int> codes;
    std::map<int, std::string> names;
    // Building the menu also stores the clicked point; Delete takes point 1 from there although
    // point 2 is the selected one.
    controller.collectContextMenu(pointAt(1), codes, names);
    EXPECT_TRUE(controller.isToolCodeActive(ToolCode::Delete, 1));
    EXPECT_TRUE(controller.handleToolCode(ToolCode::Delete, 1));
    ASSERT_EQ(curve.numPoints, 3);
    EXPECT_FLOAT_EQ(curve.Points[1].x, 0.6f);
    // The selected point at 0.6 has moved from index 2 to 1 and kept its selection.
    EXPECT_TRUE(curve.Points[1].has(PointFlag_Selected));
    EXPECT_TRUE(controller.handleKeyEvent(8, 0)); // the delete key removes the selection
    EXPECT_EQ(curve.numPoints, 2);
}
