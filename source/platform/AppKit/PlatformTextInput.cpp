/*
 * Turns key events into edits of a UTF-8 text with a selection, and decides which edits are let
 * in. Offsets are in bytes and are moved to code point boundaries before use. A key is tried as an
 * edit shortcut first, then, in a text view, as a command such as a line break or tab, and last as
 * movement, deletion or typing in editKey. Typing, deleting, cutting and pasting all meet in
 * insertText, which asks shouldChangeText before it touches the text. The clipboard is reached
 * only through the writeText and readText callbacks, which connectGeneralPasteboard fills in.
 */
#include "PlatformTextInput.h"

#include "PlatformHostView.h"
#include "PlatformPasteboard.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

/** Moves a byte offset back to the start of its code point. */
size_t codePointStart(std::string_view text, size_t offset)
{
    offset = std::min(offset, text.size());
    // The end of the text counts as a boundary and is not read, since there is no byte at that
    // offset.
    while (offset > 0 && offset < text.size() && isContinuationByte(text[offset]))
        --offset;
    return offset;
}

/** Moves a byte offset forward to the end of its code point. */
size_t codePointEnd(std::string_view text, size_t offset)
{
    offset = std::min(offset, text.size());
    while (offset < text.size() && isContinuationByte(text[offset]))
        ++offset;
    return offset;
}

// Clamps a range to the text and widens it so that it never splits a character. In "aéb" the é
// takes bytes 1 and 2, so the range {2, 1} becomes start 1 and end 3, that is {1, 2}.
TextRange wholeCodePoints(std::string_view text, TextRange range)
{
    const size_t start = codePointStart(text, range.location);
    const size_t end = codePointEnd(text, std::max(start, std::min(text.size(), range.location + range.length)));
    return { start, end - start };
}

bool isValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Measures the text as it would be after the change, so a replacement that shortens it counts in
// its favour. Text that can't be decomposed (invalid UTF-8) and a negative limit both refuse the
// change.
bool lengthAllowed(std::string_view text, TextRange range, const char* replacement, int64_t maxLength)
{
    const std::optional<size_t> length = decomposedLength(replacedText(text, range, replacement));
    return length && maxLength >= 0 && static_cast<uint64_t>(*length) <= static_cast<uint64_t>(maxLength);
}

// Compares for equality instead of testing one bit, so any further modifier in the high 16 bits
// keeps the key from being a shortcut.
bool commandAlone(uint32_t flags)
{
    // Device-dependent bits (the low 16) are ignored; Caps Lock may be on.
    const uint32_t independent = flags & 0xFFFF0000u;
    return independent == kModifierCommand || independent == (kModifierCommand | kModifierCapsLock);
}

} // namespace

// Gives the length in UTF-8 bytes after canonical decomposition, not in characters: a composed é
// is 2 bytes as stored but counts as 3, one for the e and two for the combining accent. Limits are
// therefore met sooner than the stored size suggests. Invalid UTF-8 gives nullopt.
std::optional<size_t> decomposedLength(std::string_view text)
{
    if (text.empty())
        return 0;
    utf8proc_uint8_t* out = nullptr;
    const utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
        static_cast<utf8proc_ssize_t>(text.size()), &out, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE));
    // Frees the buffer before the error check so both ways out release it; free accepts the null
    // pointer left by a failure.
    std::free(out);
    if (n < 0)
        return std::nullopt;
    return static_cast<size_t>(n);
}

// Refuses line and paragraph separators, controls, format characters, surrogates and private-use
// characters. Tab and newline are controls, which keeps a field to one line; the zero-width joiner
// is a format character, so joined emoji are refused too. Empty text passes.
bool hasOnlyFieldCharacters(std::string_view text)
{
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        if (n <= 0)
            return false;
        switch (utf8proc_category(cp)) {
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CF:
        case UTF8PROC_CATEGORY_CS:
        case UTF8PROC_CATEGORY_CO:
            return false;
        default:
            break;
        }
        p += n;
        left -= n;
    }
    return true;
}

std::string replacedText(std::string_view text, TextRange range, std::string_view replacement)
{
    const TextRange r = wholeCodePoints(text, range);
    std::string out;
    out.reserve(text.size() - r.length + replacement.size());
    out.append(text.substr(0, r.location));
    out.append(replacement);
    out.append(text.substr(r.location + r.length));
    return out;
}

