/*
 * Checks the arithmetic and the timing of the KT_Layout containers: where a Stack or LineFlow puts
 * its children, how large it becomes and when it arranges them again. Tests build a small tree
 * with layout() and item(), run it through paint() and read the boxes back with box(). The paint
 * does the arranging, so a box read before it still holds the old value. When a plain field such
 * as crossAlign or alignLine changes between two paints, setNeedsLayout() has to follow, because
 * an unmarked layout leaves its children where they are. Expected positions are absolute, not
 * relative to the parent.
 */
#include "KT_Colour.h"
#include "KT_ControlsRegistrar.h"
#include "KT_Layout.h"
#include "KT_RecordingContext.h"
#include "KT_View_Pane.h"
#include "KT_ViewMan.h"

#include "ViewFixture.h"

#include <algorithm>

using namespace KT_Layout;

namespace {

/** A test control that a stack may stretch. */
class Item : public TestControl, public ResizeSetable {
public:
    using TestControl::TestControl;
};

class Layouts : public ViewFixture {
protected:
    /** A visible layout out of edit mode (as code that builds layouts leaves it). */
    template <class L>
    L* layout(const KT_Rect& bounds, KT_ViewControl* parent = nullptr)
    {
        // The new layout joins the tree at once, under the parent if there is one and otherwise at
        // the top level. Children are arranged in the order they were added, so the order of the
        // calls in a test matters.
        auto* l = new L(viewMan.get(), &bounds);
        if (parent)
            parent->addControl(l, -1, false);
        else
            viewMan->addControl(l, nullptr);
        l->setVisible(true, -1, false);
        // In edit mode a visible layout is arranged on each paint, which would hide a missing
        // layout mark. State 0 makes the tests depend on the mark.
        l->setEditState(0);
        return l;
    }
    // Resize type 1 lets a stack stretch the item along that axis, 0 keeps its size. The one
    // weight is set for both axes and counts only when stretched items share free room.
    Item* item(const KT_Rect& bounds, KT_ViewControl* parent, int typeH = 0, int typeV = 0, float weight = 100)
    {
        auto* c = new Item(viewMan.get(), bounds);
        parent->addControl(c, -1, false);
        c->setVisible(true, -1, false);
        c->setEditState(0);
        c->setResizeTypeH(typeH);
        c->setResizeTypeV(typeV);
        c->setWeightH(weight);
        c->setWeightV(weight);
        return c;
    }
    void paint(KT_ViewControl* root)
    {
        root->paintTree(&context, { -1000, -1000, 4000, 4000 }, true, false, false);
    }
    KT_Colour* colour(const char* name, uint32_t rgba)
    {
        auto* c = new KT_Colour(viewMan.get(), name, rgba);
        viewMan->addColour(c);
        return c;
    }
    // Returns a copy, so a box kept before a change can be compared with the box after it.
    static KT_Rect box(const KT_ViewControl* c) { return *c->getPosition(); }

    // gtest builds a new fixture object for each test, so no calls from another test are in here.
    // Tests that look at a single draw() use a context of their own.
    KT_RecordingContext context;
};

} // namespace

TEST_F(Layouts, TheRegistryCreatesTheLayoutTypesWithTheirTablesAndDefaultSizes)
{
    struct Case {
        const char* type;
        float w, h;
        int properties;
        bool container;
    } cases[] = {
        { "Layout-LineFlow", 100, 100, LineFlow::kNumProperties, true },
        { "Layout-Stack", 100, 100, Stack::kNumProperties, true },
        { "Layout-Spacer", 10, 10, Spacer::kNumProperties, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        KT_ControlTypeRecord* record = getControlsRegistrar()->findControlTypeInfo(c.type);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->defaultWidth, c.w);
        EXPECT_EQ(record->defaultHeight, c.h);
        const float bounds[] = { 0, 0, c.w, c.h };
        // A creator result that is not a KT_ViewControl becomes null here, and the assert below
        // ends the test before the pointer is used.
        auto* control = dynamic_cast<KT_ViewControl*>(record->creator(viewMan.get(), bounds));
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->getTypeName(), c.type);
        EXPECT_EQ(control->getName(), std::string(c.type) + " " + std::to_string(control->getId()));
        EXPECT_EQ(control->isContainer(), c.container);
        KT_View_Property table[KT_View_Property::kTableSize];
        const int count = control->getProperties(table, KT_View_Property::kTableSize);
        EXPECT_EQ(count, c.properties);
        // The resize properties close each table, from Resize Type H to Weight V, so they are
        // found by counting back from the end whatever a type lists before them.
        EXPECT_STREQ(table[count - 4].name, "Resize Type H");
        EXPECT_STREQ(table[count - 1].name, "Weight V");
        // This control was never added to the view manager, so the test deletes it itself.
        delete control;
    }
}

