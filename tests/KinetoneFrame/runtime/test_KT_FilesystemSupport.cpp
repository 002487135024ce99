/*
 * Runs the file helpers on real files in a temporary folder: copying, moving, listing, counting,
 * walking folders and replacing a file's contents. The tests look at the return value, at what is
 * on disk afterwards and, where it matters, at the log, because some refusals are silent and
 * others are reported. A recurring rule is that a failed operation leaves the existing files as
 * they were. File modes are checked as well, including how a new file's mode follows from the
 * process's mask.
 */
#include "KT_FilesystemSupport.h"

#include "LogCapture.h"

#include "../../support/TestHome.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <sys/stat.h>

namespace fs = std::filesystem;
namespace bfs = boost::filesystem;
using kt_test::TestHome;
using namespace KT_FilesystemSupport;

namespace {

class FilesystemSupport : public testing::Test {
protected:
    TestHome mHome;
    // Initialised from mHome, so it must be declared after it. Working one level down keeps the
    // folder free of anything else, which the tests that count its entries depend on.
    fs::path mDir = mHome.root() / "work";
    void SetUp() override { fs::create_directories(mDir); }
    bfs::path at(const std::string& rel) const { return bfs::path((mDir / rel).string()); }
    void write(const std::string& rel, const std::string& text) const { TestHome::writeFile(mDir / rel, text); }
    std::string read(const std::string& rel) const { return TestHome::readFile(mDir / rel); }
};

} // namespace

// An existing target and a missing source both give false without a log line, so the return value
// is the only sign a caller gets.
TEST_F(FilesystemSupport, CopyNeverOverwrites)
{
    write("a", "new");
    write("b", "old");
    LogCapture log;
    EXPECT_FALSE(KT_FilesystemSupport::copy(at("a"), at("b")));
    EXPECT_FALSE(KT_FilesystemSupport::copy(at("missing"), at("c")));
    EXPECT_EQ(log.take(), "");
    EXPECT_EQ(read("b"), "old");
    EXPECT_TRUE(KT_FilesystemSupport::copy(at("a"), at("c")));
    EXPECT_EQ(read("c"), "new");
}

TEST_F(FilesystemSupport, CopyRecreatesAWholeTree)
{
    write("src/x.txt", "1");
    write("src/one/two/y.txt", "2");
    fs::create_directories(mDir / "src/empty/deeper");
    ASSERT_TRUE(KT_FilesystemSupport::copy(at("src"), at("dst")));
    EXPECT_EQ(read("dst/x.txt"), "1");
    EXPECT_EQ(read("dst/one/two/y.txt"), "2");
    EXPECT_TRUE(fs::is_directory(mDir / "dst/empty/deeper"));
}

// The link src/inner/back leads to its own ancestor, so following it would never end. The loop
// must be found before the first folder is made; otherwise a partial dst would remain.
TEST_F(FilesystemSupport, CopyRefusesALinkLoopAndMakesNothing)
{
    write("src/inner/f", "x");
    fs::create_directory_symlink(mDir / "src", mDir / "src/inner/back");
    LogCapture log;
    EXPECT_FALSE(KT_FilesystemSupport::copy(at("src"), at("dst")));
    EXPECT_NE(log.take().find("link cycle"), std::string::npos);
    EXPECT_FALSE(fs::exists(mDir / "dst"));

    // A link to a folder outside the tree is not a loop: its contents are copied.
    write("outside/o", "o");
    write("tree/f", "f");
    fs::create_directory_symlink(mDir / "outside", mDir / "tree/link");
    EXPECT_TRUE(KT_FilesystemSupport::copy(at("tree"), at("copy")));
    EXPECT_EQ(read("copy/link/o"), "o");
}

