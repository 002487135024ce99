/*
 * Checks the author and bank folders of the preset list, from the values they show to renames,
 * menu entries and drops. The setup writes presets to disk, lets the base fixture bring up the
 * database over them and hangs one parent folder for banks and one for authors under the root.
 * Each parent builds a child folder per distinct value plus a placeholder for presets without one.
 * Actions end in the list, which records them as text in metaDataCalls, so the tests compare those
 * strings. Drop tests fill a session's clipboard first, then ask for feedback or drop.
 */
#include "PresetListDatabaseFixture.h"

#include "KT_Clipboard.h"
#include "KT_Dialog.h"
#include "KT_DragDrop.h"
#include "KT_Menu.h"
#include "PresetMetaDataFolders.h"

using namespace kt_test;

namespace {

// The Author block is left out entirely when no author is given. bankPreset("Stars") therefore
// yields a preset that counts under the bank Stars and under "[no Author]", while bankPreset("Warm
// Pads", "padman") lands under a real value in both trees.
std::string bankPreset(const std::string& bank, const std::string& author = "")
{
    return "/*@Meta\n\nBank:\n'" + bank + "'\n\n" + (author.empty() ? "" : "Author:\n'" + author + "'\n\n")
        + "*/\n#KT=Test\n#cm=main\n";
}

// Presets by bob, Alice, alice, O'Brien and nobody; banks in folders whose names share a prefix or hold GLOB
// characters.
class MetaDataFolders : public PresetListDatabase {
protected:
    // Both pointers are borrowed: the root folder takes ownership in SetUp, so they are good only
    // as long as the list's folder tree is.
    PresetAuthorParentFolder* authors = nullptr;
    PresetBankParentFolder* banks = nullptr;
    // One "title: text" entry per message box answered, in the order shown.
    std::vector<std::string> boxes;

    void SetUp() override
    {
        write(presets / "Local/People/Bob.z2i", mainPreset("bob"));
        // Two spellings that differ only in case, to tell a comparison by bytes from one that
        // ignores case.
        write(presets / "Local/People/Alice1.z2i", mainPreset("Alice"));
        write(presets / "Local/People/Alice2.z2i", mainPreset("alice"));
        write(presets / "Local/People/Irish.z2i", mainPreset("O'Brien"));
        write(presets / "Local/People/Nobody.z2i", mainPreset(""));
        write(presets / "Local/Pads/Warm.z2i", bankPreset("Warm Pads", "padman"));
        // PadsOld begins with the name of its neighbour Pads, so a display root tested as a plain
        // string prefix would let this preset into /Local/Pads.
        write(presets / "Local/PadsOld/Old.z2i", bankPreset("Old Pads", "oldman"));
        // The star is a literal character of the directory name. Read as a GLOB pattern, A* would
        // match the directory AB below as well.
        write(presets / "Local/A*/Star.z2i", bankPreset("Stars"));
        write(presets / "Local/AB/Other.z2i", bankPreset("Others"));
        // The base setup comes after the writes, because the database must find these files when
        // it is filled.
        PresetListDatabase::SetUp();
        // Boxes are answered with OK at once, so no test waits for a user; the text is kept for
        // comparison.
        KT_Dialog::setAnswerer([this](const std::string& title, const std::string& text, int, int) {
            boxes.push_back(title + ": " + text);
            return KT_Dialog::kButtonOk;
        });
        makeList();
        PresetRootFolder* root = list->getRootFolder();
        // addChild hands back a pointer to the stored child, which is kept because the unique_ptr
        // has given up ownership by then.
        banks = static_cast<PresetBankParentFolder*>(root->addChild(std::make_unique<PresetBankParentFolder>("Bank")));
        authors = static_cast<PresetAuthorParentFolder*>(root->addChild(std::make_unique<PresetAuthorParentFolder>("Author")));
    }
    void TearDown() override
    {
        // The answerer captures this fixture, so it is removed before the fixture goes away; a
        // later box would otherwise call into a dead object.
        KT_Dialog::setAnswerer({});
        PresetListDatabase::TearDown();
    }
    // Looks only at direct children and returns null when the value has no folder. The cast is
    // unchecked, so the parent must be one whose children are value folders, as authors and banks
    // are.
    PresetMetaDataFolder* value(PresetFolder* parent, const std::string& name)
    {
        for (const auto& child : parent->getChildren())
            if (child->getName() == name)
                return static_cast<PresetMetaDataFolder*>(child.get());
        return nullptr;
    }
    // Keeps the order the folder delivers, so comparisons with it also check the order.
    std::vector<std::string> rows(PresetFolder* folder)
    {
        std::vector<std::string> names;
        for (const PresetListItem& row : folder->getPresets())
            names.push_back(row.getName());
        return names;
    }
};

} // namespace

