// The program file the editors export and the preset-name splits they hand the
// preset list.
#include "KT_FxpProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads four bytes from at, so callers check the file's size first; bytes 00 00 04 1C give 1052.
uint32_t bigEndianAt(const std::vector<uint8_t>& b, size_t at)
{
    // The casts come before the shifts because a plain uint8_t promotes to signed int, where a
    // byte of 0x80 or more shifted by 24 would reach the sign bit.
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

std::string nameField(const std::vector<uint8_t>& b)
{
    // Stops at the first NUL from offset 28, so padding after a short name goes unseen here and
    // needs its own check.
    return std::string(reinterpret_cast<const char*>(b.data() + 28));
}

} // namespace

TEST(FxpProgram, HeaderWordsAreBigEndianAroundTheState)
{
    std::vector<uint8_t> state(1000);
    // The values wrap at 256 and repeat only every 256 bytes, so a copy shifted by a few bytes
    // would not compare equal.
    for (size_t i = 0; i < state.size(); ++i)
        state[i] = uint8_t(i * 7);
    const auto file = KT_FxpProgram::make(0x79567273 /* 'yVrs' */, 23, "Lead", state.data(), state.size());
    // 60 header bytes plus 1000 of state.
    ASSERT_EQ(file.size(), 1060u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "CcnK");
    // The size word leaves out the magic and itself: 1060 - 8 = 1052.
    EXPECT_EQ(bigEndianAt(file, 4), 1052u);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "FPCh");
    EXPECT_EQ(bigEndianAt(file, 12), 1u);
    EXPECT_EQ(bigEndianAt(file, 16), 0x79567273u);
    EXPECT_EQ(bigEndianAt(file, 20), 1u);
    EXPECT_EQ(bigEndianAt(file, 24), 23u);
    EXPECT_EQ(nameField(file), "Lead");
    // Starts right after the four letters of "Lead", so the terminator is checked along with the
    // padding up to byte 55.
    for (size_t i = 28 + 4; i < 56; ++i)
        EXPECT_EQ(file[i], 0) << "name padding at " << i;
    EXPECT_EQ(bigEndianAt(file, 56), 1000u);
    EXPECT_TRUE(std::equal(state.begin(), state.end(), file.begin() + 60));
}

TEST(FxpProgram, ProgramNameIsCutOrDefaulted)
{
    const char state[] = "#KT=1\n";
    struct Case {
        std::string given;
        std::string written;
    } cases[] = {
        { "", "init" },
        { std::string(40, 'x'), std::string(27, 'x') },
        { std::string(27, 'y'), std::string(27, 'y') },
    };
    for (const Case& c : cases) {
        // The literal's own NUL is not part of the state: 6 bytes go in and the file is 66 long.
        const auto file = KT_FxpProgram::make(1, 0, c.given, state, sizeof state - 1);
        ASSERT_EQ(file.size(), 60 + sizeof state - 1);
        EXPECT_EQ(nameField(file), c.written) << c.given;
        EXPECT_EQ(file[55], 0) << "the field keeps its terminator";
    }
}

TEST(FxpProgram, NoStateGivesNoFile)
{
    EXPECT_TRUE(KT_FxpProgram::make(1, 2, "x", nullptr, 0).empty());
    const char c = 'a';
    EXPECT_TRUE(KT_FxpProgram::make(1, 2, "x", &c, 0).empty());
}

// Both rules split "My.Lead.fxp" at its last dot, but the VST 2 rule drops the dot and also splits
// "Lead.fx", which the other keeps whole.
TEST(PresetFileName, SplitsOfBothRules)
{
    struct Case {
        const char* text;
        bool vst2Reports;
        const char* vst2Name;
        const char* vst2Ext;
        bool dotReports;
        const char* dotName;
        const char* dotExt;
    } cases[] = {
        { "Lead.z2i", true, "Lead", "z2i", true, "Lead", ".z2i" },
        { "Lead.fx", true, "Lead", "fx", true, "Lead.fx", "" },
        { "Init.z2i", true, "Init", "z2i", true, "Init", ".z2i" },
        { "A.b", false, "", "", false, "", "" },
        { "a.bc", false, "", "", false, "", "" },
        { "My.Lead.fxp", true, "My.Lead", "fxp", true, "My.Lead", ".fxp" },
        { "NoDots", true, "NoDots", "", true, "NoDots", "" },
        { ".hidden", true, ".hidden", "", true, "", ".hidden" },
        { "Bass.", true, "Bass", "", true, "Bass.", "" },
    };
    for (const Case& c : cases) {
        // Filled beforehand so that a field the split forgets to write, such as the empty
        // extension of "NoDots", fails the comparison.
        KT_PresetFileName::Split s { "untouched", "untouched" };
        EXPECT_EQ(KT_PresetFileName::splitVST2(c.text, s), c.vst2Reports) << c.text;
        // After a false result the fields are not compared, so the empty strings in those rows are
        // only fillers.
        if (c.vst2Reports) {
            EXPECT_EQ(s.name, c.vst2Name) << c.text;
            EXPECT_EQ(s.extension, c.vst2Ext) << c.text;
        }
        KT_PresetFileName::Split d;
        EXPECT_EQ(KT_PresetFileName::splitWithDot(c.text, d), c.dotReports) << c.text;
        if (c.dotReports) {
            EXPECT_EQ(d.name, c.dotName) << c.text;
            EXPECT_EQ(d.extension, c.dotExt) << c.text;
        }
    }
}
