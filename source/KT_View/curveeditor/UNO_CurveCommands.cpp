/*
 * Edits a curve's points in place, one function per command, and moves curves to and from the
 * clipboard as text. Several commands share withSelectionOrAll, which lends them a temporary
 * selection of the whole curve when too few points are selected, so their loops need to look at
 * nothing but the selected flag. Commands that use the first and last point or compare neighbours
 * rely on index order running from left to right. Nothing here calls sortPoints or sanitize
 * directly; the key handler of the edit controller does that around a command.
 */
#include "UNO_CurveCommands.h"

#include "KT_Clipboard.h"
#include "KT_Log.h"
#include "KT_PathSimplify.h"
#include "KT_UnorderedSpline.h"
#include "KT_ViewMan.h"
#include "UNO_CurvePaste.h"
#include "UNO_CurveControllers.h"
#include "UNO_Grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace UnoSpline;

namespace {

std::shared_ptr<KT::Copy::Session> copySession(KT_ViewMan* viewManager)
{
    return viewManager ? viewManager->createCopySession() : std::make_shared<KT::Copy::Session>();
}

std::shared_ptr<KT::Paste::Session> pasteSession(KT_ViewMan* viewManager)
{
    return viewManager ? viewManager->createPasteSession() : std::make_shared<KT::Paste::Session>();
}

void putText(KT_ViewMan* viewManager, const std::string& text)
{
    auto session = copySession(viewManager);
    KT_Clipboard::Item item;
    item.addString(text, KT_Clipboard::kTypeText);
    KT::Copy::getClipboard(session).addItem(item);
}

int countSelected(const Array& a)
{
    int n = 0;
    for (int i = 0; i < a.numPoints; ++i)
        n += a.Points[i].has(PointFlag_Selected) ? 1 : 0;
    return n;
}

void selectEverything(Array& a)
{
    for (int i = 0; i < a.numPoints; ++i)
        a.Points[i].set(PointFlag_Selected, true);
    UNO_EditSupport::refreshSegmentFlags(a);
}

/** Runs work on the selection, or on the whole curve (left unselected afterwards) when fewer than minimum
    points are selected. */
template <typename Work> void withSelectionOrAll(Array& a, int minimum, Work work)
{
    // Decided before the work runs, since the work may alter the selection or the number of
    // points. With minimum 2, a single selected point counts as no selection: the whole curve is
    // processed and that point ends up deselected too.
    const bool whole = countSelected(a) < minimum;
    if (whole)
        selectEverything(a);
    // A return inside the work leaves just the lambda, so the temporary selection is still cleared
    // below.
    work();
    if (whole) {
        UNO_EditSupport::deselectAll(a);
        UNO_EditSupport::refreshSegmentFlags(a);
    }
}

// A handle with equal x and y counts as straight, within 0.001: 0.3|0.3 passes, 0.3|0.31 does not.
bool isStraight(vec2 handle)
{
    return std::fabs(handle.x - handle.y) < 0.001f;
}

} // namespace

namespace UNO_CurveCommands {

void flipY(Array* curve)
{
    if (!curve)
        return;
    Array& a = *curve;
    // Mirrors heights about 0.5, so 0.2 becomes 0.8; one selected point is enough to leave the
    // others alone.
    withSelectionOrAll(a, 1, [&a] {
        for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
            if (a.Points[i].has(PointFlag_Selected))
                a.Points[i].y = 1 - a.Points[i].y;
        }
    });
}

void copy(KT_ViewMan* viewManager, Array* curve)
{
    if (!curve)
        return;
    debugPrint("Copy!");
    const Array& a = *curve;
    // A lone selected point is copied as its height in percent, so y = 0.25 gives "25.00000".
    // Should the loop find no selected point within the range, control falls through to the text
    // of the whole curve.
    if (countSelected(a) == 1) {
        for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
            if (a.Points[i].has(PointFlag_Selected)) {
                char text[64];
                std::snprintf(text, sizeof text, "%.5f", double(a.Points[i].y) * 100.0);
                putText(viewManager, text);
                return;
            }
        }
    }
    const std::string text = a.curveToText(true, 1);
    debugPrint("%s", text.c_str());
    putText(viewManager, text);
}

void copySvg(KT_ViewMan* viewManager, Array* curve)
{
    if (!curve)
        return;
    debugPrint("Copy SVG!");
    const std::string svg = toSvg(*curve, false, false, 100, 0);
    debugPrint("%s", svg.c_str());
    putText(viewManager, svg);
}

// The answer depends on the clipboard and the controller alone; the curve parameter is there to
// fit the call and is not looked at.
bool canPaste(KT_ViewMan* viewManager, UNO_Curve_BaseController* controller, Array*)
{
    debugPrint("Paste!");
    auto session = pasteSession(viewManager);
    return countPasteItemsOnClipboard(controller, KT::Paste::getClipboard(session)) > 0;
}

