// The dirty region, the on-top list, the drawing lock and painting of the view manager.

#include "KT_ViewMan.h"

#include "KT_Context.h"
#include "KT_Log.h"
#include "KT_SoftwareContext.h"
#include "KT_ViewControl.h"
#include "KT_View_Interface.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace {

// Gathers the parts of the view that need redrawing and paints them. invalidateRect folds each
// changed rectangle into a small set of slots; paint, when called with null, later empties those
// slots through paintRect, while repaint hands paint the whole root rectangle at once and leaves
// the slots alone. paintRect draws the control tree first and then the controls of the on-top
// list, which is kept in rising z-order without gaps. While the drawing lock count is above zero,
// the on-top controls are left out of both the cover test and the drawing.
float area(const KT_Rect& r) { return r.w * r.h; }

KT_Rect unionOf(const KT_Rect& a, const KT_Rect& b)
{
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    return { left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top };
}

KT_Rect intersectionOf(const KT_Rect& a, const KT_Rect& b)
{
    const float left = std::max(a.x, b.x);
    const float top = std::max(a.y, b.y);
    // Rectangles that do not meet give a negative width or height: x ranges 0 to 10 and 20 to 30
    // give w = 10 - 20 = -10. A caller has to check both sides before it uses the result.
    return { left, top, std::min(a.right(), b.right()) - left, std::min(a.bottom(), b.bottom()) - top };
}

// Touching edges count as an overlap.
bool touches(const KT_Rect& r, const KT_Rect& b)
{
    return r.x <= b.right() && b.y <= r.bottom() && r.y <= b.bottom() && b.x <= r.right();
}

bool isEditFloating(const KT_ViewControl* c) { return (c->getEditState() & KT_ViewControl::kEditMode) != 0; }

