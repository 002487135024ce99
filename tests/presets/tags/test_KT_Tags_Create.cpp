/*
 * Tests when KT_Tags::updateDatabase makes, keeps, rebuilds or refuses to build a tags database,
 * and which rows a build writes. Most tests write a definition and a mapping file through the
 * fixture, shift file times with age(), call the update and then compare either the raw bytes of
 * the database or rows read back by SQL. Equal bytes stand for a file that was kept. The outcome
 * hangs on whether the mapping exists, which file is newer and whether the stored vocabulary
 * matches, so the order of writing and ageing matters in each test.
 */
#include "TagsFixture.h"

#include <cstdio>
#include <optional>

namespace {

using Rows = std::vector<std::string>;
using kt_test::TagsFixture;

// Within a quoted list a colon opens a sub-category, a slash adds an alternative name and a line
// break may follow a comma. With a mapping this text builds six groups: Favourites, Categories,
// Bass, Lead, Features and Character.
const char* const kDefinitions = "Favourites: 10\n"
                                 "Categories:\n"
                                 "'Bass/Basses: Synth Bass, Sub Bass/Deep,\n"
                                 " Lead: Mono, Poly'\n"
                                 "Features:\n"
                                 "'Arp/Arpeggio, Gate'\n"
                                 "Character:\n"
                                 "'Warm, Cold, Bright, Dark'\n";

// Nothing but the tags database itself may be left in the folder after an update.
std::vector<std::string> leftovers(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Only names with these two marks are reported, so the definition and mapping files beside
        // the database don't count.
        if (name.find(".tmp-") != std::string::npos || name.find("-journal") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

class TagsCreation : public TagsFixture {};

TEST_F(TagsCreation, WithoutMappingAndDatabaseOnlyTheFavouritesAreMade)
{
    const auto before = std::chrono::system_clock::now();
    EXPECT_TRUE(build(kDefinitions));
    // With no mapping file the quoted lists and the count of 10 have no effect: there is one group
    // of mode 2 with the marks 0 and 1.
    EXPECT_EQ(rows("SELECT tagGroupID, name, mode, parentID, alt FROM tagGroups;"), Rows({ "0|Favourites|2|NULL|NULL" }));
    EXPECT_EQ(rows("SELECT tagID, name, tagGroupID, alt FROM tags ORDER BY tagID;"),
              Rows({ "0|Junk|0|NULL", "1|Favourite 1|0|1" }));
    EXPECT_EQ(rows("SELECT version, product, displaysGroups, NKSKind, NKSVersion FROM tagGlobals;"),
              Rows({ "1|Brindlesky|1|1|0" }));
    const int64_t creation = std::stoll(rows("SELECT creation FROM tagGlobals;").at(0));
    // Cutting to whole seconds rounds the start down, so a creation time stored in the same second
    // still passes the lower bound. The upper bound leaves a minute for a slow run.
    const int64_t start = std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch()).count();
    EXPECT_GE(creation, start);
    EXPECT_LE(creation, start + 60);
    EXPECT_TRUE(leftovers(folder).empty());
}

TEST_F(TagsCreation, WithoutMappingAnExistingDatabaseIsKept)
{
    ASSERT_TRUE(build(kDefinitions));
    const std::string bytes = read(tagsPath);
    // The database is now an hour older than the definitions, which also gain a group. Only the
    // absent mapping is left as a reason to keep the file.
    age(tagsPath, -3600);
    write(definitionPath, std::string(kDefinitions) + "Mood:\n'Dark'\n");
    EXPECT_TRUE(KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath));
    EXPECT_EQ(read(tagsPath), bytes);
}

TEST_F(TagsCreation, ADatabaseNewerThanItsDefinitionsIsKeptWhateverTheMappingsAge)
{
    // The mapping has to exist before the first build, otherwise the database would hold the
    // favourites alone.
    write(mappingPath, "Synth\nNKSVersion=1.5\n");
    ASSERT_TRUE(build(kDefinitions));
    const std::string bytes = read(tagsPath);
    // Ageing the definitions makes the database the newer of the two without touching its bytes.
    // The mapping is then changed and set an hour ahead, to show that its time and content don't
    // cause a rebuild.
    age(definitionPath, -3600);
    write(mappingPath, "FX\nNKSVersion=2.0\n");
    age(mappingPath, 3600);
    EXPECT_TRUE(KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath));
    EXPECT_EQ(read(tagsPath), bytes);

