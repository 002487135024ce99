/*
 * Draws a bracket frame that glides to the selected control while key control is on, and a switch
 * in the control's own bounds that turns key control on or off. The timer drives the frame: it
 * compares the selected control with mTarget, starts a move from mStart to mTargetRect and raises
 * mProgress to 1, with mCurrent as the position in between. While tracking, the control is on the
 * view manager's on-top list and drawOnTop paints the brackets at mCurrent; draw paints only the
 * switch, at mBounds.
 */
#include "KT_KeyFocusVisualizer.h"

#include "KT_BuiltinControls.h"
#include "KT_ControlHelpers.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"
#include "KT_View_Property.h"

#include <algorithm>

namespace {

constexpr char kColourNames[][32] = { "Background off", "Background on", "Border off", "Border on", "Focus Frame" };
constexpr char kGraphicNames[][32] = { "KeyFocusBackground", "KeyFocusForeground", "KeyFocusOff", "KeyFocusOn" };

// With t at 0 this is a, at 1 it is b; x going from 100 to 200 is at 125 for t = 0.25.
KT_Rect lerp(const KT_Rect& a, const KT_Rect& b, float t)
{
    return { a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.w + t * (b.w - a.w), a.h + t * (b.h - a.h) };
}

} // namespace

KT_KeyFocusVisualizer::KT_KeyFocusVisualizer(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_KeyFocusVisualizer>;
    setDefaultName("KeyFocusVisualizer");
    KT_ControlClassDescriptor d;
    // Both counts must equal the number of rows in their name tables.
    d.numColours = 5;
    d.colourNames = kColourNames;
    d.numGraphics = 4;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
    if (mView)
        mView->setShowsFocusMarks(false);
}

KT_KeyFocusVisualizer::~KT_KeyFocusVisualizer()
{
    // The overlay list holds plain pointers: a frame deleted while shown must not stay in it.
    if (mView)
        mView->removeOnTop(this);
}

void KT_KeyFocusVisualizer::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_KeyFocusVisualizer>,
        int(sizeof(KT_KeyFocusVisualizer)), 64, 64, 0x1700, 0);
}

int KT_KeyFocusVisualizer::getProperties(KT_View_Property* records, int capacity)
{
    // The records point at this control's own fields, so they must not be used after it is gone.
    const KT_View_Property own[] = {
        propertyRecord("Speed", KT_View_Property::kFloat, &speed, 1, 100, 8, 1),
        propertyRecord("Excess", KT_View_Property::kFloat, &excess, 0, 20, 5, 1),
        propertyRecord("Frame", KT_View_Property::kFloat, &frame, 1, 10, 3, 0.1f),
        propertyRecord("Corner", KT_View_Property::kFloat, &corner, 1, 100, 12, 1),
        propertyRecord("Border", KT_View_Property::kFloat, &border, 0, 4, 1, 0.1f),
    };
    return copyProperties(records, capacity, own, int(std::size(own)));
}

bool KT_KeyFocusVisualizer::acceptsDoubleClick()
{
    debugPrint("NO");
    return false;
}

bool KT_KeyFocusVisualizer::mouseDown(vec2, int)
{
    // The frame itself is left to the timer, which finds the new state on its next tick and shows
    // or removes the brackets.
    if (mView)
        mView->setKeyControlEnabled(!mView->isKeyControlEnabled());
    invalidate();
    return false;
}

void KT_KeyFocusVisualizer::getBounds(KT_Rect& out) const
{
    // Besides answering the moving frame instead of mBounds, this notes it in mDrawn, the area the
    // timer invalidates to erase the frame from its old place.
    mDrawn = mCurrent;
    out = mCurrent;
}

void KT_KeyFocusVisualizer::timer()
{
    if (!mView)
        return;
    KT_ViewControl* candidate = nullptr;
    if (KT_ViewControl* selected = mView->getSelectedControl()) {
        const bool keyControl = mView->isKeyControlEnabled();
        mTargetAcceptsFocus = selected->acceptsKeyFocus();
        if (keyControl && selected->isVisible(true))
            candidate = selected;
    }
    KT_ViewControl* target = mTarget.get();
    bool ran = false;
    // Once the frame has arrived at an unchanged target, a tick ends here without a redraw.
    if (candidate && candidate == target) {
        if (mProgress >= 1)
            return;
    } else if (candidate) {
        // Starting from mCurrent rather than the old target lets a frame caught in mid-move go on
        // from where it is.
        mStart = mCurrent;
        const KT_Rect* p = candidate->getPosition();
        // With an excess of 5, a control at 100, 50 sized 80 by 20 gets a frame at 95, 45 sized 90
        // by 30.
        mTargetRect = { p->x - excess, p->y - excess, p->w + 2 * excess, p->h + 2 * excess };
        mProgress = 0;
        if (!mTracking) {
            // The first frame appears at its place at once.
            mView->setOnTopControl(this, true);
            mCurrent = mTargetRect;
            mStart = mTargetRect;
            mProgress = 1;
        }
        mTarget.reset(candidate);
        mTracking = true;
        ran = true;
    } else if (mTracking) {
        // The selection is gone or hidden, or key control is off. Setting ran makes the code below
        // invalidate the frame's area, so the brackets vanish from the screen.
        mView->setOnTopControl(this, false);
        mTarget.reset();
        mTracking = false;
        ran = true;
    }
    if (mProgress < 1) {
        // At the default speed of 8 each tick adds 0.08, so a move takes 13 ticks: 12 reach 0.96,
        // and the next is cut to 1.
        mProgress += speed * 0.01f;
        if (mProgress > 1 || mView->getSelectionFlag())
            mProgress = 1; // a click makes the frame jump
        // The old area has to be invalidated before mCurrent and mDrawn change, or the brackets
        // would leave a trail.
        mView->invalidateRect(mDrawn);
        ran = true;
    }
    if (!ran)
        return;
    mCurrent = lerp(mStart, mTargetRect, mProgress);
    KT_Rect shown;
    // Called to bring mDrawn up to date; the rectangle it hands back is not used.
    getBounds(shown);
    mView->invalidateRect(mDrawn);
}