void paste(KT_ViewMan* viewManager, UNO_Curve_BaseController* controller, Array* curve)
{
    if (!curve)
        return;
    debugPrint("Paste!");
    auto session = pasteSession(viewManager);
    pasteClipboardIntoCurve(controller, KT::Paste::getClipboard(session), *curve, nullptr);
}

void selectAll(Array* curve)
{
    if (!curve)
        return;
    for (int i = 0; i < curve->numPoints; ++i)
        curve->Points[i].set(PointFlag_Selected, true);
}

void invertSelection(Array* curve)
{
    if (!curve)
        return;
    for (int i = curve->rangeBegin(); i < curve->rangeEnd(); ++i) {
        Point& p = curve->Points[i];
        // Deselecting clears the segment flag as well, which would otherwise outlive the selection
        // of its point.
        if (p.has(PointFlag_Selected))
            p.flags &= uint16_t(~(PointFlag_Selected | PointFlag_SegmentSelected));
        else
            p.set(PointFlag_Selected, true);
    }
}

void moveSelection(UNO_Curve_BaseController* controller, Array* curve, int mode)
{
    if (!curve)
        return;
    Array& a = *curve;
    a.changeSelection(mode);
    // The readout is written for exactly one selected point; in other cases the controller keeps
    // its previous text.
    if (!controller || countSelected(a) != 1)
        return;
    for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
        if (!a.Points[i].has(PointFlag_Selected))
            continue;
        // The limits apply to the displayed copy; the point itself keeps its values.
        const vec2 p { std::max(a.Points[i].x, 0.0f), std::clamp(a.Points[i].y, 0.0f, 1.0f) };
        char text[64];
        if (controller->grid) {
            // A nonzero whole part is put in front of x with a dot: whole 2 with 1.5 and 0.25
            // reads "2.1.500000|0.250000".
            int whole = 0;
            const vec2 shown = controller->grid->displayValue(&whole, p);
            if (whole != 0)
                std::snprintf(text, sizeof text, "%d.%f|%f", whole, double(shown.x), double(shown.y));
            else
                std::snprintf(text, sizeof text, "%f|%f", double(shown.x), double(shown.y));
        } else {
            std::snprintf(text, sizeof text, "%f|%f", double(p.x), double(p.y));
        }
        std::snprintf(controller->valueText, sizeof controller->valueText, "%s", text);
        std::snprintf(controller->valueLabel, sizeof controller->valueLabel, "%s", "Point");
        return;
    }
}

void deleteSelected(Array* curve)
{
    if (!curve)
        return;
    Array& a = *curve;
    // Clears leftover marks first, because the last loop removes every marked point, whoever
    // marked it.
    for (int i = 0; i < a.numPoints; ++i)
        a.Points[i].set(PointFlag_Remove, false);
    for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
        Point& p = a.Points[i];
        // The first and last point stay even when selected, so the curve keeps its ends.
        if (p.has(PointFlag_Selected) && !p.has(PointFlag_First) && !p.has(PointFlag_Last))
            p.set(PointFlag_Remove, true);
    }
    // After a removal the index stays, since the next point has moved into the freed slot;
    // stepping on would skip it.
    for (int i = 0; i < a.numPoints;) {
        if (a.Points[i].has(PointFlag_Remove))
            a.removePoint(i);
        else
            ++i;
    }
}

void cleanUp(Array* curve)
{
    if (!curve || curve->numPoints < 3)
        return;
    Array& a = *curve;
    // Runs from the end so that a removal leaves the lower indices still to be visited unchanged.
    // Four points of equal height lose index 2, then index 1 is compared with the former last
    // point and goes too, leaving the two ends.
    for (int k = a.numPoints - 2; k >= 1; --k) {
        const Point& l = a.Points[k - 1];
        const Point& m = a.Points[k];
        const Point& r = a.Points[k + 1];
        // The distance test counts only if all four handles are straight; three equal heights are
        // enough on their own, whatever the handles.
        const bool straight = isStraight(l.OV) && isStraight(m.IV) && isStraight(m.OV) && isStraight(r.IV);
        if ((straight && distanceToSegment(m.position(), l.position(), r.position()) < 0.001f)
            || (l.y == m.y && m.y == r.y))
            a.removePoint(k);
    }
}

