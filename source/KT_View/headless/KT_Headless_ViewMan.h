#pragma once
// A view manager without a window, for tests and tools: menus are answered by a
// scripted chooser.

#include "KT_Dialog.h"
#include "KT_ViewMan.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class KT_Headless_ViewMan : public KT_ViewMan {
public:
    /** Over the view interface (not owned); the registry holds the built-in control types. [main] */
    explicit KT_Headless_ViewMan(KT_View_Interface* viewInterface);
    ~KT_Headless_ViewMan() override;

    /** Picks an entry of the menu being popped up (table entries 1 to the count): its position in the
        list, or -1 for none. */
    using MenuChooser = std::function<int(std::span<const KT_MenuItem> items)>;
    /** Answers every menu that pops up from now on (empty: nothing is chosen). [main] */
    void setMenuChooser(MenuChooser chooser) { mMenuChooser = std::move(chooser); }
    /** Asks the chooser, hands its choice to performMenu (a choice nobody handled is reported on standard
        output) and ends the menu; 0. [main] */
    int popUpMenu(int selectedIndex, int n) override;
    /** Answers a text entry: the committed text, or nothing to cancel it. */
    using TextChooser = std::function<std::optional<std::string>(KT_ViewControl* control, const char* buffer)>;
    /** Answers every text entry from now on (empty: in-place entries ask the text dialog, panels stay open
        until abortTextInput). */
    TextChooser textChooser;
    /** Asks the text chooser; a committed text is cut to whole UTF-8 characters below size bytes. Without
        a chooser the view manager's text dialog asks. [main] */
    void startTextInputInplace(KT_ViewControl* control, int size, char* buffer, void* data) override;
    /** Records the entry; a text chooser, or else the dialog chooser through the text dialog, answers it
        at once and the entry ends (abortTextInput). [main] */
    void openTextInputPanel(KT_ViewControl* control, int size, char* buffer, void* data, int multiLine) override;
    /** Records the InterCom messages addressed to the view manager, then handles them. [main] */
    void receiveCom(const char* subject, const char* text) override
    {
        receivedComs.emplace_back(subject ? subject : "", text ? text : "");
        KT_ViewMan::receiveCom(subject, text);
    }
    std::vector<std::pair<std::string, std::string>> receivedComs;

    /** Answers a dialog: (button, results) for (name, arguments). */
    using DialogChooser = std::function<std::pair<std::string, KT_Dialog::Values>(const std::string& name,
        const KT_Dialog::Values& arguments)>;
    /** Answers every dialog shown from now on (empty: dialogs stay open, unanswered). [main] */
    void setDialogChooser(DialogChooser chooser) { mDialogChooser = std::move(chooser); }
    /** With scriptsDialogs, records the dialog and answers it through the chooser in place of drawing it;
        true (it counts as up until answered). Without, the view manager's own path (which finds no editor
        view here). [main] */
    bool showDialog(const char* name, KT_Dialog::Callback callback, const KT_Dialog::Values& arguments) override;
    bool scriptsDialogs = true;
    std::string lastDialogName;
    KT_Dialog::Values lastDialogArguments;
    /** The answer the last dialog waits for (kept also when the chooser answered it). */
    KT_Dialog::Callback lastDialogCallback;
    int dialogCount = 0;

    /** How many menus popped up so far. */
    int getPopUpCount() const { return mPopUpCount; }

    /** A host view of w x h without a window: dialogs, message boxes and the open panel are built over it as
        over an editor's (the box shown is getDialogBox) and the editor counts as open. [main] */
    void openHostView(float w = 480, float h = 480);
    /** The host view goes: a box up goes unanswered, the editor counts as closed. [main] */
    void closeHostView();
    KT_Dialog::DialogView* getDialogView() override;
    /** The box over the host view; null for none. */
    const KT_Dialog::DrawnBox* getDialogBox() const;

private:
    class HostView;
    std::unique_ptr<HostView> mHostView;
    MenuChooser mMenuChooser;
    DialogChooser mDialogChooser;
    int mPopUpCount = 0;
};
