/*
 * Runs whole installs of small made-up sound sets in a temporary home and checks files, backups,
 * install records and progress. The fixture builds an archive, a context and a recording sink, and
 * its install helper runs the job to its end on the calling thread. Tests in which the job has to
 * ask something start it on a worker thread, so that this thread can tick or cancel it. The title
 * in the manifest, not the archive's file name, decides what the install record is called. A run
 * expects its sink to be finished exactly once, so a test that installs again needs a new sink
 * first.
 */
#include "../../support/HeapPeak.h"
#include "ArchiveFixture.h"
#include "JobFixture.h"
#include "KT_DataFolders.h"
#include "KT_FileArchive_Install.h"
#include "KT_FolderMap.h"
#include "KT_InstallRecord.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <fmt/format.h>

using namespace archive_test;
using kt_test::TestHome;
using KT_FileArchive::InstallThreadContext;

namespace {

// Shared by nearly all sets here. The title gives the record "Bass.json", and the sub-product "S"
// is the folder below "Presets" that the preset entries use.
const char* const kManifest =
    R"({"type":"yzo-soundset","title":"Bass","sub_product":["S"],"revision":2,"min_product_version":"1.2"})";

// Holds the temporary home, the folder for archives and the sink, and knows where an install puts
// its results.
class Install : public testing::Test {
protected:
    kt_test::TestHome home;
    stdfs::path sets = home.root() / "sets";
    // Shared with the job, and replaced by tests that run several installs or want to watch the
    // values.
    std::shared_ptr<RecordingProgress> progress = std::make_shared<RecordingProgress>();

    // Asks the program's own folder lookup for the place, so the expected paths follow its rules.
    // The tests use kind 1 with domain 0 for presets and kind 2 with domain 1 for modules. The
    // result is used unchecked, so the pair has to be one that the lookup knows.
    static std::string folder(int kind, int domain)
    {
        return SFindDirectory(kind, domain, "y-zo", "Prod", "S", kFolderComposeOnly)->string();
    }
    stdfs::path presetFile() const { return stdfs::path(folder(1, 0)) / "S" / "x.z2i"; }
    stdfs::path receipts() const { return home.localData / "y-zo" / "Prod" / "Receipts"; }
    stdfs::path backups() const { return home.localData / "y-zo" / "Prod" / "Backups"; }

    // Packs one preset and one module file among entries that an install has to leave out. Sets
    // made under different names still share the title "Bass" and the same target files unless
    // another manifest is passed.
    stdfs::path makeSet(const std::string& name, const std::string& presetText = "preset",
                        const std::string& manifest = kManifest)
    {
        const stdfs::path zip = sets / (name + ".yzo-soundset");
        stdfs::create_directories(sets);
        makeZip(zip, {{"config.json", manifest},
                      {"Presets/", "", true},
                      {"Presets/S/", "", true},
                      {"Presets/S/x.z2i", presetText},
                      {"Presets/.DS_Store", "junk"},
                      {".hidden/x", "junk"},
                      {"__MACOSX/Presets/x", "junk"},
                      {"Presets/a.json", "{}"},
                      {"Presets/a.plist", "junk"},
                      {"Documentation/b.xml", "junk"},
                      {"Modules/Echo/a", "module"}});
        return zip;
    }

    // Replace is the default, so that a run through the install helper has no question to wait
    // for. The finalize function does nothing but has to be set, because finishing without one is
    // logged.
    std::shared_ptr<InstallThreadContext> context(int mode = KT_FileArchive::Replace)
    {
        auto ctx = std::make_shared<InstallThreadContext>();
        ctx->productInfo.manufacturer = "y-zo";
        ctx->productInfo.mainProduct = "Prod";
        ctx->productInfo.subProduct = "S";
        ctx->overwriteMode = mode;
        ctx->finalizeFunction = [] {};
        return ctx;
    }

