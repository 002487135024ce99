// The morph controller in an editor of 400 x 210 pixels at (0, 0) with a curve separation of 10, so each
// frame is 100 pixels high: an edit curve of x extent 1 above a target of x extent 2.

#include "CurveFixture.h"
#include "KT_Clipboard.h"
#include "KT_RecordingContext.h"
#include "LogCapture.h"
#include "UNO_MorphController.h"
#include "UNO_SelectionTools.h"
#include "UNO_ToolCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace UnoSpline;

namespace {

// Holds two curves and a controller that has already painted once, because the frames get their
// places while painting. A test that changes the position or the easing calls paint() again before
// it looks at frames or results.
class MorphController : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clipboard is shared by the whole process, so it is emptied before and after each
        // test to keep copied text from reaching another one.
        KT_Clipboard::processClipboard().clear();
        edit = makeCurve({ { 0, 0.2f }, { 0.5f, 0.5f }, { 1, 0.8f } });
        target = makeCurve({ { 0, 0.8f }, { 1, 0.6f }, { 2, 0.2f } });
        controller.sharedTools = &shared;
        paint();
    }
    void TearDown() override { KT_Clipboard::processClipboard().clear(); }

    void paint()
    {
        controller.setupColours(nullptr, nullptr, 0);
        controller.attach(KT_Rect{0, 0, 400, 210}, &edit, &target, 0, 1);
        // Dropping the earlier calls first leaves the context with those of the latest paint only.
        context.clearCalls();
        controller.drawOverlay(context);
    }

    /** Point counts of the polylines stroked (a line arrives as a stroke of 2 points as well). */
    std::vector<int> polylines() const
    {
        std::vector<int> out;
        for (const std::string& c : callsStarting("strokePath ")) {
            // The count follows the 11 characters of the prefix. Strokes of 2 points are left out,
            // since they cannot be told from plain lines.
            const int n = std::stoi(c.substr(11));
            if (n != 2)
                out.push_back(n);
        }
        return out;
    }

    std::vector<std::string> callsStarting(const char* prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : context.calls()) {
            // rfind with position 0 can match only at the start, so this is a prefix test.
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        }
        return out;
    }

    Array edit, target;
    UNO_SharedTools shared;
    KT_RecordingContext context;
    // Declared last and so destroyed first, before the curves and the shared tools it points to.
    UNO_Curve_MorphController controller { nullptr };
};

/** y of the ease curve (0, 0), (out, 0), (1 - in, 1), (1, 1) at x, by bisection. */
float easedPosition(float x, float out, float in)
{
    // x grows with t on this curve, so each round can keep the half that contains x; 60 halvings
    // go beyond the precision of a double.
    double lo = 0, hi = 1;
    auto bx = [&](double t) { return 3 * (1 - t) * (1 - t) * t * out + 3 * (1 - t) * t * t * (1 - in) + t * t * t; };
    for (int i = 0; i < 60; ++i)
        (bx(0.5 * (lo + hi)) < x ? lo : hi) = 0.5 * (lo + hi);
    const double t = 0.5 * (lo + hi);
    // The first two control points have y 0, so only the last two terms remain.
    return float(3 * (1 - t) * t * t + t * t * t);
}

} // namespace

TEST_F(MorphController, FramesTakeWidthsByExtentAndTheResultSlidesWithThePosition)
{
    // The extents 1 and 2 share a scale, so the edit frame gets half of the 400 px. Each height is
    // (210 - 10) / 2 = 100, which puts the target frame at y 110.
    EXPECT_EQ(controller.editView.rect, (KT_Rect{0, 0, 200, 100}));
    EXPECT_EQ(controller.targetView.rect, (KT_Rect{0, 110, 400, 100}));
    EXPECT_EQ(controller.getToolCode(), ToolCode::MorphVector);
    controller.position = 0.5f;
    paint();
    // Halfway, the top lies between 0 and 110 and the width between 200 and 400.
    EXPECT_EQ(controller.resultView.rect, (KT_Rect{0, 55, 300, 100}));
    // With easing the width follows the shaped position, the top the plain one.
    controller.handleToolCode(ToolCode::MorphEaseOut, 50);
    paint();
    EXPECT_EQ(controller.resultView.rect.y, 55);
    // Here the eased position is about 0.28, which makes the width about 256 instead of 300.
    EXPECT_NEAR(controller.resultView.rect.w, 200 + 200 * easedPosition(0.5f, 0.5f, 0), 0.5f);
    EXPECT_NE(controller.resultView.rect.w, 300);
    EXPECT_EQ(controller.grid, nullptr);
}

