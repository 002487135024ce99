// The shapes controller over a view of 100 x 100 pixels at (0, 0): a flat curve at y 0.2 of x span 1 and a
// grid of 4 x 4 divisions (cells of 0.25 x 0.25, 25 pixels).

#include "CurveFixture.h"
#include "LogCapture.h"
#include "UNO_Grid.h"
#include "UNO_ShapesController.h"
#include "UNO_ToolCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace UnoSpline;

namespace {

class ShapesController : public ::testing::Test {
protected:
    void SetUp() override
    {
        curve = makeCurve({ { 0, 0.2f }, { 1, 0.2f } });
        controller.setGrid(&grid);
        paint();
    }

    /** What the editor does before a paint: colours, layout. */
    void paint()
    {
        controller.setupColours(nullptr, nullptr, 0);
        controller.attach(KT_Rect{0, 0, 100, 100}, &curve, nullptr, 0, 1);
    }

    static vec2 at(float x, float y) { return { x * 100, (1 - y) * 100 }; }

    void gesture(std::initializer_list<vec2> path)
    {
        auto it = path.begin();
        controller.mouseDown(at(it->x, it->y), false, false, false);
        bool dragged = false;
        for (++it; it != path.end(); ++it) {
            controller.mouseDrag(at(it->x, it->y), 0, 0);
            dragged = true;
        }
        const vec2 last = *(path.end() - 1);
        controller.mouseUp(at(last.x, last.y), dragged);
    }

    bool hasPoint(float x, float y) const
    {
        for (int i = 0; i < curve.numPoints; ++i) {
            if (std::fabs(curve.Points[i].x - x) < 1e-5f && std::fabs(curve.Points[i].y - y) < 1e-5f)
                return true;
        }
        return false;
    }

    Array curve;
    UNO_Grid_NormalizedAdjustable grid;
    UNO_Shapes_EditController controller { nullptr };
};

} // namespace

TEST_F(ShapesController, FirstSetupLoadsTheTwelveShapesAsWrittenAndSelectsShapeOne)
{
    ASSERT_EQ(controller.shapes.size(), 12u);
    const Array& line = controller.shapes[0];
    ASSERT_EQ(line.numPoints, 2);
    EXPECT_EQ(positions(line), std::vector<vec2>({ { 0, 1 }, { 1, 0 } }));
    EXPECT_EQ(bitsOf(line.Points[0].OV.x), 0x3EAAAAABu);
    EXPECT_EQ(bitsOf(line.Points[1].IV.y), 0x3F2AAAABu);
    // "-80000000" is negative zero; the texts with a blank before the line break read like the others.
    EXPECT_EQ(bitsOf(controller.shapes[1].Points[0].OV.y), 0x80000000u);
    EXPECT_EQ(bitsOf(controller.shapes[6].Points[0].OV.y), 0x3EFE72D0u);
    const int expectedPoints[12] = { 2, 2, 2, 4, 2, 2, 2, 2, 3, 3, 3, 5 };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(controller.shapes[size_t(i)].numPoints, expectedPoints[i]) << "shape " << i + 1;
    EXPECT_EQ(controller.getToolCode(), ToolCode::Shape01);
    EXPECT_EQ(controller.placeTool.shape, &controller.shapes[0]);
    // Later calls only refresh the colours.
    controller.shapes[0].Points[0].y = 0.5f;
    paint();
    EXPECT_EQ(controller.shapes[0].Points[0].y, 0.5f);
}

TEST_F(ShapesController, AClickPlacesShapeOneRisingAcrossTheCell)
{
    gesture({ { 0.3f, 0.4f } });
    EXPECT_TRUE(hasPoint(0.25f, 0.25f));
    EXPECT_TRUE(hasPoint(0.5f, 0.5f));
    EXPECT_NEAR(curve.evaluate(false, 0.375f), 0.375f, 1e-3f);
    EXPECT_NEAR(curve.evaluate(false, 0.8f), 0.2f, 1e-5f); // the rest of the curve stays
    for (int i = 0; i < curve.numPoints; ++i) {
        const float x = curve.Points[i].x;
        if (x > 0.25f && x < 0.5f)
            ADD_FAILURE() << "a point inside the cell at " << x;
    }
}

