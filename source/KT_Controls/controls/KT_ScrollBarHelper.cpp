/*
 * Converts between a scroll position in content units and a thumb on screen, in both directions.
 * Events change the position and mark the thumb dirty; its rectangle is recomputed only when a hit
 * test, a getter or drawing needs it. Geometry has to come first, since limits, paging and drag
 * scale derive from the visible extent and the step. Wheel steps also leave a time stamp, from
 * which updateFade decides whether a bar in kOnScroll mode shows its thumb.
 */
#include "KT_ScrollBarHelper.h"

#include "KT_Context.h"

#include <algorithm>
#include <cmath>

ScrollBarHelper::ScrollBarHelper(int orientation, int mode, int placement, int handleStyle)
    : mOrientation(orientation)
    , mMode(mode)
    , mPlacement(placement)
    , mHandleStyle(handleStyle)
{
}

void ScrollBarHelper::setGeometry(const KT_Rect& visible, const KT_Rect& bar, float step)
{
    mStep = step;
    mVisibleRect = visible;
    mBarRect = bar;
    mTrackRect = { bar.x + 2.5f, bar.y + 2.5f, bar.w - 5, bar.h - 5 };
    mThumbDirty = true;
}

float ScrollBarHelper::usableLength() const { return extentOf(mVisibleRect) - 3; }

// With a visible extent of 103 the usable length is 100, so content of 400 scrolls to 300 at most;
// content that fits gives 0.
float ScrollBarHelper::maximumPosition() const { return std::max(0.0f, mContentSize - usableLength()); }

bool ScrollBarHelper::canScroll() const
{
    return mContentSize != 0 && extentOf(mVisibleRect) / mContentSize < 1;
}

bool ScrollBarHelper::hiddenIfFits() const { return mMode == kIfRequired && mContentSize <= usableLength(); }

float ScrollBarHelper::roundAndClamp(float position) const
{
    // A bar without a step (the owner has not laid it out yet) would divide by zero: it only clamps then.
    float p = position;
    if (mStep > 0) {
        const float q = position / mStep;
        // The constant is the largest float below 0.5: adding 0.5 itself would lift a quotient
        // just under one half up to 1. With step 20, position 50 gives 2.5, then 3, then 60.
        p = std::trunc(q + (q < 0 ? -0.49999997f : 0.49999997f)) * mStep;
    }
    // The negated comparison sends NaN to 0 along with negative positions.
    if (!(p > 0))
        return 0;
    // Clamping follows rounding, so the end of the content stays reachable when it is no multiple
    // of the step: with a maximum of 310 and step 20, 310 rounds to 320 and comes back to 310.
    return std::min(p, maximumPosition());
}

void ScrollBarHelper::setPosition(float position)
{
    if (position == mPosition)
        return;
    mPosition = roundAndClamp(position);
    mThumbDirty = true;
}

void ScrollBarHelper::setContentSize(float size)
{
    if (size == mContentSize)
        return;
    mContentSize = size;
    mThumbDirty = true;
    const float track = extentOf(mTrackRect);
    // With a track of 98 and a position of 250, shrinking the content to 300 leaves a rest of 50,
    // so the position moves back to 202.
    if (size - mPosition <= track)
        mPosition = std::max(0.0f, size - track);
}

void ScrollBarHelper::updateThumb()
{
    if (!mThumbDirty)
        return;
    mThumbDirty = false;
    const KT_Rect inset { mTrackRect.x + 0.5f, mTrackRect.y + 0.5f, mTrackRect.w - 1, mTrackRect.h - 1 };
    const float L = usableLength();
    // Share of the content that is visible, capped at 1 so the thumb never outgrows the usable
    // length. It also scales the offset: usable 100 and content 400 give 0.25, so at position 100
    // the thumb is 25 long and starts 25 into the inset track.
    const float r = mContentSize > 0 ? std::min(1.0f, L / mContentSize) : 1.0f;
    mThumbRect = inset;
    if (isHorizontal()) {
        mThumbRect.x = inset.x + mPosition * r;
        mThumbRect.w = r * L;
    } else {
        mThumbRect.y = inset.y + mPosition * r;
        mThumbRect.h = r * L;
    }
}

const KT_Rect& ScrollBarHelper::getThumbRect()
{
    updateThumb();
    return mThumbRect;
}

