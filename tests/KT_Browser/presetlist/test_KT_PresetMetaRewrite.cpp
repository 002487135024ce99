/*
 * Checks how a preset's metadata is written into the header at the top of its file without
 * touching the preset text behind it. The first tests fill a MetaData by hand and call
 * rewritePresetMetaData(); the last ones set values in the database and let the list rewrite the
 * file from them. Most compare the whole file, so field order, blank lines and escapes all count.
 * Several also read the result back, since a header is only right if the readers return the values
 * that went in.
 */
#include "PresetListDatabaseFixture.h"

#include "KT_MetaFields.h"
#include "KT_Parser.h"
#include "KT_PresetMetaData.h"
#include "KT_PresetMetaRewrite.h"
#include "NKS_PresetConverter.h"
#include "KT_Tags.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

// Categories with the sub-category Bass, and Character; tag IDs from the category number times 10000.
struct Vocabulary {
    KT_Tags::Description tags;
    Vocabulary()
    {
        // Adds one group. A negative parent means none and is stored as 0 with hasParent false.
        // The ID range is gathered before the entries are moved into the group, as they are empty
        // after that.
        auto group = [&](int64_t id, const char* name, std::vector<KT_Tags::Tag> entries, int64_t parent = -1) {
            auto g = std::make_unique<KT_Tags::TagGroup>();
            g->tagGroupID = id;
            g->name = name;
            g->hasParent = parent >= 0;
            g->parentID = parent < 0 ? 0 : parent;
            for (const auto& t : entries) {
                g->minTagID = std::min(g->minTagID, t.tagID);
                g->maxTagID = std::max(g->maxTagID, t.tagID);
            }
            g->tags = std::move(entries);
            tags.groups.push_back(std::move(g));
        };
        group(1, "Categories", {});
        // Bass has Categories as its parent, so its tags are written under the key "Categories" as
        // "Bass:Sub Bass", whereas tags of a group without a parent stand under the group's own
        // name.
        group(2, "Bass", { { 20000, "Synth Bass", {} }, { 20001, "Sub Bass", {} } }, 1);
        group(3, "Character",
              { { 30000, "Warm", {} }, { 30001, "Dark", {} }, { 30002, "80's", {} }, { 30003, "Dry\\Wet", {} },
                { 30004, "Dark'\nDeep", {} } });
        group(4, "Unused", { { 40000, "Never", {} } });
    }
};

// Binary, so that line ends and control bytes are compared as they are on disk.
std::string read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text)
{
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before a test goes on.
    std::ofstream(path, std::ios::binary) << text;
}

// meta starts out empty; a test fills in only the fields it wants to see in the header.
class MetaRewrite : public testing::Test {
protected:
    TempHome home;
    fs::path file = fs::path(home.path()) / "Lead.z2i";
    Vocabulary vocabulary;
    KT_Presets::MetaData meta;
};

} // namespace

TEST_F(MetaRewrite, TheHeaderFollowsTheFieldOrderAndTheBodyStays)
{
    // The body holds what could mislead a rewrite: a comment end of its own, control bytes and a
    // CRLF line end.
    const std::string body = "#KT=Test\n#cm=main\n/* a comment */\n\x01\x02 binary\r\nend";
    writeFile(file, "/*@Meta\n\nAuthor:\n'Old'\n\n*/\n" + body);
    meta.author = "O'Brien";
    meta.bank = "Warm Pad";
    meta.description = "two\nlines \"quoted\" \\ tab\t";
    meta.usage = "Mod";
    // The tags are given against the order of their IDs and must be written as given: "Sub Bass"
    // before "Synth Bass".
    meta.tagsByCategory[2] = { 20001, 20000 };
    meta.tagsByCategory[3] = { 30000, 30001 };
    ASSERT_TRUE(KT_Presets::rewritePresetMetaData(file.string(), meta, vocabulary.tags));
    EXPECT_EQ(read(file), "/*@Meta\n\n"
                          "Bank:\n'Warm Pad'\n\n"
                          "Author:\n'O\\'Brien'\n\n"
                          "Description:\n'two\\nlines \\\"quoted\\\" \\\\ tab\\t'\n\n"
                          "Usage:\n'Mod'\n\n"
                          "Categories:\n'Bass:Sub Bass, Bass:Synth Bass'\n\n"
                          "Character:\n'Warm, Dark'\n\n"
                          "*/\n"
                              + body);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(home.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, (std::vector<std::string> { "Lead.z2i" })) << "no backup or temporary file stays";
}

