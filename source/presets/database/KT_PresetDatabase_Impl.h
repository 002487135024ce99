#pragma once
// The preset database's implementation: connection, root folders, tags,
// lock file, state, delegates, the scan worker and its folder trees.

#include "KT_DirCache.h"
#include "KT_FileLock.h"
#include "KT_FilesystemObserver.h"
#include "KT_Log.h"
#include "KT_PresetMetaData.h"
#include "KT_PresetQueries.h"
#include "KT_PresetDatabase.h"
#include "KT_Sqlite.h"
#include "KT_Tags.h"
#include "KT_TimerClient.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <initializer_list>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace KT_Presets {

/** One preset file collected by the walk. */
struct PresetScanItem {
    int format = 1;
    std::string fsPath;
    std::string dbFolder;
    int64_t modified = 0;
    /** The file's size and modification time in nanoseconds, stored with the row: the start-up scan re-reads
        only files whose pair changed. */
    int64_t size = 0;
    int64_t mtime = 0;
    /** Set when its row already holds the file as walked: neither read nor written, its row kept. */
    bool unchanged = false;
    std::string author;
    std::string description;
    std::string usage;
    std::string bank;
    std::vector<int64_t> tagIDs;
};

/** One preset file as it would be stored: its name, format and collected meta data. */
struct ReadPreset {
    std::string name;
    int format = 0;
    PresetScanItem item;
};

/** Compares stored preset rows with what their files give, on one connection, its statements prepared once. */
class RowComparison {
public:
    explicit RowComparison(const KT_Sqlite::Database& connection);
    /** Whether the stored row of presetID holds exactly what the file gives: name, format, folder, times, size,
        texts and category tags. */
    bool matches(int64_t presetID, const std::string& name, const PresetScanItem& item);

private:
    KT_Sqlite::Statement mRow;
    KT_Sqlite::Statement mTags;
    std::vector<int64_t> mStored;
    std::vector<int64_t> mFromFile;
};

/** Takes a preset file's modification times and size from its status. */
void takeFileStatus(PresetScanItem& item, const struct stat& info);

/** Reads one row of the record columns (presetID, name, path, format, mark) into a record. */
std::unique_ptr<PresetRecord> readPresetRecord(const KT_Sqlite::Statement& row, const Database::Impl& impl);

/** Whether a scan's walk stores a file of this name: a preset format's extension, no resource fork, not
    "default.z2i" (its size is looked at apart). */
bool isStoredPresetName(const std::string& path);

/** Joins database paths: no doubled separator, none added before a part that starts with "/". */
std::string joinDBPath(const std::string& base, const std::string& part);

/** Whether the calling thread is the scan worker. [any] */
bool onScanWorker();

/** Logs "ERROR: preset database <call>: <what>". [any] */
void logCallFailure(const char* call, const char* what) noexcept;

/** Runs the work of a public call of the database: an exception is logged with the call's name and gives the
    result type's empty value (false, none, 0, an empty text or list, null), so none leaves the call. [any] */
template <class F>
auto guarded(const char* call, F&& work) noexcept -> decltype(work())
{
    using Result = decltype(work());
    try {
        return work();
    } catch (...) {
        logCallFailure(call, KT_STD::currentExceptionText());
    }
    if constexpr (!std::is_void_v<Result>)
        return Result {};
}

class Database::Impl : public KT_TimerClient, public KT_FilesystemObserver::Listener {
public:
    Impl(Database* owner, const std::string& path);
    ~Impl() override;

