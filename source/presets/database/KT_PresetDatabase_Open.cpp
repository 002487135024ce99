#include "KT_FavouritesFile.h"
#include "KT_Log.h"
#include "KT_PresetDatabase_Impl.h"
#include "KT_PrintToFileOrLog.h"
#include "KT_ScopeExit.h"
#include "KT_SearchList.h"
#include "KT_ThreadName.h"

#include <algorithm>
#include <filesystem>

namespace KT_Presets {

namespace {

// Set on the scan worker: its statements may wait longer for another connection's writer than any other thread's.
thread_local bool tScanWorker = false;
// The main thread's writes in progress, nested ones counted: the outermost holds the own-writes lock.
thread_local int tOwnWriteDepth = 0;

int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

constexpr const char* kInsertPreset = "INSERT INTO main.presets (presetID, name, format, path, last, author, desc, use, "
                                      "bank, size, mtime) VALUES(?, ?, ?, ?, ?,  ?, ?, ?,?, ?, ?);";
constexpr const char* kSelectPreset = "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM main.presets p LEFT JOIN "
                                      "tagMap m ON m.presetID = p.presetID AND m.tagID < 10000 WHERE p.presetID=?;";
constexpr const char* kSelectMetaData = "SELECT author, desc, use, bank FROM main.presets WHERE presetID=?;";
constexpr const char* kSelectTagIDs = "SELECT tagID FROM main.tagMap WHERE presetID=? ORDER BY tagID;";

constexpr const char* kCreateScanTables
    = "CREATE TABLE main.presets(presetID INTEGER PRIMARY KEY NOT NULL,name TEXT NOT NULL,format INT NOT NULL,"
      "path TEXT NOT NULL,last INT NOT NULL,author TEXT,desc TEXT,use TEXT,bank TEXT,size INT,mtime INT);"
      "CREATE TABLE main.tagMap(presetID INTEGER NOT NULL,tagID INTEGER NOT NULL);";

/** Columns added since the first layout; a file without them gets them on opening (NULL: read again once). */
constexpr const char* kAddedColumns[] = { "size", "mtime" };

struct IndexCheck {
    const char* name;
    const char* sql;
};
// The stored text of each index is compared with its definition: an index of an older shape is made again.
// idn serves the case-blind name lookups and the name order of the lists, idf the folder conditions, idp and
// idt the tag joins in both directions (each covering, so a join reads no table row).
constexpr IndexCheck kIndexes[] = {
    { "idi", "CREATE UNIQUE INDEX idi ON presets(presetID)" },
    { "idb", "CREATE INDEX idb ON presets(bank)" },
    { "idx", "CREATE INDEX idx ON presets(name, format, path)" },
    { "idn", "CREATE INDEX idn ON presets(name COLLATE NOCASE, format, path)" },
    { "idf", "CREATE INDEX idf ON presets(path)" },
    { "idp", "CREATE INDEX idp ON tagMap(presetID, tagID)" },
    { "idt", "CREATE INDEX idt ON tagMap(tagID, presetID)" },
};

} // namespace

std::string joinDBPath(const std::string& base, const std::string& part)
{
    std::string left = base;
    while (left.size() > 1 && left.back() == '/')
        left.pop_back();
    std::size_t start = 0;
    while (start < part.size() && part[start] == '/')
        ++start;
    const std::string right = part.substr(start);
    if (right.empty())
        return left;
    if (left.empty())
        return right;
    return left.back() == '/' ? left + right : left + "/" + right;
}

// ---------------------------------------------------------------------------------------------------------------
// Construction

Database::Impl::Impl(Database* owner, const std::string& path)
    : mOwner(owner)
    , mDatabase(path)
    , mLock(path + ".lock")
    // An in-memory database has no file to share: no lock file in the current folder, and this process holds it.
    , mInMemory(path.empty() || path == ":memory:")
    , mInsertPreset(mDatabase, kInsertPreset)
    , mSelectPreset(mDatabase, kSelectPreset)
    , mSelectMetaData(mDatabase, kSelectMetaData)
    , mSelectTagIDs(mDatabase, kSelectTagIDs)
{
    // The events of files dropped or created beside the presets tell favourites files by their header.
    registerFavouritesFileType();
    // Another process (a second host, a second instance's scan) may hold a write transaction: statements wait
    // for it instead of failing at once, so an opening upgrades its tables and a store is not lost.
    KT_Sqlite::setBusyHandler(mDatabase, &Impl::waitForWriter, this);
    KT_Sqlite::setForeignKeys(mDatabase, false);
    KT_Sqlite::setSynchronous(mDatabase, 3);
    if (KT_Sqlite::getJournalMode(mDatabase) != KT_Sqlite::kJournalWAL)
        KT_Sqlite::setJournalMode(mDatabase, KT_Sqlite::kJournalWAL);
}

Database::Impl::~Impl()
{
    if (mObserver) {
        mObserver->removeListener(this);
        mObserver.reset();
    }
    stopScan();
    if (mScanThread.joinable())
        mScanThread.join();
}

bool onScanWorker() { return tScanWorker; }

void logCallFailure(const char* call, const char* what) noexcept
{
    try {
        debugPrint(KT_LogLevel::error, "ERROR: preset database %s: %s", call, what);
    } catch (...) {
    }
}

const KT_Sqlite::Database& Database::Impl::db() const
{
    return tScanWorker && mScanDatabase ? *mScanDatabase : mDatabase;
}

void Database::Impl::openScanConnection()
{
    // An in-memory database is private to its one connection: there the worker shares it, and the own-writes
    // lock keeps the main thread's writes out of the worker's transactions.
    if (mInMemory || mScanDatabase)
        return;
    KT_Sqlite::Database connection(KT_Sqlite::databaseFileName(mDatabase, "main"));
    KT_Sqlite::setBusyHandler(connection, &Impl::waitForWriter, this);
    KT_Sqlite::setForeignKeys(connection, false);
    KT_Sqlite::setSynchronous(connection, 3);
    if (const std::string tags = KT_Sqlite::databaseFileName(mDatabase, "tagsDB"); !tags.empty())
        KT_Sqlite::attachDatabase(connection, tags, "tagsDB");
    mScanInsertPreset = std::make_unique<KT_Sqlite::CachedStatement>(connection, kInsertPreset);
    mScanDatabase.emplace(std::move(connection));
}

void Database::Impl::closeScanConnection() noexcept
{
    mScanInsertPreset.reset();
    mScanDatabase.reset();
}

void Database::Impl::updateObserver()
{
    if (!mObserver)
        return;
    try {
        mObserver->update();
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "ERROR: presets filesystem observer: %s", e.what());
    }
}

