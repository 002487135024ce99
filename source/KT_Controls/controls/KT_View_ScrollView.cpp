/*
 * Scrolls its content by moving it: the bar helper mBar turns mouse input into a position, and
 * applyScrollPosition places the content at mContentOrigin minus that position. Wheel, drag,
 * animation and a changed content size all end there. Layout runs the other way, with
 * computeGeometry dividing the bounds into a window and a bar and handing both to mBar.
 * mContentOrigin is taken in setupFinished, on the message that setup has loaded, so later offsets
 * depend on that having run.
 */
#include "KT_View_ScrollView.h"

#include "KT_Animation.h"
#include "KT_BuiltinControls.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_ViewMan.h"
#include "KT_View_Property.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr char kColourNames[][32] = { "Content Background", "Content Frame", "Scroll Background", "Scroll Frame",
    "Scroll Handle" };
constexpr char kGraphicNames[][32] = { "Content Background" };
enum { kContentBackground, kContentFrame, kScrollBackground, kScrollFrame, kScrollHandle };

constexpr char kDirectionNames[][32] = { "Vertical", "Horizonal", "" };
constexpr char kVisibleNames[][32] = { "Always", "IfRequired", "OnScroll", "" };
constexpr char kPlacementNames[][32] = { "NextToView", "Overlay", "" };
constexpr char kHandleNames[][32] = { "Square", "Rounded", "" };

const KT_View_Property::ItemName* items(const char (*names)[32])
{
    return reinterpret_cast<const KT_View_Property::ItemName*>(names);
}

} // namespace

KT_View_ScrollView::KT_View_ScrollView(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_ScrollView>;
    setDefaultName(kTypeName);
    // The content never paints outside the window, so a region that misses the view skips it.
    mIsContainer = true;
    KT_ControlClassDescriptor d;
    d.numColours = 5;
    d.colourNames = kColourNames;
    d.numGraphics = 1;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
}

void KT_View_ScrollView::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_ScrollView>,
        int(sizeof(KT_View_ScrollView)), 100, 100, 0, 1);
}

int KT_View_ScrollView::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // The records point at the live fields, so an edit lands in them directly, and receiveMessage
    // recognises the edited one by its address.
    const P own[] = {
        P::make("Scroll Direction", P::kInt, &mBar.mOrientation, 0, 1, 0, items(kDirectionNames)),
        P::make("Scroll Size", P::kFloat, &mScrollSize, 0, 99, 16),
        P::make("Scroll Visible", P::kInt, &mBar.mMode, 0, 2, 1, items(kVisibleNames)),
        P::make("Scroll Position", P::kInt, &mBar.mPlacement, 0, 1, 0, items(kPlacementNames)),
        P::make("Scroll Handle Style", P::kInt, &mBar.mHandleStyle, 0, 1, 1, items(kHandleNames)),
        P::make("Hide on Init", P::kBool, &mHideOnInit, 0, 1, 0),
    };
    constexpr int count = int(std::size(own));
    if (!records || capacity < count)
        return 0;
    std::copy(own, own + count, records);
    return count;
}

void KT_View_ScrollView::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    KT_ViewControl::receiveMessage(sender, message, value, data);
    if (message == kMessagePropertyEdited) {
        if (data == &mBar.mPlacement) {
            updateLayout(1);
        } else if (data == &mBar.mOrientation) {
            updateLayout(2);
            if (KT_ViewControl* content = getContent())
                content->receiveMessage(this, kMessageDirection, mBar.mOrientation, nullptr);
        }
    } else if (message == kMessageSizeChanged && sender && sender == getContent()) {
        contentResized();
    } else if (message == kMessageSetupLoaded) {
        setupFinished();
    }
}

void KT_View_ScrollView::propertyChanged(const char* name)
{
    if (name && std::strcmp(name, "Scroll Size") == 0)
        updateLayout(1);
}

