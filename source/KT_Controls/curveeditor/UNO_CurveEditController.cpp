/*
 * Runs the editing of a curve and up to three guide curves drawn over it: tool choice, palette
 * state, keys, context menu and drawing. The flags guideVisible and editGuide, together with
 * guideIndex, decide which curve is edited; getEditedCurve, otherCurve and editedDisplay derive
 * their answers from them, and code that changes them calls guideChanged to refresh the guide
 * display and line colour. setupColours builds the operations and tool modes on its first call, so
 * it must run before tools or keys are used. attach supplies the curve, view area and visible
 * range that hit tests and drawing depend on.
 */
#include "KT_Context.h"
#include "KT_Log.h"
#include "KT_UnorderedSpline.h"
#include "KT_ViewMan.h"
#include "UNO_CurveCommands.h"
#include "UNO_CurveControllers.h"
#include "UNO_Function_Tool.h"
#include "UNO_Grid.h"
#include "UNO_SelectionTools.h"
#include "UNO_ToolCode.h"

#include <algorithm>
#include <utility>

using namespace UnoSpline;
namespace Cmd = UNO_CurveCommands;

namespace {
using Tool = UNO_Function_Tool;
constexpr int kWhole = Tool::RunMode_WholeCurve;
constexpr int kPoint = Tool::RunMode_PointOrSelection;
constexpr int kRuns = Tool::RunMode_EachRun;

// Read as RGBA, so the last byte is the alpha: 0x20 is 32 of 255, a white veil of about 13
// percent.
constexpr uint32_t kSelectionRectColour = 0xFFFFFF20;

void initialiseDisplay(CurveDisplay& d)
{
    // Equal start and end mean an empty visible range, for which computeMouseParameters skips its
    // hit tests; this holds until attach sets a real range.
    d.visibleStart = d.visibleEnd = -1;
    d.regionOffset = -16;
    d.regionSize = 16;
    d.regionHandleSpread = 12;
    d.regionHandleWidth = 24;
}
} // namespace

UNO_Curve_EditController::UNO_Curve_EditController(KT_ViewMan* viewMan)
    : UNO_Curve_BaseController(viewMan)
{
    initialiseDisplay(curveDisplay);
    initialiseDisplay(guideDisplay);
}

// --- curves and displays ---

UnoSpline::Array* UNO_Curve_EditController::currentGuide() const
{
    // Null for an index outside 0 to 2 and also for an empty slot, so callers must check the
    // result.
    return guideIndex >= 0 && guideIndex < 3 ? guides[guideIndex] : nullptr;
}

UnoSpline::Array* UNO_Curve_EditController::getEditedCurve()
{
    // Can be null in either case: no curve attached, or an empty guide slot while a guide is
    // edited.
    return editGuide ? currentGuide() : curveDisplay.curve;
}

UnoSpline::Array* UNO_Curve_EditController::otherCurve()
{
    // The opposite side of getEditedCurve. The guide operations call it when they run, so one
    // registered operation works from guide to curve and from curve to guide.
    return editGuide ? curveDisplay.curve : currentGuide();
}

CurveDisplay& UNO_Curve_EditController::editedDisplay()
{
    // Returns a reference to a member, not a copy; drawOverlay compares its address to find out
    // which display is the other one.
    return guideVisible && editGuide ? guideDisplay : curveDisplay;
}

void UNO_Curve_EditController::attach(const KT_Rect& rect, Array* editCurve, Array*, float visibleStart,
                                      float visibleEnd)
{
    // Both displays get the same area and visible fractions, so curve and guide lie on top of each
    // other. Each is still scaled by its own x span when drawn.
    for (CurveDisplay* d : { &curveDisplay, &guideDisplay }) {
        d->rect = rect;
        d->visibleStart = visibleStart;
        d->visibleEnd = visibleEnd;
        d->regionSize = drawProperties[Prop_RegionSize];
        d->regionOffset = drawProperties[Prop_RegionOffset];
        d->regionHandleWidth = drawProperties[Prop_RegionHandleWidth];
        d->regionHandleSpread = drawProperties[Prop_RegionHandleSpread];
    }
    curveDisplay.curve = editCurve;
    // This pointer does not follow guideIndex by itself; guideChanged has to set it again after a
    // switch.
    guideDisplay.curve = currentGuide();
}

