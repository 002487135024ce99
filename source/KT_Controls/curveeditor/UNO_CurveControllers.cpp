/*
 * Turns view events into edits of a curve. A mouse event asks getToolSet for the display and its
 * tools, then computeMouseParameters for what lies under the position. mouseDown picks one tool
 * from that hit and keeps it in activeTool, with a copy of the curve in snapshot, and mouseDrag
 * and mouseUp go on with that tool, so a refused press leaves them nothing to edit. A context
 * click keeps its own hit in contextParams, which prepareOperation hands to the one-shot
 * operations run by tool code. Operations can be found only after setupToolChains has registered
 * them.
 */
#include "UNO_CurveControllers.h"

#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_UnorderedSpline.h"
#include "KT_ViewMan.h"
#include "UNO_CurveCommands.h"
#include "UNO_Function_Tool.h"
#include "UNO_Grid.h"
#include "UNO_SelectionTools.h"
#include "UNO_ToolCode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

using namespace UnoSpline;
namespace Cmd = UNO_CurveCommands;

namespace {
using Tool = UNO_Function_Tool;
// Measured in view pixels and inclusive, so the pull of the grid feels the same at any zoom: a
// grid line drawn at x 200 catches the mouse from 195 to 205.
constexpr float kSnapPixels = 5;
// Margin around the display in which a press still counts, so end points on the border can be
// grabbed from outside: a rect from x 100 with width 300 takes presses from 80 to 420.
constexpr float kOutsidePixels = 20;

bool validPoint(const Array* c, int i)
{
    return c && i >= 0 && i < c->numPoints;
}

/** The region tool's drag ends from a region hit code; another code is logged. */
void takeRegionCode(UNO_Region_Tool& tool, int code)
{
    // A refused code is only logged; the callers carry on with the tool as it is.
    if (!tool.setRegionCode(code))
        debugPrint(KT_LogLevel::warning, "unknown tool for region thing");
}
} // namespace

// Registers no tools here: setupToolChains is virtual, and a call from a constructor would reach
// only the base version.
UNO_Curve_BaseController::UNO_Curve_BaseController(KT_ViewMan* viewMan)
    : viewManager(viewMan)
{
}

// Defined here because the header only forward-declares UNO_Function_Tool, and the unique_ptrs in
// operations need the complete type to delete it.
UNO_Curve_BaseController::~UNO_Curve_BaseController() = default;

UNO_Function_Tool* UNO_Curve_BaseController::addOperation(int code, std::unique_ptr<UNO_Function_Tool> tool)
{
    auto& slot = operations[code];
    // The assignment deletes the tool stored before under this code, so pointers to it from
    // addOperation or findOperation end here.
    slot = std::move(tool);
    return slot.get();
}

UNO_Function_Tool* UNO_Curve_BaseController::findOperation(int code) const
{
    // Looks up with find because operator[] would add an empty entry for every code asked about.
    const auto found = operations.find(code);
    return found == operations.end() ? nullptr : found->second.get();
}

void UNO_Curve_BaseController::setupToolChains()
{
    // The lambdas keep this pointer by value: a manager set later by setupColours reaches these
    // commands only when they are registered again.
    KT_ViewMan* vm = viewManager;
    addOperation(ToolCode::FlipY, std::make_unique<Tool>(Tool::RunMode_PointOrSelection, Cmd::flipY, Tool::Condition()));
    addOperation(ToolCode::FlipX, std::make_unique<Tool>(
                                      Tool::RunMode_EachRun, [](Array* a) { if (a) a->mirrorSelectionX(); }, Tool::Condition()));
    addOperation(ToolCode::Copy, std::make_unique<Tool>(
                                     Tool::RunMode_WholeCurve, [vm](Array* a) { Cmd::copy(vm, a); }, 'c', Tool::Mod_Command));
    addOperation(ToolCode::CopySVG,
                 std::make_unique<Tool>(Tool::RunMode_WholeCurve, [vm](Array* a) { Cmd::copySvg(vm, a); }, Tool::Condition()));
    // Capturing this holds because the controller owns the tool and cannot be copied, so the
    // lambda never outlives or changes its controller.
    addOperation(ToolCode::Paste, std::make_unique<Tool>(
                                      Tool::RunMode_WholeCurve, [vm, this](Array* a) { Cmd::paste(vm, this, a); },
                                      [vm, this](Array* a) { return Cmd::canPaste(vm, this, a); }, 'v',
                                      Tool::Mod_Command));
}