// Of the height 200, two margins of 10 and two gaps of 5 leave 170, and the fixed item takes 40 of
// that. The remaining 130 is shared 100 to 300: the first share of 32.5 is floored to 32 and the
// last item gets the other 98. The tops follow as 20 + 10 = 30, then 30 + 40 + 5 = 75, then 75 +
// 32 + 5 = 112, and the last item ends at 210, exactly at the lower margin.
TEST_F(Layouts, AVerticalStackSharesTheFreeHeightByWeight)
{
    Stack* s = layout<Stack>({ 10, 20, 120, 200 });
    s->spacing.marginV = 10;
    s->spacing.spacing = 5;
    Item* fixed = item({ 0, 0, 50, 40 }, s);
    Item* small = item({ 0, 0, 50, 1 }, s, 0, 1, 100);
    Item* large = item({ 0, 0, 50, 1 }, s, 0, 1, 300);
    paint(s);
    EXPECT_EQ(box(fixed).h, 40);
    EXPECT_EQ(box(small).h, 32);
    EXPECT_EQ(box(large).h, 98);
    EXPECT_EQ(box(fixed).y, 30);
    EXPECT_EQ(box(small).y, 75);
    EXPECT_EQ(box(large).y, 112);

    // Fitting has no effect on the height while a child stretches along the stack: the children
    // already fill the 200, so it stays.
    s->setFitToContent(true);
    s->setNeedsLayout();
    paint(s);
    EXPECT_EQ(box(s).h, 200);
    EXPECT_FALSE(s->needsLayout());
}

// The margins leave 100 of the width 120. The 33 wide item has 67 to spare, and half of it, 33.5,
// is rounded up to 34. The stretched item takes the full 100 and starts at the margin.
TEST_F(Layouts, StackChildrenAlignOrStretchAcross)
{
    Stack* s = layout<Stack>({ 0, 0, 120, 300 });
    s->spacing.marginH = 10;
    Item* centred = item({ 0, 0, 33, 10 }, s);
    Item* stretched = item({ 0, 0, 5, 10 }, s, 1, 0);
    paint(s);
    EXPECT_EQ(box(centred).x, 10 + 34);
    EXPECT_EQ(box(stretched).x, 10);
    EXPECT_EQ(box(stretched).w, 100);

    // A resize type other than 1 counts as fixed.
    stretched->setResizeTypeH(2);
    // The first pass stretched this item to 100, so it needs a narrower size again before its
    // alignment can show. With crossAlign 2 it ends at the right margin: 100 - 20 = 80 in from the
    // left one.
    stretched->setSize(20, 10);
    s->spacing.crossAlign = 2;
    s->setNeedsLayout();
    paint(s);
    EXPECT_EQ(box(stretched).x, 10 + 80);
    EXPECT_EQ(box(stretched).w, 20);
}

