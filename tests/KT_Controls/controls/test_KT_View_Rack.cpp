// Racks: units stacked by child order and slid into place tick by tick, the scroll bar's room, the wheel
// and the scroll bar, showing, hiding and selecting units by name, rack members, redraws held inside the
// rack, the menus and the setup lines.

#include "KT_View_Rack.h"

#include "KT_MenuTable.h"
#include "KT_ViewMan.h"
#include "KT_View_Pane.h"

#include "RackFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

/** Notes the page-selection broadcasts (message 79) it hears. */
class Listener : public TestControl {
public:
    using TestControl::TestControl;
    // The name check comes before the cast because only this message is known here to carry a
    // string in data. Each message, heard or not, still goes on to TestControl.
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        if (message == KT_View_Rack::kMessageSelectName)
            heard.push_back(std::to_string(value) + " " + static_cast<const char*>(data));
        TestControl::receiveMessage(sender, message, value, data);
    }
    // One entry per broadcast in the order of arrival, the value first and then the unit name, as
    // in "1 Delay" for a selection and "0 RackUnit 1" for its loss.
    std::vector<std::string> heard;
};

// Gives each test a visible rack without units inside a root pane that reaches below it. The
// fixture keeps plain pointers and deletes none of the controls it creates.
class Racks : public RackFixture {
protected:
    // The origin is not zero, so positions have to be compared with kRackBounds.x and
    // kRackBounds.y added.
    static constexpr KT_Rect kRackBounds { 10, 20, 200, 400 };

    void SetUp() override
    {
        // Has to run first, as rootPane and viewMan are used right after it.
        RackFixture::SetUp();
        root = rootPane({ 0, 0, 400, 1000 });
        rack = new KT_View_Rack(viewMan.get(), &kRackBounds);
        root->addControl(rack, -1, false);
        rack->setVisible(true, -1, false);
        rack->setEditState(0);
    }
    /** A unit of its own of that height, added at the rack's corner. */
    TestControl* addUnit(float height)
    {
        // A width of 188 leaves 12 of the rack's 200 pixels free: a centred unit stands 6 pixels
        // in, and one pushed to the left edge leaves all 12 to the scroll bar.
        auto* unit = new TestControl(viewMan.get(), { kRackBounds.x, kRackBounds.y, 188, height });
        unit->setEditState(0);
        rack->addControl(unit, -1, false);
        units.push_back(unit);
        return unit;
    }
    // Runs enough ticks for the units to come to rest. Even at a factor of 0.35 a way of 300
    // pixels shrinks below ten within about ten ticks, so 40 leave plenty to spare.
    void settle()
    {
        for (int i = 0; i < 40; ++i)
            rack->layoutUnits();
    }
    // The index is the order of adding, not the child order, so it still means the same unit after
    // the rack has reordered its children.
    float y(int unit) const { return units[size_t(unit)]->getPosition()->y; }
    float x(int unit) const { return units[size_t(unit)]->getPosition()->x; }

    KT_ViewControl* root = nullptr;
    KT_View_Rack* rack = nullptr;
    std::vector<TestControl*> units;
};

TEST_F(Racks, UnitsTallerThanTheRackMakeRoomForTheScrollBarAndScrollByWheelToTheEnd)
{
    for (int i = 0; i < 3; ++i)
        addUnit(150);
    settle();
    EXPECT_EQ(rack->getNumLayers(), 3);
    EXPECT_FLOAT_EQ(rack->getContentHeight(), 450);
    EXPECT_FALSE(rack->isScrollBarHidden());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(x(i), kRackBounds.x) << i; // 6 pixels left of the centred place
        EXPECT_FLOAT_EQ(y(i), kRackBounds.y + 150 * float(i)) << i;
    }
    // The first of the three units past the bottom edge is hidden, the others overlap the rack.
    for (float offset : { -30.0f, -50.0f, -50.0f }) {
        // One notch is 30 pixels. The second would reach -60 but stops at 400 - 450 = -50, and the
        // third changes nothing.
        rack->mouseWheel(-1, 0);
        EXPECT_FLOAT_EQ(rack->getScrollOffset(), offset);
    }
    EXPECT_FLOAT_EQ(rack->getApproachFactor(), 1);
    settle();
    EXPECT_FLOAT_EQ(y(0), kRackBounds.y - 50);
    EXPECT_FLOAT_EQ(y(2), kRackBounds.y + 250);
    rack->mouseWheel(5, 0);
    EXPECT_FLOAT_EQ(rack->getScrollOffset(), 0);
}

