// The step editor's editing: mouse gestures (drawing, lines, the modifier-draw
// tools, selection painting), the workbench of the selected steps and the
// pattern operations of the context menu.

#include "KT_View_GenericStep.h"

#include "KT_FastRandom.h"
#include "KT_Log.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// Turns mouse gestures and menu operations into changes of the step array and sends the result as
// one block. Both work from mSnapshot, the steps as they were when the gesture or operation began,
// so a drag can be recomputed at each move and unselected steps can be put back. mouseDown picks
// the drag mode, mouseDrag applies it, and mouseUp runs mouseDrag once more before clearing the
// gesture. Operations change mSteps and end in finishEdit, which restores, records undo and sends.
// Those that need the selected steps as a gapless list pass them through the workbench, where
// prepareWorkbench must come before commitWorkbench.
float clampUnit(float v)
{
    return std::clamp(v, -1.0f, 1.0f);
}

} // namespace

// Mouse --------------------------------------------------------------------------------------------------------

bool KT_View_GenericStep::mouseDown(vec2 point, int modifiers)
{
    // Without steps there is nothing to hit.
    if (!mStepDisplayOn || !bound(kPortSteps) || mNumSteps <= 0)
        return false;
    if (modifiers & kModControl)
        return performContextMenu(point, unsigned(modifiers));
    mGrabbedStep = -1;
    mLastPoint = stepPoint(point);
    // Not limited to the pattern: a press in the margin can give a step outside it, so each use as
    // an index is checked first.
    int r = stepAt(mLastPoint);
    const float t = valueAt(mLastPoint);
    mLastDragStep = r;
    mLastDragValue = t;
    mMouseDownStep = r;
    mMouseDownValue = t;
    mHoverStep = r;
    if (modifiers & kModShift) {
        mDragMode = DragSelect;
        const bool inRange = r >= 0 && r < mNumSteps;
        // The first shift-click starts a new selection, so flags left from an earlier one are
        // cleared. With a selection present, pressing on a selected step switches the drag to
        // deselecting.
        if (!mHasSelection) {
            mSelected.fill(0);
            if (inRange)
                mSelected[size_t(r)] = 1;
            mHasSelection = true;
        } else if (inRange && mSelected[size_t(r)]) {
            mSelected[size_t(r)] = 0;
            mDragMode = DragDeselect;
        }
        invalidate();
        return true;
    }
    // Must be taken before any step changes. The drag modes and restoreUnselected read the old
    // values from here.
    mSnapshot = mSteps;
    if (modifiers & kModOption) {
        mDragMode = DragLine;
        return true;
    }
    if (modifiers & kModCommand) {
        mDragMode = DragModifier;
        return true;
    }
    mDragMode = DragDraw;
    // In Bars the playing step can be grabbed, and the whole drag then writes to it wherever the
    // pointer goes. Steps narrower than 6 pixels are hard to hit, so a press up to 4 steps away
    // and less than 0.5 off in value counts too; wider ones must be hit exactly.
    if (mStepMode == Bars && mMeterStep >= 0 && mMeterStep < mNumSteps) {
        const int m = mMeterStep;
        const bool near = stepWidth() < 6 ? std::abs(r - m) < 5 && std::fabs(t - mSteps[size_t(m)]) < 0.5f : r == m;
        if (near) {
            mGrabbedStep = m;
            mLastDragStep = m;
            r = m;
        }
    }
    // A press on an unselected step may be a click to drop the selection or the start of a drag.
    // The decision waits for mouseUp, so no value is written yet.
    if (mHasSelection && !isStepSelected(r)) {
        mPendingDeselect = true;
        return true;
    }
    if (r >= 0 && r < mNumSteps) {
        const float v = clampUnit(t);
        if (v != mSteps[size_t(r)]) {
            mSteps[size_t(r)] = v;
            sendSteps();
        }
    }
    return true;
}

// Writes a straight line over both end steps, in either direction. The two steps must differ,
// since their distance is the divisor; callers handle equal steps themselves. From 1.4 at step 0
// to 0 at step 4 the slope is -0.35 and the values are 1.4, 1.05, 0.7, 0.35 and 0. With
// clampRunning the line starts at 1 and keeps that slope.
void KT_View_GenericStep::lineBetween(int from, float fromValue, int to, float toValue, bool clampRunning)
{
    if (from > to) {
        std::swap(from, to);
        std::swap(fromValue, toValue);
    }
    const float slope = (toValue - fromValue) / float(to - from);
    float running = fromValue;
    for (int i = from; i <= to; ++i) {
        // Steps outside the pattern are passed over, yet the running value still advances, so the
        // visible part keeps its place on the line.
        if (i >= 0 && i < mNumSteps && i < kMaxSteps) {
            if (clampRunning)
                running = clampUnit(running);
            mSteps[size_t(i)] = running;
        }
        running += slope;
    }
}

