/*
 * Runs the search history and the saved searches on a real database file. Each list keeps its
 * items in memory and its rows in a table of the main database, so the tests change the list and
 * then compare both sides. Changes made directly by SQL become visible in memory after a load or
 * reload. The fixture replaces the clock of both lists, which makes creation times predictable,
 * and registers a delegate that counts notifications. The last tests put damaged rows and a
 * foreign table layout in place of good data.
 */
#include "SearchFixture.h"

#include <random>

namespace {

using namespace kt_test;
using KT_Presets::SearchItem;
using KT_Presets::SearchList;

// Adds a count of item changes to what the base class records; changes of a whole list are counted
// there.
class ListeningDelegate : public RecordingDelegate {
public:
    void handleSearchItemChanged(Database*) override { ++itemChanges; }
    int itemChanges = 0;
};

class SearchLists : public SearchDatabase {
protected:
    ListeningDelegate delegate;
    int64_t clock = 1000;

    void SetUp() override
    {
        // The base class opens the database, so this has to come first: the lists and the delegate
        // registration below need it.
        SearchDatabase::SetUp();
        useClock();
        db->addDelegate(&delegate);
    }
    // The delegate is a member of this class and is destroyed before db, which belongs to the base
    // class. Without this call the database would be left with a dangling pointer.
    void TearDown() override { db->removeDelegate(&delegate); }
    void useClock()
    {
        // The function reads the member at every call, so a test moves the time by assigning to
        // clock.
        history().setClock([this] { return clock; });
        saved().setClock([this] { return clock; });
    }
    static std::vector<std::string> names(const SearchList& list)
    {
        std::vector<std::string> result;
        // History entries usually have no name, so their free text stands in for it.
        for (const auto& item : list.getItems())
            result.push_back(item->name.empty() ? item->searchString : item->name);
        return result;
    }
    static IDs ids(const SearchList& list)
    {
        IDs result;
        for (const auto& item : list.getItems())
            result.push_back(item->ID);
        return result;
    }
};

TEST_F(SearchLists, TheTablesAndTheirRows)
{
    // SQLite keeps the text of the CREATE statement, so this comparison pins the columns, their
    // order and even the spacing. Tests below insert rows without naming columns and depend on
    // that order.
    EXPECT_EQ(table("SELECT sql FROM sqlite_master WHERE name IN ('searchHistory', 'savedSearches') ORDER BY name;"),
              Rows({ "CREATE TABLE savedSearches(ID INTEGER PRIMARY KEY NOT NULL,created INT NOT NULL,name TEXT,"
                     "searchString TEXT,searchPath TEXT,tagsIncluded TEXT,tagsExcluded TEXT,allInGroup TEXT,userInput TEXT)",
                     "CREATE TABLE searchHistory(ID INTEGER PRIMARY KEY NOT NULL,created INT NOT NULL,name TEXT,"
                     "searchString TEXT,searchPath TEXT,tagsIncluded TEXT,tagsExcluded TEXT,allInGroup TEXT,userInput TEXT)" }));
    EXPECT_EQ(history().getFolderName(), "Search History");
    EXPECT_EQ(saved().getFolderName(), "Saved Searches");
    EXPECT_EQ(history().getMenuItemNames(), std::vector<std::string>({ "Clear" }));
    EXPECT_TRUE(saved().getMenuItemNames().empty());

    // Empty texts and lists are NULL, the typed line always a text.
    ASSERT_TRUE(saved().addSearch("", {}, {}));
    // IDs follow the definition file of this database, not the hand-made vocabulary: Keys is
    // category 3 here and 4 there. The line is stored split up, with "pad" as the free text and 3
    // as the whole category, next to the line as typed.
    ASSERT_TRUE(saved().addSearch("pad #Keys:any", { 20001, 20002 }, {}, std::string("/User*"), std::string("Pads")));
    EXPECT_EQ(table("SELECT * FROM main.savedSearches ORDER BY ID;"),
              Rows({ "0|1000|NULL|NULL|NULL|NULL|NULL|NULL|", "1|1000|Pads|pad|NULL|20001,20002|NULL|3|pad #Keys:any" }))
        << "the search path given is not stored";
}

TEST_F(SearchLists, IDsAreTheLowestFreeNumbers)
{
    EXPECT_EQ(saved().nextFreeID(), 0);
    for (const char* text : { "a", "b", "c", "d" })
        ASSERT_TRUE(saved().addSearch(text, {}, {}, {}, std::string(text)));
    // The IDs were 0 to 3. Removing 2 opens a gap, and the next free ID is 2 rather than 4.
    saved().removeItem(2);
    EXPECT_EQ(ids(saved()), IDs({ 0, 1, 3 }));
    EXPECT_EQ(saved().nextFreeID(), 2);
    EXPECT_EQ(table("SELECT ID FROM main.savedSearches ORDER BY ID;"), Rows({ "0", "1", "3" }));
    saved().removeItem(42); // unknown: nothing happens
    EXPECT_EQ(ids(saved()), IDs({ 0, 1, 3 }));
}

TEST_F(SearchLists, TheHistoryKeepsTenDropsEmptySearchesAndItsNewestTwins)
{
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(history().addSearch("s" + std::to_string(i), {}, {}));
    // The ten entries above all carry the time 1000. The eleventh is newer, so the list can drop
    // one of them, and the entry with ID 0 goes.
    clock = 1001;
    ASSERT_TRUE(history().addSearch("later", {}, {}));
    EXPECT_EQ(history().getItems().size(), 10u);
    EXPECT_EQ(history().getItems().front()->searchString, "later") << "newest first";
    EXPECT_EQ(table("SELECT COUNT(*) FROM main.searchHistory;"), Rows({ "10" }));
    EXPECT_FALSE(history().findItem(0)) << "the oldest, first in list order among equals";

    // Within one second nothing can go.
    history().clear();
    // All eleven carry 1001. None is older than the newest, so none is dropped and the list stays
    // above its limit of ten.
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(history().addSearch("burst" + std::to_string(i), {}, {}));
    EXPECT_EQ(history().getItems().size(), 11u);

    history().clear();
    ASSERT_TRUE(history().addSearch("", {}, {}));
    ASSERT_TRUE(history().addSearch("a", {}, {}));
    // The returned entry must still be in the list for the caller to use, so the clean-up of empty
    // searches spares the one just added.
    const auto fresh = history().addSearch("", {}, {});
    ASSERT_TRUE(fresh);
    EXPECT_EQ(names(history()), std::vector<std::string>({ "a", "" }));
    EXPECT_EQ(history().findItem(fresh->ID), fresh) << "only the other empty searches go";

    // Loading a history whose newest search has older twins removes them and tells once.
    history().clear();
    // Written past the list, so the rows are seen at the next load. Three of them are equal: ID 1
    // with the time 30 is the newest and stays, 0 and 2 are deleted from memory and table. ID 3 is
    // a different search and is kept.
    KT_Sqlite::execute(db->getSqliteDatabase(),
                       "INSERT INTO main.searchHistory(ID, created, searchString, userInput) VALUES (0, 10, 'pad', 'pad'),"
                       " (1, 30, 'pad', 'pad'), (2, 20, 'pad', 'pad'), (3, 15, 'other', 'other');");
    const int before = delegate.searchListChanges;
    history().load();
    EXPECT_EQ(ids(history()), IDs({ 1, 3 }));
    EXPECT_EQ(table("SELECT ID FROM main.searchHistory ORDER BY ID;"), Rows({ "1", "3" }));
    // Two rows were removed, yet the load sends a single notification.
    EXPECT_EQ(delegate.searchListChanges - before, 1);
    history().load();
    EXPECT_EQ(delegate.searchListChanges - before, 2) << "a load without twins tells too";
}

TEST_F(SearchLists, SavedSearchesSortByBytesAfterChangesAndWithoutCaseAfterALoad)
{
    ASSERT_TRUE(saved().addSearch("x", {}, {}, {}, std::string("apple")));
    ASSERT_TRUE(saved().addSearch("y", {}, {}, {}, std::string("Banana")));
    // In byte order capital letters come before small ones, so Banana precedes apple. Loading
    // sorts without regard to case and turns the two around. Code that picks entries by position
    // must know which of the two happened last.
    EXPECT_EQ(names(saved()), std::vector<std::string>({ "Banana", "apple" }));
    saved().load();
    EXPECT_EQ(names(saved()), std::vector<std::string>({ "apple", "Banana" }));
}

TEST_F(SearchLists, RenamingUpdatingRemovingAndClearing)
{
    const auto item = saved().addSearch("pad", {}, {}, {}, std::string("Pads"));
    ASSERT_TRUE(item);
    struct Shown {
        std::string title, text;
        int buttons = 0, style = 0;
    };
    std::vector<Shown> shown;
    // Stands in for the real message box and records what would have been shown.
    const KT_Presets::MessageBoxCallback box = [&](const std::string& title, const std::string& text, int buttons,
                                                   int style) { shown.push_back({ title, text, buttons, style }); };
    // A refused name leaves the item unchanged and gives exactly one message; the list is emptied
    // after each round so that the count starts again at zero.
    for (const char* bad : { "A/B", "a:b" }) {
        saved().renameItem(box, item, bad);
        ASSERT_EQ(shown.size(), 1u) << bad;
        EXPECT_EQ(shown[0].title, "Renaming folder failed!");
        EXPECT_EQ(shown[0].text, std::string("The name '") + bad + "' can't be used.");
        EXPECT_EQ(shown[0].buttons, 1);
        EXPECT_EQ(shown[0].style, 4);
        EXPECT_EQ(item->name, "Pads");
        shown.clear();
    }
    // The translation returns a text that still contains the placeholder, and the name is filled
    // in afterwards. A translated text therefore has to keep {searchName} as it stands.
    saved().renameItem(box, item, "a?b", [](const std::string&) { return std::string("Name '{searchName}' unusable."); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Name 'a?b' unusable.") << "the translated text gets the name";
    EXPECT_EQ(table("SELECT name FROM main.savedSearches;"), Rows({ "Pads" }));

    // Without an item the call does nothing, even with a valid name and a message box at hand.
    saved().renameItem(box, nullptr, "Valid");
    saved().renameItem(box, item, "Soft");
    EXPECT_EQ(item->name, "Soft");
    EXPECT_EQ(table("SELECT name FROM main.savedSearches;"), Rows({ "Soft" }));

    const int items = delegate.itemChanges;
    // Reads the new line into the existing item and writes its row, with one notification. Warm
    // has the ID 50000 here because Character is category 5 in the definition file.
    EXPECT_TRUE(saved().updateSearch(item, "lead #Character:Warm", {}, {}));
    EXPECT_EQ(delegate.itemChanges - items, 1);
    EXPECT_EQ(table("SELECT searchString, tagsIncluded, userInput FROM main.savedSearches;"),
              Rows({ "lead|50000|lead #Character:Warm" }));

    const auto twin = saved().addSearch("lead #Character:Warm", {}, {}, {}, std::string("Twin"));
    // An item is not its own match: asked for either of the two, the search returns the other.
    EXPECT_EQ(saved().findEqualSearch(*twin), item);
    EXPECT_EQ(saved().findEqualSearch(*item), twin);
    // Puts an empty search into the list, so that the check below fails to match although an equal
    // one is stored.
    EXPECT_FALSE(saved().addSearch("", {}, {}) == nullptr);
    SearchItem empty;
    empty.ID = 99;
    EXPECT_FALSE(saved().findEqualSearch(empty)) << "empty searches match nothing";

    // The return value tells whether the menu entry was recognised. An unknown text gives false,
    // and Clear empties both the list and its table.
    EXPECT_FALSE(history().handleFolderMenuItem("Other"));
    ASSERT_TRUE(history().addSearch("h", {}, {}));
    EXPECT_TRUE(history().handleFolderMenuItem("Clear"));
    EXPECT_TRUE(history().getItems().empty());
    EXPECT_EQ(table("SELECT COUNT(*) FROM main.searchHistory;"), Rows({ "0" }));
    EXPECT_TRUE(saved().handleFolderMenuItem("Clear")) << "answered on saved searches too";
    EXPECT_TRUE(saved().getItems().empty());
    EXPECT_EQ(table("SELECT COUNT(*) FROM main.savedSearches;"), Rows({ "0" }));
}

TEST_F(SearchLists, TheListsLiveInTheDatabaseFileAcrossOpenings)
{
    ASSERT_TRUE(history().addSearch("first", {}, {}));
    ASSERT_TRUE(saved().addSearch("kept #Keys:any", {}, {}, {}, std::string("Kept")));
    reopen();
    ASSERT_EQ(history().getItems().size(), 1u);
    EXPECT_EQ(history().getItems()[0]->searchString, "first");
    ASSERT_EQ(saved().getItems().size(), 1u);
    // The category is stored as a number and shown by name through the tag description of the
    // newly opened database.
    EXPECT_EQ(saved().getItems()[0]->toSearchText(db->getTagsDescription(), 1), "kept #Keys:*");

    // Reloading picks up what another process wrote.
    KT_Sqlite::Database other(dbPath);
    // A second connection to the same file plays the other process. The list in memory learns of
    // the new row through the reload.
    KT_Sqlite::execute(other, "INSERT INTO main.searchHistory(ID, created, searchString, userInput) VALUES(5, 1, 'x', 'x');");
    db->reloadSearchLists();
    EXPECT_EQ(history().getItems().size(), 2u);
}

// ---------------------------------------------------------------------------------------------------------------
// Damaged tables

TEST_F(SearchLists, ARowWithADamagedTagListIsSkippedAndTheRestStays)
{
    // The rows 1, 2 and 3 each break a different list column: an empty piece, no digits, and a
    // number too large for 64 bits. Row 5 has wrong types that can still be converted, and row 4
    // has NULL wherever the table allows it.
    KT_Sqlite::execute(db->getSqliteDatabase(),
                       "INSERT INTO main.savedSearches VALUES"
                       "(0, 1, 'good', 'a', NULL, '20001', NULL, '3', 'a'),"
                       "(1, 1, 'bad list', 'b', NULL, '1,,2', NULL, NULL, 'b'),"
                       "(2, 1, 'no digits', 'c', NULL, NULL, 'x', NULL, 'c'),"
                       "(3, 1, 'too long', 'd', NULL, NULL, NULL, '99999999999999999999', 'd'),"
                       "(4, 2, 'nulls', NULL, NULL, NULL, NULL, NULL, NULL),"
                       "(5, 'text', 'typed wrong', x'00ff', 7, ' 5 , 6', NULL, NULL, 3),"
                       "(6, 1, 'last', 'z', NULL, NULL, NULL, NULL, 'z');");
    LogCapture log;
    saved().load();
    const std::string text = log.take();
    EXPECT_EQ(names(saved()), std::vector<std::string>({ "good", "last", "nulls", "typed wrong" }));
    EXPECT_NE(text.find("ERROR: skipping stored search 1 of main.savedSearches"), std::string::npos) << text;
    const auto typed = saved().findItem(5);
    ASSERT_TRUE(typed);
    // The text " 5 , 6" is readable because white space before a number and anything after its
    // digits are passed over.
    EXPECT_EQ(typed->tagsIncluded, IDs({ 5, 6 }));
    // SQLite keeps the word in the INT column and returns 0 when it is read as a number.
    EXPECT_EQ(typed->created, 0);
    // In memory 1, 2 and 3 look free, but their rows still exist. Giving out one of them would
    // violate the primary key on insertion, so the search for a free ID must count them as taken.
    EXPECT_EQ(saved().nextFreeID(), 7) << "the skipped rows keep their IDs";
}

TEST_F(SearchLists, RandomDamageInTheTablesNeverStopsTheLists)
{
    std::mt19937 random(20261214);
    // Digits, commas, signs, blanks and quotes give a mix of lists that parse, lists that parse in
    // part and lists that raise an error.
    const std::string alphabet = "0123456789,-+ x\t'\"";
    const auto randomText = [&] {
        std::string text;
        const int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        return text;
    };
    // The search path is fixed to NULL, so parameter 5 is the list of included tags, followed by
    // the excluded tags, the whole categories and the typed line.
    KT_Sqlite::Statement insert(db->getSqliteDatabase(),
                                "INSERT INTO main.searchHistory VALUES(?, ?, ?, ?, NULL, ?, ?, ?, ?);");
    for (int i = 0; i < 300; ++i) {
        insert.bind(1, i);
        // With 50 possible times for 300 rows many entries share one, which exercises the ordering
        // among equals.
        insert.bind(2, static_cast<int64_t>(random() % 50));
        insert.bind(3, randomText());
        insert.bind(4, randomText());
        insert.bind(5, randomText());
        insert.bind(6, randomText());
        insert.bind(7, randomText());
        insert.bind(8, randomText());
        insert.stepDone();
        // A stepped statement has to be reset before SQLite accepts new values for it.
        insert.reset();
    }
    LogCapture log;
    EXPECT_NO_THROW(history().load());
    for (const auto& item : history().getItems()) {
        // What loaded reads back: the lists are written again as they were read.
        KT_Sqlite::Statement row(db->getSqliteDatabase(), "SELECT tagsIncluded FROM main.searchHistory WHERE ID=?;");
        row.bind(1, item->ID);
        // An entry held in memory must still have its row, whatever the load removed.
        ASSERT_EQ(row.step(), KT_Sqlite::kRow);
        EXPECT_EQ(KT_Presets::splitTagIDs(row.getString(0)), item->tagsIncluded);
    }
    // The lists keep working on what was left.
    EXPECT_TRUE(history().addSearch("after", {}, {}));
    EXPECT_NO_THROW(history().load());
}

TEST_F(SearchLists, ATableOfAnotherLayoutIsReportedAndLeftAlone)
{
    KT_Sqlite::execute(db->getSqliteDatabase(), "DROP TABLE main.searchHistory; CREATE TABLE main.searchHistory(x INT);");
    // The message goes to the error stream, so it is caught there and not with LogCapture.
    testing::internal::CaptureStderr();
    history().load();
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("sqlite error:"), std::string::npos) << text;
    // Loading reports the wrong layout and returns, whereas adding passes the exception on. Code
    // that adds a search has to be ready for it.
    EXPECT_THROW(history().addSearch("a", {}, {}), KT_Sqlite::sqlite_exception) << "preparing fails to the caller";
}

} // namespace
