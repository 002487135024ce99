/*
 * Stacks the visible children one after another, vertically or horizontally. doLayout calls size,
 * which shares the free length among flexible children by weight, and size ends in placeChildren,
 * which sets positions and handles the other direction. The coordinate they return can become the
 * layout's own extent. shiftChildrenToOrigin runs the placing step alone, so lengths along the
 * stack stay as they are. Axis 0 means x and width, axis 1 y and height, and the cross axis is 1 -
 * axis.
 */
#include "KT_Layout.h"

#include <cmath>

namespace KT_Layout {

namespace {

constexpr KT_View_Property::ItemName kOrientationNames[] = { "vertical", "horizontal", "" };
constexpr KT_View_Property::ItemName kAlignNames[] = { "min", "center", "max", "" };

/** Position and length of a box along an axis (0: x and width, 1: y and height). */
float origin(const KT_Rect& r, int axis) { return axis == 0 ? r.x : r.y; }
float length(const KT_Rect& r, int axis) { return axis == 0 ? r.w : r.h; }

/** The child's policy when it is flexible along the axis; a type other than 1 counts as fixed. */
ResizePolicy* flexible(KT_ViewControl* child, int axis)
{
    auto* policy = dynamic_cast<ResizePolicy*>(child);
    if (!policy)
        return nullptr;
    const int type = axis == 0 ? policy->getResizeTypeH() : policy->getResizeTypeV();
    return type == ResizePolicy::kFlexible ? policy : nullptr;
}

// Nodes that are not controls are stepped over, and the walk goes on to the end of the sibling
// list.
template <class F>
void forVisibleChildren(KT_Tree* first, F&& f)
{
    for (KT_Tree* node = first; node; node = node->next)
        if (auto* c = dynamic_cast<KT_ViewControl*>(node); c && c->isVisible(true))
            f(c);
}

} // namespace

Stack::Stack(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : Base(viewMan, bounds)
{
    mCreator = &create<Stack>;
    setDefaultName(kTypeName);
    initLayoutSlots();
}

int Stack::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    const KT_View_Property own[5] = {
        P::make("orientation", P::kInt, &orientation, 0, 1, 0, kOrientationNames),
        P::make("align (non orientation)", P::kInt, &spacing.crossAlign, 0, 2, 1, kAlignNames),
        P::make("spacing", P::kFloat, &spacing.spacing, 0, 99, 0),
        P::make("margin H", P::kFloat, &spacing.marginH, 0, 99, 0),
        P::make("margin V", P::kFloat, &spacing.marginV, 0, 99, 0),
    };
    return appendProperties(records, capacity, 0, own, 5);
}

void Stack::doLayout(KT_Context*, const KT_Rect&)
{
    const int visible = countVisibleChildren();
    // Returning here keeps the layout's size when nothing is visible, and keeps size from counting
    // -1 gaps.
    if (visible == 0)
        return;
    const int axis = orientation == kVertical ? 1 : 0;
    // The result is a coordinate, not a length, so the origin is subtracted below: an end of 120
    // with mBounds.y at 20 gives a height of 100.
    const float end = size(axis, visible);
    if (mFitToContent) {
        if (axis == 1)
            setSize(mBounds.w, end - mBounds.y);
        else
            setSize(end - mBounds.x, mBounds.h);
    }
}

void Stack::shiftChildrenToOrigin()
{
    if (countVisibleChildren() > 0)
        placeChildren(orientation == kVertical ? 1 : 0);
}

float Stack::size(int axis, int visible)
{
    const float margin = axis == 0 ? spacing.marginH : spacing.marginV;
    // With a length of 300, three visible children, spacing 10 and margin 5, this leaves 300 - (20
    // + 10) = 270.
    const float available = length(mBounds, axis) - (float(visible - 1) * spacing.spacing + 2 * margin);
    std::vector<std::pair<KT_ViewControl*, float>> flexibles;
    float weightSum = 0;
    float fixedSum = 0;
    float largestWeight = 0;
    KT_ViewControl* largest = nullptr;
    forVisibleChildren(firstChild, [&](KT_ViewControl* child) {
        if (ResizePolicy* policy = flexible(child, axis)) {
            const float weight = axis == 0 ? policy->getWeightH() : policy->getWeightV();
            flexibles.emplace_back(child, weight);
            weightSum += weight;
            // Among equal weights the last one takes what flooring leaves.
            if (!largest || weight >= largestWeight) {
                largest = child;
                largestWeight = weight;
            }
        } else {
            fixedSum += length(*child->getPosition(), axis);
        }
    });
    if (!flexibles.empty()) {
        float free = available - fixedSum;
        // The unit is the length for a weight of 100. If 200 is free for weights 100 and 200, it
        // is about 66.67, and the floored lengths are 66 and 133.
        const float unit = free / (weightSum / 100.0f);
        auto setLength = [axis](KT_ViewControl* c, float l) {
            const KT_Rect* b = c->getPosition();
            c->setSize(axis == 0 ? l : b->w, axis == 0 ? b->h : l);
        };
        for (auto& [child, weight] : flexibles) {
            const float l = std::floor(weight / 100.0f * unit);
            setLength(child, l);
            free -= l;
        }
        // By now free holds only the remainder, 1 in that example, which brings the largest child
        // to 134. This has to follow the loop, as it adds to the length set there.
        setLength(largest, length(*largest->getPosition(), axis) + nearest(free));
    }
    return placeChildren(axis);
}

float Stack::placeChildren(int axis)
{
    const int cross = 1 - axis;
    const float margin = axis == 0 ? spacing.marginH : spacing.marginV;
    const float crossMargin = axis == 0 ? spacing.marginV : spacing.marginH;
    const float crossStart = origin(mBounds, cross) + crossMargin;
    const float inner = length(mBounds, cross) - 2 * crossMargin;
    float at = origin(mBounds, axis) + margin;
    float end = at;
    forVisibleChildren(firstChild, [&](KT_ViewControl* child) {
        // The box is a copy, so the old lengths remain at hand after place has given the child a
        // new rectangle.
        const KT_Rect box = *child->getPosition();
        float crossAt = crossStart;
        float crossLength = length(box, cross);
        // A child flexible across the stack fills the inner width or height, and crossAlign has no
        // effect on it. For a fixed child of 30 in an inner length of 90, center adds 30 and max
        // adds 60.
        if (flexible(child, cross)) {
            crossLength = inner;
        } else if (spacing.crossAlign == 1) {
            crossAt += nearest((inner - crossLength) * 0.5f);
        } else if (spacing.crossAlign == 2) {
            crossAt += inner - crossLength;
        }
        if (axis == 1)
            place(child, crossAt, at, crossLength, box.h);
        else
            place(child, at, crossAt, box.w, crossLength);
        // A nested layout is marked even if its box did not change, so that it arranges its own
        // children again.
        if (auto* layout = dynamic_cast<Base*>(child))
            layout->setNeedsLayout();
        // end leaves out the spacing that at includes, so no gap follows the last child. From 0
        // with margin 5, spacing 10 and lengths 50 and 30, the children span 5 to 55 and 65 to 95,
        // and the result is 100.
        end = at + length(box, axis);
        at = end + spacing.spacing;
    });
    return end + margin;
}

} // namespace KT_Layout