void KT_View_GenericStep::mouseDrag(vec2 point, int)
{
    if (mNumSteps <= 0)
        return;
    // Once the pointer has left the pressed step the gesture is a drag, and returning to that step
    // no longer clears the selection.
    if (mPendingDeselect && stepAt(stepPoint(point)) != mMouseDownStep)
        mPendingDeselect = false;
    const bool hadSelection = mHasSelection;
    const float s = mMouseDownValue;
    switch (mDragMode) {
    case DragDraw: {
        mLastPoint = stepPoint(point);
        int cur = stepAt(mLastPoint);
        mHoverStep = cur;
        const float v = valueAt(mLastPoint);
        if (mGrabbedStep >= 0)
            cur = mGrabbedStep;
        // A fast drag can jump over steps between two events; the line fills them in. Staying on
        // one step writes it directly, because lineBetween cannot take equal ends.
        if (cur == mLastDragStep) {
            if (cur >= 0 && cur < mNumSteps)
                mSteps[size_t(cur)] = v;
        } else {
            // The running value goes on from the clamped one, so a line from above the top starts at 1.
            lineBetween(mLastDragStep, mLastDragValue, cur, v, true);
        }
        mLastDragStep = cur;
        mLastDragValue = v;
        break;
    }
    case DragLine:
    case DragModifier: {
        const int cur = limitStep(stepAt(stepPoint(point)));
        mHoverStep = cur;
        const int a = limitStep(mMouseDownStep);
        mRangeFirst = std::min(a, cur);
        mRangeLast = std::max(a, cur);
        // Steps the drag has left again get their old values back, so pulling the pointer back
        // undoes the part no longer covered.
        for (int i = 0; i < kMaxSteps; ++i)
            if (i < mRangeFirst || i > mRangeLast)
                mSteps[size_t(i)] = mSnapshot[size_t(i)];
        const float v = valueAt(stepPoint(point));
        // A one-step range is written directly, since lineBetween would divide by zero.
        if (mDragMode == DragLine) {
            if (mRangeFirst == mRangeLast)
                mSteps[size_t(cur)] = v;
            else
                lineBetween(a, s, cur, v, false);
            break;
        }
        switch (modifierDrawMode) {
        case Scale:
            // Works on the whole pattern. The factor is 1 at the height of the press and changes
            // with the distance: pressed at 0 and dragged to 0.5, it is 1.5.
            for (int i = 0; i < mNumSteps; ++i)
                mSteps[size_t(i)] = mSnapshot[size_t(i)] * ((v + 1) - s);
            break;
        case Shift: {
            prepareWorkbench();
            if (mWorkCount > 0) {
                // Rotates the values along with the pointer. Pressed at step 2 and dragged to 5
                // with 16 values, shift goes from -3 to 13, and entry 5 reads source (13 + 5) % 16
                // = 2. The loop is needed because % keeps the sign of a negative number, which
                // would index before the array.
                int shift = mMouseDownStep - cur;
                while (shift < 0)
                    shift += mWorkCount;
                for (int k = 0; k < mWorkCount; ++k) {
                    float x = mWorkSource[size_t((shift + k) % mWorkCount)] + (v - s);
                    // Values wrap instead of stopping at the limits: 0.75 raised by 0.5 gives 1.25
                    // and becomes -0.75.
                    while (x > 1)
                        x -= 2;
                    while (x < -1)
                        x += 2;
                    mWork[size_t(k)] = x;
                }
            }
            commitWorkbench();
            break;
        }
        case Warp:
            prepareWorkbench();
            warpPhase(s, v, a, cur);
            commitWorkbench();
            break;
        case Fine:
            // Rounds to hundredths towards zero and adds the drag as hundredths: 0.5 with a drag
            // of 1.2 gives trunc(51.2) * 0.01 = 0.51.
            for (int i = 0; i < mNumSteps; ++i)
                mSteps[size_t(i)] = std::trunc(mSnapshot[size_t(i)] * 100 + (v - s)) * 0.01f;
            break;
        case Mirror:
            // Reverses the range and flips its values around half the pressed value. Reading the
            // snapshot keeps the first half from overwriting what the second half still needs.
            for (int k = 0; k <= mRangeLast - mRangeFirst; ++k)
                mSteps[size_t(mRangeFirst + k)] = s - mSnapshot[size_t(mRangeLast - k)];
            break;
        default:
            for (int i = mRangeFirst; i <= mRangeLast; ++i)
                mSteps[size_t(i)] = 0;
            break;
        }
        break;
    }
    case DragSelect:
    case DragDeselect: {
        const int cur = limitStep(stepAt(stepPoint(point)));
        mHoverStep = cur;
        const int a = limitStep(mMouseDownStep);
        for (int i = std::min(a, cur); i <= std::max(a, cur); ++i)
            mSelected[size_t(i)] = mDragMode == DragSelect ? 1 : 0;
        break;
    }
    default:
        break;
    }
    // Points outside the view and several of the tools give values beyond -1..1, so everything is
    // limited before it is sent.
    for (float& v : mSteps)
        v = clampUnit(v);
    // Drawing ignores the selection while it runs; this puts the unselected steps back afterwards,
    // and has to happen before sendSteps.
    if (hadSelection && mHasSelection && mDragMode != DragSelect && mDragMode != DragDeselect)
        restoreUnselected();
    sendSteps();
}

