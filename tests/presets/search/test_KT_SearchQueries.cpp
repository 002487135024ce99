/*
 * Checks how a line of search text becomes SQL, first as exact statement text and then by running
 * the statements on twelve preset rows. A line is split into tokens, the tokens become a condition
 * with placeholders and a list of bindings, and the count and list builders join that condition to
 * the folder, tag and junk rules. The texts are compared to the space, so a change of wording in a
 * builder fails here even when it finds the same presets. The row tests share what
 * SearchRows::SetUp writes, and the random ones use fixed seeds, so a failure can be repeated.
 */
#include "KT_SearchQueries.h"
#include "SearchFixture.h"

#include <algorithm>
#include <map>
#include <random>

namespace {

using namespace kt_test;
using KT_Presets::BoundQuery;
using KT_Presets::SearchItem;
using Texts = std::vector<std::string>;

// The clause of one free word: it may match in any of five columns and so takes five bindings. The
// brackets keep its ORs together once other terms are joined to it. The shape test replaces
// exactly this text, so column order and spacing have to match the builder's.
const std::string kAll = "(name LIKE ? ESCAPE '\\' OR author LIKE ? ESCAPE '\\' OR desc LIKE ? ESCAPE '\\' OR use LIKE ? "
                         "ESCAPE '\\' OR bank LIKE ? ESCAPE '\\')";
const std::string kCountHead = "SELECT COUNT(p.presetID) FROM main.presets p WHERE";
// The join reads only tag IDs below 10000, where the favourite marks lie, and as a LEFT JOIN it
// keeps presets without a mark. A preset with two marks gives two rows, while the count statement
// has no such join and counts it once.
const std::string kListHead = "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM main.presets p LEFT JOIN "
                              "main.tagMap m ON m.presetID = p.presetID AND m.tagID < 10000 WHERE";
const std::string kFolder = " (path GLOB ? OR path = ?)";

// One copy of the pattern for each placeholder in kAll.
Texts five(const std::string& pattern) { return Texts(5, pattern); }

BoundQuery condition(const std::string& text)
{
    return KT_Presets::buildSearchCondition(KT_Presets::tokenizeSearchText(text));
}

TEST(KT_SearchQueries_Tokens, WordsQuotesKeywordsAndFieldPrefixes)
{
    struct Case {
        const char* text;
        Texts tokens;
    };
    // Quotes stay on their token, which lets the next step tell the quoted text AND from the
    // keyword. A field prefix is a token of its own, ending in its : or =, and is kept only when a
    // word or a quoted text follows directly. Brackets are checked by count alone: ((a) has two
    // against one and gives no tokens at all, while )( has one of each and passes.
    const Case cases[] = {
        { "piano name:\"soft pad\" OR author=jo*", { "piano", "name:", "\"soft pad\"", "OR", "author=", "jo*" } },
        { "name: soft", { "soft" } }, // a prefix followed by a space is dropped
        { "soft name:", { "soft" } }, // and one at the end
        { "name:(soft)", {} },        // a prefix before a bracket
        { "((a)", {} },               // unbalanced
        { ")(", { ")", "(" } },       // balanced by count
        { "name::x", {} },
        { "name:=x", {} },
        { "a(b)", { "a", "(", "b", ")" } },
        { "\"AND\" and", { "\"AND\"", "and" } },
        { "foo:bar", { "foo:", "bar" } },
        { "x\"y z\"", { "x", "\"y z\"" } },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KT_Presets::tokenizeSearchText(c.text), c.tokens) << c.text;
}

TEST(KT_SearchQueries_Terms, TheFreeTextIsBoundAndEscapedNeverWritten)
{
    struct Case {
        const char* text;
        std::string sql;
        Texts bindings;
    };
    // A colon asks for the text anywhere in the column, an equals sign for the whole value. Only
    // after the equals sign are * and ? wildcards: name=pad* binds pad%, but name:pad* looks for a
    // real asterisk with %pad*%. Field words ignore case and keywords do not, so Name:x names a
    // column while a lower-case and is plain text. The last row binds the composed and the
    // decomposed form of one letter, since LIKE does not normalise text.
    const Case cases[] = {
        { "name: soft", kAll, five("%soft%") },
        { "foo:bar", kAll, five("%foo:bar%") }, // an unknown field word is searched as text, colon and all
        { "Name:x", "name LIKE ? ESCAPE '\\'", { "%x%" } },
        { "and", kAll, five("%and%") },
        { "\"AND\"", kAll, five("%AND%") },
        { "name=pad*", "name LIKE ? ESCAPE '\\'", { "pad%" } },
        { "name:pad*", "name LIKE ? ESCAPE '\\'", { "%pad*%" } },
        { "name=pad", "name LIKE ? ESCAPE '\\'", { "pad" } },
        { "bank=a?c", "bank LIKE ? ESCAPE '\\'", { "a_c" } },
        { "desc:x", "desc LIKE ? ESCAPE '\\'", { "%x%" } },
        { "usage:x", "use LIKE ? ESCAPE '\\'", { "%x%" } },
        { "author:\"jo o\"", "author LIKE ? ESCAPE '\\'", { "%jo o%" } },
        { "\"open", kAll, five("%open%") }, // an unclosed quote loses only itself
        { "a%b_c\\d'e", kAll, five("%a\\%b\\_c\\\\d'e%") },
        { "name:\xC3\xA9", "(name LIKE ? ESCAPE '\\' OR name LIKE ? ESCAPE '\\')", { "%\xC3\xA9%", "%e\xCC\x81%" } },
    };
    for (const Case& c : cases) {
        const BoundQuery built = condition(c.text);
        EXPECT_EQ(built.sql, c.sql) << c.text;
        EXPECT_EQ(built.bindings, c.bindings) << c.text;
    }

    // Every column in both forms, the second author operand with its two spaces.
    const BoundQuery both = condition("\xC3\xA9");
    EXPECT_EQ(both.sql, "(name LIKE ? ESCAPE '\\' OR name LIKE ? ESCAPE '\\' OR author LIKE ? ESCAPE '\\' OR author LIKE "
                        "?  ESCAPE '\\' OR desc LIKE ? ESCAPE '\\' OR desc LIKE ? ESCAPE '\\' OR use LIKE ? ESCAPE '\\' OR "
                        "use LIKE ? ESCAPE '\\' OR bank LIKE ? ESCAPE '\\' OR bank LIKE ? ESCAPE '\\')");
    // Five columns times two forms. The size is asserted because the next lines index into the
    // list.
    ASSERT_EQ(both.bindings.size(), 10u);
    EXPECT_EQ(both.bindings[0], "%\xC3\xA9%");
    EXPECT_EQ(both.bindings[1], "%e\xCC\x81%");
    // The backslash is the ESCAPE character of the LIKE clauses, so it is doubled; left single it
    // would act on the character after it.
    EXPECT_EQ(KT_Presets::escapeLikeText("'%_\\x"), "'\\%\\_\\\\x") << "a bound quote needs no doubling";
}

TEST(KT_SearchQueries_Condition, KeywordsJoinTermsAndBrokenSequencesAreRepaired)
{
    struct Case {
        const char* text;
        const char* shape; // each term's clause written as t
    };
    // Terms side by side are joined with AND. NOT and the brackets bring a space on each side,
    // which is where the double spaces come from. Of two joining keywords in a row the later one
    // counts, so a AND OR b becomes t OR t. Repairs can cascade: in a ( NOT ) the NOT has no
    // operand and goes, the brackets are then empty and go, and the join before them goes too,
    // leaving t.
    const Case cases[] = {
        // Valid expressions as they stand.
        { "a b", "t AND t" },
        { "a AND b", "t AND t" },
        { "a OR b", "t OR t" },
        { "NOT a", " NOT t" },
        { "a NOT b", "t AND  NOT t" },
        { "a OR NOT b", "t OR  NOT t" },
        { "NOT NOT a", " NOT  NOT t" },
        { "(a OR b) AND c", " ( t OR t )  AND t" },
        { "(a) NOT b", " ( t )  AND  NOT t" },
        // Repaired.
        { "a (b)", "t AND  ( t ) " },
        { "(a) b", " ( t )  AND t" },
        { "AND a", "t" },
        { "a OR", "t" },
        { "a AND OR b", "t OR t" },
        { "( AND a )", " ( t ) " },
        { "a ()", "t" },
        { "a ( NOT )", "t" },
        { "a NOT", "t" },
        { ")(", "" },
        { "a ) ( b", "t AND t" },
        { "OR AND NOT", "" },
    };
    for (const Case& c : cases) {
        BoundQuery built = condition(c.text);
        std::string shape = built.sql;
        // The loop ends because t does not contain the clause it replaces. It relies on the lines
        // above using free words only; a field term has a shorter clause and would stay in the
        // shape.
        for (std::size_t at; (at = shape.find(kAll)) != std::string::npos;)
            shape.replace(at, kAll.size(), "t");
        EXPECT_EQ(shape, c.shape) << c.text;
    }
}

TEST_F(SearchVocabulary, CountAndListStatementsCarryFolderTagsExclusionsAndText)
{
    // Junk shown, no tags, no text: only the folder.
    const SearchItem plain = read("");
    // After the tags come the root folder's tag, whether there is one, the folder, and whether
    // junk is shown. The root tag needs its own flag because 0 is a real tag ID, the junk mark.
    BoundQuery count = KT_Presets::buildCountQuery(plain, tags, 0, false, std::string("/User"), true);
    EXPECT_EQ(count.sql, kCountHead + kFolder + ";");
    EXPECT_EQ(count.bindings, Texts({ "/User/*", "/User" }));
    BoundQuery list = KT_Presets::buildListQuery(plain, tags, 0, false, std::string("/User"), true);
    EXPECT_EQ(list.sql, kListHead + kFolder + " ORDER BY p.name COLLATE NOCASE;");

    // The worked example: text, a whole category, junk hidden. The presets come from the category's tag rows
    // less the junk, and only those are read for the folder and the text.
    const SearchItem example = read("piano name:\"soft pad\" OR author=jo* #Keys:any");
    ASSERT_EQ(example.allInGroup, IDs({ group::keys }));
    // Here the tag set drives the statement. SQLite keeps the table order of a CROSS JOIN, so s is
    // walked first and presets are looked up by its IDs. EXCEPT also removes duplicates, so a
    // preset with two Keys tags comes once.
    const std::string keysLessJunk = "(SELECT tm.presetID FROM main.tagMap tm WHERE tm.tagID IN (40000,40001,40002,40003) "
                                     "EXCEPT SELECT tm.presetID FROM main.tagMap tm WHERE tm.tagID=0) s CROSS JOIN "
                                     "main.presets p ON p.presetID = s.presetID";
    // The outer brackets keep the OR inside: without them an author match would count whatever its
    // folder. Within them AND binds tighter, so the line reads as (piano and soft pad) or an
    // author starting with jo.
    const std::string text = " AND (" + kAll + " AND name LIKE ? ESCAPE '\\' OR author LIKE ? ESCAPE '\\')";
    count = KT_Presets::buildCountQuery(example, tags, 0, false, std::string("/"), false);
    // For the root folder the pattern is written into the statement, so no folder bindings come
    // before those of the text.
    EXPECT_EQ(count.sql, "SELECT COUNT(p.presetID) FROM " + keysLessJunk + " WHERE path GLOB '/*'" + text + ";");
    // Bindings follow the placeholders from left to right: five for piano, then one each for the
    // name and the author term, seven in all.
    Texts bindings = five("%piano%");
    bindings.push_back("%soft pad%");
    bindings.push_back("jo%");
    EXPECT_EQ(count.bindings, bindings);
    list = KT_Presets::buildListQuery(example, tags, 0, false, std::string("/"), false);
    EXPECT_EQ(list.sql, "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM " + keysLessJunk
                  + " LEFT JOIN main.tagMap m ON m.presetID = p.presetID AND m.tagID < 10000 WHERE path GLOB '/*'" + text
                  + " ORDER BY p.name COLLATE NOCASE;");
    EXPECT_EQ(list.bindings, bindings);

    // Without tags the text is one pass over the table.
    count = KT_Presets::buildCountQuery(read("piano"), tags, 0, false, std::string("/User"), false);
    // With no tag set to start from, junk and text become conditions on the table's own rows, the
    // first as a NOT IN list and the second as a subselect.
    EXPECT_EQ(count.sql, kCountHead + kFolder + " AND p.presetID NOT IN (SELECT tm.presetID FROM main.tagMap tm WHERE "
                                                "tm.tagID=0) AND p.presetID IN (SELECT presetID FROM main.presets WHERE "
                         + kAll + " );");
}

TEST_F(SearchVocabulary, TagSetsAreIntersectedAndExclusionsTakenAway)
{
    struct Case {
        IDs included;
        IDs whole;
        IDs excluded;
        bool showJunk;
        std::optional<int64_t> rootTag;
        std::string sets;
    };
    const std::string with = "SELECT tm.presetID FROM main.tagMap tm WHERE tm.tagID";
    const std::string except = " EXCEPT " + with;
    // Ends the statements below that have an INTERSECT, and no others. LIMIT -1 sets no limit, so
    // no rows are lost.
    const std::string merged = " ORDER BY 1 LIMIT -1";
    // The number of sets decides the form. None gives an empty text. One alone needs DISTINCT,
    // since a preset can carry several of the listed tags, while INTERSECT and EXCEPT already give
    // each preset once. Marks, ordinary tags and features come in this order however they were
    // given: arp, favourite1, bass still starts with the set for tag 1. Hiding junk puts 0 into
    // the excluded list, written as =0 when it stands alone.
    const Case cases[] = {
        { {}, {}, {}, true, {}, "" },
        { {}, {}, { 10012 }, false, {}, "" }, // exclusions alone are a condition of the table
        // Two ordinary tags widen: one set either satisfies; alone, each preset once.
        { { tag::synthBass, tag::piano }, {}, {}, true, {}, "SELECT DISTINCT tm.presetID FROM main.tagMap tm WHERE "
                                                            "tm.tagID IN (20001,40001)" },
        // Feature tags narrow: one set each, each tag once, merged in presetID order.
        { { tag::arp, tag::gate, tag::mono }, {}, {}, true, {},
          with + "=50000 INTERSECT " + with + "=50001 INTERSECT " + with + "=50002" + merged },
        { { tag::arp, tag::gate, tag::arp }, {}, {}, true, {}, with + "=50000 INTERSECT " + with + "=50001" + merged },
        // Favourite marks, then ordinary tags with whole categories, then features.
        { { tag::arp, tag::favourite1, tag::bass }, { group::keys }, {}, true, {},
          with + "=1 INTERSECT " + with + " IN (20000,40000,40001,40002,40003) INTERSECT " + with + "=50000" + merged },
        // A category without tags adds nothing.
        { {}, { group::categories, 77 }, {}, true, {}, "" },
        // The root folder's tag is a set of its own.
        { {}, {}, {}, true, tag::favourite1, "SELECT DISTINCT tm.presetID FROM main.tagMap tm WHERE tm.tagID=1" },
        { { tag::piano }, {}, {}, true, tag::favourite1, with + "=40001 INTERSECT " + with + "=1" + merged },
        // Junk and excluded tags are taken away.
        { { tag::piano }, {}, {}, false, {}, with + "=40001" + except + "=0" },
        { { tag::piano }, {}, { 10012, 20001 }, false, {}, with + "=40001" + except + " IN (0,10012,20001)" },
        { { tag::piano }, {}, { 10012 }, true, {}, with + "=40001" + except + " IN (10012)" },
        { { tag::arp, tag::gate }, {}, {}, false, {}, with + "=50000 INTERSECT " + with + "=50001" + except + "=0" + merged },
    };
    for (const Case& c : cases) {
        SearchItem item = read("", c.included, c.whole);
        item.tagsExcluded = c.excluded;
        EXPECT_EQ(KT_Presets::buildTagSetQuery(item, tags, c.rootTag.value_or(0), c.rootTag.has_value(), c.showJunk),
                  c.sets)
            << testing::PrintToString(c.included);
    }

    // Exclusions without tags: one list the table's rows are checked against.
    SearchItem excluding = read("");
    excluding.tagsExcluded = { 10012, 20001 };
    // The junk mark and the excluded tags share one NOT IN list, so 0 stands before the two IDs
    // given.
    EXPECT_EQ(KT_Presets::buildCountQuery(excluding, tags, 0, false, std::string("/User"), false).sql,
              kCountHead + kFolder + " AND p.presetID NOT IN (SELECT tm.presetID FROM main.tagMap tm WHERE tm.tagID IN "
                                     "(0,10012,20001));");

    // Without a favourites category no tag is a favourite mark.
    KT_Tags::Description noFavourites;
    addGroup(noFavourites, 1, "Categories", 0, std::nullopt, { "A" });
    addGroup(noFavourites, 5, "Features", 0, std::nullopt, { "F" });
    // With a favourites category tag 1 would get a set of its own, as in the cases above. Here it
    // counts as an ordinary tag and widens the search together with 10000.
    EXPECT_EQ(KT_Presets::buildTagSetQuery(read("", { 10000, 1 }), noFavourites, 0, false, true),
              "SELECT DISTINCT tm.presetID FROM main.tagMap tm WHERE tm.tagID IN (10000,1)");
}

// ---------------------------------------------------------------------------------------------------------------
// The statements on real rows

class SearchRows : public SearchDatabase {
protected:
    // Writes twelve presets with the IDs 0 to 11 and seven tag rows. Later tests count on both
    // numbers, and on the names, from which the order of the expected lists follows. The base
    // class is set up first, as db is used right after.
    void SetUp() override
    {
        SearchDatabase::SetUp();
        struct Row {
            int id;
            const char* name;
            const char* path;
            const char* author;
        };
        // The odd names each serve a case: %, _ and the backslash are special to LIKE, 4 and 5 are
        // one word in two normal forms, 6 lies outside /User, and the folder of 8 has brackets,
        // which are special to GLOB.
        const Row presets[] = {
            { 0, "Soft Pad", "/User/Pads", "Jo" },   { 1, "Pad Deluxe", "/User/Pads", "Anna" },
            { 2, "Bass 100%", "/User/Bass", "Jo" },  { 3, "a_b", "/User", "" },
            { 4, "Caf\xC3\xA9", "/User", "" },        { 5, "Cafe\xCC\x81", "/User", "" },
            { 6, "O'Brien", "/Local", "" },          { 7, "padjunk", "/User", "" },
            { 8, "Pads [old]", "/User/Pads [old]", "" }, { 9, "PAD", "/User", "" },
            { 10, "back\\slash", "/User", "" },      { 11, "Pad Keys", "/User/Keys", "" },
        };
        KT_Sqlite::Statement insert(db->getSqliteDatabase(), "INSERT INTO main.presets(presetID, name, format, path, "
                                                             "last, author, desc, use, bank) VALUES(?,?,1,?,0,?,'','','');");
        for (const Row& row : presets) {
            insert.bind(1, row.id);
            insert.bind(2, row.name);
            insert.bind(3, row.path);
            insert.bind(4, row.author);
            insert.stepDone();
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            insert.reset();
        }
        // Preset 7 becomes junk and 9 gets favourite mark 1. Preset 0 has both Arp and Gate but 1
        // only Gate, so a search for both features can be told from a search for either.
        tagRow(7, 0);
        tagRow(11, tagID("Keys:Piano"));
        tagRow(0, tagID("Keys:Organ"));
        tagRow(0, tagID("Arp"));
        tagRow(0, tagID("Gate"));
        tagRow(1, tagID("Gate"));
        tagRow(9, 1);
    }
    // Looks the ID up by its path, so the tests need not know the number. A missing tag fails here
    // and gives -1, so front() is not called on an empty list.
    int64_t tagID(const char* path)
    {
        const IDs ids = db->getTagsDescription().findTagsByPath(path, std::strcmp);
        EXPECT_EQ(ids.size(), 1u) << path;
        return ids.empty() ? -1 : ids.front();
    }
    void tagRow(int64_t preset, int64_t tag)
    {
        KT_Sqlite::execute(db->getSqliteDatabase(), "INSERT INTO main.tagMap VALUES(" + std::to_string(preset) + ","
                                                        + std::to_string(tag) + ");");
    }
    /** The IDs the list statement gives in its order; the count statement must agree. */
    IDs run(const std::string& line, const std::string& folder = "/User", bool showJunk = false,
            std::optional<int64_t> rootTag = {})
    {
        SearchItem item;
        item.setFromUserInput(line, {}, {}, db->getTagsDescription());
        const auto& tags = db->getTagsDescription();
        const BoundQuery list = KT_Presets::buildListQuery(item, tags, rootTag.value_or(0), rootTag.has_value(), folder, showJunk);
        const BoundQuery count = KT_Presets::buildCountQuery(item, tags, rootTag.value_or(0), rootTag.has_value(), folder, showJunk);
        IDs ids;
        for (const auto& record : db->queryPresetsWithBindings(list.sql, list.bindings))
            ids.push_back(record->presetID);
        // The list has a row for each mark and the count one for each preset, so the two agree
        // only while no preset found has two marks. SetUp gives each at most one.
        EXPECT_EQ(db->queryCountWithBindings(count.sql, count.bindings), static_cast<int64_t>(ids.size())) << line;
        return ids;
    }
};

TEST_F(SearchRows, TheStatementsFindTheirPresets)
{
    struct Case {
        const char* line;
        IDs ids;
    };
    // The order is by name with ASCII case ignored, so PAD (9) comes before Pad Deluxe (1). The
    // two forms of the accented name differ at the fourth letter, e (0x65) against the byte 0xC3,
    // which puts 5 before 4. Unbalanced brackets leave ten presets: twelve less the junk one and
    // the one in /Local. name:pad* finds none because no name holds an asterisk.
    const Case cases[] = {
        { "pad", { 9, 1, 11, 8, 0 } }, // by name without case; junk hidden
        { "name=pad*", { 9, 1, 11, 8 } },
        { "name:pad*", {} },
        { "name=pad", { 9 } },
        { "100%", { 2 } },
        { "%", { 2 } },
        { "_", { 3 } },
        { "\\", { 10 } },
        { "caf\xC3\xA9", { 5, 4 } }, // either normal form
        { "author:jo", { 2, 0 } },
        { "author=jo OR author=anna", { 2, 1, 0 } },
        { "pad NOT name=pad*", { 0 } },
        { "#Keys:any", { 11, 0 } },
        { "pad #Keys:Piano", { 11 } },
        { "#Arp #Gate", { 0 } }, // features: all of them
        { "#Gate", { 1, 0 } },
        { "((a)", { 3, 10, 2, 5, 4, 9, 1, 11, 8, 0 } }, // no text condition: everything in the folder
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.line), c.ids) << c.line;
    EXPECT_EQ(run("'"), IDs()) << "O'Brien lies outside /User";
    EXPECT_EQ(run("'", "/"), IDs({ 6 }));
    // Preset 8 has exactly this path, so the path = ? half of the folder condition finds it.
    // Presets 0 and 1 in /User/Pads stay out.
    EXPECT_EQ(run("pad", "/User/Pads [old]"), IDs({ 8 })) << "a folder with brackets is matched literally";
    EXPECT_EQ(run("padj", "/User", true), IDs({ 7 })) << "junk shown";
    EXPECT_EQ(run("pad", "/User", false, 1), IDs({ 9 })) << "the root folder's tag";
}

