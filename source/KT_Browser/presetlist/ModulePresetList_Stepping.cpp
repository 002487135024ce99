// Stepping to the next or previous preset across folders, returning to the
// preset as it was loaded, the folder rows of the folder manager, rebuilding
// the folders after a scan or another instance's change, and refreshing stale
// folder counts in small time slices.

#include "ModulePresetList.h"

#include "KT_Log.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "PresetFolder.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Without a database stepping is always allowed. With one, only states 2, 3 and 6 let it through.
// In any other state, such as 4 or 5, loadNextPreset and loadPreviousPreset return -1 before they
// take loadMutex or touch the selection.
bool databaseAllowsStepping(const KT_Presets::Database* db)
{
    if (!db)
        return true;
    const int state = db->getState();
    return state == 6 || state == 3 || state == 2;
}

} // namespace

// The folder of the loaded preset comes first, unless fromLocal asks to ignore it. If that path is
// empty or no longer in the tree, "Local" takes its place. The result can be null, so callers
// check it before walking on.
PresetFolder* ModulePresetList::steppingStart(bool fromLocal) const
{
    PresetFolder* start = nullptr;
    if (!fromLocal && !currentDBPath.empty())
        start = findFolder(currentDBPath);
    if (!start && rootFolder)
        start = rootFolder->find("Local", true);
    return start;
}

// Searching moves the selection: rows holds only the selected folder's presets, so each folder
// tried has to be selected before its rows can be looked at. The returned pointer points into rows
// and is good only until the rows are filled again.
const PresetListItem* ModulePresetList::findFirstPresetItem(bool fromLocal)
{
    for (PresetFolder* f = steppingStart(fromLocal); f;) {
        setSelectedFolder(f, true);
        completeRows();
        if (!rows.empty())
            return &rows.front();
        // The walk stops at the first folder that is not a file folder, so a fresh start never
        // lands in a search or a favourites list. The starting folder itself is not tested for
        // this.
        f = f->getNext(true);
        if (f && !f->isFileFolder())
            return nullptr;
    }
    return nullptr;
}

// Works in two passes: forward to find the folder where the walk ends, then backward, selecting
// folder after folder until one has rows. As in findFirstPresetItem, the selection moves along and
// the pointer lasts only as long as the current rows.
const PresetListItem* ModulePresetList::findLastPresetItem(bool withinFileFolders)
{
    PresetFolder* f = steppingStart(false);
    if (!f)
        return nullptr;
    // With withinFileFolders the end is the last folder of the unbroken run of file folders after
    // the start. For a start A followed by file folders B and C and then a search folder D, the
    // end is C; without the flag it is the last folder of the whole tree.
    if (withinFileFolders) {
        for (PresetFolder* next = f->getNext(true); next && next->isFileFolder(); next = next->getNext(true))
            f = next;
    } else {
        for (PresetFolder* next = rootFolder->getNext(true); next; next = next->getNext(true))
            f = next;
    }
    // The way back is not bounded by the start: if C, B and A are all empty, the folders before A
    // are tried as well.
    for (; f; f = f->getPrevious(true)) {
        setSelectedFolder(f, true);
        completeRows();
        if (!rows.empty())
            return &rows.back();
    }
    return nullptr;
}

// Finds the row to step from and brings the list to the folder that row belongs to, so the
// selection can change here. Both stepping methods call it while holding loadMutex, and may use
// index only when the result is not null.
const PresetListItem* ModulePresetList::steppingCurrentRow(int& index)
{
    // Rows that already carry the loaded preset are kept, so stepping inside a search result or a
    // favourites list stays in that list. Only when they don't carry it is the preset's own folder
    // selected.
    if (!(currentPresetIDValid && rowCarriesCurrentPreset()))
        if (PresetFolder* folder = findFolder(currentDBPath))
            setSelectedFolder(folder, true);
    // Stepping goes by the rows' order: a search's rows still to come are read first.
    completeRows();
    auto [row, at] = findCurrentPresetItem();
    if (!row)
        return nullptr;
    PresetFolder* selected = findFolder(selectedFolderPath);
    // The selected folder is gone or missing, but the row still knows a folder of its own.
    // Selecting that one refills rows, which makes the old row pointer and index stale, so both
    // are looked up again; the second lookup may also come back empty.
    if ((!selected || selected->isMissing()) && row->getFolder() && row->getFolder() != selected) {
        setSelectedFolder(row->getFolder(), true);
        completeRows();
        std::tie(row, at) = findCurrentPresetItem();
    }
    index = at;
    return row;
}