TEST_F(MetaDataFolders, ValuesAreDistinctOrderedWithoutCaseThenThePlaceholder)
{
    auto names = childNames(*authors);
    // Stops the test on a wrong count, since the swap below indexes the second and third name. A
    // and B are not written by this class's setup; they come with the base fixture.
    ASSERT_EQ(names.size(), 9u);
    // Alice and alice are two values; the database decides which of them comes first.
    if (names[1] == "alice")
        std::swap(names[1], names[2]);
    EXPECT_EQ(names, (std::vector<std::string> { "A", "Alice", "alice", "B", "bob", "O'Brien", "oldman", "padman",
                                                 "[no Author]" }));
    EXPECT_EQ(childNames(*banks), (std::vector<std::string> { "Old Pads", "Others", "Stars", "Warm Pads", "[no Bank]" }));
    EXPECT_EQ(authors->getTypeName(), "Author");
    EXPECT_EQ(value(banks, "Stars")->getTypeName(), "Bank");
    EXPECT_EQ(value(authors, "bob")->getTreePath(), "/Author/bob");
    EXPECT_FALSE(authors->canStartDrag(0));
    EXPECT_TRUE(authors->containsPresets());
}

TEST_F(MetaDataFolders, AValueFolderCountsAndListsExactlyItsValue)
{
    // The apostrophe in the name would end a quoted SQL string early, so this value shows that
    // counting and listing cope with it.
    PresetMetaDataFolder* irish = value(authors, "O'Brien");
    // The star stands for a count not yet taken; refreshCount replaces it with the number.
    EXPECT_EQ(irish->getDisplayName(), "O'Brien (*)");
    irish->refreshCount();
    EXPECT_EQ(irish->getDisplayName(), "O'Brien (1)");
    EXPECT_EQ(rows(irish), (std::vector<std::string> { "Irish" }));
    EXPECT_EQ(rows(value(authors, "alice")), (std::vector<std::string> { "Alice2" })) << "bytes, not case";
    PresetMetaDataFolder* nobody = value(authors, "[no Author]");
    EXPECT_EQ(nobody->getPresetCount(), 3u) << "Nobody and the two bank-only presets";
}

TEST_F(MetaDataFolders, TheDisplayRootLimitsValuesAsAFolder)
{
    // One display root with the child names both parents must then show. An empty author list
    // means that authors are not compared for that root.
    struct Case {
        const char* root;
        std::vector<std::string> banks;
        std::vector<std::string> authors;
    };
    // The placeholder is listed even when it has no presets: Warm, the one preset in /Local/Pads,
    // has both a bank and an author, yet both placeholders appear. Old Pads must be missing from
    // the first row and Others from the second, which proves that the root is matched as a
    // directory and not as a prefix or pattern.
    const Case cases[] = {
        { "/Local/Pads", { "Warm Pads", "[no Bank]" }, { "padman", "[no Author]" } },
        { "/Local/A*", { "Stars", "[no Bank]" }, { "[no Author]" } },
        { "/Local/People", { "[no Bank]" }, {} },
    };
    for (const Case& c : cases) {
        list->setDisplayRootFolder(folder(c.root), false);
        // The test passes the change on to every folder itself; the value lists compared next have
        // to follow the new root.
        list->getRootFolder()->forEachFolder([](PresetFolder& f) { f.handleDisplayRootChanged(); });
        EXPECT_EQ(childNames(*banks), c.banks) << c.root;
        if (!c.authors.empty()) {
            EXPECT_EQ(childNames(*authors), c.authors) << c.root;
        }
    }
    // The display root is still /Local/People from the last round. Its five presets (Bob, Alice1,
    // Alice2, Irish, Nobody) have no bank; presets without a bank elsewhere must not be counted.
    EXPECT_EQ(rows(value(banks, "[no Bank]")).size(), 5u) << "People only";
}