    bool open(const std::string& tagsPath, const std::string& mappingPath, bool profile, bool scanOnStartup,
              bool slowScan, const std::string& tagsDatabasePath = {});
    /** 0 created, 1 an old version was rebuilt, 2 current (the opening counted). */
    int createGlobals();
    void createScanTables();
    /** Brings the tables of an older file to the current shape: missing columns added, missing or reshaped
        indexes made again. Rows, marks and tags stay. False when a column could not be added (the next scan
        tries again before it writes). */
    bool upgradeScanTables();
    /** The connection of the calling thread: the scan worker's own (one for a file; an in-memory database has
        only the one), else the main thread's. [any] */
    const KT_Sqlite::Database& db() const;
    /** Opens the scan worker's connection to the file for a scan, with the main connection's settings and the
        tags database attached. [worker] Throws the KT_Sqlite class of a failure. */
    void openScanConnection();
    /** Closes it when the scan ends: its page cache and statements are not kept between scans. [worker] */
    void closeScanConnection() noexcept;
    /** Each connection's busy handler: on any thread but the scan worker waits for another connection's write
        transaction kWriterTries times, then gives the statement its busy error. On the scan worker it gives the
        error at once: the worker waits outside SQLite (writeWaitingForWriter), with the own-writes lock free. */
    static int waitForWriter(void* context, int attempts);
    /** One pause of a wait for another connection's writer, after the given count of tries: reported as the
        stage, then min(attempts + 1, 20) ms. */
    void pauseForWriter(int attempts);
    /** Runs a write; on the scan worker a busy error (another connection writes the file) is waited for out
        here, kScanWriterTries times or until the scan is asked to stop, then thrown. Elsewhere the write runs
        once (the busy handler waited already). The write must be safe to run again after a busy error: one
        statement, or a whole transaction. [any] */
    void writeWaitingForWriter(const std::function<void()>& write);
    /** A write transaction of the scan worker on its connection. It takes the file's write lock at its start,
        so its wait for another connection's writer comes before anything is written and is made without the
        own-writes lock; from then on it holds the own-writes lock, so a main-thread write is refused at once
        instead of waiting for it (or, on an in-memory database's one connection, joining it). Throws the busy
        error when the wait ran out. */
    class ScanTransaction {
    public:
        explicit ScanTransaction(Impl& impl);
        void commit() { mTransaction->commit(); }

    private:
        // Declared first, released last: the transaction ends before another write may start.
        std::unique_lock<std::mutex> mOwnWrites;
        std::optional<KT_Sqlite::Transaction> mTransaction;
    };
    /** Held around every write of the main thread: granted unless a scan's transaction is open in this process,
        in which case the write is refused at once and the refusal logged as what was not changed. Always
        granted on the scan worker (its transactions hold the lock already). [any] */
    class OwnWrite {
    public:
        OwnWrite(Impl& impl, const char* what);
        ~OwnWrite();
        OwnWrite(const OwnWrite&) = delete;
        OwnWrite& operator=(const OwnWrite&) = delete;
        explicit operator bool() const { return mGranted; }

    private:
        std::unique_lock<std::mutex> mLock;
        bool mGranted = true;
        bool mCounted = false;
    };
    bool restoreFolderCache(bool profile);
    /** The stored scan flag: 1, 2 or 3 as stored, 0 otherwise; 1 when it cannot be read. */
    int getScanState() const;
    bool isTagsDatabaseInSync() const;
    /** Reports the current state to the delegates unless it was the last one reported. [main] */
    void notifyStateChanged();
    /** Reports the state to the delegates unless it was the last one reported. [main] */
    void reportState(int state);
    /** Reloads the search lists (when made) and tells every delegate that they changed. */
    void reloadSearchLists();
    /** The editor's timer: tickOnce, with any exception logged. [main] */
    bool tick() override;
    /** Takes a walk handed over, follows the stored scan flag, reports a changed state. [main] */
    void tickOnce();
    /** retry: a try of an owed rescan after a refused one: it does not wait for another program's writer (the
        next tick tries again) and does not log its refusal again. */
    bool startScan(bool profile, bool slowScan, bool skipFavouritesDump, bool retry = false);
    void stopScan();
    /** Stores the flag 3 of an aborted scan whose worker found the file held by another writer. [main] */
    void storeOwedAbortFlag();
    bool markScanPending();
    void clearScanPending();
    void incrementChangeCounter();
    bool checkForExternalChanges();
    bool tryLock();