    // Without its definition file an existing database is kept too.
    std::filesystem::remove(definitionPath);
    EXPECT_TRUE(KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath));
    EXPECT_EQ(read(tagsPath), bytes);
}

TEST_F(TagsCreation, ADatabaseOlderThanItsDefinitionsIsRebuilt)
{
    write(mappingPath, "Synth\nNKSVersion=1.5\n");
    ASSERT_TRUE(build(kDefinitions));
    age(tagsPath, -3600);
    write(definitionPath, "Favourites: 3\nMood:\n'Dark, Light'\n");
    EXPECT_TRUE(KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath));
    EXPECT_EQ(rows("SELECT tagGroupID, name FROM tagGroups ORDER BY tagGroupID;"), Rows({ "0|Favourites", "1|Mood" }));
    // Tag numbers start at the group number times 10000, so the tags of group 1 are 10000 and
    // 10001. The groups of the first build are gone, as the file is replaced and not added to.
    EXPECT_EQ(rows("SELECT tagID, name FROM tags WHERE tagGroupID = 1 ORDER BY tagID;"),
              Rows({ "10000|Dark", "10001|Light" }));
    EXPECT_TRUE(leftovers(folder).empty());
}

// The file's name is the same for every skin of the product: a database newer than the definitions it is
// opened with, but built from other ones (a skin without definitions, another vocabulary, another favourites
// count, hidden categories), is rebuilt; the same vocabulary written again keeps the file as it is.
TEST_F(TagsCreation, ANewerDatabaseOfAnotherVocabularyIsRebuilt)
{
    const std::string mapping = "FX\nNKSVersion=1.5\n";
    const std::string body = "Categories:\n'Echo: Tape, Digital'\nFeatures:\n'Freeze'\nCharacter:\n'Dark, Wide'\n";
    struct Case {
        const char* name;
        std::optional<std::string> before; // none: a skin without definitions or mapping
        std::string after;
        bool rebuilt;
    };
    // The string arithmetic depends on the exact text of body. Its last six characters are "Wide'"
    // and the line break, which the renamed tag case replaces with "Broad'" and a line break. Its
    // first eleven are "Categories:", which the hidden case replaces with "CategoriesHidden:".
    const Case cases[] = {
        { "a skin without definitions", std::nullopt, "Favourites: 4\n" + body, true },
        { "another vocabulary", "Favourites: 4\nMood:\n'Dark'\n", "Favourites: 4\n" + body, true },
        { "more favourites", "Favourites: 2\n" + body, "Favourites: 4\n" + body, true },
        { "a renamed tag", "Favourites: 4\n" + body, "Favourites: 4\n" + body.substr(0, body.size() - 6) + "Broad'\n",
          true },
        { "hidden categories", "Favourites: 4\nCategoriesHidden:" + body.substr(11), "Favourites: 4\n" + body, true },
        { "the same vocabulary", "Favourites: 4\n" + body, "Favourites: 4\n" + body, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three files go before each case, so that no database or mapping from the case before
        // decides the outcome.
        for (const std::string& path : { tagsPath, definitionPath, mappingPath })
            std::filesystem::remove(path);
        if (c.before)
            ASSERT_TRUE(build(*c.before, &mapping));
        else
            ASSERT_TRUE(KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath));
        const std::string bytes = read(tagsPath);
        write(definitionPath, c.after);
        write(mappingPath, mapping);
        // By file time alone the database would now be kept, so a rebuild can come only from
        // comparing its content with the definitions.
        age(definitionPath, -3600);

        ASSERT_TRUE(KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath));
        if (!c.rebuilt) {
            EXPECT_EQ(read(tagsPath), bytes);
            continue;
        }
        const Rows groups = rows("SELECT tagGroupID, name, mode, parentID, alt FROM tagGroups ORDER BY tagGroupID;");
        const Rows tags = rows("SELECT tagID, name, tagGroupID, alt FROM tags ORDER BY tagID;");
        // The creation time is left out of the query because the second build below runs at a
        // later moment and may store another value.
        const Rows settings = rows("SELECT displaysGroups, NKSKind, NKSVersion FROM tagGlobals;");
        EXPECT_TRUE(leftovers(folder).empty());
        // What a build from nothing gives.
        std::filesystem::remove(tagsPath);
        ASSERT_TRUE(KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath));
        EXPECT_EQ(groups, rows("SELECT tagGroupID, name, mode, parentID, alt FROM tagGroups ORDER BY tagGroupID;"));
        EXPECT_EQ(tags, rows("SELECT tagID, name, tagGroupID, alt FROM tags ORDER BY tagID;"));
        EXPECT_EQ(settings, rows("SELECT displaysGroups, NKSKind, NKSVersion FROM tagGlobals;"));
    }
}

