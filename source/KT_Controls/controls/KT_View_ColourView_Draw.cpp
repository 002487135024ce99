// The colour view's swatch, its gradient handles and its mouse handling.

#include "KT_View_ColourView.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"

#include <cmath>

// Handles exist for an edited gradient in the main editor while the mouse is inside. getStrip asks
// this too, so the strip's geometry changes when the mouse enters or leaves.
bool KT_View_ColourView::isHandleMode() const
{
    return mEditedColour && mEditedColour->isGradient() && mMainEditor && mMouseInside;
}

KT_Rect KT_View_ColourView::getStrip() const
{
    KT_Rect strip = mBounds;
    if (isHandleMode()) {
        // Keeps handles at locations 0 and 1 within the bounds. With a radius of 6 the inset is 8,
        // so bounds 100 high leave a strip of 84 that starts 8 lower.
        const float inset = mHandleRadius + 2;
        strip.y += inset;
        strip.h -= 2 * inset;
    }
    return strip;
}

float KT_View_ColourView::locationAt(vec2 point) const
{
    const KT_Rect strip = getStrip();
    // Bounds shorter than two insets give a negative height, and the negated test also catches
    // NaN, so the division below has a positive divisor.
    if (!(strip.h > 0))
        return 0;
    const float location = (point.y - strip.y) / strip.h;
    return location < 0 ? 0.0f : location > 1 ? 1.0f : location;
}

// Refills the shared mHandleCentres, so the returned reference shows new contents after the next
// call. Horizontal position follows the element's index and vertical position its location, which
// keeps elements with equal locations apart.
const std::vector<vec2>& KT_View_ColourView::layoutElementHandles()
{
    mHandleCentres.clear();
    if (!isHandleMode())
        return mHandleCentres;
    const KT_Rect strip = getStrip();
    const int n = mEditedColour->getNumElements();
    const float r = mHandleRadius;
    const float x0 = mBounds.x + r;
    // Width 100, radius 5, line width 1 and 4 elements give (100 - 10 - 3) / 3 = 29. A lone
    // element gets step 0 instead of a division by zero.
    const float step = n > 1 ? (mBounds.w - 2 * r - 3 * mHandleLineWidth) / float(n - 1) : 0.0f;
    for (int i = 0; i < n; ++i) {
        // A null element still gets a centre, so that an index into mHandleCentres stays an
        // element index.
        const KT_Colour* element = mEditedColour->getElement(i);
        const float location = element ? element->location : 0.0f;
        mHandleCentres.push_back({ x0 + float(i) * step, strip.y + location * strip.h });
    }
    return mHandleCentres;
}

int KT_View_ColourView::hitHandle(vec2 point)
{
    if (!isHandleMode())
        return -1;
    layoutElementHandles();
    int found = -1;
    float best = 10000;
    // The reach extends 4 past the drawn radius. Among overlapping handles the nearest wins, and
    // at equal distance the lower index.
    const float reach = mHandleRadius + 4;
    for (size_t i = 0; i < mHandleCentres.size(); ++i) {
        const float d = std::hypot(point.x - mHandleCentres[i].x, point.y - mHandleCentres[i].y);
        if (d < reach && d < best) {
            best = d;
            found = int(i);
        }
    }
    return found;
}

void KT_View_ColourView::draw(KT_Context* context)
{
    if (!context)
        return;
    const KT_Rect r = getStrip();
    const KT_Rect inner { r.x + 1, r.y + 1, r.w - 2, r.h - 2 };
    if (KT_Graphic* graphic = getGraphic(0)) {
        graphic->draw(context, r, 1);
    } else {
        // A two-by-two checkerboard, black with white top-left and bottom-right quarters, lies
        // under the colours so that their transparency can be seen.
        const float halfW = inner.w / 2, halfH = inner.h / 2;
        context->setColourRGBA8(0x000000FFu);
        context->fillRect(inner);
        context->setColourRGBA8(0xFFFFFFFFu);
        context->fillRect({ inner.x, inner.y, halfW, halfH });
        context->fillRect({ inner.x + halfW, inner.y + halfH, halfW, halfH });
    }
    if (KT_Colour* background = getColour(0)) {
        context->setColour(background);
        context->fillRect(inner);
    }
    if (mEditedColour) {
        context->setColour(mEditedColour);
        context->fillRect(inner);
        if (isHandleMode())
            drawElementHandles(context);
    }
}

