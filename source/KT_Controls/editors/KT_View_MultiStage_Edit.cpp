// The editing side of the multi-stage envelope editor: mouse drags, the point and envelope menus, and the
// process-wide clipboard of one envelope.

#include "KT_View_MultiStage.h"

#include "KT_DrawMath.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Holds one envelope record and a flag for whether anything has been copied yet, since the
// zero-initialised record cannot tell that by itself. The paste command does not test the flag;
// the envelope menu does, by leaving out its Paste entry while the flag is false.
struct Clipboard {
    KT_MultiStageEnvelope record {};
    bool filled = false;
};

// The function-local static is built on first use and is the same object for every view in the
// process, so an envelope copied in one view can be pasted in another. Access takes no lock and
// relies on the main-thread rule.
Clipboard& sharedClipboard()
{
    static Clipboard clipboard;
    return clipboard;
}

// Pairs a menu label with its number. In the two snap tables the number is the count of steps per
// time unit or over the full level range, and 0 turns snapping off; in the pointer table it is the
// mode itself.
struct SnapItem {
    const char* name;
    int value;
};
constexpr SnapItem kUnitSnaps[] = { { "Unit snap off", 0 }, { "Unit snap 3", 3 }, { "Unit snap 4", 4 },
    { "Unit snap 6", 6 }, { "Unit snap 8", 8 } };
constexpr SnapItem kValueSnaps[] = { { "Value snap off", 0 }, { "Value snap 12", 12 }, { "Value snap 24", 24 },
    { "Value snap 36", 36 }, { "Value snap 48", 48 }, { "Value snap 15", 15 } };
constexpr SnapItem kPointers[] = { { "Pointer off", 0 }, { "Pointer coarse", 1 }, { "Pointer fine", 2 } };
// The menu items hand their value back through the item's data pointer.
constexpr int kSnapValues[] = { 0, 3, 4, 6, 8, 12, 15, 24, 36, 48, 1, 2 };

// Turns a number into the address of its entry in kSnapValues, which is static and so still valid
// when the menu result arrives. Every value used in the tables above must also be listed there:
// std::find would otherwise yield the end pointer, which runCommand would then read.
void* dataFor(int value)
{
    const int* at = std::find(std::begin(kSnapValues), std::end(kSnapValues), value);
    return const_cast<int*>(at);
}

constexpr int kMenuCommand = 5;
// The command sits above the low 16 bits and the fixed marker kMenuCommand within them, so kPaste
// (2) becomes 2 * 65536 + 5 = 131077. handleMenuItem splits the id the same way, so both must
// change together.
constexpr int itemId(int command) { return command * 65536 + kMenuCommand; }

bool inside(const KT_Rect& r, vec2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

} // namespace

bool KT_View_MultiStage::isClipboardFilled() { return sharedClipboard().filled; }
const KT_MultiStageEnvelope& KT_View_MultiStage::clipboard() { return sharedClipboard().record; }

// The whole record goes out through the data port of the current envelope. The ports are not
// contiguous: envelope 4 uses port 8, so the index has to go through kDataPort.
void KT_View_MultiStage::sendEnvelope() { ParameterValueSet(kDataPort[mCurrent], &current()); }

// Inserts the point in time order and leaves sending to the caller. With points at 0, 4 and 8, a
// new one at time 5 gets index 2, the point at 8 moves to index 3, and a loop end of 2 becomes 3.
bool KT_View_MultiStage::addPoint(float t, float v)
{
    KT_MultiStageEnvelope& env = current();
    if (!env.isEditable() || env.numSegments >= KT_MultiStageEnvelope::kMaxSegments)
        return false;
    t = std::clamp(t, 0.0f, 128.0f);
    v = std::clamp(v, 0.0f, 1.0f);
    const int n = env.numSegments;
    // The search starts at 1, so point 0 stays the first point whatever t is. The <= places a new
    // point after existing ones at the same time.
    int k = 1;
    while (k <= n && env.points[k].time <= t)
        ++k;
    // Runs from the top down so that no point is overwritten before it has moved. At most 31
    // segments exist here, so the highest index written is 32, the last slot.
    for (int i = n; i >= k; --i)
        env.points[i + 1] = env.points[i];
    // A segment's curve is stored in its left point. Copying it from point k - 1 gives both halves
    // of the split segment the same curve values.
    env.points[k] = { t, v, env.points[k - 1].curveA, env.points[k - 1].curveB };
    if (env.loopStart >= k)
        ++env.loopStart;
    if (env.loopEnd >= k)
        ++env.loopEnd;
    ++env.numSegments;
    return true;
}

