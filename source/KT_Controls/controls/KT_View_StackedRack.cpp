/*
 * Stacks a chosen subset of the control's children in a column or a row and animates the change
 * from one subset to the next. Callers name the children by key; setItems() resolves the keys,
 * works out what was added and removed, and hands both to layoutRack(), which places the items,
 * resizes the rack and scrolls a parent scroll view if needed. Visibility and direction changes
 * use the same layout path. The item lists are kept as references that can go empty, so they are
 * read through live().
 */
#include "KT_View_StackedRack.h"

#include "KT_Animation.h"
#include "KT_BuiltinControls.h"
#include "KT_Context.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"
#include "KT_View_Property.h"
#include "KT_View_Rack.h"
#include "KT_View_ScrollView.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kColourNames[][32] = { "Background", "Border", "ScrollBorder", "ScrollBar" };
constexpr char kGraphicNames[][32] = { "RackBackground" };
constexpr char kDirectionNames[][32] = { "Vertical", "Horizontal", "" };

bool contains(const KT_View_StackedRack::ControlList& list, const KT_ViewControl* control)
{
    return std::find(list.begin(), list.end(), control) != list.end();
}

vec2 relativeOf(const KT_ViewControl* control, const KT_Rect& origin)
{
    const KT_Rect* p = control->getPosition();
    return { p->x - origin.x, p->y - origin.y };
}

} // namespace

KT_View_StackedRack::KT_View_StackedRack(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_StackedRack>;
    setName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numColours = 4;
    d.colourNames = kColourNames;
    d.numGraphics = 1;
    d.graphicNames = kGraphicNames;
    initSlots(d);
    // The items are child controls of the rack, which findItem() and setVisible() walk through.
    mIsContainer = true;
}

void KT_View_StackedRack::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_StackedRack>,
        int(sizeof(KT_View_StackedRack)), 200, 400, 0, 1);
}

// Drops references whose control is gone, so callers get a list without null pointers, in the
// stored order.
KT_View_StackedRack::ControlList KT_View_StackedRack::live(const RefList& list)
{
    ControlList out;
    for (const auto& ref : list)
        if (KT_ViewControl* c = ref.get())
            out.push_back(c);
    return out;
}

KT_View_StackedRack::RefList KT_View_StackedRack::refs(const ControlList& controls)
{
    RefList out;
    for (KT_ViewControl* c : controls)
        out.emplace_back(c);
    return out;
}

KT_View_StackedRack::ControlList KT_View_StackedRack::getItems() const { return live(mItems); }
KT_View_StackedRack::ControlList KT_View_StackedRack::getRemovedItems() const { return live(mRemoved); }

// Keys --------------------------------------------------------------------------------------------

std::string_view KT_View_StackedRack::itemKey(const char* name)
{
    const std::string_view text = name ? name : "";
    const size_t p = text.rfind(' ');
    if (p == std::string_view::npos)
        return text;
    if (p + 2 != text.size())
        return text.substr(p + 1);
    // The last word is one character: it belongs to the word before it ("Delay X").
    if (p > 0)
        if (const size_t q = text.rfind(' ', p - 1); q != std::string_view::npos)
            return text.substr(q + 1);
    return text.substr(0, p);
}

KT_ViewControl* KT_View_StackedRack::findItem(std::string_view key)
{
    // If several children share a key, the first one in child order is found.
    for (KT_ViewControl* c = firstChildControl(); c; c = c->nextControl())
        if (itemKey(c->getName()) == key)
            return c;
    // A string_view need not end in a zero byte, which %s requires, hence the copy.
    const std::string text(key);
    debugPrint(KT_LogLevel::error, "ERROR: KT_View_StackedRack::findItem('%s') failed.", text.c_str());
    return nullptr;
}

// Keeps the order of the keys, which becomes the order in the rack; a key without a child is
// logged by findItem() and left out.
KT_View_StackedRack::ControlList KT_View_StackedRack::findItems(const std::vector<std::string>& keys)
{
    ControlList found;
    for (const std::string& key : keys)
        if (KT_ViewControl* c = findItem(key))
            found.push_back(c);
    return found;
}

void KT_View_StackedRack::setItems(const std::vector<std::string>& keys, AnimHint hint)
{
    const ControlList items = findItems(keys);
    const ControlList old = live(mItems);
    // The comparison includes the order, so the same items in a new order still get a layout, with
    // nothing added or removed.
    if (items == old)
        return;
    // Starts with all old items and strikes out those that stay: from {A, B} to {B, C}, A is left
    // as removed and C is added.
    ControlList removed = old;
    ControlList added;
    for (KT_ViewControl* item : items) {
        if (contains(removed, item))
            removed.erase(std::remove(removed.begin(), removed.end(), item), removed.end());
        else
            added.push_back(item);
    }
    mItems = refs(items);
    mRemoved = refs(removed);
    // The rack scrolls to a new item only when exactly one came in; with several there is no
    // single target.
    KT_ViewControl* anchor = added.size() == 1 ? added.front() : nullptr;
    layoutRack(items, anchor, hint, added, removed);
}