    // Nobody ticks the context while this call runs, so a mode that needs an answer from the GUI
    // has to go through startInstallThread instead. The state and the sink are checked even when
    // the install fails, since a job has to end properly either way.
    bool install(const std::vector<stdfs::path>& paths, std::shared_ptr<InstallThreadContext> ctx,
                 KT_FileArchive::InstallCompletion completion = {})
    {
        std::vector<boost::filesystem::path> list;
        // The tests use the standard path type and the installer takes the Boost one, so paths
        // cross over as strings.
        for (const auto& p : paths)
            list.push_back(p.string());
        const bool result = KT_FileArchive::installFromPaths(list, KT_FileArchive::Full, progress, ctx, std::move(completion));
        EXPECT_EQ(ctx->state.load(), KT_FileArchive::ThreadContext::Finished);
        EXPECT_EQ(progress->finished(), 1);
        return result;
    }
};

TEST_F(Install, PlanningLeavesOutFilteredNamesAndMapsTheRest)
{
    const stdfs::path zip = makeSet("Bass");
    KT_FileArchive::ZIP::Reader reader;
    ASSERT_TRUE(reader.load(zip.string()));
    const auto subs = KT_FileArchive::subProductsOf(reader);
    KT_FileArchive::FolderMap map("y-zo", "Prod", subs);
    std::unordered_set<std::string> modules;
    LogCapture log;
    const auto plan = KT_FileArchive::planInstall(reader, KT_FileArchive::Full, map, 0, 0, modules, false);
    const std::string logged = log.take();
    // These names are skipped with a note in the log. "a.plist" and "b.xml" are left out as well
    // but without a note, which the two checks after the loop pin down.
    for (const char* name : {"config.json", "Presets/.DS_Store", ".hidden/x", "__MACOSX/Presets/x", "Presets/a.json"})
        EXPECT_NE(logged.find(fmt::format("note: skipping {} by name filter.", name)), std::string::npos) << name;
    EXPECT_EQ(logged.find("a.plist"), std::string::npos);
    EXPECT_EQ(logged.find("b.xml"), std::string::npos);

    std::vector<std::string> names;
    for (const auto& item : plan.items)
        names.push_back(item.sourceName);
    // The bare "Presets/" entry gives no item, and "Presets/S/" loses its closing slash. The
    // archive's order is kept, so a folder comes before the file inside it.
    EXPECT_EQ(names, (std::vector<std::string> {"Presets/S", "Presets/S/x.z2i", "Modules/Echo/a"}));
    // Folders are not counted: of the three items just the preset and the module file are written.
    EXPECT_EQ(plan.toWrite, 2);
    EXPECT_EQ(plan.conflicts, 0);
    // The module's name is the path component after "Modules", so "Modules/Echo/a" gives "Echo".
    EXPECT_EQ(modules, std::unordered_set<std::string> {"Echo"});
    EXPECT_TRUE(plan.items[0].isDirectory);
    EXPECT_FALSE(plan.items[1].isDirectory);
}

TEST_F(Install, ASecondInstallFindsEverythingIdentical)
{
    const stdfs::path zip = makeSet("Bass");
    auto first = context();
    int completions = 0;
    // The completion gets the caller's own context and sink, compared here by address, and has to
    // be called exactly once.
    ASSERT_TRUE(install({zip}, first, [&](InstallThreadContext* c, KT_DisplayInfo::Progress* p) {
        ++completions;
        EXPECT_EQ(c, first.get());
        EXPECT_EQ(p, progress.get());
    }));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(TestHome::readFile(presetFile()), "preset");
    EXPECT_EQ(TestHome::readFile(stdfs::path(folder(2, 1)) / "Echo" / "a"), "module");
    EXPECT_EQ(first->newPresetFiles, std::vector<std::string> {presetFile().string()});
    EXPECT_EQ(first->installedTitles, std::vector<std::string> {"Bass"});
    EXPECT_EQ(first->errorCount, 0) << first->firstError;
    EXPECT_EQ(progress->messages(), (std::vector<std::string> {"preparing installation", "installing 'Bass'",
                                                               "'Bass' installed", "soundsets installed"}));
    // The counters go up for the one archive and are set back to 0 at the end of the job.
    EXPECT_EQ(progress->steps(), (std::vector<std::string> {"total 1", "current 1", "total 0", "current 0"}));
    ASSERT_FALSE(progress->values().empty());
    EXPECT_EQ(progress->values().back(), 100.0f);
    const std::string record = TestHome::readFile(receipts() / "Bass.json");
    // The version "1.2" is stored as one number with a byte for each part: 1 * 65536 + 2 * 256 + 0
    // = 66048.
    EXPECT_NE(record.find("\"min_product_version\": 66048"), std::string::npos) << record;
    EXPECT_NE(record.find("\"revision\": 2"), std::string::npos);

    // A new sink, because the helper expects one finish per sink and the check below looks at the
    // last message of this run.
    progress = std::make_shared<RecordingProgress>();
    auto second = context();
    ASSERT_TRUE(install({zip}, second));
    EXPECT_EQ(progress->messages().back(), "soundset already installed");
    EXPECT_TRUE(second->newPresetFiles.empty());
    EXPECT_FALSE(second->conflictsFound);
    // The backup folder may exist, since a job prepares it before it knows whether it will be
    // needed, but it has to be empty when nothing was replaced.
    EXPECT_FALSE(stdfs::exists(backups()) && !stdfs::is_empty(backups()));
}

TEST_F(Install, ExistingFilesAreComparedByCrcOutsideTheWindow)
{
    const stdfs::path zip = makeSet("Bass");
    KT_FileArchive::ZIP::Reader reader;
    ASSERT_TRUE(reader.load(zip.string()));
    KT_FileArchive::FolderMap map("y-zo", "Prod", {"S"});
    // The archive holds "preset" for this file, so the first case is identical and the second,
    // with other text, counts as one conflict.
    struct Case {
        std::string existing;
        bool identical;
    } cases[] = {{"preset", true}, {"user edit", false}};
    for (const Case& c : cases) {
        TestHome::writeFile(presetFile(), c.existing);
        std::unordered_set<std::string> modules;
        const auto plan = KT_FileArchive::planInstall(reader, KT_FileArchive::Quiet, map, 0, 0, modules, false);
        // Accepts the preset as the first or the second item, depending on whether the folder
        // entry is planned before it. The check on the name then catches any other order before
        // the item is used.
        const auto& item = plan.items[0].sourceName == "Presets/S/x.z2i" ? plan.items[0] : plan.items[1];
        ASSERT_EQ(item.sourceName, "Presets/S/x.z2i");
        EXPECT_TRUE(item.exists);
        EXPECT_EQ(item.identical, c.identical) << c.existing;
        EXPECT_EQ(plan.conflicts, c.identical ? 0 : 1);
    }
}

// The same edited file meets each mode. Skip keeps it, Delete overwrites it without a backup, and
// Replace overwrites it and keeps the old text in the backup folder.
TEST_F(Install, OverwriteModesDecideAboutDifferingFiles)
{
    struct Case {
        int mode;
        std::string contentAfter;
        bool backedUp;
        bool listedAsReplaced;
    } cases[] = {
        {KT_FileArchive::Skip, "user edit", false, false},
        {KT_FileArchive::Delete, "preset", false, true},
        {KT_FileArchive::Replace, "preset", true, true},
    };
    const stdfs::path zip = makeSet("Bass");
    for (const Case& c : cases) {
        stdfs::remove_all(backups());
        // Clears what the previous case left, so that its record or its backup can't influence
        // this one.
        stdfs::remove_all(receipts());
        stdfs::remove(presetFile());
        TestHome::writeFile(presetFile(), "user edit");
        progress = std::make_shared<RecordingProgress>();
        auto ctx = context(c.mode);
        ASSERT_TRUE(install({zip}, ctx));
        // A difference is reported in all three modes, even when the mode already settles what to
        // do about it.
        EXPECT_TRUE(ctx->conflictsFound);
        EXPECT_EQ(ctx->errorCount, 0) << ctx->firstError;
        EXPECT_EQ(TestHome::readFile(presetFile()), c.contentAfter) << c.mode;
        EXPECT_EQ(ctx->replacedPresetFiles.size(), c.listedAsReplaced ? 1u : 0u) << c.mode;
        // No file with this suffix may stay beside the preset once the install is over.
        EXPECT_FALSE(stdfs::exists(presetFile().string() + "_delete"));
        const auto backupFolders = treeOf(backups());
        if (c.backedUp) {
            ASSERT_FALSE(backupFolders.empty());
            // The first entry of the listing is taken as the folder made for this install. Inside
            // it the file keeps its path from the archive, "Presets/S/x.z2i".
            const stdfs::path backup = backups() / backupFolders.front();
            EXPECT_NE(backupFolders.front().find("-install-Bass"), std::string::npos);
            EXPECT_EQ(TestHome::readFile(backup / "Presets" / "S" / "x.z2i"), "user edit");
        } else {
            EXPECT_TRUE(backupFolders.empty()) << c.mode;
        }
    }
}

TEST_F(Install, BackupFoldersMadeInTheSameSecondGetACounter)
{
    // The counter appears just when both folders are made within the same second. If the clock
    // moves on between the two calls the names differ without it, so the pair is tried up to five
    // times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        stdfs::remove_all(backups());
        auto first = KT_FileArchive::makeBackupFolder(backups().string(), "install", "Bass");
        auto second = KT_FileArchive::makeBackupFolder(backups().string(), "install", "Bass");
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(stdfs::is_directory(first->string()));
        EXPECT_TRUE(stdfs::is_directory(second->string()));
        if (second->string() == first->string() + " 2")
            return;
    }
    ADD_FAILURE() << "the second backup folder never got the counter";
}