// The null test has to come first, because the next call builds a string_view from the pointer.
bool fieldAcceptsChange(std::string_view text, TextRange range, const char* replacement, int64_t maxLength)
{
    if (replacement == nullptr || !hasOnlyFieldCharacters(replacement))
        return false;
    return lengthAllowed(text, range, replacement, maxLength);
}

// Unlike a field, a view takes control characters, which lets keyDown insert "\n" and "\t"; only
// the length limits it.
bool viewAcceptsChange(std::string_view text, TextRange range, const char* replacement, int64_t maxLength)
{
    if (replacement == nullptr)
        return false;
    return lengthAllowed(text, range, replacement, maxLength);
}

// Here length is a buffer size with room for a terminator, so the result is always shorter than
// length. For "aé" (3 bytes) and length 3, end goes from 3 to 2, which is inside the é, and back
// to 1: the result is "a". A length of 0 returns early, as the loop would otherwise run end below
// zero.
std::string cutToWholeCodePoints(std::string_view text, size_t length)
{
    if (length == 0)
        return {};
    size_t end = text.size();
    while (end >= length) {
        --end;
        end = codePointStart(text, end);
    }
    return std::string(text.substr(0, end));
}

void commitTextToBuffer(std::string_view text, char* buffer, size_t length)
{
    if (buffer == nullptr || length == 0)
        return;
    // Zeroing the whole buffer supplies the terminator, since the cut text leaves at least one
    // byte free, and clears what an earlier, longer text left behind. Invalid UTF-8 leaves an
    // empty string.
    std::memset(buffer, 0, length);
    if (!isValidUtf8(text))
        return;
    const std::string cut = cutToWholeCodePoints(text, length);
    std::memcpy(buffer, cut.data(), cut.size());
}

EditAction editShortcut(const Event& event)
{
    if (event.type != EventType::KeyDown || !commandAlone(event.modifierFlags))
        return EditAction::None;
    // The switch below looks at one byte, so a key that gives several bytes, such as a non-ASCII
    // letter, is ruled out first. Both cases are listed because Caps Lock may be on.
    if (event.charactersIgnoringModifiers.size() != 1)
        return EditAction::None;
    switch (event.charactersIgnoringModifiers[0]) {
    case 'x':
    case 'X':
        return EditAction::Cut;
    case 'c':
    case 'C':
        return EditAction::Copy;
    case 'v':
    case 'V':
        return EditAction::Paste;
    case 'a':
    case 'A':
        return EditAction::SelectAll;
    default:
        return EditAction::None;
    }
}

// For Tab, Option wins over Shift. Shift with Return is not looked at here; textViewCommand
// decides on it.
TextCommand commandForKey(const Event& event)
{
    if (event.type != EventType::KeyDown)
        return TextCommand::Other;
    const bool option = (event.modifierFlags & kModifierOption) != 0;
    const bool shift = (event.modifierFlags & kModifierShift) != 0;
    switch (event.keyCode) {
    case kKeyCodeReturn:
    case kKeyCodeKeypadEnter:
        return option ? TextCommand::InsertNewlineIgnoringFieldEditor : TextCommand::InsertNewline;
    case kKeyCodeTab:
        if (option)
            return TextCommand::InsertTabIgnoringFieldEditor;
        return shift ? TextCommand::InsertBacktab : TextCommand::InsertTab;
    case kKeyCodeEscape:
        return TextCommand::CancelOperation;
    default:
        return TextCommand::Other;
    }
}

// Only picks the reply; keyDown carries it out. Shift+Return breaks the line even when an action
// is set, while plain Return and Escape need both action and target. NotHandled leaves the key to
// the view's normal behaviour.
CommandReply textViewCommand(TextCommand command, bool firstResponder, bool shiftHeld, bool hasActionAndTarget)
{
    if (!firstResponder)
        return CommandReply::NotHandled;
    switch (command) {
    case TextCommand::InsertTab:
        return CommandReply::SelectNextKeyView;
    case TextCommand::InsertBacktab:
        return CommandReply::SelectPreviousKeyView;
    case TextCommand::InsertTabIgnoringFieldEditor:
        return CommandReply::InsertTabCharacter;
    case TextCommand::InsertNewlineIgnoringFieldEditor:
        return CommandReply::InsertLineBreak;
    case TextCommand::InsertNewline:
        if (shiftHeld)
            return CommandReply::InsertLineBreak;
        return hasActionAndTarget ? CommandReply::SendAction : CommandReply::NotHandled;
    case TextCommand::CancelOperation:
        return hasActionAndTarget ? CommandReply::CancelTarget : CommandReply::NotHandled;
    case TextCommand::Other:
        break;
    }
    return CommandReply::NotHandled;
}

