#pragma once
// The preset database of one product: every preset file below the registered
// root folders indexed in one SQLite file, the tags database attached beside
// it, a scan worker that brings it into line with the disk, and an
// inter-process lock file that decides which process may scan. The handle
// forwards every operation to its implementation; handles are shared between
// the preset lists of one product. All operations run on the main thread; the
// scan runs on its own worker thread with a connection of its own. No exception
// leaves an operation of the handle (but its constructor): a failure is logged
// and returned as the operation's failure value. A write is refused at once,
// and returns its failure, while a scan of this process writes its rows; a
// write waits for another program's writer only its own short tries.

#include <cstdint>
#include <memory>
#include <mutex>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class KT_TimerClient;

namespace KT_Sqlite {
class Database;
}

namespace KT_Tags {
class Description;
}

/** The preset columns meta data can be written to. */
enum KT_PresetMetaDataType : int {
    kMetaDataAuthor = 1,
    kMetaDataDescription = 2,
    kMetaDataUsage = 3,
    kMetaDataName = 4,
    kMetaDataBank = 7,
};

namespace KT_Presets {

class Database;
class SavedSearches;
class SearchHistory;
struct MetaData;
struct PresetRecord;
struct DirCache;

/** Whether the first record goes before the second; empty keeps the rows' order. */
using RecordOrder = std::function<bool(const PresetRecord&, const PresetRecord&)>;

/** What the database needs of an editor: its timer, which then ticks the database on the main thread. */
class DatabaseTimerHost {
public:
    virtual ~DatabaseTimerHost() = default;
    /** Adds the client unless it is registered already. */
    virtual void addTimerClient(KT_TimerClient* client) = 0;
    virtual void removeTimerClient(KT_TimerClient* client) = 0;
};

/** The database's listeners (the preset lists). Every handler runs on the main thread. */
class DatabaseUpdatesDelegate {
public:
    virtual ~DatabaseUpdatesDelegate() = default;
    /** States: 0 not opened, 1 opening, 2 and 3 this process scans, 4 another process works on the database,
        5 a needed scan runs or another process's scan was interrupted, 6 ready. */
    virtual void handleDatabaseStateChanged(Database* database, int state, bool flag) = 0;
    virtual void handlePresetsChanged(Database*) {}
    virtual void handlePresetListChanged(Database*) {}
    virtual void handlePresetFoldersChanged(Database*, bool /*rebuilt*/) {}
    virtual void handlePresetTagChanged(Database*) {}
    virtual void handlePresetMetaDataChanged(Database*, KT_PresetMetaDataType) {}
    virtual void handleSearchListChanged(Database*) {}
    virtual void handleSearchItemChanged(Database*) {}
    virtual void handleDatabaseClosing(Database*) {}
    virtual void handleContentInstalled(Database*) {}
    /** Marks given while a scan ran or was owed to preset files without a row, which a scan then did not store
        (gone, emptied, in a folder the walk cannot read): the marks were not given. True when this delegate told
        the user; the report then goes to no other delegate. */
    virtual bool handleMarksNotTaken(Database*, const std::vector<std::string>& /*files*/) { return false; }
    /** The timer that ticks the database while this delegate is registered; none leaves it unticked. */
    virtual DatabaseTimerHost* getTimerHost() { return nullptr; }
};

/** Where a scan has got to, for tests that stop a scan at a chosen point. */
enum class ScanStage {
    walkingFolder, // a folder's node was added, its content not yet walked
    walked,       // the roots are walked and the folder cache written
    parsedOne,    // one more file's meta data was read
    inserting,    // the rows are written, the transaction not yet committed
    committed,    // the rows are committed, the scan flag not yet cleared
    waitingForWriter, // another connection holds the write lock: a statement waits (on the thread that runs it)
};

/** What an import of a favourites file did; when it did not run it changed nothing. */
struct FavouritesImport {
    /** Why the file could not be imported (unreadable, another product's, a damaged entry). */
    std::optional<std::string> error;
    /** The library did not take the marks now: a scan of this process writes, or another program held the file
        past the short tries. */
    bool refused = false;
};

/** What giving preset files a favourite mark did; when it was refused it changed nothing. */
struct FileMarks {
    /** The presets whose rows took the mark. */
    std::vector<int64_t> marked;
    /** The files a running (or owed) scan has not stored yet: each gets the mark when a scan stores its row; a
        scan whose walk began after the mark was kept and did not store the file gives the mark up and names the
        file to the delegates (handleMarksNotTaken). */
    std::vector<std::string> owed;
    /** The files that are no preset of the library, nor one a scan will store: not marked. */
    std::vector<std::string> notMarked;
    /** The library did not take the marks now: a scan of this process writes, or another program held the file
        past the short tries (logged). */
    bool refused = false;
};

class Database {
public:
    class Impl;