// Unlike copy, a refused move writes its reason to the log. Both files must keep their contents,
// as a plain rename would silently replace the target.
TEST_F(FilesystemSupport, MoveNeverReplacesAnExistingTarget)
{
    write("a", "A");
    write("b", "B");
    LogCapture log;
    EXPECT_FALSE(KT_FilesystemSupport::move(at("a"), at("b")));
    EXPECT_NE(log.take().find("the target exists"), std::string::npos);
    EXPECT_EQ(read("a"), "A");
    EXPECT_EQ(read("b"), "B");
    EXPECT_TRUE(KT_FilesystemSupport::move(at("a"), at("c")));
    EXPECT_FALSE(fs::exists(mDir / "a"));
    EXPECT_EQ(read("c"), "A");
    EXPECT_FALSE(KT_FilesystemSupport::move(at("missing"), at("d")));
}

TEST_F(FilesystemSupport, MoveAcrossVolumesCopiesAndDeletes)
{
    const fs::path shm = "/dev/shm";
    // An unknown answer counts as the same volume, so the test is skipped rather than run without
    // a real second volume.
    if (!fs::is_directory(shm) || pathsOnSameVolume(bfs::path(shm.string()), at("")).value_or(true))
        GTEST_SKIP() << "no second volume";
    write("tree/f", "x");
    const kt_test::TempFolder otherVolume("kt-move", shm);
    const fs::path& other = otherVolume.path();
    const bfs::path target((other / "tree").string());
    EXPECT_TRUE(KT_FilesystemSupport::move(at("tree"), target));
    EXPECT_FALSE(fs::exists(mDir / "tree"));
    EXPECT_EQ(TestHome::readFile(other / "tree/f"), "x");
    // The first move took the source away, so it is made anew while the target still stands. The
    // refusal must come before the deleting step, or the only copy of "y" would be lost.
    write("tree/f", "y");
    EXPECT_FALSE(KT_FilesystemSupport::move(at("tree"), target)); // an existing target: the source stays
    EXPECT_EQ(read("tree/f"), "y");
}

TEST_F(FilesystemSupport, CreateDirectoryAndPermissionRepair)
{
    write("file", "x");
    LogCapture log;
    EXPECT_FALSE(createDirectory(at("file")));
    EXPECT_EQ(log.take(), "");
    EXPECT_TRUE(createDirectory(at("a/b/c")));
    EXPECT_TRUE(fs::is_directory(mDir / "a/b/c"));
    // Takes the write permission from the owner. Calling createDirectory on the existing folder
    // succeeds and gives it back, turning 0500 into 0700.
    chmod((mDir / "a").c_str(), 0500);
    EXPECT_TRUE(createDirectory(at("a")));
    struct stat st{};
    stat((mDir / "a").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A complete group of three bits becomes one "all" word: in 0755 the 7 gives owner_all, while each
// 5 gives read and exe. Every flag name is followed by a space, but the two fixed answers
// "no_perms" and "perms_not_known" are not.
TEST(FilesystemSupportNames, PermsToString)
{
    EXPECT_EQ(permsToString(0644), "owner_read owner_write group_read others_read ");
    EXPECT_EQ(permsToString(0755), "owner_all group_read group_exe others_read others_exe ");
    EXPECT_EQ(permsToString(0), "no_perms");
    EXPECT_EQ(permsToString(0xFFFF), "perms_not_known");
    EXPECT_EQ(permsToString(0777 | 01000 | 0x1000), "owner_all group_all others_all sticky_bit add_perms ");
}

// The second argument picks the form: 0 for names without extension, 1 for full names, 2 for whole
// paths. The third adds folders. The fourth turns sorting on; with 0 only the number of entries is
// checked.
TEST_F(FilesystemSupport, ListSkipsHiddenEntriesAndSortsLikeTheFinder)
{
    for (const char* name : {"Preset 10.z2i", "Preset 2.z2i", "preset 1.z2i", ".DS_Store", "__MACOSX_junk"})
        write(std::string("d/") + name, "x");
    fs::create_directories(mDir / "d/Sub");
    fs::create_directories(mDir / "d/__MACOSX");
    // Case is ignored and digits compare as numbers. Plain byte order would give "Preset 10",
    // "Preset 2", "preset 1".
    const std::vector<std::string> names = {"preset 1", "Preset 2", "Preset 10"};
    EXPECT_EQ(list(at("d"), 0, false, 1), names);
    const std::vector<std::string> withFolders = {"preset 1.z2i", "Preset 2.z2i", "Preset 10.z2i", "Sub"};
    EXPECT_EQ(list(at("d"), 1, true, 1), withFolders);
    const auto paths = list(at("d"), 2, false, 1);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], (mDir / "d/preset 1.z2i").string());
    EXPECT_EQ(list(at("d"), 1, false, 0).size(), 3u);
    LogCapture log;
    EXPECT_TRUE(list(at("missing"), 1, true, 1).empty());
    EXPECT_TRUE(list(at("d/Preset 2.z2i"), 1, true, 1).empty());
    EXPECT_EQ(log.take(), "");
}