CurveDisplay* UNO_Curve_EditController::getToolSet(vec2, ToolSet& out)
{
    // Works on a copy of the mode's set, so the handle and region tools added below depend on the
    // current state and never get stored in toolModes.
    out = toolModes[toolCode];
    regionTool = sharedTools ? &sharedTools->regionTool : nullptr;
    out.setTool(HitCode_Handle, showHandles ? handleTool : nullptr);
    // The region tool depends on the main curve being an envelope, even while a guide is being
    // edited.
    out.setTool(HitCode_Region, curveDisplay.curve && curveDisplay.curve->isEnvelope() ? regionTool : nullptr);
    return &editedDisplay();
}

// --- guides ---

void UNO_Curve_EditController::guideChanged()
{
    guideDisplay.curve = currentGuide();
    const bool guideEdited = editGuide && guideVisible && guideIndex >= 0 && guideIndex < 3;
    // Entry 0 is the colour of the main curve and entries 1 to 3 belong to the guides, so editing
    // the guide with index 1 draws the edited line in colourTable[2].
    curveStyle.line = guideEdited ? colourTable[1 + guideIndex] : colourTable[0];
}

void UNO_Curve_EditController::showGuide(int index)
{
    // An empty slot leaves the present guide state untouched. Callers follow up with guideChanged,
    // which this method does not call itself.
    if (index < 0 || index > 2 || !guides[index])
        return;
    guideIndex = index;
    guideVisible = true;
    editGuide = true;
}

// The wording names the curve that is not edited first for most operations, so it flips with
// editGuide. Codes without a row give null, and collectContextMenu stores the result in a
// std::string, which must not be built from null; a guide code added to that menu needs a row here
// too.
const char* UNO_Curve_EditController::guideOperationText(int code) const
{
    struct Text {
        int code;
        const char* guideEdited;
        const char* curveEdited;
    };
    static constexpr Text kTexts[] = {
        { ToolCode::MaxTo, "Max Curve To Guide", "Max Guide To Curve" },
        { ToolCode::MinTo, "Min Curve To Guide", "Min Guide To Curve" },
        { ToolCode::ScaleBelow, "Scale Curve Below Guide", "Scale Guide Below Curve" },
        { ToolCode::ScaleAbove, "Scale Curve Above Guide", "Scale Guide Above Curve" },
        { ToolCode::CutAbove, "Cut Away Curve Above Guide", "Cut Away Guide Above Curve" },
        { ToolCode::CutBelow, "Cut Away Curve Below Guide", "Cut Away Guide Below Curve" },
        { ToolCode::PrintTo, "Print Guide To Curve", "Print Curve To Guide" },
        { ToolCode::AddFitting, "Add Guide To Curve", "Add Curve To Guide" },
    };
    for (const Text& t : kTexts) {
        if (t.code == code)
            return editGuide ? t.guideEdited : t.curveEdited;
    }
    return nullptr;
}

// --- tool chains ---

