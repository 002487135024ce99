/*
 * Runs pack jobs on real folders and zip files below a test home, then opens the written archives
 * to see what went in. Most tests use the fixture's pack, which calls packFromPaths on the test's
 * own thread and expects the job context to end as Finished whatever the outcome. The test that
 * asks a question runs the job on a second thread and ticks until it is done, and the one for
 * pairs that cannot start calls packJob directly. Progress messages, the log and the trash folder
 * show how failures, replaced archives and skipped entries are handled.
 */
#include "../../support/HeapPeak.h"
#include "ArchiveFixture.h"
#include "JobFixture.h"
#include "KT_FileArchive_Jobs.h"
#include "KT_FileView.h"

#include <fmt/format.h>
#include <fstream>

using namespace archive_test;
using kt_test::TestHome;
using KT_FileArchive::PackThreadContext;

namespace {

// progress is shared by the pack calls of a test and keeps adding up, so a test that counts
// messages or values puts in a new recorder first. sounds and trash are built from home, which
// must therefore stay declared first.
class PackJob : public testing::Test {
protected:
    TestHome home;
    stdfs::path sounds = home.root() / "Sounds";
    // Follows the freedesktop layout, where trashed files lie in Trash/files below the user's data
    // folder.
    stdfs::path trash = home.dataHome / "Trash" / "files";
    std::shared_ptr<RecordingProgress> progress = std::make_shared<RecordingProgress>();

    void SetUp() override { stdfs::create_directories(sounds); }

    // The default mode is Stop, so a second pack of the same source fails unless the earlier
    // archive is removed first. Ask is not meant for this helper, as nothing ticks while it runs.
    bool pack(const std::vector<std::string>& sources, int mode = KT_FileArchive::Stop,
              KT_FileArchive::Type type = KT_FileArchive::SoundSet,
              std::shared_ptr<KT_DisplayInfo::Progress> sink = nullptr)
    {
        auto ctx = std::make_shared<PackThreadContext>();
        ctx->overwriteMode = mode;
        std::vector<boost::filesystem::path> list(sources.begin(), sources.end());
        // Without a destination, given here as nullopt, the archive is written beside its source.
        const bool result =
            KT_FileArchive::packFromPaths(type, list, std::nullopt, KT_FileArchive::Full, sink ? sink : progress, ctx);
        // Checked for failed packs as well: a job that stopped short of Finished would leave
        // whoever waits on the context waiting.
        EXPECT_EQ(ctx->state.load(), KT_FileArchive::ThreadContext::Finished);
        return result;
    }

