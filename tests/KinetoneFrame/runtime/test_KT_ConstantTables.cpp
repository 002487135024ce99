/*
 * Checks the constant name tables and the MIDI controller name lists against text written out by
 * hand, so a changed, moved or dropped entry makes a test fail. The names start in the controller
 * list, are copied into fixed 32-byte cells, and then appear in an option list with "None" in
 * front. Two helpers serve most tests: one reads a cell as a string, the other checks that the
 * bytes behind the text are zero. The last test does arithmetic with the constants for a fast
 * power of two instead of only comparing them.
 */
#include "KT_ConstantTables.h"
#include "KT_MidiControllerNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace {

// The length is bounded by the cell size, so a cell without a terminator gives 32 characters and a
// failed comparison, not a read beyond the cell.
std::string cellText(const KT_NameCell& cell)
{
    return std::string(cell.text, strnlen(cell.text, sizeof(cell.text)));
}

// Every cell holds a terminated text with zero bytes after the terminator.
void expectCleanCells(const KT_NameCell* cells, size_t count, const char* list)
{
    for (size_t i = 0; i < count; ++i) {
        const size_t length = strnlen(cells[i].text, sizeof(cells[i].text));
        // strnlen gives 32 when it finds no zero byte, so a smaller result proves the terminator
        // is there. A failed ASSERT leaves only this helper; the calling test carries on, though
        // it is marked as failed.
        ASSERT_LT(length, 32u) << list << " cell " << i;
        for (size_t b = length; b < 32; ++b)
            EXPECT_EQ(cells[i].text[b], 0) << list << " cell " << i;
    }
}

} // namespace

// A cell stores at most 31 characters, because byte 31 is kept for the terminator: 31 characters
// fit whole, while 32 or 40 are cut to 31.
TEST(CopyName, CutsTerminatesAndLeavesTheRestOfTheCell)
{
    struct Case {
        std::string text;
        std::string stored;
    };
    const Case cases[] = {
        { "", "" },
        { "abc", "abc" },
        { std::string(31, 'a'), std::string(31, 'a') },
        { std::string(32, 'b'), std::string(31, 'b') },
        { std::string(40, 'c'), std::string(31, 'c') },
    };
    for (const Case& c : cases) {
        KT_NameCell cell {};
        copyName(cell.text, c.text.c_str());
        EXPECT_EQ(cellText(cell), c.stored);
        EXPECT_EQ(cell.text[31], 0);
        // The cell began as all zeros, so a nonzero byte here would mean the copy wrote beyond the
        // stored text.
        for (size_t b = c.stored.size(); b < 32; ++b)
            EXPECT_EQ(cell.text[b], 0) << c.text;
    }

    // Filling the cell with 'x' shows exactly which bytes are written: "ab" takes bytes 0 and 1,
    // its terminator byte 2, and byte 3 keeps its 'x'.
    KT_NameCell dirty;
    std::memset(dirty.text, 'x', sizeof(dirty.text));
    copyName(dirty.text, "ab");
    EXPECT_STREQ(dirty.text, "ab");
    EXPECT_EQ(dirty.text[3], 'x'); // bytes after the terminator are not touched
}

TEST(MidiControllerNames, ListHas119ControllersInOrderWithTheirNames)
{
    const std::vector<MidiControllerName>& list = getMidiControllerList();
    ASSERT_EQ(list.size(), 119u);
    // A selection of numbers with their full names; the others are checked by prefix alone. "CC 9
    // " ends in a blank and "CC 3" does not, and both must stay so.
    const std::map<int, std::string> named = {
        { 1, "CC 1 Mod Wheel" }, { 2, "CC 2 Breath" }, { 3, "CC 3" }, { 4, "CC 4 Foot Ctrl" },
        { 5, "CC 5 Portamento" }, { 7, "CC 7 Volume" }, { 8, "CC 8 Balance" }, { 9, "CC 9 " },
        { 10, "CC 10 Pan" }, { 11, "CC 11 Expression" }, { 12, "CC 12 Effects 1" },
        { 13, "CC 13 Effects 2" }, { 14, "CC 14" }, { 16, "CC 16 General 1" }, { 19, "CC 19 General 4" },
        { 20, "CC 20" }, { 63, "CC 63" }, { 64, "CC 64 Sustain" }, { 65, "CC 65 Portamento" },
        { 66, "CC 66 Sostenuto" }, { 67, "CC 67 Soft Pedal" }, { 68, "CC 68 Legato" },
        { 69, "CC 69 Hold 2" }, { 70, "CC 70 Sound 1" }, { 79, "CC 79 Sound 10" },
        { 80, "CC 80 General 5" }, { 83, "CC 83 General 8" }, { 84, "CC 84 Portamento" }, { 85, "CC 85" },
        { 90, "CC 90" }, { 91, "CC 91 FX1 Depth" }, { 95, "CC 95 FX5 Depth" }, { 96, "CC 96" },
        { 119, "CC 119" },
    };
    for (size_t i = 0; i < list.size(); ++i) {
        // The list starts at controller 1, so index 0 holds number 1 and index 118 holds number
        // 119.
        const int number = static_cast<int>(i) + 1;
        EXPECT_EQ(list[i].number, number);
        // The longest names, such as "CC 11 Expression", have 16 characters, so each fits a cell
        // uncut and can be compared with its copy in full.
        EXPECT_LE(list[i].name.size(), 16u);
        const std::string prefix = "CC " + std::to_string(number);
        EXPECT_EQ(list[i].name.compare(0, prefix.size(), prefix), 0) << list[i].name;
        auto it = named.find(number);
        if (it != named.end()) {
            EXPECT_EQ(list[i].name, it->second);
        }
    }
    EXPECT_EQ(&getMidiControllerList(), &list); // built once
}

