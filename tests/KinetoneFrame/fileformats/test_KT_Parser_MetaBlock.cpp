/*
 * Checks the reader of preset meta blocks. A delegate writes each callback as one line of text,
 * and these lines, with the returned bool, are compared with a table of block texts and expected
 * reports. Each row also sets the delegate's two flags, as they change what the same text yields.
 * Further tests feed the parser every prefix of a block, read whole texts into
 * KT_Presets::MetaData, and check the offset at which a block ends.
 */
#include "KT_Parser.h"
#include "KT_PresetMetaData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes every report as one line: "key K", "category K|C|S", "value K|C|V|S|E", "favourite N",
// "hidden", "end"; a missing sub-part is written as "-".
class RecordingDelegate : public KT_Parser::Delegate {
public:
    // Both flags are questions the parser puts to its delegate, so they are fixed here, before
    // parsing starts.
    RecordingDelegate(bool valueCategories, bool requiresHeader)
        : mValueCategories(valueCategories)
        , mRequiresHeader(requiresHeader)
    {
    }

    // Holds the reports in the order they came. Author with the value Jane gives "key Author",
    // "value Author||Jane|-|3" and "end": nothing between two bars is an empty category, a dash is
    // a sub-part that was not there.
    std::vector<std::string> calls;

    // A field without a number still reports one: for Favourites followed by X the parser passes
    // 0.
    void handleFavourite(int number) override { calls.push_back("favourite " + std::to_string(number)); }
    // The key comes before its values are read, so it is reported even when its value is never
    // closed and no value follows.
    void handleKey(std::string_view key) override { calls.push_back("key " + std::string(key)); }
    // Called ahead of the values that belong to the category. The views are copied into a string,
    // because they do not own their characters.
    void handleCategory(std::string_view key, std::string_view category,
                        std::optional<std::string_view> sub) override
    {
        calls.push_back("category " + std::string(key) + "|" + std::string(category) + "|" + text(sub));
    }
    void handleValue(std::string_view key, std::string_view category, std::string_view value,
                     std::optional<std::string_view> sub, int encoding) override
    {
        calls.push_back("value " + std::string(key) + "|" + std::string(category) + "|" + std::string(value) + "|"
                        + text(sub) + "|" + std::to_string(encoding));
    }
    // Not reached when a required header is missing, nor when a text without a header runs into an
    // end marker. In the table the parse result is true exactly where this was called.
    bool handleEnd() override
    {
        calls.push_back("end");
        return true;
    }
    // Changes how category lists are reported. With false, a category is named once for the values
    // that follow it: Lead: Mono, Lead: Poly gives one Lead and two values. With true, it is
    // repeated before each value, and an item without a colon is its own category, so Pad gives
    // category Pad with value Pad.
    bool usesValueCategories() override { return mValueCategories; }
    bool requiresMetaHeader() override { return mRequiresHeader; }
    // A CategoriesHidden field calls this with false before its key, and the key then arrives as
    // plain Categories. This line is therefore all that tells the two fields apart.
    void handleCategoriesHidden(bool shown) override { calls.push_back(shown ? "shown" : "hidden"); }

private:
    // Keeps an absent part apart from an empty one: 'Warm//' has an empty sub-part, 'Warm' has
    // none.
    static std::string text(std::optional<std::string_view> s) { return s ? std::string(*s) : "-"; }
    bool mValueCategories;
    bool mRequiresHeader;
};

// One row of the table. The three bools stand side by side and are filled by position, so swapping
// them still compiles: first the two delegate flags, then the expected return value.
struct Case {
    const char* name;
    std::string text;
    bool valueCategories;
    bool requiresHeader;
    bool result;
    // The complete list in order, so a report too many fails as well as one missing. It is not
    // always empty when result is false: a header-less text that meets the end marker has already
    // reported its fields by then.
    std::vector<std::string> calls;
};

// The end marker follows the content directly, so the content has to end in a line break for the
// marker to start a line. The word body behind it must never show up in a report. Rows that need
// another header or another ending write their text out in full.
std::string block(const std::string& content) { return "/*@Meta\n\n" + content + "*/\nbody"; }

