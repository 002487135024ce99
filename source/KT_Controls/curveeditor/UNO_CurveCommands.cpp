/*
 * Carries out the curve editor's commands on a curve in place: clipboard, selection, shape, length
 * and loop edits, and edits of a second curve that use the first as a guide. Most shape commands
 * hand their work to withSelectionOrAll, so they act on the selected points, or on the whole curve
 * when too few are selected. Selection state lives in the flags of the points; a segment's flag
 * sits on its left point and has to be refreshed before guide or sine work reads it. Handles are
 * fractions of their segment's box, so moving points reshapes segments without touching handles.
 * The editing commands return without change when a curve is null.
 */
#include "UNO_CurveCommands.h"

#include "KT_Clipboard.h"
#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_PathSimplify.h"
#include "KT_UnorderedSpline.h"
#include "KT_ViewMan.h"
#include "UNO_CurveControllers.h"
#include "UNO_CurveDisplay.h"
#include "UNO_CurvePaste.h"
#include "UNO_Grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace UnoSpline;

namespace {

// Without a view manager a free-standing session is made, so the clipboard commands also run
// outside an editor window.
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
    item.addString(text, KT_Clipboard::kText);
    KT::Copy::getClipboard(session).addItem(item);
}

// Unlike selectAll, this also refreshes the segment flags, because the work that follows may read
// them.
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
    // Decided before the work runs: the work may move, add or remove points, and a selection that
    // was already large enough must be left in place afterwards.
    const bool whole = UNO_EditSupport::countSelected(a) < minimum;
    if (whole)
        selectEverything(a);
    work();
    if (whole) {
        UNO_EditSupport::deselectAll(a);
        UNO_EditSupport::refreshSegmentFlags(a);
    }
}

// A handle is a fraction of its segment's box, so equal x and y put it on the chord: (0.3, 0.3) is
// straight, (0.3, 0.5) bends.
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
    // One selected point is enough. A y of 0.2 becomes 0.8; handles stay as they are, since as box
    // fractions they turn over with the box when both ends flip.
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
    // A single selected point is copied as a plain number, its y in percent (25 for 0.25), instead
    // of as curve text.
    if (UNO_EditSupport::countSelected(a) == 1) {
        for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
            if (a.Points[i].has(PointFlag_Selected)) {
                char text[64];
                std::snprintf(
                    text, sizeof text, "%s", KT_STD::DecimalText(double(a.Points[i].y) * 100.0, 5).c_str());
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

int pasteKind(KT_ViewMan* viewManager, UNO_Curve_BaseController* controller)
{
    // The local keeps the session alive until the clipboard has been read.
    auto session = pasteSession(viewManager);
    return classifyClipboard(controller, KT::Paste::getClipboard(session));
}

// The answer depends on the clipboard and the controller alone; the curve argument is not looked
// at.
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

// Sets point flags only. stretchedCopy and shapeSine refresh the segment flags themselves before
// they rely on them.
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
    // The selection changes first, so the hint below shows the point that is selected now. With
    // none or several selected there is no single value to show.
    a.changeSelection(mode);
    if (!controller || UNO_EditSupport::countSelected(a) != 1)
        return;
    for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
        if (a.Points[i].has(PointFlag_Selected)) {
            controller->setPointValueHint(a.Points[i].position());
            return;
        }
    }
}

