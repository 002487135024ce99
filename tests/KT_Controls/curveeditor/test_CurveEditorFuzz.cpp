/*
 * Drives the edit tools, the hit test and a whole edit controller with seeded random input.
 * randomCurve builds a record, randomView supplies positions for the events, and expectValid
 * checks what is left after a clean-up. In two of the tests the curve usually carries over from
 * one step to the next, so the effects of earlier edits add up. The fixed seeds make a failure
 * repeatable, but every draw takes the next number of one sequence, so adding or moving a random()
 * call changes all the cases after it.
 */
#include "CurveFixture.h"
#include "GestureDriver.h"
#include "KT_Clipboard.h"
#include "LogCapture.h"
#include "UNO_CurveControllers.h"
#include "UNO_ExpoFormTool.h"
#include "UNO_HandleTools.h"
#include "UNO_Paint_Tool.h"
#include "UNO_PointTools.h"
#include "UNO_ProcessorTools.h"
#include "UNO_SegmentTools.h"
#include "UNO_SelectionTools.h"
#include "UNO_ToolCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Random gestures through the driver on random curves: hits of any index, positions of any size (NaN and
// infinities included), any modifiers, axis locks and snapping. The record lives alone in a heap block of its
// own size, so AddressSanitizer sees any access beyond it; after every clean-up the curve must be valid.

using namespace UnoSpline;

namespace {

// Four of twelve outcomes are extreme values. The other eight give whole pixels from -150 to 549,
// so ordinary positions also fall outside a 400 x 200 display on every side.
float randomView(std::mt19937& random)
{
    switch (random() % 12) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return (random() % 2 ? 1 : -1) * std::numeric_limits<float>::infinity();
    case 2: return (random() % 2 ? 1 : -1) * 1e20f;
    case 3: return (random() % 2 ? 1 : -1) * 1e7f;
    // The cast to int comes before the subtraction, because the generator's results are unsigned
    // and a small one minus 150 would wrap around.
    default: return float(int(random() % 700) - 150);
    }
}

// Overwrites the record in place, so callers can pass a curve that a tool or controller already
// points to.
void randomCurve(Array& a, std::mt19937& random)
{
    a = Array();
    const int n = int(random() % 12);
    for (int i = 0; i < n; ++i) {
        Point p;
        // One x in five is 0, 0.25, 0.5 or 0.75, so points often share exactly the same x; the
        // others are thousandths below 1.
        p.x = random() % 5 == 0 ? float(random() % 4) * 0.25f : float(random() % 1000) / 1000.0f;
        p.y = float(random() % 1000) / 1000.0f;
        p.IV = { float(random() % 100) / 100.0f, float(random() % 100) / 100.0f };
        p.OV = { float(random() % 100) / 100.0f, float(random() % 100) / 100.0f };
        if (random() % 3 == 0) {
            p.MV = { float(random() % 100) / 100.0f, float(random() % 100) / 100.0f };
            p.flags |= PointFlag_HasMV;
        }
        if (random() % 2)
            p.flags |= PointFlag_Selected;
        a.insertPoint(p, -1);
    }
    a.curveFlags = (random() % 2 ? uint32_t(CurveFlag_Envelope) : 0u) | (random() % 4 == 0 ? uint32_t(CurveFlag_CloseEnd) : 0u);
    // Three points are needed so that n - 2 is not zero in the modulo. With n = 5 the start is
    // point 1, 2 or 3, and the end lies between the start and point 4, so both marks can fall on
    // one point.
    if (n >= 3 && random() % 2) {
        const int s = 1 + int(random() % uint32_t(n - 2));
        const int e = s + int(random() % uint32_t(n - s));
        a.Points[s].flags |= PointFlag_LoopStart;
        a.Points[e].flags |= PointFlag_LoopEnd;
        a.loopStart = a.Points[s].x;
        a.loopEnd = a.Points[e].x;
    }
    // The range may be reversed or reach far past the points: first runs from -1 to 4, last from
    // -20 to 279.
    if (random() % 4 == 0) {
        a.selectionFirst = int(random() % 6) - 1;
        a.selectionLast = int(random() % 300) - 20;
    }
    // The clean-up goes first, so that the segment flags are computed from the points it leaves.
    a.sanitize();
    UNO_EditSupport::refreshSegmentFlags(a);
}

