// The layer selector: segments of a client pane's layers (skipping the current one), clicks and the
// wrapping wheel, the segmented switch of a parameter's value names, the default view and its menu,
// attaching and detaching panes, the setup lines.

#include "KT_View_LayerSelector.h"

#include "KT_View_Pane.h"

#include "ViewFixture.h"

#include <string>

namespace {

// Puts a 200 by 16 selector above a pane with four layers, both inside a 400 by 400 root. The
// selector starts unattached, so each test decides whether its segments stand for the pane's
// layers or for the values of a parameter.
class LayerSelectors : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The old view manager has to go first: the assignment to viewInterface below replaces the
        // interface, and a view manager works on a raw pointer to it.
        viewMan.reset();
        auto naming = std::make_unique<NamingInterface>(engine.get());
        // Value names and layer names are both A to D, so index 2 means C in either mode.
        naming->names = { "A", "B", "C", "D" };
        viewInterface = std::move(naming);
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        const KT_Rect rootBounds { 0, 0, 400, 400 };
        root = new TestControl(viewMan.get(), rootBounds);
        viewMan->addControl(root, nullptr);
        root->setVisible(true, -1, false);
        root->setEditState(0);
        pane = place<KT_View_Pane>({ 0, 50, 200, 200 }, root);
        pane->setName("Pages");
        for (int i = 0; i < 4; ++i)
            pane->setProperty("layer", i, std::string(1, char('A' + i)).c_str());
        selector = place<KT_View_LayerSelector>({ 0, 0, 200, 16 }, root);
        selector->setName("Tabs");
    }
    /** A click at the centre of the k-th of n segments. */
    bool clickSegment(int k, int n) { return selector->mouseDown({ 1 + 198 * (float(k) + 0.5f) / float(n), 8 }, 0); }

    TestControl* root = nullptr;
    KT_View_Pane* pane = nullptr;
    KT_View_LayerSelector* selector = nullptr;
};

TEST_F(LayerSelectors, SkipSelectedLeavesTheCurrentLayerOutAndClicksSelectTheOthers)
{
    selector->attachPane(pane, 0);
    selector->setSkipSelected(true);
    pane->selectLayer(1);
    // Entries hold layer numbers, not segment positions. With layer 1 left out, segment 1 of 3,
    // clicked next at x = 1 + 198 * 1.5 / 3 = 100, stands for layer 2.
    EXPECT_EQ(selector->getEntries(), (std::vector<int> { 0, 2, 3 }));
    clickSegment(1, 3);
    EXPECT_EQ(pane->getCurrentLayer(), 2);
    EXPECT_EQ(selector->getEntries(), (std::vector<int> { 0, 1, 3 }));
    clickSegment(2, 3);
    EXPECT_EQ(pane->getCurrentLayer(), 3);
    // A vertical selector lays the same segments from the top.
    selector->setVertical(true);
    // Layer 3 is current by now, so three segments share the height of 16; the second starts at
    // 1.5 + 13 / 3, about 5.83.
    EXPECT_FLOAT_EQ(selector->getSegmentRect(1).y, 1.5f + 13.0f / 3);
}

TEST_F(LayerSelectors, AClickOnASegmentIsTakenAndDoesNotFallThrough)
{
    // Pane mode: a segment click switches the pane and is the selector's own.
    selector->attachPane(pane, 0);
    EXPECT_TRUE(clickSegment(2, 4));
    EXPECT_EQ(pane->getCurrentLayer(), 2);
    // Centre of the last of four segments, x = 174.25. Root and selector both start at 0, 0, so
    // the same point serves as view and as selector coordinates.
    vec2 at { 1 + 198 * 3.5f / 4, 8 };
    EXPECT_TRUE(viewMan->handleMouseDown(at, 0)) << "the view manager must track the selector's click";
    EXPECT_EQ(pane->getCurrentLayer(), 3);
    viewMan->handleMouseUp(at);
    // The selector's one-pixel frame holds no segment: nothing is taken there.
    EXPECT_FALSE(selector->mouseDown({ 0.5f, 8 }, 0));
    // Value mode: a segment click sets the parameter and is taken as well.
    selector->attachPane(pane, -1);
    param("Int")->max = 3;
    selector->connectParameterPort(0, param("Int"));
    EXPECT_TRUE(clickSegment(1, 4));
    EXPECT_FLOAT_EQ(engineValue("Int"), 1);
}

TEST_F(LayerSelectors, TheWheelWrapsAtBothEndsOnlyWhenScrolling)
{
    selector->attachPane(pane, 0);
    pane->selectLayer(3);
    // Layer 3 is the last one; without scrolling a further step forward stays there.
    selector->mouseWheel(1, 0);
    EXPECT_EQ(pane->getCurrentLayer(), 3);
    // With scrolling on, a step forward leads from 3 to 0 and a step back from 0 to 3.
    selector->setScrolling(true);
    selector->mouseWheel(1, 0);
    EXPECT_EQ(pane->getCurrentLayer(), 0);
    selector->mouseWheel(-1, 0);
    EXPECT_EQ(pane->getCurrentLayer(), 3);
}

