/*
 * Lets the user drag, select and delete the points of one curve and sends the result through port
 * 0 as a byte block. A press finds the target and takes a snapshot of the store; dragging points
 * starts again from that snapshot with the whole offset since the press, and the release sends the
 * curve if its bytes differ. Incoming blocks are decoded and replace the store unless they match
 * the curve shown. Hit testing and drawing use segments mapped to the screen, while edits work in
 * curve coordinates.
 */
#include "KT_SplineWaveEditor.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_SplineWaveData.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

using KT_SplineWave::lastSolveEvaluations;
using KT_SplineWave::SplineContainer;
using KT_SplineWave::SplineSegment;

namespace {

constexpr int32_t kDataKinds[] = { KT_parameter::kKindData };
constexpr int32_t kIntKinds[] = { KT_parameter::kKindInteger };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Spline", 1, kDataKinds },
    { 1, "ZoomX", 1, kIntKinds },
};
constexpr char kColourNames[][32] = { "Background", "Border", "Grid", "Loop", "Line", "Dot", "LineSelect",
    "DotSelect" };
constexpr char kGraphicNames[][32] = { "GSwitchBackground" };

constexpr float kMargin = 10; // between the bounds and the curve area
// Measured on the screen, so zooming does not change how near the mouse has to be.
constexpr float kHitDistance = 10;

float distance(vec2 a, vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

vec2 lerp(vec2 a, vec2 b, float t) { return { a.x + t * (b.x - a.x), a.y + t * (b.y - a.y) }; }

vec2 offset(vec2 p, float dx, float dy) { return { p.x + dx, p.y + dy }; }

} // namespace

void KT_SplineWaveEditor::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &create, int(sizeof(KT_SplineWaveEditor)), 256, 64, 0x1100, 5);
}

KT_GuiObject* KT_SplineWaveEditor::create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new KT_SplineWaveEditor(static_cast<KT_ViewMan*>(viewMan), &rect);
}

KT_SplineWaveEditor::KT_SplineWaveEditor(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_SplineWaveEditor::create;
    setDefaultName("SplineWave");
    KT_ControlClassDescriptor d;
    d.numPorts = int32_t(std::size(kPorts));
    d.portDescriptors = kPorts;
    d.numColours = int32_t(std::size(kColourNames));
    d.colourNames = kColourNames;
    d.numGraphics = int32_t(std::size(kGraphicNames));
    d.graphicNames = kGraphicNames;
    initSlots(d);

    mWork.start = { 0, 0 };
    mWork.handle1 = { 0, 1 };
    mWork.handle2 = { 0, 1 };
    mWork.end = { 1, 0 };
    // A start-up check of the solver on the work segment's x polynomial (x = t^3).
    for (float x : { 0.0f, 0.1f, 0.5f, 0.7f, 0.99f }) {
        const float t = mWork.solveT(x, -1);
        debugPrint("testT %f in %d", double(mWork.evaluate(t).x), lastSolveEvaluations());
    }
    float guess = 0;
    // Follows x in small steps with the previous t as the guess. The first x is 0 and answers 0,
    // which makes the second solve fall back to the linear guess.
    for (int i = 0; i < 100; ++i) {
        const float x = float(i) / 99;
        const float t = mWork.solveT(x, guess);
        debugPrint("X %f -> %f in %d, from %f", double(x), double(mWork.evaluate(t).x), lastSolveEvaluations(),
            double(guess));
        guess = t;
    }

    mWork.flags = SplineSegment::kFreeHandles;
    mSplines.insertCurve(0, &mWork, 1);
    // The first pass appends behind the single segment and takes over its end flag; the next two
    // slip in before that one. rejoin then lays the four equal humps side by side, so the curve
    // runs from x 0 to 4.
    for (int i = 0; i < 3; ++i)
        mSplines.insertSegments(0, 1, &mWork, 1);
}

KT_SplineWaveEditor::~KT_SplineWaveEditor() = default;

