/*
 * Checks how a text field and a text view edit their text without a window: a test sets a text and
 * a selection, sends changes or key events, then compares the text, the selection and the returned
 * answer. Positions and lengths are byte offsets into UTF-8, so a two-byte letter moves the
 * insertion point by 2. Changes pass a filter (a length limit, plus refused characters in the
 * field), and a refused change leaves the text as it was. Shortcuts need setFirstResponder(true)
 * first; clipboard and focus effects go through callbacks that the tests replace with lambdas or
 * connect to the shared pasteboard.
 */
#include "PlatformHostView.h"
#include "PlatformPasteboard.h"
#include "PlatformTextInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

const std::string kEAcute = "\xC3\xA9"; // precomposed e-acute: 2 bytes, 3 after NFD

std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Puts the same text into both character fields, so no event built here has characters that differ
// once modifiers are ignored. Without chars the event carries no text at all, and whatever it
// inserts must come from its key code.
Event key(uint16_t code, uint32_t flags, std::string chars = {})
{
    Event e;
    e.type = EventType::KeyDown;
    e.keyCode = code;
    e.modifierFlags = flags;
    e.characters = chars;
    e.charactersIgnoringModifiers = chars;
    return e;
}

// The key code is 0 whatever the letter, so a shortcut test can pass only if the shortcut is
// recognised by its character. The flags don't change the case either: a Caps Lock or Shift
// variant has to pass the capital itself.
Event letter(char c, uint32_t flags)
{
    return key(0, flags, std::string(1, c));
}

} // namespace