// Works in two passes, marking and then removing, because a removal shifts the indices of the
// points behind it. The points flagged as first and last stay even when selected.
void deleteSelected(Array* curve)
{
    if (!curve)
        return;
    Array& a = *curve;
    // Marks left from earlier work would delete points that are not selected.
    for (int i = 0; i < a.numPoints; ++i)
        a.Points[i].set(PointFlag_Remove, false);
    for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
        Point& p = a.Points[i];
        if (p.has(PointFlag_Selected) && !p.has(PointFlag_First) && !p.has(PointFlag_Last))
            p.set(PointFlag_Remove, true);
    }
    // The index stays put after a removal, as the next point has moved into its place. With points
    // 1 and 2 marked, the old point 2 is tested at index 1.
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
    // Walking from right to left keeps the indices still to be visited valid after a removal. The
    // two end points are never candidates, and a curve of fewer than three points has no others.
    for (int k = a.numPoints - 2; k >= 1; --k) {
        const Point& l = a.Points[k - 1];
        const Point& m = a.Points[k];
        const Point& r = a.Points[k + 1];
        // These are the four handles of the two segments that meet at m; a bend in one of them
        // means that m shapes the curve.
        const bool straight = isStraight(l.OV) && isStraight(m.IV) && isStraight(m.OV) && isStraight(r.IV);
        // A point goes if it lies within 0.001 of the straight line between its neighbours, or if
        // all three share one y. In the level case the handles do not matter: a box without height
        // gives a flat segment whatever they are.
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
        // The end positions are taken as copies before points are written, so the line stays fixed
        // throughout the loop.
        const vec2 A = a.Points[first].position();
        const vec2 B = a.Points[last].position();
        // A vertical line has no slope to divide out.
        if (B.x - A.x == 0)
            return;
        for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
            Point& p = a.Points[i];
            const vec2 at = p.position();
            // Points lying exactly on either end are left alone. Others keep x and take the line's
            // y: from (0, 0) to (1, 0.5), a point at x 0.4 gets y 0.2.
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
        // The original x values are kept here, since the points are overwritten below while
        // neighbours are still being compared.
        std::vector<float> old;
        int groups = 0;
        for (size_t k = 0; k < picked.size(); ++k) {
            old.push_back(a.Points[picked[k]].x);
            // Neighbouring picked points with equal x form one group, so a vertical step in the
            // curve moves as a whole and stays vertical.
            if (k == 0 || old[k] != old[k - 1])
                ++groups;
        }
        const float xa = old.front();
        const float xb = old.back();
        if (xb - xa == 0 || groups < 2)
            return;
        // For x values 0, 0.1, 0.1 and 1 there are three groups, the step is 0.5, and the result
        // is 0, 0.5, 0.5 and 1.
        const float step = (xb - xa) / float(groups - 1);
        float t = xa;
        for (size_t k = 0; k < picked.size(); ++k) {
            if (k > 0 && old[k] != old[k - 1])
                t += step;
            // The last group keeps its exact x instead of taking a sum that may carry rounding
            // error.
            if (old[k] != xb)
                a.Points[picked[k]].x = t;
        }
    });
}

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

// Only the last point moves, so the last segment takes up the whole change.
void addLength(Array* curve, float amount)
{
    if (!curve || !curve->isEnvelope() || curve->numPoints < 1)
        return;
    curve->Points[curve->numPoints - 1].x += amount;
}

// Scales x about 0 whatever is selected. Handles are fractions of their boxes and need no scaling.
void doubleLength(Array* curve)
{
    if (!curve || !curve->isEnvelope())
        return;
    for (int i = curve->rangeBegin(); i < curve->rangeEnd(); ++i)
        curve->Points[i].x *= 2;
}

// Refused at a span of 2 or less, so a halved envelope stays longer than 1: a span of 3 becomes
// 1.5, a span of 2 stays.
void halveLength(Array* curve)
{
    if (!curve || !curve->isEnvelope() || UNO_EditSupport::xSpan(*curve) <= 2)
        return;
    for (int i = curve->rangeBegin(); i < curve->rangeEnd(); ++i)
        curve->Points[i].x *= 0.5f;
}

void setLoopPoint(const MouseParameters* hit, Array* curve, bool start)
{
    if (!curve || !hit || !curve->isEnvelope() || hit->pointIndex < 0)
        return;
    if (start)
        curve->setLoopStartPoint(hit->pointIndex);
    else
        curve->setLoopEndPoint(hit->pointIndex);
}

// The loop reaches from the first to the last selected point, whatever lies unselected between
// them: points 2 and 5 give a loop from 2 to 5. A single selected point becomes both start and
// end.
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
    if (first < 0)
        return;
    curve->setLoopStartPoint(first);
    curve->setLoopEndPoint(last);
}