// Half of 101 is 50.5, so the first item gets 50 and the last one the 51 that are left, and no gap
// remains at the end. The hidden item between them gets neither room nor a new box.
TEST_F(Layouts, EqualWeightsGiveTheRemainderToTheLastAndInvisibleChildrenTakeNoRoom)
{
    Stack* s = layout<Stack>({ 0, 0, 101, 50 });
    s->orientation = Stack::kHorizontal;
    Item* a = item({ 0, 0, 1, 10 }, s, 1, 0);
    Item* hidden = item({ 7, 7, 9, 9 }, s);
    hidden->setVisible(false, -1, false);
    Item* b = item({ 0, 0, 1, 10 }, s, 1, 0);
    s->setFitToContent(true);
    paint(s);
    EXPECT_EQ(box(a).w, 50);
    EXPECT_EQ(box(b).w, 51);
    EXPECT_EQ(box(b).x, 50);
    EXPECT_EQ(box(hidden), (KT_Rect { 7, 7, 9, 9 }));
    EXPECT_EQ(box(s).w, 101);
}

// With nothing visible to measure, fitting would shrink the stack to nothing, so it keeps 80 by 90
// instead. Adding the item is enough to have the next paint arrange the stack again, and then the
// height becomes the item's 25.
TEST_F(Layouts, AFittingStackWithoutVisibleChildrenKeepsItsSize)
{
    Stack* s = layout<Stack>({ 0, 0, 80, 90 });
    s->setFitToContent(true);
    paint(s);
    EXPECT_EQ(box(s), (KT_Rect { 0, 0, 80, 90 }));
    item({ 0, 0, 10, 25 }, s);
    paint(s);
    EXPECT_EQ(box(s).h, 25);
}

// shiftChildrenToOrigin() only moves the children, it does not arrange them. The stack is 40 high
// by then, yet the item keeps the height of 100 from the paint; arranging would have changed it.
TEST_F(Layouts, ShiftingAStackMovesChildrenWithoutResizingThem)
{
    Stack* s = layout<Stack>({ 0, 0, 100, 100 });
    Item* flex = item({ 0, 0, 20, 1 }, s, 0, 1);
    paint(s);
    ASSERT_EQ(box(flex).h, 100);
    s->setSize(100, 40);
    // The stack itself moves without its children, then shifts them back into place.
    const KT_Rect before = box(flex);
    static_cast<KT_ViewControl*>(s)->moveBy(false, false, 30, 30);
    // Takes the item back to x 40, y 0, where the paint had put it, as if the stack had moved
    // alone. The shift then has to bring it to 70, 30: the stack's corner plus the 40 that centre
    // a 20 wide item in 100.
    flex->moveBy(false, false, -30, -30);
    s->shiftChildrenToOrigin();
    EXPECT_EQ(box(flex).y, 30);
    EXPECT_EQ(box(flex).x, 30 + 40);
    EXPECT_EQ(box(flex).h, before.h);
}

// The inner stack starts 10 high and has to grow to 40 for its two items. It is 100 wide in 200,
// so it starts at 50, and its 40 wide items are centred 30 further in. The positions of a and b
// are right only if the inner stack is arranged after the outer one has placed it.
TEST_F(Layouts, AStackInsideAStackIsArrangedInItsNewBoxWithinTheSamePaint)
{
    Stack* outer = layout<Stack>({ 0, 0, 200, 200 });
    outer->spacing.marginV = 10;
    Item* top = item({ 0, 0, 200, 30 }, outer);
    Stack* inner = layout<Stack>({ 0, 0, 100, 10 }, outer);
    inner->setFitToContent(true);
    Item* a = item({ 0, 0, 40, 20 }, inner);
    Item* b = item({ 0, 0, 40, 20 }, inner);
    paint(outer);
    EXPECT_EQ(box(top).y, 10);
    EXPECT_EQ(box(inner).y, 40);
    EXPECT_EQ(box(inner).h, 40);
    EXPECT_EQ(box(a).y, 40);
    EXPECT_EQ(box(b).y, 60);
    EXPECT_EQ(box(a).x, 50 + 30);
    EXPECT_FALSE(inner->needsLayout());
}

