/*
 * Checks the conversion of a preset text into NKS data: sound info from the @Meta block and the
 * mapping, and the text itself as plugin state. convertMetaData() first needs a usable name,
 * vendor, device type and bank chain; if one fails, it returns false and leaves the output empty.
 * Otherwise it reads the quoted fields, splits the categories into pairs and turns them into types
 * and modes. The later tests check these steps one at a time through getMetaValue(), replaceAll()
 * and parseCategories(), whose split depends on the vocabulary's kind.
 */
#include "KT_Tags.h"
#include "NKS_Chunks.h"
#include "NKS_PresetConverter.h"

#include "../../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using Info = SoundInfoChunkProperty;
using Pairs = std::vector<NKS_CategoryPair>;

// "(unset)" tells a key that was never written from one that holds an empty string.
std::string textOf(const NKS_Data& data, const MsgPackKeyValuePairDefinition& key)
{
    const MsgPackChunk::Value* value = data.soundInfo.findValue(&key);
    return value ? value->stringValue : "(unset)";
}

// An effect's vocabulary with a "Delay" group and a mapping of its tags.
class Conversion : public testing::Test {
protected:
    KT_Tags::Description description;
    NKS_DefaultMapping mapping;
    NKS_BaseSoundInfo info { "Lead", "y-zo", "FX", { "Brindlesky" } };
    NKS_Data data;

    // Kind 1 selects the strict category rules shown in CategoriesByKind: a group with exactly one
    // sub-tag.
    Conversion()
    {
        auto delay = std::make_unique<KT_Tags::TagGroup>();
        delay->name = "Delay";
        delay->tags.push_back({ 1, "Tape", {} });
        delay->tags.push_back({ 2, "Echo", {} });
        description.groups.push_back(std::move(delay));
        description.nksKind = 1;
        description.nksVersion = 0;
    }
    bool convert(const std::string& text, const NKS_Mapping* with)
    {
        return NKS_PresetConverter::convertMetaData(&data, info, with, text.c_str(), text.size(), description);
    }
};

} // namespace

TEST_F(Conversion, ATextWithoutMetaBlockGetsTheFallbackType)
{
    const std::string text = "no block here";
    LogCapture log;
    EXPECT_TRUE(convert(text, &mapping));
    EXPECT_NE(log.take().find("ALERT! NKS Preset Without Categories"), std::string::npos);
    EXPECT_EQ(data.soundInfo.types, (std::vector<std::vector<std::string>> { { "Synth Misc" } }));
    EXPECT_TRUE(data.soundInfo.modes.empty());
    EXPECT_EQ(textOf(data, Info::kAuthor), "(unset)");
    EXPECT_EQ(textOf(data, Info::kComment), "(unset)");
    EXPECT_EQ(textOf(data, Info::kName), "Lead");
    EXPECT_EQ(textOf(data, Info::kDeviceType), "FX");
    EXPECT_EQ(data.soundInfo.bankChain, std::vector<std::string> { "Brindlesky" });
    // The plugin state is the whole preset text, byte for byte. The string is built from pointer
    // and length, so no terminating zero is assumed.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.pluginState.get()), size_t(data.pluginStateLength)), text);
    std::stringstream packed;
    EXPECT_GT(data.soundInfo.pack(packed), 0u);
}

