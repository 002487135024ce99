/*
 * Checks what loading a tags database puts into a Description: groups, tags, settings and the NKS
 * mapping. Some tests build the database from definition and mapping texts, others write its
 * tables by hand to leave out columns or tables. Together they fix which gaps are bridged by a
 * default, which are logged while the load goes on, and which are thrown. Each load goes into a
 * fresh Description, because several checks depend on the constructed settings.
 */
#include "NKS_Mapping.h"
#include "TagsFixture.h"

namespace {

using Rows = std::vector<std::string>;
using Types = std::vector<NKS_Type>;
using Modes = std::vector<std::string>;

class TagsLoading : public kt_test::TagsFixture {
protected:
    // Writes a tags database by hand, as older versions left them.
    void handMade(const std::string& sql)
    {
        // A database left at this path would make CREATE TABLE fail on tables that exist. db goes
        // out of scope on return, before a test loads the file.
        std::filesystem::remove(tagsPath);
        KT_Sqlite::Database db(tagsPath);
        KT_Sqlite::execute(db, sql);
    }
    std::vector<std::string> groupSummary(const KT_Tags::Description& d) const
    {
        std::vector<std::string> out;
        for (const auto& g : d.groups) {
            std::string line = std::to_string(g->tagGroupID) + " " + g->name + " [" + g->label + "] mode "
                + std::to_string(g->mode) + (g->isSubGroup() ? " parent " + std::to_string(g->parentID) : "");
            // A group without tags, such as Categories, has no ids to span, so its line carries no
            // range.
            if (!g->tags.empty())
                line += " tags " + std::to_string(g->minTagID) + ".." + std::to_string(g->maxTagID);
            out.push_back(line);
        }
        return out;
    }
};

// Favourites takes ids 0 to 3, Bass starts at 20000, Lead at 30000, Features at 40000 and
// Character at 50000. Mono occurs twice, as a tag of Lead and as a feature; the mono mapping rows
// depend on the feature.
const char* const kDefinitions = "Favourites: 4\n"
                                 "Categories:\n"
                                 "'Bass/Basses: Synth Bass, Sub Bass/Deep, Lead: Mono'\n"
                                 "Features:\n"
                                 "'Mono/Monophonic, Arp'\n"
                                 "Character:\n"
                                 "'Warm, Cold'\n";

TEST_F(TagsLoading, FavouritesOnlyGivesNoMapping)
{
    // The test writes no definition or mapping text, and the database still gets a Favourites
    // group: two tags, in mode 2, where the definition text above gives mode 0.
    ASSERT_TRUE(KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath));
    KT_Tags::Description d;
    load(d);
    ASSERT_EQ(d.groups.size(), 1u);
    EXPECT_EQ(d.groups[0]->name, "Favourites");
    EXPECT_EQ(d.groups[0]->mode, 2);
    ASSERT_EQ(d.groups[0]->tags.size(), 2u);
    EXPECT_EQ(d.groups[0]->tags[1].name, "Favourite 1");
    EXPECT_EQ(d.groups[0]->tags[1].altNames, std::vector<std::string>({ "1" }));
    EXPECT_TRUE(d.groups[0]->tags[0].altNames.empty());
    EXPECT_EQ(d.getNKSMapping(), nullptr);
    EXPECT_TRUE(d.displaysGroups);
    EXPECT_EQ(d.nksKind, 1);
    EXPECT_EQ(d.nksVersion, 0);
}

