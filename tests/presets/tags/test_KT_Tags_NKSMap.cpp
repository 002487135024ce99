/*
 * Feeds mapping texts to the NKS mapping parser and checks both of its results: the rows stored in
 * the tags database and the errors logged. Tests call a helper that starts from a fresh database,
 * then read the tables and the returned log. A refused line is logged and stores nothing, and
 * parsing goes on. A summary line gives the error count, so checking it also catches errors a test
 * does not name.
 */
#include "TagsFixture.h"

namespace {

using Rows = std::vector<std::string>;

class NKSMapping : public kt_test::TagsFixture {
protected:
    // Imports text into a fresh tags database and gives the log.
    std::string import(const std::string& text)
    {
        // Text and database are both replaced, so a test can import several times without rows
        // carrying over.
        write(mappingPath, text);
        std::filesystem::remove(tagsPath);
        KT_Sqlite::Database db(tagsPath);
        KT_Sqlite::setSynchronous(db, 0); // no disk flush per row: these files are thrown away
        // The tables and the settings row have to exist before parsing, which writes into them.
        EXPECT_TRUE(KT_Tags::createDatabase(db, "Brindlesky_Presets"));
        LogCapture log;
        KT_Tags::parseNKSMapping(mappingPath, db);
        return log.take();
    }
    std::string summary(int errors) const
    {
        return "nksmap file '" + mappingPath + "' parsed with " + std::to_string(errors) + " errors.";
    }
    Rows all() const
    {
        Rows result;
        // Rows come out in the order of this list, not of the mapping lines, with the table name
        // in front and the columns joined by a bar, as in NKSPreDefinedTypes:Drums|Kick. Expected
        // lists have to keep to that order.
        for (const char* table : { "NKSTypes", "NKSFeatureApplicationModes", "NKSCharacterModes", "NKSCategoryModes",
                                   "NKSPreDefinedTypes", "NKSPreDefinedModes" }) {
            for (const std::string& row : rows(std::string("SELECT * FROM ") + table + ";"))
                result.push_back(std::string(table) + ":" + row);
        }
        return result;
    }
};

bool has(const std::string& log, const std::string& line) { return log.find(line) != std::string::npos; }

TEST_F(NKSMapping, SettingsLinesSetKindAndVersion)
{
    const std::string log = import("Synth\nNKSVersion=1.5\n");
    // Synth is stored as kind 0 and FX as 1; versions 1.0, 1.5 and 2.0 are stored as 0, 1 and 2.
    EXPECT_EQ(rows("SELECT NKSKind, NKSVersion FROM tagGlobals;"), Rows({ "0|1" }));
    EXPECT_TRUE(has(log, "NKSMapping: Synth\n"));
    EXPECT_TRUE(has(log, "NKSMapping: NKS Version 1.5\n"));
    EXPECT_TRUE(has(log, summary(0))) << log;

    import("FX, extra, fields\nNKSVersion=2.0\nNKSVersion=1.0\n");
    // Fields after FX are ignored, and the later of two version lines wins: 2.0 followed by 1.0
    // leaves 0.
    EXPECT_EQ(rows("SELECT NKSKind, NKSVersion FROM tagGlobals;"), Rows({ "1|0" }));
    import("NKSVersion=2.0\n");
    EXPECT_EQ(rows("SELECT NKSKind, NKSVersion FROM tagGlobals;"), Rows({ "1|2" })) << "the kind stays as created";
}

TEST_F(NKSMapping, AMappingLineBeforeTheSettingsCountsTwoErrorsOnce)
{
    const std::string log = import("Mode, 'Additive'\nMode, 'Chord'\nMode, 'Analog'\n");
    EXPECT_TRUE(has(log, "ERROR: NKSMap needs 'Synth' or 'FX' before map keywords."));
    EXPECT_TRUE(has(log, "ERROR: NKSMap needs 'NKSVersion=1.0' or 'NKSVersion=1.5' before map keywords."));
    EXPECT_EQ(log.find("NKSMap needs 'Synth'"), log.rfind("NKSMap needs 'Synth'")) << "only once";
    // Checked as instrument 1.0: "Analog" is no mode there.
    EXPECT_TRUE(has(log, "ERROR(line 3): 'Analog' is not a correct predefinded NKS mode!"));
    EXPECT_TRUE(has(log, summary(3))) << log;
    EXPECT_EQ(all(), Rows({ "NKSPreDefinedModes:Additive", "NKSPreDefinedModes:Chord" }));
}

TEST_F(NKSMapping, LinesAreCountedAtEveryCarriageReturnAndLineFeed)
{
    const std::string log = import("Synth\r\nBogus, 'x'\r\n\r\n   // a comment\n/ also one\n\rFX, 1\nNope\n");
    EXPECT_TRUE(has(log, "ERROR(line 3): keyword Bogus not recognized.")) << log;
    EXPECT_TRUE(has(log, "ERROR(line 11): keyword Nope not recognized.")) << log;
    EXPECT_TRUE(has(log, summary(2)));
}

TEST_F(NKSMapping, MappingLinesAreCheckedAndStored)
{
    struct Case {
        const char* line;
        const char* logged; // empty: accepted
        const char* stored; // empty: nothing stored
    };
    // Category takes three or four arguments and stores an empty subtype for three; MonoCategory
    // is refused with three. The first stored column is 0 for Category, 1 for MonoCategory and 2
    // for PolyCategory.
    const Case synth[] = {
        { "Category, 'Bass', 'Synth Bass', 'Bass', 'Synth'", "", "NKSTypes:0|Bass|Synth Bass|Bass|Synth" },
        { "Category, 'Bass', 'Sub', 'Bass'", "", "NKSTypes:0|Bass|Sub|Bass|" },
        { "MonoCategory, 'Lead', 'Mono', 'Synth Lead', 'Classic Mono'", "", "NKSTypes:1|Lead|Mono|Synth Lead|Classic Mono" },
        { "PolyCategory, 'Lead', 'Poly', 'Synth Lead', 'Classic Poly'", "", "NKSTypes:2|Lead|Poly|Synth Lead|Classic Poly" },
        { "Feature, 'Arp', 'Arpeggiated'", "", "NKSFeatureApplicationModes:Arp|Arpeggiated" },
        { "Character, 'Warm', 'Analog'", "", "NKSCharacterModes:Warm|Analog" },
        { "CategoryMode, 'Bass', 'Sub', 'Sub'", "", "NKSCategoryModes:Bass|Sub|Sub" },
        { "Type, 'Drums', 'Kick'", "", "NKSPreDefinedTypes:Drums|Kick" },
        { "Mode, 'Huge'", "", "NKSPreDefinedModes:Huge" },
        { "MonoCategory, 'Lead', 'Mono', 'Synth Lead'", "ERROR(line 2): keyword MonoCategory expects 4 arguments.", "" },
        { "Category, 'a', 'b', 'c', 'd', 'e'", "ERROR(line 2): keyword Category expects 4 arguments.", "" },
        { "Category, 'a', 'b'", "ERROR(line 2): keyword Category expects 4 arguments.", "" },
        { "CategoryMode, 'a', 'b'", "ERROR(line 2): keyword CategoryMode expects 3 arguments.", "" },
        { "Mode, 'Huge', 'Lead'", "ERROR(line 2): keyword Mode expects 1 arguments.", "" },
        { "Application, 'Arp', 'Synth'", "ERROR(line 2): used keyword Application in an instrument! use 'Feature' instead.",
          "" },
        { "Category, 'Bass', 'Sub', 'Bass', 'Nope'",
          "ERROR(2): 'Bass':'Nope' is not a correct NKS type! (mapped from 'Bass':'Sub')", "" },
        { "Category, 'Bass', 'Sub', 'Delay'", "ERROR(2): 'Delay':'' is not a correct NKS type! (mapped from 'Bass':'Sub')",
          "" },
        { "Feature, 'Arp', 'Mastering'", "ERROR(line 2): 'Mastering' is not a correct NKS mode! (mapped from feature:'Arp')",
          "" },
        { "Character, 'Warm', 'warm'", "ERROR(line 2): 'warm' is not a correct NKS mode! (mapped from character:'Warm')",
          "" },
        { "CategoryMode, 'Bass', 'Sub', ''",
          "ERROR(line 2): '' is not a correct NKS mode! (mapped from 'Bass':'Sub')", "" },
        { "Type, 'Drums', 'Snare Drum'", "ERROR(line 2):  'Drums':'Snare Drum' is not a correct predefined NKS type!", "" },
        { "Mode, 'Mastering'", "ERROR(line 2): 'Mastering' is not a correct predefinded NKS mode!", "" },
        // Arguments too short for their quotes read as empty.
        { "Mode, x", "ERROR(line 2): '' is not a correct predefinded NKS mode!", "" },
        // Bound, never pasted into the statement.
        { "Character, 'Wa'rm'); DROP TABLE tags; --', 'Analog'", "",
          "NKSCharacterModes:Wa'rm'); DROP TABLE tags; --|Analog" },
    };
    // The kind comes last, so every line is checked as an instrument line of version 1.5 and the missing
    // kind counts one error.
    for (const Case& c : synth) {
        const std::string log = import(std::string("NKSVersion=1.5\n") + c.line + "\nSynth\n");
        const bool accepted = *c.logged == 0;
        // One error is the missing kind, the second the refused line's own.
        EXPECT_TRUE(has(log, summary(accepted ? 1 : 2))) << c.line << "\n" << log;
        if (!accepted) {
            EXPECT_TRUE(has(log, c.logged)) << c.line << "\n" << log;
        }
        EXPECT_EQ(all(), accepted ? Rows({ c.stored }) : Rows()) << c.line;
        EXPECT_EQ(rows("SELECT count(*) FROM tags;"), Rows({ "0" }));
    }
}

TEST_F(NKSMapping, EffectMappingsRefuseFeatureAndTakeApplication)
{
    const std::string log = import("FX\nNKSVersion=1.5\nFeature, 'Arp', 'Synth'\nApplication, 'Arp', 'Synth'\n"
                                   "Category, 'Delay', 'Tape', 'Delay', 'Tape'\nCategory, 'Bass', 'Sub', 'Bass'\n");
    EXPECT_TRUE(has(log, "ERROR(line 3): used keyword Feature in an effect! use 'Application' instead."));
    EXPECT_TRUE(has(log, "ERROR(6): 'Bass':'' is not a correct NKS type! (mapped from 'Bass':'Sub')"));
    EXPECT_TRUE(has(log, summary(2)));
    // An accepted Application line goes into the table that Feature lines fill for an instrument.
    // The Delay row, from a later line, comes first because all() reads NKSTypes first.
    EXPECT_EQ(all(), Rows({ "NKSTypes:0|Delay|Tape|Delay|Tape", "NKSFeatureApplicationModes:Arp|Synth" }));
}

TEST_F(NKSMapping, AnEmptyOrMissingFileStoresNothing)
{
    for (const char* text : { "", "\n\n", "   \r\n  " }) {
        const std::string log = import(text);
        // Missing settings become errors once a mapping line needs them, so blank texts give none,
        // and kind and version stay as created, 1 and 0.
        EXPECT_TRUE(has(log, summary(0))) << '"' << text << '"';
        EXPECT_TRUE(all().empty());
        EXPECT_EQ(rows("SELECT NKSKind, NKSVersion FROM tagGlobals;"), Rows({ "1|0" }));
    }
}

} // namespace