// Closes the gap in the point list and keeps the loop markers within the shortened range. Like
// addPoint it does not send, so callers follow it with sendEnvelope.
bool KT_View_MultiStage::removePoint(int k)
{
    KT_MultiStageEnvelope& env = current();
    const int n = env.numSegments;
    if (!env.isEditable() || k <= 0 || k > n)
        return false;
    const KT_MultiStagePoint removed = env.points[k];
    for (int i = k; i < n; ++i)
        env.points[i] = env.points[i + 1];
    // The removed point is parked in the slot just past the new end, so the array still holds the
    // same set of points, only in another order.
    env.points[n] = removed;
    // A start marker on the removed point stays at k and so passes to the following point, while
    // an end marker on it steps back to the preceding one. With both at 2 and k = 2 the end
    // becomes 1, and the start is then pulled down to 1 to keep start <= end.
    if (env.loopStart > k)
        --env.loopStart;
    if (env.loopEnd >= k)
        --env.loopEnd;
    if (env.loopEnd < env.loopStart)
        env.loopStart = env.loopEnd;
    --env.numSegments;
    return true;
}

// Measures in pixels, so the reach of about 7.7 pixels does not depend on the zoom. The comparison
// is strict, so of two points at equal distance the lower index wins.
int KT_View_MultiStage::hitPoint(vec2 point)
{
    const KT_MultiStageEnvelope& env = current();
    if (!env.isEditable())
        return -1;
    int best = -1;
    float bestDistance = 59;
    for (int i = 0; i <= env.numSegments; ++i) {
        const vec2 p { timeToX(env.points[i].time), levelToY(env.points[i].level) };
        const float d = (p.x - point.x) * (p.x - point.x) + (p.y - point.y) * (p.y - point.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            // The offset from mouse to point is kept so that dragPoint can add it back and the
            // point does not jump to the cursor when grabbed.
            mGrab = { p.x - point.x, p.y - point.y };
        }
    }
    return best;
}

// Finds the segment by time first, then tests the mouse against boxes around short pieces of its
// curve.
int KT_View_MultiStage::hitSegment(vec2 point) const
{
    const KT_MultiStageEnvelope& env = mEnvelopes[size_t(mCurrent)];
    if (!env.isEditable())
        return -1;
    const float t = xToTime(point.x);
    const int n = env.numSegments;
    if (n < 1 || t < env.points[0].time)
        return -1;
    int i = 0;
    // Stops at the first segment that ends strictly after t, which skips segments of zero length.
    // Past the last point i reaches n and there is no hit.
    while (i < n && !(env.points[i + 1].time > t))
        ++i;
    if (i >= n)
        return -1;
    const KT_MultiStagePoint& a = env.points[i];
    const KT_MultiStagePoint& b = env.points[i + 1];
    vec2 c1, c2;
    controlPoints({ a.time, a.level }, { b.time, b.level }, a.curveA, a.curveB, c1, c2);
    // Evaluates one coordinate of a cubic Bezier from its end and control values, rewritten as a
    // polynomial in s and computed by Horner's scheme.
    auto power = [](float p0, float q1, float q2, float p3, float s) {
        const float c = 3 * (q1 - p0), bb = 3 * (q2 - q1) - c, aa = (p3 - p0) - c - bb;
        return ((aa * s + bb) * s + c) * s + p0;
    };
    auto at = [&](float s) {
        return vec2 { timeToX(power(a.time, c1.x, c2.x, b.time, s)), levelToY(power(a.level, c1.y, c2.y, b.level, s)) };
    };
    // Two overlapping passes cover the curve: five pieces from s = 0 to 1, then four from 0.1 to
    // 0.9. The second pass bridges the joints of the first, where a steep curve can leave the
    // corner between two boxes.
    for (float startS : { 0.0f, 0.1f }) {
        const int steps = startS == 0 ? 5 : 4;
        for (int j = 0; j < steps; ++j) {
            const vec2 p = at(startS + 0.2f * float(j)), q = at(startS + 0.2f * float(j + 1));
            KT_Rect box { p.x, std::min(p.y, q.y), q.x - p.x, std::fabs(q.y - p.y) };
            // A nearly flat piece would give a box too thin to hit, so it grows by 2.5 pixels
            // above and below.
            if (box.h < 5) {
                box.y -= 2.5f;
                box.h += 5;
            }
            if (inside(box, point))
                return i;
        }
    }
    return -1;
}