void UNO_Curve_EditController::setupToolChains()
{
    UNO_Curve_BaseController::setupToolChains();
    using C = Tool::Condition;
    // Points at the member rather than at a copy, so the loop commands see the hit that the latest
    // collectContextMenu call stored, not the state at setup.
    const MouseParameters* hit = &contextParams;
    auto add = [this](int code, int mode, Tool::Function f, int key = 0, int modifiers = 0) {
        addOperation(code, std::make_unique<Tool>(mode, std::move(f), C(), key, modifiers));
    };
    add(ToolCode::SelectAll, kWhole, Cmd::selectAll, 27, Tool::Mod_Shift);
    add(ToolCode::InvertSelection, kWhole, Cmd::invertSelection);
    add(ToolCode::Delete, kPoint, Cmd::deleteSelected, 8, 0);
    add(ToolCode::SelectSimilar, kWhole, [](Array* a) { if (a) a->changeSelection(4); });
    add(ToolCode::ExpandSelectionL, kWhole, [](Array* a) { if (a) a->changeSelection(2); }, 28, Tool::Mod_Shift);
    add(ToolCode::ExpandSelectionR, kWhole, [](Array* a) { if (a) a->changeSelection(3); }, 29, Tool::Mod_Shift);
    add(ToolCode::MoveSelectionL, kWhole, [this](Array* a) { Cmd::moveSelection(this, a, 0); }, 28,
        Tool::Mod_Option);
    add(ToolCode::MoveSelectionR, kWhole, [this](Array* a) { Cmd::moveSelection(this, a, 1); }, 29,
        Tool::Mod_Option);
    add(ToolCode::SinOMatic, kWhole, Cmd::sinOMatic);
    add(ToolCode::Beautify, kWhole, Cmd::beautify);
    add(ToolCode::Add1, kWhole, [](Array* a) { Cmd::addLength(a, 1); });
    add(ToolCode::Add4, kWhole, [](Array* a) { Cmd::addLength(a, 4); });
    add(ToolCode::Double, kWhole, Cmd::doubleLength);
    add(ToolCode::Half, kWhole, Cmd::halveLength);
    add(ToolCode::SetLoopStart, kWhole, [hit](Array* a) { Cmd::setLoopPoint(hit, a, true); });
    add(ToolCode::SetLoopEnd, kWhole, [hit](Array* a) { Cmd::setLoopPoint(hit, a, false); });
    add(ToolCode::SetLoopToSelection, kRuns, Cmd::setLoopToSelection);
    add(ToolCode::CleanUp, kWhole, Cmd::cleanUp);
    add(ToolCode::LineUp, kWhole, Cmd::lineUp, 'l', 0);
    add(ToolCode::DistributeX, kWhole, Cmd::distributeX, 'x', 0);
    add(ToolCode::Simplify, kWhole, Cmd::simplify);
    const int pointwise[][2] = { { ToolCode::MaxTo, Cmd::GuideOp_MaxTo }, { ToolCode::MinTo, Cmd::GuideOp_MinTo },
                                 { ToolCode::ScaleBelow, Cmd::GuideOp_ScaleBelow },
                                 { ToolCode::ScaleAbove, Cmd::GuideOp_ScaleAbove } };
    for (const auto& entry : pointwise) {
        // Copied by value because the stored function outlives this loop; otherCurve() is
        // evaluated inside it so that the guide state at run time counts.
        const int op = entry[1];
        add(entry[0], kWhole, [this, op](Array* a) { Cmd::guidePointwise(a, otherCurve(), op); });
    }
    add(ToolCode::PrintTo, kWhole, [this](Array* a) { Cmd::guidePrint(a, otherCurve()); });
    add(ToolCode::CutAbove, kWhole, [this](Array* a) { Cmd::guideCut(a, otherCurve(), 0); });
    add(ToolCode::CutBelow, kWhole, [this](Array* a) { Cmd::guideCut(a, otherCurve(), 1); });
    add(ToolCode::AddFitting, kWhole, [this](Array* a) { Cmd::guideAddFitting(a, otherCurve()); });

    // The tool modes: point, segment and background tools; the controller adds handle and region tools.
    Abstract_UNO_Edit* pointMover = sharedTools ? &sharedTools->pointTool : nullptr;
    // The shared tools are read once, here. If sharedTools is null at this moment, the modes keep
    // null for these tools, so it has to be set before the first setupColours call.
    Abstract_UNO_Edit* rectangle = sharedTools ? &sharedTools->selectionRectangle : nullptr;
    Abstract_UNO_Edit* p2p = sharedTools ? &sharedTools->p2pSelector : nullptr;
    const struct {
        int code;
        Abstract_UNO_Edit* point;
        Abstract_UNO_Edit* segment;
        Abstract_UNO_Edit* background;
    } modes[] = {
        { ToolCode::Select, p2p, nullptr, rectangle },
        { ToolCode::HSelect, p2p, nullptr, rectangle },
        { ToolCode::MoveXY, pointMover, nullptr, rectangle },
        { ToolCode::MoveX, pointMover, nullptr, rectangle },
        { ToolCode::MoveY, pointMover, nullptr, rectangle },
        { ToolCode::ArrowTool, pointMover, &segmentL, rectangle },
        { ToolCode::AddPoints, pointMover, &segmentCut, &pointAddTool },
        { ToolCode::Paint, &paintTool, nullptr, &paintTool },
        { ToolCode::L, pointMover, &segmentL, rectangle },
        { ToolCode::S, pointMover, &segmentS, rectangle },
        { ToolCode::Lsharp, pointMover, &segmentLsharp, rectangle },
        { ToolCode::Lpointy, pointMover, &segmentLpointy, rectangle },
        { ToolCode::Ssharp, pointMover, &segmentSsharp, rectangle },
        { ToolCode::Scale, &scaleTool, nullptr, rectangle },
        { ToolCode::WarpLinear, &linWarpTool, &linWarpTool, rectangle },
        { ToolCode::WarpExpo, &expLogWarpTool, &expLogWarpTool, rectangle },
        { ToolCode::WarpCubic, &warpTool, &warpTool, rectangle },
        { ToolCode::Multiply, &multiplyTool, &multiplyTool, rectangle },
        { ToolCode::Rotate, &rotateTool, &rotateTool, rectangle },
        { ToolCode::ExpoForm, &expoFormTool, &expoFormTool, rectangle },
        { ToolCode::PointSplit, &pointSplitTool, nullptr, rectangle },
        { ToolCode::HandleRotate, &handleRotateTool, &handleRotateTool, rectangle },
    };
    // Only three slots are filled; getToolSet adds the handle and region tools on each request.
    // The sets hold plain pointers, so the tools must live as long as toolModes.
    for (const auto& m : modes) {
        ToolSet set;
        set.setTool(HitCode_Point, m.point);
        set.setTool(HitCode_Segment, m.segment);
        set.setTool(HitCode_Background, m.background);
        toolModes[m.code] = set;
    }
}

