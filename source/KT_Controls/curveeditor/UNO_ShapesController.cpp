/*
 * Edits a curve by grid cells: a press or drag is snapped to a block of cells, and the current
 * tool rewrites the curve under that block. The base tool's press and drag handlers set the block,
 * then call the tool's apply, which reads cell, press and the drag flags. The controller owns the
 * tools and the stored shapes, lends the tools its grid in attach and picks the tool set by tool
 * code. The place tool points at one of the stored shapes, so these have to be loaded before one
 * is chosen. drawOverlay reads the block back for the highlight.
 */
#include "UNO_ShapesController.h"

#include "KT_Context.h"
#include "KT_CurveFromQZM.h"
#include "KT_Log.h"
#include "KT_UnorderedSpline.h"
#include "UNO_Grid.h"
#include "UNO_ToolCode.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace UnoSpline;

namespace {

// The last byte is the alpha for setColourRGBA8: 0x20 of 0xFF, about an eighth, so the curve drawn
// before the highlight stays visible through it.
constexpr uint32_t kCellHighlightColour = 0xFFFFFF20;
// Grid lines are searched from index 1 up; a grid whose lines never reach a position stops here.
constexpr int kMaxGridLines = 1 << 16;

// Finds the smallest index whose line is at or above v, given positions that rise with the index.
// With lines every 0.25, both 0.3 and 0.5 give 2. The result is at least 1, so callers can
// subtract 1 and still have a valid line.
template <typename LineAt>
int firstLineAtOrAbove(float v, LineAt line)
{
    int k = 1;
    // Negated so that a NaN line position counts as not reached and the search runs on to the
    // limit.
    while (k < kMaxGridLines && !(line(k) >= v))
        ++k;
    return k;
}

Point straightPoint(float x, float y)
{
    Point p;
    p.x = x;
    p.y = y;
    return p;
}

} // namespace

// --- grid tools ---

KT_Rect UNO_Grid_Based_Tool::snapToCells(vec2 a, vec2 b) const
{
    KT_Rect none { 0, 0, 0, 0 };
    // The empty block makes each tool's apply return without an edit.
    if (!grid || !UNO_EditSupport::isFinite(a) || !UNO_EditSupport::isFinite(b))
        return none;
    Abstract_UNO_Grid& g = *grid;
    auto xLine = [&g](int i) { return g.xLinePosition(i); };
    auto yLine = [&g](int i) { return g.yLinePosition(i); };
    // With lines every 0.25, a drag from x 0.3 to 0.6 gives left = 2 - 1 = 1 and right = 3, the
    // block from 0.25 to 0.75. A single point at 0.5 gives 1 and 2, so before clipping the block
    // is at least one cell wide.
    const int left = firstLineAtOrAbove(std::min(a.x, b.x), xLine) - 1;
    const int bottom = firstLineAtOrAbove(std::min(a.y, b.y), yLine) - 1;
    const int right = firstLineAtOrAbove(std::max(a.x, b.x), xLine);
    const int top = firstLineAtOrAbove(std::max(a.y, b.y), yLine);
    float x0 = xLine(left), y0 = yLine(bottom), x1 = xLine(right), y1 = yLine(top);
    const float ax1 = area.x + area.w, ay1 = area.y + area.h;
    // Negated so that a NaN edge ends here too. A block that only touches the area's side passes,
    // and the clipping below leaves it no width.
    if (!(x0 <= ax1 && area.x <= x1 && y0 <= ay1 && area.y <= y1))
        return { x0, y0, 0, 0 };
    x0 = std::max(x0, area.x), y0 = std::max(y0, area.y);
    x1 = std::min(x1, ax1), y1 = std::min(y1, ay1);
    KT_Rect r { x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0) };
    r.y = std::clamp(r.y, 0.0f, 1.0f);
    if (r.y + r.h > 1)
        r.h = std::max(0.0f, 1 - r.y);
    return r;
}