TEST_F(Layouts, NestedLayoutsWidenedByTheirParentReportTheirNewHeightWithinTheSamePaint)
{
    // Line flows built narrower than the stack that stretches them: at the first width every chip takes a
    // line of its own, at the stretched width all chips share one line. The stack must place the second
    // section under the first one's final height, not under the height of the narrow first pass.
    Stack* outer = layout<Stack>({ 0, 0, 200, 10 });
    // Fitting on both stacks passes a changed flow height upwards: from the first flow to the
    // section, and from there to the outer stack.
    outer->setFitToContent(true);
    outer->spacing.spacing = 4;
    Stack* section = layout<Stack>({ 0, 0, 40, 0 }, outer);
    section->setFitToContent(true);
    section->setResizeTypeH(ResizePolicy::kFlexible);
    std::vector<LineFlow*> flows;
    // One flow sits a level deeper, inside the section, and the other directly in the outer stack
    // below it. The second one's y therefore shows which height of the section was used.
    for (KT_ViewControl* parent : { static_cast<KT_ViewControl*>(section), static_cast<KT_ViewControl*>(outer) }) {
        LineFlow* f = layout<LineFlow>({ 0, 0, 40, 0 }, parent);
        f->setResizeTypeH(ResizePolicy::kFlexible);
        f->alignLine = 0;
        for (int i = 0; i < 4; ++i)
            item({ 0, 0, 30, 16 }, f);
        flows.push_back(f);
    }
    // At width 40 four chips would need four lines, 64 high. At width 200 they need 4 * 30 = 120
    // and fit on one line of 16, so the outer stack ends at 16 + 4 + 16 = 36.
    paint(outer);
    // The second round checks the same numbers after another paint: the sizes must have settled in
    // the first one and not drift.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(box(flows[0]).w, 200);
        EXPECT_EQ(box(flows[0]).h, 16);
        EXPECT_EQ(box(section).h, 16);
        EXPECT_EQ(box(flows[1]).y, 16 + 4);
        EXPECT_EQ(box(flows[1]).h, 16);
        EXPECT_EQ(box(outer).h, 36);
        paint(outer);
    }
}

// The fixed items use 30 + 20 of the height 100. The spacer grows from 10 to the 50 left over and
// pushes the last item down to 80.
TEST_F(Layouts, AFlexibleSpacerTakesTheFreeHeight)
{
    Stack* s = layout<Stack>({ 0, 0, 50, 100 });
    item({ 0, 0, 50, 30 }, s);
    auto* spacer = layout<Spacer>({ 0, 0, 50, 10 }, s);
    spacer->setResizeTypeV(ResizePolicy::kFlexible);
    Item* bottom = item({ 0, 0, 50, 20 }, s);
    paint(s);
    EXPECT_EQ(box(spacer).h, 50);
    EXPECT_EQ(box(bottom).y, 80);
}

// A spacer wider than it is high draws a horizontal line, otherwise a vertical one, and the square
// case shows that equal sides count as vertical. The line is 2 thick and is given by its middle,
// so at an edge it lies 1 inside: 20 + 1 = 21 at the start, 30 - 1 = 29 at the end, and 25 in the
// centre.
TEST_F(Layouts, TheSpacerDrawsItsLineAtTheChosenSide)
{
    struct Case {
        KT_Rect bounds;
        int align;
        const char* line;
    } cases[] = {
        { { 10, 20, 100, 10 }, 1, "drawLine 10 25 110 25 2" },
        { { 10, 20, 100, 10 }, 0, "drawLine 10 21 110 21 2" },
        { { 10, 20, 100, 10 }, 2, "drawLine 10 29 110 29 2" },
        { { 10, 20, 10, 10 }, 1, "drawLine 15 20 15 30 2" },
        { { 10, 20, 10, 40 }, 2, "drawLine 19 20 19 60 2" },
    };
    for (const Case& c : cases) {
        // Each case has its own spacer and context, so neither a colour nor a recorded call
        // carries over from the case before.
        Spacer spacer(viewMan.get(), &c.bounds);
        spacer.lineSize = 2;
        spacer.lineAlign = c.align;
        KT_RecordingContext drawn;
        spacer.draw(&drawn);
        EXPECT_EQ(std::count(drawn.calls().begin(), drawn.calls().end(), c.line), 0) << "no line colour";
        // Colour 1 is the line's. Colour 0, the background, stays unset, which is why no fillRect
        // may appear.
        spacer.setColour(colour("Line", 0xff0000ff), 1);
        spacer.draw(&drawn);
        EXPECT_EQ(std::count(drawn.calls().begin(), drawn.calls().end(), c.line), 1) << c.line;
        EXPECT_EQ(std::count_if(drawn.calls().begin(), drawn.calls().end(),
                      [](const std::string& s) { return s.rfind("fillRect", 0) == 0; }),
            0);
    }
}