    // The entries of a written archive as "name" for files and "name/" for folders, in archive order.
    static std::vector<std::string> entriesOf(const stdfs::path& archive)
    {
        KT_FileArchive::ZIP::Reader reader;
        EXPECT_TRUE(reader.load(archive.string())) << archive;
        std::vector<std::string> names;
        for (const auto& entry : reader.getEntries())
            names.push_back(entry.name + (entry.isFolder() ? "/" : ""));
        // The order is by character code, so capitals come first and "Presets/" stands before
        // "config.json". A literal list to compare with must follow the same order.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Makes eleven entries, folders included. Five are hidden: .DS_Store, the folders .cache and
    // .previews, and the files b and a.ogg, which have plain names but lie inside those folders.
    // The other six are kPadsEntries.
    void makePads(const stdfs::path& folder)
    {
        TestHome::writeFile(folder / "config.json", "{}");
        TestHome::writeFile(folder / ".DS_Store", "junk");
        TestHome::writeFile(folder / "Presets" / ".cache" / "b", "junk");
        TestHome::writeFile(folder / ".previews" / "a.ogg", "junk");
        TestHome::writeFile(folder / "Presets" / "S" / "B" / "x.z2i", "preset");
        // A file of zero bytes must reach the archive like the others.
        TestHome::writeFile(folder / "Presets" / "S" / "B" / "empty.z2i", "");
    }
};

const std::vector<std::string> kPadsEntries = {"Presets/",           "Presets/S/",     "Presets/S/B/",
                                               "Presets/S/B/empty.z2i", "Presets/S/B/x.z2i", "config.json"};

TEST_F(PackJob, AnEntryTooLargeToHoldIsCopiedFromArchiveToArchiveInPieces)
{
    // 16 MiB above the largest entry that may be held in memory, so the piecewise copy has to be
    // used.
    const uint64_t size = KT_FileArchive::kMaxInMemoryEntrySize + (uint64_t(16) << 20);
    makeZipWithZeros(sounds / "Big.zip", {{"config.json", "{}"}, {"Presets/a.z2i", "a"}}, "Presets/big.z2i", size);
    // Created after the source zip is built, so the peak covers the packing and not the making of
    // the test data.
    kt_test::HeapPeak heap;
    EXPECT_TRUE(pack({(sounds / "Big.zip").string()}));
    // The stated bound: 32 MiB of heap above what was in use before, well below the entry's size.
    EXPECT_LT(heap.peakAbove(), size_t(32) << 20);
    KT_FileArchive::ZIP::Reader packed;
    ASSERT_TRUE(packed.load((sounds / "Big.yzo-soundset").string()));
    const KT_FileArchive::Entry* big = packed.findEntry("Presets/big.z2i");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->size, size);
    // Read back whole (the CRC checked on the way) into a new file.
    EXPECT_TRUE(packed.extract("Presets/big.z2i", (sounds / "big.out").string()));
    EXPECT_EQ(stdfs::file_size(sounds / "big.out"), size);
    // The small entry of the same archive is read through memory, which shows that the large one
    // before it did not disturb its neighbours.
    const std::optional<KT_FileView::Buffer> small = packed.getFile("Presets/a.z2i");
    ASSERT_TRUE(small);
    EXPECT_EQ(std::string(small->data(), small->size()), "a");
}

TEST_F(PackJob, AFolderOrAnArchiveIsPackedBesideItWithoutHiddenEntries)
{
    makePads(sounds / "Pads");
    // The trailing slash leaves the path without a usable last component, yet the archive must
    // still be named after Pads.
    EXPECT_TRUE(pack({(sounds / "Pads").string() + "/"}));
    EXPECT_EQ(entriesOf(sounds / "Pads.yzo-soundset"), kPadsEntries);
    // A relative source is packed beside it in the working folder.
    stdfs::remove(sounds / "Pads.yzo-soundset");
    // The working folder belongs to the whole process, so it is put back right after the pack;
    // otherwise later relative paths would start in a folder that is deleted with the test home.
    const stdfs::path before = stdfs::current_path();
    stdfs::current_path(sounds);
    EXPECT_TRUE(pack({"Pads"}));
    stdfs::current_path(before);
    EXPECT_EQ(entriesOf(sounds / "Pads.yzo-soundset"), kPadsEntries);
    // A new recorder, because the two packs above have already left their messages and values in
    // the old one.
    progress = std::make_shared<RecordingProgress>();
    stdfs::remove(sounds / "Pads.yzo-soundset");
    EXPECT_TRUE(pack({(sounds / "Pads").string() + "/"}));
    EXPECT_EQ(progress->messages(),
              (std::vector<std::string> {"preparing packing 'Pads'", "packing 'Pads'", "soundset 'Pads' packed"}));
    EXPECT_EQ(progress->finished(), 1);
    // Eleven listed entries, five of them hidden (the folders .previews and Presets/.cache counted).
    EXPECT_EQ(progress->values().size(), 6u);

    // An archive source: its stem names the new archive; the zip's hidden entries are left out too.
    stdfs::create_directories(home.root() / "Zips");
    // The hidden folder is listed as an entry of its own besides the file in it, and both have to
    // be left out.
    makeZip(home.root() / "Zips" / "Keys.zip",
            {{"config.json", "{}"}, {".previews/", "", true}, {".previews/a.ogg", "x"}, {"Presets/", "", true}});
    EXPECT_TRUE(pack({(home.root() / "Zips" / "Keys.zip").string()}));
    EXPECT_EQ(entriesOf(home.root() / "Zips" / "Keys.yzo-soundset"), (std::vector<std::string> {"Presets/", "config.json"}));
}

TEST_F(PackJob, LinksInsideASoundSetFolderPullNothingIntoTheArchive)
{
    makePads(sounds / "Pads");
    TestHome::writeFile(home.root() / "private" / "secret.txt", "private");
    // One link to a file and one to a folder, both leading outside the sound set. The result must
    // equal kPadsEntries, so neither the targets' contents nor the link names are stored.
    stdfs::create_symlink(home.root() / "private" / "secret.txt", sounds / "Pads" / "Presets" / "S" / "B" / "link.z2i");
    stdfs::create_directory_symlink(home.root() / "private", sounds / "Pads" / "Presets" / "S" / "Private");
    EXPECT_TRUE(pack({(sounds / "Pads").string()}));
    EXPECT_EQ(entriesOf(sounds / "Pads.yzo-soundset"), kPadsEntries);
}

TEST_F(PackJob, TheWriterIsFlushedAfterEveryHundredFiles)
{
    for (int k = 0; k < 250; ++k)
        TestHome::writeFile(sounds / "Big" / fmt::format("f{:03}", k), fmt::format("file {}", k));
    const stdfs::path archive = sounds / "Big.yzo-soundset";
    // What is on disk each time an entry is done: the archive appears with the 100th file and grows by flushes only.
    class DiskWatcher : public RecordingProgress {
    public:
        explicit DiskWatcher(stdfs::path a) : archive(std::move(a)) {}
        void setProgress(float percent) override
        {
            // The base class still gets the value, so the watcher also works as an ordinary
            // recorder.
            RecordingProgress::setProgress(percent);
            int error = 0;
            // Opens the file anew by its path, so it sees what has been flushed and not what the
            // writer still holds. While there is no archive yet the result is null, recorded as 0
            // entries.
            zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
            onDisk.push_back(z ? int(zip_get_num_entries(z, 0)) : 0);
            if (z)
                zip_discard(z);
        }
        stdfs::path archive;
        std::vector<int> onDisk;
    };
    auto watcher = std::make_shared<DiskWatcher>(archive);
    EXPECT_TRUE(pack({(sounds / "Big").string()}, KT_FileArchive::Stop, KT_FileArchive::SoundSet, watcher));
    // Index k is the look taken after entry k + 1, so 98 and 99 stand on either side of the first
    // flush and 198 and 199 on either side of the second. The last 50 files reach the disk after
    // the last look, which is why index 249 still shows 200 while the finished archive has 250.
    ASSERT_EQ(watcher->onDisk.size(), 250u);
    EXPECT_EQ(watcher->onDisk[98], 0);
    EXPECT_EQ(watcher->onDisk[99], 100);
    EXPECT_EQ(watcher->onDisk[198], 100);
    EXPECT_EQ(watcher->onDisk[199], 200);
    EXPECT_EQ(watcher->onDisk[249], 200);
    EXPECT_EQ(entriesOf(archive).size(), 250u);
    KT_FileArchive::ZIP::Reader reader;
    ASSERT_TRUE(reader.load(archive.string()));
    // Names are padded to three digits but the contents are not, so f042 holds "file 42".
    auto bytes = reader.getFile("f042");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->data(), bytes->size()), "file 42");
}

