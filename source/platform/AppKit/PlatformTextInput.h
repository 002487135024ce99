#pragma once
// The logic of the editor's native text classes apart from any window: the
// change filter of the single-line field and the multi-line view, their edit
// shortcuts, the multi-line view's command table, and the commit of an edited
// text into a fixed C buffer. Texts are UTF-8; ranges count bytes and are
// widened to whole code points. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Event;

/** No length limit (the largest NSInteger). */
inline constexpr int64_t kUnlimitedTextLength = INT64_MAX;

/** A byte range of a UTF-8 text. */
struct TextRange {
    size_t location = 0;
    size_t length = 0;
};

/** Byte length of the text after canonical decomposition (NFD, stable); none when the text is not
    valid UTF-8 or does not decompose. [any] */
std::optional<size_t> decomposedLength(std::string_view text);

/** Whether the text is valid UTF-8 and no code point has the category Zl, Zp, Cc, Cf, Cs or Co
    (unassigned code points pass). [any] */
bool hasOnlyFieldCharacters(std::string_view text);

/** The text with the range replaced; the range is clamped to the text and widened to whole code
    points. [any] */
std::string replacedText(std::string_view text, TextRange range, std::string_view replacement);

/** The single-line field's rule: a missing replacement or one with a refused character refuses the
    change; otherwise it is allowed when the new text's NFD length is at most maxLength. [any] */
bool fieldAcceptsChange(std::string_view text, TextRange range, const char* replacement, int64_t maxLength);

/** The multi-line view's rule: a missing replacement (a change of attributes only) is refused; there is no
    character filter; the NFD length rule is the field's. [any] */
bool viewAcceptsChange(std::string_view text, TextRange range, const char* replacement, int64_t maxLength);

/** The text cut by whole code points until its byte length is below `length` (empty for a length of
    0). [any] */
std::string cutToWholeCodePoints(std::string_view text, size_t length);

/** Commits a text into a C buffer of `length` bytes: zeroes all of them, then writes the text cut by
    whole code points and its terminator. A text that is not valid UTF-8 leaves the buffer empty; a
    buffer of length 0 is left alone. [any] */
void commitTextToBuffer(std::string_view text, char* buffer, size_t length);

/** The standard edit actions. */
enum class EditAction { None, Cut, Copy, Paste, SelectAll };

/** The edit shortcut of a key-down event: Command (Control on this desktop) alone or with Caps Lock and
    the key x, c, v or a, in either case; None for anything else. [any] */
EditAction editShortcut(const Event& event);

/** The commands a key runs in a text view (the key bindings of interpretKeyEvents:). */
enum class TextCommand {
    InsertNewline, // Return, Shift-Return
    InsertNewlineIgnoringFieldEditor, // Option-Return
    InsertTab, // Tab
    InsertBacktab, // Shift-Tab
    InsertTabIgnoringFieldEditor, // Option-Tab
    CancelOperation, // Escape
    Other,
};

/** The command a key-down event runs in a text view. [any] */
TextCommand commandForKey(const Event& event);

/** What the multi-line view does with a command. */
enum class CommandReply {
    NotHandled, // the command runs normally
    SelectNextKeyView,
    SelectPreviousKeyView,
    InsertTabCharacter,
    InsertLineBreak,
    SendAction,
    CancelTarget,
};

/** The multi-line view's command table (textView:doCommandBySelector:): only while the view is first
    responder; Return without Shift sends the action and Escape cancels the target only when both action and
    target are set. [any] */
CommandReply textViewCommand(TextCommand command, bool firstResponder, bool shiftHeld, bool hasActionAndTarget);

/** What both text classes share: the text, the selection, the length limit and the first-responder
    state. The subclasses give the change filter and the key handling. */
class TextEditing {
public:
    virtual ~TextEditing() = default;

    int64_t maxLength() const { return mMaxLength; }
    void setMaxLength(int64_t maxLength) { mMaxLength = maxLength; }
    /** The text (stringValue of the field, string of the view). */
    const std::string& text() const { return mText; }
    /** Sets the text unfiltered, as the program does; the selection moves to its end. */
    void setText(std::string text);
    TextRange selectedRange() const { return mSelection; }
    /** Clamped to the text and widened to whole code points. */
    void setSelectedRange(TextRange range);
    bool isFirstResponder() const { return mFirstResponder; }
    void setFirstResponder(bool firstResponder) { mFirstResponder = firstResponder; }

