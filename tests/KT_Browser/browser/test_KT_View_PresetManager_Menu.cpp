/*
 * Opens the pane's context menu, reads and picks its entries, and follows the actions into the
 * dialogs, the preferences, the file system and the clipboard. A menu is copied into a plain
 * record while its callback runs, so tests can check it after it has closed. Dialogs are answered
 * at once by a chooser, or left open so that a test can change the tree before it calls the stored
 * callback. Folder and paste tests then look for real files under the presets directory.
 */
#include "PaneFixture.h"

#include "KT_Sqlite.h"
#include "PresetMetaDataFolders.h"

#include <map>

namespace kt_test {
namespace {

// Holds text and flags rather than pointers, so it stays valid after the menu is gone. If no menu
// opened, shown stays false and the containers are empty.
struct MenuLook {
    bool shown = false;
    std::map<std::string, bool> enabled; // top-level actions and alternates by text
    std::vector<std::string> subMenus;
    std::map<std::string, std::vector<std::string>> checked; // submenu title -> checked entries
    std::map<std::string, std::vector<std::string>> entries; // submenu title -> entries
};

// Copies the top level and one level of submenus. Entries that are neither actions nor menus are
// skipped. An alternate is listed beside its action under its own text, so a test finds it the
// same way. A submenu gets a key in the checked map only when one of its entries is checked.
MenuLook look(const KT_Menu::Menu& menu)
{
    MenuLook out;
    out.shown = true;
    for (const auto& item : menu.getEntries()) {
        if (auto* action = dynamic_cast<const KT_Menu::Action*>(item.get())) {
            out.enabled[action->getText()] = action->isEnabled();
            if (const KT_Menu::Action* alternate = action->getAlternate())
                out.enabled[alternate->getText()] = alternate->isEnabled();
        } else if (auto* sub = dynamic_cast<const KT_Menu::Menu*>(item.get())) {
            out.subMenus.push_back(sub->getTitle());
            for (const auto& entry : sub->getEntries())
                if (auto* a = dynamic_cast<const KT_Menu::Action*>(entry.get())) {
                    out.entries[sub->getTitle()].push_back(a->getText());
                    if (a->isChecked())
                        out.checked[sub->getTitle()].push_back(a->getText());
                }
        }
    }
    return out;
}

// The last argument selects the kind of metadata: with 1 the rename dialog below says "Author",
// and the list records the rename with the same number.
std::unique_ptr<PresetFolder> makeAuthorFolder(const std::string& value)
{
    return std::make_unique<PresetMetaDataFolder>(value, "", std::vector<std::string> {}, 1);
}

class PaneMenuTest : public PaneTest {
protected:
    // Registers a callback that copies the menu, and a choice if a text is given, then presses
    // with Control at the point. The copy is taken during the press, so it can be returned right
    // after it. An empty pick just looks.
    MenuLook openMenu(KT_View_PresetManager& pane, vec2 point, const std::string& pick = {})
    {
        MenuLook seen;
        onMenu([&seen](const KT_Menu::Menu& menu) { seen = look(menu); }, pick.empty() ? nullptr : choose(pick));
        pane.mouseDown(point, KT_ViewControl::kModControl);
        return seen;
    }
};

// ---- The context menu ---------------------------------------------------------------------------

TEST_F(PaneMenuTest, BelowTheLastRowOnlyTheFolderlessEntriesWork)
{
    install(makeFileList());
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 160 });
    // Row 8 is below the three rows of the closed tree, so the menu opens without a folder.
    const MenuLook menu = openMenu(pane, rowPoint(pane, 8));
    ASSERT_TRUE(menu.shown);
    EXPECT_TRUE(menu.enabled.at("Refresh"));
    for (const char* entry : { "Create New...", "Rename...", "Open in File Manager", "Show in File Manager" })
        EXPECT_FALSE(menu.enabled.at(entry)) << entry;
    // Unlike the disabled entries, this one is left out altogether when there is no folder.
    EXPECT_EQ(menu.enabled.count("Move to Trash"), 0u);
    EXPECT_EQ(menu.subMenus, (std::vector<std::string> { "On Open Expand to", "Hidden Folders" }));
    EXPECT_EQ(pane.getMenuFolder(), nullptr) << "the finish callback forgets the menu's folder";
}