double Database::Impl::secondsSinceOpening() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - mTimeBase).count();
}

ProfileBase Database::Impl::profileBase(bool profile) const
{
    return profile ? ProfileBase(mTimeBase) : ProfileBase();
}

void Database::Impl::reportStage(ScanStage stage)
{
    if (mStageHook)
        mStageHook(stage, mStageContext);
}

int Database::Impl::waitForWriter(void* context, int attempts)
{
    auto* self = static_cast<Impl*>(context);
    if (tScanWorker || attempts >= kWriterTries || self->mWriterWaitOff)
        return 0;
    self->pauseForWriter(attempts);
    return 1;
}

void Database::Impl::pauseForWriter(int attempts)
{
    reportStage(ScanStage::waitingForWriter);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(attempts + 1, 20)));
}

void Database::Impl::writeWaitingForWriter(const std::function<void()>& write)
{
    if (!tScanWorker) {
        write();
        return;
    }
    for (int attempts = 0;; ++attempts) {
        try {
            write();
            return;
        } catch (const KT_Sqlite::exceptions::busy&) {
            // A closing host waits for the scan to stop: it does not wait out another program's writer too.
            if (attempts >= kScanWriterTries || mAbortScan)
                throw;
        }
        pauseForWriter(attempts);
    }
}

Database::Impl::ScanTransaction::ScanTransaction(Impl& impl)
{
    impl.writeWaitingForWriter([&] {
        // A main-thread write holds the lock for its own statements only (and their short tries).
        std::unique_lock<std::mutex> ownWrites(impl.mTransactionMutex);
        mTransaction.emplace(impl.db(), KT_Sqlite::Transaction::Begin::immediate);
        mOwnWrites = std::move(ownWrites);
    });
}

Database::Impl::OwnWrite::OwnWrite(Impl& impl, const char* what)
{
    if (tScanWorker)
        return;
    // A write made inside another one of the same thread (a moved folder's cache rebuild) has the lock already.
    if (tOwnWriteDepth > 0) {
        ++tOwnWriteDepth;
        mCounted = true;
        return;
    }
    mLock = std::unique_lock<std::mutex>(impl.mTransactionMutex, std::try_to_lock);
    mGranted = mLock.owns_lock();
    if (mGranted) {
        ++tOwnWriteDepth;
        mCounted = true;
    } else {
        printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: {} was not changed: a preset scan is writing the preset "
                                                      "database", what);
    }
}

Database::Impl::OwnWrite::~OwnWrite()
{
    if (mCounted)
        --tOwnWriteDepth;
}

// ---------------------------------------------------------------------------------------------------------------
// Tables

int Database::Impl::createGlobals()
{
    int result = 0;
    if (KT_Sqlite::tableExists(mDatabase, "main.globals", "table")) {
        const int64_t version = KT_Sqlite::queryInt64(mDatabase, "SELECT version FROM main.globals;");
        if (version > 8) {
            try {
                const int64_t count = KT_Sqlite::queryInt64(mDatabase, "SELECT count FROM main.globals;");
                KT_Sqlite::execute(mDatabase, "UPDATE main.globals SET lastUp=" + std::to_string(nowSeconds())
                                                  + ", count=" + std::to_string(count + 1) + ";");
            } catch (const KT_Sqlite::sqlite_exception& e) {
                debugPrint(KT_LogLevel::error, "could not create tables, error: %s\n", e.what());
            }
            return 2;
        }
        KT_Sqlite::execute(mDatabase, "DROP TABLE IF EXISTS main.globals;");
        if (version <= 2)
            KT_Sqlite::execute(mDatabase, "DROP TABLE IF EXISTS main.tags; DROP TABLE IF EXISTS main.tagGroups;");
        result = 1;
    }
    try {
        KT_Sqlite::execute(mDatabase, "CREATE TABLE main.globals(version INT NOT NULL,product TEXT NOT NULL,creation INT "
                                      "NOT NULL,lastUp INT,count INT,dbcc INT NOT NULL,scan INT NOT NULL,tagCreate INT "
                                      "NO NULL);");
        // The file path is bound: any path makes a valid row.
        KT_Sqlite::Statement row(mDatabase, "INSERT INTO main.globals(version, product, creation, lastUp, count, dbcc, "
                                            "scan, tagCreate) VALUES(9, ?, ?, ?, 1, 0, 1, 0);");
        row.bind(1, KT_Sqlite::databaseFileName(mDatabase, "main"));
        const int64_t now = nowSeconds();
        row.bind(2, now);
        row.bind(3, now);
        row.stepDone();
    } catch (const KT_Sqlite::sqlite_exception& e) {
        debugPrint(KT_LogLevel::error, "could not create tables, error: %s\n", e.what());
    }
    return result;
}