void UNO_Curve_EditController::setupColours(KT_ViewMan* vm, KT_Colour* const* slots, int count)
{
    viewManager = vm;
    auto pick = [&](int slot, const char* name) { return pickColour(slots, count, slot, name); };
    colourTable[0] = pick(7, "green");
    colourTable[1] = pick(16, "blue");
    colourTable[2] = pick(17, "yellow");
    colourTable[3] = pick(18, "red");
    setupStyleColours(curveStyle, slots, count);
    // Must follow setupStyleColours, which prepares curveStyle; the guide style then shares the
    // same background.
    backgroundColour = curveStyle.background;
    guideStyle.background = backgroundColour;
    // One colour for the normal, selected and hover states keeps the guide's look unchanged
    // whatever the mouse does.
    guideStyle.line = guideStyle.lineSelected = guideStyle.lineHover = pick(10, "grey");
    guideStyle.dot = guideStyle.dotHover = guideStyle.dotSelected = guideStyle.knots = pick(6, "grey");
    // Needs the filled colourTable and comes after setupStyleColours, so that the line colour for
    // the current guide state is the one that stays.
    guideChanged();
    // Colours may be set again at any time, but the tools are built once. Building them again
    // would put the arrow tool's segment shaper back to segmentL and drop the user's tool choice.
    if (!coloursReady) {
        setupToolChains();
        handleToolCode(ToolCode::ArrowTool, 1);
        toolCode = ToolCode::ArrowTool;
        coloursReady = true;
    }
}

