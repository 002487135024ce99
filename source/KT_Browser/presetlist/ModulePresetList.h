#pragma once
// The model behind the preset browser views: one object per preset list of
// one module ("Presets" for the plug-in's own presets, a module's presets, or
// tuning files). It holds the folder tree (folders remembered by tree path),
// the selected folder and display root, the rows of the selected folder and
// the selected preset paths; follows the preset database and the file-system
// observer; keeps the engine's record of the current preset ("PCore" "PFile",
// "PFold", "DFold") in step with the browser; and mirrors the "PresetBrowser"
// preferences. Everything runs on the editor's main thread except
// presentPresetChanged, which host wrappers call from any thread.

#include "KT_ClipboardList.h"
#include "KT_FilesystemObserver.h"
#include "KT_PresetDatabase.h"
#include "KT_PresetListBase.h"
#include "KT_TimerClient.h"
#include "KT_SearchQueries.h"
#include "PresetListItem.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ControllerAssignmentChunk;
namespace KT_Clipboard {
class Clipboard;
} // namespace KT_Clipboard
class KT_ViewMan;
class KT_View_Interface;
struct KT_PluginDefinition;
class PresetFileFolder;
class PresetFolder;
class PresetRootFolder;
struct KT_PreferenceDeclaration;
template <typename T>
class PreferencesSyncedValue;