void UNO_Curve_BaseController::setupColours(KT_ViewMan* vm, KT_Colour* const*, int)
{
    viewManager = vm;
}

KT_Colour* UNO_Curve_BaseController::pickColour(KT_Colour* const* slots, int count, int slot, const char* name) const
{
    // An index beyond the ports passed in counts as a port that is not set, so a shorter colour
    // table still works. The result is null when there is no view manager to ask by name.
    if (slots && slot < count && slots[slot])
        return slots[slot];
    return viewManager ? viewManager->findColour(name) : nullptr;
}

void UNO_Curve_BaseController::setupStyleColours(UNO_DrawStyle& style, KT_Colour* const* slots, int count) const
{
    auto pick = [&](int slot, const char* name) { return pickColour(slots, count, slot, name); };
    style.line = pick(7, "green");
    style.lineSelected = pick(8, "orange");
    style.lineHover = pick(9, "white");
    style.background = pick(0, "grey60");
    style.dot = pick(4, "green");
    style.dotHover = pick(8, "orange");
    style.dotSelected = pick(5, "orange");
    style.knots = pick(11, "trans white");
    // Must be set before gridThick, and that before gridBand, since each falls back on the one
    // above. When neither "grey20" nor "black" is known and their ports are empty, both end up
    // with the grid colour.
    style.grid = pick(2, "grey");
    // A grid colour the view manager does not know takes the one before it.
    style.gridThick = pick(19, "grey20");
    if (!style.gridThick)
        style.gridThick = style.grid;
    style.gridBand = pick(21, "black");
    if (!style.gridBand)
        style.gridBand = style.gridThick;
    style.gridLabel = pick(19, "grey20");
    style.regionBack = pick(22, "grey");
    style.regionSelect = pick(23, "grey20");
    style.regionLine = pick(24, "black");
}

// The base uses only the rect, and only once a display has been chosen; curves and visible range
// are left to overrides.
void UNO_Curve_BaseController::attach(const KT_Rect& rect, Array*, Array*, float, float)
{
    if (currentDisplay)
        currentDisplay->rect = rect;
}

CurveDisplay* UNO_Curve_BaseController::getToolSet(vec2, ToolSet& out)
{
    // operator[] stores a default ToolSet when the current code has no entry, so out is
    // overwritten in every case and the code counts as a tool mode from then on.
    out = toolModes[toolCode];
    return currentDisplay;
}

UnoSpline::Array* UNO_Curve_BaseController::getEditedCurve()
{
    return currentDisplay ? currentDisplay->curve : nullptr;
}

UnoSpline::Array* UNO_Curve_BaseController::getCurveAt(vec2 viewPosition)
{
    ToolSet set;
    CurveDisplay* display = getToolSet(viewPosition, set);
    return display ? display->curve : nullptr;
}

void UNO_Curve_BaseController::refreshSegmentFlags(Array* curve)
{
    if (!curve)
        return;
    // Sorting comes first because a segment flag depends on which point is next. Indexes taken
    // before the call may name other points after it.
    curve->sortPoints(1);
    UNO_EditSupport::refreshSegmentFlags(*curve);
}

void UNO_Curve_BaseController::deselect(Array& curve, int index)
{
    UNO_EditSupport::applySelectOp(curve, index, 2);
}

