// The curve editor's commands: the palette items it offers, their states, the
// tool codes the view performs itself (the rest go to the current controller)
// and the curve icons of the guide and shape items.

#include "KT_UnorderedSplineEditor.h"

#include "KT_Colour.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"
#include "KT_View_Palette.h"
#include "KT_SvgCurves.h"
#include "KT_View_SVG.h"
#include "UNO_ToolCode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace UnoSpline;
namespace TC = ToolCode;

namespace {

// Builds the palette items, works out their states, performs the tool codes and draws the guide
// and shape icons. handleToolCode performs view-wide codes itself and passes the others to the
// current controller, opening an undo gesture first and sending the curves only if the controller
// reports the code as handled. updatePaletteItems works in two passes: the view sets what it knows
// and hides the rest, then the controller may change the result. Switching controllers only queues
// the new controller's own tool code, which the next updateIcons performs. Several loops add an
// index to a first code, so the guide and shape codes have to stay consecutive.
constexpr PaletteItem::Name kReticulators[] = { "Match", "Smooth", "Linear", "" };
// The empty last name is not part of the count given to menu(): this list passes 4, so its values
// run from 0 to 3.
constexpr PaletteItem::Name kPrecisions[] = { "Low", "Medium", "High", "Extreme", "" };
constexpr PaletteItem::Name kDissimilarities[] = { "Total", "Blockwise", "Sequential", "Recursive", "MiddlePoint", "" };
constexpr PaletteItem::Name kSqueezeModes[] = { "Squish", "Keep Shape", "Keep Order", "Env Mode", "" };
constexpr PaletteItem::Name kCurvatures[] = { "L", "S", "Lpointy", "Lsharp", "Ssharp", "" };
constexpr PaletteItem::Name kMorphTypes[] = { "Crossfade", "Point By Point", "Closest X", "Closest X & Y",
                                              "Peaks & Valleys", "" };
// An item's group number is a position in this list, from 0 for Global to 12 for Properties. A
// name put in the middle would move the items of all later groups.
constexpr const char* kGroupNames[] = { "Global", "Import", "Main", "GridConstraints", "Guides", "Shapes", "Options",
                                        "Tools", "Actions", "Copy", "Selection", "Transition", "Properties" };

/** The point tool's move mode of a SqueezeTrimStop menu index, and back (the mapping is its own inverse). */
int squeezeMode(int index)
{
    // Entries 0 and 2 trade places while 1 and 3 stay, which is why one table serves both
    // directions: index 0 gives mode 2, and mode 2 gives index 0. Anything outside 0 to 3 gives
    // -1.
    static constexpr int kModes[4] = { 2, 1, 0, 3 };
    return index >= 0 && index < 4 ? kModes[index] : -1;
}

} // namespace

// The item is appended and returned for further setup. Finish with the reference before the next
// call, as growing the list may move the items.
PaletteItem& KT_UnorderedSplineEditor::addItem(int code, int kind, int group, const char* name)
{
    PaletteItem& item = mPaletteItems.emplace_back();
    item.id = code;
    item.group = group;
    item.type = kind;
    item.setLabel(name ? name : TC::name(code));
    item.visible = item.available = true;
    return item;
}

