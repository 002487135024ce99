/*
 * Checks how searches shipped in a JSON file reach the user's saved searches. An opening that
 * rebuilds the tags database copies the file into its predefinedSearches table; entries whose id
 * is not yet in installedSearches of the main database then become saved searches. The first
 * fixture runs this whole path on an opened database, where each test writes its file before
 * calling reopen. The second calls the table builder directly on a bare database and feeds it
 * damaged files.
 */
#include "KT_PredefinedSearches.h"
#include "SearchFixture.h"

#include <random>

namespace {

using namespace kt_test;

// Joins the entries to a JSON document by hand and escapes nothing, so the given texts must hold
// no quotes or backslashes. The additional key "other" shows that unrelated content beside the
// list is accepted.
std::string entries(std::initializer_list<std::tuple<const char*, const char*, const char*>> list)
{
    std::string text = "{\"other\": 1, \"predefinedSearches\": [";
    bool first = true;
    for (const auto& [id, name, search] : list) {
        text += first ? "" : ",";
        text += std::string("{\"id\":\"") + id + "\",\"name\":\"" + name + "\",\"search\":\"" + search + "\"}";
        first = false;
    }
    return text + "]}";
}

class PredefinedSearches : public SearchDatabase {
protected:
    std::string searchesPath = home.path() + "/Scripts/Brindlesky" + KT_Presets::kPredefinedSearchesSuffix;

    void SetUp() override {} // each test writes its file before the first opening