// --- tool codes and palette ---

bool UNO_Curve_EditController::handleToolCode(int code, int value)
{
    UNO_Curve_BaseController::handleToolCode(code, value);
    // Codes above 127 get no handling beyond that of the base class.
    if (code > 127)
        return true;
    // The main curve, even while a guide is edited; the close-shape flags below go to it.
    Array* edit = curveDisplay.curve;
    switch (code) {
    // The three snap codes exclude each other: choosing X only switches Y off and the reverse, and
    // a value of 0 for any of them ends with both off.
    case ToolCode::GridSnapXY: snapX = snapY = value != 0; break;
    case ToolCode::GridSnapX:
        snapX = value != 0;
        snapY = false;
        break;
    case ToolCode::GridSnapY:
        snapX = false;
        snapY = value != 0;
        break;
    case ToolCode::EditGuide:
        // Without a visible guide the toggle does nothing. A visible state without a chosen guide
        // is put right by hiding it.
        if (guideVisible) {
            if (guideIndex < 0)
                guideVisible = false;
            else
                editGuide = !editGuide;
            guideChanged();
        }
        break;
    case ToolCode::Guide1:
    case ToolCode::Guide2:
    case ToolCode::Guide3:
        // The index is the distance from Guide1, so the three codes must stay consecutive. Value 0
        // hides the guide whichever of the three sent it.
        if (value != 0)
            showGuide(code - ToolCode::Guide1);
        else
            guideVisible = editGuide = false;
        guideChanged();
        break;
    case ToolCode::Handles: showHandles = value != 0; break;
    case ToolCode::CurvatureSelect: {
        // The value is an index into this list, whose order differs from the mode table's: 2 is
        // segmentLpointy and 3 is segmentLsharp. Other values keep the current shaper, and only
        // the arrow tool's mode is changed.
        Abstract_UNO_Edit* const shapers[] = { &segmentL, &segmentS, &segmentLpointy, &segmentLsharp, &segmentSsharp };
        if (value >= 0 && value < int(std::size(shapers)))
            toolModes[ToolCode::ArrowTool].setTool(HitCode_Segment, shapers[value]);
        break;
    }
    case ToolCode::CloseShapeLeft:
    case ToolCode::CloseShapeRight:
        if (edit) {
            // Clearing both flags first allows at most one closed side: choosing right while the
            // start is closed leaves only the end closed, and value 0 opens both.
            edit->curveFlags &= ~uint32_t(CurveFlag_CloseStart | CurveFlag_CloseEnd);
            if (value != 0)
                edit->curveFlags |= code == ToolCode::CloseShapeLeft ? CurveFlag_CloseStart : CurveFlag_CloseEnd;
        }
        break;
    default: break;
    }
    return true;
}