// Appends to the item list without clearing it, so it expects an empty one; on a filled list each
// id would appear twice and findItem would only reach the first.
void KT_UnorderedSplineEditor::buildPaletteItems()
{
    mPaletteGroupNames.assign(std::begin(kGroupNames), std::end(kGroupNames));
    auto range = [](PaletteItem& item, int lo, int hi, int value) {
        item.min = lo, item.max = hi, item.value = value;
    };
    auto menu = [&](int code, int group, const PaletteItem::Name* choices, int count) {
        PaletteItem& item = addItem(code, PaletteItem::kChoice, group);
        item.choices = choices;
        range(item, 0, count - 1, 0);
        return &item;
    };
    // The first code becomes the head of the stack and the others its members. The item on show is
    // chosen separately and need not be the head: the Select stack shows HSelect.
    auto stack = [&](std::initializer_list<int> codes, int kind, int group, int shown) {
        bool head = true;
        for (int code : codes) {
            PaletteItem& item = addItem(code, kind, group);
            item.stackHead = head;
            item.stackMember = !head;
            item.shownInStack = code == shown;
            head = false;
        }
    };
    auto each = [&](std::initializer_list<int> codes, int kind, int group) {
        for (int code : codes)
            addItem(code, kind, group);
    };
    using PI = PaletteItem;
    each({ TC::Listen, TC::Help }, PI::kToggle, 0);
    addItem(TC::Spacer, PI::kSeparator, 0, "----");
    addItem(TC::ImportToggle, PI::kToggle, 1, "[close]");
    // The start values come from importSettings, so palette and settings agree from the outset.
    // The range 0 to 10 matches the eleven entries of kTolerances.
    range(addItem(TC::ImportTolerance, PI::kInteger, 1, "Tolerance"), 0, 10, importSettings.toleranceIndex);
    range(addItem(TC::ImportMaxNumPoints, PI::kInteger, 1, "Max Points"), 8, 100, importSettings.maxPoints);
    each({ TC::ImportOptimizeEnds, TC::ImportOptimizePhase }, PI::kToggle, 1);
    range(addItem(TC::ImportMaxNumFrames, PI::kInteger, 1, "Max Frames"), 2, 16, importSettings.maxNumFrames);
    menu(TC::ImportReticulator, 1, kReticulators, 3);
    menu(TC::AnalysisPrecision, 1, kPrecisions, 4);
    menu(TC::Dissimilarity, 1, kDissimilarities, 5);
    each({ TC::PitchOrAll, TC::ImportDo }, PI::kToggle, 1);
    each({ TC::Shapes, TC::Edit, TC::Morph, TC::PreviousCurve, TC::NextCurve }, PI::kSelectableToggle, 2);
    // Decided once, when the items are built. Later descriptor changes can hide or show an
    // existing item, but not create one.
    if (moduleDescriptor.curveKind == 0)
        addItem(TC::HarmonicGrid, PI::kToggle, 3);
    range(addItem(TC::GX, PI::kInteger, 3, "Grid X"), 4, 32, 16);
    range(addItem(TC::GY, PI::kInteger, 3, "Grid Y"), 2, 24, 4);
    stack({ TC::GridSnapXY, TC::GridSnapX, TC::GridSnapY }, PI::kToggle, 3, TC::GridSnapXY);
    menu(TC::SqueezeTrimStop, 3, kSqueezeModes, 4);
    each({ TC::EditGuide, TC::Guide1, TC::Guide2, TC::Guide3 }, PI::kSelectableToggle, 4);
    each({ TC::ShapeFlipX, TC::ShapeFlipY, TC::ShapeAutoFlip }, PI::kToggle, 3);
    // Relies on the codes from Shape01 to Shape12 being consecutive, as updateIcons does when it
    // finds a shape's item by index.
    for (int code = TC::Shape01; code <= TC::Shape12; ++code)
        addItem(code, PI::kSelectableToggle, 5);
    each({ TC::GridMoveY, TC::GridStep }, PI::kSelectableToggle, 5);
    menu(TC::CurvatureSelect, 6, kCurvatures, 5);
    stack({ TC::MoveXY, TC::MoveX, TC::MoveY }, PI::kSelectableToggle, 6, TC::MoveXY);
    addItem(TC::MorphVector, PI::kSelectableToggle, 6);
    stack({ TC::Select, TC::HSelect }, PI::kSelectableToggle, 6, TC::HSelect);
    addItem(TC::Handles, PI::kToggle, 6);
    each({ TC::ArrowTool, TC::AddPoints, TC::PointSplit, TC::Paint }, PI::kSelectableToggle, 7);
    each({ TC::Copy, TC::CopySVG, TC::Paste }, PI::kMomentary, 9);
    each({ TC::Scale, TC::Multiply }, PI::kSelectableToggle, 7);
    stack({ TC::WarpLinear, TC::WarpExpo, TC::WarpCubic }, PI::kSelectableToggle, 7, TC::WarpLinear);
    each({ TC::Rotate, TC::ExpoForm, TC::Pinch, TC::HandleRotate }, PI::kSelectableToggle, 7);
    each({ TC::FlipX, TC::FlipY, TC::SinOMatic, TC::Simplify, TC::Beautify, TC::LineUp, TC::DistributeX, TC::CleanUp,
           TC::ForceGrid, TC::ExportWav, TC::Add1, TC::Add4, TC::Double, TC::Half },
         PI::kMomentary, 8);
    each({ TC::CloseShapeLeft, TC::CloseShapeRight }, PI::kToggle, 12);
    addItem(TC::Delete, PI::kMomentary, 8);
    each({ TC::SelectSimilar, TC::SelectAll, TC::InvertSelection, TC::ExpandSelectionL, TC::ExpandSelectionR,
           TC::MoveSelectionL, TC::MoveSelectionR },
         PI::kMomentary, 10);
    // Being inert, these two act as captions in the context menu and trigger no command there.
    each({ TC::CurveToGuide, TC::GuideToCurve }, PI::kInert, 8);
    each({ TC::MaxTo, TC::MinTo, TC::ScaleBelow, TC::ScaleAbove, TC::CutAbove, TC::CutBelow, TC::PrintTo },
         PI::kMomentary, 8);
    each({ TC::AddFitting, TC::SetLoopStart, TC::SetLoopEnd, TC::SetLoopToSelection }, PI::kMomentary, 8);
    menu(TC::MorphType, 11, kMorphTypes, 5);
    range(addItem(TC::MorphEaseOut, PI::kInteger, 11, "Ease Out"), 0, 100, 0);
    range(addItem(TC::MorphEaseIn, PI::kInteger, 11, "Ease In"), 0, 100, 0);
    addItem(TC::Nothing, PI::kSelectableToggle, 0);
}