static bool insideWithEdges(const KT_Rect& r, vec2 p)
{
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

bool ScrollBarHelper::isOverThumb(vec2 point)
{
    if (hiddenIfFits())
        return false;
    updateThumb();
    return insideWithEdges(mThumbRect, point);
}

bool ScrollBarHelper::mouseDown(vec2 point, bool* grabbed)
{
    bool taken = false;
    bool paged = false;
    if (canScroll()) {
        if (isOverThumb(point)) {
            taken = true;
            mAnchor = point;
            mHasAnchor = true;
            // The drag is later measured from this position and the anchor, not from the previous
            // mouse event.
            mDragStartPosition = mPosition;
            mDragging = true;
        } else if (insideWithEdges(mTrackRect, point)) {
            updateThumb();
            const float L = usableLength();
            const float thumbStart = isHorizontal() ? mThumbRect.x : mThumbRect.y;
            // The thumb itself was ruled out above, so a click at or after its start lies beyond
            // it and pages forward by one usable length; a click before it pages back.
            mPosition = roundAndClamp(alongAxis(point) >= thumbStart ? mPosition + L : mPosition - L);
            mThumbDirty = true;
            paged = true;
        }
    }
    if (grabbed)
        *grabbed = taken;
    return paged;
}

bool ScrollBarHelper::mouseDrag(vec2 point)
{
    // Relies on the anchor and start position that mouseDown stored when the thumb was grabbed.
    mThumbDirty = true;
    const float delta = alongAxis(point) - alongAxis(mAnchor);
    const float L = usableLength();
    // Without a usable length the pointer's travel has no scale: a drag then changes nothing.
    if (delta == 0 || !(L > 0))
        return false;
    const float old = mPosition;
    // Inverse of the thumb scale: with content 400 and usable length 100, 10 pixels of travel
    // scroll by 40. Starting from the drag's origin keeps step rounding from adding up over many
    // small moves, which could otherwise each round to nothing.
    mPosition = roundAndClamp(mDragStartPosition + delta * mContentSize / L);
    if (mPosition == old)
        return false;
    updateThumb();
    return true;
}

bool ScrollBarHelper::mouseUp(vec2 point)
{
    // The last move has to be applied while the drag's data still holds; the flags are cleared
    // afterwards.
    const bool changed = mouseDrag(point);
    mDragging = false;
    mHasAnchor = false;
    return changed;
}

bool ScrollBarHelper::mouseWheel(int steps, Clock::time_point now)
{
    if (hiddenIfFits() || !canScroll())
        return false;
    // Clamped but not rounded, so a position between steps stays between them until an end is
    // reached: from 50 with step 20, one step back gives 30.
    mPosition = std::clamp(mPosition - static_cast<float>(steps) * mStep, 0.0f, maximumPosition());
    mThumbDirty = true;
    updateThumb();
    // Renewed even when the position was already at an end, so continued wheeling keeps the bar
    // visible.
    mLastWheel = now;
    return true;
}

bool ScrollBarHelper::updateFade(Clock::time_point now)
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - mLastWheel).count();
    const bool shown = elapsed <= mFadeMilliseconds;
    // Only a change of visibility is reported, so a timer can call this repeatedly and redraw just
    // on true.
    if (shown == mShown)
        return false;
    mShown = shown;
    return true;
}

void ScrollBarHelper::draw(KT_Context* context, KT_Colour* track, KT_Colour* frame, KT_Colour* thumb)
{
    if (!context || !thumb || hiddenIfFits())
        return;
    updateThumb();
    context->saveState();
    context->setClipRect(mBarRect);
    if (track) {
        context->setColour(track);
        context->fillRect(mTrackRect);
    }
    if (frame) {
        context->setColour(frame);
        context->strokeRect(mTrackRect, 1);
    }
    // The mode decides about the thumb alone; track and frame are already painted. kAlways draws
    // it even when the content fits, at its full usable length.
    const bool withThumb = mMode == kAlways || (mMode == kIfRequired && canScroll())
        || (mMode == kOnScroll && mShown && canScroll());
    if (withThumb)
        drawThumb(context, thumb, mThumbRect, mHandleStyle, mOrientation);
    context->restoreState();
}

void ScrollBarHelper::drawThumb(KT_Context* context, KT_Colour* colour, const KT_Rect& rect, int rounded,
    int horizontal)
{
    if (!context)
        return;
    context->setColour(colour);
    if (!rounded) {
        context->fillRect(rect);
        return;
    }
    // Angles run clockwise from 12 o'clock; each cap is the half disc facing away from the straight part.
    if (!horizontal) {
        const float r = rect.w / 2;
        // For a rectangle 6 wide and 30 high the radius is 3 and the straight part 20, so the
        // lower cap ends at 26, 4 short of the rectangle.
        const float straight = rect.h - rect.w - 4;
        context->fillRect({ rect.x, rect.y + r, rect.w, straight });
        context->fillArc({ rect.x + r, rect.y + r }, 0, r, -90, 90);
        context->fillArc({ rect.x + r, rect.y + r + straight }, 0, r, 90, 270);
    } else {
        const float r = rect.h / 2;
        const float straight = rect.w - rect.h - 4;
        context->fillRect({ rect.x + r, rect.y, straight, rect.h });
        context->fillArc({ rect.x + r, rect.y + r }, 0, r, 180, 360);
        context->fillArc({ rect.x + r + straight, rect.y + r }, 0, r, 0, 180);
    }
}
