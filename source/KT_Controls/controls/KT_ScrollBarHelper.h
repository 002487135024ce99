#pragma once
// One scroll bar for a control that scrolls its content along one axis. The owner tells it the geometry and
// the content length, offsets its content by getPosition() and forwards mouse, wheel and timer events; the
// bar keeps the position, computes its track and thumb, draws them and times the fading of a bar that only
// shows while the wheel turns. It owns no content and allocates nothing. Main thread only.

#include "KT_Rect.h"
#include "KT_Vec.h"

#include <chrono>

class KT_Colour;
class KT_Context;

class ScrollBarHelper {
public:
    using Clock = std::chrono::steady_clock;

    enum Orientation { kVertical = 0, kHorizontal = 1 };
    enum Mode { kAlways = 0, kIfRequired = 1, kOnScroll = 2 };
    enum Placement { kNextToView = 0, kOverlay = 1 };
    enum HandleStyle { kSquare = 0, kRounded = 1 };
    /** How long an "OnScroll" bar shows after a wheel step. */
    static constexpr int kFadeMilliseconds = 300;

    ScrollBarHelper(int orientation, int mode, int placement, int handleStyle);

    /** Stores the step and both rectangles; the track is the bar inset by 2.5. Call before any position
        change and whenever the owner's bounds change. [main] */
    void setGeometry(const KT_Rect& visible, const KT_Rect& bar, float step);
    /** A new content length; when the rest after the position fits the track the position is pulled back
        against the track length (not rounded). [main] */
    void setContentSize(float size);
    float getContentSize() const { return mContentSize; }
    float getPosition() const { return mPosition; }
    /** Rounds to the step (halves away from zero) and clamps to 0 ... content - usable length. [main] */
    void setPosition(float position);
    /** Whether the visible extent is smaller than the content (never for an empty content). */
    bool canScroll() const;
    bool isOverThumb(vec2 point);
    /** True when a track click paged; grabbed tells whether the thumb was taken for a drag. [main] */
    bool mouseDown(vec2 point, bool* grabbed);
    /** True when the position changed. [main] */
    bool mouseDrag(vec2 point);
    /** The drag to the point, then the drag ends. [main] */
    bool mouseUp(vec2 point);
    bool isDragging() const { return mDragging; }
    /** Positive steps scroll towards the start; true whenever the bar can scroll, clamped or not. [main] */
    bool mouseWheel(int steps, Clock::time_point now = Clock::now());
    /** Shows an "OnScroll" bar up to 300 ms after the last wheel step; true when that changed. [main] */
    bool updateFade(Clock::time_point now = Clock::now());
    bool isShown() const { return mShown; }
    /** Track fill, track frame and thumb; no thumb colour draws nothing. [main] */
    void draw(KT_Context* context, KT_Colour* track, KT_Colour* frame, KT_Colour* thumb);
    /** A square thumb, or a pill whose far cap ends 4 short of the rectangle's end. [main] */
    static void drawThumb(KT_Context* context, KT_Colour* colour, const KT_Rect& rect, int rounded, int horizontal);

    int getOrientation() const { return mOrientation; }
    bool isHorizontal() const { return mOrientation != kVertical; }
    const KT_Rect& getBarRect() const { return mBarRect; }
    const KT_Rect& getTrackRect() const { return mTrackRect; }
    const KT_Rect& getThumbRect();
    /** Visible extent less 3. */
    float usableLength() const;
    float maximumPosition() const;

    // The owner's property records point at these.
    int32_t mOrientation;
    int32_t mMode;
    int32_t mPlacement;
    int32_t mHandleStyle;

private:
    float alongAxis(vec2 p) const { return isHorizontal() ? p.x : p.y; }
    float extentOf(const KT_Rect& r) const { return isHorizontal() ? r.w : r.h; }
    /** No thumb and nothing to wheel: "IfRequired" with content that fits the usable length. */
    bool hiddenIfFits() const;
    float roundAndClamp(float position) const;
    void updateThumb();

    float mPosition = 0;
    float mStep = 0;
    float mContentSize = 0;
    KT_Rect mBarRect {};
    KT_Rect mVisibleRect {};
    KT_Rect mTrackRect {};
    KT_Rect mThumbRect {};
    vec2 mAnchor {};
    bool mHasAnchor = false;
    float mDragStartPosition = 0;
    bool mDragging = false;
    bool mThumbDirty = false;
    bool mShown = false;
    int mFadeMilliseconds = kFadeMilliseconds;
    Clock::time_point mLastWheel {};
};
