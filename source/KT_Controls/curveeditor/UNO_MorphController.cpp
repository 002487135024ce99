/*
 * Morphs an edit curve into a target curve and paints both together with the blend between them.
 * attach() lays out the frames and hands the curves to the shared morphData; drawOverlay() then
 * picks the logic named by the edit curve, prepares its matches and fills result for the current
 * position. Drags without an active tool change that position, while the morph-vector tool writes
 * straight into the edit curve's points. Tool codes store morph type and eases in the edit curve,
 * where the next paint or attach() reads them.
 */
#include "UNO_MorphController.h"

#include "KT_Context.h"
#include "KT_Log.h"
#include "UNO_Function_Tool.h"
#include "UNO_SelectionTools.h"
#include "UNO_ToolCode.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace UnoSpline;

namespace {

constexpr uint32_t kMatchColour = 0x00FFFF80;
constexpr int kFallbackLogic = 4;

bool validPoint(const Array* c, int i)
{
    return c && i >= 0 && i < c->numPoints;
}

} // namespace

// --- the morph-vector tool ---

const char* UNO_MorphVector_Tool::getHint(int hitCode, std::string& cursorName)
{
    if (hitCode == HitCode_Point) {
        cursorName = "UnoSplineWave.MorphVector";
        return "Click: Add or delete MorphVector. Right-click & drag: Move point.";
    }
    if (hitCode == HitCode_MorphVector) {
        cursorName = "System.PointingHand";
        return "Click: Move MorphVector.";
    }
    return Abstract_UNO_Edit::getHint(hitCode, cursorName);
}

bool UNO_MorphVector_Tool::validIndex() const
{
    return validPoint(curve, index);
}

void UNO_MorphVector_Tool::moveVector(vec2 p)
{
    if (!validIndex() || !UNO_EditSupport::isFinite(p))
        return;
    const float extent = UNO_EditSupport::xSpan(*curve);
    // The inner max keeps the upper bound from dropping below 0, for which std::clamp is
    // undefined. With an extent of 1, a pointer at (1.3, -0.2) stores (1, 0).
    curve->Points[index].MV = { std::clamp(p.x, 0.0f, std::max(0.0f, extent)), std::clamp(p.y, 0.0f, 1.0f) };
}

bool UNO_MorphVector_Tool::mouseDown(vec2 p)
{
    debugPrint("UNO_MorphVector_Tool MouseDown");
    if (validIndex())
        curve->Points[index].set(PointFlag_HasMV, true);
    moveVector(p);
    return true;
}

bool UNO_MorphVector_Tool::mouseDrag(vec2 p)
{
    debugPrint("UNO_MorphVector_Tool MouseDrag");
    moveVector(p);
    return true;
}

bool UNO_MorphVector_Tool::mouseUp(vec2)
{
    if (!validIndex())
        return false;
    Point& point = curve->Points[index];
    // The comparison is exact: the vector goes only if the stored, already clamped MV equals the
    // point in both coordinates.
    if (point.MV.x == point.x && point.MV.y == point.y) {
        point.set(PointFlag_HasMV, false);
        return true;
    }
    return false;
}

bool UNO_MorphVector_Tool::completesOnClick()
{
    // setHandle() and mouseDown() turn the flag on, so a click without a drag has to clear it
    // again; MV itself keeps its value.
    if (validIndex())
        curve->Points[index].set(PointFlag_HasMV, false);
    return true;
}

void UNO_MorphVector_Tool::setHandle(int i, int which)
{
    debugPrint("UNO_MorphVector_Tool setHandle %d %d", i, which);
    // The index is stored unchecked; validIndex() is asked before each use, so -1 or an index past
    // the end has no effect.
    index = i;
    if (validIndex())
        curve->Points[index].set(PointFlag_HasMV, true);
}

// --- the controller ---

UNO_Curve_MorphController::UNO_Curve_MorphController(KT_ViewMan* viewMan)
    : UNO_Curve_BaseController(viewMan)
    , morphData(std::make_unique<UNO_MorphLogic::morphData>())
{
    // All five logics work on the one block owned by morphData, so drawOverlay() can switch logic
    // without moving data. logicFor() is dereferenced unchecked here, so the loop must stay within
    // 0..4.
    for (int type = 0; type <= 4; ++type)
        logicFor(type)->setMorphData(morphData.get());
    currentDisplay = &editView;
}