// A failed ASSERT leaves just this function, so callers must test HasFatalFailure() before they go
// on. A curve without points passes, and a single point must carry both the First and the Last
// flag.
void expectValid(const Array& a, int round, int step)
{
    ASSERT_EQ(a.tag, Array::kTag);
    ASSERT_EQ(a.size, Array::kByteSize);
    ASSERT_EQ(a.capacity, uint32_t(Array::kCapacity));
    ASSERT_GE(a.numPoints, 0) << round << "/" << step;
    ASSERT_LE(a.numPoints, Array::kCapacity) << round << "/" << step;
    for (int i = 0; i < a.numPoints; ++i) {
        const Point& p = a.Points[i];
        ASSERT_FALSE(std::isnan(p.x) || std::isnan(p.y)) << round << "/" << step << " point " << i;
        ASSERT_EQ(p.has(PointFlag_First), i == 0) << round << "/" << step;
        ASSERT_EQ(p.has(PointFlag_Last), i == a.numPoints - 1) << round << "/" << step;
        // Equal x values are allowed; a point may not lie left of the one before it.
        if (i > 0) {
            ASSERT_LE(a.Points[i - 1].x, p.x) << round << "/" << step << " point " << i;
        }
    }
}

} // namespace

// Runs up to 600 x 12 gestures. The tools are created once, so whatever state a tool keeps from
// one curve meets the next one.
TEST(CurveEditorFuzz, RandomGesturesKeepTheCurveValidAndInsideItsRecord)
{
    std::mt19937 random(20261214);
    UNO_SharedTools shared;
    UNO_Paint_Tool paint;
    UNO_PointHandle_Tool handle;
    UNO_HandleRotate_Tool rotate;
    UNO_Segment_L_Tool segmentL;
    UNO_Segment_Lpointy_Tool segmentLpointy;
    UNO_Segment_Ssharp_Tool segmentSsharp;
    UNO_Segment_Q_Tool segmentQ;
    UNO_Segment_Cut_Tool cut;
    UNO_ScaleTool scale;
    UNO_LinWarpTool linWarp;
    UNO_WarpTool warp;
    UNO_ExpLogWarpTool expWarp;
    UNO_MultiplyTool multiply;
    UNO_RotateTool rotateSpan;
    UNO_PinchTool pinch;
    UNO_PointAdd_Tool add;
    UNO_pointSplitTool split;
    UNO_ExpoFormTool expo;
    // The failure trace names a tool by its position in this list, counted from 0.
    Abstract_UNO_Edit* tools[] = { &shared.pointTool, &shared.selectionRectangle, &shared.p2pSelector,
                                   &shared.regionTool, &paint, &handle, &rotate, &segmentL, &segmentLpointy,
                                   &segmentSsharp, &segmentQ, &cut, &scale, &linWarp, &warp, &expWarp, &multiply,
                                   &rotateSpan, &pinch, &add, &split, &expo };
    UNO_Grid_NormalizedAdjustable grid;
    LogCapture log; // the tools and curve operations log freely
    for (int round = 0; round < 600; ++round) {
        // make_unique fills the block with zeros, so the finished record is copied in whole to
        // give it a valid tag, size and capacity.
        auto block = std::make_unique<unsigned char[]>(sizeof(Array));
        Array seed;
        randomCurve(seed, random);
        std::memcpy(block.get(), &seed, sizeof seed);
        Array& a = *reinterpret_cast<Array*>(block.get());
        for (int step = 0; step < 12; ++step) {
            // A new driver per step starts without a snapshot, tool or drag state, while the curve
            // stays as the last gesture left it.
            GestureDriver d(a);
            d.grid = random() % 2 ? &grid : nullptr;
            d.allowX = random() % 4 != 0;
            d.allowY = random() % 4 != 0;
            shared.pointTool.moveMode = int(random() % 5);
            shared.selectionRectangle.horizontal = int(random() % 2);
            shared.selectionRectangle.selectOp = shared.p2pSelector.selectOp = int(random() % 3);
            shared.regionTool.setRegionCode(8 + int(random() % 3));
            const size_t toolIndex = random() % std::size(tools);
            Abstract_UNO_Edit& tool = *tools[toolIndex];
            GestureHit hit;
            hit.kind = GestureHitKind(random() % 5);
            // Mostly -4 to 15. One in eight is moved up to 246 to 265, far beyond the eleven
            // points randomCurve inserts at most.
            hit.index = int(random() % 20) - 4 + (random() % 8 == 0 ? 250 : 0);
            hit.other = random() % 3 == 0 ? 3 : int(random() % 6);
            hit.t = float(random() % 100) / 100.0f;
            SCOPED_TRACE(testing::Message() << "tool " << toolIndex << " hit " << int(hit.kind) << " " << hit.index);
            const vec2 from { randomView(random), randomView(random) };
            // The result is ignored on purpose: the drags and the release follow even when the
            // tool declines the mouse-down.
            d.down(tool, from, random() % 2, random() % 2, hit);
            const int drags = int(random() % 6);
            vec2 at = from;
            for (int k = 0; k < drags; ++k) {
                // Two steps in three jump anywhere; the others move 5 right and 3 up from the last
                // position, so a NaN or an infinity stays until the next jump.
                at = random() % 3 ? vec2 { randomView(random), randomView(random) } : at + vec2 { 5, -3 };
                d.drag(at);
                expectValid(a, round, step);
                if (HasFatalFailure())
                    return;
            }
            d.up(at);
            expectValid(a, round, step);
            if (HasFatalFailure())
                return;
            // The rectangle is not checked; the call just runs the tool's code on whatever the
            // gesture left behind.
            KT_Rect r;
            tool.getSelectionRect(r);
            if (random() % 5 == 0)
                randomCurve(a, random);
        }
    }
    log.take();
}

