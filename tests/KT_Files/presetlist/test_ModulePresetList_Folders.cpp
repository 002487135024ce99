/*
 * Moves a preset list between folders and checks what it keeps on the way: the selection, the open
 * folders, the display root and the rebuilt tree. The tests write real files under the fixture's
 * presets directory, steer the list with folder pointers looked up by database path, and read the
 * outcome from its rows, its selected paths and the messages counted by the recorder. The
 * selection is held as file paths and can outlast the rows, which belong to the selected folder.
 * Folder pointers are looked up again after a rebuild, not carried across it.
 */
#include "PresetListFixture.h"

using namespace kt_test;

namespace {

PresetFolder* folder(TestList& list, const std::string& path)
{
    return list.getRootFolder()->findDBPathInPresets(path, false);
}

} // namespace

TEST_F(PresetListTest, ReselectingKeepsThePresentRowsSelected)
{
    write(presets / "Local/Bass/A.z2i", "x");
    write(presets / "Local/Bass/B.z2i", "x");
    auto list = makeFileList();
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    EXPECT_EQ(recorder->count(ModulePresetList::kMessageFolderSelected), 1);
    list->selectAllPresets(false);
    // B goes from disk without the list being told. Selecting the same folder again rereads the
    // directory, so B's row and its selected path both drop out.
    fs::remove(presets / "Local/Bass/B.z2i");
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    EXPECT_EQ(list->getSelectedPresetPaths(), std::vector<std::string> { (presets / "Local/Bass/A.z2i").string() });
    EXPECT_EQ(recorder->count(ModulePresetList::kMessageFolderSelected), 1) << "no second 117";
    EXPECT_EQ(list->getRows().size(), 1u);
}

TEST_F(PresetListTest, TheCurrentPresetIsSelectedByIDOrByName)
{
    write(presets / "Local/Bass/Sub.z2i", "x");
    write(presets / "Local/Keys/Sub.z2i", "x");
    const std::string fav = (presets / "Local/Bass/Sub.z2i").string();
    // Rows read from disk carry presetID 0, as the favourites' row of Sub does here.
    auto list = makeFileList({ KT_Presets::PresetRecord { 5, "Other", ".z2i", (presets / "Local/Keys").string(), "/Local/Keys" },
                               KT_Presets::PresetRecord { 0, "Sub", ".z2i", (presets / "Local/Bass").string(), "/Local/Bass" } });
    // The current preset: Sub in /Local/Bass.
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    // The folder holds one file, so row 0 is Sub; loading it makes it the current preset that the
    // later folder changes look for.
    list->loadPreset(list->getRows()[0]);
    ASSERT_EQ(list->getCurrentDBPath(), "/Local/Bass");

    list->setSelectedFolder(folder(*list, "/Favourites"), false);
    EXPECT_EQ(list->getSelectedPresetPaths(), std::vector<std::string> { fav });
    // This folder has a Sub of its own, also with ID 0. Neither the equal name nor the equal ID
    // may select it, because the current preset lives in /Local/Bass.
    list->setSelectedFolder(folder(*list, "/Local/Keys"), false);
    EXPECT_TRUE(list->getSelectedPresetPaths().empty()) << "another file folder";
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    EXPECT_EQ(list->getSelectedPresetPaths(), std::vector<std::string> { fav });
}

TEST_F(PresetListTest, ExpansionFollowsTheStoredLevel)
{
    auto list = makeFileList();
    struct Case {
        const char* stored;
        int level;
        bool localExpanded;
        bool bassExpanded;
    };
    // A digit beyond the named levels means all of them, so "7" gives 999. An unknown word gives
    // -1 and closes the folders as 0 does. Level 1 opens /Local but not /Local/Bass one step below
    // it.
    const Case cases[] = {
        { "all levels", 999, true, true }, { "7", 999, true, true }, { "one down", 2, true, true },
        { "none", 0, false, false },       { "x", -1, false, false }, { "top level only", 1, true, false },
    };
    for (const Case& c : cases) {
        viewMan->setPreference("PresetManager", "Folder Expansion Level", c.stored, 0, 1, false);
        EXPECT_EQ(list->getFolderExpansionLevel(), c.level) << c.stored;
        list->applyFolderExpansionLevel();
        // The root stays open even at levels 0 and -1.
        EXPECT_TRUE(list->getRootFolder()->isExpanded());
        EXPECT_EQ(folder(*list, "/Local")->isExpanded(), c.localExpanded) << c.stored;
        EXPECT_EQ(folder(*list, "/Local/Bass")->isExpanded(), c.bassExpanded) << c.stored;
    }
    // A level past the named ones is stored as the text for all levels, not as the digit 5.
    list->setFolderExpansionLevel(5);
    EXPECT_STREQ(viewMan->getPreference("PresetManager", "Folder Expansion Level", 0), "all levels");
}

