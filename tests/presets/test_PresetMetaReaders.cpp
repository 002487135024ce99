// The description block as the engine writes it, read back by every reader of preset files: the engine
// itself, the preset database's scan and the NKS export. Each must give back what the user typed.
#include "database/DatabaseFixture.h"

#include "KT_Parser.h"
#include "KT_PresetMetaData.h"
#include "KT_Tags.h"
#include "NKS_Chunks.h"
#include "NKS_PresetConverter.h"

#include "../KinetoneFrame/engine/MetaFields.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Fields = MetaFields;
using NKSTypes = std::vector<std::vector<std::string>>;

// A preset database whose vocabulary has a "Delay" category holding "80's", "Tape" and "Dub", an engine whose
// core module writes and reads the block and whose delay time the body carries, and an NKS mapping that maps
// "Delay: 80's" to an effect type.
class MetaReaders : public kt_test::PresetDatabase {
protected:
    static constexpr float kDefaultTime = 250;
    static constexpr float kSavedTime = 600;
    CoreTestEngine engine;
    KT_ParaMan* core = nullptr;
    int time = 0;
    KT_Tags::Description nksTags;
    NKS_DefaultMapping mapping;

    MetaReaders()
    {
        write(tagsPath, "Favourites: 4\nCategories:\n'Delay: 80's, Tape, Dub'\n");
        const int delayTime
            = engine.addModule("Delay: Delay").add(makeParam("Time", "Time", 1, 0, 1000, kDefaultTime));
        engine.create();
        engine.engage();
        core = engine.core.get();
        time = engine.globalIndex(1, delayTime);

        auto delay = std::make_unique<KT_Tags::TagGroup>();
        delay->name = "Delay";
        delay->tags.push_back({ 1, "80's", {} });
        delay->tags.push_back({ 2, "Tape", {} });
        nksTags.groups.push_back(std::move(delay));
        nksTags.nksKind = 1;
        nksTags.nksVersion = 0;
        mapping.addType(0, "Delay", "80's", "Delay", "Tape", nksTags);
    }

    void setFields(const Fields& fields) { setMetaFields(engine, fields); }
    Fields engineFields() { return metaFields(engine); }
    float delayTime() { return core->getParameterValue(time, false); }
    void setDelayTime(float value) { core->setParam(time, true, value, 48000); }
    // Reads text into the engine once its fields and delay time were changed: what the text holds comes back.
    void readAfresh(const std::string& text)
    {
        setFields({ "-", "-", "-", "-", "-", "-", "-" });
        setDelayTime(kDefaultTime);
        core->readSetting(text.c_str(), int(text.size()) + 1, 0);
    }
    std::string saved()
    {
        int length = 0;
        return core->getSetting(&length, true, nullptr);
    }
};

// What the engine holds once it reads its own save of fields: each line break (CR LF as one) is its carriage
// return.
Fields readBack(Fields fields)
{
    for (std::string& field : fields) {
        std::string engines;
        for (size_t i = 0; i < field.size(); ++i) {
            if (field[i] == '\r' && i + 1 < field.size() && field[i + 1] == '\n')
                ++i;
            engines += field[i] == '\n' ? '\r' : field[i];
        }
        field = engines;
    }
    return fields;
}

std::string soundInfo(const NKS_Data& data, const MsgPackKeyValuePairDefinition& key)
{
    const MsgPackChunk::Value* value = data.soundInfo.findValue(&key);
    return value ? value->stringValue : "(unset)";
}

} // namespace