TEST_F(Racks, HidingAUnitClosesTheGapAndGivesTheScrollBarsRoomBack)
{
    for (int i = 0; i < 3; ++i)
        addUnit(150);
    settle();
    // Default names count from one, so "RackUnit 2" is units[1]. The cast is needed because the
    // message takes its data as a non-const pointer.
    rack->receiveMessage(nullptr, KT_View_Rack::kMessageUnitState, KT_View_Rack::kHide, const_cast<char*>("RackUnit 2"));
    // A single tick updates the content height, the bar and the sideways place, while the way up
    // of 150 pixels takes several.
    rack->layoutUnits();
    EXPECT_FLOAT_EQ(rack->getContentHeight(), 300);
    EXPECT_FLOAT_EQ(rack->getScrollOffset(), 0);
    EXPECT_TRUE(rack->isScrollBarHidden());
    EXPECT_FALSE(units[1]->isVisible(false));
    EXPECT_FLOAT_EQ(x(0), kRackBounds.x + 6);
    EXPECT_FLOAT_EQ(x(2), kRackBounds.x + 6);
    // The unit below the hidden one slides up over the next ticks rather than jumping.
    EXPECT_GT(y(2), kRackBounds.y + 150);
    settle();
    EXPECT_FLOAT_EQ(y(2), kRackBounds.y + 150);
    // Showing it again brings the scroll bar back.
    rack->receiveMessage(nullptr, KT_View_Rack::kMessageUnitState, KT_View_Rack::kShow, const_cast<char*>("RackUnit 2"));
    settle();
    EXPECT_TRUE(units[1]->isVisible(false));
    EXPECT_FALSE(rack->isScrollBarHidden());
    EXPECT_FLOAT_EQ(y(2), kRackBounds.y + 300);
}

TEST_F(Racks, ALongWayIsCoveredAtTheApproachFactorAndTheLastTenPixelsAtOnce)
{
    addUnit(100);
    settle();
    EXPECT_FLOAT_EQ(rack->getApproachFactor(), 0.35f);
    // Pushes the unit 100 pixels off its place, so that the ticks below have a way to cover.
    units[0]->moveBy(false, false, 0, 100);
    rack->setUnitState("RackUnit 1", KT_View_Rack::kShow);
    EXPECT_FLOAT_EQ(rack->getApproachFactor(), 0.75f);
    // Steps are whole pixels: 75 of the 100 leave 25, then 18.75 is cut to 18 and leaves 7, which
    // is under ten and goes at once. The fourth tick finds the unit at rest.
    for (float expected : { 25.0f, 7.0f, 0.0f, 0.0f }) {
        rack->layoutUnits();
        EXPECT_FLOAT_EQ(y(0) - kRackBounds.y, expected);
    }
    EXPECT_FLOAT_EQ(rack->getApproachFactor(), 0.35f);
}

TEST_F(Racks, SelectingAUnitAnnouncesTheNameChangeOnceAndBringsTheUnitIntoView)
{
    auto* listener = make<Listener>({ 0, 0, 1, 1 }, root);
    for (int i = 0; i < 4; ++i)
        addUnit(150);
    settle();
    // Layer ids count from zero, so this renames the fourth unit.
    rack->setProperty("layer", 3, "Delay");
    rack->setUnitState("RackUnit 1", KT_View_Rack::kSelect);
    rack->setUnitState("Delay", KT_View_Rack::kSelect);
    // The old name is switched off before the new one is switched on, and the first selection has
    // nothing to switch off.
    EXPECT_EQ(listener->heard, (std::vector<std::string> { "1 RackUnit 1", "0 RackUnit 1", "1 Delay" }));
    EXPECT_STREQ(rack->getSelectedUnitName(), "Delay");
    // Auto scroll centres the unit, within the scroll range.
    EXPECT_FLOAT_EQ(rack->getScrollOffset(), 400 - 600);
    // Scrolls away from the selected unit, so that selecting it again has to bring it back without
    // a second broadcast.
    rack->mouseWheel(10, 0);
    settle();
    listener->heard.clear();
    rack->receiveMessage(nullptr, KT_View_Rack::kMessageUnitState, KT_View_Rack::kSelect, const_cast<char*>("Delay"));
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_FLOAT_EQ(rack->getScrollOffset(), 400 - 600);
}

