// A described dialog over the editor window (off-screen host view): the view
// manager holds its builder, the host view draws the box over the tree and
// routes clicks to it, keys reach it through the view manager's modal path.

#include "CocoaFixture.h"

#include "KT_DialogBuilder.h"
#include "KT_DialogFrontEnd.h"
#include "PlatformPasteboard.h"

#include <nlohmann/json.hpp>

#include <optional>

using platform::Event;
using platform::EventType;

namespace {

const char* const kDialog = R"({ "Type": "Dialog", "Text": "Rename", "Width": 300, "Height": 160,
  "Controls": { "Type": "VStack", "Controls": [
    { "Type": "TextInput", "Tag": "Name", "Text": "Tape" },
    { "Type": "CheckBox", "Tag": "Keep", "Text": "Keep the old one" },
    { "Type": "HStack", "Controls": [
      { "Type": "Button", "Text": "Cancel", "Action": "Cancel" },
      { "Type": "Button", "Text": "OK", "Action": "OK", "Default": true } ] } ] } })";

struct Answer {
    std::string action;
    KT_Dialog::Values values;
};

Event click(EventType type, cg::Point at, double time)
{
    Event e;
    e.type = type;
    e.location = at;
    e.clickCount = 1;
    e.timestamp = time;
    return e;
}

Event key(const std::string& text, uint32_t flags = 0, uint16_t code = platform::kKeyCodeNone)
{
    Event e;
    e.type = EventType::KeyDown;
    e.characters = text;
    e.charactersIgnoringModifiers = text;
    e.modifierFlags = flags;
    e.keyCode = code;
    return e;
}

constexpr uint32_t kCtrl = platform::kModifierCommand; // the Control key of this desktop

Event ctrl(char letter) { return key(std::string(1, letter), kCtrl); }
Event keyCode(uint16_t code, uint32_t flags = 0, const std::string& text = {}) { return key(text, flags, code); }

} // namespace

class CocoaDialogs : public CocoaFixture {
protected:
    void SetUp() override
    {
        CocoaFixture::SetUp();
        viewMan->routeKeys = true;
        ASSERT_TRUE(port().attachToParent(0));
    }
    /** Shows the sample dialog; the answer lands in answer. */
    bool show()
    {
        return KT_Dialog::showDialog(viewMan, nlohmann::json::parse(kDialog), "Rename",
            [this](const std::string& action, const KT_Dialog::Values& values) { answer = Answer { action, values }; },
            {});
    }
    /** The centre of the box's control with that title, in the view's units (origin bottom left). */
    cg::Point centreOf(const std::string& title) const
    {
        const KT_Dialog::DrawnBox* box = viewMan->getDialogBox();
        for (const auto& c : box->subviews)
            if (c->title == title || c->stringValue() == title)
                return { box->frame.x - box->boundsOriginX + c->frame.x + c->frame.w / 2,
                    box->frame.y - box->boundsOriginY + c->frame.y + c->frame.h / 2 };
        ADD_FAILURE() << "no control " << title;
        return {};
    }
    void press(cg::Point at)
    {
        port().injectEvent(click(EventType::LeftMouseDown, at, time += 1));
        port().injectEvent(click(EventType::LeftMouseUp, at, time += 0.1));
    }
    std::optional<Answer> answer;
    double time = 0;
};