// ---- TextEditing ----

void TextEditing::setText(std::string text)
{
    // Replaces the text without asking shouldChangeText, so the length limit doesn't apply here.
    // The old selection could lie outside the new text, so the caret goes to the end.
    mText = std::move(text);
    mSelection = { mText.size(), 0 };
    mAnchor = mText.size();
}

void TextEditing::setSelectedRange(TextRange range)
{
    mSelection = wholeCodePoints(mText, range);
    // The anchor is the end that stays put, so a later Shift+arrow moves the end of the range.
    mAnchor = mSelection.location;
}

// The moving end of the selection is the one opposite the anchor. With anchor 5 and Shift moves
// back to 2 the selection is {2, 3}; its location differs from the anchor, so the insertion point
// is 2. With anchor 2 and selection {2, 3} it is 5.
size_t TextEditing::insertionPoint() const
{
    return mSelection.location == mAnchor ? mSelection.location + mSelection.length : mSelection.location;
}

void TextEditing::moveInsertionPoint(size_t offset, bool extend)
{
    offset = codePointStart(mText, std::min(offset, mText.size()));
    if (!extend) {
        mSelection = { offset, 0 };
        mAnchor = offset;
        return;
    }
    const size_t anchor = std::min(mAnchor, mText.size());
    mSelection = { std::min(anchor, offset), anchor > offset ? anchor - offset : offset - anchor };
}

namespace {

size_t previousCodePoint(std::string_view text, size_t offset)
{
    return offset == 0 ? 0 : codePointStart(text, offset - 1);
}

size_t nextCodePoint(std::string_view text, size_t offset)
{
    return offset >= text.size() ? text.size() : codePointEnd(text, offset + 1);
}

// The search starts one byte before the offset, so a caret standing on a newline still belongs to
// the line which that newline ends. Offset 0 is handled apart because 0 - 1 would wrap round and
// search the whole text.
size_t lineStart(std::string_view text, size_t offset)
{
    const size_t newline = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
    return newline == std::string_view::npos ? 0 : newline + 1;
}

size_t lineEnd(std::string_view text, size_t offset)
{
    const size_t newline = text.find('\n', offset);
    return newline == std::string_view::npos ? text.size() : newline;
}

/** Whether the code point starting at a byte offset is part of a word: a letter, a mark, a digit or a
    connector (an underscore); anything else, an invalid sequence included, separates words. */
bool isWordAt(std::string_view text, size_t offset)
{
    utf8proc_int32_t cp = -1;
    if (utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + offset),
            static_cast<utf8proc_ssize_t>(text.size() - offset), &cp) <= 0)
        return false;
    switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_PC:
        return true;
    default:
        return false;
    }
}

/** The start of the word before an offset: back over the separators, then over the word. */
size_t previousWordStart(std::string_view text, size_t offset)
{
    // From the end of "foo bar  " (offset 9) the first loop passes the spaces to 7 and the second
    // passes "bar" to 4.
    while (offset > 0 && !isWordAt(text, previousCodePoint(text, offset)))
        offset = previousCodePoint(text, offset);
    while (offset > 0 && isWordAt(text, previousCodePoint(text, offset)))
        offset = previousCodePoint(text, offset);
    return offset;
}

/** The end of the word after an offset: on over the separators, then over the word. */
size_t nextWordEnd(std::string_view text, size_t offset)
{
    while (offset < text.size() && !isWordAt(text, offset))
        offset = nextCodePoint(text, offset);
    while (offset < text.size() && isWordAt(text, offset))
        offset = nextCodePoint(text, offset);
    return offset;
}

/** The offset in the line above (up) or below at the same count of code points from the line start; the
    text's start or end from its first or last line. */
