/*
 * Runs unpackSynced on crafted zips and folders and compares the tree it leaves, its result and
 * its log lines. Each test builds a source below the work folder and unpacks it into a sibling
 * folder "out", which must not exist beforehand unless overwriting is asked for. Refusals are
 * checked on disk as well as in the log, so a test fails if something is written that should have
 * been left out. The last test covers the separate question of whether a loaded zip is a previews
 * archive for a given product.
 */
#include "ArchiveFixture.h"
#include "KT_FileArchive_Unpack.h"

using namespace archive_test;
using kt_test::TestHome;

namespace {

class Unpack : public testing::Test {
protected:
    kt_test::TestHome home;
    stdfs::path dir = home.root() / "work";
    // SetUp leaves this folder uncreated on purpose: unpackSynced makes it, and without overwrite
    // it refuses a destination that already exists.
    stdfs::path out = dir / "out";

    void SetUp() override { stdfs::create_directories(dir); }
    bool unpack(const stdfs::path& source, bool overwrite = false)
    {
        return KT_FileArchive::unpackSynced(source.string(), out.string(), overwrite);
    }
};

TEST_F(Unpack, WritesEntriesButSkipsHiddenAndMacOsFolders)
{
    // "__MACOSX" has to match a whole path component, so "__MACOSXfiles" is kept. "a/.hidden/y"
    // goes because a folder above it starts with a dot, although its own name doesn't.
    makeZip(dir / "a.zip", {{"__MACOSX/", "", true},
                            {"__MACOSX/x", "junk"},
                            {"a/", "", true},
                            {"a/.hidden/", "", true},
                            {"a/.hidden/y", "junk"},
                            {"a/empty", ""},
                            {"__MACOSXfiles/", "", true},
                            {"__MACOSXfiles/z", "kept"},
                            {"config.json", "{}"}});
    LogCapture log;
    EXPECT_TRUE(unpack(dir / "a.zip"));
    EXPECT_NE(log.take().find("unpacking synced '" + (dir / "a.zip").string() + "' into '" + out.string() + "'."),
              std::string::npos);
    EXPECT_EQ(treeOf(out), (std::vector<std::string> {"__MACOSXfiles", "__MACOSXfiles/z", "a", "a/empty", "config.json"}));
    // An empty file must not be taken for a folder just because its size is 0.
    EXPECT_TRUE(stdfs::is_regular_file(out / "a" / "empty"));
    EXPECT_EQ(TestHome::readFile(out / "__MACOSXfiles" / "z"), "kept");
}

TEST_F(Unpack, ASecondCallWithoutOverwriteKeepsTheFirstCopy)
{
    makeZip(dir / "a.zip", {{"f", "one"}});
    ASSERT_TRUE(unpack(dir / "a.zip"));
    // Stands for something added after unpacking. It shows whether the destination was touched by
    // the refused call and cleared by the overwriting one.
    TestHome::writeFile(out / "mine", "user");
    LogCapture log;
    EXPECT_FALSE(unpack(dir / "a.zip"));
    EXPECT_NE(log.take().find("already exists"), std::string::npos);
    EXPECT_EQ(TestHome::readFile(out / "mine"), "user");

    EXPECT_TRUE(unpack(dir / "a.zip", true));
    // Overwriting replaces the whole folder instead of merging into it, so files that aren't in
    // the archive are lost.
    EXPECT_FALSE(stdfs::exists(out / "mine"));
    EXPECT_EQ(TestHome::readFile(out / "f"), "one");
}

TEST_F(Unpack, FoldersAreMadeForFilesListedWithoutThemButAFolderListedTwiceStops)
{
    // Most zip tools write no folder entries; a folder entry may also come after its files.
    makeZip(dir / "bare.zip", {{"a/b/c.txt", "c"}, {"d/f", "x"}, {"d/", "", true}, {"e.txt", "e"}});
    EXPECT_TRUE(unpack(dir / "bare.zip"));
    EXPECT_EQ(TestHome::readFile(out / "a" / "b" / "c.txt"), "c");
    // The folder "d" was already made for "d/f" when its own entry came up, and that is no error.
    // Only a second entry for the same folder is.
    EXPECT_EQ(TestHome::readFile(out / "d" / "f"), "x");
    EXPECT_EQ(TestHome::readFile(out / "e.txt"), "e");
    // Without this the next call would fail because the destination exists, not because of the
    // doubled entry.
    stdfs::remove_all(out);
    // libzip refuses a doubled name, so the second folder entry is written by hand.
    TestHome::writeFile(dir / "twice.zip", rawZip({{"d/", ""}, {"d/", ""}}));
    LogCapture log;
    EXPECT_FALSE(unpack(dir / "twice.zip"));
    EXPECT_NE(log.take().find("ERROR[KT_FileArchive::unpackSynced]: could not create directory " +
                              (dir / "twice.zip").string() + ":" + (out / "d").string() + "."),
              std::string::npos);
}

TEST_F(Unpack, AFileInTheWayOfAFolderStopsWithoutWritingBelowIt)
{
    // The order matters: "a" is written as a file first, so "a/b.txt" then needs a folder where
    // that file is.
    makeZip(dir / "clash.zip", {{"a", "file"}, {"a/b.txt", "x"}});
    LogCapture log;
    EXPECT_FALSE(unpack(dir / "clash.zip"));
    EXPECT_NE(log.take().find("ERROR[KT_FileArchive::unpackSynced]: could not create directory"), std::string::npos);
    EXPECT_EQ(TestHome::readFile(out / "a"), "file");
}

TEST_F(Unpack, SourcesWithoutReaderOrThatFailToLoad)
{
    TestHome::writeFile(dir / "notes.txt", "x");
    TestHome::writeFile(dir / "bad.zip", "x");
    LogCapture log;
    EXPECT_FALSE(unpack(dir / "notes.txt"));
    EXPECT_FALSE(unpack(dir / "bad.zip"));
    const std::string logged = log.take();
    EXPECT_NE(logged.find("unpack failed, source path '" + (dir / "notes.txt").string() + "' has no reader."), std::string::npos);
    EXPECT_NE(logged.find("unpack failed, source path '" + (dir / "bad.zip").string() + "' could not be loaded."),
              std::string::npos);
    // The source is checked before the destination is made, so a failed call leaves no empty
    // folder.
    EXPECT_FALSE(stdfs::exists(out));
}

TEST_F(Unpack, CraftedArchivesWriteNothingOutsideTheDestination)
{
    // Unpacked without checks, "../x" would land in the work folder, and so would "a/../../y"
    // after going down one level and up two. "..\z" turns into "../z" once backslashes are
    // normalised. The last flag of "link" makes it a symbolic link whose content is its target.
    makeZip(dir / "evil.zip", {{"../x", "bad"},
                               {"/abs", "bad"},
                               {"a/../../y", "bad"},
                               {"..\\z", "bad"},
                               {"link", "/etc/passwd", false, true},
                               {"good", "fine"}});
    // The 3u is the size the archive declares for ten bytes of content, so the length found when
    // reading doesn't match.
    TestHome::writeFile(dir / "lie.zip", rawZip({{"lying", "0123456789", 3u}, {"ok", "ok"}}));
    LogCapture log;
    EXPECT_FALSE(unpack(dir / "evil.zip"));
    std::string logged = log.take();
    // Names with a ".." component are already left out as hidden; the others are refused by the name check.
    for (const char* name : {"/abs", "link"})
        EXPECT_NE(logged.find(std::string("ERROR: archive entry '") + name + "' refused"), std::string::npos) << name;
    // Lists the work folder rather than just "out", so a file that escaped by one level would show
    // up. "out/good" shows that the refused entries don't stop the others.
    EXPECT_EQ(treeOf(dir), (std::vector<std::string> {"evil.zip", "lie.zip", "out", "out/good"}));
    EXPECT_FALSE(stdfs::exists("/abs"));

    stdfs::remove_all(out);
    LogCapture again;
    EXPECT_FALSE(unpack(dir / "lie.zip"));
    EXPECT_NE(again.take().find("Decompressed lenght is"), std::string::npos);
    EXPECT_FALSE(stdfs::exists(out / "lying"));
}

TEST_F(Unpack, AFolderIsCopiedWithoutItsLinks)
{
    TestHome::writeFile(dir / "Set" / "Presets" / "p.z2i", "p");
    TestHome::writeFile(dir / "secret", "s");
    stdfs::create_symlink(dir / "secret", dir / "Set" / "link");
    EXPECT_TRUE(unpack(dir / "Set"));
    // The folder's content goes straight into the destination, without a "Set" level. A left out
    // link doesn't turn the result into a failure.
    EXPECT_EQ(treeOf(out), (std::vector<std::string> {"Presets", "Presets/p.z2i"}));
}

// Name and content must both fit: the product's name, the .zip extension and nothing outside
// ".previews". The entry ".prev" guards against a comparison that accepts a mere beginning of that
// folder name.
TEST_F(Unpack, PreviewsArchivesHoldOnlyPreviewsForTheProduct)
{
    struct Case {
        std::string file;
        std::vector<ZipItem> items;
        bool accepted;
    } cases[] = {
        {"Prod_NKS_Previews.zip", {{".previews/a.ogg", "a"}, {".previews/b.ogg", "b"}}, true},
        {"Prod_NKS_Previews.zip", {{".previews/a.ogg", "a"}, {"Presets/x.z2i", "x"}}, false},
        {"Prod_NKS_Previews.zip", {{".prev", "a"}}, false},
        {"Other_NKS_Previews.zip", {{".previews/a.ogg", "a"}}, false},
        {"Prod_NKS_Previews.yzo-soundset", {{".previews/a.ogg", "a"}}, false},
    };
    for (const Case& c : cases) {
        // Several rows use the same file name, so each round starts from an empty folder.
        stdfs::remove_all(dir);
        stdfs::create_directories(dir);
        makeZip(dir / c.file, c.items);
        KT_FileArchive::ZIP::Reader reader;
        ASSERT_TRUE(reader.load((dir / c.file).string()));
        EXPECT_EQ(KT_FileArchive::isNksPreviewsArchiveFor(reader, "Prod"), c.accepted) << c.file;
    }
}

} // namespace