TEST_F(Racks, SelectedOnTopMovesTheUnitFirstAndScrollsToTheTop)
{
    for (int i = 0; i < 3; ++i)
        addUnit(150);
    settle();
    rack->setScrollMode(KT_View_Rack::kSelectedOnTop);
    // Leaves the offset at -50, without which the zero expected after the selection would prove
    // nothing.
    rack->mouseWheel(-2, 0);
    rack->setUnitState("RackUnit 3", KT_View_Rack::kSelect);
    EXPECT_EQ(rack->firstChildControl(), units[2]);
    EXPECT_FLOAT_EQ(rack->getScrollOffset(), 0);
    settle();
    EXPECT_FLOAT_EQ(y(2), kRackBounds.y);
    EXPECT_FLOAT_EQ(y(0), kRackBounds.y + 150);
}

TEST_F(Racks, UnknownUnitNamesChangeNothing)
{
    addUnit(100);
    settle();
    rack->receiveMessage(nullptr, KT_View_Rack::kMessageUnitState, KT_View_Rack::kHide, const_cast<char*>("Nope"));
    // One bit per unit, all still set, so no unit was hidden.
    EXPECT_EQ(rack->getShownUnits(), 0xffffffffu);
    auto* member = make<TestControl>({ 0, 0, 10, 10 }, root);
    member->setLayerMask(7);
    rack->receiveMessage(member, KT_View_Rack::kMessageAssignUnit, 0, const_cast<char*>("Nope"));
    EXPECT_EQ(member->getLayerMask(), 7);
}

TEST_F(Racks, ARackMemberIsAssignedToTheUnitOfTheName)
{
    // Naming id 2 alone raises the layer count to 3, although no unit has been added.
    rack->setProperty("layer", 2, "Delay");
    EXPECT_EQ(rack->getNumLayers(), 3);
    auto* member = make<TestControl>({ 0, 0, 10, 10 }, root);
    rack->receiveMessage(member, KT_View_Rack::kMessageAssignUnit, 0, const_cast<char*>("Delay"));
    // The layer mask is 1 << 2 for the unit with id 2.
    EXPECT_EQ(member->getLayerMask(), 4);
}

TEST_F(Racks, TheScrollBarTakesAClickOnlyWhileTheUnitsDoNotFitAndDragsInContentScale)
{
    addUnit(300);
    settle();
    const float right = kRackBounds.x + kRackBounds.w;
    // 300 pixels of units fit into 400, so there is no bar to take the click.
    EXPECT_FALSE(rack->mouseDown({ right - 5, 100 }, 0));
    addUnit(500);
    settle();
    // 13 pixels from the right edge lies just outside the 12 pixel strip.
    EXPECT_FALSE(rack->mouseDown({ right - 13, 100 }, 0));
    ASSERT_TRUE(rack->mouseDown({ right - 5, 100 }, 0));
    // Content 800 over a rack of 400: a pixel of the bar is two of the content.
    rack->mouseDrag({ right - 5, 110 }, 0);
    EXPECT_FLOAT_EQ(rack->getScrollOffset(), -20);
    // The drag goes far past the end, and the offset stops at 400 - 800 = -400.
    rack->mouseDrag({ right - 5, 1000 }, 0);
    EXPECT_FLOAT_EQ(rack->getScrollOffset(), -400);
    rack->mouseDrag({ right - 5, -1000 }, 0);
    EXPECT_FLOAT_EQ(rack->getScrollOffset(), 0);
}

