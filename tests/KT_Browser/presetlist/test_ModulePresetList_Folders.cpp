/*
 * Builds a ModulePresetList over a directory of small preset files and checks its folder tree, its
 * rows, its selection and its current preset. A test usually writes files, makes the list, looks a
 * folder up by its database path and selects it, which fills the rows that later steps load or
 * select. Results are read back as paths, as values held in named texts such as PFile, and as
 * counts of the messages the recorder saw, so messages are cleared wherever earlier steps would
 * blur a count. The last two tests also replace the view interface with one that keeps each state
 * handed to the engine, to follow undo, redo and the preset snapshot.
 */
#include "PresetListFixture.h"

using namespace kt_test;

namespace {

// Takes a database path such as /Local/Bass, not a directory on disk. The folder belongs to the
// list's tree, so the tests look it up again after a rebuild instead of keeping the pointer.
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
    fs::remove(presets / "Local/Bass/B.z2i");
    // Selecting the folder that is already selected still reads its directory again. Both paths
    // were selected; B has lost its file, so the selection shrinks to A and one row is left, while
    // the count of folder messages stays at 1.
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    EXPECT_EQ(list->getSelectedPresetPaths(), std::vector<std::string> { (presets / "Local/Bass/A.z2i").string() });
    EXPECT_EQ(recorder->count(ModulePresetList::kMessageFolderSelected), 1) << "no second 117";
    EXPECT_EQ(list->getRows().size(), 1u);
}

TEST_F(PresetListTest, TheCurrentPresetIsSelectedByIDOrByName)
{
    // Two presets share the name Sub, so neither the name nor the ID 0 can tell them apart; only
    // the database folder can.
    write(presets / "Local/Bass/Sub.z2i", "x");
    write(presets / "Local/Keys/Sub.z2i", "x");
    const std::string fav = (presets / "Local/Bass/Sub.z2i").string();
    // Rows read from disk carry presetID 0, as the favourites' row of Sub does here.
    auto list = makeFileList({ KT_Presets::PresetRecord { 5, "Other", ".z2i", (presets / "Local/Keys").string(), "/Local/Keys" },
                               KT_Presets::PresetRecord { 0, "Sub", ".z2i", (presets / "Local/Bass").string(), "/Local/Bass" } });
    // The current preset: Sub in /Local/Bass.
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    list->loadPreset(list->getRows()[0]);
    ASSERT_EQ(list->getCurrentDBPath(), "/Local/Bass");

    // The favourites hold two rows, Other with ID 5 and Sub with ID 0. The row from /Local/Bass is
    // selected although the current preset was loaded from another folder's row.
    list->setSelectedFolder(folder(*list, "/Favourites"), false);
    EXPECT_EQ(list->getSelectedPresetPaths(), std::vector<std::string> { fav });
    // This folder's Sub has the same name and the same ID 0, but its path is /Local/Keys and not
    // /Local/Bass, so nothing is selected.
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
    // A folder opens when its depth is not above the level: /Local has depth 1 and /Local/Bass
    // depth 2, so level 1 opens just the first and level 2 both. The text 7 reads as all levels,
    // while an unknown text gives -1, which closes as much as level 0.
    const Case cases[] = {
        { "all levels", 999, true, true }, { "7", 999, true, true }, { "one down", 2, true, true },
        { "none", 0, false, false },       { "x", -1, false, false }, { "top level only", 1, true, false },
    };
    // All cases run on one list, so each starts from the expansion the case before it left. Going
    // from "one down" to "none" shows that applying a level also closes folders, and the root
    // stays open even at level 0 or -1.
    for (const Case& c : cases) {
        viewMan->setPreference("PresetManager", "Folder Expansion Level", c.stored, 0, 1, false);
        EXPECT_EQ(list->getFolderExpansionLevel(), c.level) << c.stored;
        list->applyFolderExpansionLevel();
        EXPECT_TRUE(list->getRootFolder()->isExpanded());
        EXPECT_EQ(folder(*list, "/Local")->isExpanded(), c.localExpanded) << c.stored;
        EXPECT_EQ(folder(*list, "/Local/Bass")->isExpanded(), c.bassExpanded) << c.stored;
    }
    // A level of 5 is not stored as a number: it becomes the text that reads back as 999.
    list->setFolderExpansionLevel(5);
    EXPECT_STREQ(viewMan->getPreference("PresetManager", "Folder Expansion Level", 0), "all levels");
}

