/*
 * Runs a dialog delegate inside DialogTestHost and checks it as a user would meet it, through
 * geometry, focus and keys. A test calls start(), adds controls, calls showDialog() and then sends
 * key codes through host.key(), which passes them to the held delegate. When an action ends the
 * dialog, the callback from start() writes it into the fixture's result, where the test reads it.
 * Controls are added before showDialog(), since focus and the Tab chain are checked straight after
 * it.
 */
#include "DialogTestHost.h"
#include "KT_DialogBuilder.h"
#include "PlatformTextInput.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

using namespace KT_Dialog;

namespace {

struct Result {
    int calls = 0;
    std::string action;
    Values values;
    // True when the host had already let go of the delegate at the moment the callback ran.
    bool builderGoneFirst = false;
};

// A builder held by the host as its modal handler, with a frame of 300 x 200 at (100, 50).
class DialogBuilder : public ::testing::Test {
protected:
    DialogTestHost host;
    Result result;

    // Moving the new delegate into the host destroys the one held before, so a reference from an
    // earlier call must not be used again. The result is not cleared here; tests that start
    // several dialogs reset it themselves.
    Impl::CocoaDelegate& start()
    {
        host.setModalHandler(Impl::makeDelegate(&host, [this](const std::string& action, const Values& values) {
            ++result.calls;
            result.action = action;
            result.values = values;
            result.builderGoneFirst = host.held == nullptr;
        }));
        Impl::CocoaDelegate& builder = *host.builder();
        builder.beginDialog({ 100, 50, 300, 200 }, "Title");
        return builder;
    }
};

} // namespace

TEST_F(DialogBuilder, MeasuresAndFlipsRectangles)
{
    Impl::CocoaDelegate& b = start();
    EXPECT_EQ(b.hostArea, (KT_Rect { 0, 0, 600, 400 }));
    EXPECT_EQ(b.measureMultilineTextInput("long text\nmore"), KT_Rect {});
    EXPECT_EQ(b.measureTextView("long text"), KT_Rect {});
    const KT_Rect label = b.measureLabel("Name");
    EXPECT_EQ(label.x, 0);
    EXPECT_GT(label.h, 0);
    // Compares two widths instead of fixed numbers, so the test does not depend on exact font
    // metrics.
    EXPECT_LT(b.measureButton("OK").w, b.measureButton("Cancel the operation").w);
    EXPECT_EQ(b.getMetrics().rootPadding, (Padding { 16, 16, 16, 16 }));
    // The box flips in the host area, controls in the dialog frame.
    EXPECT_EQ(b.box()->frame, (KT_Rect { 100, 400 - 250, 300, 200 }));
    // Frames go in with y counted from the top and are stored from the bottom: top 20 plus height
    // 24 is 44, so the button lands at 200 - 44 = 156. For the box, 50 + 200 = 250 gives 400 - 250
    // = 150.
    b.addButton({ 10, 20, 60, 24 }, "OK", "OK", false, std::nullopt);
    EXPECT_EQ(b.box()->subviews.back()->frame, (KT_Rect { 10, 200 - 44, 60, 24 }));
    EXPECT_EQ(b.box()->cornerRadius, 12);
    EXPECT_EQ(b.box()->borderWidth, 4);
    EXPECT_EQ(b.box()->boundsOriginX, -8);
    EXPECT_EQ(b.box()->boundsOriginY, -12);
}

TEST_F(DialogBuilder, CheckBoxStateAndValues)
{
    Impl::CocoaDelegate& b = start();
    // The arguments are value, tag and title. Just the exact lower-case "true" checks a box, so
    // "TRUE" and "1" both start at state 0.
    b.addCheckBox({}, "TRUE", "Upper", "upper", std::nullopt);
    b.addCheckBox({}, "1", "Digit", "digit", std::nullopt);
    b.addCheckBox({}, "true", "Agree", "agree", std::nullopt);
    b.addTextInput({}, "Bob", "Name", 0, std::nullopt, false, std::nullopt);
    b.addButton({}, "OK", "OK", true, std::nullopt);
    b.showDialog();
    ASSERT_TRUE(host.shown);
    EXPECT_EQ(host.control("upper")->state, 0);
    EXPECT_EQ(host.control("digit")->state, 0);
    EXPECT_EQ(host.control("agree")->state, 1);
    // The first check box has the focus: Space toggles it without ending the dialog.
    EXPECT_EQ(host.shown->firstResponder, host.control("upper"));
    EXPECT_TRUE(host.key(32));
    EXPECT_EQ(result.calls, 0);
    // Return runs the default button's action, yet the call still reports false. The callback
    // count, not the return value, shows that the dialog ended.
    EXPECT_FALSE(host.key(13));
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.action, "OK");
    // Keys are the tag plus a suffix by control type: "Value" for a check box, "Text" for a text
    // field. Upper reads "true" because Space toggled it.
    EXPECT_EQ(result.values,
        (Values { { "AgreeValue", "true" }, { "DigitValue", "false" }, { "NameText", "Bob" }, { "UpperValue", "true" } }));
    EXPECT_TRUE(result.builderGoneFirst);
    EXPECT_EQ(host.shown, nullptr);
}