    /** The change filter (textView:shouldChangeTextInRange:replacementString:). */
    virtual bool shouldChangeText(TextRange range, const char* replacement) const = 0;
    /** Replaces the selection by typed or pasted text when the filter allows it; whether it did. */
    bool insertText(std::string_view text);
    /** Removes the selection (a change to the empty text, filtered too). */
    bool deleteSelection();
    void selectAll();
    /** The selected text. */
    std::string selectedText() const;
    /** The moving end of the selection (the insertion point when nothing is selected). */
    size_t insertionPoint() const;
    /** Moves the insertion point to a byte offset (widened to a code point start); with `extend` the
        selection runs from its anchor to there instead. */
    void moveInsertionPoint(size_t offset, bool extend);
    /** What a key does to the text while it is edited: typed text replaces the selection (through the
        filter); BackSpace and Delete remove the selection or the code point before or after the insertion
        point; the arrows, Home and End move the insertion point (Shift extends the selection; Up and Down go
        to the line above or below, to the start or end from the first or last line). With Command (the
        Control key on this desktop), alone or with Shift, Left and Right move by word (to a word's start, to
        a word's end), BackSpace and Delete remove the word before or after the insertion point, and Home and
        End go to the start and end of the whole text. A key held with any other combination of Command,
        Option and Control is never typed. Whether the key was one of these. Key equivalents, Return, Tab and
        Escape are left to the caller. */
    bool editKey(const Event& event);
    /** A key-down while the text has the key focus, as the editor's drawn fields and views take it: the edit
        shortcuts (performKeyEquivalent), then editKey. Return, Tab and Escape are left to the caller; a key
        answered false is not the text's, and the caller may hand it on (to the host). */
    bool editingKeyDown(const Event& event);
    /** Runs an edit action on this text: cut and copy write the selection through `writeText`, paste
        inserts what `readText` gives. Whether the action did something. */
    bool performEditAction(EditAction action);

    /** The edit shortcuts while first responder go to `sendEditAction` and answer what it answers; other
        keys go to the superclass; NO when not first responder (performKeyEquivalent:). */
    bool performKeyEquivalent(const Event& event);

    /** The clipboard behind cut, copy and paste; unset hooks make those actions do nothing. */
    std::function<void(const std::string&)> writeText;
    std::function<std::optional<std::string>()> readText;

protected:
    /** Where an edit shortcut goes: by default this text runs it and answers YES. */
    virtual bool sendEditAction(EditAction action);
    /** What the superclass does with a key equivalent (NO unless a subclass says otherwise). */
    virtual bool superPerformKeyEquivalent(const Event& event);

    std::string mText;
    TextRange mSelection;
    /** Where a selection extended by Shift keys or a drag starts. */
    size_t mAnchor = 0;
    int64_t mMaxLength = kUnlimitedTextLength;
    bool mFirstResponder = false;
};

/** Connects cut, copy and paste of the text to the general pasteboard (the desktop's clipboard through its
    bridge): copies replace the pasteboard's content with the plain text; a paste first brings the pasteboard up
    to date with what another program copied. [main] */
void connectGeneralPasteboard(TextEditing& text);

/** The single-line field (the editor's NSTextField subclass): refuses line breaks, tabs and other
    control or format characters, and keeps its NFD length within maxLength. */
class TextField : public TextEditing {
public:
    bool shouldChangeText(TextRange range, const char* replacement) const override;
    /** The responder chain the field's edit shortcuts go through (the shared application with no target, the
        field as sender), answering whether the action was handled; unset, the field handles them itself. */
    std::function<bool(EditAction, TextField&)> sendAction;

protected:
    bool sendEditAction(EditAction action) override;
};

/** The multi-line view (the editor's NSTextView subclass): its edit shortcuts go to the view itself; Return sends its action to its target,
    Escape cancels the target, Tab and Shift-Tab move the key focus. */
class TextView : public TextEditing {
public:
    bool shouldChangeText(TextRange range, const char* replacement) const override;
    /** A key-down as the view's key handling sees it: key equivalents first, then the command the key runs
        (through the command table), then typed text. Whether the key was used. */
    bool keyDown(const Event& event);

    /** The action sent on Return (with the view as sender) and the target's cancelOperation:. Both must be
        set for Return and Escape to reach the target. */
    std::function<void(TextView&)> action;
    std::function<void()> cancelOperation;
    /** The window's selectNextKeyView: / selectPreviousKeyView:. */
    std::function<void()> selectNextKeyView;
    std::function<void()> selectPreviousKeyView;
};

} // namespace platform