void UNO_Curve_BaseController::setPointValueHint(vec2 p, bool plain)
{
    // Limits the position before the grid converts it, so the limits apply to curve units and not
    // to the displayed ones: (-0.2, 1.3) is converted as (0, 1).
    p = { std::max(p.x, 0.0f), std::clamp(p.y, 0.0f, 1.0f) };
    int whole = 0;
    // With plain set the grid gets no place for the whole unit, so whole stays 0 and no prefix is
    // written. Otherwise a whole of 3 with (0.5, 0.25) gives "3.0.500000|0.250000".
    if (grid)
        p = grid->displayValue(plain ? nullptr : &whole, p);
    std::string text = whole != 0 ? std::to_string(whole) + "." : std::string();
    text.append(KT_STD::DecimalText(p.x, 6).view()).append("|").append(KT_STD::DecimalText(p.y, 6).view());
    // The hint's cell is fixed; a point far off the grid shows the start of its text.
    std::snprintf(valueText, sizeof valueText, "%.*s", int(sizeof valueText - 1), text.c_str());
    std::snprintf(valueLabel, sizeof valueLabel, "%s", "Point");
}

bool UNO_Curve_BaseController::getValueHint(char* label, char* value)
{
    if (valueLabel[0] == 0)
        return false;
    // The sizes are those of the members, since sizeof on the parameters would give the size of a
    // pointer; the caller must provide 64 bytes for each text.
    std::snprintf(label, sizeof valueLabel, "%s", valueLabel);
    std::snprintf(value, sizeof valueText, "%s", valueText);
    return true;
}

void UNO_Curve_BaseController::curvePositions(vec2 view, vec2& unsnapped, vec2& snapped) const
{
    // Both results start at the origin, which is what callers get when there is no display.
    unsnapped = snapped = { 0, 0 };
    if (!currentDisplay)
        return;
    const CurveDisplay& d = *currentDisplay;
    const float span = d.span();
    unsnapped = d.toCurve(view, span);
    snapped = unsnapped;
    // A position that is not finite is passed on unsnapped, so callers that store or show it test
    // isFinite themselves.
    if (!grid || !(snapX || snapY) || !UNO_EditSupport::isFinite(unsnapped))
        return;
    // The grid proposes a point in curve units, but the distance is judged on screen and for each
    // axis alone. With the mouse 4 pixels from a vertical line and 9 from a horizontal one, x
    // snaps and y keeps its value.
    const vec2 g = grid->snap(snapX, snapY, unsnapped);
    // A curve without x extent has no place on screen to measure the x distance in.
    if (snapX && span > 0 && std::fabs(d.viewX(g.x, span) - view.x) <= kSnapPixels)
        snapped.x = g.x;
    if (snapY && std::fabs(d.viewY(g.y) - view.y) <= kSnapPixels)
        snapped.y = g.y;
}

void UNO_Curve_BaseController::prepareOperation(Abstract_UNO_Edit& tool)
{
    tool.curve = getEditedCurve();
    tool.setPointIndex(contextParams.pointIndex);
    // A click on a point also lies on the segments that meet there; the point is what was clicked, and a
    // one-shot command keeps a single clicked index that the segment would overwrite.
    if (!contextParams.hitPoint)
        tool.setSegment(contextParams.segmentStart, contextParams.segmentEnd, contextParams.segmentT);
    // The morph vector wins over a handle when both are hit; side 4 is the number that marks it,
    // as in hoverKind.
    if (contextParams.hitMorphVector)
        tool.setHandle(contextParams.morphVectorIndex, 4);
    else if (contextParams.hitHandle)
        tool.setHandle(contextParams.handleIndex, contextParams.handleSide);
}

// Value 0 only asks whether the code is a mode; any other value also makes it current. Modes other
// than the three Move ones leave the axis lock as the last Move mode set it.
bool UNO_Curve_BaseController::selectToolMode(int code, int value)
{
    if (toolModes.find(code) == toolModes.end())
        return false;
    if (value != 0) {
        toolCode = code;
        if (code == ToolCode::MoveY)
            allowX = false, allowY = true;
        else if (code == ToolCode::MoveX)
            allowX = true, allowY = false;
        else if (code == ToolCode::MoveXY)
            allowX = allowY = true;
    }
    return true;
}