    // File-system events. Inotify reports this process's own saves, renames and deletions too, so every report
    // brings the rows in line with the disk and writes nothing when they agree already.
    void itemCreated(const boost::filesystem::path& path, int kind) override;
    void itemRemoved(const boost::filesystem::path& path, int kind) override;
    void itemModified(const boost::filesystem::path& path, int kind) override;
    void itemRenamed(const boost::filesystem::path& oldPath, const boost::filesystem::path& newPath, int kind) override;
    void itemMoved(const boost::filesystem::path& oldPath, const boost::filesystem::path& newPath, int kind) override;
    void eventsBegin() override;
    void eventsEnd(bool inconclusive) override;
    /** Whether reports may change the rows: this process holds the lock; logs and marks a rescan when the
        database is not ready. */
    bool acceptsReport(const std::string& blockedLine);
    /** Adds a preset file without a row, re-reads one whose row differs (marks kept); nothing when equal. */
    void syncPresetFile(const std::string& path);
    /** Whether the stored row of presetID holds exactly what the file gives. */
    bool rowMatches(int64_t presetID, const ReadPreset& read);
    /** A renamed (moved false) or moved file or folder: its rows follow it. */
    void relocate(const boost::filesystem::path& oldPath, const boost::filesystem::path& newPath, int kind, bool moved);
    /** Whether the file is a preset by its type. */
    bool isPresetFile(const std::string& path) const;
    /** In state 6 with no scan ending and a rescan owed: at its first try after blocked reports rebuilds the
        folders and tells the delegates, then starts the owed rescan. Called on every tick, so a rescan refused
        (the file held by another program, a scan still ending) is tried again; after a worker thread that could
        not start, only once the ticks of its wait have passed. */
    void catchUpBlockedReports();
    /** Starts the owed rescan: the full one when owed (it adds new folders' files too), else the one that adds.
        What did not start stays owed. */
    bool startOwedScan();
    bool holdsLock() const { return mInMemory || mLock.isLocked(); }
    /** Lets the observer follow the folders again (links made or removed since). */
    void updateObserver();

    void addFolderMapping(const std::string& dbRoot, const std::string& fsRoot);
    void addDelegate(DatabaseUpdatesDelegate* delegate);
    void removeDelegate(DatabaseUpdatesDelegate* delegate);
    void notifyDatabaseClosing();

    // The scan (worker thread).
    /** What a scan writes: changedOnly re-reads only the files whose size or modification time changed (the
        start-up scan of a library read before); all re-reads every file; addOnly reads only files without a row
        and removes none (after folders were created). */
    enum class ScanWrite { changedOnly, all, addOnly };
    bool scanDirectories(int origin, bool profile, bool slowScan, bool keepRows, bool changedOnly = false);
    /** Compares the walked files with the stored rows by folder, name and format (and, for changedOnly, size
        and modification time), reads what is to be written and writes the differences in one transaction. A
        stored preset keeps its presetID and favourite marks; its category tags come from its file. The rows
        are compared again inside the transaction with the disk as it is then: a row the main thread wrote
        meanwhile whose file is there stays, a walked file gone since is not written, and one changed since it
        was read is read again. The marks kept for files without a row are settled in the same transaction
        (settleKeptMarks). False after a failure (rolled back) or an abort; changed tells whether a row changed. */
    bool writeScanRows(ScanWrite mode, bool profile, bool slowScan, std::chrono::steady_clock::time_point start,
                       int64_t keptBeforeWalk, bool& changed);
    bool scanDirectory(DirCache& parent, const std::string& directory, const std::string& dbPath,
                       const std::string& dbRoot, bool collectFiles, const DirCache& loopRoot);
    void collectPresetFile(const std::string& file, const std::string& dbFolder);
    void scanPresetFiles(std::vector<PresetScanItem>& items, bool profile);
    /** Reads one file's meta data into the item again, with the file status just taken; false when the file
        is empty. */
    bool rereadPresetFile(PresetScanItem& item, const struct stat& info);
    /** The walk's folder tree, handed over by the scan worker, becomes the scanned tree unless a folder walk of
        the main thread began after it. [main] */
    void takeWalkedTree();
    void printStatistics();
    void printCount(const char* prefix, const char* label, const char* sql);