PaletteItem* KT_UnorderedSplineEditor::findItem(int id)
{
    for (PaletteItem& item : mPaletteItems)
        if (item.id == id)
            return &item;
    return nullptr;
}

void KT_UnorderedSplineEditor::setupPaletteItems()
{
    // Only refreshes the states; the items themselves must have been built before.
    updatePaletteItems();
}

bool KT_UnorderedSplineEditor::clickStackItem(int code)
{
    KT_View_Palette* palette = getPalette();
    PaletteItem* item = findItem(code);
    // False tells the key handler that nothing was clicked, so the key counts as not handled.
    if (!palette || !item)
        return false;
    palette->selectStackItem(item, true);
    return true;
}

// --- tool codes ---

void KT_UnorderedSplineEditor::switchController(UNO_Curve_BaseController* next)
{
    // next must not be null, since its tool code is read below.
    currentController = next;
    // Attached at once, so the new controller has its curves and plot rectangle before the next
    // draw or command.
    attachCurrent();
    // The tool code is left for updateIcons to perform. A second switch before then simply
    // replaces the waiting code.
    pendingToolCodeSet = true;
    pendingToolCode = next->getToolCode();
}

bool KT_UnorderedSplineEditor::isToolCodeActive(int code, int value)
{
    // Codes above 127 are reported as usable without asking the controller, although
    // handleToolCode only refreshes the palette for them.
    if (code > 127)
        return true;
    switch (code) {
    // These are answered without the controller. PreviousCurve and NextCurve count as usable even
    // when there is no such curve; handleToolCode then leaves the selection alone.
    case TC::Edit: case TC::Shapes: case TC::Morph: case TC::PreviousCurve: case TC::NextCurve:
    case TC::GX: case TC::GY: case TC::SqueezeTrimStop: case TC::Help: case TC::Listen:
    case TC::Select: case TC::HSelect: case TC::HarmonicGrid:
        return true;
    default:
        return currentController && currentController->isToolCodeActive(code, value);
    }
}