// Tests the targets in a fixed order: drag-mode icons, loop markers, points, the free-draw
// modifier, segments, and last the empty area. In the branches that begin a drag, mDragState is
// set for trackMouse and true is returned.
bool KT_View_MultiStage::mouseDown(vec2 point, int modifiers)
{
    mDown = mReference = point;
    mDownMouse = mView ? mView->getLastMousePoint() : point;
    // A position the mouse cannot have, so the first mouseDrag always passes the repeat test
    // there.
    mLastDrag = { -1e30f, -1e30f };
    mMoved = false;
    KT_MultiStageEnvelope& env = current();
    const bool editable = env.isEditable();
    if (point.y > mBounds.y + mBounds.h - 14) {
        for (int i = 0; i < 3; ++i) {
            if (!inside(mIconRects[size_t(i)], point))
                continue;
            if (i != mDragMode && editable) {
                mDragMode = i;
                // packSettings comes before sendEnvelope so that the outgoing record already
                // contains what it writes.
                packSettings();
                sendEnvelope();
            }
            return false;
        }
    }
    if (!editable)
        return false;
    if (point.y < mBounds.y + 10) {
        const float xs = timeToX(env.points[env.loopStart].time), xe = timeToX(env.points[env.loopEnd].time);
        int state = kNone;
        // The markers are drawn 3 pixels outside their points, hence the shifted centres. When
        // both markers share a point at x = 100, a press at 102 takes the end marker and one at 99
        // the start marker; without this rule the start marker would win both and the end could
        // not be pulled out.
        if (std::fabs(xs - 3 - point.x) < 8)
            state = env.loopStart == env.loopEnd && point.x > xs ? kLoopEndDrag : kLoopStartDrag;
        else if (std::fabs(xe + 3 - point.x) < 8)
            state = kLoopEndDrag;
        if (state != kNone) {
            mDragState = state;
            invalidate();
            return true;
        }
    }
    const int n = env.numSegments;
    const int k = hitPoint(point);
    if (k >= 0) {
        // Set before the menu opens, because the remove and loop commands in runCommand act on
        // mSelectedPoint.
        mSelectedPoint = k;
        if (modifiers & 2) {
            mView->beginMenu(this, point, 0);
            if (n > 1 && k > 0)
                mView->addMenuItem(0, itemId(kRemovePoint), "remove point", nullptr, 0, nullptr);
            // Loop start is offered only before the loop end, and loop end only after the loop
            // start, so neither choice can reverse or empty the loop.
            if (k < env.loopEnd)
                mView->addMenuItem(0, itemId(kLoopStart), "loop start", nullptr, 0, nullptr);
            if (env.loopStart < k)
                mView->addMenuItem(0, itemId(kLoopEnd), "loop end", nullptr, 0, nullptr);
            return mView->popUpMenu(0, 0) != 0;
        }
        if (!(modifiers & 8)) {
            mShift = (modifiers & 1) != 0;
            // Modifier 4 swaps the two behaviours: it gives level drawing in modes 0 and 1, and
            // point moving in mode 2.
            mDragState = (mDragMode == 2) != ((modifiers & 4) != 0) ? kLevelDraw : kPointMove;
            invalidate();
            return true;
        }
        mSelectedPoint = -1;
        // Erasing needs at least two segments, so one always remains. Point 0 is never removed,
        // but pressing on it still starts the erase drag.
        if (n < 2)
            return false;
        if (k > 0)
            removePoint(k);
        sendEnvelope();
        mDragState = kErase;
        return true;
    }
    mSelectedPoint = -1;
    if (modifiers & 8) {
        if (addPoint(xToTime(point.x), 1 - (point.y - mY0) / mH))
            sendEnvelope();
        return false;
    }
    mSelectedSegment = hitSegment(point);
    if (mSelectedSegment >= 0) {
        mDragState = kBend;
        KT_MultiStagePoint& p = env.points[mSelectedSegment];
        // Only the larger of the two curve values survives the press, so the bend continues from
        // that one. The accumulators start from the result.
        if (std::fabs(p.curveA) <= std::fabs(p.curveB))
            p.curveA = 0;
        else
            p.curveB = 0;
        mAccA = p.curveA;
        mAccB = p.curveB;
        mOption = (modifiers & 4) != 0;
        invalidate();
        return true;
    }
    if (modifiers & 2)
        return showEnvelopeMenu(point) != 0;
    mDragState = kViewScroll;
    mAccA = mAccB = 0;
    return true;
}

