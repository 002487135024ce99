// Painting order, the overlays of the control base, redraw areas and the timer
// and display chains the view manager keeps through the control tree.

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_MIDIAssign.h"
#include "KT_PreferencesView.h"
#include "KT_ViewControl.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"

#include <algorithm>

namespace {

// Class bits tested in a control's flags. frameColour() picks a colour column by them, and
// drawOverlay() prints the control's name in edit mode only when one of the three is set.
constexpr int32_t kClassSurface = 0x4000;
constexpr int32_t kClassFilter = 0x8000;
constexpr int32_t kClassLight = 0x10000;
// Bits of mEditState, not of flags. Any one of them suppresses the resize handles in
// drawOverlay().
constexpr int32_t kEditHandleBlockers = 0x20000 | 0x40000 | 0x80000;
constexpr uint32_t kParameterLocked = 0x800;

// Edges count as meeting: with a.x = 0, a.w = 10 and b.x = 10 the horizontal test passes, so a
// control that only touches the clip is still painted.
bool meets(const KT_Rect& a, const KT_Rect& b)
{
    return a.x <= b.x + b.w && a.x + a.w >= b.x && a.y <= b.y + b.h && a.y + a.h >= b.y;
}

/** The edit frame's colour by selection marks and control class. */
uint32_t frameColour(int editState, int32_t classFlags)
{
    const bool selected = editState & KT_ViewControl::kEditSelected;
    const bool inside = editState & KT_ViewControl::kEditInsideSelected;
    // Rows run: selected, selected inside a selection, only inside one, neither. The light bit
    // wins over surface and filter, so an unmarked light control takes row 3, column 0, which is
    // 0x80ff8040.
    const int row = selected ? (inside ? 1 : 0) : (inside ? 2 : 3);
    const int column = (classFlags & kClassLight) ? 0 : (classFlags & (kClassSurface | kClassFilter)) ? 1 : 2;
    static constexpr uint32_t kColours[4][3] = {
        { 0x00ff00ff, 0x00ffffff, 0xff0000ff },
        { 0x00ff00a0, 0x00ffffa0, 0xff0000a0 },
        { 0x80ff80a0, 0x8080ffa0, 0x8080ffa0 },
        { 0x80ff8040, 0x80ffff40, 0x8080ff40 },
    };
    return kColours[row][column];
}

} // namespace

// Paints depth first: the control, its overlay, its children, its post overlay, then the siblings,
// so later siblings land on top. Pass withSiblings as false to limit the call to one subtree; the
// recursion itself passes true. A hidden control takes its whole subtree with it but not its
// siblings.
void KT_ViewControl::paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
    bool withSiblings)
{
    if (!context)
        return;
    if (isVisible(true)) {
        context->setFont(nullptr);
        KT_ViewControl* child = firstChildControl();
        // Outside edit mode, a container that misses the clip prunes its whole subtree. In edit
        // mode its children are still tested one by one.
        if (meets(mBounds, clip)) {
            context->setFont(nullptr);
            if (drawSelf)
                draw(context);
            if (drawOverlays)
                drawOverlay(context);
            if (child)
                child->paintTree(context, clip, drawSelf, drawOverlays, true);
            // Children may have set a font of their own, so it is reset before the post overlay.
            context->setFont(nullptr);
            if (drawOverlays)
                drawPostOverlay(context);
        } else if (child && (isEditModeOn() || !isContainer())) {
            // Children of a plain control may lie outside it.
            child->paintTree(context, clip, drawSelf, drawOverlays, true);
        }
    }
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->paintTree(context, clip, drawSelf, drawOverlays, true);
}

// Unlike paintTree(), this applies no visibility or clip test, draws no overlays and passes the
// context on unchecked, so the caller must supply a valid one.
void KT_ViewControl::drawTree(KT_Context* context, bool withSiblings)
{
    draw(context);
    if (KT_ViewControl* child = firstChildControl())
        child->drawTree(context, true);
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->drawTree(context, true);
}

