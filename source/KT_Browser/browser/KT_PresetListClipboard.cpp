/*
 * Wraps the list's clipboard operations so that a std::exception ends in the log and an empty
 * result. An empty vector or 0 therefore means either nothing to do or a failure, and only the log
 * tells them apart.
 */
#include "KT_PresetListClipboard.h"

#include "KT_Clipboard.h"
#include "KT_FileMessages.h"
#include "ModulePresetList.h"

#include <exception>

namespace KT_PresetListClipboard {

std::vector<std::string> copyToClipboard(ModulePresetList& list, const std::vector<std::string>& paths,
                                         KT_Clipboard::Clipboard& clipboard)
{
    try {
        // The list's copy reports no result here, so success is read from the item count. If it
        // grows from 2 to 3, all the requested paths are returned, even when more than one was
        // asked for; if it stays at 2, none are.
        const size_t before = clipboard.getItems().size();
        list.copyToClipboard(paths, clipboard);
        return clipboard.getItems().size() > before ? paths : std::vector<std::string>();
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: presets of '{}' can not be copied - {}", list.getModuleName(), e.what());
        return {};
    }
}

std::vector<std::string> copyFromClipboard(ModulePresetList& list, PresetFolder* folder,
                                           const KT_Clipboard::Clipboard& clipboard)
{
    try {
        return list.copyFromClipboard(folder, clipboard);
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: can not paste into the presets of '{}' - {}", list.getModuleName(), e.what());
        return {};
    }
}

int pasteOperations(ModulePresetList& list, PresetFolder* folder, const KT_Clipboard::Clipboard& clipboard)
{
    try {
        return list.getClipboardPasteInfo(folder, clipboard).operations;
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: can not paste into the presets of '{}' - {}", list.getModuleName(), e.what());
        return 0;
    }
}

} // namespace KT_PresetListClipboard
