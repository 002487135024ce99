#include "KT_DialogBuilder.h"

#include "KT_Brindlesky_DialogControllerAUv2.h"
#include "KT_DialogHost.h"
#include "KT_Unicode.h"
#include "PlatformTextInput.h"

#include <fmt/format.h>

namespace KT_Dialog {

// Widgets --------------------------------------------------------------------------------------------

DrawnControl::DrawnControl() = default;
DrawnControl::~DrawnControl() = default;

std::string DrawnControl::stringValue() const { return text ? text->text() : std::string(); }

namespace {

void makeFirstResponder(DrawnBox& box, DrawnControl* view)
{
    if (box.firstResponder && box.firstResponder->text)
        box.firstResponder->text->setFirstResponder(false);
    box.firstResponder = view;
    if (view && view->text)
        view->text->setFirstResponder(true);
}

bool takesFocus(const DrawnControl& c) { return c.kind != DrawnControl::Kind::Label && c.kind != DrawnControl::Kind::ScrollText; }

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

// The line separator U+2028 comes back as a line break.
void replaceLineSeparators(std::string& text)
{
    static const std::string kSeparator = "\xE2\x80\xA8";
    for (size_t at = text.find(kSeparator); at != std::string::npos; at = text.find(kSeparator, at + 1))
        text.replace(at, kSeparator.size(), "\n");
}

} // namespace

void DrawnBox::selectNextKeyView()
{
    if (firstResponder && firstResponder->nextKeyView)
        makeFirstResponder(*this, firstResponder->nextKeyView);
}

void DrawnBox::selectPreviousKeyView()
{
    if (!firstResponder)
        return;
    for (const auto& view : subviews)
        if (view->nextKeyView == firstResponder && takesFocus(*view)) {
            makeFirstResponder(*this, view.get());
            return;
        }
}

// The builder -----------------------------------------------------------------------------------------

namespace Impl {

CocoaDelegate::CocoaDelegate(Host* host, ResultCallback callback)
    : mController(KT_Brindlesky_DialogControllerAUv2::controllerWithHandler(this))
    , mViewMan(host)
    , mHostView(host ? host->getDialogView() : nullptr)
{
    resultCallback = std::move(callback);
    if (mHostView)
        hostArea = mHostView->frame();
}

CocoaDelegate::~CocoaDelegate()
{
    // A dialog replaced or released while shown leaves the editor view with it.
    if (mShown && mHostView && mController->rootView)
        mHostView->removeDialogBox(*mController->rootView);
}

DrawnBox* CocoaDelegate::box() const { return mController->rootView.get(); }

KT_Rect CocoaDelegate::flipped(const KT_Rect& rect, float height) const
{
    return { rect.x, height - (rect.y + rect.h), rect.w, rect.h };
}

void CocoaDelegate::beginDialog(const KT_Rect& frame, const std::string& title)
{
    auto box = std::make_unique<DrawnBox>();
    box->frame = flipped(frame, hostArea.h);
    box->title = title;
    mController->rootView = std::move(box);
    mDialogFrame = frame;
}

namespace {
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
    if (tagged)
        control->tag = static_cast<int>(mControls.size());
    DrawnControl& view = *control;
    if (DrawnBox* root = box())
        root->subviews.push_back(std::move(control));
    else
        mOrphans.push_back(std::move(control)); // added before beginDialog: kept, never shown
    return view;
}

void CocoaDelegate::enterKeyOrder(DrawnControl* view, std::optional<int> tabIndex)
{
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
    mControls.push_back(ControlRecord { 2, &view, std::nullopt, action, {} });
    if (isDefault) {
        if (mDefaultView)
            logLine("ERROR: More than one view has default flag.");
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
    box->state = value == "true" ? 1 : 0;
    DrawnControl& view = addToRoot(std::move(box), true);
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
    field->action = [controller](DrawnControl& sender) { controller->handleAction(&sender); };
    if (!text.empty())
        field->text->setText(text);
    DrawnControl& view = addToRoot(std::move(field), true);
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
    if (!text.empty())
        textView->setText(text);
    view->text = std::move(textView);
    KT_Brindlesky_DialogControllerAUv2* controller = mController.get();
    view->action = [controller](DrawnControl& sender) { controller->handleAction(&sender); };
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
        for (int index = 0;; ++index) {
            const auto at = mKeyOrder.find(index);
            if (at == mKeyOrder.end())
                break;
            if (previous)
                previous->nextKeyView = at->second;
            previous = at->second;
        }
        if (const auto zero = mKeyOrder.find(0); zero != mKeyOrder.end()) {
            previous->nextKeyView = zero->second;
            makeFirstResponder(*root, zero->second);
        }
    } else if (mFirstKeyView) {
        mLastKeyView->nextKeyView = mFirstKeyView;
        makeFirstResponder(*root, mFirstKeyView);
    }
    if (mDefaultView && mDefaultView->isButton() && !mDefaultIsScrollView)
        mDefaultView->keyEquivalent = "\r";
}

const ControlRecord* CocoaDelegate::recordOf(const DrawnControl* view) const
{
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
    std::optional<std::string> result = record->action;
    if (!result && (record->kind == 4 || record->kind == 5) && mDefaultView && !mDefaultIsScrollView)
        if (const ControlRecord* fallback = recordOf(mDefaultView))
            result = fallback->action;
    if (!result)
        return; // a check box click only changes its state
    Values values = collectValues();
    ResultCallback callback = std::move(resultCallback);
    resultCallback = nullptr;
    // The box leaves the view now but lives until this call ends: the sender belongs to it.
    std::unique_ptr<DrawnBox> root = std::move(mController->rootView);
    if (mShown && mHostView && root)
        mHostView->removeDialogBox(*root);
    mShown = false;
    if (mViewMan)
        mViewMan->releaseModalHandler(); // destroys this delegate: nothing of it is touched below
    if (callback)
        callback(*result, values);
}

void CocoaDelegate::cancel()
{
    for (const ControlRecord& record : mControls) {
        if (!record.action || !record.view || record.view == mDefaultView)
            continue;
        if (*record.action == "Cancel" || *record.action == "No") {
            activate(*record.view);
            return;
        }
    }
}

bool CocoaDelegate::handleKeyEvent(unsigned key, unsigned modifiers)
{
    DrawnBox* root = box();
    if (!mHostView || !root)
        return false;
    DrawnControl* responder = root->firstResponder;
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
        editText(*root, *responder, key, modifiers);
    return false;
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
        case DrawnControl::Kind::TextView:
            makeFirstResponder(*root, control.get());
            return true;
        default:
            break;
        }
    }
    return true;
}