void KT_View_MultiStage::mouseDrag(vec2 point, int)
{
    // A drag event at an unchanged position is dropped, which avoids sending the same record
    // again.
    if (point.x == mLastDrag.x && point.y == mLastDrag.y)
        return;
    mLastDrag = point;
    trackMouse(point, true);
}

void KT_View_MultiStage::trackMouse(vec2 point, bool send)
{
    // Edits never touch a record whose counts lie outside their ranges; the view may still scroll.
    if (mDragState != kViewScroll && !current().isEditable()) {
        mReference = point;
        return;
    }
    switch (mDragState) {
    case kPointMove:
        dragPoint(point, send);
        break;
    case kViewScroll:
        dragView(point, send);
        break;
    case kBend:
        dragBend(point, send);
        break;
    case kLevelDraw:
        dragLevel(point, send);
        break;
    case kErase: {
        const int n = current().numSegments;
        const int k = hitPoint(point);
        if (n >= 2 && k >= 0) {
            if (k > 0)
                removePoint(k);
            if (send)
                sendEnvelope();
        }
        break;
    }
    case kLoopStartDrag:
    case kLoopEndDrag:
        dragLoop(point, send, mDragState == kLoopEndDrag);
        // The reference follows each event, so dragLoop sees the direction of the latest movement
        // rather than the distance from the press.
        mReference = point;
        break;
    default:
        mReference = point;
        break;
    }
}

// Point 0 keeps time 0 and moves only in level. Other points cannot pass the one before them, and
// outside mode 1 the one after them also limits the move.
void KT_View_MultiStage::dragPoint(vec2 point, bool send)
{
    KT_MultiStageEnvelope& env = current();
    const int k = mSelectedPoint, n = env.numSegments;
    if (k < 0 || k > n)
        return;
    float v = std::clamp((mH - (point.y + mGrab.y - mY0)) / mH, 0.0f, 1.0f);
    float t = 0;
    if (k > 0) {
        t = std::max(xToTime(point.x + mGrab.x), env.points[k - 1].time);
        if (k == n)
            t = std::min(t, 128.0f);
    }
    if (k < n && mDragMode != 1)
        t = std::min(t, env.points[k + 1].time);
    KT_MultiStagePoint& p = env.points[k];
    if (t == p.time && v == p.level)
        return;
    // Scrolls the view just far enough to keep the dragged point visible when it leaves on the
    // side it is moving towards.
    if (t > p.time && t - mSpan > mOffset)
        mOffset = t - mSpan;
    else if (t < p.time && t < mOffset)
        mOffset = t;
    if (!mShift) {
        // Rounds to the nearest step: with a unit snap of 4, time 1.3 gives trunc(5.7) / 4 = 1.25.
        // Holding the shift modifier at the press turns this off for the whole drag.
        if (mUnitSnap > 0)
            t = std::min(128.0f, std::trunc(t * mUnitSnap + 0.5f) / mUnitSnap);
        if (mValueSnap > 0)
            v = std::min(1.0f, std::trunc(v * mValueSnap + 0.5f) / mValueSnap);
    }
    if (mDragMode == 1) {
        // In mode 1 all later points move by the same amount. Each is capped at 128 separately, so
        // a move of 2 turns times 125 and 127 into 127 and 128, and dragging back does not restore
        // the lost distance.
        const float change = t - p.time;
        for (int i = k; i <= n; ++i)
            env.points[i].time = std::min(128.0f, env.points[i].time + change);
    } else {
        p.time = t;
    }
    p.level = v;
    if (send)
        sendEnvelope();
}