TEST(MidiControllerNames, NameCellsCopyTheNamesInOrder)
{
    const std::vector<KT_NameCell> cells = getMidiControllerNames();
    const std::vector<MidiControllerName>& list = getMidiControllerList();
    ASSERT_EQ(cells.size(), list.size());
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(cellText(cells[i]), list[i].name);
    // Six bytes are compared, so both the trailing blank and the terminator after it are covered.
    EXPECT_EQ(std::memcmp(cells[8].text, "CC 9 \0", 6), 0);
    expectCleanCells(cells.data(), cells.size(), "controller names");
}

// "None" takes index 0, which makes the index of each further option equal to its controller
// number: option 9 is "CC 9 ", option 119 is "CC 119".
TEST(ControllerOptionList, StartsWithNoneThenEveryControllerName)
{
    const std::vector<KT_NameCell>& options = getMidiControllerOptionList();
    ASSERT_EQ(options.size(), 120u);
    EXPECT_EQ(cellText(options[0]), "None");
    EXPECT_EQ(cellText(options[1]), "CC 1 Mod Wheel");
    EXPECT_EQ(cellText(options[9]), "CC 9 ");
    EXPECT_EQ(cellText(options[119]), "CC 119");
    expectCleanCells(options.data(), options.size(), "option list");

    // The vector starts with three cells to show that building replaces what was there: the result
    // must have 120 cells, not 123.
    std::vector<KT_NameCell> rebuilt(3);
    buildMidiControllerOptionList(rebuilt);
    ASSERT_EQ(rebuilt.size(), options.size());
    // Whole cells are compared, including the bytes after each terminator, so both builds must
    // fill those alike.
    EXPECT_EQ(std::memcmp(rebuilt.data(), options.data(), options.size() * sizeof(KT_NameCell)), 0);
}

TEST(ControllerOptionList, LongNamesAreCut)
{
    const std::vector<MidiControllerName> controllers = {
        { 5, "short" },
        { 6, std::string(40, 'n') },
    };
    std::vector<KT_NameCell> cells;
    buildMidiControllerOptionList(cells, controllers);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cellText(cells[0]), "None");
    EXPECT_EQ(cellText(cells[1]), "short");
    EXPECT_EQ(cellText(cells[2]), std::string(31, 'n'));
}

// Cells 0 to 126 hold the plain numbers 1 to 127. The 32 cells after them hold pairs 32 apart, in
// two digits: cell 127 + k reads k and k + 32, so cell 136 (k = 9) is "09+41".
TEST(ConstantTables, ControllerNumberLabels)
{
    struct Case {
        size_t cell;
        const char* label;
    };
    const Case cases[] = {
        { 0, "1" }, { 6, "7" }, { 9, "10" }, { 99, "100" }, { 126, "127" },
        { 127, "00+32" }, { 128, "01+33" }, { 136, "09+41" }, { 137, "10+42" }, { 158, "31+63" },
    };
    ASSERT_EQ(kControllerNumberLabels.size(), 159u);
    for (const Case& c : cases)
        EXPECT_EQ(cellText(kControllerNumberLabels[c.cell]), c.label) << c.cell;
    for (int n = 1; n <= 127; ++n)
        EXPECT_EQ(cellText(kControllerNumberLabels[n - 1]), std::to_string(n));
    expectCleanCells(kControllerNumberLabels.data(), kControllerNumberLabels.size(), "controller labels");
}