TEST_F(MetaReaders, EveryReaderGivesBackEveryFieldAsTyped)
{
    struct Case {
        const char* what;
        Fields fields;
        std::vector<std::string> databaseTags; // names of the tags the scan finds
        NKSTypes nksTypes;
        std::string stored = {}; // a block as an earlier version wrote it; empty: the engine's own
    };
    const NKSTypes fallback { { "Synth Misc" } };
    auto db = make();
    open(*db);
    waitIdle(*db);
    const Case cases[] = {
        { "a quote in the author", { "Factory", "O'Neil", "", "", "", "", "" }, {}, fallback },
        { "quotes in the bank", { "Rock'n'Roll", "Ann", "", "", "", "", "" }, {}, fallback },
        { "the lower-case mark in the author", { "Factory", "x@metal.com", "Names @metadata", "", "", "", "" },
          {}, fallback },
        { "a backslash before a letter of an escape", { "", "Ann", "C:\\new presets", "C:\\temp\\red", "", "", "" },
          {}, fallback },
        { "a quote in a category", { "", "Ann", "", "", "Delay:80's", "", "" }, { "80's" }, { { "Delay", "Tape" } } },
        // The engine's line break is a carriage return; the list once ended at the quote beside it.
        { "a line break beside a quote in a tag list", { "B", "Ann", "", "", "Delay:Tape'\rAuthor:", "Warm", "x'\r'y" },
          {}, fallback },
        // A comment mark took the list's closing quote with it, and the tags after it; the next list's text
        // then read as a key, and the scan's author became "Character:".
        { "a comment mark in a tag name", { "B", "Ann", "d", "u", "Pads//Lead, Delay:80's", "Author:", "a//b, Dark//" },
          { "80's" }, { { "Delay", "Tape" } } },
        { "a comment mark in a tag name, unescaped as earlier versions wrote it",
          { "B", "Ann", "", "", "Pads//Lead, Delay:Tape", "Warm", "" }, { "Tape" }, fallback,
          "/*@Meta\n\nBank:\n'B'\n\nCategories:\n'Pads//Lead, Delay:Tape'\n\nAuthor:\n'Ann'\n\nFeatures:\n'Warm'\n\n*/\n" },
        // Earlier versions wrote tag lists unescaped: the last tag ended in a backslash before the closing quote.
        { "an older tag list ending in a backslash", { "B", "Ann", "", "", "Delay:Tape\\", "Warm", "" }, { "Tape" },
          fallback,
          "/*@Meta\n\nBank:\n'B'\n\nCategories:\n'Delay:Tape\\'\n\nAuthor:\n'Ann'\n\nFeatures:\n'Warm'\n\n*/\n" },
        // The engine and the NKS export once ended this list at the apostrophe, and the engine's save kept "Delay:80".
        { "an older tag list with an apostrophe in a tag", { "B", "Ann", "", "", "Delay:80's", "Warm", "" },
          { "80's" }, { { "Delay", "Tape" } },
          "/*@Meta\n\nBank:\n'B'\n\nCategories:\n'Delay:80's'\n\nAuthor:\n'Ann'\n\nFeatures:\n'Warm'\n\n*/\n" },
        // Saved again, the line break is written escaped; the scan once took its letter for a name's first.
        { "an older tag list spanning lines", { "B", "Ann", "", "", "Delay:Tape,\nDelay:Dub", "Warm,\nDark", "" },
          { "Tape", "Dub" }, fallback,
          "/*@Meta\n\nBank:\n'B'\n\nCategories:\n'Delay:Tape,\nDelay:Dub'\n\nAuthor:\n'Ann'\n\nFeatures:\n"
          "'Warm,\nDark'\n\n*/\n" },
        { "an older tag list spanning lines, CR LF",
          { "B", "Ann", "", "", "Delay:80's,\r\nDelay:Tape", "", "" }, { "80's", "Tape" }, { { "Delay", "Tape" } },
          "/*@Meta\r\n\r\nBank:\r\n'B'\r\n\r\nCategories:\r\n'Delay:80's,\r\nDelay:Tape'\r\n\r\nAuthor:\r\n"
          "'Ann'\r\n\r\n*/\r\n" },
        // Edited by hand: a blank or a tab an editor leaves behind a list's closing quote, or the end mark right
        // behind it. The engine once looked for the quote through the body, loaded no value and lost the fields
        // after the list; the scan lost the list's last tag.
        { "a blank behind the last list's closing quote", { "B", "Ann", "", "", "Delay:80's", "", "" }, { "80's" },
          { { "Delay", "Tape" } }, "/*@Meta\n\nBank:\n'B'\n\nAuthor:\n'Ann'\n\nCategories:\n'Delay:80's' \n\n*/\n" },
        { "a tab behind the last list's closing quote", { "B", "Ann", "", "", "Delay:Tape, Delay:Dub", "", "" },
          { "Tape", "Dub" }, fallback,
          "/*@Meta\n\nBank:\n'B'\n\nAuthor:\n'Ann'\n\nCategories:\n'Delay:Tape, Delay:Dub'\t\n\n*/\n" },
        { "a blank behind a list's closing quote before the author", { "B", "Ann", "", "", "Delay:80's", "", "" },
          { "80's" }, { { "Delay", "Tape" } },
          "/*@Meta\n\nBank:\n'B'\n\nCategories:\n'Delay:80's' \n\nAuthor:\n'Ann'\n\n*/\n" },
        { "the end mark right behind a list's closing quote", { "B", "Ann", "", "", "Delay:Tape", "Warm", "" },
          { "Tape" }, fallback,
          "/*@Meta\n\nBank:\n'B'\n\nAuthor:\n'Ann'\n\nFeatures:\n'Warm'\n\nCategories:\n'Delay:Tape'*/\n" },
        // Byte for byte as earlier builds wrote a typed "*/": inside a text until its slash was escaped (the
        // preset list's header rewrite wrote the same bytes), inside a tag list until lists were escaped. Read as
        // ending the block there, the fields behind it were lost by the engine's next save.
        { "an older description holding the end mark",
          { "B", "Ann", "Dub echo */ tape", "Mod wheel", "Delay:80's", "Warm", "Dark" }, { "80's" },
          { { "Delay", "Tape" } },
          "/*@Meta\n\nBank:\n'B'\n\nAuthor:\n'Ann'\n\nDescription:\n'Dub echo */ tape'\n\nUsage:\n'Mod wheel'\n\n"
          "Categories:\n'Delay:80's'\n\nFeatures:\n'Warm'\n\nCharacter:\n'Dark'\n\n*/\n" },
        { "an older usage holding the end mark",
          { "B", "Ann", "Slow", "Hold */ release", "Delay:80's", "Warm", "Dark" }, { "80's" }, { { "Delay", "Tape" } },
          "/*@Meta\n\nBank:\n'B'\n\nAuthor:\n'Ann'\n\nDescription:\n'Slow'\n\nUsage:\n'Hold */ release'\n\n"
          "Categories:\n'Delay:80's'\n\nFeatures:\n'Warm'\n\nCharacter:\n'Dark'\n\n*/\n" },
        { "an older bank holding the end mark", { "Live */ set", "Ann", "Slow", "u", "Delay:80's", "Warm", "Dark" },
          { "80's" }, { { "Delay", "Tape" } },
          "/*@Meta\n\nBank:\n'Live */ set'\n\nAuthor:\n'Ann'\n\nDescription:\n'Slow'\n\nUsage:\n'u'\n\n"
          "Categories:\n'Delay:80's'\n\nFeatures:\n'Warm'\n\nCharacter:\n'Dark'\n\n*/\n" },
        { "an older tag list holding the end mark",
          { "B", "Ann", "Slow", "u", "Delay:Dub */ Tape, Delay:80's", "Warm", "Dark" }, { "80's" },
          { { "Delay", "Tape" } },
          "/*@Meta\n\nBank:\n'B'\n\nAuthor:\n'Ann'\n\nDescription:\n'Slow'\n\nUsage:\n'u'\n\n"
          "Categories:\n'Delay:Dub */ Tape, Delay:80's'\n\nFeatures:\n'Warm'\n\nCharacter:\n'Dark'\n\n*/\n" },
        // Byte for byte as earlier builds wrote a tag list typed with a tag ending in an apostrophe before "*/":
        // the engine read Features "Rock", lost Character and its next save kept five of the seven fields.
        { "an older tag list with an apostrophe before the end mark",
          { "B", "Ann", "Slow", "u", "Delay:80's", "Rock' */ Dub", "Dark" }, { "80's" }, { { "Delay", "Tape" } },
          "/*@Meta\n\nBank:\n'B'\n\nAuthor:\n'Ann'\n\nDescription:\n'Slow'\n\nUsage:\n'u'\n\n"
          "Categories:\n'Delay:80's'\n\nFeatures:\n'Rock' */ Dub'\n\nCharacter:\n'Dark'\n\n*/\n" },
        { "an older tag list with an apostrophe right before the end mark",
          { "B", "Ann", "Slow", "u", "Delay:80's", "Rock'*/ Dub", "Dark" }, { "80's" }, { { "Delay", "Tape" } },
          "/*@Meta\n\nBank:\n'B'\n\nAuthor:\n'Ann'\n\nDescription:\n'Slow'\n\nUsage:\n'u'\n\n"
          "Categories:\n'Delay:80's'\n\nFeatures:\n'Rock'*/ Dub'\n\nCharacter:\n'Dark'\n\n*/\n" },
        // In the categories the scan and the NKS export read: ended at the apostrophe, the list lost "Delay:80's"
        // in every reader.
        { "an older category list with an apostrophe before the end mark",
          { "B", "Ann", "Slow", "u", "Delay:Tape' */ Dub, Delay:80's", "Warm", "Dark" }, { "80's" },
          { { "Delay", "Tape" } },
          "/*@Meta\n\nBank:\n'B'\n\nAuthor:\n'Ann'\n\nDescription:\n'Slow'\n\nUsage:\n'u'\n\n"
          "Categories:\n'Delay:Tape' */ Dub, Delay:80's'\n\nFeatures:\n'Warm'\n\nCharacter:\n'Dark'\n\n*/\n" },
        // Edited by hand: a list never closed, the end mark inside its line. The block ends there, and the body's
        // values load.
        { "a list never closed, the end mark inside its line", { "B", "Ann", "", "", "", "Warm ", "" }, {}, fallback,
          "/*@Meta\n\nBank:\n'B'\n\nAuthor:\n'Ann'\n\nFeatures:\n'Warm */\n" },
    };
    int files = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFields(c.fields);
        setDelayTime(kSavedTime);
        std::string text = saved();
        if (!c.stored.empty())
            text = c.stored + text.substr(KT_Parser::getMetaBlockEnd(text));

        // The engine, then the engine's save of what it read, read by every reader again: nothing read right is
        // lost for good by a save. The engine reads the body behind the block whatever the block holds.
        readAfresh(text);
        EXPECT_EQ(engineFields(), c.fields) << text;
        EXPECT_EQ(delayTime(), kSavedTime) << text;
        const std::string reads[] = { text, saved() };
        for (const std::string& read : reads) {
            SCOPED_TRACE(&read == &reads[0] ? "as stored" : "saved again");
            if (&read != &reads[0]) {
                readAfresh(read);
                EXPECT_EQ(engineFields(), readBack(c.fields)) << read;
                EXPECT_EQ(delayTime(), kSavedTime) << read;
            }

            // The preset database's scan.
            const fs::path file = root / ("p" + std::to_string(files++) + ".z2i");
            write(file, read);
            const auto id = db->addPreset(file.string(), 0, false);
            ASSERT_TRUE(id) << read;
            const std::unique_ptr<KT_Presets::MetaData> meta = db->getMetaData(*id);
            ASSERT_TRUE(meta);
            EXPECT_EQ(meta->bank, c.fields[0]) << read;
            EXPECT_EQ(meta->author, c.fields[1]) << read;
            EXPECT_EQ(meta->description, c.fields[2]) << read;
            EXPECT_EQ(meta->usage, c.fields[3]) << read;
            EXPECT_EQ(rows(*db, "SELECT t.name FROM main.tagMap m JOIN tagsDB.tags t ON t.tagID = m.tagID WHERE "
                                "m.presetID = " + std::to_string(*id) + " ORDER BY m.rowid;"),
                      c.databaseTags)
                << read;

            // The NKS export.
            NKS_Data data;
            NKS_BaseSoundInfo info { "Lead", "y-zo", "FX", { "Brindlesky" } };
            LogCapture log;
            ASSERT_TRUE(
                NKS_PresetConverter::convertMetaData(&data, info, &mapping, read.c_str(), read.size(), nksTags));
            std::vector<std::string> chain { "Brindlesky" };
            if (!c.fields[0].empty())
                chain.push_back(c.fields[0]);
            EXPECT_EQ(data.soundInfo.bankChain, chain) << read;
            EXPECT_EQ(soundInfo(data, SoundInfoChunkProperty::kAuthor), c.fields[1]) << read;
            std::string comment = c.fields[2].empty() ? c.fields[3] : c.fields[2] + "\n\n" + c.fields[3];
            EXPECT_EQ(soundInfo(data, SoundInfoChunkProperty::kComment), comment.empty() ? "(unset)" : comment)
                << read;
            EXPECT_EQ(data.soundInfo.types, c.nksTypes) << read;
        }
    }
}