TEST_F(PresetListTest, WithoutAStoredLevelTheTopFoldersOpen)
{
    auto list = makeFileList();
    // A missing value counts as level 1, unlike an unknown text, which gives -1.
    EXPECT_EQ(list->getFolderExpansionLevel(), 1);
    list->applyFolderExpansionLevel();
    EXPECT_TRUE(folder(*list, "/Local")->isExpanded());
    EXPECT_FALSE(folder(*list, "/Local/Bass")->isExpanded());
}

TEST_F(PresetListTest, RebuildingTheFileFoldersKeepsTheirExpansion)
{
    auto list = makeFileList();
    // The two folders get opposite states, so a rebuild that opened or closed everything would
    // fail one of the checks.
    folder(*list, "/Local/Bass")->setExpanded(true);
    folder(*list, "/Local/Keys")->setExpanded(false);
    // The tree learns of the new directory through the rebuild. Having no earlier state to keep,
    // its folder comes out closed.
    fs::create_directories(presets / "Local/Pads");
    list->rebuildDBFolders();
    ASSERT_TRUE(folder(*list, "/Local/Pads"));
    EXPECT_TRUE(folder(*list, "/Local/Bass")->isExpanded());
    EXPECT_FALSE(folder(*list, "/Local/Keys")->isExpanded());
    EXPECT_FALSE(folder(*list, "/Local/Pads")->isExpanded());
}

TEST_F(PresetListTest, AVanishedFolderIsNotSelectedAndAsksForARebuild)
{
    auto list = makeFileList();
    list->setSelectedFolder(folder(*list, "/Local/Keys"), false);
    // The directory goes without a rebuild of the tree. Selecting its folder then leaves
    // /Local/Keys selected and only notes that a rebuild is needed.
    fs::remove_all(presets / "Local/Bass");
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    EXPECT_EQ(list->getSelectedFolderPath(), "/Local/Keys");
    EXPECT_TRUE(list->isFolderRebuildNeeded());

    fs::remove_all(presets / "Local/Keys");
    // The getter already answers null once the selected directory is gone; the refresh after it is
    // what picks a new folder.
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
    // Counts messages of every kind, so neither of the next two calls may send anything: one names
    // the root already shown, the other a path that is not in the tree.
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
    // Points into the list's rows, so it is used only until the folders are rebuilt and another
    // folder is selected.
    const PresetListItem* a = &list->getRows()[0];
    recorder->messages.clear();
    list->addToPresetSelection(a, true);
    // Adding the same row again does not list its path twice, yet it sends a message again: one
    // path, two messages.
    list->addToPresetSelection(a, true);
    EXPECT_EQ(list->getSelectedPresetPaths().size(), 1u);
    EXPECT_EQ(recorder->count(ModulePresetList::kMessageSelectionChanged, list.get()), 2);
    EXPECT_TRUE(list->isPresetSelected(a));
    EXPECT_FALSE(list->isPresetSelected(nullptr));
    // Bass has a row with this file name, so a search by name alone would wrongly find it.
    EXPECT_EQ(list->findPresetItemByPath((presets / "Local/Keys/A.z2i").string()), nullptr) << "other folder";
    EXPECT_EQ(list->findPresetItemByPath((presets / "Local/Bass/A.z2i").string()), a);

    // Another folder's rows: the path stays selected but has no row.
    list->rebuildDBFolders();
    PresetFolder* keys = folder(*list, "/Local/Keys");
    list->setSelectedFolder(keys, false);
    list->addToPresetSelection(&list->getRows()[0], false);
    // Removing null changes nothing: the row just added is still the one selected item and the
    // last selected one.
    list->removeFromPresetSelection(nullptr, true);
    EXPECT_EQ(list->getSelectedPresetItems().size(), 1u);
    EXPECT_EQ(list->getLastSelectedPresetItem(), &list->getRows()[0]);

    list->setSelectedFolder(folder(*list, "/User"), false);
    // With no rows, selecting all ends in an empty selection instead of keeping the paths selected
    // before.
    list->selectAllPresets(true);
    EXPECT_TRUE(list->getSelectedPresetPaths().empty()) << "no rows";
}

