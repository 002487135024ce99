/*
 * Runs preset databases on real files through first scans, reopenings, recovery, shared locks,
 * aborted and failed scans, upgrades and competing writers, then checks the format, path, folder
 * tree and delegate helpers. The scan tests write presets under the fixture's root, start a scan
 * on its worker thread, wait until it ends and compare SQL rows, states and log lines. Where
 * timing matters, a stage hook holds the scan, aborts it, throws, or drives a second connection's
 * transaction. The hook is set before the scan starts, and its context must stay alive until the
 * scan has ended.
 */
#include "DatabaseFixture.h"
#include "KT_PresetFormats.h"
#include "KT_SearchList.h"

#include <future>
#include <regex>
#include <thread>

namespace fs = std::filesystem;

namespace {

using namespace kt_test;
using Rows = std::vector<std::string>;
using KT_Presets::Database;
using KT_Presets::ScanStage;

// A new file's globals row holds flag 1 from its creation: its first scan is no recovery from a crash.
TEST_F(PresetDatabase, ANewFileIsScannedWholeWithoutACrashRecovery)
{
    write(root / "a.z2i", preset("Author:\n'Jane'\n"));
    auto db = make();
    Gate gate;
    std::string threadName;
    // Runs on the thread that reaches the stage, so /proc/thread-self names the scan worker and
    // not the test's thread.
    gate.atStage = [&] {
        std::ifstream comm("/proc/thread-self/comm");
        std::getline(comm, threadName);
    };
    db->setScanStageHook(&Gate::hook, &gate);
    LogCapture log;
    EXPECT_TRUE(open(*db));
    gate.waitReached();
    // A running first scan is state 5, and the file still carries the flag 1 it was created with.
    // Only the finished scan sets it to 0.
    EXPECT_EQ(db->getState(), 5);
    EXPECT_EQ(rows(*db, "SELECT scan FROM main.globals;"), Rows({ "1" }));
    gate.release();
    waitIdle(*db);
    const std::string text = log.take();
    EXPECT_NE(text.find("Preset database created: scanning every preset..."), std::string::npos) << text;
    EXPECT_EQ(text.find("Recovering"), std::string::npos) << text;
    // Linux keeps at most 15 characters of a thread's name, which is why the expected text breaks
    // off inside a word.
    EXPECT_EQ(threadName, "y-zo preset sca");
    EXPECT_EQ(rows(*db, "SELECT version, count, scan, product FROM main.globals;"), Rows({ "9|1|0|" + dbPath }));
    EXPECT_EQ(rows(*db, "SELECT presetID, name, author FROM main.presets;"), Rows({ "0|a|Jane" }));
    EXPECT_EQ(db->getState(), 6);
    EXPECT_EQ(db->getScanProgress(), 1.0f);
    EXPECT_FALSE(db->hasUpdateFailed());
    // The comparison gives 1 only if the preset file recorded the creation stamp of the tag
    // database attached now.
    EXPECT_EQ(rows(*db, "SELECT tagCreate = (SELECT creation FROM tagsDB.tagGlobals) FROM main.globals;"), Rows({ "1" }));
}

TEST_F(PresetDatabase, ACompleteFileOpensReadyAndLaterDelegatesCatchUp)
{
    {
        // The inner scope destroys this handle and so releases its lock; the next opening could
        // not return true otherwise.
        auto db = make();
        open(*db);
        waitIdle(*db);
    }
    auto db = make();
    RecordingDelegate early;
    db->addDelegate(&early);
    LogCapture log;
    EXPECT_TRUE(open(*db));
    EXPECT_EQ(db->getState(), 6);
    EXPECT_EQ(early.states, std::vector<int>({ 5 })) << "opening a complete file reports nothing";
    EXPECT_EQ(log.take().find("Recovering"), std::string::npos);
    // The root holds no presets, so this column does not count them: it was 1 after a first
    // opening and is 2 after this second one.
    EXPECT_EQ(rows(*db, "SELECT count FROM main.globals;"), Rows({ "2" }));

    RecordingDelegate late;
    db->addDelegate(&late);
    // One tick of the newer delegate's timer brings both up to date. The late one hears 5 and then
    // 6, and the early one gets the 6 that the opening itself did not report.
    late.timer.tick();
    EXPECT_EQ(late.states, std::vector<int>({ 5, 6 }));
    EXPECT_EQ(early.states, std::vector<int>({ 5, 6 }));
    db->removeDelegate(&late);
    db->removeDelegate(&early);

    // A second call only reloads the search lists: each list's load tells the delegates, then the reload does.
    db->addDelegate(&early);
    // Only the difference is compared, because the counter already holds the changes from the
    // first registration.
    const int before = early.searchListChanges;
    // False here means that this call did not open the database, not that the handle is unusable:
    // it has been open since the first call.
    EXPECT_FALSE(open(*db));
    EXPECT_EQ(early.searchListChanges - before, 3);
    db->removeDelegate(&early);
}

TEST_F(PresetDatabase, ASecondHolderWaitsForTheFirst)
{
    auto first = make();
    open(*first);
    waitIdle(*first);
    // The pending mark is what the second handle sees as state 4. The lock is a separate matter
    // and stays with the first handle for as long as that exists.
    first->markScanPending();

    auto second = make();
    RecordingDelegate delegate;
    second->addDelegate(&delegate);
    EXPECT_FALSE(open(*second)) << "the lock is held";
    EXPECT_EQ(second->getState(), 4);
    EXPECT_FALSE(second->tryLock());
    delegate.timer.tick();
    EXPECT_EQ(delegate.states, std::vector<int>({ 5, 4 }));
    // Changes what the second handle reports at its next tick, from 4 to 6, although the first
    // still holds the lock.
    first->clearScanPending();
    delegate.timer.tick();
    EXPECT_EQ(delegate.states, std::vector<int>({ 5, 4, 6 }));
    EXPECT_TRUE(second->canStartScan());
    second->removeDelegate(&delegate);

    // Destroying the handle is what frees the lock; clearing the pending mark did not.
    first.reset();
    EXPECT_TRUE(second->tryLock()) << "released with the first handle";
}

TEST_F(PresetDatabase, AnInterruptedScanOfAnotherProcessIsState5)
{
    {
        auto db = make();
        open(*db);
        waitIdle(*db);
    }
    auto holder = make();
    open(*holder);
    // Puts the flag of a stopped scan into the file by hand, as the holder runs no scan now. The
    // other handle has no lock and learns of it only through the file, where it gives state 5
    // instead of the 4 of a pending scan.
    KT_Sqlite::execute(holder->getSqliteDatabase(), "UPDATE main.globals SET scan=3;");
    auto other = make();
    EXPECT_FALSE(open(*other));
    EXPECT_EQ(other->getState(), 5);
    EXPECT_TRUE(other->canStartScan());
}

// The flag an earlier opening left in the file decides what the next lock holder says: a scan that never ended
// (flag 1 of a first scan, 2 of a later one) is a crash, one stopped as its process ended is not.
TEST_F(PresetDatabase, TheFlagAnEarlierOpeningLeftIsRecoveredWithAFullScan)
{
    write(root / "a.z2i", preset("Author:\n'Jane'\n"));
    {
        auto db = make();
        open(*db);
        waitIdle(*db);
    }
    const struct {
        int flag;
        const char* line;
    } cases[] = {
        { 1, "ALERT! Recovering database from crash or misbehaving host..." },
        { 2, "ALERT! Recovering database from crash or misbehaving host..." },
        { 3, "Recovering database from quitting while scanning..." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        {
            // A plain connection plants the flag while no handle is open, so the next opening
            // finds it as if left behind. Each round ends with flag 0, which keeps the cases
            // independent.
            KT_Sqlite::Database raw(dbPath);
            KT_Sqlite::execute(raw, "UPDATE main.globals SET scan=" + std::to_string(c.flag) + ";");
        }
        auto db = make();
        LogCapture log;
        EXPECT_TRUE(open(*db));
        waitIdle(*db);
        const std::string text = log.take();
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        // The recovery scan is full as well, but it must not be announced as the first scan of a
        // new file.
        EXPECT_EQ(text.find("scanning every preset"), std::string::npos) << text;
        EXPECT_EQ(rows(*db, "SELECT scan FROM main.globals;"), Rows({ "0" }));
        EXPECT_EQ(rows(*db, "SELECT name, author FROM main.presets;"), Rows({ "a|Jane" }));
    }
}

TEST_F(PresetDatabase, PendingScansAndChangeCounters)
{
    auto db = make();
    open(*db);
    waitIdle(*db);
    RecordingDelegate delegate;
    db->addDelegate(&delegate);
    delegate.timer.tick();
    db->markScanPending();
    delegate.timer.tick();
    db->clearScanPending();
    // The 5 belongs to joining and the first 6 to the first tick. The pending mark and the second
    // tick bring 2 and 4, and the last 6 arrives with the clearing, without another tick.
    EXPECT_EQ(delegate.states, std::vector<int>({ 5, 6, 2, 4, 6 }));
    EXPECT_TRUE(db->startScan(false, false, false));
    waitIdle(*db);

    db->incrementChangeCounter();
    EXPECT_FALSE(db->checkForExternalChanges()) << "its own change";
    // This handle is never opened: the change counter can be raised without a scan or the lock.
    auto other = std::make_unique<Database>(dbPath);
    other->incrementChangeCounter();
    EXPECT_TRUE(db->checkForExternalChanges());
    // A check remembers the counter it saw, so one outside change is reported once.
    EXPECT_FALSE(db->checkForExternalChanges());
    db->removeDelegate(&delegate);
}

TEST_F(PresetDatabase, ATagNameHoldingAQuoteOrBackslashIsFoundAsItsWriterEscapedIt)
{
    // The writers escape these two in a tag list, so the list's value reads back whole in the engine.
    write(tagsPath, "Favourites: 4\nCategories:\n'Bass: Synth Bass'\nFeatures:\n'Rock 'n Roll, Dry\\Wet'\n");
    // After C++ has resolved its own escapes, the file holds a backslash before the quote and a
    // doubled backslash. The definition has the plain quote and one backslash, and both spellings
    // must end as the same two tags.
    write(root / "a.z2i", preset("Features:\n'Rock \\'n Roll, Dry\\\\Wet'\n"));
    auto db = make();
    LogCapture log;
    open(*db);
    waitIdle(*db);
    EXPECT_EQ(rows(*db, "SELECT t.name FROM main.tagMap m JOIN tagsDB.tags t ON t.tagID = m.tagID ORDER BY m.rowid;"),
              Rows({ "Rock 'n Roll", "Dry\\Wet" }));
    // A name that matched no defined tag would be logged as dropped, so silence shows that both
    // were found.
    EXPECT_EQ(log.take().find("Dropping tag"), std::string::npos);
}

TEST_F(PresetDatabase, TheScanCollectsPresetFilesOnly)
{
    // Holds one undefined category, Nope, and Gate twice, to show which tags are dropped and which
    // are stored once.
    write(root / "a.z2i", preset("Author:\n'Jane'\n\nBank:\n'Factory'\n\nCategories:\n'Bass: Synth Bass, Bass: Nope'\n\n"
                                 "Features:\n'Gate, Arp, Gate'\n"));
    // Shares its stem with a.z2i but counts as a preset of its own, stored as format 4 without
    // meta data.
    write(root / "a.fxp", "fxp bytes");
    // The extension is compared with case, so this file gets no row; nor do the two after it, for
    // their names.
    write(root / "A.Z2I", preset("Author:\n'x'\n"));
    write(root / "._a.z2i", preset("Author:\n'x'\n"));
    write(root / "default.z2i", preset("Author:\n'x'\n"));
    write(root / "x.nksf", "nks");
    write(root / "empty.z2i", "");
    write(root / "anonymous.z2i", preset("Author:\n'[no Author]'\n\nBank:\n'[no Bank]'\n"));
    // A preset without a meta block is still stored, with empty fields.
    write(root / "Pads/warm.z2i", "no block at all");
    fs::create_directories(home.path() + "/Elsewhere");
    write(home.path() + "/Elsewhere/far.z2i", preset(""));
    // Points back to the root, so a walk that followed it would never end. The two links below
    // share one target, which may be walked only once.
    fs::create_symlink(root, root / "Pads/back");
    fs::create_symlink(home.path() + "/Elsewhere", root / "Link1");
    fs::create_symlink(home.path() + "/Elsewhere", root / "Link2");

    auto db = make();
    LogCapture log;
    open(*db);
    waitIdle(*db);
    const std::string text = log.take();
    // The columns are name, format, path, author, desc, use and bank. The placeholder author and
    // bank of the anonymous preset are stored as empty text.
    EXPECT_EQ(rows(*db, "SELECT name, format, path, author, desc, use, bank FROM main.presets ORDER BY name, format;"),
              Rows({ "a|1|/User|Jane|||Factory", "a|4|/User||||", "anonymous|1|/User||||", "far|1|/User/Link1||||",
                     "warm|1|/User/Pads||||" }));
    // Five stored presets have the ids 0 to 4, so the skipped files leave no gaps.
    EXPECT_EQ(rows(*db, "SELECT min(presetID), max(presetID) FROM main.presets;"), Rows({ "0|4" }));
    // Arp is 30000 and Gate 30001 by their order in the definition. The preset names Gate first,
    // so 30001 comes before 30000, after 20001 for Synth Bass. The second Gate and the undefined
    // Nope add no row.
    EXPECT_EQ(rows(*db, "SELECT m.tagID FROM main.tagMap m JOIN main.presets p ON p.presetID = m.presetID "
                        "WHERE p.format = 1 AND p.name = 'a' ORDER BY m.rowid;"),
              Rows({ "20001", "30001", "30000" }));
    EXPECT_NE(text.find("skipping scanning file " + (root / "x.nksf").string()), std::string::npos);
    EXPECT_NE(text.find("scanPresetFile: skipping preset file " + (root / "empty.z2i").string() + " with byte size 0."),
              std::string::npos);
    EXPECT_NE(text.find("[unknown] author name found."), std::string::npos);
    EXPECT_NE(text.find("[no bank] bank name found."), std::string::npos);
    EXPECT_NE(text.find("Dropping tag 'Categories:Bass:Nope' 1 times."), std::string::npos);
    EXPECT_NE(text.find("Tag 'Gate' found twice in meta data of '/User/a.z2i'."), std::string::npos);
    // One node per folder; the link back to the root and the second link to one folder are not walked.
    EXPECT_EQ(rows(*db, "SELECT level, dbPath FROM main.dirCache ORDER BY rowid;").size(), 4u);
    // Together with the tree's top node, /User and /User/Pads, this one link makes up the four
    // rows counted above.
    EXPECT_EQ(rows(*db, "SELECT count(*) FROM main.dirCache WHERE dbPath IN ('/User/Link1', '/User/Link2');"),
              Rows({ "1" }));
}

TEST_F(PresetDatabase, AnAbortDuringTheWalkKeepsTheTables)
{
    auto db = scannedThenAdded();
    // Taken before the scan, to compare against afterwards: b.z2i is on disk but must not show up
    // in the rows of an aborted scan.
    const Rows presets = rows(*db, "SELECT * FROM main.presets;");
    const Rows folders = rows(*db, "SELECT * FROM main.dirCache;");

    Database::Impl& impl = db->impl();
    struct Abort {
        // Runs inside the walk and sets the flag while folders are still being read, before new
        // rows are written.
        static void hook(ScanStage stage, void* context)
        {
            if (stage == ScanStage::walkingFolder)
                static_cast<Database::Impl*>(context)->mAbortScan = true;
        }
    };
    db->setScanStageHook(&Abort::hook, &impl);
    ASSERT_TRUE(db->startScan(false, false, false));
    waitIdle(*db);
    EXPECT_EQ(rows(*db, "SELECT * FROM main.presets;"), presets);
    EXPECT_EQ(rows(*db, "SELECT * FROM main.dirCache;"), folders);
    // Flag 3 marks the stop in the file, so the next opening recovers with a full scan. This
    // handle meanwhile goes back to state 6 and may scan again.
    EXPECT_EQ(rows(*db, "SELECT scan FROM main.globals;"), Rows({ "3" }));
    EXPECT_EQ(db->getState(), 6);
    EXPECT_TRUE(db->canStartScan());
}

TEST_F(PresetDatabase, AFailedInsertRollsBackAndEndsAsAFailedScan)
{
    // The first preset carries a tag, so the tag map has a row that a missing rollback could
    // damage.
    auto db = scannedThenAdded("Author:\n'Jane'\n\nFeatures:\n'Arp'\n");
    const Rows presets = rows(*db, "SELECT * FROM main.presets;");
    const Rows tags = rows(*db, "SELECT * FROM main.tagMap;");
    struct Fail {
        // Throwing at the insert stage takes the place of a write that fails inside the scan's
        // transaction.
        static void hook(ScanStage stage, void*)
        {
            if (stage == ScanStage::inserting)
                throw std::runtime_error("disk full");
        }
    };
    db->setScanStageHook(&Fail::hook, nullptr);
    LogCapture log;
    ASSERT_TRUE(db->startScan(false, false, false));
    waitIdle(*db);
    EXPECT_EQ(rows(*db, "SELECT * FROM main.presets;"), presets);
    EXPECT_EQ(rows(*db, "SELECT * FROM main.tagMap;"), tags);
    // A failed scan leaves the same flag 3 as an aborted one. What tells them apart on this handle
    // is hasUpdateFailed, which stays set until it is cleared.
    EXPECT_EQ(rows(*db, "SELECT scan FROM main.globals;"), Rows({ "3" }));
    EXPECT_EQ(db->getState(), 6);
    EXPECT_TRUE(db->hasUpdateFailed());
    db->clearUpdateFailed();
    EXPECT_FALSE(db->hasUpdateFailed());
    EXPECT_NE(log.take().find("disk full"), std::string::npos);
}

// Holds a scan at its insert stage (inside its transaction), then lets it fail there.
struct FailAfterGate {
    static void hook(ScanStage stage, void* context)
    {
        // The gate comes first: it blocks here with the transaction open until the test releases
        // it, and only then does the scan fail.
        Gate::hook(stage, context);
        if (stage == ScanStage::inserting)
            throw std::runtime_error("disk full");
    }
};

/** With the scan held in its transaction, stores a search in the history and a saved one on this thread: both
    are refused at once and say so (they neither wait for the scan's transaction nor join it). Then lets the scan go
    on to its failure and stores both again. */
void storeSearchesWhileTheScanIsHeld(Database& db, Gate& gate, LogCapture& log)
{
    // Called while the worker stands inside its transaction. A store that waited for it would
    // hang, because the gate is released only further down on this same thread.
    EXPECT_EQ(db.getSearchHistory()->addSearch("pad", {}, {}), nullptr);
    EXPECT_EQ(db.getSavedSearches()->addSearch("lead", {}, {}, {}, std::string("Leads")), nullptr);
    EXPECT_NE(log.take().find("the search list was not changed: a preset scan is writing the preset database"),
              std::string::npos);
    gate.release();
    // The fixture's waitIdle is protected, so this free function has its own loop with the same
    // bound of a minute.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (db.impl().mScanning && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The same two calls succeed now, which ties the refusals to the open transaction and not to
    // their arguments.
    EXPECT_NE(db.getSearchHistory()->addSearch("pad", {}, {}), nullptr);
    EXPECT_NE(db.getSavedSearches()->addSearch("lead", {}, {}, {}, std::string("Leads")), nullptr);
}

// The search lists are written on the main thread while a scan writes its rows: a search stored while the scan's
// transaction is open is refused instead of waiting for it, and what is stored afterwards stays when the scan
// rolls back.
TEST_F(PresetDatabase, ASearchStoredWhileAScanRollsBackIsRefusedThenKept)
{
    auto db = scannedThenAdded();
    Gate gate;
    // The gate has to close inside the transaction, because the refusal depends on it being open.
    gate.stopAt = ScanStage::inserting;
    db->setScanStageHook(&FailAfterGate::hook, &gate);
    LogCapture log;
    ASSERT_TRUE(db->startScan(false, false, false));
    gate.waitReached();
    storeSearchesWhileTheScanIsHeld(*db, gate, log);
    EXPECT_TRUE(db->hasUpdateFailed());
    // Exactly one row: the refused first try left nothing behind, and the rollback did not take
    // the second.
    EXPECT_EQ(rows(*db, "SELECT searchString FROM main.searchHistory;"), Rows({ "pad" }));
    EXPECT_EQ(rows(*db, "SELECT name FROM main.savedSearches WHERE name = 'Leads';"), Rows({ "Leads" }));
}

// The start-up scan of a changed file writes its changes in one transaction as well.
TEST_F(PresetDatabase, ASearchStoredWhileAStartUpScanRollsBackIsRefusedThenKept)
{
    write(root / "a.z2i", preset("Author:\n'Jane'\n"));
    write(root / "b.z2i", preset("Author:\n'Joe'\n"));
    {
        auto db = make();
        open(*db);
        waitIdle(*db);
    }
    // The new name is longer than Joe, so the file's size differs even if its modification time
    // were the same.
    write(root / "b.z2i", preset("Author:\n'Joanna'\n"));
    auto db = make();
    Gate gate;
    gate.stopAt = ScanStage::inserting;
    db->setScanStageHook(&FailAfterGate::hook, &gate);
    LogCapture log;
    ASSERT_TRUE(open(*db, true));
    gate.waitReached();
    storeSearchesWhileTheScanIsHeld(*db, gate, log);
    EXPECT_TRUE(db->hasUpdateFailed());
    EXPECT_EQ(rows(*db, "SELECT author FROM main.presets ORDER BY name;"), Rows({ "Jane", "Joe" })) << "rolled back";
    EXPECT_EQ(rows(*db, "SELECT searchString FROM main.searchHistory;"), Rows({ "pad" }));
    EXPECT_EQ(rows(*db, "SELECT name FROM main.savedSearches WHERE name = 'Leads';"), Rows({ "Leads" }));
}

// A file of the layout before the size and modification-time columns, opened while another connection holds a
// write transaction: the opening waits for it, adds the columns, and the scan stores the changed file.
TEST_F(PresetDatabase, AnUpgradeWaitsForAnotherWriter)
{
    write(root / "a.z2i", preset("Author:\n'Jane'\n"));
    {
        auto db = make();
        open(*db);
        waitIdle(*db);
        // Takes the file back to the older layout. The scope then closes the handle, so the
        // opening below finds the columns missing.
        KT_Sqlite::execute(db->getSqliteDatabase(),
                           "ALTER TABLE main.presets DROP COLUMN size; ALTER TABLE main.presets DROP COLUMN mtime;");
    }
    write(root / "b.z2i", preset("Author:\n'Joe'\n"));

    struct Writer {
        KT_Sqlite::Database connection;
        bool holding = true;
        int waits = 0;
        // Commits at the first wait that is reported, so the opening meets a held file once and
        // finds it free on a later try.
        static void hook(ScanStage stage, void* context)
        {
            auto* self = static_cast<Writer*>(context);
            if (stage != ScanStage::waitingForWriter)
                return;
            ++self->waits;
            if (self->holding) {
                self->holding = false;
                KT_Sqlite::execute(self->connection, "COMMIT;");
            }
        }
    } writer { KT_Sqlite::Database(dbPath) };
    // BEGIN IMMEDIATE takes SQLite's write lock at once instead of at the first write. The update
    // sets lastUp to itself and so changes no value.
    KT_Sqlite::execute(writer.connection, "BEGIN IMMEDIATE; UPDATE main.globals SET lastUp = lastUp;");

    auto db = make();
    db->setScanStageHook(&Writer::hook, &writer);
    LogCapture log;
    EXPECT_NO_THROW(open(*db, true));
    // If the opening never waited, the writer still holds the file. Letting go here allows the
    // scan to end, and the check of the wait count then reports the failure.
    if (writer.holding)
        KT_Sqlite::execute(writer.connection, "ROLLBACK;");
    waitIdle(*db);
    // Shows that the opening really met the writer; without this the test could pass with no
    // contention at all.
    EXPECT_GT(writer.waits, 0);
    EXPECT_EQ(log.take().find("could not upgrade"), std::string::npos);
    EXPECT_FALSE(db->hasUpdateFailed());
    // Preset a was stored before the columns were dropped, so its size and time must be filled in
    // again as well as those of the new b.
    EXPECT_EQ(rows(*db, "SELECT name, author, size IS NOT NULL, mtime IS NOT NULL FROM main.presets ORDER BY name;"),
              Rows({ "a|Jane|1|1", "b|Joe|1|1" }));
}

// Another process holding a write transaction for as long as it likes: on the host's main thread a search-list
// store and a scan's start give up after their few short tries and say so, while the scan worker keeps waiting
// past that many tries and stores its rows once the other writer commits.
TEST_F(PresetDatabase, OnlyTheScanWorkerWaitsLongForAnotherWriter)
{
    write(root / "a.z2i", preset("Author:\n'Jane'\n"));
    auto db = make();
    open(*db);
    waitIdle(*db);

    struct Writer {
        KT_Sqlite::Database connection;
        // Atomic because the hook runs on the main thread for its own tries and on the scan worker
        // for the scan's.
        std::atomic<int> waits { 0 };
        // Set: the writer's transaction begins when the scan has walked its folders, and commits at this many
        // waits of the scan worker.
        std::atomic<int> commitAt { 0 };
        static void hook(ScanStage stage, void* context)
        {
            auto* self = static_cast<Writer*>(context);
            // With commitAt at 0 neither branch touches the transaction: the first test is false,
            // and a count that has just been raised is at least 1. The test then begins and ends
            // the transaction itself. BEGIN IMMEDIATE at the walked stage also needs the scan to
            // hold no write lock yet.
            if (stage == ScanStage::walked && self->commitAt > 0)
                KT_Sqlite::execute(self->connection, "BEGIN IMMEDIATE; UPDATE main.globals SET lastUp = lastUp;");
            else if (stage == ScanStage::waitingForWriter && ++self->waits == self->commitAt)
                KT_Sqlite::execute(self->connection, "COMMIT;");
        }
    } writer { KT_Sqlite::Database(dbPath) };
    db->setScanStageHook(&Writer::hook, &writer);

    KT_Sqlite::execute(writer.connection, "BEGIN IMMEDIATE; UPDATE main.globals SET lastUp = lastUp;");
    LogCapture log;
    EXPECT_EQ(db->getSearchHistory()->addSearch("pad", {}, {}), nullptr);
    EXPECT_EQ(writer.waits, Database::Impl::kWriterTries) << "the main thread's tries are counted, not timed";
    EXPECT_FALSE(db->startScan(false, false, false));
    // Twice the number of tries, because the count runs on: the store used the first share and the
    // start of the scan the second.
    EXPECT_EQ(writer.waits, 2 * Database::Impl::kWriterTries);
    const std::string said = log.take();
    EXPECT_NE(said.find("the search list was not changed: another program is writing the preset database"),
              std::string::npos) << said;
    EXPECT_NE(said.find("the preset scan did not start: another program is writing the preset database"),
              std::string::npos) << said;
    KT_Sqlite::execute(writer.connection, "ROLLBACK;");
    // The refused store must not appear later, once the file is free again.
    EXPECT_EQ(rows(*db, "SELECT count(*) FROM main.searchHistory WHERE searchString = 'pad';"), Rows({ "0" }));
    EXPECT_EQ(db->getState(), 6);

    write(root / "b.z2i", preset("Author:\n'Joe'\n"));
    writer.waits = 0;
    // Ten waits past the main thread's limit, so a worker that gave up as early as the main thread
    // would fail this scan.
    writer.commitAt = Database::Impl::kWriterTries + 10;
    ASSERT_TRUE(db->startScan(false, false, false));
    waitIdle(*db);
    // An exact match: the worker's next try after the commit succeeded, and no further wait was
    // counted.
    EXPECT_EQ(writer.waits, writer.commitAt) << "the scan waited until the other writer committed";
    EXPECT_FALSE(db->hasUpdateFailed());
    EXPECT_EQ(rows(*db, "SELECT name, author FROM main.presets ORDER BY name;"), Rows({ "a|Jane", "b|Joe" }));
    EXPECT_NE(db->getSearchHistory()->addSearch("pad", {}, {}), nullptr) << "stores again once the file is free";
}

// Another process writing while this one's scan wants to: the scan waits without holding the connection, so the
// host's main thread meanwhile reads, and gives up a write after its own few tries, instead of waiting behind it.
struct HeldScanWriter {
    explicit HeldScanWriter(const std::string& path)
        : connection(path)
    {
    }
    KT_Sqlite::Database connection;
    // Set when the object is built, so it must be built on the test's own thread. The hook uses it
    // to tell the two callers apart.
    std::thread::id mainThread = std::this_thread::get_id();
    // Guards the counters and flags below, which both threads change while the scan runs.
    std::mutex mutex;
    std::condition_variable changed;
    int workerWaits = 0;
    int mainWaits = 0;
    bool mainDone = false;
    bool heldTooLong = false;

    // The writer's transaction begins once the scan has walked its folders. The worker's first wait is held
    // until the main thread is done: a wait made inside SQLite would hold the connection too, and the bound
    // then ends it instead of a hang.
    static void hook(ScanStage stage, void* context)
    {
        auto* self = static_cast<HeldScanWriter*>(context);
        // The worker runs this between its walk and its own transaction. From here on the
        // connection's transaction is open, and the test commits it later from the main thread
        // while the worker is held.
        if (stage == ScanStage::walked)
            KT_Sqlite::execute(self->connection, "BEGIN IMMEDIATE; UPDATE main.globals SET lastUp = lastUp;");
        if (stage != ScanStage::waitingForWriter)
            return;
        std::unique_lock<std::mutex> lock(self->mutex);
        // The main thread must return at once: it is the one that later sets mainDone, so holding
        // it here would make it wait for itself.
        if (std::this_thread::get_id() == self->mainThread) {
            ++self->mainWaits;
            return;
        }
        // Only the first wait is held. Later ones return at once, so the scan can go on trying
        // after its release.
        if (++self->workerWaits > 1)
            return;
        // Wakes waitForTheWorker, which sleeps until workerWaits is above 0.
        self->changed.notify_all();
        // The wait gives up the mutex while it sleeps, which lets the main thread count its tries
        // and set mainDone. When the 30 seconds run out, the scan goes on and heldTooLong records
        // it.
        if (!self->changed.wait_for(lock, std::chrono::seconds(30), [self] { return self->mainDone; }))
            self->heldTooLong = true;
    }
    void waitForTheWorker()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is checked before sleeping, so a worker that arrived earlier is not
        // missed.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [this] { return workerWaits > 0; }));
    }
    int waitsOfTheMainThread()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return mainWaits;
    }
    void releaseTheWorker()
    {
        std::lock_guard<std::mutex> lock(mutex);
        mainDone = true;
        changed.notify_all();
    }
};