// Mapping -----------------------------------------------------------------------------------------------

vec2 KT_SplineWaveEditor::toScreen(vec2 p) const
{
    const KT_Rect& b = mBounds;
    float length = mSplines.getCurveLength(mCurrentCurve);
    // Keeps the division below defined for a missing or zero-length curve.
    if (length <= 0)
        length = 1;
    // x becomes a fraction of the curve length, and the visible window of that fraction is spread
    // over the area inside the margins; y is flipped because heights grow upwards. With length 4,
    // a window of 0.25 to 0.75 and a width of 220, x = 2 gives (0.5 - 0.25) * 200 / 0.5 = 100, so
    // it lands 110 right of the left edge.
    return { (p.x / length - mVisibleStart) * (b.w - 2 * kMargin) / (mVisibleEnd - mVisibleStart) + b.x + kMargin,
        (1 - p.y) * (b.h - 2 * kMargin - mBottomBar) + b.y + kMargin };
}

vec2 KT_SplineWaveEditor::toCurve(vec2 p) const
{
    const KT_Rect& b = mBounds;
    const float length = mSplines.getCurveLength(mCurrentCurve);
    // The inverse of toScreen, without clamping: a mouse outside the area gives heights outside 0
    // to 1 and x beyond the curve, so callers limit the result themselves.
    return { ((p.x - (b.x + kMargin)) / (b.w - 2 * kMargin) * (mVisibleEnd - mVisibleStart) + mVisibleStart) * length,
        1 - (p.y - (b.y + kMargin)) / (b.h - 2 * kMargin - mBottomBar) };
}

SplineSegment KT_SplineWaveEditor::toScreen(const SplineSegment& s) const
{
    // The mapping just scales and shifts, and a cubic whose control points go through such a
    // mapping is the mapped cubic. The result can therefore be evaluated directly in pixels; the
    // copy keeps kind and selection.
    SplineSegment out = s;
    out.start = toScreen(s.start);
    out.handle1 = toScreen(s.handle1);
    out.handle2 = toScreen(s.handle2);
    out.end = toScreen(s.end);
    return out;
}

// Mouse -------------------------------------------------------------------------------------------------

int KT_SplineWaveEditor::findDraggingMode(vec2 p)
{
    const KT_Rect& b = mBounds;
    const float areaW = b.w - 2 * kMargin, areaH = b.h - 2 * kMargin - mBottomBar;
    // The accepted area reaches 5 beyond the curve area on each side, so points on its edge can
    // also be grabbed from just outside.
    if (p.x < b.x + 5 || p.x > b.x + 5 + areaW + 10 || p.y < b.y + 5 || p.y > b.y + 5 + areaH + 10)
        return kNone;
    debugPrint("rectWithPoints.pointInside(inPoint)");
    const int first = mSplines.getCurve(mCurrentCurve);
    if (first < 0)
        return kNone;
    const int n = mSplines.getNumSegments(mCurrentCurve);
    float best = kHitDistance;
    int mode = kNone;
    // The nearest target wins. Points need a strictly smaller distance, so a point shared by two
    // segments stays with the left one as its end; handles also win a tie, so one lying exactly on
    // its point can still be pulled away.
    for (int s = first; s < first + n; ++s) {
        const SplineSegment screen = toScreen(mSplines.segments[s]);
        float d = distance(p, screen.start);
        if (d < best) {
            best = d;
            mode = kCurveStart;
            mDraggedSegment = s;
        }
        d = distance(p, screen.end);
        if (d < best) {
            best = d;
            mode = kSegmentEnd;
            mDraggedSegment = s;
        }
        if (screen.kind() == SplineSegment::kFreeHandles) {
            d = distance(p, screen.handle1);
            if (d <= best) {
                best = d;
                mode = kHandle1;
                mDraggedSegment = s;
            }
            d = distance(p, screen.handle2);
            if (d <= best) {
                best = d;
                mode = kHandle2;
                mDraggedSegment = s;
            }
        }
    }
    // A miss does not reset mDraggedSegment, so it may still name the target of an earlier press;
    // the returned mode is what tells a miss.
    if (mDraggedSegment == -1)
        return mode;
    if (mode == kCurveStart && mDraggedSegment > first) {
        // The start of a later segment is the end of the one before it.
        mode = kSegmentEnd;
        --mDraggedSegment;
    }
    debugPrint("nextDraggingMode %d", mode);
    return mode;
}