// Fixes the working range for the whole gesture: x from the curve's selection bounds, y from 0 to
// 1. Drag steps don't read it again, so their own edits can't shift it. Without curve points the
// area is empty and the block gets no size.
bool UNO_Grid_Based_Tool::mouseDown(vec2 p)
{
    press = p;
    if (curve && curve->numPoints > 0) {
        const KT_Rect bounds = curve->getSelectionBounds();
        area = { bounds.x, 0, bounds.w, 1 };
    } else {
        area = { 0, 0, 0, 0 };
    }
    cell = snapToCells(p, p);
    apply(p);
    return true;
}

bool UNO_Grid_Based_Tool::mouseDrag(vec2 p)
{
    // Curve y grows upwards, so a press above the pointer means a downward drag. With no movement
    // both flags are false, which counts as up and right.
    dragDown = press.y > p.y;
    dragLeft = press.x > p.x;
    cell = snapToCells(press, p);
    apply(p);
    return true;
}

bool UNO_Grid_Based_Tool::mouseUp(vec2)
{
    // A width of 0 is enough for getSelectionRect to report nothing; the rest of the block stays
    // as it was.
    cell.w = 0;
    return true;
}

bool UNO_Grid_Based_Tool::getSelectionRect(KT_Rect& out)
{
    if (!(cell.w > 0 && cell.h > 0))
        return false;
    out = cell;
    return true;
}

const char* UNO_Place_A_Shape_Tool::getHint(int hitCode, std::string& cursorName)
{
    if (hitCode != HitCode_Background)
        return Abstract_UNO_Edit::getHint(hitCode, cursorName);
    cursorName = "System.PointingHand";
    return "Click & drag: Place selected Shape into Grid Cells.";
}

void UNO_Place_A_Shape_Tool::apply(vec2)
{
    if (!shape || !curve || !(cell.w * cell.h > 0) || shape->numPoints <= 0)
        return;
    // The stored shape serves later placements too, so it must not be flipped or stretched itself.
    Array copy = *shape;
    if (autoFlip) {
        // The first point tells which way the shape runs. One that starts at y 1 is flipped for an
        // upward drag and kept for a downward one; one that starts at 0 is treated the other way
        // round. A start at exactly 0.5 is not flipped vertically.
        const float firstY = copy.Points[0].y;
        if ((dragDown && firstY < 0.5f) || (!dragDown && firstY > 0.5f))
            copy.flipSelectionY();
        if (dragLeft)
            copy.mirrorSelectionX();
    }
    // Comes after the flips, because the 0.5 test above refers to the shape's own height and not
    // to the cell's.
    copy.fitSelectionToRect(cell);
    curve->replaceSection(copy, true);
}

const char* UNO_Grid_Move_Y_Tool::getHint(int hitCode, std::string& cursorName)
{
    if (hitCode != HitCode_Background)
        return Abstract_UNO_Edit::getHint(hitCode, cursorName);
    cursorName = "UnoSplineWave.GridMoveY";
    return "Click & drag: Move everything inside Grid Column up or down";
}

