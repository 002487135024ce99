// Saving the engine's state as a preset file: the target folder and format,
// the name check, the question before an existing file is replaced (with
// numbered backups), the test write, the write itself through a temporary file,
// and the database, current preset and selection brought up to date. A save
// that fails leaves the old file and the old current preset as they were.

#include "ModulePresetList.h"

#include "KT_ArchiveJobs.h"
#include "KT_DataFolders.h"
#include "KT_FileMessages.h"
#include "KT_FileNames.h"
#include "KT_FilesystemSupport.h"
#include "KT_Log.h"
#include "KT_MessageBox.h"
#include "KT_ProcessDescription.h"
#include "KT_Text.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "PresetFolder.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kNKSFolderKind = 3;
constexpr int kLocalDomain = 1;

// A link whose target is gone counts as not existing, and so does a path whose status cannot be
// read, because the error code is dropped.
bool existsFollowingLinks(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::status(path, ec));
}

// Clears the engine's instance flag on every way out of a save.
class InstanceFlag {
public:
    // A null interface is accepted; both ends then do nothing.
    explicit InstanceFlag(KT_View_Interface* vi)
        : mVi(vi)
    {
        if (mVi)
            mVi->setInstanceFlag(true);
    }
    ~InstanceFlag()
    {
        if (mVi)
            mVi->setInstanceFlag(false);
    }
    // A copy's destructor would clear the flag while the first object still needs it set.
    InstanceFlag(const InstanceFlag&) = delete;
    InstanceFlag& operator=(const InstanceFlag&) = delete;

private:
    KT_View_Interface* mVi;
};

// Every failure of access() counts as not writable, a missing folder included.
bool folderWritable(const std::string& path)
{
    return ::access(path.c_str(), W_OK) == 0;
}

// The name moveToBackup will give the file: ".bak", else ".bak1", else ".bak" again after clearing them.
std::string nextBackupPath(const std::string& path)
{
    // The links themselves are examined, so a dangling link called ".bak" still counts as taken.
    // For "Deep.z2i" the answers are "Deep.z2i.bak", then "Deep.z2i.bak1", then "Deep.z2i.bak"
    // again.
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path + ".bak", ec)))
        return path + ".bak";
    if (!fs::exists(fs::symlink_status(path + ".bak1", ec)))
        return path + ".bak1";
    return path + ".bak";
}

} // namespace

bool testWriteFile(const std::string& path)
{
    // A file made beside the target proves the folder writable; an existing target is never opened.
    const fs::path target(path);
    // The process number keeps two running instances from sharing a probe: "/p/Deep.z2i" tested by
    // process 412 uses "/p/.kt-write-test-412.tmp".
    const fs::path probe = target.parent_path() / (".kt-write-test-" + std::to_string(::getpid()) + ".tmp");
    try {
        bool ok = false;
        {
            std::ofstream out(probe, std::ios::out | std::ios::trunc);
            ok = out.is_open();
            if (ok) {
                // Closing by hand lets a failure show up in fail(); the destructor would discard
                // it. The inner block ends the stream's life before the probe is removed.
                out.close();
                ok = !out.fail();
            }
        }
        std::error_code ec;
        fs::remove(probe, ec);
        return ok;
    } catch (const std::exception&) {
        std::error_code ec;
        fs::remove(probe, ec);
        return false;
    }
}

// Picks extension, format and path together. The path stays empty if there is no folder or the NKS
// folder can't be used, and savePatch takes an empty path as a refusal. Any format other than 0, 3
// and 45 is stored as ".z2i" with format 1.
ModulePresetList::SaveTarget ModulePresetList::makeSaveTarget(const std::string& name, const PresetFileFolder* folder,
                                                              int format) const
{
    SaveTarget target;
    if (format == 45) {
        target.extension = ".repatch";
        target.format = 45;
    } else if (format == 3) {
        target.extension = getSaveExtension(3);
        target.format = 3;
        // This format goes to the NKS folder and returns before the folder argument is looked at.
        if (const std::optional<std::string> path = getNKSPresetPath(name + target.extension))
            target.path = *path;
        return target;
    } else if (format != 0) {
        target.extension = ".z2i";
        target.format = 1;
    } else {
        KT_View_Interface* vi = viewInterface();
        target.extension = vi ? vi->getPatchExtension() : std::string();
        target.format = 0;
    }
    if (folder)
        target.path = KT_STD::makeFilePath(folder->getFSPath(), name, target.extension).string();
    return target;
}