bool KT_SplineWaveEditor::mouseDown(vec2 p, int modifiers)
{
    if (modifiers & 2)
        return performContextMenu(p, modifiers);
    mDraggingMode = findDraggingMode(p);
    if (mDraggingMode == kNone)
        return true;
    const bool shift = (modifiers & 1) != 0;
    const int s = mDraggedSegment;
    SplineSegment* segs = mSplines.segments;
    const int first = mSplines.getCurve(mCurrentCurve);
    const int last = first + mSplines.getNumSegments(mCurrentCurve) - 1;
    if (mDraggingMode == kSegmentEnd) {
        // An inner point is stored twice, as this segment's end and the next one's start, and both
        // selection bits are changed together. The last point has no such partner: the slot behind
        // it is not part of this curve.
        const bool inner = s < last && s < SplineContainer::kMaxSegments - 1;
        // Pressing a point that is already selected leaves the selection alone, so a group can be
        // dragged by one of its points. With shift the press takes that point out of the group
        // instead.
        if (!(segs[s].selection & 2)) {
            if (!shift)
                mSplines.clearSelection();
            segs[s].selection |= 2;
            if (inner)
                segs[s + 1].selection |= 1;
        } else if (shift) {
            segs[s].selection &= uint8_t(~2);
            if (inner)
                segs[s + 1].selection &= uint8_t(~1);
        }
    } else if (mDraggingMode == kCurveStart) {
        if (!(segs[s].selection & 1)) {
            if (!shift)
                mSplines.clearSelection();
            segs[s].selection |= 1;
        } else if (shift) {
            segs[s].selection &= uint8_t(~1);
        }
    } else if (!shift) {
        mSplines.clearSelection();
    }
    for (int i = first; i <= last; ++i) {
        if (segs[i].selection & 1)
            debugPrint("Seg %d - start", i - first);
        if (segs[i].selection & 2)
            debugPrint("Seg %d - end", i - first);
    }
    // Taken after the selection has changed, because mouseDrag copies the snapshot back and
    // moveSelectedPoints reads the selection from that copy.
    mPress = toCurve(p);
    mSnapshot = mSplines;
    invalidate();
    return true;
}

void KT_SplineWaveEditor::dragStartPoint(vec2 p)
{
    // Starts from the snapshot on each move, so handle1 keeps its distance from the press: pulling
    // the point past the top and back again does not leave the handle squashed by the clamping on
    // the way.
    SplineSegment work = mSnapshot.segments[mDraggedSegment];
    if (work.start.x != 0.f)
        debugPrint("dragStartPoint work.x != 0.f");
    const KT_Rect& b = mBounds;
    float cy = 1 - (p.y - (b.y + kMargin)) / (b.h - 2 * kMargin - mBottomBar);
    debugPrint("inCurve.y %f", double(cy));
    cy = std::clamp(cy, 0.0f, 1.0f);
    work.moveStartTo({ 0, cy });
    mSplines.segments[mDraggedSegment] = work;
}