void lineUp(Array* curve)
{
    if (!curve)
        return;
    Array& a = *curve;
    withSelectionOrAll(a, 2, [&a] {
        int first = -1;
        int last = -1;
        for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
            if (a.Points[i].has(PointFlag_Selected)) {
                first = first < 0 ? i : first;
                last = i;
            }
        }
        if (first < 0)
            return;
        const vec2 A = a.Points[first].position();
        const vec2 B = a.Points[last].position();
        // Anchors at the same x have no slope, and the division below would be by zero, so the
        // points stay as they are.
        if (B.x - A.x == 0)
            return;
        for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
            Point& p = a.Points[i];
            const vec2 at = p.position();
            // Points at the position of either anchor are left alone; the others change in height
            // but not in x. Between 0|0 and 4|1, a point at x = 1 gets y = 0.25.
            if (p.has(PointFlag_Selected) && !(at.x == A.x && at.y == A.y) && !(at.x == B.x && at.y == B.y))
                p.y = (B.y - A.y) / (B.x - A.x) * (p.x - A.x) + A.y;
        }
    });
}

void distributeX(Array* curve)
{
    if (!curve)
        return;
    Array& a = *curve;
    withSelectionOrAll(a, 2, [&a] {
        std::vector<int> picked;
        for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
            if (a.Points[i].has(PointFlag_Selected))
                picked.push_back(i);
        }
        if (picked.empty())
            return;
        // The original positions are kept apart because the last loop overwrites x while it still
        // compares neighbours. Points with equal x form one group and move together, which needs
        // them next to each other in index order.
        std::vector<float> old;
        int groups = 0;
        for (size_t k = 0; k < picked.size(); ++k) {
            old.push_back(a.Points[picked[k]].x);
            if (k == 0 || old[k] != old[k - 1])
                ++groups;
        }
        const float xa = old.front();
        const float xb = old.back();
        if (xb - xa == 0 || groups < 2)
            return;
        // Positions 0, 1, 1, 4 make three groups and a step of 2, which gives 0, 2, 2, 4.
        const float step = (xb - xa) / float(groups - 1);
        float t = xa;
        for (size_t k = 0; k < picked.size(); ++k) {
            if (k > 0 && old[k] != old[k - 1])
                t += step;
            // Points at the right end are not written, so they keep their exact x instead of a sum
            // of rounded steps.
            if (old[k] != xb)
                a.Points[picked[k]].x = t;
        }
    });
}

// One selected point is too few here, and the whole curve is smoothed instead; simplify below
// already limits itself to a single selected point.
void beautify(Array* curve)
{
    if (curve)
        withSelectionOrAll(*curve, 2, [curve] { curve->smoothSelection(0.5f); });
}

void simplify(Array* curve)
{
    if (curve)
        withSelectionOrAll(*curve, 1, [curve] { curve->simplifyCurve(); });
}

void addLength(Array* curve, float amount)
{
    if (!curve || !curve->isEnvelope() || curve->numPoints < 1)
        return;
    // Moves the last point by index, so just the final segment stretches: with amount 4, an end at
    // 8 goes to 12.
    curve->Points[curve->numPoints - 1].x += amount;
}

void doubleLength(Array* curve)
{
    if (!curve || !curve->isEnvelope())
        return;
    // Scales from x = 0, so a point there stays put: 0, 1, 3 become 0, 2, 6.
    for (int i = curve->rangeBegin(); i < curve->rangeEnd(); ++i)
        curve->Points[i].x *= 2;
}

void halveLength(Array* curve)
{
    // A span of 2 or less is refused, so the result stays longer than 1: a span of 4 becomes 2,
    // and a second call does nothing.
    if (!curve || !curve->isEnvelope() || UNO_EditSupport::xSpan(*curve) <= 2)
        return;
    for (int i = curve->rangeBegin(); i < curve->rangeEnd(); ++i)
        curve->Points[i].x *= 0.5f;
}

void setLoopPoint(const MouseParameters* hit, Array* curve, bool start)
{
    // A negative index means that the hit met no point. The index comes from an earlier hit test
    // and refers to the order the points had then.
    if (!curve || !hit || !curve->isEnvelope() || hit->pointIndex < 0)
        return;
    if (start)
        curve->setLoopStartPoint(hit->pointIndex);
    else
        curve->setLoopEndPoint(hit->pointIndex);
}

void setLoopToSelection(Array* curve)
{
    if (!curve || !curve->isEnvelope())
        return;
    int first = -1;
    int last = -1;
    for (int i = 0; i < curve->numPoints; ++i) {
        if (curve->Points[i].has(PointFlag_Selected)) {
            first = first < 0 ? i : first;
            last = i;
        }
    }
    // Without a selection the loop stays as it was. Selected points 2, 4 and 5 give a loop from 2
    // to 5; a single one becomes both start and end.
    if (first < 0)
        return;
    curve->setLoopStartPoint(first);
    curve->setLoopEndPoint(last);
}

} // namespace UNO_CurveCommands
