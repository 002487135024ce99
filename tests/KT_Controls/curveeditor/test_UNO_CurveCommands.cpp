/*
 * Runs the curve editor's tool commands and key shortcuts on one small curve and checks what they
 * leave in its points, handles, loop, selection and the clipboard. A test fills the fixture's
 * `curve`, marks points as selected, and then acts through `run`, `handleKeyEvent` or
 * `handleToolCode`, which change that same `curve` in place. The selection is therefore both input
 * and result: it limits what a command touches, and several tests check what remains of it. Where
 * a point index is passed to `run`, it stands for the point clicked for the menu, which takes
 * precedence over the selection if it is not part of it.
 */
#include "CommandFixture.h"
#include "LogCapture.h"
#include "UNO_CurvePaste.h"
#include "UNO_ToolCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace UnoSpline;

namespace {

// Counts matches anywhere in the text, not just at line starts, and without overlap because the
// search resumes behind each match. `start` must not be empty, or the position would never
// advance.
int countLines(const std::string& text, const std::string& start)
{
    int n = 0;
    for (size_t at = 0; (at = text.find(start, at)) != std::string::npos; at += start.size())
        ++n;
    return n;
}

// The coordinates are exact in binary, and so are their mirrored values such as 1 - 0.25 = 0.75,
// which lets the tests compare whole vectors with ==.
Array fivePoints()
{
    return makeCurve({ { 0, 0 }, { 0.25f, 0.5f }, { 0.5f, 0.25f }, { 0.75f, 1 }, { 1, 0 } });
}

} // namespace

using BaseCommands = CommandFixture;

TEST_F(BaseCommands, CopyPutsAValueForOneSelectedPoint)
{
    curve = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    selectPoints(curve, { 1 });
    EXPECT_TRUE(run(ToolCode::Copy));
    // The height 0.5 is written as a percentage with five decimals and no curve header, unlike the
    // text for several points.
    EXPECT_EQ(clipboardText(), "50.00000");
}

TEST_F(BaseCommands, CopyPutsCurveTextOfTheSelectedOrAllPoints)
{
    curve = fivePoints();
    selectPoints(curve, { 1, 3 });
    run(ToolCode::Copy);
    std::string text = clipboardText();
    EXPECT_EQ(text.rfind("// y-zo Bezier Curve\n// Version 1.0\nCurve ID = 1\n", 0), 0u) << text;
    EXPECT_EQ(countLines(text, "PX "), 2);

    // With the selection cleared, copying falls back to the whole curve, so all five points are
    // written instead of two.
    for (int i = 0; i < curve.numPoints; ++i)
        curve.Points[i].set(PointFlag_Selected, false);
    run(ToolCode::Copy);
    EXPECT_EQ(countLines(clipboardText(), "PX "), 5);

    // An empty curve still yields the header, just without any point entries.
    curve = Array();
    run(ToolCode::Copy);
    text = clipboardText();
    EXPECT_EQ(countLines(text, "PX "), 0);
    EXPECT_NE(text.find("Curve ID = 1"), std::string::npos);
}

TEST_F(BaseCommands, CopyAsSvgPutsADocument)
{
    curve = fivePoints();
    run(ToolCode::CopySVG);
    const std::string text = clipboardText();
    EXPECT_NE(text.find("svg"), std::string::npos);
    // What is copied pastes back.
    Array back = makeCurve({ { 0, 0.3f }, { 1, 0.3f } });
    // The target starts with two points and ends with five, so pasting a document replaces the
    // curve rather than adding to it.
    EXPECT_TRUE(pasteClipboardIntoCurve(&controller, KT_Clipboard::processClipboard(), back, nullptr));
    EXPECT_EQ(back.numPoints, 5);
}

TEST_F(BaseCommands, FlipYWithoutSelectionFlipsAllAndSelectsNothing)
{
    curve = fivePoints();
    run(ToolCode::FlipY);
    // Each height y becomes 1 - y: 0.25 turns into 0.75 and 1 into 0.
    EXPECT_EQ(ys(curve), (std::vector<float> { 1, 0.5f, 0.75f, 0, 1 }));
    EXPECT_TRUE(selectedPoints(curve).empty());
    for (int i = 0; i < curve.numPoints; ++i)
        EXPECT_FALSE(curve.Points[i].has(PointFlag_SegmentSelected));
}