TEST_F(PaneMenuTest, DirectoryRowOffersItsEntriesAndTheFinder)
{
    TestList& list = install(makeFileList());
    list.getRootFolder()->find("Local")->setExpanded(true);
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 160 });
    std::vector<std::string> shown, revealed;
    // Two recording functions replace the file manager calls, so nothing opens on the desktop and
    // the test can tell opening from showing.
    pane.setFinderFunctions([&](const std::string& p) { shown.push_back(p); return true; },
                            [&](const std::string& p) { revealed.push_back(p); return true; });
    // With Local open, row 1 is Bass, which is the path expected below.
    const MenuLook menu = openMenu(pane, rowPoint(pane, 1), "Open in File Manager");
    for (const char* entry : { "Refresh", "Create New...", "Rename...", "Open in File Manager", "Show in File Manager" })
        EXPECT_TRUE(menu.enabled.at(entry)) << entry;
    EXPECT_EQ(menu.enabled.count("Move to Trash"), 1u);
    EXPECT_EQ(shown, (std::vector<std::string> { (presets / "Local/Bass").string() }));
    EXPECT_TRUE(revealed.empty());
}

TEST_F(PaneMenuTest, ExpansionLevelCheckFollowsThePreference)
{
    install(makeFileList());
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 160 });
    // The unset case has to come first, because the later ones store a preference that stays. An
    // unknown value such as "7" is shown as "all levels", while a missing one means "top level
    // only".
    struct Case {
        const char* stored;
        const char* checked;
    } cases[] = { { nullptr, "top level only" }, { "none", "none" }, { "three down", "three down" },
        { "all levels", "all levels" }, { "7", "all levels" } };
    for (const Case& c : cases) {
        if (c.stored)
            viewMan->setPreference("PresetManager", "Folder Expansion Level", c.stored, 0, 1, true);
        MenuLook menu = openMenu(pane, rowPoint(pane, 0));
        // Comparing the whole list also catches a second check mark or none at all.
        EXPECT_EQ(menu.checked["On Open Expand to"], (std::vector<std::string> { c.checked }))
            << (c.stored ? c.stored : "unset");
    }
    // The pick must be stored, since the check is read from a menu opened afresh.
    openMenu(pane, rowPoint(pane, 0), "two down");
    EXPECT_EQ(openMenu(pane, rowPoint(pane, 0)).checked["On Open Expand to"], (std::vector<std::string> { "two down" }));
}

TEST_F(PaneMenuTest, HiddenFoldersListTheVirtualTopFoldersAndHideThem)
{
    TestList& list = install(makeFileList());
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 160 });
    // The menu is copied with the pick in the same opening, so the entry is still listed although
    // the folder is hidden afterwards.
    MenuLook menu = openMenu(pane, rowPoint(pane, 0), "Favourites");
    EXPECT_EQ(menu.entries["Hidden Folders"], (std::vector<std::string> { "Favourites" }));
    EXPECT_TRUE(list.getRootFolder()->find("Favourites")->isHiddenInTree());
    EXPECT_EQ(paintedNames(pane), (std::vector<std::string> { "Local", "User" }));

    // A root of directory folders only has nothing to hide.
    vi->releaseModulePresetLists();
    // A new list takes over from here, so the first list and its folders are not used again.
    auto plain = std::make_unique<TestList>(viewMan.get(), "Presets", "main", 0);
    plain->createRootFolder()->addChild(std::make_unique<PresetFSFolder>("Local", (presets / "Local").string()));
    install(std::move(plain));
    pane.setModuleName("Presets");
    MenuLook bare = openMenu(pane, rowPoint(pane, 0));
    EXPECT_EQ(bare.subMenus, (std::vector<std::string> { "On Open Expand to" }));
}

TEST_F(PaneMenuTest, ConsolidationIsTheRefreshAlternateOnlyWhenSwitchedOn)
{
    TestList& list = install(makeFileList());
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 160 });
    EXPECT_EQ(openMenu(pane, rowPoint(pane, 0)).enabled.count("Consolidate Presets"), 0u);
    // The alternate depends on this preference being on, so the menu opened before it must not
    // contain the entry.
    viewMan->setPreference("PresetBrowser", "Consolidate Library", "1", 0, 1, true);
    if (!list.consolidateLibrary())
        GTEST_SKIP() << "the preference store of this editor does not reach the list";
    // Row 8 has no folder, so the entry is there but disabled.
    const MenuLook menu = openMenu(pane, rowPoint(pane, 8));
    EXPECT_FALSE(menu.enabled.at("Consolidate Presets")) << "needs a folder";
}

using PaneMenuDatabaseTest = PaneDatabaseTest;