TEST_F(MetaRewrite, ATagNameHoldingAQuoteOrBackslashIsEscapedSoTheListReadsBackWhole)
{
    writeFile(file, "/*@Meta\n\n*/\n#KT=Test\n");
    meta.author = "Ann";
    // In the file the quote in "80's" gets one backslash before it, and the single backslash in
    // "Dry\Wet" is doubled. The comma between the tags stays plain, as it separates them.
    meta.tagsByCategory[3] = { 30002, 30003, 30000 };
    ASSERT_TRUE(KT_Presets::rewritePresetMetaData(file.string(), meta, vocabulary.tags));
    EXPECT_EQ(read(file), "/*@Meta\n\nAuthor:\n'Ann'\n\nCharacter:\n'80\\'s, Dry\\\\Wet, Warm'\n\n*/\n#KT=Test\n");
}

namespace {

// The items of one list key as the preset database's block reader hands them out, unescaped as it does.
class ListItems : public KT_Parser::Delegate {
public:
    explicit ListItems(std::string key) : mKey(std::move(key)) {}
    std::vector<std::string> items;
    void handleFavourite(int) override {}
    void handleKey(std::string_view) override {}
    void handleCategory(std::string_view, std::string_view, std::optional<std::string_view>) override {}
    void handleValue(std::string_view key, std::string_view, std::string_view value, std::optional<std::string_view>,
                     int) override
    {
        if (key == mKey)
            items.push_back(KT_STD::unescapeMetaValue(value, '\n'));
    }
    bool handleEnd() override { return true; }
    bool usesValueCategories() override { return true; }
    bool requiresMetaHeader() override { return true; }
    void handleCategoriesHidden(bool) override {}

private:
    std::string mKey;
};

} // namespace

// A line break in a tag list is escaped like the writer's other escapes, so no quote in the list stands at a
// line's edge where readers take it for the list's end.
TEST_F(MetaRewrite, ALineBreakInATagNameIsEscapedSoTheHeaderReadsBack)
{
    writeFile(file, "/*@Meta\n\n*/\n#KT=Test\n");
    meta.author = "Ann";
    // Tag 30004 has a quote directly before a line break. Written raw, that quote would end its
    // line and look like the end of the whole list.
    meta.tagsByCategory[3] = { 30004, 30000 };
    ASSERT_TRUE(KT_Presets::rewritePresetMetaData(file.string(), meta, vocabulary.tags));
    const std::string text = read(file);
    EXPECT_EQ(text, "/*@Meta\n\nAuthor:\n'Ann'\n\nCharacter:\n'Dark\\'\\nDeep, Warm'\n\n*/\n#KT=Test\n");
    ListItems character("Character");
    EXPECT_TRUE(KT_Parser::parseMetaBlock(text, character));
    EXPECT_EQ(character.items, (std::vector<std::string> { "Dark'\nDeep", "Warm" }));
    EXPECT_EQ(KT_Presets::MetaData(text.data(), text.size()).author, "Ann");
    // This reader returns the whole list as one text with its escapes still in place, so they are
    // undone here before comparing.
    EXPECT_EQ(KT_STD::unescapeMetaValue(NKS_PresetConverter::getMetaValue("Character:", text.c_str()), '\n'),
              "Dark'\nDeep, Warm");
}

TEST_F(MetaRewrite, WhatFollowsTheOldHeaderIsKeptByteForByte)
{
    const std::string empty = "/*@Meta\n\n*/\n";
    struct Case {
        const char* name;
        std::string old;
        std::string expected;
    };
    // meta is empty in all cases, so the new header has no fields and the old Author and Usage
    // vanish: a header is replaced, not merged. A file without one gets one put in front.
    const Case cases[] = {
        { "no header, a comment end in the body", "#KT=Test\nx = 1; /* note */\n", empty + "#KT=Test\nx = 1; /* note */\n" },
        { "header at the end without line end", "/*@Meta\n\nAuthor:\n'A'\n\n*/", empty },
        { "lower-case header", "/*@meta\n\nUsage:\n'u'\n\n*/\nbody", empty + "body" },
        { "empty file", "", empty },
    };
    for (const Case& c : cases) {
        writeFile(file, c.old);
        EXPECT_TRUE(KT_Presets::rewritePresetMetaData(file.string(), meta, vocabulary.tags)) << c.name;
        EXPECT_EQ(read(file), c.expected) << c.name;
    }
}

