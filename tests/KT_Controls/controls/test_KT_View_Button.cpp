/*
 * Drives KT_View_Button with direct mouse, timer, message and draw calls and checks what reaches
 * the parameter, the editor, other controls and the recorded drawing. A headless editor that
 * records the requested actions replaces the fixture's own. Some tests bind the button to the
 * parameter named Int and compare the engine's value with isOn; others link it by name to a pane,
 * a master button or an action of a small counting control. Such a partner has to be created and
 * named before the property that refers to it is set.
 */
#include "KT_View_Button.h"

#include "KT_Colour.h"
#include "KT_Menu.h"
#include "KT_RecordingContext.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewDelegates.h"
#include "KT_View_Pane.h"

#include "ViewFixture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

/** Records the actions the editor was asked to perform. */
class ActionViewMan : public KT_Headless_ViewMan {
public:
    using KT_Headless_ViewMan::KT_Headless_ViewMan;
    // A null text is stored as "(none)", since a std::string cannot be built from a null pointer
    // and the tests need to tell null from an empty text.
    void performAction(int32_t code, const char* text) override { actions.emplace_back(code, text ? text : "(none)"); }
    std::vector<std::pair<int32_t, std::string>> actions;
};

/** A control offering one action that counts its calls. */
class Counter : public KT_ViewControl, public View_AbstractButtonActionProvider {
public:
    Counter(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, &bounds)
    {
        setDefaultName("Counter");
        // The action keeps a plain pointer to its owner. The owner holds the action in turn,
        // through the unique_ptr given to addAction.
        class Count : public View_ButtonAction {
        public:
            explicit Count(Counter* owner)
                : View_ButtonAction(owner, "count", false)
                , mOwner(owner)
            {
            }
            void perform() override { ++mOwner->count; }

        private:
            Counter* mOwner;
        };
        addAction(std::make_unique<Count>(this));
    }
    const char* getTypeName() const override { return "TestCounter"; }
    // Answering with itself is what makes this control's actions available to buttons.
    View_AbstractButtonActionProvider* getButtonActionProvider() override { return this; }
    // The provider goes by the control's current name, so the "Counter" in "Counter->count" is
    // whatever setName gave it.
    const char* getProviderName() override { return getName(); }
    const char* getProviderType() override { return getTypeName(); }
    int count = 0;
};

// Gives each test an action-recording editor, a root control and helpers for making and clicking
// buttons.
class Buttons : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The old editor is destroyed before the new one is built on the same interface. Assigning
        // straight away would have both alive for a moment.
        viewMan.reset();
        viewMan = std::make_unique<ActionViewMan>(viewInterface.get());
        // A second, typed pointer to the object that viewMan owns; it is good for as long as
        // viewMan is not replaced again.
        actions = static_cast<ActionViewMan*>(viewMan.get());
        // Made last, because controls belong to the editor that exists when they are created.
        root = make({ 0, 0, 400, 300 });
    }
    // Every button gets the same rectangle. They may overlap because the tests call the button's
    // own methods and do not search for the control under the mouse. Without a parameter, port 0
    // stays unconnected.
    KT_View_Button* button(const char* name, KT_parameter* p = nullptr)
    {
        auto* b = place<KT_View_Button>({ 10, 10, 26, 12 }, root);
        b->setName(name);
        if (p)
            b->connectParameterPort(0, p);
        return b;
    }
    // Sets the range of the parameter that engineValue("Int") reads. The default follows the
    // minimum so that it lies within the new range.
    KT_parameter* intRange(float min, float max)
    {
        KT_parameter* p = param("Int");
        p->min = min;
        p->max = max;
        p->defaultValue = min;
        return p;
    }
    // Delivers a value on port 0 without any mouse event, as when the parameter is changed from
    // elsewhere.
    void setEngine(KT_ViewControl* c, float v) { c->setParameterValue(0, &v); }
    // Sends the press and the release together; a push button depends on both. The point (12, 12)
    // lies inside the rectangle that button() uses.
    void click(KT_View_Button* b, int modifiers = 0) { b->mouseDown({ 12, 12 }, modifiers), b->mouseUp({ 12, 12 }, modifiers); }

    ActionViewMan* actions = nullptr;
    KT_ViewControl* root = nullptr;
};