TEST_F(PackJob, AnExistingArchiveIsAskedAboutOnceAndReplacedOnlyWhenTheNewOneIsComplete)
{
    makePads(sounds / "Pads");
    makePads(sounds / "Keys");
    TestHome::writeFile(sounds / "Pads.yzo-soundset", "old pads");
    TestHome::writeFile(sounds / "Keys.yzo-soundset", "old keys");

    struct Case {
        const char* answer;
        bool replaced;
    };
    // Skip has to come first: it leaves both old archives in place, and the Replace round needs
    // them there to ask about.
    for (const Case& c : {Case {"Skip", false}, Case {"Replace", true}}) {
        SCOPED_TRACE(c.answer);
        progress = std::make_shared<RecordingProgress>();
        // One scripted answer for two conflicts: what is chosen for Pads also holds for Keys.
        ScriptedMessageBox box({c.answer});
        auto ctx = std::make_shared<PackThreadContext>();
        ctx->overwriteMode = KT_FileArchive::Ask;
        LogCapture log;
        // The job runs on its own thread while this one ticks in tickUntilDone, so the question
        // can be answered while the job waits. The lambda refers to locals of this round, so the
        // round must not end before the job does.
        ctx->thread = std::make_unique<std::thread>([&, ctx] {
            KT_FileArchive::packFromPaths(KT_FileArchive::SoundSet, {(sounds / "Pads").string(), (sounds / "Keys").string()},
                                          std::nullopt, KT_FileArchive::Quiet, progress, ctx);
        });
        ASSERT_TRUE(tickUntilDone(*ctx));
        const std::string text = log.take();
        // An ASSERT, since the next line reads the first question without checking that there is
        // one.
        ASSERT_EQ(box.asked().size(), 1u);
        EXPECT_EQ(box.asked()[0], "File already exists | Soundarchive '" + (sounds / "Pads.yzo-soundset").string() +
                                      "' already exists. | Replace Skip");
        const std::vector<std::string> messages = progress->messages();
        if (c.replaced) {
            EXPECT_EQ(entriesOf(sounds / "Pads.yzo-soundset"), kPadsEntries);
            EXPECT_EQ(entriesOf(sounds / "Keys.yzo-soundset"), kPadsEntries);
            // Replaced archives are moved to the trash with their contents intact, not deleted.
            EXPECT_EQ(TestHome::readFile(trash / "Pads.yzo-soundset"), "old pads");
            EXPECT_EQ(TestHome::readFile(trash / "Keys.yzo-soundset"), "old keys");
        } else {
            EXPECT_EQ(TestHome::readFile(sounds / "Pads.yzo-soundset"), "old pads");
            EXPECT_EQ(TestHome::readFile(sounds / "Keys.yzo-soundset"), "old keys");
            EXPECT_NE(text.find("ERROR: pack failed, destination archive '" + (sounds / "Keys.yzo-soundset").string() +
                                "' already exists."),
                      std::string::npos);
            // Skipping Pads does not end the job: Keys is still prepared and then aborted on the
            // remembered answer.
            EXPECT_EQ(messages, (std::vector<std::string> {"preparing packing 'Pads'", "packing 'Pads' aborted",
                                                           "preparing packing 'Keys'", "packing 'Keys' aborted"}));
        }
        // Nothing is left under a temporary name.
        EXPECT_EQ(treeOf(sounds).size(), treeOf(sounds / "Pads").size() + treeOf(sounds / "Keys").size() + 4);
    }
}

