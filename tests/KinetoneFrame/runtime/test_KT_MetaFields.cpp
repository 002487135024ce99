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