TEST_F(PresetListTest, TheTreeKnowsItsFoldersAndTheAcceptedFilesInThem)
{
    write(presets / "Local/Bass/A.z2i", "x");
    write(presets / "Local/Bass/Notes.txt", "x");
    const fs::path outside = fs::path(home.path()) / "Elsewhere";
    write(outside / "B.z2i", "x");
    auto list = makeFileList();
    const auto presetFile = [](const std::string& path) { return fs::path(path).extension() == ".z2i"; };
    struct Case {
        fs::path path;
        int count;
    };
    // A tree folder counts as 1 for itself, whatever it holds. A file counts when its parent is a
    // tree folder and the file test accepts it, even if it is not on disk, as with Gone.z2i. Deep
    // is no folder of the tree, so the file under it counts 0.
    const Case cases[] = {
        { presets / "Local/Bass", 1 },     { presets / "Local/Bass/A.z2i", 1 }, { presets / "Local/Bass/Notes.txt", 0 },
        { outside, 0 },                    { outside / "B.z2i", 0 },           { presets / "Local/Gone.z2i", 1 },
        { presets / "Local/Bass/Deep/C.z2i", 0 },
    };
    std::vector<std::string> all;
    for (const Case& c : cases) {
        EXPECT_EQ(list->countPresetsInTree({ c.path.string() }, presetFile), c.count) << c.path;
        EXPECT_EQ(list->isPresetInTree(c.path.string(), presetFile), c.count > 0) << c.path;
        all.push_back(c.path.string());
    }
    // The sum over the cases is 1 + 1 + 0 + 0 + 0 + 1 + 0 = 3. Bass and the file A inside it are
    // both named and both counted.
    EXPECT_EQ(list->countPresetsInTree(all, presetFile), 3);
    EXPECT_FALSE(list->isPresetInTree(std::nullopt, presetFile));
    // Without a file test only folders can be counted.
    LogCapture log;
    // The folder still gives 1; the file gives 0, and the log names the method that was called
    // without a test.
    EXPECT_EQ(list->countPresetsInTree({ (presets / "Local/Bass").string(), (presets / "Local/Bass/A.z2i").string() }, {}),
              1);
    EXPECT_NE(log.take().find("countPresetsInTree"), std::string::npos);
}

TEST_F(PresetListTest, ADirectoryIsSearchedToAnyDepthAndALinkBackIsNotFollowed)
{
    const fs::path top = fs::path(home.path()) / "Drop";
    write(top / "a/b/c/Deep.z2i", "x");
    write(top / "a/readme.txt", "x");
    // The link leads back to the top, so a search that followed it would go round through a/b/loop
    // again and again.
    fs::create_directory_symlink(top, top / "a/b/loop");
    const auto withExtension = [](const char* extension) {
        // Captures the pointer by value, which is enough because the callers pass string literals,
        // and those outlive the returned test.
        return [extension](const std::string& path) { return fs::path(path).extension() == extension; };
    };
    EXPECT_TRUE(ModulePresetList::directoryContainsMatchingFile(top.string(), withExtension(".z2i")));
    // Nothing matches here, so the search must walk the whole tree; a search that finds its file
    // may stop before it meets the link.
    EXPECT_FALSE(ModulePresetList::directoryContainsMatchingFile(top.string(), withExtension(".fxp")));
    EXPECT_FALSE(ModulePresetList::directoryContainsMatchingFile((top / "missing").string(), withExtension(".z2i")));
    EXPECT_FALSE(ModulePresetList::directoryContainsMatchingFile((top / "a/readme.txt").string(), withExtension(".txt")))
        << "a file is no directory";
    // Folders are offered as well as files.
    EXPECT_TRUE(ModulePresetList::directoryContainsMatchingFile(
        top.string(), [](const std::string& path) { return fs::path(path).filename() == "c"; }));
}

