/*
 * Tests the search history and saved searches as folders of the preset list, including what
 * happens when the database is busy. Stored searches live in two lists of the database;
 * rebuildItems turns each list into child folders, so a test that changes a list directly calls it
 * before looking for the child. Saving moves a search from the history to the saved list, by menu
 * or by drop. The last test selects a search with many matches and follows how its rows arrive: a
 * first screen on selection, the remainder on a tick or on request.
 */
#include "PresetListDatabaseFixture.h"

#include "KT_Clipboard.h"
#include "KT_Cocoa.h"
#include "KT_Dialog.h"
#include "KT_DragDrop.h"
#include "KT_Sqlite.h"

#include <algorithm>

using namespace kt_test;

namespace {

// The history and saved searches of the fixture's database as the manager builds them.
class SearchFolders : public PresetListDatabase {
protected:
    // Both folders belong to the list's root; these are borrowed pointers.
    PresetSearchFolder* history = nullptr;
    PresetSearchFolder* saved = nullptr;

    void SetUp() override
    {
        PresetListDatabase::SetUp();
        // The history entry has no name and is shown by its text "sub", while the saved one has
        // the name Keys for the text "rhodes".
        db->getSearchHistory()->addSearch("sub", {}, {});
        db->getSavedSearches()->addSearch("rhodes", {}, {}, std::nullopt, std::string("Keys"));
        makeList();
        history = static_cast<PresetSearchFolder*>(
            list->getRootFolder()->addChild(std::make_unique<PresetSearchFolder>(db->getSearchHistory(), 1)));
        saved = static_cast<PresetSearchFolder*>(
            list->getRootFolder()->addChild(std::make_unique<PresetSearchFolder>(db->getSavedSearches(), 0)));
        history->rebuildItems();
        saved->rebuildItems();
    }
    // Compares the label, not getName(), which for these items is the ID as text. Returns null
    // when there is no such search, and the tests use that to prove an item has gone. The folder
    // is looked up anew at each use, since moves and rebuilds change the children.
    PresetSearchItemFolder* item(PresetSearchFolder* parent, const std::string& label)
    {
        for (const auto& child : parent->getChildren())
            if (child->getLabel() == label)
                return static_cast<PresetSearchItemFolder*>(child.get());
        return nullptr;
    }
};

} // namespace

TEST_F(SearchFolders, ItemsShowTheirSearchAndItsResult)
{
    EXPECT_EQ(history->getName(), "Search History");
    EXPECT_EQ(saved->getName(), "Saved Searches");
    EXPECT_EQ(history->getPresetCount(), 1u) << "the number of stored searches";
    EXPECT_FALSE(history->canStartDrag(0));

    // Built in memory and attached straight to the folder, without entering the stored list. No
    // text and no tags means that it matches every preset.
    auto empty = std::make_shared<KT_Presets::SearchItem>();
    empty->ID = 7;
    auto* all = static_cast<PresetSearchItemFolder*>(saved->addChild(std::make_unique<PresetSearchItemFolder>(empty)));
    EXPECT_EQ(all->getLabel(), "all presets") << "an empty search";
    EXPECT_EQ(all->getName(), "7");
    // The base fixture's two presets, Sub and Rhodes.
    EXPECT_EQ(all->getPresetCount(), 2u);
    EXPECT_EQ(all->getDisplayName(), "all presets (*)");
    all->refreshCount();
    EXPECT_EQ(all->getDisplayName(), "all presets (2)");

    PresetSearchItemFolder* sub = item(history, "sub");
    ASSERT_TRUE(sub) << "an unnamed search shows its text";
    ASSERT_EQ(sub->getPresets().size(), 1u);
    EXPECT_EQ(sub->getPresets()[0].getName(), "Sub");
    // A recent search can't be renamed; the saved one below can.
    EXPECT_FALSE(sub->canRename());

    PresetSearchItemFolder* keys = item(saved, "Keys");
    ASSERT_TRUE(keys);
    EXPECT_TRUE(keys->canRename());
    EXPECT_EQ(keys->getExportName(), "Keys");

    // Of the two presets only Rhodes lies in /Local/Keys, so the count falls from 2 to 1 without
    // another refreshCount.
    list->setDisplayRootFolder(folder("/Local/Keys"), false);
    EXPECT_EQ(all->getPresetCount(), 1u) << "limited to the display root";

    // Each parent sets its own flag in the list; hiding the history leaves the saved searches
    // shown.
    history->setHidden(true);
    EXPECT_TRUE(list->hideSearchHistoryFolder());
    EXPECT_FALSE(list->hideSavedSearchesFolder());
}

