/*
 * Tests the state button from its registration through sizing, state table and drawing to the
 * events it hands to its parent. The drawing tests set a clip, draw into a recording context and
 * look at the recorded calls, mostly through a filter that keeps fills, strokes and texts in
 * order. Delegates are not assigned by hand: a button placed in an Owner looks them up in its
 * parent when the view manager broadcasts a message, so a test that needs them must send one
 * first. The Owner records what reaches it and returns answers the test has chosen.
 */
#include "KT_Colour.h"
#include "KT_BuiltinControls.h"
#include "KT_ControlsRegistrar.h"
#include "KT_RecordingContext.h"
#include "KT_StateButton.h"
#include "KT_ViewDelegates.h"

#include "ViewFixture.h"

#include <algorithm>
#include <cstring>

using KT_StateButton::Control;

namespace {

/** Six units per character, and 40.2 for the caption "forty". */
class MeasuringContext : public KT_RecordingContext {
public:
    float getTextWidth(const char* text) override
    {
        // At six units per character "forty" would be a whole 30 and could not show any rounding;
        // the fraction in 40.2 can.
        return std::strcmp(text, "forty") == 0 ? 40.2f : 6.0f * float(std::strlen(text));
    }
};

/** A parent that owns its buttons the way the preset views do, and hears the info display. */
class Owner : public TestControl,
              public KT_View_MenuDelegate,
              public KT_View_MouseDelegate,
              public KT_View_ProgressDelegate {
public:
    using TestControl::TestControl;
    // Counts the request and returns the flags a test has put in menuAnswer, where 0 means the
    // menu was not taken.
    int menuDelegate_performMenu(KT_ViewControl*, vec2, int) override
    {
        ++menus;
        return menuAnswer;
    }
    bool mouseDelegate_doubleClick(KT_ViewControl*, vec2, int) override { return log("double"); }
    bool mouseDelegate_mouseDown(KT_ViewControl*, vec2, int) override { return log("down"); }
    bool mouseDelegate_mouseDrag(KT_ViewControl*, vec2) override { return log("drag"); }
    bool mouseDelegate_mouseUp(KT_ViewControl*, vec2) override { return log("up"); }
    float getProgress(KT_ViewControl*) override { return progress; }
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        // Non-null data is read as a KT_StringProvider and its text stored as a copy; null data is
        // the request to clear the display.
        if (message == Control::kMessageInfoDisplay)
            info.push_back(data ? static_cast<KT_StringProvider*>(data)->getString() : "<cleared>");
        // Passed on so that the base control still handles each message, including the ones
        // recorded here.
        TestControl::receiveMessage(sender, message, value, data);
    }
    // Returns true so that the mouse callbacks can record an event and accept it in one
    // expression.
    bool log(const char* what)
    {
        events.push_back(what);
        return true;
    }

    int menus = 0;
    int menuAnswer = 0;
    float progress = 0;
    std::vector<std::string> events;
    std::vector<std::string> info;
};

class StateButtons : public ViewFixture {
protected:
    void SetUp() override
    {
        // Registers the type before the fixture's own setup runs; the registry test looks it up by
        // name.
        Control::registerType();
        ViewFixture::SetUp();
    }
    // Adds the button to the given parent, or directly to the view manager without one. Only a
    // button inside an Owner can find delegates.
    Control* button(const KT_Rect& bounds, KT_ViewControl* parent = nullptr)
    {
        auto* b = new Control(viewMan.get(), &bounds);
        if (parent)
            parent->addControl(b, -1, false);
        else
            viewMan->addControl(b, nullptr);
        b->setVisible(true, -1, false);
        b->setEditState(0);
        return b;
    }
    KT_Colour* colour(const char* name, uint32_t rgba)
    {
        auto* c = new KT_Colour(viewMan.get(), name, rgba);
        viewMan->addColour(c);
        return c;
    }
    /** The fills and strokes of a drawing, in order. */
    static std::vector<std::string> shapes(const KT_RecordingContext& context)
    {
        std::vector<std::string> list;
        // Keeps a call if its name starts the string. Colour and clip calls are dropped, so the
        // expected lists hold only geometry and text.
        for (const std::string& call : context.calls())
            if (call.rfind("fillRect", 0) == 0 || call.rfind("strokeRect", 0) == 0 || call.rfind("drawText", 0) == 0)
                list.push_back(call);
        return list;
    }
    // A button outside the clip draws nothing, so an empty result means something only after a
    // clip that covers the button has been set.
    static void clip(KT_Context& context, const KT_Rect& rect) { context.setClipRectRaw(rect); }
};

} // namespace