TEST_F(Conversion, MetaValuesTypesAndModesThroughTheMapping)
{
    // Predefined types follow the mapped ones. Since the second part is empty, the result is the
    // one-element list { "Surround" }.
    mapping.addPreDefinedType("Surround", "");
    mapping.addType(0, "Delay", "Tape", "Delay", "Tape", description);
    // Tape and Echo lead to the same type and the same mode, and each must appear once in the
    // result.
    mapping.addType(0, "Delay", "Echo", "Delay", "Tape", description);
    mapping.addType(0, "Delay", "Echo", "Bass", "", description); // no effect type
    mapping.addCategoryMode("Delay", "Tape", "Mastering", description);
    mapping.addCategoryMode("Delay", "Echo", "Mastering", description);
    mapping.addCategoryMode("Delay", "Echo", "Additive", description); // no effect mode
    // 'Loose' has no sub-tag and is skipped with a warning, while the other two categories still
    // count. The line "AT = 1" stands after the block, and "Poly Aftertouch" in the result comes
    // from no mapping row.
    const std::string text = "/*@Meta\nBank:\n'Factory'\nAuthor:\n'Ann'\nDescription:\n'Say \\'hi\\'\\nnow'\n"
                             "Usage:\n''\nCategories:\n'Delay:Tape, Delay:Echo, Loose'\n*/\nAT = 1\n";
    LogCapture log;
    EXPECT_TRUE(convert(text, &mapping));
    const std::string logged = log.take();
    EXPECT_NE(logged.find("Warning: NKSFX Export for preset 'Lead' skips unallowed Category Tag 'Loose' without "
                          "Sub-Tag."),
              std::string::npos);
    // The bank from the text is appended to the chain given in info.
    EXPECT_EQ(data.soundInfo.bankChain, (std::vector<std::string> { "Brindlesky", "Factory" }));
    EXPECT_EQ(textOf(data, Info::kAuthor), "Ann");
    // Escapes are resolved: \' becomes a quote and \n a line break. The two line ends follow the
    // description even though the usage is empty.
    EXPECT_EQ(textOf(data, Info::kComment), "Say 'hi'\nnow\n\n");
    EXPECT_EQ(data.soundInfo.types, (std::vector<std::vector<std::string>> { { "Delay", "Tape" }, { "Surround" } }));
    EXPECT_EQ(data.soundInfo.modes, (std::vector<std::string> { "Mastering", "Poly Aftertouch" }));
}

TEST_F(Conversion, UnusableSoundInfoWritesNothing)
{
    struct Case {
        const char* what;
        NKS_BaseSoundInfo info;
        const char* text;
    };
    // Three chain entries are accepted by themselves, but the bank from the text would be a
    // fourth. A bank cannot stand in for an empty first entry either.
    const Case cases[] = {
        { "four chain entries with the bank", { "N", "V", "FX", { "a", "b", "c" } }, "@Meta Bank: 'd'" },
        { "letter case of the device type", { "N", "V", "inst", { "a" } }, "" },
        { "no name", { "", "V", "FX", { "a" } }, "" },
        { "no vendor", { "N", "", "INST", { "a" } }, "" },
        { "empty first chain entry", { "N", "V", "INST", { "" } }, "@Meta Bank: 'd'" },
        { "no chain", { "N", "V", "INST", {} }, "" },
    };
    for (const Case& c : cases) {
        info = c.info;
        // A new object for each case makes sure that what is checked was not left by an earlier
        // conversion.
        NKS_Data fresh;
        LogCapture log;
        EXPECT_FALSE(NKS_PresetConverter::convertMetaData(&fresh, info, &mapping, c.text, std::strlen(c.text),
                                                          description))
            << c.what;
        EXPECT_TRUE(fresh.soundInfo.getValues().empty()) << c.what;
        EXPECT_EQ(fresh.pluginStateLength, 0u) << c.what;
    }
    LogCapture log;
    EXPECT_FALSE(NKS_PresetConverter::convertMetaData(nullptr, info, &mapping, "", 0, description));
    // info still holds the last case, which is unusable by itself, so false alone would prove
    // little. The message shows that the null pointer was noticed.
    EXPECT_NE(log.take().find("NKS_PresetConverter error, NKS_DATA pointer is NULL)"), std::string::npos);
}