UNO_Curve_MorphController::~UNO_Curve_MorphController() = default;

UNO_MorphLogic* UNO_Curve_MorphController::logicFor(int type) const
{
    // The logics are members of the controller: callers must not delete the pointer or keep it
    // longer than the controller lives.
    auto* self = const_cast<UNO_Curve_MorphController*>(this);
    switch (type) {
    case 0: return &self->crossfade;
    case 1: return &self->pointByPoint;
    case 2: return &self->closestX;
    case 3: return &self->closestXY;
    case 4: return &self->peaksAndValleys;
    default: return nullptr;
    }
}

void UNO_Curve_MorphController::setupColours(KT_ViewMan* vm, KT_Colour* const* slots, int count)
{
    viewManager = vm;
    auto pick = [&](int slot, const char* name) { return pickColour(slots, count, slot, name); };
    KT_Colour* shadow = pick(10, "grey");
    KT_Colour* line = pick(7, "green");
    KT_Colour* background = pick(0, "grey60");
    UNO_DrawStyle grids;
    setupStyleColours(grids, slots, count);
    for (UNO_DrawStyle* style : { &shadowStyle, &resultStyle }) {
        *style = UNO_DrawStyle();
        KT_Colour* c = style == &shadowStyle ? shadow : line;
        style->line = style->lineSelected = style->lineHover = c;
        style->dot = style->dotHover = style->dotSelected = style->knots = c;
        style->background = background;
        style->drawPoints = style->markSelection = true;
        style->drawHandles = false;
        style->grid = grids.grid;
        style->gridThick = grids.gridThick;
        style->gridBand = grids.gridBand;
        style->lineOverflow = style->bandTop = style->bandBottom = 0;
    }
    shadowStyle.lineWidth = drawProperties[1];
    shadowStyle.dotRadius = drawProperties[2];
    resultStyle.lineWidth = 1;
    resultStyle.dotRadius = 2;
    // Colours can be set again later, but the tools are installed once. setupToolChains() runs
    // before the entries replaced here, and the morph-vector mode is chosen last, when its tools
    // are in place.
    if (!initialised) {
        setupToolChains();
        Abstract_UNO_Edit* pointTool = sharedTools ? &sharedTools->pointTool : nullptr;
        for (int code : { ToolCode::MoveXY, ToolCode::MoveX, ToolCode::MoveY, ToolCode::MorphVector })
            toolModes[code].setTool(HitCode_Point, pointTool);
        toolModes[ToolCode::MorphVector].setTool(HitCode_MorphVector, &morphVectorTool);
        handleToolCode(ToolCode::MorphVector, 1);
        initialised = true;
    }
}

void UNO_Curve_MorphController::attach(const KT_Rect& rect, Array* editCurve, Array* target, float visibleStart,
                                       float visibleEnd)
{
    editView.curve = editCurve;
    targetView.curve = target;
    for (Array* c : { editCurve, target }) {
        if (c)
            UNO_EditSupport::deselectAll(*c);
    }
    if (editCurve && target)
        morphData->setCurves(*editCurve, *target);
    for (int type = 0; type <= 4; ++type)
        logicFor(type)->setMorphData(morphData.get());

    const float sep = drawProperties[0];
    const float e = editCurve ? UNO_EditSupport::xSpan(*editCurve) : 0;
    const float t = target ? UNO_EditSupport::xSpan(*target) : 0;
    const float W = rect.w;
    // The curve with the longer x span fills the width and the other shrinks in proportion, so
    // both share one horizontal scale: spans 1 and 2 in a width of 800 make the edit frame 400
    // wide. Equal spans, zero included, skip the division.
    const float editWidth = e < t ? W * e / t : W;
    const float targetWidth = e > t ? W * t / e : W;
    const float h = 0.5f * rect.h - 0.5f * sep;
    for (CurveDisplay* v : { &editView, &targetView, &resultView })
        v->visibleStart = visibleStart, v->visibleEnd = visibleEnd;
    editView.rect = { rect.x, rect.y, editWidth, h };
    targetView.rect = { rect.x, rect.y + sep + h, targetWidth, h };

    // The result's width follows the eased position, its top the plain one.
    float shaped = position;
    if (editCurve) {
        Array& c = *editCurve;
        // The control points carry position on x and progress on y. The t that meets position on x
        // is solved first, and its y is the eased progress; with both eases 0 the points lie on
        // the diagonal and shaped stays about equal to position.
        const vec2 control[4] = { { 0, 0 }, { UNO_MorphEase::easeOut(c), 0 }, { 1 - UNO_MorphEase::easeIn(c), 1 },
                                  { 1, 1 } };
        shaped = bezierPoint(control, solveSegmentT(position, position, control, 0.001f, 20)).y;
    }
    resultView.curve = &result;
    // Position 0 lays this frame over the edit frame, 1 over the target frame. mouseDrag() changes
    // only position, so the frame follows at the next attach().
    resultView.rect = { rect.x, rect.y + (sep + h) * position, editWidth + (targetWidth - editWidth) * shaped, h };
    grid = nullptr;
    if (!currentDisplay)
        currentDisplay = &editView;
}