void UNO_Curve_EditController::updatePaletteItems(std::vector<UNO_PaletteItemState>& items)
{
    // Has to come first, because the GX and GY cases below keep the active state they find in the
    // item.
    UNO_Curve_BaseController::updatePaletteItems(items);
    const Array* edit = curveDisplay.curve;
    const bool envelope = edit && edit->isEnvelope();
    const uint32_t flags = edit ? edit->curveFlags : 0;
    Array* edited = getEditedCurve();
    // True for 0 or 2 selected points out of 5 but false for 5 of 5, where the selection has
    // nowhere left to go. It looks at the edited curve, while the flags above come from the main
    // curve.
    const bool partlySelected = edited && edited->numPoints > 0 && UNO_EditSupport::countSelected(*edited) < edited->numPoints;
    for (UNO_PaletteItemState& item : items) {
        auto set = [&item](bool stateful, bool enabled, bool active) {
            item.stateful = stateful, item.enabled = enabled, item.active = active;
        };
        switch (item.id) {
        case ToolCode::GridSnapXY: set(true, true, snapX && snapY); break;
        case ToolCode::GridSnapX: set(true, true, snapX && !snapY); break;
        case ToolCode::GridSnapY: set(true, true, !snapX && snapY); break;
        case ToolCode::GX:
        case ToolCode::GY: set(true, true, item.active); break;
        case ToolCode::EditGuide: set(true, guideIndex >= 0, editGuide && guideIndex >= 0); break;
        case ToolCode::Guide1:
        case ToolCode::Guide2:
        case ToolCode::Guide3: set(true, true, guideVisible && guideIndex == item.id - ToolCode::Guide1); break;
        case ToolCode::Handles: set(true, true, showHandles); break;
        case ToolCode::ExpandSelectionL:
        case ToolCode::ExpandSelectionR:
        case ToolCode::MoveSelectionL:
        case ToolCode::MoveSelectionR: set(true, partlySelected, false); break;
        case ToolCode::CurvatureSelect: set(true, true, toolCode == ToolCode::ArrowTool); break;
        case ToolCode::CloseShapeLeft: set(!envelope, !envelope, (flags & CurveFlag_CloseStart) != 0); break;
        case ToolCode::CloseShapeRight: set(!envelope, !envelope, (flags & CurveFlag_CloseEnd) != 0); break;
        case ToolCode::Add1:
        case ToolCode::Add4:
        case ToolCode::Double: set(envelope, envelope, false); break;
        // Dereferencing edit is allowed because envelope is true only with a curve. A span of 1.5
        // disables halving, a span of 2 allows it.
        case ToolCode::Half: set(envelope, envelope && UNO_EditSupport::xSpan(*edit) >= 2, false); break;
        default: break;
        }
    }
}

// --- keys ---

void UNO_Curve_EditController::showSelectedPointValue()
{
    Array* c = getEditedCurve();
    // The hint shows a single value, so it is left alone unless exactly one point is selected.
    if (!c || UNO_EditSupport::countSelected(*c) != 1)
        return;
    for (int i = 0; i < c->numPoints; ++i) {
        if (c->Points[i].has(PointFlag_Selected)) {
            setPointValueHint(c->Points[i].position(), true);
            return;
        }
    }
}

bool UNO_Curve_EditController::handleKeyEvent(int key, int modifiers)
{
    Array* target = getEditedCurve();
    // Registered operations come before the fixed keys below, so one that matches key 27, '+' or
    // 'g' with the given modifiers takes it over. The first match ends the search.
    for (auto& [code, tool] : operations) {
        if (!tool->matchesKey(key, modifiers))
            continue;
        // Reports the key as not handled, since there is no curve for the operation to work on.
        if (!target)
            return false;
        target->sortPoints(1);
        // Set on every key press because the edited curve can change between the main curve and a
        // guide.
        tool->curve = target;
        tool->runFunction();
        target->sortPoints(1);
        target->sanitize();
        return true;
    }
    const bool shift = (modifiers & Tool::Mod_Shift) != 0;
    if (key == 27) {
        if (target) {
            UNO_EditSupport::deselectAll(*target);
            target->sanitize();
        }
        return true;
    }
    if (key == '+' || key == '-') {
        float step = 0.1f;
        // With n horizontal grid lines the step is a tenth of one of the n - 1 gaps: 5 lines give
        // 0.025, or 0.0025 with shift. Requiring 2 lines keeps the divisor above 0.
        if (grid && grid->yLineCount() >= 2)
            step = 0.1f / float(grid->yLineCount() - 1);
        if (shift)
            step *= 0.1f;
        if (target)
            target->moveSelection(0, { 0, key == '+' ? step : -step });
        showSelectedPointValue();
        return true;
    }
    // Switches editing between the curve and the visible guide without hiding it; with no guide
    // visible it brings up the first one, ready for editing.
    if (key == 'G' || (key == 'g' && shift)) {
        if (guideVisible && guideIndex >= 0 && guideIndex < 3)
            editGuide = !editGuide;
        else if (!guideVisible)
            showGuide(0);
        guideChanged();
        return true;
    }
    // Steps through the guides while one is edited, from 0 to 1 to 2 and back to 0. If a guide is
    // visible but the main curve is edited, the same key hides the guide. Shift was dealt with
    // above, so this is the plain key.
    if (key == 'g') {
        if (!guideVisible)
            showGuide(0);
        else if (editGuide) {
            guideIndex = (guideIndex + 1) % 3;
            debugPrint("Setting Guide %d %d", guideIndex, int(editGuide));
        } else
            guideVisible = false;
        guideChanged();
        return true;
    }
    return false;
}