void KT_View_GenericStep::mouseUp(vec2 point, int modifiers)
{
    if (mDragMode == DragDeselect)
        mHasSelection = std::any_of(mSelected.begin(), mSelected.end(), [](int f) { return f != 0; });
    // Applies the release point as a last drag. A plain click with a line or modifier tool
    // therefore acts too: with Erase it sets the clicked step to 0.
    mouseDrag(point, modifiers);
    // Runs after mouseDrag, which still needs the selection to put back the clicked, unselected
    // step.
    if (mPendingDeselect && stepAt(stepPoint(point)) == mMouseDownStep)
        mHasSelection = false;
    mPendingDeselect = false;
    mDragMode = DragDraw;
    mGrabbedStep = -1;
    invalidate();
}

// Workbench ----------------------------------------------------------------------------------------------------

void KT_View_GenericStep::prepareWorkbench()
{
    // Packs the selected steps, or the whole pattern without a selection, into the front of two
    // arrays: mWork to be changed and mWorkSource to be read. It reads mSnapshot, so the snapshot
    // must be current.
    mWorkCount = 0;
    const int n = std::min(mNumSteps, kMaxSteps);
    for (int i = 0; i < n; ++i) {
        if (mHasSelection && !mSelected[size_t(i)])
            continue;
        mWork[size_t(mWorkCount)] = mSnapshot[size_t(i)];
        mWorkSource[size_t(mWorkCount)] = mSnapshot[size_t(i)];
        ++mWorkCount;
    }
    debugPrint("prepareWorkbench - %d samples", mWorkCount);
}

void KT_View_GenericStep::commitWorkbench()
{
    const int n = std::min(mNumSteps, kMaxSteps);
    int written = 0;
    // Walks the steps in the order prepareWorkbench used, so entry k returns to the step it came
    // from. The selection and the step count must not change between the two calls.
    for (int i = 0; i < n && written < mWorkCount; ++i) {
        if (mHasSelection && !mSelected[size_t(i)])
            continue;
        mSteps[size_t(i)] = mWork[size_t(written++)];
    }
    debugPrint("commitWorkbench - %d samples", written);
}

// Bends the values so that the shape at step a moves to step c and height s moves to v. Both use a
// power curve, which keeps 0 and 1 fixed, so the ends of the pattern stay in place.
void KT_View_GenericStep::warpPhase(float s, float v, int a, int c)
{
    const int count = mWorkCount;
    // One value has no phase to move: it stays as it is.
    if (count < 2 || mNumSteps <= 0)
        return;
    // Keeps the logarithms finite and away from 0, as they are also used as divisors.
    const auto limit = [](float x) { return std::clamp(x, 0.0001f, 0.9999f); };
    const float yc = limit(v * 0.5f + 0.5f);
    const float ys = limit(s * 0.5f + 0.5f);
    // The exponent solves ys ^ ey = yc. Pressed at 0 and dragged to 0.5, ys is 0.5, yc is 0.75 and
    // ey about 0.415, so a value of 0 becomes 0.5.
    const float ey = std::log(yc) / std::log(ys);
    const float xa = limit(float(a) / float(mNumSteps));
    const float xc = limit(float(c) / float(mNumSteps));
    const float ex = std::log(xa) / std::log(xc);
    debugPrint("warpPhase %f - %d sampels", double(ex), count);
    const float step = 1.0f / float(count - 1);
    float p = 0;
    for (int k = 0; k < count; ++k, p += step) {
        const float q = std::pow(std::max(p, 0.0f), ex);
        // The bent position usually falls between two source values, so the result is
        // interpolated. The clamp keeps rounding errors in p from reading past the last value.
        const float pos = std::clamp(q * float(count - 1), 0.0f, float(count - 1));
        const int i0 = int(pos);
        const int i1 = std::min(i0 + 1, count - 1);
        const float x = mWorkSource[size_t(i0)] + (mWorkSource[size_t(i1)] - mWorkSource[size_t(i0)]) * (pos - float(i0));
        mWork[size_t(k)] = 2 * std::pow(std::max((x + 1) * 0.5f, 0.0f), ey) - 1;
    }
}

