// What the editor's status display asks of the list: its rows for the click
// menu, loading by path, the folders kept across a reset to the initial state,
// and dropped preset files (checked, copied into the selected file folder).

#include "ModulePresetList.h"
#include "KT_FileNames.h"
#include "KT_Log.h"
#include "PresetFolder.h"
#include "PresetFolderClipboard.h"
#include "PresetListCompatibility.h"
#include "PresetListItem.h"
#include <fmt/format.h>
#include <filesystem>

namespace fs = std::filesystem;

// Pairs come in the order of the rows, and each path has the form loadPresetByPath looks up.
std::vector<KT_PresetListBase::PresetRow> ModulePresetList::listPresetRows() const
{
    std::vector<PresetRow> out;
    out.reserve(rows.size());
    for (const PresetListItem& row : rows)
        out.push_back({ row.getName(), row.getPath() });
    return out;
}

// Empty if the current preset has no row, even though a preset may well be loaded.
std::string ModulePresetList::getCurrentPresetPath() const
{
    const PresetListItem* current = findCurrentPresetItem().first;
    return current ? current->getPath() : std::string();
}

// False means that no row has this path, so a file outside the current rows can't be loaded this
// way. True says only that loadPreset was called, not how it went.
bool ModulePresetList::loadPresetByPath(const std::string& path)
{
    const PresetListItem* row = findPresetItemByPath(path);
    if (!row)
        return false;
    loadPreset(*row);
    return true;
}

// Keeps tree paths instead of pointers, so restoreFolders can look the folders up again even if
// the tree has been rebuilt. Without a selection, "Local" is remembered in its place, provided it
// is a file folder.
KT_PresetListBase::FolderMemo ModulePresetList::rememberFolders() const
{
    FolderMemo memo;
    PresetFolder* selected = getSelectedFolder();
    if (!selected && rootFolder) {
        PresetFolder* local = rootFolder->find("Local", false);
        if (local && local->isFileFolder())
            selected = local;
    }
    if (selected) {
        // Tells "nothing was selected" apart from a path that no longer leads anywhere.
        memo.hasSelected = true;
        memo.selected = selected->getTreePath();
    }
    if (PresetFolder* root = getDisplayRootFolder())
        memo.displayRoot = root->getTreePath();
    return memo;
}

void ModulePresetList::restoreFolders(const FolderMemo& memo)
{
    // Each folder is set before the matching send call, so the engine is told after the list has
    // changed. Without a remembered selection, null is passed to clear it.
    setSelectedFolder(memo.hasSelected ? findFolder(memo.selected) : nullptr, true);
    sendPresetFolderToAudioMan(nullptr);
    setDisplayRootFolder(findFolder(memo.displayRoot), true);
    sendDisplayRootToAudioMan();
}

std::string ModulePresetList::getSelectedFolderTreePath() const
{
    PresetFolder* folder = getSelectedFolder();
    return folder ? folder->getTreePath() : std::string();
}

// Unlike getSelectedFolderTreePath this is empty for folders that are not file folders. It is
// still a path in the tree, not on disk.
std::string ModulePresetList::getSelectedFileFolderPath() const
{
    PresetFolder* folder = getSelectedFolder();
    return folder && folder->isFileFolder() ? folder->getTreePath() : std::string();
}

int ModulePresetList::checkDroppedItem(const KT_Clipboard::Item& item, const std::string& path) const
{
    return KT_Parser::checkCompatibility(item, *this, path);
}

bool ModulePresetList::checkDroppedFiles(const std::vector<std::string>& paths)
{
    return PresetFolderClipboard::checkDroppedPresetFiles(*this, paths);
}

// Returns the paths of the copies that succeeded, so the result may be shorter than the input. One
// bad file is skipped or logged and the rest go on; without a selected file folder nothing is
// copied.
std::vector<std::string> ModulePresetList::copyIntoSelectedFolder(const std::vector<std::string>& paths)
{
    std::vector<std::string> copies;
    auto* folder = dynamic_cast<PresetFileFolder*>(getSelectedFolder());
    if (!folder)
        return copies;
    for (const std::string& path : paths) {
        const fs::path source(path);
        std::error_code error;
        // Leaves out directories and paths that don't exist; a link to a regular file passes.
        if (!fs::is_regular_file(source, error))
            continue;
        try {
            // Only the file's own name is taken, so a dropped name never leaves the folder.
            const std::string target = KT_STD::nextFreeName(folder->getFSPath(), source.stem().string(), SIZE_MAX,
                source.extension().string(), ' ', 2)
                                           .string();
            // With this option an existing target is an error, so a file that appears after the
            // name was chosen is not overwritten.
            fs::copy_file(source, target, fs::copy_options::none, error);
            if (error) {
                debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: copying '{}' failed: {}", path, error.message()).c_str());
                continue;
            }
            copies.push_back(target);
        } catch (const std::exception& e) {
            debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: no free name for '{}': {}", path, e.what()).c_str());
        }
    }
    // Requested once after the loop rather than for each file, and not at all if nothing was
    // copied.
    if (!copies.empty())
        requestPresetsUpdate();
    return copies;
}
