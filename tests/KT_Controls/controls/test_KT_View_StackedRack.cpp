// Stacked racks: keys of names, finding items, the layout with margins and spacing, animated changes of
// the items (slides in and out, the anchor and the scroll view following it), the direction and its
// property line, visibility; and the scroll view the rack sits in.

#include "KT_View_StackedRack.h"

#include "KT_Animation.h"
#include "KT_ViewMan.h"
#include "KT_View_Pane.h"
#include "KT_View_Property.h"
#include "KT_View_ScrollView.h"

#include "RackFixture.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

TEST(StackedRackKeys, TheKeyIsTheLastWordOrTheLastTwoWhenTheLastIsOneCharacter)
{
    // A one-character last word brings in the word before it only when another space stands ahead
    // of that word. With a single space the key is the text before it, so "Delay X" gives "Delay"
    // and " X" an empty key. A trailing space leaves an empty last word, and a name without spaces
    // is its own key.
    const std::pair<const char*, const char*> cases[] = {
        { "Rack Delay", "Delay" },
        { "Delay", "Delay" },
        { "Mod Delay X", "Delay X" },
        { "Delay X", "Delay" },
        { "A B C", "B C" },
        { "Delay ", "" },
        { " X", "" },
        { "", "" },
        { "X", "X" },
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(KT_View_StackedRack::itemKey(name), key) << '\'' << name << '\'';
}

// Gives each test a rack whose animations run on a clock the test moves by hand. A test builds the
// rack, adds named children, and calls setItems with their keys; only then do those children
// become items with a place.
class StackedRacks : public RackFixture {
protected:
    void SetUp() override
    {
        RackFixture::SetUp();
        // The clock reads the fixture's own counter, so time stands still until a test advances
        // it, and results do not depend on how fast the machine is.
        viewMan->getAnimationManager().setClock([this] { return KT::Animation::Clock::time_point {} + now; });
    }
    /** A stacked rack in a parent of that size, the direction vertical. */
    void build(KT_ViewControl* parent)
    {
        // The parent's position is used as it is, not reset to the origin, since positions of
        // parent and child are in the same coordinates.
        const KT_Rect* p = parent->getPosition();
        const KT_Rect bounds { p->x, p->y, p->w, p->h };
        rack = new KT_View_StackedRack(viewMan.get(), &bounds);
        parent->addControl(rack, -1, false);
        rack->setDirection(KT_View_StackedRack::kVertical);
        rack->setVisible(true, -1, false);
        rack->setEditState(0);
    }
    // Adds a child 100 wide but does not make it an item: it stays out of the layout until
    // setItems finds it by the key of its name.
    TestControl* item(const char* name, float height)
    {
        auto* c = new TestControl(viewMan.get(), { 0, 0, 100, height });
        c->setName(name);
        c->setEditState(0);
        rack->addControl(c, -1, false);
        return c;
    }
    /** Runs the animations to their ends, finished functions included. */
    void runAnimations()
    {
        // Several updates instead of one long one give an animation that starts in the course of
        // an update later ones to run in.
        for (int i = 0; i < 3; ++i) {
            now += std::chrono::milliseconds(250);
            viewMan->getAnimationManager().update();
        }
    }
    // The place within the rack. Taking off the rack's own position keeps the expected numbers the
    // same wherever the parent stands and however far the rack is scrolled.
    vec2 rel(const KT_ViewControl* c) const
    {
        const KT_Rect* p = c->getPosition();
        return { p->x - rack->getPosition()->x, p->y - rack->getPosition()->y };
    }

    std::chrono::milliseconds now { 0 };
    KT_View_StackedRack* rack = nullptr;
};

TEST_F(StackedRacks, ItemsStandAfterTheMarginsWithTheSpacingAndTheRackHoldsThem)
{
    auto* parent = rootPane({ 20, 30, 200, 100 });
    build(parent);
    auto* a = item("Rack Delay", 50);
    auto* b = item("Rack Chorus", 60);
    auto* c = item("Rack Reverb", 70);
    rack->setItems({ "Delay", "Chorus", "Reverb" }, KT_View_StackedRack::Immediate);
    EXPECT_EQ(viewMan->getAnimationManager().getNumRunning(), 0u); // the size is set at once: its animation has ended
    // The margin and the spacing are both 8: the first item is at 8, the second at 8 + 50 + 8 =
    // 66, the third at 66 + 60 + 8 = 134.
    const std::pair<TestControl*, float> places[] = { { a, 8 }, { b, 66 }, { c, 134 } };
    for (const auto& [control, y] : places) {
        EXPECT_FLOAT_EQ(rel(control).x, 8);
        EXPECT_FLOAT_EQ(rel(control).y, y);
        EXPECT_TRUE(control->isVisible(false));
    }
    // The last item ends at 204, and the margin after it makes 212, more than the parent's 100.
    EXPECT_FLOAT_EQ(rack->getPosition()->h, 212);

    // In a taller parent the rack is never shorter than it.
    auto* tall = rootPane({ 300, 0, 200, 300 });
    build(tall);
    item("Rack Delay", 50);
    item("Rack Chorus", 60);
    item("Rack Reverb", 70);
    rack->setItems({ "Delay", "Chorus", "Reverb" }, KT_View_StackedRack::Immediate);
    // The items need only 212 here, so the parent's height decides.
    EXPECT_FLOAT_EQ(rack->getPosition()->h, 300);
}

TEST_F(StackedRacks, AnItemThatIsNotVisibleTakesNoRoom)
{
    build(rootPane({ 0, 0, 200, 100 }));
    item("A", 50);
    auto* b = item("B", 60);
    auto* c = item("C", 70);
    rack->setItems({ "A", "B", "C" }, KT_View_StackedRack::Immediate);
    b->setVisible(false, -1, false);
    // The direction stays the same; the message serves to make the rack lay out its items again
    // after B was hidden.
    rack->receiveMessage(nullptr, KT_View_StackedRack::kMessageDirection, KT_View_StackedRack::kVertical, nullptr);
    runAnimations();
    // C moves up to where B was, 8 + 50 + 8, with no gap or doubled spacing left behind.
    EXPECT_FLOAT_EQ(rel(c).y, 66);
}

TEST_F(StackedRacks, ChangedItemsSlideInAndOutAndTheScrollViewFollowsTheSingleNewcomer)
{
    const KT_Rect viewBounds { 0, 0, 216, 100 };
    auto* scroll = new KT_View_ScrollView(viewMan.get(), &viewBounds);
    viewMan->addControl(scroll, nullptr);
    scroll->setVisible(true, -1, false);
    scroll->setEditState(0);
    build(scroll);
    scroll->setupFinished();
    // Makes the rack take its size from the scroll view: 216 less the 16 of the bar beside it
    // leaves 200.
    rack->receiveMessage(nullptr, KT_ViewControl::kMessagePreferencesChanged, 0, nullptr);
    EXPECT_FLOAT_EQ(rack->getPosition()->w, 200); // the scroll view's visible rectangle
    auto* a = item("A", 50);
    auto* b = item("B", 50);
    auto* c = item("C", 50);
    auto* d = item("D", 60);
    rack->setItems({ "A", "B", "C" }, KT_View_StackedRack::Immediate);
    rack->setVisible(true, -1, false); // hides the children that are not items
    EXPECT_FALSE(d->isVisible(false));
    // Three items of 50, two spacings and two margins: 150 + 16 + 16. The rack reports this to the
    // scroll view, whose bar then knows the length of the content.
    EXPECT_FLOAT_EQ(scroll->getScrollBar().getContentSize(), 182);

    // B leaves and D is new, while A and C stay. D is the only newcomer, which makes it the anchor
    // that the scroll view follows.
    rack->setItems({ "A", "C", "D" }, KT_View_StackedRack::SlideLeft);
    const float W = rack->getPosition()->w;
    EXPECT_FLOAT_EQ(rel(d).x, 8 + W); // starts W to the right of its place
    EXPECT_FLOAT_EQ(rel(d).y, 124);
    EXPECT_TRUE(d->isVisible(false));
    // An item on its way out is kept in a list of its own, since it must stay visible until its
    // slide has ended.
    EXPECT_EQ(rack->getRemovedItems(), KT_View_StackedRack::ControlList { b });
    // Stops partway through the slide, to catch B while it has left its place but is not yet
    // hidden.
    now += std::chrono::milliseconds(100);
    viewMan->getAnimationManager().update();
    EXPECT_TRUE(b->isVisible(false)); // still sliding out
    EXPECT_LT(rel(b).x, 8);
    runAnimations();
    EXPECT_FALSE(b->isVisible(false));
    // B ends one rack width to the left of its place, at 8 - 200 = -192, and is hidden only then.
    EXPECT_FLOAT_EQ(rel(b).x, 8 - W);
    EXPECT_FLOAT_EQ(rel(a).y, 8);
    // C has closed the gap that B left, going from 124 to 66, and D takes the place after it.
    EXPECT_FLOAT_EQ(rel(c).y, 66);
    EXPECT_FLOAT_EQ(rel(d).x, 8);
    EXPECT_FLOAT_EQ(rel(d).y, 124);
    // D, the anchor, lay below the visible 100 pixels: the view scrolled towards it, as far as the
    // content (192) less the usable length (97) lets it.
    EXPECT_FLOAT_EQ(scroll->getScrollBar().getPosition(), 95);
}

TEST_F(StackedRacks, TwoNewcomersHaveNoAnchorAndDoNotScroll)
{
    const KT_Rect viewBounds { 0, 0, 216, 100 };
    auto* scroll = new KT_View_ScrollView(viewMan.get(), &viewBounds);
    viewMan->addControl(scroll, nullptr);
    scroll->setVisible(true, -1, false);
    build(scroll);
    scroll->setupFinished();
    for (const char* name : { "A", "B", "C", "D" })
        item(name, 50);
    rack->setItems({ "A", "B" }, KT_View_StackedRack::Immediate);
    // C and D arrive together, so neither is the single newcomer. The content is now 240 long
    // against 100 visible, so the view has room to scroll and stays at 0 for want of an anchor.
    rack->setItems({ "A", "B", "C", "D" }, KT_View_StackedRack::Default);
    runAnimations();
    EXPECT_FLOAT_EQ(scroll->getScrollBar().getPosition(), 0);
}

TEST_F(StackedRacks, TheSameKeysTwiceRunOneLayout)
{
    build(rootPane({ 0, 0, 200, 100 }));
    auto* a = item("A", 50);
    rack->setItems({ "A" }, KT_View_StackedRack::Immediate);
    // Moves the item out of place on purpose: if the same keys started another layout, it would
    // return to 8 instead of staying at 13.
    a->moveBy(false, false, 5, 5);
    rack->setItems({ "A" }, KT_View_StackedRack::Default);
    runAnimations();
    EXPECT_FLOAT_EQ(rel(a).x, 13);
    // A misplaced second item is put back by the check of the places.
    auto* b = item("B", 50);
    rack->setItems({ "A", "B" }, KT_View_StackedRack::Immediate);
    // B now stands at 69 instead of 66, which is the kind of difference the following call looks
    // for.
    b->moveBy(false, false, 0, 3);
    rack->relayoutIfMisplaced();
    runAnimations();
    EXPECT_FLOAT_EQ(rel(b).y, 66);
}

TEST_F(StackedRacks, AMissingKeyIsLoggedAndLeftOut)
{
    build(rootPane({ 0, 0, 200, 100 }));
    auto* a = item("Rack Delay", 50);
    LogCapture log;
    EXPECT_EQ(rack->findItem("Nope"), nullptr);
    // The unknown key is skipped and the ones after it are still used, so the rack ends up with
    // one item and no empty entry.
    rack->setItems({ "Nope", "Delay" }, KT_View_StackedRack::Immediate);
    const std::string text = log.take();
    EXPECT_NE(text.find("ERROR: KT_View_StackedRack::findItem('Nope') failed."), std::string::npos);
    EXPECT_EQ(rack->getItems(), KT_View_StackedRack::ControlList { a });
}

TEST_F(StackedRacks, ADeletedItemIsDroppedFromTheItems)
{
    build(rootPane({ 0, 0, 200, 100 }));
    auto* a = item("A", 50);
    item("B", 50);
    rack->setItems({ "A", "B" }, KT_View_StackedRack::Immediate);
    // The control is taken out of its parent before it is deleted. The rack must forget it as
    // well, or its list of items would hold a dangling pointer.
    a->remove();
    delete a;
    ASSERT_EQ(rack->getItems().size(), 1u);
    // Both calls work on the items after the deletion, so they would run into a pointer to A that
    // had been left behind.
    rack->relayoutIfMisplaced();
    rack->setVisible(true, -1, false);
    // B has become the first item and stands right after the margin.
    EXPECT_FLOAT_EQ(rel(rack->getItems()[0]).y, 8);
}

TEST_F(StackedRacks, HorizontalRacksGrowToTheRightAndTheScrollViewTurnsThemVertical)
{
    build(rootPane({ 0, 0, 100, 100 }));
    rack->setDirection(KT_View_StackedRack::kHorizontal);
    auto* a = item("A", 50);
    auto* b = item("B", 50);
    rack->setItems({ "A", "B" }, KT_View_StackedRack::Immediate);
    // Across, the item's width of 100 counts and not its height: 8 + 100 + 8 = 116, and the rack
    // ends at 116 + 100 + 8 = 224.
    EXPECT_FLOAT_EQ(rel(b).x, 116);
    EXPECT_FLOAT_EQ(rel(b).y, 8);
    EXPECT_FLOAT_EQ(rack->getPosition()->w, 224);
    // This is the message a scroll view sends to its content when its own direction is set; 0
    // stands for vertical.
    rack->receiveMessage(nullptr, KT_View_StackedRack::kMessageDirection, 0, nullptr);
    EXPECT_EQ(rack->getDirection(), KT_View_StackedRack::kVertical);
    runAnimations();
    EXPECT_FLOAT_EQ(rel(a).x, 8);
    EXPECT_FLOAT_EQ(rel(b).x, 8);
    EXPECT_FLOAT_EQ(rel(b).y, 66);
}

TEST_F(StackedRacks, OnlyAVerticalRackWritesItsDirectionAndReadsItBack)
{
    build(rootPane({ 0, 0, 100, 100 }));
    rack->setDirection(KT_View_StackedRack::kHorizontal);
    EXPECT_EQ(written([&](std::FILE* f) { rack->outputProperties(f); }).find("Direction"), std::string::npos);
    rack->setDirection(KT_View_StackedRack::kVertical);
    const std::string text = written([&](std::FILE* f) { rack->outputProperties(f); });
    EXPECT_NE(text.find("name='Direction'"), std::string::npos);
    // Goes back to horizontal first, so that the vertical direction checked below can only come
    // from the property.
    rack->setDirection(KT_View_StackedRack::kHorizontal);
    rack->setProperty("Direction", 0, "Vertical");
    EXPECT_EQ(rack->getDirection(), KT_View_StackedRack::kVertical);
}

TEST_F(StackedRacks, ChildrenThatAreNotItemsStayHiddenAndTheRackTakesNoClick)
{
    build(rootPane({ 0, 0, 100, 100 }));
    auto* a = item("A", 50);
    auto* b = item("B", 50);
    rack->setItems({ "A" }, KT_View_StackedRack::Immediate);
    rack->setVisible(false, -1, false);
    // Showing the rack again must not simply show all its children: A returns as an item, and B
    // stays hidden.
    rack->setVisible(true, -1, false);
    EXPECT_TRUE(a->isVisible(false));
    EXPECT_FALSE(b->isVisible(false));
    // The point lies within A, which begins at (8, 8), yet the rack itself declines the press.
    EXPECT_FALSE(rack->mouseDown({ 10, 10 }, 0));
}

TEST_F(StackedRacks, TheScrollViewWheelsWithinItsContentAndScrollsToAnOffset)
{
    const KT_Rect viewBounds { 0, 0, 216, 100 };
    auto* scroll = new KT_View_ScrollView(viewMan.get(), &viewBounds);
    viewMan->addControl(scroll, nullptr);
    scroll->setVisible(true, -1, false);
    build(scroll);
    scroll->setupFinished();
    for (const char* name : { "A", "B", "C" })
        item(name, 50);
    rack->setItems({ "A", "B", "C" }, KT_View_StackedRack::Immediate);
    EXPECT_FLOAT_EQ(scroll->getScrollBar().getContentSize(), 182);
    // A negative wheel movement scrolls towards the end, and the rack moves the opposite way, to
    // -1.
    scroll->mouseWheel(-1, 0); // one step of one pixel
    EXPECT_FLOAT_EQ(scroll->getScrollBar().getPosition(), 1);
    EXPECT_FLOAT_EQ(rack->getPosition()->y, -1);
    // The position would be 101 and is held at the end of the content.
    scroll->mouseWheel(-100, 0);
    EXPECT_FLOAT_EQ(scroll->getScrollBar().getPosition(), 85); // 182 less the usable 97
    // The argument is the position to end at, not a distance: from 85 the view runs back to 10.
    scroll->createScrollAnimator(10);
    runAnimations();
    EXPECT_FLOAT_EQ(scroll->getScrollBar().getPosition(), 10);
    EXPECT_FLOAT_EQ(rack->getPosition()->y, -10);
}

} // namespace