TEST_F(PresetDatabase, TheMainThreadDoesNotWaitBehindTheScansWaitForAnotherWriter)
{
    auto db = scannedThenAdded();
    HeldScanWriter writer(dbPath);
    db->setScanStageHook(&HeldScanWriter::hook, &writer);
    ASSERT_TRUE(db->startScan(false, false, false));
    // From here the worker stands in its first wait and the other connection holds the write lock,
    // so what follows runs against a known state.
    writer.waitForTheWorker();

    LogCapture log;
    // Counts 1 because b.z2i has been walked but not stored.
    EXPECT_EQ(db->queryCount("SELECT count(*) FROM main.presets;"), 1) << "the last committed rows";
    EXPECT_EQ(writer.waitsOfTheMainThread(), 0) << "a read does not wait for a writer";
    EXPECT_EQ(db->getSearchHistory()->addSearch("pad", {}, {}), nullptr);
    EXPECT_EQ(writer.waitsOfTheMainThread(), Database::Impl::kWriterTries) << "its own tries, then its busy error";
    EXPECT_TRUE(db->impl().mScanning) << "the worker still waits";
    EXPECT_NE(log.take().find("the search list was not changed: another program is writing the preset database"),
              std::string::npos);

    // Commit first, then release: the worker's next try finds the file free.
    KT_Sqlite::execute(writer.connection, "COMMIT;");
    writer.releaseTheWorker();
    waitIdle(*db);
    EXPECT_FALSE(writer.heldTooLong) << "the main thread's calls waited for the worker's wait";
    EXPECT_FALSE(db->hasUpdateFailed());
    EXPECT_EQ(rows(*db, "SELECT name, author FROM main.presets ORDER BY name;"), Rows({ "a|Jane", "b|Joe" }));
    EXPECT_NE(db->getSearchHistory()->addSearch("pad", {}, {}), nullptr);
}