// Built on the first call and kept, so the reference stays valid for the whole run. Category lists
// and tag lists are split at commas, with empty items skipped: 'Arp/Fast, , Gate' gives two
// values. Other text fields, such as Author and Usage, give a single value. In a category list
// without value categories, an item lacking a colon stays under the category before it:
// 'Delay:80's, Tape' puts both under Delay.
const std::vector<Case>& cases()
{
    // Most rows turn on where a value ends. A quote closes it only at a line's edge, so in 'It's
    // warm the inner apostrophe is text, while 'Rock n' followed by a line break ends there and
    // the rest is lost. A backslash before the quote keeps a text open, and an even pair of
    // backslashes does not. Escapes in a text are reported as stored, but an escaped line break in
    // a list separates items: 'Arp,\nGate' gives Arp and Gate.
    static const std::vector<Case> all = {
        { "UTF-8 text value", block("Author:\n'Jane'\n\n"), true, true, true,
          { "key Author", "value Author||Jane|-|3", "end" } },
        { "Mac OS Roman header", "/*@meta\n\nAuthor:\n'Jane'\n\n*/\n", true, true, true,
          { "key Author", "value Author||Jane|-|1", "end" } },
        { "short text without header", "/*@Me", true, true, false, {} },
        { "header differing in one letter", "/*@MetA\nAuthor:\n'x'\n*/", true, true, false, {} },
        { "header-less text meets the end marker", "Author:\n'Jane'\n*/", true, false, false,
          { "key Author", "value Author||Jane|-|0" } },
        { "header-less text to its end", "Author:\n'Jane'\n", true, false, true,
          { "key Author", "value Author||Jane|-|0", "end" } },
        // Neither quote is at a line edge except the closing one, which then opens a value.
        { "value on the key's line", block("Author: 'Jane'\nBank:\n'B'\n"), true, true, true,
          { "key Author", "value Author||\nBank:\n|-|3", "end" } },
        { "apostrophe inside a line", block("Description:\n'It's warm\nand 'deep'\n"), true, true, true,
          { "key Description", "value Description||It's warm\nand 'deep|-|3", "end" } },
        { "line ending in an apostrophe ends the value", block("Description:\n'Rock n'\nroll'\n"), true, true, true,
          { "key Description", "value Description||Rock n|-|3", "end" } },
        { "escaped quote and escaped backslash", block("Usage:\n'a\\'\nb\\\\'\n"), true, true, true,
          { "key Usage", "value Usage||a\\'\nb\\\\|-|3", "end" } },
        { "empty and one-letter values", block("Author:\n''\nBank:\n'A'\n"), true, true, true,
          { "key Author", "value Author|||-|3", "key Bank", "value Bank||A|-|3", "end" } },
        { "category list, plain categories", block("Categories:\n'Bass: Synth, Lead: Mono, Lead: Poly'\n"), false,
          true, true,
          { "key Categories", "category Categories|Bass|-", "value Categories|Bass|Synth|-|3",
            "category Categories|Lead|-", "value Categories|Lead|Mono|-|3", "value Categories|Lead|Poly|-|3",
            "end" } },
        { "category list, value categories", block("Categories:\n'Pad, Lead: Mono'\n"), true, true, true,
          { "key Categories", "category Categories|Pad|-", "value Categories|Pad|Pad|-|3",
            "category Categories|Lead|-", "value Categories|Lead|Mono|-|3", "end" } },
        { "value categories repeat a category", block("Categories:\n'Lead: Mono, Lead: Poly'\n"), true, true, true,
          { "key Categories", "category Categories|Lead|-", "value Categories|Lead|Mono|-|3",
            "category Categories|Lead|-", "value Categories|Lead|Poly|-|3", "end" } },
        { "sub-value in a value list", block("Features:\n'Arp/Fast, , Gate'\n"), true, true, true,
          { "key Features", "value Features||Arp|Fast|3", "value Features||Gate|-|3", "end" } },
        { "slash before the item", block("Features:\n'/Fast'\n"), true, true, true,
          { "key Features", "value Features|||Fast|3", "end" } },
        { "colon in a value list", block("Character:\n'Warm: Soft'\n"), true, true, true,
          { "key Character", "value Character||Warm: Soft|-|3", "end" } },
        { "hidden categories", block("CategoriesHidden:\n'Mood: Dark'\n"), false, true, true,
          { "hidden", "key Categories", "category Categories|Mood|-", "value Categories|Mood|Dark|-|3", "end" } },
        { "word before the opening mark", block("Features:\nbig\n'Arp'\n"), true, true, true,
          { "key Features", "value Features||big\n'Arp|-|3", "end" } },
        { "key with a space, case matters", block("My bank:\n'x'\nbank:\n'y'\n"), true, true, true,
          { "key My bank", "value My bank||x|-|3", "key bank", "value bank||y|-|3", "end" } },
        { "colon without a key", block(":\n'Jane'\nAuthor:\n'x'\n"), true, true, true,
          { "key Jane'\nAuthor", "value Jane'\nAuthor||x|-|3", "end" } },
        // An escaped quote beside a line break belongs to a list as to a text; taken for the list's end, it
        // let a field name in the list replace the real field.
        { "escaped quote beside a line break in a list",
          block("Author:\n'Ann'\n\nCharacter:\n'Dark\\'\nAuthor:'\n\nFeatures:\n'Warm'\n"), true, true, true,
          { "key Author", "value Author||Ann|-|3", "key Character", "value Character||Dark\\'\nAuthor|-|3",
            "key Features", "value Features||Warm|-|3", "end" } },
        { "escaped backslash before a quote mark still ends a list", block("Features:\n'Dry\\\\'\nAuthor:\n'x'\n"),
          true, true, true, { "key Features", "value Features||Dry|-|3", "key Author", "value Author||x|-|3", "end" } },
        // Earlier versions wrote lists unescaped: a last tag ending in a backslash ends the list where the
        // field ends, and the fields after it are read.
        { "older list ending in a backslash", block("Categories:\n'Synth:Pad\\'\n\nAuthor:\n'Ann'\n\n"), false, true,
          true,
          { "key Categories", "category Categories|Synth|-", "value Categories|Synth|Pad|-|3", "key Author",
            "value Author||Ann|-|3", "end" } },
        { "older list ending in a backslash, CR LF", block("Features:\r\n'Pad\\'\r\n\r\nAuthor:\r\n'Ann'\r\n"), true,
          true, true, { "key Features", "value Features||Pad|-|3", "key Author", "value Author||Ann|-|3", "end" } },
        // Earlier versions wrote an apostrophe in a tag unescaped; only a quote at a line's edge ends the list.
        { "older list with an apostrophe in a tag", block("Categories:\n'Delay:80's, Tape'\n\nAuthor:\n'Ann'\n\n"),
          false, true, true,
          { "key Categories", "category Categories|Delay|-", "value Categories|Delay|80's|-|3",
            "value Categories|Delay|Tape|-|3", "key Author", "value Author||Ann|-|3", "end" } },
        // A blank or a tab an editor leaves behind a closing quote, or the end mark right behind it, keeps the
        // quote at the line's edge: the value ends there and the fields behind it are read.
        { "blank behind a list's closing quote", block("Features:\n'Warm' \n\nAuthor:\n'Ann'\n\n"), true, true,
          true, { "key Features", "value Features||Warm|-|3", "key Author", "value Author||Ann|-|3", "end" } },
        { "tab behind a text's closing quote", block("Author:\n'Ann'\t\n\nFeatures:\n'Warm'\n\n"), true, true,
          true, { "key Author", "value Author||Ann|-|3", "key Features", "value Features||Warm|-|3", "end" } },
        { "end marker right behind a list's closing quote", "/*@Meta\n\nFeatures:\n'Warm, Dark'*/\nbody", true,
          true, true, { "key Features", "value Features||Warm|-|3", "value Features||Dark|-|3", "end" } },
        // A line break or tab the writer escaped separates names as a typed one does, never lends them its letter.
        { "escaped line breaks and tabs in a list", block("Features:\n'Arp,\\nGate\\r\\n, \\tDark\\n'\n"), true,
          true, true,
          { "key Features", "value Features||Arp|-|3", "value Features||Gate|-|3", "value Features||Dark|-|3",
            "end" } },
        { "escaped line break before a category", block("Categories:\n'Delay:Tape,\\nMood:Dark'\n"), false, true,
          true,
          { "key Categories", "category Categories|Delay|-", "value Categories|Delay|Tape|-|3",
            "category Categories|Mood|-", "value Categories|Mood|Dark|-|3", "end" } },
        { "an escaped backslash before an n", block("Features:\n'Dry\\\\nice'\n"), true, true, true,
          { "key Features", "value Features||Dry\\\\nice|-|3", "end" } },
        // A comment starts only outside quotes; inside a list "//" would take the closing quote with it.
        { "comment mark inside a list", block("Categories:\n'Pads//Lead, Delay: Tape'\n\nAuthor:\n'Ann'\n\n"), false,
          true, true,
          { "key Categories", "value Categories||Pads|/Lead|3", "category Categories|Delay|-",
            "value Categories|Delay|Tape|-|3", "key Author", "value Author||Ann|-|3", "end" } },
        { "comment mark ending a list", block("Features:\n'Warm//'\n\nAuthor:\n'Ann'\n\n"), true, true, true,
          { "key Features", "value Features||Warm||3", "key Author", "value Author||Ann|-|3", "end" } },
        { "escaped slashes are part of the name", block("Features:\n'Pads\\/\\/Lead, Gate'\n\n"), true, true, true,
          { "key Features", "value Features||Pads\\/\\/Lead|-|3", "value Features||Gate|-|3", "end" } },
        { "comment before a list's opening quote", block("Features:\n// was 'Cold'\n'Warm'\n\n"), true, true, true,
          { "key Features", "value Features||Warm|-|3", "end" } },
        { "favourite number", block("Favourites:  8\n"), true, true, true, { "key Favourites", "favourite 8", "end" } },
        { "favourite on the next LF line", block("Favourites:\n12\n"), true, true, true,
          { "key Favourites", "favourite 12", "end" } },
        { "favourite starting with a letter", block("Favourites:\nX\n"), true, true, true,
          { "key Favourites", "favourite 0", "end" } },
        { "favourite after CR LF", block("Favourites:\r\n12\r\n"), true, true, true,
          { "key Favourites", "favourite 0", "end" } },
        { "favourite without number before the end marker", "/*@Meta\nFavourites: */\nAuthor:\n'x'\n", true, true,
          true, { "key Favourites", "favourite 0", "end" } },
        { "comment holding the end marker", block("// note */ here\nAuthor:\n'x'\n"), true, true, true,
          { "key Author", "value Author||x|-|3", "end" } },
        // Earlier versions wrote a typed end marker inside a value's line: the value and the fields behind it are
        // read. One never closed on its line, or at a line's start, ends the block.
        { "end marker inside a value", block("Author:\n'ab*/cd'\n"), true, true, true,
          { "key Author", "value Author||ab*/cd|-|3", "end" } },
        { "older text holding the end marker", block("Description:\n'Dub echo */ tape'\n\nUsage:\n'u'\n\n"), true,
          true, true,
          { "key Description", "value Description||Dub echo */ tape|-|3", "key Usage", "value Usage||u|-|3", "end" } },
        { "older list holding the end marker", block("Features:\n'Warm, Dub */ Tape'\n\nAuthor:\n'Ann'\n\n"), true,
          true, true,
          { "key Features", "value Features||Warm|-|3", "value Features||Dub *| Tape|3", "key Author",
            "value Author||Ann|-|3", "end" } },
        // A tag typed with an apostrophe before a typed end marker: the apostrophe ends the list only where that
        // marker ends the block, nothing closing the list later on its line.
        { "older list whose tag ends in an apostrophe before the end marker",
          block("Features:\n'Rock' */ Dub'\n\nAuthor:\n'Ann'\n\n"), true, true, true,
          { "key Features", "value Features||Rock' *| Dub|3", "key Author", "value Author||Ann|-|3", "end" } },
        { "the same without a blank, CR LF", block("Features:\r\n'Rock'*/ Dub'\r\n\r\nAuthor:\r\n'Ann'\r\n"),
          true, true, true,
          { "key Features", "value Features||Rock'*| Dub|3", "key Author", "value Author||Ann|-|3", "end" } },
        { "several such tags on one line", block("Features:\n'a' */ b'*/ c' \t*/ d'\n\nAuthor:\n'Ann'\n"), true,
          true, true,
          { "key Features", "value Features||a' *| b'*/ c' \t*/ d|3", "key Author", "value Author||Ann|-|3",
            "end" } },
        { "the last such tag on its line ends the block",
          "/*@Meta\n\nAuthor:\n'Ann'\n\nFeatures:\n'Rock' */ Dub' */\nbody */", true, true, true,
          { "key Author", "value Author||Ann|-|3", "key Features", "value Features||Rock' *| Dub|3", "end" } },
        { "value never closed, the end marker inside its line", "/*@Meta\n\nAuthor:\n'Ann'\n\nFeatures:\n'Warm */\nbody",
          true, true, true, { "key Author", "value Author||Ann|-|3", "key Features", "end" } },
        { "end marker at a line's start behind blanks", "/*@Meta\n\nAuthor:\n'Ann\n \t*/ 'x'\nbody", true, true,
          true, { "key Author", "end" } },
        { "unclosed value runs to the end", "/*@Meta\nAuthor:\n'abc", true, true, true, { "key Author", "end" } },
    };
    return all;
}