void KT_View_MultiStage::deriveMapping()
{
    // Whole pixels per unit; an area with less than half a pixel per unit keeps the mapping it had.
    const float p = mW / mLength;
    // With 500 pixels for 16 units, p is 31.25 and r is 31, so the span becomes 500 / 31, about
    // 16.13 units. The negated test below also returns when r is NaN.
    const float r = std::trunc(p + 0.5f);
    if (!(r > 0))
        return;
    mSpan = mLength / (r / p);
    mOffset = (std::trunc(mX0) - mX0) / mW * mSpan + mStart;
}

void KT_View_MultiStage::dragView(vec2 point, bool send)
{
    const float dx = mReference.x - point.x, dy = mReference.y - point.y;
    // Four pixels of vertical movement change the length by 0.25 units, upwards for a longer view.
    // The vertical reference moves only when a step is taken, so slow movement adds up until it
    // reaches four pixels.
    float d = std::trunc(dy * 0.25f) * 0.25f;
    if (mLength + d < 1)
        d = 1 - mLength;
    if (mLength + d > 128)
        d = 128 - mLength;
    if (d != 0) {
        mLength += d;
        // Moves the start against the change in length so that the time under the mouse stays in
        // place while zooming.
        mStart += (mX0 - point.x) * d / mW;
        mReference.y = point.y;
    }
    mStart += dx * mLength / mW;
    mStart = std::clamp(mStart, 0.0f, 128 - mLength);
    mReference.x = point.x;
    deriveMapping();
    if (send)
        invalidate();
}

void KT_View_MultiStage::dragBend(vec2 point, bool send)
{
    const float dx = mReference.x - point.x, dy = mReference.y - point.y;
    KT_MultiStageEnvelope& env = current();
    const int k = mSelectedSegment;
    if (dy == 0 || k < 0 || k >= env.numSegments) {
        mReference = point;
        return;
    }
    mReference = point;
    mAccA += dx * 0.01f;
    mAccB += dy * 0.01f;
    // Only the copies are clamped. A mouse that has gone past the limit must come back the same
    // distance before the curve changes again.
    const float a = std::clamp(mAccA, -1.0f, 1.0f), b = std::clamp(mAccB, -1.0f, 1.0f);
    for (int i = mOption ? 0 : k; i < (mOption ? env.numSegments : k + 1); ++i) {
        env.points[i].curveA = a;
        env.points[i].curveB = b;
    }
    if (send)
        sendEnvelope();
    mMoved = true;
}

void KT_View_MultiStage::dragLevel(vec2 point, bool send)
{
    KT_MultiStageEnvelope& env = current();
    int found = -1;
    // There is no early exit, so among points within 6 pixels the last one wins. The mouse may
    // sweep across several points and set each level in turn.
    for (int i = 0; i <= env.numSegments; ++i)
        if (std::fabs(timeToX(env.points[i].time) - point.x) < 6)
            found = i;
    if (found < 0)
        return;
    const float v = std::clamp((mH - (point.y - mY0)) / mH, 0.0f, 1.0f);
    if (v == env.points[found].level)
        return;
    env.points[found].level = v;
    if (send)
        sendEnvelope();
}