// Gives nothing unless the folder is found and its owner has full rights on it; the reason goes to
// the debug log only, so the caller has to tell the user.
std::optional<std::string> ModulePresetList::getNKSPresetPath(const std::string& fileName) const
{
    KT_View_Interface* vi = viewInterface();
    KT_ProcessDescription description {};
    if (vi)
        vi->getProcessDescription(description);
    const std::optional<boost::filesystem::path> folder
        = SFindProductDirectory(kNKSFolderKind, kLocalDomain, &description, kFolderCreate);
    if (!folder) {
        debugPrint("KT_FileErr occurred while trying to get the NKS preset folder");
        return std::nullopt;
    }
    struct stat st {};
    // The mask drops the file type and keeps the permission bits. If stat fails the bits are 0,
    // which the check below refuses.
    const unsigned bits = ::stat(folder->c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0;
    const std::string text = KT_FilesystemSupport::permsToString(bits);
    debugPrint("%s", fmt::format("{} - {}", folder->string(), text).c_str());
    // The owner needs read, write and search together: 0755 leaves 0700 and passes, while 0555
    // leaves 0500 and is refused.
    if ((bits & 0700) != 0700) {
        debugPrint("%s", fmt::format("No permission to save in nks preset directory: '{}' - {}", folder->string(), text).c_str());
        return std::nullopt;
    }
    return (*folder / fileName).string();
}

// Works down a list of candidates, each tried only if those before it gave nothing: the selected
// folder, the current preset's folder by its row, the same by its database path, the display root,
// "User", "Local". Two redirects into "User" may then replace the choice. Null means no candidate
// was a file folder.
PresetFileFolder* ModulePresetList::getDefaultSaveFolder() const
{
    if (!rootFolder)
        return nullptr;
    // The cast turns folders that are not file folders into null, so such a candidate simply
    // passes the turn to the next one.
    const auto fileFolder = [](PresetFolder* f) { return dynamic_cast<PresetFileFolder*>(f); };
    PresetFileFolder* chosen = nullptr;
    if (!selectedFolderPath.empty()) {
        PresetFileFolder* selected = fileFolder(findFolder(selectedFolderPath));
        // A selected folder that has vanished from disk is passed over here, so the save doesn't
        // fail on it.
        if (selected && selected->directoryExists())
            chosen = selected;
    }
    if (!chosen)
        if (const PresetListItem* row = findCurrentPresetItem().first)
            chosen = fileFolder(rootFolder->findDBPathInPresets(row->getDBPath(), true));
    if (!chosen && !currentDBPath.empty())
        chosen = fileFolder(rootFolder->findDBPathInPresets(currentDBPath, true));
    if (!chosen && !displayRootPath.empty())
        chosen = fileFolder(displayRootPath == rootFolder->getTreePath() ? rootFolder.get() : findFolder(displayRootPath));
    // Looked up even if a folder is already chosen, because both redirects below compare against
    // it.
    PresetFileFolder* user = fileFolder(rootFolder->find("User", true));
    if (!chosen)
        chosen = user;
    if (!chosen)
        chosen = fileFolder(rootFolder->find("Local", true));
    // With the setting on, a folder outside "User" is replaced by it; subfolders of "User" are
    // kept. skipUserFolderRedirect switches this redirect off, but not the next one.
    if (chosen && alwaysSaveIntoUserFolder() && !skipUserFolderRedirect && user && !user->contains(chosen))
        chosen = user;
    // A folder this account cannot write (the machine-wide one, most often) would only fail the save: the
    // user's own folder takes the preset instead.
    if (chosen && user && chosen != user && !user->contains(chosen) && !folderWritable(chosen->getFSPath())
        && folderWritable(user->getFSPath())) {
        KT_STD::logMessage("'{}' cannot be written: saving into the user's folder '{}'", chosen->getFSPath(),
                           user->getFSPath());
        chosen = user;
    }
    return chosen;
}

// Falls back from the given name to displayModuleName and then to "...". A numbered name is sought
// only if the caller and the setting both want it and the plain name is taken in the default save
// folder. Nothing is reserved on disk, so savePatch checks for an existing file again.
std::string ModulePresetList::proposeSaveName(bool generational, const std::string& name) const
{
    std::string candidate = name.empty() ? displayModuleName : name;
    if (candidate.empty())
        candidate = "...";
    if (!generational || !generationalSave() || skipGenerationalName)
        return candidate;
    const PresetFileFolder* folder = getDefaultSaveFolder();
    if (!folder)
        return candidate;
    // The current extension may be the word "host", which is no file ending; ".z2i" stands in for
    // it in the lookup.
    const std::string extension = currentExtension == "host" ? ".z2i" : currentExtension;
    if (!existsFollowingLinks(KT_STD::makeFilePath(folder->getFSPath(), candidate, extension).string()))
        return candidate;
    try {
        // A maxNameLength of 0 means no limit, hence SIZE_MAX.
        const boost::filesystem::path free = KT_STD::nextFreeName(
            folder->getFSPath(), candidate, maxNameLength ? maxNameLength : SIZE_MAX, extension, ' ', 2);
        // Only the name without folder and extension is proposed: "/p/Bass 2.z2i" becomes "Bass
        // 2".
        return free.empty() ? candidate : free.stem().string();
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: no free name for '{}': {}", candidate, e.what()).c_str());
        return candidate;
    }
}

// Returns 2 to overwrite, 1 to back up first and 0 to cancel. Any answer other than the two known
// buttons ends as 0, so an unexpected reply leaves the file alone.
int ModulePresetList::askOverwriteOrBackup() const
{
    // Return keeps the file: a user who confirmed the name with Return and does it again has not read this.
    const std::string answer = KT_FileArchive::showMessageBox(
        viewManager, "File already exists",
        "There is already a preset file with the same name. You can overwrite the existing file or create a backup "
        "first.",
        { "Overwrite", "Cancel", "Backup and Save" }, KT_Dialog::kStyleSafeDefault);
    if (answer == "Overwrite")
        return 2;
    if (answer == "Backup and Save")
        return 1;
    return 0;
}

void ModulePresetList::clearMetaValuesInAudioMan()
{
    KT_View_Interface* vi = viewInterface();
    if (!vi)
        return;
    // All or nothing: the first loop makes sure every parameter exists before the second one
    // empties any, so an engine lacking one of them keeps the values of the rest.
    static const char* const names[] = { "MetaCat", "MetaF", "MetaCha", "MetaB", "MetaA", "MetaD", "MetaH" };
    for (const char* name : names)
        if (!vi->findParameter("PCore", name))
            return;
    for (const char* name : names)
        setTextValue(name, "");
}

// Entry point for both kinds of save. Types 0 and 1 go to savePatch, type 2 to saveModulePreset,
// which gets the name only: the other arguments have no effect there, so it still asks about an
// existing file and uses the selected folder.
bool ModulePresetList::savePreset(const std::string& name, bool overwriteWithoutAsking, bool keepSelection,
                                  PresetFileFolder* folder)
{
    const char* title = listType == 2 ? "Saving module preset failed!" : "Saving preset failed!";
    const std::string trimmed = KT_STD::trim(KT_STD::makeValidFileName(name), true);
    // The name is judged as it was typed, not after makeValidFileName has cleaned it, so a
    // forbidden character is reported rather than silently changed. "." and ".." are refused
    // because they name folders.
    if (!KT_STD::isValidFileName(name) || trimmed.empty() || trimmed == "." || trimmed == "..") {
        showFailure(title, fillText("The name '{filename}' contains characters that are not allowed.",
                                    { { "filename", name } }));
        return false;
    }
    applyingPendingChange = true;
    // Holds a reference to the member, so applyingPendingChange goes back to false on every return
    // below, an exception included. It is set to false, not to its earlier value.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear { applyingPendingChange };
    switch (listType) {
    case 0:
    case 1:
        return savePatch(trimmed, overwriteWithoutAsking, keepSelection, folder);
    case 2:
        return saveModulePreset(trimmed);
    default:
        return false;
    }
}

// The order matters: settle folder, name and target, ask about an existing file, prove the folder
// writable, tell the engine the new name, write, then update database and list. Up to the backup
// nothing is changed, so those early returns need no undoing.
bool ModulePresetList::savePatch(const std::string& name, bool overwriteWithoutAsking, bool keepSelection,
                                 PresetFileFolder* folder)
{
    static const char* kTitle = "Saving preset failed!";
    KT_View_Interface* vi = viewInterface();
    if (!vi)
        return false;
    // A null folder asks for the default one; a folder given by the caller is used without the
    // redirects.
    if (!folder)
        folder = getDefaultSaveFolder();
    if (!folder) {
        debugPrint(KT_LogLevel::error, "ERROR: no preset folder to save '%s' into", name.c_str());
        showFailure(kTitle, fillText("There is no preset folder to save into.\nPlease check your permissions or "
                                     "contact y-zo support.",
                                     {}));
        return false;
    }
    if (!KT_STD::isValidFileName(name)) {
        showFailure(kTitle, fillText("The name '{filename}' contains characters that are not allowed.",
                                     { { "filename", name } }));
        return false;
    }
    const SaveTarget target = makeSaveTarget(name, folder, vi->getPatchFormat());
    if (target.path.empty()) {
        if (target.format == 3)
            showFailure("Error", fillText("Can't access NKS directory", {}));
        return false;
    }
    const std::string& path = target.path;
    bool confirmed = false;
    std::optional<std::string> backup;
    // Set only if the file already existed and the database knows it. It decides further down
    // between rescanning that record and adding a new one.
    std::optional<int64_t> knownID;
    if (existsFollowingLinks(path)) {
        if (!overwriteWithoutAsking) {
            const int choice = askOverwriteOrBackup();
            if (choice == 0)
                return false;
            if (choice == 1) {
                debugPrint("backing up Patch @ path '%s'", path.c_str());
                // Must be worked out before the move. Afterwards "Deep.z2i.bak" would exist and
                // the answer would be "Deep.z2i.bak1", so a failed write could not bring the right
                // file back.
                const std::string backupPath = nextBackupPath(path);
                // A true result means the move failed; the save stops, so the old file is not
                // replaced without its backup.
                if (moveToBackup(path)) {
                    showFailure(kTitle, fillText(permissionText(), {}));
                    return false;
                }
                backup = backupPath;
            } else {
                debugPrint("overwriting Patch @ path '%s'", path.c_str());
            }
            // An answered question skips the test write below. With overwriteWithoutAsking nothing
            // was confirmed, so the test still runs.
            confirmed = true;
        }
        if (database)
            knownID = database->findPresetID(name, target.extension, folder->getTreePath());
    }
    if (!confirmed && !testWriteFile(path)) {
        debugPrint(KT_LogLevel::error, "Error occured while test writing file: '%s'", path.c_str());
        showFailure(kTitle, fillText(permissionText(), {}));
        return false;
    }

    // The state carries the preset's name and folder, so both are set before it is taken; a failed write puts
    // them back.
    const std::string oldFolder = getTextValue("PFold").value_or("");
    const std::string oldName = currentName;
    const std::string oldExtension = currentExtension;
    const std::string oldDBPath = currentDBPath;
    const int64_t oldID = currentPresetID;
    const bool oldValid = currentPresetIDValid;
    const std::string oldFile = getTextValue("PFile").value_or("");
    sendPresetFolderToAudioMan(folder);
    // Format 45 is an export: the list's current preset stays what it was. For the others the ID
    // is 0 until the database supplies one.
    if (target.format != 45)
        applyPresetChange(name, target.extension, 0, false);
    const std::string extension = target.extension;
    sendPresetNameToAudioMan(&name, &extension);
    // Created after the checks and alive until the function returns, so the flag is set during the
    // write and the list update, and cleared on failure too.
    InstanceFlag flag(vi);

    bool written = false;
    switch (target.format) {
    case 0:
        // Emptied before getNativePatch, so the patch is taken with the cleared values.
        clearMetaValuesInAudioMan();
        written = writeStateInfoFile(path, vi->getNativePatch(path.c_str()));
        break;
    case 3:
        return saveNKSPreset(name, path);
    case 45:
        written = writeStateInfoFile(path, vi->exportJukeboxPatch());
        break;
    default:
        written = writeStateInfoFile(path, vi->getStateInfo("Presets"));
        break;
    }
    if (!written) {
        // Nothing changed on disk but the backup, which goes back; the engine and the list name the old preset.
        if (backup) {
            std::error_code ec;
            // Renaming over the path also replaces whatever a failed write may have left there. An
            // error is ignored so that the restoring below still happens.
            fs::rename(*backup, path, ec);
        }
        currentName = oldName;
        currentExtension = oldExtension;
        currentDBPath = oldDBPath;
        currentPresetID = oldID;
        currentPresetIDValid = oldValid;
        setTextValue("PFold", oldFolder);
        setTextValue("PFile", oldFile);
        // Sent after the members and both text values are back, so listeners that read them find
        // the old preset.
        notifyPresetChanged(false);
        showFailure(kTitle, fillText(permissionText(), {}));
        return false;
    }

    PresetFolder* displayRoot = nullptr;
    if (!displayRootPath.empty())
        displayRoot = displayRootPath == rootFolder->getTreePath() ? rootFolder.get() : findFolder(displayRootPath);
    // True if the target folder lies inside the part of the tree on display; only then may the
    // selection jump to it below.
    const bool displayed = displayRoot && displayRoot->contains(folder);
    int64_t presetID = 0;
    if (database) {
        if (knownID) {
            // If the rescan gives no ID, the known one is kept, so the row lookup below still has
            // something to search for.
            presetID = database->rescanPreset(*knownID, path, true).value_or(*knownID);
        } else if (const std::optional<int64_t> id = database->addPreset(path, 0, false)) {
            presetID = *id;
            // With keepSelection the file is added to the database, but the list is not moved to
            // the new ID.
            if (!keepSelection)
                applyPresetChange(name, target.extension, presetID, *id >= 0);
        }
    }
    if (!database && !keepSelection && target.format != 45) {
        // Without a database the new file is known by name: the rows read again show it as the current preset.
        refreshPresetList(false);
        applyPresetChange(name, target.extension, 0, false);
    }
    // Null means the saved preset isn't among the current rows, for instance because another
    // folder is open.
    const PresetListItem* row = database ? findPresetItemByID(presetID, true) : findCurrentPresetItem().first;
    PresetFolder* selected = findFolder(selectedFolderPath);
    // A selected folder that is missing counts as no selection, so it differs from the target and
    // doesn't hold back the jump.
    if (selected && selected->isMissing())
        selected = nullptr;
    // The view moves to the target folder only if the preset would otherwise stay out of sight and
    // the caller did not ask to keep the selection.
    if (displayed && !row && folder != selected && !keepSelection) {
        setSelectedFolder(folder, true);
        postMessage(kMessageSaveSelectedFolder, 0, this);
    }
    requestFolderUpdate();
    return true;
}

bool ModulePresetList::saveModulePreset(const std::string& name)
{
    KT_View_Interface* vi = viewInterface();
    if (!vi)
        return false;
    // The state is fetched first: if it is empty, the user is asked nothing and no file is
    // touched.
    const std::vector<uint8_t> state = vi->getStateInfo(moduleName.c_str());
    if (state.empty()) {
        debugPrint(KT_LogLevel::error, "Error can't save module preset: state empty.");
        return false;
    }
    // Only the selected folder will do here; there is no fallback as in getDefaultSaveFolder, and
    // the refusal is logged without a message box.
    auto* folder = dynamic_cast<PresetFileFolder*>(findFolder(selectedFolderPath));
    if (!folder || !folder->directoryExists()) {
        debugPrint(KT_LogLevel::error, "Error can't save module preset: no target folder selected.");
        return false;
    }
    if (!KT_STD::isValidFileName(name)) {
        showFailure("Saving module preset failed!",
                    fillText("The name '{filename}' contains characters that are not allowed.", { { "filename", name } }));
        return false;
    }
    const std::string path = KT_STD::makeFilePath(folder->getFSPath(), name, ".z2i").string();
    std::optional<std::string> backup;
    if (existsFollowingLinks(path)) {
        const int choice = askOverwriteOrBackup();
        if (choice == 0)
            return false;
        if (choice == 1) {
            debugPrint("backing up Module Patch @ path '%s'", path.c_str());
            // Without its backup the old preset is not replaced.
            const std::string backupPath = nextBackupPath(path);
            if (moveToBackup(path)) {
                showFailure("Saving preset failed!", fillText(permissionText(), {}));
                return false;
            }
            backup = backupPath;
        } else {
            debugPrint("overwriting Module Patch @ path '%s'", path.c_str());
        }
    } else if (!testWriteFile(path)) {
        debugPrint(KT_LogLevel::error, "Error occured while test writing file: '%s'", path.c_str());
        showFailure("Saving preset failed!", fillText(permissionText(), {}));
        return false;
    }
    // The engine and the list have not been touched yet, so returning the backup is all there is
    // to undo.
    if (!writeStateInfoFile(path, state)) {
        if (backup) {
            std::error_code ec;
            fs::rename(*backup, path, ec);
        }
        return false;
    }
    // Comes before the lookup below, since findPresetItemByPath searches nothing but the rows.
    refreshPresetList(true);
    currentName = name;
    if (moduleNameParameterID)
        vi->setStringParameterById(*moduleNameParameterID, name);
    // If the new file has no row, the earlier selection is left standing rather than emptied.
    if (const PresetListItem* row = findPresetItemByPath(path)) {
        selectedPresetPaths.clear();
        addToPresetSelection(row, true);
    }
    notifyPresetChanged(true);
    return true;
}
