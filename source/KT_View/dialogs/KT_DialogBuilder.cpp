/*
 * Builds a dialog from drawn widgets, routes keys, clicks and wheel turns to them, and reports the
 * chosen action with the controls' values to a callback. beginDialog has to come first, since the
 * add calls flip their rectangles against its height; showDialog comes last and joins the focus
 * ring. What ends the dialog meets in activate, which removes the box, has the host destroy the
 * delegate and then calls back. Code that may reach activate must therefore not touch the delegate
 * afterwards. Callers give rectangles from the top left, while widget frames count from the bottom
 * left.
 */
#include "KT_DialogBuilder.h"

#include "KT_Brindlesky_DialogControllerAUv2.h"
#include "KT_DialogDrawing.h"
#include "KT_DialogHost.h"
#include "KT_Unicode.h"
#include "PlatformHostView.h"
#include "PlatformRunLoop.h"
#include "PlatformTextInput.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace KT_Dialog {

// Widgets --------------------------------------------------------------------------------------------

DrawnControl::DrawnControl() = default;
DrawnControl::~DrawnControl() = default;

std::string DrawnControl::stringValue() const { return text ? text->text() : std::string(); }

// Whole rows only, and at least 1 even for a frame lower than a row, so that paging moves and the
// thumb has a height. If rows were 20 high, a frame of 90 would show 4.
size_t DrawnControl::visibleRows() const { return frame.h > kRowHeight ? size_t(frame.h / kRowHeight) : 1; }

void DrawnControl::scrollBy(long rows)
{
    const size_t shown = visibleRows();
    // The furthest firstRow may go is where the last row sits at the bottom: 50 rows with 12 shown
    // stop at 38, and a list that fits stays at 0. The sum is done in signed numbers so that a
    // scroll past the top clamps to 0 instead of wrapping round.
    const long last = rowCount > shown ? long(rowCount - shown) : 0;
    firstRow = size_t(std::clamp(long(firstRow) + rows, 0L, last));
}

// Scrolls by the least that brings the selected row into view. With 10 rows shown from row 5,
// selecting row 15 gives a firstRow of 15 + 1 - 10 = 6, selecting row 3 gives 3, and selecting row
// 8 changes nothing.
void DrawnControl::scrollToSelection()
{
    if (selectedRow >= 0) {
        const size_t row = size_t(selectedRow);
        if (row < firstRow)
            firstRow = row;
        else if (row >= firstRow + visibleRows())
            firstRow = row + 1 - visibleRows();
    }
    // Moves nothing by itself but clamps firstRow, also when no row is selected.
    scrollBy(0);
}

void DrawnControl::selectRow(long row)
{
    // For an empty list the clamp below would get an upper bound of -1, under its lower bound of
    // 0, which std::clamp does not allow.
    if (rowCount == 0)
        return;
    selectedRow = std::clamp(row, 0L, long(rowCount) - 1);
    scrollToSelection();
}

long DrawnControl::rowAt(float x, float y) const
{
    // The scroll bar's strip belongs to no row, but it is only cut off while there is a bar.
    if (x < frame.x || x >= frame.x + frame.w - (scrollTrack().w > 0 ? kScrollBarWidth : 0) || y < frame.y
        || y >= frame.y + frame.h)
        return -1;
    // Rows run down from the top edge (the frame's origin is its bottom left).
    const size_t row = firstRow + size_t((frame.y + frame.h - y) / kRowHeight);
    // A frame rarely holds a whole number of rows: the strip left over at the bottom, and the
    // space under a short list, answer -1.
    return row < rowCount && row < firstRow + visibleRows() ? long(row) : -1;
}

KT_Rect DrawnControl::scrollTrack() const
{
    // The empty rectangle doubles as the sign that all rows fit: scrollThumb, rowAt and the click
    // handling test its width to learn whether there is a bar.
    if (rowCount <= visibleRows())
        return {};
    return { frame.x + frame.w - kScrollBarWidth, frame.y, kScrollBarWidth, frame.h };
}

KT_Rect DrawnControl::scrollThumb() const
{
    const KT_Rect track = scrollTrack();
    if (track.w <= 0)
        return {};
    // The thumb takes the share of the track that the shown rows have of all rows, but at least
    // 16. With a track of 200 and 20 of 100 rows shown it is 40 high and can travel 160; a
    // firstRow of 40, out of at most 80, puts it 80 below the top.
    const float h = std::max(16.0f, track.h * float(visibleRows()) / float(rowCount));
    const size_t last = rowCount - visibleRows();
    const float travel = track.h - h;
    const float fromTop = last ? travel * float(firstRow) / float(last) : 0;
    // The y axis points up, so the distance from the top is taken off the track's upper edge, and
    // the thumb's height once more to reach its lower edge.
    return { track.x, track.y + track.h - fromTop - h, track.w, h };
}