// A tags database that is no database (cut short, overwritten) is built again, however new it is.
TEST_F(TagsCreation, ADamagedNewerDatabaseIsRebuilt)
{
    const std::string mapping = "FX\nNKSVersion=1.5\n";
    ASSERT_TRUE(build(kDefinitions, &mapping));
    const std::string whole = read(tagsPath);
    // The first text is just the 100 byte header of an SQLite file without the pages behind it,
    // the second has no valid header, and the third is an empty file, which SQLite opens as a
    // database without tables.
    for (const std::string& damaged : { whole.substr(0, 100), std::string(4096, 'x'), std::string() }) {
        write(tagsPath, damaged);
        age(definitionPath, -3600);
        LogCapture log;
        ASSERT_TRUE(KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath));
        // Six groups prove that the definitions were read again, as a build of the favourites
        // alone gives one.
        EXPECT_EQ(rows("SELECT count(*) FROM tagGroups;"), Rows({ "6" }));
    }
}

TEST_F(TagsCreation, AMappingWithoutDefinitionFileGivesTheFavourites)
{
    write(mappingPath, "Synth\nNKSVersion=1.5\n");
    EXPECT_TRUE(KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath));
    EXPECT_EQ(rows("SELECT tagID, name FROM tags ORDER BY tagID;"), Rows({ "0|Junk", "1|Favourite 1" }));
    EXPECT_EQ(rows("SELECT mode FROM tagGroups;"), Rows({ "2" }));
}

TEST_F(TagsCreation, DefinitionsAreNumberedInFileOrder)
{
    const std::string mapping = "Synth\nNKSVersion=1.5\n";
    ASSERT_TRUE(build(kDefinitions, &mapping));
    // Sub-categories are numbered in the same sequence as the main groups and point to their
    // parent, here group 1. Character is the one group with mode 1.
    EXPECT_EQ(rows("SELECT tagGroupID, name, mode, parentID, alt FROM tagGroups ORDER BY tagGroupID;"),
              Rows({ "0|Favourites|0|NULL|NULL", "1|Categories|0|NULL|NULL", "2|Bass|0|1|Basses", "3|Lead|0|1|NULL",
                     "4|Features|0|NULL|NULL", "5|Character|1|NULL|NULL" }));
    const Rows marks = rows("SELECT tagID, name, alt FROM tags WHERE tagGroupID = 0 ORDER BY tagID;");
    ASSERT_EQ(marks.size(), 10u) << "Favourites 10 makes the marks 0 .. 9";
    EXPECT_EQ(marks.front(), "0|Junk|NULL");
    EXPECT_EQ(marks.back(), "9|Favourite 9|9");
    // Each tag number is the group number times 10000 plus the position in the group. A
    // sub-category's own tag takes position 0, so Bass is 20000 and Synth Bass 20001. Nothing
    // starts at 10000, because Categories holds only sub-categories.
    EXPECT_EQ(rows("SELECT tagID, name, tagGroupID, alt FROM tags WHERE tagID >= 10000 ORDER BY tagID;"),
              Rows({ "20000|Bass|2|Basses", "20001|Synth Bass|2|NULL", "20002|Sub Bass|2|Deep", "30000|Lead|3|NULL",
                     "30001|Mono|3|NULL", "30002|Poly|3|NULL", "40000|Arp|4|Arpeggio", "40001|Gate|4|NULL",
                     "50000|Warm|5|NULL", "50001|Cold|5|NULL", "50002|Bright|5|NULL", "50003|Dark|5|NULL" }));
    EXPECT_EQ(rows("SELECT displaysGroups FROM tagGlobals;"), Rows({ "1" }));
}

TEST_F(TagsCreation, HiddenCategoriesGiveSubCategoriesNoTagOfTheirOwn)
{
    const std::string mapping = "Synth\nNKSVersion=1.5\n";
    ASSERT_TRUE(build("Favourites: 2\nCategoriesHidden:\n'Bass: Synth Bass, Sub Bass, Lead: Mono'\n", &mapping));
    EXPECT_EQ(rows("SELECT displaysGroups FROM tagGlobals;"), Rows({ "0" }));
    // Without a tag for the sub-category itself the first listed tag moves up to position 0: Synth
    // Bass is 20000 here, not 20001.
    EXPECT_EQ(rows("SELECT tagID, name FROM tags WHERE tagID >= 10000 ORDER BY tagID;"),
              Rows({ "20000|Synth Bass", "20001|Sub Bass", "30000|Mono" }));
}