TEST_F(MorphController, ADragInEmptySpaceMovesThePositionByDownwardTravel)
{
    // Travel counts upwards while the position grows downwards, so -0.5 gives 0.5. Results outside
    // 0 .. 1 are clamped, and a NaN travel must leave a valid position of 0.
    const struct {
        float dy; // travel units, upward
        float position;
    } cases[] = { { -0.5f, 0.5f }, { -1.5f, 1 }, { 0.3f, 0 }, { NAN, 0 } };
    for (const auto& c : cases) {
        controller.position = 0;
        // x 390 is beyond the edit frame's 200 px and y 50 is above the target frame, so no tool
        // takes the press and the drag moves the position.
        EXPECT_TRUE(controller.mouseDown({ 390, 50 }, false, false, false)); // right of the edit frame
        EXPECT_EQ(controller.getActiveTool(), nullptr);
        controller.mouseDrag({ 390, 50 - 200 * c.dy }, 0, c.dy);
        EXPECT_EQ(controller.position, c.position) << c.dy;
        controller.mouseUp({ 390, 50 }, true);
    }
}

TEST_F(MorphController, MorphSettingsGoToTheEditCurveByTheirOffsets)
{
    // The names cross: the value sent as MorphEaseOut is stored in morphEaseIn, and the other way
    // round. The percentage becomes a fraction, 37 to 0.37.
    controller.handleToolCode(ToolCode::MorphEaseOut, 37);
    controller.handleToolCode(ToolCode::MorphEaseIn, 12);
    EXPECT_EQ(edit.morphEaseIn, 0.37f); // the float at 9288
    EXPECT_EQ(edit.morphEaseOut, 0.12f);
    // Type 2 is accepted; 5 and -1 are ignored and leave it in place.
    controller.handleToolCode(ToolCode::MorphType, 2);
    controller.handleToolCode(ToolCode::MorphType, 5);
    controller.handleToolCode(ToolCode::MorphType, -1);
    EXPECT_EQ(edit.morphLogic, 2);
    std::vector<UNO_PaletteItemState> items = { { ToolCode::MorphType }, { ToolCode::MorphEaseOut },
                                                { ToolCode::MorphEaseIn }, { ToolCode::GX, true, true },
                                                { ToolCode::HarmonicGrid, true, true } };
    controller.updatePaletteItems(items);
    // Reading back crosses the two easing fields in the same way, so each palette item shows the
    // value that was sent under its own code.
    EXPECT_EQ(items[0].value, 2);
    EXPECT_EQ(items[1].value, 37);
    EXPECT_EQ(items[2].value, 12);
    EXPECT_TRUE(items[1].stateful && items[1].enabled);
    // Both grid items went in as stateful and enabled, so the update has to clear these flags
    // itself.
    EXPECT_FALSE(items[3].stateful || items[3].enabled || items[4].stateful || items[4].enabled);
}

TEST_F(MorphController, MorphVectorsAreAddedClampedAndRemovedByAClick)
{
    const vec2 middle { 100, 50 }; // edit point 1 at (0.5, 0.5)
    controller.mouseDown(middle, false, false, false);
    EXPECT_EQ(controller.getActiveTool(), &controller.morphVectorTool);
    // The vector exists from the press on, before any drag or release.
    EXPECT_TRUE(edit.Points[1].has(PointFlag_HasMV));
    controller.mouseUp(middle, false); // a click removes it
    EXPECT_FALSE(edit.Points[1].has(PointFlag_HasMV));

    controller.mouseDown(middle, false, false, false);
    // In the edit frame this is x 390 / 200 = 1.95 and y 1.4, and both are clamped to 1.
    controller.mouseDrag({ 390, -40 }, 1, 1); // beyond the right end and above the top
    controller.mouseUp({ 390, -40 }, true);
    EXPECT_TRUE(edit.Points[1].has(PointFlag_HasMV));
    EXPECT_EQ(edit.Points[1].MV, vec2(1, 1));
    EXPECT_EQ(edit.Points[1].position(), vec2(0.5f, 0.5f)); // the point itself stays

    // Released exactly on its own point the vector goes.
    controller.mouseDown(middle, false, false, false);
    controller.mouseDrag({ 150, 20 }, 0, 0);
    controller.mouseDrag(middle, 0, 0);
    controller.mouseUp(middle, true);
    EXPECT_FALSE(edit.Points[1].has(PointFlag_HasMV));

    // The end points refuse a vector.
    controller.mouseDown({ 0, 80 }, false, false, false);
    EXPECT_EQ(controller.getActiveTool(), nullptr);
    EXPECT_FALSE(edit.Points[0].has(PointFlag_HasMV));

    std::string cursor;
    EXPECT_STREQ(controller.morphVectorTool.getHint(HitCode_Point, cursor),
                 "Click: Add or delete MorphVector. Right-click & drag: Move point.");
    EXPECT_EQ(cursor, "UnoSplineWave.MorphVector");
    EXPECT_STREQ(controller.morphVectorTool.getHint(HitCode_MorphVector, cursor), "Click: Move MorphVector.");
    EXPECT_EQ(cursor, "System.PointingHand");
    EXPECT_EQ(controller.morphVectorTool.getHint(HitCode_Background, cursor), nullptr);
}