    /** Opens (or creates) the SQLite file and prepares it (foreign keys off, synchronous 3, WAL); the lock file
        is the path + ".lock". [main] Throws the KT_Sqlite class of the failure (the one call that does). */
    explicit Database(const std::string& path);
    /** Stops a running scan and waits for it; releases the lock. [main] */
    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /** SQLite's file name of the main schema; empty for an in-memory database. [any] */
    const char* getFilePath() const;
    const KT_Sqlite::Database& getSqliteDatabase() const;
    const KT_Tags::Description& getTagsDescription() const;

    /** Makes the tables, brings the tags database up to date and loads it, takes the lock and starts a scan when
        recovery, changed tags, new tables or scanOnStartup ask for one. [main] True when this process took the
        lock; false when another process holds it, and for a repeated call (which only reloads the search
        lists). The tags database is tagsDatabasePath, or beside the tags file (its path with "db" added) when
        that is empty. A failure of the table and tags work is logged and leaves the state 1 (false). */
    bool open(const std::string& tagsPath, const std::string& mappingPath, bool profile, bool scanOnStartup,
              bool slowScan, const std::string& tagsDatabasePath = {});
    /** True when this process holds the lock file or takes it now. [main] */
    bool tryLock();
    /** Registers a root pair (unless its database root is registered): the files below the file-system root
        are stored below the database root. [main] Before open. */
    void addFolderMapping(const std::string& dbRoot, const std::string& fsRoot);

    int getState() const;
    /** In state 6 or 1 and with stored scan flag 0 or 3: stores flag 2, starts the worker and reports state 2.
        [main] True when started. A worker that cannot start leaves the database as it was (the stored flag, the
        state and the owed rescans) and is logged; the ticks try an owed rescan again after a wait that doubles
        with each such failure in a row. */
    bool startScan(bool profile, bool slowScan, bool skipFavouritesDump);
    /** True when the stored scan flag is 0 or 3. [main] */
    bool canStartScan() const;
    /** Starts a scan when the stored flag says the last one was interrupted (3). [main] */
    bool resumeInterruptedScan(bool profile, bool slowScan);
    /** Asks a running scan to stop and waits for it. [main] */
    void stopScan();
    /** Holds the database while another component writes preset files: stored flag 2, state 2. [main] False,
        the state unchanged, while a scan runs or when the flag cannot be stored. */
    bool markScanPending();
    /** Stored flag 0, state 6. [main] */
    void clearScanPending();
    /** 0 when a scan starts, the share of the files parsed during it, 1 when it completed. [any] */
    float getScanProgress() const;
    /** Set when a scan failed; read and cleared by the preset manager view. [main] */
    bool hasUpdateFailed() const;
    void clearUpdateFailed();

    /** Counts the stored change counter up (up to 10 attempts 10 ms apart). [main] */
    void incrementChangeCounter();
    /** Held around a write of the main thread made outside the handle (the search lists' rows): owned unless
        a scan's transaction is open in this process, and then the write is to be refused (it never waits for
        the scan, nor joins its transaction). Not to be held across delegate calls. [main] */
    std::unique_lock<std::mutex> lockOwnWrite();
    /** Whether another process changed the database since this one last looked. [main] False when it cannot
        be read. */
    bool checkForExternalChanges();

