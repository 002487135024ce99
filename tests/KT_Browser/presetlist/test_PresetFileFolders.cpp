/*
 * Checks folders that mirror directories on disk and folders that mirror database paths, both
 * attached below a root folder. The directory tests lay out real files first and then call
 * makeList, because attaching the folder is what scans the tree. From there they look folders up
 * by path and compare children, capabilities and preset rows, or delete directories to see what
 * the live folder answers. The last fixture asks the same of rows that come from a database.
 */
#include "PresetListDatabaseFixture.h"

#include "KT_DirCache.h"
#include "KT_Menu.h"

using namespace kt_test;

namespace {

// Keeps the order of the rows, so comparing the result also checks the sorting.
std::vector<std::string> rowNames(std::vector<PresetListItem> rows)
{
    std::vector<std::string> names;
    for (const PresetListItem& row : rows)
        names.push_back(row.getDisplayName());
    return names;
}

// The list is built on demand rather than in SetUp, since a test has to create its directories
// before the scan.
class DirectoryFolders : public PresetListTest {
protected:
    std::unique_ptr<TestList> list;
    // Null until makeList runs, and replaced together with the list.
    PresetRootFolder* root = nullptr;

    void TearDown() override
    {
        // The list was built on a raw viewMan pointer, so it has to go before the base fixture
        // cleans up.
        list.reset();
        PresetListTest::TearDown();
    }
    // Replaces any earlier list, so folder pointers obtained from the previous one must not be
    // used afterwards. The cast relies on PresetFSFolder being a PresetFileFolder.
    PresetFileFolder* makeList(int listType, const fs::path& top)
    {
        list = std::make_unique<TestList>(viewMan.get(), listType == 2 ? "Osc" : "Presets", "main", listType);
        root = list->createRootFolder();
        return static_cast<PresetFileFolder*>(root->addChild(std::make_unique<PresetFSFolder>("Local", top.string())));
    }
};

} // namespace

TEST_F(DirectoryFolders, AttachingReadsTheWholeDirectoryTreeSortedByName)
{
    for (const char* d : { "Zeta", "alpha", "Beta/Soft/Deep", "Beta/Hard" })
        fs::create_directories(presets / "Local" / d);
    // A plain file beside the directories must not turn into a child folder.
    write(presets / "Local/file.z2i", "x");
    PresetFileFolder* local = makeList(0, presets / "Local");
    // The order ignores case: comparing bytes would put "alpha" after "Zeta".
    EXPECT_EQ(childNames(*local), (std::vector<std::string> { "alpha", "Beta", "Zeta" }));
    PresetFolder* deep = root->findDBPathInPresets("/Local/Beta/Soft/Deep");
    ASSERT_TRUE(deep);
    // The root has depth 0, so Local is 1, Beta 2, Soft 3 and Deep 4.
    EXPECT_EQ(deep->getDepth(), 4);
    EXPECT_EQ(static_cast<PresetFileFolder*>(deep)->getFSPath(), (presets / "Local/Beta/Soft/Deep").string());
    EXPECT_EQ(local->getTypeName(), "File Folder");
    EXPECT_TRUE(local->canBeDisplayRoot());
}

TEST_F(DirectoryFolders, ALinkBackToAnAncestorEndsTheScan)
{
    fs::create_directories(presets / "Local/Bass");
    // Following Loop would lead back to Local and from there to Bass/Loop again without end.
    fs::create_directory_symlink(presets / "Local", presets / "Local/Bass/Loop");
    fs::create_directory_symlink(presets / "Local/Bass", presets / "Local/Again");
    fs::create_directories(presets / "Other/Keys");
    fs::create_directory_symlink(presets / "Other", presets / "Local/Bass/Elsewhere");
    PresetFileFolder* local = makeList(0, presets / "Local");
    // Loop gets no folder at all, not even an empty one. Reached through Again it is dropped too,
    // because its target Local is still an ancestor there.
    EXPECT_EQ(root->findDBPathInPresets("/Local/Bass/Loop"), nullptr);
    EXPECT_TRUE(root->findDBPathInPresets("/Local/Bass/Elsewhere/Keys")) << "a link elsewhere is followed";
    EXPECT_TRUE(root->findDBPathInPresets("/Local/Again")) << "a link to a sibling is no loop";
    EXPECT_EQ(root->findDBPathInPresets("/Local/Again/Loop"), nullptr);

    // A second folder named Local now sits beside the first, so the checks below search from
    // dbLocal instead of resolving paths from the root.
    auto db = std::make_unique<PresetDBFolder>("Local", (presets / "Local").string());
    PresetDBFolder* dbLocal = static_cast<PresetDBFolder*>(root->addChild(std::move(db)));
    dbLocal->scanSubfolders();
    EXPECT_EQ(childNames(*dbLocal), (std::vector<std::string> { "Again", "Bass" }));
    EXPECT_TRUE(dbLocal->find("Keys"));
    EXPECT_EQ(dbLocal->find("Loop"), nullptr);
    (void)local;
}