// Each column's share of the full width 100 is floored before the margins come off: 33 for weight
// 1 of 3, and 66 for weight 2. A column starts 2 into its share and is 4 narrower, so a is at 10 +
// 2 = 12 with width 29, and c at 10 + 33 + 2 = 45 with width 62. The height is 50 - 2 * 3 = 44.
// Weight 0 switches b off and hides it but leaves its box alone.
TEST_F(Layouts, TheWeightedShareFloorsEachColumnAndHidesWeightZero)
{
    Stack* a = layout<Stack>({ 0, 0, 1, 1 });
    Stack* b = layout<Stack>({ 5, 6, 7, 8 });
    Stack* c = layout<Stack>({ 0, 0, 1, 1 });
    // Starts inactive to show that a weight above 0 switches a column on again.
    a->setActive(false);
    for (Stack* s : { a, c })
        paint(s);
    distributeByWeight({ 4, 2, 3 }, { { 1, a }, { 0, b }, { 2, c } }, { 10, 20, 100, 50 });
    EXPECT_TRUE(a->isActive());
    EXPECT_TRUE(a->needsLayout());
    EXPECT_EQ(box(a), (KT_Rect { 12, 23, 29, 44 }));
    EXPECT_FALSE(b->isActive());
    EXPECT_FALSE(b->isVisible(false));
    EXPECT_EQ(box(b), (KT_Rect { 5, 6, 7, 8 }));
    EXPECT_EQ(box(c), (KT_Rect { 45, 23, 62, 44 }));

    // An empty list or weights adding up to 0 change nothing.
    distributeByWeight({ 4, 2, 3 }, { { 0, a } }, { 0, 0, 10, 10 });
    // Here a has weight 0 as b had above, but with a total of 0 the call does nothing, so a is not
    // switched off.
    EXPECT_TRUE(a->isActive());
    distributeByWeight({ 4, 2, 3 }, {}, { 0, 0, 10, 10 });
}

// An inactive child counts like a hidden one: the outer stack neither gives it a place nor paints
// it. Both stacks have a background, so the one missing fillRect can only come from the inactive
// state.
TEST_F(Layouts, AnInactiveLayoutIsNeitherPaintedNorCountedAndKeepsItsBox)
{
    Stack* outer = layout<Stack>({ 0, 0, 100, 100 });
    outer->setColour(colour("Back", 0x102030ff), 0);
    Stack* inner = layout<Stack>({ 3, 4, 20, 20 }, outer);
    inner->setColour(colour("Inner", 0x405060ff), 0);
    inner->setActive(false);
    paint(outer);
    EXPECT_EQ(outer->countVisibleChildren(), 0);
    EXPECT_EQ(box(inner), (KT_Rect { 3, 4, 20, 20 }));
    EXPECT_EQ(std::count(context.calls().begin(), context.calls().end(), "fillRect 3 4 20 20"), 0);
    EXPECT_EQ(std::count(context.calls().begin(), context.calls().end(), "fillRect 0 0 100 100"), 1);
}

