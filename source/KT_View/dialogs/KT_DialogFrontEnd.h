#pragma once
// Shows described dialogs: by name from the "dialogs" folder of the editor's
// locale archive, or from a parsed document. The description is read, laid
// out and built over the editor view; the call returns at once and the
// callback runs later, once, when the user ends the dialog. Main thread only.

#include "KT_Dialog.h"
#include "KT_DialogDelegate.h"
#include "KT_Locale.h"
#include "KT_MessageBox.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KT_Dialog {

class Host;

/** Shows the dialog named in the locale archive ("dialogs/<name>.json"), built over the host's editor view
    (the view manager's own entry of the same name hands dialogs to a presenter). A missing archive returns silently;
    a missing or unreadable file, or a description that cannot be shown, is logged and the callback never
    runs. Whether the dialog is up (the host holds its builder). [main] */
bool showDialog(Host* viewMan, const char* name, ResultCallback callback, const Values& overrides);

/** Shows the described dialog; name is used only in log lines. Not shown (logged, no modal handler, no
    callback) when the description did not read, has no control that can end it, or no editor view is
    open. Whether the dialog is up. [main] */
bool showDialog(Host* viewMan, const nlohmann::json& document, std::string_view name, ResultCallback callback,
    const Values& overrides);

/** Shows a message box with the mask's buttons (1, 3, 12 or 14; any other shows 1), texts and labels
    translated through the host where marked, drawn over the host's editor and modal to it; the pressed
    button's result bit (always present). Blocks in a nested loop until answered. A null host asks over the
    editor opened last; a host whose editor is closed gets the safe answer (Cancel, else No, else OK),
    logged. [main] */
std::optional<int> showMessageBox(Host* viewMan, const KT_Locale::MarkedText& title, const KT_Locale::MarkedText& text,
    int mask, int style);
/** The same box with texts shown as they are given (the caller has translated them); the result bit. [main] */
int showPlainMessageBox(Host* viewMan, const std::string& title, const std::string& text, int mask, int style);
/** Shows a message box with the caller's labels (locale keys, shown translated), drawn the same way; the
    caller's label of the pressed button, as given. Return presses the first button, or with
    kStyleSafeDefault added to the style the safe one. Without an editor the safe label ("Cancel", "No",
    "Stop", "Skip" or a single one), else the empty text. [main] */
std::string showMessageBoxWithButtons(Host* viewMan, const KT_Locale::MarkedText& title,
    const KT_Locale::MarkedText& text, const std::vector<std::string>& labels, int style);

/** Adds a laid-out control tree to the builder, parent first, each control at its rectangle less its
    effective padding. [main] */
void addControls(const Control& control, Delegate& delegate);

} // namespace KT_Dialog