void UNO_Grid_Move_Y_Tool::apply(vec2 p)
{
    // Set before the early return, so the highlight covers full columns even while the pointer has
    // not moved vertically.
    cell.y = 0;
    cell.h = 1;
    const float left = cell.x, right = cell.x + cell.w;
    // The whole distance from the press, not from the previous step, so it fits only a curve that
    // is back in its state at the press.
    const float dy = p.y - press.y;
    if (!curve || curve->numPoints < 2 || dy == 0 || !std::isfinite(dy) || !(cell.w > 0))
        return;
    Array& c = *curve;
    c.sortPoints(1);
    // An edge inside the curve gets a point of its own, so the move can stop exactly there. An
    // edge at or beyond the curve's ends needs none. The sort above makes the first and last
    // points the ends.
    if (left > c.Points[0].x)
        c.splitAt(left);
    if (right < c.Points[c.numPoints - 1].x)
        c.splitAt(right);
    // Splitting adds points, and the search for the edge points below depends on their order.
    c.sortPoints(1);
    const float firstX = c.Points[0].x, lastX = c.Points[c.numPoints - 1].x;

    // The column's edge points: the last point at the left edge (an existing jump stays outside the column)
    // and the first at the right edge. Two points at an edge already make its jump.
    int leftIndex = -1, rightIndex = -1, leftCount = 0, rightCount = 0;
    const int begin = c.rangeBegin(), end = c.rangeEnd();
    for (int i = begin; i < end; ++i) {
        // The exact comparison relies on the split point having the very x that was passed in.
        // Later matches overwrite earlier ones, which leaves the last point at this edge.
        if (c.Points[i].x == left)
            leftIndex = c.Points[i].getIndexUnsorted(), ++leftCount;
        if (c.Points[i].x == right) {
            if (rightCount == 0)
                rightIndex = c.Points[i].getIndexUnsorted();
            ++rightCount;
        }
    }
    // A lone point at an inner edge would move away and bend the curve outside the column, so a
    // copy has to stay behind at the old height. At the curve's first or last x there is nothing
    // outside to hold in place.
    const bool leftNeedsPoint = leftIndex >= 0 && leftCount == 1 && left > firstX && left < lastX;
    const bool rightNeedsPoint = rightIndex >= 0 && rightCount == 1 && right > firstX && right < lastX;
    // No point at an edge means the block reaches past the curve, so the end of the point range
    // takes its place.
    if (leftIndex < 0)
        leftIndex = begin;
    if (rightIndex < 0)
        rightIndex = end - 1;
    if (leftIndex > rightIndex || rightIndex >= c.numPoints)
        return;
    // Copied before the move to keep the old height. The flags are cleared so that the copies
    // neither join the selection nor pass for an end point.
    Point leftCopy = c.Points[leftIndex], rightCopy = c.Points[rightIndex];
    for (Point* q : { &leftCopy, &rightCopy })
        q->set(PointFlag_Selected | PointFlag_SegmentSelected | PointFlag_First | PointFlag_Last, false);

    // Replaces any earlier selection, since moveSelection has to act on the column's points and on
    // no others.
    for (int i = 0; i < c.numPoints; ++i) {
        const int u = c.Points[i].getIndexUnsorted();
        c.Points[i].set(PointFlag_Selected, u >= leftIndex && u <= rightIndex);
        c.Points[i].set(PointFlag_SegmentSelected, false);
    }
    c.moveSelection(2, { 0, dy });
    for (int i = 0; i < c.numPoints; ++i) {
        // Limits the moved points only: one at 0.9 lifted by 0.2 ends at 1.
        if (c.Points[i].has(PointFlag_Selected))
            c.Points[i].y = std::clamp(c.Points[i].y, 0.0f, 1.0f);
    }
    // The right copy goes in first, because an insertion at the left would shift rightIndex. Each
    // copy lands on the outer side of its moved point: an edge at height 0.4 moved by 0.2 ends as
    // 0.4 outside and 0.6 inside at the same x.
    if (rightNeedsPoint)
        c.insertPoint(rightCopy, rightIndex);
    if (leftNeedsPoint && leftIndex > 0)
        c.insertPoint(leftCopy, leftIndex - 1);
}

const char* UNO_Grid_Step_Tool::getHint(int hitCode, std::string& cursorName)
{
    if (hitCode != HitCode_Background)
        return Abstract_UNO_Edit::getHint(hitCode, cursorName);
    cursorName = "UnoSplineWave.GridStep";
    return "Click & drag: Draw horizontal Lines on Grid";
}

void UNO_Grid_Step_Tool::apply(vec2 p)
{
    // Replaces the block from the mouse handlers: the columns still run from the press to the
    // pointer, but the row is the pointer's alone, so the line follows the pointer.
    cell = snapToCells({ press.x, p.y }, p);
    if (!curve || !(cell.w > 0) || curve->numPoints <= 0)
        return;
    const float left = cell.x, right = cell.x + cell.w;
    const float lower = cell.y, upper = cell.y + cell.h;
    // In a row from 0.5 to 0.75, a pointer at 0.6 is 0.15 from the upper line and 0.1 from the
    // lower, so the level is 0.5. A tie goes to the upper line.
    const float level = std::fabs(upper - p.y) <= std::fabs(p.y - lower) ? upper : lower;
    Array& c = *curve;
    c.clearRange(left, right);
    c.sortPoints(1);
    int index = -1;
    // Keeps the last point at the left edge, so that points inserted after it lie on the inner
    // side of the jump.
    for (int i = c.rangeBegin(), e = c.rangeEnd(); i < e; ++i) {
        if (c.Points[i].x == left)
            index = c.Points[i].getIndexUnsorted();
    }
    if (index < 0 || index >= c.numPoints)
        return;
    // Both insertions use the same index and land after it, so the right point goes in first and
    // the left one then comes before it. A neighbour already at the level needs no extra point.
    if (index + 1 < c.numPoints && c.Points[index + 1].y != level)
        c.insertPoint(straightPoint(right, level), index);
    if (c.Points[index].y != level)
        c.insertPoint(straightPoint(left, level), index);
    c.sortPoints(1);
}