bool UNO_Curve_BaseController::handleToolCode(int code, int value)
{
    if (code > 127)
        return true;
    if (selectToolMode(code, value))
        return true;
    // Comes before the lookup, so value 0 runs nothing and answers true even for a code that has
    // no operation.
    if (value == 0)
        return true;
    UNO_Function_Tool* tool = findOperation(code);
    if (!tool || !currentDisplay || !getEditedCurve())
        return false;
    // The tool must have its curve and hit before mouseDown, which is the whole run of a one-shot
    // command; no drag or release follows. It gets the unsnapped position, so the grid does not
    // shift the place that was clicked.
    prepareOperation(*tool);
    vec2 unsnapped, snapped;
    curvePositions(downPosition, unsnapped, snapped);
    tool->mouseDown(unsnapped);
    return getEditedCurve() != nullptr;
}

bool UNO_Curve_BaseController::isToolCodeActive(int code, int value)
{
    if (code > 127)
        return true;
    if (selectToolMode(code, value))
        return true;
    UNO_Function_Tool* tool = findOperation(code);
    // Unlike in handleToolCode, a code without an operation answers true here.
    if (!tool || value == 0)
        return true;
    // Before any event has reached the controller there is no display to place the last click on.
    if (!currentDisplay || !getEditedCurve())
        return false;
    // Prepared just as for a run, so the condition judges the same curve, hit and position the
    // command would work on.
    prepareOperation(*tool);
    vec2 unsnapped, snapped;
    curvePositions(downPosition, unsnapped, snapped);
    return tool->isEnabled(unsnapped);
}

void UNO_Curve_BaseController::updatePaletteItems(std::vector<UNO_PaletteItemState>& items)
{
    for (UNO_PaletteItemState& item : items) {
        // Modes are tested before operations, in the same order as handleToolCode. An item that is
        // neither keeps the values it came with, so an override can fill it in.
        if (toolModes.find(item.id) != toolModes.end()) {
            item.stateful = true;
            item.enabled = true;
            item.active = item.id == toolCode;
        } else if (findOperation(item.id)) {
            item.stateful = false;
            item.enabled = true;
            item.active = false;
        }
    }
}

bool UNO_Curve_BaseController::collectContextMenu(vec2 view, std::vector<int>&, std::map<int, std::string>&)
{
    // Kept even when no display answers; the display and the hit of the previous context click
    // then stay in force.
    downPosition = view;
    ToolSet set;
    if (CurveDisplay* display = getToolSet(view, set)) {
        currentDisplay = display;
        contextParams = computeMouseParameters(*display, view);
    }
    return false;
}

// Holds the locked axis at the press position and clears its movement, so tools that read
// positions and tools that read deltas are both held. After a press at (100, 50) with x locked, a
// drag to (130, 90) becomes (100, 90) with dx 0. At most one axis is held, x before y.
void UNO_Curve_BaseController::applyAxisLock(vec2& view, float* dx, float* dy) const
{
    if (!allowX) {
        view.x = downPosition.x;
        if (dx)
            *dx = 0;
    } else if (!allowY) {
        view.y = downPosition.y;
        if (dy)
            *dy = 0;
    }
}

