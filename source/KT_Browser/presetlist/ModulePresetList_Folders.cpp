// Folder selection, the display root, expansion and the rebuild of the file
// folders.

#include "ModulePresetList.h"

#include "KT_Cocoa.h"
#include "KT_DirCache.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"
#include "PresetFolder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>

namespace fs = std::filesystem;

namespace {

constexpr const char* kExpansionSection = "PresetManager";
constexpr const char* kExpansionKey = "Folder Expansion Level";
// The index of a text is also its level, up to 4, and the empty string at the end stops the search
// loop in getFolderExpansionLevel(). A new text has to go before it, and the limits 4 and 5 in the
// two level functions have to move along.
const char* const kExpansionChoices[] = { "none", "top level only", "one down", "two down", "three down", "all levels", "" };
// Has to be larger than any folder depth that occurs, because applyFolderExpansionLevel() simply
// compares the level with the depth.
constexpr int kAllLevels = 999;

bool isSymlink(const std::string& path)
{
    // symlink_status() looks at the link and not at its target, so a link that leads nowhere still
    // counts as one. With the error code a failed query gives false instead of an exception.
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(path, error));
}

// Keeps the expansion of file folders across a rebuild of the tree: their directories are remembered before and
// expanded again after.
class DeflatedFoldersRestore {
public:
    // The root is borrowed and has to outlive this object; the folders below it may be replaced
    // between sample() and restore().
    explicit DeflatedFoldersRestore(PresetFolder* root)
        : mRoot(root)
    {
    }
    void sample()
    {
        // Directories are stored rather than pointers, since the folder objects may not survive
        // the rebuild. Expanded folders of other types are passed over, as there is no directory
        // to recognise them by.
        mRoot->forEachFolder([this](PresetFolder& f) {
            if (f.isExpanded())
                if (const auto* file = dynamic_cast<const PresetFileFolder*>(&f))
                    mPaths.push_back(file->getFSPath());
        });
    }
    void restore()
    {
        if (mPaths.empty())
            return;
        // This opens folders but closes none. A remembered directory that no longer has a folder
        // matches nothing and is dropped.
        mRoot->forEachFolder([this](PresetFolder& f) {
            const auto* file = dynamic_cast<const PresetFileFolder*>(&f);
            if (file && !f.isExpanded() && std::find(mPaths.begin(), mPaths.end(), file->getFSPath()) != mPaths.end())
                f.setExpanded(true);
        });
        mPaths.clear();
    }

private:
    PresetFolder* mRoot;
    std::vector<std::string> mPaths;
};

} // namespace

// Replaces the whole tree, so folder pointers taken from an earlier root are dead afterwards. The
// list owns the new root and the caller gets a borrowed pointer. Selection and display root both
// start at the root, stored as tree paths that are looked up again on use and so survive a rebuild
// of the folders.
PresetRootFolder* ModulePresetList::createRootFolder()
{
    rootFolder = std::make_unique<PresetRootFolder>(this);
    selectedFolderPath = rootFolder->getTreePath();
    displayRootPath = rootFolder->getTreePath();
    return rootFolder.get();
}

// Gives null for an empty path or before createRootFolder(). The folder found may be marked
// missing, which callers have to check themselves.
PresetFolder* ModulePresetList::findFolder(const std::string& treePath) const
{
    if (!rootFolder || treePath.empty())
        return nullptr;
    return rootFolder->findDBPathInPresets(treePath, false);
}

bool ModulePresetList::isUsableFileFolder(const PresetFolder* folder) const
{
    return folder && folder->isFileFolder() && !folder->isMissing();
}

// Turns the stored preference into a depth limit. "two down" is entry 3 and gives 3, "all levels"
// is entry 5 and gives 999. A plain number works too: "2" gives 2 and "7" gives 999. Without a
// view manager or a stored value the level is 1.
int ModulePresetList::getFolderExpansionLevel() const
{
    const char* stored = viewManager ? viewManager->getPreference(kExpansionSection, kExpansionKey, 0) : nullptr;
    if (!stored)
        return 1;
    const std::string text = stored;
    for (int i = 0; *kExpansionChoices[i]; ++i)
        if (text == kExpansionChoices[i])
            return i <= 4 ? i : kAllLevels;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // The whole text has to be a number: for "2x" the parse stops at the x, *end is not zero and
    // the result is -1, which is below the level of every listed choice.
    if (text.empty() || end == text.c_str() || *end)
        return -1;
    return number <= 4 ? int(number) : kAllLevels;
}

