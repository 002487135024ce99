#include "DatabaseFixture.h"

#include "KT_FilesystemSupport.h"

namespace fs = std::filesystem;

namespace {

using namespace kt_test;
using KT_Presets::Database;
using bpath = boost::filesystem::path;

// A preset as the product writes it: the meta block, then the product and module lines.
std::string mainPreset(const std::string& meta) { return preset(meta) + "#KT=Brindlesky\n#cm=main\n"; }

class CountingDelegate : public RecordingDelegate {
public:
    void handlePresetsChanged(Database*) override { ++presets; }
    void handlePresetListChanged(Database*) override { ++presetList; }
    void handlePresetFoldersChanged(Database*, bool) override { ++folders; }
    int presets = 0;
    int presetList = 0;
    int folders = 0;
};

// Reports go straight to the database's listener side, one batch per call, as the observer delivers them.
class PresetEvents : public PresetDatabase {
protected:
    std::unique_ptr<Database> db;
    CountingDelegate delegate;

    void start()
    {
        db = make();
        open(*db);
        waitIdle(*db);
        db->addDelegate(&delegate);
        delegate.timer.tick();
        ASSERT_EQ(db->getState(), 6);
    }
    ~PresetEvents() override
    {
        if (db)
            db->removeDelegate(&delegate);
    }
    template <typename F>
    void batch(F&& reports)
    {
        auto& impl = db->impl();
        impl.eventsBegin();
        reports(impl);
        impl.eventsEnd(false);
    }
    int64_t changes() { return KT_Sqlite::queryInt64(db->getSqliteDatabase(), "SELECT dbcc FROM main.globals;"); }
    Rows presetRows() { return rows(*db, "SELECT presetID, name, path, author FROM main.presets ORDER BY presetID;"); }
    // Another program holds the file while whileHeld runs (the owed rescan's first try is refused); once it lets
    // go, an editor's ticks run until the rescan they start has ended.
    void heldThenTicked(const std::function<void()>& whileHeld)
    {
        KT_Sqlite::Database other(dbPath);
        KT_Sqlite::execute(other, "BEGIN IMMEDIATE; UPDATE main.globals SET lastUp = lastUp;");
        whileHeld();
        EXPECT_FALSE(db->impl().mScanning) << "no scan starts while the file is held";
        KT_Sqlite::execute(other, "ROLLBACK;");
        for (int tick = 0; tick < 3; ++tick) {
            delegate.timer.tick();
            waitIdle(*db);
        }
        delegate.timer.tick();
        EXPECT_EQ(db->getState(), 6);
    }
    // Writes the file the way replaceFile does: a hidden temporary file beside it, renamed over it.
    bpath saveThroughTemporary(const fs::path& target, const std::string& text, const std::string& temporary)
    {
        const fs::path temp = target.parent_path() / temporary;
        write(temp, text);
        fs::rename(temp, target);
        return bpath(temp.string());
    }
};

TEST_F(PresetEvents, NewPresetFilesGetARowOtherFilesDoNot)
{
    start();
    write(root / "Bass/new.z2i", mainPreset("Author:\n'N'\n"));
    write(root / "Bass/cover.png", "png");
    batch([&](Database::Impl& impl) {
        impl.itemCreated(bpath((root / "Bass/new.z2i").string()), 0);
        impl.itemCreated(bpath((root / "Bass/cover.png").string()), 0);
    });
    ASSERT_TRUE(db->findPresetIDForFile((root / "Bass/new.z2i").string()));
    EXPECT_EQ(rows(*db, "SELECT name, path, author FROM main.presets;"), Rows({ "new|/User/Bass|N" }));
    EXPECT_EQ(delegate.presets, 1);
    EXPECT_EQ(delegate.presetList, 1);

    // A second report of the same unchanged file writes nothing and tells nobody.
    const int64_t before = changes();
    batch([&](Database::Impl& impl) { impl.itemModified(bpath((root / "Bass/new.z2i").string()), 0); });
    EXPECT_EQ(changes(), before);
    EXPECT_EQ(delegate.presets, 1);
}

TEST_F(PresetEvents, TheProjectsOwnSaveIsANoOp)
{
    write(root / "Lead.z2i", mainPreset("Author:\n'Old'\n"));
    start();
    const int64_t id = *db->findPresetIDForFile((root / "Lead.z2i").string());
    db->setFavouriteMark(id, 2);
    // The save: the new text through a temporary file, then the database told of it.
    const bpath temp = saveThroughTemporary(root / "Lead.z2i", mainPreset("Author:\n'New'\n"), ".Lead.z2i.Ab12Cd");
    db->rescanPreset(id, (root / "Lead.z2i").string(), true);
    const Rows saved = presetRows();
    const int64_t before = changes();
    delegate.presets = delegate.presetList = 0;

    batch([&](Database::Impl& impl) {
        impl.itemCreated(temp, 0);
        impl.itemModified(temp, 0);
        impl.itemRenamed(temp, bpath((root / "Lead.z2i").string()), 0);
        impl.itemRemoved(temp, 0);
    });
    EXPECT_EQ(presetRows(), saved);
    EXPECT_EQ(changes(), before);
    EXPECT_EQ(delegate.presets, 0);
    EXPECT_EQ(delegate.presetList, 0);
    EXPECT_EQ(db->getFavouriteMark(id), 2);
}

TEST_F(PresetEvents, AnotherProgramsSaveIsReadAgainWithItsMarks)
{
    write(root / "Lead.z2i", mainPreset("Author:\n'Old'\nCategories:\n'Bass: Synth Bass'\n"));
    start();
    const int64_t id = *db->findPresetIDForFile((root / "Lead.z2i").string());
    db->setFavouriteMark(id, 0);
    // Another editor writes a temporary file of its own naming and renames it over the preset.
    const bpath temp = saveThroughTemporary(root / "Lead.z2i", mainPreset("Author:\n'New'\nCategories:\n'Bass: Sub Bass'\n"),
                                            "Lead.z2i.tmp");
    const int64_t before = changes();
    batch([&](Database::Impl& impl) {
        impl.itemCreated(temp, 0);
        impl.itemRenamed(temp, bpath((root / "Lead.z2i").string()), 0);
    });
    EXPECT_EQ(presetRows(), Rows({ std::to_string(id) + "|Lead|/User|New" }));
    EXPECT_EQ(db->getFavouriteMark(id), 0);
    EXPECT_EQ(rows(*db, "SELECT t.name FROM main.tagMap m JOIN tagsDB.tags t ON t.tagID = m.tagID WHERE m.tagID >= 10000;"),
              Rows({ "Sub Bass" }));
    EXPECT_GT(changes(), before);
    EXPECT_EQ(delegate.presets, 1);
}

TEST_F(PresetEvents, RemovalsRenamesAndMoves)
{
    write(root / "a.z2i", mainPreset(""));
    write(root / "Sub/b.z2i", mainPreset(""));
    write(root / "Sub/Deep/c.z2i", mainPreset(""));
    start();
    const int64_t a = *db->findPresetIDForFile((root / "a.z2i").string());

    // A file without a row goes without a word.
    batch([&](Database::Impl& impl) { impl.itemRemoved(bpath((root / "ghost.z2i").string()), 0); });
    EXPECT_EQ(delegate.presets + delegate.presetList, 0);

    fs::rename(root / "a.z2i", root / "renamed.z2i");
    batch([&](Database::Impl& impl) {
        impl.itemRenamed(bpath((root / "a.z2i").string()), bpath((root / "renamed.z2i").string()), 0);
    });
    EXPECT_EQ(db->findPresetIDForFile((root / "renamed.z2i").string()), a);

    fs::remove_all(root / "Sub");
    batch([&](Database::Impl& impl) { impl.itemRemoved(bpath((root / "Sub").string()), 1); });
    EXPECT_EQ(rows(*db, "SELECT name FROM main.presets;"), Rows({ "renamed" }));
    EXPECT_EQ(delegate.folders, 1);
    EXPECT_EQ(delegate.presetList, 2);
}

TEST_F(PresetEvents, ReportsDuringAScanAreBlockedAndOneRescanFollows)
{
    start();
    db->markScanPending();
    write(root / "during.z2i", mainPreset(""));
    LogCapture log;
    for (int i = 0; i < 2; ++i)
        batch([&](Database::Impl& impl) {
            impl.itemCreated(bpath((root / "during.z2i").string()), 0);
            impl.itemModified(bpath((root / "during.z2i").string()), 0);
        });
    const std::string text = log.take();
    EXPECT_NE(text.find("-creation of '" + (root / "during.z2i").string() + "' blocked."), std::string::npos);
    EXPECT_NE(text.find("-modification of '"), std::string::npos);
    EXPECT_NE(text.find("NOTE: file system changes blocked by database scan."), std::string::npos);
    EXPECT_FALSE(db->findPresetIDForFile((root / "during.z2i").string()));

    delegate.states.clear();
    db->clearScanPending();
    waitIdle(*db);
    delegate.timer.tick();
    EXPECT_EQ(delegate.states, (std::vector<int> { 6, 2, 6 })) << "one rescan";
    EXPECT_TRUE(db->findPresetIDForFile((root / "during.z2i").string()));
    EXPECT_FALSE(db->impl().mRescanPending);
}

// A preset saved while a scan runs is reported and blocked; the tick that finds the scan ended meets the file held
// by another program: the rescan stays owed and a later tick starts it, so the preset gets its row without a restart.
TEST_F(PresetEvents, ARescanOwedToBlockedReportsStartsOnceTheFileIsFree)
{
    write(root / "a.z2i", mainPreset(""));
    start();
    Gate gate;
    db->setScanStageHook(&Gate::hook, &gate);
    ASSERT_TRUE(db->startScan(false, false, false));
    gate.waitReached();
    ASSERT_FALSE(HasFatalFailure());
    write(root / "c.z2i", mainPreset(""));
    batch([&](Database::Impl& impl) { impl.itemCreated(bpath((root / "c.z2i").string()), 0); });
    gate.release();
    waitIdle(*db);
    db->setScanStageHook(nullptr, nullptr);
    EXPECT_EQ(rows(*db, "SELECT name FROM main.presets ORDER BY name;"), Rows({ "a" })) << "walked before c was saved";

    heldThenTicked([&] { delegate.timer.tick(); });
    EXPECT_EQ(rows(*db, "SELECT name FROM main.presets ORDER BY name;"), Rows({ "a", "c" }));
    EXPECT_FALSE(db->impl().mRescanPending);
}

// A folder made beside the presets while another program holds the file: the rescan that adds its presets is refused
// at the batch's end and started by a later tick.
TEST_F(PresetEvents, ANewFoldersRescanRefusedAtTheBatchEndStartsOnceTheFileIsFree)
{
    write(root / "a.z2i", mainPreset(""));
    start();
    const int64_t a = *db->findPresetIDForFile((root / "a.z2i").string());
    write(root / "New/n.z2i", mainPreset(""));
    heldThenTicked([&] {
        batch([&](Database::Impl& impl) {
            impl.itemCreated(bpath((root / "New").string()), KT_FilesystemObserver::kKindFolder);
        });
    });
    EXPECT_EQ(rows(*db, "SELECT path || '/' || name FROM main.presets ORDER BY name;"), Rows({ "/User/a", "/User/New/n" }));
    EXPECT_EQ(db->findPresetIDForFile((root / "a.z2i").string()), a) << "the existing rows stay";
}

// A scan whose worker thread cannot start (the process is out of threads) stores nothing for it: a second
// connection never reads the flag of a scan that never ran, the owed rescan stays owed, the state as before, and
// the failure is logged once. The ticks try again after a wait that doubles with each failure, not at every tick;
// a request is tried at once.
TEST_F(PresetEvents, AScanWhoseWorkerCannotStartStoresNothingAndIsTriedAgainAfterAGrowingWait)
{
    write(root / "a.z2i", mainPreset(""));
    start();
    Database::Impl& impl = db->impl();
    KT_Sqlite::Database other(dbPath);
    const auto flagSeen = [&] { return KT_Sqlite::queryInt64(other, "SELECT scan FROM main.globals;"); };
    std::vector<int64_t> flagsSeen;
    int tick = 0;
    std::vector<int> tries;
    impl.mStartThread = [&](std::function<void()>) -> std::thread {
        tries.push_back(tick);
        flagsSeen.push_back(flagSeen());
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    const auto count = [](const std::string& text, const std::string& line) {
        int n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    };

    // Asked for directly, with an interrupted scan's flag stored.
    KT_Sqlite::execute(db->getSqliteDatabase(), "UPDATE main.globals SET scan=3;");
    delegate.states.clear();
    {
        LogCapture log;
        EXPECT_FALSE(db->startScan(false, false, false));
        EXPECT_EQ(count(log.take(), "the preset scan did not start"), 1);
    }
    EXPECT_EQ(db->getState(), 6);
    EXPECT_EQ(flagSeen(), 3);
    KT_Sqlite::execute(db->getSqliteDatabase(), "UPDATE main.globals SET scan=0;");

    // Owed to a report blocked while the database was held, then tried by the release and twenty ticks.
    ASSERT_TRUE(db->markScanPending());
    write(root / "b.z2i", mainPreset(""));
    batch([&](Database::Impl& events) { events.itemCreated(bpath((root / "b.z2i").string()), 0); });
    ASSERT_TRUE(impl.mRescanPending);
    delegate.states.clear();
    {
        LogCapture log;
        db->clearScanPending();
        flagsSeen.push_back(flagSeen());
        for (tick = 1; tick <= 20; ++tick) {
            delegate.timer.tick();
            flagsSeen.push_back(flagSeen());
        }
        EXPECT_EQ(count(log.take(), "the preset scan did not start"), 1) << "logged once, at the first try";
    }
    EXPECT_EQ(tries, (std::vector<int> { 0, 2, 6, 14 })) << "one try per step of a doubling wait";
    EXPECT_EQ(std::count(flagsSeen.begin(), flagsSeen.end(), 2), 0) << ::testing::PrintToString(flagsSeen);
    EXPECT_EQ(db->getState(), 6);
    EXPECT_FALSE(impl.mScanning);
    EXPECT_TRUE(impl.mRescanPending) << "the rescan is still owed";
    EXPECT_EQ(flagSeen(), 0);
    EXPECT_EQ(delegate.states, (std::vector<int> { 6 })) << "no scan was reported";

    // Threads again: a request does not wait for the ticks' next try.
    impl.mStartThread = [](std::function<void()> body) { return std::thread(std::move(body)); };
    EXPECT_TRUE(db->startScan(false, false, false));
    waitIdle(*db);
    delegate.timer.tick();
    EXPECT_TRUE(db->findPresetIDForFile((root / "b.z2i").string()));
    EXPECT_FALSE(impl.mRescanPending);
}

// An opening whose scan worker cannot start shows the rows it has and owes the scan: the flag a new file starts
// with is stored as an interrupted scan's, so no other process waits for a scan that does not run, and a tick
// starts the owed scan once threads can be made again.
TEST_F(PresetEvents, AnOpeningWhoseWorkerCannotStartOwesTheScan)
{
    write(root / "a.z2i", mainPreset(""));
    db = make();
    Database::Impl& impl = db->impl();
    impl.mStartThread = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    {
        LogCapture log;
        EXPECT_TRUE(open(*db)) << "the lock is taken";
        EXPECT_NE(log.take().find("the preset scan did not start"), std::string::npos);
    }
    EXPECT_EQ(db->getState(), 6);
    EXPECT_FALSE(impl.mScanning);
    EXPECT_TRUE(impl.mRescanPending);
    KT_Sqlite::Database other(dbPath);
    EXPECT_EQ(KT_Sqlite::queryInt64(other, "SELECT scan FROM main.globals;"), 3);

    impl.mStartThread = [](std::function<void()> body) { return std::thread(std::move(body)); };
    db->addDelegate(&delegate);
    for (int tick = 0; tick < 100 && !db->findPresetIDForFile((root / "a.z2i").string()); ++tick) {
        delegate.timer.tick();
        waitIdle(*db);
    }
    EXPECT_TRUE(db->findPresetIDForFile((root / "a.z2i").string()));
    EXPECT_EQ(KT_Sqlite::queryInt64(other, "SELECT scan FROM main.globals;"), 0);
}

} // namespace
