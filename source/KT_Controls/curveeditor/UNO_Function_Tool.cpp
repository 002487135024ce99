/*
 * Runs a stored command on the curve in a single mouse-down, choosing by run mode what the command
 * sees. It steers the command through the curve's own state, the selected flags and the working
 * range selectionFirst to selectionLast, and resets that range afterwards. Commands may move, add
 * or remove points, so places are remembered by point id and looked up again as indices.
 */
#include "UNO_Function_Tool.h"

#include "KT_Log.h"
#include "KT_UnorderedSpline.h"

#include <utility>
#include <vector>

using namespace UnoSpline;

void iUNO_FunctionTool::runFunction()
{
    if (function && curve)
        function(curve);
}

bool iUNO_FunctionTool::checkFunction()
{
    // The curve is passed on even when it is null, so a condition has to cope with that.
    return condition ? condition(curve) : true;
}

UNO_Function_Tool::UNO_Function_Tool(int mode, Function f, Condition c)
    : UNO_Function_Tool(mode, std::move(f), std::move(c), 0, 0)
{
}

UNO_Function_Tool::UNO_Function_Tool(int mode, Function f, int key, int modifiers)
    : UNO_Function_Tool(mode, std::move(f), Condition(), key, modifiers)
{
}

UNO_Function_Tool::UNO_Function_Tool(int mode, Function f, Condition c, int key, int modifiers)
    : runMode(mode)
    , keyCode(key)
    , keyModifiers(modifiers)
{
    function = std::move(f);
    condition = std::move(c);
}

bool UNO_Function_Tool::isEnabled(vec2)
{
    return checkFunction();
}

void UNO_Function_Tool::setPointIndex(int index)
{
    debugPrint("setDraggedPoint %d", index);
    draggedPoint = index;
    draggedPoint2 = -1;
}

void UNO_Function_Tool::setSegment(int segmentStart, int segmentEnd, float)
{
    draggedPoint = segmentStart;
    draggedPoint2 = segmentEnd;
}

namespace {

int positionOfId(const Array& a, int id)
{
    for (int i = 0; i < a.numPoints; ++i) {
        if (a.Points[i].getIndexUnsorted() == id)
            return i;
    }
    return -1;
}

// On a closed curve the first and the last point are one place: each takes what the other takes.
int closureTwin(const Array& a, int index)
{
    if (!a.isClosed() || a.numPoints < 2)
        return -1;
    if (index == 0)
        return a.numPoints - 1;
    if (index == a.numPoints - 1)
        return 0;
    return -1;
}

} // namespace

// Selects the point just for the call and narrows the working range to it, so other selected
// points keep their flags.
void UNO_Function_Tool::runForClickedPoint(int p)
{
    Array& a = *curve;
    const int id = a.Points[p].getIndexUnsorted();
    a.Points[p].set(PointFlag_Selected, true);
    if (const int twin = closureTwin(a, p); twin >= 0)
        a.Points[twin].set(PointFlag_Selected, true);
    a.selectionFirst = p;
    a.selectionLast = p;
    runFunction();
    // The command may have shifted the point to another index, or removed it; then there is
    // nothing to deselect.
    const int found = positionOfId(a, id);
    if (found >= 0) {
        a.Points[found].flags &= uint16_t(~(PointFlag_Selected | PointFlag_SegmentSelected));
        if (const int twin = closureTwin(a, found); twin >= 0)
            a.Points[twin].flags &= uint16_t(~(PointFlag_Selected | PointFlag_SegmentSelected));
    }
    a.selectionFirst = 0;
    a.selectionLast = -1;
}

bool UNO_Function_Tool::mouseDown(vec2)
{
    if (curve) {
        Array& a = *curve;
        if (runMode == RunMode_EachRun) {
            std::vector<int> runs;
            if (a.getSelectedRuns(runs)) {
                runFunction();
            } else {
                // The list holds pairs of ids, first and last of each run: four entries mean two
                // calls. Each pair is resolved right before its call, because the call before it
                // may have shifted the indices.
                for (size_t r = 0; r + 1 < runs.size(); r += 2) {
                    a.selectionFirst = positionOfId(a, runs[r]);
                    a.selectionLast = positionOfId(a, runs[r + 1]);
                    runFunction();
                }
                a.selectionFirst = 0;
                a.selectionLast = -1;
            }
        } else if (runMode == RunMode_PointOrSelection) {
            const int p = draggedPoint;
            // Without a valid clicked point, as when started by a shortcut, the command runs on
            // the selection.
            if (p < 0 || p >= a.numPoints || a.Points[p].has(PointFlag_Selected))
                runFunction();
            else
                runForClickedPoint(p);
        } else {
            runFunction();
        }
        // Comes after the last run, because renumbering changes the ids that the run list refers
        // to.
        a.sortPoints(1);
    }
    // Forgets the hit, so that a later start without one does not act on an old point.
    draggedPoint = -1;
    draggedPoint2 = -1;
    return true;
}
