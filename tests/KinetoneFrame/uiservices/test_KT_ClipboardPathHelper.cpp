// Resolving clipboard files into real paths: plain files, promised files and
// packed folders, the numbered promise folders and their removal.
#include "KT_ClipboardPathHelper.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <vector>

using namespace KT_Clipboard;
namespace fs = std::filesystem;

namespace {

// Points the promise parent at a temporary folder of its own for each test, so numbering starts at
// 1 every time and the expected paths can be computed with folderN().
class PathHelperTest : public testing::Test {
protected:
    void SetUp() override
    {
        setPromiseFolderParent(temp.string());
    }
    // The parent is set through a free function and would outlive the fixture. TearDown runs
    // before the members are destroyed, so the setting is dropped while the folder still exists.
    void TearDown() override { setPromiseFolderParent({}); }
    // The expected name is the base name, a dot and the number, so folderN(3) is the base name
    // with ".3" directly under temp.
    fs::path folderN(int n) const { return temp / (std::string(promiseFolderBaseName) + "." + std::to_string(n)); }
    static void write(const fs::path& path, const std::string& text = "x")
    {
        // An ofstream does not create directories, so missing parents are made first.
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    /** Stands in for the archive layer: "unpacks" by making the destination with one file. */
    static FolderUnpacker fakeUnpacker(std::vector<std::string>* calls = nullptr)
    {
        // The destination is the unpacked folder itself, not its parent, so Bank.zip ends up as
        // Bank/Lead.z2i inside the promise folder.
        return [calls](const Path& zip, const Path& destination) {
            if (calls)
                calls->push_back(zip.filename().string() + " -> " + destination.string());
            write(fs::path(destination.string()) / "Lead.z2i");
            return true;
        };
    }
    // Must stay above temp: members are initialised in declaration order, and temp copies its
    // path.
    const kt_test::TempFolder tempFolder { "kt_promise_test" };
    const fs::path temp = tempFolder.path();
};

TEST_F(PathHelperTest, PromiseFoldersAreMadeAtOnceWithTheFirstFreeNumber)
{
    // Numbers 1 and 2 are taken, so the first free one is 3.
    fs::create_directory(folderN(1));
    fs::create_directory(folderN(2));
    const std::optional<Path> made = makePromiseFolder();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->string(), folderN(3).string());
    struct stat info {};
    ASSERT_EQ(::stat(made->c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask keeps the permission bits alone; 0700 means that just the owner may read, write or
    // enter the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Made, so a second call right after never hands out the same folder.
    EXPECT_EQ(makePromiseFolder()->string(), folderN(4).string());
}

TEST_F(PathHelperTest, AFileInTheWayIsSkippedAndAMissingParentFails)
{
    // A plain file occupies the name of folder 1, so making that folder fails although no folder
    // is there, and number 2 is used.
    write(folderN(1));
    EXPECT_EQ(makePromiseFolder()->string(), folderN(2).string());
    // Without a parent no number can succeed, so the search has to end with an error and not go on
    // counting.
    setPromiseFolderParent((temp / "missing").string());
    LogCapture log;
    EXPECT_FALSE(makePromiseFolder());
    EXPECT_NE(log.take().find("ERROR: could not create promise folder"), std::string::npos);
}

TEST_F(PathHelperTest, APlainPackedFolderIsUnpackedIntoAPromiseFolderRemovedOnDestruction)
{
    write(temp / "in/Bank.zip");
    Item item;
    item.addFile((temp / "in/Bank.zip").string(), kFolderPacked);
    std::vector<std::string> calls;
    {
        // The inner scope ends the helper's life, so the checks after it see what its destructor
        // left behind.
        PathHelper helper(&item, kFolderPacked, 1, fakeUnpacker(&calls));
        const std::optional<Path> path = helper.resolve();
        ASSERT_TRUE(path);
        EXPECT_EQ(path->string(), (folderN(1) / "Bank").string());
        EXPECT_TRUE(fs::exists(folderN(1) / "Bank/Lead.z2i"));
        // A second resolve answers the same path and unpacks nothing more.
        EXPECT_EQ(helper.resolve()->string(), path->string());
        EXPECT_EQ(calls.size(), 1u);
    }
    EXPECT_FALSE(fs::exists(folderN(1)));
    // The packed source belongs to the user and must survive the removal of the unpacked copy.
    EXPECT_TRUE(fs::exists(temp / "in/Bank.zip"));
}

TEST_F(PathHelperTest, APlainFileResolvesToItselfAndNothingIsDeleted)
{
    write(temp / "in/Lead.z2i");
    Item item;
    item.addFile((temp / "in/Lead.z2i").string(), kZ2IPreset);
    {
        PathHelper helper(&item, kZ2IPreset, 1);
        EXPECT_EQ(helper.resolve()->string(), (temp / "in/Lead.z2i").string());
        // A plain file needs no promise folder, so none is made and there is nothing to remove
        // later.
        EXPECT_FALSE(helper.getPromiseFolder());
    }
    EXPECT_TRUE(fs::exists(temp / "in/Lead.z2i"));
    EXPECT_FALSE(fs::exists(folderN(1)));
}

TEST_F(PathHelperTest, APromisedFileIsMadeInItsOwnFolderAndRemovedWithIt)
{
    Item item;
    item.addPromisedFile(
        [](Item&, const Path& folder) -> std::optional<Path> {
            const Path file = folder / "Lead.z2i";
            write(file.string());
            return file;
        },
        kZ2IPreset);
    {
        PathHelper helper(&item, kZ2IPreset, 1);
        EXPECT_EQ(helper.resolve()->string(), (folderN(1) / "Lead.z2i").string());
        EXPECT_TRUE(fs::exists(folderN(1) / "Lead.z2i"));
    }
    EXPECT_FALSE(fs::exists(folderN(1)));
}

TEST_F(PathHelperTest, WhatCannotBeResolvedGivesNothing)
{
    Item promisedPack;
    // The promise offers a zip and the unpacker would succeed, so the refusal comes from the entry
    // being promised.
    promisedPack.addPromisedFile([](Item&, const Path& f) -> std::optional<Path> { return f / "x.zip"; },
                                 kFolderPacked);
    Item silent;
    silent.addPromisedFile([](Item&, const Path&) -> std::optional<Path> { return std::nullopt; }, kZ2IPreset);
    Item other;
    other.addString("text", kText);

    // Only plain packed folders are unpacked.
    EXPECT_FALSE(PathHelper(&promisedPack, kFolderPacked, 1, fakeUnpacker()).resolve());
    EXPECT_FALSE(PathHelper(nullptr, kZ2IPreset, 1).resolve());
    EXPECT_FALSE(PathHelper(&other, kZ2IPreset, 1).resolve());
    {
        PathHelper helper(&silent, kZ2IPreset, 1);
        EXPECT_FALSE(helper.resolve());
    }
    // The folder made for a promise that answered nothing is ours, so it goes too.
    EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(PathHelperTest, AMovedResolverDeletesItsFolderOnce)
{
    Item item;
    item.addPromisedFile(
        [](Item&, const Path& folder) -> std::optional<Path> {
            write((folder / "Pad.z2i").string());
            return folder / "Pad.z2i";
        },
        kZ2IPreset);
    // Declared outside the inner scope so that the moved-to helper outlives the moved-from one.
    std::vector<PathHelper> helpers;
    {
        PathHelper helper(&item, kZ2IPreset, 1);
        ASSERT_TRUE(helper.resolve());
        helpers.push_back(std::move(helper));
        // Reading after the move is deliberate: the moved-from helper must hold no item and
        // resolve to nothing.
        EXPECT_FALSE(helper.getItem());
        EXPECT_FALSE(helper.resolve());
    }
    // The moved-from resolver went and removed nothing.
    EXPECT_TRUE(fs::exists(folderN(1) / "Pad.z2i"));
    helpers.clear();
    EXPECT_FALSE(fs::exists(folderN(1)));
}

TEST_F(PathHelperTest, APromiseAnsweringAPathOutsideItsFolderDeletesOnlyThatFolder)
{
    const fs::path outside = temp / "keep/Precious";
    write(outside / "data.txt");
    Item item;
    item.addPromisedFile(
        [&](Item&, const Path& folder) -> std::optional<Path> {
            // A link inside the promise folder to a folder outside it.
            fs::create_directory_symlink(outside, fs::path(folder.string()) / "Precious");
            return Path(outside.string()) / "data.txt";
        },
        kZ2IPreset);
    {
        PathHelper helper(&item, kZ2IPreset, 1);
        // The answered path is returned as it is, even though it lies outside the promise folder.
        EXPECT_EQ(helper.resolve()->string(), (outside / "data.txt").string());
    }
    // Removal has to unlink the symbolic link without following it, and must not take the answered
    // path as the thing to delete.
    EXPECT_FALSE(fs::exists(folderN(1)));
    EXPECT_TRUE(fs::exists(outside / "data.txt"));
    EXPECT_TRUE(fs::exists(temp / "keep"));
}

} // namespace