TEST_F(StateButtons, TheRegistryAppendsTheTypeAndANewButtonHasOneEmptyState)
{
    KT_ControlTypeRecord* record = getControlsRegistrar()->findControlTypeInfo("StateButton");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->defaultWidth, 26);
    EXPECT_EQ(record->defaultHeight, 12);
    EXPECT_EQ(record->labelFlags, 0u);
    EXPECT_EQ(record->creator, &KT_BuiltinControls::create<Control>);

    Control* b = button({ 0, 0, 26, 12 });
    EXPECT_EQ(b->getNumStates(), 1);
    EXPECT_STREQ(b->getName(), ("StateButton " + std::to_string(b->getId())).c_str());
    KT_View_Property table[KT_View_Property::kTableSize];
    const int count = b->getProperties(table, KT_View_Property::kTableSize);
    EXPECT_EQ(count, 8);
    // Pins the order of the property table as well as its size.
    EXPECT_STREQ(table[4].name, "Resize Type H");

    KT_RecordingContext drawn;
    clip(drawn, { 0, 0, 100, 100 });
    b->draw(&drawn);
    EXPECT_TRUE(shapes(drawn).empty());
}

TEST_F(StateButtons, SizingToTheCaptionRoundsUpAndMakesRoomForTheIcon)
{
    Control* b = button({ 0, 0, 26, 12 });
    b->text = "forty";
    b->marginX = 4;
    MeasuringContext context;
    b->sizeToText(&context);
    // 40.2 plus a margin of 4 on both sides is 48.2, rounded up to 49. Icon mode below adds 12,
    // giving 61; the height stays as it was.
    EXPECT_EQ(b->getPosition()->w, 49);
    EXPECT_EQ(b->getPosition()->h, 12);
    b->displayMode = Control::kIconMode;
    b->sizeToText(&context);
    EXPECT_EQ(b->getPosition()->w, 61);
}

TEST_F(StateButtons, TheStateTableKeepsItsIndicesInRange)
{
    Control* b = button({ 0, 0, 26, 12 });
    b->setNumStates(4);
    b->setState(3);
    b->setNumStates(5);
    EXPECT_EQ(b->getState(), 3);
    // State 3 no longer exists among two, so the button goes back to state 0 and not to the last
    // valid one.
    b->setNumStates(2);
    EXPECT_EQ(b->getState(), 0);
    // Indices outside the table change nothing (the drawing reads the current state).
    b->setState(7);
    b->setState(-1);
    EXPECT_EQ(b->getState(), 0);
    KT_Colour* red = colour("red", 0xff0000ff);
    // With two states left, index 2 is one past the end. The draw below stays empty, so red has
    // not reached the current state either.
    b->setStateColour(2, 0, red);
    b->setStateColour(0, 4, red);
    b->setStateGraphic(0, 1, nullptr);
    KT_RecordingContext drawn;
    clip(drawn, { 0, 0, 100, 100 });
    b->draw(&drawn);
    EXPECT_TRUE(shapes(drawn).empty());
    // Zero states are allowed: drawing must then do without a current state, and the caption still
    // appears.
    b->setNumStates(0);
    b->text = "x";
    b->draw(&drawn); // no state: black text only
    EXPECT_EQ(shapes(drawn).size(), 1u);
}

TEST_F(StateButtons, ProgressFillsThePartDoneWithItsColourAndTheRestWithTheBackground)
{
    auto* owner = new Owner(viewMan.get(), { 0, 0, 300, 300 });
    viewMan->addControl(owner, nullptr);
    Control* b = button({ 10, 20, 100, 12 }, owner);
    b->setStateColour(0, KT_StateButton::State::kBackground, colour("back", 0x202020ff));
    b->setStateColour(0, KT_StateButton::State::kProgress, colour("done", 0x00ff00ff));
    b->setStateColour(0, KT_StateButton::State::kFrame, colour("frame", 0xffffffff));
    KT_RecordingContext drawn;
    clip(drawn, { 0, 0, 500, 500 });
    b->draw(&drawn);
    EXPECT_EQ(shapes(drawn), (std::vector<std::string> { "fillRect 10 20 100 12", "strokeRect 11 21 98 10 1" }))
        << "no delegate yet: background only";

    // Makes the button search its parent for delegates. The press test gets the same effect with
    // the preferences message.
    viewMan->sendMessage(0, Control::kMessageControlCreated, 0, nullptr);
    ASSERT_EQ(b->progressDelegate, owner);
    owner->progress = 0.25f;
    drawn.clearCalls();
    b->draw(&drawn);
    // A quarter of 100 is 25: the done part covers x 10 to 35, and the background fills the
    // remaining 75 from there. The frame comes last, inset by one pixel, so no fill covers it.
    EXPECT_EQ(shapes(drawn), (std::vector<std::string> { "fillRect 35 20 75 12", "fillRect 10 20 25 12",
                                 "strokeRect 11 21 98 10 1" }));
    owner->progress = 1;
    drawn.clearCalls();
    b->draw(&drawn);
    // At full progress the rest has no width and its fill is left out.
    EXPECT_EQ(shapes(drawn), (std::vector<std::string> { "fillRect 10 20 100 12", "strokeRect 11 21 98 10 1" }));

    // Outside the clip nothing is drawn.
    clip(drawn, { 200, 200, 10, 10 });
    drawn.clearCalls();
    b->draw(&drawn);
    EXPECT_TRUE(drawn.calls().empty());
}