void KT_View_ColourView::drawElementHandles(KT_Context* context)
{
    layoutElementHandles();
    const float r = mHandleRadius;
    for (size_t i = 0; i < mHandleCentres.size(); ++i) {
        const KT_Colour* element = mEditedColour->getElement(int(i));
        if (!element)
            continue;
        // During a drag the dragged handle alone is lit, whatever the mouse passes over.
        const bool lit = int(i) == mDragElement || (mDragElement == -1 && int(i) == mHoverElement);
        const float g1 = lit ? 0.0f : 1.0f, g2 = lit ? 1.0f : 0.0f;
        const vec2 c = mHandleCentres[i];
        context->setColourRGBA(g1, g1, g1, 1);
        context->fillCircle(c, r);
        context->setColourRGBA(g2, g2, g2, 1);
        // The contrasting centre goes down before the element's colour, so it shows through when
        // that colour is transparent.
        context->fillCircle(c, r / 2);
        context->setColourRGBA(element->red, element->green, element->blue, element->alpha);
        context->fillCircle(c, r);
        context->setColourRGBA(g2, g2, g2, 1);
        context->strokeCircle(c, r, mHandleLineWidth);
    }
}

// Mouse ---------------------------------------------------------------------------------------------

bool KT_View_ColourView::mouseDown(vec2 point, int modifiers)
{
    // Forgets any earlier drag first, because several paths below return without picking a handle.
    mDragElement = -1;
    if (listenerConnected(kSlotRed) && !mMainEditor)
        return performContextMenu(point, modifiers) != 0;
    if (isHandleMode()) {
        mHoverElement = hitHandle(point);
        if (mHoverElement >= 0) {
            mDragElement = mHoverElement;
            if (modifiers)
                return performContextMenu(point, modifiers) != 0;
            return true;
        }
    } else {
        mHoverElement = -1;
    }
    if (modifiers)
        return performContextMenu(point, modifiers) != 0;
    // A plain press off the handles flips the mode that decides which channels layoutWorkbench
    // gives the first three sliders of a row.
    mHsvMode = !mHsvMode;
    if (mEditedColour)
        refreshHSV(mEditedColour);
    syncEditedColour();
    if (!mEditedColour)
        return performContextMenu(point, 0) != 0;
    sendMessage(0, kMessageColourSelected, -1, mEditedColour);
    return false;
}

void KT_View_ColourView::mouseDrag(vec2 point, int)
{
    if (mDragElement < 0 || !mEditedColour)
        return;
    KT_Colour* element = mEditedColour->getElement(mDragElement);
    if (!element)
        return;
    // A strip without height has no locations: the element stays where it is.
    if (getStrip().h <= 0)
        return;
    element->setLocation(locationAt(point));
    syncEditedColour();
}

void KT_View_ColourView::mouseUp(vec2, int)
{
    if (mDragElement >= 0 || mHoverElement >= 0 || mMouseInside) {
        // Leaves handle mode even if the pointer is still over the view; the next mouseMoved
        // brings the handles back.
        mMouseInside = false;
        mHoverElement = -1;
        mDragElement = -1;
        invalidate();
    }
}

void KT_View_ColourView::mouseMoved(vec2 point)
{
    mMousePoint = point;
    if (!mMouseInside) {
        // Must be set before the handle test below, since isHandleMode depends on it.
        mMouseInside = true;
        invalidate();
    }
    if (isHandleMode()) {
        const int hit = hitHandle(point);
        if (hit != mHoverElement) {
            mHoverElement = hit;
            invalidate();
        }
    }
}

void KT_View_ColourView::mouseExit()
{
    // A picked element stays picked. While the flag is off, locationAt maps onto the full bounds,
    // without the inset.
    mMouseInside = false;
    invalidate();
}