size_t verticalMove(std::string_view text, size_t offset, bool up)
{
    const size_t start = lineStart(text, offset);
    size_t column = 0;
    // Counts the column in code points, not bytes, so accented letters don't shift the caret
    // between lines.
    for (size_t i = start; i < offset; i = nextCodePoint(text, i))
        ++column;
    size_t target = 0;
    if (up) {
        if (start == 0)
            return 0;
        target = lineStart(text, start - 1);
    } else {
        const size_t end = lineEnd(text, offset);
        if (end == text.size())
            return text.size();
        target = end + 1;
    }
    // A shorter line stops the caret at its end. In "abc\nd\nxyz", moving down from offset 2 gives
    // column 2 and target 4, but the line ends at 5, so the result is 5. The column isn't
    // remembered, so moving on counts from there.
    const size_t targetEnd = lineEnd(text, target);
    while (column-- > 0 && target < targetEnd)
        target = nextCodePoint(text, target);
    return target;
}

} // namespace

bool TextEditing::editKey(const Event& event)
{
    if (event.type != EventType::KeyDown)
        return false;
    // Command is the Control key here, the one that moves by word; Option (Alt) and Control (Super) chords
    // belong to the host, and no chord is ever typed as its letter.
    const uint32_t chord = event.modifierFlags & (kModifierCommand | kModifierOption | kModifierControl);
    const bool byWord = chord == kModifierCommand;
    if (chord != 0 && !byWord)
        return false;
    const bool shift = (event.modifierFlags & kModifierShift) != 0;
    const size_t point = insertionPoint();
    switch (event.keyCode) {
    case kKeyCodeLeftArrow:
    case kKeyCodeRightArrow: {
        const bool left = event.keyCode == kKeyCodeLeftArrow;
        // Without Shift, an arrow key on a selection only collapses it to the edge on that side;
        // moving by word starts from the insertion point instead.
        if (byWord)
            moveInsertionPoint(left ? previousWordStart(mText, point) : nextWordEnd(mText, point), shift);
        else if (!shift && mSelection.length > 0)
            moveInsertionPoint(left ? mSelection.location : mSelection.location + mSelection.length, false);
        else
            moveInsertionPoint(left ? previousCodePoint(mText, point) : nextCodePoint(mText, point), shift);
        return true;
    }
    case kKeyCodeUpArrow:
    case kKeyCodeDownArrow:
        if (byWord)
            return false;
        moveInsertionPoint(verticalMove(mText, point, event.keyCode == kKeyCodeUpArrow), shift);
        return true;
    case kKeyCodeHome:
        moveInsertionPoint(byWord ? 0 : lineStart(mText, point), shift);
        return true;
    case kKeyCodeEnd:
        moveInsertionPoint(byWord ? mText.size() : lineEnd(mText, point), shift);
        return true;
    case kKeyCodeDelete:
    case kKeyCodeForwardDelete:
        if (mSelection.length == 0) {
            const bool forward = event.keyCode == kKeyCodeForwardDelete;
            // At the edge of the text there is nothing to delete, but the key still counts as
            // handled.
            if (forward ? point >= mText.size() : point == 0)
                return true;
            size_t from = point, to = point;
            if (forward)
                to = byWord ? nextWordEnd(mText, point) : nextCodePoint(mText, point);
            else
                from = byWord ? previousWordStart(mText, point) : previousCodePoint(mText, point);
            // Selects the code point or word to delete, so this case shares deleteSelection, and
            // with it the acceptance check, with a real selection.
            mSelection = { from, to - from };
        }
        deleteSelection();
        return true;
    default:
        break;
    }
    // Command chords that reach this point aren't typed, nor are control characters; Return and
    // Tab enter a text view through its commands. The cast matters where char is signed: the lead
    // byte of a non-ASCII character would be negative and look like a control.
    if (byWord || event.characters.empty() || static_cast<unsigned char>(event.characters[0]) < 0x20
        || event.characters == "\x7f")
        return false;
    // A refused text leaves the field as it was; the key was still the field's.
    insertText(event.characters);
    return true;
}

// Shortcuts go first because editKey turns down Command with a letter.
bool TextEditing::editingKeyDown(const Event& event)
{
    return performKeyEquivalent(event) || editKey(event);
}

bool TextEditing::insertText(std::string_view text)
{
    const std::string replacement(text);
    if (!shouldChangeText(mSelection, replacement.c_str()))
        return false;
    mText = replacedText(mText, mSelection, replacement);
    // The caret lands after the new text. The location still holds, because only text from there
    // on was replaced.
    mSelection = { mSelection.location + replacement.size(), 0 };
    mAnchor = mSelection.location;
    return true;
}