    /** Appends the delegate, tells it the last reported state and registers the database with its timer. [main] */
    void addDelegate(DatabaseUpdatesDelegate* delegate);
    /** Unregisters from its timer and removes it; the last one leaving stops a running scan. [main] */
    void removeDelegate(DatabaseUpdatesDelegate* delegate);
    /** Tells every delegate (of a copy of the list) that the database closes. [main] */
    void notifyDatabaseClosing();
    /** The stored searches, made by the first open (null before). [main] */
    std::shared_ptr<SavedSearches> getSavedSearches() const;
    std::shared_ptr<SearchHistory> getSearchHistory() const;
    /** Reloads both search lists from their tables, then tells every delegate. [main] */
    void reloadSearchLists();

    /** Tell every delegate; while a state report runs only the asking one. [main] */
    void notifyPresetsChanged(DatabaseUpdatesDelegate* asking);
    void notifyPresetListChanged(DatabaseUpdatesDelegate* asking);
    void notifyContentInstalled(DatabaseUpdatesDelegate* asking);
    /** Tell every delegate. [main] */
    void notifyPresetFoldersChanged(bool rebuilt);
    void notifyPresetTagChanged();
    void notifySearchListChanged();
    void notifySearchItemChanged();
    void notifyPresetMetaDataChanged(KT_PresetMetaDataType type);

    // Paths and lookups. Roots are matched by path elements.
    /** The database path of a file-system path; empty when no root holds it. [main] */
    std::string fsPathToDBPath(const std::string& path) const;
    /** The file-system path of a database path; empty when no root holds it. [main] */
    std::string dbPathToFSPath(const std::string& path) const;
    /** Every presetID with that name and the format of the file name's extension. [main] */
    std::vector<int64_t> findPresetIDs(const std::string& name, const std::string& fileOrExtension);
    /** The preset of that name (ASCII case ignored), format and folder (exact). [main] */
    std::optional<int64_t> findPresetID(const std::string& name, const std::string& fileOrExtension,
                                        const std::string& dbFolder);
    std::optional<int64_t> findPresetIDForFile(const std::string& fsPath);
    std::string getPresetPath(int64_t presetID);

    // Favourite marks (-1 none, 0 junk, 1 .. n-1); without a favourites category nothing changes.
    std::optional<int> getFavouriteMark(int64_t presetID);
    // The writes below return false when they were refused (a scan writes) or failed; the reason is logged.
    bool setFavouriteMark(int64_t presetID, int mark);
    bool copyFavouriteMark(int64_t source, int64_t target);
    /** Gives every file the mark (-1 removes it) in one transaction. A preset file without a row while a scan runs
        or is owed keeps its mark by path until a scan stores the row, which then takes it, or until a scan whose
        walk began after the mark was kept ends without storing the file: then it is named to the delegates as not
        marked. [main] */
    FileMarks setFavouriteMarkForFiles(const std::vector<std::string>& fsPaths, int mark);
    /** Removes every row of the marks; without a list marks 1 .. n-1 (junk stays). */
    bool clearFavourites(const std::optional<std::vector<int>>& marks = std::nullopt);

    // Category tags and meta data.
    bool hasTag(int64_t presetID, int64_t tagID);
    /** Adds the tag unless present; refuses -1 and an eleventh tag of the sub-categories of "Categories". */
    bool addTag(int64_t presetID, int64_t tagID);
    /** Whether the tag is one of the sub-categories of "Categories" and the preset holds ten of them already:
        the one refusal of addTag that is no write the library did not take. [main] */
    bool categoryTagsFull(int64_t presetID, int64_t tagID);
    bool removeTag(int64_t presetID, int64_t tagID);
    bool removeTagsInRange(int64_t presetID, int64_t first, int64_t last);
    int64_t countCategoryTags(int64_t presetID);
    /** Null when it cannot be read. */
    std::unique_ptr<MetaData> getMetaData(int64_t presetID);
    bool setMetaData(int64_t presetID, KT_PresetMetaDataType type, const std::string& value);
    /** Renames an author (type 1) or bank (type 7) value in every preset. */
    bool updateBankName(KT_PresetMetaDataType type, const std::string& oldValue, const std::string& newValue);