TEST_F(FilesystemSupport, CountEntriesNeverThrows)
{
    write("d/a", "x");
    write("d/.hidden", "x");
    fs::create_directories(mDir / "d/folder");
    fs::create_directory_symlink(mDir / "d", mDir / "d/loop");
    // Of the four entries only "a" counts without folders, since the hidden file is left out. With
    // folders, "folder" and "loop" join it and make 3; the link is counted but not entered.
    EXPECT_EQ(countEntries(at("d"), false), 1);
    EXPECT_EQ(countEntries(at("d"), true), 3);
    EXPECT_EQ(countEntries(at("missing"), true), 0);
    fs::create_directories(mDir / "locked/x");
    chmod((mDir / "locked").c_str(), 0);
    // Root may read the folder whatever its mode, so the failure can be brought about only for
    // other users.
    if (geteuid() != 0) {
        LogCapture log;
        EXPECT_EQ(countEntries(at("locked"), true), 0);
        EXPECT_NE(log.take().find("countEntries"), std::string::npos);
    }
    // Gives the permissions back so that the folder can be opened and cleared away again.
    chmod((mDir / "locked").c_str(), 0700);
}

// A path that cannot be examined gives no value at all, which a caller must keep apart from
// "different volumes".
TEST_F(FilesystemSupport, PathsOnSameVolume)
{
    write("a", "x");
    EXPECT_EQ(pathsOnSameVolume(at("a"), at("")), std::optional<bool>(true));
    LogCapture log;
    EXPECT_EQ(pathsOnSameVolume(at("a"), at("missing")), std::nullopt);
    EXPECT_NE(log.take().find("Error-pathsOnSameVolume: "), std::string::npos);
}

// Folders come level by level: root, then a and c, then b, then up. The link up resolves to root,
// so it is recorded as seen before and not entered, which ends the walk. The dangling link is no
// folder and is left out without an error.
TEST_F(FilesystemSupport, CollectDirectoriesRecordsLoopsOnce)
{
    fs::create_directories(mDir / "root/a/b");
    fs::create_directories(mDir / "root/c");
    fs::create_directory_symlink(mDir / "root", mDir / "root/a/b/up");
    fs::create_symlink(mDir / "nowhere", mDir / "root/c/dangling");
    boost::system::error_code ec;
    const auto all = collectDirectories({at("root")}, ec);
    ASSERT_FALSE(ec) << ec.message();
    ASSERT_EQ(all.size(), 5u); // root, a, c, b, up
    EXPECT_EQ(all[0].path, at("root"));
    EXPECT_FALSE(all[0].seenBefore);
    const DirEntry& up = all.back();
    EXPECT_EQ(up.path, at("root/a/b/up"));
    EXPECT_TRUE(up.isSymlink);
    EXPECT_TRUE(up.seenBefore);
    EXPECT_EQ(up.canonicalPath, bfs::canonical(at("root")));

    const auto fresh = collectDirectories({at("root")}, ec, [](const DirEntry& d) { return !d.seenBefore; });
    EXPECT_EQ(fresh.size(), 4u);

    // One missing start path fails the whole call: the folders under root are not returned either,
    // and the error code is set.
    EXPECT_TRUE(collectDirectories({at("root"), at("missing")}, ec).empty());
    EXPECT_TRUE(ec);
}