namespace {

/** The control takes the key focus. A single-line field reached from the keyboard (the dialog opening, Tab)
    has its whole text selected, so typing replaces it; a click places the insertion point itself. */
void makeFirstResponder(DrawnBox& box, DrawnControl* view, bool selectText = true)
{
    // Switched off before the new view is switched on: a click into the field that already has the
    // focus passes through here too, and must end with the focus on.
    if (box.firstResponder && box.firstResponder->text)
        box.firstResponder->text->setFirstResponder(false);
    box.firstResponder = view;
    if (view && view->text) {
        view->text->setFirstResponder(true);
        if (selectText && view->kind == DrawnControl::Kind::TextField)
            view->text->selectAll();
    }
}

// Letters typed within this time of each other extend the list's type-ahead; after it they start anew.
constexpr double kTypeAheadPause = 1.0;

bool takesFocus(const DrawnControl& c) { return c.kind != DrawnControl::Kind::Label && c.kind != DrawnControl::Kind::ScrollText; }

// Encodes one code point in 1 to 4 bytes; the first carries the length and the top bits, each
// further one six bits. U+00E9 becomes C3 A9, as 0xE9 >> 6 is 3 and 0xE9 & 0x3F is 0x29. Expects a
// valid code point: keyDownEvent filters out surrogates and values past U+10FFFF.
std::string utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

/** A key as the view manager passes it (the first character, or 1 Home, 4 End, 8 BackSpace, 11 Page Up, 12 Page
    Down, 28 to 31 the arrows, 127 Delete; modifier bits 1 Shift, 2 Control, 4 Option, 8 Command) as the key-down
    the text classes take. */
platform::Event keyDownEvent(unsigned key, unsigned modifiers)
{
    platform::Event e;
    e.type = platform::EventType::KeyDown;
    // The four bits keep their order and move up to bits 17 to 20, where key events carry the same
    // modifiers: Shift with Command, 1 + 8 = 9, becomes 0x120000.
    e.modifierFlags = (modifiers & 0xFu) << 17;
    switch (key) {
    case 1: e.keyCode = platform::kKeyCodeHome; break;
    case 4: e.keyCode = platform::kKeyCodeEnd; break;
    // On the Mac the Delete key erases backwards; the forward one is case 127.
    case 8: e.keyCode = platform::kKeyCodeDelete; break;
    case 11: e.keyCode = platform::kKeyCodePageUp; break;
    case 12: e.keyCode = platform::kKeyCodePageDown; break;
    case 28: e.keyCode = platform::kKeyCodeLeftArrow; break;
    case 29: e.keyCode = platform::kKeyCodeRightArrow; break;
    case 30: e.keyCode = platform::kKeyCodeUpArrow; break;
    case 31: e.keyCode = platform::kKeyCodeDownArrow; break;
    case 127: e.keyCode = platform::kKeyCodeForwardDelete; break;
    default:
        // Control codes not handled above, surrogates and values beyond Unicode leave the
        // characters empty.
        if (key >= 32 && key < 0x110000 && (key < 0xD800 || key > 0xDFFF))
            e.characters = utf8(static_cast<char32_t>(key));
        break;
    }
    e.charactersIgnoringModifiers = e.characters;
    return e;
}

// The line separator U+2028 comes back as a line break.
void replaceLineSeparators(std::string& text)
{
    static const std::string kSeparator = "\xE2\x80\xA8";
    // Three bytes shrink to one, so the search goes on right behind the new line break and finds a
    // separator that follows directly.
    for (size_t at = text.find(kSeparator); at != std::string::npos; at = text.find(kSeparator, at + 1))
        text.replace(at, kSeparator.size(), 1, '\n');
}

} // namespace

void DrawnBox::selectNextKeyView()
{
    // Without a focus, or for a control outside the ring, the focus stays where it is.
    if (firstResponder && firstResponder->nextKeyView)
        makeFirstResponder(*this, firstResponder->nextKeyView);
}