TEST_F(MetaRewrite, AFailedWriteLeavesTheOldBytes)
{
    {
        LogCapture log;
        // A file that is not there is a failure and must not be created by the attempt.
        EXPECT_FALSE(
            KT_Presets::rewritePresetMetaData((fs::path(home.path()) / "missing.z2i").string(), meta, vocabulary.tags));
        EXPECT_NE(log.take().find("Error: failed to rewrite preset data: "), std::string::npos);
        EXPECT_FALSE(fs::exists(fs::path(home.path()) / "missing.z2i"));
    }
    LogCapture log;

    const std::string old = "/*@Meta\n\n*/\nsmall";
    writeFile(file, old);
    // The old file has 17 bytes and the new description alone 4096, so the limit of 1024 is hit in
    // the middle of the new text.
    meta.description = std::string(4096, 'd');
    // A file-size limit below the new text makes the write fail part-way, as a full disk would.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write returns an error that the code can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, because a process without special rights could not raise the
    // hard one again.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool rewritten = KT_Presets::rewritePresetMetaData(file.string(), meta, vocabulary.tags);
    // Limit and handler are put back before any check runs, so that output from the tests is not
    // cut off by them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(rewritten);
    EXPECT_EQ(read(file), old);
    EXPECT_NE(log.take().find("Error: failed to rewrite preset data: "), std::string::npos);
}

namespace {

class ListRewrite : public kt_test::PresetListDatabase {
};

} // namespace

TEST_F(ListRewrite, TheListWritesTheDatabaseValuesIntoTheFile)
{
    makeList();
    const std::string path = (presets / "Local/Bass/Sub.z2i").string();
    const auto id = db->findPresetIDForFile(path);
    ASSERT_TRUE(id);
    // These calls change the database only; the file stays as it is until rewriteForReal() is
    // called. Author is set first, yet Bank comes first in the file.
    db->setMetaData(*id, kMetaDataAuthor, "New Author");
    db->setMetaData(*id, kMetaDataBank, "B'");
    EXPECT_TRUE(list->rewriteForReal(*id));
    EXPECT_EQ(read(path), "/*@Meta\n\nBank:\n'B\\''\n\nAuthor:\n'New Author'\n\n*/\n#KT=Test\n#cm=main\n");
    EXPECT_FALSE(list->rewriteForReal(987654)) << "an unknown preset";
}

TEST_F(ListRewrite, AValueHoldingACommentEndStaysInsideTheHeaderAndScansBack)
{
    makeList();
    const std::string path = (presets / "Local/Bass/Sub.z2i").string();
    const auto id = db->findPresetIDForFile(path);
    ASSERT_TRUE(id);
    const std::string description = "ends */ here\nsecond line */";
    db->setMetaData(*id, kMetaDataDescription, description);
    ASSERT_TRUE(list->rewriteForReal(*id));
    const std::string written = read(path);
    const std::string body = "#KT=Test\n#cm=main\n";
    ASSERT_GE(written.size(), body.size());
    // The first comment end in the file has to be the one that closes the header. It stands with
    // its line break, three characters in all, right before the 18 characters of the body, so at
    // 21 from the end.
    EXPECT_EQ(written.find("*/"), written.size() - body.size() - 3) << written;
    // A second rewrite finds the same end: no piece of the old header is taken for preset text.
    ASSERT_TRUE(list->rewriteForReal(*id));
    EXPECT_EQ(read(path), written);
    // A scan of the file reads the value back as it was given.
    const fs::path copy = presets / "Local/Bass/Copy.z2i";
    fs::copy_file(path, copy);
    // The copy is new to the database, so its description can only come from the file and not from
    // the value set above for the original.
    const auto copyID = db->addPreset(copy.string(), 0, false);
    ASSERT_TRUE(copyID);
    EXPECT_EQ(db->getMetaData(*copyID)->description, description);
}