TEST_F(FilesystemSupport, ReplaceFileSwapsWholeContentsAndKeepsMode)
{
    // The old text is longer than the new one, so a tail left behind by writing over it in place
    // would show up.
    write("prefs.txt", "old contents that are longer than the new ones");
    chmod((mDir / "prefs.txt").c_str(), 0640);
    std::string error;
    EXPECT_EQ(replaceFile(at("prefs.txt"), "new", error), ReplaceResult::replaced);
    EXPECT_EQ(read("prefs.txt"), "new");
    struct stat st {};
    ASSERT_EQ(stat((mDir / "prefs.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(mDir), fs::directory_iterator()), 1);

    EXPECT_EQ(replaceFile(at("fresh.txt"), "x", error), ReplaceResult::replaced);
    ASSERT_EQ(stat((mDir / "fresh.txt").c_str(), &st), 0);
    // A new file has no earlier mode to keep. Under a mask of 022 the result is 0666 & ~022 =
    // 0644.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// The mode is read from the process's mask without setting it: the host's other threads keep their mask.
TEST(NewFileMode, FollowsTheProcessMaskAndLeavesIt)
{
    const mode_t before = umask(022);
    for (const mode_t mask : { 022, 077, 002, 0 }) {
        umask(mask);
        EXPECT_EQ(newFileMode(), 0666u & ~unsigned(mask)) << std::oct << mask;
        // Setting the same mask again returns the one in force, so this reads it without changing
        // it.
        EXPECT_EQ(umask(mask), mask) << "the mask itself is unchanged";
    }
    // The mask belongs to the whole process, so later tests would create their files with the last
    // loop value, 0, if it were not put back.
    umask(before);
}

// A status without a mask that reads whole (an older kernel has no such line) gives the owner-only mode: a new
// file is never wider than the process's mask, whatever that mask is.
TEST(NewFileMode, WithoutAReadableMaskLineIsOwnerOnly)
{
    // The digits are octal and are taken out of 0666: 0022 gives 0644 and 0002 gives 0664. The
    // line may end the text without a newline. "00x2" is refused as a whole, not read as far as
    // its valid digits.
    const std::pair<std::string, unsigned> cases[] = {
        { "Name:\tbrindlesky\nUmask:\t0022\nState:\tR (running)\n", 0644 },
        { "Name:\tbrindlesky\nUmask:\t0077\n", 0600 },
        { "Umask:\t0002", 0664 },
        { "Name:\tbrindlesky\nState:\tR (running)\nPid:\t42\n", 0600 },
        { "", 0600 },
        { "Umask:\n", 0600 },
        { "Umask:\t00x2\n", 0600 },
        { "Name:\tUmask: 0000\nState:\tR\n", 0600 }, // the key only at a line's start
    };
    for (const auto& [status, mode] : cases)
        EXPECT_EQ(newFileModeFromStatus(status), mode) << std::oct << status;
}

// The two results name the step that failed: notCreated when the temporary file could not be made,
// here for lack of its folder, and notWritten when a later step failed.
TEST_F(FilesystemSupport, ReplaceFileFailureLeavesTheOldFile)
{
    std::string error;
    EXPECT_EQ(replaceFile(at("missing/prefs.txt"), "new", error), ReplaceResult::notCreated);
    EXPECT_FALSE(error.empty());

    // A folder in the file's place: the temporary file is written but cannot be renamed over it.
    fs::create_directories(mDir / "taken");
    TestHome::writeFile(mDir / "taken/inside", "keep");
    EXPECT_EQ(replaceFile(at("taken"), "new", error), ReplaceResult::notWritten);
    EXPECT_EQ(read("taken/inside"), "keep");
    // Only "taken" is left, so the temporary file was removed after the failed rename and the
    // missing folder was not made.
    EXPECT_EQ(std::distance(fs::directory_iterator(mDir), fs::directory_iterator()), 1);
}