    // Favourite marks across rescans.
    bool dumpFavourites(bool profile);
    void restoreFavourites(bool profile);
    /** The number of favourite marks of the tag definitions (junk included). */
    int64_t favouriteMarkCount() const;
    /** The newest mark kept for a file without a row (0 without one); read when a scan's walk begins. [worker] */
    int64_t lastKeptMark() const;
    /** Inside the scan's transaction: gives each kept mark to the row of its file, when there is one now, and
        gives up the marks kept before this scan's walk began whose file it did not store; those files are
        returned, for the user to be told. Marks kept since wait for the next scan. Sets given when a mark went to
        a row. Throws the KT_Sqlite class of a failure. [worker] */
    std::vector<std::string> settleKeptMarks(int64_t keptBeforeWalk, bool& given);
    /** Hands the files of marks given up by a committed scan to the main thread. [worker] */
    void handOverMarksGivenUp(std::vector<std::string> files);
    /** Logs the marks given up and names their files to the first delegate that tells the user. [main] */
    void reportMarksGivenUp();
    void cleanFavouritesDump(bool profile);
    void importLegacyFavourites(const std::string& path, int mark, bool profile);

    // Paths.
    const std::pair<std::string, std::string>* rootFor(const std::string& path, bool byFSRoot, std::string& rest) const;
    std::string fsPathToDBPath(const std::string& path) const;
    std::string dbPathToFSPath(const std::string& path) const;
    std::string findFSRootForDBPath(const std::string& dbPath) const;
    std::string findDBRootForDBPath(const std::string& dbPath) const;
    /** The main database file's stem without its last eight characters (a "_Presets" suffix): the product
        hint for telling file types apart. Empty for an in-memory database or a shorter stem. */
    std::string productNameFromDatabaseFile() const;

    // Lookups.
    std::vector<int64_t> findPresetIDs(const std::string& name, const std::string& fileOrExtension);
    std::optional<int64_t> findPresetID(const std::string& name, const std::string& fileOrExtension,
                                        const std::string& dbFolder);
    std::optional<int64_t> findPresetIDForFile(const std::string& fsPath);
    std::string getPresetPath(int64_t presetID);

