/*
 * Follows a typed search line from text to search and back. The first tests cover the helpers that
 * split a line at its hashes, split a part at a separator and convert tag lists to and from stored
 * text. The later ones read whole lines against the hand-made vocabulary and check the free text,
 * the included tags and the whole categories, including how these push each other out. Finally the
 * search is turned back into text and compared with others.
 */
#include "SearchFixture.h"

#include <stdexcept>

namespace {

using namespace kt_test;
using KT_Presets::SearchItem;
using Texts = std::vector<std::string>;

// The first part is the free text and the others are tag parts without their hash. A line starting
// with a hash therefore begins with an empty part, which is kept so that Bass in "#Bass" is not
// taken for free text. A hash inside a word, inside quotes or at the very end stays ordinary text.
TEST(KT_SearchItem_Split, AHashSplitsOnlyAtTheStartOrAfterWhiteSpaceAndNeverLast)
{
    struct Case {
        const char* line;
        Texts parts;
    };
    const Case cases[] = {
        { "", {} },
        { "#Bass", { "", "Bass" } },
        { "abc #", { "abc #" } },
        { "#", { "#" } },
        { "G#7", { "G#7" } },
        { "pad  #Keys:* #Character:Warm ", { "pad", "Keys:*", "Character:Warm" } },
        { "\"a #b\" #c", { "\"a #b\"", "c" } },
        { "a ## b", { "a", "b" } }, // the empty part between the two is dropped
        { "a\t#x", { "a", "x" } },
        { "  #x #y", { "", "x", "y" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KT_Presets::splitSearchParts(c.line), c.parts) << c.line;
}

TEST(KT_SearchItem_Texts, TokensBetweenMatchesTagListsAndJoinedIDs)
{
    struct Case {
        const char* text;
        const char* expression;
        Texts pieces;
    };
    // An empty piece before or between separators counts, one after the last separator does not:
    // "=Bass" gives two pieces and "Bass=" one. White space around the pieces is trimmed. The
    // number of pieces matters to the tag reading further down, which ignores parts with too many.
    const Case cases[] = {
        { "", "[=]", {} },           { "Bass", "[=]", { "Bass" } },       { "=Bass", "[=]", { "", "Bass" } },
        { "Bass=", "[=]", { "Bass" } }, { "a==b", "[=]", { "a", "", "b" } }, { " tag = Bass ", "[=]", { "tag", "Bass" } },
        { "abc", "x*", { "abc" } }, // an expression that matches nothing at all separates nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(KT_Presets::tokenizeByRegex(c.text, c.expression), c.pieces) << c.text << " at " << c.expression;

    // Repeats and order survive joining and splitting, so a stored list comes back exactly as it
    // was.
    EXPECT_EQ(KT_Presets::joinTagIDs({ 5, 7, 5 }, ","), "5,7,5");
    EXPECT_EQ(KT_Presets::joinTagIDs({}, ","), "");
    EXPECT_EQ(KT_Presets::joinTagIDs({ 1, 2 }, "; "), "1; 2");

    EXPECT_EQ(KT_Presets::splitTagIDs("5,7,5"), IDs({ 5, 7, 5 }));
    EXPECT_EQ(KT_Presets::splitTagIDs(" 12abc,-3"), IDs({ 12, -3 })) << "white space before, anything after the digits";
    EXPECT_EQ(KT_Presets::splitTagIDs(""), IDs());
    // An empty text is an empty list, but an empty piece between commas is an error. Callers that
    // read stored lists have to expect both exception types: one for a piece without digits, one
    // for a number beyond 64 bits.
    EXPECT_THROW(KT_Presets::splitTagIDs("1,,2"), std::invalid_argument);
    EXPECT_THROW(KT_Presets::splitTagIDs("x"), std::invalid_argument);
    EXPECT_THROW(KT_Presets::splitTagIDs("99999999999999999999"), std::out_of_range);
}

TEST_F(SearchVocabulary, ALineGivesItsFreeTextAndTagsAndEmptiesExclusionsAndPath)
{
    SearchItem item;
    // The exclusions and the path are filled beforehand to show that reading a line resets them
    // instead of adding to them.
    item.tagsExcluded = { tag::gate };
    item.searchPath = "/User";
    // The given IDs 5, 5, 7, 5 become 5, 7, 5, then Bass is appended. The numbers 5 and 7 belong
    // to no tag of the vocabulary and are kept all the same, while the unknown name Nope is
    // dropped and does not return to the free text.
    item.setFromUserInput("soft pad #Bass #Nope", { 5, 5, 7, 5 }, { group::keys, group::keys }, tags);
    EXPECT_EQ(item.userInput, "soft pad #Bass #Nope");
    EXPECT_EQ(item.searchString, "soft pad");
    EXPECT_EQ(item.tagsIncluded, IDs({ 5, 7, 5, tag::bass })) << "only neighbouring repeats collapse";
    EXPECT_EQ(item.allInGroup, IDs({ group::keys }));
    EXPECT_TRUE(item.tagsExcluded.empty());
    EXPECT_TRUE(item.searchPath.empty());

    const SearchItem empty = read("", { tag::piano });
    EXPECT_EQ(empty.searchString, "");
    EXPECT_EQ(empty.tagsIncluded, IDs({ tag::piano }));
    EXPECT_EQ(read("#Bass").searchString, "");
    EXPECT_EQ(read("#Bass").tagsIncluded, IDs({ tag::bass }));
    EXPECT_EQ(read("abc #").searchString, "abc #");
    EXPECT_EQ(read("G#7").searchString, "G#7");
    EXPECT_TRUE(read("G#7").tagsIncluded.empty());
}

TEST_F(SearchVocabulary, EveryKeyReadsATagAndBadPartsChangeNothing)
{
    struct Case {
        const char* line;
        IDs included;
        IDs whole;
    };
    // Names, keys and the words any and all are compared without case. After a category, any, all
    // or a leading star selects the whole category; another word is looked up as a tag in it, and
    // an unknown one adds nothing. The collapsing of neighbouring repeats seen above applies to
    // the lists passed in, not to what the line adds, hence the two entries in the last case.
    const Case cases[] = {
        { "#Bass", { tag::bass }, {} },
        { "#tag=Bass", { tag::bass }, {} },
        { "#x=Bass", { tag::bass }, {} }, // an unknown key uses the tag handler too
        { "#TAG = bass", { tag::bass }, {} },
        { "#a=Bass=x", {}, {} },   // three pieces: the tag handler ignores them
        { "#a=b=c=Bass", {}, {} }, // four pieces: ignored
        { "#character:warm", { tag::warm }, {} },
        { "#Mono", { tag::mono }, {} }, // two tags of that name: the last, a feature
        { "#Keys:any", {}, { group::keys } },
        { "#keys:ALL", {}, { group::keys } },
        { "#Keys:*", {}, { group::keys } },
        { "#Keys:*x", {}, { group::keys } },
        { "#Keys:some", {}, {} },
        { "#Nope:any", {}, {} },
        { "#Keys:any:more", {}, {} },
        { "#Keys:* #Keys:*", {}, { group::keys, group::keys } }, // repeats are kept
    };
    for (const Case& c : cases) {
        const SearchItem item = read(c.line);
        EXPECT_EQ(item.tagsIncluded, c.included) << c.line;
        EXPECT_EQ(item.allInGroup, c.whole) << c.line;
        EXPECT_TRUE(item.tagsExcluded.empty()) << c.line;
    }
}

TEST_F(SearchVocabulary, PairPartnersSubCategoriesAndWholeCategoriesExcludeEachOther)
{
    struct Case {
        const char* line;
        IDs included;
        IDs whole;
        IDs wantIncluded;
        IDs wantWhole;
    };
    // Parts act in line order. In "#Keys:* #Keys:Organ" the category first removes Piano, then
    // Organ removes the category, leaving Organ alone. Taking a category out removes its first
    // entry: from Keys, Bass, Keys remain Bass, Keys. The own tag of a sub-category drops all its
    // siblings, whereas Organ drops the own tag but leaves its sibling Piano.
    const Case cases[] = {
        // A pair category's partner goes.
        { "#Character:Warm", { tag::piano, tag::cold }, {}, { tag::piano, tag::warm }, {} },
        // A whole category takes its tags out; a later tag of it takes the category out again.
        { "#Keys:*", { tag::piano, tag::bass }, {}, { tag::bass }, { group::keys } },
        { "#Keys:* #Keys:Organ", { tag::piano }, {}, { tag::organ }, {} },
        { "#Keys:Organ", {}, { group::keys, group::bass, group::keys }, { tag::organ }, { group::bass, group::keys } },
        // A sub-category's own tag and its other tags exclude each other.
        { "#Keys", { tag::piano, tag::organ, tag::bass }, {}, { tag::bass, tag::keys }, {} },
        { "#Keys:Organ", { tag::keys, tag::piano }, {}, { tag::piano, tag::organ }, {} },
        // A tag already held changes nothing.
        { "#Piano", { tag::piano }, {}, { tag::piano }, {} },
    };
    for (const Case& c : cases) {
        const SearchItem item = read(c.line, c.included, c.whole);
        EXPECT_EQ(item.tagsIncluded, c.wantIncluded) << c.line;
        EXPECT_EQ(item.allInGroup, c.wantWhole) << c.line;
    }

    // A partner held among the exclusions goes from there.
    SearchItem item;
    // Reading a line empties the exclusions, so this rule can be tested just by calling
    // addIncludedTag on a prepared item. Warm removes its partner Cold from the exclusions and
    // leaves Gate, which then blocks its own inclusion.
    item.tagsExcluded = { tag::gate, tag::cold };
    KT_Presets::addIncludedTag(item, tag::warm, tags);
    EXPECT_EQ(item.tagsExcluded, IDs({ tag::gate }));
    EXPECT_EQ(item.tagsIncluded, IDs({ tag::warm }));
    KT_Presets::addIncludedTag(item, tag::gate, tags);
    EXPECT_EQ(item.tagsIncluded, IDs({ tag::warm })) << "an excluded tag is not included";
}

TEST_F(SearchVocabulary, TheSearchFieldShowsTheLineWithoutWildcardsAndWithTheTagsInMode1)
{
    SearchItem item;
    item.searchString = "pad";
    // No category has the ID 99, so it is passed over without leaving a gap in the text.
    item.allInGroup = { group::keys, 99 };
    item.tagsIncluded = { tag::warm };
    item.tagsExcluded = { tag::gate };
    EXPECT_EQ(item.toSearchText(tags, 1), "pad #Keys:* #Character:Warm") << "excluded tags and unknown categories not";
    EXPECT_EQ(item.toSearchText(tags, 0), "pad");
    item.searchString.clear();
    // With no free text the line starts directly with the hash, without a leading space.
    EXPECT_EQ(item.toSearchText(tags, 1), "#Keys:* #Character:Warm");
    item.searchPath = "/User";
    EXPECT_EQ(item.toSearchText(tags, 0), "@/User");

    struct Case {
        const char* free;
        const char* shown;
    };
    // Stars at the edges of plain words are hidden. Quoted text and words with an equals sign keep
    // theirs: in the first case "name=x*" stays while "y*" becomes "y".
    const Case cases[] = {
        { "*pad name=x* y*", "pad name=x* y" },
        { "\"a*b\" c*", "\"a*b\" c" },
        { "a=b*c d*", "a=b*c d" },
    };
    for (const Case& c : cases) {
        SearchItem plain;
        plain.searchString = c.free;
        EXPECT_EQ(plain.toSearchText(tags, 1), c.shown) << c.free;
    }
    // Shown text reads back into the same search.
    const SearchItem typed = read("pad #Keys:* #Character:Warm");
    // The shown form names the category along with the tag. A bare name would not always survive
    // the way back, as #Mono reads as the tag in Features even if the one in Keys was meant.
    EXPECT_TRUE(read(typed.toSearchText(tags, 1)).hasSameSearch(typed));
}

TEST_F(SearchVocabulary, SameSearchAndEmptiness)
{
    SearchItem a = read("pad #Bass");
    SearchItem b = read("pad   #Bass ");
    b.ID = 7;
    b.name = "other";
    b.created = 99;
    EXPECT_TRUE(a.hasSameSearch(b)) << "ID, name, creation and the typed line do not count";
    // Both now hold the same two tags in opposite order, which is enough to make them differ.
    b.tagsIncluded = { tag::bass, tag::piano };
    a.tagsIncluded = { tag::piano, tag::bass };
    EXPECT_FALSE(a.hasSameSearch(b)) << "lists compare in order";
    EXPECT_TRUE(read("").isEmpty());
    EXPECT_TRUE(read("   ").isEmpty());
    // A whole category or a path alone makes a search non-empty, even without any text.
    EXPECT_FALSE(read("", {}, { group::keys }).isEmpty());
    SearchItem path;
    path.searchPath = "/User";
    EXPECT_FALSE(path.isEmpty());
}

} // namespace
