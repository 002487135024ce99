// The browser's writes while a scan of this process is held at a stage: each one takes effect and stays after
// the scan, or is refused at once and says so; none throws, none lands on another preset, and the scan does not
// fail.

#include "DatabaseFixture.h"

#include <future>
#include <thread>

namespace {

using namespace kt_test;
using KT_Presets::Database;
using KT_Presets::ScanStage;

enum class Action { trashPreset, trashFolder, rename, setMark, clearMark };
enum class Scan { full, afterFolderEvent };

struct HeldCase {
    Scan scan;
    ScanStage stage;
    Action action;
};

std::string describe(const HeldCase& c)
{
    const char* scans[] = { "full scan", "rescan after a folder event" };
    const char* actions[] = { "trash a preset", "trash a folder", "rename", "set a mark", "clear a mark" };
    return std::string(scans[static_cast<int>(c.scan)]) + " held at stage " + std::to_string(static_cast<int>(c.stage))
        + ": " + actions[static_cast<int>(c.action)];
}

class HeldScan : public PresetDatabase {
protected:
    int64_t id(Database& db, const std::string& name, const std::string& folder = "/User")
    {
        return db.findPresetID(name, ".z2i", folder).value_or(-2);
    }
    std::string marks(Database& db)
    {
        std::string text;
        for (const std::string& row : rows(db, "SELECT p.name, m.tagID FROM main.tagMap m JOIN main.presets p ON "
                                               "p.presetID = m.presetID WHERE m.tagID < 10000 ORDER BY p.name;"))
            text += row + " ";
        return text;
    }