TEST_F(BaseCommands, FlipYFromTheMenuOnAnUnselectedPointFlipsItAlone)
{
    curve = fivePoints();
    selectPoints(curve, { 3, 4 });
    run(ToolCode::FlipY, 1);
    // Point 1 stays at 0.5 since 1 - 0.5 is 0.5 again; what matters here is that the selected
    // points 3 and 4 keep 1 and 0.
    EXPECT_EQ(ys(curve), (std::vector<float> { 0, 0.5f, 0.25f, 1, 0 }));
    EXPECT_EQ(selectedPoints(curve), (std::vector<int> { 3, 4 }));
    // Without a clicked point the selection counts again, so points 3 and 4 change from 1 and 0 to
    // 0 and 1.
    run(ToolCode::FlipY);
    EXPECT_EQ(ys(curve), (std::vector<float> { 0, 0.5f, 0.25f, 0, 1 }));
}

TEST_F(BaseCommands, FlipXMirrorsEachRunInItsOwnSpan)
{
    curve = makeCurve({ { 0, 0 }, { 0.1f, 0.1f }, { 0.3f, 0.3f }, { 0.5f, 0.5f }, { 0.6f, 0.6f }, { 0.9f, 0.9f },
                        { 1, 1 } });
    // Two separate runs: points 1 and 2 span 0.1 to 0.3, points 4 and 5 span 0.6 to 0.9. Mirroring
    // in the first maps x to 0.1 + 0.3 - x, so the point of height 0.3 lands at 0.1 and comes
    // first. The points are reordered to stay sorted by x.
    selectPoints(curve, { 1, 2, 4, 5 });
    run(ToolCode::FlipX);
    const std::vector<float> x = xsOf(curve);
    const std::vector<float> y = ys(curve);
    EXPECT_NEAR(x[1], 0.1f, 1e-6);
    EXPECT_NEAR(y[1], 0.3f, 1e-6);
    EXPECT_NEAR(y[2], 0.1f, 1e-6);
    EXPECT_NEAR(y[3], 0.5f, 1e-6); // between the runs nothing moves
    EXPECT_NEAR(y[4], 0.9f, 1e-6);
    EXPECT_NEAR(y[5], 0.6f, 1e-6);
    EXPECT_EQ(curve.selectionLast, -1);
}

TEST_F(BaseCommands, PasteIsAvailableOnlyForPasteableEntries)
{
    curve = fivePoints();
    EXPECT_FALSE(controller.isToolCodeActive(ToolCode::Paste, 1));
    putOnClipboard("/tmp/a.aif", 30);
    EXPECT_FALSE(controller.isToolCodeActive(ToolCode::Paste, 1));
    for (int type : { 20, 21, 22, 23 }) {
        putOnClipboard("x", type);
        EXPECT_TRUE(controller.isToolCodeActive(ToolCode::Paste, 1)) << type;
    }
}

TEST_F(BaseCommands, PasteByShortcutSetsTheSelectedPoints)
{
    curve = fivePoints();
    selectPoints(curve, { 1, 2 });
    // The text is a percentage, so both selected points get the height 0.5.
    putOnClipboard("50", 23);
    EXPECT_TRUE(controller.handleKeyEvent('v', 8));
    EXPECT_EQ(ys(curve), (std::vector<float> { 0, 0.5f, 0.5f, 1, 0 }));
    // Copy and paste of one value are inverse to each other.
    curve.Points[2].set(PointFlag_Selected, false);
    // Point 1 is the only one still selected, so the copy is a single value; 0.375 survives the
    // trip through the percentage text and arrives at point 3.
    curve.Points[1].y = 0.375f;
    EXPECT_TRUE(controller.handleKeyEvent('c', 8));
    curve.Points[1].set(PointFlag_Selected, false);
    curve.Points[3].set(PointFlag_Selected, true);
    controller.handleKeyEvent('v', 8);
    EXPECT_FLOAT_EQ(curve.Points[3].y, 0.375f);
}

// --- the edit controller's commands ---

using EditCommands = CommandFixture;