TEST_F(ShapesController, EachDragStepStartsFromThePressTimeCurve)
{
    controller.mouseDown(at(0.1f, 0.3f), false, false, false);
    controller.mouseDrag(at(0.85f, 0.6f), 0, 0); // three columns right, one row up: a 4 x 2 block
    KT_Rect cells;
    ASSERT_TRUE(controller.placeTool.getSelectionRect(cells));
    EXPECT_EQ(cells, (KT_Rect{0, 0.25f, 1, 0.5f}));
    EXPECT_TRUE(hasPoint(0, 0.25f));
    EXPECT_TRUE(hasPoint(1, 0.75f));
    EXPECT_NEAR(curve.evaluate(false, 0.5f), 0.5f, 1e-3f);
    controller.mouseDrag(at(0.1f, 0.3f), 0, 0); // back to the press cell
    EXPECT_TRUE(hasPoint(0.25f, 0.5f));
    EXPECT_NEAR(curve.evaluate(false, 0.6f), 0.2f, 1e-5f);
    EXPECT_FALSE(hasPoint(1, 0.75f));
    controller.mouseUp(at(0.1f, 0.3f), true);
    EXPECT_FALSE(controller.placeTool.getSelectionRect(cells)); // the highlight ends with the gesture
}

TEST_F(ShapesController, AutoFlipTurnsTheShapeByTheDragDirections)
{
    struct Case {
        bool autoFlip;
        vec2 from, to;
        vec2 start, end; // the placed shape's points at the block's left and right edges
    } cases[] = {
        // Down-left over 0..0.5 x 0..0.5: shape 1 starts high already and is mirrored, so it rises.
        { true, { 0.4f, 0.4f }, { 0.1f, 0.1f }, { 0, 0 }, { 0.5f, 0.5f } },
        // Up: flipped, starting low.
        { true, { 0.3f, 0.3f }, { 0.4f, 0.6f }, { 0.25f, 0.25f }, { 0.5f, 0.75f } },
        // Without auto flip the stored orientation stays: falling.
        { false, { 0.3f, 0.3f }, { 0.3f, 0.3f }, { 0.25f, 0.5f }, { 0.5f, 0.25f } },
    };
    for (const Case& c : cases) {
        controller.handleToolCode(ToolCode::ShapeAutoFlip, c.autoFlip ? 1 : 0);
        curve = makeCurve({ { 0, 0.9f }, { 1, 0.9f } });
        gesture({ c.from, c.to });
        EXPECT_TRUE(hasPoint(c.start.x, c.start.y)) << c.to.x << " " << c.to.y;
        EXPECT_TRUE(hasPoint(c.end.x, c.end.y)) << c.to.x << " " << c.to.y;
    }
}