void appendToolHint(Abstract_UNO_Edit* tool, int hitKind, int code, std::vector<UNO_CursorHint>& hints)
{
    if (!tool)
        return;
    std::string cursorName;
    // The call also fills cursorName, so it has to run before the entry is built.
    if (const char* text = tool->getHint(hitKind, cursorName))
        hints.push_back({ text, code, cursorName });
}

// --- the controller ---

const char* const UNO_Shapes_EditController::kShapeTexts[12] = {
    "Curve ID = 1\nPX XY = '0/3F800000' OV = '3EAAAAAB/3EAAAAAB'\nPX XY = '3F800000/0' IV = '3F2AAAAB/3F2AAAAB'\n",
    "Curve ID = 1\nPX XY = '0/3F800000' OV = '3EBA0CFA/-80000000'\nPX XY = '3F800000/0' IV = '3F2F5B66/3F01B208'\n",
    "Curve ID = 1\nPX XY = '0/3F800000' OV = '3EBA0CFA/0'\nPX XY = '3F800000/0' IV = '3F22F983/3F800000'\n",
    "Curve ID = 1\nPX XY = '0/3F800000' OV = '3F000000/3F000000'\nPX XY = '3F000000/3F800000' IV = "
    "'3F000000/3F000000' OV = '3F000000/3F000000'\nPX XY = '3F000000/0' IV = '3F000000/3F000000' OV = "
    "'3F000000/3F000000'\nPX XY = '3F800000/0' IV = '3F000000/3F000000'\n",
    "Curve ID = 1\nPX XY = '0/3F800000' OV = '0/0'\nPX XY = '3F800000/0' IV = '0/3F800000'\n",
    "Curve ID = 1\nPX XY = '0/3F800000' OV = '0/3F800000'\nPX XY = '3F800000/0' IV = '3F800000/3F800000'\n",
    "Curve ID = 1\nPX XY = '0/3F800000' OV = '0/3EFE72D0' \nPX XY = '3F800000/0' IV = '3F000000/3F800000'\n",
    "Curve ID = 1\nPX XY = '0/3F800000' OV = '0/3F800000' \nPX XY = '3F800000/0' IV = '0/3F800000'\n",
    "Curve ID = 1\nPX XY = '0/0' OV = '3EBA0CFA/0'\nPX XY = '3F000000/3F800000' IV = '3F22F983/3F800000' OV = "
    "'3EBA0CFA/0'\nPX XY = '3F800000/0' IV = '3F22F983/3F800000'\n",
    "Curve ID = 1\nPX XY = '0/0' OV = '3F3F86A3/0'\nPX XY = '3F000000/3F800000' IV = '3F800000/3E8253C8' OV = "
    "'0/3F3ED61C'\nPX XY = '3F800000/0' IV = '3E80F2B8/3F800000'\n",
    "Curve ID = 1\nPX XY = '0/0' OV = '3E0B0AE4/3EFE66FE'\nPX XY = '3F000000/3F800000' IV = '3F00CC81/3F5D3D47' OV = "
    "'3E0F034C/3EFB05AE'\nPX XY = '3F800000/0' IV = '3F027D29/3F5C3F2D'\n",
    "Curve ID = 1\nPX XY = '0/0' OV = '3E80F2BA/3EFE72D0'\nPX XY = '3E800000/3F800000' IV = '3F00CC81/3F5D3D47' OV = "
    "'0/0'\nPX XY = '3F000000/3F000000' IV = '0/3F800000' OV = '3EAAAAAB/3EAAAAAB'\nPX XY = '3F400000/3F000000' IV "
    "= '3F2AAAAB/3F2AAAAB' OV = '0/0'\nPX XY = '3F800000/0' IV = '0/3F800000'\n",
};

