/*
 * Maps tool codes to function tools and runs them on whichever curve is current at that moment.
 * setupToolChains fills the map and has to be called after construction, since the constructors
 * leave it empty. A tool code goes through prepare, which loads the stored tool with the curve and
 * the last hit, while a shortcut key goes through handleKeyEvent, which sorts and sanitizes the
 * curve around the command. Many tools hold a pointer to their controller, which owns them and
 * cannot be copied, so the pointer stays valid as long as the tool is in the map.
 */
#include "UNO_CurveControllers.h"

#include "KT_UnorderedSpline.h"
#include "UNO_CurveCommands.h"
#include "UNO_Function_Tool.h"
#include "UNO_ToolCode.h"

#include <utility>

using namespace UnoSpline;
namespace Cmd = UNO_CurveCommands;

namespace {
using Tool = UNO_Function_Tool;
constexpr int kWhole = Tool::RunMode_WholeCurve;
constexpr int kPoint = Tool::RunMode_PointOrSelection;
constexpr int kRuns = Tool::RunMode_EachRun;
} // namespace

UNO_Curve_BaseController::UNO_Curve_BaseController(KT_ViewMan* viewMan)
    : viewManager(viewMan)
{
}

// Defined here because the header only declares UNO_Function_Tool, and deleting the tools in the
// map needs the complete type.
UNO_Curve_BaseController::~UNO_Curve_BaseController() = default;

UNO_Function_Tool* UNO_Curve_BaseController::addOperation(int code, std::unique_ptr<UNO_Function_Tool> tool)
{
    // The lookup creates an empty slot for a new code; for a known one the assignment deletes the
    // old tool, and pointers returned for it earlier become invalid.
    auto& slot = operations[code];
    slot = std::move(tool);
    return slot.get();
}

UNO_Function_Tool* UNO_Curve_BaseController::findOperation(int code) const
{
    const auto found = operations.find(code);
    return found == operations.end() ? nullptr : found->second.get();
}

void UNO_Curve_BaseController::setupToolChains()
{
    // The lambdas copy this pointer, so a viewManager assigned later reaches them only after the
    // tools are registered again.
    KT_ViewMan* vm = viewManager;
    addOperation(ToolCode::FlipY, std::make_unique<Tool>(kPoint, Cmd::flipY, Tool::Condition()));
    addOperation(ToolCode::FlipX, std::make_unique<Tool>(
                                      kRuns, [](Array* a) { if (a) a->mirrorSelectionX(); }, Tool::Condition()));
    addOperation(ToolCode::Copy, std::make_unique<Tool>(
                                     kWhole, [vm](Array* a) { Cmd::copy(vm, a); }, 'c', Tool::Mod_Command));
    addOperation(ToolCode::CopySVG,
                 std::make_unique<Tool>(kWhole, [vm](Array* a) { Cmd::copySvg(vm, a); }, Tool::Condition()));
    // Unlike the flips and the SVG copy, paste has a real condition, so isToolCodeActive can
    // report it as unusable while the clipboard holds nothing that fits.
    addOperation(ToolCode::Paste, std::make_unique<Tool>(
                                      kWhole, [vm, this](Array* a) { Cmd::paste(vm, this, a); },
                                      [vm, this](Array* a) { return Cmd::canPaste(vm, this, a); }, 'v',
                                      Tool::Mod_Command));
}

UnoSpline::Array* UNO_Curve_BaseController::getCurrentCurve()
{
    return currentDisplay ? currentDisplay->curve : nullptr;
}

UNO_Function_Tool* UNO_Curve_BaseController::prepare(int code)
{
    UNO_Function_Tool* tool = findOperation(code);
    // A virtual call: in the edit controller this may be the guide, so the same tools serve both
    // curves.
    Array* target = getCurrentCurve();
    if (!tool || !target)
        return nullptr;
    // Tools persist between runs, so the curve and the hit are loaded afresh each time; otherwise
    // a command would work with those of an earlier click.
    tool->curve = target;
    tool->setPointIndex(contextParams.pointIndex);
    tool->setSegment(contextParams.segmentStart, contextParams.segmentEnd, contextParams.segmentT);
    return tool;
}

bool UNO_Curve_BaseController::handleToolCode(int code, bool act)
{
    if (code >= 128)
        return true;
    // Without act nothing is prepared or run, and the answer is false even for a known command.
    if (!act || !findOperation(code))
        return false;
    UNO_Function_Tool* tool = prepare(code);
    if (!tool)
        return false;
    tool->mouseDown(downPosition);
    return true;
}

