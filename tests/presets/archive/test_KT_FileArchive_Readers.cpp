/*
 * Reads and writes small zip archives and folders inside a scratch home and compares listings,
 * bytes, checksums, log text and lastError with exact expectations. The archives come from
 * makeZip, or from rawZip where a name or layout has to be written by hand. Most reader tests go
 * through the fixture's loaded helper, which picks a reader by path and loads it before the test
 * asks for entries or file contents. The writer tests go the other way: entries are added, the
 * archive is closed, and a new reader checks what reached the disk. A last group checks which
 * paths give which kind of reader or writer.
 */
#include "ArchiveFixture.h"
#include "KT_FileView.h"

using namespace archive_test;
using kt_test::TestHome;
namespace fs = boost::filesystem;
using KT_FileArchive::Entry;

namespace {

class Readers : public testing::Test {
protected:
    // Has to stay declared before dir, because members are initialised in declaration order and
    // dir is built from home.root().
    kt_test::TestHome home;
    stdfs::path dir = home.root() / "work";

    void SetUp() override { stdfs::create_directories(dir); }

    // Checks with EXPECT because ASSERT can't be used in a function that returns a value. The path
    // must be of a kind createReader knows, since the pointer is used right after the check.
    std::unique_ptr<KT_FileArchive::Reader> loaded(const stdfs::path& p, KT_FileArchive::Reader::Filter filter = {})
    {
        auto reader = KT_FileArchive::createReader(p.string());
        EXPECT_TRUE(reader);
        EXPECT_TRUE(reader->load(p.string(), KT_FileArchive::Reader::Self, std::move(filter)));
        return reader;
    }
    static std::string text(const std::optional<KT_FileView::Buffer>& view)
    {
        return view ? std::string(view->data(), view->size()) : std::string("<none>");
    }
};

TEST_F(Readers, ZipListingNormalisesNamesAndKindsAndRecordsCrcs)
{
    makeZip(dir / "a.zip", {{"Presets/", "", true}, {"Presets/a.z2i", "abc"}, {"Presets/empty.txt", ""}});
    // A backslash-separated name and a zero-length name ending in "/" come from other zip tools.
    std::string raw = rawZip({{"Docs\\b.txt", "hello"}, {"Other/", ""}});
    TestHome::writeFile(dir / "raw.zip", raw);

    auto zip = loaded(dir / "a.zip");
    // The listing keeps the archive's order and drops the slash that marks a folder, so "Presets/"
    // is listed as "Presets". The indexes used on e below rely on this order.
    EXPECT_EQ(namesOf(*zip), (std::vector<std::string> {"Presets", "Presets/a.z2i", "Presets/empty.txt"}));
    const auto& e = zip->getEntries();
    EXPECT_TRUE(e[0].isFolder());
    EXPECT_EQ(e[1].size, 3u);
    // The expected value is computed with zlib over the three bytes of "abc", so the entry must
    // carry the checksum of the unpacked content.
    EXPECT_EQ(e[1].crc, uint32_t(crc32(0, reinterpret_cast<const Bytef*>("abc"), 3)));
    EXPECT_TRUE(e[1].hasCrc);
    // An empty file has size 0 like a folder, yet it stays a file.
    EXPECT_EQ(e[2].size, 0u);
    EXPECT_EQ(e[2].kind, Entry::Kind::File);
    EXPECT_EQ(text(zip->getFile("Presets/a.z2i")), "abc");
    EXPECT_EQ(text(zip->getFile("Presets/empty.txt")), "");

    auto other = loaded(dir / "raw.zip");
    EXPECT_EQ(namesOf(*other), (std::vector<std::string> {"Docs/b.txt", "Other"}));
    // The lookup uses the normalised name although the archive stores a backslash, so the reader
    // must still find the data behind the changed name.
    EXPECT_EQ(text(other->getFile("Docs/b.txt")), "hello");
    EXPECT_TRUE(other->getEntries()[1].isFolder());
}

TEST_F(Readers, FilterSeesStoredNamesAndLaterEntriesKeepTheirOwnBytes)
{
    makeZip(dir / "f.zip", {{"skip/me", "1"}, {"keep", "2"}, {"also", "3"}});
    std::vector<std::string> asked;
    // Returning true leaves an entry out. Each stored name is asked about once, in archive order,
    // including the one that is then dropped.
    auto zip = loaded(dir / "f.zip", [&](const fs::path& p) {
        asked.push_back(p.string());
        return p == "skip/me";
    });
    EXPECT_EQ(asked, (std::vector<std::string> {"skip/me", "keep", "also"}));
    EXPECT_EQ(namesOf(*zip), (std::vector<std::string> {"keep", "also"}));
    // Leaving out the first entry shifts the listing: "keep" is at position 0 there but at index 1
    // in the archive. A reader that used the listing position as archive index would return "1"
    // for "keep" and "2" for "also".
    EXPECT_EQ(text(zip->getFile("also")), "3");
    EXPECT_EQ(text(zip->getFile("keep")), "2");
}

TEST_F(Readers, GetFileOfAnUnlistedNameGivesNothingSilently)
{
    makeZip(dir / "g.zip", {{"a", "1"}, {"hidden", "2"}});
    auto zip = loaded(dir / "g.zip", [](const fs::path& p) { return p == "hidden"; });
    // Starts after loading, so only what the lookups write is captured.
    LogCapture log;
    EXPECT_FALSE(zip->getFile("hidden"));
    EXPECT_FALSE(zip->getFile("nothing"));
    EXPECT_EQ(log.take(), "");
    // Compares addresses: the result points into the reader's own listing and is not a separate
    // copy of the entry.
    EXPECT_EQ(zip->findEntry("a"), &zip->getEntries()[0]);
    EXPECT_EQ(zip->findEntry("hidden"), nullptr);
}

TEST_F(Readers, ExtractWritesNewFilesOnlyAndSaysWhy)
{
    makeZip(dir / "x.zip", {{"a", "new"}});
    auto zip = loaded(dir / "x.zip");
    const stdfs::path existing = dir / "out" / "a";
    // Also provides the folder "out". The third case below needs it, because it has to pass the
    // check of the parent folder before it can fail on the unknown name.
    TestHome::writeFile(existing, "old");

    // One refusal per row: the destination exists, its parent doesn't, or the archive has no such
    // entry.
    struct Case {
        stdfs::path destination;
        std::string name;
        std::string error;
    } cases[] = {
        {existing, "a", "Destination file '" + existing.string() + "' already exists."},
        {dir / "missing" / "a", "a", "Destination parent directory '" + (dir / "missing").string() + "' does not exist."},
        {dir / "out" / "b", "nope", "Could not read file 'nope' from archive."},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(zip->extract(c.name, c.destination.string()));
        EXPECT_EQ(zip->lastError, c.error);
        EXPECT_EQ(log.take(), "") << "these texts go to lastError only";
    }
    EXPECT_EQ(TestHome::readFile(existing), "old");
    // A failed read must not leave an empty file behind at the destination.
    EXPECT_FALSE(stdfs::exists(dir / "out" / "b"));

    // A link at the destination is never followed, even a dangling one.
    stdfs::create_symlink(dir / "target", dir / "out" / "link");
    // An existence test that follows links reports a dangling link as absent. Relying on it alone
    // would let the write go through the link and create "target".
    EXPECT_FALSE(zip->extract("a", (dir / "out" / "link").string()));
    EXPECT_FALSE(stdfs::exists(dir / "target"));

    ASSERT_TRUE(zip->extract("a", (dir / "out" / "c").string()));
    EXPECT_EQ(TestHome::readFile(dir / "out" / "c"), "new");
}

TEST_F(Readers, CloseKeepsTheListingAndClearsThePath)
{
    makeZip(dir / "c.zip", {{"a", "1"}});
    auto zip = loaded(dir / "c.zip");
    EXPECT_EQ(zip->getPath(), fs::path((dir / "c.zip").string()));
    // Only the first close succeeds; the second one below returns false because nothing is open
    // any more.
    EXPECT_TRUE(zip->close());
    EXPECT_TRUE(zip->getPath().empty());
    EXPECT_EQ(namesOf(*zip), std::vector<std::string> {"a"});
    EXPECT_FALSE(zip->close());
    // A second load appends to the listing and leaves no archive of the first open.
    EXPECT_TRUE(zip->load((dir / "c.zip").string()));
    EXPECT_TRUE(zip->load((dir / "c.zip").string()));
    // One "a" comes from the load in the helper and one from each of the two loads here, since
    // neither close nor load empties the listing.
    EXPECT_EQ(namesOf(*zip), (std::vector<std::string> {"a", "a", "a"}));
    EXPECT_TRUE(zip->getFile("a"));
}

TEST_F(Readers, ZipLoadFailsForMissingOrDamagedFilesWithTheirMessages)
{
    TestHome::writeFile(dir / "junk.zip", "this is not a zip");
    // The first file doesn't exist and the second isn't a zip. Both still get a reader, because
    // the kind follows from the extension, so the failure has to come from load.
    for (const char* name : {"missing.yzo-soundset", "junk.zip"}) {
        auto reader = KT_FileArchive::createReader((dir / name).string());
        ASSERT_TRUE(reader);
        LogCapture log;
        EXPECT_FALSE(reader->load((dir / name).string()));
        EXPECT_NE(log.take().find("ERROR: Could not open archive"), std::string::npos) << name;
        EXPECT_TRUE(reader->getEntries().empty());
    }
}

TEST_F(Readers, FolderReaderListsFoldersFilesAndNoLinks)
{
    const stdfs::path set = dir / "a" / "Set";
    TestHome::writeFile(set / "config.json", R"({"type":"yzo-soundset","title":"Inner"})");
    TestHome::writeFile(set / "Presets" / "x.z2i", "xyz");
    TestHome::writeFile(set / "empty", "");
    TestHome::writeFile(dir / "a" / "config.json", R"({"type":"yzo-soundset","title":"Outer"})");
    TestHome::writeFile(dir / "secret", "do not pack");
    stdfs::create_symlink(dir / "secret", set / "link");
    // Points at a folder that contains the set itself. Following it would list "secret" and lead
    // back into the same tree again.
    stdfs::create_directory_symlink(dir, set / "dirlink");

    auto reader = std::make_unique<KT_FileArchive::DIR::Reader>();
    LogCapture log;
    // With Parent the listed names start at the folder's own name, so "config.json" becomes
    // "Set/config.json".
    ASSERT_TRUE(reader->load(set.string(), KT_FileArchive::Reader::Parent));
    const std::string logged = log.take();
    EXPECT_NE(logged.find("link"), std::string::npos);

    std::vector<std::string> names = namesOf(*reader);
    // Must stop the test here, since front() and begin() + 1 below are undefined on an empty
    // vector.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "Set");
    // The folder itself must come first, so it is left out of the sort. The rest is sorted because
    // directory iteration has no fixed order; uppercase sorts before lowercase, which puts
    // "Presets" ahead of "config.json".
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"Set", "Set/Presets", "Set/Presets/x.z2i", "Set/config.json", "Set/empty"}));
    const Entry* file = reader->findEntry("Set/Presets/x.z2i");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->crc, uint32_t(crc32(0, reinterpret_cast<const Bytef*>("xyz"), 3)));
    EXPECT_EQ(reader->findEntry("Set/empty")->kind, Entry::Kind::File);
    EXPECT_TRUE(reader->findEntry("Set/Presets")->isFolder());
    // A folder has no content to sum, so hasCrc tells a missing checksum from a real one.
    EXPECT_FALSE(reader->findEntry("Set/Presets")->hasCrc);
    // With Parent the manifest is the one beside the folder.
    EXPECT_EQ(reader->getTitle(), "Outer");

    EXPECT_EQ(text(reader->getFile("Set/Presets/x.z2i")), "xyz");
    EXPECT_EQ(text(reader->getFile("Set/empty")), "");
    EXPECT_FALSE(reader->getFile("Set/none"));
    // A listed folder gives no view, just like a name that isn't listed, whereas the empty file
    // above gives an empty one.
    EXPECT_FALSE(reader->getFile("Set/Presets"));

    EXPECT_TRUE(reader->extract("Set/Presets/x.z2i", (dir / "copy").string()));
    EXPECT_EQ(TestHome::readFile(dir / "copy"), "xyz");
    LogCapture again;
    // The copy from the first extract is now in the way. Unlike the zip reader, this one also logs
    // the failure besides filling lastError.
    EXPECT_FALSE(reader->extract("Set/Presets/x.z2i", (dir / "copy").string()));
    EXPECT_NE(again.take().find("ERROR: Could not copy file"), std::string::npos);
    EXPECT_FALSE(reader->lastError.empty());
}