// Gives the base a display before the first attach; it points into this object.
UNO_Shapes_EditController::UNO_Shapes_EditController(KT_ViewMan* viewMan)
    : UNO_Curve_BaseController(viewMan)
{
    currentDisplay = &view;
}

void UNO_Shapes_EditController::setupTools()
{
    setupToolChains();
    // One place tool serves all twelve codes; the shape it places depends on its shape pointer,
    // not on the mode.
    for (int code = ToolCode::Shape01; code <= ToolCode::Shape12; ++code)
        toolModes[code].setTool(HitCode_Background, &placeTool);
    toolModes[ToolCode::GridMoveY].setTool(HitCode_Background, &gridMoveYTool);
    toolModes[ToolCode::GridStep].setTool(HitCode_Background, &gridStepTool);
    shapes.clear();
    for (const char* text : kShapeTexts) {
        std::string message;
        // Added even when the message reports an error, so that an index still matches its code
        // counted from Shape01.
        shapes.push_back(curveFromQZM(text, message));
        if (message != "SUCCESS")
            debugPrint(KT_LogLevel::error, "shape text not read: %s", message.c_str());
    }
    // Chosen only after the last push_back, because placeTool.shape points into the vector and a
    // reallocation would leave it dangling.
    handleToolCode(ToolCode::Shape01, 1);
}

void UNO_Shapes_EditController::setupColours(KT_ViewMan* vm, KT_Colour* const* slots, int count)
{
    viewManager = vm;
    setupStyleColours(style, slots, count);
    const float* p = drawProperties;
    style.lineWidth = p[1];
    style.dotRadius = p[2];
    style.labelSize = p[3];
    style.labelX = p[4];
    style.labelY = p[5];
    style.labelAlignment = int(p[6]);
    style.lineOverflow = p[7];
    style.bandTop = p[8];
    style.bandBottom = p[9];
    style.regionSize = p[Prop_RegionSize];
    style.regionOffset = p[Prop_RegionOffset];
    style.regionHandleWidth = p[Prop_RegionHandleWidth];
    style.handleOffset = p[Prop_RegionHandleSpread];
    style.loopHandleL = loopHandleGraphics[0];
    style.loopHandleR = loopHandleGraphics[1];
    style.drawPoints = style.markSelection = style.drawHandles = false;
    // Loading again would bring back unturned shapes while shapesFlippedX and shapesFlippedY kept
    // their values. The style above is refreshed on every call.
    if (!initialised) {
        setupTools();
        initialised = true;
    }
}

void UNO_Shapes_EditController::attach(const KT_Rect& rect, Array* editCurve, Array*, float visibleStart,
                                       float visibleEnd)
{
    view.rect = rect;
    view.curve = editCurve;
    view.visibleStart = visibleStart;
    view.visibleEnd = visibleEnd;
    view.regionOffset = drawProperties[Prop_RegionOffset];
    view.regionSize = drawProperties[Prop_RegionSize];
    view.regionHandleSpread = drawProperties[Prop_RegionHandleSpread];
    view.regionHandleWidth = drawProperties[Prop_RegionHandleWidth];
    currentDisplay = &view;
    // The casts give the list a single element type. The tools keep the plain pointer, so attach
    // has to run again after the controller's grid is replaced.
    for (UNO_Grid_Based_Tool* tool : { static_cast<UNO_Grid_Based_Tool*>(&placeTool),
                                       static_cast<UNO_Grid_Based_Tool*>(&gridMoveYTool),
                                       static_cast<UNO_Grid_Based_Tool*>(&gridStepTool) })
        tool->setGrid(grid);
}

CurveDisplay* UNO_Shapes_EditController::getToolSet(vec2, ToolSet& out)
{
    out = toolModes[toolCode];
    return &view;
}