void KT_View_StackedRack::showItems(const std::vector<std::string>& keys, int direction)
{
    setItems(keys, direction == 1 ? SlideRight : direction == 2 ? SlideLeft : Default);
}

// Layout ------------------------------------------------------------------------------------------

void KT_View_StackedRack::layoutRack(const ControlList& items, KT_ViewControl* anchor, AnimHint hint,
    const ControlList& added, const ControlList& removed)
{
    KT::Animation::Manager* animations = mView ? &mView->getAnimationManager() : nullptr;
    if (animations)
        animations->finishAll();
    const bool vertical = mDirection == kVertical;
    const float x0 = mBounds.x, y0 = mBounds.y, W = mBounds.w, H = mBounds.h;
    auto animate = [&](KT_ViewControl* control, KT::Animation::ApplyFunction apply,
                       KT::Animation::FinishedFunction finished) {
        if (!animations) {
            // Without a view there is no tick to run it: its end stands at once.
            apply(control, 1.0f);
            if (finished)
                finished(control, nullptr);
            return;
        }
        animations->add(KT::Animation::create(control, std::move(apply), &KT::Animation::easeOutCubic,
            std::move(finished), nullptr));
    };
    float cx = mMarginLeft, cy = mMarginTop;
    float anchorOffset = 0;
    for (KT_ViewControl* item : items) {
        const KT_Rect* p = item->getPosition();
        if (contains(added, item)) {
            // Under a hidden rack the new items stay hidden too; setVisible() shows them and lays
            // them out later.
            if (isVisible(true))
                item->setVisible(true, -1, false);
            if (vertical || hint != Immediate) {
                // Places a new item outside its slot so that it can glide in. In a column,
                // SlideLeft starts it one rack width to the right and SlideRight one to the left;
                // other hints start it just above the rack. A row uses SlideUp and SlideDown with
                // the rack height, and otherwise starts at the left edge.
                vec2 start;
                if (vertical)
                    start = hint == SlideLeft ? vec2 { x0 + cx + W, y0 + cy }
                        : hint == SlideRight  ? vec2 { x0 + cx - W, y0 + cy }
                                              : vec2 { x0 + cx, y0 - p->h };
                else
                    start = hint == SlideUp   ? vec2 { x0 + cx, y0 + cy + H }
                        : hint == SlideDown   ? vec2 { x0 + cx, y0 + cy - H }
                                              : vec2 { x0 - p->w, y0 + cy };
                item->moveByVector(start, false);
            }
        }
        // Hidden items take no room, so the cursor stays where it is.
        if (!item->isVisible(true))
            continue;
        const vec2 rel = relativeOf(item, mBounds);
        if (rel.x != cx || rel.y != cy) {
            if (hint == Immediate)
                item->moveByVector({ x0 + cx, y0 + cy }, false);
            else
                animate(item, KT::Animation::AnimFunc::createTranslateToRelative(rel, { cx, cy }), nullptr);
        }
        if (item == anchor)
            anchorOffset = vertical ? cy : cx;
        if (vertical)
            cy += p->h + mSpacing;
        else
            cx += p->w + mSpacing;
    }
    const auto hide = [](KT_ViewControl* control, KT::Animation::Manager*) { control->setVisible(false, -1, false); };
    for (KT_ViewControl* item : removed) {
        const vec2 rel = relativeOf(item, mBounds);
        // A sliding item stays visible until its animation ends and hide runs as the finish
        // callback; with other hints it disappears at once.
        if (hint == SlideLeft || hint == SlideRight) {
            const vec2 to { hint == SlideLeft ? rel.x - W : rel.x + W, rel.y };
            animate(item, KT::Animation::AnimFunc::createTranslateToRelative(rel, to), hide);
        } else {
            hide(item, nullptr);
        }
    }
    // The loop adds spacing after every placed item, so the last one is taken off before the end
    // margin is added. Two items 100 high with margins and spacing of 8 give 8 + 108 + 108 - 8 + 8
    // = 224.
    float extent = vertical ? cy : cx;
    if (!items.empty())
        extent -= mSpacing;
    extent += vertical ? mMarginBottom : mMarginRight;
    KT_ViewControl* parent = parentControl();
    if (parent)
        extent = std::max(extent, vertical ? parent->getPosition()->h : parent->getPosition()->w);
    const float current = vertical ? H : W;
    if (extent != current) {
        auto size = vertical ? KT::Animation::AnimFunc::createSizeVertical(current, extent)
                             : KT::Animation::AnimFunc::createSizeHorizontal(current, extent);
        // The size goes first: the scroll view clamps each step of its scroll to the content it knows.
        if (animations)
            animate(this, std::move(size), nullptr);
        else if (vertical)
            mBounds.h = extent;
        else
            mBounds.w = extent;
        if (auto* scroll = dynamic_cast<KT_View_ScrollView*>(parent); scroll && anchor) {
            const float s = scroll->getScrollBar().getPosition();
            const float V = vertical ? scroll->getPosition()->h : scroll->getPosition()->w;
            const KT_Rect* a = anchor->getPosition();
            const float length = vertical ? a->h : a->w;
            // Scrolls only if the anchor isn't fully in view: at scroll position 100 with a view
            // of 300, an item at 350 with length 100 ends at 450, beyond 400, so the view moves to
            // 350.
            if (s > anchorOffset || anchorOffset + length > s + V)
                scroll->createScrollAnimator(anchorOffset);
        }
    }
    // With this hint the items were moved directly, but the resize was still queued as an
    // animation; this brings it to its end before returning.
    if (hint == Immediate && animations)
        animations->finishAll();
}