void DrawnBox::selectPreviousKeyView()
{
    if (!firstResponder)
        return;
    // The ring is linked forwards only, so the previous control is found by searching for the one
    // that points at the focused one. In a ring of one control that is the control itself.
    for (const auto& view : subviews)
        if (view->nextKeyView == firstResponder && takesFocus(*view)) {
            makeFirstResponder(*this, view.get());
            return;
        }
}

// The builder -----------------------------------------------------------------------------------------

namespace Impl {

// Passes itself to the controller while still being built, which works because the controller only
// stores the pointer. Without a host, or with a host that has no view, hostArea keeps its initial
// value, and showDialog and the event handlers do nothing.
CocoaDelegate::CocoaDelegate(Host* host, ResultCallback callback)
    : mController(KT_Brindlesky_DialogControllerAUv2::controllerWithHandler(this))
    , mViewMan(host)
    , mHostView(host ? host->getDialogView() : nullptr)
{
    resultCallback = std::move(callback);
    if (mHostView)
        hostArea = mHostView->frame();
}

// When the dialog ends through activate, the box has already been moved out and mShown cleared, so
// it is not taken from the view twice.
CocoaDelegate::~CocoaDelegate()
{
    // A dialog replaced or released while shown leaves the editor view with it.
    if (mShown && mHostView && mController->rootView)
        mHostView->removeDialogBox(*mController->rootView);
}

DrawnBox* CocoaDelegate::box() const { return mController->rootView.get(); }

KT_Rect CocoaDelegate::flipped(const KT_Rect& rect, float height) const
{
    // A button 24 high at y 340 in a dialog 380 high lands at 380 - (340 + 24) = 16 from the
    // bottom. The dialog itself is flipped against the host area, its widgets against the dialog.
    return { rect.x, height - (rect.y + rect.h), rect.w, rect.h };
}

void CocoaDelegate::beginDialog(const KT_Rect& frame, const std::string& title)
{
    auto box = std::make_unique<DrawnBox>();
    box->frame = flipped(frame, hostArea.h);
    box->title = title;
    mController->rootView = std::move(box);
    // Kept as given, unflipped: the add calls need its height.
    mDialogFrame = frame;
}

namespace {
// The measure calls build a widget, read its size and drop it, so a measured size has the same
// padding as the widget added later.
KT_Rect naturalSize(const std::unique_ptr<DrawnControl>& control) { return { 0, 0, control->frame.w, control->frame.h }; }
} // namespace

KT_Rect CocoaDelegate::measureLabel(const std::string& text)
{
    return naturalSize(KT_Brindlesky_DialogControllerAUv2::labelWithString(text));
}

KT_Rect CocoaDelegate::measureButton(const std::string& text)
{
    return naturalSize(KT_Brindlesky_DialogControllerAUv2::buttonWithString(text));
}

KT_Rect CocoaDelegate::measureCheckBox(const std::string& text)
{
    return naturalSize(KT_Brindlesky_DialogControllerAUv2::checkBoxWithString(text));
}

KT_Rect CocoaDelegate::measureTextInput(const std::string& text)
{
    return naturalSize(KT_Brindlesky_DialogControllerAUv2::textInputWithString(text));
}

// A description gives both sizes of the multi-line kinds.
KT_Rect CocoaDelegate::measureMultilineTextInput(const std::string&) { return {}; }
KT_Rect CocoaDelegate::measureTextView(const std::string&) { return {}; }

DrawnControl& CocoaDelegate::addToRoot(std::unique_ptr<DrawnControl> control, bool tagged)
{
    // The tag is the index that the control's record is about to get, so the caller has to push
    // that record before it adds another.
    if (tagged)
        control->tag = static_cast<int>(mControls.size());
    // Taken before the pointer moves on. The control stays at its place on the heap, so this
    // reference, and those kept by the records and value readers, hold for as long as the box
    // lives.
    DrawnControl& view = *control;
    if (DrawnBox* root = box())
        root->subviews.push_back(std::move(control));
    else
        mOrphans.push_back(std::move(control)); // added before beginDialog: kept, never shown
    return view;
}

void CocoaDelegate::enterKeyOrder(DrawnControl* view, std::optional<int> tabIndex)
{
    // Controls with an index wait in the map for showDialog, and a repeated index replaces the
    // earlier control. Those without one are chained here in the order they are added.
    if (tabIndex) {
        mKeyOrder[*tabIndex] = view;
        return;
    }
    if (!mFirstKeyView)
        mFirstKeyView = view;
    if (mLastKeyView)
        mLastKeyView->nextKeyView = view;
    mLastKeyView = view;
}

void CocoaDelegate::addLabel(const KT_Rect& rect, const std::string& text)
{
    auto label = KT_Brindlesky_DialogControllerAUv2::labelWithString(text);
    label->frame = flipped(rect, mDialogFrame.h);
    addToRoot(std::move(label), false);
}

void CocoaDelegate::addButton(const KT_Rect& rect, const std::string& text, const std::string& action, bool isDefault,
    std::optional<int> tabIndex)
{
    auto button = KT_Brindlesky_DialogControllerAUv2::buttonWithString(text);
    KT_Brindlesky_DialogControllerAUv2* controller = mController.get();
    button->action = [controller](DrawnControl& sender) { controller->handleAction(&sender); };
    button->frame = flipped(rect, mDialogFrame.h);
    DrawnControl& view = addToRoot(std::move(button), true);
    // Without a value key a button adds nothing to the values; its action name is what the
    // callback receives.
    mControls.push_back(ControlRecord { 2, &view, std::nullopt, action, {} });
    if (isDefault) {
        if (mDefaultView)
            logLine("ERROR: More than one view has default flag.");
        // The later default wins. Nothing has to be undone for the earlier one, as the key
        // equivalent is first set in showDialog.
        mDefaultView = &view;
        mDefaultIsScrollView = false;
    }
    enterKeyOrder(&view, tabIndex);
}

void CocoaDelegate::addCheckBox(const KT_Rect& rect, const std::string& value, const std::string& tag,
    const std::string& text, std::optional<int> tabIndex)
{
    auto box = KT_Brindlesky_DialogControllerAUv2::checkBoxWithString(text);
    KT_Brindlesky_DialogControllerAUv2* controller = mController.get();
    box->action = [controller](DrawnControl& sender) { controller->handleAction(&sender); };
    box->frame = flipped(rect, mDialogFrame.h);
    // Only the exact text "true" ticks the box.
    box->state = value == "true" ? 1 : 0;
    DrawnControl& view = addToRoot(std::move(box), true);
    // The record has no action, so activate ignores a check box. The value is read from the state
    // when the dialog ends, not now.
    mControls.push_back(ControlRecord { 3, &view, tag + "Value", std::nullopt,
        [&view] { return std::string(view.state == 1 ? "true" : "false"); } });
    enterKeyOrder(&view, tabIndex);
}

namespace {
// The text's UTF-8 bytes stay below the description's size; 0 (no size given) sets no limit.
int64_t lengthLimit(int maxTextSize) { return maxTextSize > 0 ? maxTextSize - 1 : platform::kUnlimitedTextLength; }
} // namespace

void CocoaDelegate::addTextInput(const KT_Rect& rect, const std::string& text, const std::string& tag, int maxTextSize,
    const std::optional<std::string>& action, bool isDefault, std::optional<int> tabIndex)
{
    auto field = KT_Brindlesky_DialogControllerAUv2::textInputWithString(std::string());
    field->frame = flipped(rect, mDialogFrame.h);
    field->text->setMaxLength(lengthLimit(maxTextSize));
    KT_Brindlesky_DialogControllerAUv2* controller = mController.get();
    // Return in the field runs this: the controller hands the field back to activate, which takes
    // the field's own action or borrows that of the default view.
    field->action = [controller](DrawnControl& sender) { controller->handleAction(&sender); };
    if (!text.empty())
        field->text->setText(text);
    DrawnControl& view = addToRoot(std::move(field), true);
    // The conversion is made on each read, so the callback gets the converted text while the field
    // keeps what was typed.
    mControls.push_back(ControlRecord { 4, &view, tag + "Text", action,
        [&view] { return KT_STD::toNFC(view.stringValue().c_str()); } });
    if (isDefault) {
        if (mDefaultView)
            logLine("ERROR(Dialog): More than one view has default flag.");
        mDefaultView = &view;
        mDefaultIsScrollView = false;
    }
    enterKeyOrder(&view, tabIndex);
}

void CocoaDelegate::addMultilineTextInput(const KT_Rect& rect, const std::string& text, const std::string& tag,
    int maxTextSize, const std::optional<std::string>& action, bool isDefault, std::optional<int> tabIndex)
{
    auto view = std::make_unique<DrawnControl>();
    view->kind = DrawnControl::Kind::TextView;
    view->frame = flipped(rect, mDialogFrame.h);
    auto textView = std::make_unique<platform::TextView>();
    textView->setMaxLength(lengthLimit(maxTextSize));
    platform::connectGeneralPasteboard(*textView);
    if (!text.empty())
        textView->setText(text);
    view->text = std::move(textView);
    KT_Brindlesky_DialogControllerAUv2* controller = mController.get();
    view->action = [controller](DrawnControl& sender) { controller->handleAction(&sender); };
    // Added untagged although it gets a record; recordOf compares view pointers, so the record is
    // found all the same.
    DrawnControl& added = addToRoot(std::move(view), false);
    mControls.push_back(ControlRecord { 5, &added, tag + "Text", action,
        [&added] { return KT_STD::toNFC(added.stringValue().c_str()); } });
    if (isDefault) {
        if (mDefaultView)
            logLine("ERROR(Dialog): More than one view has default flag.");
        // The scroll view around the text becomes the default: it matches no record, so Return and the borrowed
        // action never reach it, but it displaces an earlier default.
        mDefaultView = &added;
        mDefaultIsScrollView = true;
    }
    enterKeyOrder(&added, tabIndex);
}

void CocoaDelegate::addTextView(const KT_Rect& rect, const std::string& text)
{
    auto view = std::make_unique<DrawnControl>();
    view->kind = DrawnControl::Kind::ScrollText;
    view->frame = flipped(rect, mDialogFrame.h);
    // The text sits in the title, with no record and no place in the key order: the view yields no
    // value and Tab passes it by.
    view->title = text;
    addToRoot(std::move(view), false);
}

void CocoaDelegate::showDialog()
{
    DrawnBox* root = box();
    if (!mHostView || !root)
        return;
    mHostView->addDialogBox(*root);
    mShown = true;
    if (!mKeyOrder.empty()) {
        // The ring follows the indices 0, 1, 2 ... while present; it closes (and takes the focus) only with 0.
        DrawnControl* previous = nullptr;
        // Indices 0, 1 and 3 link 0 to 1 and stop at the missing 2, so 3 stays out of the ring.
        for (int index = 0;; ++index) {
            const auto at = mKeyOrder.find(index);
            if (at == mKeyOrder.end())
                break;
            if (previous)
                previous->nextKeyView = at->second;
            previous = at->second;
        }
        if (const auto zero = mKeyOrder.find(0); zero != mKeyOrder.end()) {
            // With index 0 present the walk has found at least that control, so previous is not
            // null. A lone control comes to point at itself.
            previous->nextKeyView = zero->second;
            makeFirstResponder(*root, zero->second);
        }
    } else if (mFirstKeyView) {
        // Reached only when no control has an index: one index is enough to leave this chain open
        // and without the first focus.
        mLastKeyView->nextKeyView = mFirstKeyView;
        makeFirstResponder(*root, mFirstKeyView);
    }
    // A default that is not a button gets no key equivalent, yet Return on a focused button still
    // goes to it through mDefaultView.
    if (mDefaultView && mDefaultView->isButton() && !mDefaultIsScrollView)
        mDefaultView->keyEquivalent.assign(1, '\r');
}

const ControlRecord* CocoaDelegate::recordOf(const DrawnControl* view) const
{
    // Labels and scrolling texts have no record, so null is an ordinary answer that the callers
    // test for.
    for (const ControlRecord& record : mControls)
        if (record.view == view)
            return &record;
    return nullptr;
}

Values CocoaDelegate::collectValues() const
{
    Values values;
    for (const ControlRecord& record : mControls) {
        if (!record.valueKey)
            continue;
        const std::string& key = *record.valueKey;
        // A repeated key is logged, and the later control's value replaces the earlier. Keys end
        // in a suffix for the kind, so a check box and a field that share the tag Size give
        // SizeValue and SizeText and do not clash.
        if (values.count(key))
            logLine(fmt::format("ERROR(Dialog): tag '{}' is given in more than one control.", key));
        if (key.empty())
            logLine("ERROR(Dialog): empty tag in controls found. Make sure every contol has a unique tag.");
        std::string value = record.getValue ? record.getValue() : std::string();
        replaceLineSeparators(value);
        values[key] = std::move(value);
    }
    return values;
}

void CocoaDelegate::activate(DrawnControl& sender)
{
    const ControlRecord* record = recordOf(&sender);
    if (!record)
        return;
    // A copy, because the record is destroyed with the delegate before the callback gets the name.
    std::optional<std::string> result = record->action;
    // A text control without an action of its own borrows the default view's, so Return in a plain
    // field has the effect of pressing the default button.
    if (!result && (record->kind == 4 || record->kind == 5) && mDefaultView && !mDefaultIsScrollView)
        if (const ControlRecord* fallback = recordOf(mDefaultView))
            result = fallback->action;
    if (!result)
        return; // a check box click only changes its state
    // Read while the controls and records still exist; the callback runs when they are gone.
    Values values = collectValues();
    // Moved to a local to outlive the delegate, and cleared in the member so that it can run once
    // at most.
    ResultCallback callback = std::move(resultCallback);
    resultCallback = nullptr;
    // The box leaves the view now but lives until this call ends: the sender belongs to it.
    std::unique_ptr<DrawnBox> root = std::move(mController->rootView);
    if (mShown && mHostView && root)
        mHostView->removeDialogBox(*root);
    mShown = false;
    if (mViewMan)
        mViewMan->releaseModalHandler(); // destroys this delegate: nothing of it is touched below
    // Comes last, when the host has let go of this dialog, so the callback may put up another one,
    // as the message boxes do with their waiting notes.
    if (callback)
        callback(*result, values);
}

void CocoaDelegate::cancel()
{
    for (const ControlRecord& record : mControls) {
        // The default view is passed over, so Escape never presses it, whatever its action is
        // called. Without another "Cancel" or "No" the dialog stays up.
        if (!record.action || !record.view || record.view == mDefaultView)
            continue;
        if (*record.action == "Cancel" || *record.action == "No") {
            // The delegate may be gone after this, and the list being walked with it, so the loop
            // must not go on.
            activate(*record.view);
            return;
        }
    }
}

// The kind of the focused control decides: a list, then a button or check box, then a text. Escape
// answers false for each of them, even when it ended the dialog, so a false result does not tell
// the caller that the dialog is still there.
bool CocoaDelegate::handleKeyEvent(unsigned key, unsigned modifiers)
{
    DrawnBox* root = box();
    if (!mHostView || !root)
        return false;
    DrawnControl* responder = root->firstResponder;
    // Tab (9), back-tab (25) and Escape (27) are held back for the block below; the other keys
    // belong to the list.
    if (responder && responder->kind == DrawnControl::Kind::List && key != 9 && key != 25 && key != 27)
        return listKey(*responder, key);
    if (responder && responder->kind == DrawnControl::Kind::List) {
        if (key == 27) {
            cancel();
            return false;
        }
        if ((key == 9 && (modifiers & 1)) || key == 25)
            root->selectPreviousKeyView();
        else
            root->selectNextKeyView();
        return true;
    }
    if (responder && responder->isButton()) {
        switch (key) {
        case 9:
            if (modifiers & 4)
                return false;
            if (modifiers & 1)
                root->selectPreviousKeyView();
            else
                root->selectNextKeyView();
            return true;
        case 13:
            // Return presses the default, not the focused button; Space is the key for that one.
            if (mDefaultView && !mDefaultIsScrollView)
                activate(*mDefaultView);
            return false;
        case 25:
            if (modifiers & 1) {
                root->selectPreviousKeyView();
                return true;
            }
            return false;
        case 27:
            cancel();
            return false;
        case 32: {
            // A push button's record has an action and is activated, a check box's has none and is
            // toggled. The else matters: after activate the responder may no longer exist.
            const ControlRecord* record = recordOf(responder);
            if (record && record->action)
                activate(*responder);
            else if (responder->kind == DrawnControl::Kind::CheckBox)
                responder->state = responder->state ? 0 : 1;
            return true;
        }
        default:
            return false;
        }
    }
    if (key == 27) {
        cancel();
        return false;
    }
    if (responder && responder->text)
        return editText(*root, *responder, key, modifiers); // may destroy this delegate
    return false;
}

// Gives the focused text the platform's own key event, where handleKeyEvent has to rebuild one
// from a key code. False leaves the key to the other path.
bool CocoaDelegate::handleTextKeyDown(const platform::Event& event)
{
    DrawnBox* root = box();
    DrawnControl* responder = root ? root->firstResponder : nullptr;
    if (!mHostView || !mShown || !responder || !responder->text)
        return false;
    switch (event.keyCode) {
    case platform::kKeyCodeReturn:
    case platform::kKeyCodeKeypadEnter:
    case platform::kKeyCodeTab:
    case platform::kKeyCodeEscape:
        return false; // they end the dialog or move the focus: handleKeyEvent's
    default:
        return responder->text->editingKeyDown(event);
    }
}

bool CocoaDelegate::handleMouseDown(float x, float y)
{
    DrawnBox* root = box();
    if (!mHostView || !root || !mShown)
        return false;
    // Widget frames are in the box's content units: shifted in from the box's corner by the bounds origin.
    const float cx = x - (root->frame.x - root->boundsOriginX);
    const float cy = y - (root->frame.y - root->boundsOriginY);
    for (const auto& control : root->subviews) {
        const KT_Rect& f = control->frame;
        // The left and lower edges count as inside, the right and upper ones do not, so widgets
        // that touch never both claim a point.
        if (cx < f.x || cy < f.y || cx >= f.x + f.w || cy >= f.y + f.h)
            continue;
        switch (control->kind) {
        case DrawnControl::Kind::PushButton:
            activate(*control); // may destroy this delegate
            return true;
        case DrawnControl::Kind::CheckBox:
            control->state = control->state ? 0 : 1;
            return true;
        case DrawnControl::Kind::TextField:
            makeFirstResponder(*root, control.get(), false);
            control->text->moveInsertionPoint(fieldOffsetAt(*control, cx), false);
            return true;
        case DrawnControl::Kind::TextView:
            makeFirstResponder(*root, control.get(), false);
            return true;
        case DrawnControl::Kind::List: {
            makeFirstResponder(*root, control.get());
            const KT_Rect track = control->scrollTrack();
            if (track.w > 0 && cx >= track.x) {
                // The scroll bar: the thumb's centre goes where the click is.
                const size_t shown = control->visibleRows();
                const float fromTop = std::clamp((track.y + track.h - cy) / track.h, 0.0f, 1.0f);
                // scrollBy is relative, so starting from 0 turns it into a move to a fixed row
                // while keeping its clamping.
                control->firstRow = 0;
                // With 100 rows, 20 of them shown, a click halfway down gives 50 - 10 + 0.5 =
                // 40.5, cut to 40: rows 40 to 59 appear, centred on the click.
                control->scrollBy(long(fromTop * float(control->rowCount) - float(shown) / 2 + 0.5f));
                return true;
            }
            const long row = control->rowAt(cx, cy);
            // A click selects a row; a click on the selected row opens it.
            if (row >= 0 && row == control->selectedRow)
                activate(*control); // may destroy this delegate
            else if (row >= 0)
                control->selectRow(row);
            return true;
        }
        default:
            // Leaves the switch only, so a label does not swallow the click: controls later in the
            // list that overlap it still get their turn.
            break;
        }
    }
    // A click that hits nothing active, even one beside the box, counts as handled while the
    // dialog is up.
    return true;
}

// What the focused field or text view does with a key itself: moving the focus, Return (and keypad Enter)
// sending its action (a text view inserts a line break on Shift-Return), and the editing keys of the text
// classes. Whether the key was the text's; after an action this delegate may be gone.
bool CocoaDelegate::editText(DrawnBox& root, DrawnControl& responder, unsigned key, unsigned modifiers)
{
    platform::TextEditing& text = *responder.text;
    const bool view = responder.kind == DrawnControl::Kind::TextView;
    switch (key) {
    case 9:
        if (modifiers & 1)
            root.selectPreviousKeyView();
        else
            root.selectNextKeyView();
        return true;
    case 25:
        root.selectPreviousKeyView();
        return true;
    case 3:
    case 13:
        if (view && (modifiers & 1)) {
            text.insertText("\n");
            return true;
        }
        if (responder.action) {
            // A copy, since the control may be destroyed during the call, and the function stored
            // in it as well.
            const auto action = responder.action; // the dialog may end inside
            action(responder);
        }
        return true;
    default:
        return text.editingKeyDown(keyDownEvent(key, modifiers));
    }
}

DrawnControl& CocoaDelegate::addList(const KT_Rect& rect, size_t rowCount, std::function<std::string(size_t)> rowText,
    const std::string& tag, const std::string& action)
{
    auto list = std::make_unique<DrawnControl>();
    list->kind = DrawnControl::Kind::List;
    list->frame = flipped(rect, mDialogFrame.h);
    list->rowCount = rowCount;
    // Kept and called later for single rows below rowCount, by the type-ahead among others, so
    // what it captures has to last as long as the list.
    list->rowText = std::move(rowText);
    // With row 0 selected from the start, Return works without an arrow key first; -1 marks an
    // empty list, where Return does nothing.
    list->selectedRow = rowCount ? 0 : -1;
    list->action = [this](DrawnControl& sender) { activate(sender); };
    DrawnControl& view = addToRoot(std::move(list), true);
    DrawnControl* viewPtr = &view;
    // With the tag Entries the callback finds "3" under EntriesRow for the fourth row, and "-1"
    // for an empty list.
    mControls.push_back({ 6, viewPtr, tag + "Row", action, [viewPtr] { return std::to_string(viewPtr->selectedRow); } });
    enterKeyOrder(viewPtr, std::nullopt);
    return view;
}

std::pair<float, float> CocoaDelegate::toContent(float x, float y) const
{
    const DrawnBox* root = box();
    // The content starts at the box's corner less the bounds origin: for a box at x 100 with an
    // origin of -10, a point at 150 is 150 - 110 = 40 in the content. The box must exist, which
    // handleScrollWheel checks before it calls.
    return { x - (root->frame.x - root->boundsOriginX), y - (root->frame.y - root->boundsOriginY) };
}

// Keys of the focused list: moving the selection and scrolling with it, type-ahead, Return opening the row.
bool CocoaDelegate::listKey(DrawnControl& list, unsigned key)
{
    const long page = long(list.visibleRows());
    switch (key) {
    // selectRow clamps, so none of these keys has to look out for the ends: Page Up from row 3
    // with 10 rows shown asks for -7 and gets 0.
    case 30: list.selectRow(list.selectedRow - 1); return true; // up
    case 31: list.selectRow(list.selectedRow + 1); return true; // down
    case 11: list.selectRow(list.selectedRow - page); return true; // Page Up
    case 12: list.selectRow(list.selectedRow + page); return true; // Page Down
    case 1: list.selectRow(0); return true; // Home
    case 4: list.selectRow(long(list.rowCount) - 1); return true; // End
    case 13:
        if (list.selectedRow >= 0)
            activate(list); // may destroy this delegate
        return true;
    default:
        break;
    }
    // Type-ahead takes printable ASCII without the space; other keys are refused.
    if (key <= 32 || key >= 127 || !list.rowText)
        return false;
    const double now = platform::RunLoop::now();
    // A negative time means that nothing has been typed yet. S and then A within the pause look
    // for "sa"; after a longer wait A starts a new search.
    if (list.typedAt < 0 || now - list.typedAt > kTypeAheadPause)
        list.typed.clear();
    list.typedAt = now;
    // Stored in lower case, so the comparison has to convert only the row's text.
    list.typed += static_cast<char>(std::tolower(static_cast<int>(key)));
    // The first row (in order) whose text begins with what was typed, ignoring case.
    for (size_t row = 0; row < list.rowCount; ++row) {
        const std::string text = list.rowText(row);
        // A text shorter than the typed letters cannot begin with them, and skipping it keeps the
        // index below within the text.
        if (text.size() < list.typed.size())
            continue;
        bool match = true;
        for (size_t i = 0; i < list.typed.size() && match; ++i)
            match = std::tolower(static_cast<unsigned char>(text[i])) == static_cast<unsigned char>(list.typed[i]);
        if (match) {
            list.selectRow(long(row));
            break;
        }
    }
    // The key counts as handled even if no row matched; the selection then stays, and the letter
    // remains part of what was typed.
    return true;
}

// Turns the list under the pointer, whichever control has the focus. While the dialog is up the
// wheel counts as handled everywhere.
bool CocoaDelegate::handleScrollWheel(float x, float y, float delta)
{
    DrawnBox* root = box();
    if (!mHostView || !root || !mShown)
        return false;
    const auto [cx, cy] = toContent(x, y);
    for (const auto& control : root->subviews) {
        const KT_Rect& f = control->frame;
        if (control->kind != DrawnControl::Kind::List || cx < f.x || cy < f.y || cx >= f.x + f.w || cy >= f.y + f.h)
            continue;
        // Three rows a step, a positive delta going towards the first row: 2 scrolls back by 6.
        // The delta is cut to whole steps first, so 1.7 moves 3 rows.
        control->scrollBy(-3 * long(delta));
        return true;
    }
    return true;
}

// The caller owns the result until it hands it to the host, whose releaseModalHandler destroys it
// when the dialog ends.
std::unique_ptr<Delegate> makeDelegate(Host* host, ResultCallback callback)
{
    return std::make_unique<CocoaDelegate>(host, std::move(callback));
}

} // namespace Impl
} // namespace KT_Dialog
