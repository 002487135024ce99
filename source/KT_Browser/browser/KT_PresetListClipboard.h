#pragma once
// Copying presets of a preset list to the clipboard and pasting clipboard
// items into one of its folders, as the browser's copy and paste keys call
// them: the list's own clipboard operations, kept from throwing into a key or
// menu handler. Main thread only.

#include <string>
#include <vector>

class ModulePresetList;
class PresetFolder;
namespace KT_Clipboard {
class Clipboard;
}

namespace KT_PresetListClipboard {

/** Adds one item per preset file path to the clipboard; the paths added (none while the list's database is not
    ready, or for a list without a clipboard type, logged). [main] */
std::vector<std::string> copyToClipboard(ModulePresetList& list, const std::vector<std::string>& paths,
                                         KT_Clipboard::Clipboard& clipboard);
/** Copies the clipboard's preset files and folders into the folder; the paths made. [main] */
std::vector<std::string> copyFromClipboard(ModulePresetList& list, PresetFolder* folder,
                                           const KT_Clipboard::Clipboard& clipboard);
/** What a paste of the clipboard into the folder could do (KT_Clipboard operations: 1 unpack, 2 move, 4 copy;
    0 nothing, also when the list cannot tell, logged). [main] */
int pasteOperations(ModulePresetList& list, PresetFolder* folder, const KT_Clipboard::Clipboard& clipboard);

} // namespace KT_PresetListClipboard