TEST_F(DialogBuilder, TabIndexRing)
{
    {
        Impl::CocoaDelegate& b = start();
        // The ring follows tab indices from 0 without a gap: 0 and 1 are linked, while 3 stays out
        // because 2 is missing, and so does the button without an index.
        b.addButton({}, "zero", "A", false, 0);
        b.addButton({}, "one", "B", false, 1);
        b.addButton({}, "three", "C", false, 3);
        b.addButton({}, "free", "D", false, std::nullopt);
        b.showDialog();
        DrawnControl* zero = host.control("zero");
        EXPECT_EQ(host.shown->firstResponder, zero);
        EXPECT_EQ(zero->nextKeyView, host.control("one"));
        EXPECT_EQ(host.control("one")->nextKeyView, zero);
        EXPECT_EQ(host.control("three")->nextKeyView, nullptr);
        EXPECT_TRUE(host.key(9));
        EXPECT_EQ(host.shown->firstResponder, host.control("one"));
        EXPECT_TRUE(host.key(9));
        EXPECT_EQ(host.shown->firstResponder, zero);
        // Modifier 1 is Shift. In a ring of two, going back from "zero" also lands on "one".
        EXPECT_TRUE(host.key(9, 1));
        EXPECT_EQ(host.shown->firstResponder, host.control("one"));
        EXPECT_FALSE(host.key(9, 4)) << "Option-Tab is not taken";
        EXPECT_TRUE(host.key(25, 1));
        EXPECT_EQ(host.shown->firstResponder, zero);
    }
    {
        Impl::CocoaDelegate& b = start();
        // Without a control at index 0 the ring has no start, so nothing is linked and nothing
        // gets the focus.
        b.addButton({}, "one", "B", false, 1);
        b.addButton({}, "two", "C", false, 2);
        b.showDialog();
        EXPECT_EQ(host.shown->firstResponder, nullptr);
        EXPECT_EQ(host.control("one")->nextKeyView, nullptr);
        EXPECT_EQ(host.control("two")->nextKeyView, nullptr);
    }
}

TEST_F(DialogBuilder, NaturalChainClosesIntoARing)
{
    Impl::CocoaDelegate& b = start();
    b.addLabel({}, "label");
    b.addTextInput({}, "", "Name", 0, std::nullopt, false, std::nullopt);
    b.addButton({}, "Cancel", "Cancel", false, std::nullopt);
    b.showDialog();
    // Found by position because its text is empty; the label added first is subview 0.
    DrawnControl* field = host.shown->subviews[1].get();
    EXPECT_EQ(host.shown->firstResponder, field);
    EXPECT_EQ(field->nextKeyView, host.control("Cancel"));
    EXPECT_EQ(host.control("Cancel")->nextKeyView, field);
    EXPECT_EQ(host.control("label")->nextKeyView, nullptr);
}

TEST_F(DialogBuilder, EscapeActivatesTheFirstCancelOrNoThatIsNotTheDefault)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, bool>> buttons; // action, default
        int calls;
        const char* action;
    };
    // In the fourth row Cancel comes first but is the default, so Escape passes over it and runs
    // No.
    const Case cases[] = {
        { "only Cancel is the default", { { "OK", false }, { "Cancel", true } }, 0, "" },
        { "Cancel", { { "OK", true }, { "Cancel", false } }, 1, "Cancel" },
        { "No before Cancel", { { "Yes", true }, { "No", false }, { "Cancel", false } }, 1, "No" },
        { "the default skipped", { { "Cancel", true }, { "No", false } }, 1, "No" },
        { "none", { { "OK", true }, { "Later", false } }, 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the record of the previous row, whose calls would otherwise add to this one.
        result = {};
        Impl::CocoaDelegate& b = start();
        for (const auto& [action, isDefault] : c.buttons)
            b.addButton({}, action, action, isDefault, std::nullopt);
        b.showDialog();
        EXPECT_FALSE(host.key(27));
        EXPECT_EQ(result.calls, c.calls);
        EXPECT_EQ(result.action, c.action);
        EXPECT_EQ(host.held != nullptr, c.calls == 0);
    }
}

TEST_F(DialogBuilder, EscapeReachesTheCancelProcedureFromATextField)
{
    Impl::CocoaDelegate& b = start();
    b.addTextInput({}, "", "Name", 0, std::nullopt, false, std::nullopt);
    b.addButton({}, "Cancel", "Cancel", false, std::nullopt);
    b.showDialog();
    EXPECT_FALSE(host.key(27));
    EXPECT_EQ(result.action, "Cancel");
}