CurveDisplay* UNO_Curve_MorphController::getToolSet(vec2 viewPosition, ToolSet& out)
{
    const ToolSet& current = toolModes[toolCode];
    // The gap above the target frame counts as edit view. The target gets a fresh set with just
    // the point entry, so the morph-vector tool is not offered there.
    if (viewPosition.y < targetView.rect.y) {
        out = current;
        return &editView;
    }
    out = ToolSet();
    out.setTool(HitCode_Point, current.toolFor(HitCode_Point));
    return &targetView;
}

bool UNO_Curve_MorphController::collectContextMenu(vec2 viewPosition, std::vector<int>& codes,
                                                   std::map<int, std::string>& names)
{
    // drawOverlay() marks every result point as selected for painting; those marks are removed
    // before the menu is built.
    UNO_EditSupport::deselectAll(result);
    UNO_Curve_BaseController::collectContextMenu(viewPosition, codes, names);
    codes.push_back(ToolCode::Copy);
    codes.push_back(ToolCode::CopySVG);
    return true;
}

bool UNO_Curve_MorphController::mouseDown(vec2 viewPosition, bool shift, bool control, bool option)
{
    for (Array* c : { editView.curve, targetView.curve }) {
        if (c)
            UNO_EditSupport::deselectAll(*c);
    }
    UNO_Curve_BaseController::mouseDown(viewPosition, shift, control, option);
    return true;
}

void UNO_Curve_MorphController::mouseDrag(vec2 viewPosition, float dx, float dy)
{
    if (activeTool) {
        UNO_Curve_BaseController::mouseDrag(viewPosition, dx, dy);
        return;
    }
    // dy arrives upward in travel units: a downward drag moves the position towards the target.
    const float d = -dy;
    // Travel replaces the position instead of adding to it: dy -0.3 gives 0.3, and an upward drag
    // gives 0 wherever the position stood before.
    if (std::isfinite(d))
        position = std::min(1.0f, std::max(0.0f, d));
}

void UNO_Curve_MorphController::computeMorphResult(float at)
{
    if (currentLogic && !logicFailed)
        currentLogic->morphAt(result, at);
}