TEST_F(Layouts, MarkingReachesNestedLayoutsButNotThoseInsideAPane)
{
    Stack* outer = layout<Stack>({ 0, 0, 100, 100 });
    LineFlow* middle = layout<LineFlow>({ 0, 0, 100, 100 }, outer);
    Stack* deep = layout<Stack>({ 0, 0, 100, 100 }, middle);
    auto* pane = new KT_View_Pane(viewMan.get(), nullptr);
    outer->addControl(pane, -1, false);
    Stack* insidePane = layout<Stack>({ 0, 0, 100, 100 }, pane);
    paint(outer);
    // The list names Base* because the three pointers have different types and a braced list
    // cannot deduce a common one.
    for (Base* l : std::initializer_list<Base*> { outer, middle, deep })
        EXPECT_FALSE(l->needsLayout());
    // Laid out directly to clear its mark whatever the paint did inside the pane. A mark found on
    // it later can then only come from outer->setNeedsLayout().
    insidePane->layout(&context, { 0, 0, 1, 1 });
    ASSERT_FALSE(insidePane->needsLayout());

    outer->setNeedsLayout();
    EXPECT_TRUE(middle->needsLayout());
    EXPECT_TRUE(deep->needsLayout());
    EXPECT_FALSE(insidePane->needsLayout());
}

// Moving a child does not mark its stack, so outside edit mode the child stays at 33. In edit mode
// the next paint puts it back to 0 without a mark, and once edit mode is left the move lasts
// again.
TEST_F(Layouts, InEditModeEveryVisibleLayoutIsArrangedOnEveryPaint)
{
    Stack* s = layout<Stack>({ 0, 0, 100, 100 });
    Item* c = item({ 0, 0, 10, 10 }, s);
    paint(s);
    ASSERT_EQ(box(c).y, 0);
    c->moveBy(false, false, 0, 33);
    paint(s);
    EXPECT_EQ(box(c).y, 33) << "not marked, not arranged";
    s->setEditState(KT_ViewControl::kEditMode);
    paint(s);
    EXPECT_EQ(box(c).y, 0);
    s->setEditState(0);
    c->moveBy(false, false, 0, 33);
    paint(s);
    EXPECT_EQ(box(c).y, 33);
    // An edit of the layout itself marks it.
    s->addEditUndo("Move", 1, false, false);
    EXPECT_TRUE(s->needsLayout());
}

// The item is centred in the stack at (100 - 10) / 2 = 45, so the point 50, 5 hits it and 50, 50
// hits only the empty part of the stack. Outside edit mode that part gives null when the stack is
// asked directly, and the control behind when the search starts there. In edit mode the layout and
// the spacer answer for themselves, so that they can be picked.
TEST_F(Layouts, OutsideEditModeClicksGoThroughLayoutsAndSpacers)
{
    TestControl* behind = make({ 0, 0, 300, 300 });
    Stack* s = layout<Stack>({ 0, 0, 100, 100 }, behind);
    Item* child = item({ 0, 0, 10, 10 }, s);
    auto* spacer = layout<Spacer>({ 200, 200, 20, 20 }, behind);
    paint(s);
    ASSERT_EQ(box(child), (KT_Rect { 45, 0, 10, 10 }));
    EXPECT_EQ(behind->findControlAt({ 50, 5 }, false, nullptr), child);
    EXPECT_EQ(behind->findControlAt({ 50, 50 }, false, nullptr), behind);
    EXPECT_EQ(s->findControlAt({ 50, 50 }, false, nullptr), nullptr);
    EXPECT_EQ(spacer->findControlAt({ 210, 210 }, false, nullptr), nullptr);
    s->setEditState(KT_ViewControl::kEditMode);
    spacer->setEditState(KT_ViewControl::kEditMode);
    EXPECT_EQ(s->findControlAt({ 50, 50 }, false, nullptr), s);
    EXPECT_EQ(spacer->findControlAt({ 210, 210 }, false, nullptr), spacer);
}