TEST(KT_Parser_MetaBlock, ReportsWhatTheBlockHolds)
{
    for (const Case& c : cases()) {
        // A new delegate for each row, so no reports carry over from the row before.
        RecordingDelegate delegate(c.valueCategories, c.requiresHeader);
        EXPECT_EQ(KT_Parser::parseMetaBlock(c.text, delegate), c.result) << c.name;
        // Comparing whole vectors checks the order too, such as a category arriving before its
        // values.
        EXPECT_EQ(delegate.calls, c.calls) << c.name;
    }
}

TEST(KT_Parser_MetaBlock, NeverReadsPastTheTextsEnd)
{
    // Every prefix of a block ending in look-ahead positions: a quote, a star, a slash, digits.
    const std::string full = "/*@Meta\nFavourites: 123\nFeatures:\n'a/b, c'\nAuthor:\n'x\\'\n*/";
    // Runs from the empty text up to and including the whole block, so the loop needs <= here.
    for (std::size_t n = 0; n <= full.size(); ++n) {
        // A copy of its own, so what lies behind the cut is not the rest of the block, which could
        // hide a read too far.
        const std::string prefix = full.substr(0, n);
        // No header is required, otherwise the shortest prefixes would be refused before any of
        // them was parsed.
        RecordingDelegate delegate(true, false);
        // Nothing is compared, as each cut changes what is reported; the parser only has to come
        // back from every length. The view carries its length, so the parser may not count on a
        // terminator.
        KT_Parser::parseMetaBlock(std::string_view(prefix.data(), prefix.size()), delegate);
    }
}