namespace {

TEST_F(SearchFolders, ARecentSearchIsSavedByMenuOrDropAndASavedOneDeletedOrRenamed)
{
    std::vector<std::string> boxes;
    KT_Dialog::setAnswerer([&](const std::string& title, const std::string& text, int, int) {
        boxes.push_back(title + ": " + text);
        return KT_Dialog::kButtonOk;
    });
    db->getSearchHistory()->addSearch("pad", {}, {});
    history->rebuildItems();
    KT_DragDrop::Session session;
    // Replaces the clipboard content with this one folder, as the start of a new drag.
    const auto drag = [&](PresetFolder* folder) {
        session.getClipboard().clear();
        session.getClipboard().setOperations(KT_DragDrop::kOperationPrivateA);
        folder->addClipboardItem(session.getClipboard(), nullptr, 0);
    };

    // A recent search on the saved searches: offered; a saved one, or a drop on the history, is not.
    drag(item(history, "pad"));
    KT_DragDrop::DropFeedback feedback = saved->getDropOperation(session);
    EXPECT_EQ(feedback.validItems, 1);
    EXPECT_EQ(feedback.operation, KT_DragDrop::kOperationPrivateA);
    // The message shown to the user is read from the session, which has to be given the feedback
    // first.
    session.setFeedback(feedback);
    EXPECT_EQ(session.getString(), "Save Search 'pad'");
    EXPECT_EQ(history->getDropOperation(session).text, "Not Allowed");
    drag(item(saved, "Keys"));
    EXPECT_EQ(saved->getDropOperation(session).text, "Not Allowed");
    EXPECT_TRUE(saved->handleDrop(session).empty());
    EXPECT_EQ(db->getSavedSearches()->getItems().size(), 1u) << "a saved search is not saved twice";

    // Dropped: it leaves the history for the saved searches' lowest free ID, and its new folder is selected.
    drag(item(history, "pad"));
    // The item is held here because its history folder disappears with the drop. The move keeps
    // the same object and only gives it a new ID, which the comparisons below rely on.
    const std::shared_ptr<KT_Presets::SearchItem> pad = item(history, "pad")->getItem();
    // Asked before the drop, because the drop uses this ID up.
    const int64_t freeID = db->getSavedSearches()->nextFreeID();
    // The result is empty although the drop succeeds: the return value lists dropped preset files,
    // and a search brings none.
    EXPECT_TRUE(saved->handleDrop(session).empty());
    EXPECT_EQ(item(history, "pad"), nullptr);
    ASSERT_NE(item(saved, "pad"), nullptr);
    EXPECT_EQ(pad->ID, freeID);
    auto* selected = dynamic_cast<PresetSearchItemFolder*>(list->getSelectedFolder());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->getItem(), pad);

    // By the menu entry: the same.
    item(history, "sub")->handleFolderMenuItem("Save Search", {});
    // Both history entries, pad and sub, have moved to the saved searches by now.
    EXPECT_EQ(history->getChildren().size(), 0u);
    EXPECT_NE(item(saved, "sub"), nullptr);

    // Renaming: a name that is no file name is refused with a message.
    item(saved, "Keys")->rename(viewMan.get(), "a/b");
    // One box in total, so neither the drops nor the menu entry above showed any.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_NE(item(saved, "Keys"), nullptr);
    item(saved, "Keys")->rename(viewMan.get(), "Keyboards");
    EXPECT_NE(item(saved, "Keyboards"), nullptr);

    // Deleting: the parent is selected while searches remain.
    item(saved, "Keyboards")->handleFolderMenuItem("Delete", {});
    EXPECT_EQ(item(saved, "Keyboards"), nullptr);
    EXPECT_EQ(list->getSelectedFolder(), saved);
    // Keys, pad and sub were stored; deleting the renamed Keys leaves two.
    EXPECT_EQ(db->getSavedSearches()->getItems().size(), 2u);
    // The answerer refers to the local boxes, so it is taken away before they go out of scope.
    KT_Dialog::setAnswerer(nullptr);
}