// Tag searches against a plain reading of the rules over random tag rows: any of the favourite marks, any of the
// ordinary tags, every feature tag and the root tag, none of the excluded tags, no junk unless shown.
TEST_F(SearchRows, TagSearchesAgreeWithThePlainRules)
{
    const auto& tags = db->getTagsDescription();
    const IDs marks = { tag::junk, tag::favourite1, 2 };
    // Ordinary tags and features are mixed, so that widening and narrowing tags meet in one
    // search.
    const IDs pool = { tagID("Bass:Synth Bass"), tagID("Keys:Piano"), tagID("Keys:Organ"), tagID("Arp"), tagID("Gate") };
    // IDs from here on are treated as features below, which rests on the ordinary tags having
    // lower IDs.
    const int64_t featureStart = tagID("Arp");
    const KT_Tags::TagGroup* keys = tags.findGroupByName("Keys", std::strcmp);
    const KT_Tags::TagGroup* favouriteMarks = tags.findGroupByName(KT_Tags::kFavourites, std::strcmp);
    ASSERT_TRUE(keys && favouriteMarks);
    // A fixed seed with plain remainders gives the same numbers on each platform: the standard
    // fixes this generator's sequence, but not the results of its distributions.
    std::mt19937 random(7);
    // Keeps each ID with a chance of one in oneIn, in the given order; the result may be empty.
    const auto pick = [&](const IDs& from, unsigned oneIn) {
        IDs chosen;
        for (int64_t id : from) {
            if (random() % oneIn == 0)
                chosen.push_back(id);
        }
        return chosen;
    };
    for (int round = 0; round < 40; ++round) {
        // This removes SetUp's tag rows too, so carried below is a full record of which preset has
        // which tag.
        KT_Sqlite::execute(db->getSqliteDatabase(), "DELETE FROM main.tagMap;");
        std::map<int64_t, IDs> carried;
        for (int64_t preset = 0; preset < 12; ++preset) {
            IDs own = pick(pool, 2);
            if (random() % 3 == 0)
                own.push_back(marks[random() % marks.size()]); // at most one mark: one list row per preset
            for (int64_t id : own)
                tagRow(preset, id);
            carried[preset] = own;
        }
        for (int search = 0; search < 10; ++search) {
            SearchItem item;
            item.tagsIncluded = pick(pool, 4);
            // Junk is not among the marks asked for; showJunk decides about it.
            const IDs favouritesAsked = pick({ tag::favourite1, 2 }, 4);
            item.tagsIncluded.insert(item.tagsIncluded.end(), favouritesAsked.begin(), favouritesAsked.end());
            if (random() % 4 == 0)
                item.allInGroup = { keys->tagGroupID };
            item.tagsExcluded = pick(pool, 5);
            const bool showJunk = random() % 2;
            // The root tag comes from the pool but stays out of the groups below: it is required
            // in addition to them, even when it is an ordinary tag.
            const std::optional<int64_t> rootTag = random() % 4 == 0 ? std::optional<int64_t>(pool[random() % pool.size()])
                                                                     : std::nullopt;
            IDs expected;
            for (const auto& [preset, own] : carried) {
                const auto has = [&](int64_t id) { return std::find(own.begin(), own.end(), id) != own.end(); };
                const auto hasAny = [&](const IDs& ids) { return std::any_of(ids.begin(), ids.end(), has); };
                IDs favourites, ordinary, features;
                // The marks have the lowest IDs, so they are tested first; what lies between them
                // and the first feature is ordinary.
                for (int64_t id : item.tagsIncluded)
                    (id <= favouriteMarks->maxTagID ? favourites : id < featureStart ? ordinary : features).push_back(id);
                // A whole category widens the search as if its tags had been named one by one.
                if (!item.allInGroup.empty()) {
                    for (const KT_Tags::Tag& key : keys->tags)
                        ordinary.push_back(key.tagID);
                }
                // A group with nothing asked must not narrow the search. any_of gives false on an
                // empty list, so favourites and ordinary need the empty() test, while all_of gives
                // true and features needs none. With Keys:Piano and Gate asked for, a preset that
                // has only Gate passes the features but fails on the ordinary group.
                const bool matches = (favourites.empty() || hasAny(favourites)) && (ordinary.empty() || hasAny(ordinary))
                    && std::all_of(features.begin(), features.end(), has) && (!rootTag || has(*rootTag))
                    && !hasAny(item.tagsExcluded) && (showJunk || !has(tag::junk));
                if (matches)
                    expected.push_back(preset);
            }
            const BoundQuery list = KT_Presets::buildListQuery(item, tags, rootTag.value_or(0), rootTag.has_value(),
                                                               std::string("/"), showJunk);
            const BoundQuery count = KT_Presets::buildCountQuery(item, tags, rootTag.value_or(0), rootTag.has_value(),
                                                                 std::string("/"), showJunk);
            IDs found;
            for (const auto& record : db->queryPresetsWithBindings(list.sql, list.bindings))
                found.push_back(record->presetID);
            // The statement orders by name, while expected follows the map and so ascends by ID.
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, expected) << list.sql;
            EXPECT_EQ(db->queryCountWithBindings(count.sql, count.bindings), static_cast<int64_t>(expected.size()))
                << count.sql;
        }
    }
}