void KT_ViewControl::drawOverlay(KT_Context* context)
{
    if (!isEditModeOn()) {
        if (mView && mView->isKeyControlEnabled() && mView->getSelectedControl() == this && acceptsKeyFocus()) {
            context->setColourRGBA8(0xff800080);
            // Null colours make drawKeyFocus() keep the colour set just above.
            drawKeyFocus(context, false, nullptr, nullptr);
            mFocusHighlight = true;
        }
        return;
    }
    // The half-pixel inset puts a stroke of width 1 on whole pixels: for x = 10 and w = 20 the
    // frame runs from 10.5 to 29.5 and covers pixels 10 and 29.
    const KT_Rect frame { mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1, mBounds.h - 1 };
    context->setColourRGBA8(frameColour(mEditState, flags));
    context->strokeRect(frame, 1);
    // Both bits are masked but only one may be set, so a control inside another selection gets no
    // handles.
    const bool selectedOnly = (mEditState & (kEditSelected | kEditInsideSelected)) == kEditSelected;
    if (selectedOnly && !(mEditState & kEditHandleBlockers) && mView && mView->isResizeAllowed()) {
        const float x = mBounds.x, y = mBounds.y, w = mBounds.w, h = mBounds.h;
        // Squares of 5 by 5 kept within the bounds: for w = 100 they start at x + 0, x + 48 and x
        // + 95.
        const vec2 corners[8] = { { x, y }, { x + w / 2 - 2, y }, { x + w - 5, y }, { x, y + h / 2 - 2 },
            { x + w - 5, y + h / 2 - 2 }, { x, y + h - 5 }, { x + w / 2 - 2, y + h - 5 },
            { x + w - 5, y + h - 5 } };
        for (const vec2& c : corners)
            context->fillRect({ c.x, c.y, 5, 5 });
    }
    if (flags & (kClassSurface | kClassFilter | kClassLight)) {
        context->setFontSize(10);
        context->drawText(getName(), &frame, 1, 1);
    }
}

// paintTree() calls this after the children, so the lock mark stays above them.
void KT_ViewControl::drawPostOverlay(KT_Context* context)
{
    if (isVisible(false))
        drawLockIndicator(context, mBounds);
}

// A null colour leaves the context's current one in force. The fill comes first so that the
// outline stays visible over it.
void KT_ViewControl::drawKeyFocus(KT_Context* context, bool fill, KT_Colour* strokeColour, KT_Colour* fillColour)
{
    // An inset of 1 keeps the stroke of width 2 inside the bounds. For the round form, a 42 by 22
    // control gives r as 40 by 20 and a radius of 9, so the ring spans 8 to 10.
    const KT_Rect r { mBounds.x + 1, mBounds.y + 1, mBounds.w - 2, mBounds.h - 2 };
    if (hasRoundFocus()) {
        const vec2 centre { r.x + r.w / 2, r.y + r.h / 2 };
        const float radius = std::min(r.w, r.h) / 2 - 1;
        if (fill) {
            if (fillColour)
                context->setColour(fillColour);
            context->fillArc(centre, 0, radius, 0, 360);
        }
        if (strokeColour)
            context->setColour(strokeColour);
        context->strokeCircle(centre, radius, 2);
        return;
    }
    if (fill) {
        if (fillColour)
            context->setColour(fillColour);
        context->fillRect(r);
    }
    if (strokeColour)
        context->setColour(strokeColour);
    context->strokeRect(r, 2);
}

// The first locked parameter settles the matter, so several locked ports still give one mark.
// Containers show none.
void KT_ViewControl::drawLockIndicator(KT_Context* context, const KT_Rect& rect)
{
    for (int i = 0; i < mNumPorts; ++i) {
        const KT_parameter* p = mPorts[i].parameter;
        if (!p || !(p->flags & kParameterLocked))
            continue;
        if (isContainer())
            return;
        KT_Graphic* lock = mView ? mView->findGraphicInTheme("Lock") : nullptr;
        // A graphic without a size is treated like a missing one, which also keeps the divisions
        // below from dividing by zero.
        if (lock && lock->getWidth() > 0 && lock->getHeight() > 0) {
            lock->markUsed(this);
            float w = lock->getWidth(), h = lock->getHeight();
            // Shrinks in proportion, first to the height and then to the width, and never
            // enlarges. A 40 by 40 lock in a 10 by 20 rect becomes 20 by 20, then 10 by 10,
            // centred at the bottom edge.
            if (h > rect.h) {
                w *= rect.h / h;
                h = rect.h;
            }
            if (w > rect.w) {
                h *= rect.w / w;
                w = rect.w;
            }
            lock->draw(context, { rect.x + (rect.w - w) / 2, rect.y + rect.h - h, w, h }, 1.0f);
        } else {
            context->setColourRGBA8(0xff8800ff);
            context->setFontSize(10);
            context->drawText("locked", &mBounds, 1, 1);
        }
        return;
    }
}

// One parameter is enough: any assigned one fills the shape, any learning one changes the outline
// colour. Without a map nothing counts as assigned.
void KT_ViewControl::drawMidiAssignIndicator(KT_Context* context)
{
    std::vector<KT_parameter*> params;
    getAssignableParameters(params);
    if (params.empty() || !mView)
        return;
    KT_PreferencesView* store = mView->getPreferencesView();
    const MidiAssignMap* map = store ? store->getMidiAssignMap() : nullptr;
    bool assigned = false, learning = false;
    for (const KT_parameter* p : params) {
        assigned |= map && map->findAssignForParameter(p->ParamID);
        learning |= mView->isMidiLearnParameter(p->ParamID);
    }
    drawKeyFocus(context, assigned, mView->findColour(learning ? "CC select" : "CC unset"), mView->findColour("CC set"));
}