TEST(NKS_PresetConverter, MetaValues)
{
    struct Case {
        const char* key;
        const char* text;
        const char* value;
    };
    // The value is returned raw, with its backslashes, and unescaping is left to the caller. A
    // backslash protects the quote after it, but in a\\' the two backslashes form a pair and the
    // quote ends the value. A missing key, a missing closing quote or text between key and quote
    // gives an empty string.
    const Case cases[] = {
        { "Bank:", "/*@Meta\nBank:\n'Factory'\n*/", "Factory" },
        { "Bank:", "/*@Meta\nBank: x'Factory'", "" },
        { "Bank:", "/*@Meta\nBank: 'Factory", "" },
        { "Bank:", "/*@Meta\nBank: 'a\\'b' */", "a\\'b" },
        { "Bank:", "Bank: 'before' /*@Meta*/", "" },
        // The block where the writer puts it: a mark inside a field is text.
        { "Bank:", "/*@Meta Bank: 'upper' @meta Bank: 'lower'", "upper" },
        { "Bank:", "/*@Meta\nBank:\n'B'\nAuthor:\n'x@metal.com'\n*/", "B" },
        { "Bank:", "#pgm=a@meta\n/*@Meta\nBank:\n'B'\n*/", "B" },
        { "Bank:", "/*@Meta Bank:\xc2\xa0\t'wide'", "wide" },
        { "Bank:", "no marker Bank: 'x'", "" },
        { "Author:", "/*@Meta Bank: 'x'", "" },
        // A key only where an entry starts, never inside another field's value.
        { "Usage:", "/*@Meta\nDescription:\n'Usage:'\nUsage:\n'Real'\n*/", "Real" },
        { "Categories:", "/*@Meta\nAuthor:\n'Ann Categories:'\n*/\n#cm=x\nM='y'", "" },
        { "Bank:", "/*@Meta\nBank:\n'a\\\\'\nAuthor:\n'Ann'\n*/", "a\\\\" },
        { "Author:", "/*@Meta\nXAuthor:\n'no'\nAuthor:\n'Ann'\n*/", "Ann" },
        { "Author:", "/*@Meta\n*/\nAuthor:\n'body'", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NKS_PresetConverter::getMetaValue(c.key, c.text), c.value) << c.text;
}

TEST(NKS_PresetConverter, Replacing)
{
    std::string text = "aaa";
    // The new text contains the search text, so the search must go on behind each replacement.
    // Otherwise it would find its own output again and never end; three letters become exactly
    // six.
    replaceAll(text, "a", "aa");
    EXPECT_EQ(text, "aaaaaa");
}

TEST_F(Conversion, CommentJoinsDescriptionAndUsageWithLineEnds)
{
    struct Case {
        const char* description;
        const char* usage;
        const char* comment;
    };
    // A description always brings two line ends, and the usage follows as it is. In the long
    // example \r\n and \n\r each give one break, but \r\r gives two. In C:\\new the pair of
    // backslashes is read first, so the n after it does not become a line break.
    const Case cases[] = {
        { "D", "", "D\n\n" },
        { "", "U", "U" },
        { "D", "U", "D\n\nU" },
        { "a\\rb", "", "a\nb\n\n" },
        // Line breaks read as the engine reads them: an escaped pair is one.
        { "a\\r\\nb\\n\\rc\\r\\rd", "", "a\nb\nc\n\nd\n\n" },
        { "C:\\\\new", "", "C:\\new\n\n" },
        { "", "", "(unset)" },
    };
    for (const Case& c : cases) {
        // The fixture's data is shared by the loop, so it is reset; a comment from an earlier case
        // would otherwise hide that the last one writes none.
        data = NKS_Data();
        info = { "N", "V", "FX", { "P" } };
        const std::string text = std::string("/*@Meta\nDescription: '") + c.description + "'\nUsage: '" + c.usage
                                 + "'\n*/";
        LogCapture log;
        // No mapping is passed here, and the conversion must still succeed.
        ASSERT_TRUE(convert(text, nullptr));
        EXPECT_EQ(textOf(data, Info::kComment), c.comment) << c.description << "|" << c.usage;
    }
}

TEST(NKS_PresetConverter, CategoriesByKind)
{
    struct Case {
        const char* value;
        int kind;
        Pairs pairs;
        bool warned;
    };
    // Kind 1 wants two different names around one colon and warns about anything else, except
    // empty entries between commas. Kind 0 keeps the first two names, so "A:B:C" gives A and B,
    // and accepts a single one. Kind 2 yields nothing and does not warn. An escaped colon does not
    // split, whereas in It\\:s the backslashes are a pair and the colon does.
    const Case cases[] = {
        { "A:B, C", 1, { { "A", "B" } }, true },
        { "A:A", 1, {}, true },
        { "A:B:C", 1, {}, true },
        { " A : B ,, D:E", 1, { { "A", "B" }, { "D", "E" } }, false },
        { "A:B:C", 0, { { "A", "B" } }, false },
        { "A", 0, { { "A", "" } }, false },
        { "A\\:B:C", 0, { { "A\\:B", "C" } }, false },
        { "Delay:80\\'s, It\\\\:s", 1, { { "Delay", "80's" }, { "It\\", "s" } }, false }, // unescaped once split
        { "A:B", 2, {}, false },
        // A line break the writer escaped edges no name.
        { "Delay:Tape,\\nDelay:80\\'s\\r\\n", 1, { { "Delay", "Tape" }, { "Delay", "80's" } }, false },
    };
    for (const Case& c : cases) {
        // Each case gets its own capture, so a warning from an earlier value cannot count for this
        // one.
        LogCapture log;
        EXPECT_EQ(NKS_PresetConverter::parseCategories(c.value, c.kind, "P"), c.pairs) << c.value;
        EXPECT_EQ(log.take().find("skips unallowed Category Tag") != std::string::npos, c.warned) << c.value;
    }
}
