#include "KT_MetaFields.h"
#include "KT_Text.h"

#include <gtest/gtest.h>

#include <string>

// What the writers escape reads back as it was typed (line breaks as the reader's own), and tag lists
// without anything to escape are written byte for byte as before.
TEST(KT_MetaFields, WhatTheWritersEscapeReadsBackAsTyped)
{
    struct Case {
        std::string typed;
        std::string asList; // escapeMetaList's form
    };
    const Case cases[] = {
        { "Bass: Synth Bass, Lead", "Bass: Synth Bass, Lead" },
        { "80's", "80\\'s" },
        { "C:\\new presets", "C:\\\\new presets" },
        { "Dark'\rAuthor:", "Dark\\'\\rAuthor:" },
        { "a\nb", "a\\nb" },
        { "x*/y", "x*\\/y" },
        { "Pads//Lead, Arp/Fast", "Pads\\/\\/Lead, Arp\\/Fast" }, // no comment, no other name
        { "\\'", "\\\\\\'" },
        { "tab\there \"q\"", "tab\there \"q\"" },
    };
    for (const Case& c : cases) {
        const std::string list = KT_STD::escapeMetaList(c.typed);
        EXPECT_EQ(list, c.asList) << c.typed;
        std::string typed = c.typed;
        for (char& ch : typed)
            ch = ch == '\n' ? '\r' : ch; // the engine's line break
        EXPECT_EQ(KT_STD::unescapeMetaValue(list, '\r'), typed) << c.typed;
        EXPECT_EQ(KT_STD::unescapeMetaValue(KT_STD::escape(c.typed), '\r'), typed) << c.typed;
    }
}