void KT_SplineWaveEditor::mouseDrag(vec2 p, int)
{
    if (mDraggedSegment >= 0) {
        switch (mDraggingMode) {
        case kHandle1:
        case kHandle2: {
            SplineSegment& s = mSplines.segments[mDraggedSegment];
            const vec2 c = toCurve(p);
            // The upper limit is never below the lower one, as std::clamp requires, even if the
            // segment's end lies left of its start.
            const vec2 h { std::clamp(c.x, s.start.x, std::max(s.start.x, s.end.x)), std::clamp(c.y, 0.0f, 1.0f) };
            (mDraggingMode == kHandle1 ? s.handle1 : s.handle2) = h;
            break;
        }
        case kSegmentEnd: {
            // Each move starts over from the press. Offsets do not add up, points that were
            // crossed or removed on the way come back when the mouse returns, and mDraggedSegment
            // keeps naming the same slot.
            mSplines = mSnapshot;
            const vec2 c = toCurve(p);
            const float dx = c.x - mPress.x, dy = c.y - mPress.y;
            if (std::sqrt(dx * dx + dy * dy) != 0)
                moveSelectedPoints(dx, dy);
            break;
        }
        case kCurveStart: dragStartPoint(p); break;
        default: break;
        }
    }
    invalidate();
}

void KT_SplineWaveEditor::mouseUp(vec2, int)
{
    // Sends once per gesture, not for each move. The encoding leaves out the selection, so a click
    // that merely selects a point sends nothing.
    if (mDraggingMode != kNone
        && KT_SplineWave::encodeCurve(mSplines, mCurrentCurve) != KT_SplineWave::encodeCurve(mSnapshot, mCurrentCurve))
        sendCurve();
}

// Parameters --------------------------------------------------------------------------------------------

void KT_SplineWaveEditor::sendCurve()
{
    const KT_parameter* p = getParamInfo(0);
    if (!p)
        return;
    const std::vector<uint8_t> bytes = KT_SplineWave::encodeCurve(mSplines, mCurrentCurve);
    // The range is tested before the cast because converting a negative or too large float to
    // size_t is undefined. A maximum outside it counts as size 0, and then no curve fits.
    const size_t size = p->max >= 0 && p->max < 1.0e9f ? size_t(p->max) : 0;
    // With a size of 1024, 30 segments still fit (8 + 30 * 33 = 998 bytes), while 31 would need
    // 1031.
    if (bytes.size() > size) {
        debugPrint("KT_SplineWaveEditor: a curve of %zu bytes does not fit the %zu of \"%s\", not sent", bytes.size(),
            size, p->shortName);
        return;
    }
    // The block has the parameter's full size; the zeros behind the curve are ignored by
    // decodeCurve.
    std::vector<uint8_t> block(size, 0);
    std::memcpy(block.data(), bytes.data(), bytes.size());
    ParameterValueSet(0, block.data());
}

void KT_SplineWaveEditor::zoomTo(float factor)
{
    // The factor is rounded to a whole number of at least 1, so the window is at most the full
    // width.
    const float width = 1 / std::max(1.0f, std::isfinite(factor) ? std::round(factor) : 1.0f);
    const float centre = (mVisibleStart + mVisibleEnd) / 2;
    // The window keeps its centre unless it would stick out of 0 to 1. From 0.5 to 1, a factor of
    // 4 gives width 0.25 around 0.75, so 0.625 to 0.875; a factor of 1 leaves 0 as the sole
    // possible start.
    mVisibleStart = std::clamp(centre - width / 2, 0.0f, 1 - width);
    mVisibleEnd = mVisibleStart + width;
}

