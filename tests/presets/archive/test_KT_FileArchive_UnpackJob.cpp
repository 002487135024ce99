/*
 * Runs unpackToFolders, the job that unpacks a list of archives into one folder each, and checks
 * the files, progress reports, questions and log it produces. Tests without questions call it on
 * their own thread through unpack; tests with questions start a worker thread and answer or cancel
 * from outside. The overwrite mode in the shared context decides what happens to an existing
 * target, and an answer is stored there for the archives that follow. Whatever the outcome, the
 * job has to report finished exactly once. One failed archive makes the overall result false but
 * doesn't keep the others from being unpacked.
 */
#include "ArchiveFixture.h"
#include "JobFixture.h"
#include "KT_FileArchive_Jobs.h"

#include <fstream>

using namespace archive_test;
using kt_test::TestHome;
using KT_FileArchive::PackThreadContext;

namespace {

class UnpackJob : public testing::Test {
protected:
    TestHome home;
    stdfs::path sets = home.root() / "sets";
    // Not created by the fixture, so its absence after a job shows that nothing was moved to the
    // trash.
    stdfs::path trash = home.dataHome / "Trash" / "files";
    // Counts finished reports over its whole life, and the helpers expect exactly one. A test that
    // runs a second job therefore has to set a new recorder first.
    std::shared_ptr<RecordingProgress> progress = std::make_shared<RecordingProgress>();

    void SetUp() override { stdfs::create_directories(sets); }

    std::shared_ptr<PackThreadContext> context(int mode)
    {
        auto ctx = std::make_shared<PackThreadContext>();
        ctx->overwriteMode = mode;
        return ctx;
    }

    // Runs the job on this thread; it must end finished whatever happened.
    bool unpack(const std::vector<stdfs::path>& archives, std::optional<stdfs::path> destination = std::nullopt,
                int mode = KT_FileArchive::Skip)
    {
        auto ctx = context(mode);
        std::vector<boost::filesystem::path> list(archives.begin(), archives.end());
        std::optional<boost::filesystem::path> dest;
        // Without a destination the optional stays empty, which makes the job unpack beside each
        // archive.
        if (destination)
            dest = destination->string();
        const bool result = KT_FileArchive::unpackToFolders(list, dest, KT_FileArchive::Full, progress, ctx);
        // Checked after failed jobs too: whoever waits for the state would otherwise wait forever.
        EXPECT_EQ(ctx->state.load(), KT_FileArchive::ThreadContext::Finished);
        EXPECT_EQ(progress->finished(), 1);
        return result;
    }

    // Runs the job on its worker thread, answering its questions from a scripted message box.
    bool unpackAsking(const std::vector<stdfs::path>& archives, std::shared_ptr<PackThreadContext> ctx)
    {
        std::vector<boost::filesystem::path> list(archives.begin(), archives.end());
        // Starts at -1 and is atomic because the worker writes it. Only 1 counts as success, so a
        // worker that never got to its result isn't mistaken for one that succeeded.
        std::atomic<int> result {-1};
        // The worker holds its own copies of ctx and list but refers to result and progress, so
        // this function may not return before the worker has ended.
        ctx->thread = std::make_unique<std::thread>([&, ctx, list] {
            result = KT_FileArchive::unpackToFolders(list, std::nullopt, KT_FileArchive::Quiet, progress, ctx) ? 1 : 0;
        });
        EXPECT_TRUE(tickUntilDone(*ctx));
        EXPECT_EQ(progress->finished(), 1);
        return result.load() == 1;
    }