TEST_F(EditCommands, DeleteKeepsTheEndsAndFromTheMenuDeletesTheClickedPoint)
{
    curve = fivePoints();
    for (int i = 0; i < 5; ++i)
        curve.Points[i].set(PointFlag_Selected, true);
    run(ToolCode::Delete);
    // The end points survive even though they are selected.
    EXPECT_EQ(xsOf(curve), (std::vector<float> { 0, 1 }));

    curve = fivePoints();
    selectPoints(curve, { 3 });
    run(ToolCode::Delete, 1);
    EXPECT_EQ(xsOf(curve), (std::vector<float> { 0, 0.5f, 0.75f, 1 }));
    // The selected point is not the clicked one and survives; its index drops from 3 to 2 because
    // a point before it is gone, and the selection moves along with it.
    EXPECT_EQ(selectedPoints(curve), (std::vector<int> { 2 }));
}

TEST_F(EditCommands, CleanUpRemovesStraightAndLevelMiddlePoints)
{
    curve = makeCurve({ { 0, 0 }, { 0.25f, 0.25f }, { 0.5f, 0.5f }, { 0.75f, 0.75f }, { 1, 1 } });
    run(ToolCode::CleanUp);
    EXPECT_EQ(curve.numPoints, 2);

    curve = makeCurve({ { 0, 0.5f }, { 0.5f, 0.5f }, { 1, 0.5f } });
    curve.Points[0].OV = { 0.2f, 0.9f }; // a bump between equal heights
    curve.Points[1].IV = { 0.8f, 0.9f };
    run(ToolCode::CleanUp);
    EXPECT_EQ(curve.numPoints, 2);

    curve = makeCurve({ { 0, 0 }, { 0.5f, 0.8f }, { 1, 1 } });
    run(ToolCode::CleanUp);
    // The middle point at 0.8 is well off the straight line, which passes 0.5 there, so it carries
    // shape and stays.
    EXPECT_EQ(curve.numPoints, 3);
}

TEST_F(EditCommands, LineUpAndDistributeX)
{
    curve = makeCurve({ { 0, 0 }, { 0.5f, 0.9f }, { 1, 1 } });
    selectPoints(curve, { 0, 1, 2 });
    run(ToolCode::LineUp);
    // The line from (0, 0) to (1, 1) passes 0.5 at x 0.5, which replaces the height 0.9.
    EXPECT_FLOAT_EQ(curve.Points[1].y, 0.5f);

    // Fewer than two selected: the whole curve, nothing selected afterwards.
    curve = makeCurve({ { 0, 0 }, { 0.1f, 0.3f }, { 0.1f, 0.3f }, { 0.9f, 0 }, { 1, 1 } });
    selectPoints(curve, { 2 });
    run(ToolCode::DistributeX);
    const std::vector<float> x = xsOf(curve);
    // Points 1 and 2 coincide and count as one place, so they stay together and the curve has
    // three gaps, not four: the places become 0, 1/3, 2/3 and 1.
    EXPECT_FLOAT_EQ(x[1], 1.0f / 3);
    EXPECT_FLOAT_EQ(x[2], 1.0f / 3);
    EXPECT_FLOAT_EQ(x[3], 2.0f / 3);
    EXPECT_FLOAT_EQ(x[4], 1);
    EXPECT_TRUE(selectedPoints(curve).empty());
}

// The last point shows the length. Halving takes 4 to 2 but leaves 2 as it is, while doubling
// takes 1.5 to 3. Without the envelope flag the length stays 1 whatever the command.
TEST_F(EditCommands, LengthCommandsOnlyOnExtendableCurves)
{
    struct Case {
        int code;
        float width;
        bool extendable;
        float lastX;
    };
    const Case cases[] = {
        { ToolCode::Half, 2, true, 2 },   { ToolCode::Half, 4, true, 2 }, { ToolCode::Add4, 1, false, 1 },
        { ToolCode::Add4, 1, true, 5 },   { ToolCode::Add1, 2, true, 3 }, { ToolCode::Double, 1.5f, true, 3 },
        { ToolCode::Double, 1, false, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << ToolCode::name(c.code) << " " << c.width << " " << c.extendable);
        curve = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { c.width, 0 } });
        if (c.extendable)
            curve.curveFlags |= CurveFlag_Envelope;
        run(c.code);
        EXPECT_FLOAT_EQ(curve.Points[2].x, c.lastX);
    }
}

TEST_F(EditCommands, MoveSelectionRightShowsTheSelectedPoint)
{
    curve = makeCurve({ { 0, 0 }, { 0.25f, 0.5f }, { 1, 1 } });
    selectPoints(curve, { 0 });
    EXPECT_TRUE(controller.handleKeyEvent(29, 4));
    EXPECT_EQ(selectedPoints(curve), (std::vector<int> { 1 }));
    EXPECT_STREQ(controller.valueLabel, "Point");
    EXPECT_STREQ(controller.valueText, "0.250000|0.500000");
}