void UNO_Curve_MorphController::drawOverlay(KT_Context& context)
{
    namespace Paint = UNO_CurvePainters;
    Array* edit = editView.curve;
    Array* target = targetView.curve;
    if (!edit || !target)
        return;
    // The type is read on each paint, so a change by tool code or a newly attached curve takes
    // effect here. An unknown type keeps the logic used last and falls back to type 4 only when
    // there is none yet.
    if (UNO_MorphLogic* logic = logicFor(edit->morphLogic))
        currentLogic = logic;
    else if (!currentLogic) {
        debugPrint(KT_LogLevel::warning, "unknown MorphLogic %d", int(edit->morphLogic));
        currentLogic = logicFor(kFallbackLogic);
    }
    // The points may have been edited since the last paint, so they are matched anew. prepare()
    // has to precede drawMatches() and computeMorphResult(), which build on it.
    morphData->setCurves(*edit, *target);
    logicFailed = false;
    try {
        currentLogic->prepare();
    } catch (const char* message) {
        // A logic that cannot match these curves leaves no matches and no result to draw.
        debugPrint(KT_LogLevel::error, "morph logic failed: %s", message ? message : "");
        logicFailed = true;
    }
    if (shadowStyle.background) {
        context.setColour(shadowStyle.background);
        context.fillRect(editView.rect);
        context.fillRect(targetView.rect);
    }
    Paint::drawCurveSegments(shadowStyle, context, editView, -1, -1);
    Paint::drawCurveSegments(shadowStyle, context, targetView, -1, -1);
    const bool editHovered = hoverCurve == edit;
    const bool targetHovered = hoverCurve == target && hoverKind == 1;
    // Kind 4 is a morph vector, as the ring in drawMorphVectors() shows; hovering it widens the
    // same match lines as hovering its point, kind 1. The target frame reacts to kind 1 alone.
    const int editHover = editHovered && (hoverKind == 1 || hoverKind == 4) ? hoverIndex : -1;
    const int targetHover = targetHovered ? hoverIndex : -1;
    if (!logicFailed)
        drawMatches(context, editHover, targetHover);
    Paint::drawPoints(shadowStyle, context, editView, editHovered ? hoverIndex : -1, editHovered ? hoverKind : 0);
    Paint::drawPoints(shadowStyle, context, targetView, targetHovered ? hoverIndex : -1, targetHovered ? 1 : 0);
    if (logicFailed)
        return;
    computeMorphResult(position);
    for (int i = 0; i < result.numPoints; ++i)
        result.Points[i].set(PointFlag_Selected, true);
    Paint::drawCurveSegments(resultStyle, context, resultView, -1, -1);
    Paint::drawPoints(resultStyle, context, resultView, -1, 0);
    drawMorphVectors(resultStyle, context, editView, editHovered ? hoverIndex : -1, editHovered ? hoverKind : 0);
}

void UNO_Curve_MorphController::drawMatches(KT_Context& context, int editHover, int targetHover)
{
    const Array* source = morphData->source;
    const Array* target = morphData->target;
    if (!source || !target || !currentLogic)
        return;
    const float editSpan = UNO_EditSupport::xSpan(*source);
    const float targetSpan = UNO_EditSupport::xSpan(*target);
    if (editSpan <= 0 || targetSpan <= 0)
        return;
    const bool straight = source->morphEaseIn == 0 && source->morphEaseOut == 0;
    context.setColourRGBA8(kMatchColour);
    const int count = std::clamp(int(morphData->numInterConnects), 0, UNO_MorphLogic::kMaxMatches);
    std::vector<vec2> path;
    for (int k = 0; k < count; ++k) {
        const int a = morphData->matches[k].sourceIndex, b = morphData->matches[k].targetIndex;
        if (!validPoint(source, a) || !validPoint(target, b))
            continue;
        const float width = a == editHover || b == targetHover ? 3.0f : 1.0f;
        const vec2 from = editView.toView(source->Points[a].position(), editSpan);
        const vec2 to = targetView.toView(target->Points[b].position(), targetSpan);
        // The target point as it would sit in the edit frame, on the edit curve's scale. Easing
        // bends the line along the x offset between this and the source point; without an offset a
        // straight line is enough.
        const vec2 placed = editView.toView(target->Points[b].position(), editSpan);
        if (straight || from.x == placed.x) {
            context.drawLine(from, to, width);
            continue;
        }
        const float distance = std::hypot(placed.x - from.x, placed.y - from.y);
        // One path point per two units of distance, held to 3..62: a distance of 100 gives 50, 7
        // gives 3 and 200 gives 62. The cap of 1.0e6 keeps the conversion to int in range, and the
        // minimum of 3 keeps the divisor n - 1 above zero.
        int n = int(std::min(distance, 1.0e6f)) / 2;
        n = n < 4 ? 3 : std::min(n, 62);
        const float drop = targetView.rect.y - editView.rect.y;
        path.clear();
        for (int j = 0; j < n; ++j) {
            const float u = float(j) / float(n - 1);
            const float v = currentLogic->shapeMorphPosition(u);
            // The offset between the two points follows the eased v while the drop from frame to
            // frame follows u evenly, so the easing shows as a bend.
            path.push_back({ from.x + (placed.x - from.x) * v, from.y + v * (placed.y - from.y) + u * drop });
        }
        context.strokePath(path, false, width);
    }
}