TEST_F(LayerSelectors, WithoutAPaneTheSegmentsSwitchTheParameterByItsValueNames)
{
    param("Int")->max = 3;
    selector->connectParameterPort(0, param("Int"));
    EXPECT_EQ(selector->getValueNames(), (std::vector<std::string> { "A", "B", "C", "D" }));
    clickSegment(2, 4);
    EXPECT_FLOAT_EQ(engineValue("Int"), 2);
    selector->setSkipSelected(true);
    const float two = 2;
    // Hands the value straight to the selector, so that 2 is its current value when the entries
    // are read. Segment 2 of the remaining 0, 1, 3 then sets the parameter to 3.
    selector->setParameterValue(0, &two);
    EXPECT_EQ(selector->getEntries(), (std::vector<int> { 0, 1, 3 }));
    clickSegment(2, 3);
    EXPECT_FLOAT_EQ(engineValue("Int"), 3);
}

TEST_F(LayerSelectors, MinusOneRestoresTheStoredDefaultView)
{
    KT_parameter* p = param("Preset");
    p->min = -1;
    p->defaultValue = -1;
    selector->connectParameterPort(0, p);
    // The range now starts at -1, yet four names are expected: -1 gets no segment of its own.
    EXPECT_EQ(selector->getValueNames().size(), 4u);
    selector->attachPane(pane, 0);
    // The preference is kept under the selector's name and holds a layer's name, not its number; C
    // leads to layer 2 once -1 arrives.
    viewMan->setPreference("Tabs", "default", "C", 0, 0, false);
    const float none = -1;
    selector->setParameterValue(0, &none);
    EXPECT_EQ(pane->getCurrentLayer(), 2);
}

TEST_F(LayerSelectors, TheDefaultViewIsStoredByMenuAndAppliedAtTheFirstOpening)
{
    selector->attachPane(pane, 0);
    pane->selectLayer(3);
    // x = 10 lies in the first of four segments, so a click that selected would move the pane from
    // layer 3 to layer 0.
    const auto entries = menuOf([&] { selector->mouseDown({ 10, 8 }, KT_ViewControl::kModControl); }, "Set as Default View");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(pane->getCurrentLayer(), 3); // the context click selected nothing
    ASSERT_NE(viewMan->getPreference("Tabs", "default", 0), nullptr);
    EXPECT_STREQ(viewMan->getPreference("Tabs", "default", 0), "D");
    pane->selectLayer(0);
    // The message carries a pointer to a count: 1 leaves the pane alone, 0 counts as the first
    // opening and applies the stored D.
    int openings = 1;
    selector->receiveMessage(viewMan.get(), KT_ViewControl::kMessagePreferencesChanged, 0, &openings);
    EXPECT_EQ(pane->getCurrentLayer(), 0);
    openings = 0;
    selector->receiveMessage(viewMan.get(), KT_ViewControl::kMessagePreferencesChanged, 0, &openings);
    EXPECT_EQ(pane->getCurrentLayer(), 3);
    // A usable parameter keeps the layer in the plug-in's state instead.
    param("Int")->max = 3;
    selector->connectParameterPort(0, param("Int"));
    pane->selectLayer(0);
    // The count is still 0 here, so it is the connected parameter that holds the default back.
    selector->receiveMessage(viewMan.get(), KT_ViewControl::kMessagePreferencesChanged, 0, &openings);
    EXPECT_EQ(pane->getCurrentLayer(), 0);
}

TEST_F(LayerSelectors, AttachingAnAttachedPaneDetachesItAndSetupLinesNameThePanes)
{
    auto* second = place<KT_View_Pane>({ 210, 50, 100, 100 }, root);
    second->setName("Second");
    // The id is the slot and the value a pane's name, resolved when the property is set; the panes
    // must be placed and named before.
    selector->setProperty("clientpane", 0, "Pages");
    selector->setProperty("clientpane", 1, "Second");
    selector->setProperty("vertical", 1, "yes");
    EXPECT_EQ(selector->getPane(0), pane);
    EXPECT_EQ(selector->getPane(1), second);
    const std::string text = written([&](std::FILE* f) { selector->outputProperties(f); });
    EXPECT_NE(text.find("name='clientpane' id='1' value='Second'"), std::string::npos) << text;
    EXPECT_NE(text.find("name='vertical' id='1' value='yes'"), std::string::npos);
    EXPECT_EQ(text.find("skipselected"), std::string::npos);
    // For a pane that is already attached, index -1 only detaches, which leaves slot 1 empty.
    selector->attachPane(second, -1);
    EXPECT_EQ(selector->getPane(1), nullptr);
    // The complaint goes to standard output, so capturing has to begin before the property is set.
    testing::internal::CaptureStdout();
    selector->setProperty("clientpane", 2, "Gone");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("WOOOPS... Tabs wants clientpane Gone, but it doesn't exist..."),
        std::string::npos);
}

} // namespace