// Returns the index of the loaded row within the folder now selected. A result of -1 does not mean
// that nothing was loaded: the fallback through loadFirst loads a preset when it finds one and
// still returns -1.
int ModulePresetList::loadNextPreset()
{
    if (!databaseAllowsStepping(database.get()))
        return -1;
    // Held over the lookup, the selection changes and the load together, because an index found in
    // rows means nothing once another holder of the mutex has refilled them.
    std::lock_guard<std::recursive_mutex> lock(loadMutex);
    const auto loadFirst = [this] {
        if (const PresetListItem* first = findFirstPresetItem(true))
            loadPreset(*first);
        return -1;
    };
    if (currentDBPath.empty() || !findFolder(currentDBPath))
        return loadFirst();
    int index = -1;
    if (!steppingCurrentRow(index))
        return loadFirst();
    // With five rows and the loaded preset at index 3, row 4 is loaded and 4 returned. At index 4
    // the test fails and the search goes on in the following folders.
    if (index + 1 < int(rows.size())) {
        loadPreset(rows[size_t(index + 1)]);
        return index + 1;
    }
    PresetFolder* selected = findFolder(selectedFolderPath);
    // The stepping is about to leave a search's folder, so both messages go out while that folder
    // is still the selected one.
    if (dynamic_cast<PresetSearchItemFolder*>(selected)) {
        postMessage(kMessageSearchFolderLeft, 0, shortName.data());
        postMessage(kMessageFolderSelected, 0, shortName.data());
    }
    // Unlike findFirstPresetItem, this walk does not stop at folders that are not file folders.
    // Empty folders are passed over, and the first one with rows supplies its front row, hence
    // index 0.
    for (PresetFolder* f = selected ? selected->getNext(true) : nullptr; f; f = f->getNext(true)) {
        setSelectedFolder(f, true);
        completeRows();
        if (!rows.empty()) {
            loadPreset(rows.front());
            return 0;
        }
    }
    // Past the last folder with presets, stepping wraps round to "Local" and searches the file
    // folders from there.
    if (PresetFolder* local = rootFolder ? rootFolder->find("Local", true) : nullptr)
        setSelectedFolder(local, true);
    return loadFirst();
}

// Mirrors loadNextPreset, with the same meaning of -1. The two early fallbacks look for the last
// preset among the file folders near the start, while running out of earlier folders wraps to the
// end of the whole tree.
int ModulePresetList::loadPreviousPreset()
{
    if (!databaseAllowsStepping(database.get()))
        return -1;
    std::lock_guard<std::recursive_mutex> lock(loadMutex);
    const auto loadLast = [this](bool withinFileFolders) {
        if (const PresetListItem* last = findLastPresetItem(withinFileFolders))
            loadPreset(*last);
        return -1;
    };
    if (currentDBPath.empty() || !findFolder(currentDBPath))
        return loadLast(true);
    int index = -1;
    if (!steppingCurrentRow(index))
        return loadLast(true);
    if (index > 0) {
        loadPreset(rows[size_t(index - 1)]);
        return index - 1;
    }
    PresetFolder* selected = findFolder(selectedFolderPath);
    for (PresetFolder* f = selected ? selected->getPrevious(true) : nullptr; f; f = f->getPrevious(true)) {
        setSelectedFolder(f, true);
        completeRows();
        if (!rows.empty()) {
            // Taken before the load, so that the returned index does not depend on what loadPreset
            // does to rows.
            const int last = int(rows.size()) - 1;
            loadPreset(rows.back());
            return last;
        }
    }
    return loadLast(false);
}

// The sign is tested before the cast to size_t, so the -1 of a failed lookup gives null. The
// pointer goes stale when rows are refilled.
const PresetListItem* ModulePresetList::getPresetItem(int index) const
{
    return index >= 0 && size_t(index) < rows.size() ? &rows[size_t(index)] : nullptr;
}