// The steps of a list, each after the last preset of the one before, give the whole list: no preset twice, none
// left out, a preset with two marks with both rows in one step; with a window or without.
TEST_F(SearchRows, ListStepsTogetherGiveTheWholeList)
{
    tagRow(9, 0); // PAD: a favourite mark and the junk mark
    const auto& tags = db->getTagsDescription();
    using Row = std::pair<int64_t, int>;
    // presets counts different presets, not rows, because the size of a step is a number of
    // presets. last is the key the next step continues after, and it stays empty when the step
    // gives no rows.
    struct Step {
        std::vector<Row> rows;
        std::optional<KT_Presets::ListKey> last;
        std::size_t presets = 0;
    };
    const auto stepOf = [&](const SearchItem& item, const KT_Presets::ListStep& step) {
        const BoundQuery query = KT_Presets::buildListQuery(item, tags, 0, false, std::string("/"), true, step);
        Step out;
        int64_t previous = -1;
        for (const auto& record : db->queryPresetsWithBindings(query.sql, query.bindings)) {
            out.rows.push_back({ record->presetID, record->favourite });
            const KT_Presets::ListKey key { record->name, record->presetID };
            // Equal keys are allowed, since the two rows of preset 9 share one.
            EXPECT_TRUE(!out.last || !KT_Presets::listKeyLess(key, *out.last)) << "in the list's order";
            out.last = key;
            // Adds 1 where the ID changes from the row before. Rows of one preset stand together,
            // so the two rows of preset 9 add 1.
            out.presets += record->presetID != previous;
            previous = record->presetID;
        }
        return out;
    };
    for (const char* line : { "", "pad", "#Gate", "#Keys:any", "pad NOT name=pad*" }) {
        SearchItem item;
        item.setFromUserInput(line, {}, {}, tags);
        const BoundQuery wholeQuery = KT_Presets::buildListQuery(item, tags, 0, false, std::string("/"), true);
        std::vector<Row> whole;
        for (const auto& record : db->queryPresetsWithBindings(wholeQuery.sql, wholeQuery.bindings))
            whole.push_back({ record->presetID, record->favourite });
        // Sorted like stepped below, so the comparison is about missing and repeated rows; the
        // order within a step is checked in stepOf.
        std::sort(whole.begin(), whole.end());
        for (std::size_t size : { 1u, 2u, 5u }) {
            // A window of 0 stands for none; otherwise a step looks at twice as many presets as it
            // asks for.
            for (std::size_t window : { std::size_t(0), size * 2 }) {
                std::vector<Row> stepped;
                std::optional<KT_Presets::ListKey> after;
                // The guard ends the loop should a step repeat itself. Twelve presets one at a
                // time need thirteen steps, the last one empty, so forty is enough.
                for (int guard = 0; guard < 40; ++guard) {
                    const Step step = stepOf(item, { after, size, window });
                    EXPECT_LE(step.presets, size) << line;
                    stepped.insert(stepped.end(), step.rows.begin(), step.rows.end());
                    if (window > 0 && step.presets < size) {
                        // The window ran short of matches: the rest of this step from the whole result.
                        const Step rest = stepOf(item, { after, size, 0 });
                        // The step without a window starts after the same key and gives these rows
                        // again, so they are taken out before its rows go in.
                        stepped.erase(stepped.end() - std::ptrdiff_t(step.rows.size()), stepped.end());
                        stepped.insert(stepped.end(), rest.rows.begin(), rest.rows.end());
                        // Only a short step without a window shows that the list has ended; a
                        // short one with a window may have matches beyond it.
                        if (rest.presets < size)
                            break;
                        after = rest.last;
                        continue;
                    }
                    if (step.presets < size)
                        break;
                    after = step.last;
                }
                std::sort(stepped.begin(), stepped.end());
                EXPECT_EQ(stepped, whole) << "'" << line << "' in steps of " << size << ", window " << window;
            }
        }
    }
    // The first by name in /User is a_b; a window of the first two presets of the table by name (a_b and
    // back\slash, before Bass 100%) holds one preset with "ba", fewer than asked for.
    const auto firstOf = [&](const std::string& line, std::size_t window) {
        SearchItem item;
        item.setFromUserInput(line, {}, {}, tags);
        const BoundQuery query = KT_Presets::buildListQuery(item, tags, 0, false, std::string("/User"), true,
                                                            KT_Presets::ListStep { std::nullopt, 5, window });
        IDs ids;
        for (const auto& record : db->queryPresetsWithBindings(query.sql, query.bindings))
            ids.push_back(record->presetID);
        return ids;
    };
    EXPECT_EQ(firstOf("", 0).front(), 3);
    EXPECT_EQ(firstOf("ba", 2), IDs({ 10 }));
    EXPECT_EQ(firstOf("ba", 0), IDs({ 10, 2 }));
}