void KT_View_StackedRack::relayoutIfMisplaced()
{
    const ControlList items = live(mItems);
    // Compares each item with the one before it, along the stacking direction only. One layout
    // places the whole list, so the first gap ends the search.
    for (size_t i = 1; i < items.size(); ++i) {
        const KT_Rect* a = items[i - 1]->getPosition();
        const KT_Rect* b = items[i]->getPosition();
        const bool placed = mDirection == kVertical ? b->y == a->y + a->h + mSpacing : b->x == a->x + a->w + mSpacing;
        if (!placed) {
            layoutRack(items, nullptr, Default, {}, {});
            return;
        }
    }
}

void KT_View_StackedRack::setVisible(bool visible, int layers, bool withSiblings)
{
    if (mLayerMask & layers) {
        mVisible = visible;
        mEditState &= ~kEditSelected;
    }
    const ControlList items = live(mItems);
    // Children outside the current item list stay hidden even when the rack is shown. This has to
    // come before the layout below, which skips hidden items.
    for (KT_ViewControl* c = firstChildControl(); c; c = c->nextControl())
        c->setVisible(visible && contains(items, c), -1, false);
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->setVisible(visible, layers, true);
    if (visible)
        layoutRack(items, nullptr, Immediate, {}, {});
    invalidate();
}

// Messages, properties, input ---------------------------------------------------------------------

void KT_View_StackedRack::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageDirection) {
        mDirection = value ? kHorizontal : kVertical;
        layoutRack(live(mItems), nullptr, Default, {}, {});
        invalidate();
    } else if (message == kMessagePreferencesChanged) {
        if (auto* scroll = dynamic_cast<KT_View_ScrollView*>(parentControl()))
            boundsForWriting() = scroll->getVisibleRect();
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

int KT_View_StackedRack::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // A new rack is horizontal and that is the default too, so a vertical rack writes its direction and
    // reads back vertical; older files without the line read as before.
    const P own[] = {
        P::make("Direction", P::kInt, &mDirection, 0, 1, 1, reinterpret_cast<const P::ItemName*>(kDirectionNames)),
        P::make("Margin Left", P::kFloat, &mMarginLeft, 0, 99, 8),
        P::make("Margin Right", P::kFloat, &mMarginRight, 0, 99, 8),
        P::make("Margin Top", P::kFloat, &mMarginTop, 0, 99, 8),
        P::make("Margin Bottom", P::kFloat, &mMarginBottom, 0, 99, 8),
        P::make("Subview Spacing", P::kFloat, &mSpacing, 0, 99, 8),
    };
    int filled = 0;
    // Copies as many records as fit and returns that number; null records give 0. The records are
    // built with the members' addresses, so they refer to this rack and not to copies of its
    // values.
    for (; records && filled < int(std::size(own)) && filled < capacity; ++filled)
        records[filled] = own[filled];
    return filled;
}

bool KT_View_StackedRack::mouseDown(vec2, int) { return false; }
void KT_View_StackedRack::mouseDrag(vec2, int) {}

bool KT_View_StackedRack::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // The entry at index 0 is taken as handled here and doesn't reach the base.
    if (chosenIndex == 0)
        return true;
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

bool KT_View_StackedRack::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_ViewControl::performEditMenu(point, false);
    return endEditMenu(ownMenu);
}

void KT_View_StackedRack::draw(KT_Context* context)
{
    context->saveState();
    // The saved state outlives this method on purpose: drawPostOverlay() restores it, and the flag
    // keeps saves and restores in pairs if that is called without a draw before it.
    mClipSaved = true;
    KT_View_Rack::drawRackBackground(this, context, mBounds);
}

void KT_View_StackedRack::drawPostOverlay(KT_Context* context)
{
    // Restores before the base draws its overlay, so the overlay isn't subject to state set since
    // draw().
    if (mClipSaved) {
        context->restoreState();
        mClipSaved = false;
    }
    KT_ViewControl::drawPostOverlay(context);
}