    // Marks and tags.
    const KT_Tags::TagGroup* favouritesCategory() const;
    std::optional<int> getFavouriteMark(int64_t presetID);
    bool setFavouriteMark(int64_t presetID, int mark);
    /** The statements of setFavouriteMark, inside a transaction the caller holds; false when nothing changed.
        Throws the KT_Sqlite class of a failure. */
    bool writeFavouriteMark(const KT_Tags::TagGroup& favourites, int64_t presetID, int mark);
    bool copyFavouriteMark(int64_t source, int64_t target);
    FileMarks setFavouriteMarkForFiles(const std::vector<std::string>& fsPaths, int mark);
    /** Runs a change of favourite marks on the main thread in one immediate transaction under the own-writes lock,
        telling it whether a scan will store the rows of preset files that have none (the marks of those are
        then kept, oweFavouriteMark); the change answers whether it kept a mark, and a scan that adds files is
        then owed, whose walk begins after the marks were kept. False, nothing changed, when a scan of this
        process writes (logged). A failure of the change or the transaction is thrown, the transaction rolled
        back. */
    bool changeMarks(const std::function<bool(bool owing)>& change);
    /** Whether a scan (of this process or another) runs or is owed: a preset file without a row gets one from it. */
    bool scanWillStoreRows() const;
    /** Keeps the mark of a preset file that has no row yet by path in main.keptMarks (-1 drops a kept one), where
        the scan that stores the row gives it (settleKeptMarks). Inside a transaction the caller holds. False when
        the file is no preset file below a root that a walk would store. Throws the KT_Sqlite class of a failure. */
    bool oweFavouriteMark(const std::string& fsPath, int mark);
    bool clearFavourites(const std::optional<std::vector<int>>& marks);
    /** The statements of clearFavourites, inside a transaction the caller holds: the marks kept for presets a scan
        has not stored yet go too. Throws as above. */
    void deleteFavourites(const std::optional<std::vector<int>>& marks);
    bool hasTag(int64_t presetID, int64_t tagID);
    bool addTag(int64_t presetID, int64_t tagID);
    bool categoryTagsFull(int64_t presetID, int64_t tagID);
    bool removeTag(int64_t presetID, int64_t tagID);
    bool removeTagsInRange(int64_t presetID, int64_t first, int64_t last);
    /** One bound change of the tag map (the values go to the placeholders in order); counts as a change. */
    bool runTagMapChange(const char* sql, std::initializer_list<int64_t> values);
    int64_t countCategoryTags(int64_t presetID);
    std::unique_ptr<MetaData> getMetaData(int64_t presetID);
    bool updateBankName(KT_PresetMetaDataType type, const std::string& oldValue, const std::string& newValue);

    // Records.
    bool deletePreset(int64_t presetID, bool keepFavourites);
    bool deletePresetRows(int64_t presetID, bool keepFavourites);
    /** Deletes the row (marks kept when asked) and reads the file again under the same presetID, in one
        transaction. */
    std::optional<int64_t> rescanPreset(int64_t presetID, const std::string& fsPath, bool keepFavourites);
    bool renamePreset(int64_t presetID, const std::string& name);
    bool setPresetPath(int64_t presetID, const std::string& path);
    bool setMetaData(int64_t presetID, KT_PresetMetaDataType type, const std::string& value);
    /** One bound update of the presets table (the values go to the placeholders in order); counts as a change.
        [main] False when refused or failed (logged). */
    bool runPresetUpdate(const std::string& sql, const std::vector<std::string>& texts, int64_t presetID);
    std::optional<int64_t> addPresetFile(const std::string& folder, const std::string& name, const std::string& extension);
    std::optional<int64_t> addPreset(const std::string& fsPath, int64_t presetID, bool usePresetID);
    void addPresetsInFolder(const std::string& folder);

    // Single files.
    /** The file as scanPresetFile would store it; none for a skipped file. Throws when it cannot be read. */
    std::optional<ReadPreset> readPresetFile(const std::string& file, const std::string& dbRoot,
                                             const std::string& fsRoot);
    std::optional<int64_t> scanPresetFile(const std::string& file, const std::string& dbRoot, const std::string& fsRoot,
                                          int64_t presetID, bool usePresetID, bool chooseNewID);
    int64_t savePreset(const std::string& name, const PresetScanItem& item, std::optional<int64_t> presetID,
                       bool chooseNewID);
    /** Inserts the row of a preset under the ID; the step's result code. [any] SQLite failures throw. */
    int insertPresetRow(int64_t presetID, const std::string& name, const PresetScanItem& item);
    bool tagsNoCheck(int64_t presetID, const std::vector<int64_t>& tagIDs);
    std::optional<int64_t> scanFileInRoot(const std::string& file, int64_t presetID, bool usePresetID);
    bool rescanPresetFiles(const std::vector<std::string>& changed, const std::vector<std::string>& added,
                           const std::function<void(int, int)>& progress);
    void notifyPresets(DatabaseUpdatesDelegate* asking);
    /** Every delegate, or only the asking one while a state report runs. */
    std::vector<DatabaseUpdatesDelegate*> notificationTargets(DatabaseUpdatesDelegate* asking) const;