bool UNO_Curve_BaseController::isToolCodeActive(int code, bool)
{
    if (code >= 128)
        return true;
    // The query loads the tool as a run would, because its condition is judged on the current
    // curve and hit.
    UNO_Function_Tool* tool = prepare(code);
    return tool && tool->isEnabled(downPosition);
}

UNO_Curve_EditController::UNO_Curve_EditController(KT_ViewMan* viewMan)
    : UNO_Curve_BaseController(viewMan)
{
}

UnoSpline::Array* UNO_Curve_EditController::currentGuide() const
{
    return guideIndex >= 0 && guideIndex < 3 ? guides[guideIndex] : nullptr;
}

UnoSpline::Array* UNO_Curve_EditController::getCurrentCurve()
{
    // With no guide at the index this gives null and does not fall back to the main curve, so a
    // command meant for the guide leaves the curve alone.
    if (editGuide)
        return currentGuide();
    return UNO_Curve_BaseController::getCurrentCurve();
}

void UNO_Curve_EditController::setupToolChains()
{
    // The base registers first, so that a code added again below replaces the base's tool.
    UNO_Curve_BaseController::setupToolChains();
    using C = Tool::Condition;
    // The address is captured, not a copy, so the loop commands read the hit that is current when
    // they run.
    const MouseParameters* hit = &contextParams;
    auto add = [this](int code, int mode, Tool::Function f, int key = 0, int modifiers = 0) {
        addOperation(code, std::make_unique<Tool>(mode, std::move(f), C(), key, modifiers));
    };
    add(ToolCode::SelectAll, kWhole, Cmd::selectAll, 27, Tool::Mod_Shift);
    add(ToolCode::InvertSelection, kWhole, Cmd::invertSelection);
    add(ToolCode::Delete, kPoint, Cmd::deleteSelected, 8, 0);
    // The selection commands differ in the mode given to changeSelection: 0 and 1 move, 2 and 3
    // expand, 4 selects similar points. The moving pair goes through moveSelection, which also
    // updates the value readout.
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
    // op is captured by value because the table is local to this method. otherCurve is asked on
    // each run, so switching between curve and guide needs no new registration.
    for (const auto& [code, op] : pointwise)
        add(code, kWhole, [this, op](Array* a) { Cmd::guidePointwise(a, otherCurve(), op); });
    add(ToolCode::PrintTo, kWhole, [this](Array* a) { Cmd::guidePrint(a, otherCurve()); });
    add(ToolCode::CutAbove, kWhole, [this](Array* a) { Cmd::guideCut(a, otherCurve(), 0); });
    add(ToolCode::CutBelow, kWhole, [this](Array* a) { Cmd::guideCut(a, otherCurve(), 1); });
    add(ToolCode::AddFitting, kWhole, [this](Array* a) { Cmd::guideAddFitting(a, otherCurve()); });
}

UnoSpline::Array* UNO_Curve_EditController::otherCurve()
{
    // Calls the base version by name, since the virtual one would return the guide itself while
    // the guide is edited. The commands thus get the edited curve as first argument and its
    // counterpart as second.
    return editGuide ? UNO_Curve_BaseController::getCurrentCurve() : currentGuide();
}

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
    // The flag is read on each call so that the text agrees with otherCurve: for MaxTo it is "Max
    // Curve To Guide" while the guide is edited, else "Max Guide To Curve".
    for (const Text& t : kTexts) {
        if (t.code == code)
            return editGuide ? t.guideEdited : t.curveEdited;
    }
    return nullptr;
}

bool UNO_Curve_EditController::handleKeyEvent(int key, int modifiers)
{
    Array* target = getCurrentCurve();
    if (!target)
        return false;
    for (auto& [code, tool] : operations) {
        if (!tool->matchesKey(key, modifiers))
            continue;
        // Commands such as lineUp, distributeX and addLength take index order as left to right, so
        // the points are sorted first; they may also move points in x or remove some, hence the
        // second sort before sanitizing.
        target->sortPoints(1);
        // Just the curve is set on this path; the hit values are left as the last prepare stored
        // them.
        tool->curve = target;
        tool->runFunction();
        target->sortPoints(1);
        target->sanitize();
        return true;
    }
    return false;
}