// The alias gives these tests a suite name of their own. It stands for the plain database fixture,
// so openMenu is not available and the menu callback is registered by hand.
TEST_F(PaneMenuDatabaseTest, WhileScanningTheFirstBlockIsDisabled)
{
    auto& made = makeList();
    (void)made;
    // The list moves to its new owner, so the fixture's own pointer must not be used after this.
    install(std::move(list));
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 160 });
    // The flag is written straight into the database, which makes the library look busy without
    // running a scan.
    KT_Sqlite::execute(db->getSqliteDatabase(), "UPDATE main.globals SET scan=1;");
    MenuLook seen;
    onMenu([&seen](const KT_Menu::Menu& menu) { seen = look(menu); });
    pane.mouseDown(rowPoint(pane, 0), KT_ViewControl::kModControl);
    ASSERT_TRUE(seen.shown);
    for (const char* entry : { "Refresh", "Create New...", "Rename...", "Open in File Manager", "Show in File Manager" })
        EXPECT_FALSE(seen.enabled.at(entry)) << entry;
    // The two submenus stay usable during a scan: all six expansion levels and the virtual folder
    // are listed.
    EXPECT_EQ(seen.entries["On Open Expand to"].size(), 6u);
    EXPECT_EQ(seen.entries["Hidden Folders"], (std::vector<std::string> { "Saved" }));
}

// A stored search's name is no file: "Rename..." is offered for it while the library is updated.
TEST_F(PaneMenuDatabaseTest, WhileScanningAStoredSearchCanStillBeRenamed)
{
    db->getSavedSearches()->addSearch("rhodes", {}, {}, std::nullopt, std::string("Keys"));
    // The root is fetched before the list is handed over. The move passes on ownership and leaves
    // the tree where it is, so the pointer is still good for the search below.
    PresetRootFolder* root = makeList().getRootFolder();
    install(std::move(list));
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 160 });
    PresetFolder* search = root->findFolderIf([](const PresetFolder& f) {
        return dynamic_cast<const PresetSearchItemFolder*>(&f) && f.getLabel() == "Keys";
    });
    ASSERT_NE(search, nullptr);
    KT_Sqlite::execute(db->getSqliteDatabase(), "UPDATE main.globals SET scan=1;");
    MenuLook seen;
    onMenu([&seen](const KT_Menu::Menu& menu) { seen = look(menu); });
    // The folder is passed in directly, so the menu is about the stored search and not about the
    // row at the given point.
    pane.performContextMenu(rowPoint(pane, 0), KT_ViewControl::kModControl, search);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.enabled.at("Rename..."));
    EXPECT_FALSE(seen.enabled.at("Create New..."));
}

// ---- Dialogs ------------------------------------------------------------------------------------

TEST_F(PaneMenuTest, NewFolderDialogMakesTheTrimmedName)
{
    TestList& list = install(makeFileList());
    KT_View_PresetManager& pane = makePane();
    auto* local = static_cast<PresetFileFolder*>(list.getRootFolder()->find("Local"));
    // Blanks, tabs and line ends around the name are cut off, so " Pads " makes "Pads", and a name
    // of blanks alone makes nothing. Cancel ignores the name, and "Leads" is used again afterwards
    // with Create.
    struct Case {
        const char* button;
        const char* name;
        const char* made;
    } cases[] = { { "Create", " Pads ", "Pads" }, { "Create", "   ", nullptr }, { "Cancel", "Leads", nullptr },
        { "Create", "\tLeads\n", "Leads" } };
    for (const Case& c : cases) {
        KT_Dialog::Values asked;
        // The chooser checks which dialog was asked for, keeps its arguments and answers with the
        // case's button and name.
        viewMan->setDialogChooser([&](const std::string& name, const KT_Dialog::Values& arguments) {
            EXPECT_EQ(name, "KT_View_PresetManager.newFolder");
            asked = arguments;
            return std::make_pair(std::string(c.button), KT_Dialog::Values { { "NameText", c.name } });
        });
        // Cases that make nothing have no path to look for, so the number of directory entries
        // before and after is compared instead.
        const auto before = std::distance(fs::directory_iterator(presets / "Local"), fs::directory_iterator());
        pane.createFolder(local);
        EXPECT_EQ(asked, (KT_Dialog::Values { { "NameSize", "64" } }));
        const auto after = std::distance(fs::directory_iterator(presets / "Local"), fs::directory_iterator());
        if (c.made)
            EXPECT_TRUE(fs::is_directory(presets / "Local" / c.made)) << c.made;
        else
            EXPECT_EQ(after, before) << c.button << " '" << c.name << "'";
        // Looked up again for the next case, so that no pointer is kept across a call that may
        // change the tree.
        local = static_cast<PresetFileFolder*>(list.getRootFolder()->find("Local"));
    }
}

TEST_F(PaneMenuTest, NewFolderForAVanishedFolderIsLoggedAndDoesNothing)
{
    TestList& list = install(makeFileList());
    KT_View_PresetManager& pane = makePane();
    // Without a chooser the dialog stays unanswered and its callback is kept, which leaves time to
    // remove the folder.
    viewMan->setDialogChooser(nullptr);
    auto* keys = static_cast<PresetFileFolder*>(list.getRootFolder()->find("Local")->find("Keys"));
    // The path is copied now because the folder is gone by the time the message is checked.
    const std::string path = keys->getFSPath();
    pane.createFolder(keys);
    ASSERT_TRUE(viewMan->lastDialogCallback);
    keys->getParent()->removeChild(keys);
    LogCapture log;
    // The answer arrives after the folder has left the tree. The dialog must find it again by
    // path, and here it logs the failure and creates nothing.
    viewMan->lastDialogCallback("Create", { { "NameText", "Pads" } });
    EXPECT_NE(log.take().find("ERROR: Could not find folder '" + path + "' for create folder."), std::string::npos);
    EXPECT_FALSE(fs::exists(presets / "Local/Keys/Pads"));
}