void KT_UnorderedSplineEditor::handleToolCode(int code, int value, int)
{
    // Codes outside 0 to 127 are not performed here; the palette is just brought up to date.
    if (code > 127 || code < 0) {
        refreshPalette();
        return;
    }
    switch (code) {
    case TC::Edit:
    case TC::Shapes:
        // The casts give both branches one pointer type, which the conditional expression needs.
        switchController(code == TC::Edit ? static_cast<UNO_Curve_BaseController*>(&editController)
                                          : static_cast<UNO_Curve_BaseController*>(&shapesController));
        break;
    case TC::Morph: {
        // A morph runs from the edit curve to a later one, so on the last active slot the editor
        // steps back first. With slots 0 and 1 active and 1 selected, slot 0 is selected and slot
        // 1 can serve as the target.
        if (nextActiveCurve(editCurveIndex) < 0) {
            const int previous = previousActiveCurve(editCurveIndex);
            // Neither a next nor a previous curve: there is nothing to morph between.
            if (previous < 0)
                break;
            selectEditCurve(previous, true);
        }
        // The same test enables the Morph item in updatePaletteItems; change both together.
        if (editCurveIndex < moduleDescriptor.numCurves - 1) {
            editCurve.dumpAsCode("EditCurve");
            morphTarget.dumpAsCode("MorphTarget");
            switchController(&morphController);
        }
        break;
    }
    case TC::PreviousCurve: {
        const int p = previousActiveCurve(editCurveIndex);
        debugPrint("ToolCode::PreviousCurve: %d", p);
        if (p >= 0)
            selectEditCurve(p, true);
        break;
    }
    case TC::NextCurve: {
        const int n = nextActiveCurve(editCurveIndex);
        debugPrint("ToolCode::NextCurve: %d", n);
        if (n < 0)
            break;
        // While morphing, the curve after the new edit curve is needed as a target. With slots 0,
        // 1 and 2 active and 1 selected, moving on to 2 would leave none, so the selection stays.
        if (currentController == &morphController) {
            const int nextNext = nextActiveCurve(n);
            debugPrint("ToolCode::NextCurve: NextNext %d", nextNext);
            if (nextNext < 0)
                break;
        }
        selectEditCurve(n, true);
        break;
    }
    case TC::GX:
        // Only the normal grid takes X divisions; the item is disabled while the harmonic grid is
        // on. Y divisions, below, go to both grids so that they survive a change of grid.
        normalGrid.divisionsX = value;
        invalidate();
        break;
    case TC::GY:
        normalGrid.divisionsY = value;
        logGrid.divisionsY = value;
        invalidate();
        break;
    case TC::SqueezeTrimStop:
        // An index outside the table gives -1 and leaves the move mode as it was.
        if (squeezeMode(value) >= 0)
            sharedTools.pointTool.moveMode = squeezeMode(value);
        invalidate();
        break;
    case TC::Help:
        helpOn = value != 0;
        invalidate();
        break;
    case TC::Listen: {
        listenOn = value != 0;
        const float v = listenOn ? 1.0f : 0.0f;
        ParameterValueSet(kPortListenSwitch, &v);
        invalidate();
        break;
    }
    case TC::Select:
    case TC::HSelect:
        // The selection rectangle is shared by the tools, so its direction is set even without a
        // controller. The code only picks a tool, hence no undo gesture and no sending of curves.
        sharedTools.selectionRectangle.horizontal = code == TC::HSelect ? 1 : 0;
        if (currentController && currentController->handleToolCode(code, value))
            invalidate();
        break;
    case TC::ImportToggle:
        importShown = !importShown;
        break;
    case TC::ImportTolerance: importSettings.toleranceIndex = value; break;
    case TC::ImportMaxNumPoints: importSettings.maxPoints = value; break;
    case TC::ImportReticulator: importSettings.reticulator = value; break;
    case TC::ImportMaxNumFrames: importSettings.maxNumFrames = value; break;
    case TC::AnalysisPrecision: importSettings.analysisPrecision = value; break;
    case TC::Dissimilarity: importSettings.dissimilarity = value; break;
    case TC::ImportOptimizeEnds: importSettings.optimizeEnds = value != 0; break;
    case TC::ImportOptimizePhase: importSettings.optimizePhase = value != 0; break;
    // Flips the setting and ignores value, unlike the import options above.
    case TC::PitchOrAll: importSettings.pitchOrAll = !importSettings.pitchOrAll; break;
    case TC::ImportDo:
        if (waveLoaded && currentController) {
            // The controller is attached first so that getCurveAt looks up the import point with
            // the present plot rectangle and visible range.
            attachCurrent();
            importWave(currentController->getCurveAt(importPoint));
            sendCurves();
            invalidate();
        } else {
            debugPrint(KT_LogLevel::warning, "Import Do without loaded wav file!");
        }
        break;
    case TC::HarmonicGrid: {
        harmonicGridOn = !harmonicGridOn;
        Abstract_UNO_Grid* grid = harmonicGridOn ? static_cast<Abstract_UNO_Grid*>(&logGrid) : &normalGrid;
        // The edit and shapes controllers get the same grid together, so switching between them
        // does not change it.
        editController.setGrid(grid);
        shapesController.setGrid(grid);
        invalidate();
        break;
    }
    case TC::ExportWav:
        debugPrint("ToolCode::ExportWav");
        exportWavetable();
        break;
    default:
        if (!currentController)
            break;
        // Opened before the controller runs, so the undo entries come ahead of its change.
        openCurveGesture();
        if (currentController->handleToolCode(code, value)) {
            debugPrint("Tool %d %s", code, TC::name(code));
            sendCurves();
            invalidate();
        }
        break;
    }
    // Reached by every code that leaves the switch, even one that changed nothing, so the palette
    // falls back to the true state after a refused click.
    refreshPalette();
}

