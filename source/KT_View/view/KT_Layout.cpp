/*
 * Arranges container layouts lazily and supplies the weighted column share and the separator item.
 * Adding children and certain edits only set a mark; paintTree then runs layout before the
 * children are painted. That pass lets nested layouts settle their own size, calls the subclass's
 * doLayout to place them, and repeats while placing still changes sizes. distributeByWeight works
 * from outside: it places whole layouts and marks them, so their contents follow at the next
 * paint.
 */
#include "KT_Layout.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_ViewMan.h"

#include <cmath>

namespace KT_Layout {

float nearest(float v) { return std::round(v); }

Base::Base(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    // A container starts without the view manager's default graphics, and its children are not painted
    // while it lies outside the painted area.
    mIsContainer = true;
}

bool Base::layout(KT_Context* context, const KT_Rect& clip)
{
    // Innermost first: a fitting inner layout has its final size when this one places it. Placing may
    // give an inner layout another size (a stretched width), and its content then takes another extent
    // (fewer lines): it is arranged again at the size it was given and this one places once more with
    // what it reports. Only the children that were resized are arranged again. A child that reports the
    // same extent again keeps fighting its box (a line flow stretched along its own direction) and ends
    // with what the last placing gave it, so a width change settles in two rounds.
    constexpr int kMaxRounds = 4;
    // One arranging child with the size it last reported. Resized starts as true so that each
    // child is arranged in round 0. The pointers are gathered once, so no direct child may be
    // deleted during the pass.
    struct Inner {
        ILayouter* layouter;
        KT_ViewControl* control;
        float w = 0, h = 0; // what the child reported after arranging itself
        bool resized = true;
    };
    std::vector<Inner> inners;
    for (KT_Tree* child = firstChild; child; child = child->next)
        if (auto* inner = dynamic_cast<ILayouter*>(child))
            inners.push_back({ inner, dynamic_cast<KT_ViewControl*>(child) });
    for (int round = 0; round < kMaxRounds; ++round) {
        bool reportedOther = false;
        for (Inner& inner : inners) {
            if (!inner.resized)
                continue;
            inner.layouter->layout(context, clip);
            if (!inner.control)
                continue;
            const KT_Rect* box = inner.control->getPosition();
            reportedOther = reportedOther || box->w != inner.w || box->h != inner.h;
            inner.w = box->w;
            inner.h = box->h;
        }
        doLayout(context, clip);
        // Not allowed in round 0: a child that reports 0 by 0 equals the starting values there and
        // would pass as unchanged before its placed size was compared.
        if (round > 0 && !reportedOther)
            break;
        bool anyResized = false;
        for (Inner& inner : inners) {
            const KT_Rect* box = inner.control ? inner.control->getPosition() : nullptr;
            // Compares the box after placing with the child's own report. A flow that reported 100
            // by 32 and was stretched to 200 by 32 is arranged again; if it then reports 200 by 16
            // and placing keeps that, the loop ends.
            inner.resized = box && (box->w != inner.w || box->h != inner.h);
            anyResized = anyResized || inner.resized;
        }
        if (!anyResized)
            break;
    }
    // Cleared at the end, so a mark set on this layout during the pass is dropped too.
    mNeedsLayout = false;
    return true;
}

void Base::initLayoutSlots()
{
    // The descriptor takes bare pointers to these names; static storage keeps them valid after the
    // call. The order fixes the slot numbers that draw uses.
    static constexpr char colours[][32] = { "Background", "Border" };
    static constexpr char graphics[][32] = { "Background" };
    KT_ControlClassDescriptor d;
    d.numColours = 2;
    d.colourNames = colours;
    d.numGraphics = 1;
    d.graphicNames = graphics;
    initSlots(d);
}

std::vector<KT_Tree*> Base::getChildList()
{
    std::vector<KT_Tree*> list;
    for (KT_Tree* child = firstChild; child; child = child->next)
        list.push_back(child);
    return list;
}

void Base::add(KT_Tree* child)
{
    // Appended first, so that the marking walk below reaches the new child as well.
    KT_ViewControl::add(child);
    setNeedsLayout();
}

bool Base::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0)
        return true;
    if (menuTag == kEditMenuTag && item && (item->id & 0xffff) == kCreateControlCommand)
        setNeedsLayout();
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

void Base::paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays, bool withSiblings)
{
    // A layout that is invisible keeps its mark and is arranged at its first visible paint. In an
    // edit state the pass runs at each paint, marked or not.
    if (context && isVisible(true) && (mNeedsLayout || getEditState() != 0))
        layout(context, clip);
    KT_ViewControl::paintTree(context, clip, drawSelf, drawOverlays, withSiblings);
}

bool Base::isVisible(bool forInteraction) const
{
    return mActive && KT_ViewControl::isVisible(forInteraction);
}

void Base::addEditUndo(const char* name, int type, bool withChildren, bool withSiblings)
{
    if (type == 0 || type == 1 || type == 4)
        setNeedsLayout();
    KT_ViewControl::addEditUndo(name, type, withChildren, withSiblings);
}

KT_ViewControl* Base::findControlAt(vec2 point, bool relative, KT_ViewControl* best)
{
    KT_ViewControl* found = KT_ViewControl::findControlAt(point, relative, best);
    return found == this && !isEditModeOn() ? nullptr : found;
}