TEST_F(MetaDataFolders, ARebuildKeepsTheFoldersOfValuesStillPresent)
{
    // The pointer is kept across the rebuild, so the test can compare identity and not just the
    // name.
    PresetMetaDataFolder* bob = value(authors, "bob");
    bob->setExpanded(true);
    const auto irish = db->findPresetIDForFile((presets / "Local/People/Irish.z2i").string());
    ASSERT_TRUE(irish);
    // Irish is the only preset by O'Brien, so this change removes one value altogether and adds a
    // preset to another.
    db->setMetaData(*irish, kMetaDataAuthor, "bob");
    authors->rebuildChildren();
    // The same object must survive, because state held by the folder, such as being expanded,
    // would be lost with a fresh one.
    EXPECT_EQ(value(authors, "bob"), bob);
    EXPECT_TRUE(bob->isExpanded());
    EXPECT_EQ(value(authors, "O'Brien"), nullptr);
}

TEST_F(MetaDataFolders, RenamingRecyclingAndNewValuesGoToTheList)
{
    PresetMetaDataFolder* bob = value(authors, "bob");
    // A slash would split the name in a tree path such as /Author/bob, and the rename is refused
    // before the list hears of it.
    bob->rename(viewMan.get(), "a/b");
    EXPECT_EQ(boxes, (std::vector<std::string> { "Invalid Characters: Name can't include / or \\ characters." }));
    EXPECT_TRUE(list->metaDataCalls.empty());
    bob->rename(viewMan.get(), "Robert");
    // The number in the recorded calls is the metadata field: author actions record 1 here, bank
    // actions 7.
    EXPECT_EQ(list->metaDataCalls, (std::vector<std::string> { "rename 1 bob -> Robert" }));
    EXPECT_EQ(value(authors, "bob"), bob) << "the folder keeps its name until the rebuild";

    PresetMetaDataFolder* noBank = value(banks, "[no Bank]");
    EXPECT_FALSE(noBank->canRename());
    KT_Menu::Menu menu;
    // Three folders add to the same menu in this order, so entry 0 belongs to the placeholder, 1
    // to Stars and 2 to bob.
    noBank->addRecycleMenuItem(&menu, nullptr, 0);
    value(banks, "Stars")->addRecycleMenuItem(&menu, nullptr, 0);
    bob->addRecycleMenuItem(&menu, nullptr, 0);
    // The cast is unchecked and relies on each entry added above being an action.
    auto action = [&](size_t i) -> KT_Menu::Action& { return static_cast<KT_Menu::Action&>(*menu.getEntries()[i]); };
    EXPECT_EQ(action(0).getText(), "Remove Presets from Bank");
    // The placeholder keeps the entry but disables it, since its presets have no bank to take
    // away.
    EXPECT_FALSE(action(0).isEnabled());
    EXPECT_TRUE(action(1).isEnabled());
    EXPECT_EQ(action(2).getText(), "Remove Author from Presets");
    list->metaDataCalls.clear();
    // Removing a value means setting it to the empty string for each preset of the folder, here
    // the single Star preset.
    action(1).trigger();
    EXPECT_EQ(list->metaDataCalls,
              (std::vector<std::string> { "set 7 '' " + (presets / "Local/A*/Star.z2i").string() }));

    list->metaDataCalls.clear();
    // Three calls that must do nothing: a name with a slash, the entry of the other parent, and
    // two values where exactly one is expected.
    authors->handleFolderMenuItem("New Author...", { "x/y" });
    authors->handleFolderMenuItem("New Bank...", { "Fine" });
    authors->handleFolderMenuItem("New Author...", { "Fine", "Two" });
    EXPECT_TRUE(list->metaDataCalls.empty());
    authors->handleFolderMenuItem("New Author...", { "Fine" });
    // No drop came before, so the new author is assigned to 0 paths. The "ask" at the end appears
    // for newly entered names and is absent when presets are dropped on an existing value.
    EXPECT_EQ(list->metaDataCalls, (std::vector<std::string> { "assign 1 'Fine' 0 paths, expand, ask" }));
    EXPECT_EQ(banks->getNewItemMenuText(), std::optional<std::string>("New Bank..."));
}