TEST_F(TagsCreation, FavouriteCountsAreLimitedTo98Marks)
{
    const std::string mapping = "Synth\nNKSVersion=1.5\n";
    ASSERT_TRUE(build("Favourites: 200\nMood:\n'Dark'\n", &mapping));
    // The limit applies to the number of marks including Junk, so the highest is 97. It also keeps
    // the marks well below 10000, where the tags of the other groups begin.
    EXPECT_EQ(rows("SELECT count(*), min(tagID), max(tagID) FROM tags WHERE tagGroupID = 0;"), Rows({ "98|0|97" }));
    EXPECT_EQ(rows("SELECT tagID FROM tags WHERE name = 'Dark';"), Rows({ "10000" }));
}

TEST_F(TagsCreation, DefinitionErrorsStopTheBuildAndKeepTheOldFile)
{
    const std::string mapping = "Synth\nNKSVersion=1.5\n";
    ASSERT_TRUE(build(kDefinitions, &mapping));
    const std::string bytes = read(tagsPath);
    struct Case {
        const char* definitions;
        const char* error;
    };
    // The cases repeat a sub-category within its category, a tag within its group and a whole
    // category.
    const Case cases[] = {
        { "Categories:\n'Bass: Synth, Lead: Mono, Bass: Sub'\n", "tag list has sub-category with same name Bass of categoryCategories" },
        { "Features:\n'Arp, Gate, Arp'\n", "tag already registered: Arp" },
        { "Features:\n'Arp'\nFeatures:\n'Gate'\n", "tag list has tag-category with same name: Features" },
    };
    for (const Case& c : cases) {
        // The good database must look older than the definitions in every round, so that the
        // update tries a build and meets the error.
        age(tagsPath, -3600);
        write(definitionPath, c.definitions);
        try {
            KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath);
            ADD_FAILURE() << "no error for " << c.definitions;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        // An error thrown halfway through a build must not reach the existing file, so its bytes
        // are compared after each case.
        EXPECT_EQ(read(tagsPath), bytes) << c.definitions;
        EXPECT_TRUE(leftovers(folder).empty());
        EXPECT_LT(std::filesystem::last_write_time(tagsPath), std::filesystem::last_write_time(definitionPath))
            << "still older than its definitions, so the next opening tries again";
    }
}

TEST_F(TagsCreation, QuotesInTheProductNameAreStoredAsWritten)
{
    struct Case {
        const char* file;
        const char* product;
    };
    // The product is the file name without ".tags" and without the part from the underscore on,
    // and may end up empty. The apostrophe in "It's" would end an SQL string literal if it went
    // into the statement unescaped.
    const Case cases[] = { { "It's_Presets.tags", "It's" }, { "abc.tags", "abc" }, { "_Presets.tags", "" },
                           { "Name_Modules.tags", "Name" } };
    for (const Case& c : cases) {
        // None of these definition files exists, as the name alone matters here. The database path
        // has to follow, because rows() opens whatever tagsPath names.
        definitionPath = folder + "/" + c.file;
        tagsPath = definitionPath + "db";
        ASSERT_TRUE(KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath)) << c.file;
        EXPECT_EQ(rows("SELECT product FROM tagGlobals;"), Rows({ c.product })) << c.file;
    }
}

TEST_F(TagsCreation, ASchemaFailureIsReportedOnStandardError)
{
    KT_Sqlite::Database db(home.path() + "/broken.db");
    // The view occupies the name "tags" beforehand, so the schema can't be set up as usual. The
    // failure has to come back as false with a message, not as an exception.
    KT_Sqlite::execute(db, "CREATE TABLE x(v INT); CREATE VIEW tags AS SELECT v FROM x;");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(KT_Tags::createDatabase(db, "Brindlesky_Presets"));
    const std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the rest of the message open.
    EXPECT_EQ(err.rfind("sqlite error createing tag database:", 0), 0u) << err;
}

TEST_F(TagsCreation, AFolderThatCannotTakeTheFileFailsWithoutThrowing)
{
    // The parent folders don't exist, so the temporary file a build starts with can't be created.
    // Unlike errors in the definitions, this gives false and a log entry.
    tagsPath = home.path() + "/no/such/folder/x.tagsdb";
    LogCapture log;
    EXPECT_FALSE(KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath));
    EXPECT_NE(log.take().find("ERROR: can't create a temporary tags database"), std::string::npos);
}

} // namespace