TEST_F(EditCommands, LoopCommands)
{
    curve = makeCurve({ { 0, 0 }, { 0.1f, 0 }, { 0.2f, 0 }, { 0.3f, 0 }, { 0.4f, 0 }, { 0.5f, 0 }, { 0.6f, 0 },
                        { 0.7f, 0 }, { 0.8f, 0 }, { 1, 0 } });
    curve.curveFlags |= CurveFlag_Envelope;
    selectPoints(curve, { 2, 3, 7, 8 });
    run(ToolCode::SetLoopToSelection);
    // The loop reaches from the first to the last selected point, across the unselected points 4
    // to 6 between the two groups.
    EXPECT_FLOAT_EQ(curve.loopStart, 0.2f);
    EXPECT_FLOAT_EQ(curve.loopEnd, 0.8f);
    EXPECT_TRUE(curve.Points[2].has(PointFlag_LoopStart));
    EXPECT_TRUE(curve.Points[8].has(PointFlag_LoopEnd));

    controller.contextParams = MouseParameters();
    // Point 5 was not in the selection, so it is the index in the context parameters that moves
    // the loop end to 0.5.
    controller.contextParams.pointIndex = 5;
    controller.handleToolCode(ToolCode::SetLoopEnd, 1);
    EXPECT_FLOAT_EQ(curve.loopEnd, 0.5f);
}

TEST_F(EditCommands, SelectionCommands)
{
    curve = fivePoints();
    selectPoints(curve, { 1 });
    EXPECT_TRUE(controller.handleKeyEvent(27, 1));
    EXPECT_EQ(selectedPoints(curve).size(), 5u);
    curve.Points[0].set(PointFlag_Selected, false);
    run(ToolCode::InvertSelection);
    EXPECT_EQ(selectedPoints(curve), (std::vector<int> { 0 }));
    // The same key that moved the selection with modifier 4 extends it with modifier 1: point 0
    // stays selected and point 1 joins it.
    EXPECT_TRUE(controller.handleKeyEvent(29, 1));
    EXPECT_EQ(selectedPoints(curve), (std::vector<int> { 0, 1 }));
}

// --- sine shaping ---

TEST_F(EditCommands, SineShapingOfOneRisingSegment)
{
    curve = makeCurve({ { 0, 0 }, { 1, 1 } });
    selectPoints(curve, { 0, 1 });
    run(ToolCode::SinOMatic);
    // The x values are 1 - 2/pi and 2/pi, mirrored about the middle. Handle heights of 0 and 1
    // make the curve leave and arrive level, as a half sine does at its turning points.
    EXPECT_NEAR(curve.Points[0].OV.x, 0.36338025f, 1e-6);
    EXPECT_NEAR(curve.Points[0].OV.y, 0, 1e-6);
    EXPECT_NEAR(curve.Points[1].IV.x, 0.63661975f, 1e-6);
    EXPECT_NEAR(curve.Points[1].IV.y, 1, 1e-6);
    EXPECT_EQ(xsOf(curve), (std::vector<float> { 0, 1 }));
}

TEST_F(EditCommands, SineShapingSpreadsARunEvenlyOnTheArch)
{
    curve = makeCurve({ { 0, 0 }, { 0.1f, 0.2f }, { 0.3f, 0.3f }, { 0.8f, 0.9f }, { 1, 1 } });
    run(ToolCode::SinOMatic); // nothing selected: the whole curve, nothing selected afterwards
    const std::vector<float> x = xsOf(curve);
    ASSERT_EQ(x.size(), 5u);
    EXPECT_FLOAT_EQ(x[0], 0);
    EXPECT_NEAR(x[1], 0.25f, 0.002f);
    EXPECT_NEAR(x[2], 0.5f, 0.002f);
    EXPECT_NEAR(x[3], 0.75f, 0.002f);
    EXPECT_FLOAT_EQ(x[4], 1);
    EXPECT_FLOAT_EQ(curve.Points[4].y, 1);
    // The points lie on the half sine's arch: symmetric about the middle.
    EXPECT_NEAR(curve.Points[2].y, 0.5f, 0.01f);
    EXPECT_NEAR(curve.Points[1].y + curve.Points[3].y, 1, 0.01f);
    EXPECT_TRUE(selectedPoints(curve).empty());
    // The shape stays the arch: the curve is monotonic.
    float previous = -1;
    for (float at = 0; at <= 1; at += 0.01f) {
        const float y = curve.evaluate(true, at);
        // The small allowance covers rounding between neighbouring samples, not a real dip.
        EXPECT_GE(y, previous - 1e-5f) << at;
        previous = y;
    }
}