bool UNO_Shapes_EditController::collectContextMenu(vec2 viewPosition, std::vector<int>& codes,
                                                   std::map<int, std::string>& names)
{
    if (view.curve)
        UNO_EditSupport::deselectAll(*view.curve);
    UNO_Curve_BaseController::collectContextMenu(viewPosition, codes, names);
    for (int code : { ToolCode::Copy, ToolCode::CopySVG, ToolCode::Paste, ToolCode::Spacer, ToolCode::FlipX,
                      ToolCode::FlipY })
        codes.push_back(code);
    return true;
}

// Paints from back to front, with the cell highlight last, over the curve.
void UNO_Shapes_EditController::drawOverlay(KT_Context& context)
{
    namespace Paint = UNO_CurvePainters;
    if (style.background) {
        context.setColour(style.background);
        context.fillRect(view.rect);
    }
    Paint::drawLoopRegion(style, context, view);
    const float span = view.span();
    if (grid && view.rect.w > 0) {
        // Curve units per pixel: with 0 to 0.5 visible, a span of 1 and a width of 400 this is
        // 0.00125, so prepare gets 0.01. The grid is prepared before it is drawn.
        const float pixel = (view.visibleEnd - view.visibleStart) * span / view.rect.w;
        grid->prepare(8 * pixel, span);
        Paint::drawGrid(style, context, view, *grid);
    }
    Paint::drawCurveSegments(style, context, view, -1, -1);
    KT_Rect cells;
    if (activeTool && activeTool->getSelectionRect(cells) && span > 0) {
        const float x0 = view.viewX(cells.x, span), x1 = view.viewX(cells.x + cells.w, span);
        // Curve y grows upwards and view y downwards, so the block's upper edge, y + h, gives the
        // rectangle's top.
        const float yTop = view.viewY(cells.y + cells.h), yBottom = view.viewY(cells.y);
        context.setColourRGBA8(kCellHighlightColour);
        context.fillRect({ x0, yTop, x1 - x0, yBottom - yTop });
    }
}

bool UNO_Shapes_EditController::handleToolCode(int code, int value)
{
    UNO_Curve_BaseController::handleToolCode(code, value);
    if (code >= ToolCode::Shape01 && code <= ToolCode::Shape12) {
        // Shape03, for example, gives index 2.
        const size_t index = size_t(code - ToolCode::Shape01);
        if (index < shapes.size()) {
            placeTool.shape = &shapes[index];
            debugPrint("setting PlaceTool to this\n%s", shapes[index].curveToText(false, 1).c_str());
        } else {
            debugPrint("No Shape No %d", int(index));
        }
    }
    // 128 equals ToolCode::Count, so codes in the enum go on to the switch. If the enum grew, its
    // codes from 128 on would not get there.
    if (code >= 128)
        return true;
    // Turns the stored shapes in place, so a repeated request with the same value has to return
    // early: a second flip would undo the first. The vector keeps its size, and placeTool.shape
    // stays valid.
    auto flipAll = [this](bool on, bool& state, bool vertical) {
        if (on == state)
            return;
        for (Array& shape : shapes) {
            if (vertical)
                shape.flipSelectionY();
            else
                shape.mirrorSelectionX();
        }
        iconsOutdated = true;
        state = on;
    };
    switch (code) {
    case ToolCode::ShapeAutoFlip: placeTool.autoFlip = value > 0; break;
    case ToolCode::ShapeFlipY: flipAll(value > 0, shapesFlippedY, true); break;
    case ToolCode::ShapeFlipX: flipAll(value > 0, shapesFlippedX, false); break;
    default: break;
    }
    return true;
}

void UNO_Shapes_EditController::updatePaletteItems(std::vector<UNO_PaletteItemState>& items)
{
    UNO_Curve_BaseController::updatePaletteItems(items);
    for (UNO_PaletteItemState& item : items) {
        auto set = [&item](bool active) { item.stateful = item.enabled = true, item.active = active; };
        switch (item.id) {
        // Marked as usable only; whether they are active stays as the base set it.
        case ToolCode::GX:
        case ToolCode::GY: item.stateful = item.enabled = true; break;
        case ToolCode::ShapeAutoFlip: set(placeTool.autoFlip); break;
        case ToolCode::ShapeFlipX: set(shapesFlippedX); break;
        case ToolCode::ShapeFlipY: set(shapesFlippedY); break;
        default: break;
        }
    }
}
