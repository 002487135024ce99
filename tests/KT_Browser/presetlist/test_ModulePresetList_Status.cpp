// What the status display asks of the list: rows and loading by path, the
// folders kept across a reset to the initial state, and copies of dropped files.
#include "PresetListFixture.h"

#include <fstream>
#include <sstream>

using namespace kt_test;

namespace {

// Returns null for a path that is not in the tree, so a caller that dereferences the result must
// know that the folder exists.
PresetFolder* folder(ModulePresetList& list, const std::string& path)
{
    return list.getRootFolder()->findDBPathInPresets(path, false);
}

// Reads in binary, so line ends are compared as stored. A file that cannot be opened gives an
// empty string.
std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(PresetListTest, FoldersKeptAcrossAResetComeBackAndReachTheEngine)
{
    auto list = makeFileList();
    // A selected folder whose directory is gone counts as none: the "Local" file folder is taken.
    list->setSelectedFolder(folder(*list, "/Local/Keys"), false);
    // This call removes a directory only when it is empty. The folder object remains in the tree
    // and selected.
    fs::remove(presets / "Local/Keys");
    EXPECT_EQ(list->rememberFolders().selected, "/Local");
    EXPECT_TRUE(list->rememberFolders().hasSelected);

    // Cleared so that an old display root in the engine's text cannot stand in for the one set by
    // this test.
    setText("DFold", "");
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    list->setDisplayRootFolder(folder(*list, "/Local"), false);
    const KT_PresetListBase::FolderMemo memo = list->rememberFolders();
    EXPECT_EQ(memo.selected, "/Local/Bass");
    EXPECT_EQ(memo.displayRoot, "/Local");

    // Moves the selection and the display root away first. Otherwise the checks after
    // restoreFolders would pass even if it did nothing.
    list->setSelectedFolder(list->getRootFolder()->find("Favourites", false), false);
    list->setDisplayRootFolder(list->getRootFolder(), false);
    list->restoreFolders(memo);
    EXPECT_EQ(list->getSelectedFolderPath(), "/Local/Bass");
    EXPECT_EQ(list->getDisplayRootPath(), "/Local");
    EXPECT_EQ(text("PFold"), "/Local/Bass");
    EXPECT_EQ(text("DFold"), "/Local");
}

// The paths handed out with the rows are the keys for loading, so a path taken from listPresetRows
// must come back unchanged from the load and from the current preset.
TEST_F(PresetListTest, RowsLoadByTheirPathAndAnUnknownPathLoadsNothing)
{
    write(presets / "Local/Bass/Sub.z2i", "x");
    write(presets / "Local/Bass/Wobble.z2i", "x");
    auto list = makeFileList();
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    const auto rows = list->listPresetRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, "Wobble");
    EXPECT_EQ(rows[1].path, (presets / "Local/Bass/Wobble.z2i").string());

    // The file is in no row, so the call fails before the loader is reached.
    EXPECT_FALSE(list->loadPresetByPath((presets / "Local/Bass/Gone.z2i").string()));
    EXPECT_TRUE(list->loads.empty());
    EXPECT_TRUE(list->loadPresetByPath(rows[1].path));
    EXPECT_EQ(list->loads, std::vector<std::string> { rows[1].path });
    EXPECT_EQ(list->getCurrentPresetPath(), rows[1].path);
}

TEST_F(PresetListTest, DroppedFilesAreCopiedUnderAFreeNameIntoTheSelectedFileFolderOnly)
{
    write(presets / "Local/Bass/Pad.z2i", "mine");
    const fs::path dropped = fs::path(home.path()) / "Downloads" / "Pad.z2i";
    write(dropped, "theirs");
    auto list = makeFileList();

    // "Favourites" is no folder on disk, so its file folder path is empty and a drop copies
    // nothing.
    list->setSelectedFolder(list->getRootFolder()->find("Favourites", false), false);
    EXPECT_EQ(list->getSelectedFileFolderPath(), "");
    EXPECT_TRUE(list->copyIntoSelectedFolder({ dropped.string() }).empty());

    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    EXPECT_EQ(list->getSelectedFileFolderPath(), "/Local/Bass");
    // The missing source is passed over without stopping the rest. "Pad" is taken, so the one copy
    // becomes "Pad 2.z2i", and both files keep their own content.
    const auto copies = list->copyIntoSelectedFolder({ dropped.string(), (presets / "missing.z2i").string() });
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(fs::path(copies[0]), presets / "Local/Bass/Pad 2.z2i");
    EXPECT_EQ(contents(copies[0]), "theirs");
    EXPECT_EQ(contents(presets / "Local/Bass/Pad.z2i"), "mine");
}