// The C++ order of keys has to be that of the statement's COLLATE NOCASE with the ID as tie-break.
// Otherwise a key taken from a row would not mark the same place in both.
TEST(KT_SearchQueries_Keys, ListKeysFollowSQLiteNoCase)
{
    using KT_Presets::ListKey;
    EXPECT_EQ(KT_Presets::compareListNames("PAD", "pad"), 0);
    EXPECT_LT(KT_Presets::compareListNames("pad", "Pads"), 0) << "a prefix first";
    EXPECT_LT(KT_Presets::compareListNames("a_b", "back"), 0);
    // In ASCII Z is 0x5A, _ is 0x5F and z is 0x7A, so folding to upper case would turn this pair
    // round.
    EXPECT_LT(KT_Presets::compareListNames("_", "Z"), 0) << "Z is folded to z (after _) before the bytes are compared";
    // The bytes have to be compared as unsigned: as a signed char 0xC3 is negative and would come
    // before Z.
    EXPECT_LT(KT_Presets::compareListNames("Z", "\xC3\x89"), 0) << "other bytes are not folded";
    EXPECT_TRUE(KT_Presets::listKeyLess({ "Pad", 2 }, { "PAD", 3 }));
    EXPECT_FALSE(KT_Presets::listKeyLess({ "Pad", 3 }, { "pad", 3 }));
}