TEST_F(TagsLoading, CategoriesTagsAndTheMappingRowsInOrder)
{
    const std::string mapping = "Synth\nNKSVersion=1.5\n"
                                "Category, 'Bass', 'Synth Bass', 'Bass', 'Synth'\n"
                                "MonoCategory, 'Basses', 'Deep', 'Bass', 'Line'\n"
                                "Feature, 'Arp', 'Arpeggiated'\n"
                                "Character, 'Warm', 'Analog'\n"
                                "CategoryMode, 'Lead', 'Mono', 'Lead'\n"
                                "Type, 'Bass', ''\n"
                                "Mode, 'Huge'\n";
    ASSERT_TRUE(build(kDefinitions, &mapping));
    KT_Tags::Description d;
    load(d);
    EXPECT_EQ(groupSummary(d), Rows({ "0 Favourites [Favourites] mode 0 tags 0..3", "1 Categories [Categories] mode 0",
                                      "2 Bass [Bass] mode 0 parent 1 tags 20000..20002",
                                      "3 Lead [Lead] mode 0 parent 1 tags 30000..30001",
                                      "4 Features [Features] mode 0 tags 40000..40001",
                                      "5 Character [Character] mode 1 tags 50000..50001" }));
    EXPECT_EQ(d.groups[2]->altNames, std::vector<std::string>({ "Basses" }));
    EXPECT_EQ(d.groups[2]->tags[2].altNames, std::vector<std::string>({ "Deep" }));
    EXPECT_EQ(d.nksKind, 0);
    EXPECT_EQ(d.nksVersion, 1);
    const NKS_Mapping* nks = d.getNKSMapping();
    ASSERT_NE(nks, nullptr);
    // The empty second argument of the Type line is kept, as a type with an empty subtype.
    EXPECT_EQ(nks->getPreDefinedTypes(), (Types { { "Bass", "" } }));
    EXPECT_EQ(nks->getPreDefinedModes(), Modes { "Huge" });
    EXPECT_EQ(nks->getTypes({ "Bass", "Synth Bass" }, {}, {}, d), (Types { { "Bass", "Synth" } }));
    // The mono row was written with alternative names; it applies to presets with the "Mono" feature.
    EXPECT_EQ(nks->getTypes({ "Bass", "Sub Bass" }, { "Mono" }, {}, d), (Types { { "Bass", "Line" } }));
    // Without the Mono feature the mono row does not apply, and no other row maps Bass with Sub
    // Bass.
    EXPECT_TRUE(nks->getTypes({ "Bass", "Sub Bass" }, {}, {}, d).empty());
    EXPECT_EQ(nks->getFeatureModes("Arp", {}, {}, d), Modes { "Arpeggiated" });
    EXPECT_EQ(nks->getCharacterModes("Warm", {}, {}, d), Modes { "Analog" });
    EXPECT_EQ(nks->getCategoryModes({ "Lead", "Mono" }, {}, {}, d), Modes { "Lead" });
}

TEST_F(TagsLoading, FeaturesAreLabelledApplicationInAnEffect)
{
    // Both rounds use one database path, so the second has to replace what the first left: a stale
    // label would still read Application.
    for (const char* kind : { "FX", "Synth" }) {
        const std::string mapping = std::string(kind) + "\nNKSVersion=1.0\n";
        ASSERT_TRUE(build(kDefinitions, &mapping));
        age(tagsPath, -3600);
        KT_Tags::Description d;
        load(d);
        const KT_Tags::TagGroup* features = d.findGroupByName("Features", std::strcmp);
        ASSERT_NE(features, nullptr);
        EXPECT_EQ(features->label, std::string(kind) == "FX" ? "Application" : "Features");
        // The label changes but the name does not, so in an effect too the group has to be looked
        // up as Features.
        EXPECT_EQ(d.findGroupByName("Application", std::strcmp), nullptr);
    }
}

