/*
 * Parses short tuning texts into tables and checks which notes change pitch and which keep equal
 * temperament. Each test hands the whole text to the constructor and reads notes back with
 * getPitch; where stray retuning matters, expectOthersUntouched sweeps the remaining notes as
 * well. Values in the text are cents while pitches come back in semitones, so 6900 reads as 69.0.
 * The tests that parse bad lines create the LogCapture before the table, because the constructor
 * does the logging.
 */
#include "KT_TuningTable.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace {

// Every note other than the listed ones still has its equal-tempered pitch.
void expectOthersUntouched(const KT_TuningTable& table, std::initializer_list<int> changed)
{
    for (int n = 0; n < KT_TuningTable::kNoteCount; ++n) {
        if (std::find(changed.begin(), changed.end(), n) == changed.end()) {
            // An exact compare works because small whole numbers have an exact float form.
            EXPECT_EQ(table.getPitch(n), static_cast<float>(n)) << "note " << n;
        }
    }
}

class TuningTableTest : public ::testing::Test {
protected:
    TempHome mHome; // keeps the log on standard error
};

} // namespace

TEST_F(TuningTableTest, EmptyTextIsEqualTemperament)
{
    KT_TuningTable table("");
    EXPECT_EQ(table.getPitch(60), 60.0f);
    expectOthersUntouched(table, {});
    expectOthersUntouched(KT_TuningTable(nullptr), {});
    expectOthersUntouched(KT_TuningTable("note 60=0\n"), {}); // no section
}

TEST_F(TuningTableTest, TuningSectionSetsCents)
{
    KT_TuningTable table("[Tuning]\nnote 69=6900\n");
    EXPECT_FLOAT_EQ(table.getPitch(69), 69.0f);
    expectOthersUntouched(table, { 69 });
}

TEST_F(TuningTableTest, ValueForms)
{
    struct Case {
        const char* line;
        float pitch;
    };
    // The value is divided by 100, and a comma serves as decimal point: 6000,25 gives 60.0025.
    // Dropping that fraction would miss by 0.0025, well outside the tolerance below.
    const Case cases[] = {
        { "note 60 = 6000.5", 60.005f },
        { "  \tnote 60=\t6050", 60.5f },
        { "note 60=6000,25", 60.0025f },
        { "note 60=-150", -1.5f },
        { "note 60=20000", 150.0f }, // read back capped
        { "Note 60=6100", 61.0f },
    };
    for (const Case& c : cases) {
        KT_TuningTable table(("[Exact Tuning]\n" + std::string(c.line) + "\n").c_str());
        EXPECT_NEAR(table.getPitch(60), c.pitch, 1e-4f) << c.line;
        expectOthersUntouched(table, { 60 });
    }
}

TEST_F(TuningTableTest, ExactTuningWinsOverTuning)
{
    // The exact section comes first, so a parser that let the later line win would give 60.2 for
    // note 60. Notes 61 and 62 show that the two sections are merged.
    KT_TuningTable table("[Exact Tuning]\r\nnote 60=6010\r\nnote 61=6110\r\n"
                         "[Tuning]\r\nnote 60=6020\r\nnote 62=6220\r\n");
    EXPECT_FLOAT_EQ(table.getPitch(60), 60.1f);
    EXPECT_FLOAT_EQ(table.getPitch(61), 61.1f);
    EXPECT_FLOAT_EQ(table.getPitch(62), 62.2f);
    expectOthersUntouched(table, { 60, 61, 62 });
}

TEST_F(TuningTableTest, LinesThatChangeNothing)
{
    const char* lines[] = {
        "note 60=",          // no value
        "note 60=abc",       // no digits: must not retune to 0
        "note 60=-",         // a sign alone
        "note 60 6000",      // no '='
        "note 128=0",        // note out of range
        "note -1=0",         // note out of range
        "BaseFreq=8.1757989156",
        "; note 60=0",
        "note 60=00e999",    // not a finite pitch
        "",
        "note",
    };
    for (const char* line : lines) {
        LogCapture capture;
        KT_TuningTable table(("[Tuning]\n" + std::string(line) + "\n").c_str());
        expectOthersUntouched(table, {});
        EXPECT_EQ(table.getPitch(60), 60.0f) << line;
    }
}

TEST_F(TuningTableTest, LinesWithNoteButNoNumberAreLogged)
{
    for (const char* line : { "note 60=", "note 60=abc", "note 60 6000" }) {
        LogCapture capture;
        // No newline follows, so the last line must be parsed without one.
        KT_TuningTable table(("[Tuning]\n" + std::string(line)).c_str());
        EXPECT_NE(capture.take().find("bad line! found vars: 0"), std::string::npos) << line;
    }
}

TEST_F(TuningTableTest, BracketLineEndsTheSection)
{
    // If the section stayed open, note 61 would drop to pitch 0.
    KT_TuningTable table("[Tuning]\nnote 60=6100\n[Other]\nnote 61=0\n");
    EXPECT_FLOAT_EQ(table.getPitch(60), 61.0f);
    expectOthersUntouched(table, { 60 });
}

TEST_F(TuningTableTest, OverlongLineIsCutNotOverrun)
{
    // The value sits beyond the 511 bytes a line may hold: the line yields a note but no '='.
    const std::string text = "[Tuning]\nnote 60" + std::string(600, ' ') + "=6100\nnote 61=6200\n";
    LogCapture capture;
    // The '=' stands 607 characters into its line. Note 61 must still be read, so the cut-off rest
    // may not disturb the next line.
    KT_TuningTable table(text.c_str());
    EXPECT_EQ(table.getPitch(60), 60.0f);
    EXPECT_FLOAT_EQ(table.getPitch(61), 62.0f);
}

TEST_F(TuningTableTest, NoteOutsideTableFailsTheAssertion)
{
    KT_TuningTable table("");
    LogCapture capture;
    // EXPECT_THROW matches the type, so the assertion must throw a plain C string.
    EXPECT_THROW(table.getPitch(128), const char*);
    EXPECT_THROW(table.getPitch(-1), const char*);
}
