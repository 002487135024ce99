/*
 * Checks how a loaded tag vocabulary answers lookups: names by id, ids by path or typed list,
 * group structure, and the tags of a preset's metadata. The fixture builds a database from one
 * definition text and loads it before each of its tests, so the expected ids follow from that
 * text. An id is the group's number times 10000 plus the tag's position in the group. Two tests at
 * the end use no database: one fills a Description by hand, the other splits strings.
 */
#include "KT_PresetMetaData.h"
#include "NKS_Mapping.h"
#include "TagsFixture.h"

#include <strings.h>

namespace {

using IDs = std::vector<int64_t>;
using KT_Tags::Description;

// Gives six groups: Favourites 0, Categories 1, Bass 2, Lead 3, Features 4 and Character 5. A
// sub-category's position 0 is its own tag, so Bass is 20000 and Synth Bass 20001, while Features
// starts with its first listed tag, Arp, at 40000. Inserting a name shifts the ids expected below.
const char* const kDefinitions = "Favourites: 10\n"
                                 "Categories:\n"
                                 "'Bass/Basses: Synth Bass, Sub Bass/Deep/Low, Lead: Mono, Poly, Bass'\n"
                                 "Features:\n"
                                 "'Arp/Arpeggio, Gate, Mono'\n"
                                 "Character:\n"
                                 "'Warm, Cold, Bright, Dark'\n";

// One vocabulary built from a definition file, shared by the lookup tests.
class TagsDescription : public kt_test::TagsFixture {
protected:
    Description d;
    void SetUp() override
    {
        const std::string mapping = "Synth\nNKSVersion=1.5\n";
        ASSERT_TRUE(build(kDefinitions, &mapping));
        load(d);
        ASSERT_EQ(d.groups.size(), 6u);
    }
    // Dereferences without a check, so name must be one of the six groups in its exact case. The
    // reference is to the group d itself holds, which lets tests compare addresses.
    const KT_Tags::TagGroup& group(const char* name) const { return *d.findGroupByName(name, std::strcmp); }
};

TEST_F(TagsDescription, TagNamesInEachMode)
{
    struct Case {
        int64_t id;
        const char* plain;
        const char* qualified;
        const char* alternative;
    };
    // Qualified puts the category before a tag listed in a sub-category, but not before the
    // sub-category's own tag. Alternative takes the first alternative name, so 20002 gives Deep
    // and not Low, and the plain name where there is none.
    const Case cases[] = {
        { 0, "Junk", "Junk", "Junk" },
        { 5, "Favourite 5", "Favourite 5", "5" },
        { 20000, "Bass", "Bass", "Basses" }, // the sub-category's own tag
        { 20001, "Synth Bass", "Bass:Synth Bass", "Synth Bass" },
        { 20002, "Sub Bass", "Bass:Sub Bass", "Deep" },
        { 30003, "Bass", "Lead:Bass", "Bass" },
        { 40000, "Arp", "Arp", "Arpeggio" },
        { 50003, "Dark", "Dark", "Dark" },
        { 10500, "", "", "" }, // inside no category's range
        { 99999, "", "", "" },
        { -1, "", "", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.getTagName(c.id, Description::Plain), c.plain) << c.id;
        EXPECT_EQ(d.getTagName(c.id, Description::Qualified), c.qualified) << c.id;
        EXPECT_EQ(d.getTagName(c.id, Description::Alternative), c.alternative) << c.id;
        EXPECT_EQ(d.getTagName(c.id, static_cast<Description::NameMode>(7)), c.plain) << c.id;
    }
    EXPECT_EQ(d.findGroupForTag(99999), nullptr);
    EXPECT_EQ(d.findTag(99999), nullptr);
    EXPECT_EQ(d.findGroupForTag(20001), &group("Bass")) << "sub-categories are searched first";
    EXPECT_EQ(d.findTag(30002)->name, "Poly");
}

TEST_F(TagsDescription, Paths)
{
    struct Case {
        const char* path;
        KT_Tags::CompareFunction compare;
        IDs ids;
    };
    // Of three pieces the first has to be Cat or Category; two pieces name a group and a tag. A
    // single piece can match in several categories: Mono is found in Lead and in Features.
    const Case cases[] = {
        { "Bass:Synth Bass", std::strcmp, { 20001 } },
        { "Cat:Bass:Synth Bass", std::strcmp, { 20001 } },
        { "Category:Bass:Synth Bass", std::strcmp, { 20001 } },
        { "Cats:Bass:Synth Bass", std::strcmp, {} },
        { "category:bass:synth bass", strcasecmp, { 20001 } },
        { "category:bass:synth bass", std::strcmp, {} },
        { "Bass:Low", std::strcmp, { 20002 } }, // by alternative name
        { "Bass: Synth Bass", std::strcmp, {} }, // path pieces are not trimmed
        { "Mono", std::strcmp, { 30001, 40002 } }, // one per category, in category order
        { "Bass", std::strcmp, { 20000, 30003 } },
        { "A:B:C:D", std::strcmp, {} },
        { "", std::strcmp, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.findTagsByPath(c.path, c.compare), c.ids) << c.path;
}

TEST_F(TagsDescription, TagLists)
{
    struct Case {
        const char* category;
        const char* list;
        IDs ids;
    };
    // The result follows the vocabulary and drops duplicates: Dark, Warm, Dark gives 50000, 50003.
    // Pieces are trimmed here, unlike in paths, and unknown names are skipped. A category alone
    // stands for its own tag (Lead is 30000), but a known tag under an unknown category, as in
    // Nowhere:Mono, finds nothing.
    const Case cases[] = {
        { "Character", "Warm,Dark", { 50000, 50003 } },
        { "Character", "  Dark , Warm ,Dark,Nope,", { 50000, 50003 } },
        { "Features", "Arpeggio, Gate", { 40000, 40001 } },
        { "Categories", "Bass:Sub Bass, Lead, Bass:Sub Bass", { 20002, 30000 } },
        { "Categories", "Basses:Deep, Lead:Poly", { 20002, 30002 } },
        { "Categories", "Nowhere:Mono, Bass:Nothing", {} },
        { "Character", "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.tagIDsFromList(c.list, group(c.category)), c.ids) << c.category << ": " << c.list;
}

TEST_F(TagsDescription, StructureQueries)
{
    const KT_Tags::TagGroup& categories = group("Categories");
    EXPECT_TRUE(d.hasSubGroups(categories.tagGroupID));
    EXPECT_FALSE(d.hasSubGroups(group("Bass").tagGroupID));
    ASSERT_EQ(d.getSubGroups(categories).size(), 2u);
    EXPECT_EQ(d.getSubGroups(categories)[1]->name, "Lead");
    EXPECT_EQ(d.getChildCount(categories), 2u);
    EXPECT_EQ(d.getChildCount(group("Character")), 4u);
    // A sub-category's own tag is not counted: Lead holds four tags, 30000 to 30003, but counts as
    // three.
    EXPECT_EQ(d.getMaxSubGroupSize(categories), 3u);
    EXPECT_EQ(d.getMaxSubGroupSize(group("Character")), 0u);
    EXPECT_TRUE(group("Lead").isSubGroupOf(categories.tagGroupID));
    EXPECT_FALSE(categories.isSubGroupOf(0));
    EXPECT_EQ(group("Character").mode, 1);
    EXPECT_EQ(KT_Tags::TagGroup::oppositeTag(20001), 20000);
    EXPECT_EQ(KT_Tags::TagGroup::oppositeTag(20000), 20001);
    EXPECT_EQ(d.getFavouriteTagID(3), 3);
    EXPECT_EQ(d.getFavouriteTagID(10), -1);
    EXPECT_EQ(d.joinTagNames({}), "");
    EXPECT_EQ(d.joinTagNames({ 20001 }), "Bass:Synth Bass");
    EXPECT_EQ(d.joinTagNames({ 20001, 40000, 5 }), "Bass:Synth Bass, Arp, Favourite 5");
    EXPECT_EQ(d.findGroupByAltName("Basses"), &group("Bass"));
    EXPECT_EQ(d.findGroupByNameOrAlt("Basses"), &group("Bass"));
    EXPECT_EQ(d.findGroupByAltName("basses"), nullptr);
    EXPECT_EQ(d.findGroupByName("character", strcasecmp), &group("Character"));
    // A search by name also accepts alternative names, but a search by alternative name does not
    // accept the main name.
    EXPECT_EQ(group("Bass").findTagByName("Deep", std::strcmp)->tagID, 20002);
    EXPECT_EQ(group("Bass").findTagByAltName("Sub Bass", std::strcmp), nullptr);
    const KT_Tags::Tag qualified = group("Lead").getQualifiedTag(30002);
    EXPECT_EQ(qualified.name, "Lead:Poly");
    // The result is a value, so a tag of another group is reported by id -1 and not by null.
    EXPECT_EQ(group("Lead").getQualifiedTag(20001).tagID, -1);
}

TEST_F(TagsDescription, TagEntriesOfMetaData)
{
    KT_Presets::MetaData meta;
    // Lead is listed before Bass, yet the result follows the vocabulary's group order. Within a
    // group the preset's own order stays, so 30002 precedes 30001. Asking for Categories gathers
    // the tags of its sub-categories under qualified names.
    meta.tagsByCategory = { { group("Lead").tagGroupID, { 30002, 30001 } },
                            { group("Bass").tagGroupID, { 20001 } },
                            { group("Character").tagGroupID, { 50001, 50000 } } };
    std::vector<std::string> names;
    for (const KT_Tags::Tag& tag : d.tagEntriesOfMetaData(group("Categories").tagGroupID, meta))
        names.push_back(std::to_string(tag.tagID) + " " + tag.name);
    EXPECT_EQ(names, std::vector<std::string>({ "20001 Bass:Synth Bass", "30002 Lead:Poly", "30001 Lead:Mono" }));
    const auto character = d.tagEntriesOfMetaData(group("Character").tagGroupID, meta);
    ASSERT_EQ(character.size(), 2u);
    EXPECT_EQ(character[0].name, "Cold");
    EXPECT_TRUE(d.tagEntriesOfMetaData(group("Features").tagGroupID, meta).empty());
}

TEST_F(TagsDescription, MovingTakesGroupsAndMapping)
{
    Description target;
    target.moveFrom(d);
    EXPECT_EQ(target.groups.size(), 6u);
    EXPECT_NE(target.getNKSMapping(), nullptr);
    EXPECT_EQ(target.nksKind, 0);
    EXPECT_EQ(target.nksVersion, 1);
    EXPECT_TRUE(d.groups.empty());
    EXPECT_EQ(d.getNKSMapping(), nullptr);
}

TEST(KT_Tags_Description, FavouritesOnlyHaveNoSubGroups)
{
    Description d;
    EXPECT_EQ(d.nksKind, 1);
    EXPECT_EQ(d.nksVersion, 0);
    EXPECT_TRUE(d.displaysGroups);
    auto favourites = std::make_unique<KT_Tags::TagGroup>();
    favourites->name = "Favourites";
    // Tag 0 is Junk with no alternative name; tag 5 is Favourite 5 with the alternative 5. No
    // loader runs here, so the group's id range has to be widened along with the tags.
    for (int i = 0; i < 10; ++i) {
        favourites->tags.push_back({ i, i == 0 ? "Junk" : "Favourite " + std::to_string(i),
                                     i == 0 ? std::vector<std::string>() : std::vector<std::string>({ std::to_string(i) }) });
        favourites->minTagID = std::min<int64_t>(favourites->minTagID, i);
        favourites->maxTagID = std::max<int64_t>(favourites->maxTagID, i);
    }
    d.groups.push_back(std::move(favourites));
    for (int64_t id : { -1, 0, 1, 10000 })
        EXPECT_FALSE(d.hasSubGroups(id));
    EXPECT_EQ(d.getMaxSubGroupSize(*d.groups[0]), 0u);
    EXPECT_EQ(d.getTagName(5, Description::Qualified), "Favourite 5");
    EXPECT_EQ(d.getTagName(5, Description::Alternative), "5");
    EXPECT_EQ(d.getFavouriteTagID(9), 9);
    EXPECT_TRUE(d.findTagsByPath("Favourites:Junk", std::strcmp) == IDs({ 0 }));
}

TEST(KT_Tags_Split, PiecesAtEverySeparator)
{
    struct Case {
        const char* text;
        const char* separators;
        bool trim;
        std::vector<std::string> pieces;
    };
    // A separator ends a piece, so a/ has no empty piece after it, while /a//b/ has one before a
    // and one between a and b. Each character of separators splits by itself, so CR LF leaves an
    // empty piece. Trimming comes after splitting: a lone blank gives one empty piece, an empty
    // text none.
    const Case cases[] = {
        { "a/b", "/", true, { "a", "b" } },
        { " a / b ", "/", true, { "a", "b" } },
        { "/a//b/", "/", true, { "", "a", "", "b" } },
        { "a/", "/", true, { "a" } },
        { "", "/", true, {} },
        { " ", "/", true, { "" } },
        { "a: b", ":", false, { "a", " b" } },
        { "x\r\ny", "\r\n", true, { "x", "", "y" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KT_Tags::splitPieces(c.text, c.separators, c.trim), c.pieces) << '"' << c.text << '"';
}

} // namespace