// Tries 400 curves with 20 positions each. The display starts at (10, 20), so an offset that is
// left out of a conversion can show up.
TEST(CurveEditorFuzz, HitTestOnRandomCurvesAnswersIndicesInsideTheCurve)
{
    std::mt19937 random(7);
    LogCapture log;
    for (int round = 0; round < 400; ++round) {
        Array a;
        randomCurve(a, random);
        CurveDisplay d;
        d.rect = { 10, 20, 400, 200 };
        d.curve = &a;
        d.regionSize = 12;
        d.regionOffset = 4;
        d.regionHandleWidth = 12;
        d.regionHandleSpread = 6;
        for (int k = 0; k < 20; ++k) {
            const MouseParameters m = computeMouseParameters(d, { randomView(random), randomView(random) });
            EXPECT_TRUE(m.hitBackground);
            // -1 stands for no hit. On a curve without points it is the one value that passes.
            for (int index : { m.pointIndex, m.handleIndex, m.segmentStart, m.segmentEnd, m.morphVectorIndex })
                EXPECT_TRUE(index >= -1 && index < a.numPoints) << round;
            EXPECT_TRUE(m.regionCode == 0 || (a.isEnvelope() && m.regionCode >= 8 && m.regionCode <= 10));
        }
    }
    log.take();
}