int64_t monotonicNanoseconds()
{
    // The steady clock does not jump when the system time is set, so differences between two
    // readings are true durations.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

void KT_ViewMan::invalidateAll()
{
    if (mRoot) {
        KT_Rect bounds;
        mRoot->getBounds(bounds);
        invalidateRect(bounds);
    }
}

void KT_ViewMan::invalidateRect(const KT_Rect& rect)
{
    ++mInvalidateCount;
    if (!mRoot)
        return;
    KT_Rect rootBounds;
    mRoot->getBounds(rootBounds);
    KT_Rect r = intersectionOf(rect, rootBounds);
    if (mRedrawLimited)
        r = intersectionOf(r, mRedrawLimit);
    // Both sides are tested instead of the area, because two negative sides would multiply to a
    // positive one. Slivers thinner than one unit are dropped too.
    if (r.w < 1 || r.h < 1)
        return;
    // Each pass either stores r, returns, or empties a slot and goes round again with a rectangle that
    // holds the emptied one, so the loop ends.
    for (;;) {
        if (!mDirtyStarted) {
            mDirtyRects[0] = r;
            mDirtyStarted = true;
            return;
        }
        const float a = area(r);
        int freeSlot = -1;
        int mergeSlot = -1;
        float mergeGrowth = 0;
        bool restart = false;
        for (int i = 0; i < kNumDirtyRects && !restart; ++i) {
            KT_Rect& s = mDirtyRects[i];
            const float areaS = area(s);
            if (areaS < 1) {
                // The first empty slot among 1 to 7, or slot 0 when only it is empty.
                if (freeSlot <= 0)
                    freeSlot = i;
                continue;
            }
            const KT_Rect u = unionOf(r, s);
            const float areaU = area(u);
            // The union is no larger than s, so s already holds r and there is nothing to add.
            if (areaU == areaS)
                return;
            // The reverse case: r holds s, so the slot is freed and the scan starts again with r
            // unchanged.
            if (areaU == a) {
                s = {};
                restart = true;
            } else if (a + areaS + 500 > areaU) {
                // Merged because the union wastes less than 500 square units. For r {0,0,10,10}
                // and s {20,0,10,10} the union is 300, below 100 + 100 + 500. With s at x = 100
                // the union is 1100, so the two stay apart. The grown r may now meet slots that
                // were already passed, hence the restart.
                s = {};
                r = u;
                restart = true;
            } else if (mergeSlot < 0 || areaU - areaS < mergeGrowth) {
                // Remembers the slot that would grow least by taking r, as the fallback for when
                // no slot is free.
                mergeSlot = i;
                mergeGrowth = areaU - areaS;
            }
        }
        if (restart)
            continue;
        if (mergeSlot >= 0 && a >= mergeGrowth) {
            r = unionOf(mDirtyRects[mergeSlot], r);
            mDirtyRects[mergeSlot] = {};
            continue;
        }
        // Without a free slot every slot was compared and none returned or restarted, so mergeSlot
        // is set by then. The merge may cover more than was changed, but no changed part is lost.
        if (freeSlot >= 0)
            mDirtyRects[freeSlot] = r;
        else
            mDirtyRects[mergeSlot] = unionOf(mDirtyRects[mergeSlot], r);
        return;
    }
}

bool KT_ViewMan::setOnTop(KT_ViewControl* control, bool on, bool notify)
{
    if (!control)
        return false;
    // Both arrays are made on first use and start with null in every slot; a null marks the end of
    // the list.
    if (!mOnTopList) {
        mOnTopList = new KT_ViewControl*[kMaxOnTop]();
        mOnTopScratch = new KT_ViewControl*[kMaxOnTop]();
    }
    // Taking the control out first prevents duplicates and lets a control whose z-order has
    // changed move to its new place. With on == false this is the whole job.
    removeOnTop(control);
    bool added = false;
    if (on) {
        const int z = control->getZOrder();
        int at = 0;
        // Stops behind controls of equal z-order, so the newest of them is drawn last. With
        // z-orders 10, 20, 20, 40 a new 20 goes to index 3 and the 40 moves to index 4.
        while (at < kMaxOnTop && mOnTopList[at] && mOnTopList[at]->getZOrder() <= z)
            ++at;
        if (at == kMaxOnTop)
            return false;
        // Shifts from the far end down, so that no entry is overwritten before it has been copied.
        if (mOnTopList[at])
            for (int i = kMaxOnTop - 1; i > at; --i)
                mOnTopList[i] = mOnTopList[i - 1];
        mOnTopList[at] = control;
        added = true;
    }
    if (notify)
        control->zOrderListChanged(mOnTopList);
    return added;
}

bool KT_ViewMan::removeOnTop(KT_ViewControl* control)
{
    if (!mOnTopList)
        return false;
    // The test for a non-null control keeps a null argument from matching the empty slots.
    for (int i = 0; i < kMaxOnTop; ++i)
        if (mOnTopList[i] == control && control) {
            // Closes the gap, because the loops over this list stop at the first null and would
            // miss whatever came after a hole.
            for (int j = i; j < kMaxOnTop - 1; ++j)
                mOnTopList[j] = mOnTopList[j + 1];
            mOnTopList[kMaxOnTop - 1] = nullptr;
            return true;
        }
    return false;
}

int KT_ViewMan::findOnTop(const KT_ViewControl* control) const
{
    if (!mOnTopList || !control)
        return -1;
    for (int i = 0; i < kMaxOnTop && mOnTopList[i]; ++i)
        if (mOnTopList[i] == control)
            return i;
    return -1;
}

void KT_ViewMan::freeOnTopLists()
{
    // Frees the arrays only, not the controls they point to. The null pointers set below make the
    // other list methods return early and let setOnTop allocate again.
    delete[] mOnTopList;
    delete[] mOnTopScratch;
    mOnTopList = nullptr;
    mOnTopScratch = nullptr;
}

void KT_ViewMan::beginEndDrawingLock(bool begin)
{
    const int old = mDrawingLockCount;
    // Locks nest, and a surplus end stays at 0. For begin, begin, end, end the count runs 1, 2, 1,
    // 0 and only the first and last step repaint: once to draw the view without its on-top
    // controls, once to bring them back.
    mDrawingLockCount = std::max(0, old + (begin ? 1 : -1));
    if ((old == 0 && mDrawingLockCount == 1) || (old == 1 && mDrawingLockCount == 0))
        repaint();
}

bool KT_ViewMan::isCoveredByOnTop(const KT_Rect& rect)
{
    if (!mOnTopList || mDrawingLockCount > 0 || !mCoverTestEnabled)
        return false;
    bool covered = false;
    for (int i = 0; i < kMaxOnTop && mOnTopList[i]; ++i) {
        KT_ViewControl* c = mOnTopList[i];
        KT_Rect bounds;
        c->getBounds(bounds);
        // A control in edit mode is asked even when its bounds do not touch rect; the others are
        // asked only when they do.
        if ((touches(rect, bounds) || isEditFloating(c)) && c->coversRect(rect))
            covered = true;
    }
    return covered;
}

void KT_ViewMan::setGuiScale(float scale)
{
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // values; infinity needs the second test. The old scale stays in force after a refusal.
    if (!(scale > 0) || !std::isfinite(scale)) {
        debugPrint(KT_LogLevel::error, "ERROR: GUI scale %f refused", static_cast<double>(scale));
        return;
    }
    mGuiScale = scale;
    mInverseGuiScale = 1 / scale;
    float width = 0, height = 0;
    if (mRoot) {
        // Whole pixels, rounded down: a root of 1040 by 410 at scale 1.25 gives 1300 by 512.
        // Without a root both sizes stay 0 and are still passed on below.
        width = std::floor(mRoot->getPosition()->w * scale);
        height = std::floor(mRoot->getPosition()->h * scale);
    }
    if (KT_Context* context = getContext())
        context->setScale(scale, width, height);
    if (mViewInterface)
        mViewInterface->resizeHostView(width, height);
    sendMessage(0, KT_ViewControl::kMessageBoundsAgain, 0, nullptr);
    repaint();
}

bool KT_ViewMan::getInitialWindowSize(KT_Rect& size)
{
    // Filled in before the checks, so the caller has a usable size even when the result is false.
    size = KT_Rect { 0, 0, 1040, 410 };
    if (!mRoot || !mViewInterface || !mViewInterface->getAudioMan()) {
        debugPrint(KT_LogLevel::warning, "WARNING: didn't get accurate window resolution that takes scaling and startup skin into "
                   "account.");
        return false;
    }
    const KT_Rect* root = mRoot->getPosition();
    size = KT_Rect { root->x, root->y, root->w * mGuiScale, root->h * mGuiScale };
    return true;
}

void KT_ViewMan::repaint()
{
    if (mRoot) {
        KT_Rect bounds;
        mRoot->getBounds(bounds);
        paint(&bounds);
    }
}

void KT_ViewMan::paint(const KT_Rect* rect)
{
    KT_Context* context = getContext();
    if (mFirstDrawPending)
        debugPrint("time since ViewMan started %f", (monotonicNanoseconds() - mLifeWatchStart) / 1000000.0);
    if (context) {
        const char* antialias = getPreferenceOrDefault("AllViews", "Text Antialiasing", 0, "YES", 0);
        context->setTextAntialiasing(antialias && std::strcmp(antialias, "YES") == 0);
        context->beginDrawing();
        if (rect) {
            paintRect(context, *rect, false);
        } else {
            int i = mPaintRingIndex;
            // Each round paints at most one slot, searching on from the one painted last. With
            // slots 2 and 5 filled and the index at 2, the first round paints 2, the second 5, and
            // the rest find nothing; the next paint then starts its search at 5.
            for (int scan = 0; scan < kNumDirtyRects; ++scan) {
                const int begin = i;
                bool found = false;
                for (int tried = 0; tried < kNumDirtyRects; ++tried) {
                    const int slot = (begin + tried) % kNumDirtyRects;
                    const KT_Rect r = mDirtyRects[slot];
                    // Emptied before painting, from a copy, so that an area invalidated while this
                    // one is being painted is not wiped afterwards.
                    mDirtyRects[slot] = {};
                    if (area(r) > 1) {
                        i = slot;
                        found = true;
                        paintRect(context, r, true);
                        break;
                    }
                }
                if (!found)
                    i = begin;
            }
            mPaintRingIndex = i;
        }
        context->endDrawing();
    }
    if (mFirstDrawPending) {
        debugPrint("first draw time since ViewMan started %f",
            (monotonicNanoseconds() - mLifeWatchStart) / 1000000.0);
        mFirstDrawPending = false;
    }
}

void KT_ViewMan::drawOnTopControls(KT_Context* context, const KT_Rect& overlapTest, const KT_Rect& area,
    bool dirtyForm)
{
    if (!mOnTopList || mDrawingLockCount > 0)
        return;
    for (int i = 0; i < kMaxOnTop && mOnTopList[i]; ++i) {
        KT_ViewControl* c = mOnTopList[i];
        KT_Rect bounds;
        c->getBounds(bounds);
        // The dirty form draws only controls that touch the area. The direct form also draws
        // controls in edit mode that lie elsewhere.
        if (!touches(overlapTest, bounds) && (dirtyForm || !isEditFloating(c)))
            continue;
        if (dirtyForm)
            context->setClipRect(area);
        c->drawOnTop(context);
    }
}

void KT_ViewMan::paintRect(KT_Context* context, const KT_Rect& rect, bool dirtyForm)
{
    if (!mRoot)
        return;
    const KT_Rect& p = mPartialRect;
    // Paints only what lies outside the partial rectangle, in up to four strips. The touch test
    // also guarantees that no strip reaches beyond rect.
    if (p.w > 0 && touches(rect, p)) {
        KT_Rect r = rect;
        auto piece = [&](const KT_Rect& part) {
            context->saveState();
            context->setClipRect(part);
            mRoot->paintTree(context, part, true, true, true);
            if (!dirtyForm)
                drawOnTopControls(context, rect, part, false);
            context->restoreState();
        };
        // The order is above, below, left, right, with r shrinking each time so that strips do not
        // overlap. For rect {0,0,100,100} and p {20,30,40,50} the pieces are {0,0,100,30},
        // {0,80,100,20}, {0,30,20,50} and {60,30,40,50}.
        if (p.y > r.y) {
            const float h = p.y - r.y;
            piece({ r.x, r.y, r.w, h });
            r.y += h;
            r.h -= h;
        }
        if (r.bottom() > p.bottom()) {
            const float h = r.bottom() - p.bottom();
            piece({ r.x, p.bottom(), r.w, h });
            r.h -= h;
        }
        if (r.x < p.x) {
            const float w = p.x - r.x;
            piece({ r.x, r.y, w, r.h });
            r.x += w;
            r.w -= w;
        }
        if (r.right() > p.right())
            piece({ p.right(), r.y, r.right() - p.right(), r.h });
        return;
    }
    KT_Rect root;
    mRoot->getBounds(root);
    const float s = mGuiScale;
    // Rounds outward to whole pixels with one pixel of margin, limited to the root, so that no
    // edge is cut at fractional scales. At scale 1.5, x = 10 and w = 21 become pixels 14 to 48,
    // which are then converted back to view units.
    const float left = std::max(0.f, std::floor(rect.x * s) - 1);
    const float top = std::max(0.f, std::floor(rect.y * s) - 1);
    const float right = std::min(std::ceil(rect.right() * s) + 1, std::ceil(root.right() * s));
    const float bottom = std::min(std::ceil(rect.bottom() * s) + 1, std::ceil(root.bottom() * s));
    const KT_Rect snapped { left * mInverseGuiScale, top * mInverseGuiScale, (right - left) * mInverseGuiScale,
        (bottom - top) * mInverseGuiScale };
    if (dirtyForm)
        context->saveState();
    context->setClipRectRaw(snapped);
    context->setClipRect(snapped);
    // The tree can be skipped when an on-top control covers the area, since that control is drawn
    // over it next.
    if (!isCoveredByOnTop(snapped))
        mRoot->paintTree(context, snapped, true, true, true);
    drawOnTopControls(context, snapped, snapped, dirtyForm);
    if (dirtyForm)
        context->restoreState();
}

KT_Context* KT_ViewMan::createContext(const KT_Rect& rect)
{
    // Sizes from outside (setup text, drawing rectangles) are cut to what a bitmap can hold.
    auto pixels = [this](float points) {
        const float p = points * mGuiScale;
        // The range is checked before the cast, because converting a float that does not fit an
        // int is undefined. NaN and negative sizes end as 0, and 100.7 at scale 1.5 gives 151.
        return p > 0 && p < 16384 ? int(p) : (p >= 16384 ? 16384 : 0);
    };
    const int width = pixels(rect.w);
    const int height = pixels(rect.h);
    auto* context = new KT_SoftwareContext(width, height);
    context->setScale(mGuiScale, float(width), float(height));
    return context;
}