// The button is on when the value equals its on value, not whenever it is above the minimum. With
// onValue 2 and a range of 0 to 3, clicks give 2, 0, 2; a value of 1 counts as off, so the
// following click goes to 2 and not to 0.
TEST_F(Buttons, ASwitchAlternatesBetweenItsOnValueAndTheMinimum)
{
    KT_View_Button* b = button("Switch", intRange(0, 3));
    b->setProperty("onValue", 0, "2");
    const float expected[] = { 2, 0, 2 };
    for (float e : expected) {
        click(b);
        EXPECT_FLOAT_EQ(engineValue("Int"), e);
        EXPECT_EQ(b->isOn(), e == 2);
    }
    // Changed elsewhere to 1: the button is off, and the next click sets 2.
    setEngine(b, 1);
    EXPECT_FALSE(b->isOn());
    click(b);
    EXPECT_FLOAT_EQ(engineValue("Int"), 2);

    // The mirror port receives every click's value; values arriving on it do not change the button.
    KT_View_Button* m = button("Mirror", intRange(0, 3));
    m->connectParameterPort(1, param("Preset"));
    click(m);
    // No onValue was set for this button, so the click sends the default of 1 to both ports.
    EXPECT_FLOAT_EQ(engineValue("Preset"), 1);
    const float three = 3;
    m->setParameterValue(1, &three);
    EXPECT_TRUE(m->isOn());

    // setState: 4 lights the button, 0 turns it off.
    m->setState(KT_View_Button::kOff);
    EXPECT_FALSE(m->isOn());
    m->setState(KT_View_Button::kOnValue);
    EXPECT_TRUE(m->isOn());
}

