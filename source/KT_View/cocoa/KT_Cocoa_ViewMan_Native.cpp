// Native text input and pop-up menus of the editor window: the in-place
// field over a control, the text-input panel, committing into the control's
// buffer, and menus built from the flat menu table. The port of the host view
// shows them; without one (an off-screen view) the view manager's own forms
// serve.

#include "KT_Cocoa_ViewMan.h"
#include "KT_Console.h"

#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_CocoaImage.h"
#include "KT_Colour.h"
#include "KT_DragDrop.h"
#include "KT_FontControl.h"
#include "KT_Log.h"
#include "KT_ViewControl.h"
#include "PlatformNativeUI.h"

#include <cstdio>
#include <cstring>

namespace {

// Menus are drawn at one font size; icons take it as their size.
constexpr float kMenuIconSize = 13;

const std::vector<platform::PanelItem>& panelItems(bool multiLine)
{
    static const std::vector<platform::PanelItem> single {
        { 1, 0, 0, 300, 104, "text input", 0 },
        { 4, 12, 36, 276, 24, "text input", platform::kNativeActionCommit },
        { 2, 192, 72, 96, 24, "Apply", platform::kNativeActionCommit },
        { 3, 96, 72, 96, 24, "Cancel", platform::kNativeActionCancel },
        { 0, 0, 0, 0, 0, "eol", 0 },
    };
    static const std::vector<platform::PanelItem> multi {
        { 1, 0, 0, 300, 200, "text input", 0 },
        { 5, 12, 36, 276, 112, "text input", 0 },
        { 2, 192, 168, 96, 24, "Apply", platform::kNativeActionCommit },
        { 3, 96, 168, 96, 24, "Cancel", platform::kNativeActionCancel },
        { 0, 0, 0, 0, 0, "eol", 0 },
    };
    return multiLine ? multi : single;
}

KT_Colour* colourNamed(KT_ViewControl* control, const char* name)
{
    for (int i = 0; control && i < control->getNumColourSlots(); ++i) {
        const char* slot = control->getColourSlotName(i);
        if (slot && std::strcmp(slot, name) == 0)
            return control->getColour(i);
    }
    return nullptr;
}

void copyColour(const KT_Colour* colour, double (&into)[4])
{
    if (!colour)
        return;
    const std::array<float, 4> rgba = colour->getRGBA();
    for (int i = 0; i < 4; ++i)
        into[i] = rgba[size_t(i)];
}

std::string bufferText(const char* buffer, int size)
{
    return buffer && size > 0 ? std::string(buffer, strnlen(buffer, size_t(size))) : std::string();
}

} // namespace

platform::NativeUIPort* KT_Cocoa_ViewMan::nativePort()
{
    platform::NativeUIPort* port = mHostView ? mHostView->nativeUI() : nullptr;
    // Menus and panels are drawn at the editor's scale, as everything around them.
    if (port)
        port->setScale(getGuiScale());
    return port;
}

platform::NativeUIPort* KT_Cocoa_ViewMan::nativeTextPort()
{
    platform::NativeUIPort* port = nativePort();
    return port && port->showsText() ? port : nullptr;
}

void KT_Cocoa_ViewMan::nativeAction(int tag)
{
    // The controls' action: Return, Tab and Apply commit; Escape and Cancel cancel.
    if (tag == platform::kNativeActionCommit)
        commitNativeTextInput();
    else if (tag == platform::kNativeActionCancel)
        abortTextInput(true);
}