void KT_View_MultiStage::dragLoop(vec2 point, bool send, bool end)
{
    KT_MultiStageEnvelope& env = current();
    const float t = xToTime(point.x);
    const float dx = mReference.x - point.x;
    int& marker = end ? env.loopEnd : env.loopStart;
    const int before = marker;
    // Moving right picks the last point before t, moving left the first point after t. With points
    // at 0, 4, 8 and 12 and the end at 1, dragging right to t = 9 sets it to 2. The scan limits
    // keep the start from passing the end.
    if (dx <= 0) {
        const int limit = end ? env.numSegments : env.loopEnd;
        for (int i = limit; i > marker; --i) {
            if (env.points[i].time < t) {
                marker = i;
                break;
            }
        }
    } else {
        for (int i = end ? env.loopStart : 0; i < marker; ++i) {
            if (env.points[i].time > t) {
                marker = i;
                break;
            }
        }
    }
    if (marker != before && send)
        sendEnvelope();
}

void KT_View_MultiStage::mouseUp(vec2, int)
{
    mSelectedPoint = -1;
    debugPrint("void KT_View_MultiStage::mouseUp ( KT_Point *inPoint )");
    debugPrint("mode %d", mDragState);
    debugPrint("didMouse %d", int(mMoved));
    KT_MultiStageEnvelope& env = current();
    // A click on a segment without a bend straightens it, or every segment when modifier 4 was
    // held at the press. Only dragBend sets mMoved, so the test has meaning for this state alone.
    if (mDragState == kBend && !mMoved && env.isEditable()) {
        for (int i = mOption ? 0 : mSelectedSegment; i >= 0 && i < (mOption ? env.numSegments : mSelectedSegment + 1); ++i)
            env.points[i].curveA = env.points[i].curveB = 0;
    }
    if (mDragState == kBend)
        mSelectedSegment = -1;
    if (env.isEditable())
        sendEnvelope();
    mDragState = kNone;
}

void KT_View_MultiStage::doubleClick(vec2, int)
{
    const KT_MultiStageEnvelope& env = current();
    // A record that is not editable has no usable last index, so it falls back to the minimum
    // length of 4. A last point at 5.3 gives a length of 6. Non-finite times are replaced because
    // std::clamp would let NaN through.
    const float last = env.isEditable() ? env.points[env.numSegments].time : 0;
    mLength = std::clamp(std::ceil(std::isfinite(last) ? last : 0.0f), 4.0f, 128.0f);
    mStart = 0;
    deriveMapping();
    invalidate();
}

int KT_View_MultiStage::showEnvelopeMenu(vec2 point)
{
    if (!mView)
        return 0;
    const KT_MultiStageEnvelope& env = current();
    KT_ViewMan& v = *mView;
    auto separator = [&] { v.addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr); };
    auto ticked = [](bool on) { return KT_ViewMan::kFlagCheckable | (on ? KT_ViewMan::kFlagChecked : 0); };
    v.beginMenu(this, point, 0);
    v.addMenuItem(0, itemId(kCopy), "Copy", nullptr, 0, nullptr);
    if (isClipboardFilled())
        v.addMenuItem(0, itemId(kPaste), "Paste", nullptr, 0, nullptr);
    separator();
    v.addMenuItem(0, itemId(kHalfSize), "Half Size", nullptr, 0, nullptr);
    // This menu also opens from code that has not checked the record, so the count is tested
    // before it is used as an index. Double Size appears only up to time 64, since runCommand
    // doubles without a limit of its own.
    const bool known = env.numSegments >= 0 && env.numSegments <= KT_MultiStageEnvelope::kMaxSegments;
    if (known && env.points[env.numSegments].time <= 64)
        v.addMenuItem(0, itemId(kDoubleSize), "Double Size", nullptr, 0, nullptr);
    v.addMenuItem(0, itemId(kUpsideDown), "Upside Down", nullptr, 0, nullptr);
    separator();
    for (const SnapItem& s : kUnitSnaps)
        v.addMenuItem(0, itemId(kUnitSnap), s.name, nullptr, ticked(float(s.value) == mUnitSnap), dataFor(s.value));
    separator();
    for (const SnapItem& s : kValueSnaps)
        v.addMenuItem(0, itemId(kValueSnap), s.name, nullptr, ticked(float(s.value) == mValueSnap), dataFor(s.value));
    separator();
    if (mUnitSnap != 0 || mValueSnap != 0)
        v.addMenuItem(0, itemId(kQuantise), "Quantise to Snap", nullptr, 0, nullptr);
    v.addMenuItem(0, itemId(kUnitSpacing), "Unit Spacing", nullptr, 0, nullptr);
    v.addMenuItem(0, itemId(kEvenSpacing), "Even Spacing", nullptr, 0, nullptr);
    separator();
    for (const SnapItem& s : kPointers)
        v.addMenuItem(0, itemId(kPointer), s.name, nullptr, ticked(s.value == mPointerMode), dataFor(s.value));
    separator();
    addMIDIandLockMenu(0);
    return v.popUpMenu(0, 0);
}

