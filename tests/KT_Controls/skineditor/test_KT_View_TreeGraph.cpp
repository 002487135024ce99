// The tree graph over a small skin: which controls it lists, the eye paint,
// selection through the view manager and the sibling reorder.

#include "SkinFixture.h"

#include "KT_View_TreeGraph.h"

namespace {

// Joins the children's names with single spaces in sibling order, such as "b a c d", so one string
// comparison checks a whole reorder. A parent without children gives an empty string.
std::string names(KT_ViewControl* parent)
{
    std::string out;
    for (KT_ViewControl* c = parent->firstChildControl(); c; c = c->nextControl())
        out += std::string(out.empty() ? "" : " ") + c->getName();
    return out;
}

} // namespace

class TreeGraph : public SkinFixture {
protected:
    void SetUp() override
    {
        SkinFixture::SetUp();
        // The height of 224 is a header of 24 and five rows of 40. The four controls leave the
        // fifth row empty for presses below the list. The view goes under top and the controls
        // under root, so the graph does not list itself.
        view = place<KT_View_TreeGraph>({ 600, 0, 300, 224 }, top);
        view->setName("*i*TreeView");
        for (const char* name : { "a", "b", "c", "d" })
            make<TestControl>({ 10, 10, 50, 50 }, root)->setName(name);
        viewMan->setEditMode(true);
    }
    KT_ViewControl* named(const char* name)
    {
        // Null when root has no control of that name; the tests use the result directly, so they
        // ask only for names they have set up.
        return dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(root, name));
    }
    // Window y of a point in a row; the view starts at y 0. Row 2 at fraction 0.25 is 24 + 40 *
    // 2.25 = 114, in its upper half.
    float rowY(int i, float fraction = 0.5f) const { return 24 + 40 * (float(i) + fraction); }
    KT_ViewControl* at(int row)
    {
        int depth = 0;
        // This y counts from below the header, unlike rowY: row 1 is asked for with 60, not 84.
        return view->controlAtRow(depth, 40 * float(row) + 20);
    }
    KT_View_TreeGraph* view = nullptr;
};

TEST_F(TreeGraph, ListsTheRootViewsRunTimeVisibleChildren)
{
    // A control hidden at run time takes no row, so "c" and "d" each move up by one.
    named("b")->setVisible(false, -1, false);
    named("c")->setEditState(named("c")->getEditState() | KT_ViewControl::kEditExcluded);
    EXPECT_EQ(view->getOpenLevel(), root);
    EXPECT_EQ(at(0), named("a"));
    EXPECT_EQ(at(1), named("c")); // hidden only in the editor: listed (with the "empty" eye)
    EXPECT_EQ(at(2), named("d"));
    EXPECT_EQ(at(3), nullptr);
}

TEST_F(TreeGraph, EyeColumnPaintHidesEveryControlPassed)
{
    // x 610 is 10 pixels into the view, inside the eye column. The drag then stops at each row in
    // turn, and "d" is never reached.
    EXPECT_TRUE(view->mouseDown({ 610, rowY(0) }, 0));
    view->mouseDrag({ 610, rowY(1) }, 0);
    view->mouseDrag({ 610, rowY(2) }, 0);
    view->mouseUp({ 610, rowY(2) }, 0);
    for (const char* name : { "a", "b", "c" })
        EXPECT_TRUE(named(name)->getEditState() & KT_ViewControl::kEditExcluded) << name;
    EXPECT_FALSE(named("d")->getEditState() & KT_ViewControl::kEditExcluded);
}

TEST_F(TreeGraph, ClicksSelectThroughTheViewManager)
{
    // x 750 lies between the eye column on the left and the open column on the right, so the press
    // selects.
    EXPECT_TRUE(view->mouseDown({ 750, rowY(1) }, 0));
    view->mouseUp({ 750, rowY(1) }, 0);
    EXPECT_TRUE(named("b")->isSelected());
    // Shift keeps "b" and adds "c"; the drag extends the selection to "d" although it passes no
    // modifier itself. The plain press on row 0 afterwards replaces all three.
    EXPECT_TRUE(view->mouseDown({ 750, rowY(2) }, KT_ViewControl::kModShift));
    view->mouseDrag({ 750, rowY(3) }, 0);
    view->mouseUp({ 750, rowY(3) }, 0);
    EXPECT_TRUE(named("b")->isSelected());
    EXPECT_TRUE(named("c")->isSelected());
    EXPECT_TRUE(named("d")->isSelected());
    EXPECT_TRUE(view->mouseDown({ 750, rowY(0) }, 0));
    view->mouseUp({ 750, rowY(0) }, 0);
    EXPECT_TRUE(named("a")->isSelected());
    EXPECT_FALSE(named("b")->isSelected());
    // Below the last row: no deselection, no capture.
    EXPECT_FALSE(view->mouseDown({ 750, 220 }, 0));
    EXPECT_TRUE(named("a")->isSelected());
}

TEST_F(TreeGraph, ADropReordersSiblingsOnly)
{
    struct Case {
        int from, to;
        float fraction;
        const char* order;
    };
    // The half of the target row decides the side: "a" dropped on "c" goes before it at 0.25 and
    // after it at 0.75.
    const Case cases[] = {
        { 0, 2, 0.25f, "b a c d" },
        { 0, 2, 0.75f, "b c a d" },
        { 3, 0, 0.25f, "d a b c" },
        { 1, 1, 0.75f, "a b c d" }, // on itself: nothing moves
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.order);
        // Moving each name to the end in turn restores "a b c d" whatever order the previous case
        // left.
        for (const char* name : { "a", "b", "c", "d" })
            named(name)->makeLast();
        ASSERT_TRUE(view->mouseDown({ 750, rowY(k.from) }, 0));
        view->mouseDrag({ 750, rowY(k.to, k.fraction) }, 0);
        view->mouseUp({ 750, rowY(k.to, k.fraction) }, 0);
        EXPECT_EQ(names(root), k.order);
        EXPECT_EQ(view->getDraggedControl(), nullptr);
    }
}

TEST_F(TreeGraph, OpenColumnAndHeaderWalkTheLevels)
{
    KT_ViewControl* group = named("b");
    make<TestControl>({ 20, 20, 10, 10 }, group)->setName("inner");
    // x 890 is 10 pixels from the right edge, in the open column: the press makes "b" the listed
    // level and returns false.
    EXPECT_FALSE(view->mouseDown({ 890, rowY(1) }, 0));
    EXPECT_EQ(view->getOpenLevel(), group);
    EXPECT_EQ(at(0), named("inner"));
    // y 10 is within the 24 pixel header, where a press goes back up to the parent level.
    EXPECT_FALSE(view->mouseDown({ 750, 10 }, 0));
    EXPECT_EQ(view->getOpenLevel(), root);
}