void KT_Cocoa_ViewMan::startTextInputInplace(KT_ViewControl* control, int size, char* buffer, void* data)
{
    platform::NativeUIPort* port = nativeTextPort();
    if (!port) {
        KT_ViewMan::startTextInputInplace(control, size, buffer, data);
        return;
    }
    closeNativeTextInput();
    mRetired.clear();
    KT_ViewMan::openTextInputPanel(control, size, buffer, data, 0);
    setInputBlocked(true);
    mMultiLine = false;
    setTextInputState(kTextInputInplace);

    // The control's bounds in view units (origin bottom left).
    const float scale = getGuiScale();
    KT_Rect b {};
    if (control)
        control->getBounds(b);
    // Measured from the view's height now: the window height kept for painting is that of the last paint.
    const auto height = static_cast<float>(mHostView->platformView().frame().h);
    const cg::Rect frame { b.x * scale, height - (b.y + b.h) * scale, b.w * scale, b.h * scale };

    platform::FieldStyle style;
    if (auto* font = dynamic_cast<KT_FontControl*>(control)) {
        style.fontSize = font->getFontSize() * scale;
        style.alignment = font->getFontAlignment() == 1 ? 1 : font->getFontAlignment() == 2 ? 2 : 0;
    }
    copyColour(colourNamed(control, "Text"), style.text);
    copyColour(colourNamed(control, "Background"), style.background);
    copyColour(colourNamed(control, "Cursor Color"), style.cursor);

    mTextField = std::make_unique<platform::TextField>();
    mTextField->setMaxLength(int64_t(size) - 1);
    mTextField->setText(bufferText(buffer, size));
    mTextField->setFirstResponder(true);
    platform::connectGeneralPasteboard(*mTextField);
    mNativeShown = true;
    port->showTextField(mHostView->platformView(), *mTextField, frame, style, [this](int tag) { nativeAction(tag); });
}

void KT_Cocoa_ViewMan::openTextInputPanel(KT_ViewControl* control, int size, char* buffer, void* data, int multiLine)
{
    platform::NativeUIPort* port = nativeTextPort();
    if (!port) {
        KT_ViewMan::openTextInputPanel(control, size, buffer, data, multiLine);
        return;
    }
    closeNativeTextInput();
    mRetired.clear();
    KT_ViewMan::openTextInputPanel(control, size, buffer, data, multiLine);
    mMultiLine = multiLine != 0;
    const std::string initial = bufferText(buffer, size);
    if (!layoutNativePanel(panelItems(mMultiLine)))
        return;
    if (mMultiLine) {
        // The state stays: Return and Escape belong to the text view, the buttons end the panel.
        if (mTextView)
            mTextView->setText(initial);
    } else {
        setTextInputState(kTextInputPanel);
        if (mTextField) {
            mTextField->setText(initial);
            mTextField->setFirstResponder(true);
        }
    }
    showNativePanel(*port);
}

void KT_Cocoa_ViewMan::buildNativePanel(const std::vector<platform::PanelItem>& items)
{
    closeNativeTextInput();
    mRetired.clear();
    platform::NativeUIPort* port = nativeTextPort();
    if (port && layoutNativePanel(items))
        showNativePanel(*port);
}

bool KT_Cocoa_ViewMan::layoutNativePanel(const std::vector<platform::PanelItem>& items)
{
    if (!mHostView)
        return false;
    const cg::Rect host = mHostView->platformView().frame();
    // Laid out in points over the view, drawn by the port at the GUI scale.
    const double scale = getGuiScale() > 0 ? getGuiScale() : 1.0;
    std::optional<platform::PanelLayout> layout = platform::layoutPanel(items, host.w / scale, host.h / scale);
    if (!layout) {
        debugPrint("no panel box in the native panel's records");
        return false;
    }
    setInputBlocked(true);
    // Nothing under the panel is redrawn while it is open.
    const KT_Rect excluded { 0, 0, static_cast<float>(host.w), static_cast<float>(host.h) };
    setExcludedRect(&excluded);
    for (const platform::PanelControl& control : layout->controls) {
        if (control.kind == platform::PanelControl::Kind::Field && !mTextField) {
            mTextField = std::make_unique<platform::TextField>();
            mTextField->setMaxLength(int64_t(mTextInputSize) - 1);
            platform::connectGeneralPasteboard(*mTextField);
        } else if (control.kind == platform::PanelControl::Kind::TextView && !mTextView) {
            mTextView = std::make_unique<platform::TextView>();
            platform::connectGeneralPasteboard(*mTextView);
        }
    }
    mPanel = std::make_unique<platform::PanelLayout>(std::move(*layout));
    return true;
}

void KT_Cocoa_ViewMan::showNativePanel(platform::NativeUIPort& port)
{
    platform::TextEditing* text = mMultiLine && mTextView ? static_cast<platform::TextEditing*>(mTextView.get())
                                                          : mTextField.get();
    mNativeShown = true;
    port.showPanel(mHostView->platformView(), *mPanel, text, [this](int tag) { nativeAction(tag); });
}

void KT_Cocoa_ViewMan::commitNativeTextInput()
{
    if ((mTextField || mTextView) && mTextInputBuffer && mTextInputSize > 0) {
        const platform::TextEditing* text = mMultiLine && mTextView
            ? static_cast<const platform::TextEditing*>(mTextView.get())
            : mTextField.get();
        platform::commitTextToBuffer(text ? text->text() : std::string(), mTextInputBuffer, size_t(mTextInputSize));
    }
    abortTextInput(false);
}