// The folder calls of the main thread while the scan waits for another program's writer: they read and walk on
// their own and give up storing after their own short tries, never waiting for the worker's wait.
TEST_F(PresetDatabase, TheFolderCallsDoNotWaitBehindTheScansWaitForAnotherWriter)
{
    auto db = scannedThenAdded();
    // Made after the first scan, so the tree of that scan does not contain it.
    fs::create_directories(root / "Made");
    HeldScanWriter writer(dbPath);
    db->setScanStageHook(&HeldScanWriter::hook, &writer);
    ASSERT_TRUE(db->startScan(false, false, false));
    writer.waitForTheWorker();

    LogCapture log;
    EXPECT_TRUE(db->containsFolder(root.string()));
    EXPECT_EQ(writer.waitsOfTheMainThread(), 0) << "the tree is read without a statement";
    // Walking the folders and storing them are separate steps. Only the storing fails here, so the
    // tree in memory is already new while the dirCache table is not.
    EXPECT_FALSE(db->rebuildFolderCache()) << "not stored while the other program writes";
    EXPECT_EQ(writer.waitsOfTheMainThread(), Database::Impl::kWriterTries) << "its own tries, then its busy error";
    EXPECT_TRUE(db->containsFolder((root / "Made").string())) << "the walked folders are shown all the same";
    EXPECT_TRUE(db->impl().mScanning) << "the worker still waits";

    KT_Sqlite::execute(writer.connection, "COMMIT;");
    writer.releaseTheWorker();
    waitIdle(*db);
    EXPECT_FALSE(writer.heldTooLong) << "the main thread's calls waited for the worker's wait";
    EXPECT_FALSE(db->hasUpdateFailed());
    // The same call returns true once the file is free, so the earlier false came from the other
    // writer alone.
    EXPECT_TRUE(db->rebuildFolderCache());
    EXPECT_EQ(rows(*db, "SELECT count(*) FROM main.dirCache WHERE dbPath = '/User/Made';"), Rows({ "1" }));
}