void ModulePresetList::setFolderExpansionLevel(int index)
{
    // 5 is the last real choice; index 6 would store the empty end marker.
    if (index < 0 || index > 5 || !viewManager)
        return;
    viewManager->setPreference(kExpansionSection, kExpansionKey, kExpansionChoices[index], 0, 1, true);
}

void ModulePresetList::applyFolderExpansionLevel()
{
    if (!rootFolder)
        return;
    const int level = getFolderExpansionLevel();
    // The root is opened whatever the level is. Below it a folder is open when its depth does not
    // exceed the level: with level 2, depth 2 is opened and depth 3 closed.
    rootFolder->setExpanded(true);
    for (PresetFolder* f = rootFolder->getNext(true); f; f = f->getNext(true))
        f->setExpanded(level >= f->getDepth());
}

// Unlike findFolder(), this hides a missing folder, so null means either an unknown path or a
// folder that is gone.
PresetFolder* ModulePresetList::getSelectedFolder() const
{
    PresetFolder* folder = findFolder(selectedFolderPath);
    return folder && !folder->isMissing() ? folder : nullptr;
}

PresetFolder* ModulePresetList::getDisplayRootFolder() const
{
    if (displayRootPath.empty() || !rootFolder)
        return nullptr;
    if (displayRootPath == rootFolder->getTreePath())
        return rootFolder.get();
    return findFolder(displayRootPath);
}