TEST(ConstantTables, NameListsReadAsTabulated)
{
    struct List {
        const char* name;
        const KT_NameCell* cells;
        size_t count;
        std::vector<std::string> expected;
    };
    const List lists[] = {
        { "tempo sync", kTempoSyncNames, std::size(kTempoSyncNames),
          { "1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "1/32 dot", "1/16 dot", "1/8 dot", "1/4 dot",
            "1/2 dot", "1/16 trip", "1/8 trip", "1/4 trip", "1/2 trip", "1/1 trip", "2/1", "3/1", "4/1", "5/1",
            "6/1", "7/1", "8/1" } },
        { "blend modes", kBlendModeNames, std::size(kBlendModeNames),
          { "selected", "normal", "multiply", "screen", "overlay", "darken", "lighten", "colourdodge",
            "colourburn", "difference", "colour", "alpha", "erase", "" } },
        { "assignment modes", kMidiAssignModeNames, std::size(kMidiAssignModeNames),
          { "none", "normal", "integer", "fine", "octaves", "semitone", "selected", "fineSelected", "page",
            "pageUpDown", "pageLeftRight", "pageLeft", "pageRight", "pageUp", "pageDown" } },
        { "controller kinds", kControllerKindNames, std::size(kControllerKindNames),
          { "Encoder127", "Encoder64", "Continuous7bit", "Continuous14bit" } },
        { "convert units", kConvertUnitsNames, std::size(kConvertUnitsNames),
          { "off", "display both", "converted only" } },
        { "scale", kEditorScaleNames, std::size(kEditorScaleNames),
          { "50%", "60%", "70%", "80%", "90%", "100%", "110%", "120%", "130%", "140%", "150%", "160%", "170%",
            "180%", "190%", "200%" } },
        { "gamma", kGammaNames, std::size(kGammaNames), { "brighter", "bright", "neutral", "dark", "darker", "" } },
    };
    for (const List& list : lists) {
        // The sizes must match before the loop, which uses the table's count to index the expected
        // texts.
        ASSERT_EQ(list.count, list.expected.size()) << list.name;
        for (size_t i = 0; i < list.count; ++i)
            EXPECT_EQ(cellText(list.cells[i]), list.expected[i]) << list.name << " " << i;
        expectCleanCells(list.cells, list.count, list.name);
    }
    // These counts leave out the empty last cell: the blend mode table has 14 cells and the gamma
    // table 6.
    EXPECT_EQ(kNumBlendModes, 13);
    EXPECT_EQ(kNumGammaNames, 5);
    ASSERT_EQ(std::size(kMidiChannelLabels), 16u);
    for (int channel = 1; channel <= 16; ++channel)
        EXPECT_EQ(cellText(kMidiChannelLabels[channel - 1]), std::to_string(channel));
}

// The texts are compared character by character. Each extension is the matching type text with a
// dot in front, so the two must change together.
TEST(ConstantTables, ManifestKeys)
{
    EXPECT_STREQ(kManifestKeyType, "type");
    EXPECT_STREQ(kManifestTypeLocale, "yzo-locale");
    EXPECT_STREQ(kManifestTypeSoundSet, "yzo-soundset");
    EXPECT_STREQ(kManifestKeyMainProduct, "main_product");
    EXPECT_STREQ(kManifestKeyMinProductVersion, "min_product_version");
    EXPECT_STREQ(kManifestKeyInstallNksContent, "install_nks_content");
    EXPECT_STREQ(kManifestFileName, "config.json");
    EXPECT_STREQ(kSoundSetExtension, ".yzo-soundset");
    EXPECT_STREQ(kManifestKeyFactoryContent, "factory_content");
    EXPECT_STREQ(kLocaleExtension, ".yzo-locale");
}

TEST(ConstantTables, FastExp2ConstantsApproximateTwoToTheX)
{
    // Aligned 16-byte vector loads need addresses that are multiples of 16.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(kFastRound) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(kFastExp2Poly) % 16, 0u);
    for (float lane : kFastRound)
        EXPECT_EQ(lane, 12582912.0f);
    // The first coefficient slot holds the rounding constant, so the cubic's constant term, 1, is
    // written out in the sum below.
    EXPECT_EQ(kFastExp2Poly[0], kFastRound[0]);

    // Rounding by adding and subtracting the constant.
    volatile float sum = 2.7f + kFastRound[0];
    // Floats of this size are 1 apart, so 12582914.7 is stored as 12582915 and subtracting leaves
    // 3. The volatile variable forces the sum to be stored as a float, without extra precision.
    EXPECT_EQ(sum - kFastRound[0], 3.0f);

    // The cubic through the coefficients stays close to 2^f for a fraction from 0 to 1.
    double worst = 0.0;
    // Both ends are included: at 0 the cubic gives exactly 1, and at 1 it must come close to 2,
    // where the next whole power begins.
    for (int i = 0; i <= 1000; ++i) {
        const double f = i / 1000.0;
        const double approx = 1.0 + kFastExp2Poly[1] * f + kFastExp2Poly[2] * f * f + kFastExp2Poly[3] * f * f * f;
        worst = std::max(worst, std::fabs(approx / std::exp2(f) - 1.0));
    }
    // The error is relative to the true value, so at f = 1 the cubic may be off by less than
    // 0.0004.
    EXPECT_LT(worst, 2e-4);
}