// A host closing while the scan waits for another process's writer: the scan stops at its next try instead of
// waiting the writer out, and the flag of the aborted scan is stored once the file is free.
TEST_F(PresetDatabase, AScanWaitingForAnotherWriterStopsWhenAsked)
{
    auto db = scannedThenAdded();
    struct Writer {
        explicit Writer(const std::string& path)
            : connection(path)
        {
        }
        KT_Sqlite::Database connection;
        std::thread::id mainThread = std::this_thread::get_id();
        std::atomic<int> workerWaits { 0 };
        // Tells the test that the worker has begun to wait. A promise takes its value only once
        // and throws at a second try, hence the test for the first wait in the hook.
        std::promise<void> waiting;
        static void hook(ScanStage stage, void* context)
        {
            auto* self = static_cast<Writer*>(context);
            if (stage == ScanStage::walked)
                KT_Sqlite::execute(self->connection, "BEGIN IMMEDIATE; UPDATE main.globals SET lastUp = lastUp;");
            else if (stage == ScanStage::waitingForWriter && std::this_thread::get_id() != self->mainThread
                     && ++self->workerWaits == 1)
                self->waiting.set_value();
        }
    } writer(dbPath);
    db->setScanStageHook(&Writer::hook, &writer);
    ASSERT_TRUE(db->startScan(false, false, false));
    ASSERT_EQ(writer.waiting.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    LogCapture log;
    // The writer still holds the file at this point, so the worker can end only by noticing the
    // request to stop.
    db->stopScan();
    EXPECT_LT(writer.workerWaits, Database::Impl::kScanWriterTries) << "the worker did not wait the writer out";
    // Has to come before the tick below: the flag of the aborted scan can be written only after
    // the other connection lets go.
    KT_Sqlite::execute(writer.connection, "ROLLBACK;");
    // Ticks the database by hand, since no delegate with a timer is attached. This is the step
    // that stores the flag.
    db->impl().tick();
    EXPECT_EQ(rows(*db, "SELECT scan FROM main.globals;"), Rows({ "3" })) << "the next holder scans again";
    EXPECT_EQ(db->getState(), 6);
    EXPECT_TRUE(db->canStartScan());
    EXPECT_EQ(rows(*db, "SELECT name FROM main.presets;"), Rows({ "a" })) << "the rows of the last complete scan";
}

TEST_F(PresetDatabase, AnOldVersionIsRebuilt)
{
    for (int version : { 8, 2 }) {
        // SQLite keeps its write-ahead log and shared memory beside the main file. Left in place,
        // they would belong to the previous round's database.
        for (const char* suffix : { "", "-wal", "-shm" })
            fs::remove(dbPath + suffix);
        {
            KT_Sqlite::Database old(dbPath);
            // Builds just enough of an old file: a version, a scan flag, and tables whose single
            // column x fits no present layout.
            KT_Sqlite::execute(old, "CREATE TABLE globals(version INT, scan INT); INSERT INTO globals VALUES(" + std::to_string(version)
                                   + ", 0); CREATE TABLE tags(x INT); CREATE TABLE tagGroups(x INT);"
                                     "CREATE TABLE presets(x INT); INSERT INTO presets VALUES(1);");
        }
        write(root / "a.z2i", preset("Author:\n'Jane'\n"));
        auto db = make();
        LogCapture log;
        open(*db);
        waitIdle(*db);
        const std::string text = log.take();
        EXPECT_NE(text.find("Preset database rebuilt for this version: scanning every preset..."), std::string::npos)
            << text;
        // The planted flag is 0, and a rebuild is announced as such, never as a recovery.
        EXPECT_EQ(text.find("Recovering"), std::string::npos) << text;
        EXPECT_EQ(rows(*db, "SELECT version, scan FROM main.globals;"), Rows({ "9|0" }));
        EXPECT_EQ(rows(*db, "SELECT name FROM main.presets;"), Rows({ "a" }));
        // The old tags table disappears from a version 2 file but stays in a version 8 one, so the
        // two rounds expect opposite answers.
        EXPECT_EQ(KT_Sqlite::tableExists(db->getSqliteDatabase(), "main.tags", "table"), version > 2) << version;
    }
}

TEST_F(PresetDatabase, AnInMemoryDatabaseHoldsItsOwnLock)
{
    // SQLite gives an in-memory database no file name, so the path is empty. The lock is granted
    // without a lock file being made beside it.
    Database db(":memory:");
    EXPECT_STREQ(db.getFilePath(), "");
    EXPECT_TRUE(db.tryLock());
    EXPECT_FALSE(fs::exists(":memory:.lock"));
}

TEST(KT_PresetFormats, CodesAndExtensions)
{
    struct Case {
        const char* path;
        int code;
        bool scanned;
    };
    // The code and the decision to scan are separate answers. A bare z2i and a name beginning with
    // ._ both have code 1 and are not scanned, and neither is x.fxp with its code 4. A capital
    // extension has code 0.
    const Case cases[] = {
        { "a/b.z2i", 1, true }, { "z2i", 1, false }, { ".z2i", 1, true }, { "x.Z2I", 0, false },
        { "x.nksf", 0, false }, { "x.nksfx", 0, false }, { "x.aupreset", 3, false }, { "x.fxp", 4, false },
        { "x.vstpreset", 5, false }, { "x.tfx", 7, false }, { "._x.z2i", 1, false }, { "d/._x.z2i", 1, false },
        { "x.txt", 0, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KT_Presets::presetFormatFromPath(c.path), c.code) << c.path;
        EXPECT_EQ(KT_Presets::isPresetFileToScan(c.path), c.scanned) << c.path;
    }
    // 0 means no known format, and 8 and -1 lie just outside the codes; they give an empty text
    // instead of an error.
    for (int code : { 0, 8, -1 })
        EXPECT_EQ(KT_Presets::presetFormatExtension(code), "");
    // The two directions are not inverses: code 6 gives .nksfx, while a path ending in .nksfx
    // gives code 0.
    EXPECT_EQ(KT_Presets::presetFormatExtension(6), ".nksfx");
    // Accepted for list type 0 although the same extension has format code 0, so this check does
    // not follow from the code.
    EXPECT_TRUE(KT_Presets::isPresetExtensionForListType(0, "a.nksf"));
    EXPECT_TRUE(KT_Presets::isPresetExtensionForListType(2, "a.z2i"));
    EXPECT_FALSE(KT_Presets::isPresetExtensionForListType(2, "a.fxp"));
    EXPECT_TRUE(KT_Presets::isPresetExtensionForListType(4, "a.tun"));
    for (int type : { 3, 5 })
        EXPECT_FALSE(KT_Presets::isPresetExtensionForListType(type, "a.z2i"));
    EXPECT_FALSE(KT_Presets::isPresetExtensionForListType(0, "z2i"));
}

TEST(KT_PresetDatabase_Paths, DatabasePathsAreJoinedAsPaths)
{
    struct Case {
        const char* base;
        const char* part;
        const char* joined;
    };
    // Slashes at the joint shrink to one, as /User// and A/B become /User/A/B. An empty part adds
    // no slash at the end, and an empty base adds none in front.
    const Case cases[] = { { "/User", "A", "/User/A" },  { "/User/", "/A", "/User/A" }, { "/", "A", "/A" },
                           { "/User", "", "/User" },     { "", "A", "A" },             { "/User//", "A/B", "/User/A/B" } };
    for (const Case& c : cases)
        EXPECT_EQ(KT_Presets::joinDBPath(c.base, c.part), c.joined) << c.base << " + " << c.part;
}

TEST(KT_DirCache, RowsAreWrittenDepthFirstAndReadBack)
{
    TempHome home;
    KT_Sqlite::Database db(home.path() + "/d.db");
    using KT_Presets::DirCache;
    DirCache root = DirCache::makeRoot();
    // The tree is /User with the children A and B, and x below A. File paths and database paths
    // differ on purpose, so a mix-up of the two would show.
    root.children.push_back({ "/r", "/User", "", { { "/r/A", "/User/A", "", { { "/r/A/x", "/User/A/x", "", {} } } },
                                                   { "/r/B", "/User/B", "", {} } } });
    DirCache::save(root, db);
    KT_Sqlite::Statement levels(db, "SELECT level FROM main.dirCache ORDER BY rowid;");
    std::vector<int> seen;
    while (levels.step() == KT_Sqlite::kRow)
        seen.push_back(levels.getInt(0));
    // The rows are the top node, /User, A, x and B. No row names its parent: the 2 after the 3 is
    // what makes B a sibling of A, so order and level together carry the tree.
    EXPECT_EQ(seen, std::vector<int>({ 0, 1, 2, 3, 2 }));

    DirCache back = DirCache::makeRoot();
    ASSERT_TRUE(DirCache::restore(back, db));
    ASSERT_EQ(back.children.size(), 1u);
    ASSERT_EQ(back.children[0].children.size(), 2u);
    EXPECT_EQ(back.children[0].children[0].children[0].dbPath, "/User/A/x");
    EXPECT_EQ(back.children[0].children[1].fsPath, "/r/B");

    // A row more than one level deeper than the one before it is taken as one level deeper.
    KT_Sqlite::execute(db, "DELETE FROM dirCache; INSERT INTO dirCache VALUES(0, '/', '/'), (1, 'a', 'a'), (3, 'b', 'b');");
    // Restores into a tree that is already filled. The single child afterwards shows that the old
    // children are replaced, not added to. Row b has level 3 straight after level 1 and is taken
    // as level 2, below a.
    ASSERT_TRUE(DirCache::restore(back, db));
    ASSERT_EQ(back.children.size(), 1u);
    ASSERT_EQ(back.children[0].children.size(), 1u);
    EXPECT_EQ(back.children[0].children[0].fsPath, "b");
    // The result points at the node inside the tree, not at a copy.
    EXPECT_EQ(DirCache::findChildByDBPath(back, "a"), &back.children[0]);
}

TEST(KT_DirCache, ProfiledWritesAndRestoresLogTheirTimes)
{
    TempHome home;
    KT_Sqlite::Database db(home.path() + "/d.db");
    using KT_Presets::DirCache;
    DirCache root = DirCache::makeRoot();
    root.children.push_back({ "/r", "/User", "", {} });
    {
        LogCapture log;
        DirCache::save(root, db);
        // Restoring into the tree that was just saved is fine, since its children are replaced.
        DirCache::restore(root, db);
        EXPECT_EQ(log.take().find("directory cache in"), std::string::npos) << "no timing lines unless profiling";
    }
    LogCapture log;
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    // A base three seconds back makes the stamps start at about 3, so a step's short duration
    // printed in the stamp's place would be noticed.
    const auto base = Clock::now() - std::chrono::seconds(3);
    const auto beforeSave = Clock::now();
    DirCache::save(root, db, base);
    // Serves as the end of the save and the start of the restore.
    const auto afterSave = Clock::now();
    ASSERT_TRUE(DirCache::restore(root, db, base));
    const auto afterRestore = Clock::now();
    const std::string text = log.take();
    // Stamped with the seconds since the base, then the seconds the step took: both lie within the readings of
    // the same clock taken around the call, whatever the machine's load (half a printed digit of rounding).
    struct Step {
        const char* name;
        Clock::time_point before, after;
    };
    for (const Step& step : { Step { "update", beforeSave, afterSave }, Step { "restore", afterSave, afterRestore } }) {
        SCOPED_TRACE(step.name);
        // The stamp has two decimals and the duration four, which is why the tolerances below are
        // 0.005 and 0.00005.
        const std::regex line(std::string(R"((\d+\.\d{2}):)") + step.name + R"( directory cache in (\d+\.\d{4}) sec\.)");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, line)) << text;
        const double stamp = std::stod(m[1].str());
        const double took = std::stod(m[2].str());
        // A step starting 3.004 seconds after the base may print 3.00; the lower bound is then
        // 2.999 and the stamp passes.
        EXPECT_GE(stamp, seconds(step.before - base) - 0.005) << m[0];
        EXPECT_LE(stamp, seconds(step.after - base) + 0.005) << m[0];
        EXPECT_GE(took, 0.0) << m[0];
        EXPECT_LE(took, seconds(step.after - step.before) + 0.00005) << m[0];
    }
}