void KT_UnorderedSplineEditor::updatePaletteItems()
{
    // The settings for multi-frame analysis show only when the import items are shown and the
    // import is marked as multi-frame.
    const bool importMulti = importShown && importSettings.multiFrame;
    for (PaletteItem& item : mPaletteItems) {
        const int id = item.id;
        auto set = [&item](bool visible, bool enabled, bool active) {
            item.visible = visible, item.available = enabled, item.selected = active;
        };
        if (id > 127 || id < 0) {
            debugPrint("NOT recognized: %X", unsigned(id));
            continue;
        }
        switch (id) {
        case TC::Edit: set(true, true, currentController == &editController); break;
        case TC::Shapes: set(true, true, currentController == &shapesController); break;
        case TC::Morph: {
            // Morph needs a later slot. The selected state also depends on this, so a disabled
            // item does not look selected.
            const bool enabled = editCurveIndex < moduleDescriptor.numCurves - 1;
            set(true, enabled, enabled && currentController == &morphController);
            break;
        }
        case TC::PreviousCurve: set(true, previousActiveCurve(editCurveIndex) >= 0, false); break;
        case TC::NextCurve: set(true, nextActiveCurve(editCurveIndex) >= 0, false); break;
        case TC::GX:
            // Visibility is not set here and carries over from the last pass unless the controller
            // changes it. The limits follow the current descriptor and replace the 4 to 32 given
            // when the item was built.
            item.available = !harmonicGridOn;
            item.min = moduleDescriptor.toolSettings[0];
            item.max = moduleDescriptor.toolSettings[1];
            break;
        case TC::SqueezeTrimStop: {
            const bool edit = currentController == &editController;
            set(edit, edit, false);
            // The stored mode is turned back into a menu index by the same table: mode 0 shows as
            // entry 2.
            item.value = squeezeMode(sharedTools.pointTool.moveMode);
            break;
        }
        case TC::Help: set(true, true, helpOn); break;
        case TC::Listen: set(true, true, listenOn); break;
        case TC::ImportToggle:
        case TC::ImportFrameSelector:
        case TC::ImportDo: set(importShown, importShown, false); break;
        case TC::ImportTolerance: set(importShown, importShown, false), item.value = importSettings.toleranceIndex; break;
        case TC::ImportMaxNumPoints: set(importShown, importShown, false), item.value = importSettings.maxPoints; break;
        case TC::ImportReticulator: set(importShown, importShown, false), item.value = importSettings.reticulator; break;
        case TC::ImportOptimizeEnds:
            set(importShown, importShown, importSettings.optimizeEnds), item.value = importSettings.optimizeEnds;
            break;
        case TC::ImportOptimizePhase:
            set(importShown, importShown, importSettings.optimizePhase), item.value = importSettings.optimizePhase;
            break;
        case TC::ImportMaxNumFrames: set(importMulti, importMulti, false), item.value = importSettings.maxNumFrames; break;
        case TC::AnalysisPrecision: set(importMulti, importMulti, false), item.value = importSettings.analysisPrecision; break;
        case TC::Dissimilarity: set(importMulti, importMulti, false), item.value = importSettings.dissimilarity; break;
        case TC::PitchOrAll:
            set(importMulti, importMulti, importMulti && importSettings.pitchOrAll), item.value = importSettings.pitchOrAll;
            break;
        case TC::HarmonicGrid: {
            const bool waveform = moduleDescriptor.curveKind == 0;
            set(waveform, waveform, harmonicGridOn);
            break;
        }
        default:
            set(false, false, false);
            break;
        }
    }
    if (!currentController)
        return;
    std::vector<UNO_PaletteItemState> states;
    states.reserve(mPaletteItems.size());
    // The states are written back by position, so the controller may change entries but must not
    // add, remove or reorder them.
    for (const PaletteItem& item : mPaletteItems)
        states.push_back({ item.id, item.visible, item.available, item.selected, item.value });
    currentController->updatePaletteItems(states);
    for (size_t i = 0; i < states.size(); ++i) {
        PaletteItem& item = mPaletteItems[i];
        // The field named stateful is where the visible flag travels, out and back.
        item.visible = states[i].stateful;
        item.available = states[i].enabled;
        item.selected = states[i].active;
        item.value = states[i].value;
    }
}

