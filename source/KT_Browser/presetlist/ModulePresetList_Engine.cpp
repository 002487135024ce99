// The engine's record of the current preset ("PCore" "PFile", "PFold",
// "DFold"), the host's preset-name handoff, and loading from the browser.

#include "ModulePresetList.h"

#include "KT_PresetQueries.h"
#include "KT_Log.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"
#include "PresetFolder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Keeps one idea of the current preset in step across the browser's own fields, the list selection
// and the engine's text parameters. Changes from the host are parked by presentPresetChanged,
// picked up by consumePendingPresetChange and worked into folders, preset ID and selection by
// applyPresetChange. Loads from the browser run the other way: loadPreset or loadPresetFile sets
// the fields through loadAsCurrent, which calls loadPath and then reports the result. busyCount is
// raised during loads and name sends, so a change arriving back in the middle of one is ignored.
constexpr const char* kCore = "PCore";

} // namespace

void ModulePresetList::setTextValue(const char* name, const std::string& text)
{
    KT_View_Interface* vi = viewInterface();
    if (const KT_parameter* p = vi ? vi->findParameter(kCore, name) : nullptr)
        vi->setStringParameter(p, text);
}

// An empty optional means the parameter could not be reached; an empty string means it exists but
// holds no text.
std::optional<std::string> ModulePresetList::getTextValue(const char* name) const
{
    KT_View_Interface* vi = viewInterface();
    const KT_parameter* p = vi ? vi->findParameter(kCore, name) : nullptr;
    if (!p)
        return std::nullopt;
    const char* text = static_cast<const char*>(vi->getParameterValue(p->ParamID));
    if (!text)
        return std::string();
    // The parameter's max serves as the text capacity, so text without a terminator is cut there:
    // with max 256, at most 256 characters are read. A negative max counts as 0.
    const size_t capacity = size_t(std::max(0.0f, p->max));
    return std::string(text, strnlen(text, capacity));
}

// ---------------------------------------------------------------------------------------------------------------
// The handoff

void ModulePresetList::presentPresetChanged(const char* name, const char* extension)
{
    // The lock keeps name and extension a matching pair. If several changes arrive before one is
    // consumed, the last one wins.
    std::lock_guard<std::mutex> lock(pendingMutex);
    pendingName = name ? name : "";
    pendingExtension = extension ? extension : "";
    pendingChange.exchange(true);
}

void ModulePresetList::consumePendingPresetChange()
{
    if (!pendingChange.load())
        return;
    std::string name;
    std::string extension;
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        name = pendingName;
        extension = pendingExtension;
        // Cleared under the same lock as the copy, so a change presented after this block raises
        // the flag again and is handled on the next call.
        pendingChange.exchange(false);
    }
    // While this is set, selectFoldersFromAudioMan keeps the display root already in use instead
    // of reading "DFold". The lock is already released here, so applying the change does not hold
    // up presentPresetChanged.
    applyingPendingChange = true;
    applyPresetChange(name, extension, 0, false);
    applyingPendingChange = false;
    if (viewManager) {
        viewManager->requestReconnect();
        viewManager->handlePresetNameChanged();
    }
}