void UNO_Curve_MorphController::drawMorphVectors(const UNO_DrawStyle& style, KT_Context& context,
                                                 const CurveDisplay& view, int hoverIndex, int hoverKind)
{
    if (!view.curve)
        return;
    const Array& c = *view.curve;
    const float span = UNO_EditSupport::xSpan(c);
    if (span <= 0)
        return;
    for (int i = 0; i < c.numPoints; ++i) {
        const Point& p = c.Points[i];
        if (!p.has(PointFlag_HasMV))
            continue;
        const vec2 at = view.toView(p.position(), span);
        // MV is a position in the curve's own coordinates, not an offset from the point, so it
        // goes through the same mapping.
        const vec2 mv = view.toView(p.MV, span);
        context.setColour(style.dotHover);
        context.drawLine(at, mv, 1);
        context.setColour(style.dotSelected);
        context.fillCircle(mv, style.dotRadius);
        if (hoverKind == 4 && i == hoverIndex)
            context.strokeCircle(mv, 2 * style.dotRadius, 0.5f * style.dotRadius);
    }
}

bool UNO_Curve_MorphController::handleToolCode(int code, int value)
{
    if (code >= 128) {
        UNO_Curve_BaseController::handleToolCode(code, value);
        return true;
    }
    if (code == ToolCode::Copy) {
        // The operation must point at result before mouseDown() starts it. If no Copy operation is
        // found, the code goes on to the base like the others.
        if (UNO_Function_Tool* copy = findOperation(code)) {
            copy->curve = &result;
            copy->mouseDown({ 0, 0 });
            return true;
        }
    }
    UNO_Curve_BaseController::handleToolCode(code, value);
    Array* edit = editView.curve;
    if (!edit)
        return true;
    switch (code) {
    // Ease values arrive in percent, so 25 is stored as 0.25. The accessors lead to the fields of
    // the opposite name, so reads and writes must both go through them to agree.
    case ToolCode::MorphEaseIn: UNO_MorphEase::easeIn(*edit) = float(value) / 100.0f; break;
    case ToolCode::MorphEaseOut: UNO_MorphEase::easeOut(*edit) = float(value) / 100.0f; break;
    case ToolCode::MorphType:
        if (value >= 0 && value <= 4)
            edit->morphLogic = value;
        break;
    default: break;
    }
    return true;
}

void UNO_Curve_MorphController::updatePaletteItems(std::vector<UNO_PaletteItemState>& items)
{
    UNO_Curve_BaseController::updatePaletteItems(items);
    Array* edit = editView.curve;
    auto percent = [](float v) {
        // Rounds to the nearest whole percent: 0.29f times 100 falls just short of 29, and
        // truncation would show 28. Infinity and NaN become 0, and the clamp keeps huge values
        // within int32_t.
        const double p = std::floor(double(v) * 100.0 + 0.5);
        return std::isfinite(p) ? int32_t(std::clamp(p, -2147483520.0, 2147483520.0)) : 0;
    };
    for (UNO_PaletteItemState& item : items) {
        switch (item.id) {
        case ToolCode::MorphType:
        case ToolCode::MorphEaseOut:
        case ToolCode::MorphEaseIn:
            item.stateful = item.enabled = true;
            if (edit) {
                item.value = item.id == ToolCode::MorphType ? edit->morphLogic
                    : item.id == ToolCode::MorphEaseOut    ? percent(UNO_MorphEase::easeOut(*edit))
                                                           : percent(UNO_MorphEase::easeIn(*edit));
            }
            break;
        case ToolCode::HarmonicGrid:
        // The base call has already run, so this overrides whatever it set for the two grid items.
        case ToolCode::GX: item.stateful = item.enabled = false; break;
        default: break;
        }
    }
}