    // The favourites exchange file.
    std::optional<std::string> writeFavouritesFile(const std::string& path, const std::string& manufacturer,
                                                   const std::string& mainProduct, const std::string& subProduct,
                                                   std::optional<int> mark);
    FavouritesImport readFavouritesFile(const std::string& path, const std::string& manufacturer,
                                        const std::string& mainProduct, const std::string& subProduct,
                                        std::optional<int> readMark, std::optional<int> applyMark, bool replace);

    // Queries and folders.
    std::vector<std::unique_ptr<PresetRecord>> queryPresetsWithBindings(const std::string& sql,
                                                                        const std::vector<std::string>& bindings,
                                                                        const RecordOrder& order);
    int64_t queryCountWithBindings(const std::string& sql, const std::vector<std::string>& bindings);
    std::vector<std::string> queryStringsWithBindings(const std::string& sql, const std::vector<std::string>& bindings);
    std::unique_ptr<PresetRecord> getPreset(int64_t presetID);
    std::vector<std::string> selectFolderPaths(const std::string& folder);
    bool moveFolder(const std::string& oldFolder, const std::string& newFolder, bool rebuild);
    bool removeFolder(const std::string& folder);
    bool rebuildFolderCache();
    bool containsFolder(const std::string& path);
    void reloadFolderTrees();

    /** Seconds since the opening (or the start of the current scan). */
    double secondsSinceOpening() const;
    /** The opening time when profiling, for the folder cache's timing lines. */
    ProfileBase profileBase(bool profile) const;
    void reportStage(ScanStage stage);

