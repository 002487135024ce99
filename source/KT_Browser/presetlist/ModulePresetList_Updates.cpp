// What the list does when the preset database or the file system reports a
// change, and the requests through which the list asks for those handlers.

#include "ModulePresetList.h"

#include "KT_Log.h"
#include "KT_SearchItem.h"
#include "KT_SearchList.h"
#include "KT_ViewMan.h"
#include "PresetFolder.h"

#include <chrono>

// With a database the change is announced through it; without one the list calls its own handler
// with a null database. The handlers reached this way must therefore not rely on their database
// argument. The other request methods follow the same pattern.
void ModulePresetList::requestPresetListUpdate()
{
    if (database)
        database->notifyPresetListChanged(this);
    else
        handlePresetListChanged(nullptr);
}

void ModulePresetList::requestPresetsUpdate()
{
    if (database)
        database->notifyPresetsChanged(this);
    else
        handlePresetsChanged(nullptr);
}

void ModulePresetList::requestFolderUpdate()
{
    if (database)
        database->notifyPresetFoldersChanged(true);
    else
        handlePresetFoldersChanged(nullptr, true);
}

void ModulePresetList::requestContentInstalled()
{
    if (database)
        database->notifyContentInstalled(this);
    else
        handleContentInstalled(nullptr);
}

// Passes report as true, so a database already in state 6 gets its ready message posted even when
// no full update is due.
void ModulePresetList::replayDatabaseState()
{
    if (database)
        handleDatabaseStateChanged(database.get(), database->getState(), true);
}

// States 2 to 5 only mark the list as outdated and tell the view; the work waits for state 6. The
// busy message carries state - 2, so states 2, 3 and 4 arrive as 0, 1 and 2. Other states are
// ignored.
void ModulePresetList::handleDatabaseStateChanged(KT_Presets::Database* db, int state, bool report)
{
    switch (state) {
    case 2:
    case 3:
    case 4:
        needsFullUpdate = true;
        postMessage(kMessageDatabaseBusy, state - 2, moduleName.data());
        break;
    case 5:
        needsFullUpdate = true;
        postMessage(kMessageDatabaseWaiting, 0, moduleName.data());
        break;
    case 6:
        handleDatabaseReady(db, report);
        break;
    default:
        break;
    }
}