// Unlike a missing zip, a missing folder loads with success and no entries. A caller that needs
// the folder to exist can't learn that from load's result.
TEST_F(Readers, FolderReaderOfAMissingFolderIsEmptyButLoaded)
{
    KT_FileArchive::DIR::Reader reader;
    EXPECT_TRUE(reader.load((dir / "none").string()));
    EXPECT_TRUE(reader.getEntries().empty());
}

TEST_F(Readers, WriterRoundTripsAndNeverReplacesAnExistingFile)
{
    auto writer = KT_FileArchive::createWriter(KT_FileArchive::SoundSet);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->getExtension(), ".yzo-soundset");
    const stdfs::path file = dir / ("out" + writer->getExtension());
    ASSERT_TRUE(writer->create(file.string()));
    {
        LogCapture log;
        // A writer handles one archive at a time. The refused call must leave the open one usable,
        // as the entries added below go into it.
        EXPECT_FALSE(writer->create((dir / "second.zip").string()));
        EXPECT_NE(log.take().find("ERROR: Zip archive already open at"), std::string::npos);
    }
    std::string first = "first", second = "second";
    EXPECT_TRUE(writer->addDirectory("Presets"));
    EXPECT_TRUE(writer->addBuffer("Presets/a.z2i", first.data(), first.size(), false));
    const std::vector<char> kept(second.begin(), second.end()); // the writer reads it only when writing
    EXPECT_TRUE(writer->addData("Prèsets/ü.txt", kept, false));
    {
        LogCapture log;
        // With the last argument false a name that is already in the archive is refused, for
        // folders and files alike, and the earlier entry stays.
        EXPECT_FALSE(writer->addDirectory("Presets"));
        EXPECT_FALSE(writer->addBuffer("Presets/a.z2i", second.data(), second.size(), false));
        const std::string logged = log.take();
        EXPECT_NE(logged.find("ERROR: Could not add directory Presets to archive, zip_dir_add failed"), std::string::npos);
        EXPECT_NE(logged.find("ERROR: Could not add file Presets/a.z2i to archive, zip_file_add failed"), std::string::npos);
    }
    EXPECT_TRUE(writer->flush());
    // Overwriting works after a flush too. It replaces the content in place, so the listing
    // further down still has a single "Presets/a.z2i" in its old position, now holding "second".
    EXPECT_TRUE(writer->addBuffer("Presets/a.z2i", second.data(), second.size(), true));
    EXPECT_TRUE(writer->close());
    EXPECT_TRUE(writer->path.empty());

    // Opened only after close, so that the replaced entry is on disk.
    auto reader = loaded(file);
    EXPECT_EQ(namesOf(*reader), (std::vector<std::string> {"Presets", "Presets/a.z2i", "Prèsets/ü.txt"}));
    EXPECT_EQ(text(reader->getFile("Presets/a.z2i")), "second");
    EXPECT_EQ(text(reader->getFile("Prèsets/ü.txt")), "second");

    TestHome::writeFile(dir / "taken.zip", "keep me");
    auto other = KT_FileArchive::createWriter(KT_FileArchive::Zip);
    LogCapture log;
    // The existing file is refused although it isn't a zip at all, and its bytes must stay as they
    // were.
    EXPECT_FALSE(other->create((dir / "taken.zip").string()));
    EXPECT_NE(log.take().find("ERROR: Archive " + (dir / "taken.zip").string() + " already exists."), std::string::npos);
    EXPECT_EQ(TestHome::readFile(dir / "taken.zip"), "keep me");
}