TEST_F(TagsLoading, OlderFilesLoadWithLoggedFallbacks)
{
    // tagGlobals lacks displaysGroups, NKSKind and NKSVersion, and there is no NKSCategoryModes
    // table. Tag 7 points to group 9, which has no row; the load still ends with the two groups
    // that do.
    handMade("CREATE TABLE tagGlobals(version INT, product TEXT, creation INT);"
             "INSERT INTO tagGlobals VALUES(1, 'x', 0);"
             "CREATE TABLE tagGroups(tagGroupID INTEGER, name TEXT, mode INTEGER, parentID INTEGER, alt TEXT);"
             "INSERT INTO tagGroups VALUES(0, 'Favourites', 2, NULL, NULL), (2, 'Mood', NULL, NULL, 'Feel/ Vibe /');"
             // Without a primary key the rows come in insertion order, not in tagID order.
             "CREATE TABLE tags(tagID INTEGER, name TEXT, tagGroupID INTEGER, alt TEXT);"
             "INSERT INTO tags VALUES(0, 'Junk', 0, NULL), (20005, 'Late', 2, NULL), (20001, 'Early', 2, ''),"
             "(20003, 'Mid', 2, NULL), (7, 'Lost', 9, NULL);"
             "CREATE TABLE NKSPreDefinedTypes(type TEXT, subtype TEXT);"
             "CREATE TABLE NKSPreDefinedModes(mode TEXT); INSERT INTO NKSPreDefinedModes VALUES('Dry');"
             "CREATE TABLE NKSTypes(maptype INTEGER, category TEXT, subcategory TEXT, type TEXT, subtype TEXT);"
             "INSERT INTO NKSTypes VALUES(NULL, 'Mood', 'Late', 'Bass', '');"
             "CREATE TABLE NKSFeatureApplicationModes(feature TEXT, mode TEXT);"
             "CREATE TABLE NKSCharacterModes(character TEXT, mode TEXT);");
    KT_Tags::Description d;
    // Has to exist before the load, whose messages it collects.
    LogCapture log;
    load(d);
    const std::string text = log.take();
    EXPECT_NE(text.find("ERROR: .tagsdb file is out of date. The displaysGroups or NKSKind field is missing. Delete "
                        "the .tagsdb file."),
              std::string::npos);
    EXPECT_NE(text.find("ERROR: .tagsdb file is out of date. The NKSVersion field is missing. Delete the .tagsdb file."),
              std::string::npos);
    EXPECT_EQ(text.find("creating NKS map"), std::string::npos) << "a missing category-mode table is no error";
    EXPECT_TRUE(d.displaysGroups);
    // With the column missing the kind becomes 0. That differs from an empty settings table, which
    // leaves the constructed 1.
    EXPECT_EQ(d.nksKind, 0);
    EXPECT_EQ(d.nksVersion, 0);
    ASSERT_EQ(d.groups.size(), 2u);
    const KT_Tags::TagGroup& mood = *d.groups[1];
    EXPECT_EQ(mood.mode, 0);
    // Pieces are trimmed and the slash at the end adds none, so 'Feel/ Vibe /' gives two names.
    EXPECT_EQ(mood.altNames, std::vector<std::string>({ "Feel", "Vibe" }));
    std::vector<std::string> names;
    for (const auto& tag : mood.tags)
        names.push_back(tag.name);
    EXPECT_EQ(names, std::vector<std::string>({ "Late", "Early", "Mid" }));
    // The range holds the smallest and largest id, not those of the first and last row: Late,
    // 20005, is read first and is still the maximum.
    EXPECT_EQ(mood.minTagID, 20001);
    EXPECT_EQ(mood.maxTagID, 20005);
    EXPECT_TRUE(mood.tags[1].altNames.empty()) << "an empty alt text has no pieces";
    const NKS_Mapping* mapping = d.getNKSMapping();
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->getPreDefinedModes(), Modes { "Dry" });
    EXPECT_EQ(mapping->getTypes({ "Mood", "Late" }, {}, {}, d), (Types { { "Bass", "" } })) << "no map type: 0";
}

TEST_F(TagsLoading, AMissingMappingTableEndsTheMappingButNotTheLoad)
{
    handMade("CREATE TABLE tagGlobals(displaysGroups INT, NKSKind INT, NKSVersion INT);"
             "CREATE TABLE tagGroups(tagGroupID INTEGER, name TEXT, mode INTEGER, parentID INTEGER, alt TEXT);"
             "INSERT INTO tagGroups VALUES(0, 'Favourites', 2, NULL, NULL), (1, 'Mood', 0, NULL, NULL);"
             "CREATE TABLE tags(tagID INTEGER PRIMARY KEY, name TEXT, tagGroupID INTEGER, alt TEXT);"
             "CREATE TABLE NKSPreDefinedTypes(type TEXT, subtype TEXT);"
             "INSERT INTO NKSPreDefinedTypes VALUES('Bass', '');");
    KT_Tags::Description d;
    LogCapture log;
    load(d);
    // A missing mapping table is logged and not thrown, and the groups stay loaded.
    EXPECT_NE(log.take().find("ERROR: creating NKS map: "), std::string::npos);
    EXPECT_EQ(d.groups.size(), 2u);
    // An empty settings table leaves the settings as constructed.
    EXPECT_TRUE(d.displaysGroups);
    EXPECT_EQ(d.nksKind, 1);
    const NKS_Mapping* mapping = d.getNKSMapping();
    ASSERT_NE(mapping, nullptr);
    // Rows read before the failure are kept, so the mapping can be partly filled; a pointer that
    // is not null does not mean that every table was read.
    EXPECT_EQ(mapping->getPreDefinedTypes(), (Types { { "Bass", "" } }));
}

TEST_F(TagsLoading, AMissingTagsTableIsThrownWithTheCategoriesKept)
{
    handMade("CREATE TABLE tagGroups(tagGroupID INTEGER, name TEXT, mode INTEGER, parentID INTEGER, alt TEXT);"
             "INSERT INTO tagGroups VALUES(0, 'Favourites', 2, NULL, NULL);");
    KT_Tags::Description d;
    LogCapture log;
    // Unlike a missing mapping table, a missing tags table reaches the caller as an exception.
    // Groups are read before tags, so Favourites is already in d by then, and a caller that
    // catches this holds a half-filled Description.
    EXPECT_THROW(load(d), KT_Sqlite::exceptions::error);
    EXPECT_EQ(d.groups.size(), 1u);
}

} // namespace
