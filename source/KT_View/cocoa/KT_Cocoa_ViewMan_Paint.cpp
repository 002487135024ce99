// Redraw requests to the host view and painting of the regions it asks for.

#include "KT_Cocoa_ViewMan.h"

#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_CG_Context.h"
#include "KT_Log.h"
#include "KT_ViewControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Scales a rectangle to host units and widens it to whole pixels with a margin, so that
// antialiased edges are repainted too. For { 10, 20, 30, 40 } at scale 1.5 the edges 15, 30, 60
// and 90 become 14, 29, 61 and 91, giving { 14, 29, 47, 62 } if the root is large enough to need
// no clamping.
KT_Rect KT_Cocoa_ViewMan::hostRegionFor(const KT_Rect& rect, float scale, const KT_Rect& root)
{
    const float x = rect.x * scale;
    const float y = rect.y * scale;
    const float w = rect.w * scale;
    const float h = rect.h * scale;
    const float left = std::max(0.f, std::floor(x) - 1);
    const float top = std::max(0.f, std::floor(y) - 1);
    const float right = std::min(std::floor(x + w) + 1, std::ceil(root.right() * scale));
    const float bottom = std::min(std::floor(y + h) + 1, std::ceil(root.bottom() * scale));
    return { left, top, right - left, bottom - top };
}

void KT_Cocoa_ViewMan::invalidateHostRect(const KT_Rect& rect)
{
    KT_Rect root;
    if (KT_ViewControl* control = getRootControl())
        control->getBounds(root);
    const KT_Rect region = hostRegionFor(rect, getGuiScale(), root);
    if (mHostView)
        mHostView->flippedUpdateRegion(region);
}

// Requests the rectangle minus the excluded one, as up to four strips that do not overlap. With {
// 0, 0, 100, 100 } and { 20, 30, 40, 50 } excluded, the strips are { 0, 0, 100, 30 }, { 0, 80,
// 100, 20 }, { 0, 30, 20, 50 } and { 60, 30, 40, 50 }.
void KT_Cocoa_ViewMan::cutAndInvalidate(const KT_Rect& rect)
{
    const KT_Rect& e = getExcludedRect();
    KT_Rect r = rect;
    // An excluded width of zero means nothing is excluded. Rectangles that merely touch go on to
    // the cutting, which still covers all of r.
    if (!(e.w > 0) || e.right() < r.x || r.bottom() < e.y || e.bottom() < r.y || r.right() < e.x) {
        invalidateHostRect(r);
        return;
    }
    // Each cut shrinks r before the next one, so the side strips span only the rows shared with
    // the excluded rectangle. What is left of r at the end is the overlap, and it is dropped.
    if (e.y > r.y) {
        const float h = e.y - r.y;
        invalidateHostRect({ r.x, r.y, r.w, h });
        r.y = e.y;
        r.h -= h;
    }
    if (r.bottom() > e.bottom()) {
        const float h = r.bottom() - e.bottom();
        invalidateHostRect({ r.x, e.bottom(), r.w, h });
        r.h -= h;
    }
    if (e.x > r.x) {
        const float w = e.x - r.x;
        invalidateHostRect({ r.x, r.y, w, r.h });
        r.x = e.x;
        r.w -= w;
    }
    if (r.right() > e.right())
        invalidateHostRect({ e.right(), r.y, r.right() - e.right(), r.h });
}

void KT_Cocoa_ViewMan::paint(const KT_Rect* rect)
{
    if (rect) {
        cutAndInvalidate(*rect);
        return;
    }
    // Without a rectangle, the collected dirty rectangles are flushed, beginning at the ring index
    // and wrapping round.
    const int start = getPaintRingIndex();
    int last = -1;
    for (int n = 0; n < kNumDirtyRects; ++n) {
        const int slot = (start + n) % kNumDirtyRects;
        const KT_Rect r = mDirtyRects[slot];
        // The slot is emptied before the request goes out, and also when its area is 1 or less and
        // no request follows.
        mDirtyRects[slot] = {};
        if (r.w * r.h > 1) {
            last = slot;
            cutAndInvalidate(r);
        }
    }
    if (last >= 0)
        setPaintRingIndex(last);
}

void KT_Cocoa_ViewMan::paintRegion(const KT_Rect* deviceRegion)
{
    if (KT_Context* context = getContext()) {
        // Read at each paint, so a changed preference shows at the next one; any value but "YES"
        // turns antialiasing off.
        const char* antialias = getPreferenceOrDefault("AllViews", "Text Antialiasing", 0, "YES", 0);
        context->setTextAntialiasing(antialias && std::strcmp(antialias, "YES") == 0);
        if (deviceRegion) {
            // The host asks in device pixels while controls paint in unscaled units, hence the
            // inverse scale.
            const float inverse = getInverseGuiScale();
            const KT_Rect clip { deviceRegion->x * inverse, deviceRegion->y * inverse, deviceRegion->w * inverse,
                deviceRegion->h * inverse };
            context->setClipRectRaw(clip);
            context->setClipRect(clip);
            // The root tree is skipped when on-top controls cover the whole clip. The drawing
            // order sets the stacking: root, on-top controls, then the dialog box.
            const bool covered = isCoveredByOnTop(clip);
            if (KT_ViewControl* root = getRootControl(); root && !covered)
                root->paintTree(context, clip, true, true, true);
            drawOnTopControls(context, clip, clip, false);
            drawDialogOver();
        }
    }
    if (mFirstDrawPending) {
        debugPrint("KT_Cocoa_ViewMan::paintRegion time since ViewMan started %f", secondsSinceStart());
        if (deviceRegion)
            deviceRegion->print("bounds");
        mFirstDrawPending = false;
    }
}