    Database* mOwner;
    // The main thread's connection; the scan worker's own (a file's second connection, open while a scan runs)
    // with its row insert. WAL: the main connection reads the last commit while the worker writes.
    KT_Sqlite::Database mDatabase;
    std::optional<KT_Sqlite::Database> mScanDatabase;
    std::unique_ptr<KT_Sqlite::CachedStatement> mScanInsertPreset;
    std::vector<std::pair<std::string, std::string>> mRoots; // (database root, file-system root)
    KT_Tags::Description mTags;
    KT_FileLock mLock;
    bool mInMemory = false;
    std::atomic<int> mState { 0 };
    int mLastReportedState = 5;
    bool mNotifying = false;
    std::atomic<int64_t> mNextPresetID { 0 };
    std::vector<DatabaseUpdatesDelegate*> mDelegates;
    std::shared_ptr<SearchHistory> mSearchHistory;
    std::shared_ptr<SavedSearches> mSavedSearches;
    // The frequent statements, prepared on first use: a preset row's insert, a preset record with its mark,
    // a preset's meta-data columns, a preset's tag IDs.
    KT_Sqlite::CachedStatement mInsertPreset;
    KT_Sqlite::CachedStatement mSelectPreset;
    KT_Sqlite::CachedStatement mSelectMetaData;
    KT_Sqlite::CachedStatement mSelectTagIDs;
    // Counted up by the scan worker too.
    std::atomic<int64_t> mLastSeenChangeCount { 0 };
    std::thread mScanThread;
    /** Starts the scan worker's thread; throws std::system_error when it cannot, as std::thread does. Tests put
        in one that fails. */
    std::function<std::thread(std::function<void()>)> mStartThread
        = [](std::function<void()> body) { return std::thread(std::move(body)); };
    // What the held worker is told: run the scan, or end.
    std::promise<bool> mWorkerGo;
    // Worker threads that could not be made, in a row, and the ticks left before the next try of an owed scan.
    int mWorkerStartFailures = 0;
    int mTicksBeforeWorkerRetry = 0;
    static constexpr int kFirstWorkerRetryTicks = 2;
    static constexpr int kLastWorkerRetryTicks = 512;
    std::unique_ptr<KT_FilesystemObserver::FSEventObserver> mObserver;
    // Main thread only: the trees the browser reads. The worker hands its walk over through mWalkedTree.
    DirCache mCachedTree = DirCache::makeRoot();
    bool mCachedTreeValid = false;
    DirCache mScannedTree = DirCache::makeRoot();
    bool mScannedTreeValid = false;
    std::optional<DirCache> mWalkedTree; // guarded by mMutex
    // The files of kept marks a committed scan gave up, for the main thread to tell (guarded by mMutex).
    std::vector<std::string> mMarksGivenUp;
    // The main thread's folder walks, counted when each begins: a walk of the worker that began before one of
    // them is older than the tree the browser has, so it is neither stored nor handed over.
    std::atomic<uint64_t> mMainFolderWalks { 0 };
    uint64_t mWalkedTreeFrom = 0; // guarded by mMutex: mMainFolderWalks when the handed-over walk began
    std::vector<PresetScanItem> mItems;  // the scan worker's
    std::atomic<float> mScanProgress { 0.0f };
    std::atomic<bool> mScanning { false };
    std::atomic<bool> mAbortScan { false };
    std::atomic<bool> mUpdateFailed { false };
    std::atomic<bool> mAbortFlagOwed { false };
    bool mEventBatchOpen = false;
    // What the current batch of file-system events changed; a rescan owed to blocked reports.
    bool mPresetsChanged = false;
    bool mPresetListChanged = false;
    bool mFoldersChanged = false;
    bool mRescanAfterBatch = false;
    // Rescans owed, each until a scan has started for it: a full one (reports blocked, a store refused while the
    // database was busy) and one that adds the files of folders made since. After a refused try the ticks try
    // again without waiting for another program's writer.
    bool mRescanPending = false;
    bool mAddScanPending = false;
    bool mOwedScanRefused = false;
    // Set on the main thread around a try that must not wait: its statements get their busy error at once.
    std::atomic<bool> mWriterWaitOff { false };
    // Held only to hand the walked tree over: never across a statement or a wait.
    std::mutex mMutex;
    // The own-writes lock: held by the scan worker's open transactions and by the main thread's writes, which
    // try it and are refused while a scan writes.
    std::mutex mTransactionMutex;
    std::chrono::steady_clock::time_point mTimeBase = std::chrono::steady_clock::now();
    // Another process's scan writes its rows in one transaction. The scan worker waits for it up to about ten
    // seconds (outside SQLite); every other thread (the host's main thread: search lists,
    // favourites, the opening's upgrade) about a fifth of a second, after which its statement fails and says so,
    // so the host never freezes on another process. Try n sleeps min(n + 1, 20) ms.
    static constexpr int kWriterTries = 20;
    static constexpr int kScanWriterTries = 510;
    // Cleared when the opening could not add the stored columns; the scan adds them before its first write.
    std::atomic<bool> mTablesUpgraded { true };
    void (*mStageHook)(ScanStage, void*) = nullptr;
    void* mStageContext = nullptr;

private:
    /** Starts the scan worker's thread held before its first step (mScanning set): the caller stores the scan
        flag, then lets it go or ends it (releaseWorker). False, with the reason, when no thread could be made:
        nothing is changed but the wait before the ticks try again, which doubles with each failure in a row. */
    bool startHeldWorker(int origin, bool profile, bool slowScan, bool keepRows, bool changedOnly,
                         std::string& failure);
    /** Lets the held worker run its scan, or (run false) end at once: then it is joined and mScanning cleared. */
    void releaseWorker(bool run);
    void runWorker(int origin, bool profile, bool slowScan, bool keepRows, bool changedOnly);
    /** Ends a scan that was aborted or failed: stored flag 3, state 6, not scanning. */
    void finishAborted();
};

} // namespace KT_Presets