TEST(KT_Parser_MetaBlock, TheCanonicalFormReadsBack)
{
    // The description holds a backslash and the letter n as two characters, not a line break.
    const std::string text = "/*@Meta\n\nBank:\n'Factory'\n\nAuthor:\n'Jane Doe'\n\nDescription:\n'Warm\\nand wide'\n\n"
                             "Usage:\n'Mod wheel'\n\nCategories:\n'Delay: Tape, Mood: Dark'\n\n*/\n#pgm=x\n";
    KT_Presets::MetaData meta(text.data(), text.size());
    EXPECT_EQ(meta.bank, "Factory");
    EXPECT_EQ(meta.author, "Jane Doe");
    // A caller that shows this text has to resolve the escape itself.
    EXPECT_EQ(meta.description, "Warm\\nand wide") << "escapes are kept as stored";
    EXPECT_EQ(meta.usage, "Mod wheel");
    // The text does list Delay and Mood, but this constructor call leaves the tags empty.
    EXPECT_TRUE(meta.tagsByCategory.empty());
    EXPECT_EQ(meta.presetID, 0);
}

TEST(KT_Parser_MetaBlock, MetaDataOfATextWithoutHeaderIsEmpty)
{
    // The same field is reported when a delegate accepts texts without a header; MetaData does
    // not, so it stays empty.
    const std::string text = "Author:\n'Jane'\n";
    KT_Presets::MetaData meta(text.data(), text.size());
    EXPECT_TRUE(meta.author.empty() && meta.bank.empty() && meta.usage.empty() && meta.description.empty());
}