void KT_SplineWaveEditor::setParameterValue(int port, const void* value)
{
    const KT_parameter* p = getParamInfo(port);
    if (port == 0 && value && p) {
        const size_t size = p->max >= 0 && p->max < 1.0e9f ? size_t(p->max) : 0;
        // Three outcomes: an error keeps the curve and is logged, a block of zeros keeps it
        // silently, and a readable curve is compared with the present one.
        const KT_SplineWave::DecodedCurve curve = KT_SplineWave::decodeCurve(value, size);
        if (!curve.error.empty()) {
            debugPrint("KT_SplineWaveEditor: \"%s\" holds no readable curve (%s), kept the curve", p->shortName,
                curve.error.c_str());
        } else if (!curve.segments.empty()) {
            auto fresh = std::make_unique<SplineContainer>();
            fresh->insertCurve(0, curve.segments.data(), int(curve.segments.size()));
            // The editor's own edit coming back keeps the selection.
            if (KT_SplineWave::encodeCurve(*fresh, 0) != KT_SplineWave::encodeCurve(mSplines, mCurrentCurve)) {
                // The snapshot and the drag state are replaced along with the store; otherwise the
                // next mouse move of a drag in progress would bring the old curve back.
                mSplines = *fresh;
                mSnapshot = *fresh;
                mDraggingMode = kNone;
                mDraggedSegment = -1;
                invalidate();
            }
        }
    } else if (port == 1 && value && p) {
        float zoom = 0;
        // The port takes integer parameters, but the value is read as a float.
        std::memcpy(&zoom, value, sizeof zoom);
        zoomTo(zoom);
        invalidate();
    }
    KT_ViewControl::setParameterValue(port, value);
}

// Menus -------------------------------------------------------------------------------------------------

std::unique_ptr<KT_Menu::Menu> KT_SplineWaveEditor::buildContextMenu()
{
    auto menu = std::make_unique<KT_Menu::Menu>(mView, 0);
    if (mSplines.countSelectedPoints(mCurrentCurve) != 0)
        menu->addAction("delete selected", [this] { deleteSelected(); });
    return menu;
}

bool KT_SplineWaveEditor::performContextMenu(vec2 p, int)
{
    std::unique_ptr<KT_Menu::Menu> menu = buildContextMenu();
    if (!mView)
        return false;
    // The menu may outlive this call inside the view manager: the flag is shared with it.
    auto chosen = std::make_shared<bool>(false);
    menu->setCallback([chosen](bool handled) { *chosen = *chosen || handled; });
    const int result = mView->showMenuAt(p, 0, std::move(*menu));
    // Counts as handled when a callback has reported so by now or the menu returned a non-zero
    // result.
    return *chosen || result != 0;
}

void KT_SplineWaveEditor::deleteSelected()
{
    const std::vector<uint8_t> before = KT_SplineWave::encodeCurve(mSplines, mCurrentCurve);
    const int n = mSplines.getNumSegments(mCurrentCurve);
    int q = 0;
    // Each pass deals with one selected point, and there are as many passes as points. After a
    // removal the search resumes at the same number, since the following points have moved down;
    // after a refusal it goes one further, so that point is not tried again. With points 1 and 2
    // selected, the first pass removes 1, old point 2 becomes 1, and the second pass removes it.
    for (int pass = 0; pass <= n; ++pass) {
        const int m = mSplines.getNumSegments(mCurrentCurve);
        for (int i = q; i <= m; ++i) {
            if (mSplines.isPointSelected(mCurrentCurve, i)) {
                q = mSplines.removePoint(mCurrentCurve, i) ? i : i + 1;
                break;
            }
        }
    }
    // Refused removals leave the bytes equal, so nothing is sent for them.
    if (KT_SplineWave::encodeCurve(mSplines, mCurrentCurve) != before)
        sendCurve();
    invalidate();
}

bool KT_SplineWaveEditor::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_ViewControl::performEditMenu(point, false);
    return endEditMenu(ownMenu);
}

// Moving points -----------------------------------------------------------------------------------------