namespace {

/** A copy of the edited curve whose selection is stretched onto the other curve's x extent, its segment flags
    fresh. */
std::unique_ptr<Array> stretchedCopy(const Array& edited, const Array& other)
{
    // The stretching is done on a copy, so the edited curve keeps its own x extent.
    auto copy = std::make_unique<Array>(edited);
    copy->matchXRange(other);
    UNO_EditSupport::refreshSegmentFlags(*copy);
    return copy;
}

/** The y of the segment from a to b at x. */
float segmentYAt(const Point& a, const Point& b, float x)
{
    vec2 c[4];
    segmentControlPoints(a, b, c);
    const float s[8] = { c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y };
    // The curve is given by a parameter, not by x, so the parameter at which the segment reaches x
    // is solved first and y is evaluated there. At t 0.5 the four control points weigh 1/8, 3/8,
    // 3/8 and 1/8.
    const double t = solveBezierT(s, x, -1, 1e-10, nullptr, nullptr);
    const double mt = 1 - t;
    return float(mt * mt * mt * c[0].y + 3 * mt * mt * t * c[1].y + 3 * mt * t * t * c[2].y + t * t * t * c[3].y);
}

} // namespace

// Changes the y of the other curve's points where a stretched selected segment covers their x;
// points outside that stay. The edited curve serves only as the guide.
void guidePointwise(Array* edited, Array* other, int op)
{
    if (!edited || !other)
        return;
    withSelectionOrAll(*edited, 2, [edited, other, op] {
        const auto copy = stretchedCopy(*edited, *other);
        const bool anySelected = UNO_EditSupport::countSelected(*copy) > 0;
        for (int p = other->rangeBegin(); p < other->rangeEnd(); ++p) {
            float& y = other->Points[p].y;
            const float x = other->Points[p].x;
            for (int k = 0; k + 1 < copy->numPoints; ++k) {
                const Point& a = copy->Points[k];
                const Point& b = copy->Points[k + 1];
                if ((anySelected && !a.has(PointFlag_SegmentSelected)) || x < a.x || x > b.x)
                    continue;
                const float g = segmentYAt(a, b, x);
                switch (op) {
                // The guide is a ceiling here, hence the minimum: 0.8 under a guide of 0.6 becomes
                // 0.6. The next case is the matching floor.
                case GuideOp_MaxTo: y = std::min(y, g); break;
                case GuideOp_MinTo: y = std::max(y, g); break;
                // Scales the distance from 0: 0.5 with a guide of 0.5 gives 0.25.
                case GuideOp_ScaleBelow: y = y * g; break;
                // Scales the distance from 1 instead: 0.5 with a guide of 0.5 gives 0.75.
                case GuideOp_ScaleAbove: y = 1 - (1 - y) * (1 - g); break;
                default: break;
                }
                // A point on a knot shared by two covering segments is changed once: a second scaling would
                // put it off the band.
                break;
            }
        }
    });
}

void guideCut(Array* edited, Array* other, int mode)
{
    if (!edited || !other)
        return;
    withSelectionOrAll(*edited, 2, [edited, other, mode] { other->maxMinWith(*edited, mode); });
}

void guidePrint(Array* edited, Array* other)
{
    if (!edited || !other)
        return;
    withSelectionOrAll(*edited, 2, [edited, other] {
        const auto copy = stretchedCopy(*edited, *other);
        const bool anySelected = UNO_EditSupport::countSelected(*copy) > 0;
        // Collects neighbouring selected points. An unselected point ends the run, so selecting 1,
        // 2, 5 and 6 replaces two separate sections and leaves the stretch between them alone.
        auto run = std::make_unique<Array>();
        auto flush = [&run, other] {
            if (run->numPoints > 0)
                other->replaceSection(*run, true);
            run = std::make_unique<Array>();
        };
        for (int i = copy->rangeBegin(); i < copy->rangeEnd(); ++i) {
            if (!anySelected || copy->Points[i].has(PointFlag_Selected))
                run->insertPoint(copy->Points[i], -1);
            else
                flush();
        }
        // A run that reaches the end of the curve has no unselected point after it to write it
        // out.
        flush();
    });
}