void KT_KeyFocusVisualizer::releaseFocusTarget()
{
    // Called at the start of drawOnTop, so a selection that vanished since the last tick lets go
    // of its target without waiting for the timer.
    if (mTracking && mView && !mView->getSelectedControl()) {
        mView->setOnTopControl(this, false);
        mTarget.reset();
        mTracking = false;
    }
}

void KT_KeyFocusVisualizer::bracketLines(vec2 (&lines)[8][2]) const
{
    const float f = frame;
    // The lines are inset by half their width, so the strokes stay within mCurrent.
    const float left = mCurrent.x + f / 2, top = mCurrent.y + f / 2;
    const float w = mCurrent.w - f, h = mCurrent.h - f;
    const float right = left + w, bottom = top + h;
    // An arm never reaches beyond 40 % of its side, so the two arms of a side never meet.
    const float ax = 2.5f * corner > w ? w / 2.5f : corner;
    // With a corner of 12 and a side of 20, 2.5 * 12 = 30 exceeds the side and the arm shrinks to
    // 8; from a side of 30 on it keeps its full 12.
    const float ay = 2.5f * corner > h ? h / 2.5f : corner;
    const vec2 all[8][2] = {
        { { left, top }, { left + ax, top } },
        { { left, top }, { left, top + ay } },
        { { right, top }, { right - ax, top } },
        { { right, top }, { right, top + ay } },
        { { left, bottom }, { left + ax, bottom } },
        { { left, bottom }, { left, bottom - ay } },
        { { right, bottom }, { right - ax, bottom } },
        { { right, bottom }, { right, bottom - ay } },
    };
    // The 8 pairs of points are copied as one flat run of 16.
    std::copy(&all[0][0], &all[0][0] + 16, &lines[0][0]);
}

void KT_KeyFocusVisualizer::drawOnTop(KT_Context* context)
{
    releaseFocusTarget();
    KT_Colour* colour = mColours[kFocusFrame];
    if (!context || !colour)
        return;
    if (mTracking && !mTargetAcceptsFocus)
        context->setColourRGBA(0, 0, 0, 0); // tracked, but invisible on a control that takes no key focus
    else
        context->setColour(colour);
    vec2 lines[8][2];
    bracketLines(lines);
    for (const auto& line : lines)
        context->drawLine(line[0], line[1], frame);
}

void KT_KeyFocusVisualizer::draw(KT_Context* context)
{
    if (!context)
        return;
    const bool on = mView && mView->isKeyControlEnabled();
    const KT_Rect& r = mBounds;
    const float b = border;
    // An empty "on" slot falls back to the "off" colour, so one colour can serve both states; the
    // reverse does not happen.
    auto pick = [&](int onSlot, int offSlot) { return on && mColours[onSlot] ? mColours[onSlot] : mColours[offSlot]; };
    if (KT_Colour* back = pick(kBackgroundOn, kBackgroundOff)) {
        context->setColour(back);
        context->fillRect({ r.x + b, r.y + b, r.w - 2 * b, r.h - 2 * b });
    }
    if (KT_Colour* edge = pick(kBorderOn, kBorderOff)) {
        context->setColour(edge);
        // The path is inset by half the border, so a border of 2 covers the outer 2 units and ends
        // where the fill begins.
        context->strokeRect({ r.x + b / 2, r.y + b / 2, r.w - b, r.h - b }, b);
    }
    if (mGraphics[kGraphicBackground])
        mGraphics[kGraphicBackground]->draw(context, r, 1);
    if (mGraphics[kGraphicForeground])
        mGraphics[kGraphicForeground]->draw(context, r, on ? 1.0f : 0.0f);
    if (!on && mGraphics[kGraphicOff])
        mGraphics[kGraphicOff]->draw(context, r, 1);
    if (on && mGraphics[kGraphicOn])
        mGraphics[kGraphicOn]->draw(context, r, 1);
}