// --- context menu ---

bool UNO_Curve_EditController::collectContextMenu(vec2 view, std::vector<int>& codes,
                                                  std::map<int, std::string>& names)
{
    downPosition = view;
    ToolSet set;
    CurveDisplay* display = getToolSet(view, set);
    currentDisplay = display;
    // Kept in a member because the loop commands run later, after the user has picked an entry,
    // and need the hit from the moment the menu was opened.
    contextParams = computeMouseParameters(*display, view);
    Array* c = display->curve;
    refreshSegmentFlags(c);
    const bool envelope = c && c->isEnvelope();
    const int selected = c ? UNO_EditSupport::countSelected(*c) : 0;
    auto append = [&codes](std::initializer_list<int> list) { codes.insert(codes.end(), list); };
    // These two entries need a point under the mouse, as well as a curve that has a loop.
    if (contextParams.hitPoint && envelope)
        append({ ToolCode::SetLoopStart, ToolCode::SetLoopEnd, ToolCode::Spacer });
    if (guideVisible) {
        for (int code : { ToolCode::MaxTo, ToolCode::MinTo, ToolCode::ScaleBelow, ToolCode::ScaleAbove,
                          ToolCode::CutAbove, ToolCode::CutBelow, ToolCode::PrintTo, ToolCode::AddFitting }) {
            codes.push_back(code);
            names[code] = guideOperationText(code);
        }
        codes.push_back(ToolCode::Spacer);
    }
    const int kind = Cmd::pasteKind(viewManager, this);
    if (selected == 0) {
        append({ ToolCode::Copy, ToolCode::CopySVG });
        names[ToolCode::Copy] = "Copy Curve";
        names[ToolCode::CopySVG] = "Copy Curve As SVG";
    } else if (selected == 1) {
        codes.push_back(ToolCode::Copy);
        names[ToolCode::Copy] = "Copy Value";
    } else {
        append({ ToolCode::Copy, ToolCode::CopySVG });
        names[ToolCode::Copy] = "Copy Selection";
        names[ToolCode::CopySVG] = "Copy Selection As SVG";
    }
    const char* pasteText = nullptr;
    // Kind 2 is a single value and needs at least one selected point to receive it. Other nonzero
    // kinds paste as a curve when nothing is selected or into a selection of two or more; with
    // exactly one point selected they offer no entry.
    if (kind == 2)
        pasteText = selected > 0 ? "Paste Value" : nullptr;
    else if (kind != 0)
        pasteText = selected == 0 ? "Paste Curve" : selected >= 2 ? "Paste Into Selection" : nullptr;
    if (pasteText) {
        codes.push_back(ToolCode::Paste);
        names[ToolCode::Paste] = pasteText;
    }
    append({ ToolCode::Spacer, ToolCode::FlipX, ToolCode::FlipY, ToolCode::Beautify, ToolCode::Simplify,
             ToolCode::SinOMatic, ToolCode::LineUp, ToolCode::DistributeX, ToolCode::CleanUp, ToolCode::Spacer,
             ToolCode::SelectAll });
    if (selected > 0) {
        append({ ToolCode::SelectSimilar, ToolCode::InvertSelection, ToolCode::Spacer, ToolCode::Delete });
        if (envelope)
            append({ ToolCode::Spacer, ToolCode::SetLoopToSelection });
    }
    if (!envelope)
        append({ ToolCode::Spacer, ToolCode::ExportWav });
    return true;
}