TEST_F(ShapesController, SnapToCellsCountsLinesToTheCellLeftAndBelowAndClipsToTheArea)
{
    UNO_Grid_Based_Tool& tool = controller.placeTool;
    tool.setGrid(&grid);
    tool.area = { 0, 0, 0.6f, 1 };
    struct Case {
        vec2 a, b;
        KT_Rect expected;
    } cases[] = {
        { { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.25f, 0.25f, 0.25f, 0.25f } }, // on both lines
        { { 0.51f, 0.1f }, { 0.51f, 0.1f }, { 0.5f, 0, 0.1f, 0.25f } },    // cut where the area ends
        { { 0.1f, 0.9f }, { 0.3f, 1.4f }, { 0, 0.75f, 0.5f, 0.25f } },     // y clipped to 1
        { { 0.8f, 0.5f }, { 0.9f, 0.5f }, { 0.75f, 0.25f, 0, 0 } },        // outside the area
        { { NAN, 0.5f }, { 0.1f, 0.5f }, { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        const KT_Rect r = tool.snapToCells(c.a, c.b);
        EXPECT_NEAR(r.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(r.w, c.expected.w, 1e-6f);
        EXPECT_NEAR(r.h, c.expected.h, 1e-6f);
    }
    tool.setGrid(nullptr);
    EXPECT_EQ(tool.snapToCells({ 0.1f, 0.1f }, { 0.1f, 0.1f }).w, 0);
}

TEST_F(ShapesController, ShapeFlipsActOnlyOnAChangeOfState)
{
    const std::vector<Array> loaded = controller.shapes;
    auto same = [&] {
        for (size_t i = 0; i < loaded.size(); ++i) {
            if (positions(loaded[i]) != positions(controller.shapes[i]))
                return false;
        }
        return true;
    };
    controller.handleToolCode(ToolCode::ShapeFlipY, 1);
    EXPECT_TRUE(controller.iconsOutdated);
    EXPECT_EQ(positions(controller.shapes[0]), std::vector<vec2>({ { 0, 0 }, { 1, 1 } }));
    controller.handleToolCode(ToolCode::ShapeFlipY, 1); // on twice: flipped once
    EXPECT_EQ(positions(controller.shapes[0]), std::vector<vec2>({ { 0, 0 }, { 1, 1 } }));
    controller.handleToolCode(ToolCode::ShapeFlipY, 0);
    EXPECT_TRUE(same());
    controller.iconsOutdated = false;
    controller.handleToolCode(ToolCode::ShapeFlipX, 0); // already off
    EXPECT_FALSE(controller.iconsOutdated);
    controller.handleToolCode(ToolCode::ShapeFlipX, 1);
    EXPECT_TRUE(controller.shapesFlippedX && controller.iconsOutdated);
    EXPECT_EQ(controller.shapes[11].Points[3].position(), vec2(0.75f, 1)); // the envelope's peak mirrored
    controller.handleToolCode(ToolCode::ShapeFlipX, 0);
    EXPECT_TRUE(same());
}

TEST_F(ShapesController, ShapeCodesBeyondTheStoredShapesAreLoggedAndChangeNothing)
{
    controller.shapes.resize(3);
    controller.handleToolCode(ToolCode::Shape02, 1);
    EXPECT_EQ(controller.placeTool.shape, &controller.shapes[1]);
    LogCapture log;
    controller.handleToolCode(ToolCode::Shape05, 1);
    EXPECT_NE(log.take().find("No Shape No 4"), std::string::npos);
    EXPECT_EQ(controller.placeTool.shape, &controller.shapes[1]);
}

TEST_F(ShapesController, GridStepDrawsAtTheNearerLevelTheUpperOneOnATie)
{
    controller.handleToolCode(ToolCode::GridStep, 1);
    gesture({ { 0.3f, 0.375f } });
    EXPECT_EQ(positions(curve),
              std::vector<vec2>({ { 0, 0.2f }, { 0.25f, 0.2f }, { 0.25f, 0.5f }, { 0.5f, 0.5f }, { 0.5f, 0.2f }, { 1, 0.2f } }));
    // Over a curve already at the level no jump points are added; a drag spans the columns in the
    // pointer's row.
    curve = makeCurve({ { 0, 0.25f }, { 1, 0.25f } });
    gesture({ { 0.3f, 0.3f }, { 0.8f, 0.3f } });
    EXPECT_EQ(positions(curve), std::vector<vec2>({ { 0, 0.25f }, { 0.25f, 0.25f }, { 1, 0.25f } }));
}

TEST_F(ShapesController, GridMoveYShiftsTheColumnsWithJumpsAtInnerEdgesOnly)
{
    controller.handleToolCode(ToolCode::GridMoveY, 1);
    controller.mouseDown(at(0.1f, 0.3f), false, false, false);
    controller.mouseDrag(at(0.1f, 0.5f), 0, 0);
    KT_Rect cells;
    ASSERT_TRUE(controller.gridMoveYTool.getSelectionRect(cells));
    EXPECT_EQ(cells, (KT_Rect{0, 0, 0.25f, 1})); // the whole column's height
    controller.mouseUp(at(0.1f, 0.5f), true);
    // The first column starts at the curve's start: the first point moves with it, no extra point there;
    // the right edge jumps back to the old height.
    const std::vector<vec2> expected = { { 0, 0.4f }, { 0.25f, 0.4f }, { 0.25f, 0.2f }, { 1, 0.2f } };
    ASSERT_EQ(curve.numPoints, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(curve.Points[i].x, expected[size_t(i)].x) << i;
        EXPECT_NEAR(curve.Points[i].y, expected[size_t(i)].y, 1e-5f) << i;
    }
    // A column inside the curve jumps at both edges; a drag at the press height does nothing.
    curve = makeCurve({ { 0, 0.2f }, { 1, 0.2f } });
    gesture({ { 0.6f, 0.3f }, { 0.6f, 0.3f } });
    EXPECT_EQ(curve.numPoints, 2);
    gesture({ { 0.6f, 0.3f }, { 0.6f, 0.05f } }); // y clamped at 0
    EXPECT_EQ(positions(curve),
              std::vector<vec2>({ { 0, 0.2f }, { 0.5f, 0.2f }, { 0.5f, 0 }, { 0.75f, 0 }, { 0.75f, 0.2f }, { 1, 0.2f } }));
}

TEST_F(ShapesController, ContextMenuClearsTheSelectionAndOffersTheCurveOperations)
{
    selectPoints(curve, { 0, 1 });
    std::vector<int> codes;
    std::map<int, std::string> names;
    EXPECT_TRUE(controller.collectContextMenu(at(0.5f, 0.5f), codes, names));
    EXPECT_EQ(codes, std::vector<int>({ ToolCode::Copy, ToolCode::CopySVG, ToolCode::Paste, ToolCode::Spacer,
                                        ToolCode::FlipX, ToolCode::FlipY }));
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(selectedPoints(curve).empty());
}

TEST_F(ShapesController, HintsCursorsAndPaletteStates)
{
    struct Case {
        Abstract_UNO_Edit* tool;
        const char* cursor;
        const char* hint;
    } cases[] = {
        { &controller.placeTool, "System.PointingHand", "Click & drag: Place selected Shape into Grid Cells." },
        { &controller.gridMoveYTool, "UnoSplineWave.GridMoveY", "Click & drag: Move everything inside Grid Column up or down" },
        { &controller.gridStepTool, "UnoSplineWave.GridStep", "Click & drag: Draw horizontal Lines on Grid" },
    };
    for (const Case& c : cases) {
        std::vector<UNO_CursorHint> hints;
        appendToolHint(c.tool, HitCode_Background, 14, hints);
        appendToolHint(c.tool, HitCode_Point, 8, hints); // no hint for other kinds
        appendToolHint(nullptr, HitCode_Background, 14, hints);
        ASSERT_EQ(hints.size(), 1u);
        EXPECT_EQ(hints[0].hint, c.hint);
        EXPECT_EQ(hints[0].cursor, 14);
        EXPECT_EQ(hints[0].cursorName, c.cursor);
        std::string cursor;
        EXPECT_EQ(c.tool->getHint(HitCode_Segment, cursor), nullptr);
        EXPECT_EQ(cursor, "System.Arrow");
    }
    controller.handleToolCode(ToolCode::ShapeFlipY, 1);
    std::vector<UNO_PaletteItemState> items;
    for (int id : { int(ToolCode::GX), int(ToolCode::ShapeAutoFlip), int(ToolCode::ShapeFlipY), int(ToolCode::ShapeFlipX),
                    int(ToolCode::Shape01), int(ToolCode::Shape02), int(ToolCode::Copy) })
        items.push_back({ id });
    controller.updatePaletteItems(items);
    auto state = [](const UNO_PaletteItemState& s) { return std::vector<bool>({ s.stateful, s.enabled, s.active }); };
    EXPECT_EQ(state(items[0]), std::vector<bool>({ true, true, false }));
    EXPECT_EQ(state(items[1]), std::vector<bool>({ true, true, true }));
    EXPECT_EQ(state(items[2]), std::vector<bool>({ true, true, true }));
    EXPECT_EQ(state(items[3]), std::vector<bool>({ true, true, false }));
    EXPECT_EQ(state(items[4]), std::vector<bool>({ true, true, true }));
    EXPECT_EQ(state(items[5]), std::vector<bool>({ true, true, false }));
    EXPECT_EQ(state(items[6]), std::vector<bool>({ false, true, false }));
}