TEST_F(SearchRows, SearchTextCannotChangeWhatTheStatementDoes)
{
    const Rows before = table("SELECT type, name FROM sqlite_master ORDER BY name;");
    // Eleven presets: the folder is the root, and only the junk one is hidden.
    const IDs everything = run("", "/");
    struct Case {
        const char* line;
        bool findsNothing; // else the brackets do not balance, so there is no text condition at all
    };
    // The first line has a closing bracket and no opening one, so its text condition falls away
    // and the whole list comes back. The last has one of each and stays a condition, its quotes
    // looked up as part of the words.
    const Case cases[] = {
        { "x'); DROP TABLE presets; --", false },
        { "\"x'); DROP TABLE presets; --\"", true },
        { "name=x'; DELETE FROM presets; --", true },
        { "\"; DROP TABLE tagMap; --\"", true },
        { "author:' OR 1=1 --", true },
        { "x') OR ('1'='1", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.line, "/"), c.findsNothing ? IDs() : everything) << c.line;
    // The rows found say nothing about changes, so the schema and the row counts from SetUp are
    // checked on their own.
    EXPECT_EQ(table("SELECT type, name FROM sqlite_master ORDER BY name;"), before);
    EXPECT_EQ(table("SELECT COUNT(*) FROM main.presets;"), Rows({ "12" }));
    EXPECT_EQ(table("SELECT COUNT(*) FROM main.tagMap;"), Rows({ "7" }));
}

} // namespace