void Base::draw(KT_Context* context)
{
    if (!context)
        return;
    // Painted back to front: the background colour goes over the graphic, and the border over
    // both. An empty slot is skipped.
    if (mNumGraphics > 0 && mGraphics[0])
        mGraphics[0]->draw(context, mBounds, 1.0f);
    if (mNumColours > 0 && mColours[0]) {
        context->setColour(mColours[0]);
        context->fillRect(mBounds);
    }
    if (mNumColours > 1 && mColours[1]) {
        context->setColour(mColours[1]);
        context->strokeRect(mBounds, 2.0f);
    }
}

void Base::setNeedsLayout()
{
    mNeedsLayout = true;
    // Marks travel down only; the parent layout is not marked from here.
    for (KT_Tree* child = firstChild; child; child = child->next)
        if (auto* inner = dynamic_cast<Base*>(child))
            inner->setNeedsLayout();
}

int Base::countVisibleChildren() const
{
    int count = 0;
    for (KT_Tree* child = firstChild; child; child = child->next)
        if (auto* c = dynamic_cast<KT_ViewControl*>(child); c && c->isVisible(true))
            ++count;
    return count;
}

void Base::place(KT_ViewControl* child, float x, float y, float w, float h)
{
    const KT_Rect* box = child->getPosition();
    // moveBy takes a distance, not a target: from x 10 to x 25 it gets 15. The size is set even
    // when the position already fits.
    if (box->x != x || box->y != y)
        child->moveBy(false, false, x - box->x, y - box->y);
    child->setSize(w, h);
}

// A weight counts as that many equal units plus the gaps between them, so columns line up with
// rows divided differently. Width 100, margin 5, gap 6 and weights 1 and 2 give a unit of (100 -
// 12 - 10) / 3 = 26, hence widths 26 and 58 at x 5 and 37, ending at 95. With a weight sum of 0
// even the active flags stay as they were.
void distributeByWeight(const WeightSpacing& spacing, const std::vector<std::pair<int, Base*>>& columns,
    const KT_Rect& span)
{
    int sum = 0;
    for (const auto& [weight, layout] : columns)
        sum += weight > 0 ? weight : 0;
    if (sum == 0)
        return;
    const float unit = (span.w - (float(sum - 1) * spacing.spacing + 2 * spacing.marginH)) / float(sum);
    float x = span.x + spacing.marginH;
    for (const auto& [weight, layout] : columns) {
        if (!layout)
            continue;
        if (weight <= 0) {
            layout->setActive(false);
            continue;
        }
        layout->setActive(true);
        layout->setNeedsLayout();
        // Flooring can leave a few pixels free at the right, but the columns never run past the
        // margin.
        const float width = std::floor(float(weight - 1) * spacing.spacing + float(weight) * unit);
        Base::place(layout, x, span.y + spacing.marginV, width, span.h - 2 * spacing.marginV);
        x += width + spacing.spacing;
    }
}

// Spacer ---------------------------------------------------------------------------------------------

namespace {

// Slot 0 is the background and slot 1 the line; Spacer::draw relies on this order.
constexpr char kSpacerColours[][32] = { "Background", "Line" };
constexpr KT_View_Property::ItemName kAlignNames[] = { "min", "center", "max", "" };

} // namespace

Spacer::Spacer(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &create<Spacer>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numColours = 2;
    d.colourNames = kSpacerColours;
    initSlots(d);
    // No background unless the skin gives one.
    mColours[0] = nullptr;
}

int Spacer::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    const KT_View_Property own[2] = {
        P::make("Line Size", P::kFloat, &lineSize, 0, 999, 1),
        P::make("Line Align", P::kInt, &lineAlign, 0, 2, 1, kAlignNames),
    };
    return appendProperties(records, capacity, 0, own, 2);
}

void Spacer::draw(KT_Context* context)
{
    if (!context)
        return;
    const KT_Rect& b = mBounds;
    if (mColours[0]) {
        context->setColour(mColours[0]);
        context->fillRect(b);
    }
    if (!mColours[1])
        return;
    context->setColour(mColours[1]);
    // The line follows the longer side; a square box gets a vertical one. Its centre lies half a
    // line width inside the edge so that the full width stays in the box: with y 10, height 20 and
    // line size 4 it is 12 for "min", 28 for "max" and 20 otherwise.
    if (b.w > b.h) {
        const float c = lineAlign == 0 ? b.y + lineSize * 0.5f : lineAlign == 2 ? b.bottom() - lineSize * 0.5f
                                                                                : b.y + b.h * 0.5f;
        context->drawLine({ b.x, c }, { b.right(), c }, lineSize);
    } else {
        const float c = lineAlign == 0 ? b.x + lineSize * 0.5f : lineAlign == 2 ? b.right() - lineSize * 0.5f
                                                                                : b.x + b.w * 0.5f;
        context->drawLine({ c, b.y }, { c, b.bottom() }, lineSize);
    }
}

KT_ViewControl* Spacer::findControlAt(vec2 point, bool relative, KT_ViewControl* best)
{
    KT_ViewControl* found = KT_ViewControl::findControlAt(point, relative, best);
    // A hit on the spacer itself becomes null outside edit mode, while any other control found is
    // passed on.
    return found == this && !isEditModeOn() ? nullptr : found;
}

} // namespace KT_Layout