TEST(KT_MetaFields, EscapesAreReadOnceLeftToRight)
{
    struct Case {
        const char* stored;
        char lineBreak;
        const char* typed;
    };
    const Case cases[] = {
        { "C:\\\\new", '\r', "C:\\new" },        // an escaped backslash before an n is no line break
        { "\\\\\\n", '\n', "\\\n" },             // a backslash, then a line break
        { "\\\\\\\\", '\r', "\\\\" },            // two backslashes, not one
        { "a\\x\\", '\r', "a\\x\\" },            // no escape: the backslash stays
        { "\\r\\n\\n\\r", '\n', "\n\n" },        // a pair is one line break
        { "O\\'Neil \\\"x\\\" *\\/", '\r', "O'Neil \"x\" */" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KT_STD::unescapeMetaValue(c.stored, c.lineBreak), c.typed) << c.stored;
}

TEST(KT_MetaFields, TheBlockIsWhereTheWriterPutsIt)
{
    const size_t none = std::string_view::npos;
    const std::pair<const char*, size_t> cases[] = {
        { "/*@Meta\n\nAuthor:\n'x@metal.com'\n*/", 7 },
        { "/*@meta\n\nAuthor:\n'x@Metal.com'\n*/", 7 },
        { "/*@Meta\n\nAuthor:\n'a'\n\nCategories:\n'b\n/*@meta'\n*/", 7 },
        { "#pgm=x@meta\n/*@Meta\n\nAuthor:\n'a'\n*/", 19 }, // behind a host's program-name line
        { "#pgm=x\r/*@meta\n", 14 },
        { "@MetaAuthor:'x'", 5 },                            // no header: the first mark of either spelling
        { "a @meta b @Meta", 7 },
        { "x/*@Meta", 8 },
        { "no block", none },
        { "", none },
    };
    for (const auto& [text, at] : cases)
        EXPECT_EQ(KT_STD::findMetaBlock(text), at) << text;
}

// A text ends at its first quote no backslash escapes; a list at its first quote mark, as the block reader
// ends it: a quote at a line's edge no backslash escapes. Both end at an escaped quote where every writer ends a
// field (a line end and an empty line, or the text's end). Earlier versions wrote tag lists unescaped, so a tag
// may hold an apostrophe, and a list whose last tag ends in a backslash ends "\'" there. A value not closed
// before the block's end mark ends at it; an end mark inside a line is a value's text when the value closes
// behind it on that line, and so is a list's quote with only blanks before that mark.
TEST(KT_MetaFields, AValueEndsWhereTheWriterEndsAField)
{
    struct Case {
        const char* what;
        std::string text;
        const char* categories; // as stored; null: not found
        const char* author;
        bool lastMark = false; // the walk ends at the text's last end mark, not its first
    };
    const Case cases[] = {
        { "an older list ending in a backslash", "/*@Meta\n\nCategories:\n'Synth:Pad\\'\n\nAuthor:\n'Ann'\n\n*/",
          "Synth:Pad\\", "Ann" },
        { "the same with CR LF line ends", "/*@Meta\r\n\r\nCategories:\r\n'Synth:Pad\\'\r\n\r\nAuthor:\r\n'Ann'\r\n*/",
          "Synth:Pad\\", "Ann" },
        { "the same with CR line ends", "/*@meta\r\rCategories:\r'Synth:Pad\\'\r\rAuthor:\r'Ann'\r*/", "Synth:Pad\\",
          "Ann" },
        { "at the text's end", "/*@Meta\n\nCategories:\n'Synth:Pad\\'\n", "Synth:Pad\\", nullptr },
        { "right at the text's end", "/*@Meta\n\nCategories:\n'Synth:Pad\\'", "Synth:Pad\\", nullptr },
        // Written while lists kept their line breaks: a quote in a tag, then a line break in it.
        { "an escaped quote before one line break", "/*@Meta\n\nCategories:\n'Dark\\'\nAuthor:'\n\nAuthor:\n'Ann'\n*/",
          "Dark\\'\nAuthor:", "Ann" },
        { "a list ending in an escaped quote", "/*@Meta\n\nCategories:\n'Tape\\''\n\nAuthor:\n'Ann'\n\n*/", "Tape\\'",
          "Ann" },
        { "a list ending in an escaped backslash", "/*@Meta\n\nCategories:\n'Pad\\\\'\n\nAuthor:\n'Ann'\n\n*/", "Pad\\\\",
          "Ann" },
        { "an escaped quote in a text before one line break", "/*@Meta\n\nAuthor:\n'O\\'\nNeil'\n*/", nullptr,
          "O\\'\nNeil" },
        { "an older list with an apostrophe in a tag",
          "/*@Meta\n\nCategories:\n'Delay:80's, Tape'\n\nAuthor:\n'Ann'\n*/", "Delay:80's, Tape", "Ann" },
        { "an older list spanning lines", "/*@Meta\n\nCategories:\n'Delay:Tape,\nDelay:80's'\n\nAuthor:\n'Ann'\n*/",
          "Delay:Tape,\nDelay:80's", "Ann" },
        { "values on their keys' lines", "/*@Meta\nCategories: 'Rock'n'Roll'\nAuthor: 'Ann' */", "Rock'n'Roll",
          "Ann" },
        // Builds that escaped quotes but kept a list's line breaks could write a tag ending in a quote before an
        // empty line; lists written before escaping, whose last tag ends in a backslash, come first there.
        { "an escaped quote before an empty line", "/*@Meta\n\nCategories:\n'x\\'\n\nmore'\n\nAuthor:\n'Ann'\n*/",
          "x\\", "Ann" },
        // A blank or a tab an editor leaves behind a list's closing quote, or the end mark right behind it.
        { "a blank behind a list's closing quote", "/*@Meta\n\nCategories:\n'Delay:Tape' \n\nAuthor:\n'Ann'\n*/",
          "Delay:Tape", "Ann" },
        { "a tab behind the last list's closing quote",
          "/*@Meta\n\nAuthor:\n'Ann'\n\nCategories:\n'Delay:Tape'\t\n*/\nTime='5'\n", "Delay:Tape", "Ann" },
        { "the end mark right behind a list's closing quote",
          "/*@Meta\n\nAuthor:\n'Ann'\n\nCategories:\n'Delay:Tape'*/\nTime='5'\n", "Delay:Tape", "Ann" },
        // No value runs on past the block's end mark into the preset's body.
        { "a list not closed before the end mark",
          "/*@Meta\n\nCategories:\n'Delay:Tape\n*/\nTime=5\nAuthor:\n'Ann'\n", "Delay:Tape\n", nullptr },
        { "a text not closed before the end mark", "/*@Meta\n\nAuthor:\n'Ann\n\n*/\nCategories:\n'x'\n", nullptr,
          "Ann\n\n" },
        // Earlier versions wrote a typed end mark inside a value's line; every writer puts the block's own at a
        // line's start.
        { "an older text holding the end mark",
          "/*@Meta\n\nAuthor:\n'Dub */ tape'\n\nCategories:\n'Delay:Tape'\n\n*/\nTime=5\n", "Delay:Tape",
          "Dub */ tape", true },
        { "an older list holding the end mark",
          "/*@Meta\n\nCategories:\n'Delay:Dub */ Tape, Delay:80's'\n\nAuthor:\n'Ann'\n\n*/\n",
          "Delay:Dub */ Tape, Delay:80's", "Ann", true },
        // Earlier versions wrote a typed tag ending in an apostrophe before a typed end mark: the apostrophe
        // closes the list only where that mark would end it, nothing closing the list later on its line.
        { "an older list whose tag ends in an apostrophe before the end mark",
          "/*@Meta\n\nCategories:\n'Rock' */ Dub'\n\nAuthor:\n'Ann'\n\n*/\n", "Rock' */ Dub", "Ann", true },
        { "the same without a blank before the end mark",
          "/*@Meta\n\nCategories:\n'Rock'*/ Dub'\n\nAuthor:\n'Ann'\n\n*/\n", "Rock'*/ Dub", "Ann", true },
        { "the same with CR LF line ends",
          "/*@Meta\r\n\r\nCategories:\r\n'Rock' */ Dub'\r\n\r\nAuthor:\r\n'Ann'\r\n\r\n*/\r\n", "Rock' */ Dub",
          "Ann", true },
        { "several such tags on one line", "/*@Meta\n\nCategories:\n'a' */ b'*/ c' \t*/ d'\n\nAuthor:\n'Ann'\n*/\n",
          "a' */ b'*/ c' \t*/ d", "Ann", true },
        { "the last such tag on its line before the block's end mark",
          "/*@Meta\n\nAuthor:\n'Ann'\n\nCategories:\n'Rock' */ Dub' */\nTime=5\n", "Rock' */ Dub", "Ann", true },
        { "a text never closed, the end mark inside its line", "/*@Meta\n\nAuthor:\n'Dub */\nTime=5\n", nullptr,
          "Dub " },
        { "an end mark at a line's start behind blanks", "/*@Meta\n\nAuthor:\n'Ann\n \t*/ 'x'\nTime=5\n", nullptr,
          "Ann\n \t" },
        // A quote closes the text behind the end mark, and no end mark comes outside a value: the body lies
        // behind the first.
        { "a text closed past the end mark by an apostrophe", "/*@Meta\n\nAuthor:\n'Dub */ it's\nTime=5\n", nullptr,
          "Dub */ it" },
    };
    const std::string_view keys[2] = { "Categories:", "Author:" };
    for (const Case& c : cases) {
        KT_STD::MetaValue values[2];
        const size_t block = KT_STD::findMetaBlock(c.text);
        // The walk ends at the block's end mark, whatever the block holds: the body lies behind it.
        EXPECT_EQ(KT_STD::findMetaValues(c.text, block, keys, values, 2),
                  c.lastMark ? c.text.rfind("*/") : c.text.find("*/", block))
            << c.what;
        const char* expected[2] = { c.categories, c.author };
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(values[k].found, expected[k] != nullptr) << c.what << ": " << keys[k];
            if (values[k].found && expected[k]) {
                EXPECT_EQ(c.text.substr(values[k].begin, values[k].end - values[k].begin), expected[k])
                    << c.what << ": " << keys[k];
            }
        }
    }
}