TEST_F(MetaDataFolders, HidingAndMetaDataNotifications)
{
    EXPECT_FALSE(authors->isHidden());
    authors->setHidden(true);
    EXPECT_TRUE(list->hideAuthorFolder());
    EXPECT_TRUE(authors->isHidden());
    EXPECT_FALSE(banks->isHidden());
    // The hidden state is kept by the list and not by the folder. A parent outside any tree has no
    // list to tell, so hiding it has no effect.
    PresetBankParentFolder detached("Bank");
    detached.setHidden(true);
    EXPECT_FALSE(detached.isHidden());

    // Only a change of field 1 that reaches the author parent sends the authors out; field 7 sends
    // nothing from either parent.
    authors->handleMetaDataChanged(7);
    banks->handleMetaDataChanged(7);
    EXPECT_EQ(list->authorsSent, 0);
    authors->handleMetaDataChanged(1);
    EXPECT_EQ(list->authorsSent, 1);
}

namespace {

TEST_F(MetaDataFolders, DropsOnAnAuthorMergeOneFolderOrChangeWhatIsDropped)
{
    KT_DragDrop::Session session;
    KT_Clipboard::Clipboard& clipboard = session.getClipboard();
    // Puts one clipboard item per named value folder, as a drag of several selected folders would.
    // The clipboard is cleared first, so the cases do not add up.
    const auto dragFolders = [&](std::vector<const char*> names) {
        clipboard.clear();
        clipboard.setOperations(KT_DragDrop::kOperationCopy | KT_DragDrop::kOperationPrivateA);
        for (const char* name : names)
            value(authors, name)->addClipboardItem(clipboard, nullptr, 0);
    };
    const auto dragFile = [&](const fs::path& path) {
        clipboard.clear();
        clipboard.setOperations(KT_DragDrop::kOperationPrivateA);
        KT_Clipboard::Item item;
        item.addFile(path.string(), KT_Clipboard::kZ2IPreset);
        item.addModuleInfo(*list);
        clipboard.addItem(std::move(item));
    };
    PresetMetaDataFolder* alice = value(authors, "Alice");
    // The drag is stored as a function and run when its row is reached, because all rows share one
    // clipboard.
    struct Case {
        std::function<void()> drag;
        int count;
        const char* text;
        int operation;
    };
    // Lies beside the preset tree and not in it, so it can't be resolved to a preset of the
    // database.
    const fs::path outside = fs::path(home.path()) / "Outside.z2i";
    write(outside, mainPreset("x"));
    // Only a single author folder counts as a merge and names both sides; several folders or files
    // get the general text. In the last row the source permits copying only: the item stays valid
    // and keeps its text, but the operation becomes none.
    const Case cases[] = {
        { [&] { dragFolders({ "bob" }); }, 1, "Merge Author 'bob' with 'Alice'", KT_DragDrop::kOperationPrivateA },
        { [&] { dragFolders({ "bob", "O'Brien" }); }, 2, "Change Author to Alice", KT_DragDrop::kOperationPrivateA },
        { [&] { dragFile(presets / "Local/People/Bob.z2i"); }, 1, "Change Author to Alice", KT_DragDrop::kOperationPrivateA },
        { [&] { dragFile(outside); }, 0, "Not Allowed", KT_DragDrop::kOperationNone },
        { [&] {
             dragFolders({ "bob" });
             clipboard.setOperations(KT_DragDrop::kOperationCopy);
         },
          1, "Merge Author 'bob' with 'Alice'", KT_DragDrop::kOperationNone },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        cases[i].drag();
        const KT_DragDrop::DropFeedback feedback = alice->getDropOperation(session);
        EXPECT_EQ(feedback.validItems, cases[i].count) << i;
        EXPECT_EQ(feedback.text, cases[i].text) << i;
        EXPECT_EQ(feedback.operation, cases[i].operation) << i;
    }

    // Merging bob into Alice gives bob's presets the value and selects Alice.
    dragFolders({ "bob" });
    const std::string bob = (presets / "Local/People/Bob.z2i").string();
    EXPECT_EQ(alice->handleDrop(session), std::vector<std::string> { bob });
    // The folder bob resolves to its one preset file. The value already exists, so the call
    // carries no "ask".
    EXPECT_EQ(list->metaDataCalls, std::vector<std::string> { "assign 1 'Alice' 1 paths, expand" });
    EXPECT_EQ(list->getSelectedFolderPath(), "/Author/Alice");

    // The placeholder takes the value away; a file outside the tree is not dropped.
    list->metaDataCalls.clear();
    dragFile(presets / "Local/People/Irish.z2i");
    // The drop is reported like any other, with one path, but the value assigned is the empty
    // string.
    EXPECT_EQ(value(authors, "[no Author]")->handleDrop(session).size(), 1u);
    dragFile(outside);
    EXPECT_TRUE(alice->handleDrop(session).empty());
    EXPECT_EQ(list->metaDataCalls, std::vector<std::string> { "assign 1 '' 1 paths, expand" });
}

} // namespace