    // a (marked 1), b and Pads/c scanned; d written since, so the scan has a preset to add.
    void run(const HeldCase& c)
    {
        SCOPED_TRACE(describe(c));
        for (const fs::path& path : { root / "a.z2i", root / "b.z2i", root / "Pads/c.z2i" })
            write(path, preset("Author:\n'" + path.stem().string() + "'\n"));
        auto db = make();
        open(*db);
        waitIdle(*db);
        ASSERT_TRUE(db->setFavouriteMark(id(*db, "a"), 1));
        const int64_t a = id(*db, "a");
        const int64_t b = id(*db, "b");
        write(root / "d.z2i", preset("Author:\n'd'\n"));

        Gate gate;
        gate.stopAt = c.stage;
        db->setScanStageHook(&Gate::hook, &gate);
        if (c.scan == Scan::full) {
            ASSERT_TRUE(db->startScan(false, false, false));
        } else {
            // A folder made beside the presets: its report rebuilds the folders and starts a scan that adds the
            // new files.
            fs::create_directories(root / "New");
            Database::Impl& impl = db->impl();
            impl.eventsBegin();
            impl.itemCreated((root / "New").string(), KT_FilesystemObserver::kKindFolder);
            impl.eventsEnd(false);
            ASSERT_TRUE(impl.mScanning) << "the report started a scan";
        }
        gate.waitReached();
        if (HasFatalFailure())
            return;

        // What the browser does: the row first, the file only when the row changed.
        LogCapture log;
        bool taken = false;
        EXPECT_NO_THROW({
            switch (c.action) {
            case Action::trashPreset:
                taken = db->deletePreset(b, false);
                if (taken)
                    fs::remove(root / "b.z2i");
                break;
            case Action::trashFolder:
                taken = db->removeFolder("/User/Pads");
                if (taken)
                    fs::remove_all(root / "Pads");
                break;
            case Action::rename:
                taken = db->renamePreset(b, "b2");
                if (taken)
                    fs::rename(root / "b.z2i", root / "b2.z2i");
                break;
            case Action::setMark:
                taken = db->setFavouriteMark(b, 2);
                break;
            case Action::clearMark:
                taken = db->setFavouriteMark(a, -1);
                break;
            }
        });
        const std::string said = log.take();
        gate.release();
        waitIdle(*db);

        EXPECT_FALSE(db->hasUpdateFailed()) << "the scan did not fail";
        EXPECT_EQ(db->getState(), 6);
        // Only a write made while the scan's transaction is open is refused, and it says so.
        EXPECT_EQ(taken, c.stage != ScanStage::inserting);
        if (!taken) {
            EXPECT_NE(said.find("was not changed: a preset scan is writing the preset database"), std::string::npos)
                << said;
        }
        EXPECT_EQ(id(*db, "a"), a) << "an unchanged path keeps its presetID";
        EXPECT_GE(id(*db, "d"), 0) << "the scan added the new preset";
        std::string names;
        for (const std::string& row : rows(*db, "SELECT path || '/' || name FROM main.presets ORDER BY path, name;"))
            names += row + " ";
        const bool trashed = taken && c.action == Action::trashPreset;
        const bool renamed = taken && c.action == Action::rename;
        const bool folderGone = taken && c.action == Action::trashFolder;
        std::string expected = "/User/a /User/";
        expected += trashed ? "" : renamed ? "b2 /User/" : "b /User/";
        expected += "d ";
        expected += folderGone ? "" : "/User/Pads/c ";
        EXPECT_EQ(names, expected);
        if (!trashed) {
            EXPECT_EQ(id(*db, renamed ? "b2" : "b"), b) << "the preset the browser shows keeps its presetID";
        }
        const bool marked = taken && c.action == Action::setMark;
        const bool cleared = taken && c.action == Action::clearMark;
        EXPECT_EQ(marks(*db), std::string(cleared ? "" : "a|1 ") + (marked ? "b|2 " : ""));
    }
};

TEST_F(HeldScan, TheBrowsersWritesTakeEffectOrAreRefused)
{
    for (Scan scan : { Scan::full, Scan::afterFolderEvent })
        for (ScanStage stage : { ScanStage::walkingFolder, ScanStage::walked, ScanStage::inserting })
            for (Action action :
                 { Action::trashPreset, Action::trashFolder, Action::rename, Action::setMark, Action::clearMark }) {
                run({ scan, stage, action });
                // A fresh library for the next case.
                fs::remove_all(root);
                fs::create_directories(root);
                for (const char* suffix : { "", "-wal", "-shm", ".lock" })
                    fs::remove(dbPath + suffix);
                if (HasFatalFailure())
                    return;
            }
}

// A transaction of the main thread is open when the worker begins its own: the worker waits for it, as for any
// other writer, and the scan stores its rows after the main thread's write.
TEST_F(HeldScan, AMainThreadTransactionOpenWhenTheWorkerBeginsIsWaitedFor)
{
    write(root / "a.z2i", preset("Author:\n'a'\n"));
    auto db = make();
    open(*db);
    waitIdle(*db);
    write(root / "b.z2i", preset("Author:\n'b'\n"));

    struct Hold {
        Gate gate;
        std::promise<void> workerWaits;
        std::atomic<bool> told { false };
        static void hook(ScanStage stage, void* context)
        {
            auto* self = static_cast<Hold*>(context);
            Gate::hook(stage, &self->gate);
            if (stage == ScanStage::waitingForWriter && std::this_thread::get_id() != self->gate.mainThread
                && !self->told.exchange(true))
                self->workerWaits.set_value();
        }
    } hold;
    hold.gate.stopAt = ScanStage::walked;
    db->setScanStageHook(&Hold::hook, &hold);
    ASSERT_TRUE(db->startScan(false, false, false));
    hold.gate.waitReached();
    ASSERT_FALSE(HasFatalFailure());
    {
        KT_Sqlite::Transaction transaction(db->getSqliteDatabase(), KT_Sqlite::Transaction::Begin::immediate);
        KT_Sqlite::execute(db->getSqliteDatabase(), "INSERT INTO main.tagMap(presetID, tagID) SELECT presetID, 1 FROM "
                                                    "main.presets WHERE name = 'a';");
        hold.gate.release();
        ASSERT_EQ(hold.workerWaits.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
        transaction.commit();
    }
    waitIdle(*db);
    EXPECT_FALSE(db->hasUpdateFailed());
    EXPECT_EQ(rows(*db, "SELECT name FROM main.presets ORDER BY name;"), Rows({ "a", "b" }));
    EXPECT_EQ(marks(*db), "a|1 ") << "the main thread's write stays";
}

} // namespace

namespace {

// A folder made while the scan walks, after the walk passed its parent: the main thread's walk is the newer one,
// so the scan's older walk neither replaces the tree the browser shows nor overwrites the stored folder cache.
TEST_F(HeldScan, AFolderMadeDuringTheWalkStaysInTheTreeAndTheCache)
{
    write(root / "a.z2i", preset("Author:\n'a'\n"));
    const fs::path second = fs::path(home.path()) / "Second";
    fs::create_directories(second);
    auto db = make();
    db->addFolderMapping("/Local", second.string());
    open(*db);
    waitIdle(*db);

    // Held when the walk enters the second root: the first one is walked whole.
    struct SecondRoot {
        Gate gate;
        int seen = 0;
        static void hook(ScanStage stage, void* context)
        {
            auto* self = static_cast<SecondRoot*>(context);
            if (stage == ScanStage::walkingFolder && std::this_thread::get_id() != self->gate.mainThread
                && ++self->seen < 2)
                return;
            Gate::hook(stage, &self->gate);
        }
    } hold;
    hold.gate.stopAt = ScanStage::walkingFolder;
    db->setScanStageHook(&SecondRoot::hook, &hold);
    ASSERT_TRUE(db->startScan(false, false, false));
    hold.gate.waitReached();
    ASSERT_FALSE(HasFatalFailure());

    fs::create_directories(root / "Made");
    EXPECT_TRUE(db->refreshFolders());
    EXPECT_TRUE(db->containsFolder((root / "Made").string()));
    hold.gate.release();
    waitIdle(*db);
    db->impl().tick();

    EXPECT_FALSE(db->hasUpdateFailed());
    EXPECT_EQ(db->getState(), 6);
    EXPECT_TRUE(db->containsFolder((root / "Made").string())) << "the older walk did not replace the newer tree";
    EXPECT_EQ(rows(*db, "SELECT count(*) FROM main.dirCache WHERE dbPath = '/User/Made';"), Rows({ "1" }))
        << "nor the stored folder cache";
    EXPECT_EQ(rows(*db, "SELECT count(*) FROM main.presets;"), Rows({ "1" })) << "the scan itself went on";

    // A scan that begins after the main thread's walk hands its own over as before.
    fs::create_directories(root / "Later");
    ASSERT_TRUE(db->startScan(false, false, false));
    waitIdle(*db);
    db->impl().tick();
    EXPECT_TRUE(db->containsFolder((root / "Later").string()));
    EXPECT_TRUE(db->containsFolder((root / "Made").string()));
}

} // namespace