// Does the full rebuild only if a busy or waiting state came before; otherwise it posts the ready
// message when report asks for it. The view manager is told and the counts are marked for refresh
// in either case.
void ModulePresetList::handleDatabaseReady(KT_Presets::Database* db, bool report)
{
    if (needsFullUpdate && rootFolder) {
        const auto start = std::chrono::steady_clock::now();
        rebuildDBFolders();
        // Copied before selectFoldersFromAudioMan, which can move the selection; the path is
        // selected again further down.
        const std::string selected = selectedFolderPath;
        needsFullUpdate = false;
        applyFolderExpansionLevel();
        selectFoldersFromAudioMan();
        // The ID is looked up afresh by name, extension and folder, as the one held may no longer
        // fit after a scan. When nothing is found the ID becomes 0, which only counts together
        // with currentPresetIDValid being false.
        if (currentExtension != "host" && db) {
            const std::optional<int64_t> id = db->findPresetID(currentName, currentExtension, selectedFolderPath);
            currentPresetID = id.value_or(0);
            currentPresetIDValid = id.has_value();
            if (const PresetListItem* row = findCurrentPresetItem().first)
                if (!isPresetSelected(row)) {
                    selectedPresetPaths.clear();
                    addToPresetSelection(row, true);
                }
        }
        // Open folders are noted as paths before the folders handle the event, because pointers
        // might not outlive changes to their children. Paths that can't be found afterwards are
        // skipped.
        std::vector<std::string> expanded;
        rootFolder->forEachFolder([&](PresetFolder& f) {
            if (f.isExpanded())
                expanded.push_back(f.getTreePath());
        });
        rootFolder->forEachFolder([](PresetFolder& f) { f.handleDatabaseReady(); });
        for (const std::string& path : expanded)
            if (PresetFolder* f = findFolder(path))
                f->setExpanded(true);
        if (!selected.empty()) {
            PresetFolder* folder = findFolder(selected);
            // The folder selected before may have vanished in the scan, in which case "Local"
            // stands in.
            if (!folder)
                folder = rootFolder->find("Local", true);
            if (folder)
                setSelectedFolder(folder, true);
        }
        postMessage(kMessageDatabaseReady, 0, moduleName.data());
        if (profilePresetScan())
            debugPrint("database ready update in %.3f sec.\n",
                       std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    } else if (report) {
        postMessage(kMessageDatabaseReady, 0, moduleName.data());
    }
    if (viewManager)
        viewManager->setPresetDatabaseReady(true);
    countRefreshState = 1;
}

void ModulePresetList::handlePresetsChanged(KT_Presets::Database*)
{
    postMessage(kMessagePresetChanged, 0, moduleName.data());
    countRefreshState = 1;
}

void ModulePresetList::handlePresetListChanged(KT_Presets::Database*)
{
    refreshPresetList(false);
    if (rootFolder)
        rootFolder->forEachFolder([](PresetFolder& f) { f.handlePresetListChanged(); });
    postMessage(kMessagePresetListChanged, 0, moduleName.data());
    countRefreshState = 1;
}

// The rebuild has to come first, so that the rows and the folder calls below work on the new tree.
void ModulePresetList::handlePresetFoldersChanged(KT_Presets::Database*, bool rebuild)
{
    if (rebuild)
        rebuildDBFolders();
    refreshPresetList(false);
    if (rootFolder)
        rootFolder->forEachFolder([](PresetFolder& f) { f.handlePresetListChanged(); });
    postMessage(kMessageFoldersChanged, 0, moduleName.data());
    countRefreshState = 1;
}

void ModulePresetList::handlePresetTagChanged(KT_Presets::Database*)
{
    if (rootFolder)
        rootFolder->forEachFolder([](PresetFolder& f) { f.handleTagsChanged(false); });
    requestPresetsUpdate();
    refreshPresetList(true);
    countRefreshState = 1;
}

// Without a database the three requests run their handlers at once and in this order, so the tree
// is rebuilt before the list and the presets are handled.
void ModulePresetList::handlePresetMetaDataChanged(KT_Presets::Database*, KT_PresetMetaDataType type)
{
    if (rootFolder)
        rootFolder->forEachFolder([type](PresetFolder& f) { f.handleMetaDataChanged(type); });
    requestFolderUpdate();
    requestPresetListUpdate();
    requestPresetsUpdate();
    refreshPresetList(true);
    countRefreshState = 1;
}

// The folders of saved searches can be replaced while this runs, so the selected one is described
// first and looked for again afterwards.
void ModulePresetList::handleSearchListChanged(KT_Presets::Database*)
{
    // Holds values instead of the folder, which may be gone after the update. parent is only
    // compared, never followed, so it does no harm if it has become stale.
    struct Remembered {
        std::string name;
        int64_t itemID = 0;
        PresetFolder* parent = nullptr;
        std::shared_ptr<KT_Presets::SearchItem> equal;
    } remembered;
    PresetFolder* selected = findFolder(selectedFolderPath);
    if (auto* search = dynamic_cast<PresetSearchItemFolder*>(selected && !selected->isMissing() ? selected : nullptr)) {
        remembered.name = search->getName();
        remembered.itemID = search->getItemID();
        remembered.parent = search->getParent();
        // An equal search in the list is remembered as a second choice; the shared pointer keeps
        // it alive through the update.
        if (PresetSearchFolder* folder = search->getSearchFolder())
            if (const auto& list = folder->getSearchList(); list && search->getItem())
                remembered.equal = list->findEqualSearch(*search->getItem());
    }
    countRefreshState = 1;
    if (rootFolder)
        rootFolder->forEachFolder([](PresetFolder& f) { f.handleSearchListChanged(); });
    postMessage(kMessageSearchListsChanged, 0, displayShortName.data());
    // An empty name means that no search folder was selected before, and then the selection is
    // left alone.
    if (!remembered.name.empty() && rootFolder) {
        // First choice is the same search: equal ID, name and parent.
        PresetFolder* next = rootFolder->findFolderIf([&](const PresetFolder& f) {
            const auto* s = dynamic_cast<const PresetSearchItemFolder*>(&f);
            return s && s->getItemID() == remembered.itemID && s->getName() == remembered.name
                && s->getParent() == remembered.parent;
        });
        // Next comes a folder showing the equal search, under any parent. If item 12 is gone and
        // its equal has ID 15, the folder of item 15 is selected. Failing that, "Local" is used.
        if (!next && remembered.equal)
            next = rootFolder->findFolderIf([&](const PresetFolder& f) {
                const auto* s = dynamic_cast<const PresetSearchItemFolder*>(&f);
                return s && s->getItemID() == remembered.equal->ID;
            });
        if (!next)
            next = rootFolder->find("Local", true);
        if (next)
            setSelectedFolder(next, true);
    }
    countRefreshState = 1;
}

void ModulePresetList::handleSearchItemChanged(KT_Presets::Database*)
{
    if (rootFolder)
        rootFolder->forEachFolder([](PresetFolder& f) { f.handleSearchItemChanged(); });
    countRefreshState = 1;
}

// The delegate is removed while the database is still held. From then on the request methods call
// the handlers directly.
void ModulePresetList::handleDatabaseClosing(KT_Presets::Database*)
{
    if (!database)
        return;
    database->removeDelegate(this);
    database.reset();
}

void ModulePresetList::handleContentInstalled(KT_Presets::Database*)
{
    if (viewManager)
        viewManager->sendMessage(0, kMessageContentInstalled, 0, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// File-system events: only which kind of thing changed counts.

void ModulePresetList::fileEvent(int kind, bool listChanged)
{
    // A folder event raises only the folder flag; eventsEnd takes care of the rest.
    if (kind == KT_FilesystemObserver::kKindFolder) {
        fsFoldersChanged = true;
        return;
    }
    fsPresetsChanged = true;
    // Creating, removing, renaming and moving change which rows exist. A modified file passes
    // false here, so it causes a preset update but no list update.
    if (listChanged)
        fsPresetListChanged = true;
}

void ModulePresetList::itemCreated(const boost::filesystem::path&, int kind) { fileEvent(kind, true); }
void ModulePresetList::itemRemoved(const boost::filesystem::path&, int kind) { fileEvent(kind, true); }
void ModulePresetList::itemModified(const boost::filesystem::path&, int kind) { fileEvent(kind, false); }
void ModulePresetList::itemRenamed(const boost::filesystem::path&, const boost::filesystem::path&, int kind)
{
    fileEvent(kind, true);
}
void ModulePresetList::itemMoved(const boost::filesystem::path&, const boost::filesystem::path&, int kind)
{
    fileEvent(kind, true);
}

// The flags gather one batch of events and are cleared at its start, so that eventsEnd can answer
// hundreds of file events with a single request of each kind.
void ModulePresetList::eventsBegin()
{
    fsPresetListChanged = false;
    fsPresetsChanged = false;
    fsFoldersChanged = false;
}

// rescanAll raises all three flags, as if every kind of change had been seen. Folders are dealt
// with first, so the list and preset requests find the new tree.
void ModulePresetList::eventsEnd(bool rescanAll)
{
    if (rescanAll)
        fsPresetListChanged = fsPresetsChanged = fsFoldersChanged = true;
    if (rescanAll || fsFoldersChanged) {
        if (KT_Presets::Database* db = getDatabase(0)) {
            db->rebuildFolderCache();
        } else if (filesystemObserver) {
            // A failing observer is logged and does not keep the folders from being rebuilt.
            try {
                filesystemObserver->update();
            } catch (const std::exception& e) {
                debugPrint(KT_LogLevel::error, "ERROR: preset list observer: %s", e.what());
            }
        }
        rebuildDBFolders();
        requestFolderUpdate();
    }
    if (fsPresetListChanged)
        requestPresetListUpdate();
    if (fsPresetsChanged)
        requestPresetsUpdate();
}
