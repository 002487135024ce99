// Renaming presets and folders, creating folders, moving presets and folders
// to the Trash, and duplicating presets. Each operation changes the disk
// first, then the database, then the list's paths and tree, then tells the
// views; when it is done, the file-system echo of the change finds nothing
// left to do. A failed step leaves every stored preset where it was.

#include "ModulePresetList.h"

#include "KT_ArchiveJobs.h"
#include "KT_Dialog.h"
#include "KT_DialogFrontEnd.h"
#include "KT_FileNames.h"
#include "KT_Log.h"
#include "KT_MacUtils.h"
#include "KT_ProcessDescription.h"
#include "KT_Text.h"
#include "KT_Unicode.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "PlatformFileManager.h"
#include "PlatformStringCompare.h"
#include "PresetFolder.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The link itself is there, but following it finds nothing. symlink_status looks at the link and
// status at what it points to.
bool isDanglingLink(const std::string& path)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(fs::status(path, ec));
}

// Tells whether a name is taken. A dangling link counts, since it occupies the name although
// nothing can be opened through it. Use this for targets and existsFollowingLinks for sources.
bool somethingAt(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Tells whether there is content to work on: a dangling link counts as missing.
bool existsFollowingLinks(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::status(path, ec));
}

// A name the file system would read as this folder or its parent, or none at all.
bool isUnusableName(const std::string& trimmed)
{
    return trimmed.empty() || trimmed == "." || trimmed == "..";
}

} // namespace

// Translates first and fills in afterwards, so the lookup sees the text with its placeholders and
// not with a user's file name. Without a view manager the text stays as written.
std::string ModulePresetList::fillText(const char* text, const std::vector<std::pair<const char*, std::string>>& values) const
{
    std::string result = viewManager ? viewManager->translate(text) : std::string(text);
    for (const auto& [key, value] : values) {
        const std::string placeholder = std::string("{") + key + "}";
        // Replaces every occurrence and goes on searching behind the inserted value. A preset
        // named "{filename}" would otherwise be found again in its own replacement and the loop
        // would not end.
        for (size_t at = result.find(placeholder); at != std::string::npos;
             at = result.find(placeholder, at + value.size()))
            result.replace(at, placeholder.size(), value);
    }
    return result;
}

void ModulePresetList::showFailure(const char* title, const std::string& text) const
{
    // The title is translated here, but the text is shown as given: callers run it through
    // fillText themselves, or pass a system error message as it is.
    KT_Dialog::showPlainMessageBox(viewManager, fillText(title, {}), text, KT_Dialog::kButtonOk,
                                   KT_Dialog::kStyleCritical);
}

bool ModulePresetList::refusedWhileScanning(const char* title) const
{
    // True means refused, with the user already told, so callers simply return. They ask before
    // touching the disk, because a running scan and the change would work on the same library.
    if (isScanFinished())
        return false;
    showFailure(title, fillText("The preset library is being updated. Please try again when the update has finished.",
                                {}));
    return true;
}

void ModulePresetList::showLibraryBusy(const char* title) const
{
    // For a refusal by the database in the middle of an operation, after refusedWhileScanning has
    // let it begin.
    showFailure(title, fillText("The preset library could not take the change now: it is being updated. Please try "
                                "again in a moment.",
                                {}));
}

void ModulePresetList::showMarksNotCopied(const char* title) const
{
    showFailure(title, fillText("The presets were copied without their favourite marks: the preset library could not "
                                "take them now.",
                                {}));
}

const char* ModulePresetList::permissionText()
{
    // Untranslated; callers pass it through fillText. It is shown when the system reports EACCES
    // or the Trash does not take a folder.
    return "Sorry, this didn't work.\nPlease check your permissions or contact y-zo support.";
}

bool ModulePresetList::renameTargetExists(const std::string& oldPath, const std::string& newPath) const
{
    // Has to be asked before fs::rename, which on POSIX systems silently replaces an existing
    // file.
    if (!somethingAt(newPath))
        return false;
    // Another name that is there already.
    if (platform::compareStrings(oldPath, newPath, platform::kCaseInsensitive) != 0)
        return true;
    // The same name in other letter case: only a volume that tells the two apart holds both.
    return platform::volumeIsCaseSensitive(oldPath).value_or(0) == 1;
}