// The first match wins, in the order handle, morph vector, region, point, segment, background.
// Points come before segments because a click on a point also lies on the segments that meet
// there.
bool UNO_Curve_BaseController::mouseDown(vec2 view, bool shift, bool control, bool option)
{
    valueLabel[0] = valueText[0] = 0;
    hoverKind = 0;
    downPosition = view;
    segmentDrag = false;
    ToolSet set;
    CurveDisplay* display = getToolSet(view, set);
    // Cleared before the first return, so drags after a refused press do not continue the previous
    // gesture.
    activeTool = nullptr;
    if (!display || !display->curve)
        return false;
    // Must be set before curvePositions, which converts on currentDisplay.
    currentDisplay = display;
    mouseParams = computeMouseParameters(*display, view);
    refreshSegmentFlags(display->curve);
    const KT_Rect& r = display->rect;
    // Written as a negated inside test so that a NaN coordinate, which fails every comparison, is
    // refused too.
    if (!(view.x >= r.x - kOutsidePixels && view.x <= r.x + r.w + kOutsidePixels && view.y >= r.y - kOutsidePixels
          && view.y <= r.y + r.h + kOutsidePixels))
        return false;
    vec2 unsnapped, snapped;
    curvePositions(view, unsnapped, snapped);
    Array& c = *display->curve;
    const MouseParameters& hit = mouseParams;

    // Every gesture: the tool becomes active on the display's curve, with the snapshot when it restores.
    auto begin = [&](Abstract_UNO_Edit& tool) {
        // Called after the selection has been changed and before the tool's mouseDown. The
        // snapshot thus holds the new selection but none of the tool's edits, and restoring it in
        // a drag does not undo the click's selection.
        activeTool = &tool;
        tool.curve = &c;
        if (tool.restoresBeforeDrag())
            snapshot = c;
    };
    auto position = [&](Abstract_UNO_Edit& tool) { return tool.snapsOnDown() ? snapped : unsnapped; };

    if (Abstract_UNO_Edit* tool = set.toolFor(HitCode_Handle); tool && hit.hitHandle) {
        begin(*tool);
        tool->setModifiers(shift, option);
        tool->setHandle(hit.handleIndex, hit.handleSide);
        tool->mouseDown(unsnapped);
        return true;
    }
    if (Abstract_UNO_Edit* tool = set.toolFor(HitCode_MorphVector); tool && !control) {
        // A click on the point itself also takes hold of its morph vector. Holding control skips
        // this branch, which leaves the point to the point tool further down.
        const int index = hit.hitMorphVector ? hit.morphVectorIndex : hit.pointIndex;
        if (index >= 0) {
            // End points are refused outright: the press ends here and does not fall through to
            // the point or segment tool.
            if (!validPoint(&c, index) || c.Points[index].has(PointFlag_First) || c.Points[index].has(PointFlag_Last)) {
                activeTool = nullptr;
                return false;
            }
            begin(*tool);
            tool->setModifiers(shift, option);
            tool->setHandle(index, 4);
            tool->mouseDown(unsnapped);
            return true;
        }
    }
    if (hit.hitRegion) {
        debugPrint("MouseParameters.hitRegion!!!");
        // Without shared tools the press falls through to the point, segment and background cases.
        if (!sharedTools)
            debugPrint("sharedTools == nullptr");
        else {
            UNO_Region_Tool& tool = sharedTools->regionTool;
            takeRegionCode(tool, hit.regionCode);
            begin(tool);
            tool.setModifiers(shift, option);
            tool.mouseDown(position(tool));
            return true;
        }
    }
    if (Abstract_UNO_Edit* tool = set.toolFor(HitCode_Point); tool && hit.hitPoint && validPoint(&c, hit.pointIndex)) {
        const int i = hit.pointIndex;
        const bool selected = c.Points[i].has(PointFlag_Selected);
        // Shift on a selected point only removes it from the selection; with no active tool, a
        // drag that follows moves nothing.
        if (selected && shift) {
            deselect(c, i);
            activeTool = nullptr;
            return false;
        }
        // A plain click on a selected point keeps the whole group for the tool. With 2, 3 and 4
        // selected on an open curve, a click on 3 keeps all three, a click on 6 leaves only 6, and
        // shift with 6 adds it.
        if (!selected && !shift)
            UNO_EditSupport::deselectAll(c);
        UNO_EditSupport::applySelectOp(c, i, 0);
        begin(*tool);
        tool->setModifiers(shift, option);
        tool->setPointIndex(i);
        tool->mouseDown(position(*tool));
        // Checked again because the tool's mouseDown may have changed the number of points.
        if (validPoint(&c, i))
            setPointValueHint(c.Points[i].position());
        return true;
    }
    if (Abstract_UNO_Edit* tool = set.toolFor(HitCode_Segment); tool && hit.hitSegment) {
        begin(*tool);
        tool->setModifiers(shift, option);
        tool->setSegment(hit.segmentStart, hit.segmentEnd, hit.segmentT);
        tool->mouseDown(position(*tool));
        segmentDrag = true;
        return true;
    }
    Abstract_UNO_Edit* tool = set.toolFor(HitCode_Background);
    if (!tool) {
        activeTool = nullptr;
        return false;
    }
    // Comes after the tool check, so a click that no background tool serves leaves the selection
    // alone.
    if (!shift)
        UNO_EditSupport::deselectAll(c);
    begin(*tool);
    tool->setModifiers(shift, option);
    tool->mouseDown(position(*tool));
    return true;
}