// What the focused field or text view does with a key itself: typing, deleting, moving the focus, and Return
// sending its action (a text view inserts a line break on Shift-Return).
void CocoaDelegate::editText(DrawnBox& root, DrawnControl& responder, unsigned key, unsigned modifiers)
{
    platform::TextEditing& text = *responder.text;
    const bool view = responder.kind == DrawnControl::Kind::TextView;
    switch (key) {
    case 9:
        if (modifiers & 1)
            root.selectPreviousKeyView();
        else
            root.selectNextKeyView();
        return;
    case 25:
        root.selectPreviousKeyView();
        return;
    case 13:
        if (view && (modifiers & 1)) {
            text.insertText("\n");
            return;
        }
        if (responder.action) {
            const auto action = responder.action; // the dialog may end inside
            action(responder);
        }
        return;
    case 8: {
        platform::TextRange range = text.selectedRange();
        if (range.length == 0 && range.location > 0) {
            size_t start = range.location - 1;
            while (start > 0 && (static_cast<unsigned char>(text.text()[start]) & 0xC0) == 0x80)
                --start;
            text.setSelectedRange({ start, range.location - start });
        }
        text.deleteSelection();
        return;
    }
    default:
        if (key >= 32 && key != 127 && key < 0x110000 && (key < 0xD800 || key > 0xDFFF))
            text.insertText(utf8(static_cast<char32_t>(key)));
        return;
    }
}

std::unique_ptr<Delegate> makeDelegate(Host* host, ResultCallback callback)
{
    return std::make_unique<CocoaDelegate>(host, std::move(callback));
}

} // namespace Impl
} // namespace KT_Dialog