// The slaves have no parameter of their own. Each stands for one value of the master's parameter,
// Slave0 for 0 up to Slave2 for 2, so setting 1 lights the middle one and pressing Slave2 moves
// the light and writes 2.
TEST_F(Buttons, SlavesActLikeRadioButtonsOnTheirMastersParameter)
{
    KT_View_Button* master = button("Master", intRange(0, 3));
    master->setProperty("isMaster", 0, "YES");
    std::vector<KT_View_Button*> slaves;
    for (int i = 0; i < 3; ++i) {
        KT_View_Button* s = button(("Slave" + std::to_string(i)).c_str());
        s->setProperty("master", 1, "Master");
        s->setProperty("onValue", 0, std::to_string(i).c_str());
        ASSERT_EQ(s->getMaster(), master);
        slaves.push_back(s);
    }
    const float one = 1;
    master->ParameterValueSet(0, &one);
    // Draws each slave before asking it, so that the state read is the one it would show. The null
    // context means that nothing is painted.
    auto lit = [&] {
        std::vector<bool> on;
        for (KT_View_Button* s : slaves) {
            s->draw(nullptr);
            on.push_back(s->isOn());
        }
        return on;
    };
    EXPECT_EQ(lit(), (std::vector<bool> { false, true, false }));

    // Flushed before the press and committed after it, so that the history holds this one change.
    // Undoing it brings back the 1 set above.
    viewMan->flushUndo();
    EXPECT_FALSE(slaves[2]->dispatchMouseDown({ 12, 12 }, 0));
    viewMan->commitUndo();
    EXPECT_FLOAT_EQ(engineValue("Int"), 2);
    EXPECT_EQ(lit(), (std::vector<bool> { false, false, true }));
    EXPECT_EQ(viewMan->getUndoHistorySize(), 1);
    EXPECT_STREQ(viewMan->getUndoHistory()->getName(), "Change Parameter");
    viewMan->undo();
    EXPECT_FLOAT_EQ(engineValue("Int"), 1);

    // Message 47 only counts from the slave's own master.
    KT_View_Button* other = button("Other");
    // The parameter is back at 1, so Slave0, whose on value is 0, is dark. The same message from
    // an unrelated button must leave it so.
    slaves[0]->receiveMessage(other, KT_View_Button::kMessageMasterValue, 0, nullptr);
    EXPECT_FALSE(slaves[0]->isOn());
    slaves[0]->receiveMessage(master, KT_View_Button::kMessageMasterValue, 0, nullptr);
    EXPECT_TRUE(slaves[0]->isOn());

    // A copy of the master is a slave of it; the onValue range follows the master's parameter.
    viewMan->setEditMode(true);
    // clone hands back a more general type, so the cast and the null check come before any button
    // method is used.
    auto* copy = dynamic_cast<KT_View_Button*>(master->clone(false, root, 30, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isMaster());
    EXPECT_EQ(copy->getMaster(), master);
    // There is room for four records, but two are expected. The second describes onValue, and its
    // maximum of 3 comes from the master's range of 0 to 3.
    KT_View_Property records[4];
    ASSERT_EQ(slaves[0]->getProperties(records, 4), 2);
    EXPECT_FLOAT_EQ(records[1].maximum, 3);
}

// Ticks while held count towards the three: held for 0 ticks it stays on for 3 more, held for 1 it
// stays on for 2, and held for 10 it goes off with the release itself.
TEST_F(Buttons, APushButtonStaysOnForThreeTicksAtLeast)
{
    const struct {
        int ticksHeld;
        int ticksOnAfterRelease;
    } cases[] = { { 0, 3 }, { 1, 2 }, { 10, 0 } };
    for (const auto& c : cases) {
        KT_View_Button* b = button("Push", intRange(0, 1));
        b->setProperty("PushOnly", 1, "Yes");
        // All rounds share one parameter, so it is put back to 0 before each press.
        setEngine(b, 0);
        LogCapture log;
        EXPECT_TRUE(b->mouseDown({ 12, 12 }, 0));
        EXPECT_NE(log.take().find("KT_View_Button::mouseDown PushOnly"), std::string::npos);
        EXPECT_TRUE(b->isTimerClient());
        for (int i = 0; i < c.ticksHeld; ++i)
            b->timer();
        b->mouseUp({ 12, 12 }, 0);
        int on = 0;
        // The limit of 20 ends the loop if the button should stay lit, and the count then fails
        // the check below.
        while (b->isOn() && on < 20) {
            b->timer();
            ++on;
        }
        EXPECT_EQ(on, c.ticksOnAfterRelease) << c.ticksHeld;
        EXPECT_FLOAT_EQ(engineValue("Int"), 0) << c.ticksHeld;
    }
}

// The button follows its pane in both directions: a click shows or hides the pane, and when the
// pane goes away by other means the timer notices and turns the button off.
TEST_F(Buttons, AClientPaneOpensAndClosesAndAHiddenPaneResetsTheButton)
{
    auto* pane = place<KT_View_Pane>({ 100, 100, 50, 50 }, root);
    pane->setName("Drawer");
    pane->setVisible(false, -1, false);
    KT_View_Button* b = button("Opener");
    b->setProperty("clientpane", 1, "Drawer");
    ASSERT_EQ(b->getClientPane(), pane);

    click(b);
    EXPECT_TRUE(pane->isVisible(false));
    b->draw(nullptr);
    EXPECT_TRUE(b->isOn());
    click(b);
    EXPECT_FALSE(pane->isVisible(false));
    b->draw(nullptr);
    EXPECT_FALSE(b->isOn());

    click(b);
    b->draw(nullptr);
    // Hides the pane behind the button's back; the button must find this out at its next tick.
    pane->setVisible(false, -1, false); // closed by something else
    LogCapture log;
    b->timer();
    EXPECT_NE(log.take().find("resetting button state because client pane is null / not visible"), std::string::npos);
    EXPECT_FALSE(b->isOn());

    // A deleted pane reads as none: the button goes on without it.
    click(b);
    b->draw(nullptr);
    // The pane is taken out of its parent before it is deleted, so that the tree keeps no pointer
    // to it.
    pane->remove();
    delete pane;
    EXPECT_EQ(b->getClientPane(), nullptr);
    b->timer();
    EXPECT_FALSE(b->isOn());
    // Nothing is checked after this click; the test is that it runs without the deleted pane.
    click(b);
}

// The same button setup is clicked with three codes. The link code passes the button's text to the
// editor and ends the click, so the counter stays at 0. The second opens a pop-up menu and asks
// for no action. The third is sent on as its hexadecimal value without a text, and the bound
// action still runs.
TEST_F(Buttons, ActionCodesGoToTheEditorAndLinksEndTheClick)
{
    auto* counter = make<Counter>({ 200, 10, 20, 20 }, root);
    counter->setName("Counter");
    const struct {
        const char* code;
        int32_t value;
        // Null marks the row in which the editor must not be asked for anything.
        const char* text;
        int counted;
        int menus;
    } cases[] = {
        { "5F6C6E6B", KT_View_Button::kActionLink, "https://example.com/help", 0, 0 },
        { "5F776562", 0, nullptr, 0, 1 },
        { "6E657072", 0x6E657072, "(none)", 1, 0 },
    };
    for (const auto& c : cases) {
        KT_View_Button* b = button("Command");
        b->setButtonAction(0, "https://example.com/help", false);
        b->setProperty("ActionID", 1, c.code);
        b->setProperty("buttonAction", 0, "Counter->count");
        actions->actions.clear();
        counter->count = 0;
        // The pop-up count keeps growing over the rows, so the difference is compared.
        const int menus = viewMan->getPopUpCount();
        click(b);
        EXPECT_EQ(counter->count, c.counted) << c.code;
        EXPECT_EQ(viewMan->getPopUpCount() - menus, c.menus) << c.code;
        if (c.text) {
            // Asserted, not just expected, because the next line reads the first element.
            ASSERT_EQ(actions->actions.size(), 1u) << c.code;
            EXPECT_EQ(actions->actions[0], std::make_pair(c.value, std::string(c.text)));
        } else {
            EXPECT_TRUE(actions->actions.empty()) << c.code;
        }
    }
}

TEST_F(Buttons, SetupLinesRoundTripAndMissingNamesAreReported)
{
    auto* pane = place<KT_View_Pane>({ 100, 100, 50, 50 }, root);
    pane->setName("Drawer");
    auto* counter = make<Counter>({ 200, 10, 20, 20 }, root);
    counter->setName("Counter");
    KT_View_Button* master = button("Master");
    KT_View_Button* b = button("Go");
    b->setProperty("clientpane", 1, "Drawer");
    b->setProperty("master", 1, "Master");
    b->setProperty("ActionID", 1, "6E657072");
    b->setProperty("PushOnly", 1, "Yes");
    b->setProperty("buttonAction", 0, "Counter->count");
    b->setProperty("FontSize", 0, "10.5");
    // The lines written must be in the form in which the properties were set, so that they can be
    // read back: names for linked controls, hexadecimal for the code. The font size gains a second
    // decimal, 10.5 becoming 10.50.
    const std::string text = written([&](std::FILE* f) { b->outputProperties(f); });
    for (const char* line : {
             "\nPROPERTY control='Go' name='FontSize' id='0' value='10.50'",
             "\nPROPERTY control='Go' name='clientpane' id='1' value='Drawer'",
             "\nPROPERTY control='Go' name='master' id='1' value='Master'",
             "\nPROPERTY control='Go' name='ActionID' id='1' value='6E657072'",
             "\nPROPERTY control='Go' name='PushOnly' id='1' value='Yes'",
             "\nPROPERTY control='Go' name='buttonAction' id='0' value='Counter->count'",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(b->getActionCode(), 0x6E657072);
    EXPECT_EQ(b->getMaster(), master);

    // "PushOnly" takes exactly "Yes"; a plain button writes none of its own lines.
    b->setProperty("PushOnly", 1, "YES");
    EXPECT_FALSE(b->isPushOnly());
    EXPECT_EQ(written([&](std::FILE* f) { button("Plain")->outputProperties(f); }).find("name='"), std::string::npos);

    // These reports go to standard output and not to the log, so LogCapture would miss them.
    testing::internal::CaptureStdout();
    b->setProperty("clientpane", 1, "Nowhere");
    b->setProperty("master", 1, "Nobody");
    b->setProperty("clientpane", 1, "Counter"); // not a pane
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("WOOOPS... Go wants clientpane Nowhere, but it doesn't exist...\n"), std::string::npos);
    EXPECT_NE(out.find("WOOOPS... Go wants master Nobody, but it doesn't exist...\n"), std::string::npos);
    EXPECT_NE(out.find("WOOOPS... Go wants clientpane Counter"), std::string::npos);
    // The button was linked to Drawer and Master before; a name that cannot be resolved clears the
    // old link and does not keep it.
    EXPECT_EQ(b->getClientPane(), nullptr);
    EXPECT_EQ(b->getMaster(), nullptr);

    // A deleted master reads as none.
    b->setProperty("master", 1, "Master");
    master->remove();
    delete master;
    EXPECT_EQ(b->getMaster(), nullptr);
    click(b);
}

TEST_F(Buttons, HintsContextClicksAndTheDelegate)
{
    KT_View_Button* b = button("Hint", intRange(0, 3));
    // The range 0 to 3 gives four names, one per whole value, so value 2 is shown by the name at
    // index 2.
    ASSERT_EQ(b->getValueNames().size(), 4u);
    setEngine(b, 2);
    // Emptied first, so that the name found afterwards must have come from mouseEnter.
    viewMan->getDisplayRecord(0)->setName("");
    EXPECT_TRUE(b->mouseEnter({ 12, 12 }));
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->name, param("Int")->longName);
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->value, b->getValueNames()[2].c_str());

    // A context click on a bound button is the MIDI and lock menu; nothing is switched.
    int popUps = viewMan->getPopUpCount();
    const float before = engineValue("Int");
    b->mouseDown({ 12, 12 }, KT_ViewControl::kModControl);
    EXPECT_EQ(viewMan->getPopUpCount(), popUps + 1);
    EXPECT_FLOAT_EQ(engineValue("Int"), before);

    struct Delegate : KT_View_MenuDelegate {
        int answer = 0;
        int asked = 0;
        // The comma counts the call and then returns the prepared answer.
        int menuDelegate_performMenu(KT_ViewControl*, vec2, int) override { return ++asked, answer; }
    } delegate;
    b->setMenuDelegate(&delegate);
    // With kTaken the button does no switching of its own, and kAnswer becomes the result of
    // mouseDown. An answer of 0 below lets the button carry on as usual.
    delegate.answer = KT_View_MenuDelegate::kTaken | KT_View_MenuDelegate::kAnswer;
    EXPECT_TRUE(b->mouseDown({ 12, 12 }, 0));
    EXPECT_FLOAT_EQ(engineValue("Int"), before);
    delegate.answer = 0;
    b->mouseDown({ 12, 12 }, 0); // 2 is not the on value 1: switched on
    EXPECT_EQ(delegate.asked, 2);
    EXPECT_FLOAT_EQ(engineValue("Int"), 1);
}