// While a scan runs the stored searches are still saved, deleted and renamed (they touch no preset file); held
// inside the scan's transaction, or with the file held by another program, each is refused with a box and changes
// nothing.
TEST_F(SearchFolders, WhileAScanRunsSavingDeletingAndRenamingTakeEffectOrAreRefusedAloud)
{
    // The three situations in which a change is tried. Only in walked is the database free for
    // writing; in the other two someone else holds the write transaction.
    enum class Hold { walked, inserting, otherWriter };
    for (Hold hold : { Hold::walked, Hold::inserting, Hold::otherWriter }) {
        SCOPED_TRACE(static_cast<int>(hold));
        // Each round needs one search per action: pad to save, Low to delete and Keys, from the
        // setup, to rename.
        db->getSearchHistory()->addSearch("pad", {}, {});
        db->getSavedSearches()->addSearch("bass", {}, {}, std::nullopt, std::string("Low"));
        history->rebuildItems();
        saved->rebuildItems();
        Gate gate;
        std::unique_ptr<KT_Sqlite::Database> other;
        if (hold == Hold::otherWriter) {
            // A second connection to the same file stands in for the other program. BEGIN
            // IMMEDIATE takes the write lock at once, and the transaction stays open until the
            // ROLLBACK below; the update leaves the value as it is.
            other = std::make_unique<KT_Sqlite::Database>(home.path() + "/Test_Presets.presetsdb");
            KT_Sqlite::execute(*other, "BEGIN IMMEDIATE; UPDATE main.globals SET lastUp = lastUp;");
        } else {
            gate.stopAt = hold == Hold::walked ? KT_Presets::ScanStage::walked : KT_Presets::ScanStage::inserting;
            // The hook has to be in place before the scan starts, or the scan could run past the
            // stage.
            db->setScanStageHook(&Gate::hook, &gate);
            ASSERT_TRUE(db->startScan(false, false, false));
            // The actions may begin only once the scan stands at the chosen stage; before that,
            // the outcome would depend on timing.
            gate.waitReached();
            // A fatal assertion inside a helper ends only the helper, so the test checks for it
            // here and stops.
            ASSERT_FALSE(HasFatalFailure());
        }
        // The single expectation for the whole round: a change either takes effect with no box or
        // is refused with exactly one.
        const bool takes = hold == Hold::walked;
        for (const char* action : { "save", "delete", "rename" }) {
            SCOPED_TRACE(action);
            // New for each action, so every refusal is counted by itself.
            Boxes boxes;
            if (std::string(action) == "save") {
                ASSERT_NE(item(history, "pad"), nullptr);
                item(history, "pad")->handleFolderMenuItem("Save Search", {});
                // Checked from both sides: a refused save must leave the search in the history, so
                // it is neither lost nor doubled.
                EXPECT_EQ(item(saved, "pad") != nullptr, takes);
                EXPECT_EQ(item(history, "pad") == nullptr, takes) << "in one list or the other";
            } else if (std::string(action) == "delete") {
                ASSERT_NE(item(saved, "Low"), nullptr);
                item(saved, "Low")->handleFolderMenuItem("Delete", {});
                EXPECT_EQ(item(saved, "Low") == nullptr, takes);
            } else {
                ASSERT_NE(item(saved, "Keys"), nullptr);
                item(saved, "Keys")->rename(viewMan.get(), "Keyboards");
                EXPECT_EQ(item(saved, "Keyboards") != nullptr, takes);
            }
            if (takes) {
                EXPECT_EQ(boxes.shown, std::vector<std::string> {});
            } else {
                ASSERT_EQ(boxes.shown.size(), 1u);
                EXPECT_NE(boxes.shown[0].find("The preset library could not take the change now"), std::string::npos)
                    << boxes.shown[0];
            }
        }
        if (other) {
            KT_Sqlite::execute(*other, "ROLLBACK;");
            other.reset();
        } else {
            // The order matters: the scan is let go, then waited for, and only then is the hook
            // removed, because the hook uses the local gate, which ends with this round.
            gate.release();
            ASSERT_TRUE(waitForScanEnd());
            db->setScanStageHook(nullptr, nullptr);
        }
        // What was taken is stored: read back from the tables.
        db->reloadSearchLists();
        // The folders still show the old items until they are rebuilt from the reloaded lists.
        history->rebuildItems();
        saved->rebuildItems();
        EXPECT_EQ(item(saved, "Keyboards") != nullptr, takes);
        EXPECT_EQ(item(saved, "Keys") != nullptr, !takes);
        // The next round starts from the same lists.
        for (const char* name : { "pad", "Low", "Keyboards" }) {
            // Looks in both lists, because pad sits in the saved searches after a successful round
            // and in the history after a refused one.
            for (PresetSearchFolder* parent : { history, saved })
                if (PresetSearchItemFolder* found = item(parent, name))
                    parent->getSearchList()->removeItem(found->getItem()->ID);
        }
        // In the round where the rename succeeded, Keyboards was removed just above, so Keys is
        // added again for the next round.
        if (!item(saved, "Keys"))
            db->getSavedSearches()->addSearch("rhodes", {}, {}, std::nullopt, std::string("Keys"));
        history->rebuildItems();
        saved->rebuildItems();
    }
}

} // namespace