void UNO_Curve_BaseController::mouseDrag(vec2 view, float dx, float dy)
{
    valueLabel[0] = valueText[0] = 0;
    if (!activeTool || !activeTool->curve || !currentDisplay)
        return;
    Abstract_UNO_Edit& tool = *activeTool;
    // The lock acts on the view position, so it must come before the conversion to curve units.
    if (tool.honoursAxisLock())
        applyAxisLock(view, &dx, &dy);
    // Each step starts again from the state at the press; without this, the change of one step
    // would be applied on top of the one before.
    if (tool.restoresBeforeDrag())
        *tool.curve = snapshot;
    vec2 unsnapped, snapped;
    curvePositions(view, unsnapped, snapped);
    // A tool that snaps on the press snaps during the drag as well, so its start and its current
    // position lie on the same grid.
    const vec2 position = tool.snapsOnDown() || tool.snapsOnDrag() ? snapped : unsnapped;
    tool.mouseDrag(position);
    tool.dragDelta(dx, dy);
    tool.curve->sanitize();
    // Shows the position handed to the tool, which need not be where a point ended up.
    if (UNO_EditSupport::isFinite(position))
        setPointValueHint(position);
}

void UNO_Curve_BaseController::mouseUp(vec2 view, bool dragged)
{
    if (activeTool && activeTool->curve) {
        Abstract_UNO_Edit& tool = *activeTool;
        // A tool that completes on a click did its work in mouseDown, so a release without a drag
        // is not passed to it. The snapshot is not restored here: the release builds on the result
        // of the last drag step.
        if (dragged || !tool.completesOnClick()) {
            if (tool.honoursAxisLock())
                applyAxisLock(view, nullptr, nullptr);
            vec2 unsnapped, snapped;
            curvePositions(view, unsnapped, snapped);
            tool.mouseUp(unsnapped);
        }
        tool.curve->sanitize();
    }
    mouseParams = MouseParameters();
}

void UNO_Curve_BaseController::doubleClick(vec2 view)
{
    valueLabel[0] = valueText[0] = 0;
    ToolSet set;
    CurveDisplay* display = getToolSet(view, set);
    if (!display || !display->curve)
        return;
    currentDisplay = display;
    mouseParams = computeMouseParameters(*display, view);
    Array& c = *display->curve;
    vec2 unsnapped, snapped;
    curvePositions(view, unsnapped, snapped);
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires. With a
    // span of 1, a click at (1.2, -0.1) becomes (1, 0).
    const vec2 p { std::clamp(unsnapped.x, 0.0f, std::max(0.0f, display->span())), std::clamp(unsnapped.y, 0.0f, 1.0f) };
    const MouseParameters& hit = mouseParams;
    if (set.toolFor(HitCode_Handle) && hit.hitHandle) {
        debugPrint("TODO: implement double click for handles");
    } else if (set.toolFor(HitCode_MorphVector) && hit.hitMorphVector) {
        debugPrint("TODO: implement double click for MorphVector");
    } else if (set.toolFor(HitCode_Point) && hit.hitPoint) {
        const int i = hit.pointIndex;
        // The first and the last point hold the curve's ends.
        if (i >= 1 && i < c.numPoints - 1 && !c.Points[i].has(PointFlag_Last)) {
            c.removePoint(i);
            refreshSegmentFlags(&c);
            c.sanitize();
        }
    } else if (set.toolFor(HitCode_Segment) && hit.hitSegment) {
        debugPrint("TODO: implement double click for Segment");
    } else if (set.toolFor(HitCode_Background) && hit.hitBackground && UNO_EditSupport::isFinite(p)) {
        // splitAt answers only whether it split, so the point is then searched by its exact x and
        // moved to the clicked height. Exact equality keeps a close neighbour from being moved; of
        // several points at that x, the first one is taken.
        if (c.splitAt(p.x)) {
            for (int i = 0; i < c.numPoints; ++i) {
                if (c.Points[i].x == p.x) {
                    c.Points[i].y = p.y;
                    break;
                }
            }
        }
        refreshSegmentFlags(&c);
        c.sanitize();
    }
}