TEST_F(Layouts, ContainerLayoutsDrawGraphicColourAndBorder)
{
    Stack* s = layout<Stack>({ 1, 2, 30, 40 });
    KT_RecordingContext drawn;
    s->draw(&drawn);
    EXPECT_TRUE(drawn.calls().empty());
    s->setColour(colour("Back", 0x102030ff), 0);
    s->setColour(colour("Edge", 0x405060ff), 1);
    s->draw(&drawn);
    // Only the shapes are kept, so other recorded calls do not matter. Their order does: the fill
    // comes first, because drawn later it would cover the inner half of the border.
    std::vector<std::string> shapes;
    for (const std::string& call : drawn.calls())
        if (call.rfind("fillRect", 0) == 0 || call.rfind("strokeRect", 0) == 0)
            shapes.push_back(call);
    EXPECT_EQ(shapes, (std::vector<std::string> { "fillRect 1 2 30 40", "strokeRect 1 2 30 40 2" }));
}

// Line flow ------------------------------------------------------------------------------------------

TEST_F(Layouts, ALineFlowFillsLinesAndSetsItsHeight)
{
    // Three items of 30 with two gaps of 5 use exactly the width 100, and an exact fit still stays
    // on the line. The height of 5 given here is replaced by that of the lines.
    LineFlow* f = layout<LineFlow>({ 10, 20, 100, 5 });
    f->itemSpacing = 5;
    f->alignLine = 0;
    f->alignItemV = 0;
    std::vector<Item*> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(item({ 0, 0, 30, 16 }, f));
    paint(f);
    EXPECT_EQ(box(items[0]).x, 10);
    EXPECT_EQ(box(items[1]).x, 45);
    EXPECT_EQ(box(items[2]).x, 80);
    EXPECT_EQ(box(f).h, 16);

    // The fourth item does not fit any more and opens a second line directly below the first, at
    // 20 + 16 = 36. The height grows to 32 and the width is never changed.
    items.push_back(item({ 0, 0, 30, 16 }, f));
    paint(f);
    EXPECT_EQ(box(items[3]).x, 10);
    EXPECT_EQ(box(items[3]).y, 36);
    EXPECT_EQ(box(f).h, 32);
    EXPECT_EQ(box(f).w, 100);
}

TEST_F(Layouts, LineFlowAlignsLinesAndItems)
{
    LineFlow* f = layout<LineFlow>({ 0, 0, 100, 5 });
    f->itemSpacing = 5;
    Item* a = item({ 0, 0, 30, 11 }, f);
    Item* hidden = item({ 3, 3, 30, 11 }, f);
    hidden->setVisible(false, -1, false);
    Item* b = item({ 0, 0, 30, 16 }, f);
    paint(f);
    // Used width 65: centred lines start nearest(17.5) = 18 in; an 11-high item sits 3 down.
    EXPECT_EQ(box(a).x, 18);
    EXPECT_EQ(box(a).y, 3);
    EXPECT_EQ(box(b).x, 53);
    EXPECT_EQ(box(hidden), (KT_Rect { 3, 3, 30, 11 }));
    // Value 2 aligns to the far side: the line starts at 100 - 65 = 35 and the lower item sits 16
    // - 11 = 5 down, at the bottom of its line.
    f->alignLine = 2;
    f->alignItemV = 2;
    f->setNeedsLayout();
    paint(f);
    EXPECT_EQ(box(a).x, 35);
    EXPECT_EQ(box(a).y, 5);
}

TEST_F(Layouts, ALineFlowWithNothingToPlaceCollapses)
{
    LineFlow* empty = layout<LineFlow>({ 0, 0, 100, 50 });
    paint(empty);
    EXPECT_EQ(box(empty).h, 0);
    // Half a unit of width is too little to place anything, so the height becomes 0 and the item
    // keeps its box. In a usable width, an item that is too wide would get a line of its own.
    LineFlow* narrow = layout<LineFlow>({ 0, 0, 0.5f, 50 });
    Item* c = item({ 7, 8, 10, 10 }, narrow);
    paint(narrow);
    EXPECT_EQ(box(narrow).h, 0);
    EXPECT_EQ(box(c), (KT_Rect { 7, 8, 10, 10 }));
}