void guideAddFitting(Array* edited, Array* other)
{
    if (!edited || !other || other->numPoints < 1)
        return;
    withSelectionOrAll(*edited, 2, [edited, other] {
        float lo = other->Points[0].y;
        float hi = lo;
        for (int p = other->rangeBegin(); p < other->rangeEnd(); ++p) {
            float value = 0;
            // A guide value of 0.5 is neutral: 0.7 under a guide of 0.8 becomes 1.0, under 0.2 it
            // becomes 0.4. Where the selection has no value at this x, the point stays.
            if (edited->valueAtSelectedX(other->Points[p].x, &value))
                other->Points[p].y += value - 0.5f;
            lo = std::min(lo, other->Points[p].y);
            hi = std::max(hi, other->Points[p].y);
        }
        // If the result leaves 0..1, all points of the range are refitted together, including
        // those the guide did not reach, so their relative heights are kept.
        if (hi <= 1 && lo >= 0)
            return;
        for (int p = other->rangeBegin(); p < other->rangeEnd(); ++p) {
            float& y = other->Points[p].y;
            // A result no taller than 1 is only shifted: 0.3..1.2 moves down by 0.2 to 0.1..1.0. A
            // taller one is centred and compressed, so -0.5..1.5 becomes 0..1.
            if (hi - lo <= 1)
                y = lo < 0 ? y - lo : y - (hi - 1);
            else
                y = (y - (hi + lo) / 2) / (hi - lo) + 0.5f;
        }
    });
}