bool ModulePresetList::isCurrentPresetListed() const
{
    return currentPresetIDValid && rowCarriesCurrentPreset();
}

// ---------------------------------------------------------------------------------------------------------------
// The loaded preset

void ModulePresetList::discardPresetSnapshot()
{
    // Afterwards restorePresetSnapshot returns at once, until a new snapshot has been taken.
    loadedSnapshot.reset();
}

// Hands the saved state to the plug-in view, puts the name, ID and folder back, then brings the
// rows, the selection and the listeners in line with them. Without a snapshot nothing happens at
// all.
void ModulePresetList::restorePresetSnapshot()
{
    if (!loadedSnapshot)
        return;
    // A copy: the snapshot is taken again while the state goes back.
    const LoadedSnapshot snapshot = *loadedSnapshot;
    KT_View_Interface* vi = viewInterface();
    const auto handOver = [&] {
        if (vi && !snapshot.state.empty())
            vi->setStateInfo(snapshot.state.data(), int(snapshot.state.size()), moduleName.c_str());
    };
    handOver();
    // The members still describe the preset being left, so the snapshot's name and extension are
    // passed explicitly. The call without arguments further down comes after the members have been
    // set.
    if (moduleName == "Presets") {
        sendPresetNameToAudioMan(&snapshot.name, &snapshot.extension);
        sendPresetFolderToAudioMan();
    }
    // Has to run before the assignments below, while the name, ID and folder still belong to the
    // preset being left. The commitUndo at the end comes after all changes, notifications
    // included.
    recordPresetUndo();
    currentName = snapshot.name;
    currentExtension = snapshot.extension;
    currentPresetID = snapshot.presetID;
    currentPresetIDValid = snapshot.presetIDValid;
    // A snapshot without a folder path leaves the current folder as it is instead of clearing it.
    if (!snapshot.dbPath.empty())
        currentDBPath = snapshot.dbPath;
    // The state is handed over a second time, now with the restored name and ID in place and the
    // list counted as busy. The two counter lines must stay paired: an exit added between them
    // would leave the list busy for good.
    ++busyCount;
    handOver();
    --busyCount;
    // The path is assigned directly and not through setSelectedFolder, so the rows, the audio
    // manager and the message have to be dealt with here.
    if (selectedFolderPath != currentDBPath && !currentDBPath.empty()) {
        selectedFolderPath = currentDBPath;
        refreshPresetList(true);
        sendPresetFolderToAudioMan();
        postMessage(kMessageFolderSelected, 0, shortName.data());
    }
    if (moduleName == "Presets") {
        sendPresetNameToAudioMan();
        sendPresetFolderToAudioMan();
    }
    // Comes after the rows were refreshed, since the ID is looked up among them. If no row carries
    // the preset, the selection stays empty and that is announced.
    selectedPresetPaths.clear();
    const PresetListItem* row = currentPresetIDValid ? findPresetItemByID(currentPresetID, false) : nullptr;
    if (row)
        addToPresetSelection(row, true);
    else
        notifySelectionChanged();
    notifyPresetChanged(true);
    if (viewManager)
        viewManager->commitUndo();
}

// ---------------------------------------------------------------------------------------------------------------
// Folder rows and counts

std::vector<ModulePresetList::FolderRow> ModulePresetList::getFolderRows(bool all)
{
    // Depths are counted from the display root: with the root at depth 2, a folder at depth 4 gets
    // 2. The rows hold plain folder pointers, which must not be kept across a rebuild of the tree.
    std::vector<FolderRow> result;
    if (displayRootPath.empty() || !rootFolder)
        return result;
    PresetFolder* root = displayRootPath == rootFolder->getTreePath() ? rootFolder.get() : findFolder(displayRootPath);
    if (!root)
        return result;
    // Asking for the rows can therefore change the tree: a collapsed display root is opened.
    if (!root->isExpanded())
        root->setExpanded(true);
    // The walk visits parents before children, so the first folder that is no deeper than the root
    // marks the end of its subtree.
    for (PresetFolder* f = root->getNext(all); f && f->getDepth() > root->getDepth(); f = f->getNext(all))
        if (!f->isHiddenInTree())
            result.push_back({ f->getDepth() - root->getDepth(), f });
    // When only a part of the tree is displayed, the top folders that are not file folders are
    // added after it, keeping their own tree depth. The branch that holds the display root is
    // skipped, as it is listed already.
    if (root != rootFolder.get()) {
        for (const auto& child : rootFolder->getChildren()) {
            PresetFolder* top = child.get();
            if (top == root || top->contains(root) || top->isFileFolder() || top->isHiddenInTree())
                continue;
            result.push_back({ top->getDepth(), top });
            for (PresetFolder* f = top->getNext(false); f && f->getDepth() > top->getDepth(); f = f->getNext(false))
                result.push_back({ f->getDepth(), f });
        }
    }
    return result;
}