TEST_F(Racks, UnitMovesRedrawOnlyInsideTheRack)
{
    addUnit(300);
    addUnit(300);
    settle();
    // Empties the slots left over from settling, so that those filled afterwards come from the
    // scroll alone.
    for (int i = 0; i < KT_ViewMan::kNumDirtyRects; ++i)
        viewMan->storeDirtyRect(i, {});
    rack->mouseWheel(-10, 0);
    rack->layoutUnits();
    bool any = false;
    for (int i = 0; i < KT_ViewMan::kNumDirtyRects; ++i) {
        const KT_Rect& r = viewMan->getDirtyRect(i);
        if (r.w < 1 || r.h < 1)
            continue;
        any = true;
        EXPECT_GE(r.y, kRackBounds.y) << i;
        EXPECT_LE(r.y + r.h, kRackBounds.y + kRackBounds.h) << i;
    }
    // Without this the test would pass even if nothing had been redrawn, since empty slots are
    // skipped.
    EXPECT_TRUE(any);
    EXPECT_FALSE(viewMan->hasRedrawLimit());
}

TEST_F(Racks, HiddenUnitsHideTheirChildrenAndShownOnesFollowTheRack)
{
    addUnit(100);
    addUnit(100);
    // Only bit 0 is set, so the second unit has to stay hidden when the rack is shown again.
    rack->setShownUnits(1);
    rack->setVisible(true, -1, false);
    EXPECT_TRUE(units[0]->isVisible(false));
    EXPECT_FALSE(units[1]->isVisible(false));
    rack->setVisible(false, -1, false);
    EXPECT_FALSE(units[0]->isVisible(false));
}

TEST_F(Racks, MenusSwitchTheScrollModeAndTheFlags)
{
    auto choose = [&](int tag, int id) {
        KT_MenuItem item {};
        item.id = id;
        return rack->handleMenuItem({ 0, 0 }, tag, 1, &item);
    };
    // The entries show the state before the choice, hence the check mark on "auto scroll", while
    // the mode read afterwards is already the chosen one.
    const auto entries = menuOf([&] { rack->mouseDown({ 50, 50 }, KT_ViewControl::kModControl); }, "selected on top");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "auto scroll");
    EXPECT_TRUE(entries[0].second & KT_ViewMan::kFlagChecked);
    EXPECT_EQ(rack->getScrollMode(), KT_View_Rack::kSelectedOnTop);
    // Choosing the mode that is already active switches it off.
    choose(0, KT_View_Rack::kMenuSelectedOnTop);
    EXPECT_EQ(rack->getScrollMode(), KT_View_Rack::kScrollNone);
    choose(0, KT_View_Rack::kMenuAutoScroll);
    EXPECT_EQ(rack->getScrollMode(), KT_View_Rack::kAutoScroll);
    choose(KT_ViewControl::kEditMenuTag, KT_View_Rack::kMenuHideOnInit);
    choose(KT_ViewControl::kEditMenuTag, KT_View_Rack::kMenuMovable);
    EXPECT_TRUE(rack->isHiddenOnInit());
    EXPECT_TRUE(rack->isMovable());
}

TEST_F(Racks, SetupLinesNameTheUnitsAndTheSetFlagsAndReadBack)
{
    addUnit(100);
    addUnit(100);
    rack->setProperty("layer", 1, "Delay");
    rack->setProperty("hideOnInit", 0, "YES");
    rack->setProperty("allowSwapping", 0, "NO");
    // Id 32 is one past the last bit of the 32 bit unit mask. If it were taken, the layer count
    // would grow and a line for id 2 would be written.
    rack->setProperty("layer", 32, "Past the cells");
    const std::string text = written([&](std::FILE* f) { rack->outputSetup(f); });
    const std::string name = rack->getName();
    EXPECT_NE(text.find("name='layer' id='0' value='RackUnit 1'"), std::string::npos);
    EXPECT_NE(text.find("name='layer' id='1' value='Delay'"), std::string::npos);
    EXPECT_EQ(text.find("name='layer' id='2'"), std::string::npos);
    EXPECT_NE(text.find("name='hideOnInit' id='0' value='YES'"), std::string::npos);
    EXPECT_NE(text.find("name='allowSwapping' id='0' value='NO'"), std::string::npos);
    // A flag that was not changed gets no line, whereas allowSwapping is written even though its
    // value is NO.
    EXPECT_EQ(text.find("movable"), std::string::npos);
    // A hideOnInit rack hides when the editor is built.
    rack->receiveMessage(nullptr, KT_ViewControl::kMessagePreferencesChanged, 0, nullptr);
    // SetUp made the rack visible, so it is the message that hid it.
    EXPECT_FALSE(rack->isVisible(false));
}

} // namespace
