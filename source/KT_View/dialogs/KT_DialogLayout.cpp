/*
 * Turns a description tree into rectangles in two stages. Measuring walks the tree from the bottom
 * up, asks the builder for text sizes and stores an outer size, padding included, in each control
 * it reaches. Placing then walks from the root down, shares out spare room along each stack's axis
 * and fills in positions. The order matters, because placing starts from the sizes and effective
 * padding that measuring left in the controls. Control rectangles are relative to the dialog's own
 * corner; only the frame is in host coordinates.
 */
#include "KT_DialogLayout.h"

#include "KT_DialogDelegate.h"
#include "KT_Unicode.h"

#include <fmt/format.h>

#include <cmath>

namespace KT_Dialog::Layout {

namespace {

bool isStack(const Control& c) { return c.type == ControlType::VStack || c.type == ControlType::HStack; }

// Halves away from zero.
float roundf(float v) { return std::round(v); }

// Adds padding to the size only and leaves x and y alone, so a measured rectangle is the outer
// box. A 30 by 20 text with padding 5 on every side becomes 40 by 30.
KT_Rect padded(KT_Rect r, const Padding& p)
{
    r.w += p.leading + p.trailing;
    r.h += p.top + p.bottom;
    return r;
}

KT_Rect measure(const Control& c, Delegate& delegate);

KT_Rect measureTextControl(const Control& c, Delegate& delegate)
{
    // A control without text is measured as three spaces, so it asks the builder for the size of a
    // real text rather than an empty one.
    const std::string text = c.text.value_or("   ");
    switch (c.type) {
    case ControlType::Label:
        return delegate.measureLabel(text);
    case ControlType::Button:
        return delegate.measureButton(text);
    case ControlType::CheckBox:
        return delegate.measureCheckBox(text);
    case ControlType::TextInput: {
        // Control characters are taken out of a copy, so the description keeps its text and only
        // the measured width is affected.
        std::string clean = text;
        KT_STD::removeControlCharacters(clean);
        return delegate.measureTextInput(clean);
    }
    case ControlType::MultilineTextInput:
        return delegate.measureMultilineTextInput(text);
    default:
        return delegate.measureTextView(text);
    }
}

// A child without children contributes what the measure passes stored; one with children is measured afresh.
KT_Rect childSize(const Control& child, Delegate& delegate)
{
    return child.children.empty() ? child.rect : measure(child, delegate);
}

// Sums the children along the stack's axis and takes the largest across it. An HStack of 30 by 20
// and 50 by 10 with padding 5 all round gives 80 by 20, then 90 by 30. A given width or height
// replaces the content's size before the padding is added. The children must have been measured
// already, since leaves are read from their stored rectangles.
KT_Rect measureStack(const Control& c, Delegate& delegate, bool horizontal)
{
    KT_Rect r;
    for (const Control& child : c.children) {
        const KT_Rect s = childSize(child, delegate);
        if (horizontal) {
            r.w += s.w;
            r.h = std::max(r.h, s.h);
        } else {
            r.w = std::max(r.w, s.w);
            r.h += s.h;
        }
    }
    if (c.width)
        r.w = static_cast<float>(*c.width);
    if (c.height)
        r.h = static_cast<float>(*c.height);
    return padded(r, c.effectivePadding);
}

// With either size missing the control counts as empty and only its padding takes up room; the
// positions of its children play no part here.
KT_Rect measureFixed(const Control& c)
{
    KT_Rect r;
    if (c.width && c.height) {
        r.w = static_cast<float>(*c.width);
        r.h = static_cast<float>(*c.height);
    } else {
        logLine(fmt::format("ERROR[KT_Dialog_Layoue]: {} requires width and height.", describeControl(c)));
    }
    return padded(r, c.effectivePadding);
}

// Gives the outer size for the control's type, calling itself through measureStack for nested
// stacks. A spacer gets no padding: it is as large as its given sizes, or zero, and takes up room
// later through its weight.
KT_Rect measure(const Control& c, Delegate& delegate)
{
    switch (c.type) {
    case ControlType::Label:
    case ControlType::Button:
    case ControlType::CheckBox:
    case ControlType::TextInput:
    case ControlType::MultilineTextInput:
    case ControlType::ScrollableText:
        return padded(measureTextControl(c, delegate), c.effectivePadding);
    case ControlType::VStack:
        return measureStack(c, delegate, false);
    case ControlType::HStack:
        return measureStack(c, delegate, true);
    case ControlType::Spacer:
        return KT_Rect { 0, 0, static_cast<float>(c.width.value_or(0)), static_cast<float>(c.height.value_or(0)) };
    case ControlType::Fixed:
        return measureFixed(c);
    default:
        return {};
    }
}

// Settles what the description left open before measuring, because measure reads the effective
// padding. A given width or height then overrides the measured one and counts as the outer size: a
// label with width 100 and padding 5 on both sides stays 100 wide, its padding inside.
void measureOne(Control& c, Delegate& delegate, const Metrics& metrics)
{
    c.effectivePadding = c.padding.value_or(metrics.defaultPadding);
    c.effectiveHAlign = c.hAlign.value_or(metrics.defaultHAlign);
    c.effectiveVAlign = c.vAlign.value_or(metrics.defaultVAlign);
    c.rect = measure(c, delegate);
    if (c.width)
        c.rect.w = static_cast<float>(*c.width);
    if (c.height)
        c.rect.h = static_cast<float>(*c.height);
}

// Children before their parent; the first pass takes the leaves, the second the stacks.
void measurePass(Control& c, Delegate& delegate, const Metrics& metrics, bool stacks)
{
    // Children go first so that a nested stack has its effective padding set by the time its
    // parent measures it again through childSize.
    for (Control& child : c.children)
        measurePass(child, delegate, metrics, stacks);
    if (isStack(c) == stacks)
        measureOne(c, delegate, metrics);
}

// A missing weight counts as 1 and a negative one as 0, so the sum of weights in layoutStack can't
// be lowered by a single child.
int weight(const std::optional<int32_t>& given) { return given ? std::max(*given, 0) : 1; }

// The share of spare room a child takes along the given axis; 0 means it keeps its measured size.
int flexWeight(const Control& c, bool horizontal)
{
    const bool flexible = horizontal ? isHorizontallyFlexible(c) : isVerticallyFlexible(c);
    return flexible ? weight(horizontal ? c.hWeight : c.vWeight) : 0;
}

// Moves the control inside its cell without changing its size. Center and Trailing shift it, any
// other alignment leaves it at the cell's start. A control 35 wide centred in a cell of 100 moves
// by 32.5, rounded to 33. One that is too large is logged, stays at the start and reaches past the
// far edge.
void placeInCell(Control& c, const KT_Rect& cell, Alignment hAlign, Alignment vAlign)
{
    c.rect.x = cell.x;
    c.rect.y = cell.y;
    if (cell.w > c.rect.w) {
        if (hAlign == Alignment::Center)
            c.rect.x = cell.x + roundf((cell.w - c.rect.w) * 0.5f);
        else if (hAlign == Alignment::Trailing)
            c.rect.x = cell.x + cell.w - c.rect.w;
    } else if (c.rect.w > cell.w) {
        logLine(fmt::format("ERROR(dialog): control with {} doesn't fit in rect", describeControl(c)));
    }
    if (cell.h > c.rect.h) {
        if (vAlign == Alignment::Center)
            c.rect.y = cell.y + roundf((cell.h - c.rect.h) * 0.5f);
        else if (vAlign == Alignment::Trailing)
            c.rect.y = cell.y + cell.h - c.rect.h;
    } else if (c.rect.h > cell.h) {
        logLine(fmt::format("ERROR(dialog): control height {} doesn't fit in rect", describeControl(c)));
    }
}

void layoutStack(Control& stack, const KT_Rect& r, bool horizontal);

// Places children by their own positions, counted from the container's corner, with no regard to
// its padding. A child at 10, 20 in a container at 100, 50 lands at 110, 70. Missing values are
// logged and count as 0, and nested containers are laid out inside the rectangle just given to
// them.
void layoutFixed(Control& fixed, const KT_Rect& r)
{
    fixed.rect = r;
    for (Control& child : fixed.children) {
        if (!child.posX || !child.posY || !child.width || !child.height)
            logLine(fmt::format("ERROR: control {} in container {} required PosX, PosY, Width and Height.",
                describeControl(child), describeControl(fixed)));
        child.rect = KT_Rect { r.x + static_cast<float>(child.posX.value_or(0)),
            r.y + static_cast<float>(child.posY.value_or(0)), static_cast<float>(child.width.value_or(0)),
            static_cast<float>(child.height.value_or(0)) };
        if (child.type == ControlType::Fixed)
            layoutFixed(child, child.rect);
        else if (isStack(child))
            layoutStack(child, child.rect, child.type == ControlType::HStack);
    }
}

// One routine for both stacks: "main" is the stack's axis (x for an HStack), "cross" the other.
void layoutStack(Control& stack, const KT_Rect& r, bool horizontal)
{
    stack.rect = r;
    const Padding& p = stack.effectivePadding;
    const float x0 = r.x + p.leading;
    const float y0 = r.y + p.top;
    const float width = r.w - p.leading - p.trailing;
    const float height = r.h - p.top - p.bottom;
    const float mainStart = horizontal ? x0 : y0;
    const float mainSize = horizontal ? width : height;
    // Returns a reference, so the same accessor reads a size and also grows it below.
    const auto mainOf = [horizontal](KT_Rect& rect) -> float& { return horizontal ? rect.w : rect.h; };

    float used = 0;
    int total = 0;
    for (Control& child : stack.children) {
        used += mainOf(child.rect);
        total += flexWeight(child, horizontal);
    }
    const bool grow = total > 0;
    float cursor = mainStart;
    float per = 0;
    float remainder = 0;
    if (grow) {
        // The room left once every child has its measured size. It is negative when the content is
        // too long, and the flexible children then shrink: 100 available and 110 used with two
        // weights of 1 takes 5 from each.
        const float free = mainSize - used;
        // Shares are whole units so that edges don't fall between pixels. With 101 free and three
        // children of weight 1, each share is 33 and 2 remain; the first flexible child takes them
        // in the loop below and ends up with 35 more, the others with 33.
        per = std::floor(free / static_cast<float>(total));
        remainder = free - static_cast<float>(total) * per;
    } else {
        // Alignment along the axis matters only when no child can grow, as growing children use up
        // the spare room themselves.
        const Alignment run = horizontal ? stack.effectiveHAlign : stack.effectiveVAlign;
        if (run == Alignment::Center)
            cursor = mainStart + roundf((mainSize - used) * 0.5f);
        else if (run == Alignment::Trailing)
            cursor = mainStart + mainSize - used;
    }

    const ControlType sameKind = horizontal ? ControlType::HStack : ControlType::VStack;
    const ControlType crossKind = horizontal ? ControlType::VStack : ControlType::HStack;
    for (Control& child : stack.children) {
        // The cell is as long as the child and as deep as the stack's inner area. It is built
        // before the child grows, which is why its length is set again after growing.
        KT_Rect cell = horizontal ? KT_Rect { cursor, y0, child.rect.w, height } : KT_Rect { x0, cursor, width, child.rect.h };
        if (grow) {
            if (const int w = flexWeight(child, horizontal); w > 0) {
                float& size = mainOf(child.rect);
                size += per * static_cast<float>(w);
                while (remainder > 0.5f) {
                    size += 1;
                    remainder -= static_cast<float>(w);
                }
                mainOf(cell) = size;
            }
        }
        // Cross placement: a child flexible across the stack fills it; any other is aligned by the stack.
        if (horizontal ? isVerticallyFlexible(child) : isHorizontallyFlexible(child)) {
            child.rect = horizontal ? KT_Rect { cell.x, y0, child.rect.w, height } : KT_Rect { x0, cell.y, width, child.rect.h };
        } else if (horizontal) {
            // The stack's axis gets no alignment here, because cell and child have the same length
            // along it and the cursor has already set the position.
            placeInCell(child, cell, Alignment::None, stack.effectiveVAlign);
        } else {
            placeInCell(child, cell, stack.effectiveHAlign, Alignment::None);
        }
        if (child.type == crossKind) {
            // A nested stack is laid out in the whole cell, which replaces the rectangle set just
            // above; its own alignments then place its content.
            layoutStack(child, cell, !horizontal);
        } else if (child.type == sameKind) {
            logLine(horizontal ? "ERROR(dialog): HStack inside of another HStack is not allowed. Layout will fail."
                               : "ERROR(dialog): VStack inside of another VStack is not allowed. Layout will fail.");
        } else if (child.type == ControlType::Fixed && !grow) {
            layoutFixed(child, cell);
        }
        // Advances by the size after growing, so the next child starts where this one ends.
        cursor += mainOf(child.rect);
    }
}

// The test is one of the two flexibility functions, so the question runs down through nested
// stacks. No children means false.
bool anyChild(const Control& c, bool (*test)(const Control&))
{
    for (const Control& child : c.children)
        if (test(child))
            return true;
    return false;
}

} // namespace

// A weight of 0 or less turns growing off for any type. A VStack has no width of its own to give
// away, so it grows sideways when one of its children does; an HStack grows unless its width is
// given.
bool isHorizontallyFlexible(const Control& c)
{
    if (c.hWeight && *c.hWeight <= 0)
        return false;
    switch (c.type) {
    case ControlType::TextInput:
    case ControlType::MultilineTextInput:
    case ControlType::ScrollableText:
    case ControlType::Spacer:
    case ControlType::HStack:
        return !c.width;
    case ControlType::VStack:
        return anyChild(c, isHorizontallyFlexible);
    default:
        return false;
    }
}

// The mirror of the horizontal rule, with one difference: a single-line text input never grows in
// height.
bool isVerticallyFlexible(const Control& c)
{
    if (c.vWeight && *c.vWeight <= 0)
        return false;
    switch (c.type) {
    case ControlType::MultilineTextInput:
    case ControlType::ScrollableText:
    case ControlType::Spacer:
    case ControlType::VStack:
        return !c.height;
    case ControlType::HStack:
        return anyChild(c, isVerticallyFlexible);
    default:
        return false;
    }
}

void layoutDialog(Description& description, Delegate& delegate)
{
    const Metrics& metrics = delegate.getMetrics();
    const KT_Rect host = delegate.hostArea;
    KT_Rect& frame = description.frame;
    // Cleared first, so sizes from an earlier layout can't survive where the description gives
    // none.
    frame = {};
    if (description.width)
        frame.w = static_cast<float>(*description.width) * metrics.unitScale;
    if (description.height)
        frame.h = static_cast<float>(*description.height) * metrics.unitScale;

    Control& root = description.root;
    if (!isStack(root)) {
        logLine("ERROR(dialog): dialog needs exactly one root element of type VStack or HStack");
    } else {
        // The root has a default padding of its own. It is stored in the description before
        // measuring, because measureOne would otherwise fall back to the padding of ordinary
        // controls.
        if (!root.padding)
            root.padding = metrics.rootPadding;
        measurePass(root, delegate, metrics, false);
        measurePass(root, delegate, metrics, true);
        // With one size given, the other comes from the measured content, root padding included.
        // With both given, neither branch applies and the frame stays as scaled above.
        if (description.width && !description.height) {
            frame.h = root.rect.h;
        } else if (description.height && !description.width) {
            frame.w = root.rect.w;
        } else if (!description.width && !description.height) {
            // The dialog takes 80 % of the host area whatever its content.
            frame.w = static_cast<float>(static_cast<double>(host.w) - 0.2 * static_cast<double>(host.w));
            frame.h = static_cast<float>(static_cast<double>(host.h) - 0.2 * static_cast<double>(host.h));
        }
        root.effectivePadding = *root.padding;
        // The root starts at 0, 0 rather than at the frame's position, which is what keeps control
        // rectangles relative to the dialog.
        layoutStack(root, KT_Rect { 0, 0, frame.w, frame.h }, root.type == ControlType::HStack);
    }
    // In a host area of 1000 by 700 at 0, 0, a dialog of 800 by 560 lands at 100, 70.
    frame.x = host.x + roundf((host.w - frame.w) * 0.5f);
    frame.y = host.y + roundf((host.h - frame.h) * 0.5f);
}

} // namespace KT_Dialog::Layout