    stdfs::path makeSet(const std::string& fileName)
    {
        // Seven entries, a number the progress checks rely on. The hidden and "__MACOSX" entries
        // are there because this job keeps them, unlike unpackSynced.
        makeZip(sets / fileName, {{"config.json", "{}"},
                                  {"Presets/", "", true},
                                  {"Presets/S/", "", true},
                                  {"Presets/S/x.z2i", "preset"},
                                  {".hidden", "h"},
                                  {"__MACOSX/", "", true},
                                  {"__MACOSX/y", "m"}});
        return sets / fileName;
    }
};

// Sorted by byte value as treeOf returns it: "." comes before "P", then "_", then "c".
const std::vector<std::string> kSetTree = {".hidden", "Presets", "Presets/S", "Presets/S/x.z2i", "__MACOSX",
                                           "__MACOSX/y", "config.json"};

TEST_F(UnpackJob, UnpacksEveryEntryBesideTheArchiveOrIntoTheDestination)
{
    const stdfs::path bass = makeSet("Bass.yzo-soundset");
    const stdfs::path pack = makeSet("My.Pack.zip");
    const stdfs::path destination = home.root() / "dest" / "new";
    LogCapture log;
    EXPECT_TRUE(unpack({bass}));
    EXPECT_EQ(treeOf(sets / "Bass"), kSetTree);
    EXPECT_EQ(TestHome::readFile(sets / "Bass" / "Presets" / "S" / "x.z2i"), "preset");
    EXPECT_NE(log.take().find("unpacking '" + bass.string() + "' into '" + (sets / "Bass").string() + "'."),
              std::string::npos);
    EXPECT_EQ(progress->messages(),
              (std::vector<std::string> {"preparing unpacking 'Bass'", "unpacking 'Bass'", "soundset 'Bass' unpacked"}));
    // Counts archives, not entries: one archive in the list gives a total of 1.
    EXPECT_EQ(progress->steps(), (std::vector<std::string> {"total 1", "current 1"}));
    const std::vector<float> values = progress->values();
    ASSERT_EQ(values.size(), 7u);
    EXPECT_FLOAT_EQ(values.front(), 0.0f);
    // The value is set before each entry as its index over the count. Seven entries give 0, then
    // about 14.3 and so on up to 6 / 7 * 100, about 85.7; 100 isn't sent as a value.
    EXPECT_FLOAT_EQ(values.back(), 6.0f / 7.0f * 100.0f);

    progress = std::make_shared<RecordingProgress>();
    EXPECT_TRUE(unpack({pack}, destination));
    // Only the last extension is cut off, so "My.Pack.zip" becomes "My.Pack". Neither "dest" nor
    // "new" existed before, so the job makes missing parents too.
    EXPECT_EQ(treeOf(destination / "My.Pack"), kSetTree);
    EXPECT_FALSE(stdfs::exists(sets / "My.Pack"));
}

TEST_F(UnpackJob, FoldersAreMadeInsideTheTargetForFilesListedWithoutThem)
{
    // Most zip tools write no folder entries; a folder entry may also come after its files, and once more.
    // libzip refuses a doubled name, so this archive is written by hand.
    TestHome::writeFile(sets / "Bare.zip", rawZip({{"a/b/c.txt", "c"}, {"d/f", "x"}, {"d/", ""}, {"d/", ""}}));
    LogCapture log;
    EXPECT_FALSE(unpack({sets / "Bare.zip"}));
    EXPECT_EQ(TestHome::readFile(sets / "Bare" / "a" / "b" / "c.txt"), "c");
    EXPECT_EQ(TestHome::readFile(sets / "Bare" / "d" / "f"), "x");
    const std::string twice = "ERROR: could not create directory " + (sets / "Bare.zip").string() + ":" +
                              (sets / "Bare" / "d").string() + ".";
    std::string logged = log.take();
    ASSERT_NE(logged.find(twice), std::string::npos);
    // Searches again from one character past the first match. Finding nothing means the message
    // was logged once, so the first "d/" entry was accepted although "d" already existed for
    // "d/f".
    EXPECT_EQ(logged.find(twice, logged.find(twice) + 1), std::string::npos); // the second "d/" entry only

    // A file where a folder is needed is not gone through; the other entries still unpack.
    makeZip(sets / "Clash.zip", {{"a", "file"}, {"a/b.txt", "x"}, {"e/x.txt", "x"}});
    LogCapture clashLog;
    progress = std::make_shared<RecordingProgress>();
    // A clash costs only the entry concerned: the result is false, but "e/x.txt" after it is still
    // written.
    EXPECT_FALSE(unpack({sets / "Clash.zip"}));
    EXPECT_EQ(TestHome::readFile(sets / "Clash" / "a"), "file");
    EXPECT_EQ(TestHome::readFile(sets / "Clash" / "e" / "x.txt"), "x");
    EXPECT_NE(clashLog.take().find("is in the way and not a folder"), std::string::npos);
}

TEST_F(UnpackJob, ReplaceAnsweredOnceHoldsForTheRestOfTheJob)
{
    const stdfs::path a = makeSet("A.zip");
    const stdfs::path b = makeSet("B.zip");
    TestHome::writeFile(sets / "A" / "old", "old a");
    TestHome::writeFile(sets / "B" / "old", "old b");
    // Holds a single answer for two existing targets, so the job has to remember it for B.
    ScriptedMessageBox box({"Replace"});
    auto ctx = context(KT_FileArchive::Ask);
    EXPECT_TRUE(unpackAsking({a, b}, ctx));
    ASSERT_EQ(box.asked().size(), 1u);
    EXPECT_EQ(box.asked()[0], "Error | Folder '" + (sets / "A").string() + "' already exists. | Replace Skip");
    // The answer replaces Ask in the context, which is how it reaches the remaining archives.
    EXPECT_EQ(ctx->overwriteMode, KT_FileArchive::Replace);
    EXPECT_EQ(treeOf(sets / "A"), kSetTree);
    EXPECT_EQ(treeOf(sets / "B"), kSetTree);
    // Replacing moves the old folder to the trash as a whole instead of deleting it or merging
    // into it.
    EXPECT_EQ(TestHome::readFile(trash / "A" / "old"), "old a");
    EXPECT_EQ(TestHome::readFile(trash / "B" / "old"), "old b");
}

TEST_F(UnpackJob, SkipAnsweredOnceLeavesEveryExistingTarget)
{
    const stdfs::path a = makeSet("A.zip");
    const stdfs::path b = makeSet("B.zip");
    const stdfs::path c = makeSet("C.zip");
    TestHome::writeFile(sets / "A" / "old", "old a");
    TestHome::writeFile(sets / "C" / "old", "old c");
    ScriptedMessageBox box({"Skip"});
    auto ctx = context(KT_FileArchive::Ask);
    LogCapture log;
    // False because A and C were skipped, although B, which had no folder in the way, was unpacked
    // in full.
    EXPECT_FALSE(unpackAsking({a, b, c}, ctx));
    const std::string text = log.take();
    EXPECT_EQ(box.asked().size(), 1u);
    for (const char* name : {"A", "C"}) {
        EXPECT_NE(text.find("ERROR: pack failed, destination archive '" + (sets / name).string() + "' already exists."),
                  std::string::npos);
        EXPECT_EQ(treeOf(sets / name), std::vector<std::string> {"old"});
    }
    EXPECT_EQ(treeOf(sets / "B"), kSetTree);
    EXPECT_FALSE(stdfs::exists(trash));
    const std::vector<std::string> messages = progress->messages();
    // A skipped archive still gets a closing message of its own, "aborted" instead of "unpacked".
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "unpacking 'A' aborted"), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "unpacking 'C' aborted"), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "soundset 'B' unpacked"), 1);
}