// presetID is read only when presetIDGiven is true; otherwise the ID is looked up by name and
// extension.
void ModulePresetList::applyPresetChange(const std::string& name, const std::string& extension, int64_t presetID,
                                         bool presetIDGiven)
{
    if (busyCount > 0)
        return;
    // Has to run first, because the ID lookup below depends on selectedFolderPath, which this call
    // may move.
    selectFoldersFromAudioMan();
    currentName = name;
    // The extension is stored with its leading dot: "abc" becomes ".abc", while ".abc" and an
    // empty string stay as they are.
    currentExtension = !extension.empty() && extension[0] != '.' ? "." + extension : extension;
    if (presetIDGiven) {
        currentPresetID = presetID;
        currentPresetIDValid = true;
    } else if (KT_Presets::Database* db = getDatabase(0)) {
        PresetFolder* selected = findFolder(selectedFolderPath);
        if (selected && selected->isFileFolder()) {
            // A file folder narrows the search to itself, which tells apart presets of the same
            // name in different folders. A miss here marks the ID as invalid.
            const std::optional<int64_t> id = db->findPresetID(currentName, currentExtension, selectedFolderPath);
            currentPresetID = id.value_or(0);
            currentPresetIDValid = id.has_value();
        } else if (!currentPresetIDValid) {
            // Without a file folder the name may match several presets, and the first ID returned
            // is taken. The selected folder moves only if the rows on show do not already contain
            // that preset.
            const std::vector<int64_t> ids = db->findPresetIDs(currentName, currentExtension);
            if (!ids.empty()) {
                currentPresetID = ids.front();
                currentPresetIDValid = true;
                if (std::none_of(rows.begin(), rows.end(),
                                 [this](const PresetListItem& r) { return r.getPresetID() == currentPresetID; }))
                    selectedFolderPath = db->getPresetPath(currentPresetID);
            }
        }
    }
    // selectFoldersFromAudioMan has emptied the path selection, so the matching row is selected
    // again here. With no match the selection stays empty.
    if (const PresetListItem* row = findCurrentPresetItem().first) {
        currentDBPath = row->getDBPath();
        selectedPresetPaths.clear();
        addToPresetSelection(row, true);
    }
    // Only the first change applied takes a snapshot here; later ones leave the stored one alone.
    if (!snapshotTaken) {
        snapshotTaken = true;
        updateCurrentPresetRecord();
    }
    notifyPresetChanged(false);
}

void ModulePresetList::selectFoldersFromAudioMan()
{
    if (busyCount > 0 || !rootFolder)
        return;
    const std::string engineFolder = getTextValue("PFold").value_or("");
    PresetFolder* displayRoot = nullptr;
    if (applyingPendingChange) {
        displayRoot = getDisplayRootFolder();
    } else {
        const std::string text = getTextValue("DFold").value_or("");
        displayRoot = text.empty() ? nullptr : findFolder(text);
        if (!displayRoot)
            displayRoot = rootFolder.get();
    }
    PresetFolder* engine = nullptr;
    // The engine's folder text is tried in three ways, from strict to loose: "Bank/Lead" is looked
    // up as given, then as "/Bank/Lead", and finally by its last part, "Lead", from the root
    // folder.
    if (!engineFolder.empty()) {
        engine = findFolder(engineFolder);
        if (!engine && engineFolder[0] != '/')
            engine = findFolder("/" + engineFolder);
        if (!engine)
            engine = rootFolder->find(fs::path(engineFolder).filename().string(), true);
    }
    if (engine) {
        // A folder outside the display root changes neither the selection nor the root, so the
        // tree never jumps to a place it does not show.
        const bool contained = displayRoot && displayRoot->contains(engine);
        if (engine != getSelectedFolder() && isUsableFileFolder(findFolder(selectedFolderPath)) && contained)
            setSelectedFolder(engine, true);
        if (contained)
            setDisplayRootFolderFromAudioMan(displayRoot);
    }
    selectedPresetPaths.clear();
    notifySelectionChanged();
}

// A null name or extension stands for the current one.
void ModulePresetList::sendPresetNameToAudioMan(const std::string* name, const std::string* extension)
{
    KT_View_Interface* vi = viewInterface();
    const KT_parameter* file = vi ? vi->findParameter(kCore, "PFile") : nullptr;
    if (!file)
        return;
    const std::string& n = name ? *name : currentName;
    const std::string& e = extension ? *extension : currentExtension;
    // Adds the dot only if the extension lacks it, so "Lead" with "abc" or ".abc" gives "Lead.abc"
    // either way.
    const std::string text = n + (e.rfind('.', 0) == 0 ? "" : ".") + e;
    // If setting the parameter leads back into applyPresetChange, the raised count makes it return
    // at once.
    ++busyCount;
    debugPrint("KT_View_Interface::sendPresetNameToAudioMan() %s", text.c_str());
    vi->setStringParameter(file, text);
    --busyCount;
}

