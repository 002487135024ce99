#pragma once
// Copying presets of a preset list to the clipboard and pasting clipboard
// items into one of its folders, as the browser's copy and paste keys call
// them. Until the list learns these operations they do nothing and answer no
// paths. Main thread only.

#include <string>
#include <vector>

class ModulePresetList;
class PresetFolder;
namespace KT_Clipboard {
class Clipboard;
}

namespace KT_PresetListClipboard {

/** Adds one item per preset file path to the clipboard; the paths added. [main] */
std::vector<std::string> copyToClipboard(ModulePresetList& list, const std::vector<std::string>& paths,
                                         KT_Clipboard::Clipboard& clipboard);
/** Copies the clipboard's preset files and folders into the folder; the paths made. [main] */
std::vector<std::string> copyFromClipboard(ModulePresetList& list, PresetFolder* folder,
                                           const KT_Clipboard::Clipboard& clipboard);

} // namespace KT_PresetListClipboard
