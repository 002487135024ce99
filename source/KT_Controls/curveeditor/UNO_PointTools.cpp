/*
 * Adds points to the curve, either at the mouse position or by splitting the selected ones. Press
 * and drag of the first tool share one insertion, which relies on the curve being restored before
 * a drag so that a single point follows the mouse. The second tool works from the vertical drag
 * distance alone.
 */
#include "UNO_PointTools.h"

#include "KT_Log.h"
#include "KT_UnorderedSpline.h"

#include <algorithm>
#include <cmath>

using namespace UnoSpline;

// --- UNO_PointAdd_Tool ---

const char* UNO_PointAdd_Tool::getHint(int hitCode, std::string& cursorName)
{
    if (hitCode != HitCode_Background)
        return Abstract_UNO_Edit::getHint(hitCode, cursorName);
    cursorName = "UnoSplineWave.AddPoints";
    return "Click & drag: Add new points.";
}

bool UNO_PointAdd_Tool::mouseDown(vec2 p)
{
    addPointAt(p);
    return true;
}

bool UNO_PointAdd_Tool::mouseDrag(vec2 p)
{
    addPointAt(p);
    return true;
}

void UNO_PointAdd_Tool::addPointAt(vec2 p)
{
    if (!curve || !UNO_EditSupport::isFinite(p))
        return;
    Array& c = *curve;
    const float w = UNO_EditSupport::xSpan(c);
    // Up to half a unit outside is accepted and pulled to the edge: with w = 1, (1.3, 1.2) becomes
    // (1, 1), while x = 1.6 is ignored.
    if (p.x < -0.5f || p.y < -0.5f || p.y > 1.5f || p.x > w + 0.5f)
        return;
    Point added;
    added.x = std::clamp(p.x, 0.0f, w);
    added.y = std::clamp(p.y, 0.0f, 1.0f);
    added.IV = { 0.5f, 0.5f };
    added.OV = { 0.5f, 0.5f };
    added.MV = { 0, 0 };
    added.flags = 0;
    debugPrint("Width: %.5f (%.5f)", double(w), double(added.x));
    const int n = c.numPoints;
    // The last point must be copied up one slot before its old slot is overwritten. The limit of
    // 199 keeps that write at index 199 or below.
    if (p.x >= w && n >= 1 && n <= 199) {
        // Just before the last point: a vertical step at the curve's end.
        c.Points[n] = c.Points[n - 1];
        c.Points[n - 1] = added;
        c.numPoints = n + 1;
        c.sortPoints(1);
        return;
    }
    const int at = c.insertPoint(added, -1);
    // A refused insert leaves the selection and addedIndex untouched.
    if (at < 0)
        return;
    addedIndex = at;
    UNO_EditSupport::deselectAll(c);
    UNO_EditSupport::applySelectOp(c, at, 0);
}

// --- UNO_pointSplitTool ---

const char* UNO_pointSplitTool::getHint(int hitCode, std::string& cursorName)
{
    if (hitCode != HitCode_Point)
        return Abstract_UNO_Edit::getHint(hitCode, cursorName);
    cursorName = "UnoSplineWave.SplitPoints";
    return "Click & drag up: Split point in two and then move them apart horizontally";
}

bool UNO_pointSplitTool::dragDelta(float, float dy)
{
    // The negated test turns away NaN as well as a downward drag.
    if (!curve || !(dy >= 0))
        return false;
    Array& c = *curve;
    const float b = 0.1f * dy;
    auto selected = [&c](int i) { return c.Points[i].has(PointFlag_Selected); };
    for (int i = 0; i < c.numPoints && c.numPoints < Array::kCapacity; ++i) {
        if (!selected(i))
            continue;
        // j and k become the nearest selected points on either side, or the curve's ends if there
        // are none.
        int j = 0;
        for (int q = i - 1; q >= 1; --q) {
            if (selected(q)) {
                j = q;
                break;
            }
        }
        int k = c.numPoints - 1;
        for (int q = i + 1; q < c.numPoints; ++q) {
            if (selected(q)) {
                k = q;
                break;
            }
        }
        float e = c.Points[i].x - c.Points[j].x;
        if (selected(j))
            e /= 2;
        float f = c.Points[k].x - c.Points[i].x;
        if (selected(k))
            f /= 2;
        if (e == 0 && f == 0)
            continue;
        const float m1 = std::min(b, e);
        float m2 = std::min(b, f);
        // The points between i and k are compressed towards point k - 1: their start can move right at most
        // to it, or they would pass each other.
        if (i + 1 <= k - 1) {
            m2 = std::min(m2, c.Points[k - 1].x - c.Points[i + 1].x);
            c.scaleXAboutPivot(i + 1, k - 1, m2, 0);
        }
        c.scaleXAboutPivot(j, i, 0, -m1);
        // Point i has already moved left by m1, so adding m1 + m2 puts the copy m2 to the right of
        // the old place. With points at 0, 0.5 and 1, the middle one selected and dy = 1, the pair
        // lands at 0.4 and 0.6. The copy is selected too and would be split again without the step
        // past it.
        Point copy = c.Points[i];
        copy.x = c.Points[i].x + m1 + m2;
        c.insertPoint(copy, i);
        ++i; // on after the copy
    }
    return true;
}