void KT_Cocoa_ViewMan::closeNativeTextInput()
{
    setTextInputState(kTextInputNone);
    const bool hadNative = mNativeShown || mTextField || mTextView || mPanel;
    if (mNativeShown) {
        mNativeShown = false;
        if (platform::NativeUIPort* port = nativeTextPort())
            port->closeText();
    }
    if (mPanel) {
        mPanel.reset();
        setExcludedRect(nullptr);
    }
    // The port may be inside a call of the field that ends here: the objects go at the next open.
    if (mTextField)
        mRetired.push_back(std::move(mTextField));
    if (mTextView)
        mRetired.push_back(std::move(mTextView));
    mMultiLine = false;
    // Input blocked by something else (a modal handler) stays blocked.
    if (hadNative)
        setInputBlocked(false);
}

void KT_Cocoa_ViewMan::abortTextInput(bool cancelled)
{
    // The native controls go first: the control that hears of the end may open the next entry at once.
    closeNativeTextInput();
    KT_ViewMan::abortTextInput(cancelled);
}

void KT_Cocoa_ViewMan::cancelTextInput(int, int)
{
    const int state = getTextInputState();
    if (state == kTextInputInplace || state == kTextInputPanel || state == kTextInputModal)
        abortTextInput(true);
}

void KT_Cocoa_ViewMan::commitTextInput(int, int)
{
    const int state = getTextInputState();
    if (state == kTextInputInplace || state == kTextInputPanel)
        commitNativeTextInput();
}

void KT_Cocoa_ViewMan::endNativeFieldEditing()
{
    if (getTextInputState() == kTextInputInplace && mTextField && mNativeShown)
        commitNativeTextInput();
}

int KT_Cocoa_ViewMan::popUpMenu(int selectedIndex, int n)
{
    platform::NativeUIPort* port = nativePort();
    if (!port)
        return KT_ViewMan::popUpMenu(selectedIndex, n);
    std::vector<platform::MenuTableEntry> table(size_t(getMenuItemCount()) + 1);
    for (int i = 1; i < int(table.size()); ++i) {
        const KT_MenuItem& item = getMenuEntry(i);
        platform::MenuTableEntry& entry = table[size_t(i)];
        entry.text = item.text;
        entry.flags = static_cast<uint32_t>(item.flags);
        entry.id = item.id;
        if (item.icon)
            entry.icon = KT_Cocoa::create(item.icon, { kMenuIconSize, kMenuIconSize }, true);
    }
    platform::BuiltMenu built = platform::buildMenuFromTable(table, selectedIndex);
    KT_Brindlesky_CocoaViewAUv2* view = mHostView;
    platform::MenuDelegate delegate(table,
        [view] { return view && (view->currentModifierFlags() & platform::kModifierOption) != 0; });
    const int tag = port->popUpMenu(view->platformView(), built.root, &delegate, built.itemToPlace,
        view->platformView().mouseLocation());
    // The view may be gone once the menu's loop returns.
    int result = tag;
    if (mHostView == view) {
        view->parseMenu(tag);
        result = view->getMenuResult();
    }
    KT_ViewControl* owner = getMenuOwner();
    const vec2 position = getMenuPosition();
    const int menuId = getMenuEntry(0).id;
    if (result >= 1) {
        if (!performMenu(owner, position, menuId, result, &getMenuEntry(result))) {
            KT_STD::consolePrintf("Control doesn't want to handle Menu :-(\n");
            KT_STD::consoleFlush();
        }
    } else {
        performMenu(owner, position, menuId, 0, &getMenuEntry(0));
    }
    endMenu();
    return result;
}

KT_DragDrop::Session* KT_Cocoa_ViewMan::beginDragSession(KT_Clipboard::Initiator* initiator, vec2 point)
{
    if (!mHostView)
        return nullptr;
    return replaceDragSession(mHostView->setInitiator(initiator, point));
}

KT_DragDrop::Session* KT_Cocoa_ViewMan::beginDropSession(KT_DragDrop::SessionCore* core)
{
    if (!core)
        return nullptr;
    KT_DragDrop::Session* session = replaceDragSession(core);
    prepareDropReceiver(session);
    return session;
}