bool KT_View_MultiStage::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // A dismissed menu ends here. Any chosen item, including the envelope commands, is also passed
    // on to the base class.
    if (chosenIndex == 0 || !item)
        return true;
    if (menuTag == 0 && (item->id & 0xffff) == kMenuCommand)
        runCommand(item->id >> 16, item);
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

void KT_View_MultiStage::runCommand(int command, const KT_MenuItem* item)
{
    KT_MultiStageEnvelope& env = current();
    // -1 marks an item without a value, so the snap and pointer commands leave their setting as it
    // is.
    const int data = item && item->data ? *static_cast<const int*>(item->data) : -1;
    // Copy, pointer mode and paste come before the editable test: they treat the record as a whole
    // or not at all, so paste can also replace a record that cannot be edited. Pointer mode
    // belongs to the view and sends nothing.
    if (command == kCopy) {
        sharedClipboard().record = env;
        sharedClipboard().filled = true;
        return;
    }
    if (command == kPointer) {
        if (data >= 0)
            mPointerMode = std::min(2, data);
        return;
    }
    if (command == kPaste) {
        // The pasted settings word shows once the envelope is selected again or arrives from the engine.
        env = sharedClipboard().record;
        sendEnvelope();
        return;
    }
    if (!env.isEditable())
        return;
    const int n = env.numSegments;
    switch (command) {
    case kHalfSize:
    case kDoubleSize:
        for (int i = 0; i <= n; ++i)
            env.points[i].time *= command == kHalfSize ? 0.5f : 2.0f;
        break;
    case kUpsideDown:
        for (int i = 0; i <= n; ++i)
            env.points[i].level = 1 - env.points[i].level;
        break;
    case kUnitSnap:
    case kValueSnap:
        if (data >= 0)
            (command == kUnitSnap ? mUnitSnap : mValueSnap) = float(data);
        packSettings();
        break;
    case kQuantise:
        for (int i = 0; i <= n; ++i) {
            KT_MultiStagePoint& p = env.points[i];
            if (mUnitSnap > 0)
                p.time = std::clamp(std::trunc(p.time * mUnitSnap + 0.5f) / mUnitSnap, 0.0f, 128.0f);
            if (mValueSnap > 0)
                p.level = std::clamp(std::trunc(p.level * mValueSnap + 0.5f) / mValueSnap, 0.0f, 1.0f);
        }
        break;
    case kUnitSpacing:
        for (int i = 0; i <= n; ++i)
            env.points[i].time = float(i);
        break;
    case kEvenSpacing: {
        if (n <= 1)
            return;
        // The first and last points set the frame: with n = 4 and the last point at 8 the times
        // become 0, 2, 4, 6 and 8. A single segment has no inner point to place.
        const float step = env.points[n].time / float(n);
        float t = 0;
        for (int i = 0; i <= n; ++i, t += step)
            env.points[i].time = t;
        break;
    }
    case kRemovePoint:
        if (mSelectedPoint > 0)
            removePoint(mSelectedPoint);
        mSelectedPoint = -1;
        break;
    case kLoopStart:
    case kLoopEnd:
        if (mSelectedPoint >= 0 && mSelectedPoint <= n)
            (command == kLoopStart ? env.loopStart : env.loopEnd) = mSelectedPoint;
        mSelectedPoint = -1;
        break;
    default:
        return;
    }
    sendEnvelope();
}