TEST(TextFieldFilter, NfdByteLengthOfTheNewTextStaysWithinMaxLength)
{
    // A field for a 32-byte buffer: maxLength 31. A precomposed e-acute takes 2 bytes as typed and 3
    // after decomposition, so 10 fit (30 bytes) and the 11th (33) is refused.
    struct Case {
        const char* what;
        std::string unit;
        // Number of units that fit in 31 bytes after decomposition: 31 / 1 = 31 for ASCII, 31 / 3
        // = 10 for the others. The precomposed and the decomposed letter get the same count
        // although their typed sizes differ.
        int fits;
    } cases[] = {
        { "ASCII", "a", 31 },
        { "precomposed e-acute", kEAcute, 10 },
        { "decomposed e-acute", "e\xCC\x81", 10 },
        { "3-byte CJK (NFD keeps it)", "\xE6\x97\xA5", 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextField field;
        field.setMaxLength(31);
        // Inserted one by one, so the limit has to be applied to the text already there plus the
        // new unit, not to the new unit alone.
        for (int i = 0; i < c.fits; ++i)
            ASSERT_TRUE(field.insertText(c.unit)) << "unit " << i;
        EXPECT_FALSE(field.insertText(c.unit));
        EXPECT_EQ(field.text(), repeat(c.unit, c.fits)) << "a refused change leaves the text";
        // A whole paste of one unit too many is refused as a whole.
        TextField pasted;
        pasted.setMaxLength(31);
        // shouldChangeText only answers and changes nothing, so both questions are put to the same
        // empty field. The range {} is an empty one at offset 0.
        EXPECT_TRUE(pasted.shouldChangeText({}, repeat(c.unit, c.fits).c_str()));
        EXPECT_FALSE(pasted.shouldChangeText({}, repeat(c.unit, c.fits + 1).c_str()));
    }
}

TEST(TextFieldFilter, ReplacingASelectionCountsTheResultingText)
{
    TextField field;
    field.setMaxLength(5);
    field.setText("abcde");
    // The limit is checked against the old size, minus the replaced bytes, plus the new ones: 5 -
    // 0 + 1 = 6 is refused here, 5 - 2 + 2 = 5 passes next, and 5 - 2 + 3 = 6 is refused again.
    EXPECT_FALSE(field.shouldChangeText({ 5, 0 }, "f"));
    EXPECT_TRUE(field.shouldChangeText({ 1, 2 }, "XY")) << "bc replaced: still 5 bytes";
    EXPECT_FALSE(field.shouldChangeText({ 1, 2 }, "XYZ"));
    EXPECT_TRUE(field.shouldChangeText({ 0, 5 }, "")) << "deleting always fits";
    // insertText replaces the current selection and leaves the insertion point behind the new
    // text: start 1 plus 2 inserted bytes gives 3.
    field.setSelectedRange({ 1, 2 });
    ASSERT_TRUE(field.insertText("XY"));
    EXPECT_EQ(field.text(), "aXYde");
    EXPECT_EQ(field.selectedRange().location, 3u);
}

TEST(TextFieldFilter, ARefusedCharacterRefusesTheWholeChange)
{
    struct Case {
        const char* what;
        // Some literals below are split before "b" because b is a hex digit: in one piece the \x
        // escape would swallow it and no longer stand for a single byte.
        std::string text;
        bool accepted;
    } cases[] = {
        { "plain", "hello world", true },
        { "line break (Cc)", "one\ntwo", false },
        { "tab (Cc)", "a\tb", false },
        { "carriage return (Cc)", "a\rb", false },
        { "line separator (Zl)", "a\xE2\x80\xA8" "b", false },
        { "paragraph separator (Zp)", "a\xE2\x80\xA9" "b", false },
        { "zero width joiner (Cf)", "a\xE2\x80\x8D" "b", false },
        { "private use (Co)", "a\xEE\x80\x80" "b", false },
        { "encoded surrogate (invalid UTF-8)", "a\xED\xA0\x80" "b", false },
        { "broken UTF-8", "a\xC3", false },
        { "unassigned code point passes", "a\xF0\xB0\x80\x80" "b", true },
        { "space and punctuation", " .,;-", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextField field;
        field.setText("x");
        // Asked before insertText so that both calls judge the same text "x". Offset 1 is its end,
        // which is also where setText leaves the insertion point, so an accepted text is appended.
        EXPECT_EQ(field.shouldChangeText({ 1, 0 }, c.text.c_str()), c.accepted);
        EXPECT_EQ(field.insertText(c.text), c.accepted);
        EXPECT_EQ(field.text(), c.accepted ? "x" + c.text : "x");
    }
    TextField field;
    EXPECT_FALSE(field.shouldChangeText({}, nullptr)) << "no UTF-8 form: refused";
}

TEST(TextViewFilter, NoCharacterFilterButTheLengthRuleAndNoAttributeChanges)
{
    TextView view;
    // The line break and the tab pass here, unlike in a field, but the limit still counts them: 5
    // bytes are in, 4 more would make 9 and are refused, 3 more make exactly 8.
    view.setMaxLength(8);
    EXPECT_TRUE(view.insertText("a\nb\tc"));
    EXPECT_FALSE(view.shouldChangeText({ 0, 0 }, nullptr)) << "a change of attributes only";
    EXPECT_FALSE(view.insertText("1234"));
    EXPECT_TRUE(view.insertText("123"));
    EXPECT_EQ(view.text(), "a\nb\tc123");
}

TEST(TextFilter, ZeroLengthBufferRefusesAllText)
{
    TextField field;
    // The limit has to be kept as a signed number. The empty text's 0 bytes are already more than
    // -1, so even an empty replacement is refused, whereas deleting everything under a limit of 5
    // is allowed; read as unsigned, -1 would be a huge limit.
    field.setMaxLength(-1); // buffer length 0 - 1
    EXPECT_FALSE(field.insertText("a"));
    EXPECT_FALSE(field.shouldChangeText({}, ""));
}

TEST(TextCommit, CutsByWholeCodePointsUntilBelowTheBufferLength)
{
    struct Case {
        const char* what;
        std::string text;
        size_t length;
        // The longest prefix of whole code points that is shorter than length, which leaves room
        // for the terminating zero. Two 3-byte characters into 3 bytes go 6, 3, 0, since 3 is not
        // below 3. The mixed row goes 6, 5, 4, 2 and so ends at "ab"; the text is not decomposed
        // first, or a plain "e" would still fit.
        std::string expected;
    } cases[] = {
        { "abcdef into 4 bytes", "abcdef", 4, "abc" },
        { "fits exactly", "abc", 4, "abc" },
        { "3-byte characters into 4 bytes", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 4, "\xE6\x97\xA5" },
        { "3-byte characters into 3 bytes", "\xE6\x97\xA5\xE6\x9C\xAC", 3, "" },
        { "4-byte emoji pair into 8 bytes", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81", 8, "\xF0\x9F\x98\x80" },
        { "mixed: cut never splits e-acute", "ab" + kEAcute + "cd", 4, "ab" },
        { "empty", "", 4, "" },
        { "one byte buffer", "abc", 1, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Four extra bytes follow the part the function is told about, so reading buffer[c.length]
        // below is valid and a write one past the end shows up as a lost '#'.
        std::vector<char> buffer(c.length + 4, '#');
        commitTextToBuffer(c.text, buffer.data(), c.length);
        EXPECT_EQ(std::string(buffer.data()), c.expected);
        // The whole rest of the buffer must be zero, not just the terminator, so that nothing of
        // an earlier, longer text stays behind it.
        for (size_t i = c.expected.size(); i < c.length; ++i)
            EXPECT_EQ(buffer[i], 0) << "byte " << i << " zeroed";
        EXPECT_EQ(buffer[c.length], '#') << "nothing written past the buffer";
    }
}

TEST(TextCommit, InvalidTextGivesAnEmptyBufferAndLengthZeroTouchesNothing)
{
    char buffer[8];
    // Filled with '#' so that a byte set to zero can be told from a byte never written, which is
    // the difference between the two halves of this test.
    std::memset(buffer, '#', sizeof buffer);
    // The valid start "ab" is not kept: one broken sequence empties the whole result.
    commitTextToBuffer("ab\xC3", buffer, 8);
    EXPECT_EQ(buffer[0], 0);
    std::memset(buffer, '#', sizeof buffer);
    // With length 0 there is no room even for the terminator, so the buffer must not be written at
    // all.
    commitTextToBuffer("abc", buffer, 0);
    EXPECT_EQ(buffer[0], '#');
}

TEST(TextShortcuts, CommandAloneOrWithCapsLockGivesTheEditActions)
{
    struct Case {
        char key;
        uint32_t flags;
        EditAction action;
    } cases[] = {
        { 'a', kModifierCommand, EditAction::SelectAll },
        { 'A', kModifierCommand | kModifierCapsLock, EditAction::SelectAll },
        { 'x', kModifierCommand, EditAction::Cut },
        { 'c', kModifierCommand | 0x8, EditAction::Copy }, // a device-dependent bit is ignored
        { 'v', kModifierCommand, EditAction::Paste },
        { 'a', kModifierCommand | kModifierShift, EditAction::None },
        { 'a', kModifierCommand | kModifierOption, EditAction::None },
        { 'a', kModifierCommand | kModifierControl, EditAction::None },
        { 'a', 0, EditAction::None },
        { 'z', kModifierCommand, EditAction::None },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.key) + " flags " + std::to_string(c.flags));
        EXPECT_EQ(editShortcut(letter(c.key, c.flags)), c.action);
    }
    // The same event as the first row of the table apart from its type, so the type alone turns
    // SelectAll into None.
    Event up = letter('a', kModifierCommand);
    up.type = EventType::KeyUp;
    EXPECT_EQ(editShortcut(up), EditAction::None) << "only key-downs";
}

namespace {
// Replaces the step up to the superclass with a counter, so a test can see which key equivalents
// the field passes on instead of answering itself. It returns false, as a superclass with no use
// for the key would.
struct CountingField : TextField {
    int superCalls = 0;
    bool superPerformKeyEquivalent(const Event&) override
    {
        ++superCalls;
        return false;
    }
};
struct CountingView : TextView {
    int superCalls = 0;
    bool superPerformKeyEquivalent(const Event&) override
    {
        ++superCalls;
        return false;
    }
};
} // namespace

TEST(TextShortcuts, FieldSelectsAllThroughTheResponderChainOnlyWhileFirstResponder)
{
    CountingField field;
    field.setText("hello");
    // A field that is not first responder answers false straight away: the text stays unselected
    // and, as the counter shows, the superclass isn't asked either.
    EXPECT_FALSE(field.performKeyEquivalent(letter('a', kModifierCommand))) << "not first responder";
    EXPECT_EQ(field.selectedRange().length, 0u);
    EXPECT_EQ(field.superCalls, 0);

    field.setFirstResponder(true);
    // No sendAction is set yet, and the field still selects all 5 bytes by itself. The superclass
    // is not called for a shortcut the field recognises, so the count of 2 below comes from the
    // Shift and Option variants alone.
    EXPECT_TRUE(field.performKeyEquivalent(letter('a', kModifierCommand)));
    EXPECT_EQ(field.selectedRange().location, 0u);
    EXPECT_EQ(field.selectedRange().length, 5u);

    field.performKeyEquivalent(letter('a', kModifierCommand | kModifierShift));
    field.performKeyEquivalent(letter('a', kModifierCommand | kModifierOption));
    EXPECT_EQ(field.superCalls, 2) << "Shift and Option variants go to the superclass";

    // The answer is whether the responder chain handled the action.
    std::vector<EditAction> sent;
    field.sendAction = [&](EditAction a, TextField& sender) {
        EXPECT_EQ(&sender, &field);
        sent.push_back(a);
        // Only Paste is turned down, so the two results below can differ only through this return
        // value. The refused Paste is still recorded, which shows that the action is sent before
        // the answer is known.
        return a != EditAction::Paste;
    };
    EXPECT_TRUE(field.performKeyEquivalent(letter('c', kModifierCommand)));
    EXPECT_FALSE(field.performKeyEquivalent(letter('v', kModifierCommand)));
    EXPECT_EQ(sent, (std::vector<EditAction> { EditAction::Copy, EditAction::Paste }));
}

TEST(TextShortcuts, CutCopyPasteGoThroughTheClipboardAndPasteIsFiltered)
{
    std::string clip;
    TextField field;
    field.writeText = [&](const std::string& s) { clip = s; };
    field.readText = [&]() -> std::optional<std::string> { return clip; };
    field.setFirstResponder(true);
    field.setText("hello");
    // Bytes 1 to 3 are "ell". Cutting them leaves "ho" with the insertion point at 1, so the paste
    // that follows puts them back between h and o and gives "hello" again.
    field.setSelectedRange({ 1, 3 });
    EXPECT_TRUE(field.performKeyEquivalent(letter('x', kModifierCommand)));
    EXPECT_EQ(clip, "ell");
    EXPECT_EQ(field.text(), "ho");
    EXPECT_TRUE(field.performKeyEquivalent(letter('v', kModifierCommand)));
    EXPECT_EQ(field.text(), "hello");
    clip = "line\nbreak";
    field.performKeyEquivalent(letter('v', kModifierCommand));
    EXPECT_EQ(field.text(), "hello") << "a paste holding a line break is refused whole";
}

TEST(TextViewCommands, TheCommandTableOfTheMultiLineView)
{
    struct Case {
        const char* what;
        uint16_t keyCode;
        uint32_t flags;
        bool withTarget;
        // The events of this table carry no characters, so a "\n" or "\t" found here was inserted
        // by the command for the key code, not taken from the event's text.
        const char* text; // text after the key ("" start)
        int actions, cancels, nexts, previouses;
    } cases[] = {
        { "Return sends the action", kKeyCodeReturn, 0, true, "", 1, 0, 0, 0 },
        { "Shift-Return inserts a line break", kKeyCodeReturn, kModifierShift, true, "\n", 0, 0, 0, 0 },
        { "Option-Return inserts a line break", kKeyCodeReturn, kModifierOption, true, "\n", 0, 0, 0, 0 },
        { "Escape cancels the target", kKeyCodeEscape, 0, true, "", 0, 1, 0, 0 },
        { "Tab moves the key focus on", kKeyCodeTab, 0, true, "", 0, 0, 1, 0 },
        { "Shift-Tab moves it back", kKeyCodeTab, kModifierShift, true, "", 0, 0, 0, 1 },
        { "Option-Tab inserts a tab", kKeyCodeTab, kModifierOption, true, "\t", 0, 0, 0, 0 },
        { "Return without target: a normal line break", kKeyCodeReturn, 0, false, "\n", 0, 0, 0, 0 },
        { "Escape without target: nothing", kKeyCodeEscape, 0, false, "", 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextView view;
        view.setFirstResponder(true);
        int actions = 0, cancels = 0, nexts = 0, previouses = 0;
        // Return and Escape depend on these two callbacks: without them Return falls back to a
        // line break and Escape does nothing. The two focus callbacks below are set in each row,
        // so a wrong focus move is counted in rows without a target too.
        if (c.withTarget) {
            view.action = [&](TextView& sender) {
                EXPECT_EQ(&sender, &view);
                ++actions;
            };
            view.cancelOperation = [&] { ++cancels; };
        }
        view.selectNextKeyView = [&] { ++nexts; };
        view.selectPreviousKeyView = [&] { ++previouses; };
        view.keyDown(key(c.keyCode, c.flags));
        EXPECT_EQ(view.text(), c.text);
        EXPECT_EQ(actions, c.actions);
        EXPECT_EQ(cancels, c.cancels);
        EXPECT_EQ(nexts, c.nexts);
        EXPECT_EQ(previouses, c.previouses);
    }
    // The decision is a free function and can be asked without a view. NotHandled is its answer
    // both to a known command while the view isn't first responder and to a command it doesn't
    // know.
    EXPECT_EQ(textViewCommand(TextCommand::InsertTab, false, false, true), CommandReply::NotHandled)
        << "only while first responder";
    EXPECT_EQ(textViewCommand(TextCommand::Other, true, false, true), CommandReply::NotHandled);
}

TEST(TextViewCommands, ViewShortcutsGoToTheViewItself)
{
    CountingView view;
    view.setText("two\nlines");
    EXPECT_FALSE(view.performKeyEquivalent(letter('a', kModifierCommand)));
    view.setFirstResponder(true);
    EXPECT_TRUE(view.performKeyEquivalent(letter('a', kModifierCommand)));
    EXPECT_EQ(view.selectedRange().length, view.text().size());
    EXPECT_FALSE(view.performKeyEquivalent(letter('a', kModifierCommand | kModifierShift)));
    // Only the Shift variant counts. The first call came before the view was first responder and
    // never reached the superclass, and plain Command-A was answered by the view.
    EXPECT_EQ(view.superCalls, 1);
    // Typing replaces the selection; Backspace removes a whole code point.
    view.keyDown(key(0, 0, kEAcute));
    EXPECT_EQ(view.text(), kEAcute);
    // The event carries "\x7f" as its text, as a real Backspace may, and that character must not
    // be inserted. One press removes both bytes of the letter.
    view.keyDown(key(kKeyCodeDelete, 0, "\x7f"));
    EXPECT_EQ(view.text(), "");
}

TEST(TextEditingKeys, ArrowsHomeEndAndDeletesMoveAndRemoveWholeCodePoints)
{
    // "a" e-acute "b" / "cd": the byte offsets 0 a 1 é 3 b 4 \n 5 c 6 d 7.
    const std::string text = "a" + kEAcute + "b\ncd";
    struct Case {
        const char* what;
        // Location and length in bytes. The ranges must not start or end inside the two-byte
        // letter, that is at offset 2.
        TextRange start;
        Event key;
        std::string text;
        // Up and Down count the column in code points, not bytes: offset 7 is column 2 of "cd",
        // and column 2 of the first line is offset 3, behind the e-acute; a column in bytes would
        // land at 2, inside the letter. Down from offset 4 is column 3, which the two-letter line
        // cuts to its end, 7.
        TextRange selection;
    } cases[] = {
        { "Left steps over the two-byte letter", { 3, 0 }, key(kKeyCodeLeftArrow, 0), text, { 1, 0 } },
        { "Right at the end stays", { 7, 0 }, key(kKeyCodeRightArrow, 0), text, { 7, 0 } },
        { "Left collapses a selection to its start", { 1, 3 }, key(kKeyCodeLeftArrow, 0), text, { 1, 0 } },
        { "Right collapses a selection to its end", { 1, 3 }, key(kKeyCodeRightArrow, 0), text, { 4, 0 } },
        { "Shift-Left extends back from the anchor", { 3, 0 }, key(kKeyCodeLeftArrow, kModifierShift), text, { 1, 2 } },
        { "Home goes to the line's start", { 6, 0 }, key(kKeyCodeHome, 0), text, { 5, 0 } },
        { "Shift-End selects to the line's end", { 1, 0 }, key(kKeyCodeEnd, kModifierShift), text, { 1, 3 } },
        { "Up keeps the column", { 7, 0 }, key(kKeyCodeUpArrow, 0), text, { 3, 0 } },
        { "Down keeps the column, cut at the shorter line", { 4, 0 }, key(kKeyCodeDownArrow, 0), text, { 7, 0 } },
        { "Up from the first line goes to the start", { 3, 0 }, key(kKeyCodeUpArrow, 0), text, { 0, 0 } },
        { "BackSpace removes the whole letter before", { 3, 0 }, key(kKeyCodeDelete, 0, "\x7f"), "ab\ncd", { 1, 0 } },
        { "Delete removes the whole letter after", { 1, 0 }, key(kKeyCodeForwardDelete, 0, "\x7f"), "ab\ncd", { 1, 0 } },
        { "BackSpace at the start changes nothing", { 0, 0 }, key(kKeyCodeDelete, 0, "\x7f"), text, { 0, 0 } },
        { "BackSpace removes a selection", { 0, 4 }, key(kKeyCodeDelete, 0, "\x7f"), "\ncd", { 0, 0 } },
        { "typing replaces the selection", { 5, 2 }, key(0, 0, kEAcute), "a" + kEAcute + "b\n" + kEAcute, { 7, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextView view;
        view.setText(text);
        view.setSelectedRange(c.start);
        // True means the key belongs to the editor, not that something changed: Right at the end
        // and BackSpace at the start return true as well. editKey also works here without the view
        // being first responder.
        EXPECT_TRUE(view.editKey(c.key));
        EXPECT_EQ(view.text(), c.text);
        EXPECT_EQ(view.selectedRange().location, c.selection.location);
        EXPECT_EQ(view.selectedRange().length, c.selection.length);
    }
    // Shift-Right after Shift-Left shrinks the selection back towards its anchor.
    TextField field;
    field.setText("abc");
    // Sets both the insertion point and the anchor to 2. Shift-Left twice moves the insertion
    // point to 0 and Shift-Right brings it back to 1, so the selection runs from 1 to the anchor
    // at 2.
    field.moveInsertionPoint(2, false);
    field.editKey(key(kKeyCodeLeftArrow, kModifierShift));
    field.editKey(key(kKeyCodeLeftArrow, kModifierShift));
    field.editKey(key(kKeyCodeRightArrow, kModifierShift));
    EXPECT_EQ(field.selectedRange().location, 1u);
    EXPECT_EQ(field.selectedRange().length, 1u);
    // The insertion point is the moving end of the selection, here its start; code that takes
    // location plus length for it would get 2.
    EXPECT_EQ(field.insertionPoint(), 1u);
}

TEST(TextEditingKeys, ControlKeysAndCommandAreLeftToTheCaller)
{
    TextField field;
    field.setText("ab");
    // Return, Escape and Tab carry a control character as text and still must not be typed; the
    // last event has neither a known key nor a text.
    for (const Event& e : { key(kKeyCodeReturn, 0, "\r"), key(kKeyCodeEscape, 0, "\x1b"), key(kKeyCodeTab, 0, "\t"),
             letter('z', kModifierCommand), key(0, 0) })
        EXPECT_FALSE(field.editKey(e));
    // A refused text is still the field's key: the text stays.
    EXPECT_TRUE(field.editKey(key(0, 0, "\xE2\x80\xA8"))); // line separator
    EXPECT_EQ(field.text(), "ab");
}

namespace {

constexpr uint32_t kCtrl = kModifierCommand; // the Control key of this desktop
constexpr uint32_t kShift = kModifierShift;

// Text that arrives without a key code. It may hold several characters, such as " 2", which then
// go in as one change.
Event typed(const std::string& text) { return key(kKeyCodeNone, 0, text); }
Event backspace(uint32_t flags = 0) { return key(kKeyCodeDelete, flags, "\x7f"); }

} // namespace

// The keys of the editor's drawn fields, in sequence, against the text and the selection they leave and which of
// them the field reported unused ('-': the host view hands those on).
TEST(TextEditingKeys, FieldKeySequencesEditSelectAndLeaveChordsUnused)
{
    // The offsets are M 0, a 1, sharp s 2 to 3, e 4, space 5, Band 6 to 9. Ctrl+Left from the end,
    // 10, goes to 6 and then 0, and Ctrl+Right stops at 5, the end of a word of four letters in
    // five bytes.
    const std::string masse = "Ma\xC3\x9F" "e Band"; // M a, a two-byte sharp s, e, a space, Band
    struct Case {
        const char* what;
        std::string text;
        // A bare {} in a row means none, so a start at the beginning of the text has to be written
        // out as TextRange { 0, 0 }.
        std::optional<TextRange> start; // the insertion point at the end when none
        std::vector<Event> keys;
        std::string expected;
        // Ctrl+Left stops at word starts and Ctrl+Right at word ends, so they don't mirror each
        // other: in "one two" the way from the end is 7, 4, 0 and then right to 3, not 4.
        // Ctrl+BackSpace deletes back to the same word start, which in "one two  " takes bytes 4
        // to 8, spaces included.
        TextRange selection;
        // One sign for each key, in order. A key that belongs to the field counts as used even
        // when it finds nothing to do, as Ctrl+BackSpace at the start does.
        std::string used;
    } cases[] = {
        { "Ctrl+Left moves to the word's start", "ab", {}, { key(kKeyCodeLeftArrow, kCtrl), typed("c") }, "cab", { 1, 0 }, "++" },
        { "Ctrl+Left and Ctrl+Right go from word to word", "one two", {},
            { key(kKeyCodeLeftArrow, kCtrl), key(kKeyCodeLeftArrow, kCtrl), key(kKeyCodeRightArrow, kCtrl) }, "one two",
            { 3, 0 }, "+++" },
        { "Ctrl+Right ends at the next word's end", "one two", TextRange { 3, 0 }, { key(kKeyCodeRightArrow, kCtrl) },
            "one two", { 7, 0 }, "+" },
        { "Ctrl+Shift+Left selects word by word", "one two", {},
            { key(kKeyCodeLeftArrow, kCtrl | kShift), key(kKeyCodeLeftArrow, kCtrl | kShift) }, "one two", { 0, 7 }, "++" },
        { "Ctrl+Shift+Right selects to the word's end", "one two", TextRange { 0, 0 },
            { key(kKeyCodeRightArrow, kCtrl | kShift) }, "one two", { 0, 3 }, "+" },
        { "words hold multi-byte letters", masse, {},
            { key(kKeyCodeLeftArrow, kCtrl), key(kKeyCodeLeftArrow, kCtrl), key(kKeyCodeRightArrow, kCtrl) }, masse,
            { 5, 0 }, "+++" },
        { "Ctrl+A then typing replaces the text", "initialize", {}, { letter('a', kCtrl), typed("x") }, "x", { 1, 0 }, "++" },
        { "Ctrl+S adds nothing and is unused", "initialize", {}, { letter('s', kCtrl), typed(" 2") }, "initialize 2",
            { 12, 0 }, "-+" },
        { "Alt, Super and Ctrl+Shift letters are never typed", "ab", {},
            { letter('s', kModifierOption), letter('s', kModifierControl), letter('A', kCtrl | kShift),
                letter('s', kCtrl | kModifierOption) },
            "ab", { 2, 0 }, "----" },
        { "a control character is never typed", "ab", {}, { typed("\x13"), typed("\x01") }, "ab", { 2, 0 }, "--" },
        { "keys without use in a field are unused", "ab", {},
            { key(96, 0), key(kKeyCodePageUp, 0), key(kKeyCodeNone, 0), key(kKeyCodeUpArrow, kCtrl) }, "ab", { 2, 0 },
            "----" },
        { "Shift+Home then BackSpace clears", "abc", {}, { key(kKeyCodeHome, kShift), backspace() }, "", { 0, 0 }, "++" },
        { "Shift+End selects to the end", "abc", TextRange { 1, 0 }, { key(kKeyCodeEnd, kShift) }, "abc", { 1, 2 }, "+" },
        { "Shift+Left twice, then typing", "abc", {}, { key(kKeyCodeLeftArrow, kShift), key(kKeyCodeLeftArrow, kShift), typed("X") },
            "aX", { 2, 0 }, "+++" },
        { "Home and End move", "abc", TextRange { 1, 1 }, { key(kKeyCodeHome, 0), typed("<"), key(kKeyCodeEnd, 0), typed(">") },
            "<abc>", { 5, 0 }, "++++" },
        { "Ctrl+Home and Ctrl+End move too", "abc", {}, { key(kKeyCodeHome, kCtrl), typed("<") }, "<abc", { 1, 0 }, "++" },
        { "Ctrl+BackSpace deletes the word before", "one two", {}, { backspace(kCtrl) }, "one ", { 4, 0 }, "+" },
        { "Ctrl+BackSpace takes the spaces after the word with it", "one two  ", {}, { backspace(kCtrl) }, "one ", { 4, 0 }, "+" },
        { "Ctrl+BackSpace removes a selection only", "one two", TextRange { 1, 1 }, { backspace(kCtrl) }, "oe two", { 1, 0 }, "+" },
        { "Ctrl+Delete deletes the word after", "one two", TextRange { 0, 0 }, { key(kKeyCodeForwardDelete, kCtrl, "\x7f") },
            " two", { 0, 0 }, "+" },
        { "Ctrl+BackSpace at the start changes nothing", "one", TextRange { 0, 0 }, { backspace(kCtrl) }, "one", { 0, 0 }, "+" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextField field;
        // Set before the keys because the sequences include Ctrl+A, an edit shortcut, and
        // performKeyEquivalent takes those only from a first responder.
        field.setFirstResponder(true);
        field.setText(c.text);
        if (c.start)
            field.setSelectedRange(*c.start);
        std::string used;
        for (const Event& e : c.keys)
            used += field.editingKeyDown(e) ? '+' : '-';
        EXPECT_EQ(field.text(), c.expected);
        EXPECT_EQ(field.selectedRange().location, c.selection.location);
        EXPECT_EQ(field.selectedRange().length, c.selection.length);
        EXPECT_EQ(used, c.used);
    }
}

TEST(TextEditingKeys, InATextViewCtrlHomeAndEndGoToTheWholeTextsEnds)
{
    TextView view;
    view.setFirstResponder(true);
    // The lines start at 0, 3 and 6 and the text ends at 8. Home from 4 goes to 3, and extending
    // from there to the end selects 8 - 3 = 5 bytes.
    view.setText("ab\ncd\nef");
    view.setSelectedRange({ 4, 0 }); // after the "c"
    EXPECT_TRUE(view.keyDown(key(kKeyCodeHome, 0)));
    EXPECT_EQ(view.insertionPoint(), 3u) << "Home: the line's start";
    EXPECT_TRUE(view.keyDown(key(kKeyCodeEnd, kCtrl | kShift)));
    EXPECT_EQ(view.selectedRange().location, 3u);
    EXPECT_EQ(view.selectedRange().length, 5u) << "Ctrl+Shift+End: to the text's end";
    // Without Shift the move also drops the selection made just before.
    EXPECT_TRUE(view.keyDown(key(kKeyCodeHome, kCtrl)));
    EXPECT_EQ(view.insertionPoint(), 0u);
    // The view reports the chord as unused and doesn't type its letter, so its owner can still act
    // on it.
    EXPECT_FALSE(view.keyDown(letter('s', kCtrl)));
    EXPECT_EQ(view.text(), "ab\ncd\nef");
}

TEST(TextShortcuts, CutCopyAndPasteRoundTripThroughTheGeneralPasteboard)
{
    // The general pasteboard is shared by the whole process and outlives this test. It is cleared
    // at the start so that old contents can't make a check pass, and at the end so that nothing is
    // left for other tests.
    Pasteboard& board = Pasteboard::general();
    board.clearContents();
    TextField field;
    // Gives the field the pasteboard for reading and writing, and so has to come before the first
    // shortcut.
    connectGeneralPasteboard(field);
    field.setFirstResponder(true);
    field.setText("Mein Preset");
    field.setSelectedRange({ 0, 4 });
    EXPECT_TRUE(field.editingKeyDown(letter('c', kCtrl)));
    EXPECT_EQ(board.stringForType(kPasteboardTypeString), "Mein");
    EXPECT_EQ(field.text(), "Mein Preset");
    EXPECT_TRUE(field.editingKeyDown(letter('a', kCtrl)));
    EXPECT_TRUE(field.editingKeyDown(letter('x', kCtrl)));
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(board.stringForType(kPasteboardTypeString), "Mein Preset");
    // Each paste leaves the insertion point behind its text, so the second one, sent as a capital
    // V with Caps Lock, is appended to the first.
    EXPECT_TRUE(field.editingKeyDown(letter('v', kCtrl)));
    EXPECT_TRUE(field.editingKeyDown(letter('V', kCtrl | kModifierCapsLock)));
    EXPECT_EQ(field.text(), "Mein PresetMein Preset");
    // Another program's copy, as the desktop bridge brings it in, is what a paste inserts.
    board.onSynchronize = [](Pasteboard& b) {
        b.clearContents();
        b.setString(" 2", kPasteboardTypeString);
    };
    field.setText("Mein");
    EXPECT_TRUE(field.editingKeyDown(letter('v', kCtrl)));
    // Taken off again because the board keeps the callback after this test and would go on
    // replacing its contents.
    board.onSynchronize = nullptr;
    EXPECT_EQ(field.text(), "Mein 2");
    board.clearContents();
}