TEST_F(Buttons, DrawingPicksColoursAndTextByState)
{
    KT_View_Button* b = button("Painted", intRange(0, 1));
    KT_Colour back(viewMan.get(), "back", 0x0000FFFF), hilite(viewMan.get(), "hilite", 0xFF0000FF),
        text(viewMan.get(), "text", 0x00FF00FF);
    // Slot 0 is the background when off, 3 the background when on and 2 the text. The numbers are
    // read as red, green, blue, alpha: 0x0000FFFF gives 0 0 1 1.
    b->setColour(&back, 0);
    b->setColour(&hilite, 3);
    b->setColour(&text, 2);
    b->setButtonAction(0, "Go", false);
    // Each draw gets a fresh context, so calls of an earlier state cannot match. Joining the calls
    // with line breaks lets one search check that the colour is set directly before the rectangle
    // is filled.
    const auto drawnCalls = [b] {
        KT_RecordingContext context;
        b->draw(&context);
        std::string calls;
        for (const std::string& call : context.calls())
            calls += call + "\n";
        return calls;
    };
    for (float v : { 0.0f, 1.0f }) {
        setEngine(b, v);
        const std::string calls = drawnCalls();
        EXPECT_NE(calls.find(v == 1 ? "setColourRGBA 1 0 0 1\nfillRect" : "setColourRGBA 0 0 1 1\nfillRect"),
            std::string::npos) << calls;
        EXPECT_NE(calls.find("setFontSize 9\n"), std::string::npos) << calls;
        EXPECT_NE(calls.find("drawText 'Go' 10 8 26 12 1 1"), std::string::npos) << calls;
    }
    // A skin sets the text size its switches share with its menus; sizes out of reason change nothing.
    for (const char* size : { "10.5", "0", "200", "big" })
        b->setProperty("FontSize", 0, size);
    const std::string calls = drawnCalls();
    EXPECT_NE(calls.find("setFontSize 10.5\n"), std::string::npos) << calls;
}