namespace {

TEST_F(MetaDataFolders, PresetsDroppedOnTheParentAskForANewValue)
{
    // The headless view manager keeps the dialog asked for; the test closes it.
    KT_Headless_ViewMan& dialogs = *viewMan;
    KT_DragDrop::Session session;
    session.getClipboard().setOperations(KT_DragDrop::kOperationPrivateA);
    KT_Clipboard::Item item;
    // A directory is dropped, not its files, and the item carries no module info; the handler
    // still has to find the presets below it.
    item.addFile((presets / "Local/People").string(), KT_Clipboard::kFolder);
    session.getClipboard().addItem(std::move(item));

    const std::vector<std::string> dropped = authors->handleDrop(session);
    EXPECT_EQ(dropped.size(), 5u) << "every preset below the dropped directory";
    // The assignment waits for the dialog, so the parent has to remember the dropped paths until a
    // name is entered.
    EXPECT_EQ(authors->getValueNames(), dropped) << "kept for the new-value entry";
    ASSERT_EQ(dialogs.dialogCount, 1);
    EXPECT_EQ(dialogs.lastDialogName, "KT_PresetFolder.newAuthor");
    // Compared as a whole map: the author parent passes a length limit and no suggested name,
    // unlike the bank parent, which can add NameText.
    EXPECT_EQ(dialogs.lastDialogArguments, (KT_Dialog::Values { { "NameSize", "256" } }));
    // The name is filled in but the button is Cancel, so the button decides and not the text.
    dialogs.lastDialogCallback("Cancel", { { "NameText", "Carol" } });
    EXPECT_TRUE(list->metaDataCalls.empty());
    // The same callback runs a second time and still assigns all 5 paths: cancelling has not
    // thrown them away.
    dialogs.lastDialogCallback("Create", { { "NameText", "Carol" } });
    EXPECT_EQ(list->metaDataCalls, std::vector<std::string> { "assign 1 'Carol' 5 paths, expand, ask" });

    EXPECT_EQ(banks->handleDrop(session).size(), 5u);
    EXPECT_EQ(dialogs.lastDialogName, "KT_PresetFolder.newBank");
    EXPECT_EQ(dialogs.lastDialogArguments.at("NameSize"), "64");

    // Nothing the tree knows: no dialog.
    session.getClipboard().clear();
    KT_Clipboard::Item outside;
    outside.addFile(home.path(), KT_Clipboard::kFolder);
    session.getClipboard().addItem(std::move(outside));
    EXPECT_TRUE(authors->handleDrop(session).empty());
    // Still the two dialogs from before, one for the author and one for the bank.
    EXPECT_EQ(dialogs.dialogCount, 2);
}

} // namespace