TEST_F(DirectoryFolders, CapabilitiesByDepthAndName)
{
    // Local is depth 1 and a is depth 2, which puts d at 5 and e at 6, either side of the limit
    // for creating subfolders.
    fs::create_directories(presets / "Local/a/b/c/d/e/f");
    fs::create_directories(presets / "Local/MIDI Programs");
    makeList(0, presets / "Local");
    struct Case {
        const char* path;
        bool rename, move, create;
    };
    // Depth 1 can be neither renamed nor moved, depth 6 takes no further subfolder, and the name
    // "MIDI Programs" blocks renaming alone. The move column also serves as the expected
    // canRecycle.
    const Case cases[] = {
        { "/Local", false, false, true },
        { "/Local/a", true, true, true },
        { "/Local/a/b/c/d", true, true, true },    // depth 5
        { "/Local/a/b/c/d/e", true, true, false }, // depth 6
        { "/Local/MIDI Programs", false, true, true },
    };
    for (const Case& c : cases) {
        PresetFolder* f = root->findDBPathInPresets(c.path);
        ASSERT_TRUE(f) << c.path;
        EXPECT_EQ(f->canRename(), c.rename) << c.path;
        EXPECT_EQ(f->canMove(), c.move) << c.path;
        EXPECT_EQ(f->canRecycle(), c.move) << c.path;
        EXPECT_EQ(f->canCreateSubfolder(), c.create) << c.path;
    }
    PresetFolder* a = root->findDBPathInPresets("/Local/a");
    // Only the disk changes here. The folder object stays in the tree, so its answers must come
    // from looking at the directory again, and the list ends up marked for a rebuild.
    fs::remove_all(presets / "Local/a");
    EXPECT_FALSE(a->canRename()) << "a vanished directory can do nothing";
    EXPECT_FALSE(a->canCreateSubfolder());
    EXPECT_TRUE(list->isFolderRebuildNeeded());
}

TEST_F(DirectoryFolders, RecycleEntryAndRenameGoToTheList)
{
    fs::create_directories(presets / "Local/Bass");
    makeList(0, presets / "Local");
    PresetFolder* local = root->find("Local");
    PresetFolder* bass = root->find("Bass");

    KT_Menu::Menu menu;
    // The entry is added even for a folder that cannot be recycled, but disabled, so both calls
    // add to the menu: index 0 is Local and index 1 is Bass.
    local->addRecycleMenuItem(&menu, nullptr, 0);
    bass->addRecycleMenuItem(&menu, nullptr, 0);
    ASSERT_EQ(menu.getEntries().size(), 2u);
    EXPECT_FALSE(static_cast<KT_Menu::Action&>(*menu.getEntries()[0]).isEnabled()) << "top level stays";
    auto& trash = static_cast<KT_Menu::Action&>(*menu.getEntries()[1]);
    EXPECT_TRUE(trash.isEnabled());
    trash.trigger();
    bass->handleFolderMenuItem("Move to Trash", {});
    local->handleFolderMenuItem("Move to Trash", {});
    // Bass appears twice, once from triggering the entry and once from the handler called by name.
    // The handler call on Local leaves no record.
    EXPECT_EQ(list->deletedFolders, (std::vector<std::string> { "/Local/Bass", "/Local/Bass" }));

    // The new name is a single path component, while the folder being renamed is identified by its
    // full path.
    bass->rename(viewMan.get(), "Sub");
    EXPECT_EQ(list->renamedFolders, (std::vector<std::string> { "/Local/Bass -> Sub" }));
}

