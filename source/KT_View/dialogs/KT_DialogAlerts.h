#pragma once
// Message boxes and the open-file panel drawn by the editor over its view,
// shown while a nested run loop blocks the caller until the user (or the
// answerer standing in for the user) answers. Without an editor view they
// fall back to the answerer alone, else to the safe answer (no file).
// Main thread only.

#include "KT_DialogDelegate.h"
#include "KT_MessageBox.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace KT_Dialog {

class Host;

/** The description of a message box: the title and the text's lines as labels, the buttons in a centred row,
    the first at its trailing end, the alert's defaultButton the default (none for -1) and the button focused
    first; each button's action is its entry in actions (the untranslated names: a "Cancel" or "No" answers
    Escape). The content keeps the same margin from every edge of the drawn box. [any] */
nlohmann::json describeAlert(const Alert& alert, const std::vector<std::string>& actions);
/** Shows the box, drawn over the host's editor view when it has one, and blocks until a button is pressed;
    its index. [main] */
int runDrawnAlert(Host* host, const Alert& alert, const std::vector<std::string>& actions);

/** Builds the open panel for one folder over the host's editor view and returns at once; the callback gets
    "Open" with the opened row under "EntriesRow", or "Cancel". False when it could not be shown. [main] */
bool showOpenPanel(Host* host, const OpenPanel& panel, ResultCallback callback);
/** The open panel drawn over the host's editor view: the message, the folder, a scrolling list of every entry
    (folders end in "/"; their texts are made only for the rows shown), "Cancel" and "Open". An opened folder
    lists its entries, an opened file is the answer; none when cancelled. A null host asks over the editor
    opened last; a host whose editor is closed asks the panel answerer alone. [main] */
std::optional<std::filesystem::path> showOpenFileDialog(Host* host, const std::string& message,
    const std::optional<FileFilter>& filter = std::nullopt,
    const std::optional<std::filesystem::path>& startFolder = std::nullopt);

} // namespace KT_Dialog