TEST_F(PackJob, StopFailsWithoutAQuestion)
{
    makePads(sounds / "Pads");
    TestHome::writeFile(sounds / "Pads.yzo-soundset", "old pads");
    // The box has Replace ready, so if Stop did ask, the old archive would be lost and the checks
    // below would fail.
    ScriptedMessageBox box({"Replace"});
    EXPECT_FALSE(pack({(sounds / "Pads").string()}, KT_FileArchive::Stop));
    EXPECT_TRUE(box.asked().empty());
    EXPECT_EQ(TestHome::readFile(sounds / "Pads.yzo-soundset"), "old pads");
}

TEST_F(PackJob, AnUnreadableFileFailsItsPairLeavesNoArchiveAndTheNextPairGoesOn)
{
    // A zip source whose entry lies about its CRC cannot be read.
    std::ofstream(sounds / "Bad.zip", std::ios::binary)
        << rawZip({{"config.json", "{}"}, {"Presets/x.z2i", "preset", std::nullopt, 0x12345678u}});
    makePads(sounds / "Pads");
    TestHome::writeFile(sounds / "Bad.yzo-soundset", "old bad");
    LogCapture log;
    // One failed pair makes the whole call return false, even though Pads is packed after it.
    EXPECT_FALSE(pack({(sounds / "Bad.zip").string(), (sounds / "Pads").string()}, KT_FileArchive::Replace));
    const std::string text = log.take();
    const std::string archive = (sounds / "Bad.yzo-soundset").string();
    EXPECT_NE(text.find("Error: could not get file 'Presets/x.z2i' in archive '" + archive + "'."), std::string::npos);
    EXPECT_NE(text.find("ERROR: pack failed, could not get file 'Presets/x.z2i' in archive '" + archive + "'.."),
              std::string::npos);
    // The archive being replaced is kept: the new one never completed.
    EXPECT_EQ(TestHome::readFile(sounds / "Bad.yzo-soundset"), "old bad");
    // The trash folder does not even exist, so the old archive was not moved away and brought
    // back; it stays put until its successor is complete.
    EXPECT_FALSE(stdfs::exists(trash));
    EXPECT_EQ(entriesOf(sounds / "Pads.yzo-soundset"), kPadsEntries);
    const std::vector<std::string> messages = progress->messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "soundset 'Bad' packed"), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "soundset 'Pads' packed"), 1);

    // The same without an archive to replace: the partial archive is deleted.
    stdfs::remove(sounds / "Bad.yzo-soundset");
    // Stop mode can run here because the line above removed the old archive, so the failure again
    // comes from the unreadable entry.
    EXPECT_FALSE(pack({(sounds / "Bad.zip").string()}));
    EXPECT_FALSE(stdfs::exists(sounds / "Bad.yzo-soundset"));
    for (const auto& name : treeOf(sounds))
        EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
}