// Both sources are refused for different reasons: a .txt file has no reader, while the folder has
// one but gives no file to add. The writer still closes with success afterwards.
TEST_F(Readers, AddFromReaderOutlivesTheTemporaryReader)
{
    TestHome::writeFile(dir / "src" / "config.json", "{}");
    TestHome::writeFile(dir / "loose.txt", "loose");
    auto writer = KT_FileArchive::createWriter(KT_FileArchive::Zip);
    ASSERT_TRUE(writer->create((dir / "from.zip").string()));
    LogCapture log;
    EXPECT_FALSE(writer->addFromReader("x", (dir / "loose.txt").string(), false));
    EXPECT_FALSE(writer->addFromReader("y", (dir / "src").string(), false));
    const std::string logged = log.take();
    EXPECT_NE(logged.find("no reader for source file"), std::string::npos);
    EXPECT_NE(logged.find("could not load file"), std::string::npos);
    EXPECT_TRUE(writer->close());
}

TEST(ArchiveKinds, FollowTheExactExtensionAndFoldersWin)
{
    kt_test::TestHome home;
    const stdfs::path dir = home.root();
    // A folder whose name looks like an archive, so that the two rules compete and the folder has
    // to win.
    stdfs::create_directories(dir / "Pack.zip");
    TestHome::writeFile(dir / "x.ZIP", "");
    struct Case {
        stdfs::path path;
        KT_FileArchive::Type kind;
    } cases[] = {
        {dir / "Pack.zip", KT_FileArchive::Directory},
        {dir / "x.ZIP", KT_FileArchive::None},
        {dir / "archive.tar.gz", KT_FileArchive::None},
        {dir / "y.yzo-soundset", KT_FileArchive::SoundSet},
        {dir / "l.yzo-locale", KT_FileArchive::Locale},
        {dir / "z.zip", KT_FileArchive::Zip},
        {dir / "..", KT_FileArchive::Directory},
    };
    // The archive names in the table, apart from "x.ZIP", don't exist on disk, so their kind comes
    // from the name alone. Case counts: "x.ZIP" exists but is no archive.
    for (const Case& c : cases)
        EXPECT_EQ(KT_FileArchive::archiveKindForPath(c.path.string()), c.kind) << c.path;

    // The casts show the concrete reader class. The temporary pointer lives until the end of the
    // statement, long enough for the check.
    EXPECT_TRUE(dynamic_cast<KT_FileArchive::ZIP::Reader*>(KT_FileArchive::createReader((dir / "y.yzo-soundset").string()).get()));
    EXPECT_TRUE(dynamic_cast<KT_FileArchive::DIR::Reader*>(KT_FileArchive::createReader((dir / "Pack.zip").string()).get()));
    EXPECT_FALSE(KT_FileArchive::createReader((dir / "x.ZIP").string()));
    EXPECT_FALSE(KT_FileArchive::createWriter(KT_FileArchive::Directory));
    EXPECT_FALSE(KT_FileArchive::createWriter(KT_FileArchive::None));
    EXPECT_EQ(KT_FileArchive::createWriter(KT_FileArchive::Locale)->getExtension(), ".yzo-locale");

    EXPECT_FALSE(KT_FileArchive::hasConfigFile((dir / "Pack.zip").string()));
    // Makes config.json a folder on purpose: hasConfigFile answers true for it, so its result says
    // that the name exists, not that a manifest can be read.
    stdfs::create_directories(dir / "Pack.zip" / "config.json");
    EXPECT_TRUE(KT_FileArchive::hasConfigFile((dir / "Pack.zip").string()));
}

} // namespace