bool TextEditing::deleteSelection()
{
    if (mSelection.length == 0)
        return false;
    // Deleting is inserting nothing, so shouldChangeText can refuse it as well.
    return insertText({});
}

void TextEditing::selectAll()
{
    mSelection = { 0, mText.size() };
    mAnchor = 0;
}

std::string TextEditing::selectedText() const
{
    return mText.substr(mSelection.location, mSelection.length);
}

bool TextEditing::performEditAction(EditAction action)
{
    switch (action) {
    case EditAction::SelectAll:
        selectAll();
        return true;
    case EditAction::Copy:
    case EditAction::Cut:
        if (!writeText || mSelection.length == 0)
            return false;
        // Copies before the cut removes the selection. The result is true once the text is
        // written, even if the deletion is then refused.
        writeText(selectedText());
        if (action == EditAction::Cut)
            deleteSelection();
        return true;
    case EditAction::Paste: {
        if (!readText)
            return false;
        const std::optional<std::string> text = readText();
        return text && insertText(*text);
    }
    case EditAction::None:
        break;
    }
    return false;
}

bool TextEditing::superPerformKeyEquivalent(const Event&)
{
    return false;
}

bool TextEditing::performKeyEquivalent(const Event& event)
{
    if (!mFirstResponder)
        return false;
    const EditAction action = editShortcut(event);
    if (action == EditAction::None)
        return superPerformKeyEquivalent(event);
    return sendEditAction(action);
}

bool TextEditing::sendEditAction(EditAction action)
{
    // The result is dropped on purpose of the key: a shortcut such as Copy with nothing selected
    // is still used up and doesn't go on to editKey.
    performEditAction(action);
    return true;
}

// Writing clears the board first, so no other type from an earlier copy stays beside the new
// string. Reading synchronizes first, so that text copied in another program is found.
void connectGeneralPasteboard(TextEditing& text)
{
    text.writeText = [](const std::string& value) {
        Pasteboard& board = Pasteboard::general();
        board.clearContents();
        board.setString(value, kPasteboardTypeString);
    };
    text.readText = [] {
        Pasteboard& board = Pasteboard::general();
        board.synchronize();
        return board.stringForType(kPasteboardTypeString);
    };
}

// ---- TextField ----

bool TextField::shouldChangeText(TextRange range, const char* replacement) const
{
    return fieldAcceptsChange(mText, range, replacement, mMaxLength);
}

bool TextField::sendEditAction(EditAction action)
{
    // A sendAction handler replaces the default editing entirely, and its result tells whether the
    // key was handled.
    return sendAction ? sendAction(action, *this) : TextEditing::sendEditAction(action);
}

// ---- TextView ----

bool TextView::shouldChangeText(TextRange range, const char* replacement) const
{
    return viewAcceptsChange(mText, range, replacement, mMaxLength);
}


bool TextView::keyDown(const Event& event)
{
    if (performKeyEquivalent(event))
        return true;
    const TextCommand command = commandForKey(event);
    if (command != TextCommand::Other) {
        const bool shift = (event.modifierFlags & kModifierShift) != 0;
        // The last argument is true only when both callbacks are set, which is why the SendAction
        // and CancelTarget cases call them without a test.
        switch (textViewCommand(command, mFirstResponder, shift, action && cancelOperation)) {
        case CommandReply::SelectNextKeyView:
            if (selectNextKeyView)
                selectNextKeyView();
            return true;
        case CommandReply::SelectPreviousKeyView:
            if (selectPreviousKeyView)
                selectPreviousKeyView();
            return true;
        case CommandReply::InsertTabCharacter:
            insertText("\t");
            return true;
        case CommandReply::InsertLineBreak:
            insertText("\n");
            return true;
        case CommandReply::SendAction:
            action(*this);
            return true;
        case CommandReply::CancelTarget:
            cancelOperation();
            return true;
        // Return and Tab report insertText's result here, so a refused one counts as unhandled,
        // whereas the InsertLineBreak and InsertTabCharacter replies count as handled either way.
        case CommandReply::NotHandled:
            // The command runs normally: a text view inserts the line break or tab itself; Escape does
            // nothing without a target.
            if (command == TextCommand::InsertNewline)
                return insertText("\n");
            if (command == TextCommand::InsertTab)
                return insertText("\t");
            return false;
        }
    }
    return editKey(event);
}

} // namespace platform