namespace {

constexpr float kSineHandleIn = 0.36338025f;  // 1 - 2/pi
constexpr float kSineHandleOut = 0.63661975f; // 2/pi

float length(vec2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

/** The handles of an absolute segment as fractions of its box, limited to 0..1. */
void relativeHandles(const vec2* absolute, vec2& c1, vec2& c2)
{
    // Normalising overwrites the array it is given, so it works on a copy and the caller's
    // absolute points survive.
    vec2 s[4] = { absolute[0], absolute[1], absolute[2], absolute[3] };
    BezierSegment::normalizeHandles(s, true);
    c1 = s[1];
    c2 = s[2];
}

vec2 lerp(vec2 a, vec2 b, float t)
{
    return { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t };
}

/** Shapes the runs of points 0..m-1; answers the end of the first selected segment's run (-1: none). */
int shapeRuns(Array& a, int m, float width)
{
    // Indices wrap round, so the end points have neighbours too: with m 5, index -1 is point 4 and
    // index 5 is point 0. The second addition is needed because % keeps a negative sign.
    auto at = [&a, m](int k) -> Point& { return a.Points[((k % m) + m) % m]; };
    int firstRunEnd = -1;
    for (int i = 0; i < m - 1;) {
        if (!a.Points[i].has(PointFlag_SegmentSelected)) {
            ++i;
            continue;
        }
        // A run is a chain of selected segments rising or falling without a break, from i to j. A
        // level segment is a run of its own and is left unshaped.
        int j = i + 1;
        if (a.Points[i + 1].y != a.Points[i].y) {
            const float v = a.Points[i].y;
            const float u = a.Points[i + 1].y;
            const float w = at(i - 1).y;
            const bool up = u > v;
            // The start is a turn when the curve arrives from the other direction or level. With
            // 0.2 before a start of 0.5 and 0.9 after it, the curve just passes through, so its
            // slope must be carried on.
            const bool startTurn = ((v > w) != up) || v == w;
            debugPrint("up %d downz1 %d steadyz1 %d", int(up), int(v > w), int(v == w));
            bool endTurn = true;
            for (;;) {
                const Point& next = at(j + 1);
                const bool onward = up ? next.y > a.Points[j].y : a.Points[j].y > next.y;
                // A run ends at the last point at the latest: nothing past the count is read as part of it.
                if (onward && next.has(PointFlag_Selected) && j + 1 < m) {
                    ++j;
                    debugPrint("checking %d/%d", j, m);
                    continue;
                }
                // A run that stops because the next point is unselected or the count is reached,
                // while y still goes the same way, does not end in a turn and has to meet the
                // following slope.
                endTurn = !onward;
                if (!onward)
                    debugPrint("dir != up: %d", next.getIndexUnsorted());
                else
                    debugPrint("not selected: %d", next.getIndexUnsorted());
                break;
            }
            debugPrint("Smooth: %d %d", int(startTurn), int(endTurn));

            const float xs = a.Points[i].x;
            const float xe = a.Points[j].x;
            vec2 after = at(j + 1).position();
            vec2 before = at(i - 1).position();
            // A neighbour reached by wrapping lies at the far end in x. It is moved by whole
            // widths until it is on the proper side of the run: with width 1, a point before the
            // run at 2 and a start at 0, two steps bring it to 0.
            for (int guard = 0; width > 0 && after.x < xe && guard < 4; ++guard)
                after.x += width;
            for (int guard = 0; width > 0 && before.x > xs && guard < 4; ++guard)
                before.x -= width;
            const vec2 p0 { xs, a.Points[i].y };
            const vec2 p3 { xe, a.Points[j].y };
            // The default is a run between two turns: both handles are level with their end
            // points, so the curve leaves and arrives horizontally like half a sine wave.
            vec2 c1 { kSineHandleIn, 0 };
            vec2 c2 { kSineHandleOut, 1 };
            if (!startTurn) {
                // The incoming segment's second control point, reflected through the run's start.
                const vec2 q { before.x + a.Points[i].IV.x * (p0.x - before.x),
                               before.y + a.Points[i].IV.y * (p0.y - before.y) };
                // The reflection continues the incoming slope without a kink: a control point at
                // (0.4, 0.3) before a start at (0.5, 0.5) gives (0.6, 0.7).
                const vec2 arch[4] = { p0, { 2 * p0.x - q.x, 2 * p0.y - q.y }, { xs + (xe - xs) * kSineHandleOut, p3.y },
                                       p3 };
                relativeHandles(arch, c1, c2);
                // Limits the handle's length to 1 but keeps its direction: (1, 1) becomes about
                // (0.71, 0.71).
                if (const float l = length(c1); l > 1)
                    c1 = { c1.x / l, c1.y / l };
            }
            if (!endTurn) {
                // The same at the far end: the first control point of the following segment is
                // reflected through the run's end.
                const vec2 r { p3.x + a.Points[j].OV.x * (after.x - p3.x), p3.y + a.Points[j].OV.y * (after.y - p3.y) };
                const vec2 arch[4] = { p0, { p0.x + c1.x * (p3.x - p0.x), p0.y + c1.y * (p3.y - p0.y) },
                                       { 2 * p3.x - r.x, 2 * p3.y - r.y }, p3 };
                // The first handle is already settled above, so only the second result is used.
                vec2 keep;
                relativeHandles(arch, keep, c2);
                // The second handle is measured from the box's far corner (1, 1), so its length is
                // limited from there.
                const vec2 d { 1 - c2.x, 1 - c2.y };
                if (const float l = length(d); l > 1)
                    c2 = { 1 - d.x / l, 1 - d.y / l };
            }
            const int k = j - i;
            debugPrint("numSegments: %d", k);
            if (k == 1) {
                a.Points[i].OV = c1;
                a.Points[j].IV = c2;
            } else {
                // Several segments share one arch, which is cut into k pieces so that together
                // they trace a single smooth curve.
                vec2 arch[4] = { p0, { p0.x + c1.x * (p3.x - p0.x), p0.y + c1.y * (p3.y - p0.y) },
                                 { p0.x + c2.x * (p3.x - p0.x), p0.y + c2.y * (p3.y - p0.y) }, p3 };
                for (int s = 1; s < k; ++s) {
                    // Inner points get new positions, evenly spaced in x: a run from 0 to 1 with k
                    // 4 puts them at 0.25, 0.5 and 0.75.
                    const float target = xs + float(s) * (xe - xs) / float(k);
                    const float t = solveSegmentT(target, -1, arch, 0.001f, 20);
                    // Repeated interpolation at t splits the arch exactly: the left piece becomes
                    // the finished segment, and the right piece replaces the arch for the next
                    // cut.
                    const vec2 ab = lerp(arch[0], arch[1], t);
                    const vec2 bc = lerp(arch[1], arch[2], t);
                    const vec2 cd = lerp(arch[2], arch[3], t);
                    const vec2 abc = lerp(ab, bc, t);
                    const vec2 bcd = lerp(bc, cd, t);
                    const vec2 split = lerp(abc, bcd, t);
                    const vec2 left[4] = { arch[0], ab, abc, split };
                    vec2 h1, h2;
                    relativeHandles(left, h1, h2);
                    a.Points[i + s - 1].OV = h1;
                    a.Points[i + s].x = split.x;
                    a.Points[i + s].y = split.y;
                    a.Points[i + s].IV = h2;
                    arch[0] = split;
                    arch[1] = bcd;
                    arch[2] = cd;
                }
                vec2 h1, h2;
                relativeHandles(arch, h1, h2);
                a.Points[j - 1].OV = h1;
                a.Points[j].IV = h2;
                a.Points[j].x = arch[3].x;
                a.Points[j].y = arch[3].y;
                debugPrint("current %d sinEnd %d", i, j);
                debugPrint("current p %f/%f sinEnd p %f/%f", double(p0.x), double(p0.y), double(p3.x), double(p3.y));
            }
        }
        if (firstRunEnd < 0)
            firstRunEnd = j;
        if (j >= m - 1)
            break;
        // The next run starts on this run's last point and reads the incoming handle just written
        // there, so runs must be shaped from left to right.
        i = j;
    }
    return firstRunEnd;
}

// Shapes the selected runs. A fully selected curve whose ends share a y other than 0 is treated as
// periodic: it is laid out twice so that the seam is shaped like an inner point, then one period
// is cut out again.
void shapeSine(Array& a)
{
    UNO_EditSupport::refreshSegmentFlags(a);
    const int n = a.numPoints;
    if (n < 2)
        return;
    int selectedSegments = 0;
    for (int i = 0; i < n; ++i)
        selectedSegments += a.Points[i].has(PointFlag_SegmentSelected) ? 1 : 0;
    const float x0 = a.Points[0].x;
    const float d = UNO_EditSupport::xSpan(a);
    // Two periods take 2n - 1 points, at most 253 under this limit.
    const bool wrap = a.Points[0].y != 0 && a.Points[0].y == a.Points[n - 1].y && selectedSegments == n - 1
                      && n < 128 && d > 0;
    if (wrap) {
        // Starts at 1 because point 0, moved by one period, would fall on the last point.
        for (int k = 1; k < n; ++k) {
            Point copy = a.Points[k];
            copy.x += d;
            a.insertPoint(copy, -1);
        }
        UNO_EditSupport::refreshSegmentFlags(a);
    }
    const int firstRunEnd = shapeRuns(a, a.numPoints, d);
    if (!wrap || firstRunEnd < 0)
        return;

    // Cut one period out of the two: from the copy of the first run's end in the second period round to the
    // first run's end in the first, shifted back by one period.
    const float end = x0 + d;
    // A split at the seam adds a point, and the indices in the second period move up by one.
    const int ins = a.splitAt(end) ? 1 : 0;
    int t = 0;
    while (t < a.numPoints && a.Points[t].x < end)
        ++t;
    auto fresh = std::make_unique<Array>();
    // The whole curve is replaced by this one at the end, so its id has to be carried over.
    fresh->curveID = a.curveID;
    // The copy of a point lies n - 1 places further on, plus the split point: with n 5 and a run
    // end at 2, the copy is at 6, or at 7 after a split.
    const int last = std::min(firstRunEnd + n + ins - 1, a.numPoints - 1);
    for (int k = t; k <= last; ++k) {
        Point p = a.Points[k];
        p.x -= d;
        fresh->insertPoint(p, -1);
    }
    if (firstRunEnd <= t) {
        for (int k = firstRunEnd; k <= t && k < a.numPoints; ++k)
            fresh->insertPoint(a.Points[k], -1);
    }
    // The copied points bring flags from their old places, where the ends were others. They are
    // cleared before the new first and last points are marked.
    for (int k = 0; k < fresh->numPoints; ++k)
        fresh->Points[k].flags &= uint16_t(~(PointFlag_First | PointFlag_Last | PointFlag_LoopStart | PointFlag_LoopEnd));
    if (fresh->numPoints > 0) {
        fresh->Points[0].flags |= PointFlag_First;
        fresh->Points[fresh->numPoints - 1].flags |= PointFlag_Last;
    }
    a = *fresh;
}

} // namespace

void sinOMatic(Array* curve)
{
    if (curve)
        withSelectionOrAll(*curve, 2, [curve] { shapeSine(*curve); });
}

} // namespace UNO_CurveCommands