TEST_F(PresetDatabase, TheProductHintIsTheDatabaseFileStemWithoutItsSuffix)
{
    // The stem Brindlesky_Presets loses its last eight characters, _Presets. The name comes from
    // the path alone, as the handle is not opened. Presets.db has a stem of seven characters and
    // gives an empty name.
    EXPECT_EQ(make()->impl().productNameFromDatabaseFile(), "Brindlesky");
    EXPECT_EQ(Database(":memory:").impl().productNameFromDatabaseFile(), "");
    EXPECT_EQ(Database(home.path() + "/Presets.db").impl().productNameFromDatabaseFile(), "")
        << "a stem of eight characters or fewer leaves no name";
}

} // namespace

namespace {

// Asks for a presets report from inside its own state handler.
class AskingDelegate : public RecordingDelegate {
public:
    void handleDatabaseStateChanged(Database* db, int state, bool flag) override
    {
        // Records the state first, so the list of states is complete before the nested report goes
        // out.
        RecordingDelegate::handleDatabaseStateChanged(db, state, flag);
        if (state == 6)
            db->notifyPresetsChanged(this);
    }
    void handlePresetsChanged(Database*) override { ++presets; }
    int presets = 0;
};

// Counts presets reports like the asking delegate but never asks for one, so its count shows who
// else was told.
class CountingDelegate : public RecordingDelegate {
public:
    void handlePresetsChanged(Database*) override { ++presets; }
    int presets = 0;
};

TEST_F(PresetDatabase, AReportAskedForDuringAStateReportReachesOnlyTheAsker)
{
    auto db = make();
    open(*db);
    waitIdle(*db);
    AskingDelegate asking;
    CountingDelegate other;
    db->addDelegate(&asking);
    db->addDelegate(&other);
    // Opening and scanning alone do not start the observer: no delegate has been told of state 6
    // yet.
    EXPECT_EQ(db->impl().mObserver, nullptr);
    // This tick reports state 6, and the asker calls notifyPresetsChanged from inside that report.
    asking.timer.tick();
    EXPECT_EQ(asking.presets, 1);
    EXPECT_EQ(other.presets, 0);
    EXPECT_NE(db->impl().mObserver, nullptr) << "the first report of 6 starts following the folders";
    // The same call with the same argument, now made outside a handler, so the difference lies
    // only in the moment of asking.
    db->notifyPresetsChanged(&asking);
    EXPECT_EQ(other.presets, 1) << "outside a state report every delegate hears it";
    // The delegates are declared after the database and so destroyed before it; they are removed
    // while they still exist.
    db->removeDelegate(&other);
    db->removeDelegate(&asking);
}

} // namespace