// An empty list is not an error: the call returns true although the closing message says that
// nothing was installed.
TEST_F(Install, AnEmptyListInstallsNothingButPreparesTheBackupFolder)
{
    auto ctx = context();
    EXPECT_TRUE(install({}, ctx));
    EXPECT_EQ(progress->messages(), (std::vector<std::string> {"preparing installation", "could not install soundset"}));
    EXPECT_TRUE(stdfs::is_directory(backups()));
}

// Both paths have to load before anything is written, so the valid first set must leave neither a
// file nor a record when the second is refused.
TEST_F(Install, AnUnloadableSecondPathInstallsNothing)
{
    const stdfs::path zip = makeSet("Bass");
    TestHome::writeFile(sets / "broken.zip", "not a zip");
    // One path is a file that is not an archive, the other has an ending that no reader handles
    // and is not even created. Each gives its own message, and the check below accepts either.
    for (const stdfs::path& second : {sets / "broken.zip", sets / "notes.txt"}) {
        progress = std::make_shared<RecordingProgress>();
        auto ctx = context();
        LogCapture log;
        EXPECT_FALSE(install({zip, second}, ctx));
        const std::string logged = log.take();
        EXPECT_TRUE(logged.find("ERROR: install failed to load archive at path") != std::string::npos ||
                    logged.find("has no reader.") != std::string::npos);
        EXPECT_FALSE(stdfs::exists(presetFile()));
        EXPECT_FALSE(stdfs::exists(receipts() / "Bass.json"));
    }
}