// Here the controller picks the tools and handles the events itself, with up to 1,000 events on
// one controller and its shared tools.
TEST(CurveEditorFuzz, RandomEventsThroughTheEditControllerKeepItsCurvesValid)
{
    std::mt19937 random(20261215);
    UNO_SharedTools shared;
    UNO_Grid_NormalizedAdjustable grid;
    LogCapture log;
    KT_Clipboard::processClipboard().clear();
    auto block = std::make_unique<unsigned char[]>(sizeof(Array));
    auto guideBlock = std::make_unique<unsigned char[]>(sizeof(Array));
    Array& a = *reinterpret_cast<Array*>(block.get());
    Array& guide = *reinterpret_cast<Array*>(guideBlock.get());
    const Array fresh;
    // Both blocks need a valid record before the controller gets pointers to them. Later rounds
    // rewrite the same memory, so those pointers stay good.
    std::memcpy(block.get(), &fresh, sizeof fresh);
    std::memcpy(guideBlock.get(), &fresh, sizeof fresh);
    UNO_Curve_EditController controller(nullptr);
    controller.sharedTools = &shared;
    controller.setGrid(&grid);
    controller.guides[0] = &guide;
    controller.guides[2] = &guide;
    controller.attach(KT_Rect{10, 20, 400, 200}, &a, nullptr, 0, 1);
    controller.setupColours(nullptr, nullptr, 0);
    // The keys are collected after attach and setupColours, and the modulo below needs at least
    // one.
    std::vector<int> modes;
    for (const auto& entry : controller.toolModes)
        modes.push_back(entry.first);
    const int settings[] = { ToolCode::Handles, ToolCode::GridSnapXY, ToolCode::GridSnapX, ToolCode::EditGuide,
                             ToolCode::Guide1, ToolCode::Guide2, ToolCode::Guide3, ToolCode::CurvatureSelect,
                             ToolCode::CloseShapeLeft, ToolCode::CloseShapeRight };
    const int keys[] = { '+', '-', 27, 'g', 'G', 'l', 'x', 8, 28, 29, 'c', 'v', 0 };
    // Unlike the gesture driver, the controller is not followed by a clean-up of the driver's own,
    // so the check does it first. It tests that whatever an event leaves can be repaired.
    auto check = [&](int round, int step) {
        for (Array* c : { &a, &guide }) {
            c->sanitize();
            expectValid(*c, round, step);
        }
    };
    for (int round = 0; round < 100; ++round) {
        randomCurve(a, random);
        randomCurve(guide, random);
        for (int step = 0; step < 10; ++step) {
            controller.handleToolCode(modes[random() % modes.size()], 1);
            const vec2 from { randomView(random), randomView(random) };
            SCOPED_TRACE(testing::Message() << "round " << round << " step " << step << " mode "
                                            << controller.getToolCode());
            // Of six outcomes two are mouse gestures; double click, hover, key and menu command
            // get one each.
            switch (random() % 6) {
            case 0:
            case 1: {
                controller.mouseDown(from, random() % 2, random() % 4 == 0, random() % 2);
                vec2 at = from;
                const int drags = int(random() % 5);
                for (int k = 0; k < drags; ++k) {
                    at = random() % 3 ? vec2 { randomView(random), randomView(random) } : at + vec2 { 5, -3 };
                    // Travel is counted in units of 200 pixels with y pointing up, as in
                    // GestureDriver: from x 100 to 300 is 1.
                    controller.mouseDrag(at, (at.x - from.x) / 200, (from.y - at.y) / 200);
                }
                controller.mouseUp(at, drags > 0);
                break;
            }
            case 2: controller.doubleClick(from); break;
            case 3: {
                vec2 hover;
                controller.mouseMoved(from, hover);
                controller.getCursors(from);
                break;
            }
            case 4: controller.handleKeyEvent(keys[random() % std::size(keys)], int(random() % 16)); break;
            default: {
                std::vector<int> codes;
                std::map<int, std::string> names;
                controller.collectContextMenu(from, codes, names);
                // Two commands in three come from the menu just collected, the rest from the
                // settings list, which may hold codes the menu does not offer.
                const int code = random() % 3 ? codes[random() % codes.size()]
                                              : settings[random() % std::size(settings)];
                controller.isToolCodeActive(code, 1);
                controller.handleToolCode(code, int(random() % 6));
                break;
            }
            }
            check(round, step);
            if (HasFatalFailure())
                return;
        }
    }
    // The clipboard belongs to the process, so text copied by a random command would otherwise
    // reach later tests.
    KT_Clipboard::processClipboard().clear();
    log.take();
}