namespace {

TEST_F(MetaDataFolders, TheParentsNameWhatADropAssignsAndTheBankParentSuggestsAName)
{
    // Made after the setup and without any preset, for the case of a folder that exists but has
    // nothing to assign.
    fs::create_directories(presets / "Local/Empty");
    KT_DragDrop::Session session;
    KT_Clipboard::Clipboard& clipboard = session.getClipboard();
    using Drag = std::vector<std::pair<std::string, KT_Clipboard::Type>>; // "author:<name>" drags that value folder
    const auto drag = [&](const Drag& entries) {
        clipboard.clear();
        clipboard.setOperations(KT_DragDrop::kOperationCopy | KT_DragDrop::kOperationPrivateA);
        for (const auto& [what, type] : entries) {
            // The search from position 0 tests for the prefix, and substr(7) skips its seven
            // characters: "author:bob" looks up the folder bob. The type given in such an entry is
            // not used.
            if (what.rfind("author:", 0) == 0) {
                value(authors, what.substr(7))->addClipboardItem(clipboard, nullptr, 0);
                continue;
            }
            KT_Clipboard::Item item;
            item.addFile((presets / what).string(), type);
            item.addModuleInfo(*list);
            clipboard.addItem(std::move(item));
        }
    };
    // The same drag is shown to both parents, so each row holds a count and a text for either,
    // then the bank name suggested.
    struct Case {
        const char* name;
        Drag entries;
        int authorCount;
        const char* authorText;
        int bankCount;
        const char* bankText;
        const char* suggestion;
    };
    const KT_Clipboard::Type preset = KT_Clipboard::kZ2IPreset;
    // Hides the fixture's function folder() for the rest of this test.
    const KT_Clipboard::Type folder = KT_Clipboard::kFolder;
    // The suggestion follows what is dragged: one preset gives its own name, two presets of one
    // directory give the directory's name (People), and a dragged directory or author folder gives
    // its own. With a directory and a preset together, the author parent counts 1 item and the
    // bank parent 2. An author folder is refused by the author parent, yet is a valid source for a
    // bank.
    const Case cases[] = {
        { "one preset", { { "Local/Pads/Warm.z2i", preset } }, 1, "Assign New Author to Presets", 1,
          "Create New Bank with Presets", "Warm" },
        { "two presets", { { "Local/People/Bob.z2i", preset }, { "Local/People/Irish.z2i", preset } }, 2,
          "Assign New Author to Presets", 2, "Create New Bank with Presets", "People" },
        { "a directory and a preset", { { "Local/Pads", folder }, { "Local/People/Bob.z2i", preset } }, 1,
          "Assign New Author to Folder Content", 2, "Create New Bank with Presets & Folder Contents", "Pads" },
        { "an empty directory", { { "Local/Empty", folder } }, 0, "Folder empty - Nothing to Do", 0,
          "Folder empty - Nothing to Do", "" },
        { "an author folder", { { "author:bob", folder } }, 0, "Not Allowed", 1, "Create New Bank with Folder Content",
          "bob" },
        { "nothing of the tree", { { "../Outside.z2i", preset } }, 0, "Not Allowed", 0, "Not Allowed", "" },
    };
    write(presets / "../Outside.z2i", mainPreset("x"));
    for (const Case& c : cases) {
        drag(c.entries);
        const KT_DragDrop::DropFeedback author = authors->getDropOperation(session);
        EXPECT_EQ(author.validItems, c.authorCount) << c.name;
        EXPECT_EQ(author.text, c.authorText) << c.name;
        EXPECT_EQ(author.operation, c.authorCount > 0 ? KT_DragDrop::kOperationPrivateA : 0) << c.name;
        const KT_DragDrop::DropFeedback bank = banks->getDropOperation(session);
        EXPECT_EQ(bank.validItems, c.bankCount) << c.name;
        EXPECT_EQ(bank.text, c.bankText) << c.name;
        EXPECT_EQ(bank.operation, c.bankCount > 0 ? KT_DragDrop::kOperationPrivateA : 0) << c.name;
        // Read only after getDropOperation, which works the suggestion out. An unusable drag must
        // also clear the one before: "Pads" is followed by an empty string in the next row.
        EXPECT_EQ(banks->getSuggestedBankName(), c.suggestion) << c.name;
    }

    // The next drop offers the suggestion as the new bank's name.
    drag({ { "Local/Pads/Warm.z2i", preset } });
    // Needed before the drop: the last row of the table left the suggestion empty, and this call
    // sets it to "Warm" for the dialog.
    banks->getDropOperation(session);
    EXPECT_EQ(banks->handleDrop(session).size(), 1u);
    EXPECT_EQ(viewMan->lastDialogArguments.at("NameText"), "Warm");
}

} // namespace