TEST_F(PresetListTest, WithoutAStoredLevelTheTopFoldersOpen)
{
    auto list = makeFileList();
    // Nothing stored is not the same as an unknown word: it gives 1, not -1.
    EXPECT_EQ(list->getFolderExpansionLevel(), 1);
    list->applyFolderExpansionLevel();
    EXPECT_TRUE(folder(*list, "/Local")->isExpanded());
    EXPECT_FALSE(folder(*list, "/Local/Bass")->isExpanded());
}

TEST_F(PresetListTest, RebuildingTheFileFoldersKeepsTheirExpansion)
{
    auto list = makeFileList();
    // The two folders get opposite states, so a rebuild that gave both the same one would fail
    // here.
    folder(*list, "/Local/Bass")->setExpanded(true);
    folder(*list, "/Local/Keys")->setExpanded(false);
    // Pads appears on disk after the list was built; it has no earlier state to take over and
    // comes up closed.
    fs::create_directories(presets / "Local/Pads");
    list->rebuildDBFolders();
    // The lookup is asserted first because the checks below dereference its result.
    ASSERT_TRUE(folder(*list, "/Local/Pads"));
    EXPECT_TRUE(folder(*list, "/Local/Bass")->isExpanded());
    EXPECT_FALSE(folder(*list, "/Local/Keys")->isExpanded());
    EXPECT_FALSE(folder(*list, "/Local/Pads")->isExpanded());
}

TEST_F(PresetListTest, AVanishedFolderIsNotSelectedAndAsksForARebuild)
{
    auto list = makeFileList();
    list->setSelectedFolder(folder(*list, "/Local/Keys"), false);
    fs::remove_all(presets / "Local/Bass");
    // The tree still has a node for Bass although its directory is gone. The selection finds that
    // out, stays on Keys and marks the tree for a rebuild.
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    EXPECT_EQ(list->getSelectedFolderPath(), "/Local/Keys");
    EXPECT_TRUE(list->isFolderRebuildNeeded());

    fs::remove_all(presets / "Local/Keys");
    EXPECT_EQ(list->getSelectedFolder(), nullptr);
    list->refreshPresetList(false);
    EXPECT_EQ(list->getSelectedFolderPath(), "/Local") << "falls back to the root's first child";
}

TEST_F(PresetListTest, TheDisplayRoot)
{
    auto list = makeFileList();
    list->setDisplayRootFolderByPath("/Local", true);
    EXPECT_EQ(list->getDisplayRootPath(), "/Local");
    EXPECT_EQ(text("DFold"), "/Local");
    EXPECT_EQ(recorder->count(ModulePresetList::kMessageFoldersChanged), 1);
    // All messages are counted here, not one kind, so a refresh of whatever sort after the
    // repeated or unknown path would show.
    const size_t before = recorder->messages.size();
    list->setDisplayRootFolderByPath("/Local", true);
    list->setDisplayRootFolderByPath("/Nowhere", true);
    EXPECT_EQ(recorder->messages.size(), before) << "the same root refreshes nothing";
    list->setDisplayRootFolderByPath("/", false);
    EXPECT_EQ(list->getDisplayRootFolder(), list->getRootFolder());
}

TEST_F(PresetListTest, SelectionIsKeptAsPaths)
{
    write(presets / "Local/Bass/A.z2i", "x");
    write(presets / "Local/Bass/B.z2i", "x");
    write(presets / "Local/Keys/C.z2i", "x");
    auto list = makeFileList();
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    // This points into the list's rows, so it is not used after the rebuild below.
    const PresetListItem* a = &list->getRows()[0];
    recorder->messages.clear();
    list->addToPresetSelection(a, true);
    // A second add of the same row leaves one path in the selection but still sends its message.
    list->addToPresetSelection(a, true);
    EXPECT_EQ(list->getSelectedPresetPaths().size(), 1u);
    EXPECT_EQ(recorder->count(ModulePresetList::kMessageSelectionChanged, list.get()), 2);
    EXPECT_TRUE(list->isPresetSelected(a));
    EXPECT_FALSE(list->isPresetSelected(nullptr));
    EXPECT_EQ(list->findPresetItemByPath((presets / "Local/Keys/A.z2i").string()), nullptr) << "other folder";
    EXPECT_EQ(list->findPresetItemByPath((presets / "Local/Bass/A.z2i").string()), a);

    // Another folder's rows: the path stays selected but has no row.
    list->rebuildDBFolders();
    PresetFolder* keys = folder(*list, "/Local/Keys");
    list->setSelectedFolder(keys, false);
    list->addToPresetSelection(&list->getRows()[0], false);
    // A null row takes nothing away: the row added just before is still selected.
    list->removeFromPresetSelection(nullptr, true);
    EXPECT_EQ(list->getSelectedPresetItems().size(), 1u);
    EXPECT_EQ(list->getLastSelectedPresetItem(), &list->getRows()[0]);

    list->setSelectedFolder(folder(*list, "/User"), false);
    // Selecting all replaces the selection instead of adding to it, so the paths kept from Bass
    // and Keys go too.
    list->selectAllPresets(true);
    EXPECT_TRUE(list->getSelectedPresetPaths().empty()) << "no rows";
}