TEST_F(Install, StopAskedOnceWritesNothing)
{
    // Both archives carry the title "Bass" and the same preset path, so both conflict with the
    // edited file. One question has to cover them together.
    const stdfs::path a = makeSet("A", "new");
    const stdfs::path b = makeSet("B", "new");
    TestHome::writeFile(presetFile(), "user edit");
    int asked = 0;
    // The handler refers to locals of this test. It is called during the ticks below, while those
    // locals still exist.
    KT_FileArchive::setMessageBoxFunction([&](KT_ViewMan*, const std::string& message, const std::string&,
                                              const std::vector<std::string>& buttons, int style) {
        ++asked;
        EXPECT_EQ(message, "Items already exist in the location. Do you want to replace them?");
        EXPECT_EQ(buttons, (std::vector<std::string> {"Replace", "Skip", "Stop"}));
        EXPECT_EQ(style, 2);
        return std::string("Stop");
    });
    auto ctx = context(KT_FileArchive::Ask);
    bool completed = false;
    ctx->thread = std::make_unique<std::thread>(KT_FileArchive::startInstallThread(
        {a.string(), b.string()}, KT_FileArchive::Quiet, progress, ctx,
        [&](InstallThreadContext*, KT_DisplayInfo::Progress*) { completed = true; }));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < until) {
        // Each tick gives the waiting worker a chance to have its question answered. The last one
        // reports the end of the job.
        done = ctx->tick(nullptr);
        std::this_thread::yield();
    }
    // Comes before the check below, which leaves the test on failure and would otherwise keep a
    // handler that refers to dead locals.
    KT_FileArchive::setMessageBoxFunction({});
    ASSERT_TRUE(done);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ctx->overwriteMode, KT_FileArchive::Stop);
    EXPECT_TRUE(ctx->conflictsFound);
    // Titles and modules are collected for both sets before the question is asked, so they are
    // filled in even though nothing gets written.
    EXPECT_EQ(ctx->installedTitles, (std::vector<std::string> {"Bass", "Bass"}));
    EXPECT_EQ(ctx->installedModules, std::unordered_set<std::string> {"Echo"});
    // A stopped job does not call the completion, but it still finishes its sink, as the last
    // check shows.
    EXPECT_FALSE(completed);
    EXPECT_EQ(progress->messages(), std::vector<std::string> {"preparing installation"});
    EXPECT_EQ(TestHome::readFile(presetFile()), "user edit");
    EXPECT_FALSE(stdfs::exists(receipts() / "Bass.json"));
    EXPECT_EQ(progress->finished(), 1);
}