void KT_SplineWaveEditor::moveSelectedPoints(float dx, float dy)
{
    // Expects the store as it was at the press and the whole offset since then, in curve units. A
    // selected point either moves between its neighbours, crosses some and is put into another
    // segment, or leaves the curve and is removed. The curve's length stays the same in each case.
    SplineContainer& c = mSplines;
    SplineSegment* seg = c.segments;
    const int first = c.getCurve(mCurrentCurve);
    if (first < 0)
        return;
    int n = c.getNumSegments(mCurrentCurve);
    const float length = c.getCurveLength(mCurrentCurve);
    const vec2 d { dx, dy };
    auto moved = [&](vec2 p) { return offset(p, d.x, d.y); };
    // removeSegment leaves an all-zero last slot, which does not count as free. The flag set here
    // keeps segmentsUsed right when the store had been full.
    auto removeFreeing = [&](int k) {
        c.removeSegment(k);
        c.segments[SplineContainer::kMaxSegments - 1].flags = SplineSegment::kFree;
    };

    if (seg[first].selection & 1) {
        seg[first].start = { 0, std::clamp(seg[first].start.y + dy, 0.0f, 1.0f) };
        if (dx > 0) {
            seg[first].handle1.y += dy;
            seg[first].normalise();
        }
    }

    // Leftward and purely vertical moves go from left to right, so a point meets its left
    // neighbour after that one has moved. With points at 2 and 2.5 selected and dx = -0.75, the
    // first goes to 1.25, then the second to 1.75 without crossing; in the other order 1.75 would
    // look like a crossing of 2.
    if (dx <= 0) {
        for (int k = first; k < first + n;) {
            SplineSegment& s = seg[k];
            if (!(s.selection & 2)) {
                ++k;
                continue;
            }
            if (k == first + n - 1) {
                // The curve's end keeps its x.
                s.end.y += dy;
                s.handle2.y += dy;
                s.normalise();
                ++k;
                continue;
            }
            const float newX = s.end.x + dx, newY = s.end.y + dy;
            if (newX >= s.start.x) {
                s.end = { newX, newY };
                s.handle2 = moved(s.handle2);
                s.normalise();
                SplineSegment& next = seg[k + 1];
                // Copied after normalise, so that both segments hold the same clamped point.
                next.start = s.end;
                next.handle1 = moved(next.handle1);
                next.normalise();
                ++k;
            } else if (newX >= 0) {
                const vec2 point { newX, newY };
                // Both handles are saved before the merge below overwrites the right-hand one. The
                // first segment does not get here: it starts at x 0, so a point left of its start
                // has a negative newX.
                const vec2 in = moved(s.handle2), out = moved(seg[k + 1].handle1);
                // Takes the point out of its old place: the next segment now spans both, and slot
                // k can be reused.
                seg[k + 1].start = s.start;
                seg[k + 1].handle1 = s.handle1;
                seg[k + 1].normalise();
                int j = k - 1;
                // Finds the earlier segment that newX falls into.
                while (j > first && seg[j].start.x > newX)
                    --j;
                // Moves the crossed segments up by one, highest first, which shifts the spare slot
                // from k to j + 1. With points at 0, 1, 2, 3, 4 and the one at 3 dragged to 0.5,
                // the segments become 0 to 0.5, 0.5 to 1, 1 to 2 and 2 to 4.
                for (int m = k - 1; m >= j + 1; --m)
                    seg[m + 1] = seg[m];
                const SplineSegment whole = seg[j];
                // Splits the segment at the t that belongs to newX. The outer handles are
                // shortened as in a Bezier subdivision, while the inner ones are the dragged
                // point's own, so the curve bends to the point instead of keeping its old shape.
                const float t = whole.solveT(newX, -1);
                seg[j].handle1 = lerp(whole.start, whole.handle1, t);
                seg[j].handle2 = in;
                seg[j].end = point;
                seg[j + 1] = whole;
                seg[j + 1].start = point;
                seg[j + 1].handle1 = out;
                seg[j + 1].handle2 = lerp(whole.handle2, whole.end, t);
                seg[j].normalise();
                seg[j + 1].normalise();
                // Slot k now holds a segment whose end has already been visited, and the number of
                // segments is unchanged.
                ++k;
            } else {
                debugPrint("newX < 0.f %f", double(newX));
                seg[k + 1].start = s.start;
                seg[k + 1].handle1 = s.handle1;
                seg[k + 1].normalise();
                removeFreeing(k);
                // k stays where it is because the next segment has slid into this slot.
                --n;
            }
        }
        return;
    }
    if (n < 2)
        return;
    // The mirror image for rightward moves: right to left, looking at start points, so the right
    // neighbour has already moved. The curve's own start is left out, as it was handled above.
    for (int k = first + n - 1; k > first; --k) {
        SplineSegment& s = seg[k];
        if (!(s.selection & 1))
            continue;
        const float newX = s.start.x + dx, newY = s.start.y + dy;
        if (newX <= s.end.x) {
            s.start = { newX, newY };
            s.handle1 = moved(s.handle1);
            s.normalise();
            SplineSegment& previous = seg[k - 1];
            previous.end = s.start;
            previous.handle2 = moved(previous.handle2);
            previous.normalise();
        } else if (newX <= length) {
            const vec2 point { newX, newY };
            const vec2 out = moved(s.handle1), in = moved(seg[k - 1].handle2);
            // The previous segment absorbs this one, which makes slot k the spare one. A segment
            // follows here, because the last one ends at length and a point beyond that goes to
            // the branch below.
            seg[k - 1].handle2 = s.handle2;
            seg[k - 1].end = s.end;
            seg[k - 1].normalise();
            int j = k + 1;
            while (j < first + n - 1 && seg[j].end.x < newX)
                ++j;
            // Moves the crossed segments down by one, lowest first, until the spare slot is j - 1.
            // With points at 0, 1, 2, 3, 4 and the one at 1 dragged to 3.5, the result is 0 to 2,
            // 2 to 3, 3 to 3.5 and 3.5 to 4.
            for (int m = k + 1; m <= j - 1; ++m)
                seg[m - 1] = seg[m];
            const SplineSegment whole = seg[j];
            const float t = whole.solveT(newX, -1);
            seg[j - 1] = whole;
            // The split segment may be the curve's last; the end flag has to stay on its right
            // half alone.
            seg[j - 1].flags = uint8_t(whole.flags & ~SplineSegment::kEndOfCurve);
            seg[j - 1].handle1 = lerp(whole.start, whole.handle1, t);
            seg[j - 1].handle2 = in;
            seg[j - 1].end = point;
            seg[j].start = point;
            seg[j].handle1 = out;
            seg[j].handle2 = lerp(whole.handle2, whole.end, t);
            seg[j - 1].normalise();
            seg[j].normalise();
        } else {
            seg[k - 1].handle2 = s.handle2;
            seg[k - 1].end = s.end;
            // Done before the removal, because s refers to slot k, which is then overwritten by
            // the following slot.
            if (s.isEndOfCurve())
                seg[k - 1].flags |= SplineSegment::kEndOfCurve;
            removeFreeing(k);
            --n;
        }
    }
}