void KT_View_ScrollView::computeGeometry()
{
    const KT_Rect& B = mBounds;
    const float S = mScrollSize;
    const bool horizontal = mBar.isHorizontal();
    if (mBar.mPlacement == ScrollBarHelper::kOverlay)
        mVisibleRect = B;
    else if (mBar.mPlacement == ScrollBarHelper::kNextToView)
        mVisibleRect = horizontal ? KT_Rect { B.x, B.y, B.w, B.h - S } : KT_Rect { B.x, B.y, B.w - S, B.h };
    // With bounds 200 wide and 100 high and a bar size of 16, a vertical bar beside the view takes
    // x 184 to 200 and leaves a window 184 wide. As an overlay it lies in the same place, but the
    // window keeps the full 200.
    const KT_Rect bar = horizontal ? KT_Rect { B.x, B.y + B.h - S, B.w, S } : KT_Rect { B.x + B.w - S, B.y, S, B.h };
    mBar.setGeometry(mVisibleRect, bar, 1);
}

void KT_View_ScrollView::updateLayout(int what)
{
    computeGeometry();
    if (what != 1 && what != 2)
        return;
    KT_ViewControl* content = getContent();
    // Content is fitted only when it has no sibling after it; several children keep the sizes they
    // have.
    if (content && !content->nextControl()) {
        KT_Rect& b = content->boundsForWriting();
        // After a change of direction the content restarts as the whole window, position included;
        // otherwise only its size across the scroll axis follows the window and its length is
        // kept.
        if (what == 2)
            b = mVisibleRect;
        else if (mBar.isHorizontal())
            b.h = mVisibleRect.h;
        else
            b.w = mVisibleRect.w;
    }
    invalidate();
}

void KT_View_ScrollView::setupFinished()
{
    mContentOrigin = { mBounds.x, mBounds.y };
    // The bar starts as if the content just filled the view; contentResized puts in the real
    // length once the content reports its size.
    mBar.setContentSize(mBar.isHorizontal() ? mBounds.w : mBounds.h);
    computeGeometry();
    if (KT_ViewControl* content = getContent()) {
        content->moveByVector(mContentOrigin, false);
        content->receiveMessage(this, kMessageDirection, mBar.mOrientation, nullptr);
    }
    // Hiding is skipped while this control or the view manager is in edit mode, so that the view
    // stays reachable there.
    if (mHideOnInit && !isEditModeOn() && !(mView && mView->isEditMode()))
        setVisible(false, -1, false);
}

void KT_View_ScrollView::contentResized()
{
    KT_ViewControl* content = getContent();
    if (!content)
        return;
    const KT_Rect* b = content->getPosition();
    mBar.setContentSize(mBar.isHorizontal() ? b->w : b->h);
    applyScrollPosition();
    // If content shrinks from 500 to 80 in a window of 100, nothing is left to scroll, and an old
    // position of 200 would hold the content above the window. It is therefore set to 0 and
    // applied again.
    if (!mBar.canScroll() && mBar.getPosition() != 0) {
        mBar.setPosition(0);
        applyScrollPosition();
    }
}

void KT_View_ScrollView::applyScrollPosition()
{
    if (KT_ViewControl* content = getContent()) {
        const KT_Rect* b = content->getPosition();
        const float p = mBar.getPosition();
        // moveByVector is given the new corner, not a distance. With an origin of y 50 and a
        // position of 30, the content goes to y 20; the other axis keeps its value.
        vec2 target { b->x, b->y };
        if (mBar.isHorizontal())
            target.x = mContentOrigin.x - p;
        else
            target.y = mContentOrigin.y - p;
        if (target.x != b->x || target.y != b->y)
            content->moveByVector(target, false);
    }
    invalidate();
}

bool KT_View_ScrollView::mouseDown(vec2 point, int)
{
    bool grabbed = false;
    if (mBar.mouseDown(point, &grabbed))
        applyScrollPosition();
    return grabbed;
}

void KT_View_ScrollView::mouseDrag(vec2 point, int)
{
    if (mBar.isDragging() && mBar.mouseDrag(point))
        applyScrollPosition();
}