    /** Writes the file and makes the tags database older than the definitions, so the next opening rebuilds it. */
    void ship(const std::string& text)
    {
        write(searchesPath, text);
        std::error_code ec;
        // The definitions get a time ten seconds ahead, since files written in quick succession
        // could otherwise carry the same time stamp and not count as newer.
        fs::last_write_time(tagsPath, fs::file_time_type::clock::now() + std::chrono::seconds(10), ec);
    }
    std::vector<std::string> savedNames()
    {
        std::vector<std::string> names;
        for (const auto& item : saved().getItems())
            names.push_back(item->name);
        return names;
    }
};

TEST_F(PredefinedSearches, WithoutAFileNothingIsCreated)
{
    // The capture has to start before the opening, because the message is written while the
    // database opens.
    LogCapture log;
    reopen();
    EXPECT_NE(log.take().find("No file @ '" + searchesPath + "' - Predefined Searches are not created."), std::string::npos);
    // The two tables live in different databases: the shipped list in the attached tagsDB, the
    // record of what was installed in the main one. Without a file neither is created.
    EXPECT_EQ(table("SELECT COUNT(*) FROM tagsDB.sqlite_master WHERE name='predefinedSearches';"), Rows({ "0" }));
    EXPECT_EQ(table("SELECT COUNT(*) FROM sqlite_master WHERE name='installedSearches';"), Rows({ "0" }));
    EXPECT_TRUE(saved().getItems().empty());
}

TEST_F(PredefinedSearches, EachIsInstalledOnceAndANewOneAfterARebuild)
{
    ship(entries({ { "keys", "All Keys", "#Keys:any" }, { "pads", "Pads", "pad" }, { "warm", "Warm Bass", "#Bass #Warm" } }));
    {
        LogCapture log;
        reopen();
        const std::string text = log.take();
        EXPECT_NE(text.find("Creating Predefined Searches from file '" + searchesPath + "':"), std::string::npos);
        // The log counts entries from 1, so pads, the second in the file, appears as number 2.
        EXPECT_NE(text.find("  2-id:'pads' name:'Pads' search:'pad'"), std::string::npos);
        EXPECT_NE(text.find("Creating Saved Search: 'keys'-'All Keys'-'#Keys:any'"), std::string::npos);
    }
    EXPECT_EQ(table("SELECT id, name, search FROM tagsDB.predefinedSearches;"),
              Rows({ "keys|All Keys|#Keys:any", "pads|Pads|pad", "warm|Warm Bass|#Bass #Warm" }));
    EXPECT_EQ(savedNames(), std::vector<std::string>({ "All Keys", "Pads", "Warm Bass" }));
    // The shipped text goes through the same reading as a typed line: #Keys:any becomes a whole
    // category, which is shown as #Keys:*.
    EXPECT_EQ(saved().getItems()[0]->toSearchText(db->getTagsDescription(), 1), "#Keys:*");

    reopen();
    EXPECT_EQ(savedNames(), std::vector<std::string>({ "All Keys", "Pads", "Warm Bass" })) << "nothing added twice";

    // A deleted one stays deleted, a renamed one renamed.
    saved().removeItem(saved().getItems()[1]->ID);
    // The list is sorted by name, so index 1 above was Pads, and index 0 is All Keys. No message
    // box is needed here because the new name is valid.
    saved().renameItem({}, saved().getItems()[0], "Mine");
    reopen();
    EXPECT_EQ(savedNames(), std::vector<std::string>({ "Mine", "Warm Bass" }));

    // A fourth id after a rebuild: exactly that one, under an ID no stored search has.
    ship(entries({ { "keys", "All Keys", "#Keys:any" }, { "pads", "Pads", "pad" }, { "warm", "Warm Bass", "#Bass #Warm" },
                   { "lead", "Leads", "lead" } }));
    reopen();
    EXPECT_EQ(savedNames(), std::vector<std::string>({ "Leads", "Mine", "Warm Bass" }));
    // The first three searches got the IDs 0, 1 and 2. Deleting Pads freed 1, and Leads takes it
    // as the lowest free number.
    EXPECT_EQ(table("SELECT ID, name FROM main.savedSearches ORDER BY ID;"), Rows({ "0|Mine", "1|Leads", "2|Warm Bass" }));
    // The id pads stays recorded although its search was deleted. That record is what keeps the
    // search from coming back at the next opening.
    EXPECT_EQ(table("SELECT id FROM main.installedSearches;"), Rows({ "keys", "pads", "warm", "lead" }));
}

TEST_F(PredefinedSearches, OneThatCouldNotBeStoredIsTriedAgain)
{
    ship(entries({ { "a", "A", "a" }, { "b", "Broken", "b" } }));
    reopen();
    // Emptying both tables makes both searches count as not installed. The trigger then refuses
    // the row named Broken and lets A through. It is stored in the database file, so it still acts
    // after the reopening that follows.
    KT_Sqlite::execute(db->getSqliteDatabase(), "DELETE FROM main.savedSearches; DELETE FROM main.installedSearches;"
                                                "CREATE TRIGGER refuse BEFORE INSERT ON savedSearches WHEN "
                                                "NEW.name='Broken' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    reopen();
    EXPECT_EQ(savedNames(), std::vector<std::string>({ "A" }));
    // Just the search that was really stored is recorded. If b were recorded too, dropping the
    // trigger would not help and the last opening would skip it.
    EXPECT_EQ(table("SELECT id FROM main.installedSearches;"), Rows({ "a" }));
    KT_Sqlite::execute(db->getSqliteDatabase(), "DROP TRIGGER refuse;");
    reopen();
    EXPECT_EQ(savedNames(), std::vector<std::string>({ "A", "Broken" }));
}

// ---------------------------------------------------------------------------------------------------------------
// Damaged files

class DamagedPredefinedSearches : public testing::Test {
protected:
    // The order of these members matters: path and tags are built from home, and in reverse order
    // the database is closed before the folder object goes.
    TempHome home;
    std::string path = home.path() + "/P_PredefinedSearches.json";
    KT_Sqlite::Database tags { home.path() + "/tags.db" };

    DamagedPredefinedSearches()
    {
        // Hundreds of rebuilds of one table: no waiting for the disk.
        KT_Sqlite::setSynchronous(tags, 0);
        KT_Sqlite::setJournalMode(tags, KT_Sqlite::kJournalMemory);
    }

    Rows build(const std::string& text)
    {
        // The stream is a temporary, so the text is flushed and the file closed at the end of this
        // statement, before it is read.
        std::ofstream(path, std::ios::binary) << text;
        EXPECT_NO_THROW(KT_Presets::createPredefinedSearches(tags, path)) << text;
        Rows result;
        // Preparing this needs the table to exist, so even a file that cannot be read must leave
        // an empty table behind. Each call has to replace the old rows, or results of an earlier
        // text would show up here.
        KT_Sqlite::Statement rows(tags, "SELECT id, name, search FROM predefinedSearches;");
        while (rows.step() == KT_Sqlite::kRow)
            result.push_back(rows.getString(0) + "|" + rows.getString(1) + "|" + rows.getString(2));
        return result;
    }
};

TEST_F(DamagedPredefinedSearches, DamageIsLoggedAndTheGoodEntriesStay)
{
    struct Case {
        std::string text;
        Rows rows;
    };
    const std::string good = "{\"id\":\"g\",\"name\":\"G\",\"search\":\"x\"}";
    // Damage inside one entry costs that entry: wrong types and a missing name are skipped and the
    // good one remains. Damage to the JSON itself costs everything, so the text cut short loses
    // even the complete entry before the cut. Equal ids are not merged at this stage. The binary
    // text needs its explicit length because it starts with a zero byte, and the deeply nested one
    // must not exhaust the stack.
    const Case cases[] = {
        { "", {} },
        { "{", {} },
        { "[]", {} },
        { "\"text\"", {} },
        { "{}", {} },
        { "{\"predefinedSearches\": 5}", {} },
        { "{\"predefinedSearches\": {\"id\":\"a\"}}", {} },
        { "{\"predefinedSearches\": [1, null, [], " + good + "]}", { "g|G|x" } },
        { "{\"predefinedSearches\": [{\"id\":1,\"name\":\"N\",\"search\":\"s\"}, " + good + "]}", { "g|G|x" } },
        { "{\"predefinedSearches\": [{\"id\":\"a\",\"search\":\"s\"}, " + good + "]}", { "g|G|x" } },
        { "{\"predefinedSearches\": [" + good + ", {\"id\":\"b\",\"name\":\"B\",\"search\":", {} }, // cut short
        { "{\"predefinedSearches\": [" + good + "," + good + "]}", { "g|G|x", "g|G|x" } },
        { std::string("\x00\xff\xfe{", 4), {} },
        { std::string(100000, '[') + std::string(100000, ']'), {} },
    };
    for (const Case& c : cases) {
        LogCapture log;
        // The message shows at most 80 characters, as the nested case is 200000 long.
        EXPECT_EQ(build(c.text), c.rows) << c.text.substr(0, 80);
    }
    // A folder in the file's place is read as a damaged file.
    fs::remove(path);
    // The file of the last case had to be removed first, since no folder can be created under a
    // name that is taken. The builder is called directly from here because build would try to
    // write the file.
    fs::create_directories(path);
    LogCapture log;
    EXPECT_NO_THROW(KT_Presets::createPredefinedSearches(tags, path));
    EXPECT_NE(log.take().find("ERROR: Predefined Searches file"), std::string::npos);
}

TEST_F(DamagedPredefinedSearches, RandomlyDamagedFilesNeverThrow)
{
    const std::string valid = entries({ { "keys", "All Keys", "#Keys:any" }, { "pads", "Pads", "pad" } });
    // The fixed seed repeats the same damage in every run, so a failure can be reproduced.
    std::mt19937 random(1214);
    LogCapture log;
    for (int round = 0; round < 300; ++round) {
        std::string text = valid;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // The position is drawn anew for each change because the length may have changed. An
            // erase reaching past the end is cut off there by std::string.
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
            case 0: text[at] = static_cast<char>(random() % 256); break;
            case 1: text.erase(at, 1 + random() % 8); break;
            default: text.insert(at, 1, "{}[]\",:"[random() % 7]); break;
            }
            // An erase can take the last character, and the next change would then divide by a
            // size of zero.
            if (text.empty())
                text = "x";
        }
        const Rows rows = build(text);
        // The undamaged text has two entries; damage may lose some but must not produce more.
        EXPECT_LE(rows.size(), 2u);
    }
}

} // namespace