void Database::Impl::createScanTables()
{
    try {
        if (KT_Sqlite::tableExists(mDatabase, "main.presets", "table")) {
            const auto start = std::chrono::steady_clock::now();
            KT_Sqlite::execute(mDatabase,
                               "DROP TABLE IF EXISTS main.tagMap; DROP TABLE IF EXISTS main.search; DROP TABLE IF "
                               "EXISTS main.presets;");
            debugPrint("%.2f:%s in %.4f sec.", secondsSinceOpening(), "clean old scan tables",
                       std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        const auto start = std::chrono::steady_clock::now();
        KT_Sqlite::execute(mDatabase, kCreateScanTables);
        for (const IndexCheck& index : kIndexes)
            KT_Sqlite::execute(mDatabase, index.sql);
        debugPrint("%.2f:%s in %.4f sec.", secondsSinceOpening(), "database setup",
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    } catch (const KT_Sqlite::sqlite_exception& e) {
        debugPrint(KT_LogLevel::error, "could not create tables, error: %s\n", e.what());
        throw;
    }
}

bool Database::Impl::upgradeScanTables()
{
    bool upgraded = true;
    try {
        std::vector<std::string> columns;
        KT_Sqlite::Statement info(db(), "PRAGMA main.table_info(presets);");
        while (info.step() == KT_Sqlite::kRow)
            columns.push_back(info.getString(1));
        for (const char* column : kAddedColumns) {
            if (std::find(columns.begin(), columns.end(), column) != columns.end())
                continue;
            debugPrint("upgrading presets table: adding column %s.", column);
            KT_Sqlite::execute(db(), std::string("ALTER TABLE main.presets ADD COLUMN ") + column + " INT;");
        }
    } catch (const std::exception& e) {
        printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: could not upgrade the presets table. {}", e.what());
        upgraded = false;
    }
    for (const IndexCheck& index : kIndexes) {
        try {
            std::optional<std::string> stored;
            {
                // Finalized before a DROP: SQLite refuses to drop while a statement reads the schema.
                KT_Sqlite::Statement select(db(), "SELECT sql FROM main.sqlite_master WHERE type='index' AND name=?;");
                select.bind(1, index.name);
                if (select.step() == KT_Sqlite::kRow)
                    stored = select.isNull(0) ? std::string() : select.getString(0);
            }
            if (!stored) {
                debugPrint("WARNING: index %s didn't exist. Trying to create.", index.name);
            } else {
                if (*stored == index.sql)
                    continue;
                debugPrint("upgrading index %s to its current columns.", index.name);
                KT_Sqlite::execute(db(), std::string("DROP INDEX main.") + index.name + ";");
            }
            KT_Sqlite::execute(db(), index.sql);
        } catch (const std::exception& e) {
            printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: could not create index {}. {}", index.name, e.what());
        }
    }
    mTablesUpgraded = upgraded;
    return upgraded;
}

bool Database::Impl::restoreFolderCache(bool profile)
{
    try {
        if (!KT_Sqlite::tableExists(mDatabase, "dirCache", "table"))
            return false;
        KT_Sqlite::Statement first(mDatabase, "SELECT fsPath FROM main.dirCache WHERE level=0");
        if (first.step() == KT_Sqlite::kRow && first.getString(0) != "/") {
            // Written for another layout; the next folder-cache write fills it again.
            KT_Sqlite::execute(mDatabase, "DELETE FROM dirCache");
            return false;
        }
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
        return false;
    }
    mCachedTreeValid = false;
    const bool restored = DirCache::restore(mCachedTree, mDatabase, profileBase(profile));
    mCachedTreeValid = true;
    return restored;
}

int Database::Impl::getScanState() const
{
    try {
        const int64_t flag = KT_Sqlite::queryInt64(mDatabase, "SELECT scan FROM main.globals;");
        return flag >= 1 && flag <= 3 ? static_cast<int>(flag) : 0;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "sqlite exception: %s", e.what());
        return 1;
    }
}

bool Database::Impl::isTagsDatabaseInSync() const
{
    return KT_Sqlite::queryInt64(mDatabase, "SELECT creation FROM tagsDB.tagGlobals;")
        == KT_Sqlite::queryInt64(mDatabase, "SELECT tagCreate FROM main.globals;");
}

// ---------------------------------------------------------------------------------------------------------------
// Opening

bool Database::Impl::open(const std::string& tagsPath, const std::string& mappingPath, bool profile,
                          bool scanOnStartup, bool slowScan, const std::string& tagsDatabase)
{
    if (mState != 0) {
        reloadSearchLists();
        return false;
    }
    mTimeBase = std::chrono::steady_clock::now();
    mState = 1;
    const int origin = createGlobals();
    // The marks stay with their rows through every scan; only tables made again lose them, so only then are
    // they dumped (by path) for the scan to restore. A dump left by an interrupted scan is kept for the next.
    if (origin == 1)
        dumpFavourites(profile);
    bool newTables = false;
    if (origin == 2) {
        upgradeScanTables();
        if (mCachedTree.children.empty())
            restoreFolderCache(true);
    } else {
        createScanTables();
        newTables = true;
    }

    const std::string tagsDatabasePath = tagsDatabase.empty() ? tagsPath + "db" : tagsDatabase;
    KT_Tags::updateDatabase(tagsDatabasePath, tagsPath, mappingPath);
    KT_Sqlite::attachDatabase(mDatabase, tagsDatabasePath, "tagsDB");
    KT_Tags::Description fresh;
    mTags.moveFrom(fresh);
    KT_Tags::loadDatabase(mTags, mDatabase);

    if (!mSearchHistory) {
        mSearchHistory = std::make_shared<SearchHistory>(mOwner, 10);
        mSavedSearches = std::make_shared<SavedSearches>(mOwner);
    }

    if (!tryLock()) {
        const int flag = getScanState();
        mState = flag == 1 || flag == 3 ? 5 : 4;
        return false;
    }

    if (KT_Sqlite::tableExists(mDatabase, "main.globals", "table"))
        KT_Sqlite::execute(mDatabase, "UPDATE main.globals SET dbcc = 0;");
    mLastSeenChangeCount = 0;
    int next = 2;
    // A library scanned completely before with the same tags is only compared with the disk at start-up.
    bool changedOnly = false;
    const int flag = getScanState();
    if (flag == 1 && newTables) {
        // The globals row this opening made holds flag 1 from its creation: a first scan, not a crash. A file
        // that does not exist before the first session (the host's scans never open the database) comes here.
        debugPrint("Preset database %s: scanning every preset...", origin == 0 ? "created" : "rebuilt for this version");
    } else if (flag == 1 || flag == 2) {
        debugPrint(KT_LogLevel::warning, "ALERT! Recovering database from crash or misbehaving host...");
    } else if (flag == 3) {
        debugPrint("Recovering database from quitting while scanning...");
    } else if (isTagsDatabaseInSync()) {
        if (!newTables && !scanOnStartup) {
            mState = 6;
            return true;
        }
        changedOnly = !newTables;
    } else {
        debugPrint("TagsDB and PresetDB out of sync (tag creation changed). Requires scanning...");
        next = 5;
    }
    std::string failure;
    if (!startHeldWorker(origin, profile, slowScan, false, changedOnly, failure)) {
        // No scan runs: the rows are shown as they are and a full rescan is owed, which the ticks try again. A
        // flag that says a scan runs (a new file's, a crash's) is stored as an interrupted scan's, so no other
        // process waits for this one while the next lock holder still scans.
        printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: the preset scan did not start: {}", failure);
        if (flag == 1 || flag == 2) {
            try {
                KT_Sqlite::execute(mDatabase, "UPDATE main.globals SET scan=3;");
            } catch (const std::exception& e) {
                debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
                mAbortFlagOwed = true;
            }
        }
        mRescanPending = true;
        mState = 6;
        return true;
    }
    try {
        KT_Sqlite::execute(mDatabase, newTables ? "UPDATE main.globals SET scan=1;" : "UPDATE main.globals SET scan=2;");
    } catch (...) {
        releaseWorker(false);
        throw;
    }
    const int starting = newTables ? 5 : next;
    mState = starting;
    releaseWorker(true);
    // Reported as started even when the worker has moved on already: its later states follow at the ticks.
    reportState(starting);
    return true;
}

void Database::Impl::reloadSearchLists()
{
    if (mSavedSearches)
        mSavedSearches->load();
    if (mSearchHistory)
        mSearchHistory->load();
    for (DatabaseUpdatesDelegate* delegate : std::vector<DatabaseUpdatesDelegate*>(mDelegates))
        delegate->handleSearchListChanged(mOwner);
}

bool Database::Impl::tryLock()
{
    if (mInMemory || mLock.isLocked())
        return true;
    return mLock.lock();
}

// ---------------------------------------------------------------------------------------------------------------
// State and delegates

void Database::Impl::notifyStateChanged()
{
    reportState(mState);
}

void Database::Impl::reportState(int state)
{
    mNotifying = true;
    if (state != mLastReportedState) {
        if (state == 6)
            restoreFolderCache(false);
        mLastReportedState = state;
        for (DatabaseUpdatesDelegate* delegate : std::vector<DatabaseUpdatesDelegate*>(mDelegates))
            delegate->handleDatabaseStateChanged(mOwner, state, false);
        if (state == 6 && !mObserver) {
            mObserver = KT_FilesystemObserver::FSEventObserver::create(false, 1.0);
            if (!mObserver) {
                debugPrint(KT_LogLevel::error, "ERROR: Can't create presets filesystem observer.");
            } else {
                std::vector<boost::filesystem::path> roots;
                for (const auto& pair : mRoots)
                    roots.emplace_back(pair.second);
                try {
                    mObserver->observe(roots);
                } catch (const std::exception& e) {
                    debugPrint(KT_LogLevel::error, "ERROR: presets filesystem observer: %s", e.what());
                }
                mObserver->addListener(this);
            }
        }
    }
    mNotifying = false;
}

bool Database::Impl::tick()
{
    // The editor's timer calls this: nothing may leave it.
    guarded("tick", [this] { tickOnce(); });
    return true;
}

void Database::Impl::tickOnce()
{
    storeOwedAbortFlag();
    takeWalkedTree();
    reportMarksGivenUp();
    if (!mScanning) {
        const int flag = getScanState();
        if (flag == 0)
            mState = 6;
        else if (flag == 1 || flag == 2)
            mState = 4;
    }
    if (mState != mLastReportedState && mState == 6 && mScanThread.joinable() && !mScanning)
        mScanThread.join();
    if (mTicksBeforeWorkerRetry > 0)
        --mTicksBeforeWorkerRetry;
    // Every tick: a rescan owed since a refused try is tried again (after a worker that could not start, once its
    // wait is over).
    catchUpBlockedReports();
    notifyStateChanged();
}

void Database::Impl::addDelegate(DatabaseUpdatesDelegate* delegate)
{
    mDelegates.push_back(delegate);
    delegate->handleDatabaseStateChanged(mOwner, mLastReportedState, false);
    if (DatabaseTimerHost* host = delegate->getTimerHost())
        host->addTimerClient(this);
}

void Database::Impl::removeDelegate(DatabaseUpdatesDelegate* delegate)
{
    const auto found = std::find(mDelegates.begin(), mDelegates.end(), delegate);
    if (found == mDelegates.end())
        return;
    if (DatabaseTimerHost* host = delegate->getTimerHost())
        host->removeTimerClient(this);
    mDelegates.erase(found);
    if (mDelegates.empty())
        stopScan();
}

void Database::Impl::notifyDatabaseClosing()
{
    for (DatabaseUpdatesDelegate* delegate : std::vector<DatabaseUpdatesDelegate*>(mDelegates))
        delegate->handleDatabaseClosing(mOwner);
}

void Database::Impl::addFolderMapping(const std::string& dbRoot, const std::string& fsRoot)
{
    const std::filesystem::path root(dbRoot);
    for (const auto& pair : mRoots) {
        if (std::filesystem::path(pair.first) == root)
            return;
    }
    mRoots.emplace_back(dbRoot, fsRoot);
}

// ---------------------------------------------------------------------------------------------------------------
// Scan control

bool Database::Impl::startScan(bool profile, bool slowScan, bool skipFavouritesDump, bool retry)
{
    if (mState != 6 && mState != 1)
        return false;
    storeOwedAbortFlag();
    const int flag = getScanState();
    if (flag != 0 && flag != 3)
        return false;
    mTimeBase = std::chrono::steady_clock::now();
    // The thread first, held before its first step: when none can be made nothing is stored, so no other
    // process reads a scan flag of a scan that never ran.
    std::string failure;
    if (!startHeldWorker(2, profile, slowScan, skipFavouritesDump, false, failure)) {
        if (!retry)
            printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: the preset scan did not start: {}", failure);
        return false;
    }
    try {
        // A retry does not wait for the other writer: the next tick tries again.
        const KT_STD::ScopeExit waitOn([this] { mWriterWaitOff = false; });
        mWriterWaitOff = retry;
        KT_Sqlite::execute(mDatabase, "UPDATE main.globals SET scan=2;");
    } catch (const KT_Sqlite::exceptions::busy&) {
        releaseWorker(false);
        // Another program's scan is writing the file: this one starts on a later request.
        if (!retry)
            printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: the preset scan did not start: another program is "
                                                          "writing the preset database");
        return false;
    } catch (...) {
        releaseWorker(false);
        throw;
    }
    // The scan reads what the owed rescans would: a full one everything, one that adds the new files. Cleared
    // before the worker goes, so what it owes anew stays owed.
    mAddScanPending = false;
    if (!skipFavouritesDump)
        mRescanPending = false;
    mOwedScanRefused = false;
    mState = 2;
    releaseWorker(true);
    // Reported as started even when the worker has ended a short scan already: its end is reported at the next tick.
    reportState(2);
    return true;
}

bool Database::Impl::startHeldWorker(int origin, bool profile, bool slowScan, bool keepRows, bool changedOnly,
                                     std::string& failure)
{
    if (mScanThread.joinable())
        mScanThread.join();
    mWorkerGo = std::promise<bool>();
    const std::shared_future<bool> go = mWorkerGo.get_future().share();
    // Set before the thread exists, so a tick in between does not take the stored flag for the state.
    mScanning = true;
    try {
        mScanThread = mStartThread([this, go, origin, profile, slowScan, keepRows, changedOnly] {
            bool run = false;
            try {
                run = go.get();
            } catch (...) {
                // A promise given up unkept: no scan.
            }
            if (run)
                runWorker(origin, profile, slowScan, keepRows, changedOnly);
        });
    } catch (const std::exception& e) {
        mScanning = false;
        failure = e.what();
        // Out of threads: the ticks try again after a wait that doubles with each failure, not at every tick.
        ++mWorkerStartFailures;
        mTicksBeforeWorkerRetry = std::min(kFirstWorkerRetryTicks << std::min(mWorkerStartFailures - 1, 16),
                                           kLastWorkerRetryTicks);
        return false;
    }
    mWorkerStartFailures = 0;
    mTicksBeforeWorkerRetry = 0;
    return true;
}

void Database::Impl::releaseWorker(bool run)
{
    mWorkerGo.set_value(run);
    if (run)
        return;
    mScanThread.join();
    mScanning = false;
}

void Database::Impl::runWorker(int origin, bool profile, bool slowScan, bool keepRows, bool changedOnly)
{
    KT_STD::setThreadName("y-zo preset scan");
    tScanWorker = true;
    // An exception leaving a thread would end the host: a scan that fails ends as an aborted one.
    try {
        openScanConnection();
        if (scanDirectories(origin, profile, slowScan, keepRows, changedOnly)) {
            closeScanConnection();
            return;
        }
    } catch (const std::exception& e) {
        printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: preset scan failed - {}", e.what());
    } catch (...) {
        debugPrint(KT_LogLevel::error, "ERROR: preset scan failed");
    }
    try {
        if (mScanning) {
            mUpdateFailed = true;
            finishAborted();
        }
    } catch (...) {
        // finishAborted catches its own failures; nothing may leave the thread all the same.
        mState = 6;
        mScanning = false;
    }
    closeScanConnection();
}

void Database::Impl::finishAborted()
{
    try {
        writeWaitingForWriter([this] { KT_Sqlite::execute(db(), "UPDATE main.globals SET scan=3;"); });
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
        // Left at 2 the flag would say a scan still runs: the main thread stores it once the file is free.
        mAbortFlagOwed = true;
    }
    // The state first: whoever sees the scan end must read its final state, as after a whole scan.
    mState = 6;
    mScanning = false;
}

void Database::Impl::stopScan()
{
    if (!mScanThread.joinable() || mScanThread.get_id() == std::this_thread::get_id())
        return;
    debugPrint("waiting for preset scan to abort...");
    mAbortScan = true;
    mScanThread.join();
    mAbortScan = false;
    mItems.clear();
    storeOwedAbortFlag();
}

void Database::Impl::storeOwedAbortFlag()
{
    if (mScanning || !mAbortFlagOwed)
        return;
    try {
        KT_Sqlite::execute(mDatabase, "UPDATE main.globals SET scan=3;");
        mAbortFlagOwed = false;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
    }
}

bool Database::Impl::markScanPending()
{
    // A running scan would clear the flag and report the database ready while the files are still written.
    if (mScanning) {
        debugPrint(KT_LogLevel::error, "ERROR: the preset database cannot be held: a preset scan runs");
        return false;
    }
    KT_Sqlite::execute(mDatabase, "UPDATE main.globals SET scan=2;");
    mState = 2;
    notifyStateChanged();
    return true;
}

void Database::Impl::clearScanPending()
{
    KT_Sqlite::execute(mDatabase, "UPDATE main.globals SET scan=0;");
    mState = 6;
    notifyStateChanged();
    // The files written meanwhile were reported while the database was held.
    catchUpBlockedReports();
}

void Database::Impl::catchUpBlockedReports()
{
    // A worker that set state 6 may still be storing its flag: a scan started now would be refused.
    if (mState != 6 || mScanning || (!mRescanPending && !mAddScanPending) || !holdsLock()
        || mTicksBeforeWorkerRetry > 0)
        return;
    // The folders made or removed while the reports were blocked, once: the scan's walk shows them too.
    if (mRescanPending && !mOwedScanRefused) {
        rebuildFolderCache();
        for (DatabaseUpdatesDelegate* delegate : std::vector<DatabaseUpdatesDelegate*>(mDelegates))
            delegate->handlePresetFoldersChanged(mOwner, true);
    }
    startOwedScan();
}

bool Database::Impl::startOwedScan()
{
    if (!mRescanPending && !mAddScanPending)
        return false;
    bool started = false;
    try {
        started = startScan(false, false, !mRescanPending, mOwedScanRefused);
    } catch (const std::exception& e) {
        if (!mOwedScanRefused)
            printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: the preset scan did not start: {}", e.what());
    }
    mOwedScanRefused = !started;
    return started;
}

void Database::Impl::incrementChangeCounter()
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        try {
            writeWaitingForWriter([this] { KT_Sqlite::execute(db(), "UPDATE main.globals SET dbcc = dbcc + 1;"); });
            ++mLastSeenChangeCount;
            return;
        } catch (const std::exception& e) {
            // A busy error comes after the thread's own waiting for the other writer: not tried again, so the main
            // thread waits no longer than its short tries.
            const bool waitedOut = dynamic_cast<const KT_Sqlite::exceptions::busy*>(&e) != nullptr;
            if (attempt == 9 || waitedOut) {
                debugPrint(KT_LogLevel::error, "ERROR: could not count the database change: %s", e.what());
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

bool Database::Impl::checkForExternalChanges()
{
    const int64_t count = KT_Sqlite::queryInt64(mDatabase, "SELECT dbcc FROM main.globals;");
    if (count == mLastSeenChangeCount)
        return false;
    mLastSeenChangeCount = count;
    if (!mEventBatchOpen) {
        reloadFolderTrees();
        updateObserver();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The handle

Database::Database(const std::string& path)
    : mImpl(std::make_unique<Impl>(this, path))
{
}

Database::~Database() = default;

const char* Database::getFilePath() const
{
    return KT_Sqlite::databaseFileName(mImpl->mDatabase, "main");
}
const KT_Sqlite::Database& Database::getSqliteDatabase() const { return mImpl->mDatabase; }
const KT_Tags::Description& Database::getTagsDescription() const { return mImpl->mTags; }
bool Database::open(const std::string& tagsPath, const std::string& mappingPath, bool profile, bool scanOnStartup,
                    bool slowScan, const std::string& tagsDatabasePath)
{
    return guarded("open", [&] {
        return mImpl->open(tagsPath, mappingPath, profile, scanOnStartup, slowScan, tagsDatabasePath);
    });
}
bool Database::tryLock()
{
    return guarded("tryLock", [&] { return mImpl->tryLock(); });
}
void Database::addFolderMapping(const std::string& dbRoot, const std::string& fsRoot)
{
    guarded("addFolderMapping", [&] { mImpl->addFolderMapping(dbRoot, fsRoot); });
}
int Database::getState() const { return mImpl->mState; }
bool Database::startScan(bool profile, bool slowScan, bool skipFavouritesDump)
{
    return guarded("startScan", [&] { return mImpl->startScan(profile, slowScan, skipFavouritesDump); });
}
bool Database::canStartScan() const
{
    const int flag = mImpl->getScanState();
    return flag == 0 || flag == 3;
}
bool Database::resumeInterruptedScan(bool profile, bool slowScan)
{
    return guarded("resumeInterruptedScan",
                   [&] { return mImpl->getScanState() == 3 && mImpl->startScan(profile, slowScan, false); });
}
void Database::stopScan()
{
    guarded("stopScan", [&] { mImpl->stopScan(); });
}
bool Database::markScanPending()
{
    return guarded("markScanPending", [&] { return mImpl->markScanPending(); });
}
void Database::clearScanPending()
{
    guarded("clearScanPending", [&] { mImpl->clearScanPending(); });
}
float Database::getScanProgress() const { return mImpl->mScanProgress; }
bool Database::hasUpdateFailed() const { return mImpl->mUpdateFailed; }
void Database::clearUpdateFailed() { mImpl->mUpdateFailed = false; }
void Database::incrementChangeCounter()
{
    guarded("incrementChangeCounter", [&] { mImpl->incrementChangeCounter(); });
}
std::unique_lock<std::mutex> Database::lockOwnWrite()
{
    return std::unique_lock<std::mutex>(mImpl->mTransactionMutex, std::try_to_lock);
}
bool Database::checkForExternalChanges()
{
    return guarded("checkForExternalChanges", [&] { return mImpl->checkForExternalChanges(); });
}
void Database::addDelegate(DatabaseUpdatesDelegate* delegate)
{
    guarded("addDelegate", [&] { mImpl->addDelegate(delegate); });
}
std::shared_ptr<SavedSearches> Database::getSavedSearches() const { return mImpl->mSavedSearches; }
std::shared_ptr<SearchHistory> Database::getSearchHistory() const { return mImpl->mSearchHistory; }
void Database::reloadSearchLists()
{
    guarded("reloadSearchLists", [&] { mImpl->reloadSearchLists(); });
}
void Database::removeDelegate(DatabaseUpdatesDelegate* delegate)
{
    guarded("removeDelegate", [&] { mImpl->removeDelegate(delegate); });
}
void Database::notifyDatabaseClosing()
{
    guarded("notifyDatabaseClosing", [&] { mImpl->notifyDatabaseClosing(); });
}
void Database::setScanStageHook(void (*hook)(ScanStage, void*), void* context)
{
    mImpl->mStageHook = hook;
    mImpl->mStageContext = context;
}

std::string Database::fsPathToDBPath(const std::string& path) const
{
    return guarded("fsPathToDBPath", [&] { return mImpl->fsPathToDBPath(path); });
}
std::string Database::dbPathToFSPath(const std::string& path) const
{
    return guarded("dbPathToFSPath", [&] { return mImpl->dbPathToFSPath(path); });
}
std::vector<int64_t> Database::findPresetIDs(const std::string& name, const std::string& fileOrExtension)
{
    return guarded("findPresetIDs", [&] { return mImpl->findPresetIDs(name, fileOrExtension); });
}
std::optional<int64_t> Database::findPresetID(const std::string& name, const std::string& fileOrExtension,
                                              const std::string& dbFolder)
{
    return guarded("findPresetID", [&] { return mImpl->findPresetID(name, fileOrExtension, dbFolder); });
}
std::optional<int64_t> Database::findPresetIDForFile(const std::string& fsPath)
{
    return guarded("findPresetIDForFile", [&] { return mImpl->findPresetIDForFile(fsPath); });
}
std::string Database::getPresetPath(int64_t presetID)
{
    return guarded("getPresetPath", [&] { return mImpl->getPresetPath(presetID); });
}
std::optional<int> Database::getFavouriteMark(int64_t presetID)
{
    return guarded("getFavouriteMark", [&] { return mImpl->getFavouriteMark(presetID); });
}
bool Database::setFavouriteMark(int64_t presetID, int mark)
{
    return guarded("setFavouriteMark", [&] { return mImpl->setFavouriteMark(presetID, mark); });
}
bool Database::copyFavouriteMark(int64_t source, int64_t target)
{
    return guarded("copyFavouriteMark", [&] { return mImpl->copyFavouriteMark(source, target); });
}
FileMarks Database::setFavouriteMarkForFiles(const std::vector<std::string>& fsPaths, int mark)
{
    return mImpl->setFavouriteMarkForFiles(fsPaths, mark);
}
bool Database::clearFavourites(const std::optional<std::vector<int>>& marks)
{
    return guarded("clearFavourites", [&] { return mImpl->clearFavourites(marks); });
}
bool Database::hasTag(int64_t presetID, int64_t tagID)
{
    return guarded("hasTag", [&] { return mImpl->hasTag(presetID, tagID); });
}
bool Database::addTag(int64_t presetID, int64_t tagID)
{
    return guarded("addTag", [&] { return mImpl->addTag(presetID, tagID); });
}
bool Database::removeTag(int64_t presetID, int64_t tagID)
{
    return guarded("removeTag", [&] { return mImpl->removeTag(presetID, tagID); });
}
bool Database::removeTagsInRange(int64_t presetID, int64_t first, int64_t last)
{
    return guarded("removeTagsInRange", [&] { return mImpl->removeTagsInRange(presetID, first, last); });
}
int64_t Database::countCategoryTags(int64_t presetID)
{
    return guarded("countCategoryTags", [&] { return mImpl->countCategoryTags(presetID); });
}
std::unique_ptr<MetaData> Database::getMetaData(int64_t presetID)
{
    return guarded("getMetaData", [&] { return mImpl->getMetaData(presetID); });
}
bool Database::setMetaData(int64_t presetID, KT_PresetMetaDataType type, const std::string& value)
{
    return guarded("setMetaData", [&] { return mImpl->setMetaData(presetID, type, value); });
}
bool Database::updateBankName(KT_PresetMetaDataType type, const std::string& oldValue, const std::string& newValue)
{
    return guarded("updateBankName", [&] { return mImpl->updateBankName(type, oldValue, newValue); });
}
std::optional<int64_t> Database::addPreset(const std::string& fsPath, int64_t presetID, bool usePresetID)
{
    return guarded("addPreset", [&] { return mImpl->addPreset(fsPath, presetID, usePresetID); });
}
std::optional<int64_t> Database::addPresetFile(const std::string& folder, const std::string& name,
                                               const std::string& extension)
{
    return guarded("addPresetFile", [&] { return mImpl->addPresetFile(folder, name, extension); });
}
void Database::addPresetsInFolder(const std::string& folder)
{
    guarded("addPresetsInFolder", [&] { mImpl->addPresetsInFolder(folder); });
}
std::optional<int64_t> Database::rescanPreset(int64_t presetID, const std::string& fsPath, bool keepFavourites)
{
    return guarded("rescanPreset", [&] { return mImpl->rescanPreset(presetID, fsPath, keepFavourites); });
}
bool Database::rescanPresetFiles(const std::vector<std::string>& changed, const std::vector<std::string>& added,
                                 const std::function<void(int, int)>& progress)
{
    return guarded("rescanPresetFiles", [&] { return mImpl->rescanPresetFiles(changed, added, progress); });
}
bool Database::deletePreset(int64_t presetID, bool keepFavourites)
{
    return guarded("deletePreset", [&] { return mImpl->deletePreset(presetID, keepFavourites); });
}
bool Database::renamePreset(int64_t presetID, const std::string& name)
{
    return guarded("renamePreset", [&] { return mImpl->renamePreset(presetID, name); });
}
bool Database::setPresetPath(int64_t presetID, const std::string& dbFolder)
{
    return guarded("setPresetPath", [&] { return mImpl->setPresetPath(presetID, dbFolder); });
}

// Delegates are told on copies of the list: one may remove itself meanwhile.
void Database::notifyPresetsChanged(DatabaseUpdatesDelegate* asking)
{
    guarded("notifyPresetsChanged", [&] {
        for (DatabaseUpdatesDelegate* delegate : mImpl->notificationTargets(asking))
            delegate->handlePresetsChanged(this);
    });
}
void Database::notifyPresetListChanged(DatabaseUpdatesDelegate* asking)
{
    guarded("notifyPresetListChanged", [&] {
        for (DatabaseUpdatesDelegate* delegate : mImpl->notificationTargets(asking))
            delegate->handlePresetListChanged(this);
    });
}
void Database::notifyContentInstalled(DatabaseUpdatesDelegate* asking)
{
    guarded("notifyContentInstalled", [&] {
        for (DatabaseUpdatesDelegate* delegate : mImpl->notificationTargets(asking))
            delegate->handleContentInstalled(this);
    });
}
void Database::notifyPresetFoldersChanged(bool rebuilt)
{
    guarded("notifyPresetFoldersChanged", [&] {
        for (DatabaseUpdatesDelegate* delegate : std::vector<DatabaseUpdatesDelegate*>(mImpl->mDelegates))
            delegate->handlePresetFoldersChanged(this, rebuilt);
    });
}
void Database::notifyPresetTagChanged()
{
    guarded("notifyPresetTagChanged", [&] {
        for (DatabaseUpdatesDelegate* delegate : std::vector<DatabaseUpdatesDelegate*>(mImpl->mDelegates))
            delegate->handlePresetTagChanged(this);
    });
}
void Database::notifySearchListChanged()
{
    guarded("notifySearchListChanged", [&] {
        for (DatabaseUpdatesDelegate* delegate : std::vector<DatabaseUpdatesDelegate*>(mImpl->mDelegates))
            delegate->handleSearchListChanged(this);
    });
}
void Database::notifySearchItemChanged()
{
    guarded("notifySearchItemChanged", [&] {
        for (DatabaseUpdatesDelegate* delegate : std::vector<DatabaseUpdatesDelegate*>(mImpl->mDelegates))
            delegate->handleSearchItemChanged(this);
    });
}
void Database::notifyPresetMetaDataChanged(KT_PresetMetaDataType type)
{
    guarded("notifyPresetMetaDataChanged", [&] {
        for (DatabaseUpdatesDelegate* delegate : std::vector<DatabaseUpdatesDelegate*>(mImpl->mDelegates))
            delegate->handlePresetMetaDataChanged(this, type);
    });
}

} // namespace KT_Presets