// --- icons ---

bool KT_UnorderedSplineEditor::curvesDiffer(const Array& a, const Array& b)
{
    if (a.numPoints != b.numPoints)
        return true;
    // The count is limited to the array's capacity, so a bad value cannot lead the loop outside
    // Points. Point flags are not compared: a changed selection alone does not make a new icon.
    const int n = std::clamp(int(a.numPoints), 0, Array::kCapacity);
    for (int i = 0; i < n; ++i) {
        const Point& p = a.Points[i];
        const Point& q = b.Points[i];
        // Equality of floats on purpose: any change, and any NaN, counts.
        if (!(p.x == q.x && p.y == q.y && p.IV.x == q.IV.x && p.IV.y == q.IV.y && p.OV.x == q.OV.x
              && p.OV.y == q.OV.y && p.MV.x == q.MV.x && p.MV.y == q.MV.y))
            return true;
    }
    if (a.morphLogic != b.morphLogic || !(a.morphEaseIn == b.morphEaseIn) || !(a.morphEaseOut == b.morphEaseOut))
        return true;
    // Loop positions count only for envelopes; on other curves a change in them leaves the icon
    // alone.
    return a.isEnvelope() && !(a.loopStart == b.loopStart && a.loopEnd == b.loopEnd);
}

void KT_UnorderedSplineEditor::makeIcon(const Array& curve, int itemId, int colourSlot)
{
    PaletteItem* item = findItem(itemId);
    if (!item)
        return;
    // Work on a copy, because the flags and the fit below would otherwise change the user's curve
    // and selection.
    Array copy = curve;
    for (int i = 0; i < copy.numPoints && i < Array::kCapacity; ++i)
        copy.Points[i].flags &= uint16_t(~(PointFlag_Selected | PointFlag_SegmentSelected));
    // Fitted after the flags are cleared, so a partial selection has no effect on the icon, and
    // the shape fills the unit square whatever its size in the editor.
    copy.fitSelectionToRect({ 0, 0, 1, 1 });
    const std::string svg = toSvg(copy, false, false, 20, 2);
    debugPrint("making Icon for %s", item->label);
    auto* view = static_cast<KT_View_SVG*>(nullptr);
    // An icon made here earlier is reloaded in place, which keeps the item's pointer valid. With
    // no icon, or one that is not in iconViews, a new view is made and recorded so that the next
    // call finds it.
    const auto owned = std::find(iconViews.begin(), iconViews.end(), item->icon);
    if (owned != iconViews.end()) {
        view = *owned;
        view->loadFromText(svg);
    } else {
        view = new KT_View_SVG(svg);
        iconViews.push_back(view);
        item->icon = view;
    }
    if (KT_Colour* colour = getColour(colourSlot))
        for (int i = 0; i < view->getNumColours() && i < KT_Shape::kMaxColours; ++i)
            view->setColour(i, colour);
    view->receiveMessage(nullptr, 2048, 55, nullptr);
}