// Makes the folder current, reads its first rows and brings the preset selection in line with
// them. A further call for the same folder acts as a refresh: the rows are read anew, but the
// selection is kept where its rows still exist.
void ModulePresetList::setSelectedFolder(PresetFolder* folder, bool notify)
{
    if (selectingFolder || !folder)
        return;
    // Expanding parents or posting messages below could lead back into this method; the flag makes
    // such a nested call return at once. The small struct resets it on every way out, the early
    // return and exceptions included.
    selectingFolder = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear { selectingFolder };

    // A folder that is gone leaves the old selection and rows untouched. A rebuild is requested
    // unless the path is a link, because a dangling link does not mean that the tree is out of
    // date.
    if (dynamic_cast<PresetFSFolder*>(folder) && folder->isMissing()) {
        if (!isSymlink(static_cast<PresetFileFolder*>(folder)->getFSPath()))
            folderRebuildNeeded = true;
        return;
    }
    const std::string path = folder->getTreePath();
    // Compared before selectedFolderPath is overwritten, since the result decides below between
    // keeping the selection and starting a new one.
    const bool changed = path != selectedFolderPath;
    rows.clear();
    selectedFolderPath = path;
    folder->expandParents();
    // Also resets rowFill, so the flags for the later steps can only be set after this call.
    readFirstRows(*folder);

    if (!changed) {
        // A selected row may still be to come.
        if (rowFill.active)
            rowFill.checkSelection = true;
        else
            keepSelectionInRows();
    } else {
        selectedPresetPaths.clear();
        if (currentPresetIDValid) {
            // In a folder of this type the current preset is found by folder path and name;
            // elsewhere the rows may come from many places, so selectCurrentPresetRow() goes by
            // preset ID.
            const bool ownFolder = dynamic_cast<PresetFSFolder*>(folder) != nullptr;
            if (ownFolder) {
                for (const PresetListItem& row : rows) {
                    if (path == currentDBPath && row.getName() == currentName) {
                        selectedPresetPaths.push_back(row.getPath());
                        break;
                    }
                }
            } else if (!selectCurrentPresetRow() && rowFill.active) {
                // The row may arrive with a later step, so fillRowsOnTick() goes on looking for
                // it.
                rowFill.selectCurrent = true;
            }
        }
        postMessage(kMessageFolderSelected, 0, shortName.data());
    }
    if (notify) {
        requestPresetListUpdate();
        requestPresetsUpdate();
        notifySelectionChanged();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Rows in steps

namespace {

// Where the next step starts: the last of the rows in the database's order.
std::optional<KT_Presets::ListKey> lastKeyOf(const std::vector<PresetListItem>& rows)
{
    std::optional<KT_Presets::ListKey> last;
    // The rows are in display order, so the last row need not have the greatest key and all of
    // them are compared. No rows give no key.
    for (const PresetListItem& row : rows) {
        KT_Presets::ListKey key { row.getRecord().name, row.getPresetID() };
        if (!last || KT_Presets::listKeyLess(*last, key))
            last = std::move(key);
    }
    return last;
}

} // namespace

// Reads either everything at once or a first screenful that fillRowsOnTick() continues. Resetting
// rowFill first drops what was left of the previous folder's fill.
void ModulePresetList::readFirstRows(PresetFolder& folder)
{
    rowFill = {};
    if (!folder.readsPresetsInSteps()) {
        rows = folder.getPresets();
        return;
    }
    rows = folder.getPresetsStep(std::nullopt, kFirstScreenRows);
    rowFill.after = lastKeyOf(rows);
    // A full step means that more may follow. If the folder holds exactly kFirstScreenRows
    // presets, one further step comes back short and ends the fill.
    rowFill.active = countPresets(rows) >= kFirstScreenRows;
}

// Returns whether rows were added, which is not the same as whether the fill goes on: the last
// step can add rows and still clear rowFill.active.
bool ModulePresetList::readMoreRows(std::size_t count)
{
    if (!rowFill.active)
        return false;
    // Looked up by path at each step, because the tree may have been rebuilt since the last one.
    PresetFolder* folder = findFolder(selectedFolderPath);
    if (!folder || folder->isMissing() || !folder->readsPresetsInSteps()) {
        rowFill = {};
        return false;
    }
    std::vector<PresetListItem> more = folder->getPresetsStep(rowFill.after, count);
    rowFill.active = countPresets(more) >= count;
    // An empty step has no last key; the old one then stays in place.
    if (const auto last = lastKeyOf(more))
        rowFill.after = last;
    if (more.empty())
        return false;
    // Each step is in display order; the steps come in the database's order, so they are merged.
    const std::size_t middle = rows.size();
    rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    // Both halves have to be sorted by this same comparison. Rows A, D and a step B, E become A,
    // B, D, E; for equal names the rows already shown stay in front.
    std::inplace_merge(rows.begin(), rows.begin() + std::ptrdiff_t(middle), rows.end(),
                       [](const PresetListItem& a, const PresetListItem& b) {
                           return KT_Cocoa::localizedCompare(a.getName(), b.getName()) < 0;
                       });
    return true;
}

// Does one step of the fill and then settles what setSelectedFolder() had to leave open. Messages
// go out after the rows and the selection are both up to date.
void ModulePresetList::fillRowsOnTick()
{
    if (!rowFill.active)
        return;
    const bool added = readMoreRows(kRowsPerStep);
    bool selectionChanged = false;
    if (added && rowFill.selectCurrent && selectCurrentPresetRow()) {
        rowFill.selectCurrent = false;
        selectionChanged = true;
    }
    // Selected paths are checked only once the last step is in; earlier, a row that is still to
    // come would lose its selection. The check can only remove paths, so comparing the sizes is
    // enough to see a change.
    if (!rowFill.active && rowFill.checkSelection) {
        const std::size_t before = selectedPresetPaths.size();
        keepSelectionInRows();
        selectionChanged = selectionChanged || selectedPresetPaths.size() != before;
    }
    if (!rowFill.active)
        rowFill = {};
    if (added)
        postMessage(kMessagePresetListChanged, 0, moduleName.data());
    if (selectionChanged)
        notifySelectionChanged();
}

void ModulePresetList::completeRows()
{
    // Runs the same steps without waiting for ticks, so messages are posted per step here as well.
    while (rowFill.active)
        fillRowsOnTick();
}

void ModulePresetList::keepSelectionInRows()
{
    selectedPresetPaths.erase(std::remove_if(selectedPresetPaths.begin(), selectedPresetPaths.end(),
                                             [this](const std::string& p) {
                                                 return std::none_of(rows.begin(), rows.end(), [&](const auto& r) {
                                                     // Comparing as paths and not as text lets "a//b"
                                                     // match "a/b". With no rows at all the whole
                                                     // selection goes.
                                                     return fs::path(r.getPath()) == fs::path(p);
                                                 });
                                             }),
                              selectedPresetPaths.end());
}

bool ModulePresetList::selectCurrentPresetRow()
{
    if (!currentPresetIDValid)
        return false;
    for (const PresetListItem& row : rows) {
        if (row.getPresetID() == currentPresetID) {
            // An existing selection is left alone, yet the result is still true, so that the
            // caller stops looking for the row.
            if (selectedPresetPaths.empty())
                selectedPresetPaths.push_back(row.getPath());
            return true;
        }
    }
    return false;
}

// Reads the rows of the selected folder again. If that folder is unknown or missing, the first
// child of the root takes its place, or the root itself when it has no children.
void ModulePresetList::refreshPresetList(bool notify)
{
    if (database) {
        const int state = database->getState();
        // In any other state the database is not asked for presets; the list is emptied and the
        // current preset ID no longer counts as valid. Without a database this test is skipped.
        if (state != 2 && state != 3 && state != 6) {
            rows.clear();
            currentPresetIDValid = false;
            return;
        }
    }
    PresetFolder* folder = findFolder(selectedFolderPath);
    if (folder && !folder->isMissing()) {
        setSelectedFolder(folder, notify);
        return;
    }
    if (!rootFolder)
        return;
    setSelectedFolder(rootFolder->getChildren().empty() ? rootFolder.get() : rootFolder->getChildren().front().get(),
                      notify);
}

bool ModulePresetList::checkDirectoryExists(const std::string& path)
{
    std::error_code error;
    if (fs::exists(fs::status(path, error)))
        return true;
    if (!isSymlink(path))
        folderRebuildNeeded = true;
    return false;
}

// Changes the display root from this side: the new path is stored, passed on, and the folders and
// rows follow. A folder that already is the display root is ignored, which also ends any back and
// forth.
void ModulePresetList::setDisplayRootFolder(PresetFolder* folder, bool notify)
{
    if (!folder || !folder->canBeDisplayRoot() || folder->getTreePath() == displayRootPath)
        return;
    displayRootPath = folder->getTreePath();
    sendDisplayRootToAudioMan();
    if (!folder->isExpanded())
        folder->setExpanded(true);
    debugPrint("%s", fmt::format("setDisplayRootFolder('{}')", displayRootPath).c_str());
    if (rootFolder)
        rootFolder->forEachFolder([](PresetFolder& f) { f.handleDisplayRootChanged(); });
    // The rows are refreshed with notification in any case; the notify argument governs just the
    // message about the folders.
    refreshPresetList(true);
    if (notify)
        postMessage(kMessageFoldersChanged, 0, moduleName.data());
    countRefreshState = 1;
}

// The counterpart for a change that comes from the other side. It does not send the path back,
// does not refresh the rows and posts no message, and it is ignored while a pending change is
// being applied.
void ModulePresetList::setDisplayRootFolderFromAudioMan(PresetFolder* folder)
{
    if (applyingPendingChange || !folder || !folder->canBeDisplayRoot() || folder->getTreePath() == displayRootPath)
        return;
    displayRootPath = folder->getTreePath();
    if (!folder->isExpanded())
        folder->setExpanded(true);
    debugPrint("%s", fmt::format("setDisplayRootFolderFromAudioMan('{}')", displayRootPath).c_str());
    if (rootFolder)
        rootFolder->forEachFolder([](PresetFolder& f) { f.handleDisplayRootChanged(); });
    countRefreshState = 1;
}

void ModulePresetList::setDisplayRootFolderByPath(const std::string& path, bool notify)
{
    if (!rootFolder)
        return;
    // A path that matches no folder leaves the display root as it is.
    PresetFolder* folder = path == "/" ? rootFolder.get() : findFolder(path);
    if (folder)
        setDisplayRootFolder(folder, notify);
}

// Fills the top file folders from the database's folder tree, or scans the "Local" folder on disk
// when there is no database. The expansion has to be sampled before the children are created and
// restored after it.
void ModulePresetList::rebuildDBFolders()
{
    if (!rootFolder)
        return;
    DeflatedFoldersRestore expansion(rootFolder.get());
    expansion.sample();
    if (database) {
        std::vector<PresetFileFolder*> roots;
        for (const std::string& name : rootFolderNames())
            if (auto* f = dynamic_cast<PresetFileFolder*>(rootFolder->find(name, true)))
                roots.push_back(f);
        for (PresetFileFolder* f : roots)
            f->createDirectoryIfMissing();
        const KT_Presets::DirCache* tree = nullptr;
        // The scanned tree takes precedence over the cached one.
        if (database->hasScannedFolderTree())
            tree = &database->getScannedFolderTree();
        else if (database->hasCachedFolderTree())
            tree = &database->getCachedFolderTree();
        if (!tree) {
            countRefreshState = 1;
        } else if (!tree->children.empty()) {
            // A tree without children does not get here, so the existing folders stay. A root
            // folder with no node of its name in the tree is left as it is too.
            for (PresetFileFolder* f : roots)
                if (auto* dbFolder = dynamic_cast<PresetDBFolder*>(f))
                    if (const KT_Presets::DirCache* node = KT_Presets::DirCache::findChildByDBPath(*tree, f->getName()))
                        dbFolder->createChildrenFromCache(node);
            countRefreshState = 1;
        }
    } else if (auto* local = dynamic_cast<PresetFileFolder*>(rootFolder->find("Local", true))) {
        local->createDirectoryIfMissing();
        local->scanSubfolders();
        countRefreshState = 1;
    }
    expansion.restore();
}