// Edit operations ----------------------------------------------------------------------------------------------

void KT_View_GenericStep::restoreUnselected()
{
    // Covers all 128 steps, including those behind the visible pattern. Call it only with a
    // selection present, or it may put back steps that were meant to change.
    for (int i = 0; i < kMaxSteps; ++i)
        if (!mSelected[size_t(i)])
            mSteps[size_t(i)] = mSnapshot[size_t(i)];
}

void KT_View_GenericStep::sendSteps()
{
    ParameterValueSet(kPortSteps, mSteps.data());
    invalidate();
}

void KT_View_GenericStep::addStepsUndo(int port)
{
    if (KT_parameter* p = mPorts[port].parameter; p && mView)
        mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Change Parameter", p, this));
}

void KT_View_GenericStep::finishEdit(bool keepUnselected)
{
    // Restoring comes first so that unselected steps are not sent changed. Callers must have set
    // mSnapshot before their edit.
    if (mHasSelection && !keepUnselected)
        restoreUnselected();
    addStepsUndo(kPortSteps);
    sendSteps();
}

// Samples f along the pattern, with g giving the distance between steps from their number. If
// g(16) returns 0.0625, step 4 gets f(0.25).
void KT_View_GenericStep::applyShape(const std::function<float(float)>& f, const std::function<float(float)>& g)
{
    mSnapshot = mSteps;
    const int n = std::min(mNumSteps, kMaxSteps);
    if (n > 0) {
        const float inc = g(float(n));
        float x = 0;
        for (int i = 0; i < n; ++i, x += inc)
            mSteps[size_t(i)] = f(x);
        // Repeats the pattern through the rest of the array, so raising the step count later shows
        // it again.
        for (int i = n; i < kMaxSteps; ++i)
            mSteps[size_t(i)] = mSteps[size_t(i % n)];
    }
    finishEdit(false);
}

// Reads the first 64 steps as the strengths of 64 sine waves, with 1 to 64 periods over 128 steps,
// and replaces the pattern with their sum.
void KT_View_GenericStep::spectralize()
{
    mSnapshot = mSteps;
    mNumSteps = kMaxSteps;
    constexpr float twoPi = 2 * std::numbers::pi_v<float>;
    // The sum needs its own array, since mSteps still supplies the strengths for the later waves.
    std::array<float, kMaxSteps> out {};
    for (int k = 0; k < 64; ++k) {
        // A random phase for each wave makes repeated calls on the same steps give different
        // patterns.
        const float phase = twoPi * float(std::rand() % 128) / 128.0f;
        for (int j = 0; j < kMaxSteps; ++j)
            out[size_t(j)] += std::sin(float(j) * twoPi * float(k + 1) / 128.0f + phase) * mSteps[size_t(k)];
    }
    float peak = 0;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    // Scales the largest value to 1 or -1. A nearly silent sum is left alone, as dividing by its
    // peak would blow up rounding noise or divide by zero.
    if (peak > 0.001f)
        for (float& v : out)
            v /= peak;
    mSteps = out;
    finishEdit(false);
}

void KT_View_GenericStep::reverseSteps()
{
    mSnapshot = mSteps;
    prepareWorkbench();
    // Reverses the selected values among their own places: with steps 2, 5 and 9 selected, 2 and 9
    // swap and 5 stays.
    for (int k = 0; k < mWorkCount; ++k)
        mWork[size_t(k)] = mWorkSource[size_t(mWorkCount - 1 - k)];
    commitWorkbench();
    finishEdit(false);
}