// Works through countRefreshState: 0 is nothing to do, 1 means the paths have to be collected, 2
// that counting is under way. The change handlers set it back to 1 to start over. The result only
// tells whether this call refreshed a count, so false does not mean the work is finished.
bool ModulePresetList::refreshFolderCounts(bool enabled)
{
    if (!enabled || countRefreshState == 0)
        return false;
    // The state is left untouched, so the refresh is still due once the database is back in state
    // 6.
    if (database && database->getState() != 6)
        return false;
    if (countRefreshState == 1) {
        // Kept by tree path: the tree may be rebuilt between two calls.
        countPaths.clear();
        for (const FolderRow& row : getFolderRows(true))
            countPaths.push_back(row.folder->getTreePath());
        countRefreshState = 2;
        countIdleGeneration.reset();
    } else if (countIdleGeneration == PresetFolder::countWatchGeneration()) {
        // Waiting for hidden folders to be shown: the editor's idle tick walks no tree while nothing changed.
        return false;
    }
    const auto start = countClock();
    bool refreshed = false;
    bool pending = false;
    bool cut = false;
    for (const std::string& path : countPaths) {
        PresetFolder* folder = findFolder(path);
        if (!folder || !folder->isCountStale())
            continue;
        if (!folder->isShown()) {
            pending = true;
            continue;
        }
        folder->refreshCount();
        refreshed = true;
        // The clock is read after a count, so a call with a shown stale folder always gets at
        // least one done, and a single slow count can overrun the limit. With counts of 4 ms each,
        // the third ends at 12 ms and closes the slice.
        if (countClock() - start > std::chrono::milliseconds(10)) {
            cut = true;
            break;
        }
    }
    // Stale folders left (shown ones after the time slice, or ones not shown now) keep the refresh going.
    if (!pending)
        for (const std::string& path : countPaths)
            if (PresetFolder* folder = findFolder(path); folder && folder->isCountStale())
                pending = true;
    // A slice cut short right at the last stale folder leaves nothing pending and ends the refresh
    // here, without another call to find that out.
    if (countPaths.empty() || !pending)
        countRefreshState = 0;
    // A whole visit that left only hidden stale folders: the next one waits until a folder changes.
    if (pending && !cut)
        countIdleGeneration = PresetFolder::countWatchGeneration();
    else
        countIdleGeneration.reset();
    return refreshed;
}

// ---------------------------------------------------------------------------------------------------------------
// Rebuilding the folders