void KT_View_ScrollView::mouseUp(vec2 point, int)
{
    if (mBar.isDragging() && mBar.mouseUp(point))
        applyScrollPosition();
}

void KT_View_ScrollView::mouseWheel(float amount, int)
{
    if (mBar.mouseWheel(static_cast<int>(amount)))
        applyScrollPosition();
}

void KT_View_ScrollView::timer()
{
    if (mBar.updateFade())
        invalidate();
}

void KT_View_ScrollView::draw(KT_Context* context)
{
    KT_ViewControl* content = getContent();
    if (!context || !content || !content->isVisible(false))
        return;
    context->saveState();
    if (KT_Graphic* graphic = getGraphic(kContentBackground))
        graphic->draw(context, mVisibleRect, 1);
    if (KT_Colour* back = getColour(kContentBackground)) {
        context->setColour(back);
        context->fillRect(mVisibleRect);
    }
    if (KT_Colour* frame = getColour(kContentFrame)) {
        context->setColour(frame);
        context->strokeRect(mVisibleRect, 0.8f);
    }
    // A bar beside the view can be drawn before the content; an overlay bar has to wait for
    // drawPostOverlay, or the content would cover it.
    if (mBar.mPlacement == ScrollBarHelper::kNextToView)
        mBar.draw(context, getColour(kScrollBackground), getColour(kScrollFrame), getColour(kScrollHandle));
    context->restoreState();
}

void KT_View_ScrollView::drawPostOverlay(KT_Context* context)
{
    context->saveState();
    if (mBar.mPlacement == ScrollBarHelper::kOverlay)
        mBar.draw(context, getColour(kScrollBackground), getColour(kScrollFrame), getColour(kScrollHandle));
    context->restoreState();
    KT_ViewControl::drawPostOverlay(context);
}

void KT_View_ScrollView::paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
    bool withSiblings)
{
    if (!context)
        return;
    if (isVisible(true)) {
        context->setFont(nullptr);
        KT_ViewControl* child = firstChildControl();
        const bool meets = mBounds.x <= clip.x + clip.w && mBounds.x + mBounds.w >= clip.x
            && mBounds.y <= clip.y + clip.h && mBounds.y + mBounds.h >= clip.y;
        if (meets) {
            if (drawSelf) {
                context->saveState();
                draw(context);
                context->restoreState();
            }
            if (drawOverlays)
                drawOverlay(context);
            if (child) {
                context->saveState();
                // The clip stays inside this save and restore pair, so it holds for the content
                // but not for the overlay or the siblings painted later.
                context->setClipRect(mBounds);
                child->paintTree(context, clip, drawSelf, drawOverlays, true);
                context->restoreState();
            }
            context->setFont(nullptr);
            if (drawOverlays)
                drawPostOverlay(context);
        } else if (child && isEditModeOn()) {
            // In edit mode the content may lie outside the view, so it is painted even when the
            // view misses the region, and without the clip.
            child->paintTree(context, clip, drawSelf, drawOverlays, true);
        }
    }
    // Outside the visibility test, so a hidden view does not cut off the siblings after it.
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->paintTree(context, clip, drawSelf, drawOverlays, true);
}

void KT_View_ScrollView::createScrollAnimator(float target)
{
    // The start is captured once, so each frame is computed from t alone: from 100 to 300, t = 0.5
    // gives 200.
    const float start = mBar.getPosition();
    auto apply = [start, target](KT_ViewControl* control, float t) {
        auto* view = static_cast<KT_View_ScrollView*>(control);
        view->mBar.setPosition(start + (target - start) * t);
        view->applyScrollPosition();
    };
    // Without a view manager there is nothing to run the animation, so the view jumps straight to
    // the target.
    if (!mView) {
        apply(this, 1);
        return;
    }
    mView->getAnimationManager().add(
        KT::Animation::create(this, apply, &KT::Animation::easeOutCubic, nullptr, nullptr));
}