// Drawing -----------------------------------------------------------------------------------------------

void KT_SplineWaveEditor::draw(KT_Context* context)
{
    const KT_Rect& b = mBounds;
    if (KT_Graphic* background = getGraphic(0))
        background->draw(context, b, 1);
    if (KT_Colour* colour = getColour(kBackground)) {
        context->setColour(colour);
        context->fillRect(b);
    }
    if (KT_Colour* colour = getColour(kBorder)) {
        context->setColour(colour);
        context->strokeRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1, b.h - 1 }, 1);
    }
    if (KT_Colour* colour = getColour(kLine))
        context->setColour(colour);
    else
        context->setColourRGBA(0, 0, 0, 1);
    // The points come after the curve so that they lie on top of it.
    drawCurve(mCurrentCurve, context);
    // drawPoints draws handles before it first picks a point colour, so the first visible
    // segment's handles get the colour set here.
    if (KT_Colour* colour = getColour(kDot))
        context->setColour(colour);
    else
        context->setColourRGBA(0, 1, 0, 1);
    drawPoints(mCurrentCurve, context);
}

void KT_SplineWaveEditor::drawPolyline(KT_Context* context, const SplineSegment& screen, float left, float right)
{
    vec2 points[kMaxPolyline];
    int count = 0;
    // Drawing what fits: a segment wider than the buffer stops at its last point.
    auto add = [&](vec2 p) {
        if (count < kMaxPolyline)
            points[count++] = p;
    };
    const float x0 = screen.start.x, x3 = screen.end.x;
    // One sample per pixel of width, counted from the segment's start. From 10.3 to 14.9 k is 4,
    // giving samples at 11.3, 12.3 and 13.3 between the two ends; below 2 pixels a straight line
    // is enough.
    const int k = int(x3 - x0);
    if (k < 2) {
        add(screen.start);
        add(screen.end);
    } else {
        if (x0 >= left)
            add(screen.start);
        for (int j = 1; j < k && count < kMaxPolyline; ++j) {
            const float x = x0 + float(j);
            // Samples left of the area are skipped before the solver runs, and the first one right
            // of it ends the loop, so a zoomed-in segment costs solves just for its visible part.
            if (x < left)
                continue;
            if (x > right)
                break;
            add(screen.evaluate(screen.solveT(x, -1)));
        }
        if (x3 <= right)
            add(screen.end);
    }
    // A path needs two points; clipping can leave fewer.
    if (count >= 2)
        context->strokePath(points, count, false, mLineWidth);
}

