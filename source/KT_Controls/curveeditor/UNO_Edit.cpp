/*
 * Supplies the neutral answers a tool gives where it overrides nothing, the lookup from hit code
 * to tool, and the selection helpers that tools share. The helpers keep no state: they edit the
 * flags in the curve's own point array. Selecting points leaves the segment flags alone, so
 * refreshSegmentFlags has to follow when those matter.
 */
#include "UNO_Edit.h"

#include "KT_Cursor.h"
#include "KT_UnorderedSpline.h"

#include <algorithm>

using namespace UnoSpline;

const char* Abstract_UNO_Edit::getHint(int, std::string& cursorName)
{
    cursorName = KT_Cursor::defaultName();
    return nullptr;
}

void Abstract_UNO_Edit::setModifiers(bool shiftDown, bool optionDown)
{
    shift = shiftDown;
    option = optionDown;
}

bool Abstract_UNO_Edit::dragDelta(float, float) { return false; }
bool Abstract_UNO_Edit::isEnabled(vec2) { return true; }
void Abstract_UNO_Edit::setPointIndex(int) {}
void Abstract_UNO_Edit::setSegment(int, int, float) {}
void Abstract_UNO_Edit::setHandle(int, int) {}
bool Abstract_UNO_Edit::getSelectionRect(KT_Rect&) { return false; }

int ToolSet::entryOf(int hitCode)
{
    // Hit codes index this table, not the entries: background (4) sits in entry 2, which moves
    // handle (2) to 3 and morph vector (3) to 4.
    static constexpr int kEntry[6] = { 0, 1, 3, 4, 2, 5 };
    return hitCode >= 0 && hitCode < 6 ? kEntry[hitCode] : -1;
}

Abstract_UNO_Edit* ToolSet::toolFor(int hitCode) const
{
    const int e = entryOf(hitCode);
    return e >= 0 ? entries[e] : nullptr;
}

void ToolSet::setTool(int hitCode, Abstract_UNO_Edit* tool)
{
    const int e = entryOf(hitCode);
    if (e >= 0)
        entries[e] = tool;
}

namespace UNO_EditSupport {

namespace {

// Clears only this point's segment flag; the point before it keeps its own until
// refreshSegmentFlags runs.
void applyOne(Point& p, int op)
{
    switch (op) {
    case 0: p.set(PointFlag_Selected, true); break;
    case 1:
        if (p.has(PointFlag_Selected))
            p.flags &= uint16_t(~(PointFlag_Selected | PointFlag_SegmentSelected));
        else
            p.set(PointFlag_Selected, true);
        break;
    default: p.flags &= uint16_t(~(PointFlag_Selected | PointFlag_SegmentSelected)); break;
    }
}

} // namespace

void applySelectOp(Array& curve, int index, int op)
{
    const int n = curve.numPoints;
    if (index < 0 || index >= n)
        return;
    applyOne(curve.Points[index], op);
    // With a single point, first and last coincide, and a second toggle would undo the first.
    if (!curve.isClosed() || n < 2)
        return;
    if (index == 0)
        applyOne(curve.Points[n - 1], op);
    else if (index == n - 1)
        applyOne(curve.Points[0], op);
}

void deselectAll(Array& curve)
{
    for (int i = 0; i < curve.numPoints; ++i)
        curve.Points[i].flags &= uint16_t(~(PointFlag_Selected | PointFlag_SegmentSelected));
}

void refreshSegmentFlags(Array& curve)
{
    for (int i = 0; i + 1 < curve.numPoints; ++i)
        curve.Points[i].set(PointFlag_SegmentSelected,
                            curve.Points[i].has(PointFlag_Selected) && curve.Points[i + 1].has(PointFlag_Selected));
}

int countSelected(const Array& curve)
{
    int n = 0;
    // The joined ends of a closed curve count as two when both are selected.
    for (int i = 0; i < curve.numPoints; ++i)
        n += curve.Points[i].has(PointFlag_Selected) ? 1 : 0;
    return n;
}

float xSpan(const Array& curve)
{
    if (curve.numPoints < 2)
        return 0;
    // Points need not be in x order, so all are scanned: x 0.2, 0.9, 0.5 gives 0.9 - 0.2 = 0.7.
    float largest = curve.Points[0].x;
    for (int i = 1; i < curve.numPoints; ++i)
        largest = std::max(largest, curve.Points[i].x);
    return largest - curve.Points[0].x;
}

} // namespace UNO_EditSupport