void ModulePresetList::noteMissing(const std::string& path)
{
    // A path that vanished means the folders shown are out of date. A dangling link is still there
    // as an entry, so it asks for no rebuild.
    if (!isDanglingLink(path))
        folderRebuildNeeded = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Renaming

bool ModulePresetList::renamePreset(const PresetListItem& chosen, const std::string& name)
{
    static const char* kTitle = "Renaming preset failed!";
    if (refusedWhileScanning(kTitle))
        return false;
    // The name as typed is checked first. makeValidFileName would otherwise alter a forbidden
    // character and the preset would get a name the user did not enter.
    if (!KT_STD::isValidFileName(name)) {
        showFailure(kTitle, fillText("The name '{filename}' contains characters that are not allowed.",
                                     { { "filename", name } }));
        return false;
    }
    const std::string trimmed = KT_STD::trim(KT_STD::makeValidFileName(name), true);
    if (isUnusableName(trimmed)) {
        showFailure(kTitle, fillText("The name '{filename}' contains characters that are not allowed.",
                                     { { "filename", name } }));
        return false;
    }
    // The limit itself is excluded: with maxNameLength 32 a name of 31 passes, one of 32 is
    // refused, and the message says 31. The length is counted in bytes, so an accented letter in
    // UTF-8 takes more than one. Zero means no limit.
    if (maxNameLength && trimmed.size() >= maxNameLength) {
        showFailure(kTitle,
                    fillText("The name '{filename}' is too long. A maximum of {maxchars} characters are allowed.",
                             { { "filename", name }, { "maxchars", std::to_string(maxNameLength - 1) } }));
        return false;
    }
    // The row may live in rows, which the refresh below replaces.
    const PresetListItem row(std::make_unique<KT_Presets::PresetRecord>(chosen.getRecord()), chosen.getFolder());
    const std::string oldPath = row.getPath();
    // The extension is appended to the name rather than set with replace_extension, which would
    // take the ".5" of "Lead 1.5" for an extension and cut it off.
    const std::string newPath = (fs::path(row.getFSPath()) / (trimmed + row.getExtension())).string();
    // The same name again is no failure for the user to hear about, but the result is still false
    // because nothing was renamed.
    if (newPath == oldPath)
        return false;
    if (!existsFollowingLinks(oldPath)) {
        noteMissing(oldPath);
        return false;
    }
    if (renameTargetExists(oldPath, newPath)) {
        showFailure(kTitle,
                    fillText("Can not rename preset from '{oldFilename}' to '{newFilename}'. Preset already exists.",
                             { { "oldFilename", row.getName() }, { "newFilename", trimmed } }));
        return false;
    }
    // The selection is kept as paths, and the old path will name nothing after the rename.
    // wasSelected remembers to select the new path once the rows have been refreshed.
    const auto selected = std::find(selectedPresetPaths.begin(), selectedPresetPaths.end(), oldPath);
    const bool wasSelected = selected != selectedPresetPaths.end();
    if (wasSelected)
        selectedPresetPaths.erase(selected);
    try {
        // The throwing form, so a disk error goes to the handler below together with anything the
        // later steps throw.
        fs::rename(oldPath, newPath);
        if (database) {
            // Refused, the row would name a file that is gone: the file gets its old name back.
            if (!database->renamePreset(row.getPresetID(), trimmed)) {
                fs::rename(newPath, oldPath);
                showLibraryBusy(kTitle);
                return false;
            }
            // With a database the current preset is recognised by its ID, which the rename leaves
            // alone. Only the name remembered for it has to follow.
            if (currentPresetIDValid && currentPresetID == row.getPresetID()) {
                currentName = trimmed;
                if (moduleName == "Presets")
                    sendPresetNameToAudioMan();
            }
        } else if (row.getName() == currentName && row.getExtension() == currentExtension
                   && row.getDBPath() == currentDBPath) {
            // Without a database there are no IDs, so name, extension and database path together
            // identify the current preset.
            currentName = trimmed;
        }
        // The rows are refreshed before anyone is notified, so that listeners reading the list
        // find the new name.
        refreshPresetList(true);
        if (database) {
            database->notifyPresetMetaDataChanged(KT_PresetMetaDataType(4));
            database->notifyPresetsChanged(this);
        } else {
            handlePresetsChanged(nullptr);
        }
        notifyPresetChanged(true);
        // Must follow the refresh, since the new path has no row before it. If the row is not
        // listed now, the preset just stays unselected.
        if (wasSelected)
            if (const PresetListItem* renamed = findPresetItemByPath(newPath))
                addToPresetSelection(renamed, true);
        return true;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "Rename preset from '%s' to '%s' error: %s", row.getFSPath().c_str(), trimmed.c_str(), e.what());
        showFailure(kTitle, fillText("Can not rename preset from '{oldFilename}' to '{newFilename}'. OS Error: "
                                     "'{osErrorMessage}'.",
                                     { { "oldFilename", row.getName() },
                                       { "newFilename", trimmed },
                                       { "osErrorMessage", e.what() } }));
        return false;
    }
}

