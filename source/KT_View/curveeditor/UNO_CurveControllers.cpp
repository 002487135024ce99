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

UNO_Curve_BaseController::~UNO_Curve_BaseController() = default;

UNO_Function_Tool* UNO_Curve_BaseController::addOperation(int code, std::unique_ptr<UNO_Function_Tool> tool)
{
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
    KT_ViewMan* vm = viewManager;
    addOperation(ToolCode::FlipY, std::make_unique<Tool>(kPoint, Cmd::flipY, Tool::Condition()));
    addOperation(ToolCode::FlipX, std::make_unique<Tool>(
                                      kRuns, [](Array* a) { if (a) a->mirrorSelectionX(); }, Tool::Condition()));
    addOperation(ToolCode::Copy, std::make_unique<Tool>(
                                     kWhole, [vm](Array* a) { Cmd::copy(vm, a); }, 'c', Tool::Mod_Command));
    addOperation(ToolCode::CopySVG,
                 std::make_unique<Tool>(kWhole, [vm](Array* a) { Cmd::copySvg(vm, a); }, Tool::Condition()));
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
    Array* target = getCurrentCurve();
    if (!tool || !target)
        return nullptr;
    tool->curve = target;
    tool->setPointIndex(contextParams.pointIndex);
    tool->setSegment(contextParams.segmentStart, contextParams.segmentEnd, contextParams.segmentT);
    return tool;
}

bool UNO_Curve_BaseController::handleToolCode(int code, bool act)
{
    if (code >= 128)
        return true;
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
    if (editGuide)
        return currentGuide();
    return UNO_Curve_BaseController::getCurrentCurve();
}

void UNO_Curve_EditController::setupToolChains()
{
    UNO_Curve_BaseController::setupToolChains();
    using C = Tool::Condition;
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
}

bool UNO_Curve_EditController::handleKeyEvent(int key, int modifiers)
{
    Array* target = getCurrentCurve();
    if (!target)
        return false;
    for (auto& [code, tool] : operations) {
        if (!tool->matchesKey(key, modifiers))
            continue;
        target->sortPoints(1);
        tool->curve = target;
        tool->runFunction();
        target->sortPoints(1);
        target->sanitize();
        return true;
    }
    return false;
}
