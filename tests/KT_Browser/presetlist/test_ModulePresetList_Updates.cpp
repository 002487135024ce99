/*
 * Drives a preset list through the changes that reach it from outside: states of the database,
 * events from the file system and edits to the saved searches. Most tests build the database first
 * and the list second, then trigger a change and compare the recorded messages, the rows and the
 * selected folder. File events arrive with a delay, so those checks wait for a condition, while
 * state changes and event batches are called directly and checked at once. The last test works on
 * files alone, with no database behind the list.
 */
#include "PresetListDatabaseFixture.h"

#include "KT_FilesystemSupport.h"
#include "KT_SearchItem.h"
#include "KT_SearchList.h"
#include "PlatformRunLoop.h"

#include <chrono>
#include <thread>

using namespace kt_test;


TEST_F(PresetListDatabase, AReadyDatabaseUpdatesANewListAtOnce)
{
    makeList();
    // The database was ready before the list existed, so no state change is coming. The list must
    // announce this itself, and only once.
    EXPECT_EQ(recorder->count(ModulePresetList::kMessageDatabaseReady), 1);
    ASSERT_TRUE(folder("/Local/Bass")) << "the folders come from the database's tree";

    struct Step {
        int state;
        bool report;
        std::vector<int> expected;
    };
    // The order matters because the list compares with the state before. State 6 is announced when
    // it is first reached and again when a report is asked for, but the third 6 in a row, without
    // a report, is silent.
    const Step steps[] = {
        { 2, false, { 122 } }, { 3, false, { 122 } }, { 6, false, { 121 } }, { 6, true, { 121 } }, { 6, false, {} },
        { 4, false, { 122 } }, { 5, false, { 123 } },
    };
    std::vector<int> busyValues;
    for (const Step& s : steps) {
        recorder->messages.clear();
        list->handleDatabaseStateChanged(db.get(), s.state, s.report);
        std::vector<int> interesting;
        // Other messages may come along, so only the three numbers under test are kept.
        for (const Message& m : recorder->messages)
            if (m.number >= 121 && m.number <= 123) {
                interesting.push_back(m.number);
                if (m.number == 122)
                    busyValues.push_back(m.value);
            }
        EXPECT_EQ(interesting, s.expected) << s.state;
    }
    // States 2, 3 and 4 all send message 122, told apart by its value: 0, 1 and 2 in that order.
    EXPECT_EQ(busyValues, (std::vector<int> { 0, 1, 2 }));
}

TEST_F(PresetListDatabase, AccessFollowsTheState)
{
    makeList();
    list->setSelectedFolder(folder("/Local/Bass"), false);
    list->applyPresetChange("Sub", ".z2i", 0, false);
    // Both must hold something first, or finding them empty further down would prove nothing.
    ASSERT_TRUE(list->getCurrentPresetID());
    ASSERT_FALSE(list->getRows().empty());
    // Written straight into the database's state, so the list gets no message and has to look at
    // the state when asked.
    db->impl().mState = 3;
    // State 3 gives the database to a caller that asks with 0, but not with 1 or 2. State 4
    // refuses 0 as well.
    EXPECT_EQ(list->getDatabase(0), db.get());
    EXPECT_EQ(list->getDatabase(1), nullptr);
    EXPECT_EQ(list->getDatabase(2), nullptr);
    db->impl().mState = 4;
    EXPECT_EQ(list->getDatabase(0), nullptr);
    // With no database to read, a refresh clears the rows and also forgets the current preset's
    // ID.
    list->refreshPresetList(false);
    EXPECT_TRUE(list->getRows().empty());
    EXPECT_FALSE(list->getCurrentPresetID());
    // Put back by hand, as it was changed by hand, so that the teardown meets a database in its
    // ready state.
    db->impl().mState = 6;
}

TEST_F(PresetListDatabase, FileEventsReachTheRows)
{
    makeList();
    list->setSelectedFolder(folder("/Local/Bass"), false);
    recorder->messages.clear();
    write(presets / "Local/Bass/Wobble.z2i", mainPreset("C"));
    // The event comes from the watched directory at some later time, hence the wait instead of a
    // direct check.
    ASSERT_TRUE(waitFor([&] { return hasRow("Wobble"); })) << "the new preset gets a row";
    EXPECT_GE(recorder->count(ModulePresetList::kMessagePresetChanged), 1);
    EXPECT_GE(recorder->count(ModulePresetList::kMessagePresetListChanged), 1);

    // The project's own save: through a temporary file, then the database told; the events change nothing.
    std::string error;
    const fs::path saved = presets / "Local/Bass/Saved.z2i";
    // Replacing the file and then calling addPreset is the order of the project's own save: the
    // database knows the new file before its events arrive.
    ASSERT_EQ(KT_FilesystemSupport::replaceFile(saved.string(), mainPreset("D"), error),
              KT_FilesystemSupport::ReplaceResult::replaced);
    const std::optional<int64_t> id = db->addPreset(saved.string(), 0, false);
    ASSERT_TRUE(id && *id > 0);
    // The mark acts as a tracer: if the event removed and added the preset again, the mark or the
    // ID would be lost.
    db->setFavouriteMark(*id, 2);
    // Taken after the save's own database writes, so only what the events cause is counted from
    // here on.
    const int64_t before = changes();
    recorder->messages.clear();
    // A sentinel file shows when the save's reports have gone through.
    write(presets / "Local/Keys/Sentinel.z2i", mainPreset("E"));
    // Nothing happening cannot be waited for. The sentinel is written after the save, so once it
    // is in the database the earlier events have been handled too.
    ASSERT_TRUE(waitFor([&] { return db->findPresetIDForFile((presets / "Local/Keys/Sentinel.z2i").string()); }));
    EXPECT_EQ(changes(), before + 1) << "only the sentinel was written";
    EXPECT_EQ(db->findPresetIDForFile(saved.string()), id);
    EXPECT_EQ(db->getFavouriteMark(*id), 2);
    EXPECT_EQ(recorder->count(ModulePresetList::kMessagePresetListChanged), 1) << "one batch, for the sentinel";

    // Another program saves through a temporary file of its own: re-read, marks kept.
    write(presets / "Local/Bass/Saved.z2i.tmp", mainPreset("Other"));
    // Renaming over the existing file changes its content with no call to addPreset, so here the
    // event alone must lead to the re-read.
    fs::rename(presets / "Local/Bass/Saved.z2i.tmp", saved);
    ASSERT_TRUE(waitFor([&] { return db->getMetaData(*id)->author == "Other"; }));
    EXPECT_EQ(db->getFavouriteMark(*id), 2);

    // A removed folder takes its rows with it.
    fs::remove_all(presets / "Local/Keys");
    // Two waits, because the preset leaves the database first and the folder tree is brought up to
    // date on its own.
    ASSERT_TRUE(waitFor([&] { return !db->findPresetID("Rhodes", ".z2i", "/Local/Keys"); }));
    ASSERT_TRUE(waitFor([&] { return !folder("/Local/Keys"); })) << "the tree follows";
}