    // Records.
    /** Reads a file into the database (under presetID when usePresetID, else a new one) and tells the
        delegates; none for a skipped file or a refused write (a scan writes: the next scan reads the file),
        -1 when SQLite refused the row. [main] */
    std::optional<int64_t> addPreset(const std::string& fsPath, int64_t presetID, bool usePresetID);
    /** Reads folder/name+extension under a new presetID without telling anyone. [main] */
    std::optional<int64_t> addPresetFile(const std::string& folder, const std::string& name,
                                         const std::string& extension);
    void addPresetsInFolder(const std::string& folder);
    /** Deletes the row (keeping the marks when asked) and reads the file again under the same presetID, in one
        transaction; none when refused or failed (the next scan reads the file). */
    std::optional<int64_t> rescanPreset(int64_t presetID, const std::string& fsPath, bool keepFavourites);
    /** In one transaction: re-reads the known changed files and adds the new ones; progress after each. */
    bool rescanPresetFiles(const std::vector<std::string>& changed, const std::vector<std::string>& added,
                           const std::function<void(int, int)>& progress);
    bool deletePreset(int64_t presetID, bool keepFavourites);
    bool renamePreset(int64_t presetID, const std::string& name);
    bool setPresetPath(int64_t presetID, const std::string& dbFolder);

    // The favourites exchange file.
    /** Writes the presets of the mark (without one: marks 1 .. n-1) as a favourites file, replacing the file
        whole. [main] The error text, logged too, when it could not be written. */
    std::optional<std::string> writeFavouritesFile(const std::string& path, const std::string& manufacturer,
                                                   const std::string& mainProduct, const std::string& subProduct,
                                                   std::optional<int> mark = std::nullopt);
    /** Checks that the file belongs to the product and gives its listed presets their marks (readMark's
        presets the applyMark when both are given), after clearing the marks it replaces when asked (applyMark,
        or every mark but junk without one), all in one transaction. [main] Nothing changed when it did not run:
        the error text for the file, refused when the library did not take the marks now (logged). */
    FavouritesImport readFavouritesFile(const std::string& path, const std::string& manufacturer,
                                        const std::string& mainProduct, const std::string& subProduct,
                                        std::optional<int> readMark = std::nullopt,
                                        std::optional<int> applyMark = std::nullopt, bool replace = false);

    // Queries (statements of KT_PresetQueries.h and conditions of the folders). A failing statement is logged
    // and gives nothing (the rows read so far for the string lists).
    std::vector<std::unique_ptr<PresetRecord>> queryPresets(const std::string& sql, const RecordOrder& order = {});
    std::vector<std::unique_ptr<PresetRecord>> queryPresetsWithBindings(const std::string& sql,
                                                                        const std::vector<std::string>& bindings,
                                                                        const RecordOrder& order = {});
    /** Column 0 of the first row; 0 without a row or for NULL. */
    int64_t queryCount(const std::string& sql);
    int64_t queryCountWithBindings(const std::string& sql, const std::vector<std::string>& bindings);
    /** Column 0 of every row; a failure is logged and gives the rows read so far. */
    std::vector<std::string> queryStrings(const std::string& sql);
    std::vector<std::string> queryStringsWithBindings(const std::string& sql, const std::vector<std::string>& bindings);
    /** The record of one preset with its mark, or none. */
    std::unique_ptr<PresetRecord> getPreset(int64_t presetID);

    // Folders.
    /** Rewrites the path of every preset in or below the old folder, in one transaction. [main] */
    bool moveFolder(const std::string& oldFolder, const std::string& newFolder, bool rebuildFolderCache);
    /** Deletes the presets, tag rows and folder-cache rows in or below the folder, then reloads the trees. [main] */
    bool removeFolder(const std::string& folder);
    /** Walks the roots into a new folder tree and stores it as the folder cache. [main] The tree is shown even
        when it could not be stored (false). */
    bool rebuildFolderCache();
    bool refreshFolders();
    /** Whether the tree of the last walk has a folder of that file-system path. [main] */
    bool containsFolder(const std::string& path);
    bool hasCachedFolderTree() const;
    const DirCache& getCachedFolderTree() const;
    bool hasScannedFolderTree() const;
    const DirCache& getScannedFolderTree() const;

    /** Called at each stage a scan reaches, on the scan's thread (a wait for another writer on the waiting
        thread, the opening's included); for tests that stop a scan there. */
    void setScanStageHook(void (*hook)(ScanStage stage, void* context), void* context);

    Impl& impl() { return *mImpl; }

private:
    std::unique_ptr<Impl> mImpl;
};

} // namespace KT_Presets
