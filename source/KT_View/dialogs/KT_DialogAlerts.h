#pragma once
// Message boxes and the open-file panel drawn by the editor: each is a
// described dialog built over the editor view like any other, shown while a
// nested run loop blocks the caller until the user (or the answerer standing
// in for the user) answers. Without an editor view they fall back to the
// answerer alone (no answerer: the first button, no file). Main thread only.

#include "KT_MessageBox.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace KT_Dialog {

class Host;

/** At most this many entries of a folder are listed in the open panel (in name order). */
constexpr size_t kOpenPanelShownEntries = 12;

/** The description of a message box: the title and the text's lines as labels, the buttons in a row at the
    trailing edge, the first the default; each button's action is its entry in actions (the untranslated
    names: a "Cancel" or "No" answers Escape). [any] */
nlohmann::json describeAlert(const Alert& alert, const std::vector<std::string>& actions);
/** Shows the box, drawn over the host's editor view when it has one, and blocks until a button is pressed;
    its index. [main] */
int runDrawnAlert(Host* host, const Alert& alert, const std::vector<std::string>& actions);

/** The description of the open panel: the message, the folder, a button per listed entry (those folders marks
    end in "/"; the action is the entry's index) and "Cancel". [any] */
nlohmann::json describeOpenPanel(const OpenPanel& panel, const std::vector<bool>& folders);
/** The open panel drawn over the host's editor view: a chosen folder opens and lists its entries, a chosen
    file is the answer; none when cancelled. Without an editor view the answerer alone answers. [main] */
std::optional<std::filesystem::path> showOpenFileDialog(Host* host, const std::string& message,
    const std::optional<FileFilter>& filter = std::nullopt,
    const std::optional<std::filesystem::path>& startFolder = std::nullopt);

} // namespace KT_Dialog