TEST_F(UnpackJob, StopLeavesAnExistingTargetWithoutAQuestion)
{
    const stdfs::path a = makeSet("A.zip");
    TestHome::writeFile(sets / "A" / "old", "old a");
    // Would answer Replace if asked, so a wrongly put question shows up in asked() and in the
    // changed folder.
    ScriptedMessageBox box({"Replace"});
    EXPECT_FALSE(unpack({a}, std::nullopt, KT_FileArchive::Stop));
    EXPECT_TRUE(box.asked().empty());
    EXPECT_EQ(treeOf(sets / "A"), std::vector<std::string> {"old"});
    EXPECT_FALSE(stdfs::exists(trash));
}

TEST_F(UnpackJob, CraftedEntriesWriteNothingOutsideTheTarget)
{
    const stdfs::path evil = sets / "evil.zip";
    // Seen from the target "sets/evil", "../../x" leads to the home root, while "../sibling" and
    // "a/../../up" both lead into "sets". The link's content is the path it would point to.
    makeZip(evil, {{"../../x", "escaped"},
                   {"../sibling", "escaped"},
                   {"/tmp/abs", "escaped"},
                   {"a/", "", true},
                   {"a/../../up", "escaped"},
                   {"a/link", "/etc/passwd", false, true},
                   {"a/ok", "kept"}});
    LogCapture log;
    EXPECT_FALSE(unpack({evil}));
    EXPECT_EQ(treeOf(sets), (std::vector<std::string> {"evil", "evil.zip", "evil/a", "evil/a/ok"}));
    // This path lies above "sets", where the tree listing can't see it, so it needs a check of its
    // own.
    EXPECT_FALSE(stdfs::exists(home.root() / "x"));
    EXPECT_NE(log.take().find("ERROR: archive entry '../../x' refused"), std::string::npos);
}

TEST_F(UnpackJob, AFolderIsNeverUnpackedIntoItselfNorMovedToTheTrash)
{
    TestHome::writeFile(sets / "Bass" / "config.json", "{}");
    // Both destinations name the same target: a folder unpacked beside itself is "sets/Bass", and
    // so is one unpacked into "sets". With Replace, moving the target away first would take the
    // source with it.
    for (const std::optional<stdfs::path>& destination : {std::optional<stdfs::path>(), std::optional<stdfs::path>(sets)}) {
        progress = std::make_shared<RecordingProgress>();
        LogCapture log;
        EXPECT_FALSE(unpack({sets / "Bass"}, destination, KT_FileArchive::Replace));
        EXPECT_NE(log.take().find("would be unpacked into itself"), std::string::npos);
        EXPECT_EQ(treeOf(sets / "Bass"), std::vector<std::string> {"config.json"});
        EXPECT_FALSE(stdfs::exists(trash));
    }
}