void KT_UnorderedSplineEditor::updateIcons()
{
    bool made = false;
    for (int g = 0; g < 3; ++g) {
        if (!curvesDiffer(guideSnapshots[g], guideCurves[g]))
            continue;
        // Item, colour slot and port are each found by adding g, so all three rows must stay
        // consecutive: g = 2 means Guide3, kColourGuideCurve3 and kPortGuide3.
        makeIcon(guideCurves[g], TC::Guide1 + g, kColourGuideCurve1 + g);
        // Without the new snapshot each later check would see a difference, build the icon again
        // and send the guide again.
        guideSnapshots[g] = guideCurves[g];
        ParameterValueSet(kPortGuide1 + g, &guideCurves[g]);
        made = true;
    }
    // The limit of 12 matches the items Shape01 to Shape12; further shapes get no icon.
    for (size_t s = 0; s < shapesController.shapes.size() && s < 12; ++s) {
        Array& shape = shapesController.shapes[s];
        if (loadShapeGraphics && mView) {
            char name[32];
            // File numbers start at 1, so the shape at index 0 looks for Curve_Shape1.svg.
            std::snprintf(name, sizeof name, "Curve_Shape%d.svg", int(s) + 1);
            // A graphic that is missing or not an SVG view gives null, and the built-in shape
            // stays.
            if (auto* svg = dynamic_cast<KT_View_SVG*>(mView->findGraphicInTheme(name))) {
                debugPrint("internal Shape %d overwritten by %s", int(s) + 1, name);
                shape = fromSvgImage(*svg);
                shape.dumpAsCode("Before Fit");
                // Scaled to the unit square, so theme drawings of different sizes end up as shapes
                // of one size.
                shape.fitSelectionToRect({ 0, 0, 1, 1 });
                shape.dumpAsCode("After Fit");
            }
        }
        PaletteItem* item = findItem(TC::Shape01 + int(s));
        if (item && (!item->icon || shapesController.iconsOutdated)) {
            makeIcon(shape, TC::Shape01 + int(s), kColourLine);
            made = true;
        }
    }
    // The theme is searched once, but only after the controller has shapes; with an empty list the
    // flag stays set and the next check tries again.
    if (!shapesController.shapes.empty())
        loadShapeGraphics = false;
    // Cleared after the loop; inside it, only the first shape would have its outdated icon
    // renewed.
    shapesController.iconsOutdated = false;
    if (pendingToolCodeSet) {
        // Cleared before the call, so a code queued while the tool code runs is kept for the next
        // check and not wiped out.
        pendingToolCodeSet = false;
        handleToolCode(pendingToolCode, 1); // refreshes the palette itself
    } else if (made) {
        refreshPalette();
    }
}