TEST_F(PackJob, PairsThatCannotStartFailAndAreLogged)
{
    makePads(sounds / "Pads");
    // what names the case in a failure message, and line is the log text that shows the pair
    // failed for the intended reason and not for another.
    struct Case {
        const char* what;
        KT_FileArchive::PathPair pair;
        KT_FileArchive::Type type;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"unknown source", {(sounds / "notes.txt").string(), sounds.string()}, KT_FileArchive::SoundSet,
         "ERROR: pack failed, source dir '" + (sounds / "notes.txt").string() + "' has not archive format or doesn't exists."},
        {"missing destination", {(sounds / "Pads").string(), (sounds / "none").string()}, KT_FileArchive::SoundSet,
         "ERROR: pack failed, destination dir '" + (sounds / "none").string() + "' doesn't exists."},
        {"no writer for the type", {(sounds / "Pads").string(), sounds.string()}, KT_FileArchive::Directory,
         "ERROR: pack failed, archive type 1 has no writer."},
        {"damaged archive source", {(sounds / "Broken.zip").string(), sounds.string()}, KT_FileArchive::Zip,
         "ERROR: pack failed, could not load source file list for '" + (sounds / "Broken.zip").string() + "'."},
    };
    // The cases above hold path strings alone, so the damaged file may be written after them.
    // notes.txt and none are left uncreated on purpose.
    TestHome::writeFile(sounds / "Broken.zip", "not a zip");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ctx = std::make_shared<PackThreadContext>();
        progress = std::make_shared<RecordingProgress>();
        LogCapture log;
        // packJob takes the source and destination folder as a pair, which allows a missing
        // destination to be tested; packFromPaths was given none above.
        EXPECT_FALSE(KT_FileArchive::packJob(c.type, {c.pair}, KT_FileArchive::Quiet, progress, ctx));
        EXPECT_NE(log.take().find(c.line), std::string::npos);
        // A pair that fails at once must still end the job in the normal way, with the state
        // Finished and exactly one finish signal.
        EXPECT_EQ(ctx->state.load(), KT_FileArchive::ThreadContext::Finished);
        EXPECT_EQ(progress->finished(), 1);
    }
    // The two extra entries are the Pads folder itself and Broken.zip, so the four failed jobs
    // left neither an archive nor a temporary file.
    EXPECT_EQ(treeOf(sounds).size(), treeOf(sounds / "Pads").size() + 2);

    // An empty list packs nothing, succeeds, and still ends the job.
    auto ctx = std::make_shared<PackThreadContext>();
    // A new recorder again, as the last case has already counted one finish in the old one.
    progress = std::make_shared<RecordingProgress>();
    EXPECT_TRUE(KT_FileArchive::packJob(KT_FileArchive::SoundSet, {}, KT_FileArchive::Quiet, progress, ctx));
    EXPECT_EQ(progress->finished(), 1);
}

} // namespace
