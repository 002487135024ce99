#pragma once
// What a drop onto the preset browser carries: the folder a folder item stands
// for and its presets, whether dropped files fit the list, and the file of a
// favourites item (made in a private folder when it is promised). Main thread.

#include <string>
#include <vector>

class ModulePresetList;
class PresetFolder;

namespace KT_Clipboard {
class Item;
} // namespace KT_Clipboard
namespace KT_DragDrop {
class Session;
} // namespace KT_DragDrop

namespace PresetFolderClipboard {

/** The folder of the list's tree that an item dragged from a folder pane stands for: null when the item does
    not fit the list or carries no tree path. [main] */
PresetFolder* findPromisedFolder(const KT_Clipboard::Item& item, const ModulePresetList& list);
/** That folder's preset paths in row order, then each direct child's; empty without a folder. [main] */
std::vector<std::string> collectPromisedFolderPresetPaths(const KT_Clipboard::Item& item, const ModulePresetList& list);
/** The preset files a drag carries that the list's tree knows, in clipboard order: ".z2i" files of the list's
    type (any file of an accepted type when anyFile), never "._" files; a folder dragged from a folder pane
    gives its presets, a directory of the tree every such file below it. [main] */
std::vector<std::string> collectDroppedPresetPaths(KT_DragDrop::Session& session, const ModulePresetList& list,
                                                   bool anyFile);
/** True when every file fits the list's product and module; else one message box names the first misfit's
    reason and the answer is false. No files: true. [main] */
bool checkDroppedPresetFiles(const ModulePresetList& list, const std::vector<std::string>& files);
/** The file of the item's first favourites entry: its path, or for a promise the file made once (remembered
    in the item) in a folder private to this process; empty when there is none. [main] */
std::string getPromisedFavouritesFile(KT_Clipboard::Item& item);

} // namespace PresetFolderClipboard