TEST_F(PaneMenuTest, RenameDialogNamesTheFolderKindAndFindsTheFolderAgain)
{
    TestList& list = install(makeFileList());
    KT_View_PresetManager& pane = makePane();
    PresetFolder* author = list.getRootFolder()->addChild(makeAuthorFolder("Alice"));
    viewMan->setDialogChooser(nullptr);
    pane.renameFolder(author);
    EXPECT_EQ(viewMan->lastDialogName, "KT_View_PresetManager.renameFolder");
    EXPECT_EQ(viewMan->lastDialogArguments,
              (KT_Dialog::Values { { "TitleText", "rename Author" }, { "NameText", "Alice" }, { "NameSize", "64" } }));
    // Copied because the next rename dialog replaces the stored callback. The copy is called three
    // times: Cancel and a blank name change nothing, and " Bob " is trimmed before it reaches the
    // list.
    KT_Dialog::Callback answer = viewMan->lastDialogCallback;
    answer("Cancel", { { "NameText", "Bob" } });
    answer("Rename", { { "NameText", "  " } });
    EXPECT_TRUE(list.metaDataCalls.empty());
    answer("Rename", { { "NameText", " Bob " } });
    EXPECT_EQ(list.metaDataCalls, (std::vector<std::string> { "rename 1 Alice -> Bob" }));

    // The tree was rebuilt without the folder while the dialog was up: nothing is renamed.
    pane.renameFolder(author);
    answer = viewMan->lastDialogCallback;
    list.getRootFolder()->removeChild(author);
    answer("Rename", { { "NameText", "Carol" } });
    // Still the one call from before, so the answer for the removed folder did not reach the list.
    EXPECT_EQ(list.metaDataCalls.size(), 1u);
}

// ---- Copy and paste keys ------------------------------------------------------------------------

TEST_F(PaneMenuTest, CopyNeedsSelectedPresetsAndExactlyCommand)
{
    install(makeFileList());
    KT_View_PresetManager& pane = makePane();
    // Command matches the key, but with nothing to copy it is reported as not handled.
    EXPECT_FALSE(pane.handleKeyEvent('c', KT_ViewControl::kModCommand)) << "no preset selected";
    // The capital letter works too, and paste counts as handled even though this test has copied
    // nothing. With Shift added, the same key is refused.
    EXPECT_TRUE(pane.handleKeyEvent('V', KT_ViewControl::kModCommand));
    EXPECT_FALSE(pane.handleKeyEvent('v', KT_ViewControl::kModCommand | KT_ViewControl::kModShift));
}

TEST_F(PaneMenuTest, CopiedPresetsArePastedIntoTheSelectedFolder)
{
    setProduct(*viewMan, "Test", "Test");
    // The preset is written before the list is made, so that Bass has one row to select.
    write(presets / "Local/Bass/Sub.z2i", "#KT=Test\n#cm=main\n");
    TestList& list = install(makeFileList());
    KT_View_PresetManager& pane = makePane();
    // Bass lies below Local, so the search is told to go deeper than the top level.
    list.setSelectedFolder(list.getRootFolder()->find("Bass", true), false);
    // Asserted because the next line takes the address of the first row.
    ASSERT_EQ(list.getRows().size(), 1u);
    list.addToPresetSelection(&list.getRows()[0], false);
    EXPECT_TRUE(pane.handleKeyEvent('c', KT_ViewControl::kModCommand));

    // Paste goes to the folder selected at that moment, so the selection is moved between copy and
    // paste.
    list.setSelectedFolder(list.getRootFolder()->find("User", true), false);
    EXPECT_TRUE(pane.handleKeyEvent('v', KT_ViewControl::kModCommand));
    EXPECT_TRUE(fs::exists(presets / "User/Sub.z2i"));
    // Into its own folder: a copy beside it, nothing asked.
    list.setSelectedFolder(list.getRootFolder()->find("Bass", true), false);
    // The same copy is pasted a second time. Sub.z2i is already there, so the new file gets a
    // number in its name.
    EXPECT_TRUE(pane.handleKeyEvent('v', KT_ViewControl::kModCommand));
    EXPECT_TRUE(fs::exists(presets / "Local/Bass/Sub 2.z2i"));
}

} // namespace
} // namespace kt_test