void KT_SplineWaveEditor::drawCurve(int curve, KT_Context* context)
{
    const int first = mSplines.getCurve(curve);
    if (first < 0)
        return;
    const int n = mSplines.getNumSegments(curve);
    const float left = mBounds.x + kMargin, right = left + (mBounds.w - 2 * kMargin);
    for (int i = first; i < first + n; ++i) {
        const SplineSegment screen = toScreen(mSplines.segments[i]);
        if (screen.end.x >= left && screen.start.x <= right)
            drawPolyline(context, screen, left, right);
    }
}

void KT_SplineWaveEditor::drawPoints(int curve, KT_Context* context)
{
    const int first = mSplines.getCurve(curve);
    if (first < 0)
        return;
    const int n = mSplines.getNumSegments(curve);
    KT_Colour* dot = getColour(kDot);
    KT_Colour* selected = getColour(kDotSelect);
    // Without a colour of its own the control takes a named one from the view manager, and
    // setPointColour falls back to fixed values if that is missing too.
    if (!dot && mView)
        dot = mView->findColour("green");
    if (!selected && mView)
        selected = mView->findColour("orange");
    auto setPointColour = [&](bool isSelected) {
        KT_Colour* colour = isSelected ? selected : dot;
        if (colour)
            context->setColour(colour);
        else if (isSelected)
            context->setColourRGBA(1, 0.5f, 0, 1);
        else
            context->setColourRGBA(0, 1, 0, 1);
    };
    const float left = mBounds.x + kMargin, right = left + (mBounds.w - 2 * kMargin);
    for (int i = first; i < first + n; ++i) {
        const SplineSegment& s = mSplines.segments[i];
        const SplineSegment screen = toScreen(s);
        if (screen.end.x < left || screen.start.x > right)
            continue;
        if (s.kind() == SplineSegment::kFreeHandles) {
            context->drawLine(screen.start, screen.handle1, mLineWidth / 2);
            context->drawLine(screen.handle2, screen.end, mLineWidth / 2);
            context->strokeCircle(screen.handle1, mPointRadius, 1);
            context->strokeCircle(screen.handle2, mPointRadius, 1);
        }
        setPointColour((s.selection & 1) != 0);
        context->fillCircle(screen.start, mPointRadius);
        // Segments share their inner points, so each draws its start and just the last one adds
        // its end.
        if (i == first + n - 1) {
            setPointColour((s.selection & 2) != 0);
            context->fillCircle(screen.end, mPointRadius);
        }
    }
}