namespace {

// Asks only that each statement runs; the presets found are not compared with anything.
TEST_F(SearchRows, DamagedSearchLinesAlwaysGiveStatementsThatRun)
{
    // Pieces of the search syntax and text that is awkward beside them: a lone quote, double
    // brackets, both normal forms of a letter, and the byte 0xFF, which does not occur in valid
    // UTF-8.
    const char* const pieces[] = { "NOT", "AND", "OR", "(", ")", "\"", "name:", "author=", "x:", "=", ":", "#", "#Keys:any",
                                   "#Character:Warm", "#a=b=c", "pad", "*", "?", "%", "_", "\\", "'", "\xC3\xA9", "e\xCC\x81",
                                   "\xff", " ", "  ", "\t", "and", "))", "((", "#Gate", "#Arp", "G#7" };
    std::mt19937 random(42);
    const auto& tags = db->getTagsDescription();
    for (int round = 0; round < 400; ++round) {
        std::string line;
        const int count = 1 + static_cast<int>(random() % 9);
        for (int i = 0; i < count; ++i) {
            line += pieces[random() % std::size(pieces)];
            // About half the pieces get no space after them and run into the next. So name: and
            // pad can give a field term, or with the space a dropped prefix and a free word.
            if (random() % 2)
                line += ' ';
        }
        SearchItem item;
        item.setFromUserInput(line, {}, {}, tags);
        item.tagsExcluded = { static_cast<int64_t>(random() % 3) };
        const bool root = random() % 2;
        for (bool counting : { true, false }) {
            // random() is called anew for each statement, so the two may differ in whether junk is
            // shown.
            const BoundQuery query = counting ? KT_Presets::buildCountQuery(item, tags, 1, root, std::string("/"), random() % 2)
                                              : KT_Presets::buildListQuery(item, tags, 1, root, std::string("/"), random() % 2);
            // Caught here so that the failure names the line and its statement, and the remaining
            // rounds still run.
            try {
                if (counting)
                    db->queryCountWithBindings(query.sql, query.bindings);
                else
                    db->queryPresetsWithBindings(query.sql, query.bindings);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "'" << line << "' gave " << query.sql << ": " << e.what();
            }
        }
        // The field text reads back into the same tags.
        SearchItem again;
        again.setFromUserInput(item.toSearchText(tags, 1), {}, {}, tags);
        EXPECT_EQ(again.tagsIncluded, item.tagsIncluded) << line;
    }
    EXPECT_EQ(table("SELECT COUNT(*) FROM main.presets;"), Rows({ "12" }));
}

} // namespace