void KT_View_GenericStep::invertSteps()
{
    mSnapshot = mSteps;
    for (float& v : mSteps)
        v = -v;
    finishEdit(false);
}

void KT_View_GenericStep::randomizeSteps()
{
    mSnapshot = mSteps;
    for (float& v : mSteps)
        v = clampUnit(v + (KT_FastRandom::next() - 0.5f));
    finishEdit(false);
}

void KT_View_GenericStep::softenSteps()
{
    mSnapshot = mSteps;
    // The weights add up to 1, so a flat pattern stays flat, while 0, 1, 0 between zeros becomes
    // 0.2, 0.6, 0.2. Neighbours come from the snapshot, since reading smoothed ones would drag
    // values to the right. The first and last of the 128 steps lack a neighbour and stay as they
    // are.
    for (int i = 1; i < kMaxSteps - 1; ++i)
        mSteps[size_t(i)] = 0.2f * (mSnapshot[size_t(i - 1)] + mSnapshot[size_t(i + 1)]) + 0.6f * mSnapshot[size_t(i)];
    finishEdit(false);
}

namespace {

/** Lowest and highest of the first n values (the selected ones when a selection is given). */
std::pair<float, float> rangeOf(const float* values, const int* selected, int n)
{
    // The zeros are returned only when no value was looked at; callers then see lo == hi and
    // change nothing. The flag keeps them out of the result, or a range of 0.2..0.6 would come out
    // as 0..0.6.
    float lo = 0, hi = 0;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        if (selected && !selected[i])
            continue;
        lo = any ? std::min(lo, values[i]) : values[i];
        hi = any ? std::max(hi, values[i]) : values[i];
        any = true;
    }
    return { lo, hi };
}

} // namespace

void KT_View_GenericStep::normalizeSteps()
{
    mSnapshot = mSteps;
    const int n = std::min(mNumSteps, kMaxSteps);
    const auto [lo, hi] = rangeOf(mSteps.data(), mHasSelection ? mSelected.data() : nullptr, n);
    // Equal limits would divide by zero, so a flat pattern stays as it is. Otherwise lo maps to -1
    // and hi to 1: with -0.2 and 0.6 the middle is 0.2, and 0.6 becomes 0.4 * 2 / 0.8 = 1.
    if (lo != hi)
        for (int i = 0; i < n; ++i)
            mSteps[size_t(i)] = (mSteps[size_t(i)] - (hi + lo) / 2) * 2 / (hi - lo);
    finishEdit(false);
}

void KT_View_GenericStep::makeUnipolar()
{
    mSnapshot = mSteps;
    const int n = std::min(mNumSteps, kMaxSteps);
    const auto [lo, hi] = rangeOf(mSteps.data(), mHasSelection ? mSelected.data() : nullptr, n);
    // Like normalizeSteps with half the span and an offset, so lo lands on 0 and hi on 1.
    if (lo != hi)
        for (int i = 0; i < n; ++i)
            mSteps[size_t(i)] = (mSteps[size_t(i)] - (hi + lo) / 2) / (hi - lo) + 0.5f;
    finishEdit(false);
}

void KT_View_GenericStep::straightenSteps()
{
    if (mNumSteps < 2)
        return;
    mSnapshot = mSteps;
    prepareWorkbench();
    // Draws an even line from the first to the last workbench value; ends 0 and 1 over 5 values
    // give 0, 0.25, 0.5, 0.75, 1. Spacing follows the order of the selected steps, not the gaps
    // between them. A single value has no line and would divide by zero.
    if (mWorkCount >= 2) {
        const float first = mWork[0];
        const float last = mWork[size_t(mWorkCount - 1)];
        for (int k = 0; k < mWorkCount; ++k)
            mWork[size_t(k)] = first + float(k) * (last - first) / float(mWorkCount - 1);
    }
    commitWorkbench();
    finishEdit(false);
}

void KT_View_GenericStep::resetSteps()
{
    mSnapshot = mSteps;
    mSteps.fill(0);
    finishEdit(false);
}

void KT_View_GenericStep::quantiseSteps(int levels)
{
    mSnapshot = mSteps;
    // levels must not be 0, as it is a divisor. Adding 0.5 before truncating rounds to the nearest
    // level, because v + 1 is not negative for values in range: with 4 levels, 0.3 gives
    // trunc(5.7) = 5 and then 5 / 4 - 1 = 0.25.
    const float l = float(levels);
    for (float& v : mSteps)
        v = std::trunc((v + 1) * l + 0.5f) / l - 1;
    finishEdit(true);
}