// Appends to the list without clearing it. A parameter with equal min and max has no range to
// control and is left out, as are the kinds and flags tested below.
void KT_ViewControl::getAssignableParameters(std::vector<KT_parameter*>& list)
{
    for (int i = 0; i < mNumPorts; ++i) {
        KT_parameter* p = mPorts[i].parameter;
        if (!p)
            continue;
        const int kind = p->type & 0xff;
        if (kind == 3 || kind == 4 || kind == 5 || (p->flags & (0x100 | 0x400 | 0x1000000)) || p->min == p->max)
            continue;
        list.push_back(p);
    }
}

// Clips against the immediate parent only, and only if that is a container; further ancestors are
// not consulted. Edit mode returns the extent unclipped.
void KT_ViewControl::getClippedBounds(KT_Rect& out)
{
    if (isEditModeOn()) {
        getExtent(out, false);
        return;
    }
    out = *getPaintBounds();
    KT_ViewControl* parent = parentControl();
    if (!parent || !parent->isContainer())
        return;
    const KT_Rect& p = parent->mBounds;
    const float left = std::max(out.x, p.x), top = std::max(out.y, p.y);
    const float right = std::min(out.x + out.w, p.x + p.w), bottom = std::min(out.y + out.h, p.y + p.h);
    // Here touching edges count as no overlap, unlike in meets(). The result keeps its origin but
    // has zero size.
    if (right <= left || bottom <= top)
        out = { out.x, out.y, 0, 0 };
    else
        out = { left, top, right - left, bottom - top };
}

// A control is listed only if a hit test at its centre finds that same control, so one covered
// there is left out even if its corners show. Failing a test does not stop the walk: the children
// are still visited.
void KT_ViewControl::collectVisibleControls(std::vector<KT_ViewControl*>& list, int maxZOrder)
{
    if (isVisible(false) && mZOrder <= maxZOrder && mView && mView->getRootControl()) {
        const vec2 centre { mBounds.x + mBounds.w / 2, mBounds.y + mBounds.h / 2 };
        if (mView->getRootControl()->findControlAt(centre, false, nullptr) == this)
            list.push_back(this);
    }
    for (KT_ViewControl* child = firstChildControl(); child; child = child->nextControl())
        child->collectVisibleControls(list, maxZOrder);
}

void KT_ViewControl::setTimerClient(bool on)
{
    // Returning early on an unchanged state avoids a needless rebuild. The chain itself is not
    // edited here; the view is only asked to rebuild it.
    if (on == isTimerClient())
        return;
    if (on)
        flags |= kFlagTimerClient;
    else
        flags &= ~kFlagTimerClient;
    if (mView)
        mView->requestTimerChainRebuild();
}

// tail points at the link to fill next and is passed by reference, so the recursion continues the
// same list in tree order. If A and its sibling C are clients but A's child B is not, the result
// is A, then C. With no clients the caller's head stays untouched, so it must be initialised
// beforehand.
void KT_ViewControl::collectTimerClients(KT_ViewControl**& tail)
{
    for (KT_ViewControl* c = this; c; c = c->nextControl()) {
        // Controls in edit mode are skipped, yet their children are still examined.
        if (c->isTimerClient() && !c->isEditModeOn()) {
            c->mTimerNext = nullptr;
            *tail = c;
            tail = &c->mTimerNext;
        }
        if (KT_ViewControl* child = c->firstChildControl())
            child->collectTimerClients(tail);
    }
}

// Works like collectTimerClients() but has no edit mode test. The separate link field lets a
// control be in both chains.
void KT_ViewControl::collectDisplayControls(KT_ViewControl**& tail)
{
    for (KT_ViewControl* c = this; c; c = c->nextControl()) {
        if (c->flags & kFlagDisplayChain) {
            c->mDisplayNext = nullptr;
            *tail = c;
            tail = &c->mDisplayNext;
        }
        if (KT_ViewControl* child = c->firstChildControl())
            child->collectDisplayControls(tail);
    }
}

void KT_ViewControl::runTimerChain()
{
    // Iterative, so a long chain costs no stack; the marks are cleared once the run ends.
    KT_ViewControl* c = this;
    std::vector<KT_ViewControl*> ran;
    for (; c; c = c->mTimerNext) {
        // The mark catches a loop in the chain as well as a timer() that starts the chain again:
        // either run stops at the first marked control.
        if (c->mInTimer) {
            debugPrint("circular timer!");
            break;
        }
        c->mInTimer = true;
        ran.push_back(c);
        // The next link is read after timer() returns, so the control must still exist then, and
        // again when the marks are cleared.
        c->timer();
    }
    // Only controls marked by this run are cleared, so a nested run leaves the outer run's marks
    // in place.
    for (KT_ViewControl* r : ran)
        r->mInTimer = false;
}