TEST_F(DirectoryFolders, ModuleListsShowOnlyTheirOwnFiles)
{
    // The names probe separate rules: b and A the case, 9 and 10 the numeric order, Up.Z2I an
    // upper-case extension, p.fxp a foreign type and ._hidden.z2i a hidden file.
    for (const char* f : { "b.z2i", "A.z2i", "Up.Z2I", "p.fxp", "._hidden.z2i", "10 Saw.z2i", "9 Saw.z2i" })
        write(presets / "Local" / f, "x");
    // A directory with a preset extension must not be listed as a preset.
    fs::create_directories(presets / "Local/Dir.z2i");
    PresetFileFolder* local = makeList(2, presets / "Local");
    const auto rows = local->getPresets();
    // Numbers compare by value, so 9 comes before 10, although "1" sorts before "9" as text.
    EXPECT_EQ(rowNames(local->getPresets()), (std::vector<std::string> { "9 Saw", "10 Saw", "A", "b" }));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().getFolder(), local);
    EXPECT_EQ(rows.front().getDBPath(), "/Local");
    EXPECT_EQ(local->getPresetCount(), 4u);
    EXPECT_TRUE(local->hasPresets());
    EXPECT_EQ(local->getPresetPaths().size(), 4u);

    // This destroys the type 2 list, so local and the folder pointers in rows are not touched from
    // here on.
    PresetFileFolder* product = makeList(0, presets / "Local");
    // Type 0 also accepts the fxp file and marks it with a suffix; Up.Z2I stays out here as well.
    EXPECT_EQ(rowNames(product->getPresets()), (std::vector<std::string> { "9 Saw", "10 Saw", "A", "b", "p (VST)" }));

    fs::remove_all(presets / "Local");
    EXPECT_TRUE(product->getPresets().empty());
    EXPECT_FALSE(product->hasPresets());
    EXPECT_EQ(product->getPresetCount(), 0u) << "an unreadable directory counts nothing";
    // Rescanning a missing directory leaves the folder without children instead of failing.
    product->scanSubfolders();
    EXPECT_TRUE(product->getChildren().empty());
}

TEST_F(DirectoryFolders, CacheNodesBecomeSortedDatabaseFolders)
{
    PresetRootFolder treeRoot(nullptr);
    auto* local = static_cast<PresetDBFolder*>(treeRoot.addChild(std::make_unique<PresetDBFolder>("Local", "/d/Local")));
    // Old is there to be dropped: a null cache node clears the existing children.
    local->addChild(std::make_unique<PresetDBFolder>("Old", "/d/Local/Old"));
    local->createChildrenFromCache(nullptr);
    EXPECT_TRUE(local->getChildren().empty());

    // The node is filled by position, with the directory first, then the database path, and the
    // child nodes last. No such directory has to exist, as the folders are built from the node
    // alone.
    KT_Presets::DirCache node { "/d/Local", "/Local", "", {} };
    for (const char* name : { "Zeta", "alpha", "Beta" })
        node.children.push_back({ std::string("/d/Local/") + name, std::string("/Local/") + name, "", {} });
    // Index 2 is Beta in insertion order; sorting applies to the folders, which are created
    // afterwards.
    node.children[2].children.push_back({ "/d/Local/Beta/Soft", "/Local/Beta/Soft", "", {} });
    local->createChildrenFromCache(&node);
    EXPECT_EQ(childNames(*local), (std::vector<std::string> { "alpha", "Beta", "Zeta" }));
    PresetFolder* soft = treeRoot.findDBPathInPresets("/Local/Beta/Soft");
    ASSERT_TRUE(soft);
    EXPECT_EQ(soft->getDepth(), 3);
    EXPECT_EQ(static_cast<PresetDBFolder*>(soft)->getDBPath(), "/Local/Beta/Soft");
}

namespace {

// The database also holds a folder whose name has a quote and GLOB characters, and siblings sharing a prefix.
class DatabaseFolders : public PresetListDatabase {
protected:
    void SetUp() override
    {
        // The files are written before the base SetUp runs, so they are already on disk when it
        // does its work.
        write(presets / "Local/Rock 'n' Roll/Quote.z2i", mainPreset("Q"));
        write(presets / "Local/Rock/Plain.z2i", mainPreset("P"));
        // Taken as a GLOB pattern, A* would also match AB and bring Other into the rows of this
        // folder.
        write(presets / "Local/A*/Star.z2i", mainPreset("S"));
        write(presets / "Local/AB/Other.z2i", mainPreset("O"));
        PresetListDatabase::SetUp();
    }
};

} // namespace

TEST_F(DatabaseFolders, EachFolderListsExactlyItsOwnPresets)
{
    makeList();
    struct Case {
        const char* path;
        std::vector<std::string> rows;
    };
    // Local expects no rows although its subfolders hold presets: a folder lists what lies
    // directly in it. Rock must likewise not pick up Quote from the longer name that starts the
    // same way.
    const Case cases[] = {
        { "/Local/Rock 'n' Roll", { "Quote" } },
        { "/Local/Rock", { "Plain" } },
        { "/Local/A*", { "Star" } },
        { "/Local/Bass", { "Sub" } },
        { "/Local", {} },
    };
    for (const Case& c : cases) {
        PresetFolder* f = folder(c.path);
        ASSERT_TRUE(f) << c.path;
        EXPECT_EQ(rowNames(f->getPresets()), c.rows) << c.path;
        EXPECT_EQ(f->getPresetCount(), c.rows.size()) << c.path;
    }

    list->setDatabase(nullptr);
    EXPECT_TRUE(folder("/Local/Rock")->getPresets().empty()) << "no database, no rows";
    EXPECT_EQ(folder("/Local/Rock")->getPresetCount(), 0u);
}