TEST_F(Layouts, AnItemWiderThanTheLineFlowTakesALineOfItsOwn)
{
    LineFlow* f = layout<LineFlow>({ 0, 0, 100, 5 });
    f->alignLine = 0;
    Item* a = item({ 0, 0, 30, 16 }, f);
    Item* wide = item({ 0, 0, 150, 16 }, f);
    Item* c = item({ 0, 0, 30, 16 }, f);
    paint(f);
    EXPECT_EQ(box(a).y, 0);
    EXPECT_EQ(box(wide).y, 16);
    EXPECT_EQ(box(wide).x, 0);
    EXPECT_EQ(box(c).y, 32);
    EXPECT_EQ(box(f).h, 48);

    // In mode 1 the first two items form a pair 180 wide, which is more than 100 but still gets a
    // line. The third has no partner and adds no line, so the height is 16 and not 32.
    f->lineFlowMode = 1;
    f->setNeedsLayout();
    paint(f); // a wide pair alone on its line, and the pass ends
    EXPECT_EQ(box(f).h, 16);
}

// The items of a pair touch, and itemSpacing applies only between pairs: 0 and 20, then 40 + 5 =
// 45 and 65.
TEST_F(Layouts, PairsStayTogetherAndALastItemWithoutPartnerStays)
{
    LineFlow* f = layout<LineFlow>({ 0, 0, 200, 5 });
    f->lineFlowMode = 1;
    f->alignLine = 0;
    f->itemSpacing = 5;
    std::vector<Item*> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(item({ 1, 1, 20, 16 }, f));
    // Moved away first, so that its final x of 1 + 90 = 91 cannot be mistaken for a place the flow
    // gave it.
    items[4]->moveBy(false, false, 90, 90);
    paint(f);
    EXPECT_EQ(box(items[0]).x, 0);
    EXPECT_EQ(box(items[1]).x, 20);
    EXPECT_EQ(box(items[2]).x, 45);
    EXPECT_EQ(box(items[3]).x, 65);
    EXPECT_EQ(box(items[4]).x, 91) << "no partner: not placed";
    EXPECT_EQ(box(f).h, 16);

    // An invisible first item passes over its whole pair.
    items[0]->setVisible(false, -1, false);
    // Visible, but its partner is not, so the flow leaves it at 20 + 33 = 53. The next pair moves
    // up to the start of the line.
    items[1]->moveBy(false, false, 33, 0);
    f->setNeedsLayout();
    paint(f);
    EXPECT_EQ(box(items[2]).x, 0);
    EXPECT_EQ(box(items[1]).x, 53);
}

// The shift moves all children by the same amount, so that the first one lands at the flow's
// corner plus the margins: 50 + 4 and 60 + 2. The second keeps its distance of 30 and comes to 84.
// Arranging does not add the margins, so after the next paint the first child is at 50, 60.
TEST_F(Layouts, ShiftingALineFlowPutsItsFirstChildAtTheMargins)
{
    LineFlow* f = layout<LineFlow>({ 0, 0, 100, 5 });
    f->alignLine = 0;
    f->marginH = 4;
    f->marginV = 2;
    Item* a = item({ 0, 0, 30, 16 }, f);
    Item* b = item({ 0, 0, 30, 16 }, f);
    paint(f);
    static_cast<KT_ViewControl*>(f)->moveBy(false, false, 50, 60);
    a->moveBy(false, false, -50, -60);
    b->moveBy(false, false, -50, -60);
    f->shiftChildrenToOrigin();
    EXPECT_EQ(box(a).x, 54);
    EXPECT_EQ(box(a).y, 62);
    EXPECT_EQ(box(b).x, 84);
    f->setNeedsLayout();
    paint(f);
    EXPECT_EQ(box(a).x, 50);
    EXPECT_EQ(box(a).y, 60);
}