TEST_F(PresetListTest, TheCurrentPresetsFoldersAndRowsByFileName)
{
    write(presets / "Local/Keys/Other.z2i", "x");
    write(presets / "Local/Bass/Other.z2i", "x");
    write(presets / "Local/Bass/Sub.z2i", "x");
    // A favourite whose database folder is gone from the tree; its directory is still there.
    auto list = makeFileList(
        { KT_Presets::PresetRecord { 5, "Other", ".z2i", (presets / "Local/Keys").string(), "/Local/Keys/Gone" } });
    // No preset has been loaded yet, so there is no folder to give.
    EXPECT_EQ(list->getCurrentPresetFolder(), nullptr);
    EXPECT_EQ(list->getCurrentRowFolder(), nullptr);

    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    list->loadPreset(*list->findPresetItemByPath((presets / "Local/Bass/Sub.z2i").string()));
    EXPECT_EQ(list->getCurrentPresetFolder(), folder(*list, "/Local/Bass"));
    EXPECT_EQ(list->getCurrentRowFolder(), folder(*list, "/Local/Bass"));
    // Only the file name with its extension is compared, and the directory is ignored. Bass lists
    // Other at index 0 and Sub at index 1; a name without a row gives index -1.
    const auto [row, index] = list->findPresetItemByFileName("/anywhere/Sub.z2i");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getName(), "Sub");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list->findPresetItemByFileName("/anywhere/Sub.fxp").second, -1) << "the extension counts";
    EXPECT_EQ(list->findPresetItemByFileName("/anywhere/Sub").second, -1);

    list->setSelectedFolder(folder(*list, "/Favourites"), false);
    list->loadPreset(list->getRows()[0]);
    ASSERT_EQ(list->getCurrentDBPath(), "/Local/Keys/Gone");
    EXPECT_EQ(list->getCurrentPresetFolder(), nullptr) << "exact match only";
    // /Local/Keys/Gone is not in the tree, so the search goes up one level and ends at
    // /Local/Keys.
    EXPECT_EQ(list->getCurrentRowFolder(), folder(*list, "/Local/Keys")) << "the nearest folder above";
}

TEST_F(PresetListTest, AUserSubfolderIsSelectedByName)
{
    fs::create_directories(presets / "User/Pack");
    // The same name under /Local must not be taken for the user's folder.
    fs::create_directories(presets / "Local/Pack");
    auto list = makeFileList();
    list->setSelectedFolder(folder(*list, "/Local/Keys"), false);
    for (const char* name : { "", "Missing" }) {
        list->selectUserSubfolder(name);
        EXPECT_EQ(list->getSelectedFolderPath(), "/Local/Keys") << name;
    }
    recorder->messages.clear();
    list->selectUserSubfolder("Pack");
    EXPECT_EQ(list->getSelectedFolderPath(), "/User/Pack");
    EXPECT_EQ(recorder->count(ModulePresetList::kMessageFolderSelected), 1);
}