class ModulePresetList : public KT_Presets::DatabaseUpdatesDelegate,
                         public KT_FilesystemObserver::Listener,
                         public KT_TimerClient,
                         public KT_PresetListBase,
                         public KT_Clipboard::PresetListInfo {
public:
    // View messages posted through the root view.
    enum Message : int {
        kMessagePresetName = 64,
        kMessagePresetChanged = 71,
        kMessagePresetListChanged = 72,
        kMessageFoldersChanged = 73,
        kMessageSearchListsChanged = 115,
        kMessageSearchFolderLeft = 116,
        kMessageFolderSelected = 117,
        kMessageSaveSelectedFolder = 118,
        kMessageTagInspectorToggled = 119,
        kMessageDatabaseReady = 121,
        kMessageDatabaseBusy = 122,
        kMessageDatabaseWaiting = 123,
        kMessageSelectionChanged = 127,
        kMessageContentInstalled = 199,
    };
    // The preferences block, in its order.
    enum Preference : int {
        kShowJunk,
        kShowEmptyFolders,
        kShowTagInspector,
        kShowPresetInspector,
        kAlwaysSaveIntoUserFolder,
        kGenerationalSave,
        kScanOnStartup,
        kProfilePresetScan,
        kSlowPresetScan,
        kConsolidateLibrary,
        kHideSearchHistoryFolder,
        kHideSavedSearchesFolder,
        kHideBankFolder,
        kHideFavouritesFolder,
        kHideJunkFolder,
        kHideTagsFolder,
        kHideAuthorFolder,
        kHideDuplicateNamesFolder,
        kPreferenceCount
    };

    /** The snapshot of the preset as loaded. */
    struct LoadedSnapshot {
        std::string name;
        std::string extension;
        std::string dbPath;
        int64_t presetID = 0;
        bool presetIDValid = false;
        std::vector<uint8_t> state;
    };

    /** Registers with the view manager's timer and makes the preferences block; no tree, no database. [main] */
    ModulePresetList(KT_ViewMan* viewManager, const std::string& moduleName, const std::string& shortName, int listType);
    ~ModulePresetList() override;
    ModulePresetList(const ModulePresetList&) = delete;
    ModulePresetList& operator=(const ModulePresetList&) = delete;

    // Lifecycle and access -------------------------------------------------------------------------------------
    void setDatabase(std::shared_ptr<KT_Presets::Database> database);
    void setFilesystemObserver(std::shared_ptr<KT_FilesystemObserver::Observer> observer);
    /** Access 1 (writes, tags, marks): only in state 6; access 0 (listings): states 2, 3 and 6; else null. */
    KT_Presets::Database* getDatabase(int access) const;
    KT_Presets::Database* getDatabase(int access) override { return std::as_const(*this).getDatabase(access); }
    /** Whether the list has a database at all, ready or not. */
    bool hasDatabase() const { return database != nullptr; }
    /** Whether a clipboard operation must wait: the list has a database that is not ready. [main] */
    bool isClipboardBlocked() const { return database && !getDatabase(1); }
    /** 6 patch, 8 module preset, 16 tuning; throws "unsupported type" for other list types. */
    int getClipboardType() const override;
    std::vector<int> getAcceptedClipboardTypes() const override;
    /** The running plug-in's description, through the list's editor; null without one. */
    const KT_ProcessDescription* getProcessDescription() const override;
    bool tick() override;

    const std::string& getModuleName() const override { return moduleName; }
    const std::string& getShortName() const override { return shortName; }
    const std::string& getDisplayModuleName() const { return displayModuleName; }
    const std::string& getDisplayShortName() const { return displayShortName; }
    int getListType() const override { return listType; }
    std::string getCurrentPresetName() const override { return currentName; }
    const std::string& getCurrentExtension() const { return currentExtension; }
    std::string getCurrentPresetExtension() const override { return currentExtension; }
    std::string getSelectedFolderTreePath() const override;
    const std::string& getCurrentDBPath() const { return currentDBPath; }
    std::optional<int64_t> getCurrentPresetID() const;
    const LoadedSnapshot* getLoadedSnapshot() const { return loadedSnapshot.get(); }
    KT_ViewMan* getViewManager() const { return viewManager; }
    void setMaxNameLength(uint64_t length) { maxNameLength = length; }
    uint64_t getMaxNameLength() const { return maxNameLength; }
    void bindTuneParameter(int parameterID) override { tuneParameterID = parameterID; }
    /** The text parameter a saved module preset's name is written into. [main] */
    void setNameParameter(int32_t parameterID) { moduleNameParameterID = parameterID; }
    std::optional<int32_t> getTuneParameterID() const { return tuneParameterID; }
    /** When this instance may follow the database and it holds another instance's change: the folders are
        rebuilt and every view told. [main] */
    void updateFromDatabase() override;
    bool isFolderRebuildNeeded() const { return folderRebuildNeeded; }
    int getCountRefreshState() const { return countRefreshState; }
    void setCountRefreshState(int state) { countRefreshState = state; }

    // Saving -------------------------------------------------------------------------------------------------------
    /** Where and how a save goes: the extension (with its dot), the format (0 host, 1 ".z2i", 3 NKS, 45 patch
        export) and the file path (empty when no folder can be used). */
    struct SaveTarget {
        std::string extension;
        int format = 1;
        std::string path;
    };
    /** The typed-name save: a name with a refused character, or empty, "." or ".." after trimming, is refused
        with a message; list types 0 and 1 save the plug-in state, type 2 the module's. [main] */
    bool savePreset(const std::string& name, bool overwriteWithoutAsking, bool keepSelection, PresetFileFolder* folder);
    /** Saves the plug-in state under the name into the folder (the default save folder for null) in the format
        the view interface reports, asking first when the file exists (overwrite, back up, cancel). The engine's
        "PFold", "PFile" and the current preset are set before the state is taken; a failed write puts them back,
        and a backup made for it. The engine's instance flag (KT_View_Interface::setInstanceFlag) is held on this
        thread from before the state is taken until the save returns, so the file leaves out the parameters that
        belong to the instance (0x8000) while a host's own state saved meanwhile keeps them. True when the file
        was written. */
    bool savePatch(const std::string& name, bool overwriteWithoutAsking, bool keepSelection, PresetFileFolder* folder);
    /** Saves the module's state as ".z2i" into the selected folder; a backup that fails stops the save. */
    bool saveModulePreset(const std::string& name);
    /** The selected folder, the current preset's, the display root, "User", "Local"; then "User" instead of a
        folder outside it while "Always Save Into User Folder" is on. Null when none. [main] */
    PresetFileFolder* getDefaultSaveFolder() const;
    /** The name the save field offers: the name (else the list's display name, else "..."), counted on past a file
        of that name when generational is asked and "Generational Save" is on. [main] */
    std::string proposeSaveName(bool generational, const std::string& name) const;
    SaveTarget makeSaveTarget(const std::string& name, const PresetFileFolder* folder, int format) const;
    /** The file in the product's NKS preset folder; none (logged) when the folder is missing or not the user's
        to write. [main] */
    std::optional<std::string> getNKSPresetPath(const std::string& fileName) const;
    /** "File already exists": 2 overwrite, 1 back up and save, 0 cancel. [main] */
    int askOverwriteOrBackup() const;
    /** Empties the engine's meta values before a host-native save; nothing when one of them is missing. [main] */
    void clearMetaValuesInAudioMan();
    /** The browser's switch of generational names and the user-folder redirection for its own saves. */
    void setSkipSaveRedirects(bool skip)
    {
        skipGenerationalName = skip;
        skipUserFolderRedirect = skip;
    }
    bool areSaveRedirectsSkipped() const { return skipGenerationalName && skipUserFolderRedirect; }
    /** Writes the engine's current state as an NKS file named name at targetPath, the engine's instance flag
        held on this thread meanwhile (the instance's parameters left out), types and modes from the list's
        tags description (none without a database). [main] False, logged, when the file was not written. */
    bool saveNKSPreset(const std::string& name, const std::string& targetPath);
    /** The running plug-in's controller pages. [main] */
    ControllerAssignmentChunk makeControllerAssignments();
    /** The extension a save in the format writes: 45 ".repatch", 3 ".nksf" for an instrument and ".nksfx"
        otherwise, 0 the host's preset extension, any other ".z2i". [main] */
    std::string getSaveExtension(int format) const;

    // Preferences ------------------------------------------------------------------------------------------------
    bool showJunk() const;
    bool showEmptyFolders() const;
    bool showTagInspector() const;
    bool showPresetInspector() const;
    bool alwaysSaveIntoUserFolder() const;
    bool generationalSave() const;
    bool scanOnStartup() const;
    bool profilePresetScan() const;
    bool slowPresetScan() const;
    bool consolidateLibrary() const;
    bool hideSearchHistoryFolder() const;
    bool hideSavedSearchesFolder() const;
    bool hideBankFolder() const;
    bool hideFavouritesFolder() const;
    bool hideJunkFolder() const;
    bool hideTagsFolder() const;
    bool hideAuthorFolder() const;
    bool hideDuplicateNamesFolder() const;
    void setHideSearchHistoryFolder(int index);
    void setHideSavedSearchesFolder(int index);
    void setHideBankFolder(int index);
    void setHideFavouritesFolder(int index);
    void setHideJunkFolder(int index);
    void setHideTagsFolder(int index);
    void setHideAuthorFolder(int index);
    void setHideDuplicateNamesFolder(int index);
    void toggleShowJunk() override;
    void toggleShowTagInspector() override;
    /** Inverts "ShowEmptyFolders", then reads the rows and the folders again. */
    void toggleShowEmptyFolders() override;
    const KT_Tags::Description* getTagsDescription() override;
    void toggleShowPresetInspector();
    void clearShowEmptyFolders();
    void handleShowJunkChanged(bool showJunk);
    /** The number of favourite marks of the database's tag description; 0 without a database. */
    int getFavouriteTagCount() const;
    /** Rewrites the meta header of every ".z2i" preset in and below the folders from the database, each once. */
    void consolidatePresets(const std::vector<PresetFolder*>& folders);
    /** The eighteen "PresetBrowser" definitions, and the fifteen the preferences menu shows. */
    static const std::vector<KT_PreferenceDeclaration>& preferenceDefinitions();
    static std::vector<KT_PreferenceDeclaration> menuPreferenceDefinitions();
    /** "Local", "User". */
    static const std::vector<std::string>& rootFolderNames();

    // Folders ----------------------------------------------------------------------------------------------------
    PresetRootFolder* createRootFolder();
    PresetRootFolder* getRootFolder() const { return rootFolder.get(); }
    const std::string& getSelectedFolderPath() const { return selectedFolderPath; }
    const std::string& getDisplayRootPath() const { return displayRootPath; }
    int getFolderExpansionLevel() const;
    void setFolderExpansionLevel(int index);
    void applyFolderExpansionLevel();
    PresetFolder* getSelectedFolder() const;
    PresetFolder* getDisplayRootFolder() const;
    void setSelectedFolder(PresetFolder* folder, bool notify);
    void refreshPresetList(bool notify);
    bool checkDirectoryExists(const std::string& path);
    void setDisplayRootFolder(PresetFolder* folder, bool notify);
    void setDisplayRootFolderFromAudioMan(PresetFolder* folder);
    void setDisplayRootFolderByPath(const std::string& path, bool notify);
    void rebuildDBFolders();

    // Editing presets and folders. Names refused (the 11 characters, empty, "." or ".."), a target that is there
    // already or a failing file system show a message box; a missing source sets folderRebuildNeeded instead.
    // The disk changes first, then the database, the list's paths and tree, then the views. [main]
    /** Renames the row's file to the trimmed name (shorter than maxNameLength bytes); a change of letter case
        only passes on a volume that ignores case. True when the file was renamed. */
    bool renamePreset(const PresetListItem& row, const std::string& name);
    /** Renames a file folder's directory; the selected folder, display root and current folder paths follow.
        True when renamed. */
    virtual bool renameFolder(PresetFolder* folder, const std::string& newName);
    /** Makes the directory name (NFC) in a file folder and selects it; null when refused. */
    PresetFileFolder* createFolder(PresetFolder* parent, const std::string& name);
    /** Moves a file folder's directory to the Trash and takes it out of the tree and the database; a selected
        folder (or one inside it) gives the selection to the previous folder, else the next; with neither
        nothing happens. permanently is not offered: folders always go to the Trash. */
    virtual bool deleteFolder(PresetFolder* folder, bool permanently);
    /** Moves the rows' files to the Trash; none when any file is missing. A file the Trash refused keeps its
        database entry and the answer is false. */
    bool trashPresets(const std::vector<const PresetListItem*>& rows);
    /** The clipboard's discard of one file or folder; true when handled or nothing was there. */
    bool moveToTrash(const std::string& path);
    int handleDragSessionEnded() { return 0; }
    /** False when copies would go to "User" ("Copy to User Folder"), true for "Duplicate". */
    bool areAllInUserFolder(const std::vector<const PresetListItem*>& rows) const;
    /** Copies each row's file to the next free name beside it (or into "User"), with its favourite mark; loads
        the first copy and selects the others. False for no rows. */
    bool duplicatePreset(const std::vector<const PresetListItem*>& rows);
    /** Loads each row's preset and saves it again in the format the host saves in, beside it; one question
        ("Replace", "Skip", "Stop") when targets exist. The engine's state, name and folder and the list's
        current preset are put back afterwards. A preset that does not load is not saved. True when converted
        (also when some saves failed), false when stopped or refused. [main] */
    bool convertPresets(const std::vector<const PresetListItem*>& rows);

    // Meta-data editing of many presets, which the author and bank folders offer. The plain list only logs the
    // request: the editing operations are made by the list that has them. [main]
    /** Gives the presets at paths (directories expanded when asked) the value of the field; askIfExists asks
        first when presets already carry it. False when nothing was assigned. */
    virtual bool assignNewMetaDataValue(int metaDataType, const std::vector<std::string>& paths,
                                        const std::string& value, bool expandDirectories, bool askIfExists);
    /** Renames the value of the field in every preset that carries it. */
    virtual bool renameMetaDataValue(int metaDataType, const std::string& oldValue, const std::string& newValue);
    /** Sets the field of the presets at paths, in their files and database rows. */
    virtual bool setMetaDataForFiles(const std::vector<std::string>& paths, int metaDataType, const std::string& value);
    /** Gives the presets at paths (folders descended into) the favourite mark; -1 removes it. */
    virtual bool setFavouriteMarkForFiles(const std::vector<std::string>& paths, int mark);
    /** Takes the tag from the presets of the rows (mode 2: database, file headers, the engine's values, views). */
    virtual bool removeTagFromPresets(const std::vector<const PresetListItem*>& rows, int64_t tagID, int mode);
    /** Hands the current preset's author to the engine. */
    virtual void sendAuthorToAudioMan();
    /** Hands the current preset's bank to the engine. */
    void sendBankToAudioMan();

    // Tags and favourite marks. Update modes: 0 database only, 1 also the file's meta header, 2 also the engine's
    // meta value of the tag's category, the views, and a message on refusal. [main]
    /** Adds the tag to a ".z2i" preset in a ready database: a pair tag replaces its partner, a sub-category's
        first tag excludes the others (while groups are displayed). False when refused (the category limit). */
    bool addTag(int64_t presetID, int64_t tagID, int mode);
    /** addTag without the format check and the exclusivity rules. */
    bool addTagPlain(int64_t presetID, int64_t tagID, int mode);
    void removeTag(int64_t presetID, int64_t tagID, int mode);
    /** Tags the known ".z2i" files; one message for one refusal, another for several. The number found. */
    int addTagToPresets(const std::vector<std::string>& paths, int64_t tagID);
    /** Removes the tags first..last from the known files; the number found. */
    int removeTagRangeFromFiles(const std::vector<std::string>& paths, int64_t first, int64_t last, int mode);
    /** How many of the files' presets carry the tag; 0 unless the database is ready. */
    int countFilesWithTag(const std::vector<std::string>& paths, int64_t tagID);
    void setFavouriteMarks(const std::vector<const PresetListItem*>& rows, int mark);
    /** Resends the engine value of the tag's category ("MetaCat", "MetaF" or "MetaCha"). */
    void sendTagCategoryToAudioMan(int64_t tagID);
    void sendCategoriesToAudioMan();
    void sendFeaturesToAudioMan();
    void sendCharacterToAudioMan();
    /** Applies a favourites file: the file is read and its product checked before any mark is cleared (replace:
        the target mark, else every favourite mark); a refused file shows the reason and changes no mark. */
    void importFavourites(const std::string& path, bool replace, std::optional<int> sourceMark,
                          std::optional<int> targetMark);

    // Stepping and folder rows ----------------------------------------------------------------------------------
    struct FolderRow {
        int depth;
        PresetFolder* folder;
    };
    /** Loads the next preset, across folders: its row index, 0 when it went on in a following folder, -1 when
        it started over (or the database is opening). Holds the load lock. [main] */
    int loadNextPreset() override;
    /** Loads the previous preset: its row index, -1 when it wrapped to the end of the tree. [main] */
    int loadPreviousPreset() override;
    /** The first row from the current preset's folder (or "Local") on, selecting folders as it goes. */
    const PresetListItem* findFirstPresetItem(bool fromLocal);
    /** The last row, from the end of the file folders (or of the whole tree) back. */
    const PresetListItem* findLastPresetItem(bool withinFileFolders);
    const PresetListItem* getPresetItem(int index) const;
    bool isCurrentPresetListed() const;
    bool hasPresetSnapshot() const { return loadedSnapshot != nullptr; }
    void discardPresetSnapshot();
    /** Puts the preset back as it was loaded (state, name, folder, selection), as one undo step. [main] */
    void restorePresetSnapshot();
    /** The folder manager's rows below the display root (all: also inside collapsed folders), then the other
        top-level virtual folders. */
    std::vector<FolderRow> getFolderRows(bool all);
    /** The folder manager's "Refresh": folders rebuilt, a full scan started. [main] */
    void updateFolderList();
    /** Refreshes stale counts of shown folders, stopping after the first refresh that ends past 10 ms. True when
        a count was refreshed. [main] */
    bool refreshFolderCounts(bool enabled);
    /** The clock of the count refresh's time slice; tests give their own. */
    void setCountRefreshClock(std::function<std::chrono::steady_clock::time_point()> clock)
    {
        countClock = std::move(clock);
    }
    /** The text translated, then each "{key}" replaced by its value. */
    std::string fillText(const char* text, const std::vector<std::pair<const char*, std::string>>& values) const;
    /** True without a database; else when it is ready and its last scan ended. */
    bool isScanFinished() const;
    /** Whether a change of files and rows must wait for the running scan: then says so in a message box with
        the title and returns true. Checked when the change runs, not when its menu was built. */
    bool refusedWhileScanning(const char* title) const;
    /** Says in a message box with the title that the preset library did not take a change (a scan or another
        program was writing it). */
    void showLibraryBusy(const char* title) const;
    /** Says in a message box with the title that copies were made without their favourite marks: the library
        did not take them. */
    void showMarksNotCopied(const char* title) const;
    /** Whether the database takes changes of favourite marks now: it is opened, whether or not a scan runs. */
    bool canTakeMarks() const;
    /** Says in a message box with the title which preset files were not marked (their names, the first ten). */
    void showNotMarked(const char* title, const std::vector<std::string>& files) const;
    /** The database for a change that touches no preset file (favourite marks, stored searches), taken while a
        scan runs: any opened one; null without a database, and null after saying so (refusedWhileScanning) while
        it is not opened yet. [main] */
    KT_Presets::Database* databaseForMarks(const char* title) const;
    /** The folder of the current preset's database folder (exact match); null when there is none. */
    PresetFolder* getCurrentPresetFolder() const;
    /** The folder holding the current preset's row: its database folder, else the nearest folder above it. */
    PresetFolder* getCurrentRowFolder() const;
    /** The first row with the path's file name and extension (wherever its folder), and its index; (null, -1). */
    std::pair<const PresetListItem*, int> findPresetItemByFileName(const std::string& path) const;
    /** How many of the paths the tree knows: a directory that is a file folder of the tree, or a file the
        predicate accepts whose directory is one. [main] */
    int countPresetsInTree(const std::vector<std::string>& paths, const std::function<bool(const std::string&)>& accept) const;
    bool isPresetInTree(const std::optional<std::string>& path, const std::function<bool(const std::string&)>& accept) const;
    /** Whether the directory holds, at any depth, a file or folder the predicate accepts. An unreadable part
        is passed over. */
    static bool directoryContainsMatchingFile(const std::string& directory,
                                              const std::function<bool(const std::string&)>& accept);
    /** Selects the folder of that name below "User" (after a sound set was installed into it); nothing for an
        empty name or none found. [main] */
    void selectUserSubfolder(const std::string& name);

    // Engine synchronisation -------------------------------------------------------------------------------------
    void presentPresetChanged(const char* name, const char* extension) override;
    void consumePendingPresetChange();
    void applyPresetChange(const std::string& name, const std::string& extension, int64_t presetID,
        bool presetIDGiven) override;
    void selectFoldersFromAudioMan();
    void sendPresetNameToAudioMan(const std::string* name = nullptr, const std::string* extension = nullptr);
    void sendPresetFolderToAudioMan(PresetFolder* folder = nullptr);
    void sendDisplayRootToAudioMan();
    void loadPresetFile(const std::string& path) override;
    void loadPreset(const PresetListItem& row);
    bool loadPath(const std::string& path) override;
    bool loadPathOfItem(const PresetListItem& row);
    void notifyPresetChanged(bool notify);
    std::pair<const PresetListItem*, int> findCurrentPresetItem() const;
    const PresetListItem* findPresetItemByID(int64_t presetID, bool reload);
    void updateCurrentPresetRecord();

    // Rows and selection -----------------------------------------------------------------------------------------
    /** Rows a folder that reads in steps (a search) gives at once, and on each tick after. */
    static constexpr std::size_t kFirstScreenRows = 200;
    static constexpr std::size_t kRowsPerStep = 500;
    /** The rows read so far: while a search's rows come in steps, the first ones in display order. */
    const std::vector<PresetListItem>& getRows() const { return rows; }
    /** Whether every row of the selected folder is read. [main] */
    bool rowsComplete() const { return !rowFill.active; }
    /** Reads the rows still to come now (stepping and the status display need them all). [main] */
    void completeRows();
    const std::vector<std::string>& getSelectedPresetPaths() const { return selectedPresetPaths; }
    std::vector<const PresetListItem*> getSelectedPresetItems() const;
    const PresetListItem* getLastSelectedPresetItem() const;
    bool isPresetSelected(const PresetListItem* row) const;
    void addToPresetSelection(const PresetListItem* row, bool notify);
    void removeFromPresetSelection(const PresetListItem* row, bool notify);
    void selectAllPresets(bool notify);
    void clearPresetSelection(bool notify) override;
    void notifySelectionChanged();
    const PresetListItem* findPresetItemByPath(const std::string& path) const;

    // The status display and its reset (ModulePresetList_Status.cpp) -------------------------------------------
    std::vector<PresetRow> listPresetRows() const override;
    std::string getCurrentPresetPath() const override;
    bool loadPresetByPath(const std::string& path) override;
    FolderMemo rememberFolders() const override;
    void restoreFolders(const FolderMemo& memo) override;
    const KT_Clipboard::PresetListInfo* getDropInfo() const override { return this; }
    /** The item's descriptors when it carries a module type, else the file's content. */
    int checkDroppedItem(const KT_Clipboard::Item& item, const std::string& path) const override;
    std::string getSelectedFileFolderPath() const override;
    bool checkDroppedFiles(const std::vector<std::string>& paths) override;
    /** Each file under its own name in the selected file folder's directory ("Name 2.z2i" … when taken);
        nothing is overwritten. */
    std::vector<std::string> copyIntoSelectedFolder(const std::vector<std::string>& paths) override;

    // Clipboard operations (ModulePresetList_Clipboard.cpp). With a database that is not ready, each does nothing
    // and answers nothing; so do the last three without a destination. Incompatible items are marked with their
    // error on the item and reported once at the end; a list type without a clipboard type throws. [main]
    /** What a paste into a folder could do: operations 1 unpack packed folders, 2 move, 4 copy. */
    struct ClipboardPasteInfo {
        int operations = 0;
        int64_t itemCount = 0;
        int64_t alreadyInFolderCount = 0;
        int64_t sameVolumeCount = 0;
        int64_t packedFolderCount = 0;
        int64_t destinationFolderCount = 0;
    };
    /** One item per preset path, typed by the list (a patch list by the file's extension). */
    void copyToClipboard(const std::vector<std::string>& paths, KT_Clipboard::Clipboard& clipboard);
    /** For a file folder only. */
    ClipboardPasteInfo getClipboardPasteInfo(PresetFolder* destination, const KT_Clipboard::Clipboard& clipboard);
    /** Copies the items' files, folders, packed folders, promised files and dropped database folders into a file
        folder, asking once about targets that exist; the targets made. */
    std::vector<std::string> copyFromClipboard(PresetFolder* destination, const KT_Clipboard::Clipboard& clipboard);
    /** Moves the items' plain files and folders into a file folder (promised files are not moved); the targets
        moved to. */
    std::vector<std::string> moveFromClipboard(PresetFolder* destination, const KT_Clipboard::Clipboard& clipboard);

    // Updates ----------------------------------------------------------------------------------------------------
    void requestPresetListUpdate();
    void requestPresetsUpdate();
    void requestFolderUpdate();
    void requestContentInstalled();
    void replayDatabaseState();
    void handleDatabaseStateChanged(KT_Presets::Database* database, int state, bool report) override;
    void handleDatabaseReady(KT_Presets::Database* database, bool report);
    void handlePresetsChanged(KT_Presets::Database* database) override;
    void handlePresetListChanged(KT_Presets::Database* database) override;
    void handlePresetFoldersChanged(KT_Presets::Database* database, bool rebuild) override;
    void handlePresetTagChanged(KT_Presets::Database* database) override;
    void handlePresetMetaDataChanged(KT_Presets::Database* database, KT_PresetMetaDataType type) override;
    void handleSearchListChanged(KT_Presets::Database* database) override;
    void handleSearchItemChanged(KT_Presets::Database* database) override;
    void handleDatabaseClosing(KT_Presets::Database* database) override;
    void handleContentInstalled(KT_Presets::Database* database) override;
    bool handleMarksNotTaken(KT_Presets::Database* database, const std::vector<std::string>& files) override;
    KT_Presets::DatabaseTimerHost* getTimerHost() override;

    void itemCreated(const boost::filesystem::path& path, int kind) override;
    void itemRemoved(const boost::filesystem::path& path, int kind) override;
    void itemModified(const boost::filesystem::path& path, int kind) override;
    void itemRenamed(const boost::filesystem::path& oldPath, const boost::filesystem::path& newPath, int kind) override;
    void itemMoved(const boost::filesystem::path& oldPath, const boost::filesystem::path& newPath, int kind) override;
    void eventsBegin() override;
    void eventsEnd(bool rescanAll) override;

    // Loading by format. Each hands the file's state to the engine through the view interface and answers
    // whether it did; a missing file sets folderRebuildNeeded (not for a dangling link), a damaged or short
    // file is logged and changes nothing. [main]
    bool loadZ2IFile(const std::string& path);
    /** From byte 60 on. */
    bool loadFXPFile(const std::string& path);
    /** The component-state chunk, past 176 bytes after "VstW", else past 4. */
    bool loadVSTPresetFile(const std::string& path);
    /** The plug-in state ('PCHK'). */
    bool loadNKSFile(const std::string& path);
    /** The "KT_STATE" data of the property list. */
    bool loadAUPresetFile(const std::string& path);
    /** After the 56-byte header, once its size, version, manufacturer, product, plug-in id and chunk id
        match the running plug-in. */
    bool loadBinaryStateFile(const std::string& path);
    /** Writes the bytes as the whole file through a temporary file renamed over it: a failed write leaves the
        old file whole; an empty range writes nothing. False, logged, when not written. [main] */
    bool writeStateInfoFile(const std::string& path, const std::vector<uint8_t>& bytes);

protected:
    // The loaders by list type. [main]
    /** List types 0 and 1: by the exact extension; a loaded preset's name and folder go to the engine. */
    virtual bool loadPluginPresetFile(const std::string& path);
    /** List type 2: the whole file, then the module's controls refreshed. */
    virtual bool loadModulePresetFile(const std::string& path);
    /** List type 4: the tuning table's 128 pitches to the tune parameter. */
    virtual bool loadTuningFile(const std::string& path);
    /** After a successful load: a preset made by a newer version queues one message for the user. */
    virtual void checkIfPresetIsOutdated();
    /** Rewrites one ".z2i" preset file's meta header from its database row; false, logged, when it could not. */
    virtual bool rewritePresetMetaData(int64_t presetID);
    /** Posts a view message through the root view. */
    void postMessage(int message, int value, void* pointer);
    KT_View_Interface* viewInterface() const;

private:
    class TimerHost;
    /** Whether something is at the path; a missing file (not a dangling link) sets folderRebuildNeeded. */
    bool presetFileExists(const std::string& path);
    bool handStateToEngine(const uint8_t* bytes, size_t size, const std::string& path);
    bool loadWholeFile(const std::string& path, const char* failure);
    /** A message box with the OK button in the critical style; the title (a fixed text) is translated, the
        text comes translated and filled in (fillText). */
    void showFailure(const char* title, const std::string& text) const;
    static const char* permissionText();
    /** The rename rule: another name that is there, or the same name in other case on a volume that tells
        case apart (a failed query counts as ignoring case). */
    bool renameTargetExists(const std::string& oldPath, const std::string& newPath) const;
    /** A missing source: the tree is rebuilt at the next update, unless it is a dangling link. */
    void noteMissing(const std::string& path);
    /** The folder before the leaving one in tree order, else the one after it, outside it; null for none. */
    PresetFolder* folderToSelectInstead(PresetFolder* leaving) const;
    PresetFolder* steppingStart(bool fromLocal) const;
    /** The current preset's row after the folder that shows it is selected; its index in index. */
    const PresetListItem* steppingCurrentRow(int& index);
    void sendCategoryValue(const char* category, const char* parameter, bool bySubCategory);
    /** Gives the known presets among the files the field's value, row and header, stopping at the first row the
        library refuses (said in a box); then the engine and the views hear of it. The number changed, none
        after a refusal. */
    std::optional<int> setMetaDataOfFiles(KT_Presets::Database& db, const std::vector<std::string>& files, int type,
                                          const std::string& value);
    static std::optional<int64_t> knownPresetFile(KT_Presets::Database& db, const std::string& path);
    /** The display root as a database folder; none for the root. */
    std::optional<std::string> displayRootFolderPath() const;
    /** The running plug-in's definition, by the sub-product name of its description; null without one. */
    const KT_PluginDefinition* runningPluginDefinition() const;
    void fileEvent(int kind, bool listChanged);
    void setTextValue(const char* name, const std::string& text);
    std::optional<std::string> getTextValue(const char* name) const;
    PresetFolder* findFolder(const std::string& treePath) const;
    bool isUsableFileFolder(const PresetFolder* folder) const;
    void collectConsolidationPresets(PresetFolder* folder, std::vector<int64_t>& ids);
    void recordPresetUndo();
    bool rowCarriesCurrentPreset() const;
    /** Loads the file as the current preset: prepare sets the current fields, select the selection after a
        successful load, which then writes the engine record and tells the views and the engine; a failed
        load puts the fields back. */
    bool loadAsCurrent(const std::string& path, const std::function<void()>& prepare,
                       const std::function<void()>& select);

    std::string moduleName;
    std::string shortName;
    std::string displayModuleName;
    std::string displayShortName;
    int32_t listType;
    std::unique_ptr<PresetRootFolder> rootFolder;
    std::shared_ptr<KT_Presets::Database> database;
    bool needsFullUpdate = true;
    std::shared_ptr<KT_FilesystemObserver::Observer> filesystemObserver;
    std::optional<int32_t> tuneParameterID;
    std::optional<int32_t> moduleNameParameterID;
    std::string selectedFolderPath;
    std::string displayRootPath;
    std::string currentName = "...";
    std::string currentExtension = "host";
    std::string currentDBPath;
    bool snapshotTaken = false;
    uint64_t maxNameLength = 0;
    int64_t currentPresetID = 0;
    bool currentPresetIDValid = false;
    KT_ViewMan* viewManager;
    std::unique_ptr<LoadedSnapshot> loadedSnapshot;
    std::vector<std::string> selectedPresetPaths;
    std::vector<PresetListItem> rows;
    /** The steps of the selected folder's rows still to read: after the key, the current preset still to be
        selected when it comes, the selection still to be checked against the rows once all are read. */
    struct RowFill {
        bool active = false;
        std::optional<KT_Presets::ListKey> after;
        bool selectCurrent = false;
        bool checkSelection = false;
    } rowFill;
    void readFirstRows(PresetFolder& folder);
    /** One step into the rows, merged in display order; false when it added none. */
    bool readMoreRows(std::size_t count);
    /** The step of the tick: the views hear of the rows it added. */
    void fillRowsOnTick();
    /** Drops selected paths that no row has. */
    void keepSelectionInRows();
    /** Selects the current preset's row when the rows hold it (by presetID); false when they do not. */
    bool selectCurrentPresetRow();
    std::recursive_mutex loadMutex;
    int32_t busyCount = 0;
    bool folderRebuildNeeded = false;
    std::array<std::unique_ptr<PreferencesSyncedValue<bool>>, kPreferenceCount> preferences;
    int32_t countRefreshState = 1;
    std::vector<std::string> countPaths;
    // The folders' watch generation after a visit that left only hidden stale folders: until it moves (a folder
    // shown, made stale or moved) another visit would find the same, so none is made.
    std::optional<uint64_t> countIdleGeneration;
    std::function<std::chrono::steady_clock::time_point()> countClock = [] { return std::chrono::steady_clock::now(); };
    bool skipGenerationalName = false;
    bool skipUserFolderRedirect = false;
    bool selectingFolder = false;
    bool applyingPendingChange = false;
    bool fsPresetListChanged = false;
    bool fsPresetsChanged = false;
    bool fsFoldersChanged = false;
    // The host's report of a changed preset: any thread writes, the timer takes it. A lock of its own, so a
    // report never waits for a load.
    std::mutex pendingMutex;
    std::string pendingName;
    std::string pendingExtension;
    std::atomic<bool> pendingChange { false };
    std::unique_ptr<TimerHost> timerHost;
};

/** Renames the file to path + ".bak" (then ".bak1", ".bak2"; when all three exist they are deleted and ".bak"
    is used). The error text, logged, when the file system refused. [main] */
std::optional<std::string> moveToBackup(const std::string& path);

/** Whether a file can be made in the path's folder: a probe file beside it is made and removed; an existing file
    at the path is never opened. [main] */
bool testWriteFile(const std::string& path);
