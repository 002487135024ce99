/*
 * Builds small trees of controls and checks how they move, show, find, colour and name themselves.
 * The rectangles given to make are absolute, also for a child passed with its parent, so the
 * expected numbers can be worked out directly from the literals. Hit tests and extents change with
 * edit mode, which is why those tests ask the same question before and after switching it on.
 * Selection and renaming also go through the view manager, which holds the head of the selection
 * and receives the message that ends a rename.
 */
#include "ViewFixture.h"

#include "KT_Colour.h"

#include <cstring>

using Geometry = ViewFixture;

TEST_F(Geometry, ChangeBoundsKeepsAMinimumOfSixAndMoveByTakesTheSubtreeOnly)
{
    TestControl* control = make({ 0, 0, 10, 10 });
    // A width of 10 with -8 added would be 2, so the result is held at 6. The unchanged x shows
    // that the left edge does not move to make up the difference.
    control->changeBounds(false, 0, 0, -8, 0);
    EXPECT_FLOAT_EQ(control->getPosition()->w, 6);
    EXPECT_FLOAT_EQ(control->getPosition()->x, 0);

    TestControl* parent = make({ 100, 100, 50, 50 });
    TestControl* child = make({ 110, 110, 10, 10 }, parent);
    TestControl* grandChild = make({ 112, 112, 4, 4 }, child);
    TestControl* sibling = make({ 200, 100, 10, 10 });
    // Since positions are absolute, a move has to be added at every depth: the grandchild goes
    // from 112 to 117. The sibling at 200 has no link to the parent and must stay.
    parent->moveBy(false, false, 5, 0);
    EXPECT_FLOAT_EQ(parent->getPosition()->x, 105);
    EXPECT_FLOAT_EQ(child->getPosition()->x, 115);
    EXPECT_FLOAT_EQ(grandChild->getPosition()->x, 117);
    EXPECT_FLOAT_EQ(sibling->getPosition()->x, 200);
}

TEST_F(Geometry, ChildrenGivenRelativeBecomeAbsolute)
{
    TestControl* parent = make({ 100, 50, 50, 50 });
    // Created without make, so that addControl is the call that turns the relative rectangle into
    // an absolute one: 100 + 10 and 50 + 5.
    auto* child = new TestControl(viewMan.get(), { 10, 5, 10, 10 });
    parent->addControl(child, 1, true);
    EXPECT_EQ(*child->getPosition(), (KT_Rect { 110, 55, 10, 10 }));
    EXPECT_FLOAT_EQ(child->getRelativeX(), 10);
    EXPECT_EQ(child->getLayerMask(), 1);
    EXPECT_TRUE(child->isVisible(false));
}

TEST_F(Geometry, VisibilityFollowsLayersAndReachesEveryChild)
{
    TestControl* parent = make({ 0, 0, 50, 50 });
    TestControl* a = make({ 0, 0, 10, 10 }, parent);
    TestControl* b = make({ 10, 0, 10, 10 }, parent);
    parent->setLayerMask(1);
    // Read after setLayerMask, so that only redraw requests from the setVisible call below are
    // counted.
    const int before = viewMan->getInvalidateCount();
    // The control sits on layer 1, so hiding layer 2 leaves it visible, but the call still has to
    // invalidate.
    parent->setVisible(false, 2, false);
    EXPECT_TRUE(parent->isVisible(false));
    EXPECT_GT(viewMan->getInvalidateCount(), before);

    // Hidden by its own call first, with -1 covering all layer bits. Showing the parent later must
    // bring back even a child that was hidden separately.
    b->setVisible(false, -1, false);
    parent->setVisible(false, 1, false);
    EXPECT_FALSE(a->isVisible(false));
    parent->setVisible(true, 1, false);
    EXPECT_TRUE(a->isVisible(false));
    EXPECT_TRUE(b->isVisible(false));

    // Excluded from interaction: visible, but not for clicks.
    a->setEditState(KT_ViewControl::kEditExcluded);
    EXPECT_TRUE(a->isVisible(false));
    EXPECT_FALSE(a->isVisible(true));
}

TEST_F(Geometry, ExtentTakesTheChildrenOnlyInEditMode)
{
    TestControl* pane = make({ 0, 0, 50, 50 });
    make({ 40, 40, 30, 30 }, pane);
    KT_Rect extent;
    pane->getExtent(extent, false);
    EXPECT_EQ(extent, (KT_Rect { 0, 0, 50, 50 }));
    pane->setEditMode(true);
    pane->getExtent(extent, false);
    // The child spans 40 to 70 on both axes; joined with the pane's 0 to 50 this gives 0 to 70.
    EXPECT_EQ(extent, (KT_Rect { 0, 0, 70, 70 }));
}