TEST_F(EditCommands, SineShapingOfAClosedWaveHoldsTheFirstRunsEndTwice)
{
    curve = makeCurve({ { 0, 0.5f }, { 0.1f, 0.7f }, { 0.2f, 0.9f }, { 0.3f, 0.7f }, { 0.4f, 0.5f }, { 0.5f, 0.3f },
                        { 0.6f, 0.1f }, { 0.7f, 0.3f }, { 0.8f, 0.4f }, { 1, 0.5f } });
    run(ToolCode::SinOMatic);
    const std::vector<float> x = xsOf(curve);
    EXPECT_FLOAT_EQ(x.front(), 0);
    EXPECT_NEAR(x.back(), 1, 1e-6);
    // The first run ends at the peak, point 2 at x 0.2, and that place is now held by two points.
    EXPECT_EQ(std::count_if(x.begin(), x.end(), [](float v) { return std::fabs(v - 0.2f) < 1e-5f; }), 2);
    EXPECT_EQ(curve.selectionFirst, 0);
    EXPECT_EQ(curve.selectionLast, -1);
    // Ten points, the doubled end of the first run and the split at the period's end (the rising run across
    // the end moved the point that stood there).
    EXPECT_EQ(curve.numPoints, 12);
    // Equal neighbours still count as sorted, so the doubled point passes.
    EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
}

TEST_F(EditCommands, SineShapingContinuesTheSlopeIntoAnUnselectedNeighbour)
{
    curve = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    selectPoints(curve, { 0, 1 });
    run(ToolCode::SinOMatic);
    // A turning point would get a flat in handle (1, 1); the straight rise into point 2 is continued instead.
    EXPECT_NEAR(curve.Points[0].OV.y, 0, 1e-6);
    EXPECT_LT(curve.Points[1].IV.y, 0.99f);
    // Equal handle coordinates put it on the diagonal, matching the slope of 1 from (0.5, 0.5) to
    // (1, 1).
    EXPECT_NEAR(curve.Points[1].IV.x, curve.Points[1].IV.y, 0.01f);
}

TEST_F(EditCommands, SineShapingLeavesAFlatCurve)
{
    curve = makeCurve({ { 0, 0 }, { 0.5f, 0 }, { 1, 0 } });
    const Array before = curve;
    run(ToolCode::SinOMatic);
    // Compares the whole structure, so flags, handles, selection range and the unused points must
    // be untouched too, not just the heights.
    EXPECT_EQ(std::memcmp(&curve, &before, sizeof(Array)), 0);
}

TEST_F(EditCommands, SineShapingNeverWritesPastTheCount)
{
    // Rising to the last point while point 0 is higher: the run must stop at the last point.
    for (int n : { 2, 3, 7, 127, 128, 200 }) {
        SCOPED_TRACE(n);
        curve = Array();
        curve.numPoints = n;
        for (int i = 0; i < n; ++i) {
            // Heights cycle through 0.2, 0.5 and 0.8, which gives longer curves many short rises
            // and falls to shape.
            curve.Points[i] = makePoint(float(i) / float(n - 1), 0.2f + 0.6f * float(i % 3) / 2.0f);
            curve.Points[i].setIndexUnsorted(i);
        }
        curve.Points[0].y = 0.9f;
        curve.Points[n - 1].y = 0.9f;
        // Taken after the setup and right before the command, so any difference behind the final
        // count was written by the command itself.
        Array guardCopy = curve;
        run(ToolCode::SinOMatic);
        EXPECT_GE(curve.numPoints, 2);
        // Shaping may add a point, so the bound is one above the starting count; the slots from
        // the new count up to the capacity must still match the copy byte for byte.
        EXPECT_LE(curve.numPoints, n + 1);
        for (int i = curve.numPoints; i < Array::kCapacity; ++i)
            EXPECT_EQ(std::memcmp(&curve.Points[i], &guardCopy.Points[i], sizeof(Point)), 0) << i;
    }
}