TEST_F(CocoaDialogs, ClicksAndKeysEndTheDialogDrawnOverTheEditor)
{
    ASSERT_TRUE(show());
    const KT_Dialog::DrawnBox* box = viewMan->getDialogBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(viewMan->isInputBlocked());
    // Centred in the 480 x 480 view.
    EXPECT_FLOAT_EQ(box->frame.x + box->frame.w / 2, 240);
    EXPECT_FLOAT_EQ(box->frame.y + box->frame.h / 2, 240);

    // The view draws the box over the tree: its inside differs from the editor beside it.
    viewMan->paintForReal = true;
    port().display();
    const std::vector<uint8_t> pixels = port().pixels();
    ASSERT_EQ(pixels.size(), 480u * 480u * 4u);
    const auto at = [&](int x, int yFromBottom) {
        const size_t i = (size_t(480 - 1 - yFromBottom) * 480 + size_t(x)) * 4;
        return std::vector<uint8_t>(pixels.begin() + long(i), pixels.begin() + long(i) + 4);
    };
    EXPECT_NE(at(int(box->frame.x + 30), int(box->frame.y + 6)), at(5, 5));

    // A click beside the box reaches nothing under it; one on the check box ticks it.
    viewMan->calls.clear();
    press({ 5, 5 });
    press(centreOf("Keep the old one"));
    EXPECT_TRUE(viewMan->calls.empty()) << "the tree heard a click while the dialog was up";
    // The field has the focus from the start: typed keys edit it (Backspace is 8).
    for (int i = 0; i < 4; ++i)
        port().injectEvent(key("\x08"));
    for (const char* letter : { "E", "c", "h", "o" })
        port().injectEvent(key(letter));
    EXPECT_FALSE(answer);
    press(centreOf("OK"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->action, "OK");
    EXPECT_EQ(answer->values, (KT_Dialog::Values { { "KeepValue", "true" }, { "NameText", "Echo" } }));
    EXPECT_EQ(viewMan->getDialogBox(), nullptr);
    EXPECT_EQ(viewMan->getModalHandler(), nullptr);
    EXPECT_FALSE(viewMan->isInputBlocked());

    // Escape ends it through Cancel; afterwards clicks reach the tree again.
    answer.reset();
    ASSERT_TRUE(show());
    port().injectEvent(key("\x1b"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->action, "Cancel");
    viewMan->calls.clear();
    press({ 5, 5 });
    EXPECT_FALSE(viewMan->calls.empty());
}

TEST_F(CocoaDialogs, NamedDialogWithoutLocaleOrViewIsNotShown)
{
    // No locale archive: nothing to read the description from.
    EXPECT_FALSE(viewMan->showDialog("KT_View.TextInput", {}, {}));
    EXPECT_FALSE(viewMan->isInputBlocked());
    // The host view gone: a described dialog has nothing to lie over, and one that was up goes unanswered.
    ASSERT_TRUE(show());
    viewMan->forgetHostView(view.get());
    EXPECT_EQ(viewMan->getModalHandler(), nullptr);
    EXPECT_FALSE(answer);
    LogCapture log;
    EXPECT_FALSE(show());
    EXPECT_NE(log.take().find("no editor view to show dialog 'Rename'"), std::string::npos);
}

// Keys as the desktop delivers them reach the dialog's focused field first: the field opens with its text
// selected, edits with the keys a user expects, copies and pastes through the general pasteboard and types no
// chord as its letter. While the dialog is up it keeps every key: one it has no use for neither ends it nor runs
// as the host's shortcut.
TEST_F(CocoaDialogs, TheFocusedFieldEditsWithTheKeysAndKeepsTheRestFromTheHost)
{
    using platform::kKeyCodeDelete;
    using platform::kKeyCodeEnd;
    using platform::kKeyCodeLeftArrow;
    struct Case {
        const char* what;
        std::vector<Event> keys;
        std::string name;
        std::vector<std::string> passedOn; // the texts of the keys the host got
    } cases[] = {
        { "typing replaces the selected name", { key("x") }, "x", {} },
        { "Ctrl+S types nothing and runs no host shortcut", { keyCode(kKeyCodeEnd), ctrl('s') }, "Tape", {} },
        { "Ctrl+A selects all", { keyCode(kKeyCodeEnd), ctrl('a'), key("E"), key("c"), key("h"), key("o") }, "Echo", {} },
        { "words", { keyCode(kKeyCodeEnd), key(" "), key("2"), keyCode(kKeyCodeLeftArrow, kCtrl), keyCode(kKeyCodeDelete, kCtrl, "\x7f") },
            "2", {} },
        { "Shift+Left selects", { keyCode(kKeyCodeEnd), keyCode(kKeyCodeLeftArrow, platform::kModifierShift),
                                    keyCode(kKeyCodeLeftArrow, platform::kModifierShift), keyCode(kKeyCodeDelete, 0, "\x7f") },
            "Ta", {} },
        { "F5 and Alt+x do nothing; the entry stays", { keyCode(96), keyCode(kKeyCodeEnd), key("x", platform::kModifierOption), key("s") },
            "Tapes", {} },
        { "copy and paste", { ctrl('c'), keyCode(kKeyCodeEnd), ctrl('v') }, "TapeTape", {} },
        { "cut and paste", { ctrl('x'), ctrl('v'), ctrl('v') }, "TapeTape", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Pasteboard::general().clearContents();
        const size_t before = port().keysPassedOn().size();
        answer.reset();
        ASSERT_TRUE(show());
        for (const Event& e : c.keys)
            port().injectEvent(e);
        std::vector<std::string> passedOn;
        for (size_t i = before; i < port().keysPassedOn().size(); ++i)
            passedOn.push_back(port().keysPassedOn()[i].characters);
        EXPECT_EQ(passedOn, c.passedOn);
        ASSERT_FALSE(answer) << "a key ended the dialog";
        port().injectEvent(keyCode(platform::kKeyCodeReturn, 0, "\r"));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->action, "OK");
        EXPECT_EQ(answer->values["NameText"], c.name);
    }
    EXPECT_EQ(platform::Pasteboard::general().stringForType(platform::kPasteboardTypeString), "Tape");
    platform::Pasteboard::general().clearContents();

    // A click in the field places the insertion point (at the end, right of the short name): nothing selected.
    answer.reset();
    ASSERT_TRUE(show());
    press(centreOf("Tape"));
    port().injectEvent(key("s"));
    port().injectEvent(keyCode(platform::kKeyCodeReturn, 0, "\r"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->values["NameText"], "Tapes");
}