void ModulePresetList::sendPresetFolderToAudioMan(PresetFolder* folder)
{
    // Null means the selected folder, which is sent only if it exists and is not missing. A folder
    // passed in is sent without that check.
    if (!folder) {
        folder = findFolder(selectedFolderPath);
        if (!folder || folder->isMissing())
            return;
    }
    setTextValue("PFold", folder->getTreePath());
}

void ModulePresetList::sendDisplayRootToAudioMan()
{
    if (!displayRootPath.empty())
        setTextValue("DFold", displayRootPath);
}

void ModulePresetList::notifyPresetChanged(bool notify)
{
    postMessage(kMessagePresetChanged, notify ? 1 : 0, moduleName.data());
    if (moduleName == "Presets")
        postMessage(kMessagePresetName, 0, currentName.data());
}

// ---------------------------------------------------------------------------------------------------------------
// Loading

void ModulePresetList::recordPresetUndo()
{
    // Must come before the load, since loadAsCurrent commits the undo step at its end.
    if (viewManager)
        viewManager->addUndo(new KT_ViewControl_StateUndo(viewManager, "preset", viewManager->getRootControl()));
}

bool ModulePresetList::rowCarriesCurrentPreset() const
{
    // Compares IDs without looking at currentPresetIDValid, so callers have to know that the ID is
    // valid.
    return std::any_of(rows.begin(), rows.end(), [this](const auto& r) { return r.getPresetID() == currentPresetID; });
}

bool ModulePresetList::loadAsCurrent(const std::string& path, const std::function<void()>& prepare,
                                     const std::function<void()>& select)
{
    // A failed load changes nothing the host or the browser would keep: the current preset stays as it was.
    const std::string name = currentName;
    const std::string extension = currentExtension;
    const std::string dbPath = currentDBPath;
    const int64_t id = currentPresetID;
    const bool valid = currentPresetIDValid;
    const std::string folder = selectedFolderPath;
    // prepare sets the new identity before the load starts. It may change only the six values
    // saved above, as nothing else is put back on failure.
    prepare();
    ++busyCount;
    const bool loaded = loadPath(path);
    if (!loaded) {
        currentName = name;
        currentExtension = extension;
        currentDBPath = dbPath;
        currentPresetID = id;
        currentPresetIDValid = valid;
        selectedFolderPath = folder;
    } else {
        select();
        // Runs with busyCount still raised; the name send nests to 2 and back to 1, which is why
        // this is a count and not a flag.
        if (moduleName == "Presets") {
            sendPresetNameToAudioMan();
            sendPresetFolderToAudioMan();
        }
        notifyPresetChanged(true);
        if (KT_View_Interface* vi = viewInterface())
            vi->sendInterComMessage("AudioMan", "PRESET_CHANGED_VIA_GUI", "");
    }
    --busyCount;
    // Reached after a failed load too, so the undo step opened by the caller is closed either way.
    if (viewManager)
        viewManager->commitUndo();
    return loaded;
}

void ModulePresetList::loadPreset(const PresetListItem& chosen)
{
    // The row may live in rows, which a load can replace.
    const PresetListItem row(std::make_unique<KT_Presets::PresetRecord>(chosen.getRecord()), chosen.getFolder());
    recordPresetUndo();
    loadAsCurrent(
        row.getPath(),
        [&] {
            currentName = row.getName();
            currentExtension = row.getExtension();
            currentDBPath = row.getDBPath();
            currentPresetID = row.getPresetID();
            currentPresetIDValid = true;
            // Must follow the ID assignment, which rowCarriesCurrentPreset reads. A list that
            // already shows the preset keeps its folder, even if the preset is stored elsewhere.
            if (selectedFolderPath != currentDBPath && (selectedFolderPath.empty() || !rowCarriesCurrentPreset()))
                selectedFolderPath = currentDBPath;
        },
        [&] {
            // Looked up afresh by ID because the load may have replaced the rows.
            if (const PresetListItem* shown = findPresetItemByID(currentPresetID, false)) {
                selectedPresetPaths.clear();
                addToPresetSelection(shown, true);
            }
        });
}

