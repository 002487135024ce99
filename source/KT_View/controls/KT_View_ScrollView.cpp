/*
 * Scrolls a single child along one axis by moving the child itself: a position is turned into the
 * distance between the content's origin and the view's start. Wheel steps and animation frames go
 * through setScrollPosition, which stores the position and has placeContent shift the child, while
 * a direction change starts again at 0. The content's length is measured when the direction is set
 * and again when the content reports new bounds; the wheel range and the thumb are worked out from
 * it. draw leaves a saved context state with the clip in force for the child, and drawPostOverlay
 * has to follow to restore it.
 */
#include "KT_View_ScrollView.h"

#include "KT_Animation.h"
#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_RectPath.h"
#include "KT_ViewMan.h"
#include "KT_View_Property.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The order fixes the colour slots: the two index constants below must match it, and numColours in
// the constructor must equal the number of names.
constexpr char kColourNames[][32] = { "Background", "ScrollBar" };
constexpr char kDirectionNames[][32] = { "Vertical", "Horizontal", "" };
constexpr int kColourBackground = 0;
constexpr int kColourScrollBar = 1;

} // namespace

KT_View_ScrollView::KT_View_ScrollView(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_ScrollView>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numColours = 2;
    d.colourNames = kColourNames;
    initSlots(d);
    mIsContainer = true;
}

void KT_View_ScrollView::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_ScrollView>,
        int(sizeof(KT_View_ScrollView)), 100, 100, 0, 1);
}

int KT_View_ScrollView::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    if (!records || capacity < 1)
        return 0;
    // The record carries the address of mDirection, which is why propertyChanged hands the field
    // itself back to setDirection.
    records[0] = P::make("Direction", P::kInt, &mDirection, 0, 1, 0,
        reinterpret_cast<const P::ItemName*>(kDirectionNames));
    return 1;
}

void KT_View_ScrollView::propertyChanged(const char* name)
{
    if (name && std::strcmp(name, "Direction") == 0)
        setDirection(mDirection);
}

// There is no early return for an unchanged value: propertyChanged calls this when mDirection
// already holds the new one, and the content must still be told and realigned.
void KT_View_ScrollView::setDirection(int direction)
{
    mDirection = direction ? 1 : 0;
    mPosition = 0;
    if (KT_ViewControl* content = getContent()) {
        // The message goes out before the bounds are read, so a size the content changes in
        // response is the one that ends up in mContentSize.
        content->receiveMessage(this, kMessageDirection, mDirection, nullptr);
        KT_Rect& b = content->boundsForWriting();
        const KT_Rect r = getContentRect();
        content->moveBy(false, false, r.x - b.x, r.y - b.y);
        mContentSize = mDirection ? b.w : b.h;
    }
    invalidate();
}

// Bounds of 200 by 100 give 184 by 100 when vertical and 200 by 84 when horizontal; a view thinner
// than the bar gives 0, not a negative size.
KT_Rect KT_View_ScrollView::getContentRect() const
{
    KT_Rect r = mBounds;
    if (mDirection)
        r.h = std::max(0.0f, r.h - kBarWidth);
    else
        r.w = std::max(0.0f, r.w - kBarWidth);
    return r;
}

float KT_View_ScrollView::getVisibleSize() const { return mDirection ? mBounds.w : mBounds.h; }

void KT_View_ScrollView::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageBoundsAgain && sender && sender == getContent()) {
        const KT_Rect* b = getContent()->getPosition();
        mContentSize = mDirection ? b->w : b->h;
        invalidate();
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

void KT_View_ScrollView::setScrollPosition(float position)
{
    // Just the lower end is limited here; mouseWheel clamps to the upper end before it calls.
    mPosition = std::max(0.0f, position);
    placeContent();
    invalidate();
}

// Moves by the difference between the wanted and the present origin, so a repeated call adds
// nothing. With the view at y 50, position 30 and the content at y 50, the step is 50 - 30 - 50 =
// -30; the next call gives 0.
void KT_View_ScrollView::placeContent()
{
    KT_ViewControl* content = getContent();
    if (!content)
        return;
    const KT_Rect* b = content->getPosition();
    if (mDirection)
        content->moveBy(false, false, mBounds.x - mPosition - b->x, 0);
    else
        content->moveBy(false, false, 0, mBounds.y - mPosition - b->y);
}

void KT_View_ScrollView::scrollTo(float offset)
{
    if (!mView)
        return setScrollPosition(offset);
    const float from = mPosition;
    // The start is captured by value because each step overwrites mPosition. From 40 to 100, p =
    // 0.5 gives 70 and p = 1 lands on 100.
    auto apply = [from, offset](KT_ViewControl* control, float p) {
        static_cast<KT_View_ScrollView*>(control)->setScrollPosition(from + (offset - from) * p);
    };
    mView->getAnimationManager().add(
        KT::Animation::create(this, apply, &KT::Animation::easeOutCubic, nullptr, nullptr));
}

void KT_View_ScrollView::mouseWheel(float amount, int modifiers)
{
    // Content of 300 in a view of 100 has a range of 200, so a step from 190 to 220 stops at 200.
    // Without a range the event goes to the base class, which also keeps std::clamp from getting
    // an upper limit below its lower one.
    const float range = mContentSize - getVisibleSize();
    if (range <= 0)
        return KT_ViewControl::mouseWheel(amount, modifiers);
    setScrollPosition(std::clamp(mPosition - amount * kWheelStep, 0.0f, range));
}

void KT_View_ScrollView::draw(KT_Context* context)
{
    context->saveState();
    mClipSaved = true;
    if (KT_Colour* back = getColour(kColourBackground)) {
        context->setColour(back);
        context->fillRect(mBounds);
    }
    const float visible = getVisibleSize();
    KT_Colour* bar = getColour(kColourScrollBar);
    if (bar && mContentSize > visible && mContentSize > 0) {
        // The same factor scales the thumb's length and its offset: 100 visible of 400 gives 0.25,
        // a thumb 25 long, and position 300 puts it at 75 so that it ends flush with the view.
        const float share = visible / mContentSize;
        context->setColour(bar);
        if (mDirection)
            ScrollBarHelper::drawThumb(context,
                { mBounds.x + mPosition * share, mBounds.y + mBounds.h - kBarWidth + 3, visible * share, kBarWidth - 6 },
                false);
        else
            ScrollBarHelper::drawThumb(context,
                { mBounds.x + mBounds.w - kBarWidth + 3, mBounds.y + mPosition * share, kBarWidth - 6, visible * share },
                true);
    }
    // Set last, because this rectangle leaves out the bar's strip and would cut off the thumb
    // drawn above.
    context->setClipRect(getContentRect());
}

void KT_View_ScrollView::drawPostOverlay(KT_Context* context)
{
    // The flag pairs the restore with the save in draw; restoring without it would pop a state
    // that belongs to someone else.
    if (mClipSaved) {
        context->restoreState();
        mClipSaved = false;
    }
    KT_ViewControl::drawPostOverlay(context);
}

namespace ScrollBarHelper {

void drawThumb(KT_Context* context, const KT_Rect& rect, bool vertical)
{
    if (!context || rect.w <= 0 || rect.h <= 0)
        return;
    vec2 outline[252];
    // Half the thickness as radius makes the ends fully round: a vertical thumb 10 wide gets 5.
    const float radius = (vertical ? rect.w : rect.h) * 0.5f;
    context->fillPath(outline, makeRoundRectPath(outline, rect, radius), nullptr);
}

float getPosition(const KT_View_ScrollView* view) { return view ? view->getScrollPosition() : 0; }

} // namespace ScrollBarHelper