TEST_F(UnpackJob, FailedArchivesAreLoggedAndTheOthersStillUnpack)
{
    TestHome::writeFile(sets / "notes.txt", "text");
    TestHome::writeFile(sets / "broken.zip", "not a zip");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the job opens it. This zip is valid but has no entries.
    std::ofstream(sets / "empty.zip", std::ios::binary) << rawZip({});
    std::ofstream(sets / "twice.zip", std::ios::binary) << rawZip({{"a/", ""}, {"a/", ""}, {"a/f", "x"}, {"a/f", "y"}});
    const stdfs::path good = makeSet("good.zip");
    LogCapture log;
    // Puts the good archive last, so it's only unpacked if the job gets past each failure before
    // it.
    EXPECT_FALSE(unpack({sets / "notes.txt", sets / "broken.zip", sets / "twice.zip", sets / "empty.zip", good}));
    const std::string text = log.take();
    EXPECT_NE(text.find("ERROR: unpack failed, source path '" + (sets / "notes.txt").string() + "' has no reader."),
              std::string::npos);
    EXPECT_NE(text.find("ERROR: unpack failed, source path '" + (sets / "broken.zip").string() + "' could not be loaded."),
              std::string::npos);
    EXPECT_NE(text.find("ERROR: could not create directory " + (sets / "twice.zip").string() + ":" +
                        (sets / "twice" / "a").string() + "."),
              std::string::npos);
    EXPECT_NE(text.find("ERROR: could not copy file " + (sets / "twice.zip").string() + ":a/f to "), std::string::npos);
    // The second "a/f" is refused and the first content stays, so a doubled name never overwrites
    // what was just unpacked.
    EXPECT_EQ(TestHome::readFile(sets / "twice" / "a" / "f"), "x");
    EXPECT_TRUE(stdfs::is_directory(sets / "empty"));
    EXPECT_EQ(treeOf(sets / "good"), kSetTree);
    const std::vector<std::string> messages = progress->messages();
    // Failed entries don't change the closing message: "twice" is reported as unpacked even though
    // two of its entries failed. Only the result and the log tell of them.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "soundset 'twice' unpacked"), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "soundset 'empty' unpacked"), 1);
    // twice.zip has four entries, good.zip seven; the empty archive sets no value.
    EXPECT_EQ(progress->values().size(), 11u);
}

TEST_F(UnpackJob, ADestinationThatCannotBeMadeEndsTheJobAtOnce)
{
    const stdfs::path set = makeSet("Bass.zip");
    TestHome::writeFile(home.root() / "file", "x");
    LogCapture log;
    // "file" is a regular file, so no folder can be made below it. The destination is common to
    // the whole list, so the job gives up before the first archive and sends no message.
    EXPECT_FALSE(unpack({set}, home.root() / "file" / "sub"));
    EXPECT_NE(log.take().find("Error: exception for desintation dir " + (home.root() / "file" / "sub").string()),
              std::string::npos);
    EXPECT_TRUE(progress->messages().empty());
}

TEST_F(UnpackJob, ACancelledQuestionReplacesNothingAndEndsTheJob)
{
    const stdfs::path a = makeSet("A.zip");
    TestHome::writeFile(sets / "A" / "old", "old a");
    auto ctx = context(KT_FileArchive::Ask);
    // No message box is scripted here, so the question stays open until it's cancelled. The
    // context has to own the thread, since it's joined through it below.
    ctx->thread = std::make_unique<std::thread>(
        KT_FileArchive::startUnpackThread({a.string()}, std::nullopt, KT_FileArchive::Quiet, progress, ctx));
    // Cancelling earlier could end the job before it ever asked, and the wait inside the question
    // wouldn't be tested.
    ASSERT_TRUE(waitForQuestion(*ctx));
    ctx->cancel();
    // Joined before looking at the state and the files, so the worker can't still be changing
    // them.
    ctx->thread->join();
    EXPECT_EQ(ctx->state.load(), KT_FileArchive::ThreadContext::Finished);
    EXPECT_EQ(treeOf(sets / "A"), std::vector<std::string> {"old"});
    EXPECT_EQ(progress->finished(), 1);
}

} // namespace