// Follows the selection through three stages: the same search is still there, only an equal one is
// left, and none is left.
TEST_F(PresetListDatabase, TheSelectedSearchIsFoundAgain)
{
    const auto saved = db->getSavedSearches();
    ASSERT_TRUE(saved);
    const auto first = saved->addSearch("bass", {}, {}, std::nullopt, std::string("Bass"));
    ASSERT_TRUE(first);
    makeList();
    auto* searches = static_cast<SearchesFolder*>(list->getRootFolder()->find("Saved", false));
    list->setSelectedFolder(folder("/Saved/Bass"), false);

    // The same search after the lists were read again.
    list->handleSearchListChanged(db.get());
    EXPECT_EQ(list->getSelectedFolderPath(), "/Saved/Bass");
    EXPECT_EQ(recorder->count(ModulePresetList::kMessageSearchListsChanged), 1);

    // Gone, but an equal search under another name exists.
    const auto second = saved->addSearch("bass", {}, {}, std::nullopt, std::string("Low End"));
    ASSERT_TRUE(second);
    // The search was added behind the folder's back, so its children are built again before one of
    // them is selected.
    searches->rebuild();
    list->setSelectedFolder(folder("/Saved/Bass"), false);
    // The selected search is deleted by its ID. The list then matches by content, "bass" with no
    // filters, and lands on "Low End" despite the other name.
    saved->removeItem(first->ID);
    list->handleSearchListChanged(db.get());
    EXPECT_EQ(list->getSelectedFolderPath(), "/Saved/Low End");

    // Nothing like it: the "Local" folder.
    saved->removeItem(second->ID);
    list->handleSearchListChanged(db.get());
    EXPECT_EQ(list->getSelectedFolderPath(), "/Local");
}

TEST_F(PresetListDatabase, ConsolidationRewritesEachPresetOnceAndOnlyForThePresetsList)
{
    makeList();
    // "/Local/Bass" lies inside "/Local", so "Sub" is reached twice but may be rewritten only
    // once.
    list->consolidatePresets({ folder("/Local"), folder("/Local/Bass") });
    std::vector<int64_t> ids = list->rewritten;
    // The order of rewriting is not under test. The expected pair names "Sub" first, so the
    // comparison relies on its ID being smaller than that of "Rhodes".
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int64_t> { *db->findPresetID("Sub", ".z2i", "/Local/Bass"),
                                           *db->findPresetID("Rhodes", ".z2i", "/Local/Keys") }));
    list->rewritten.clear();
    list->consolidatePresets({});
    // A list for another module gets the same folder and must leave the presets alone.
    makeList("LFO");
    list->consolidatePresets({ folder("/Local") });
    EXPECT_TRUE(list->rewritten.empty());
}

TEST_F(PresetListTest, FileBatchesAskForWhatTheyTouched)
{
    auto list = makeFileList();
    // Runs one complete batch, from eventsBegin to eventsEnd, and returns how often the preset,
    // the list and the folders were announced as changed.
    const auto batch = [&](bool rescanAll, int kind, bool modified) {
        recorder->messages.clear();
        list->eventsBegin();
        if (modified)
            list->itemModified(boost::filesystem::path((presets / "Local/x.z2i").string()), kind);
        list->eventsEnd(rescanAll);
        return std::make_tuple(recorder->count(ModulePresetList::kMessagePresetChanged),
                               recorder->count(ModulePresetList::kMessagePresetListChanged),
                               recorder->count(ModulePresetList::kMessageFoldersChanged));
    };
    // A modified file asks for the preset alone, an empty batch for nothing, and a full rescan for
    // all three even though no item was reported.
    EXPECT_EQ(batch(false, 0, true), std::make_tuple(1, 0, 0));
    EXPECT_EQ(batch(false, 0, false), std::make_tuple(0, 0, 0));
    EXPECT_EQ(batch(true, 0, false), std::make_tuple(1, 1, 1));

    // Without a database a new directory is read from disk.
    fs::create_directories(presets / "Local/Fresh");
    list->eventsBegin();
    // The second argument is 1 for this directory, where the file above was reported with 0.
    list->itemCreated(boost::filesystem::path((presets / "Local/Fresh").string()), 1);
    list->eventsEnd(false);
    EXPECT_TRUE(list->getRootFolder()->findDBPathInPresets("/Local/Fresh", false));
}