void ModulePresetList::loadPresetFile(const std::string& path)
{
    recordPresetUndo();
    if (getDatabase(0)) {
        // Comparing as paths ignores doubled separators, so "a//b" matches "a/b". A listed file
        // goes through loadPreset and takes its identity from the row.
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const PresetListItem& r) { return fs::path(r.getPath()) == fs::path(path); });
        if (row != rows.end()) {
            loadPreset(*row);
            return;
        }
    }
    loadAsCurrent(
        path,
        [&] {
            if (KT_Presets::Database* db = getDatabase(0)) {
                const std::optional<int64_t> id = db->findPresetIDForFile(path);
                currentPresetID = id.value_or(0);
                currentPresetIDValid = id.has_value();
                currentDBPath = id ? db->fsPathToDBPath(fs::path(path).parent_path().string()) : std::string();
            }
            // Only the last dot splits the name: "Lead.v2.abc" gives "Lead.v2" and ".abc".
            currentName = fs::path(path).stem().string();
            currentExtension = fs::path(path).extension().string();
            if (selectedFolderPath != currentDBPath && (!currentPresetIDValid || !rowCarriesCurrentPreset()))
                selectedFolderPath = currentDBPath;
        },
        [&] {
            selectedPresetPaths.clear();
            notifySelectionChanged();
        });
}

bool ModulePresetList::loadPath(const std::string& path)
{
    // A recursive mutex lets a loader call loadPath again on the same thread without deadlock.
    std::lock_guard<std::recursive_mutex> lock(loadMutex);
    try {
        bool loaded = false;
        // The list type picks the loader; a type without a case, such as 3, fails without trying.
        switch (listType) {
        case 0:
        case 1:
            loaded = loadPluginPresetFile(path);
            break;
        case 2:
            loaded = loadModulePresetFile(path);
            break;
        case 4:
            loaded = loadTuningFile(path);
            break;
        default:
            return false;
        }
        if (loaded)
            checkIfPresetIsOutdated();
        return loaded;
    } catch (...) {
        // Turning exceptions into false lets loadAsCurrent restore its fields and lower busyCount,
        // which would otherwise stay raised and block later changes.
        debugPrint(KT_LogLevel::error, "Error: could not load path %s\n", path.c_str());
        return false;
    }
}

// Goes straight to loadPath, without the undo step, rollback or notifications of loadAsCurrent.
bool ModulePresetList::loadPathOfItem(const PresetListItem& row)
{
    return loadPath(row.getPath());
}

// The ID takes part only when valid; otherwise the first row with the same name and extension
// wins. The pointer refers into rows and lasts only until they change.
std::pair<const PresetListItem*, int> ModulePresetList::findCurrentPresetItem() const
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const PresetListItem& r = rows[i];
        if (r.getName() == currentName && r.getExtension() == currentExtension
            && (!currentPresetIDValid || r.getPresetID() == currentPresetID))
            return { &r, int(i) };
    }
    return { nullptr, -1 };
}

const PresetListItem* ModulePresetList::findPresetItemByID(int64_t presetID, bool reload)
{
    // Reloading replaces rows, so row pointers obtained earlier must not be used afterwards.
    if (reload) {
        PresetFolder* folder = findFolder(selectedFolderPath);
        if (folder && !folder->isMissing()) {
            rows = folder->getPresets();
            rowFill = {};
        }
    }
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.getPresetID() == presetID; });
    return row == rows.end() ? nullptr : &*row;
}

void ModulePresetList::updateCurrentPresetRecord()
{
    auto snapshot = std::make_unique<LoadedSnapshot>();
    snapshot->name = currentName;
    snapshot->extension = currentExtension;
    // Without a matching row the snapshot's dbPath keeps its default.
    if (const PresetListItem* row = findCurrentPresetItem().first)
        snapshot->dbPath = row->getDBPath();
    snapshot->presetID = currentPresetID;
    snapshot->presetIDValid = currentPresetIDValid;
    if (KT_View_Interface* vi = viewInterface())
        snapshot->state = vi->getStateInfo(moduleName.c_str());
    loadedSnapshot = std::move(snapshot);
}