namespace {

// Records each state handed to the engine and passes it on.
class StateBridge : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    // Copies the bytes before the call goes on, so a record does not depend on how long the caller
    // keeps its buffer.
    bool setStateInfo(const void* data, int size, const char* moduleName) override
    {
        states.emplace_back(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return KT_Headless_View_Interface::setStateInfo(data, size, moduleName);
    }
    // The list under test stands for the editor's "Presets" list (which the preset manager would make).
    KT_PresetListBase* getModulePresetList(const char* moduleName) override
    {
        return presets && std::string(moduleName) == "Presets" ? presets : KT_Headless_View_Interface::getModulePresetList(moduleName);
    }
    std::vector<std::vector<uint8_t>> states;
    // Borrowed from the test, which must clear it before its list is destroyed; while it is null,
    // the base class answers.
    KT_PresetListBase* presets = nullptr;
};

// Puts the bridge in place before a test makes its list, so that the states of the whole test pass
// through it.
class SnapshotRestore : public PresetListTest {
protected:
    StateBridge* bridge = nullptr;
    void SetUp() override
    {
        PresetListTest::SetUp();
        bridge = new StateBridge(&engine);
        useViewInterface(bridge);
    }
};

TEST_F(SnapshotRestore, UndoingAPresetLoadBringsBackTheListsPresetNameFolderAndExtension)
{
    write(presets / "Local/Bass/Sub.z2i", "x");
    write(presets / "Local/Keys/Rhodes.z2i", "x");
    auto list = makeFileList();
    // Undo and redo go through viewMan, not through the list, so the bridge has to lead the
    // restored state to this list.
    bridge->presets = list.get();
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    list->loadPreset(list->getRows()[0]);
    // Ends an undo step after each load. Without it the two loads would not be separate steps, and
    // one undo could not lead from Rhodes back to Sub.
    viewMan->commitUndo();
    list->setSelectedFolder(folder(*list, "/Local/Keys"), false);
    list->loadPreset(list->getRows()[0]);
    viewMan->commitUndo();
    ASSERT_EQ(list->getCurrentPresetName(), "Rhodes");

    struct Step {
        const char* name;
        void (KT_ViewMan::*command)();
        const char* preset;
        const char* extension;
        const char* folder;
    };
    // The order matters: redo can bring Rhodes back only because undo has just left it.
    const Step steps[] = {
        { "undo", &KT_ViewMan::undo, "Sub", ".z2i", "/Local/Bass" },
        { "redo", &KT_ViewMan::redo, "Rhodes", ".z2i", "/Local/Keys" },
    };
    for (const Step& step : steps) {
        (viewMan.get()->*step.command)();
        EXPECT_EQ(list->getCurrentPresetName(), step.preset) << step.name;
        EXPECT_EQ(list->getCurrentExtension(), step.extension) << step.name;
        EXPECT_EQ(list->getSelectedFolderPath(), step.folder) << step.name;
        EXPECT_EQ(text("PFile"), std::string(step.preset) + step.extension) << step.name;
    }
    // The list ends with this test body, so the bridge must not keep pointing at it.
    bridge->presets = nullptr;
}

TEST_F(SnapshotRestore, TheLoadedPresetComesBackWithItsFolderSelectionAndOneUndoStep)
{
    write(presets / "Local/Bass/Sub.z2i", "x");
    write(presets / "Local/Keys/Rhodes.z2i", "x");
    auto list = makeFileList();
    list->restorePresetSnapshot();
    EXPECT_TRUE(bridge->states.empty()) << "no snapshot: nothing happens";

    // The host reports the preset it loaded (rows read from disk carry presetID 0): the snapshot is taken then.
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    list->applyPresetChange("Sub", ".z2i", 0, true);
    ASSERT_TRUE(list->hasPresetSnapshot());
    // Copied, so that the later comparisons do not rest on the snapshot the list itself holds. The
    // check before it makes the access valid.
    const std::vector<uint8_t> loaded = list->getLoadedSnapshot()->state;
    ASSERT_FALSE(loaded.empty());

    // Another preset, in another folder, and the state changed.
    list->setSelectedFolder(folder(*list, "/Local/Keys"), false);
    list->loadPreset(list->getRows()[0]);
    ASSERT_EQ(list->getCurrentPresetName(), "Rhodes");
    // Changes the state beyond what the load did, so finding Sub.z2i in PFile afterwards proves
    // that the snapshot's state was put back.
    setText("PFile", "changed.z2i");
    // Taken after all the changes, so the restore alone must account for the one step added.
    const int undoSteps = viewMan->getUndoHistorySize();
    recorder->messages.clear();

    list->restorePresetSnapshot();
    // The same bytes arrive twice, but the undo history grows by one step only.
    ASSERT_EQ(bridge->states.size(), 2u) << "handed over before and after the undo step";
    EXPECT_EQ(bridge->states[0], loaded);
    EXPECT_EQ(bridge->states[1], loaded);
    EXPECT_EQ(viewMan->getUndoHistorySize(), undoSteps + 1);
    EXPECT_EQ(list->getCurrentPresetName(), "Sub");
    EXPECT_EQ(list->getCurrentExtension(), ".z2i");
    EXPECT_EQ(list->getSelectedFolderPath(), "/Local/Bass");
    EXPECT_EQ(text("PFile"), "Sub.z2i");
    EXPECT_EQ(text("PFold"), "/Local/Bass");
    EXPECT_EQ(recorder->count(ModulePresetList::kMessageFolderSelected), 1);
    EXPECT_EQ(list->getSelectedPresetPaths(), std::vector<std::string> { (presets / "Local/Bass/Sub.z2i").string() });
    // Restoring does not use the snapshot up; it stays until it is discarded.
    EXPECT_TRUE(list->hasPresetSnapshot());

    list->discardPresetSnapshot();
    EXPECT_FALSE(list->hasPresetSnapshot());
    // With the snapshot discarded, this call hands over nothing, and the count of states stays at
    // 2.
    list->restorePresetSnapshot();
    EXPECT_EQ(bridge->states.size(), 2u);
}

} // namespace
