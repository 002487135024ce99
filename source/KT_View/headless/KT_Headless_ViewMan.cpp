/*
 * Plays the user's part for an editor without a window: menus, text entries and dialogs go to
 * callbacks, and the answer is carried through at once by performMenu, a rename message,
 * abortTextInput or the dialog's own callback. Without a suitable callback a menu ends with
 * nothing chosen, while a scripted dialog or a text panel stays pending. openHostView supplies the
 * view that getDialogView offers for drawn dialogs, and closeHostView takes it away again.
 */
#include "KT_Headless_ViewMan.h"
#include "KT_Console.h"

#include "KT_BuiltinControls.h"
#include "KT_DialogBuilder.h"
#include "KT_DialogHost.h"
#include "KT_HiddenEditors.h"
#include "KT_Log.h"
#include "KT_ViewControl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

KT_Headless_ViewMan::KT_Headless_ViewMan(KT_View_Interface* viewInterface)
    : KT_ViewMan(viewInterface)
{
    // No initialisation runs here, but tools and tests create controls by type name.
    KT_BuiltinControls::ensureRegistered(mRegistrar);
}

KT_Headless_ViewMan::~KT_Headless_ViewMan()
{
    // The tree goes while this view's own overrides still answer the controls.
    beforeDelete();
}

bool KT_Headless_ViewMan::showDialog(const char* name, KT_Dialog::Callback callback, const KT_Dialog::Values& arguments)
{
    if (!scriptsDialogs)
        return KT_ViewMan::showDialog(name, std::move(callback), arguments);
    // Recorded before anyone answers, so the count and the arguments are there for a dialog that
    // stays unanswered too.
    ++dialogCount;
    lastDialogName = name ? name : "";
    lastDialogArguments = arguments;
    // Copied rather than moved, because the parameter is still called below. A callback that shows
    // another dialog replaces the recorded fields but not this local one.
    lastDialogCallback = callback;
    // Stays pending: a caller can answer later by invoking lastDialogCallback.
    if (!mDialogChooser)
        return true;
    const auto [button, results] = mDialogChooser(lastDialogName, arguments);
    if (callback)
        callback(button, results);
    return true;
}

int KT_Headless_ViewMan::popUpMenu(int, int)
{
    ++mPopUpCount;
    const std::span<const KT_MenuItem> items = getMenuItems();
    const int choice = mMenuChooser ? mMenuChooser(items) : -1;
    // The chooser counts from 0 but the table from 1, as entry 0 belongs to the menu itself.
    // Choice 2 becomes index 3; -1 or a choice past the end becomes 0.
    const int index = choice >= 0 && choice < static_cast<int>(items.size()) ? choice + 1 : 0;
    // A copy: the handler may build another menu into the table.
    const KT_MenuItem entry = getMenuEntry(index);
    // Called for index 0 as well, so the menu's end without a choice also passes through
    // performMenu. Only a real choice that goes unhandled is reported.
    if (!performMenu(getMenuOwner(), getMenuPosition(), getMenuEntry(0).id, index, &entry) && index > 0) {
        KT_STD::consolePrintf("Control doesn't want to handle Menu :-(\n");
        KT_STD::consoleFlush();
    }
    endMenu();
    return 0;
}

void KT_Headless_ViewMan::startTextInputInplace(KT_ViewControl* control, int size, char* buffer, void* data)
{
    if (!textChooser) {
        KT_ViewMan::startTextInputInplace(control, size, buffer, data);
        return;
    }
    if (!control)
        return;
    const std::optional<std::string> text = textChooser(control, buffer);
    // The text must be in the buffer before the message below goes out. On a cancel the buffer
    // keeps its old content.
    if (text)
        copyEnteredText(buffer, size, *text);
    // Sent either way: 0 for a committed text, 1 for a cancelled one.
    control->receiveMessage(this, KT_ViewControl::kMessageRenameEnded, text ? 0 : 1, data);
}

void KT_Headless_ViewMan::openTextInputPanel(KT_ViewControl* control, int size, char* buffer, void* data,
    int multiLine)
{
    // Comes first because the answers below end this entry through abortTextInput, and the
    // dialog's answer writes through mTextInputBuffer and mTextInputSize.
    KT_ViewMan::openTextInputPanel(control, size, buffer, data, multiLine);
    if (!control)
        return;
    if (textChooser) {
        const std::optional<std::string> text = textChooser(control, buffer);
        if (text)
            copyEnteredText(buffer, size, *text);
        // True means cancelled, so a missing text is passed on as true.
        abortTextInput(!text);
        return;
    }
    if (!mDialogChooser)
        return; // open until abortTextInput
    // Without a text chooser the text dialog stands in for the panel; its chooser answers at once.
    const std::string current = buffer && size > 0 ? std::string(buffer, strnlen(buffer, size_t(size))) : std::string();
    // The current text was read with strnlen, so a buffer with no terminator is not read past its
    // size. "OK" without a "NameText" value counts as a cancel.
    showDialog("KT_View.TextInput",
        [this](const std::string& button, const KT_Dialog::Values& results) {
            const auto typed = results.find("NameText");
            const bool taken = button == "OK" && typed != results.end();
            if (taken)
                copyEnteredText(mTextInputBuffer, mTextInputSize, typed->second);
            abortTextInput(!taken);
        },
        { { "NameText", current }, { "NameSize", std::to_string(size) } });
}

// Host view ---------------------------------------------------------------------------------------

class KT_Headless_ViewMan::HostView : public KT_Dialog::DialogView {
public:
    HostView(float w, float h)
        : mFrame { 0, 0, w, h }
    {
    }
    KT_Rect frame() const override { return mFrame; }
    // Keeps a plain pointer to the latest box without owning it.
    void addDialogBox(KT_Dialog::DrawnBox& box) override { shown = &box; }
    void removeDialogBox(KT_Dialog::DrawnBox& box) override
    {
        // Clears only the box being shown, so removing an older one leaves a newer one in place.
        if (shown == &box)
            shown = nullptr;
    }
    KT_Dialog::DrawnBox* shown = nullptr;

private:
    KT_Rect mFrame;
};

void KT_Headless_ViewMan::openHostView(float w, float h)
{
    // Set before editorOpened, so the view can already be had while that call runs.
    mHostView = std::make_unique<HostView>(w, h);
    editorOpened();
}

void KT_Headless_ViewMan::closeHostView()
{
    // A box still up is released while the host view exists to take it down; the view itself goes
    // last.
    if (getDialogBox())
        releaseModalHandler();
    editorClosed();
    mHostView.reset();
}

// A hidden editor offers no view even while the host view is open. getDialogBox does not make that
// distinction.
KT_Dialog::DialogView* KT_Headless_ViewMan::getDialogView() { return KT_HiddenEditors::isHidden(this) ? nullptr : mHostView.get(); }

const KT_Dialog::DrawnBox* KT_Headless_ViewMan::getDialogBox() const { return mHostView ? mHostView->shown : nullptr; }