// A search that matches many presets: the first screen at once, in display order, the rest on the list's tick,
// merged into that order, each preset once.
TEST_F(SearchFolders, ManyRowsComeAsAFirstScreenThenOnTheTick)
{
    // Two full screens and 50 more, so that after the first screen more than another screenful is
    // left.
    const int many = int(ModulePresetList::kFirstScreenRows) * 2 + 50;
    {
        // All rows go in as one transaction. The block ends the statement and the transaction
        // before anything reads the table.
        KT_Sqlite::Transaction transaction(db->getSqliteDatabase());
        KT_Sqlite::Statement insert(db->getSqliteDatabase(), "INSERT INTO main.presets(presetID, name, format, path, last, "
                                                             "author, desc, use, bank) VALUES(?,?,1,'/Local/Bass',0,'','','','');");
        for (int i = 0; i < many; ++i) {
            insert.bind(1, 1000 + i);
            insert.bind(2, "Many " + std::to_string(i)); // "Many 10" comes after "Many 9" on screen, before it in SQL
            insert.stepDone();
            // A statement that has been stepped must be reset before new values can be bound for
            // the next row.
            insert.reset();
        }
        transaction.commit();
    }
    auto search = std::make_shared<KT_Presets::SearchItem>();
    search->ID = 9;
    search->searchString = "many";
    auto* folder = static_cast<PresetSearchItemFolder*>(saved->addChild(std::make_unique<PresetSearchItemFolder>(search)));
    // The complete result read in one go, used as the reference for the rows that arrive in steps.
    const std::vector<PresetListItem> whole = folder->getPresets();
    ASSERT_EQ(whole.size(), std::size_t(many));

    const auto names = [](const std::vector<PresetListItem>& rows) {
        std::vector<std::string> out;
        for (const PresetListItem& row : rows)
            out.push_back(row.getName());
        return out;
    };
    // Uses the comparison of the display, not that of std::string, which would put "Many 10"
    // before "Many 9".
    const auto inDisplayOrder = [](const std::vector<std::string>& n) {
        return std::is_sorted(n.begin(), n.end(), [](const std::string& a, const std::string& b) {
            return KT_Cocoa::localizedCompare(a, b) < 0;
        });
    };
    list->setSelectedFolder(folder, false);
    // Selecting the folder loads exactly one screen; the rows present are in display order among
    // themselves.
    EXPECT_EQ(list->getRows().size(), ModulePresetList::kFirstScreenRows);
    EXPECT_FALSE(list->rowsComplete());
    EXPECT_TRUE(inDisplayOrder(names(list->getRows())));

    // One tick delivers everything that is left, even though that is more than one screen.
    list->tick();
    EXPECT_TRUE(list->rowsComplete());
    EXPECT_EQ(names(list->getRows()), names(whole)) << "every row once, in the order of the whole list";

    // The current preset, far down the list, is selected when its step comes.
    write(presets / "Local/Bass/Many 449.z2i", mainPreset("C"));
    const auto far = std::find_if(whole.begin(), whole.end(), [](const auto& row) { return row.getName() == "Many 449"; });
    ASSERT_NE(far, whole.end());
    list->loadPreset(*far);
    // Leaves the folder so that selecting it again loads from the start. The class name is needed
    // because the local variable folder hides the function.
    list->setSelectedFolder(PresetListDatabase::folder("/Local/Keys"), false);
    list->setSelectedFolder(folder, false);
    ASSERT_FALSE(list->rowsComplete());
    // The loaded preset can't be selected while its row is missing; the tick brings the row and
    // the selection follows.
    EXPECT_TRUE(list->getSelectedPresetPaths().empty()) << "not on the first screen";
    list->tick();
    EXPECT_EQ(list->getSelectedPresetPaths(), std::vector<std::string> { far->getPath() });

    // Selecting it again starts over; stepping needs every row and reads the rest at once.
    list->setSelectedFolder(folder, false);
    ASSERT_FALSE(list->rowsComplete());
    // Takes the place of the tick for callers that can't wait, and must give the same rows in the
    // same order.
    list->completeRows();
    EXPECT_EQ(names(list->getRows()), names(whole));

    // A small result is whole at once.
    auto few = std::make_shared<KT_Presets::SearchItem>();
    few->ID = 10;
    // Narrows the same presets down until they fit on one screen, so no tick is needed.
    few->searchString = "many 1";
    auto* small = static_cast<PresetSearchItemFolder*>(saved->addChild(std::make_unique<PresetSearchItemFolder>(few)));
    list->setSelectedFolder(small, false);
    EXPECT_TRUE(list->rowsComplete());
    EXPECT_EQ(list->getRows().size(), small->getPresets().size());
}