// --- drawing ---

void UNO_Curve_EditController::drawOverlay(KT_Context& context)
{
    namespace Paint = UNO_CurvePainters;
    const float* p = drawProperties;
    // Copied on every draw, so a changed property shows up with the next one. Both styles get the
    // same measures; they differ in colours and in the points, which are switched off for the
    // guide style.
    for (UNO_DrawStyle* style : { &curveStyle, &guideStyle }) {
        style->lineWidth = p[1];
        style->dotRadius = p[2];
        style->labelSize = p[3];
        style->labelX = p[4];
        style->labelY = p[5];
        style->labelAlignment = int(p[6]);
        style->lineOverflow = p[7];
        style->bandTop = p[8];
        style->bandBottom = p[9];
        style->regionSize = p[Prop_RegionSize];
        style->regionOffset = p[Prop_RegionOffset];
        style->regionHandleWidth = p[Prop_RegionHandleWidth];
        style->handleOffset = p[Prop_RegionHandleSpread];
        style->loopHandleL = loopHandleGraphics[0];
        style->loopHandleR = loopHandleGraphics[1];
    }
    guideStyle.drawPoints = false;
    CurveDisplay& edited = editedDisplay();
    CurveDisplay& other = &edited == &curveDisplay ? guideDisplay : curveDisplay;
    if (backgroundColour) {
        context.setColour(backgroundColour);
        context.fillRect(edited.rect);
    }
    // From here the drawing order decides what covers what: loop region, other curve, grid, edited
    // curve, its points and, on top, the selection rectangle.
    Paint::drawLoopRegion(curveStyle, context, edited);
    if (guideVisible && other.curve)
        Paint::drawCurveSegments(guideStyle, context, other, -1, -1);
    const float span = edited.span();
    if (grid && edited.rect.w > 0) {
        // Curve x distance covered by one pixel: span 4 with half of it visible over 400 pixels
        // gives 0.005, so the grid is prepared with 0.04 for 8 pixels. The width check above
        // prevents a division by zero.
        const float pixel = (edited.visibleEnd - edited.visibleStart) * span / edited.rect.w;
        grid->prepare(8 * pixel, span);
        Paint::drawGrid(curveStyle, context, edited, *grid);
    }
    int highlightStart = -1, highlightEnd = -1;
    // A running drag takes precedence over hovering, so the highlight stays on the dragged segment
    // when the mouse passes over another one. A pair of -1 highlights nothing.
    if (segmentDrag)
        highlightStart = mouseParams.segmentStart, highlightEnd = mouseParams.segmentEnd;
    else if (hoverKind == 5)
        highlightStart = hoverSegmentStart, highlightEnd = hoverSegmentEnd;
    Paint::drawCurveSegments(curveStyle, context, edited, highlightStart, highlightEnd);
    Paint::drawPoints(curveStyle, context, edited, hoverIndex, hoverKind);
    KT_Rect selection;
    // The tool reports its rectangle in curve coordinates; converting it divides by the span,
    // which must therefore be above 0.
    if (activeTool && activeTool->getSelectionRect(selection) && span > 0) {
        const vec2 a = edited.toView({ selection.x, selection.y }, span);
        const vec2 b = edited.toView({ selection.x + selection.w, selection.y + selection.h }, span);
        KT_Rect r;
        // Built from two corners because y is flipped: the corner with the larger curve y becomes
        // the upper one on screen, so subtracting the converted corners directly would give a
        // negative height.
        r.setFromPoints(a, b);
        context.setColourRGBA8(kSelectionRectColour);
        context.fillRect(r);
    }
}