// Nobody ticks this context. Cancelling has to release the worker by itself, and the unanswered
// question has to count as Stop.
TEST_F(Install, ACancelledQuestionStopsTheJob)
{
    const stdfs::path a = makeSet("A", "new");
    TestHome::writeFile(presetFile(), "user edit");
    auto ctx = context(KT_FileArchive::Ask);
    ctx->thread = std::make_unique<std::thread>(
        KT_FileArchive::startInstallThread({a.string()}, KT_FileArchive::Quiet, progress, ctx, {}));
    ASSERT_TRUE(waitForQuestion(*ctx));
    ctx->cancel();
    // Joined by hand because no tick does it here. After the join the fields written by the worker
    // can be read without a lock.
    ctx->thread->join();
    EXPECT_EQ(ctx->state.load(), KT_FileArchive::ThreadContext::Finished);
    EXPECT_EQ(ctx->overwriteMode, KT_FileArchive::Stop);
    EXPECT_EQ(TestHome::readFile(presetFile()), "user edit");
    EXPECT_FALSE(stdfs::exists(receipts() / "Bass.json"));
}

TEST_F(Install, CraftedNamesAreRefusedAndCountedTheRestIsInstalled)
{
    stdfs::create_directories(sets);
    const stdfs::path zip = sets / "evil.zip";
    // Mixes names that climb out of the target with slashes and with backslashes, a link and one
    // proper preset. The proper one comes last, so it gets installed just when the refused names
    // before it don't end the job.
    makeZip(zip, {{"config.json", kManifest},
                  {"Presets/S/../../../../../escaped", "bad"},
                  {"Presets\\S\\..\\..\\..\\..\\..\\escaped2", "bad"},
                  {"Presets/S/link", "/etc/passwd", false, true},
                  {"../escaped3", "bad"},
                  {"Presets/S/x.z2i", "good"}});
    auto ctx = context();
    LogCapture log;
    EXPECT_TRUE(install({zip}, ctx));
    const std::string logged = log.take();
    // Names with a ".." component are left out by the name filter; the link reaches the name check and is counted.
    EXPECT_EQ(ctx->errorCount, 1) << logged;
    // The name in the message is relative to the mapped folder, so the leading "Presets" is gone.
    EXPECT_NE(logged.find("ERROR: archive entry 'S/link' refused, it is a link."), std::string::npos);
    EXPECT_EQ(TestHome::readFile(presetFile()), "good");
    // Looks through the whole temporary home for any file whose name contains one of these,
    // wherever a climbing path might have ended up.
    for (const char* name : {"escaped", "escaped2", "escaped3"})
        for (const auto& found : treeOf(home.root()))
            EXPECT_EQ(stdfs::path(found).filename().string().find(name), std::string::npos) << found;
    EXPECT_FALSE(stdfs::exists(stdfs::path(folder(1, 0)) / "S" / "link"));
}

TEST_F(Install, ADamagedInstallRecordCountsAsNone)
{
    const stdfs::path zip = makeSet("Bass");
    // The closing brace is missing, so the text can't be parsed at all. The install logs this,
    // goes on as if there were no record, and writes a complete one in its place.
    TestHome::writeFile(receipts() / "Bass.json", "{\"LastInstallDateStarted\": \"garbage\"");
    auto ctx = context();
    LogCapture log;
    EXPECT_TRUE(install({zip}, ctx));
    EXPECT_NE(log.take().find("install record of 'Bass' is damaged"), std::string::npos);
    EXPECT_EQ(TestHome::readFile(presetFile()), "preset");
    EXPECT_NE(TestHome::readFile(receipts() / "Bass.json").find("LastInstallDateFinished"), std::string::npos);
}

TEST_F(Install, AOneItemPlanReportsAHundredPercent)
{
    stdfs::create_directories(sets);
    makeZip(sets / "one.zip", {{"config.json", kManifest}, {"Presets/S/x.z2i", "p"}});
    auto ctx = context();
    EXPECT_TRUE(install({sets / "one.zip"}, ctx));
    // Exactly one value is expected: the single file fits into one piece, and that piece is also
    // the end of the job.
    EXPECT_EQ(progress->values(), std::vector<float> {100.0f});
}