TEST_F(Buttons, TheUiEditorMenusSetCodesPushModePanesAndActions)
{
    auto* counter = make<Counter>({ 200, 10, 20, 20 }, root);
    counter->setName("Counter");
    auto* pane = place<KT_View_Pane>({ 100, 100, 50, 50 }, root);
    pane->setName("Drawer");
    KT_View_Button* b = button("Edited");
    // Opens the edit menu, picks the entry with the given text and returns the entries offered.
    auto choose = [&](const char* text) { return menuOf([&] { b->performEditMenu({ 12, 12 }, true); }, text); };
    const auto seen = choose("next preset");
    EXPECT_EQ(b->getActionCode(), 0x6E657072);
    for (const char* text : { "Edited", "Push Only", "Attach Pane", "Button Actions", "Value To String", "Drawer" })
        EXPECT_NE(std::find_if(seen.begin(), seen.end(), [&](const auto& e) { return e.first == text; }), seen.end())
            << text;
    choose("Push Only");
    EXPECT_TRUE(b->isPushOnly());
    choose("Drawer");
    EXPECT_EQ(b->getClientPane(), pane);
    // The menu writes the action with a colon where the property uses an arrow. Choosing it once
    // binds the action, choosing it again removes it.
    choose("Counter:count");
    ASSERT_EQ(b->getBoundButtonActions().size(), 1u);
    choose("Counter:count");
    EXPECT_TRUE(b->getBoundButtonActions().empty());

    // The model form offers the same: its action-table entries set the code.
    KT_Menu::Menu menu;
    b->addEditMenuItems(&menu, { 12, 12 }, 0);
    // Asserted because the entry is used through the pointer on the next line. Its code then
    // replaces the one chosen from the menu earlier.
    ASSERT_NE(menu.findAction("undo"), nullptr);
    menu.findAction("undo")->trigger();
    EXPECT_EQ(b->getActionCode(), 0x756E646F);
    ASSERT_NE(menu.findSubMenu("Button Actions"), nullptr);
    // The action was unbound just before, so this trigger binds it again and the count is 1.
    menu.findSubMenu("Button Actions")->findAction("Counter:count")->trigger();
    EXPECT_EQ(b->getBoundButtonActions().size(), 1u);
}

} // namespace