bool UNO_Curve_BaseController::mouseMoved(vec2 view, vec2& hoverPosition)
{
    valueLabel[0] = valueText[0] = 0;
    hoverPosition = view;
    ToolSet set;
    CurveDisplay* display = getToolSet(view, set);
    if (!display)
        return false;
    currentDisplay = display;
    mouseParams = computeMouseParameters(*display, view);
    // The curve is compared as well as the index: going from point 3 of one curve to point 3 of
    // another must redraw.
    bool changed = display->curve != hoverCurve;
    hoverCurve = display->curve;
    const MouseParameters& hit = mouseParams;
    // Compares before it stores and only ever adds to changed, so a change of curve found earlier
    // is not lost.
    auto setHover = [&](int index, int start, int end, int kind) {
        changed = changed || hoverIndex != index || hoverSegmentStart != start || hoverSegmentEnd != end
            || hoverKind != kind;
        hoverIndex = index, hoverSegmentStart = start, hoverSegmentEnd = end, hoverKind = kind;
    };
    if (set.toolFor(HitCode_Handle) && hit.hitHandle) {
        hoverPosition = hit.hitPosition;
        hoverIndex = hit.handleIndex;
        hoverKind = hit.handleSide;
        return true;
    }
    if (set.toolFor(HitCode_MorphVector) && hit.hitMorphVector) {
        hoverPosition = hit.hitPosition;
        changed = changed || hoverIndex != hit.morphVectorIndex || hoverKind != 4;
        hoverIndex = hit.morphVectorIndex;
        hoverKind = 4;
        return changed;
    }
    if (hit.hitRegion) {
        if (sharedTools) {
            takeRegionCode(sharedTools->regionTool, hit.regionCode);
            hoverIndex = -1;
            hoverKind = hit.regionCode;
            return true;
        }
        debugPrint("sharedTools == nullptr");
    }
    if (set.toolFor(HitCode_Point) && hit.hitPoint) {
        hoverPosition = hit.hitPosition;
        if (hoverIndex != hit.pointIndex || hoverKind != 1) {
            setHover(hit.pointIndex, -1, -1, 1);
            if (validPoint(display->curve, hit.pointIndex))
                setPointValueHint(display->curve->Points[hit.pointIndex].position());
        }
        return changed;
    }
    if (set.toolFor(HitCode_Segment) && hit.hitSegment) {
        setHover(-1, hit.segmentStart, hit.segmentEnd, 5);
        return changed;
    }
    // Nothing is under the mouse: the old mark is dropped, and a redraw is asked for only if there
    // was one or the curve changed.
    setHover(-1, -1, -1, 0);
    return changed;
}

const std::vector<UNO_CursorHint>& UNO_Curve_BaseController::getCursors(vec2 view)
{
    // The caller gets a reference to this member, so the list it holds is emptied by the next
    // call.
    cursorHints.clear();
    ToolSet set;
    CurveDisplay* display = getToolSet(view, set);
    if (!display)
        return cursorHints;
    mouseParams = computeMouseParameters(*display, view);
    const MouseParameters& hit = mouseParams;
    // The same priority as in mouseDown, so the cursor announces the tool a press would start.
    const struct {
        int code;
        bool hit;
        int cursor;
    } order[] = {
        { HitCode_Handle, hit.hitHandle, 10 }, { HitCode_MorphVector, hit.hitMorphVector, 11 },
        { HitCode_Region, hit.hitRegion, 15 }, { HitCode_Point, hit.hitPoint, 8 },
        { HitCode_Segment, hit.hitSegment, 9 }, { HitCode_Background, hit.hitBackground, 14 },
    };
    for (const auto& candidate : order) {
        Abstract_UNO_Edit* tool = set.toolFor(candidate.code);
        if (!candidate.hit || !tool)
            continue;
        std::string name;
        if (const char* text = tool->getHint(candidate.code, name))
            cursorHints.push_back({ text, candidate.cursor, name });
        // The first hit that has a tool ends the search even if the tool offers no hint, and the
        // list then stays empty. Over a point lying on a segment, only the point's tool is asked.
        break;
    }
    return cursorHints;
}
