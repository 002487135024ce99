// Damaged tag definition and mapping files: every outcome is a built tags
// database that loads, or a runtime error that leaves the old file as it was.

#include "TagsFixture.h"

#include <random>

namespace {

// Mono appears both under Lead and under Features: a tag name may repeat across groups, though not
// within one.
const std::string kDefinitions = "Favourites: 5\n"
                                 "CategoriesHidden:\n"
                                 "'Bass/Basses: Synth Bass, Sub Bass/Deep,\n"
                                 " Lead: Mono, Poly'\n"
                                 "Features:\n"
                                 "'Arp/Arpeggio, Gate, Mono'\n"
                                 "Character:\n"
                                 "'Warm, Cold'\n";

// The first line ends in a carriage return and line feed, the others in a line feed alone, and one
// entry has an empty quoted value, so the undamaged text already covers these forms.
const std::string kMapping = "Synth\r\n"
                             "NKSVersion=1.5\n"
                             "// comment\n"
                             "Category, 'Bass', 'Synth Bass', 'Bass', 'Synth'\n"
                             "MonoCategory, 'Lead', 'Mono', 'Synth Lead', 'Classic Mono'\n"
                             "Feature, 'Arp', 'Arpeggiated'\n"
                             "Character, 'Warm', 'Analog'\n"
                             "CategoryMode, 'Lead', 'Mono', 'Lead'\n"
                             "Type, 'Bass', ''\n"
                             "Mode, 'Huge'\n";

// Flips, drops, repeats and inserts bytes, favouring the characters the readers split at.
std::string damage(std::string text, std::mt19937& random)
{
    // The length is given because the text contains a zero byte, at which the string would
    // otherwise end.
    static const std::string special(":,'/\\\r\n*\" \t\0\x80\xff", 14);
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits; ++e) {
        // The position may equal the length, meaning the end of the text. Inserting, erasing and
        // taking a substring accept that, but the cases that overwrite a byte must check for it
        // first.
        const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 7) {
        case 6: {
            // A line written twice: repeated categories and tags.
            const std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
            // In "ab\ncd\n" with position 4 the search finds the break at 2, so the line starts at
            // 3 and "cd\n" is inserted there again. A last line without a break is doubled onto
            // itself, and a position behind a final break repeats an empty line, which changes
            // nothing.
            const std::size_t from = start == std::string::npos ? 0 : start + 1;
            const std::size_t end = text.find('\n', from);
            const std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from + 1);
            text.insert(from, line);
            break;
        }
        case 0:
            if (at < text.size())
                text[at] = static_cast<char>(random());
            break;
        case 1: text.insert(at, 1, special[random() % special.size()]); break;
        case 2: text.erase(at, random() % 12); break;
        case 3: text = text.substr(0, at); break;
        // Copies up to 39 bytes from halfway before the position, so the repeated piece can start
        // or stop in the middle of a name or quote.
        case 4: text.insert(at, text.substr(at / 2, random() % 40)); break;
        default:
            if (at < text.size())
                text[at] = special[random() % special.size()];
            break;
        }
    }
    return text;
}

class DamagedTagFiles : public kt_test::TagsFixture {};

TEST_F(DamagedTagFiles, DefinitionsEitherBuildAndLoadOrKeepTheOldFile)
{
    ASSERT_TRUE(build(kDefinitions, &kMapping));
    std::string previous = read(tagsPath);
    // The fixed seed gives the same damaged texts on every run, so the round number in a failure
    // message is enough to find the text again.
    std::mt19937 random(20261214);
    LogCapture log;
    int built = 0;
    int refused = 0;
    for (int round = 0; round < 150; ++round) {
        age(tagsPath, -3600);
        write(definitionPath, damage(kDefinitions, random));
        try {
            ASSERT_TRUE(KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath));
            ++built;
            KT_Tags::Description d;
            load(d);
            for (const auto& group : d.groups) {
                for (const auto& tag : group->tags)
                    d.getTagName(tag.tagID, KT_Tags::Description::Qualified);
            }
            // Updated only after loading and naming every tag have worked. Should either throw a
            // runtime error after the file was replaced with different bytes, the comparison in
            // the handler below fails instead of counting it as a refusal.
            previous = read(tagsPath);
        } catch (const std::runtime_error&) {
            ++refused;
            ASSERT_EQ(read(tagsPath), previous) << "round " << round;
        }
    }
    // Both outcomes must occur at least once, otherwise the loop would have tested only one of its
    // branches.
    EXPECT_GT(built, 0);
    EXPECT_GT(refused, 0);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
}

TEST_F(DamagedTagFiles, MappingsNeverStopTheImport)
{
    std::mt19937 random(7);
    for (int round = 0; round < 150; ++round) {
        // Each round needs an empty file, as the schema is created anew and the single row of
        // tagGlobals is counted at the end.
        std::filesystem::remove(tagsPath);
        KT_Sqlite::Database db(tagsPath);
        KT_Sqlite::setSynchronous(db, 0); // no disk flush per row: these files are thrown away
        ASSERT_TRUE(KT_Tags::createDatabase(db, "Brindlesky_Presets"));
        // Every tenth round uses a run of one random byte, 0 to 199 long and so possibly empty, in
        // place of a damaged mapping.
        const std::string text = round % 10 == 0 ? std::string(random() % 200, static_cast<char>(random()))
                                                 : damage(kMapping, random);
        write(mappingPath, text);
        LogCapture log;
        ASSERT_NO_THROW(KT_Tags::parseNKSMapping(mappingPath, db)) << round;
        // The closing summary must be logged whatever the text was, which shows that the reader
        // got to its end and didn't give up early.
        EXPECT_NE(log.take().find("nksmap file '" + mappingPath + "' parsed with "), std::string::npos);
        EXPECT_EQ(KT_Sqlite::queryInt64(db, "SELECT count(*) FROM tagGlobals;"), 1);
    }
}

TEST_F(DamagedTagFiles, DamagedMappingsStillBuildALoadableDatabase)
{
    std::mt19937 random(99);
    LogCapture log;
    for (int round = 0; round < 60; ++round) {
        write(mappingPath, damage(kMapping, random));
        write(definitionPath, kDefinitions);
        // Does nothing in the first round, when there is no database yet. Later it makes the file
        // from the round before older than the definitions just written.
        age(tagsPath, -3600);
        ASSERT_TRUE(KT_Tags::updateDatabase(tagsPath, definitionPath, mappingPath));
        KT_Tags::Description d;
        ASSERT_NO_THROW(load(d));
        EXPECT_GE(d.groups.size(), 2u);
    }
}

} // namespace