bool ModulePresetList::renameFolder(PresetFolder* target, const std::string& name)
{
    static const char* kTitle = "Renaming folder failed!";
    // A null target and a folder that does not stand for a directory both end here, as does the
    // root.
    auto* folder = dynamic_cast<PresetFileFolder*>(target);
    if (!folder || folder->isRoot())
        return false;
    if (refusedWhileScanning(kTitle))
        return false;
    const std::string trimmed = KT_STD::trim(KT_STD::makeValidFileName(name), true);
    // Both forms of the name are tested: the typed one for forbidden characters, the trimmed one
    // for being empty or made of dots that mean a directory.
    if (!KT_STD::isValidFileName(name) || isUnusableName(trimmed)) {
        showFailure(kTitle, fillText("The name '{filename}' contains characters that are not allowed.",
                                     { { "filename", name } }));
        return false;
    }
    // All four paths are worked out as strings while nothing has changed yet; the steps below use
    // these and not the folder object. With the tree path "Local/Bass" and the name "Pads" the new
    // tree path is "Local/Pads".
    const std::string oldPath = folder->getFSPath();
    const std::string oldTreePath = folder->getTreePath();
    const std::string newPath = (fs::path(oldPath).parent_path() / trimmed).string();
    const std::string newTreePath = (fs::path(oldTreePath).parent_path() / trimmed).string();
    if (!existsFollowingLinks(oldPath)) {
        noteMissing(oldPath);
        return false;
    }
    if (newPath == oldPath)
        return false;
    if (renameTargetExists(oldPath, newPath)) {
        showFailure(kTitle, fillText("Can not rename folder from '{oldFolderName}' to '{newFolderName}'. Folder "
                                     "already exists.",
                                     { { "oldFolderName", fs::path(oldPath).filename().string() },
                                       { "newFolderName", name } }));
        return false;
    }
    // The non-throwing form keeps the error as a value, so a lack of permission can get its own
    // text while other errors show the system's.
    std::error_code error;
    fs::rename(oldPath, newPath, error);
    if (error) {
        showFailure(kTitle, error.value() == EACCES ? fillText(permissionText(), {}) : error.message());
        return false;
    }
    try {
        // If the database refuses, the directory is renamed back before any of the list's own
        // paths change.
        if (database && !database->moveFolder(oldTreePath, newTreePath, true)) {
            fs::rename(newPath, oldPath, error);
            showLibraryBusy(kTitle);
            return false;
        }
        // The selected folder may be the renamed one or lie below it. The added "/" keeps a
        // neighbour such as "Local/Bass 2" from matching "Local/Bass". For "Local/Bass/Sub" the
        // rest "/Sub" is appended to "Local/Pads".
        if (selectedFolderPath == oldTreePath)
            selectedFolderPath = newTreePath;
        else if (selectedFolderPath.rfind(oldTreePath + "/", 0) == 0)
            selectedFolderPath = newTreePath + selectedFolderPath.substr(oldTreePath.size());
        // The display root and the current preset's folder follow the same rule; left unchanged,
        // they would name a folder the rebuilt tree no longer has.
        for (std::string* path : { &displayRootPath, &currentDBPath }) {
            if (*path == oldTreePath)
                *path = newTreePath;
            else if (path->rfind(oldTreePath + "/", 0) == 0)
                *path = newTreePath + path->substr(oldTreePath.size());
        }
        // The rebuild that an earlier noteMissing may have asked for is done right here.
        folderRebuildNeeded = false;
        const auto start = std::chrono::steady_clock::now();
        // The stored paths are already the new ones at this point. Rebuilding first would leave
        // the selection naming a folder absent from the new tree.
        rebuildDBFolders();
        debugPrint("update folder list in %.3f sec.\n",
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        requestFolderUpdate();
        return true;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "Rename preset folder from '%s' to '%s' error: %s", oldPath.c_str(), newPath.c_str(), e.what());
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Creating and deleting folders

PresetFileFolder* ModulePresetList::createFolder(PresetFolder* target, const std::string& name)
{
    static const char* kTitle = "Creating folder failed!";
    auto* parent = dynamic_cast<PresetFileFolder*>(target);
    // Nothing has been created yet when the method returns here, and only the refusal during a
    // scan shows a message.
    if (!parent || refusedWhileScanning(kTitle))
        return nullptr;
    if (!KT_STD::isValidFileName(name) || name == "." || name == "..") {
        showFailure(kTitle, fillText("The name '{filename}' contains characters that are not allowed.",
                                     { { "filename", name } }));
        return nullptr;
    }
    // Joining an empty name to the parent gives the parent's own path, which the next test would
    // report as an existing folder.
    if (name.empty())
        return nullptr;
    // The name is brought to composed Unicode form, so an accented letter typed as letter plus
    // accent gives the same path as the single character. The comparison with the created folder's
    // path below works on this form.
    const std::string path = (fs::path(parent->getFSPath()) / KT_STD::toNFC(name.c_str())).string();
    // create_directory does not report an error for a directory that is already there, so the test
    // has to come first to tell the user.
    if (somethingAt(path)) {
        showFailure(kTitle, fillText("Folder '{filename}' already exists.", { { "filename", name } }));
        return nullptr;
    }
    try {
        // Creates one level only: if the parent has vanished from the disk, this throws and the
        // handler names the parent.
        fs::create_directory(path);
        // The tree must learn of the new directory before the lookup below can find it.
        if (database)
            database->refreshFolders();
        countRefreshState = 1;
        requestFolderUpdate();
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "Error: Could not create folder: %s", e.what());
        showFailure(kTitle, fillText("Could not access directory '{filename}'.", { { "filename", parent->getName() } }));
        return nullptr;
    }
    auto* created = rootFolder ? dynamic_cast<PresetFileFolder*>(rootFolder->findFSPathInPresets(path)) : nullptr;
    // The lookup's answer is accepted only if it is exactly the new path. Otherwise the result is
    // null although the directory exists on disk, so callers must not take null to mean that
    // nothing was created.
    if (created && created->getFSPath() == path) {
        setSelectedFolder(created, true);
        return created;
    }
    return nullptr;
}

PresetFolder* ModulePresetList::folderToSelectInstead(PresetFolder* leaving) const
{
    // Stepping back first, then forward, through the whole tree (collapsed folders too), outside the folder.
    for (PresetFolder* f = leaving->getPrevious(true); f; f = f->getPrevious(true))
        if (!leaving->contains(f))
            return f;
    // Only needed when nothing outside the folder comes before it. Null means there is no other
    // folder at all, and the callers then refuse to remove this one.
    for (PresetFolder* f = leaving->getNext(true); f; f = f->getNext(true))
        if (!leaving->contains(f))
            return f;
    return nullptr;
}

bool ModulePresetList::deleteFolder(PresetFolder* target, bool)
{
    static const char* kTitle = "Deleting folder failed!";
    auto* folder = dynamic_cast<PresetFileFolder*>(target);
    // The parent is required because the folder is taken out of it at the end.
    if (!folder || folder->isRoot() || !folder->getParent())
        return false;
    if (refusedWhileScanning(kTitle))
        return false;
    const std::string path = folder->getFSPath();
    if (!existsFollowingLinks(path)) {
        noteMissing(path);
        return false;
    }
    // The substitute is looked for while the folder is still in the tree, because the search
    // starts from its place there. If there is none, the method gives up before anything reaches
    // the Trash.
    PresetFolder* select = nullptr;
    if (folder->contains(findFolder(selectedFolderPath))) {
        select = folderToSelectInstead(folder);
        if (!select)
            return false;
    }
    // The disk goes first: if the Trash refuses, database, selection and tree are still untouched.
    if (!KT_MacUtils::moveToTrash(path, true)) {
        showFailure(kTitle, fillText(permissionText(), {}));
        return false;
    }
    const std::string treePath = folder->getTreePath();
    // The folder is in the Trash: rows the library did not drop now go with the next scan.
    if (database && !database->removeFolder(treePath))
        showLibraryBusy(kTitle);
    // The selection leaves the folder before the folder leaves the tree. Nothing uses the folder
    // after removeChild.
    if (select)
        setSelectedFolder(select, true);
    folder->getParent()->removeChild(folder);
    requestPresetListUpdate();
    requestFolderUpdate();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The Trash

bool ModulePresetList::trashPresets(const std::vector<const PresetListItem*>& chosen)
{
    static const char* kTitle = "Moving presets to the Trash failed!";
    if (refusedWhileScanning(kTitle))
        return false;
    // Copies: the rows may be rebuilt while the files go.
    std::vector<PresetListItem> items;
    for (const PresetListItem* row : chosen)
        if (row)
            items.emplace_back(std::make_unique<KT_Presets::PresetRecord>(row->getRecord()), row->getFolder());
    // All files are checked before the first one goes. If the third of five is missing, none is
    // moved.
    for (const PresetListItem& row : items) {
        if (!existsFollowingLinks(row.getPath())) {
            noteMissing(row.getPath());
            return false;
        }
    }
    bool all = true;
    // Once this is set, the || further down no longer calls deletePreset for the files that
    // follow; their rows are left to the scan like the refused one. The files themselves still go
    // to the Trash.
    bool refused = false;
    // From here on each file stands for itself: a failure is remembered in the result, but the
    // others are still moved.
    for (const PresetListItem& row : items) {
        // A file the Trash refused keeps its database entry: it is still there.
        if (!KT_MacUtils::moveToTrash(row.getPath(), false)) {
            debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: could not move '{}' to the Trash.", row.getPath()).c_str());
            all = false;
            continue;
        }
        const auto selected = std::find(selectedPresetPaths.begin(), selectedPresetPaths.end(), row.getPath());
        if (selected != selectedPresetPaths.end())
            selectedPresetPaths.erase(selected);
        if (database) {
            // The current preset's row is about to go, so its ID must no longer be taken for a
            // preset in the library.
            if (currentPresetIDValid && currentPresetID == row.getPresetID())
                currentPresetIDValid = false;
            // The file is in the Trash: its row goes with the file's report or the next scan.
            refused = refused || !database->deletePreset(row.getPresetID(), false);
        }
    }
    // One box after the loop, however many rows were refused. The result is false even if every
    // file reached the Trash.
    if (refused) {
        showLibraryBusy(kTitle);
        all = false;
    }
    // Requested after a partial failure too, because some of the files may be gone.
    requestPresetListUpdate();
    requestFolderUpdate();
    return all;
}

bool ModulePresetList::moveToTrash(const std::string& path)
{
    if (refusedWhileScanning("Moving to the Trash failed!"))
        return false;
    std::error_code ec;
    // Nothing at the path means the goal is already reached, hence true; deleteFolder answers
    // false in the same case. A dangling link is something, so it is still moved.
    if (!somethingAt(path))
        return true;
    // status follows links, so a link to a directory is handled as a directory, while a dangling
    // link goes to the file branch.
    if (fs::is_directory(fs::status(path, ec))) {
        auto* folder = rootFolder ? dynamic_cast<PresetFileFolder*>(rootFolder->findFSPathInPresets(path)) : nullptr;
        // The lookup may answer with a folder of another path. Only an exact match is treated as
        // this directory, or the wrong folder would be taken out of the tree.
        if (folder && folder->getFSPath() != path)
            folder = nullptr;
        PresetFolder* select = nullptr;
        if (folder && folder->contains(findFolder(selectedFolderPath))) {
            select = folderToSelectInstead(folder);
            if (!select)
                return false;
        } else if (database && !selectedFolderPath.empty() && !findFolder(selectedFolderPath) && rootFolder) {
            // The selection names a folder the tree does not have, so "Local" takes its place. If
            // that is not found either, the selection stays as it is.
            select = rootFolder->find("Local", true);
        }
        // A refusal by the Trash is reported only through the result; this method shows no box for
        // it.
        if (!KT_MacUtils::moveToTrash(path, true))
            return false;
        // A directory outside the tree only goes to the Trash; the database forgets what it knew below it.
        const std::string treePath = folder ? folder->getTreePath() : (database ? database->fsPathToDBPath(path) : "");
        if (database && !treePath.empty())
            database->removeFolder(treePath);
        if (select)
            setSelectedFolder(select, true);
        // A directory that the tree does not show has no parent to be removed from.
        if (folder && folder->getParent())
            folder->getParent()->removeChild(folder);
        requestPresetListUpdate();
    } else {
        if (!KT_MacUtils::moveToTrash(path, false))
            return false;
        if (database) {
            // A file the database does not know only goes to the Trash.
            if (const std::optional<int64_t> id = database->findPresetIDForFile(path)) {
                if (currentPresetIDValid && currentPresetID == *id)
                    currentPresetIDValid = false;
                database->deletePreset(*id, false);
            }
        }
        requestPresetListUpdate();
    }
    requestFolderUpdate();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Duplicating

bool ModulePresetList::areAllInUserFolder(const std::vector<const PresetListItem*>& chosen) const
{
    // The rule about the user folder holds only for the "Presets" module with the setting on. In
    // every other case the answer is true, meaning that nothing stands in the way.
    if (moduleName != "Presets" || !alwaysSaveIntoUserFolder() || !rootFolder)
        return true;
    const PresetFolder* user = rootFolder->find("User", true);
    // Without a "User" folder every row passes, and so does an empty selection. Otherwise a null
    // row, or one whose folder the tree lacks, counts as outside.
    return std::all_of(chosen.begin(), chosen.end(), [&](const PresetListItem* row) {
        const PresetFolder* folder = row ? rootFolder->findDBPathInPresets(row->getDBPath(), true) : nullptr;
        return !user || (folder && user->contains(folder));
    });
}

bool ModulePresetList::duplicatePreset(const std::vector<const PresetListItem*>& chosen)
{
    if (chosen.empty() || refusedWhileScanning("Duplicating preset failed!"))
        return false;
    // Copies of the records, since the rows behind the pointers may be rebuilt while the work goes
    // on. Null rows are dropped.
    std::vector<PresetListItem> items;
    for (const PresetListItem* row : chosen)
        if (row)
            items.emplace_back(std::make_unique<KT_Presets::PresetRecord>(row->getRecord()), row->getFolder());
    auto* user = rootFolder ? dynamic_cast<PresetFileFolder*>(rootFolder->find("User", true)) : nullptr;
    // When saving is confined to the user folder, copies of presets from elsewhere are put there
    // instead of beside their source.
    const bool redirect = moduleName == "Presets" && alwaysSaveIntoUserFolder() && user;
    std::vector<std::string> targets;
    PresetFolder* firstFolder = nullptr;
    bool sameFolder = true;
    for (const PresetListItem& row : items) {
        const std::string source = row.getPath();
        PresetFolder* folder = rootFolder ? rootFolder->findDBPathInPresets(row.getDBPath(), false) : nullptr;
        std::string target;
        try {
            // A maxNameLength of zero means no limit and is passed on as SIZE_MAX.
            target = KT_STD::nextFreeName(row.getFSPath(), row.getName(), maxNameLength ? maxNameLength : SIZE_MAX,
                                          row.getExtension(), ' ', 2)
                         .string();
            // The name that was free beside the source may be taken in the user folder, so its
            // stem is the starting point of a second search there.
            if (redirect && !(folder && user->contains(folder))) {
                folder = user;
                target = KT_STD::nextFreeName(user->getFSPath(), fs::path(target).stem().string(),
                                              maxNameLength ? maxNameLength : SIZE_MAX, row.getExtension(), ' ', 2)
                             .string();
            }
        } catch (const std::exception& e) {
            debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: no free name beside '{}': {}", source, e.what()).c_str());
            continue;
        }
        if (target.empty())
            continue;
        // Notes whether all copies are meant for one folder. Only then can the list switch to that
        // folder at the end.
        if (!firstFolder)
            firstFolder = folder;
        else if (folder != firstFolder)
            sameFolder = false;
        if (!existsFollowingLinks(source)) {
            noteMissing(source);
            continue;
        }
        std::error_code error;
        // With no options set, an existing target is an error. A file that appeared under this
        // name since the search is therefore not overwritten.
        fs::copy_file(source, target, fs::copy_options::none, error);
        if (error) {
            showFailure("Duplicating preset failed!",
                        error.value() == EACCES ? fillText(permissionText(), {}) : error.message());
            continue;
        }
        if (database) {
            const fs::path t(target);
            // The result has three cases: no value keeps the copy without a row of its own, a
            // negative one is a refusal, and any other is the new row, which then receives the
            // source's favourite mark.
            const std::optional<int64_t> id
                = database->addPresetFile(t.parent_path().string(), t.stem().string(), t.extension().string());
            // A copy whose row or mark the library refused (another program holds it) is not kept: it would
            // come back without its mark at the next scan.
            if (id && (*id < 0 || !database->copyFavouriteMark(row.getPresetID(), *id))) {
                // Undone in reverse order, first the row and then the file. The loop ends here,
                // because the library would probably refuse the next one too; copies finished
                // earlier stay.
                if (*id >= 0)
                    database->deletePreset(*id, false);
                fs::remove(target, error);
                showLibraryBusy("Duplicating preset failed!");
                break;
            }
        }
        // Reached only by copies that are kept, so the selection below never asks for a removed
        // file.
        targets.push_back(target);
    }
    requestPresetListUpdate();
    clearPresetSelection(true);
    PresetFolder* selected = findFolder(selectedFolderPath);
    // The list switches to the copies' folder only from another file folder that is still present.
    // If the selected folder is of another kind, the user's view is left where it is and merely
    // refreshed.
    const bool selectTarget = sameFolder && firstFolder && selected && selected->isFileFolder() && !selected->isMissing()
        && firstFolder != selected;
    if (selectTarget)
        setSelectedFolder(firstFolder, true);
    else
        refreshPresetList(true);
    for (size_t i = 0; i < targets.size(); ++i) {
        // Looked up anew for each path, since loading the first copy may rebuild the rows and
        // leave earlier pointers dangling.
        const PresetListItem* row = findPresetItemByPath(targets[i]);
        if (!row)
            continue;
        // The first copy becomes the loaded preset and the rest join the selection. If the first
        // is not listed, none is loaded.
        if (i == 0)
            loadPreset(*row);
        else
            addToPresetSelection(row, true);
    }
    // True says that the operation ran, not that a copy was made: failures along the way have had
    // their own message or log entry.
    return true;
}

bool ModulePresetList::convertPresets(const std::vector<const PresetListItem*>& chosen)
{
    KT_View_Interface* vi = viewInterface();
    if (chosen.empty() || !vi || !rootFolder)
        return false;
    // Converting means loading each preset and saving it again in the format the host uses. A
    // first pass only plans and asks, a second loads and saves, and then the previous state is put
    // back.
    const int format = vi->getPatchFormat();
    std::string presetType = getSaveExtension(format);
    if (format == 0 && presetType.rfind('.', 0) != 0)
        presetType.insert(0, ".");

    // Rows are rebuilt by every load and save: the presets are followed by their paths.
    std::vector<std::string> paths;
    for (const PresetListItem* row : chosen)
        if (row)
            paths.push_back(row->getPath());
    // Taken before the first load, because every conversion replaces what the engine holds. It is
    // undone once after the loop, not after each preset.
    KT_ViewControl_StateUndo before(viewManager, "preset", viewManager ? viewManager->getRootControl() : nullptr);
    // The list's own record of selection and current preset is kept separately and written back
    // after the undo.
    const std::string folderPath = selectedFolderPath;
    const std::string name = currentName;
    const std::string extension = currentExtension;
    const std::string dbPath = currentDBPath;
    const int64_t id = currentPresetID;
    const bool valid = currentPresetIDValid;

    // Does nothing while the selection is unchanged, and leaves it alone if the earlier folder no
    // longer exists.
    const auto reselect = [&] {
        if (selectedFolderPath != folderPath)
            if (PresetFolder* folder = findFolder(folderPath))
                setSelectedFolder(folder, true);
    };
    // The row still listed at the path and its file folder; none when either is gone.
    const auto locate = [&](const std::string& path) -> std::pair<const PresetListItem*, PresetFileFolder*> {
        // Rows are looked up in the current list, so the original folder has to be selected again
        // first. The returned row is good only until the next load or save.
        reselect();
        const PresetListItem* row = findPresetItemByPath(path);
        auto* folder = row ? dynamic_cast<PresetFileFolder*>(rootFolder->findFSPathInPresets(row->getFSPath())) : nullptr;
        if (!row || !folder)
            return { nullptr, nullptr };
        return { row, folder };
    };

    // existing and sourcesOfExisting run in parallel, target and source of the same preset.
    // converting holds the sources of everything to be saved, conflicts included.
    std::vector<std::string> existing;
    std::vector<std::string> sourcesOfExisting;
    std::vector<std::string> converting;
    for (const std::string& path : paths) {
        const auto [row, folder] = locate(path);
        if (!row)
            continue;
        const SaveTarget target = makeSaveTarget(row->getName(), folder, format);
        // An empty path means there is no place to save to. Stopping here leaves everything
        // unconverted, since this pass writes nothing.
        if (target.path.empty()) {
            showFailure("Error", fillText("Can't access NKS directory", {}));
            return false;
        }
        // equivalent also answers false, with the error set, when the target does not exist yet;
        // the plain comparison of the paths does not depend on the files being there.
        std::error_code error;
        // A row already in the host's format would be saved over itself: there is nothing to convert.
        if (fs::equivalent(target.path, row->getPath(), error) || target.path == row->getPath())
            continue;
        converting.push_back(path);
        if (fs::exists(target.path, error)) {
            existing.push_back(target.path);
            sourcesOfExisting.push_back(path);
        }
    }
    if (!existing.empty()) {
        const size_t n = existing.size();
        std::string title;
        std::string text;
        if (n == 1) {
            const fs::path file(existing.front());
            title = fillText("{filename} already exists", { { "filename", file.filename().string() } });
            text = fillText("Preset '{filename}' already exists at '{parentPath}'",
                            { { "filename", file.filename().string() }, { "parentPath", file.parent_path().string() } });
        } else {
            // Here {type} receives the number of presets to convert: with 2 conflicts among 5 the
            // text reads "2 of 5 presets already exist".
            title = fillText("{count} presets already exist", { { "count", std::to_string(n) } });
            text = fillText("{count} of {type} presets already exist",
                            { { "count", std::to_string(n) }, { "type", std::to_string(converting.size()) } });
        }
        std::vector<std::string> buttons = { "Replace", "Skip", "Stop" };
        // If every target exists, skipping them would leave nothing to convert, so that button is
        // not shown.
        if (n == converting.size())
            buttons = { "Replace", "Stop" };
        const std::string answer = KT_FileArchive::showMessageBox(viewManager, title, text, buttons, 2);
        // Existing presets are replaced only on "Replace": "Stop" and no answer at all convert nothing.
        if (answer != "Replace" && answer != "Skip")
            return false;
        // Compared by source path, because converting holds sources and not targets. What remains
        // has no existing file in its way.
        if (answer == "Skip")
            std::erase_if(converting, [&](const std::string& path) {
                return std::find(sourcesOfExisting.begin(), sourcesOfExisting.end(), path) != sourcesOfExisting.end();
            });
    }

    int handled = 0;
    int saved = 0;
    for (const std::string& path : converting) {
        const auto [row, folder] = locate(path);
        if (!row)
            continue;
        // Copied out before loadPath, which rebuilds the rows and would leave the row pointer
        // dangling.
        const std::string rowName = row->getName();
        ++handled;
        // Saving after a failed load would store the previous preset's state under this name.
        if (!loadPath(path)) {
            debugPrint(KT_LogLevel::error, "%s", fmt::format("Error: converting '{}': the preset did not load.", path).c_str());
            continue;
        }
        if (savePreset(rowName, true, true, folder))
            ++saved;
    }

    // The engine and the list name the preset they held before.
    before.undo();
    // Written after the undo, which could otherwise leave the values of the last converted preset
    // in place.
    currentName = name;
    currentExtension = extension;
    currentDBPath = dbPath;
    currentPresetID = id;
    currentPresetIDValid = valid;
    reselect();
    // Sent only when state, names and selection are back, so that receivers do not read the values
    // of a converted preset.
    postMessage(kMessagePresetListChanged, 0, moduleName.data());
    postMessage(kMessagePresetChanged, 0, moduleName.data());

    if (saved > 0 && format == 3) {
        KT_ProcessDescription description {};
        vi->getProcessDescription(description);
        const std::string text = handled == 1
            ? fillText("A preset was saved as {presetType}. Please go to preferences page in your NKS host and rescan "
                       "the {pluginName} factory preset directory.",
                       { { "presetType", presetType }, { "pluginName", description.sub } })
            : fillText("{presetCount} presets were saved as {presetType}. Please go to preferences page in your NKS "
                       "host and rescan the {pluginName} factory preset directory.",
                       { { "presetCount", std::to_string(handled) },
                         { "presetType", presetType },
                         { "pluginName", description.sub } });
        KT_Dialog::showPlainMessageBox(viewManager, "Preset Conversion", text, KT_Dialog::kButtonOk, KT_Dialog::kStyleInformational);
    }
    requestPresetListUpdate();
    // The display root is remembered as a path and its folder looked up again, because saving may
    // have changed the tree. The root folder is compared directly, everything else goes through
    // findFolder; an empty path means there is nothing to set again.
    if (!displayRootPath.empty())
        if (PresetFolder* root = displayRootPath == rootFolder->getTreePath() ? rootFolder.get() : findFolder(displayRootPath))
            setDisplayRootFolder(root, true);
    return true;
}