// Records the progress as the fixture's sink does and hands every value to a check, on the job's thread.
class WatchedProgress : public RecordingProgress {
public:
    // The function has to be set, because calling an empty std::function throws, and here that
    // would happen inside the job.
    explicit WatchedProgress(std::function<void(float)> watch) : mWatch(std::move(watch)) {}
    void setProgress(float percent) override
    {
        // Stores the value first. The base class has released its lock when this returns, so the
        // watching function may call the sink's getters without a deadlock.
        RecordingProgress::setProgress(percent);
        mWatch(percent);
    }

private:
    std::function<void(float)> mWatch;
};

TEST_F(Install, AOneGibEntryIsStreamedInBoundedMemoryWithProgressOnTheWay)
{
    // The stated bound: 32 MiB of heap above what was in use before, whatever the entry's size (one piece is 1 MiB).
    constexpr size_t kBound = size_t(32) << 20;
    // Asks for 3 GiB of free space, more than the file needs, so that a nearly full disk skips the
    // test and does not fail it.
    if (stdfs::space(home.root()).available < (uintmax_t(3) << 30))
        GTEST_SKIP() << "the installed file needs 1 GiB of disk, with room to spare";
    stdfs::create_directories(sets);
    // No folder entries: the install makes the folders the file needs.
    makeZipWithZeros(sets / "Big.zip", {{"config.json", kManifest}}, "Presets/S/big.z2i", KT_FileArchive::kMaxEntrySize);
    // Zeros pack very well, so the archive stays below 8 MiB. This shows that the size comes from
    // unpacking and not from the archive on disk.
    ASSERT_LT(stdfs::file_size(sets / "Big.zip"), uintmax_t(8) << 20);
    const stdfs::path big = presetFile().parent_path() / "big.z2i";

    // Created after the archive has been made, so that work does not count towards the measured
    // peak.
    kt_test::HeapPeak heap;
    // Takes a heap sample at each progress value, that is between the pieces while the entry is
    // being streamed.
    progress = std::make_shared<WatchedProgress>([&heap](float) { heap.sample(); });
    auto ctx = context();
    EXPECT_TRUE(install({sets / "Big.zip"}, ctx));
    EXPECT_LT(heap.peakAbove(), kBound);
    EXPECT_EQ(ctx->errorCount, 0) << ctx->firstError;
    EXPECT_EQ(stdfs::file_size(big), KT_FileArchive::kMaxEntrySize);
    const std::vector<float> values = progress->values();
    // An entry of 1 GiB in pieces of 1 MiB gives about 1024 values. The limit of 100 leaves room
    // for a larger piece but fails if progress comes just at the end.
    ASSERT_GT(values.size(), size_t(100)); // one value per piece
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_GT(values.front(), 0.0f);
    EXPECT_EQ(values.back(), 100.0f);
}

TEST_F(Install, ACancelBetweenPiecesStopsTheEntryAndWritesNoRecord)
{
    stdfs::create_directories(sets);
    // 8 MiB makes eight pieces of 1 MiB, so seven of them are still to come after the first value.
    makeZipWithZeros(sets / "Mid.zip", {{"config.json", kManifest}}, "Presets/S/mid.z2i", uint64_t(8) << 20);
    auto ctx = context();
    // The sink is a member of the fixture and outlives this test body. A shared pointer in its
    // function would keep the context alive as long, so a weak one is used.
    std::weak_ptr<InstallThreadContext> weak = ctx;
    progress = std::make_shared<WatchedProgress>([weak](float percent) {
        // Cancels from inside the job, after a piece and before the next one. A value of 100 means
        // that the entry is complete and there is nothing left to stop.
        if (percent < 100.0f)
            if (auto c = weak.lock())
                c->cancel();
    });
    install({sets / "Mid.zip"}, ctx);
    const std::vector<float> values = progress->values();
    ASSERT_FALSE(values.empty());
    // Had the job gone on after the cancel, further values below 100 would have been recorded.
    EXPECT_EQ(std::count_if(values.begin(), values.end(), [](float v) { return v < 100.0f; }), 1)
        << "stopped after its first piece";
    // The part that was already written must not stay behind as a shortened preset.
    EXPECT_FALSE(stdfs::exists(presetFile().parent_path() / "mid.z2i"));
    // A cancel is a wish of the user and is not counted as an error, but the missing record shows
    // that the set does not count as installed.
    EXPECT_EQ(ctx->errorCount, 0);
    EXPECT_FALSE(stdfs::exists(receipts() / "Bass.json"));
}

} // namespace