TEST(KT_Parser_MetaBlock, BlockEnd)
{
    // The offset lies behind the marker and the line break after it: 7 characters of header, a
    // line break, 2 of marker and another line break make 11. It is where the preset's body
    // starts.
    EXPECT_EQ(KT_Parser::getMetaBlockEnd("/*@Meta\n*/\nX"), 11u);
    // With no line break behind the marker the offset is the end of the text, 10.
    EXPECT_EQ(KT_Parser::getMetaBlockEnd("/*@Meta\n*/"), 10u);
    // 0 stands for no block, which cannot be mistaken for an end, since a real one lies behind the
    // header.
    EXPECT_EQ(KT_Parser::getMetaBlockEnd("/*@Meta\nno end"), 0u);
    EXPECT_EQ(KT_Parser::getMetaBlockEnd("*"), 0u);
    EXPECT_EQ(KT_Parser::getMetaBlockEnd("#pgm=x\n/* a */\n"), 0u) << "no header, no block";
    // The comment line ends at 23 and the value's line at 35; the marker with its line break then
    // gives 38. Stopping at the marker in the comment would have given 23.
    EXPECT_EQ(KT_Parser::getMetaBlockEnd("/*@meta\n// not here */\nAuthor:\n'x'\n*/\nbody"), 38u)
        << "a marker in a comment line is no end";
    // The value's line ends at 25, and the real marker with its line break adds 3.
    EXPECT_EQ(KT_Parser::getMetaBlockEnd("/*@Meta\nAuthor:\n'a */ b'\n*/\nX"), 28u) << "a marker in a value is no end";
    EXPECT_EQ(KT_Parser::getMetaBlockEnd("/*@Meta\nFeatures:\n'Rock' */ Dub'\n*/\nX"), 36u)
        << "nor is one behind a tag's apostrophe that a quote closing the list follows on its line";
}

} // namespace