TEST_F(StateButtons, TheCaptionSitsInsideTheMarginsAndBesideTheIcon)
{
    Control* b = button({ 0, 0, 100, 20 });
    b->text = "Tag";
    b->marginX = 3;
    b->marginY = 2;
    b->setFontVOffset(1);
    KT_RecordingContext drawn;
    clip(drawn, { 0, 0, 500, 500 });
    b->draw(&drawn);
    ASSERT_EQ(shapes(drawn).size(), 1u);
    // The margins give x = 3, width 100 - 6 = 94 and height 20 - 4 = 16; y is the margin of 2 plus
    // the font offset of 1, which moves the text without shrinking its box. Only the start of the
    // call is compared, as more arguments follow.
    EXPECT_EQ(shapes(drawn)[0].rfind("drawText 'Tag' 3 3 94 16", 0), 0u) << shapes(drawn)[0];
    EXPECT_NE(std::find(drawn.calls().begin(), drawn.calls().end(), "setColourRGBA 0 0 0 1"), drawn.calls().end());

    int custom = 0;
    // A custom draw function replaces the button's own drawing: it runs once, with the button
    // itself as argument, and the caption is no longer drawn.
    b->customDraw = [&](Control* c, KT_Context*) { custom += c == b; };
    drawn.clearCalls();
    b->draw(&drawn);
    EXPECT_EQ(custom, 1);
    EXPECT_TRUE(shapes(drawn).empty());
}

TEST_F(StateButtons, PressesGoToTheDelegatesFoundInTheParent)
{
    auto* owner = new Owner(viewMan.get(), { 0, 0, 300, 300 });
    viewMan->addControl(owner, nullptr);
    Control* b = button({ 0, 0, 26, 12 }, owner);
    EXPECT_FALSE(b->mouseDown({ 1, 1 }, 0)) << "no delegate: not taken";
    viewMan->sendMessage(0, KT_ViewControl::kMessagePreferencesChanged, 0, nullptr);
    EXPECT_EQ(b->mouseDelegate, owner);
    EXPECT_EQ(b->menuDelegate, owner);

    EXPECT_TRUE(b->mouseDown({ 1, 1 }, 0));
    b->mouseDrag({ 2, 2 }, 0);
    b->mouseUp({ 2, 2 }, 0);
    b->doubleClick({ 2, 2 }, 0);
    EXPECT_EQ(owner->events, (std::vector<std::string> { "down", "drag", "up", "double" }));

    // A context click the menu delegate does not take falls through to the mouse delegate.
    owner->events.clear();
    EXPECT_TRUE(b->mouseDown({ 1, 1 }, KT_ViewControl::kModControl));
    EXPECT_EQ(owner->menus, 1);
    EXPECT_EQ(owner->events, std::vector<std::string> { "down" });
    // Taken alone ends the press with false; taken together with the answer flag returns true. In
    // both cases the mouse delegate is skipped, so the event list keeps its single "down" from the
    // first context click.
    owner->menuAnswer = KT_View_MenuDelegate::kTaken;
    EXPECT_FALSE(b->mouseDown({ 1, 1 }, KT_ViewControl::kModControl));
    owner->menuAnswer = KT_View_MenuDelegate::kTaken | KT_View_MenuDelegate::kAnswer;
    EXPECT_TRUE(b->mouseDown({ 1, 1 }, KT_ViewControl::kModControl));
    EXPECT_EQ(owner->events.size(), 1u);
    EXPECT_EQ(b->getState(), 0) << "the button never changes its own state";

    EXPECT_FALSE(b->acceptsKeyFocus());
    EXPECT_FALSE(b->handleKeyEvent('a', 0));
}

TEST_F(StateButtons, EnteringBroadcastsTheInfoTextAndLeavingClearsIt)
{
    // No broadcast is sent here, so the button has no delegates; the info text reaches the owner
    // as a message instead.
    auto* owner = new Owner(viewMan.get(), { 0, 0, 300, 300 });
    viewMan->addControl(owner, nullptr);
    Control* b = button({ 0, 0, 26, 12 }, owner);
    EXPECT_TRUE(b->mouseEnter({ 1, 1 }));
    b->mouseExit();
    EXPECT_TRUE(owner->info.empty()) << "no info text: nothing sent";
    EXPECT_EQ(b->getString(), "");

    b->userData[Control::kInfoDisplayKey] = std::string("Shows the bright presets");
    b->mouseEnter({ 1, 1 });
    b->mouseExit();
    b->mouseEnter({ 1, 1 });
    // The drag clears the info just as leaving does, which accounts for the last "<cleared>" in
    // the list.
    b->mouseDrag({ 1, 1 }, 0);
    EXPECT_EQ(owner->info,
        (std::vector<std::string> { "Shows the bright presets", "<cleared>", "Shows the bright presets", "<cleared>" }));
}