void ModulePresetList::updateFolderList()
{
    // Cleared before the rebuild, so a request raised while it runs is not wiped out.
    folderRebuildNeeded = false;
    const auto start = std::chrono::steady_clock::now();
    rebuildDBFolders();
    debugPrint("update folder list in %.3f sec.\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // With a database the folders are only the first step: the scan's state changes arrive at
    // handleDatabaseStateChanged, which completes the list. Without one no such call will come, so
    // "Local" is selected straight away.
    if (database)
        database->startScan(profilePresetScan(), slowPresetScan(), false);
    else if (PresetFolder* local = rootFolder ? rootFolder->find("Local", true) : nullptr)
        setSelectedFolder(local, true);
    countRefreshState = 1;
}

void ModulePresetList::updateFromDatabase()
{
    if (!database)
        return;
    // Holding the lock, this instance may carry on an interrupted scan; if it does, or the
    // database is not at rest, the update ends here. If the lock can't be had, only changes made
    // elsewhere are looked for.
    if (database->tryLock()) {
        if (database->resumeInterruptedScan(profilePresetScan(), slowPresetScan()))
            return;
        if (!isScanFinished())
            return;
    }
    if (!database->checkForExternalChanges())
        return;
    folderRebuildNeeded = false;
    const auto start = std::chrono::steady_clock::now();
    rebuildDBFolders();
    debugPrint("update folder list in %.3f sec.\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    database->notifyPresetFoldersChanged(true);
    database->notifyPresetListChanged(this);
    database->notifyPresetsChanged(this);
    database->reloadSearchLists();
}

// State 6 alone is not enough: the database must also be able to start a new scan. A list without
// a database counts as finished.
bool ModulePresetList::isScanFinished() const
{
    if (!database)
        return true;
    return database->getState() == 6 && database->canStartScan();
}

// ---------------------------------------------------------------------------------------------------------------
// Tree queries

PresetFolder* ModulePresetList::getCurrentPresetFolder() const
{
    return findFolder(currentDBPath);
}

PresetFolder* ModulePresetList::getCurrentRowFolder() const
{
    const PresetListItem* row = findCurrentPresetItem().first;
    if (!row || !rootFolder)
        return nullptr;
    // A row of a folder since renamed or removed still finds the folder it lay in.
    for (fs::path path(row->getDBPath()); !path.empty(); path = path.parent_path()) {
        // Climbs one level at a time: for a/b/c with b removed from the tree, a/b/c and a/b fail
        // and the folder a is returned. generic_string gives forward slashes on every platform.
        if (PresetFolder* folder = findFolder(path.generic_string()))
            return folder;
        // The parent of a root path is that path itself, so the test for an empty path alone would
        // never end the loop.
        if (path == path.parent_path())
            break;
    }
    return nullptr;
}

// Looks only at the rows read so far and ignores the directory; the first match wins. The
// extension keeps its dot and only the last one is split off: "Bass.v2.fxp" is compared as
// "Bass.v2" and ".fxp".
std::pair<const PresetListItem*, int> ModulePresetList::findPresetItemByFileName(const std::string& path) const
{
    const fs::path p(path);
    const std::string stem = p.stem().string();
    const std::string extension = p.extension().string();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].getName() == stem && rows[i].getExtension() == extension)
            return { &rows[i], int(i) };
    return { nullptr, -1 };
}

// A directory counts when it lies in the tree itself, a file when accept takes it and its parent
// directory lies in the tree.
int ModulePresetList::countPresetsInTree(const std::vector<std::string>& paths,
                                         const std::function<bool(const std::string&)>& accept) const
{
    if (!rootFolder)
        return 0;
    int count = 0;
    for (const std::string& path : paths) {
        std::error_code error;
        // With the error code overload a path that can't be examined does not throw; it reads as
        // no directory and is treated as a file.
        if (fs::is_directory(path, error)) {
            if (rootFolder->findFSPathInPresets(path))
                ++count;
            continue;
        }
        // accept is needed only once a file turns up, so a list of directories works without it.
        // Here the count reached so far is returned.
        if (!accept) {
            debugPrint(KT_LogLevel::error, "ERROR: countPresetsInTree without a file test\n");
            return count;
        }
        if (accept(path) && rootFolder->findFSPathInPresets(fs::path(path).parent_path().string()))
            ++count;
    }
    return count;
}

bool ModulePresetList::isPresetInTree(const std::optional<std::string>& path,
                                      const std::function<bool(const std::string&)>& accept) const
{
    return path && countPresetsInTree({ *path }, accept) > 0;
}

// accept is asked about every entry, subdirectories included, and the walk ends at its first yes.
// An error when opening or advancing ends the walk too and gives false instead of an exception.
bool ModulePresetList::directoryContainsMatchingFile(const std::string& directory,
                                                     const std::function<bool(const std::string&)>& accept)
{
    if (!accept)
        return false;
    std::error_code error;
    fs::recursive_directory_iterator it(directory, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error))
        if (accept(it->path().string()))
            return true;
    return false;
}

void ModulePresetList::selectUserSubfolder(const std::string& name)
{
    if (name.empty() || !rootFolder)
        return;
    // Searched below "User" only, so a folder of the same name elsewhere is not picked. If there
    // is none, the selection stays.
    PresetFolder* user = rootFolder->find("User", true);
    if (PresetFolder* folder = user ? user->find(name, true) : nullptr)
        setSelectedFolder(folder, true);
}