TEST_F(Geometry, HitTestsPreferHigherZOrderThenTheLaterSibling)
{
    TestControl* root = make({ 0, 0, 200, 200 });
    TestControl* a = make({ 0, 0, 50, 50 }, root);
    TestControl* b = make({ 20, 20, 50, 50 }, root);
    // The point lies in a (0 to 50) and in b (20 to 70). With equal z-order the later sibling b
    // wins, until a is raised to 2.
    EXPECT_EQ(root->findControlAt({ 30, 30 }, false, nullptr), b);
    a->setZOrder(2);
    EXPECT_EQ(root->findControlAt({ 30, 30 }, false, nullptr), a);
    EXPECT_EQ(root->findControlAt({ 60, 60 }, false, nullptr), b);
    EXPECT_EQ(root->findControlAt({ 150, 150 }, false, nullptr), root);
    EXPECT_EQ(root->findControlAt({ 300, 300 }, false, nullptr), nullptr);

    // A child lying outside its parent is reached only in edit mode.
    TestControl* outside = make({ 250, 250, 10, 10 }, a);
    EXPECT_EQ(root->findControlAt({ 255, 255 }, false, nullptr), nullptr);
    root->setEditMode(true);
    EXPECT_EQ(root->findControlAt({ 255, 255 }, false, nullptr), outside);
}

TEST_F(Geometry, IntersectsFindsTheDeepestOverlap)
{
    TestControl* root = make({ 0, 0, 200, 200 });
    TestControl* child = make({ 10, 10, 20, 20 }, root);
    EXPECT_EQ(root->intersects({ 25, 25, 5, 5 }, false), child);
    EXPECT_EQ(root->intersects({ 100, 100, 5, 5 }, false), root);
    EXPECT_EQ(root->intersects({ 300, 300, 5, 5 }, false), nullptr);
}

TEST_F(Geometry, ColourSlotsStartFromTheDefaultsAndPassBetweenSelectedControls)
{
    viewMan->addColour(new KT_Colour(viewMan.get(), "defaultBack", 0x102030FF));
    TestControl* a = make({ 0, 0, 10, 10 });
    TestControl* b = make({ 20, 0, 10, 10 });
    ASSERT_NE(a->getColour(0), nullptr);
    EXPECT_STREQ(a->getColour(0)->getName(), "defaultBack");
    EXPECT_EQ(a->getColour(1), nullptr);

    auto* red = new KT_Colour(viewMan.get(), "red", 0xFF0000FF);
    viewMan->addColour(red);
    {
        LogCapture log;
        // Slots 0 and 1 exist here, so index 2 is refused with a log line, and slot 0 keeps its
        // colour.
        a->setColour(red, 2);
        EXPECT_NE(log.take().find("Error! Index out of bounds in KT_ViewControl::setColour"), std::string::npos);
    }
    EXPECT_STREQ(a->getColour(0)->getName(), "defaultBack");

    a->setEditState(KT_ViewControl::kEditSelected);
    b->setEditState(KT_ViewControl::kEditSelected);
    // The selection is a chain: the view manager holds the head a, and a points on to b. Setting a
    // colour on a therefore reaches b too.
    a->setNextSelected(b);
    viewMan->setEditSelection(a);
    a->setColour(red, 1);
    EXPECT_EQ(a->getColour(1), red);
    EXPECT_EQ(b->getColour(1), red);
    a->setNextSelected(nullptr);
    viewMan->setEditSelection(nullptr);
}

TEST_F(Geometry, RenamingRestoresShortAndTakenNames)
{
    TestControl* root = make({ 0, 0, 100, 100 });
    TestControl* knob = make({ 0, 0, 10, 10 }, root);
    TestControl* other = make({ 20, 0, 10, 10 }, root);
    knob->setName("Knob");
    other->setName("Other");
    knob->setEditMode(true);
    struct Case {
        const char* typed;
        const char* kept;
        bool message;
    };
    for (const Case& c : { Case { "ab", "Knob", false }, Case { "Other", "Knob", true },
             Case { "Cutoff", "Cutoff", false } }) {
        KT_ViewControl::beginRenaming(knob);
        // Writes into the control's own name buffer, so the old name is already overwritten when
        // the message arrives. That is why beginRenaming has to run first: a refused name must
        // still be put back.
        std::snprintf(const_cast<char*>(knob->getName()), 32, "%s", c.typed);
        testing::internal::CaptureStdout();
        viewMan->sendMessage(0, KT_ViewControl::kMessageRenameEnded, 0, const_cast<char*>(knob->getName()));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_STREQ(knob->getName(), c.kept) << c.typed;
        EXPECT_EQ(out.find("A Control called Other already exists!") != std::string::npos, c.message) << c.typed;
        // Puts the name back after the accepted row, so that each row starts from "Knob".
        knob->setName("Knob");
    }
}