TEST_F(MorphController, TargetAreaOffersThePointToolOnly)
{
    ToolSet set;
    EXPECT_EQ(controller.getToolSet({ 50, 50 }, set), &controller.editView);
    EXPECT_EQ(set.toolFor(HitCode_MorphVector), &controller.morphVectorTool);
    EXPECT_EQ(controller.getToolSet({ 50, 150 }, set), &controller.targetView);
    // The same set held the morph vector tool after the first query, so the second query must also
    // empty slots that its area does not offer.
    EXPECT_EQ(set.toolFor(HitCode_MorphVector), nullptr);
    EXPECT_EQ(set.toolFor(HitCode_Point), &shared.pointTool);
}

TEST_F(MorphController, MatchLinesAreStraightWithoutEasingAndPolylinesWithIt)
{
    context.clearCalls();
    // With -1 for both indices no match is highlighted, and every line has width 1, the last value
    // of the recorded call.
    controller.drawMatches(context, -1, -1);
    const std::vector<std::string> lines = callsStarting("drawLine");
    ASSERT_EQ(lines.size(), size_t(controller.morphData->numInterConnects));
    for (const std::string& l : lines)
        EXPECT_EQ(l.substr(l.rfind(' ')), " 1");
    EXPECT_TRUE(polylines().empty());
    context.clearCalls();
    // Naming edit point 1 makes its matches 3 wide; each comparison adds 0 or 1 to the count.
    controller.drawMatches(context, 1, -1);
    int wide = 0;
    for (const std::string& l : callsStarting("drawLine"))
        wide += l.substr(l.rfind(' ')) == " 3";
    EXPECT_GE(wide, 1);

    controller.handleToolCode(ToolCode::MorphEaseIn, 40);
    // The new easing is painted once, then the calls are cleared so that only the strokes of
    // drawMatches are counted.
    paint();
    context.clearCalls();
    controller.drawMatches(context, -1, -1);
    const std::vector<int> paths = polylines();
    EXPECT_FALSE(paths.empty());
    for (int n : paths) {
        EXPECT_GE(n, 3);
        EXPECT_LE(n, 62);
    }
}

TEST_F(MorphController, EveryPaintRecomputesTheResultAndCopyTakesIt)
{
    controller.position = 1;
    paint();
    EXPECT_EQ(controller.result.numPoints, target.numPoints);
    // A paint leaves every point of the result selected, and collecting the context menu below
    // clears that selection.
    EXPECT_EQ(selectedPoints(controller.result).size(), size_t(target.numPoints));
    EXPECT_EQ(controller.getCurrentAudibleCurve(), &controller.result);
    std::vector<int> codes;
    std::map<int, std::string> names;
    EXPECT_TRUE(controller.collectContextMenu({ 50, 50 }, codes, names));
    EXPECT_EQ(codes, std::vector<int>({ ToolCode::Copy, ToolCode::CopySVG }));
    EXPECT_TRUE(selectedPoints(controller.result).empty());
    EXPECT_TRUE(controller.handleToolCode(ToolCode::Copy, 1));
    const std::string text = KT_Clipboard::processClipboard().getString(KT_Clipboard::kText).value_or(std::string());
    EXPECT_NE(text.find("PX XY = '40000000/3E4CCCCD'"), std::string::npos) << text; // the target's (2, 0.2)
    // Points stay unselected from one paint to the next.
    selectPoints(edit, { 1 });
    selectPoints(target, { 1 });
    paint();
    EXPECT_TRUE(selectedPoints(edit).empty() && selectedPoints(target).empty());
}

TEST_F(MorphController, AnUnknownMorphTypeOnTheFirstPaintDrawsWithPeaksAndValleys)
{
    // The fixture's controller has already painted with its own type and so has a logic to keep;
    // only a new one shows what the first paint falls back to.
    UNO_Curve_MorphController fresh(nullptr);
    edit.morphLogic = 9;
    fresh.setupColours(nullptr, nullptr, 0);
    fresh.attach(KT_Rect{0, 0, 400, 210}, &edit, &target, 0, 1);
    LogCapture log;
    fresh.drawOverlay(context);
    EXPECT_NE(log.take().find("unknown MorphLogic 9"), std::string::npos);
    EXPECT_EQ(fresh.currentLogic, fresh.logicFor(4));
    // A later unknown type keeps the logic chosen before.
    edit.morphLogic = 1;
    fresh.drawOverlay(context);
    edit.morphLogic = 7;
    fresh.drawOverlay(context);
    // The unknown type 7 keeps the logic of type 1 and does not return to the first-paint fallback
    // of type 4.
    EXPECT_EQ(fresh.currentLogic, fresh.logicFor(1));
}