TEST_F(DialogBuilder, ReturnInATextField)
{
    // The field's own action wins over the default button: with both present, Return reports
    // "Rename", not "OK".
    struct Case {
        const char* what;
        std::optional<std::string> fieldAction;
        bool defaultButton;
        int calls;
        const char* action;
    };
    const Case cases[] = {
        { "its own action", "Rename", true, 1, "Rename" },
        { "the default button's action", std::nullopt, true, 1, "OK" },
        { "nothing without either", std::nullopt, false, 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        result = {};
        Impl::CocoaDelegate& b = start();
        b.addTextInput({}, "old", "Name", 0, c.fieldAction, false, std::nullopt);
        b.addButton({}, "OK", "OK", c.defaultButton, std::nullopt);
        b.showDialog();
        host.key('x');
        host.key(13);
        EXPECT_EQ(result.calls, c.calls);
        EXPECT_EQ(result.action, c.action);
        // Without a callback the values stay empty and at() would throw.
        if (c.calls) {
            EXPECT_EQ(result.values.at("NameText"), "x") << "the field opens with its text selected";
        }
    }
}

TEST_F(DialogBuilder, TypedTextRespectsTheSizeLimitAndSeparatorsBecomeLineBreaks)
{
    Impl::CocoaDelegate& b = start();
    // A size of 4 leaves room for three bytes: "abcdef" is cut to "abc", and the backspace leaves
    // "ab".
    b.addTextInput({}, "", "Short", 4, std::nullopt, false, std::nullopt);
    b.addTextInput({}, "", "Free", 0, std::nullopt, false, std::nullopt);
    // The bytes E2 80 A8 are the line separator U+2028 in UTF-8, which comes back as "\n". The
    // literal is split because "b" is a hex digit and would otherwise be read as part of the \xA8
    // escape.
    b.addMultilineTextInput({}, "a\xE2\x80\xA8" "b", "Notes", 0, std::nullopt, false, std::nullopt);
    b.addButton({}, "OK", "OK", true, std::nullopt);
    b.showDialog();
    for (const char c : std::string("abcdef"))
        host.key(static_cast<unsigned>(c));
    host.key(8);
    host.key(9);
    for (const char c : std::string("hello"))
        host.key(static_cast<unsigned>(c));
    // Keys arrive as code points; this one is stored as the two UTF-8 bytes C3 A9.
    host.key(0xE9); // é
    host.key(9);
    host.key(13, 1); // Shift-Return in the text view: a line break
    // Moves the focus from the text view to the button, so that the next Return ends the dialog.
    host.key(9);
    host.key(13);
    EXPECT_EQ(result.values.at("ShortText"), "ab") << "three bytes at most, then one deleted";
    EXPECT_EQ(result.values.at("FreeText"), "hello\xC3\xA9") << "no size: no limit";
    EXPECT_EQ(result.values.at("NotesText"), "a\nb\n");
}

TEST_F(DialogBuilder, DefaultsAndTagsAreChecked)
{
    Impl::CocoaDelegate& b = start();
    LogCapture capture;
    b.addButton({}, "A", "A", true, std::nullopt);
    b.addButton({}, "B", "B", true, std::nullopt);
    b.addTextInput({}, "x", "Name", 0, std::nullopt, true, std::nullopt);
    // Shares the tag Name with the field above, so both write to the key NameText.
    b.addTextInput({}, "y", "Name", 0, std::nullopt, false, std::nullopt);
    b.showDialog();
    // The last control flagged as default wins, here the field "x" over both buttons, and button A
    // loses its key equivalent.
    EXPECT_EQ(b.defaultView(), host.control("x"));
    EXPECT_TRUE(host.control("A")->keyEquivalent.empty());
    host.key(13);
    const std::string log = capture.take();
    EXPECT_NE(log.find("ERROR: More than one view has default flag."), std::string::npos);
    EXPECT_NE(log.find("ERROR(Dialog): More than one view has default flag."), std::string::npos);
    EXPECT_EQ(result.calls, 0) << "Return on a button-less default field does nothing";
    host.shown->firstResponder = host.control("A");
    host.key(13);
    EXPECT_EQ(result.calls, 0) << "a default field without action ends nothing";
    // Space presses the focused button whether or not it is the default.
    host.key(32);
    EXPECT_EQ(result.action, "A");
    EXPECT_EQ(result.values.at("NameText"), "y") << "the later control wins";
}

TEST_F(DialogBuilder, ReleasedWhileShownTakesTheBoxAway)
{
    Impl::CocoaDelegate& b = start();
    b.addButton({}, "OK", "OK", false, std::nullopt);
    b.showDialog();
    ASSERT_TRUE(host.shown);
    // Destroying the delegate must take its box off the host, or the host would keep a pointer to
    // a dead box. It does not count as an action, so no callback runs.
    host.releaseModalHandler();
    EXPECT_EQ(host.shown, nullptr);
    EXPECT_EQ(result.calls, 0);
}

TEST_F(DialogBuilder, WithoutHostViewNothingIsShownOrHandled)
{
    // Set before start(), so that the delegate finds no view from the outset. Escape would
    // otherwise run this Cancel button, which is not the default.
    host.hasView = false;
    Impl::CocoaDelegate& b = start();
    b.addButton({}, "Cancel", "Cancel", false, std::nullopt);
    b.showDialog();
    EXPECT_EQ(b.hostArea, KT_Rect {});
    EXPECT_FALSE(host.key(27));
    EXPECT_EQ(result.calls, 0);
}
